/*
 * Builds the selected channel window from tables with one row for each widget: its kind, parent,
 * geometry, address, settings and pictures. formSections() hands out the tables in order.
 * buildFormRow() makes one row's widget under a parent looked up among those made before it, and
 * applyFormTexts() then sets texts and addresses and can be run again with another translation.
 * Both cut the row's settings text anew, so only row and widget pass between them. Parents must
 * stand before their children, and each row's kind must yield the class of the window member that
 * its keep function fills.
 */
#include "addons/selectedChannel/FormTable.h"

#include "addons/common/StripForm.h"
#include "addons/selectedChannel/selectedChannel.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CCompCurve_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QFrame>
#include <QLabel>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace NSSelectedChannel {

// The section tables. Each row names the member of the window that keeps its
// widget (one place for an object name), so the tables are the window's friend.
struct FormTables {
    using K = FormKind;
    using W = selectedChannel;

    // Turns a member pointer into a function of its own at compile time, so a row can hold a plain
    // function pointer whatever the member's type: keep<&W::HADial> writes to window.HADial. The
    // row tables are static members of this struct, so their initialisers share its friend access
    // to the window.
    template <auto Member> static void keep(W& window, QWidget* widget) { keepIn(window.*Member, widget); }
    // Element I of an array member.
    template <auto Member, int I> static void keepAt(W& window, QWidget* widget) {
        // The index is part of the template, so each element gets its own function:
        // keepAt<&W::eqQ, 2> fills eqQ[2], the third band. It must lie inside the array; the
        // tables use 0 to 3 for the equaliser bands and 0 to 7 for link, DCA and mute buttons.
        keepIn((window.*Member)[I], widget);
    }
    // The member's declared type decides the cast, so the tables need not name a class. Taking the
    // pointer by reference lets the same code fill single members and array elements.
    template <class Widget> static void keepIn(Widget*& member, QWidget* widget) {
        // Gives null when the row's kind built another class than the member expects, for example
        // a K::OnOff row kept in a CDial_zel7a member. The member's old value is overwritten
        // either way.
        member = dynamic_cast<Widget*>(widget);
        // Stops a debug build at the first row whose kind and member disagree, and names the
        // widget. In a build without Qt's assertions the check is gone and the member is left
        // null, so a changed row needs a debug run.
        Q_ASSERT_X(member, "selectedChannel", qPrintable(widget->objectName()));
    }

    // A child's geometry counts from its parent's corner: customname_display at (42, 4) in
    // inputChNames at (16, 43) stands at (58, 47) in the window, and 42 + 49 fills the frame's
    // width of 91. The three patch pop-ups, csInPatchPopup, csOutPatchPopup and csOutPatch2Popup,
    // have the same rectangle. Qt puts later siblings on top, so with more than one visible the
    // later row covers the earlier.
    static const FormRow kChannelHead[];
    // The phantom switch, the gain dial and the gain gang button share the main address
    // FEkPatchInInput and differ in their xtra setting, which applyFormTexts() hands over apart
    // from the address. The phase and high-pass controls are ordinary ones. HADial lies three
    // levels deep: HAGroup (9, 118), HADialBG (0, 0) and its own (13, 15) add up to (22, 133) in
    // the window.
    static const FormRow kHeadAmp[];
    // insertHAGroup repeats the inner layout of HAGroup without the gang button, and the two sets
    // look alike only while their child geometries agree. Its dial stands at (291 + 5 + 0 + 13, 0
    // + 41 + 0 + 15) = (309, 56). insertOutInPopup and insertOutOutPopup share one rectangle, so
    // the later row covers the earlier when both are visible. Where an address list names all four
    // channel kinds, the order is input, mix, matrix, stereo.
    static const FormRow kInsert[];
    // Except for what stands in stereoGroup, balanceGroup and monoOnGroup, the rows hang straight
    // on the window, so moving the column means changing each of them. stereoFader and faderMeter
    // share the top 362 and the height 202, so the meter runs beside the whole fader; both end at
    // 564, and faderFaderDisplay follows at 568. The captions are K::Frame rows with the picture
    // as background.
    static const FormRow kFaderColumn[];
    // preFader, postFader and postOn carry the same address list and differ in the clip setting:
    // 3, 2 and 1. mixPrePostPoint holds two pairs on the same two places: preEq and prePostOn at
    // (50, 11), pointPreFader and postPoint at (110, 11). If both pairs are visible, the later
    // rows cover the earlier.
    static const FormRow kSendArea[];
    // The threshold, range, decay, attack and hold dials each follow their value label, in columns
    // 42 apart: labels at x 162, 204 and 246, 39 wide, and dials 3 further right, since 39 - 33
    // leaves 3 on each side. The labels have no address here. gateCurve and gateThresholdDial are
    // bound to the same address. The curve stands at (1 + 11 + 14, 209 + 25 + 7) = (26, 241).
    static const FormRow kGate[];
    // compLinkGroup and compLinkGroupOut cover the same rectangle; the second, made later, lies on
    // top and keeps the mouse from the first while it is visible. The eight buttons of a group
    // share one address list, and the clip number tells them apart: element i of either array has
    // clip i + 2, so link_1 has 2 and link_8 has 9. Element i stands at x = 12 * i, and the last
    // ends at 84 + 11 = 95, the group's width.
    static const FormRow kComp[];
    // Band i, counted from 0, has its dials at x = 330 + 48 * i and its labels 5 further left, so
    // eqF_3, kept in eqF[2], stands at 426 with its label at 421. Each band goes Q, F, G from top
    // to bottom, with table ids 9, 10 and -5. eqLPF and eqShelfHigh share kEQ4Type for mix, matrix
    // and stereo and are told apart by clip 3 and 2. eqUpper and eqLower share one address in the
    // same way, with clip 2 and 1.
    static const FormRow kEqualiser[];
    // The DCA and mute buttons have no address in their rows, so applyFormTexts() leaves them
    // unbound. Like the link buttons they are 11 wide and 12 apart, eight in a group 95 wide, and
    // element i of dcaButtons or muteButtons is the button with number i + 1. delayRecall and
    // delayMute hang straight on the window, not in a group.
    static const FormRow kDelayGroups[];
};

// Every geometry below is chosen: the positions inside each section's area
// of the window (825 x 670) and the sizes of the images drawn for them.

// Channel head, (16, 25) to (276, 67).
// clang-format off
const FormRow FormTables::kChannelHead[] = {
    {"ChannelPrev", keep<&W::ChannelPrev>, K::OnOff, nullptr, {16, 25, 16, 16}, nullptr,
     "rows=3|push|autoRepeat", "orv3_slch_nsw_select_arrow_left.png"},
    {"ChannelNext", keep<&W::ChannelNext>, K::OnOff, nullptr, {91, 25, 16, 16}, nullptr,
     "rows=3|push|autoRepeat", "orv3_slch_nsw_select_arrow_right.png"},
    {"channelSelectPopup", keep<&W::channelSelectPopup>, K::Popup, nullptr, {34, 25, 55, 16}, "",
     "rows=2|push|swapped|columns=8|cell=55x16|table=23|plain", "orv3_slch_nsw_select.png"},
    {"inputChNames", keep<&W::inputChNames>, K::Frame, nullptr, {16, 43, 91, 24}, nullptr, ""},
    {"ch_label", keep<&W::ch_label>, K::Label, "inputChNames", {0, 0, 40, 24}, nullptr, "fg=#45b0b0|bg=#20212b|bigFont|centre"},
    {"customname_display", keep<&W::customname_display>, K::NameEditor, "inputChNames", {42, 4, 49, 16}, nullptr,
     "maxLength=4|fg=#00ff00|bg=#20212b|bigFont|centre"},
    {"pair_button", keep<&W::pair_button>, K::OnOff, nullptr, {112, 38, 28, 15}, nullptr, "rows=2|on", "orv3_slch_nsw_pair_l.png"},
    {"io_patchLabel", keep<&W::io_patchLabel>, K::State, nullptr, {150, 25, 60, 9}, nullptr,
     "rows=2|booleanLogic|cmp=1|fixed", "orv3_slc_txt_patch_io.png"},
    {"csInPatchPopup", keep<&W::csInPatchPopup>, K::Popup, nullptr, {150, 35, 64, 16}, "FEkPatchInInput/kPatchIn;",
     "columns=8|cell=64x16|table=15|group=1;48;8;64;16;6;4|text=slot"},
    {"csOutPatchPopup", keep<&W::csOutPatchPopup>, K::Popup, nullptr, {150, 35, 64, 16}, nullptr,
     "noUndo|columns=8|cell=64x16|table=25|text=slot"},
    {"csOutPatch2Popup", keep<&W::csOutPatch2Popup>, K::Popup, nullptr, {150, 35, 64, 16}, nullptr,
     "noUndo|columns=8|cell=64x16|table=25|text=slot"},
    {"csLibraryButton", keep<&W::csLibraryButton>, K::OnOff, nullptr, {150, 54, 64, 13}, nullptr,
     "rows=4|push|disabledRow", "orv3_slch_nsw_library.png"},
};
// clang-format on

// Head amplifier, phase and high-pass filter, (9, 107) to (291, 184).
// clang-format off
const FormRow FormTables::kHeadAmp[] = {
    {"haGainLabel", keep<&W::haGainLabel>, K::Picture, nullptr, {9, 107, 105, 9}, nullptr, "", "orv3_slch_txt_hagain.png"},
    {"phaseLabel", keep<&W::phaseLabel>, K::Picture, nullptr, {120, 107, 41, 9}, nullptr, "", "orv3_slch_txt_phase.png"},
    {"hpfLabel", keep<&W::hpfLabel>, K::Picture, nullptr, {175, 107, 105, 9}, nullptr, "", "orv3_slch_txt_hpf.png"},
    {"HAGroup", keep<&W::HAGroup>, K::Frame, nullptr, {9, 118, 105, 66}, nullptr, ""},
    {"onof48v", keep<&W::onof48v>, K::Phantom, "HAGroup", {63, 4, 41, 11}, "FEkPatchInInput",
     "rows=4|disabledRow|neverHide|xtra=kHX716/kHX716Phantom1", "orv3_slch_nsw_+48v.png"},
    {"HADialBG", keep<&W::HADialBG>, K::Frame, "HAGroup", {0, 0, 60, 50}, nullptr, "lineWidth=0", "orv3_slch_hagain_dial_bak.png"},
    {"HADisplay", keep<&W::HADisplay>, K::Value, "HADialBG", {2, 2, 56, 10}, nullptr, "editable"},
    {"HADial", keep<&W::HADial>, K::PhantomDial, "HADialBG", {13, 15, 33, 31}, "FEkPatchInInput",
     "table=-3|xtra=kHX716/kHX716Gain1", "orv3_slch_knb_type_left.png"},
    {"haGainGangBtn", keep<&W::haGainGangBtn>, K::Phantom, "HAGroup", {63, 18, 41, 11}, "FEkPatchInInput",
     "rows=4|disabledRow|neverHide|xtra=kHX716/kHX716GainGang12", "kelv_slch_nsw_gang.png"},
    {"phaseOnOff", keep<&W::phaseOnOff>, K::OnOff, nullptr, {120, 122, 41, 11}, "FEkInputPhase/kPhase",
     "rows=4|disabledRow", "orv3_slch_nsw_phase.png"},
    {"hpfGroup", keep<&W::hpfGroup>, K::Frame, nullptr, {175, 118, 116, 66}, nullptr, ""},
    {"HPFOnOff", keep<&W::HPFOnOff>, K::OnOff, "hpfGroup", {64, 4, 41, 11}, "FEkInputHPF/kEQHPFOn",
     "rows=4|disabledRow", "orv3_slch_nsw_hpf_l.png"},
    {"HPFDialBG", keep<&W::HPFDialBG>, K::Frame, "hpfGroup", {0, 0, 60, 50}, nullptr, "lineWidth=0", "orv3_slch_hpf_dial_bak.png"},
    {"HPFDisplay", keep<&W::HPFDisplay>, K::Value, "HPFDialBG", {2, 2, 56, 10}, nullptr, "editable"},
    {"HPFDial", keep<&W::HPFDial>, K::Dial, "HPFDialBG", {13, 15, 33, 31}, "FEkInputHPF/kEQHPFFreq",
     "table=10", "kelv_slch_knb_m_gr_left.png"},
};
// clang-format on

// Insert, frame (291, 0, 250, 120).
// clang-format off
const FormRow FormTables::kInsert[] = {
    {"insertGroup", keep<&W::insertGroup>, K::Frame, nullptr, {291, 0, 250, 120}, nullptr, ""},
    {"insertText", keep<&W::insertText>, K::Frame, "insertGroup", {95, 3, 60, 9}, nullptr, "", "kelv_slch_text_insert.png"},
    {"insertOn", keep<&W::insertOn>, K::OnOff, "insertGroup", {104, 14, 41, 11},
     "FEkInputInsert/kInsertOn;18FEkMixInsert/kInsertOn;08FEkMatrixInsert/kInsertOn;04FEkStereoInsert/kInsertOn",
     "rows=4|disabledRow", "orv3_slch_nsw_on_purple.png"},
    {"insertOutPortText", keep<&W::insertOutPortText>, K::Frame, "insertGroup", {160, 28, 85, 9}, nullptr,
     "", "kelv_slch_text_insertoutport.png"},
    {"insertOutInPopup", keep<&W::insertOutInPopup>, K::Popup, "insertGroup", {160, 38, 85, 16}, "",
     "columns=8|cell=55x16|table=14|text=out"},
    {"insertOutOutPopup", keep<&W::insertOutOutPopup>, K::Popup, "insertGroup", {160, 38, 85, 16}, "",
     "columns=8|cell=55x16|table=14|text=out"},
    {"insertInPortText", keep<&W::insertInPortText>, K::Frame, "insertGroup", {160, 58, 85, 9}, nullptr,
     "", "kelv_slch_text_insertinport.png"},
    {"insertInPopup", keep<&W::insertInPopup>, K::Popup, "insertGroup", {160, 68, 85, 16},
     "FEkPatchInInsertInput/kPatchIn;24FEkPatchOutInsertInput/kPatchIn",
     "columns=8|cell=55x16|table=151|group=1;48;8;64;16;12;6;4|text=in"},
    {"insertPointText", keep<&W::insertPointText>, K::Frame, "insertGroup", {160, 88, 85, 9}, nullptr, "", "kelv_slch_text_insertpoint.png"},
    {"insertPosPopup", keep<&W::insertPosPopup>, K::Popup, "insertGroup", {160, 98, 85, 16},
     "FEkInputInsert/kInsertLocation;18FEkMixInsert/kInsertLocation;08FEkMatrixInsert/kInsertLocation;"
     "04FEkStereoInsert/kInsertLocation",
     "columns=2|cell=68x16|labels=PRE EQ;POST EQ;PRE DELAY;POST FADER|text=position"},
    {"insertHaGainLabel", keep<&W::insertHaGainLabel>, K::Picture, "insertGroup", {5, 30, 105, 9}, nullptr, "", "orv3_slch_txt_hagain.png"},
    {"insertHAGroup", keep<&W::insertHAGroup>, K::Frame, "insertGroup", {5, 41, 105, 66}, nullptr, ""},
    {"insertOnof48v", keep<&W::insertOnof48v>, K::Phantom, "insertHAGroup", {63, 4, 41, 11},
     "FEkPatchInInsertInput/kPatchIn;24FEkPatchOutInsertInput/kPatchIn",
     "rows=4|disabledRow|neverHide|xtra=kHX716/kHX716Phantom1", "orv3_slch_nsw_+48v.png"},
    {"insertHADialBG", keep<&W::insertHADialBG>, K::Frame, "insertHAGroup", {0, 0, 60, 50}, nullptr,
     "lineWidth=0", "orv3_slch_hagain_dial_bak.png"},
    {"insertHADisplay", keep<&W::insertHADisplay>, K::Value, "insertHADialBG", {2, 2, 56, 10}, nullptr, "editable"},
    {"insertHADial", keep<&W::insertHADial>, K::PhantomDial, "insertHADialBG", {13, 15, 33, 31},
     "FEkPatchInInsertInput/kPatchIn;24FEkPatchOutInsertInput/kPatchIn",
     "table=-3|xtra=kHX716/kHX716Gain1", "orv3_slch_knb_type_left.png"},
};
// clang-format on

// Fader and routing column, x 553 to 605, y 9 to 652.
// clang-format off
const FormRow FormTables::kFaderColumn[] = {
    {"directText", keep<&W::directText>, K::Frame, nullptr, {553, 9, 52, 9}, nullptr, "", "kelv_slch_text_direct.png"},
    {"faderDirect", keep<&W::faderDirect>, K::OnOff, nullptr, {558, 19, 41, 11}, "FEkInputDirectOut/kDirectOutOn",
     "rows=4|disabledRow", "orv3_slch_nsw_direct.png"},
    {"directOutPortText", keep<&W::directOutPortText>, K::Frame, nullptr, {553, 32, 52, 9}, nullptr, "", "kelv_slch_text_directoutport.png"},
    {"faderDirectPopup", keep<&W::faderDirectPopup>, K::Popup, nullptr, {553, 42, 52, 16}, nullptr,
     "columns=8|cell=55x16|table=24|text=direct"},
    // Left of the first send pair button, which stands over the column's right end at this height.
    {"directOutPointText", keep<&W::directOutPointText>, K::Frame, nullptr, {553, 60, 42, 9}, nullptr, "", "kelv_slch_text_directoutpoint.png"},
    {"directOutPointPopup", keep<&W::directOutPointPopup>, K::Popup, nullptr, {553, 70, 52, 16}, "FEkInputDirectOut/kDirectOutLocation",
     "columns=2|cell=55x16|labels=PRE ATT;PRE HPF;PRE EQ;PRE FADER;POST ON|text=direct"},
    {"followPanText", keep<&W::followPanText>, K::Frame, nullptr, {553, 90, 52, 9}, nullptr, "", "orv3_slch_bak_follwpan.png"},
    {"faderVari", keep<&W::faderVari>, K::OnOff, nullptr, {553, 100, 25, 11}, "FEkInputToMix/kFollowPan",
     "rows=4|disabledRow", "orv3_slch_nsw_vari.png"},
    {"faderFixed", keep<&W::faderFixed>, K::OnOff, nullptr, {580, 100, 25, 11}, "FEkInputToMix/kFixedMixPan",
     "rows=4|disabledRow", "orv3_slch_nsw_fixed.png"},
    {"toStereoText", keep<&W::toStereoText>, K::Frame, nullptr, {553, 115, 52, 9}, nullptr, "", "orv3_slch_txt_tostereo.png"},
    {"faderToStereo", keep<&W::faderToStereo>, K::OnOff, nullptr, {558, 125, 41, 11}, "FEkInputToStereo/kToStereoOn;18FEkMixToStereo/kMixToStereoOn",
     "rows=4|disabledRow", "orv3_slch_nsw_tost.png"},
    {"faderPre", keep<&W::faderPre>, K::OnOff, nullptr, {558, 138, 41, 11}, "FEkInputFader;18FEkMixToStereo/kMixToStereoPre",
     "rows=4|disabledRow", "orv3_slch_nsw_pre.png"},
    {"stereoGroup", keep<&W::stereoGroup>, K::Frame, nullptr, {553, 152, 52, 50}, nullptr,
     "lineWidth=0", "orv3_slch_pan_balance_dial_bak.png"},
    {"faderStereoPanDisplay", keep<&W::faderStereoPanDisplay>, K::Value, "stereoGroup", {2, 2, 48, 10}, nullptr, ""},
    {"faderStereoPan", keep<&W::faderStereoPan>, K::Dial, "stereoGroup", {9, 15, 33, 31}, "FEkInputPan/kChannelPan;18FEkMixToStereo/kMixToStereoPan",
     "table=2", "kelv_slch__knb_center_61.png"},
    {"panModeText", keep<&W::panModeText>, K::Frame, nullptr, {553, 204, 52, 9}, nullptr, "", "kelv_slch_text_panmode.png"},
    {"inputPanModePopup", keep<&W::inputPanModePopup>, K::Popup, nullptr, {553, 214, 52, 16}, "FEkInputPan/kPanMode",
     "cell=52x16|labels=INDIVIDUAL;GANG PAN;INV. GANG;BALANCE|text=BPF"},
    {"faderLCR", keep<&W::faderLCR>, K::OnOff, nullptr, {558, 233, 41, 11}, "FEkInputLCR/kLCROn;18FEkMixLCR/kLCROn",
     "rows=4|disabledRow", "orv3_slch_nsw_lcr.png"},
    {"csrText", keep<&W::csrText>, K::Frame, nullptr, {553, 246, 52, 9}, nullptr, "", "orv3_slch_bak_csr.png"},
    {"csrEdit", keep<&W::csrEdit>, K::TextSlider, nullptr, {553, 256, 52, 12}, "FEkInputLCR/kLCRControl;18FEkMixLCR/kLCRControl;",
     "rangeDiv=1|valueLabel=%|formatLabel=%1.0f"},
    // Left of the third send pair button, whose foot reaches this caption's top.
    {"balanceText", keep<&W::balanceText>, K::Frame, nullptr, {553, 271, 42, 9}, nullptr, "", "orv3_slch_bak_balance.png"},
    {"balanceGroup", keep<&W::balanceGroup>, K::Frame, nullptr, {553, 281, 52, 50}, nullptr,
     "lineWidth=0", "orv3_slch_pan_balance_dial_bak.png"},
    {"faderBalanceDisplay", keep<&W::faderBalanceDisplay>, K::Value, "balanceGroup", {2, 2, 48, 10}, nullptr, ""},
    {"faderBalance", keep<&W::faderBalance>, K::Dial, "balanceGroup", {9, 15, 33, 31}, "", "table=2", "orv3_slch_knb_lsize_center.png"},
    {"faderOn", keep<&W::faderOn>, K::OnOff, nullptr, {558, 334, 41, 11},
     "FEkInputOn/kChannelOn;18FEkMixOn/kChannelOn;08FEkMatrixOn/kChannelOn;04FEkStereoOn/kChannelOn",
     "rows=4|onPush", "orv3_slch_nsw_on_orange.png"},
    {"monoOnGroup", keep<&W::monoOnGroup>, K::Frame, nullptr, {558, 347, 41, 11}, nullptr, ""},
    {"monoOn", keep<&W::monoOn>, K::OnOff, "monoOnGroup", {0, 0, 41, 11}, nullptr, "rows=4|onPush", "kelv_slch_nsw_mono_orange.png"},
    {"stereoFader", keep<&W::stereoFader>, K::Fader, nullptr, {556, 362, 30, 202},
     "FEkInputFader/kFader;18FEkMixFader/kFader;08FEkMatrixFader/kFader;04FEkStereoFader/kFader",
     "flip|table=3", "orv3_slch_skb.png"},
    {"faderMeter", keep<&W::faderMeter>, K::Meter, nullptr, {590, 362, 8, 202},
     "FEkMeterInputRaw/kMeterInPreAtt;18FEkMeterMixRaw/kMeterOutPostOn;08FEkMeterMatrixRaw/kMeterOutPostOn;"
     "04FEkMeterStereoRaw/kMeterOutPostOn",
     "selector=4", "orv3_slch_lmt_input.png", "orv3_slch_lmt_input_bak.png"},
    {"faderFaderDisplay", keep<&W::faderFaderDisplay>, K::Value, nullptr, {553, 568, 52, 10}, nullptr, "editable|editFormat=%.2f"},
    {"faderCue", keep<&W::faderCue>, K::OnOff, nullptr, {558, 582, 41, 11},
     "FEkSetupCueInput/kCueOn;18FEkSetupCueMix/kCueOn;08FEkSetupCueMatrix/kCueOn;04FEkSetupCueStereo/kCueOn",
     "rows=4", "orv3_slch_nsw_cue.png"},
};
// clang-format on

// Send area, x 610 to 822, y 8 to 625 (the send grids come from init()).
// clang-format off
const FormRow FormTables::kSendArea[] = {
    {"matrixLabel", keep<&W::matrixLabel>, K::State, nullptr, {610, 8, 212, 12}, nullptr, "rows=3", "orv3_slch_txt_matrix_labels.png"},
    {"mixPointGroup", keep<&W::mixPointGroup>, K::State, nullptr, {610, 213, 212, 24}, nullptr, "rows=1", "orv3_slch_bak_mix_point.png"},
    {"preFader", keep<&W::preFader>, K::OnOff, "mixPointGroup", {20, 10, 55, 11},
     "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre",
     "rows=3|clip=3", "orv3_slch_nsw_prefader_yellow.png"},
    {"postFader", keep<&W::postFader>, K::OnOff, "mixPointGroup", {80, 10, 55, 11},
     "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre",
     "rows=3|clip=2", "orv3_slch_nsw_postfader_orange.png"},
    {"postOn", keep<&W::postOn>, K::OnOff, "mixPointGroup", {140, 10, 55, 11},
     "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre",
     "rows=3|clip=1", "orv3_slch_nsw_poston.png"},
    {"mixPrePostPoint", keep<&W::mixPrePostPoint>, K::State, nullptr, {610, 603, 212, 22}, nullptr, "rows=2", "orv3_slch_bak_prepoint.png"},
    {"preEq", keep<&W::preEq>, K::OnOff, "mixPrePostPoint", {50, 11, 55, 11}, "FEkInputToMix/kInputToMixLoc",
     "rows=3|clip=2", "orv3_slch_nsw_preeq.png"},
    {"pointPreFader", keep<&W::pointPreFader>, K::OnOff, "mixPrePostPoint", {110, 11, 55, 11}, "FEkInputToMix/kInputToMixLoc",
     "rows=3|clip=1", "orv3_slch_nsw_prefader_green.png"},
    {"prePostOn", keep<&W::prePostOn>, K::OnOff, "mixPrePostPoint", {50, 11, 55, 11}, "FEkInputFader;18FEkMixPostToStereo/kPostToStereo",
     "rows=3|clip=1", "orv3_slch_nsw_poston.png"},
    {"postPoint", keep<&W::postPoint>, K::OnOff, "mixPrePostPoint", {110, 11, 55, 11}, "FEkInputFader;18FEkMixPostToStereo/kPostToStereo",
     "rows=3|clip=2", "orv3_slch_nsw_posttoset.png"},
};
// clang-format on

// Gate, frame (1, 209, 290, 196); bound for input channels only.
// clang-format off
const FormRow FormTables::kGate[] = {
    {"gateGroup", keep<&W::gateGroup>, K::Frame, nullptr, {1, 209, 290, 196}, nullptr,
     "", "orv3_slch_bak_gate.png"},
    {"gateTypeDisplay", keep<&W::gateTypeDisplay>, K::State, "gateGroup", {200, 4, 80, 9}, "FEkInputGate/kGateType",
     "rows=2", "orv3_slch_txt_gateducking.png"},
    {"gateBG", keep<&W::gateBG>, K::State, "gateGroup", {11, 25, 146, 113}, nullptr,
     "rows=2|booleanLogic|cmp=1", "orv3_slch_bak_gategraph.png"},
    {"gateCurve", keep<&W::gateCurve>, K::GateCurve, "gateBG", {14, 7, 90, 90}, "FEkInputGate/kGateThreshold",
     "", "orv3_slch_bak_gategraph_canvas.png"},
    {"gateGRMeter", keep<&W::gateGRMeter>, K::Meter, "gateBG", {122, 7, 8, 69}, "FEkMeterInputRaw/kMeterInGateGR",
     "selector=103", "orv3_slch_lmt_gate_gr_bak.png", "orv3_slch_lmt_gate_gr.png"},
    {"gateThresholdDisplay", keep<&W::gateThresholdDisplay>, K::Value, "gateGroup", {162, 27, 39, 10}, nullptr,
     ""},
    {"gateThresholdDial", keep<&W::gateThresholdDial>, K::Dial, "gateGroup", {165, 40, 33, 31}, "FEkInputGate/kGateThreshold",
     "table=-8", "orv3_slch_knb_type_left.png"},
    {"gateRangeDisplay", keep<&W::gateRangeDisplay>, K::Value, "gateGroup", {204, 27, 39, 10}, nullptr,
     ""},
    {"gateRangeDial", keep<&W::gateRangeDial>, K::Dial, "gateGroup", {207, 40, 33, 31}, "FEkInputGate/kGateRange",
     "table=-9", "orv3_slch_knb_type_left.png"},
    {"gateDecayDisplay", keep<&W::gateDecayDisplay>, K::Value, "gateGroup", {246, 27, 39, 10}, nullptr,
     ""},
    {"gateDecayDial", keep<&W::gateDecayDial>, K::Dial, "gateGroup", {249, 40, 33, 31}, "FEkInputGate/kGateDecay",
     "table=5", "orv3_slch_knb_type_left.png"},
    {"gateAttackDisplay", keep<&W::gateAttackDisplay>, K::Value, "gateGroup", {162, 89, 39, 10}, nullptr,
     ""},
    {"gateAttackDial", keep<&W::gateAttackDial>, K::Dial, "gateGroup", {165, 102, 33, 31}, "FEkInputGate/kGateAttack",
     "table=-2", "orv3_slch_knb_type_left.png"},
    {"gateHoldDisplay", keep<&W::gateHoldDisplay>, K::Value, "gateGroup", {204, 89, 39, 10}, nullptr,
     ""},
    {"gateHoldDial", keep<&W::gateHoldDial>, K::Dial, "gateGroup", {207, 102, 33, 31}, "FEkInputGate/kGateHold",
     "table=4", "orv3_slch_knb_type_left.png"},
    {"gateOn", keep<&W::gateOn>, K::OnOff, "gateGroup", {11, 142, 41, 11}, "FEkInputGate/kGateOn",
     "rows=4|disabledRow", "orv3_slch_nsw_on_beige.png"},
    {"gateLibraryButton", keep<&W::gateLibraryButton>, K::OnOff, "gateGroup", {56, 141, 64, 13}, nullptr,
     "rows=4|push|disabledRow", "orv3_slch_nsw_library.png"},
    {"gateLink", keep<&W::gateLink>, K::OnOff, "gateGroup", {124, 142, 41, 11}, "FEkInputGatePair/kPair",
     "rows=4|disabledRow|noUndo", "orv3_slch_nsw_link.png"},
    {"gateSourcePopup", keep<&W::gateSourcePopup>, K::Popup, "gateGroup", {11, 160, 76, 16}, "FEkInputGate/kGateKeyIn",
     "columns=4|cell=76x16|text=out"},
    {"gateCue", keep<&W::gateCue>, K::OnOff, "gateGroup", {11, 179, 41, 11}, "FEkSetupCueKeyIn/kCueOn",
     "rows=4|disabledRow", "orv3_slch_nsw_cue.png"},
    {"gateFilterTypePopup", keep<&W::gateFilterTypePopup>, K::Popup, "gateGroup", {95, 160, 45, 16}, "FEkInputGate/kInputFilterType",
     "cell=45x16|labels=HPF;LPF;BPF|text=BPF"},
    {"gateFilterOn", keep<&W::gateFilterOn>, K::OnOff, "gateGroup", {97, 179, 41, 11}, "FEkInputGate/kInputFilterOn",
     "rows=4|disabledRow", "orv3_slch_nsw_on_green.png"},
    {"gateFilterFreqDisplay", keep<&W::gateFilterFreqDisplay>, K::Value, "gateGroup", {170, 150, 39, 10}, nullptr,
     ""},
    {"gateFIlterFreq", keep<&W::gateFIlterFreq>, K::Dial, "gateGroup", {177, 162, 25, 25}, "FEkInputGate/kInputFilterFreq",
     "table=10", "orv3_slch_knb_ss_long.png"},
    {"gateFilterQDisplay", keep<&W::gateFilterQDisplay>, K::Value, "gateGroup", {214, 150, 39, 10}, nullptr,
     ""},
    {"gateFIlterQ", keep<&W::gateFIlterQ>, K::Dial, "gateGroup", {221, 162, 25, 25}, "FEkInputGate/kInputFilterQ",
     "table=109", "orv3_slch_knb_ss_long.png"},
};
// clang-format on

// Compressor, frame (1, 438, 290, 196); bound for every channel kind.
// clang-format off
const FormRow FormTables::kComp[] = {
    {"compGroup", keep<&W::compGroup>, K::Frame, nullptr, {1, 438, 290, 196}, nullptr,
     "", "orv3_slch_bak_comp.png"},
    {"compTypeDisplay", keep<&W::compTypeDisplay>, K::State, "compGroup", {200, 4, 80, 9}, "FEkInputComp/kCompType;18FEkMixComp/kCompType;08FEkMatrixComp/kCompType;04FEkStereoComp/kCompType",
     "rows=4", "orv3_slch_txt_compexpand.png"},
    {"compBG", keep<&W::compBG>, K::State, "compGroup", {11, 25, 146, 113}, nullptr,
     "rows=2|booleanLogic|cmp=1", "orv3_slch_bak_compgraph.png"},
    {"CompCurve", keep<&W::CompCurve>, K::CompCurve, "compBG", {14, 7, 90, 90}, "FEkInputComp/kCompThreshold;18FEkMixComp/kCompThreshold;08FEkMatrixComp/kCompThreshold;04FEkStereoComp/kCompThreshold",
     "", "orv3_slch_bak_compgraph_canvas.png"},
    {"compGRMeter", keep<&W::compGRMeter>, K::Meter, "compBG", {112, 7, 8, 69}, "FEkMeterInputRaw/kMeterInCompGR;18FEkMeterMixRaw/kMeterOutCompGR;08FEkMeterMatrixRaw/kMeterOutCompGR;"
     "04FEkMeterStereoRaw/kMeterOutCompGR",
     "selector=103", "orv3_slch_lmt_comp_gr_bak.png", "orv3_slch_lmt_comp_gr.png"},
    {"compOutputMeter", keep<&W::compOutputMeter>, K::Meter, "compBG", {126, 7, 8, 82},
     "FEkMeterInputRaw/kMeterInCompOut;18FEkMeterMixRaw/kMeterOutCompOut;08FEkMeterMatrixRaw/kMeterOutCompOut;"
     "04FEkMeterStereoRaw/kMeterOutCompOut",
     "selector=5|noPeak", "orv3_slch_lmt_comp.png", "orv3_slch_lmt_comp_bak.png"},
    {"compThresholdDisplay", keep<&W::compThresholdDisplay>, K::Value, "compGroup", {162, 27, 39, 10}, nullptr,
     ""},
    {"compThreshold", keep<&W::compThreshold>, K::Dial, "compGroup", {165, 40, 33, 31}, "FEkInputComp/kCompThreshold;18FEkMixComp/kCompThreshold;08FEkMatrixComp/kCompThreshold;04FEkStereoComp/kCompThreshold",
     "table=-8", "orv3_slch_knb_type_left.png"},
    {"compRatioDisplay", keep<&W::compRatioDisplay>, K::Value, "compGroup", {204, 27, 39, 10}, nullptr,
     ""},
    {"compRatio", keep<&W::compRatio>, K::Dial, "compGroup", {207, 40, 33, 31}, "FEkInputComp/kCompRatio;18FEkMixComp/kCompRatio;08FEkMatrixComp/kCompRatio;04FEkStereoComp/kCompRatio",
     "table=6", "orv3_slch_knb_type_left.png"},
    {"kneeWidthDisplay", keep<&W::kneeWidthDisplay>, K::State, "compGroup", {246, 16, 39, 9}, nullptr,
     "rows=2", "orv3_slch_txt_width.png"},
    {"compKneeDisplay", keep<&W::compKneeDisplay>, K::Value, "compGroup", {246, 27, 39, 10}, nullptr,
     ""},
    {"compKnee", keep<&W::compKnee>, K::Dial, "compGroup", {249, 40, 33, 31}, "FEkInputComp/kCompKnee;18FEkMixComp/kCompKnee;08FEkMatrixComp/kCompKnee;04FEkStereoComp/kCompKnee",
     "table=7", "orv3_slch_knb_type_left.png"},
    {"compAttackDisplay", keep<&W::compAttackDisplay>, K::Value, "compGroup", {162, 89, 39, 10}, nullptr,
     ""},
    {"compAttack", keep<&W::compAttack>, K::Dial, "compGroup", {165, 102, 33, 31}, "FEkInputComp/kCompAttack;18FEkMixComp/kCompAttack;08FEkMatrixComp/kCompAttack;04FEkStereoComp/kCompAttack",
     "table=-2", "orv3_slch_knb_type_left.png"},
    {"compReleaseDisplay", keep<&W::compReleaseDisplay>, K::Value, "compGroup", {204, 89, 39, 10}, nullptr,
     ""},
    {"compRelease", keep<&W::compRelease>, K::Dial, "compGroup", {207, 102, 33, 31}, "FEkInputComp/kCompRelease;18FEkMixComp/kCompRelease;08FEkMatrixComp/kCompRelease;04FEkStereoComp/kCompRelease",
     "table=5", "orv3_slch_knb_type_left.png"},
    {"compGainDisplay", keep<&W::compGainDisplay>, K::Value, "compGroup", {246, 89, 39, 10}, nullptr,
     ""},
    {"compGain", keep<&W::compGain>, K::Dial, "compGroup", {249, 102, 33, 31}, "FEkInputComp/kCompGain;18FEkMixComp/kCompGain;08FEkMatrixComp/kCompGain;04FEkStereoComp/kCompGain",
     "table=7", "orv3_slch_knb_type_left.png"},
    {"compOn", keep<&W::compOn>, K::OnOff, "compGroup", {11, 142, 41, 11}, "FEkInputComp/kCompOn;18FEkMixComp/kCompOn;08FEkMatrixComp/kCompOn;04FEkStereoComp/kCompOn",
     "rows=4|disabledRow", "orv3_slch_nsw_on_beige.png"},
    {"compLibraryButton", keep<&W::compLibraryButton>, K::OnOff, "compGroup", {56, 141, 64, 13}, nullptr,
     "rows=4|push|disabledRow", "orv3_slch_nsw_library.png"},
    {"compLink", keep<&W::compLink>, K::OnOff, "compGroup", {124, 142, 41, 11}, "FEkInputCompPair/kPair;18FEkMixCompPair/kPair;08FEkMatrixCompPair/kPair;04FEkStereoCompPair/kPair",
     "rows=4|disabledRow|noUndo", "orv3_slch_nsw_link.png"},
    {"compLinkGroup", keep<&W::compLinkGroup>, K::Frame, "compGroup", {11, 162, 95, 16}, nullptr,
     ""},
    {"link_1", keepAt<&W::compLinks, 0>, K::OnOff, "compLinkGroup", {0, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=2|offState|noUndo", "orv3_slch_nsw_1_green.png"},
    {"link_2", keepAt<&W::compLinks, 1>, K::OnOff, "compLinkGroup", {12, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=3|offState|noUndo", "orv3_slch_nsw_2_green.png"},
    {"link_3", keepAt<&W::compLinks, 2>, K::OnOff, "compLinkGroup", {24, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=4|offState|noUndo", "orv3_slch_nsw_3_green.png"},
    {"link_4", keepAt<&W::compLinks, 3>, K::OnOff, "compLinkGroup", {36, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=5|offState|noUndo", "orv3_slch_nsw_4_green.png"},
    {"link_5", keepAt<&W::compLinks, 4>, K::OnOff, "compLinkGroup", {48, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=6|offState|noUndo", "orv3_slch_nsw_5_green.png"},
    {"link_6", keepAt<&W::compLinks, 5>, K::OnOff, "compLinkGroup", {60, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=7|offState|noUndo", "orv3_slch_nsw_6_green.png"},
    {"link_7", keepAt<&W::compLinks, 6>, K::OnOff, "compLinkGroup", {72, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=8|offState|noUndo", "orv3_slch_nsw_7_green.png"},
    {"link_8", keepAt<&W::compLinks, 7>, K::OnOff, "compLinkGroup", {84, 0, 11, 16}, "FEkInputCompLink/kLink",
     "rows=4|clip=9|offState|noUndo", "orv3_slch_nsw_8_green.png"},
    {"compLinkGroupOut", keep<&W::compLinkGroupOut>, K::Frame, "compGroup", {11, 162, 95, 16}, nullptr,
     ""},
    {"link_1Out", keepAt<&W::compLinksOut, 0>, K::OnOff, "compLinkGroupOut", {0, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=2|offState|noUndo", "orv3_slch_nsw_a_green.png"},
    {"link_2Out", keepAt<&W::compLinksOut, 1>, K::OnOff, "compLinkGroupOut", {12, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=3|offState|noUndo", "orv3_slch_nsw_b_green.png"},
    {"link_3Out", keepAt<&W::compLinksOut, 2>, K::OnOff, "compLinkGroupOut", {24, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=4|offState|noUndo", "orv3_slch_nsw_c_green.png"},
    {"link_4Out", keepAt<&W::compLinksOut, 3>, K::OnOff, "compLinkGroupOut", {36, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=5|offState|noUndo", "orv3_slch_nsw_d_green.png"},
    {"link_5Out", keepAt<&W::compLinksOut, 4>, K::OnOff, "compLinkGroupOut", {48, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=6|offState|noUndo", "orv3_slch_nsw_e_green.png"},
    {"link_6Out", keepAt<&W::compLinksOut, 5>, K::OnOff, "compLinkGroupOut", {60, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=7|offState|noUndo", "orv3_slch_nsw_f_green.png"},
    {"link_7Out", keepAt<&W::compLinksOut, 6>, K::OnOff, "compLinkGroupOut", {72, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=8|offState|noUndo", "orv3_slch_nsw_g_green.png"},
    {"link_8Out", keepAt<&W::compLinksOut, 7>, K::OnOff, "compLinkGroupOut", {84, 0, 11, 16}, "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink",
     "rows=4|clip=9|offState|noUndo", "orv3_slch_nsw_h_green.png"},
    {"compKeyInPopup", keep<&W::compKeyInPopup>, K::Popup, "compGroup", {112, 162, 86, 16}, "FEkInputComp/kCompKeyIn;18FEkMixComp/kCompKeyIn;08FEkMatrixComp/kCompKeyIn;04FEkStereoComp/kCompKeyIn",
     "columns=4|cell=86x16|text=selfpost eq"},
};
// clang-format on

// Equaliser, attenuator and EQ links, x 299 to 545, y 135 to 500.
// clang-format off
const FormRow FormTables::kEqualiser[] = {
    {"eqFlat", keep<&W::eqFlat>, K::OnOff, nullptr, {489, 135, 28, 15}, nullptr,
     "rows=3|push", "orv3_slch_nsw_flat.png"},
    {"Equalizer", keep<&W::Equalizer>, K::EqCurve, nullptr, {326, 152, 191, 89}, "FEkInputEQ;18FEkMixEQ;08FEkMatrixEQ;04FEkStereoEQ",
     "handleRows=9|blend=0.6", "orv3_slch_bak_equalizer_canvas.png", "orv3_slch_btn_eq_graph.png"},
    {"eqBandHigh", keep<&W::eqBandHigh>, K::State, nullptr, {327, 263, 189, 9}, nullptr,
     "rows=1", "orv3_slch_txt_eq_upper.png"},
    {"eqHPF", keep<&W::eqHPF>, K::OnOff, nullptr, {300, 258, 25, 11}, "FEkInputEQ;18FEkMixEQ/kEQ5Type;08FEkMatrixEQ;04FEkStereoEQ/kEQ5Type",
     "rows=3|clip=3|offState", "orv3_slch_nsw_hpf_s.png"},
    {"eqLPF", keep<&W::eqLPF>, K::OnOff, nullptr, {518, 258, 25, 11}, "FEkInputEQ;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type",
     "rows=3|clip=3|offState", "orv3_slch_nsw_lph.png"},
    {"eqShelfLow", keep<&W::eqShelfLow>, K::OnOff, nullptr, {300, 271, 25, 11}, "FEkInputEQ/kEQ1Type;18FEkMixEQ/kEQ1Type;08FEkMatrixEQ/kEQ1Type;04FEkStereoEQ/kEQ1Type",
     "rows=3|clip=2|offState|disabledRow", "orv3_slch_nsw_shelfhigh.png"},
    {"eqShelfHigh", keep<&W::eqShelfHigh>, K::OnOff, nullptr, {518, 271, 25, 11}, "FEkInputEQ/kEQ4Type;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type",
     "rows=3|clip=2|offState|disabledRow", "orv3_slch_nsw_shelfow.png"},
    {"eqQ_1Display", keepAt<&W::eqQDisplay, 0>, K::Value, nullptr, {325, 275, 43, 10}, nullptr,
     "editable|editFormat=%.2f"},
    {"eqQ_1", keepAt<&W::eqQ, 0>, K::Dial, nullptr, {330, 286, 33, 31}, "FEkInputEQ/kEQ1Q;18FEkMixEQ/kEQ1Q;08FEkMatrixEQ/kEQ1Q;04FEkStereoEQ/kEQ1Q",
     "table=9", "kelv_slch_knb_m_gr_noled.png"},
    {"eqF_1Display", keepAt<&W::eqFDisplay, 0>, K::Value, nullptr, {325, 327, 43, 10}, nullptr,
     "editable"},
    {"eqF_1", keepAt<&W::eqF, 0>, K::Dial, nullptr, {330, 338, 33, 31}, "FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F;08FEkMatrixEQ/kEQ1F;04FEkStereoEQ/kEQ1F",
     "table=10", "kelv_slch_knb_m_gr_noled.png"},
    {"eqG_1Display", keepAt<&W::eqGDisplay, 0>, K::Value, nullptr, {325, 379, 43, 10}, nullptr,
     "editable"},
    {"eqG_1", keepAt<&W::eqG, 0>, K::Dial, nullptr, {330, 390, 33, 31}, "FEkInputEQ/kEQ1G;18FEkMixEQ/kEQ1G;08FEkMatrixEQ/kEQ1G;04FEkStereoEQ/kEQ1G",
     "table=-5", "kelv_slch_knb_m_gr_center.png"},
    {"eqQ_2Display", keepAt<&W::eqQDisplay, 1>, K::Value, nullptr, {373, 275, 43, 10}, nullptr,
     "editable|editFormat=%.2f"},
    {"eqQ_2", keepAt<&W::eqQ, 1>, K::Dial, nullptr, {378, 286, 33, 31}, "FEkInputEQ/kEQ2Q;18FEkMixEQ/kEQ2Q;08FEkMatrixEQ/kEQ2Q;04FEkStereoEQ/kEQ2Q",
     "table=9", "kelv_slch_knb_m_gr_noled.png"},
    {"eqF_2Display", keepAt<&W::eqFDisplay, 1>, K::Value, nullptr, {373, 327, 43, 10}, nullptr,
     "editable"},
    {"eqF_2", keepAt<&W::eqF, 1>, K::Dial, nullptr, {378, 338, 33, 31}, "FEkInputEQ/kEQ2F;18FEkMixEQ/kEQ2F;08FEkMatrixEQ/kEQ2F;04FEkStereoEQ/kEQ2F",
     "table=10", "kelv_slch_knb_m_gr_noled.png"},
    {"eqG_2Display", keepAt<&W::eqGDisplay, 1>, K::Value, nullptr, {373, 379, 43, 10}, nullptr,
     "editable"},
    {"eqG_2", keepAt<&W::eqG, 1>, K::Dial, nullptr, {378, 390, 33, 31}, "FEkInputEQ/kEQ2G;18FEkMixEQ/kEQ2G;08FEkMatrixEQ/kEQ2G;04FEkStereoEQ/kEQ2G",
     "table=-5", "kelv_slch_knb_m_gr_center.png"},
    {"eqQ_3Display", keepAt<&W::eqQDisplay, 2>, K::Value, nullptr, {421, 275, 43, 10}, nullptr,
     "editable|editFormat=%.2f"},
    {"eqQ_3", keepAt<&W::eqQ, 2>, K::Dial, nullptr, {426, 286, 33, 31}, "FEkInputEQ/kEQ3Q;18FEkMixEQ/kEQ3Q;08FEkMatrixEQ/kEQ3Q;04FEkStereoEQ/kEQ3Q",
     "table=9", "kelv_slch_knb_m_gr_noled.png"},
    {"eqF_3Display", keepAt<&W::eqFDisplay, 2>, K::Value, nullptr, {421, 327, 43, 10}, nullptr,
     "editable"},
    {"eqF_3", keepAt<&W::eqF, 2>, K::Dial, nullptr, {426, 338, 33, 31}, "FEkInputEQ/kEQ3F;18FEkMixEQ/kEQ3F;08FEkMatrixEQ/kEQ3F;04FEkStereoEQ/kEQ3F",
     "table=10", "kelv_slch_knb_m_gr_noled.png"},
    {"eqG_3Display", keepAt<&W::eqGDisplay, 2>, K::Value, nullptr, {421, 379, 43, 10}, nullptr,
     "editable"},
    {"eqG_3", keepAt<&W::eqG, 2>, K::Dial, nullptr, {426, 390, 33, 31}, "FEkInputEQ/kEQ3G;18FEkMixEQ/kEQ3G;08FEkMatrixEQ/kEQ3G;04FEkStereoEQ/kEQ3G",
     "table=-5", "kelv_slch_knb_m_gr_center.png"},
    {"eqQ_4Display", keepAt<&W::eqQDisplay, 3>, K::Value, nullptr, {469, 275, 43, 10}, nullptr,
     "editable|editFormat=%.2f"},
    {"eqQ_4", keepAt<&W::eqQ, 3>, K::Dial, nullptr, {474, 286, 33, 31}, "FEkInputEQ/kEQ4Q;18FEkMixEQ/kEQ4Q;08FEkMatrixEQ/kEQ4Q;04FEkStereoEQ/kEQ4Q",
     "table=9", "kelv_slch_knb_m_gr_noled.png"},
    {"eqF_4Display", keepAt<&W::eqFDisplay, 3>, K::Value, nullptr, {469, 327, 43, 10}, nullptr,
     "editable"},
    {"eqF_4", keepAt<&W::eqF, 3>, K::Dial, nullptr, {474, 338, 33, 31}, "FEkInputEQ/kEQ4F;18FEkMixEQ/kEQ4F;08FEkMatrixEQ/kEQ4F;04FEkStereoEQ/kEQ4F",
     "table=10", "kelv_slch_knb_m_gr_noled.png"},
    {"eqG_4Display", keepAt<&W::eqGDisplay, 3>, K::Value, nullptr, {469, 379, 43, 10}, nullptr,
     "editable"},
    {"eqG_4", keepAt<&W::eqG, 3>, K::Dial, nullptr, {474, 390, 33, 31}, "FEkInputEQ/kEQ4G;18FEkMixEQ/kEQ4G;08FEkMatrixEQ/kEQ4G;04FEkStereoEQ/kEQ4G",
     "table=-5", "kelv_slch_knb_m_gr_center.png"},
    {"eqOn", keep<&W::eqOn>, K::OnOff, nullptr, {330, 443, 41, 11}, "FEkInputEQ/kEQOn;18FEkMixEQ/kEQOn;08FEkMatrixEQ/kEQOn;04FEkStereoEQ/kEQOn",
     "rows=4", "orv3_slch_nsw_on_green.png"},
    {"eqLibraryButton", keep<&W::eqLibraryButton>, K::OnOff, nullptr, {376, 443, 64, 13}, nullptr,
     "rows=4|push", "orv3_slch_nsw_library.png"},
    {"eqUpper", keep<&W::eqUpper>, K::OnOff, nullptr, {445, 443, 41, 11}, "00kBackupKeySelect/kKeySelectEQUpper",
     "rows=4|clip=2|disabledRow", "orv3_slch_nsw_upper.png"},
    {"eqType1", keep<&W::eqType1>, K::OnOff, nullptr, {330, 457, 41, 11}, "FEkInputEQ/kEQType;18FEkMixEQ/kEQType;08FEkMatrixEQ/kEQType;04FEkStereoEQ/kEQType",
     "rows=3|clip=1", "orv3_slch_nsw_type_1.png"},
    {"eqType2", keep<&W::eqType2>, K::OnOff, nullptr, {376, 457, 41, 11}, "FEkInputEQ/kEQType;18FEkMixEQ/kEQType;08FEkMatrixEQ/kEQType;04FEkStereoEQ/kEQType",
     "rows=3|clip=2", "orv3_slch_nsw_type_2.png"},
    {"eqLower", keep<&W::eqLower>, K::OnOff, nullptr, {445, 457, 41, 11}, "00kBackupKeySelect/kKeySelectEQUpper",
     "rows=4|clip=1|disabledRow", "orv3_slch_nsw_lower.png"},
    {"attGroup", keep<&W::attGroup>, K::Frame, nullptr, {495, 438, 41, 74}, nullptr,
     "", "orv3_slch_bak_att_knb.png"},
    {"eqAttDisplay", keep<&W::eqAttDisplay>, K::Value, "attGroup", {1, 11, 39, 10}, nullptr,
     "editable"},
    {"eqAtt", keep<&W::eqAtt>, K::Dial, "attGroup", {4, 23, 33, 31}, "FEkInputAttenuator/kAtt",
     "table=-8", "orv3_slch_knb_right_45.png"},
    {"inputAttGangBtn", keep<&W::inputAttGangBtn>, K::OnOff, "attGroup", {0, 59, 41, 11}, "FEkInputAttenuator/kAttGang",
     "rows=4|disabledRow", "kelv_slch_nsw_gang.png"},
    {"eqLinkGroup", keep<&W::eqLinkGroup>, K::Frame, nullptr, {299, 484, 95, 16}, nullptr,
     ""},
    {"elink_1", keepAt<&W::eqLinks, 0>, K::OnOff, "eqLinkGroup", {0, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=2|offState|noUndo", "orv3_slch_nsw_1_green.png"},
    {"elink_2", keepAt<&W::eqLinks, 1>, K::OnOff, "eqLinkGroup", {12, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=3|offState|noUndo", "orv3_slch_nsw_2_green.png"},
    {"elink_3", keepAt<&W::eqLinks, 2>, K::OnOff, "eqLinkGroup", {24, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=4|offState|noUndo", "orv3_slch_nsw_3_green.png"},
    {"elink_4", keepAt<&W::eqLinks, 3>, K::OnOff, "eqLinkGroup", {36, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=5|offState|noUndo", "orv3_slch_nsw_4_green.png"},
    {"elink_5", keepAt<&W::eqLinks, 4>, K::OnOff, "eqLinkGroup", {48, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=6|offState|noUndo", "orv3_slch_nsw_5_green.png"},
    {"elink_6", keepAt<&W::eqLinks, 5>, K::OnOff, "eqLinkGroup", {60, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=7|offState|noUndo", "orv3_slch_nsw_6_green.png"},
    {"elink_7", keepAt<&W::eqLinks, 6>, K::OnOff, "eqLinkGroup", {72, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=8|offState|noUndo", "orv3_slch_nsw_7_green.png"},
    {"elink_8", keepAt<&W::eqLinks, 7>, K::OnOff, "eqLinkGroup", {84, 0, 11, 16}, "FEkInputEQLink/kLink",
     "rows=4|clip=9|offState|noUndo", "orv3_slch_nsw_8_green.png"},
    {"eqLinkGroupOut", keep<&W::eqLinkGroupOut>, K::Frame, nullptr, {300, 484, 95, 16}, nullptr,
     ""},
    {"elink_1Out", keepAt<&W::eqLinksOut, 0>, K::OnOff, "eqLinkGroupOut", {0, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=2|offState|noUndo", "orv3_slch_nsw_a_green.png"},
    {"elink_2Out", keepAt<&W::eqLinksOut, 1>, K::OnOff, "eqLinkGroupOut", {12, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=3|offState|noUndo", "orv3_slch_nsw_b_green.png"},
    {"elink_3Out", keepAt<&W::eqLinksOut, 2>, K::OnOff, "eqLinkGroupOut", {24, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=4|offState|noUndo", "orv3_slch_nsw_c_green.png"},
    {"elink_4Out", keepAt<&W::eqLinksOut, 3>, K::OnOff, "eqLinkGroupOut", {36, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=5|offState|noUndo", "orv3_slch_nsw_d_green.png"},
    {"elink_5Out", keepAt<&W::eqLinksOut, 4>, K::OnOff, "eqLinkGroupOut", {48, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=6|offState|noUndo", "orv3_slch_nsw_e_green.png"},
    {"elink_6Out", keepAt<&W::eqLinksOut, 5>, K::OnOff, "eqLinkGroupOut", {60, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=7|offState|noUndo", "orv3_slch_nsw_f_green.png"},
    {"elink_7Out", keepAt<&W::eqLinksOut, 6>, K::OnOff, "eqLinkGroupOut", {72, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=8|offState|noUndo", "orv3_slch_nsw_g_green.png"},
    {"elink_8Out", keepAt<&W::eqLinksOut, 7>, K::OnOff, "eqLinkGroupOut", {84, 0, 11, 16}, "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink",
     "rows=4|clip=9|offState|noUndo", "orv3_slch_nsw_h_green.png"},
};
// clang-format on

// Delay, MS decode, DCA and mute groups and the safes, y 543 to 654.
// clang-format off
const FormRow FormTables::kDelayGroups[] = {
    {"delayGroup", keep<&W::delayGroup>, K::Frame, nullptr, {300, 543, 99, 71}, nullptr,
     "", "orv3_slch_bak_delay.png"},
    {"delayDial", keep<&W::delayDial>, K::Dial, "delayGroup", {4, 24, 33, 31}, "FEkInputDelay/kDelayTime;18FEkMixDelay/kDelayTime;08FEkMatrixDelay/kDelayTime;04FEkStereoDelay/kDelayTime",
     "table=-6", "orv3_slch_knb_type_left.png"},
    {"delayDialDisplay", keep<&W::delayDialDisplay>, K::Value, "delayGroup", {40, 12, 56, 10}, nullptr,
     "editable|editFormat=%0.02f"},
    {"delayOn", keep<&W::delayOn>, K::OnOff, "delayGroup", {50, 28, 41, 11}, "FEkInputDelay/kDelayOn;18FEkMixDelay/kDelayOn;08FEkMatrixDelay/kDelayOn;04FEkStereoDelay/kDelayOn",
     "rows=4|disabledRow", "orv3_slch_nsw_on_blue.png"},
    {"inputDelayGangBtn", keep<&W::inputDelayGangBtn>, K::OnOff, "delayGroup", {50, 43, 41, 11}, "FEkInputDelay/kDelayGang;18FEkMixDelay/kDelayGang;08FEkMatrixDelay/kDelayGang;04FEkStereoDelay/kDelayGang",
     "rows=4|disabledRow", "kelv_slch_nsw_gang.png"},
    {"msdecodeGroup", keep<&W::msdecodeGroup>, K::Frame, nullptr, {405, 543, 133, 67}, nullptr,
     "", "orv3_slch_bak_ms-decode.png"},
    {"delaySGain", keep<&W::delaySGain>, K::Dial, "msdecodeGroup", {8, 24, 33, 31}, "FEkInputMS/kSGain",
     "table=30", "orv3_slch_knb_right_45.png"},
    {"delaySGainDisplay", keep<&W::delaySGainDisplay>, K::Value, "msdecodeGroup", {2, 12, 45, 10}, nullptr,
     "editable"},
    {"msdecodeOn", keep<&W::msdecodeOn>, K::OnOff, "msdecodeGroup", {70, 28, 41, 11}, "FEkInputMS/kMSDecodeOn",
     "rows=4|disabledRow", "orv3_slch_nsw_on_purple.png"},
    {"dcaGroup", keep<&W::dcaGroup>, K::Frame, nullptr, {299, 633, 95, 16}, nullptr,
     ""},
    {"dca_1", keepAt<&W::dcaButtons, 0>, K::OnOff, "dcaGroup", {0, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_1_orange.png"},
    {"dca_2", keepAt<&W::dcaButtons, 1>, K::OnOff, "dcaGroup", {12, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_2_orange.png"},
    {"dca_3", keepAt<&W::dcaButtons, 2>, K::OnOff, "dcaGroup", {24, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_3_orange.png"},
    {"dca_4", keepAt<&W::dcaButtons, 3>, K::OnOff, "dcaGroup", {36, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_4_orange.png"},
    {"dca_5", keepAt<&W::dcaButtons, 4>, K::OnOff, "dcaGroup", {48, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_5_orange.png"},
    {"dca_6", keepAt<&W::dcaButtons, 5>, K::OnOff, "dcaGroup", {60, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_6_orange.png"},
    {"dca_7", keepAt<&W::dcaButtons, 6>, K::OnOff, "dcaGroup", {72, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_7_orange.png"},
    {"dca_8", keepAt<&W::dcaButtons, 7>, K::OnOff, "dcaGroup", {84, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_8_orange.png"},
    {"muteGroup", keep<&W::muteGroup>, K::Frame, nullptr, {398, 633, 95, 16}, nullptr,
     ""},
    {"mute_1", keepAt<&W::muteButtons, 0>, K::OnOff, "muteGroup", {0, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_1_red.png"},
    {"mute_2", keepAt<&W::muteButtons, 1>, K::OnOff, "muteGroup", {12, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_2_red.png"},
    {"mute_3", keepAt<&W::muteButtons, 2>, K::OnOff, "muteGroup", {24, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_3_red.png"},
    {"mute_4", keepAt<&W::muteButtons, 3>, K::OnOff, "muteGroup", {36, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_4_red.png"},
    {"mute_5", keepAt<&W::muteButtons, 4>, K::OnOff, "muteGroup", {48, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_5_red.png"},
    {"mute_6", keepAt<&W::muteButtons, 5>, K::OnOff, "muteGroup", {60, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_6_red.png"},
    {"mute_7", keepAt<&W::muteButtons, 6>, K::OnOff, "muteGroup", {72, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_7_red.png"},
    {"mute_8", keepAt<&W::muteButtons, 7>, K::OnOff, "muteGroup", {84, 0, 11, 16}, nullptr,
     "rows=4|noUndo", "orv3_slch_nsw_8_red.png"},
    {"delayRecall", keep<&W::delayRecall>, K::OnOff, nullptr, {497, 630, 41, 11}, "FEkSetupRecallSafeIn/kRecallSafeOn;18FEkSetupRecallSafeMix/kRecallSafeOn;08FEkSetupRecallSafeMatrix/kRecallSafeOn;04FEkSetupRecallSafeStereo/kRecallSafeOn",
     "rows=3|disabledRow", "orv3_slch_nsw_recall.png"},
    {"delayMute", keep<&W::delayMute>, K::OnOff, nullptr, {497, 643, 41, 11}, "FEkMuteSafeInput/kMuteSafeOn;18FEkMuteSafeMix/kMuteSafeOn;08FEkMuteSafeMatrix/kMuteSafeOn;04FEkMuteSafeStereo/kMuteSafeOn",
     "rows=3|disabledRow", "orv3_slch_nsw_mute.png"},
};
// clang-format on

namespace {

using K = FormKind;
using T = FormTables;

// Stands after the tables because std::size needs each array's bound, which only the definition
// gives: inside FormTables they are declared without one. A row added to a table is counted by
// itself, but a new table has to be entered here, or formSections() will not hand it out.
const FormSection kSections[] = {
    {"channel head", T::kChannelHead, int(std::size(T::kChannelHead))},
    {"head amplifier", T::kHeadAmp, int(std::size(T::kHeadAmp))},
    {"insert", T::kInsert, int(std::size(T::kInsert))},
    {"fader column", T::kFaderColumn, int(std::size(T::kFaderColumn))},
    {"send area", T::kSendArea, int(std::size(T::kSendArea))},
    {"gate", T::kGate, int(std::size(T::kGate))},
    {"compressor", T::kComp, int(std::size(T::kComp))},
    {"equaliser", T::kEqualiser, int(std::size(T::kEqualiser))},
    {"delay and groups", T::kDelayGroups, int(std::size(T::kDelayGroups))},
};

// Value labels and pop-ups: pale cyan (labels) or white (pop-ups) on dark blue.
const QColor kLabelText(165, 207, 211);
// Also the background of the text slider. setColours() takes the text colour first and this one
// second.
const QColor kControlBack(30, 20, 50);

// A row's settings, cut where they stand in the table (a form of hundreds
// of rows asks each row a few times).
class Settings {
public:
    // Cuts text at each bar into items, and each item at its first equals sign into key and value:
    // rows=4|push gives rows with 4 and push with nothing. The items point into text instead of
    // copying it, so text must outlive the object; the tables' string literals do. A value may
    // hold semicolons and spaces, as in labels=PRE EQ;POST EQ, but no bar.
    explicit Settings(const char* text) {
        // A null text is read as an empty one and gives no items, so every later question finds
        // its key missing.
        for (std::string_view rest(text ? text : ""); !rest.empty();) {
            const size_t bar = rest.find('|');
            const std::string_view item = rest.substr(0, bar);
            // The last item has no bar after it and ends the loop by an empty rest. A bar as the
            // last character also ends it, as substr() accepts a start equal to the length.
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
            // Two bars in a row would otherwise enter an item with an empty key.
            if (item.empty())
                continue;
            // Only the first equals sign cuts, so a later one stays in the value.
            const size_t equals = item.find('=');
            // A flag has an empty value; a key given again keeps its last value.
            const Item cut{item.substr(0, equals),
                           equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1)};
            // Looks the key up before adding it, so the list holds each key once and find() need
            // not care which of two it meets. With table=2|table=10 the first item is overwritten
            // and the value is 10.
            const auto same = std::find_if(m_items.begin(), m_items.end(),
                                           [&cut](const Item& known) { return known.key == cut.key; });
            if (same != m_items.end())
                *same = cut;
            else
                m_items.push_back(cut);
        }
    }
    // Compares whole keys: a row with onPush does not contain on. The answer is the same for a
    // flag and for a key with a value, so push=0 would still count as push.
    bool contains(const char* key) const { return find(key) != nullptr; }
    // The key's value: empty for a flag, fallback when the key is missing.
    QString value(const char* key, const char* fallback = nullptr) const {
        const Item* item = find(key);
        // Without a fallback a missing key comes back as a null string; toInt() makes 0 of it, as
        // it does of a flag's empty value or of text that is no number.
        if (!item)
            return QString::fromLatin1(fallback);
        // The length is passed because the view has no end mark of its own: the characters after
        // it are the next items of the same row.
        return QString::fromLatin1(item->value.data(), qsizetype(item->value.size()));
    }

private:
    struct Item {
        std::string_view key, value;
    };
    // Returns a pointer into m_items. It stays valid because the list is filled in the constructor
    // and not changed afterwards. A plain search from the front is enough for the few items of a
    // row.
    const Item* find(const char* key) const {
        const auto found =
            std::find_if(m_items.begin(), m_items.end(),
                         [wanted = std::string_view(key)](const Item& item) { return item.key == wanted; });
        return found == m_items.end() ? nullptr : &*found;
    }

    // Twelve items fit in the object itself, without a heap allocation; a longer row would still
    // work. The longest row in the tables, channelSelectPopup, has seven.
    QVarLengthArray<Item, 12> m_items;
};

QPixmap image(const QString& name) {
    return NS_Utilities::loadPixmap(name);
}

// Reads a size such as 55x16 as 55 wide and 16 high. Text that does not give exactly two parts
// yields an invalid QSize of -1 by -1, while a part that is no number becomes 0.
QSize sizeOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// Changes the family on a copy of the widget's own font, so size and weight stay as they were.
void setBigFont(QWidget* widget) {
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Kestrine Big Font"));
    widget->setFont(font);
}

// What buttons and pop-ups (a pop-up is a button) share.
void applyButton(COnOffButton_zel7a* button, const Settings& s, const QString& picture, bool popup) {
    // A click leaves the keyboard focus where it is, so pressing a button does not take it from a
    // control being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(QString());
    // A pop-up keeps no checked state, and a button with push is momentary, as the library and
    // arrow buttons are; the others toggle. This must come before the on setting at the end,
    // because Qt ignores setChecked() on a button that is not checkable.
    button->setCheckable(!popup && !s.contains("push"));
    // Without the setting the control keeps its own number of picture rows; no 0 is passed.
    if (s.contains("rows"))
        button->setnSubImages(s.value("rows").toInt());
    if (s.contains("disabledRow"))
        button->setHasDisableImage(true);
    if (!picture.isEmpty())
        button->setCombinedImage(image(picture));
    if (s.contains("autoRepeat"))
        button->setAutoRepeat(true);
    if (s.contains("swapped"))
        button->setimagesSwapped(true);
    if (s.contains("neverHide"))
        button->setDisableAutoHide(true);
    // Undo stays as the control has it unless the row says noUndo. The tables say it for gateLink
    // and compLink, for the link, DCA and mute buttons in groups of eight, and for the two output
    // patch pop-ups.
    if (s.contains("noUndo"))
        button->setUndoEnable(false);
    // In the tables only faderOn and monoOn ask for this; the other buttons keep the trigger they
    // are made with.
    if (s.contains("onPush"))
        button->setOnStateTrigger(COnOffButton_zel7a::buttonPush);
    // Lets several buttons share one address, each with its own number: eqType1 has 1 and eqType2
    // has 2 on the same kEQType. Rows without clip keep the control's own value.
    if (s.contains("clip"))
        button->setBoolClipValue(s.value("clip").toInt());
    // The link buttons and the EQ shelf, HPF and LPF buttons have it; eqType1 and eqType2, which
    // also use clip, do not.
    if (s.contains("offState"))
        button->setHasOffState(true);
    // This is the exact key on, not onPush. pair_button is the one row that starts checked.
    if (s.contains("on"))
        button->setChecked(true);
}

// Makes the control of the row's kind and gives it what does not depend on the language: pictures,
// picture rows, table id, focus rule, colours. Name, geometry and the general settings follow in
// buildFormRow(), texts and address in applyFormTexts(). The parent given to the constructor owns
// the new widget. Settings that a kind does not ask for are ignored without notice, so a misspelt
// key shows only in the window.
QWidget* makeWidget(QWidget* parent, const FormRow& row, const Settings& s) {
    const QByteArray name(row.name);
    // A row may have no image, and the cases differ in how they take the empty name: buttons,
    // dials, frames and labels skip loading, while state displays, faders, meters and curves load
    // without a test, so their rows must name a picture.
    const QString picture = row.image ? QString::fromLatin1(row.image) : QString();
    switch (row.kind) {
    case K::OnOff:
    case K::Phantom: {
        // The phantom class is a COnOffButton_zel7a as well, so both take the same settings. The
        // class matters later: applyFormTexts() hands xtra to a C48V_zel7a and not to the plain
        // button.
        auto* button =
            row.kind == K::OnOff ? new COnOffButton_zel7a(parent, name) : new C48V_zel7a(parent, name);
        applyButton(button, s, picture, false);
        return button;
    }
    case K::Popup: {
        auto* popup = new CPopup_zel7a(parent, name);
        applyButton(popup, s, picture, true);
        // channelSelectPopup is the only row with plain and the only pop-up with a picture; the
        // others get white text on the dark back, once through setColours() and once as the
        // button's own text colour.
        if (!s.contains("plain")) {
            NSStripForm::setColours(popup, Qt::white, kControlBack);
            popup->setButtonTextColor(Qt::white);
        }
        // Columns, cell size and table id stay at the control's defaults when the row does not
        // give them: inputPanModePopup and gateFilterTypePopup give no columns, and the pop-ups
        // with a labels setting give no table.
        if (s.contains("columns"))
            popup->setColumnsCount(s.value("columns").toInt());
        if (s.contains("cell"))
            popup->setLabelSize(sizeOf(s.value("cell")));
        if (s.contains("table"))
            popup->setTableId(s.value("table").toInt());
        return popup;
    }
    case K::Dial:
    case K::PhantomDial: {
        auto* dial = row.kind == K::Dial ? new CDial_zel7a(parent, name) : new C48VDial_zel7a(parent, name);
        // Unlike a button, a dial can take the keyboard focus, but only by a click and not by the
        // Tab key.
        dial->setFocusPolicy(Qt::ClickFocus);
        // No dial row in the tables gives rows, so each dial picture has to hold 62 of them.
        dial->setnSubImages(s.value("rows", "62").toInt());
        // Index 61 is the last of the 62 rows counted from 0, which leaves 0 to 60 for the enabled
        // dial. A dial given another number of rows would need another index here.
        dial->setdisabledImageIndex(61);
        if (s.contains("table"))
            dial->setTableId(s.value("table").toInt());
        if (!picture.isEmpty())
            dial->setCombinedImage(image(picture));
        return dial;
    }
    case K::Value: {
        auto* label = new CLabelDisplay_zel7a(parent, name);
        NSStripForm::setColours(label, kLabelText, kControlBack);
        label->setText(QString());
        // Set both ways, so a label without the word is read-only whatever the class starts with.
        // The pan, balance, gate and compressor labels are such.
        label->setEditable(s.contains("editable"));
        return label;
    }
    case K::State: {
        auto* state = new StateDisplayWidget_zel7a(parent, name);
        state->setLineWidth(0);
        state->setnSubImages(s.value("rows", "1").toInt());
        state->setCombinedImage(image(picture));
        // Only io_patchLabel and the gate and compressor graph backs use this, each with two
        // picture rows and the compare value 1. Elsewhere false is passed outright.
        state->setBooleanLogic(s.contains("booleanLogic"));
        if (s.contains("cmp"))
            state->setCmpValue(s.value("cmp").toInt());
        return state;
    }
    // A frame serves as a container for child rows, as a caption picture, or both. It is a plain
    // QFrame without the memory proxy, so an address in its row would have no effect.
    case K::Frame: {
        auto* frame = new QFrame(parent);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setFrameShape(QFrame::NoFrame);
        frame->setFrameShadow(QFrame::Plain);
        if (s.contains("lineWidth"))
            frame->setLineWidth(s.value("lineWidth").toInt());
        // Set as a background, so child widgets such as HADisplay and HADial lie over the picture.
        if (!picture.isEmpty())
            NS_Utilities::setBackgroundPixmap(frame, image(picture));
        return frame;
    }
    // Both kinds are a QLabel. The difference comes in applyFormTexts(), which empties the text of
    // K::Label alone: setText() on a QLabel drops its pixmap, so it would wipe a K::Picture.
    case K::Picture:
    case K::Label: {
        auto* label = new QLabel(parent);
        label->setObjectName(QString::fromLatin1(name));
        // The pixmap keeps its own size: a geometry larger or smaller than the picture does not
        // stretch it.
        label->setScaledContents(false);
        if (!picture.isEmpty())
            label->setPixmap(image(picture));
        return label;
    }
    case K::Fader: {
        auto* fader = new CFader_zel7a(parent, name);
        fader->setThumbImage(image(picture));
        fader->setFlipValues(s.contains("flip"));
        if (s.contains("table"))
            fader->setTableId(s.value("table").toInt());
        fader->setFocusPolicy(Qt::ClickFocus);
        return fader;
    }
    // Used by csrEdit alone. Its value and format labels are texts, so applyFormTexts() sets them.
    case K::TextSlider: {
        auto* slider = new CTextSlider_zel7a(parent, name);
        NSStripForm::setColours(slider, kLabelText, kControlBack);
        slider->setFocusPolicy(Qt::ClickFocus);
        slider->setRangeDiv(s.value("rangeDiv", "1").toInt());
        return slider;
    }
    case K::NameEditor: {
        auto* editor = new CNameEditor_zel7a(parent, name);
        editor->setMaxLength(s.value("maxLength", "4").toInt());
        editor->setFrame(false);
        editor->setFocusPolicy(Qt::ClickFocus);
        // Minimum and maximum fix the height at 16, and setGeometry() keeps to these limits, so
        // another height in the row would have no effect.
        editor->setMinimumHeight(16);
        editor->setMaximumHeight(16);
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return editor;
    }
    // Takes two pictures, the second for the background. The rows with selector 103, the gain
    // reduction meters, name their _bak file first and the others name it second, so the position
    // in the row decides, not the file name.
    case K::Meter: {
        auto* meter = new CMeter_zel7a(parent, name);
        meter->setMeterImage(image(picture));
        meter->setMeterBgndImage(image(QString::fromLatin1(row.image2)));
        // The number in the row must be a value of EMeterSelector: the cast checks nothing, and a
        // row without selector would give 0.
        meter->setMeterSelector(CMeter_zel7a::EMeterSelector(s.value("selector").toInt()));
        // compOutputMeter is the only row that turns the peak hold off; the rest keep the meter's
        // default.
        if (s.contains("noPeak"))
            meter->setPeakHoldEnabled(false);
        return meter;
    }
    case K::GateCurve: {
        auto* curve = new CGateCurve_zel7a(parent, name);
        curve->setPixmap(image(picture));
        return curve;
    }
    // Unlike the gate and EQ curves, which take their canvas by setPixmap(), this one gets it as a
    // widget background.
    case K::CompCurve: {
        auto* curve = new CCompCurve_zel7a(parent, name);
        NS_Utilities::setBackgroundPixmap(curve, image(picture));
        return curve;
    }
    case K::EqCurve: {
        auto* curve = new CEqCurve_zel7a(parent, name);
        curve->setPixmap(image(picture));
        // The second picture is here that of the handles, cut into handleRows rows, 9 in the
        // table.
        curve->setHandleImage(image(QString::fromLatin1(row.image2)));
        curve->setnHandleImages(s.value("handleRows", "1").toInt());
        curve->setBlendFactor(s.value("blend", "1").toDouble());
        return curve;
    }
    }
    // Reached only for a kind that has no case above. buildFormRow() uses the result without a
    // test, so a new FormKind needs its case here first.
    return nullptr;
}

} // namespace

// Returns the first section of a static array, which stays valid for the whole run and is not the
// caller's to free. count may be null for a caller that does not want the number, but the array
// has no end mark, so the number is the only way to find its end.
const FormSection* formSections(int* count) {
    if (count)
        *count = int(std::size(kSections));
    return kSections;
}

// Makes one row's widget and returns it. The general settings come after makeWidget(), so their
// colours and font win over what the kind chose. The map made collects the widgets by name and has
// to be the same one for all rows that name each other as parents. The function does not fill the
// window's member and sets no address.
QWidget* buildFormRow(QWidget* window, const FormRow& row, QHash<QString, QWidget*>& made) {
    // A null parent means the window. A parent name that is not in the map also falls back to the
    // window without notice, and the child keeps its inner coordinates: HADial would then stand at
    // (13, 15) of the window instead of (22, 133).
    QWidget* parent = row.parent ? made.value(QString::fromLatin1(row.parent), window) : window;
    const Settings s(row.settings);
    QWidget* widget = makeWidget(parent, row, s);
    // Some controls keep no name of their own: the form gives it.
    widget->setObjectName(QString::fromLatin1(row.name));
    widget->setGeometry(row.geometry);
    // Only io_patchLabel asks for this: its size is pinned at 60 x 9, and a later resize has no
    // effect.
    if (s.contains("fixed"))
        widget->setFixedSize(row.geometry.size());
    // One of the keys is enough to get here, but both colours are then set, and a missing one
    // becomes an invalid QColor. The rows that use them, ch_label and customname_display, give
    // both.
    if (s.contains("fg") || s.contains("bg"))
        NSStripForm::setColours(widget, QColor(s.value("fg")), QColor(s.value("bg")));
    if (s.contains("bigFont"))
        setBigFont(widget);
    if (s.contains("centre")) {
        // Labels and line edits each have an alignment setter of their own, so the classes are
        // asked for in turn; the line edit is centred across only. Any other widget with centre is
        // left as it is.
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setAlignment(Qt::AlignCenter);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setAlignment(Qt::AlignHCenter);
    }
    // Entered for each widget, container or not. A name used twice replaces the earlier entry, and
    // later children would go to the newer widget, so names must be unique over all tables that
    // share the map.
    made.insert(QString::fromLatin1(row.name), widget);
    return widget;
}

// Sets what depends on the language, and the address, on a widget already made from the same row.
// It creates nothing, so it can be run again for another language. Which settings are read depends
// on the widget's real class, not on the row's kind, with K::Label as the exception. translate
// gets the text from the row as its source and returns the text to show.
void applyFormTexts(QWidget* widget, const FormRow& row, QString (*translate)(const char*)) {
    const Settings s(row.settings);
    // The temporary bytes live only until translate() returns, so it must not keep the pointer. A
    // list such as PRE EQ;POST EQ is translated as one string, and a translation has to keep the
    // semicolons and the order. A missing key goes to translate() as an empty text.
    const auto text = [&](const char* key) { return translate(s.value(key).toLatin1().constData()); };
    const bool hasText = s.contains("text");
    // Asked before QAbstractButton, because a pop-up is also a button: in the other order its text
    // would be emptied and its labels and group would be skipped.
    if (auto* popup = qobject_cast<CPopup_zel7a*>(widget)) {
        popup->setText(hasText ? text("text") : QString());
        // Pop-ups with a fixed choice, such as HPF;LPF;BPF of gateFilterTypePopup, take their
        // entries from the row; the others keep those they have.
        if (s.contains("labels"))
            popup->setLabels(text("labels"));
        if (s.contains("group"))
            popup->setGroupOverride(text("group"));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(QString());
    } else if (auto* label = qobject_cast<CLabelDisplay_zel7a*>(widget)) {
        // A second run also wipes the value shown, which stays empty until it is set again.
        label->setText(QString());
        // Each row that has this format, such as the Q labels with %.2f, is also editable.
        if (s.contains("editFormat"))
            label->setEditFormat(text("editFormat"));
    } else if (auto* slider = qobject_cast<CTextSlider_zel7a*>(widget)) {
        slider->setValueLabel(text("valueLabel"));
        slider->setFormatLabel(text("formatLabel"));
    } else if (row.kind == K::Label) {
        // The cast needs no check, as makeWidget() builds a QLabel for this kind.
        static_cast<QLabel*>(widget)->setText(QString());
    }
    // Switch and dial are separate classes, so each is asked for by its own type; on any other
    // control xtra has no effect.
    if (s.contains("xtra")) {
        if (auto* phantom = qobject_cast<C48V_zel7a*>(widget))
            phantom->setXtraInfo(text("xtra"));
        else if (auto* phantomDial = qobject_cast<C48VDial_zel7a*>(widget))
            phantomDial->setXtraInfo(text("xtra"));
    }
    // Null means that this step leaves the control unbound. Any other text is passed on whole,
    // with several addresses separated by semicolons, as in
    // FEkInputInsert/kInsertOn;18FEkMixInsert/kInsertOn.
    if (row.address) {
        // The address goes through translate() like a text, so a translation must return it
        // unchanged.
        const QString address = translate(row.address);
        // Crosses from QWidget to the proxy base at run time. A widget without that base, such as
        // a plain QFrame, gives null and is left alone.
        if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(widget))
            proxy->setNamedAddress(address);
    }
}

} // namespace NSSelectedChannel
