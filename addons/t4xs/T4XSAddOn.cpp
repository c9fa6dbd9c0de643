/*
 * Registers the COMPT4XS editor as an add-on: a one-entry kind table supplies the function that
 * creates the window, the family record ties it to its identifier, and the class passes both on to
 * its base.
 */
#include "addons/t4xs/T4XSAddOn.h"

ZEL7A_ADDON_IMAGES(s_t4xsImages, t4xs_addon)

namespace NST4XS {

namespace {

const EffectEditorKind kKinds[] = {{"COMPT4XS", 51, &NSEffectEditor::createWindow<T4XSWindow>}};

} // namespace

const EffectEditorFamily t4xsFamily = {
    "T4XS_AddOn", X_GUID_zel7a(0xB69B8F74, 0x7784, 0x47C6, 0x9E, 0x27, 0x27, 0x15, 0x6E, 0x0D, 0x2B, 0x32),
    kKinds,       1,
    "COMPT4XS",   false,
    false,        8,
};

T4XS_AddOn::T4XS_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CEffectEditorAddOn(t4xsFamily, &s_t4xsImages, outer, factoryID, registerFactory) {}

} // namespace NST4XS

ZEL7A_ADDON_FACTORY(NST4XS::T4XS_AddOn)
