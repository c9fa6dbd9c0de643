/*
 * Describes the COMPQ5M editor family by a table with one window kind, selection number 48, and
 * hands that table and the add-on's images to the shared base class, passing the other constructor
 * arguments on unchanged.
 */
#include "addons/q5mcomp/Q5MCompAddOn.h"

ZEL7A_ADDON_IMAGES(s_q5mCompImages, q5mcomp_addon)

namespace NSQ5MComp {

namespace {

const EffectEditorKind kKinds[] = {{"COMPQ5M", 48, &NSEffectEditor::createWindow<Q5MCompWindow>}};

} // namespace

const EffectEditorFamily q5mCompFamily = {
    "Q5MComp_AddOn", X_GUID_zel7a(0xD1EC11EA, 0x5481, 0x48AE, 0x80, 0x09, 0x32, 0x85, 0x59, 0xDD, 0xFE, 0x8F),
    kKinds,          1,
    "COMPQ5M",       false,
    false,           8,
};

Q5MComp_AddOn::Q5MComp_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CEffectEditorAddOn(q5mCompFamily, &s_q5mCompImages, outer, factoryID, registerFactory) {}

} // namespace NSQ5MComp

ZEL7A_ADDON_FACTORY(NSQ5MComp::Q5MComp_AddOn)
