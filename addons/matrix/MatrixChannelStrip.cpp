/*
 * Builds one matrix output strip as a fixed column of controls and gives them the parameter
 * addresses through which they reach the memory API. The constructor runs the steps in a set
 * order: buildForm creates the widgets, languageChange fills in texts and addresses, the fader is
 * joined to its value display, and setUpStrip registers the sections as layers. The later steps
 * use the widget pointers without checking them, so buildForm has to come first. The addresses
 * name a parameter but no matrix number; which matrix the strip stands for is settled when the
 * window binds it.
 */
#include "addons/matrix/MatrixChannelStrip.h"

#include "addons/common/StripForm.h"
#include "addons/common/SelectedChannelOpeners.h"
#include "addons/common/StripParts.h"
#include "memapi/TNameObserver_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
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

namespace NSMatrix {

namespace {

using NSStripForm::image;

constexpr int kStripWidth = 39;
// The sections fill this height without a gap: 216 + 40 + 15 + 45 + 24 + 13 + 24 + 270 = 647.
// Changing the height of one means moving the top of each section below it and this total.
constexpr int kStripHeight = 647;
constexpr int kSectionWidth = 38;
// The strip channel number of the first matrix.
constexpr int kMatrixChannelBase = 88;
// The fader's limits as the form gives them: 0xdeadbeaf as a signed value
// and 0x7eadbeef, which the bound parameter's own range replaces.
constexpr int kFaderMinimum = int(0xdeadbeafu - 0x100000000ull);
// In decimal the limits are -559038801 and 2125315823, so the minimum stays below the maximum.
constexpr int kFaderMaximum = 0x7eadbeef;

// Looks the text up under the bare class name, without the namespace. Qt returns the text itself
// when the catalogue has no entry. Parameter addresses pass through here too, so a catalogue entry
// for one of them would change what its control is bound to.
QString translated(const char* text) {
    return QCoreApplication::translate("MatrixChannelStrip", text);
}

// Makes a send block with the settings shared by the mix sends and the stereo sends; the two
// differ in number of sends, picture, top edge and height. The parent owns the block, as usual in
// Qt.
CCompositeAux_zel7a* sendBlock(QWidget* parent, const char* name, int sends, const char* pixmap, int y,
                               int height) {
    auto* block = new CCompositeAux_zel7a(parent, name);
    block->setMouseTracking(false);
    block->setThumbImage(image("orv3_mtxl_layr_lmt_send_on_post_single.png"));
    block->setOffPreFader(image("orv3_mtxl_layr_lmt_send_off_pre_single.png"));
    block->setOnPreFader(image("orv3_mtxl_layr_lmt_send_on_pre_single.png"));
    block->setOffPostFader(image("orv3_mtxl_layr_lmt_send_off_post_single.png"));
    block->setThumbNailPostImage(image("orv3_mtxl_layr_lmt_send_nail_post.png"));
    block->setThumbNailPreImage(image("orv3_mtxl_layr_lmt_send_nail_pre.png"));
    block->setTableId(3);
    block->setNumChildren(sends);
    block->setMargin(9);
    block->setHeaderHeight(10);
    block->setPixmap(image(pixmap));
    block->setAddrMode(CCompositeAux_zel7a::eMatrix);
    block->setGeometry(0, y, kSectionWidth, height);
    return block;
}

} // namespace

MatrixChannelStrip::MatrixChannelStrip(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CLayerStrip(parent, flags) {
    // A null name falls back to the class name, so that the strip is not left without an object
    // name.
    setObjectName(QLatin1String(name ? name : "MatrixChannelStrip"));
    setEnabled(true);
    buildForm();
    // Called during construction, so a version in a derived class would not run here.
    languageChange();
    // The strip widget is as large as its strip: a larger one would have its
    // layout centre the strip in it, away from the window's edge.
    resize(kStripWidth, kStripHeight);
    // The display has no address of its own: it gets its text from the fader, and a level typed
    // into it goes back through acceptNum. The fader is thus its one link to memory.
    connect(fader, &CFader_zel7a::textualValueChange, faderDisplay, &CLabelDisplay_zel7a::setText);
    connect(faderDisplay, &CLabelDisplay_zel7a::valueChanged, fader, &CFader_zel7a::acceptNum);
    // Comes last because it registers the finished sections and attaches openers to the number
    // label and the fader.
    setUpStrip();
}

MatrixChannelStrip::~MatrixChannelStrip() = default;

// chosen: positions inside the sections, fitted to the section heights
// (sends 216, stereo sends 40, number 15, EQ 45, compressor 24, insert 13,
// delay 24, fader 270) and to the images of the add-on's manifest.
void MatrixChannelStrip::buildForm() {
    MatrixChannelStripLayout = new QGridLayout(this);
    MatrixChannelStripLayout->setObjectName(QStringLiteral("MatrixChannelStripLayout"));
    MatrixChannelStripLayout->setContentsMargins(0, 0, 0, 0);
    MatrixChannelStripLayout->setSpacing(0);

    wholeStrip = NSStripForm::makeSection(this, "wholeStrip", 0, kStripWidth, kStripHeight, false,
                                          "orv3_mtxl_layr_bgnd_strip.png");
    wholeStrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    wholeStrip->setMinimumSize(kStripWidth, kStripHeight);
    wholeStrip->setMaximumSize(kStripWidth, kStripHeight);
    // The layout holds this one frame. The sections inside it have fixed positions, so the layout
    // does not move them.
    MatrixChannelStripLayout->addWidget(wholeStrip, 0, 0);

    // The 24 sends are shown as six groups of four, matching the six header and layer entries in
    // languageChange and the six MIX layers in setUpStrip.
    CompositeAux = sendBlock(wholeStrip, "CompositeAux", 24, "orv3_mtxl_mstr_bak_matrix_mix_all.png", 0, 216);
    CompositeAux->setEnabled(true);
    Stereo = sendBlock(wholeStrip, "Stereo", 4, "orv3_mtxl_mstr_bak_matrix_stereo.png", 216, 40);
    NS_Utilities::setBackgroundPixmap(Stereo, QPixmap());

    chIndex_Display = new CHotspotLabel_zel7a(wholeStrip, "chIndex_Display");
    // The hotspot label does not take the name given to its constructor, so it is set again here,
    // as it is for the fader below.
    chIndex_Display->setObjectName(QStringLiteral("chIndex_Display"));
    chIndex_Display->setGeometry(0, 256, kSectionWidth, 15);
    NSStripForm::setColours(chIndex_Display, Qt::white, Qt::black);
    NSStripParts::setStripFont(chIndex_Display);
    NS_Utilities::setBackgroundPixmap(chIndex_Display, image("orv3_mtxl_mstr_bak_matrix_number.png"));
    chIndex_Display->setProperty("combinedImage", image("orv3_mtxl_mstr_bak_matrix_number.png"));
    chIndex_Display->setAlignment(Qt::AlignCenter);
    // Given in the label's own coordinates, hence 0, 0 although the label sits at y 256. It covers
    // the whole 38 x 15 label.
    chIndex_Display->setHotSpot(QRect(0, 0, kSectionWidth, 15));

    EQ = NSStripForm::makeSection(wholeStrip, "EQ", 271, kSectionWidth, 45, false,
                                  "orv3_mtxl_mstr_bak_matrix_eq.png");
    eqButton = NSStripForm::makeKey<COnOffButton_zel7a>(EQ, "eqButton", QRect(4, 2, 30, 11),
                                                        "orv3_mtxl_mstr_nsw_eq.png");
    eqCurve = new CEqCurve_zel7a(EQ, "eqCurve");
    NS_Utilities::setBackgroundPixmap(eqCurve, image("orv3_mtxl_mstr_bak_matrix_eq.png"));
    eqCurve->setMouseTracking(true);
    eqCurve->setPixmap(image("orv3_mtxl_mstr_bak_mix_eq_gr.png"));
    eqCurve->setGeometry(2, 15, 34, 28);

    Comp = NSStripForm::makeSection(wholeStrip, "Comp", 316, kSectionWidth, 24, false,
                                    "orv3_mtxl_mstr_bak_matrix_comp.png");
    compButton = NSStripForm::makeKey<COnOffButton_zel7a>(Comp, "compButton", QRect(4, 1, 30, 11),
                                                          "orv3_mtxl_mstr_nsw_comp.png");
    compGRMeter = new CThresholdMeter_zel7a(Comp, "compGRMeter");
    compGRMeter->setnSubImages(7);
    compGRMeter->setCombinedImage(image("orv3_mtxl_mstr_lmt_comp.png"));
    compGRMeter->setMeterThresholdTableId(6);
    compGRMeter->setGeometry(4, 14, 30, 8);

    Insert = NSStripForm::makeSection(wholeStrip, "Insert", 340, kSectionWidth, 13, false,
                                      "orv3_mtxl_mstr_bak_matrix_insert.png");
    insertButton = NSStripForm::makeKey<COnOffButton_zel7a>(Insert, "insertButton", QRect(4, 1, 30, 11),
                                                            "orv3_mtxl_mstr_nsw_insert.png");

    Delay = NSStripForm::makeSection(wholeStrip, "Delay", 353, kSectionWidth, 24, false,
                                     "orv3_mtxl_mstr_bak_matrix_delay.png");
    delayButton = NSStripForm::makeKey<COnOffButton_zel7a>(Delay, "delayButton", QRect(4, 1, 30, 11),
                                                           "orv3_mtxl_mstr_nsw_delay.png");
    cTextSlider = new CTextSlider_zel7a(Delay, "cTextSlider");
    cTextSlider->setGeometry(1, 12, 36, 11);
    NSStripForm::setLabelColours(cTextSlider);
    NSStripParts::setStripFont(cTextSlider);
    cTextSlider->setFocusPolicy(Qt::ClickFocus);
    cTextSlider->setRangeDiv(100);
    // No value table is used for the delay time. The divisor of 100 goes with the two decimals of
    // the formats set in languageChange.
    cTextSlider->setTableId(-1);
    cTextSlider->setUseTableId(false);
    cTextSlider->setEditable(true);

    MatrixFader = NSStripForm::makeSection(wholeStrip, "MatrixFader", 377, kSectionWidth, 270, false,
                                           "orv3_mtxl_mstr_bak_matrix_rest.png");
    onButton = NSStripForm::makeKey<COnOffButton_zel7a>(MatrixFader, "onButton", QRect(4, 3, 30, 12),
                                                        "orv3_mtxl_mstr_nsw_on.png");
    // This is the one key on the strip whose trigger is set here; the others keep the control's
    // default.
    onButton->setOnStateTrigger(COnOffButton_zel7a::buttonPush);
    cueButton = NSStripForm::makeKey<COnOffButton_zel7a>(MatrixFader, "cueButton", QRect(4, 17, 30, 12),
                                                         "orv3_mtxl_mstr_nsw_cue.png");
    selectButton = NSStripForm::makeKey<CSelectButton_zel7a>(
        MatrixFader, "selectButton", QRect(4, 31, 30, 12), "orv3_mtxl_mstr_nsw_select.png");
    // Matrices are counted from 0 but strip channels are not: with a base of 88, matrix 0 is
    // channel 88 and matrix 7 is channel 95. setUpStrip gives the openers the same base, and the
    // two must agree or select and the openers would mean different channels.
    selectButton->setProperty("selBaseOffset", kMatrixChannelBase);
    nameEdName = new CNameEditor_zel7a(MatrixFader, "nameEdName");
    nameEdName->setGeometry(2, 45, 34, 12);
    NSStripParts::setNameColours(nameEdName);
    NSStripParts::setStripFont(nameEdName);
    nameEdName->setFocusPolicy(Qt::StrongFocus);
    nameEdName->setAcceptDrops(false);
    // Four characters suit the short name that setupNameEdit connects to this editor.
    nameEdName->setMaxLength(4);
    nameEdName->setFrame(false);
    nameEdName->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    nameEdName->setDragEnabled(false);
    cStateDisplayMulti1 = new CStateDisplayMulti_zel7a(MatrixFader, "cStateDisplayMulti1");
    cStateDisplayMulti1->setProperty("pixImgOnList", image("orv3_mtxl_mstr_txt_groupsafe_on.png"));
    cStateDisplayMulti1->setProperty("pixImgOffList", image("orv3_mtxl_mstr_txt_groupsafe_off.png"));
    cStateDisplayMulti1->setProperty("iTtlNumber", 13);
    cStateDisplayMulti1->move(2, 60);
    matrixMeter = new CMeter_zel7a(MatrixFader, "matrixMeter");
    matrixMeter->setMeterImage(image("orv3_mtxl_mstr_lmt_fader.png"));
    matrixMeter->setMeterSelector(CMeter_zel7a::eMtr_Layer);
    NSStripParts::setMeterColours(matrixMeter);
    // Stands directly to the right of the fader, which covers columns 10 to 31; the meter takes 33
    // to 35 of the section's 38.
    matrixMeter->setGeometry(33, 64, 3, 160);
    fader = new CFader_zel7a(MatrixFader, "fader");
    fader->setObjectName(QStringLiteral("fader"));
    NSStripParts::setStripFont(fader);
    fader->setFocusPolicy(Qt::ClickFocus);
    fader->setMinValue(kFaderMinimum);
    fader->setMaxValue(kFaderMaximum);
    // Set after both limits, so that the starting value already lies within the range.
    fader->setValue(kFaderMinimum);
    fader->setThumbImage(image("orv3_mtxl_mstr_fdr_level.png"));
    fader->setFlipValues(true);
    fader->setTableId(3);
    fader->setNumDefaultKind(2);
    // The fader ends at y 250 and the value display runs from 254 to 266, inside the section's
    // 270. A longer fader would run into the display.
    fader->setGeometry(10, 60, 22, 190);
    faderDisplay = new CLabelDisplay_zel7a(MatrixFader, "faderDisplay");
    faderDisplay->setGeometry(1, 254, 36, 12);
    NSStripForm::setLabelColours(faderDisplay);
    NSStripParts::setStripFont(faderDisplay);
    faderDisplay->setAlignment(Qt::AlignCenter);
    // Needed for the way back from display to fader that the constructor connects.
    faderDisplay->setEditable(true);
}

// Sets texts and addresses on widgets that buildForm has already made. It also blanks the number
// label and the fader display, so setLayerNumber must come after it for the strip to show its
// number.
void MatrixChannelStrip::languageChange() {
    setWindowTitle(translated("Form1"));
    // The select key is of another class, so its pointer is cast to give the braced list a single
    // element type. The texts are emptied because the key images carry the faces.
    for (COnOffButton_zel7a* b : {eqButton, compButton, insertButton, delayButton, onButton, cueButton,
                                  static_cast<COnOffButton_zel7a*>(selectButton)})
        b->setText(QString());
    // Both lists have one entry for each group of four mix sends, six in all; the stereo block has
    // a single group and so a single entry.
    CompositeAux->setHeaderList(translated("1;3;3;3;3;3"));
    CompositeAux->setLayerList(translated("33;35;35;35;35;33"));
    CompositeAux->setNamedAddress(translated("%1kMixToMatrixLevel/@kToMatrix1Level"));
    Stereo->setHeaderList(translated("1"));
    Stereo->setLayerList(translated("33"));
    Stereo->setNamedAddress(translated("%1kStereoToMatrixLevel/#kToMatrix1Level"));
    chIndex_Display->setText(QString());
    eqButton->setNamedAddress(translated("FEkMatrixEQ/kEQOn"));
    eqCurve->setNamedAddress(translated("FEkMatrixEQ"));
    compButton->setNamedAddress(translated("FEkMatrixComp/kCompOn"));
    // The meter takes three addresses: the compressor's on state, its threshold and the gain
    // reduction reading. The first is the same as the key's, so meter and key follow one
    // parameter.
    compGRMeter->setStateNamedAddress(translated("FEkMatrixComp/kCompOn"));
    compGRMeter->setThresholdNamedAddress(translated("FEkMatrixComp/kCompThreshold"));
    compGRMeter->setNamedAddress(translated("FEkMeterMatrixRaw/kMeterOutCompGR"));
    insertButton->setNamedAddress(translated("FEkMatrixInsert/kInsertOn"));
    delayButton->setNamedAddress(translated("FEkMatrixDelay/kDelayOn"));
    cTextSlider->setFormatLabel(translated("%0.02f"));
    cTextSlider->setEditFormat(translated("%0.02f"));
    cTextSlider->setNamedAddress(translated("FEkMatrixDelay/kDelayTime"));
    onButton->setNamedAddress(translated("FEkMatrixOn/kChannelOn"));
    cueButton->setNamedAddress(translated("FEkSetupCueMatrix/kCueOn"));
    cStateDisplayMulti1->setProperty("strItemGroups", translated("2;10"));
    cStateDisplayMulti1->setProperty("strItemStarts", translated("26;107"));
    cStateDisplayMulti1->setNamedAddress(translated("FEkMatrixDCA/kDCAAssign"));
    // The two literals join into one string of three entries parted by semicolons. The break falls
    // inside the second address, so nothing may be added at the seam.
    cStateDisplayMulti1->setXtraInfo(translated("00kMatrixGroup/kMuteAssign;0100kSetupRecallSafeMatrix/"
                                                "kRecallSafeOn;0100kMuteSafeMatrix/kMuteSafeOn"));
    selectButton->setNamedAddress(translated("FEkBackupKeySelect/kKeySelectSelCh"));
    matrixMeter->setNamedAddress(translated("FEkMeterMatrixRaw/kMeterOutPostOn"));
    fader->setNamedAddress(translated("FEkMatrixFader/kFader"));
    faderDisplay->setText(QString());
    faderDisplay->setEditFormat(translated("%.2f"));
}

// Registers the sections from top to bottom and then finishes the name editor and the number
// label. The order of the appendUILayer calls is the order of the entries, so one inserted in the
// middle shifts those after it.
void MatrixChannelStrip::setUpStrip() {
    // Tells Qt that the contents stay put at the top left, so that a resize repaints just the
    // newly exposed part.
    setAttribute(Qt::WA_StaticContents);
    static const char* const mixLayers[] = {"MIX 1-4",   "MIX 5-8",   "MIX 9-12",
                                            "MIX 13-16", "MIX 17-20", "MIX 21-24"};
    // One widget is entered six times, each time under another name, so that every group of four
    // mix sends is a layer of its own. The names are string literals and stay valid as long as the
    // program runs, whether the list copies them or not.
    for (const char* layer : mixLayers)
        m_layerData.appendUILayer(CompositeAux, true, layer);
    m_layerData.appendUILayer(Stereo, true, "Stereo");
    // Like the fader section below, the number label is entered with false and no name, unlike the
    // named sections around it.
    m_layerData.appendUILayer(chIndex_Display, false, nullptr);
    m_layerData.appendUILayer(EQ, true, "EQ");
    m_layerData.appendUILayer(Comp, true, "Comp");
    m_layerData.appendUILayer(Insert, true, "Insert");
    m_layerData.appendUILayer(Delay, true, "Delay");
    m_layerData.appendUILayer(MatrixFader, false, nullptr);
    setupNameEdit();
    // Starts from the font buildForm gave the label, so that just the size changes.
    QFont font = chIndex_Display->font();
    font.setPointSize(8);
    chIndex_Display->setFont(font);
    NSStripOpeners::attachSelectedChannelOpeners(chIndex_Display, fader, kMatrixChannelBase);
}

void MatrixChannelStrip::setupNameEdit() {
    // The name goes through an observer instead of setNamedAddress, which is why languageChange
    // has no address for nameEdName.
    TNameObserver_zel7a::CreateAndConnect(nameEdName, QStringLiteral("FEkNameMatrixModule/kNameShort"),
                                          false);
}

// Shows n as it is given, with no offset: 1 gives MTRX1. The caller therefore passes numbers from
// 1, although the matrices are bound from 0.
void MatrixChannelStrip::setLayerNumber(int n) {
    chIndex_Display->setText(QStringLiteral("MTRX") + QString::number(n));
}

} // namespace NSMatrix
