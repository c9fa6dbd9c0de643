/*
 * Registers the COMPT4X editor as an add-on: a one-entry kind table supplies the function that
 * creates the window, the family record ties it to its identifier, and the class passes both on to
 * its base.
 */
#include "addons/t4x/T4XAddOn.h"

ZEL7A_ADDON_IMAGES(s_t4xImages, t4x_addon)

namespace NST4X {

namespace {

const EffectEditorKind kKinds[] = {{"COMPT4X", 50, &NSEffectEditor::createWindow<T4XWindow>}};

} // namespace

const EffectEditorFamily t4xFamily = {
    "T4X_AddOn", X_GUID_zel7a(0xA040C228, 0x39E2, 0x4DD5, 0xA6, 0xDD, 0xB5, 0x78, 0xAE, 0xA2, 0xD7, 0x3B),
    kKinds,      1,
    "COMPT4X",   false,
    false,       8,
};

T4X_AddOn::T4X_AddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CEffectEditorAddOn(t4xFamily, &s_t4xImages, outer, factoryID, registerFactory) {}

} // namespace NST4X

ZEL7A_ADDON_FACTORY(NST4X::T4X_AddOn)
