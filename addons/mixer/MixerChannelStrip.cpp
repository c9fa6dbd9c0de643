/*
 * Builds one mix bus strip of the MIX window: ten fixed areas stacked from EQ at the top to fader,
 * select key and name at the bottom. The constructor runs buildSections, which creates the
 * controls, then languageChange, which ties them to memory addresses, connectControls, which lets
 * them feed each other's text, and finishSetup, which registers the areas as layers. The later
 * steps use the control pointers without a check, so buildSections must come first. Bus number and
 * bus type text come from outside through setLayerNumber and setVariText.
 */
#include "addons/mixer/MixerChannelStrip.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/SelectedChannelOpeners.h"
#include "addons/common/StripForm.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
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

#include <QGridLayout>

namespace NSMixerAddOn {

namespace {

const char kStripFont[] = "Kestrine Dot Font 1";
// chosen: the point size of the strip's texts; the bus label's 8 points are
// the form's own.
constexpr int kStripPointSize = 7;
constexpr int kBusLabelPointSize = 8;
constexpr int kSectionWidth = 38;
const QColor kNameText(255, 165, 165);
const QColor kMeterFloor(16, 18, 20);
const QColor kLabelText(165, 207, 211);
const QColor kLabelBack(48, 48, 112);

using NSStripForm::image;
using NSStripForm::setColours;
using NSStripForm::setLabelColours;

// A fixed section of the strip, 38 wide, over its picture.
QFrame* makeSection(QWidget* parent, const char* name, int y, int height, const char* picture) {
    return NSStripForm::makeSection(parent, name, y, kSectionWidth, height, true, picture);
}

// The strip's on/off keys: 35 x 11, three images (on, off, pressed), no
// keyboard focus, no text of their own.
template <class Button>
Button* makeKey(QWidget* parent, const char* name, int x, int y, const char* picture) {
    auto* key = NSStripForm::makeKey<Button>(parent, name, QRect(x, y, 35, 11), picture);
    key->setFixedSize(35, 11);
    key->setText(QString());
    return key;
}

} // namespace

MixerChannelStrip::MixerChannelStrip(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CLayerStrip(parent, flags) {
    setObjectName(name ? QLatin1String(name) : QLatin1String("MixerChannelStrip"));
    // Set before any child exists; the children inherit it unless they are given a font of their
    // own, as eqCurve is in buildSections and hotChannel in finishSetup.
    QFont stripFont{QLatin1String(kStripFont)};
    stripFont.setPointSize(kStripPointSize);
    setFont(stripFont);

    MixerChannelStripLayout = new QGridLayout(this);
    MixerChannelStripLayout->setObjectName(QStringLiteral("MixerChannelStripLayout"));
    MixerChannelStripLayout->setContentsMargins(0, 0, 0, 0);
    MixerChannelStripLayout->setSpacing(0);
    wholeStrip = new QFrame(this);
    wholeStrip->setObjectName(QStringLiteral("wholeStrip"));
    wholeStrip->setFixedSize(kWidth, kHeight);
    wholeStrip->setFrameShape(QFrame::NoFrame);
    wholeStrip->setFrameShadow(QFrame::Plain);
    wholeStrip->setLineWidth(0);
    NSAddOnFrame::setBackgroundPixmap(wholeStrip, image("orv3_mixl_layr_bgnd_strip.png"));
    MixerChannelStripLayout->addWidget(wholeStrip, 0, 0);

    buildSections();
    languageChange();
    resize(QSize(kWidth, kHeight).expandedTo(MixerChannelStripLayout->minimumSize()));
    connectControls();
    finishSetup();
}

MixerChannelStrip::~MixerChannelStrip() = default;

void MixerChannelStrip::buildSections() {
    // Positions inside the sections are chosen; the sections' heights are
    // the form's and add up to the strip's 536.
    int y = 0;
    // y is the top of the next area and grows by each area's height: EQ 0, Comp 45, Insert 69,
    // Delay 82, ChannelNumber 106, CompositeAux 120, ToSt 197, MixPan 211, VariFix 263, MixFader
    // 277, which ends at 277 + 259 = 536. A height changed in one area must be changed in the y
    // step after it too, and made up for in another area to keep the sum.
    EQ = makeSection(wholeStrip, "EQ", y, 45, "orv3_mixl_mstr_bak_mix_eq.png");
    eqButton = makeKey<COnOffButton_zel7a>(EQ, "eqButton", 1, 1, "orv3_mixl_mstr_nsw_eq.png");
    eqButton->setCheckable(true);
    eqButton->setNumDefaultKind(0);
    eqCurve = new CEqCurve_zel7a(EQ, "eqCurve");
    eqCurve->setGeometry(1, 13, 36, 31); // chosen
    NSAddOnFrame::setBackgroundPixmap(eqCurve, image("orv3_mixl_mstr_bak_mix_eq.png"));
    eqCurve->setFont(QFont(QStringLiteral("Arial")));
    eqCurve->setMouseTracking(true);
    eqCurve->setPixmap(image("orv3_mixl_mstr_bak_mix_eq_gr.png"));
    y += 45;

    Comp = makeSection(wholeStrip, "Comp", y, 24, "orv3_mixl_mstr_bak_mix_comp.png");
    compButton = makeKey<COnOffButton_zel7a>(Comp, "compButton", 1, 1, "orv3_mixl_mstr_nsw_comp.png");
    cMeter = new CThresholdMeter_zel7a(Comp, "cMeter");
    cMeter->setGeometry(4, 14, 30, 8); // chosen: the place
    cMeter->setFixedSize(30, 8);
    cMeter->setnSubImages(7);
    cMeter->setCombinedImage(image("orv3_mixl_mstr_lmt_comp.png"));
    cMeter->setMeterThresholdTableId(6);
    y += 24;

    Insert = makeSection(wholeStrip, "Insert", y, 13, "orv3_mixl_mstr_bak_mix_insert.png");
    insertButton = makeKey<COnOffButton_zel7a>(Insert, "insertButton", 1, 1, "orv3_mixl_mstr_nsw_insert.png");
    y += 13;

    Delay = makeSection(wholeStrip, "Delay", y, 24, "orv3_mixl_mstr_bak_mix_delay.png");
    delayButton = makeKey<COnOffButton_zel7a>(Delay, "delayButton", 1, 1, "orv3_mixl_mstr_nsw_delay.png");
    delayTextSlider = new CTextSlider_zel7a(Delay, "delayTextSlider");
    delayTextSlider->setGeometry(1, 12, 36, 11); // chosen
    delayTextSlider->setPageStep(10);
    // The delay time is shown as a number, not through a table: the divisor 100 goes with the two
    // decimals of the formats that languageChange sets.
    delayTextSlider->setRangeDiv(100);
    delayTextSlider->setTableId(-1);
    delayTextSlider->setUseTableId(false);
    delayTextSlider->setEditable(true);
    delayTextSlider->setFocusPolicy(Qt::ClickFocus);
    setLabelColours(delayTextSlider);
    y += 24;

    ChannelNumber = makeSection(wholeStrip, "ChannelNumber", y, 14, "orv3_mixl_mstr_bak_mix_number.png");
    setColours(ChannelNumber, Qt::white, kLabelBack);
    hotChannel = new CHotspotLabel_zel7a(ChannelNumber, "hotChannel");
    // The hot-spot label keeps no name of its own: the form gives it.
    hotChannel->setObjectName(QStringLiteral("hotChannel"));
    hotChannel->setGeometry(0, 0, kSectionWidth, 14); // chosen: the whole section
    hotChannel->setAlignment(Qt::AlignCenter);
    hotChannel->setcombinedImage(image("orv3_mixl_mstr_bak_mix_number.png"));
    hotChannel->setHotSpot(QRect(1, 1, 37, 14));
    setColours(hotChannel, Qt::white, kLabelBack);
    y += 14;

    CompositeAux = new CCompositeAux_zel7a(wholeStrip, "CompositeAux");
    // This control hangs directly on wholeStrip without a makeSection frame, so its place and
    // height are given here; VariFix below is built the same way.
    CompositeAux->setGeometry(0, y, kSectionWidth, 77);
    CompositeAux->setNumChildren(8);
    CompositeAux->setAddrMode(CCompositeAux_zel7a::eMix);
    // A send is a level of the fader law: the label shows it as the fader's texts while it is
    // dragged (the composite's own table, the decay times, has no text for most levels).
    CompositeAux->setTableId(3);
    CompositeAux->setMargin(9);
    CompositeAux->setHeaderHeight(10);
    CompositeAux->setHeaderList(QStringLiteral("1;3"));
    CompositeAux->setLayerList(QStringLiteral("33;35"));
    CompositeAux->setPixmap(image("orv3_mixl_mstr_bak_mix_mtrx_all.png"));
    CompositeAux->setThumbImage(image("orv3_mixl_layr_lmt_send_on_post_single.png"));
    CompositeAux->setOffPreFader(image("orv3_mixl_layr_lmt_send_off_pre_single.png"));
    CompositeAux->setOnPreFader(image("orv3_mixl_layr_lmt_send_on_pre_single.png"));
    CompositeAux->setOffPostFader(image("orv3_mixl_layr_lmt_send_off_post_single.png"));
    CompositeAux->setThumbNailPostImage(image("orv3_mixl_layr_lmt_send_nail_post.png"));
    CompositeAux->setThumbNailPreImage(image("orv3_mixl_layr_lmt_send_nail_pre.png"));
    y += 77;

    ToSt = makeSection(wholeStrip, "ToSt", y, 14, "orv3_mixl_mstr_bak_mix_tost.png");
    toStButton = makeKey<COnOffButton_zel7a>(ToSt, "toStButton", 1, 1, "orv3_mixl_mstr_nsw_tost.png");
    y += 14;

    MixPan = makeSection(wholeStrip, "MixPan", y, 52, "orv3_mixl_mstr_bak_mix_pan.png");
    mix_status = new CLabelDisplay_zel7a(MixPan, "mix_status");
    mix_status->setGeometry(1, 2, 36, 13); // chosen
    mix_status->setAlignment(Qt::AlignCenter);
    setLabelColours(mix_status);
    Pan = new CDial_zel7a(MixPan, "Pan");
    Pan->setGeometry(2, 18, 33, 31); // chosen: the place
    Pan->setFixedSize(33, 31);
    Pan->setnSubImages(61);
    Pan->setCombinedImage(image("kelv_mixl_layr_knb_center_61.png"));
    Pan->setTableId(2);
    Pan->setFocusPolicy(Qt::ClickFocus);
    y += 52;

    // languageChange gives this label no address: its text and text colour come through
    // setVariText, which the window calls when it relabels.
    VariFix = new CLabelDisplay_zel7a(wholeStrip, "VariFix");
    VariFix->setGeometry(0, y, kSectionWidth, 14);
    VariFix->setAlignment(Qt::AlignCenter);
    setLabelColours(VariFix);
    VariFix->setcombinedImage(image("orv3_mixl_mstr_bak_mix_vari.png"));
    y += 14;

    MixFader = makeSection(wholeStrip, "MixFader", y, 259, "orv3_mixl_mstr_bak_mix_rest.png");
    onButton = makeKey<COnOffButton_zel7a>(MixFader, "onButton", 1, 3, "orv3_mixl_mstr_nsw_on.png");
    onButton->setOnStateTrigger(COnOffButton_zel7a::buttonPush);
    cueButton = makeKey<COnOffButton_zel7a>(MixFader, "cueButton", 1, 16, "orv3_mixl_mstr_nsw_cue.png");
    // chosen: the fader area from 30 down, 160 pixels as the meter; lamps
    // on its left, fader in the middle, meter on the right.
    cStateDisplayMulti1 = new CStateDisplayMulti_zel7a(MixFader, "cStateDisplayMulti1");
    cStateDisplayMulti1->move(1, 40);
    cStateDisplayMulti1->setImgOnList(image("orv3_mixl_mstr_txt_groupsafe_on.png"));
    cStateDisplayMulti1->setImgOffList(image("orv3_mixl_mstr_txt_groupsafe_off.png"));
    cStateDisplayMulti1->setTtlNumber(13);
    cStateDisplayMulti1->setItemGroups(QStringLiteral("2;10"));
    cStateDisplayMulti1->setItemStarts(QStringLiteral("26;107"));
    fader = new CFader_zel7a(MixFader, "fader");
    // From here down the fader area is laid out by fixed offsets: fader and meter from 30 to 190,
    // select key 194 to 205, name 209 to 224, level display 228 to 243, inside the height of 259.
    // A taller fader runs into the select key after 4 pixels.
    fader->setGeometry(12, 30, 18, 160);
    fader->setThumbImage(image("orv3_mixl_mstr_fdr_level.png"));
    fader->setFlipValues(true);
    fader->setTableId(3);
    fader->setNumDefaultKind(2);
    fader->setFocusPolicy(Qt::ClickFocus);
    mixMeter = new CMeter_zel7a(MixFader, "mixMeter");
    mixMeter->move(33, 30);
    mixMeter->setMeterImage(image("orv3_mixl_mstr_lmt_fader.png"));
    mixMeter->setMeterSelector(CMeter_zel7a::eMtr_Layer);
    // chosen: the unlit meter shows the dark floor of the fader area.
    setColours(mixMeter, kLabelText, kMeterFloor);
    selectButton =
        makeKey<CSelectButton_zel7a>(MixFader, "selectButton", 1, 194, "orv3_mixl_mstr_nsw_select.png");
    // kFirstStripChannel is also handed to the openers in finishSetup; the two must agree, so that
    // the select key and the openers count from the same first channel.
    selectButton->setselBaseOffset(kFirstStripChannel);
    nameEdName = new CNameEditor_zel7a(MixFader, "nameEdName");
    nameEdName->setGeometry(1, 209, 36, 15); // chosen
    nameEdName->setMaxLength(4);
    nameEdName->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Without frame and text margins, more of the 36 pixels is left for the text; with drops
    // refused, no text can be dragged onto the name.
    nameEdName->setFrame(false);
    nameEdName->setDragEnabled(false);
    nameEdName->setAcceptDrops(false);
    nameEdName->setFocusPolicy(Qt::StrongFocus);
    nameEdName->setTextMargins(0, 0, 0, 0);
    setColours(nameEdName, kNameText, kLabelBack);
    nameEdName->setAutoFillBackground(true);
    fader_display = new CLabelDisplay_zel7a(MixFader, "fader_display");
    fader_display->setGeometry(1, 228, 36, 15); // chosen
    fader_display->setAlignment(Qt::AlignCenter);
    fader_display->setEditable(true);
    fader_display->setEditFormat(QStringLiteral("%.2f"));
    setLabelColours(fader_display);
}

void MixerChannelStrip::connectControls() {
    // Fader and level display form a pair: the fader's text goes to the display, and a number
    // entered there comes back through acceptNum. SIGNAL and SLOT are strings matched at run time,
    // so a misspelt or renamed signature still compiles and then merely logs a warning, leaving
    // that pair unlinked.
    connect(fader, SIGNAL(textualValueChange(QString)), fader_display, SLOT(setText(QString)));
    connect(fader_display, SIGNAL(valueChanged(double)), fader, SLOT(acceptNum(double)));
    connect(Pan, SIGNAL(textualValueChange(QString)), mix_status, SLOT(setText(QString)));
    // mix_status has two sources. It normally shows the pan text; CompositeAux brackets its own
    // texts with a begin and an end signal, which switch the label to its alternative display and
    // back.
    connect(CompositeAux, SIGNAL(alternativeDisplayBegin()), mix_status, SLOT(altDisplayBegin()));
    connect(CompositeAux, SIGNAL(alternativeDisplayEnd()), mix_status, SLOT(altDisplayEnd()));
    connect(CompositeAux, SIGNAL(textualValueChange(QString)), mix_status, SLOT(setText(QString)));
}

void MixerChannelStrip::finishSetup() {
    NSStripForm::applyNoEraseFlags(this, NSStripForm::kStripFlags);
    // The entries follow the stacking order of buildSections. There are 11 entries for 10 areas,
    // because CompositeAux has one for each half of its eight sends.
    m_layerData.appendUILayer(EQ, true, nullptr);
    m_layerData.appendUILayer(Comp, true, nullptr);
    m_layerData.appendUILayer(Insert, true, nullptr);
    m_layerData.appendUILayer(Delay, true, nullptr);
    m_layerData.appendUILayer(ChannelNumber, false, nullptr);
    m_layerData.appendUILayer(CompositeAux, true, "Matrix 1-4");
    m_layerData.appendUILayer(CompositeAux, true, "Matrix 5-8");
    m_layerData.appendUILayer(ToSt, true, "To ST");
    m_layerData.appendUILayer(MixPan, true, "Mix Pan");
    m_layerData.appendUILayer(VariFix, true, "Vari/Fix");
    m_layerData.appendUILayer(MixFader, false, nullptr);
    setupNameEdit();
    // Starts from the label's current font and changes the size alone, so the family inherited
    // from the strip is kept.
    QFont busFont = hotChannel->font();
    busFont.setPointSize(kBusLabelPointSize);
    hotChannel->setFont(busFont);
    NSStripOpeners::attachSelectedChannelOpeners(hotChannel, fader, kFirstStripChannel);
}

void MixerChannelStrip::setLayerNumber(int n) {
    // The number is shown as it comes, without padding: 5 gives MIX5 and 12 gives MIX12.
    hotChannel->setText(QStringLiteral("MIX") + QString::number(n));
}

void MixerChannelStrip::setVariText(const QString& text, const QColor& colour) {
    // Copies the label's palette and replaces one role, so the background given by setLabelColours
    // survives. The new colour stays until the next call, which is why it is passed with the text:
    // a strip leaving the surround group must get its white back.
    QPalette palette = VariFix->palette();
    palette.setColor(QPalette::WindowText, colour);
    VariFix->setPalette(palette);
    VariFix->setText(text);
}

void MixerChannelStrip::setupNameEdit() {
    // Called from finishSetup and not from languageChange, so a repeated languageChange adds no
    // second observer to nameEdName.
    TNameObserver_zel7a::CreateAndConnect(nameEdName, QStringLiteral("FEkNameMixModule/kNameShort"), false);
}

void MixerChannelStrip::languageChange() {
    // Texts pass through the translator; the named addresses stay as they
    // are, so that no translation can bind a control elsewhere.
    setWindowTitle(tr("ChannelStrip"));
    // The keys' faces are pictures, so their text is emptied again on each call. The list needs
    // one element type, hence the cast of selectButton to its base class.
    for (COnOffButton_zel7a* key : {eqButton, compButton, insertButton, delayButton, toStButton, onButton,
                                    cueButton, static_cast<COnOffButton_zel7a*>(selectButton)})
        key->setText(QString());
    eqButton->setNamedAddress(QStringLiteral("FEkMixEQ/kEQOn"));
    // The curve's address names the module alone, with no element after it, while eqButton takes
    // the single element kEQOn.
    eqCurve->setNamedAddress(QStringLiteral("FEkMixEQ;"));
    compButton->setNamedAddress(QStringLiteral("FEkMixComp/kCompOn"));
    // cMeter takes three addresses: the reading itself, the compressor's on state, which is the
    // same address compButton uses, and the threshold.
    cMeter->setNamedAddress(QStringLiteral("FEkMeterMixRaw/kMeterOutCompGR"));
    cMeter->setStateNamedAddress(QStringLiteral("FEkMixComp/kCompOn"));
    cMeter->setThresholdNamedAddress(QStringLiteral("FEkMixComp/kCompThreshold"));
    insertButton->setNamedAddress(QStringLiteral("FEkMixInsert/kInsertOn"));
    delayButton->setNamedAddress(QStringLiteral("FEkMixDelay/kDelayOn"));
    delayTextSlider->setNamedAddress(QStringLiteral("FEkMixDelay/kDelayTime"));
    // Formats go through tr() as well, so a translation must keep one printf style conversion for
    // a floating point number; a changed conversion would change how the delay time is shown and
    // edited.
    delayTextSlider->setFormatLabel(tr("%0.02f"));
    delayTextSlider->setEditFormat(tr("%0.02f"));
    // The %1 is passed on unfilled: there is no arg() call here, so CompositeAux gets the pattern
    // and not the address of one send.
    CompositeAux->setNamedAddress(QStringLiteral("FEkMixToMatrixLevel/kToMatrix%1Level"));
    toStButton->setNamedAddress(QStringLiteral("FEkMixToStereo/kMixToStereoOn"));
    Pan->setNamedAddress(QStringLiteral("FEkMixToStereo/kMixToStereoPan"));
    onButton->setNamedAddress(QStringLiteral("FEkMixOn/kChannelOn"));
    cueButton->setNamedAddress(QStringLiteral("FEkSetupCueMix/kCueOn"));
    cStateDisplayMulti1->setNamedAddress(QStringLiteral("FEkMixDCA/kDCAAssign"));
    cStateDisplayMulti1->setXtraInfo(QStringLiteral(
        "00kMixGroup/kMuteAssign;0100kSetupRecallSafeMix/kRecallSafeOn;0100kMuteSafeMix/kMuteSafeOn"));
    fader->setNamedAddress(QStringLiteral("FEkMixFader/kFader"));
    selectButton->setNamedAddress(QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"));
    mixMeter->setNamedAddress(QStringLiteral("FEkMeterMixRaw/kMeterOutPostOn"));
    // Replaces the untranslated format from buildSections, so a change of the default there has no
    // effect after construction.
    fader_display->setEditFormat(tr("%.2f"));
}

} // namespace NSMixerAddOn
