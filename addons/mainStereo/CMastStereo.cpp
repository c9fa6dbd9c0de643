/*
 * Builds a fixed-size master strip that shows a stereo pair side by side and ties its controls to
 * the console through address strings. The constructor runs the steps in a set order: buildForm
 * creates the widgets, languageChange gives them texts and addresses, makeConnections links
 * controls to read-outs, and setUpStrip registers the sections as layers and attaches the name
 * editors. The later steps use the widget pointers without checking them, so buildForm has to come
 * first. Where a control exists once per side, the left one has an address starting with FE and
 * the right one FD.
 */
#include "addons/mainStereo/CMastStereo.h"

#include "addons/common/StripForm.h"
#include "addons/common/SelectedChannelOpeners.h"
#include "addons/common/StripParts.h"
#include "memapi/TNameObserver_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/CStateDisplayMulti_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QCoreApplication>
#include <QGridLayout>

namespace NSMainStereo {

namespace {

using NSStripForm::image;

constexpr int kStripWidth = 78;
// The sum of the section heights: 46 + 24 + 13 + 26 + 14 + 77 + 52 + 259 = 511. Changing one of
// them changes this too.
constexpr int kStripHeight = 511;
constexpr int kSectionWidth = 77;
// The strip channel number of the first stereo channel.
constexpr int kStereoChannelBase = 96;

// Qt returns the source text unchanged when it has no translation. The address strings also pass
// through here, so a translation entry for one of them would change what the control is bound to.
QString translated(const char* text) {
    return QCoreApplication::translate("CMastStereo", text);
}

// chosen: positions inside the sections, fitted to the section heights
// (EQ 46, compressor 24, insert 13, delay 26, number 14, sends 77, balance
// 52, fader 259) and to the images of the add-on's manifest.
CTextSlider_zel7a* delaySlider(QWidget* parent, const char* name, int x) {
    auto* slider = new CTextSlider_zel7a(parent, name);
    slider->setGeometry(x, 13, 36, 12);
    NSStripForm::setLabelColours(slider);
    NSStripParts::setStripFont(slider);
    slider->setFocusPolicy(Qt::ClickFocus);
    // The divisor of 100 goes with the two decimals of the format that languageChange sets.
    slider->setRangeDiv(100);
    slider->setTableId(-1);
    slider->setUseTableId(false);
    slider->setEditable(true);
    return slider;
}

// Makes one side's send block; the caller gives only name and position. The address is left to
// languageChange, because it is what tells the left block from the right.
CCompositeAux_zel7a* sendBlock(QWidget* parent, const char* name, int x, int y) {
    auto* block = new CCompositeAux_zel7a(parent, name);
    // The thumb image is the one for on and post-fader. The other three combinations of on/off and
    // pre/post have setters of their own below.
    block->setThumbImage(image("orv3_mste_layr_lmt_send_on_post_single.png"));
    block->setOffPreFader(image("orv3_mste_layr_lmt_send_off_pre_single.png"));
    block->setOnPreFader(image("orv3_mste_layr_lmt_send_on_pre_single.png"));
    block->setOffPostFader(image("orv3_mste_layr_lmt_send_off_post_single.png"));
    block->setThumbNailPostImage(image("orv3_mste_layr_lmt_send_nail_post.png"));
    block->setThumbNailPreImage(image("orv3_mste_layr_lmt_send_nail_pre.png"));
    block->setTableId(3);
    block->setNumChildren(8);
    block->setMargin(9);
    block->setHeaderHeight(10);
    block->setPixmap(image("orv3_mste_mstr_bak_stereo_matrix_all.png"));
    block->setGeometry(x, y, 38, 77);
    return block;
}

CSelectButton_zel7a* selectButton(QWidget* parent, const char* name, int x) {
    auto* b = NSStripForm::makeKey<CSelectButton_zel7a>(parent, name, QRect(x, 19, 34, 13),
                                                        "orv3_mste_mstr_nsw_select.png");
    // Both sides get the same base, 96; only the address set in languageChange tells left from
    // right.
    b->setProperty("selBaseOffset", kStereoChannelBase);
    return b;
}

CNameEditor_zel7a* nameEditor(QWidget* parent, const char* name, int x) {
    auto* edit = new CNameEditor_zel7a(parent, name);
    edit->setGeometry(x, 35, 36, 12);
    NSStripParts::setNameColours(edit);
    NSStripParts::setStripFont(edit, 8);
    edit->setFocusPolicy(Qt::StrongFocus);
    // Names are limited to four characters, to suit a field 36 pixels wide.
    edit->setMaxLength(4);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return edit;
}

CMeter_zel7a* levelMeter(QWidget* parent, const char* name, int x) {
    auto* meter = new CMeter_zel7a(parent, name);
    meter->setMeterImage(image("orv3_mste_mstr_lmt_fader.png"));
    meter->setMeterSelector(CMeter_zel7a::eMtr_Layer);
    NSStripParts::setMeterColours(meter);
    // The meter spans y 56 to 216, within the fader's 50 to 240, and is only 3 pixels wide so that
    // two fit to the right of the fader.
    meter->setGeometry(x, 56, 3, 160);
    return meter;
}

} // namespace

CMastStereo::CMastStereo(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CLayerStrip(parent, flags) {
    // A null name falls back to the class name, so a strip made without one can still be looked up
    // by object name.
    setObjectName(QLatin1String(name ? name : "CMastStereo"));
    // Equal minimum and maximum keep a layout from stretching the strip; the absolute coordinates
    // in buildForm do not adapt to another size.
    setMinimumSize(kStripWidth, kStripHeight);
    setMaximumSize(kStripWidth, kStripHeight);
    buildForm();
    languageChange();
    resize(kStripWidth, kStripHeight);
    makeConnections();
    setUpStrip();
}

// The widgets were created with Qt parents below this strip, so Qt deletes them with it.
CMastStereo::~CMastStereo() = default;

// Sets up geometry, images and tables only. Each section's top is the sum of the heights above it:
// 0, 46, 70, 83, 109, 123, 200 and 252. When a section's height changes, every section below it
// has to move by the same amount.
void CMastStereo::buildForm() {
    CMastStereoLayout = new QGridLayout(this);
    CMastStereoLayout->setObjectName(QStringLiteral("CMastStereoLayout"));
    CMastStereoLayout->setContentsMargins(0, 0, 0, 0);
    CMastStereoLayout->setSpacing(0);

    frame3 = NSStripForm::makeSection(this, "frame3", 0, kStripWidth, kStripHeight, false,
                                      "orv3_mste_layr_bgnd_strip.png");
    frame3->setFixedSize(kStripWidth, kStripHeight);
    NSStripParts::setStripFont(frame3);
    CMastStereoLayout->addWidget(frame3, 0, 0);

    Equalizer = NSStripForm::makeSection(frame3, "Equalizer", 0, kSectionWidth, 46, false,
                                         "orv3_mste_mstr_bak_stereo_eq.png");
    onofEq = NSStripForm::makeKey<COnOffButton_zel7a>(Equalizer, "onofEq", QRect(4, 3, 30, 12),
                                                      "orv3_mste_mstr_nsw_eq.png");
    eqEq = new CEqCurve_zel7a(Equalizer, "eqEq");
    eqEq->setPixmap(image("orv3_mste_bak_mix_eq_gr.png"));
    eqEq->setGeometry(4, 17, 69, 26);

    Compressor = NSStripForm::makeSection(frame3, "Compressor", 46, kSectionWidth, 24, false,
                                          "orv3_mste_mstr_bak_stereo_comp.png");
    onofComp = NSStripForm::makeKey<COnOffButton_zel7a>(Compressor, "onofComp", QRect(4, 6, 30, 12),
                                                        "orv3_mste_mstr_nsw_comp.png");
    metComp = new CThresholdMeter_zel7a(Compressor, "metComp");
    metComp->setnSubImages(7);
    metComp->setCombinedImage(image("orv3_mste_mstr_lmt_comp.png"));
    metComp->setMeterThresholdTableId(6);
    metComp->setGeometry(38, 8, 35, 8);

    Insert = NSStripForm::makeSection(frame3, "Insert", 70, kSectionWidth, 13, false,
                                      "orv3_mste_mstr_bak_stereo_insert.png");
    onofInsert = NSStripForm::makeKey<COnOffButton_zel7a>(Insert, "onofInsert", QRect(4, 1, 30, 11),
                                                          "orv3_mste_mstr_nsw_insert.png");

    Delay = NSStripForm::makeSection(frame3, "Delay", 83, kSectionWidth, 26, false,
                                     "orv3_mste_mstr_bak_stereo_delay.png");
    onofDelay = NSStripForm::makeKey<COnOffButton_zel7a>(Delay, "onofDelay", QRect(4, 1, 30, 11),
                                                         "orv3_mste_mstr_nsw_delay.png");
    // Each slider is 36 wide, so they cover x 2 to 37 and 39 to 74 and stay inside the 77 pixel
    // section.
    txtsldDelayL = delaySlider(Delay, "txtsldDelayL", 2);
    txtsldR = delaySlider(Delay, "txtsldR", 39);

    Channel_No = NSStripForm::makeSection(frame3, "Channel_No", 109, kSectionWidth, 14, false,
                                          "orv3_mste_mstr_bak_stereo_number.png");
    hotChannel = new CHotspotLabel_zel7a(Channel_No, "hotChannel");
    hotChannel->setObjectName(QStringLiteral("hotChannel"));
    hotChannel->setGeometry(0, 0, kSectionWidth, 14);
    NSStripForm::setColours(hotChannel, Qt::white, Qt::black);
    NSStripParts::setStripFont(hotChannel);
    hotChannel->setAlignment(Qt::AlignCenter);
    hotChannel->setProperty("combinedImage", image("orv3_mste_mstr_bak_stereo_number.png"));
    // The hot spot is given the label's full size; if the label is resized, this rectangle has to
    // follow.
    hotChannel->setHotSpot(QRect(0, 0, kSectionWidth, 14));

    // The blocks sit directly in frame3, as they are sections themselves. Each is 38 wide, so x 0
    // and 39 leave one free column between them: 38 + 1 + 38 = 77.
    CompositeAuxL = sendBlock(frame3, "CompositeAuxL", 0, 123);
    CompositeAuxR = sendBlock(frame3, "CompositeAuxR", 39, 123);

    Pan = NSStripForm::makeSection(frame3, "Pan", 200, kSectionWidth, 52, false,
                                   "orv3_mste_mstr_bak_stereo_balance.png");
    lblPan = new CLabelDisplay_zel7a(Pan, "lblPan");
    lblPan->setGeometry(8, 3, 61, 12);
    NSStripForm::setLabelColours(lblPan);
    NSStripParts::setStripFont(lblPan);
    lblPan->setAlignment(Qt::AlignCenter);
    dialPan = new CDial_zel7a(Pan, "dialPan");
    dialPan->setFocusPolicy(Qt::ClickFocus);
    dialPan->setProperty("nSubImages", 61);
    dialPan->setCombinedImage(image("orv3_mste_mstr_knb_center_71.png"));
    dialPan->setTableId(2);
    dialPan->move(22, 18);

    Fader = NSStripForm::makeSection(frame3, "Fader", 252, kSectionWidth, 259, false,
                                     "orv3_mste_mstr_bak_stereo_rest.png");
    onofIn = NSStripForm::makeKey<COnOffButton_zel7a>(Fader, "onofIn", QRect(3, 3, 34, 13),
                                                      "orv3_mste_mstr_nsw_on.png");
    // Of the strip's keys only this one sets its trigger; the others keep the control's default.
    onofIn->setOnStateTrigger(COnOffButton_zel7a::buttonPush);
    cOnOffButton63 = NSStripForm::makeKey<COnOffButton_zel7a>(Fader, "cOnOffButton63", QRect(40, 3, 34, 13),
                                                              "orv3_mste_mstr_nsw_cue.png");
    onofSelectL = selectButton(Fader, "onofSelectL", 3);
    onofSelectR = selectButton(Fader, "onofSelectR", 40);
    edNameL = nameEditor(Fader, "edNameL", 2);
    edNameR = nameEditor(Fader, "edNameR", 39);
    cStateDisplayMulti1 = new CStateDisplayMulti_zel7a(Fader, "cStateDisplayMulti1");
    // These are set by name through Qt's property system. A misspelt name still compiles and
    // merely adds a dynamic property that the control does not read.
    cStateDisplayMulti1->setProperty("pixImgOnList", image("orv3_mste_mstr_txt_groupsafe_on.png"));
    cStateDisplayMulti1->setProperty("pixImgOffList", image("orv3_mste_mstr_txt_groupsafe_off.png"));
    cStateDisplayMulti1->setProperty("iTtlNumber", 12);
    cStateDisplayMulti1->setProperty("iImageHeight", 9);
    cStateDisplayMulti1->move(4, 52);
    fadMainFader = new CFader_zel7a(Fader, "fadMainFader");
    fadMainFader->setObjectName(QStringLiteral("fadMainFader"));
    fadMainFader->setFocusPolicy(Qt::ClickFocus);
    fadMainFader->setThumbImage(image("orv3_mste_mstr_fdr_level.png"));
    fadMainFader->setFlipValues(true);
    // The same table id as the send blocks use.
    fadMainFader->setTableId(3);
    fadMainFader->setGeometry(21, 50, 24, 190);
    // Left meter at x 52, right at 58; the fader ends at x 45, so nothing overlaps.
    cMeter14 = levelMeter(Fader, "cMeter14", 52);
    cMeter15 = levelMeter(Fader, "cMeter15", 58);
    lblFader = new CLabelDisplay_zel7a(Fader, "lblFader");
    lblFader->setGeometry(2, 244, 73, 12);
    NSStripForm::setLabelColours(lblFader);
    NSStripParts::setStripFont(lblFader);
    lblFader->setAlignment(Qt::AlignCenter);
    // Editing matters here because makeConnections passes a number entered in this label back to
    // the fader.
    lblFader->setEditable(true);
}

// Holds all texts and most addresses; the name editors get theirs in setupNameEdit. Running it
// again later would put lblPan back to "Centre" and empty lblFader until the next value signal
// arrives.
void CMastStereo::languageChange() {
    setWindowTitle(translated("Form1"));
    // The casts are needed because a braced list in a range-for must have a single element type,
    // and the select buttons are of a derived class. The texts are emptied so that the keys show
    // their images alone.
    for (COnOffButton_zel7a* b :
         {onofEq, onofComp, onofInsert, onofDelay, cOnOffButton63, onofIn,
          static_cast<COnOffButton_zel7a*>(onofSelectL), static_cast<COnOffButton_zel7a*>(onofSelectR)})
        b->setText(QString());
    onofEq->setNamedAddress(translated("FEkStereoEQ/kEQOn"));
    eqEq->setNamedAddress(translated("FEkStereoEQ;"));
    onofComp->setNamedAddress(translated("FEkStereoComp/kCompOn"));
    // The same address as the compressor key, so the meter follows that switch. Its threshold and
    // its gain reduction value come from two further addresses.
    metComp->setStateNamedAddress(translated("FEkStereoComp/kCompOn"));
    metComp->setThresholdNamedAddress(translated("FEkStereoComp/kCompThreshold"));
    metComp->setNamedAddress(translated("FEkMeterStereoRaw/kMeterOutCompGR"));
    onofInsert->setNamedAddress(translated("FEkStereoInsert/kInsertOn"));
    onofDelay->setNamedAddress(translated("FEkStereoDelay/kDelayOn"));
    for (CTextSlider_zel7a* slider : {txtsldDelayL, txtsldR}) {
        slider->setFormatLabel(translated("%0.02f"));
        slider->setEditFormat(translated("%0.02f"));
    }
    txtsldDelayL->setNamedAddress(translated("FEkStereoDelay/kDelayTime"));
    txtsldR->setNamedAddress(translated("FDkStereoDelay/kDelayTime"));
    hotChannel->setText(QString());
    for (CCompositeAux_zel7a* block : {CompositeAuxL, CompositeAuxR}) {
        block->setHeaderList(translated("1;3"));
        block->setLayerList(translated("33;35"));
    }
    // The %1 is left unfilled here, so that one pattern serves all eight sends of the block.
    CompositeAuxL->setNamedAddress(translated("FEkStereoToMatrixLevel/kToMatrix%1Level"));
    CompositeAuxR->setNamedAddress(translated("FDkStereoToMatrixLevel/kToMatrix%1Level"));
    // Only a starting text: the balance dial and the send blocks overwrite it through the
    // connections in makeConnections.
    lblPan->setText(translated("Centre"));
    // The one balance dial takes an FD address, whereas the other controls shared by both sides
    // take FE.
    dialPan->setNamedAddress(translated("FDkStereoBalance/kBalance"));
    fadMainFader->setNamedAddress(translated("FEkStereoFader/kFader"));
    cOnOffButton63->setNamedAddress(translated("FEkSetupCueStereo/kCueOn"));
    // The groups add up to the total set in buildForm, 2 + 10 = 12, so the two have to change
    // together.
    cStateDisplayMulti1->setProperty("strItemGroups", translated("2;10"));
    cStateDisplayMulti1->setProperty("strItemStarts", translated("27;108"));
    cStateDisplayMulti1->setNamedAddress(translated("FEkStereoDCA/kDCAAssign"));
    // The two literals join into one string of three addresses separated by semicolons. The break
    // falls inside the second address, so nothing may be inserted there.
    cStateDisplayMulti1->setXtraInfo(translated("00kStereoGroup/kMuteAssign;0100kSetupRecallSafeStereo/"
                                                "kRecallSafeOn;0100kMuteSafeStereo/kMuteSafeOn"));
    onofIn->setNamedAddress(translated("FEkStereoOn/kChannelOn"));
    onofSelectL->setNamedAddress(translated("FEkBackupKeySelect/kKeySelectSelCh"));
    onofSelectR->setNamedAddress(translated("FDkBackupKeySelect/kKeySelectSelCh"));
    cMeter14->setNamedAddress(translated("FEkMeterStereoRaw/kMeterOutPostOn"));
    cMeter15->setNamedAddress(translated("FDkMeterStereoRaw/kMeterOutPostOn"));
    lblFader->setText(QString());
    lblFader->setEditFormat(translated("%.2f"));
}

// Two labels serve as read-outs. lblPan is shared by the balance dial and both send blocks, while
// lblFader belongs to the fader and works in both directions.
void CMastStereo::makeConnections() {
    for (CCompositeAux_zel7a* block : {CompositeAuxL, CompositeAuxR}) {
        // The begin and end signals bracket the time in which a send block borrows the balance
        // label for its own value. Without the end signal the label would not be told to leave its
        // alternative display.
        connect(block, &CCompositeAux_zel7a::alternativeDisplayBegin, lblPan,
                &CLabelDisplay_zel7a::altDisplayBegin);
        connect(block, &CCompositeAux_zel7a::alternativeDisplayEnd, lblPan,
                &CLabelDisplay_zel7a::altDisplayEnd);
        connect(block, &CCompositeAux_zel7a::textualValueChange, lblPan, &CLabelDisplay_zel7a::setText);
    }
    connect(dialPan, &CDial_zel7a::textualValueChange, lblPan, &CLabelDisplay_zel7a::setText);
    connect(fadMainFader, &CFader_zel7a::textualValueChange, lblFader, &CLabelDisplay_zel7a::setText);
    // The way back: a number entered in the label goes to the fader, whose own text signal then
    // refreshes the label.
    connect(lblFader, &CLabelDisplay_zel7a::valueChanged, fadMainFader, &CFader_zel7a::acceptNum);
}

void CMastStereo::setUpStrip() {
    setAttribute(Qt::WA_StaticContents);
    // Tells Qt not to erase the background before painting. This relies on frame3 covering the
    // whole 78 by 511 strip.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The sections are appended from top to bottom, in the order they have on the strip.
    // Channel_No and Fader are the two that pass false.
    m_layerData.appendUILayer(Equalizer, true, "EQ");
    m_layerData.appendUILayer(Compressor, true, "Comp");
    m_layerData.appendUILayer(Insert, true, nullptr);
    m_layerData.appendUILayer(Delay, true, nullptr);
    m_layerData.appendUILayer(Channel_No, false, nullptr);
    // The left block is appended twice, once for each half of its eight sends, so that Matrix 1-4
    // and Matrix 5-8 are separate layers.
    m_layerData.appendUILayer(CompositeAuxL, true, "Matrix 1-4");
    m_layerData.appendUILayer(CompositeAuxL, true, "Matrix 5-8");
    m_layerData.appendUILayer(Pan, true, "Balance");
    m_layerData.appendUILayer(Fader, false, nullptr);
    // The right send block is not in the layer data: it follows the left.
    connect(CompositeAuxL, &CCompositeAux_zel7a::layerChanged, CompositeAuxR,
            &CCompositeAux_zel7a::setLayerCollapsed);
    // Collapsing and moving are separate signals, so both need forwarding. The link runs one way:
    // nothing done to the right block reaches the left.
    connect(CompositeAuxL, &CCompositeAux_zel7a::layerMoved, CompositeAuxR,
            &CCompositeAux_zel7a::setLayerMoved);
    setupNameEdit();
    // Takes the same base of 96 as the select buttons, so both count the stereo channels from the
    // same number.
    NSStripOpeners::attachSelectedChannelOpeners(hotChannel, fadMainFader, kStereoChannelBase);
}

// The number has no effect on this strip, since its addresses are fixed in languageChange.
void CMastStereo::setLayerNumber(const int) {}

// The names are bound through observers instead of setNamedAddress, and their addresses bypass
// translation. It is called from setUpStrip and not from languageChange, so setting the texts
// again does not create further observers.
void CMastStereo::setupNameEdit() {
    TNameObserver_zel7a::CreateAndConnect(edNameL, QStringLiteral("FEkNameStereoOutModule/kNameShort"),
                                          false);
    TNameObserver_zel7a::CreateAndConnect(edNameR, QStringLiteral("FDkNameStereoOutModule/kNameShort"),
                                          false);
}

} // namespace NSMainStereo
