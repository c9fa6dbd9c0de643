/*
 * Builds an input-channel strip from fixed-size sections and ties its controls to named addresses
 * and to one another. The constructor makes the widgets, gives them their addresses, links them,
 * and then adds the section list, the event filter and the pan-mode notifier; the later steps use
 * pointers the first one sets, so that order has to stay. At run time values travel between a
 * control and its text label by signals. The gain dial's enabled state arrives by two ways, a
 * signal and an event filter, which meet in changeEnabledStatus4gain, and m_gainLookEnabled
 * records the picture last chosen there.
 */
#include "addons/mainLayer/CLayerChannel.h"

#include "addons/common/StripForm.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/X_GUID_zel7a.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/CStateDisplayMulti_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>

namespace mainlayer {

using NSStripForm::image;
using NSStripForm::makeKey;
using NSStripForm::setColours;
using NSStripForm::setLabelColours;

namespace {

constexpr int kStripWidth = 39;
// buildForm asserts that the section heights add up to this value, so a section that grows needs
// another one to shrink by as much, or this constant to change with it.
constexpr int kStripHeight = 815;
// One pixel less than the strip: CompositeAux, for example, stands at x 0 and covers columns 0 to
// 37, which leaves column 38 to the outline's own background.
constexpr int kSectionWidth = 38;

// The strip's look.
const QColor kStripColour(31, 32, 42);
const QColor kPatchColour(33, 31, 44);
const QColor kLabelText(165, 207, 211);
const QColor kLabelBack(48, 48, 112);
const char* const kStripFont = "Kestrine Dot Font 1";

// The patch list an input channel offers ends with the effect returns: the
// graphic-EQ outputs and the two-track inputs after them are cut.
constexpr int kFirstCutSource = 137;
constexpr int kLastCutSource = 166;

// Display type of the head-amp gain text ("+10dB" .. "-30dB").
constexpr int kHaGainDisplay = -3;
// The pan mode of a balance control.
constexpr int kPanModeBalance = 3;

const char* const kPanKnob = "kelv_layr_knb_center_61.png";
const char* const kBalanceKnob = "orv3_mstr_knb_center_71.png";

// AbsoluteSpacing is counted in pixels per glyph: the eight glyphs of "-10.00dB" come out about
// 4.8 pixels narrower at -0.6.
QFont stripFont() {
    QFont font{QString::fromLatin1(kStripFont)};
    font.setPointSize(8);
    // chosen: glyphs set a little closer, so that a fader value with its
    // unit ("-10.00dB") fits the strip's width in the face that stands in
    // for the dot font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return font;
}

// The selected-channel window the channel number opens.
X_GUID_zel7a selectedChannelAddOn() {
    return X_GUID_zel7a(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);
}

} // namespace

CLayerChannel::CLayerChannel(QWidget* parent, const char* name, unsigned flags) : CLayerStrip(parent) {
    // A null name and an empty one both give the class name, so the strip can be found by object
    // name in either case.
    setObjectName(QString::fromUtf8(name && *name ? name : "CLayerChannel"));
    // The calls from here on depend on their order: languageChange and connectForm use the widget
    // pointers without a null check, and finishConstruction starts an event filter that reaches
    // for lblHaGain.
    buildForm();
    languageChange();
    // The outline's fixed size reaches the size hint through the margin-free layout. expandedTo
    // takes the larger value of each dimension, so the strip never starts smaller than its content
    // needs.
    resize(QSize(kStripWidth, kStripHeight).expandedTo(minimumSizeHint()));
    connectForm();
    finishConstruction(flags);
}

// The widgets are the strip's children and go with it; the section list
// and the images are members.
CLayerChannel::~CLayerChannel() = default;

// Every section of the strip, top to bottom, with its widgets. The positions
// inside a section are this strip's own; the section heights add up to 815.
void CLayerChannel::buildForm() {
    // A layout made with the strip as its parent installs itself there. It holds the outline
    // alone; everything inside the outline is placed by coordinates and does not move when a font
    // or a text grows.
    CLayerChannelLayout = new QGridLayout(this);
    CLayerChannelLayout->setObjectName(QStringLiteral("CLayerChannelLayout"));
    // Margins or spacing left at the style's defaults would push the outline inwards and make the
    // strip wider than its 39 pixels.
    CLayerChannelLayout->setContentsMargins(0, 0, 0, 0);
    CLayerChannelLayout->setSpacing(0);

    // The strip font goes to the controls that show texts and to the sections whose dials show
    // their tips beside them, not to the outline: a widget made under a parent with a font of its
    // own is told of the font it inherits, about fifty widgets per strip, most of which draw no
    // text.
    const QFont font = stripFont();

    frmMainOutline = new NSStripForm::Section(this);
    frmMainOutline->setObjectName(QStringLiteral("frmMainOutline"));
    frmMainOutline->setFixedSize(kStripWidth, kStripHeight);
    // A new frame has no shape and a plain shadow already (see makeSection).
    frmMainOutline->setLineWidth(0);
    setColours(frmMainOutline, kLabelText, kStripColour);
    // A child widget does not fill itself with its palette's background unless told to, so without
    // this call the strip colour would not be painted.
    frmMainOutline->setAutoFillBackground(true);
    NS_Utilities::setBackgroundPixmap(frmMainOutline, image("orv3_layr_bgnd_strip.png"));
    CLayerChannelLayout->addWidget(frmMainOutline, 0, 0);

    // chosen: keys 36 x 11 with a pixel of margin; labels 36 x 12.
    const QRect key(1, 1, 36, 11);
    // The running top edge of the next section. Each height is written twice, once where the
    // section is made and once where y is advanced, and the two must change together: Patch_Input
    // takes 0 to 16, so switch_48v starts at 17 and HA_Gain at 17 + 13 = 30.
    int y = 0;

    Patch_Input =
        NSStripForm::makeSection(frmMainOutline, "Patch_Input", y, kSectionWidth, 17, false, nullptr);
    setColours(Patch_Input, kLabelText, kPatchColour);
    Patch_Input->setAutoFillBackground(true);
    patchinput_popup = new CPopup_zel7a(Patch_Input, "patchinput_popup");
    patchinput_popup->setGeometry(1, 1, 36, 15); // chosen
    // The popup never takes the keyboard focus, unlike the dials, text sliders and fader below,
    // which take it when clicked.
    patchinput_popup->setFocusPolicy(Qt::NoFocus);
    patchinput_popup->setColumnsCount(8);
    patchinput_popup->setLabelSize(QSize(49, 16));
    setColours(patchinput_popup, QColor(0, 0, 0), kLabelBack);
    patchinput_popup->setButtonTextColor(Qt::white);
    patchinput_popup->setgroupMatchCnt(2);
    // The qualified call runs QWidget's own setFont, whatever function of that name the popup
    // class may declare.
    patchinput_popup->QWidget::setFont(font);
    y += 17;

    switch_48v = NSStripForm::makeSection(frmMainOutline, "switch_48v", y, kSectionWidth, 13, true,
                                          "orv3_layr_bak_ch_+48v.png");
    onof48v = makeKey<C48V_zel7a>(switch_48v, "onof48v", key, "orv3_layr_nsw_48v.png", 4);
    onof48v->setDisableAutoHide(true);
    onof48v->setHasDisableImage(true);
    y += 13;

    HA_Gain = NSStripForm::makeSection(frmMainOutline, "HA_Gain", y, kSectionWidth, 66, true, nullptr);
    // Set on the section before its children are made, so that the label and the dial inherit the
    // font and need no setFont call of their own.
    HA_Gain->setFont(font);
    lblHaGain = new CLabelDisplay_zel7a(HA_Gain, "lblHaGain");
    lblHaGain->setGeometry(1, 51, 36, 13); // chosen: under the knob
    lblHaGain->setAlignment(Qt::AlignCenter);
    // A typed gain goes back to the dial: connectForm links the label's valueChanged to the dial's
    // acceptNum.
    lblHaGain->setEditable(true);
    setLabelColours(lblHaGain);
    dialHaGain = new C48VDial_zel7a(HA_Gain, "dialHaGain");
    dialHaGain->setObjectName(QStringLiteral("dialHaGain")); // the dial keeps no name of its own
    dialHaGain->setGeometry(2, 13, 34, 34);                  // chosen: under the section's legend
    // The picture holds 62 frames counted from 0: frames 0 to 60 are the knob's positions and
    // frame 61 is its disabled look. The frame count and the disabled index have to change
    // together with the picture.
    dialHaGain->setnSubImages(62);
    dialHaGain->setdisabledImageIndex(61);
    dialHaGain->setCombinedImage(image("orv3_layr_knb_left_61plusdisabled.png"));
    // The same display type that slotHaGainDisplay asks for, so the dial's own texts and the ones
    // the slot writes to the label agree.
    dialHaGain->setTableId(kHaGainDisplay);
    dialHaGain->setFocusPolicy(Qt::ClickFocus);
    y += 66;

    High_Pass_Filter = NSStripForm::makeSection(frmMainOutline, "High_Pass_Filter", y, kSectionWidth, 26,
                                                true, "orv3_layr_bak_ch_hpf.png");
    onofHpf = makeKey<COnOffButton_zel7a>(High_Pass_Filter, "onofHpf", key, "orv3_layr_nsw_hpf.png");
    // Despite its name this slider has nothing to do with the delay: languageChange binds it to
    // the high-pass filter's frequency. Its texts come from table 10, which is why table use is
    // switched on.
    txstSlideDelay_2 = new CTextSlider_zel7a(High_Pass_Filter, "txstSlideDelay_2");
    txstSlideDelay_2->setGeometry(1, 13, 36, 12); // chosen
    txstSlideDelay_2->setRangeDiv(-1);
    txstSlideDelay_2->setTableId(10);
    txstSlideDelay_2->setUseTableId(true);
    txstSlideDelay_2->setEditable(true);
    txstSlideDelay_2->setFocusPolicy(Qt::ClickFocus);
    txstSlideDelay_2->setFont(font);
    setLabelColours(txstSlideDelay_2);
    y += 26;

    Phase = NSStripForm::makeSection(frmMainOutline, "Phase", y, kSectionWidth, 13, true,
                                     "orv3_layr_bak_ch_phase.png");
    OnOffPhase = makeKey<COnOffButton_zel7a>(Phase, "OnOffPhase", key, "orv3_layr_nsw_phase.png");
    y += 13;

    Insert = NSStripForm::makeSection(frmMainOutline, "Insert", y, kSectionWidth, 13, true,
                                      "orv3_layr_bak_ch_insert.png");
    OnOffInsert = makeKey<COnOffButton_zel7a>(Insert, "OnOffInsert", key, "orv3_layr_nsw_insert.png");
    y += 13;

    Direct_Out = NSStripForm::makeSection(frmMainOutline, "Direct_Out", y, kSectionWidth, 13, true,
                                          "orv3_layr_bak_ch_direct.png");
    OnOffDirect_Out =
        makeKey<COnOffButton_zel7a>(Direct_Out, "OnOffDirect_Out", key, "orv3_layr_nsw_direct.png");
    y += 13;

    // chosen: the dynamics lamps stand right of their keys.
    Gate = NSStripForm::makeSection(frmMainOutline, "Gate", y, kSectionWidth, 21, true, nullptr);
    // The key covers columns 1 to 27 and the lamp 29 to 36, which leaves one free column between
    // them. The compressor section uses the same columns, so the two keys and the two lamps line
    // up.
    onofGate = makeKey<COnOffButton_zel7a>(Gate, "onofGate", QRect(1, 5, 27, 11), "orv3_layr_nsw_gate.png");
    gate_meter = new CThresholdMeter_zel7a(Gate, "gate_meter");
    gate_meter->setGeometry(29, 4, 8, 14);
    gate_meter->setnSubImages(3);
    gate_meter->setCombinedImage(image("orv3_layr_lmt_gate.png"));
    gate_meter->setThresholdLevel(4095);
    y += 21;

    Compressor = NSStripForm::makeSection(frmMainOutline, "Compressor", y, kSectionWidth, 24, true,
                                          "orv3_layr_bak_ch_comp.png");
    comp_meter_gr = new CThresholdMeter_zel7a(Compressor, "comp_meter_gr");
    comp_meter_gr->setGeometry(29, 1, 8, 22);
    comp_meter_gr->setnSubImages(7);
    comp_meter_gr->setCombinedImage(image("orv3_layr_lmt_comp.png"));
    // The compressor's lamps take their thresholds from a table, where the gate's meter above was
    // given one fixed level.
    comp_meter_gr->setMeterThresholdTableId(6);
    onofComp =
        makeKey<COnOffButton_zel7a>(Compressor, "onofComp", QRect(1, 6, 27, 11), "orv3_layr_nsw_comp.png");
    y += 24;

    Equalizer = NSStripForm::makeSection(frmMainOutline, "Equalizer", y, kSectionWidth, 44, true,
                                         "orv3_layr_bak_ch_eq.png");
    onofEQ = makeKey<COnOffButton_zel7a>(Equalizer, "onofEQ", key, "orv3_layr_nsw_eq.png");
    cEqCurve1 = new CEqCurve_zel7a(Equalizer, "cEqCurve1");
    cEqCurve1->setObjectName(QStringLiteral("cEqCurve1")); // the curve keeps no name of its own
    cEqCurve1->setGeometry(1, 12, 36, 31);
    // The size has to be settled before the canvas is compared with it below.
    cEqCurve1->setFixedSize(36, 31);
    // The curve is drawn over its own canvas; the section's picture stands
    // behind it from the curve's origin, where the canvas lets it show: an
    // opaque canvas of the curve's size hides it wholly.
    const QPixmap canvas = image("orv3_mstr_bak_mix_eq_gr.png");
    // An opaque canvas of 36 x 31 leaves the picture out, since nothing of it could be seen; one
    // with an alpha channel, or one of 36 x 30, gets the picture behind it.
    if (canvas.hasAlphaChannel() || NSControls::logicalSize(canvas) != cEqCurve1->size())
        NS_Utilities::setBackgroundPixmap(cEqCurve1, image("orv3_layr_bak_ch_eq.png"));
    cEqCurve1->setPixmap(canvas);
    y += 44;

    Delay = NSStripForm::makeSection(frmMainOutline, "Delay", y, kSectionWidth, 23, true,
                                     "orv3_layr_bak_ch_delay.png");
    onofDelay = makeKey<COnOffButton_zel7a>(Delay, "onofDelay", key, "orv3_layr_nsw_delay.png");
    txstSlideDelay = new CTextSlider_zel7a(Delay, "txstSlideDelay");
    txstSlideDelay->setGeometry(1, 12, 36, 10); // chosen
    // The opposite setup to the high-pass slider: no table, but a divisor of 100, together with
    // the two-decimal formats that languageChange sets.
    txstSlideDelay->setRangeDiv(100);
    txstSlideDelay->setTableId(-1);
    txstSlideDelay->setUseTableId(false);
    txstSlideDelay->setEditable(true);
    txstSlideDelay->setFocusPolicy(Qt::ClickFocus);
    txstSlideDelay->setFont(font);
    setLabelColours(txstSlideDelay);
    y += 23;

    Channel_No = NSStripForm::makeSection(frmMainOutline, "Channel_No", y, kSectionWidth, 15, true,
                                          "orv3_layr_bak_ch_number.png");
    setColours(Channel_No, Qt::white, kStripColour);
    hotChannel = new CHotspotLabel_zel7a(Channel_No, "hotChannel");
    hotChannel->setObjectName(QStringLiteral("hotChannel")); // the label keeps no name of its own
    hotChannel->setGeometry(0, 0, kSectionWidth, 15);
    hotChannel->setAlignment(Qt::AlignCenter);
    // The label covers its whole section, so it carries the section's picture itself.
    hotChannel->setcombinedImage(image("orv3_layr_bak_ch_number.png"));
    // Columns 1 to 37 and rows 1 to 14, which is the whole 38 x 15 label but for its first column
    // and first row.
    hotChannel->setHotSpot(QRect(1, 1, 37, 14));
    hotChannel->setFont(font); // its colours are its section's
    y += 15;

    CompositeAux = new CCompositeAux_zel7a(frmMainOutline, "CompositeAux");
    CompositeAux->setGeometry(0, y, kSectionWidth, 214);
    // The 24 sends form six blocks of four. The header and layer lists below have six entries for
    // them, and finishConstruction lists this widget six times, so all of these must change
    // together.
    CompositeAux->setNumChildren(24);
    CompositeAux->setAddrMode(CCompositeAux_zel7a::eInputs);
    // A send is a level of the fader law: the label shows it as the fader's texts while it is
    // dragged (the composite's own table, the decay times, has no text for most levels).
    CompositeAux->setTableId(3);
    CompositeAux->setMargin(9);
    CompositeAux->setHeaderHeight(9);
    CompositeAux->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
    // The block heights and the header fill the widget exactly: 33 + 4 x 35 + 32 = 205, and 205 +
    // 9 = 214, the height given above. Changing a block means changing the widget's height and the
    // strip's sum as well.
    CompositeAux->setLayerList(QStringLiteral("33;35;35;35;35;32"));
    CompositeAux->setPixmap(image("orv3_layr_bak_ch_mix_all.png"));
    // The thumb picture is the one for a send that is on and post-fader; the three calls after it
    // supply the other combinations of on or off and pre or post.
    CompositeAux->setThumbImage(image("orv3_layr_lmt_send_on_post_single.png"));
    CompositeAux->setOffPreFader(image("orv3_layr_lmt_send_off_pre_single.png"));
    CompositeAux->setOnPreFader(image("orv3_layr_lmt_send_on_pre_single.png"));
    CompositeAux->setOffPostFader(image("orv3_layr_lmt_send_off_post_single.png"));
    CompositeAux->setThumbNailPostImage(image("orv3_layr_lmt_send_nail_post.png"));
    CompositeAux->setThumbNailPreImage(image("orv3_layr_lmt_send_nail_pre.png"));
    y += 214;

    Pan = NSStripForm::makeSection(frmMainOutline, "Pan", y, kSectionWidth, 54, true,
                                   "orv3_layr_bak_ch_pan.png");
    Pan->setFont(font);
    dialPan = new CDial_zel7a(Pan, "dialPan");
    dialPan->setGeometry(2, 3, 34, 34); // chosen
    dialPan->setnSubImages(61);
    dialPan->setCombinedImage(image(kPanKnob));
    dialPan->setTableId(2);
    dialPan->setFocusPolicy(Qt::ClickFocus);
    // This label serves two masters: it shows the pan dial's text, and the text of a send while
    // CompositeAux asks for it (see connectForm).
    lblPan = new CLabelDisplay_zel7a(Pan, "lblPan");
    lblPan->setGeometry(1, 39, 36, 13); // chosen
    lblPan->setAlignment(Qt::AlignCenter);
    setLabelColours(lblPan);
    y += 54;

    // chosen: cue, on and select keys over the lamp column, meter and fader;
    // the short name and the fader value under them.
    Fader = NSStripForm::makeSection(frmMainOutline, "Fader", y, kSectionWidth, 259, true,
                                     "orv3_layr_bak_ch_rest.png");
    onofCue = makeKey<COnOffButton_zel7a>(Fader, "onofCue", QRect(1, 2, 36, 11), "orv3_layr_nsw_cue.png");
    onofOn = makeKey<COnOffButton_zel7a>(Fader, "onofOn", QRect(1, 15, 36, 11), "orv3_layr_nsw_on.png");
    onofOn->setOnStateTrigger(COnOffButton_zel7a::buttonPush);
    cStateDisplayMulti1 = new CStateDisplayMulti_zel7a(Fader, "cStateDisplayMulti1");
    // Only the position is given here; the rows are described by the calls that follow.
    cStateDisplayMulti1->move(1, 42);
    cStateDisplayMulti1->setTtlNumber(18);
    cStateDisplayMulti1->setImageHeight(9);
    cStateDisplayMulti1->setItemGroups(QStringLiteral("8;16"));
    // The starts leave gaps between the groups. Eight rows of 9 pixels end at 72 and the second
    // group starts at 80; that one ends at 80 + 72 = 152 and the third starts at 161. Its two rows
    // end at 179, just within the fader's height of 180.
    cStateDisplayMulti1->setItemStarts(QStringLiteral("80;161"));
    cStateDisplayMulti1->setImgOnList(image("orv3_layr_txt_groupsafe.png"));
    cStateDisplayMulti1->setImgOffList(image("orv3_layr_txt_groupsafe_back.png"));
    onoffSelect =
        makeKey<CSelectButton_zel7a>(Fader, "onoffSelect", QRect(1, 28, 36, 11), "orv3_layr_nsw_select.png");
    metFader = new CMeter_zel7a(Fader, "metFader");
    // The meter stands 10 pixels inside the fader at both ends, rows 52 to 211 against the fader's
    // 42 to 221, so a change of height or position in one calls for the same in the other.
    metFader->setGeometry(12, 52, 3, 160);
    metFader->setFixedSize(3, 160);
    metFader->setMeterSelector(CMeter_zel7a::eMtr_Layer);
    metFader->setMeterImage(image("orv3_layr_lmt_fader.png"));
    fadFader = new CFader_zel7a(Fader, "fadFader");
    fadFader->setObjectName(QStringLiteral("fadFader"));
    fadFader->setGeometry(16, 42, 21, 180);
    fadFader->setThumbImage(image("orv3_layr_fdr_level.png"));
    fadFader->setFlipValues(true);
    // The same table as CompositeAux uses, so a send and the fader show a level with the same
    // text.
    fadFader->setTableId(3);
    fadFader->setNumDefaultKind(2);
    fadFader->setFocusPolicy(Qt::ClickFocus);
    nameEdName = new CNameEditor_zel7a(Fader, "nameEdName");
    nameEdName->setGeometry(1, 226, 36, 14);
    // Four characters, to go with the short channel name that setupNameEdit binds this editor to.
    nameEdName->setMaxLength(4);
    nameEdName->setAlignment(Qt::AlignCenter);
    nameEdName->setFrame(false);
    nameEdName->setDragEnabled(false);
    nameEdName->setAcceptDrops(false);
    nameEdName->setFocusPolicy(Qt::StrongFocus);
    nameEdName->setFont(font);
    setColours(nameEdName, QColor(0, 255, 0), kLabelBack);
    nameEdName->setAutoFillBackground(true);
    labelSliderValue = new CLabelDisplay_zel7a(Fader, "labelSliderValue");
    labelSliderValue->setGeometry(0, 242, kSectionWidth, 14);
    labelSliderValue->setAlignment(Qt::AlignCenter);
    labelSliderValue->setEditable(true);
    // Two decimals, as in the fader's own texts, so that opening the editor does not change how
    // the value reads.
    labelSliderValue->setEditFormat(QStringLiteral("%.2f"));
    labelSliderValue->setFont(font);
    setLabelColours(labelSliderValue);
    y += 259;
    // Checked in debug builds alone: in a release build a wrong sum goes unnoticed and shows up as
    // a gap or a cut-off section at the bottom.
    Q_ASSERT(y == kStripHeight);
}

// Sets the addresses as well as the texts, so the controls are bound to nothing before it has run.
// Called from the constructor, the virtual call runs this class's version and not one of a derived
// class.
void CLayerChannel::languageChange() {
    setWindowTitle(QStringLiteral("Form1"));

    patchinput_popup->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
    // The first five numbers, 1 + 48 + 8 + 64 + 16, add up to 137, the same value as
    // kFirstCutSource. Look at both when the patch list changes.
    patchinput_popup->setGroupOverride(QStringLiteral("1;48;8;64;16;6;4"));
    patchinput_popup->setTableId(15);
    // The phantom key and the gain dial give the channel's patch as their address and the head-amp
    // parameter apart, as extra info; the other keys name their parameter in the address itself.
    onof48v->setNamedAddress(QStringLiteral("FEkPatchInInput"));
    onof48v->setXtraInfo(QStringLiteral("kHX716/kHX716Phantom1"));
    dialHaGain->setNamedAddress(QStringLiteral("FEkPatchInInput"));
    dialHaGain->setXtraInfo(QStringLiteral("kHX716/kHX716Gain1"));
    onofHpf->setNamedAddress(QStringLiteral("FEkInputHPF/kEQHPFOn"));
    txstSlideDelay_2->setNamedAddress(QStringLiteral("FEkInputHPF/kEQHPFFreq"));
    OnOffPhase->setNamedAddress(QStringLiteral("FEkInputPhase/kPhase"));
    OnOffInsert->setNamedAddress(QStringLiteral("FEkInputInsert/kInsertOn"));
    OnOffDirect_Out->setNamedAddress(QStringLiteral("FEkInputDirectOut/kDirectOutOn"));
    onofGate->setNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
    // A threshold meter needs three addresses: the level it shows, the on state of its processor
    // and the threshold. The on state is the very address the key beside it switches, so key and
    // lamps follow the same value.
    gate_meter->setNamedAddress(QStringLiteral("FEkMeterInputRaw/kMeterInGateGR"));
    gate_meter->setStateNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
    gate_meter->setThresholdNamedAddress(QStringLiteral("FEkInputGate/kGateThreshold"));
    comp_meter_gr->setNamedAddress(QStringLiteral("FEkMeterInputRaw/kMeterInCompGR"));
    comp_meter_gr->setStateNamedAddress(QStringLiteral("FEkInputComp/kCompOn"));
    comp_meter_gr->setThresholdNamedAddress(QStringLiteral("FEkInputComp/kCompThreshold"));
    onofComp->setNamedAddress(QStringLiteral("FEkInputComp/kCompOn"));
    onofEQ->setNamedAddress(QStringLiteral("FEkInputEQ/kEQOn"));
    // No parameter is named here, as the curve depends on the whole EQ and not on one value of it.
    cEqCurve1->setNamedAddress(QStringLiteral("FEkInputEQ"));
    onofDelay->setNamedAddress(QStringLiteral("FEkInputDelay/kDelayOn"));
    txstSlideDelay->setNamedAddress(QStringLiteral("FEkInputDelay/kDelayTime"));
    txstSlideDelay->setFormatLabel(QStringLiteral("%0.02f"));
    txstSlideDelay->setEditFormat(QStringLiteral("%0.02f"));
    // The %1 is a place marker in the manner of QString::arg; it stands where the addresses of the
    // 24 sends differ.
    CompositeAux->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
    dialPan->setNamedAddress(QStringLiteral("FEkInputPan/kChannelPan"));
    // A starting text, which stays until the dial or a send writes to the label.
    lblPan->setText(QStringLiteral("Centre"));
    onofCue->setNamedAddress(QStringLiteral("FEkSetupCueInput/kCueOn"));
    onofOn->setNamedAddress(QStringLiteral("FEkInputOn/kChannelOn"));
    // The lamp column gathers four sources: the DCA assignment as its main address, and the mute
    // assignment, recall safe and mute safe in the extra info, separated by semicolons.
    cStateDisplayMulti1->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign"));
    cStateDisplayMulti1->setXtraInfo(QStringLiteral(
        "00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn"));
    onoffSelect->setNamedAddress(QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"));
    metFader->setNamedAddress(QStringLiteral("FEkMeterInputRaw"));
    fadFader->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
}

// Connections of the form. Made by member, not by signature: a strip window
// makes hundreds of them, and a signature is parsed and looked up each time.
void CLayerChannel::connectForm() {
    // Fader and value label are linked both ways: the fader writes its text to the label, and a
    // number typed into the label moves the fader through acceptNum.
    connect(fadFader, &CFader_zel7a::textualValueChange, labelSliderValue, &CLabelDisplay_zel7a::setText);
    connect(labelSliderValue, &CLabelDisplay_zel7a::valueChanged, fadFader, &CFader_zel7a::acceptNum);
    // The sends have no value label of their own and borrow the pan label: begin switches it over,
    // the text updates fill it, and end gives it back. Without the end link the label would stay
    // in its alternative display.
    connect(CompositeAux, &CCompositeAux_zel7a::alternativeDisplayBegin, lblPan,
            &CLabelDisplay_zel7a::altDisplayBegin);
    connect(CompositeAux, &CCompositeAux_zel7a::textualValueChange, lblPan, &CLabelDisplay_zel7a::setText);
    connect(CompositeAux, &CCompositeAux_zel7a::alternativeDisplayEnd, lblPan,
            &CLabelDisplay_zel7a::altDisplayEnd);
    // The gain label gets its text from two signals, the numeric one through slotHaGainDisplay and
    // the dial's own text further down.
    connect(dialHaGain, &QAbstractSlider::valueChanged, this, &CLayerChannel::slotHaGainDisplay);
    connect(lblHaGain, &CLabelDisplay_zel7a::valueChanged, dialHaGain, &CDial_zel7a::acceptNum);
    connect(dialPan, &CDial_zel7a::textualValueChange, lblPan, &CLabelDisplay_zel7a::setText);
    connect(dialHaGain, &C48VDial_zel7a::enabledUpdate, lblHaGain, &QWidget::setEnabled);
    connect(dialHaGain, &CDial_zel7a::textualValueChange, lblHaGain, &CLabelDisplay_zel7a::setText);
}

void CLayerChannel::finishConstruction(unsigned flags) {
    // Both pictures are loaded before anything can call changeEnabledStatus4gain, which picks
    // between them. The section starts with the enabled one, in step with m_gainLookEnabled, which
    // starts as true.
    m_gainEnabled = image("orv3_layr_bak_ch_hagain.png");
    m_gainDisabled = image("orv3_layr_bak_ch_hagain_disabled.png");
    NS_Utilities::setBackgroundPixmap(HA_Gain, m_gainEnabled);
    // kStripFlags is added to whatever the caller passes, so a caller can add flags but not leave
    // these out.
    NSStripForm::applyNoEraseFlags(this, flags | NSStripForm::kStripFlags);

    // The sections are listed in the order they stand on the strip. Those with a title pass true;
    // the channel number and the fader area pass false and no title.
    m_layerData.appendUILayer(Patch_Input, true, "Source");
    m_layerData.appendUILayer(switch_48v, true, "+48V");
    m_layerData.appendUILayer(HA_Gain, true, "HA Gain");
    m_layerData.appendUILayer(High_Pass_Filter, true, "HPF");
    m_layerData.appendUILayer(Phase, true, "Phase");
    m_layerData.appendUILayer(Insert, true, "Insert");
    m_layerData.appendUILayer(Direct_Out, true, "Direct Out");
    m_layerData.appendUILayer(Gate, true, "Gate");
    m_layerData.appendUILayer(Compressor, true, "Comp");
    m_layerData.appendUILayer(Equalizer, true, "EQ");
    m_layerData.appendUILayer(Delay, true, "Delay");
    m_layerData.appendUILayer(Channel_No, false, nullptr);
    // One widget entered six times, one entry per block of four sends, with titles in the order of
    // the blocks: 6 x 4 = 24.
    m_layerData.appendUILayer(CompositeAux, true, "MIX 1-4");
    m_layerData.appendUILayer(CompositeAux, true, "MIX 5-8");
    m_layerData.appendUILayer(CompositeAux, true, "MIX 9-12");
    m_layerData.appendUILayer(CompositeAux, true, "MIX 13-16");
    m_layerData.appendUILayer(CompositeAux, true, "MIX 17-20");
    m_layerData.appendUILayer(CompositeAux, true, "MIX 21-24");
    m_layerData.appendUILayer(Pan, true, "Pan/Balance");
    m_layerData.appendUILayer(Fader, false, nullptr);

    // Virtual, but called while the strip is under construction, so an override in a derived class
    // is not reached from here.
    setupNameEdit();
    // The popup makes its list at run time, so the list can be trimmed only once the popup reports
    // that it exists.
    connect(patchinput_popup, &CPopup_zel7a::dynamicListCreated, this,
            &CLayerChannel::handle_dynamicListCreated);
    // The second receiver of this signal: connectForm has linked it to the label, and this link
    // changes the section's picture.
    connect(dialHaGain, &C48VDial_zel7a::enabledUpdate, this, &CLayerChannel::changeEnabledStatus4gain);
    // The memory API binds with the controls' signals blocked: a dial that
    // loses its converter then would leave the section and label looking
    // usable. The filter sees every change of the dial's state.
    dialHaGain->installEventFilter(this);

    // A plain double-click on the channel number opens the selected-channel
    // window 1, one with Control alone its window 2.
    m_openWindow1 = new EditorOpener_zel7a(hotChannel, fadFader, selectedChannelAddOn(), 1, 0, 0);
    m_openWindow2 = new EditorOpener_zel7a(hotChannel, fadFader, selectedChannelAddOn(), 2,
                                           NS_Utilities::ControlButton, 0);

    // No control on the strip shows the pan mode, so a notifier follows its address and reports
    // changes, which decide the pan dial's picture.
    m_panMode = new CSimpleNotifier_zel7a(this, "panModeNotifier");
    m_panMode->setNamedAddress(QStringLiteral("FEkInputPan/kPanMode"));
    connect(m_panMode, &CSimpleNotifier_zel7a::valueChanged, this, &CLayerChannel::slotInputPanModeChanged);
}

bool CLayerChannel::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends EnabledChange as an event, which blocked signals do not hold back. It also comes
    // when a parent is enabled or disabled, and isEnabled takes the parents into account.
    if (watched == dialHaGain && event->type() == QEvent::EnabledChange) {
        const bool enabled = dialHaGain->isEnabled();
        // If the signal has already switched the picture, the recorded state matches and the
        // background is not set a second time.
        if (enabled != m_gainLookEnabled)
            changeEnabledStatus4gain(enabled);
        // Stands outside the test above because the label may have missed the signal even where
        // the picture is right. Setting a state the label already has does nothing.
        lblHaGain->setEnabled(enabled);
    }
    // The event is not swallowed: the dial still has to receive it to react to its own change of
    // state.
    return QWidget::eventFilter(watched, event);
}

// Writes the number as it comes, with no offset and no range check, and changes the label alone;
// no control is bound to another channel by it.
void CLayerChannel::setLayerNumber(int n) {
    hotChannel->setText(QString::number(n));
}

// The signal and the event filter both end here. The state is recorded first, so that the filter
// can tell whether the picture still has to change; the dial and the label are left to their own
// links.
void CLayerChannel::changeEnabledStatus4gain(bool enabled) {
    m_gainLookEnabled = enabled;
    NS_Utilities::setBackgroundPixmap(HA_Gain, enabled ? m_gainEnabled : m_gainDisabled);
    HA_Gain->update();
}

void CLayerChannel::handle_dynamicListCreated(CPopup_zel7a* popup) {
    // A null popup, or one other than the strip's patch popup, is left as it is.
    if (popup && popup == patchinput_popup)
        popup->removeMenuRange(kFirstCutSource, kLastCutSource);
}

void CLayerChannel::setupNameEdit() {
    // The name editor is given no address in languageChange; its link to the channel's short name
    // is made here, through an observer.
    TNameObserver_zel7a::CreateAndConnect(nameEdName, QStringLiteral("FEkNameInputChannel/kNameShort"),
                                          false);
}

void CLayerChannel::slotInputPanModeChanged(int mode) {
    // Any mode other than 3 gives the pan knob, which is also the picture buildForm starts with.
    // The dial's address and value are not touched.
    dialPan->setCombinedImage(image(mode == kPanModeBalance ? kBalanceKnob : kPanKnob));
}

void CLayerChannel::slotHaGainDisplay(int value) {
    // The dial's own memory API does the conversion. While the dial has none, the label keeps the
    // text it has.
    IMemAPI* api = dialHaGain->m_memAPI;
    if (!api)
        return;
    QString text;
    // The text starts out empty, so if the call writes nothing the label is cleared and does not
    // go on showing the previous gain.
    api->MAPI_valueText(0, kHaGainDisplay, &text, nullptr, value, false, 0, 0);
    lblHaGain->setText(text);
}

} // namespace mainlayer
