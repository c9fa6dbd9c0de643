/*
 * Builds a fixed-size window of cue and solo controls and binds them to console parameters by
 * address strings. The constructor makes the widgets, languageChange gives the bound ones their
 * addresses, and postInitialize, run once a memory API is at hand, raises the right function page
 * and starts two notifiers. From then on, cue point changes move the two meters to other addresses
 * and pair mode changes renumber the input switches. The set-all and clear-all buttons bypass the
 * switches and write the parameters straight through the memory API.
 */
#include "addons/cuesolo/CueSolo.h"

#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QCoreApplication>

#include <QFrame>
#include <QRegularExpression>
#include <QStackedWidget>

namespace {

constexpr QSize kCueSoloSize(671, 461);
const QColor kLabelText(165, 207, 211);
const QColor kLabelBack(20, 30, 49);

// chosen: the pixel layout; faces 45x14, number faces 28x14.
constexpr QSize kFace(45, 14);
constexpr QSize kNumberFace(28, 14);
// The steps leave a gap of 2 pixels between neighbouring number faces: 16 against a height of 14,
// and 30 against a width of 28. Named faces are 45 wide and would overlap at kColumn, so they
// stand in single columns.
constexpr int kRow = 16;
constexpr int kInputLeft = 336;
constexpr int kOutputLeft = 528;
constexpr int kColumn = 30;
constexpr int kSafeTop = 40;

// An address opens with a two-digit channel code, here 00 for the left meter and 01 for the right,
// followed by module and parameter. cuePointChanged swaps between the two pairs.
const char kPreDelayL[] = "00kMeterCueRaw/kMeterCuePreDelay";
const char kPreDelayR[] = "01kMeterCueRaw/kMeterCuePreDelay";
const char kPostDelayL[] = "00kMeterCueRaw/kMeterCuePostDelay";
const char kPostDelayR[] = "01kMeterCueRaw/kMeterCuePostDelay";

// Number faces are narrower than the named ones.
bool isNumberFace(const QString& image) {
    // Digits must follow the prefix directly: kelv_cue_nsw_12.png matches, while
    // kelv_cue_nsw_stin1.png does not and gets the wide face. The expression is static, so it is
    // built once.
    static const QRegularExpression number(QStringLiteral("^kelv_cue_nsw_\\d+\\.png$"));
    return number.match(image).hasMatch();
}

// The picture's file name also decides the button's size, so renaming a picture can change the
// layout. A clip of 0 means that no clip value is set, which is why switches sharing a parameter
// are numbered from 1. With push the button cannot stay down; it merely reports clicks.
COnOffButton_zel7a* makeSwitch(QWidget* parent, const char* name, const QString& image, const QPoint& at,
                               int clip = 0, bool push = false) {
    auto* button = new COnOffButton_zel7a(parent, name);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::ClickFocus);
    button->setCheckable(!push);
    button->setnSubImages(3);
    button->setCombinedImage(NS_Utilities::loadPixmap(image));
    button->setGeometry(QRect(at, isNumberFace(image) ? kNumberFace : kFace));
    button->setUndoEnable(false);
    if (clip)
        button->setBoolClipValue(clip);
    return button;
}

// Counted from 0, picture 61 is the last of the 62, and it is kept for the disabled state. The
// range starts at 0 for all dials; maxValue and the table differ from dial to dial.
CDial_zel7a* makeKnob(QWidget* parent, const char* name, const QPoint& at, int maxValue, int table) {
    auto* dial = new CDial_zel7a(parent, name);
    dial->setObjectName(QLatin1String(name));
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(62);
    dial->setdisabledImageIndex(61);
    dial->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kelv_cue_knb_120right.png")));
    dial->setRange(0, maxValue);
    dial->setTableId(table);
    dial->setUndoEnable(false);
    dial->setGeometry(QRect(at, QSize(33, 31)));
    return dial;
}

// The label starts empty and editable; pair() later links it to the control whose value it shows.
// Auto-fill is needed for the dark Window colour to be painted behind the text.
CLabelDisplay_zel7a* makeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new CLabelDisplay_zel7a(parent, name);
    label->setObjectName(QLatin1String(name));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelText);
    palette.setColor(QPalette::Window, kLabelBack);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFont(QFont(QStringLiteral("Kestrine Dot Font 1"), 8));
    label->setEditable(true);
    label->setText(QString());
    label->setGeometry(geometry);
    return label;
}

CMeter_zel7a* makeMeter(QWidget* parent, const char* name, const QPoint& at) {
    auto* meter = new CMeter_zel7a(parent, name);
    meter->setObjectName(QLatin1String(name));
    meter->setMeterImage(NS_Utilities::loadPixmap(QStringLiteral("kelv_cue_meter.png")));
    meter->setMeterBgndImage(NS_Utilities::loadPixmap(QStringLiteral("kelv_cue_meter_bak.png")));
    meter->setMeterSelector(CMeter_zel7a::eMtr_CueSolo);
    meter->setPeakHoldEnabled(true);
    meter->setUndoEnable(false);
    meter->setGeometry(QRect(at, QSize(8, 120)));
    return meter;
}

// Links both ways: the control's text goes to the label, and a value entered in the label goes
// back to the control through acceptNum. It is a template because the signal and slot are looked
// up on the concrete class, a dial or a fader here.
template <class Control> void pair(Control* control, CLabelDisplay_zel7a* label) {
    QObject::connect(control, &Control::textualValueChange, label, &CLabelDisplay_zel7a::setText);
    QObject::connect(label, &CLabelDisplay_zel7a::valueChanged, control, &Control::acceptNum);
}

// The address interface is a separate base class from QObject, hence the cast across the
// hierarchy. A widget without that interface, or a null pointer, is passed over silently.
void setAddress(QObject* widget, const QString& address) {
    if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(widget))
        proxy->setNamedAddress(address);
}

// Writes the channel as at least two upper-case hexadecimal digits: 10 gives "0A" and 47 gives
// "2F". Decimal digits would name the wrong channel from 10 upwards.
QString channelCode(int channel) {
    return QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The order matters at the end: languageChange walks through the member pointers, so all the
// widgets must exist before it runs. Nothing here needs the memory API; that part waits for
// postInitialize.
CueSolo::CueSolo(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(QLatin1String(name ? name : "CueSolo"));
    setMinimumSize(kCueSoloSize);
    setMaximumSize(kCueSoloSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(34, 34, 34));
    setPalette(palette);
    NS_Utilities::setBackgroundPixmap(this,
                                      NS_Utilities::loadPixmap(QStringLiteral("kelv_cue_solo_bak.png")));

    soloOnOff = makeSwitch(this, "soloOnOff", QStringLiteral("kelv_cue_nsw_on_l.png"), {20, 30});
    cueMode = makeSwitch(this, "cueMode", QStringLiteral("kelv_cue_nsw_lastcue.png"), {80, 30});

    cueTrimInput = makeKnob(this, "cueTrimInput", {20, 80}, 30, -11);
    cueTrimInputDisplay = makeLabel(this, "cueTrimInputDisplay", {14, 114, 45, 14});
    // The three location switches share one address and are told apart by their clip values 1, 2
    // and 3. The DCA and output location switches work the same way with 1 and 2.
    cueLocInputPFL = makeSwitch(this, "cueLocInputPFL", QStringLiteral("kelv_cue_nsw_pfl.png"), {20, 134}, 1);
    cueLocInputAFL =
        makeSwitch(this, "cueLocInputAFL", QStringLiteral("kelv_cue_nsw_afl.png"), {20, 134 + kRow}, 2);
    cueLocInputPostPan = makeSwitch(this, "cueLocInputPostPan", QStringLiteral("kelv_cue_nsw_post_pan.png"),
                                    {20, 134 + 2 * kRow}, 3);

    cueTrimDCA = makeKnob(this, "cueTrimDCA", {120, 80}, 30, -11);
    cueTrimDCADisplay = makeLabel(this, "cueTrimDCADisplay", {114, 114, 45, 14});
    cueDCAUnity = makeSwitch(this, "cueDCAUnity", QStringLiteral("kelv_cue_nsw_on.png"), {120, 134});
    cueLocDCAPrePan =
        makeSwitch(this, "cueLocDCAPrePan", QStringLiteral("kelv_cue_nsw_pre_pan.png"), {120, 134 + kRow}, 1);
    cueLocDCAPostPan = makeSwitch(this, "cueLocDCAPostPan", QStringLiteral("kelv_cue_nsw_post_pan.png"),
                                  {120, 134 + 2 * kRow}, 2);

    cueTrimOutput = makeKnob(this, "cueTrimOutput", {220, 80}, 30, -11);
    cueTrimOutputDisplay = makeLabel(this, "cueTrimOutputDisplay", {214, 114, 45, 14});
    cueLocOutputPFL =
        makeSwitch(this, "cueLocOutputPFL", QStringLiteral("kelv_cue_nsw_pfl.png"), {220, 134}, 1);
    cueLocOutputPostOn = makeSwitch(this, "cueLocOutputPostOn", QStringLiteral("kelv_cue_nsw_post_on.png"),
                                    {220, 134 + kRow}, 2);

    cueFunctionWStack = new QStackedWidget(this);
    cueFunctionWStack->setObjectName(QStringLiteral("cueFunctionWStack"));
    cueFunctionWStack->setGeometry(20, 210, 150, 60);
    // Returns the page and hands its frame out through the last argument. The switches are placed
    // on the frame, so their coordinates count from the frame's corner and not from the window's.
    const auto makePage = [this](const char* pageName, const char* frameName, const char* background,
                                 QFrame** frame) {
        auto* page = new QWidget(cueFunctionWStack);
        page->setObjectName(QLatin1String(pageName));
        *frame = new QFrame(page);
        (*frame)->setObjectName(QLatin1String(frameName));
        (*frame)->setFrameShape(QFrame::NoFrame);
        (*frame)->setFrameShadow(QFrame::Plain);
        (*frame)->setGeometry(0, 0, 150, 60);
        NS_Utilities::setBackgroundPixmap(*frame, NS_Utilities::loadPixmap(QLatin1String(background)));
        cueFunctionWStack->addWidget(page);
        return page;
    };
    cueFunctionORV32 = makePage("cueFunctionORV32", "cueFunctionORV32Frame",
                                "kelv_cue_solo_bak_cuefunc_orv32.png", &cueFunctionORV32Frame);
    mixCueLinkOnOff = makeSwitch(cueFunctionORV32Frame, "mixCueLinkOnOff",
                                 QStringLiteral("kelv_cue_nsw_on_l.png"), {95, 6});
    cueSelLinkOnOff = makeSwitch(cueFunctionORV32Frame, "cueSelLinkOnOff",
                                 QStringLiteral("kelv_cue_nsw_on_l.png"), {95, 6 + kRow});
    federCueReleaseOnOff = makeSwitch(cueFunctionORV32Frame, "federCueReleaseOnOff",
                                      QStringLiteral("kelv_cue_nsw_on_l.png"), {95, 6 + 2 * kRow});
    // This page repeats two switches of the other page under their own object names. Both copies
    // get the same addresses in languageChange, so a change of address has to be made for both.
    cueFunctionZEL7A = makePage("cueFunctionZEL7A", "cueFunctionZEL7AFrame",
                                "kelv_cue_solo_bak_cuefunc_zel7a.png", &cueFunctionZEL7AFrame);
    cueSelLinkOnOffZEL7A = makeSwitch(cueFunctionZEL7AFrame, "cueSelLinkOnOffZEL7A",
                                      QStringLiteral("kelv_cue_nsw_on_l.png"), {95, 12});
    federCueReleaseOnOffcueSelLinkOnOffZEL7A =
        makeSwitch(cueFunctionZEL7AFrame, "federCueReleaseOnOffcueSelLinkOnOffZEL7A",
                   QStringLiteral("kelv_cue_nsw_on_l.png"), {95, 12 + kRow});

    levelMeterL = makeMeter(this, "levelMeterL", {200, 210});
    levelMeterR = makeMeter(this, "levelMeterR", {212, 210});
    // The clip values 1 and 2 are not the numbers that cuePointChanged tests: for the same
    // parameter it receives 0 for pre-delay and 1 for post-delay.
    cuePointPreDelay =
        makeSwitch(this, "cuePointPreDelay", QStringLiteral("kelv_cue_nsw_pre_del.png"), {230, 290}, 1);
    cuePointPostDelay = makeSwitch(this, "cuePointPostDelay", QStringLiteral("kelv_cue_nsw_post_del.png"),
                                   {230, 290 + kRow}, 2);

    cueDelayOn = makeSwitch(this, "cueDelayOn", QStringLiteral("kelv_cue_nsw_on_l.png"), {20, 300});
    cueDelayBypass =
        makeSwitch(this, "cueDelayBypass", QStringLiteral("kelv_cue_nsw_auto_byp.png"), {20, 300 + kRow});
    cueDelayTime = makeKnob(this, "cueDelayTime", {80, 290}, 100000, -6);
    cueDelayTimeDisplay = makeLabel(this, "cueDelayTimeDisplay", {74, 324, 55, 14});

    cueOut = makeSwitch(this, "cueOut", QStringLiteral("kelv_cue_nsw_cue_out.png"), {20, 370});
    cueLevelFader = new CFader_zel7a(this, "cueLevelFader");
    cueLevelFader->setObjectName(QStringLiteral("cueLevelFader"));
    cueLevelFader->setThumbImage(NS_Utilities::loadPixmap(QStringLiteral("kelv_cue_fdr_level.png")));
    cueLevelFader->setFlipValues(true);
    cueLevelFader->setTableId(3);
    cueLevelFader->setNumDefaultKind(2);
    cueLevelFader->setFocusPolicy(Qt::ClickFocus);
    cueLevelFader->setUndoEnable(false);
    cueLevelFader->setGeometry(80, 350, 24, 100);
    cueLevelDisplay = makeLabel(this, "cueLevelDisplay", {114, 420, 55, 14});

    // Inputs: two blocks of two columns (even channels left), then ST IN and
    // FX RTN in a fifth column.
    for (int channel = 0; channel < 48; ++channel) {
        // For example channel 27 falls in block 1, row (27 % 24) / 2 = 1, column 2 + 1 = 3, so its
        // switch stands at x = 336 + 90 + 8 = 434 and y = 40 + 16 = 56. It shows number 28, since
        // names and pictures count from 1.
        const int block = channel / 24;
        const int row = (channel % 24) / 2;
        const int column = block * 2 + channel % 2;
        const QByteArray name = "setupSoloSafeInput" + QByteArray::number(channel + 1);
        setupSoloSafeInput[channel] =
            makeSwitch(this, name.constData(), QStringLiteral("kelv_cue_nsw_%1.png").arg(channel + 1),
                       {kInputLeft + column * kColumn + block * 8, kSafeTop + row * kRow});
    }
    for (int i = 0; i < 4; ++i) {
        const QByteArray stIn = "setupSoloSafeStIn" + QByteArray::number(i + 1);
        const QByteArray fxRtn = "setupSoloSafeFxRtn" + QByteArray::number(i + 1);
        // The fifth column starts at 336 + 120 + 16 = 472. ST IN takes rows 0 to 3 and FX RTN rows
        // 4 to 7, so the two groups stand one below the other.
        setupSoloSafeStIn[i] =
            makeSwitch(this, stIn.constData(), QStringLiteral("kelv_cue_nsw_stin%1.png").arg(i + 1),
                       {kInputLeft + 4 * kColumn + 16, kSafeTop + i * kRow});
        setupSoloSafeFxRtn[i] =
            makeSwitch(this, fxRtn.constData(), QStringLiteral("kelv_cue_nsw_fxrtn%1.png").arg(i + 1),
                       {kInputLeft + 4 * kColumn + 16, kSafeTop + (i + 4) * kRow});
    }
    // The set-all and clear-all buttons are push buttons without a clip value, and languageChange
    // gives them no address; they act through their clicked signals alone.
    inputSoloSafeSetAll = makeSwitch(this, "inputSoloSafeSetAll", QStringLiteral("kelv_cue_nsw_setall.png"),
                                     {kInputLeft, 250}, 0, true);
    inputSoloSafeClearAll =
        makeSwitch(this, "inputSoloSafeClearAll", QStringLiteral("kelv_cue_nsw_clear_all.png"),
                   {kInputLeft + 56, 250}, 0, true);

    // Outputs: mix in two columns (odd numbers left), matrix in two columns
    // of four, the stereo switches below the matrix ones.
    for (int i = 0; i < 24; ++i) {
        const QByteArray name = "setupSoloSafeMix" + QByteArray::number(i + 1);
        // Index 0 stands top left and index 1 beside it; index 23 ends in row 11 of the right
        // column, at x = 558 and y = 216, clear of the buttons at 250.
        setupSoloSafeMix[i] =
            makeSwitch(this, name.constData(), QStringLiteral("kelv_cue_nsw_%1.png").arg(i + 1),
                       {kOutputLeft + (i % 2) * kColumn, kSafeTop + (i / 2) * kRow});
    }
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "setupSoloSafeMatrix" + QByteArray::number(i + 1);
        setupSoloSafeMatrix[i] =
            makeSwitch(this, name.constData(), QStringLiteral("kelv_cue_nsw_%1.png").arg(i + 1),
                       {kOutputLeft + 70 + (i % 2) * kColumn, kSafeTop + (i / 2) * kRow});
    }
    // The matrix switches fill rows 0 to 3. Starting at row 5 leaves row 4 empty as a gap.
    setupSoloSafeStereoAL =
        makeSwitch(this, "setupSoloSafeStereoAL", QStringLiteral("kelv_cue_nsw_stereo_a.png"),
                   {kOutputLeft + 70, kSafeTop + 5 * kRow});
    setupSoloSafeStereoBL =
        makeSwitch(this, "setupSoloSafeStereoBL", QStringLiteral("kelv_cue_nsw_stereo_b.png"),
                   {kOutputLeft + 70, kSafeTop + 6 * kRow});
    outputSoloSafeSetAll = makeSwitch(this, "outputSoloSafeSetAll", QStringLiteral("kelv_cue_nsw_setall.png"),
                                      {kOutputLeft, 250}, 0, true);
    outputSoloSafeClearAll =
        makeSwitch(this, "outputSoloSafeClearAll", QStringLiteral("kelv_cue_nsw_clear_all.png"),
                   {kOutputLeft + 56, 250}, 0, true);

    languageChange();
    // The maximum size set above still limits this, so the window stays at 671x461 even when the
    // hint is larger.
    resize(kCueSoloSize.expandedTo(minimumSizeHint()));

    // Linked after languageChange has emptied the labels, so that first clearing cannot reach a
    // control through a label's valueChanged.
    pair(cueTrimInput, cueTrimInputDisplay);
    pair(cueTrimDCA, cueTrimDCADisplay);
    pair(cueTrimOutput, cueTrimOutputDisplay);
    pair(cueDelayTime, cueDelayTimeDisplay);
    pair(cueLevelFader, cueLevelDisplay);
    connect(inputSoloSafeSetAll, &QAbstractButton::clicked, this, &CueSolo::setAllInputSoloSafe);
    connect(inputSoloSafeClearAll, &QAbstractButton::clicked, this, &CueSolo::clearAllInputSoloSafe);
    connect(outputSoloSafeSetAll, &QAbstractButton::clicked, this, &CueSolo::setAllOutputSoloSafe);
    connect(outputSoloSafeClearAll, &QAbstractButton::clicked, this, &CueSolo::clearAllOutputSoloSafe);
}

// Sets texts and addresses together, so it must run at least once before anything is bound. It
// names every widget through its member pointer and therefore needs the constructor's widgets in
// place.
void CueSolo::languageChange() {
    const auto tr = [](const char* text) { return QCoreApplication::translate("CueSolo", text); };
    setWindowTitle(tr("Cue/Solo"));
    // The search covers nested children too, so the switches on both stack pages are included. The
    // faces are pictures, and a text left on a button has no place there.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setText(QString());
    for (CLabelDisplay_zel7a* label : findChildren<CLabelDisplay_zel7a*>())
        label->setText(QString());

    struct Address {
        QObject* widget;
        const char* address;
    };
    // Widgets listed with the same address share one parameter, as the location switches and the
    // copies on the two pages do. The meters begin on the pre-delay addresses.
    const Address addresses[] = {
        {soloOnOff, "00kSetupCue/kSoloOn"},
        {cueMode, "00kSetupCue/kCueLast"},
        {cueTrimInput, "00kSetupCue/kCueTrimInput"},
        {cueLocInputPFL, "00kSetupCue/kCueLocInput"},
        {cueLocInputAFL, "00kSetupCue/kCueLocInput"},
        {cueLocInputPostPan, "00kSetupCue/kCueLocInput"},
        {cueTrimDCA, "00kSetupCue/kCueTrimDCA"},
        {cueDCAUnity, "00kSetupCue/kCueDCAUnity"},
        {cueLocDCAPrePan, "00kSetupCue/kCueLocDCA"},
        {cueLocDCAPostPan, "00kSetupCue/kCueLocDCA"},
        {cueTrimOutput, "00kSetupCue/kCueTrimOutput"},
        {cueLocOutputPFL, "00kSetupCue/kCueLocOutput"},
        {cueLocOutputPostOn, "00kSetupCue/kCueLocOutput"},
        {mixCueLinkOnOff, "00kSetupCue/kMixCueLink"},
        {cueSelLinkOnOff, "00kSetupCue/kCueSelLink"},
        {federCueReleaseOnOff, "00kSetupCue/kFaderCueRelease"},
        {cueSelLinkOnOffZEL7A, "00kSetupCue/kCueSelLink"},
        {federCueReleaseOnOffcueSelLinkOnOffZEL7A, "00kSetupCue/kFaderCueRelease"},
        {levelMeterL, kPreDelayL},
        {levelMeterR, kPreDelayR},
        {cuePointPreDelay, "00kSetupMeterSetup/kMeterSetupCuePoint"},
        {cuePointPostDelay, "00kSetupMeterSetup/kMeterSetupCuePoint"},
        {cueDelayOn, "00kSetupCueDelay/kDelayOn"},
        {cueDelayBypass, "00kSetupCueDelay/kDelayBypass"},
        {cueDelayTime, "00kSetupCueDelay/kDelayTime"},
        {cueOut, "00kSetupCue/kCueOutOn"},
        {cueLevelFader, "00kSetupCue/kCueDigitalLevel"},
    };
    // Without a translation, translate returns its source text, so the addresses pass through
    // unchanged. Translations must leave these strings alone, since a changed one would name
    // another parameter.
    for (const Address& a : addresses)
        setAddress(a.widget, tr(a.address));
    // Puts the channel code before the module path: input index 10 becomes
    // "0AkSetupSoloSafeInput/kSoloSafe".
    const auto soloSafe = [&](QObject* widget, int channel, const char* module) {
        setAddress(widget, channelCode(channel) + tr(module));
    };
    for (int channel = 0; channel < 48; ++channel)
        soloSafe(setupSoloSafeInput[channel], channel, "kSetupSoloSafeInput/kSoloSafe");
    for (int i = 0; i < 4; ++i) {
        // ST IN and FX RTN follow the 48 inputs in the same module, two channels apiece, and a
        // switch is bound to the first of its two. ST IN uses 48, 50, 52 and 54 ("30" to "36"), FX
        // RTN 56, 58, 60 and 62 ("38" to "3E").
        soloSafe(setupSoloSafeStIn[i], 48 + 2 * i, "kSetupSoloSafeInput/kSoloSafe");
        soloSafe(setupSoloSafeFxRtn[i], 56 + 2 * i, "kSetupSoloSafeInput/kSoloSafe");
    }
    for (int i = 0; i < 24; ++i)
        soloSafe(setupSoloSafeMix[i], i, "kSetupSoloSafeMix/kSoloSafe");
    for (int i = 0; i < 8; ++i)
        soloSafe(setupSoloSafeMatrix[i], i, "kSetupSoloSafeMatrix/kSoloSafe");
    soloSafe(setupSoloSafeStereoAL, 0, "kSetupSoloSafeStereo/kSoloSafe");
    // Stereo B sits at channel 2 because the channels go in twos here as well; channel 1 has no
    // switch in this window.
    soloSafe(setupSoloSafeStereoBL, 2, "kSetupSoloSafeStereo/kSoloSafe");
    cueLevelDisplay->setEditFormat(tr("%.2f"));
    cueDelayTimeDisplay->setEditFormat(tr("%.2f"));
}

// The confirmation and the page are set up even without a memory API; the notifiers need one.
// Calling this again with an API replaces the old notifiers.
void CueSolo::postInitialize() {
    soloOnOff->setOnOffConfirm(new SoloOnConfirm(this));
    // A stacked widget shows the page added first, which is the other one, so this page has to be
    // raised explicitly.
    cueFunctionWStack->setCurrentWidget(cueFunctionZEL7A);
    IMemAPI* api = memAPI();
    if (!api)
        return;
    // The pointers are overwritten below, so earlier notifiers must be deleted first or they would
    // stay around beside the new ones.
    releaseNotifiers();
    // SLOT() turns the method into a string, so the compiler does not notice when cuePointChanged
    // or pairModeChanged is renamed or its argument changes. Keep the names here in step with the
    // declarations.
    m_cuePointNotifier = CSimpleNotifier_zel7a::Create(
        *api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupCuePoint"), 0, SLOT(cuePointChanged(int)));
    m_pairModeNotifier = CSimpleNotifier_zel7a::Create(
        *api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(pairModeChanged(int)));
}

// Deleting null is harmless, so this may run before any notifier exists. Resetting the pointers
// keeps a second call from deleting the same objects twice.
void CueSolo::releaseNotifiers() {
    delete m_cuePointNotifier;
    delete m_pairModeNotifier;
    m_cuePointNotifier = nullptr;
    m_pairModeNotifier = nullptr;
}

// Writes value to channels 0 to count - 1 of one parameter, and does nothing without a memory API.
// The switches themselves are not touched here. Element, parameter and channel are narrowed to
// short, so they must fit that range.
void CueSolo::writeAllChannels(int element, int parameter, int count, int value) {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    // One mask is fetched before the loop and serves all the writes.
    const unsigned mask = api->MAPI_dirtyMaskAll(nullptr);
    for (int channel = 0; channel < count; ++channel)
        api->MAPI_setValue(short(element), short(parameter), short(channel), value, mask, 1);
}

// Returns null outside 0 to 47, which lets relabelInput pass over a bad index. ST IN and FX RTN
// switches cannot be reached this way.
COnOffButton_zel7a* CueSolo::soloSafeInputButton(int index) {
    return index >= 0 && index < 48 ? setupSoloSafeInput[index] : nullptr;
}

// Takes an index from 0, while the pictures count from 1: index 0 loads kelv_cue_nsw_1.png.
QPixmap CueSolo::inputNumberPixmap(int index) {
    return NS_Utilities::loadPixmap(QString::asprintf("kelv_cue_nsw_%d.png", index + 1));
}

void CueSolo::setAllInputSoloSafe() {
    // The count is 64 and not 48 because ST IN and FX RTN occupy channels 48 to 63 of this module.
    // The writes also cover the odd channels there, which have no switch of their own.
    writeAllChannels(NSMapModule::kSetupSoloSafeInput, NSMapParam::kSetupSoloSafeInput::kSoloSafe, 64, 1);
}

void CueSolo::clearAllInputSoloSafe() {
    writeAllChannels(NSMapModule::kSetupSoloSafeInput, NSMapParam::kSetupSoloSafeInput::kSoloSafe, 64, 0);
}

// The outputs are spread over three modules, so this takes three runs: 24 mix, 8 matrix and 4
// stereo channels, 36 writes in all. clearAllOutputSoloSafe must cover the same modules and
// counts.
void CueSolo::setAllOutputSoloSafe() {
    writeAllChannels(NSMapModule::kSetupSoloSafeMix, NSMapParam::kSetupSoloSafeMix::kSoloSafe, 24, 1);
    writeAllChannels(NSMapModule::kSetupSoloSafeMatrix, NSMapParam::kSetupSoloSafeMatrix::kSoloSafe, 8, 1);
    writeAllChannels(NSMapModule::kSetupSoloSafeStereo, NSMapParam::kSetupSoloSafeStereo::kSoloSafe, 4, 1);
}

void CueSolo::clearAllOutputSoloSafe() {
    writeAllChannels(NSMapModule::kSetupSoloSafeMix, NSMapParam::kSetupSoloSafeMix::kSoloSafe, 24, 0);
    writeAllChannels(NSMapModule::kSetupSoloSafeMatrix, NSMapParam::kSetupSoloSafeMatrix::kSoloSafe, 8, 0);
    writeAllChannels(NSMapModule::kSetupSoloSafeStereo, NSMapParam::kSetupSoloSafeStereo::kSoloSafe, 4, 0);
}

// Changes the picture alone: the button keeps its place, object name and address, and so still
// acts on the same channel. The size needs no update because all number faces are equally large.
void CueSolo::relabelInput(int channel, int number) {
    COnOffButton_zel7a* button = soloSafeInputButton(channel);
    if (!button)
        return;
    // number counts from 1 and inputNumberPixmap from 0, so relabelInput(1, 25) passes 24 and
    // loads kelv_cue_nsw_25.png.
    button->setCombinedImage(inputNumberPixmap(number - 1));
    button->reloadImage();
    button->updateErasePixmap(nullptr);
}

// Mode 0 numbers the switches straight through, 1 to 48. Mode 1 puts inputs 24 apart side by side.
// Any other mode leaves the numbers as they are.
void CueSolo::pairModeChanged(int mode) {
    if (mode == 0) {
        for (int k = 0; k < 48; ++k)
            relabelInput(k, k + 1);
    } else if (mode == 1) {
        // The even channels stand in the left columns and take 1 to 24; the odd ones to their
        // right take 25 to 48. The first row thus reads 1 and 25 in the first block, 13 and 37 in
        // the second.
        for (int k = 0; k < 24; ++k)
            relabelInput(2 * k, k + 1);
        for (int k = 0; k < 24; ++k)
            relabelInput(2 * k + 1, k + 25);
    }
}

// A cue point of 0 selects the pre-delay addresses and 1 the post-delay ones. With another value
// the meters keep the addresses they have, though they are still bound again.
void CueSolo::cuePointChanged(int cuePoint) {
    if (cuePoint == 0) {
        levelMeterL->setNamedAddress(QLatin1String(kPreDelayL));
        levelMeterR->setNamedAddress(QLatin1String(kPreDelayR));
    } else if (cuePoint == 1) {
        levelMeterL->setNamedAddress(QLatin1String(kPostDelayL));
        levelMeterR->setNamedAddress(QLatin1String(kPostDelayR));
    }
    // The binding has to follow the address change so that it works with the new addresses.
    // Without a memory API the addresses are changed but nothing is bound.
    if (IMemAPI* api = memAPI()) {
        api->MAPI_bindProxy(levelMeterL, 0);
        api->MAPI_bindProxy(levelMeterR, 1);
    }
}

// Asks only when solo is about to go on: a button that is checked now is being switched off and
// passes without a question, as does a null button. The test relies on being called before the
// button changes state.
bool SoloOnConfirm::confirm(COnOffButton_zel7a* button) {
    if (!button || button->isChecked())
        return true;
    // Ok alone lets the change through; any other answer returns false.
    return NS_Utilities::userPrompts().message(
               QMessageBox::Question, m_window, QStringLiteral("Confirmation"),
               QStringLiteral("Turn SOLO on?"), QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Cancel) == QMessageBox::Ok;
}
