/*
 * Describes the output insert patch window as data and hands it to the shared insert patch base
 * classes. The tables of destinations, ranges and returns are gathered in kSetup, which the form's
 * constructor passes to its base. The add-on gives kEntry to its own base, and makeWindow creates
 * the window whose extensions GetEditorExtensions looks up.
 */
#include "addons/outputInsertPatch/OutputInsertPatch.h"

#include "console/model/map/MapNumbers.h"

ZEL7A_ADDON_IMAGES(s_outputInsertPatchImages, outputinsertpatch_addon)

namespace NSOutputInsertPatch {

const X_GUID_zel7a outputInsertPatchAddOnGuid(0x7765F5C2, 0x7A8A, 0x4459, 0x91, 0x61, 0x8C, 0x22, 0x85, 0x13,
                                              0xD0, 0xFA);

namespace {

using NSPatchCommon::TGridRange;

// The destinations of the output-patch modules; row r reads "INS MIX1" ...
// at r + the value offset. Resolved once per process.
IMemAPI::TAddressTableRow s_destinations[] = {
    {"kPatchOutOMNIOutSrc/kPatchOut", -1, -1}, {"kPatchOutSlotOutSrc/kSlotOut1", -1, -1},
    {"kPatchOutEffectSrc/kEffectIn1", -1, -1}, {"kPatchOutGEQSrc/kGEQIn", -1, -1},
    {"kPatchOutD2trSrc/kD2trOut", -1, -1},     {nullptr, -1, -1}};
// Five ranges, as many as the named destinations above; kSetup gives the count as a separate 5, so
// adding a range means changing that number too.
const TGridRange kRanges[] = {
    {24, 1, 149, 0}, {4, 16, 149, 0}, {8, 2, 81, 0}, {20, 1, 57, 0}, {6, 1, 149, 0}};

// Rows 0-35: the bus insert returns; rows 36-38: the monitor insert returns.
const NSInsertPatch::TReturnRun kReturns[] = {
    {"kPatchOutInsertInput/kPatchIn", NSMapModule::kPatchOutInsertInput, 36},
    {"kPatchMonitorInsertInput/kPatchIn", NSMapModule::kPatchMonitorInsertInput, 3}};

// The 39 is the total of the rows in kReturns, 36 + 3, and the 2 after kReturns is its number of
// runs. The values are positional, so their order matters.
const NSInsertPatch::TInsertPatchSetup kSetup{
    "OI_Patch",
    "Output Insert Patch",
    false,
    39,
    "orv3_ptch_bak_output_setup.png",
    "orv3_ptch_nsw_library.png",
    nullptr,
    "orv3_ptch_bak_direct_corner.png",
    "orv3_ptch_bal_blue.png",
    "orv3_ptch_bak_row_headers.png",
    "kelv_oiptch_l_upperframe.png",
    "kelv_oiptch_slotout_upperframe.png",
    "kelv_oiptch_r_upperframe.png",
    "kelv_oiptch_slotin_upperframe.png",
    // Only binds the grid; the appended destinations take over.
    "FEkPatchInInput/kPatchIn",
    "FEkPatchOutInsertInput/kPatchIn;03FEkPatchMonitorInsertInput/kPatchIn",
    s_destinations,
    kRanges,
    5,
    QPoint(-1, 0),
    QPoint(1, 5),
    kReturns,
    2,
    56,
    36,
};

// Objects in one file are initialised from top to bottom, so the id used here must stay defined
// above this entry.
const NSInsertPatch::TAddOnEntry kEntry{outputInsertPatchAddOnGuid, "OutputInsert Editor", 8};

} // namespace

OutputInsertPatchAddOn::OutputInsertPatchAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CInsertPatchAddOn("OutputInsertPatchAddOn", &s_outputInsertPatchImages, kEntry, outer, factoryID,
                        registerFactory) {}

// The class named here must match the one makeWindow creates.
IEditorExtensions_zel7a* OutputInsertPatchAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<OutputInsertPatchIEditorExtensions>(window, status);
}

NSInsertPatch::CInsertPatchWindow* OutputInsertPatchAddOn::makeWindow(int flags) {
    return new OutputInsertPatchIEditorExtensions(this, nullptr, nullptr, flags);
}

} // namespace NSOutputInsertPatch

// kSetup is local to this file, so this constructor has to be defined here as well.
OI_Patch::OI_Patch(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CInsertPatchWindow(NSOutputInsertPatch::kSetup, parent, name, flags) {}

ZEL7A_ADDON_FACTORY(NSOutputInsertPatch::OutputInsertPatchAddOn)
