/*
 * Configures the shared insert patch window and add-on for the console's input inserts. The tables
 * of send destinations and returns are gathered in kSetup, which the II_Patch constructor hands to
 * CInsertPatchWindow; the window logic itself is in the base classes. The add-on supplies its
 * identity through kEntry and creates the matching window class in makeWindow.
 */
#include "addons/inputInsertPatch/InputInsertPatch.h"

#include "console/model/map/MapNumbers.h"

ZEL7A_ADDON_IMAGES(s_inputInsertPatchImages, inputinsertpatch_addon)

namespace NSInputInsertPatch {

const X_GUID_zel7a inputInsertPatchAddOnGuid(0xD7B66394, 0x322B, 0x490E, 0xA0, 0x63, 0xC8, 0x8A, 0xE1, 0xE4,
                                             0xD3, 0x6F);

namespace {

using NSPatchCommon::TGridRange;

// Where an input's insert send goes: OMNI outputs, slot outputs, effect
// inputs, graphic-EQ inputs, then the two-track outputs (no column). Each
// destination holds the row + the value offset. Resolved once per process.
IMemAPI::TAddressTableRow s_destinations[] = {
    {"kPatchInOMNIOutSrc/kPatchOut", -1, -1}, {"kPatchInSlotOutSrc/kSlotOut1", -1, -1},
    {"kPatchInEffectSrc/kEffectIn1", -1, -1}, {"kPatchInGEQSrc/kGEQIn", -1, -1},
    {"kPatchInD2trSrc/kD2trOut", -1, -1},     {nullptr, -1, -1}};
// One range for each named row of s_destinations. kSetup passes the count 5 for them, which leaves
// out the null row that ends the table, so a new destination means changing both tables and that
// count.
const TGridRange kRanges[] = {{24, 1, 93, 0}, {4, 16, 93, 0}, {8, 2, 25, 0}, {20, 1, 1, 0}, {6, 1, 93, 0}};

const NSInsertPatch::TReturnRun kReturns[] = {
    {"kPatchInInsertInput/kPatchIn", NSMapModule::kPatchInInsertInput, 64}};

// The values are matched to the fields of TInsertPatchSetup by position alone, so their order must
// follow that type. The tables it refers to last as long as the library is loaded, and every
// window of this kind shares them.
const NSInsertPatch::TInsertPatchSetup kSetup{
    "II_Patch",
    "Input Insert Patch",
    true,
    56,
    "orv3_ptch_bak_output_setup.png",
    "orv3_ptch_nsw_library.png",
    "kelv_iiptch_vsc.png",
    "orv3_ptch_bak_direct_corner.png",
    "orv3_ptch_bal_blue.png",
    "orv3_ptch_bak_direct_row_headings.png",
    "kelv_iiptch_l_upperframe.png",
    "kelv_iiptch_slotout_upperframe.png",
    "kelv_iiptch_r_upperframe.png",
    "kelv_iiptch_slotin_upperframe.png",
    "FEkPatchInInput/kPatchIn",
    "FEkPatchInInsertInput/kPatchIn",
    s_destinations,
    kRanges,
    5,
    QPoint(0, 0),
    QPoint(0, 5),
    kReturns,
    1,
    0,
    56,
};

// Stays below the GUID it uses, because objects in one source file are initialised in the order
// they are defined.
const NSInsertPatch::TAddOnEntry kEntry{inputInsertPatchAddOnGuid, "InputInsert Editor", 7};

} // namespace

InputInsertPatchAddOn::InputInsertPatchAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CInsertPatchAddOn("InputInsertPatchAddOn", &s_inputInsertPatchImages, kEntry, outer, factoryID,
                        registerFactory) {}

// Looks for the same class that makeWindow creates; if one changes, the other must too.
IEditorExtensions_zel7a* InputInsertPatchAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<InputInsertPatchIEditorExtensions>(window, status);
}

// Each call creates a separate window without a parent, and the add-on keeps no pointer to it
// here.
NSInsertPatch::CInsertPatchWindow* InputInsertPatchAddOn::makeWindow(int flags) {
    return new InputInsertPatchIEditorExtensions(this, nullptr, nullptr, flags);
}

} // namespace NSInputInsertPatch

II_Patch::II_Patch(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CInsertPatchWindow(NSInputInsertPatch::kSetup, parent, name, flags) {}

ZEL7A_ADDON_FACTORY(NSInputInsertPatch::InputInsertPatchAddOn)
