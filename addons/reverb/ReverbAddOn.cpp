/*
 * Describes the three VRB-Q editors as one family: each row pairs an effect name and selection
 * number with the function that creates its window, and the 3 after kKinds is the number of rows.
 * The constructor hands family and images to the shared base.
 */
#include "addons/reverb/ReverbAddOn.h"

#include <limits>

ZEL7A_ADDON_IMAGES(s_reverbImages, reverb_addon)

namespace NSReverb {

namespace {

const EffectEditorKind kKinds[] = {
    {"VRB-Q HALL", 45, &NSEffectEditor::createWindow<HallWindow>},
    {"VRB-Q ROOM", 46, &NSEffectEditor::createWindow<RoomWindow>},
    {"VRB-Q PLATE", 47, &NSEffectEditor::createWindow<PlateWindow>},
};

} // namespace

const EffectEditorFamily reverbFamily = {
    "REVERB_AddOn",
    X_GUID_zel7a(0x967E18FB, 0x4872, 0x4886, 0xB4, 0x46, 0x9C, 0x72, 0x60, 0x46, 0xDE, 0xF0),
    kKinds,
    3,
    "VRB-Q COMPOSITE - %1",
    true,
    true,
    std::numeric_limits<int>::max(),
};

REVERB_AddOn::REVERB_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CEffectEditorAddOn(reverbFamily, &s_reverbImages, outer, factoryID, registerFactory) {}

} // namespace NSReverb

ZEL7A_ADDON_FACTORY(NSReverb::REVERB_AddOn)
