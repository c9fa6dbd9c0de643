/*
 * Builds the oscillator panel and binds its controls to the console's oscillator parameters. The
 * constructor creates the widgets, lets languageChange give them their captions and memory
 * addresses, and then links knobs with their value displays. Once a memory API is available,
 * postInitialize adds the parts that follow the console: a notifier that switches the parameter
 * page with the waveform, and a pop-up that shows the patched output port. Controls on different
 * pages may share one address, so the pages are several views of the same settings rather than
 * separate sets.
 */
#include "addons/oscillator/Oscillator.h"

#include "addons/common/CSearchablePopup.h"
#include "addons/common/StripForm.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IClientServices.h"
#include "addons/common/CAddOnFrame.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>

namespace {

constexpr QSize kOscillatorSize(535, 393);
const QColor kText(165, 207, 211);
const QColor kCaptionBack(31, 31, 31);
const QColor kDisplayBack(31, 32, 42);

// chosen: the pixel layout. Knobs 33x31, value displays 52x14, captions
// 52x12, frequency keys 44x16, on keys 40x16, mode and patch keys 64x18,
// assignment keys 26x16, meters 8x140 in frames of 22x160.
constexpr QSize kKnob(33, 31);
constexpr QSize kDisplay(52, 14);
constexpr QSize kCaption(52, 12);
constexpr QSize kFreqKey(44, 16);
constexpr QSize kOnKey(40, 16);
constexpr QSize kWideKey(64, 18);
constexpr QSize kAssignKey(26, 16);
constexpr QRect kStack(92, 28, 360, 176);
constexpr QRect kMeterFrameL(470, 28, 22, 160);
constexpr QRect kMeterFrameR(498, 28, 22, 160);
constexpr QRect kMeterInFrame(7, 10, 8, 140);

// The oscillator's own source number and the ports it may feed.
constexpr int kOscillatorSource = 103;

// A knob column: caption above, knob, value display below; x is the
// column's left edge.
struct Column {
    int x;
    int y;
    QRect caption() const { return {QPoint(x, y), kCaption}; }
    // Centres the 33 wide knob under the 52 wide caption; the halved difference of 19 rounds down,
    // so the knob sits 9 pixels in from the column's edge.
    QRect knob() const { return {QPoint(x + (kCaption.width() - kKnob.width()) / 2, y + 16), kKnob}; }
    QRect display() const { return {QPoint(x, y + 50), kDisplay}; }
    // Rows start 70 below the column's top, clear of the display that ends at 64, and lie 20
    // apart. For a column at y 12, rows 0, 1 and 2 start at 82, 102 and 122. The key is centred by
    // its own width, so a 44 wide key is inset by 4.
    QRect under(int row, const QSize& size) const {
        return {QPoint(x + (kCaption.width() - size.width()) / 2, y + 70 + row * 20), size};
    }
};

QLabel* caption(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    NSStripForm::setColours(label, kText, kCaptionBack);
    label->setAutoFillBackground(true);
    label->setFont(QFont(QStringLiteral("Kestrine Dot Font 3"), 8));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    return label;
}

// The display is editable because it works both ways: it shows the knob's text and also reports a
// typed value, which the constructor's connections send back to the knob.
CLabelDisplay_zel7a* display(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new CLabelDisplay_zel7a(parent, name);
    label->setObjectName(QLatin1String(name));
    NSStripForm::setColours(label, kText, kDisplayBack);
    label->setAutoFillBackground(true);
    label->setFont(QFont(QStringLiteral("Kestrine Dot Font 1"), 8));
    label->setAlignment(Qt::AlignCenter);
    label->setEditable(true);
    label->setGeometry(geometry);
    return label;
}

// Equal limits mean that no range is set, and table 0 means that no table is set. Frequency knobs
// rely on the first by passing only table 10, the burst width and interval knobs on the second by
// passing only a range. Level knobs pass both: table -1 is not zero, so it is handed on, together
// with -96 to 0.
CDial_zel7a* knob(QWidget* parent, const char* name, const QRect& geometry, int table, int minimum = 0,
                  int maximum = 0) {
    auto* dial = new CDial_zel7a(parent, name);
    dial->setObjectName(QLatin1String(name));
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(62);
    dial->setdisabledImageIndex(61);
    dial->setCombinedImage(NSStripForm::image("kelv_osc_knb_120right.png"));
    if (minimum != maximum)
        dial->setRange(minimum, maximum);
    if (table)
        dial->setTableId(table);
    dial->setUndoEnable(false);
    dial->setGeometry(geometry);
    return dial;
}

// An on/off key; clip > 0 makes it write clip - 1 and light on that value.
COnOffButton_zel7a* key(QWidget* parent, const char* name, const QRect& geometry, const QString& picture,
                        int clip = 0, bool toggle = true) {
    auto* button =
        NSStripForm::makeKey<COnOffButton_zel7a>(parent, name, geometry, picture.toLatin1().constData());
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::ClickFocus);
    button->setCheckable(toggle);
    button->setUndoEnable(false);
    if (clip)
        button->setBoolClipValue(clip);
    return button;
}

// The id is an insertion position, so pages must be added in ascending order from 0 to end up at
// their own number. The page belongs to the stack.
QWidget* page(QStackedWidget* stack, const char* name, int id) {
    auto* widget = new QWidget(stack);
    widget->setObjectName(QLatin1String(name));
    stack->insertWidget(id, widget);
    return widget;
}

QFrame* meterFrame(QWidget* parent, const char* name, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    frame->setGeometry(geometry);
    NS_Utilities::setBackgroundPixmap(frame, NSStripForm::image("kelv_osc_bak_meter.png"));
    return frame;
}

// The meter is a child of its frame, so its geometry is relative to it: 7 pixels remain on either
// side of 8 in a width of 22, and 10 above and below 140 in a height of 160. Hiding the frame
// hides the meter as well.
CMeter_zel7a* meter(QFrame* frame, const char* name) {
    auto* m = new CMeter_zel7a(frame, name);
    m->setObjectName(QLatin1String(name));
    m->setMeterImage(NSStripForm::image("kelv_osc_meter.png"));
    m->setMeterBgndImage(NSStripForm::image("kelv_osc_meter_bak.png"));
    m->setMeterSelector(CMeter_zel7a::eMtr_Oscillator);
    m->setPeakHoldEnabled(true);
    m->setUndoEnable(false);
    m->setGeometry(kMeterInFrame);
    return m;
}

// Links knob and display in both directions without converting: the knob's text is shown as it is,
// and a typed number goes to the knob unscaled. A control whose display uses another unit needs
// slots of its own instead, as the burst width does.
void pair(CDial_zel7a* dial, CLabelDisplay_zel7a* label) {
    QObject::connect(dial, &CDial_zel7a::textualValueChange, label, &CLabelDisplay_zel7a::setText);
    QObject::connect(label, &CLabelDisplay_zel7a::valueChanged, dial, &CDial_zel7a::acceptNum);
}

// The address is set through the proxy class, which is not a QObject base the table could name,
// hence the cast at run time. A widget that is no proxy is passed over silently and stays unbound.
void setAddress(QObject* widget, const QString& address) {
    if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(widget))
        proxy->setNamedAddress(address);
}

// The three frequency keys of one channel, below its frequency column.
void frequencyKeys(QWidget* parent, const Column& column, const char* names[3],
                   COnOffButton_zel7a** keys[3]) {
    static const char* pictures[3] = {"kelv_osc_nsw_10khz.png", "kelv_osc_nsw_1khz.png",
                                      "kelv_osc_nsw_100hz.png"};
    // With the shift by one, the keys write 112, 72 and 32 to the frequency parameter. Each factor
    // of ten in frequency is thus 40 steps, and a key lights when the knob reaches exactly its
    // value.
    static const int clips[3] = {113, 73, 33};
    for (int i = 0; i < 3; ++i)
        *keys[i] = key(parent, names[i], column.under(i, kFreqKey), QLatin1String(pictures[i]), clips[i]);
}

} // namespace

// Only builds and links widgets; nothing here needs the memory API, which postInitialize asks for
// later. A null name falls back to "Oscillator". Minimum and maximum size are equal, so the panel
// cannot be resized.
Oscillator::Oscillator(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(QLatin1String(name ? name : "Oscillator"));
    setMinimumSize(kOscillatorSize);
    setMaximumSize(kOscillatorSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(34, 34, 34));
    setPalette(palette);
    NS_Utilities::setBackgroundPixmap(this, NSStripForm::image("kelv_osc_bak.png"));

    levelMeterLFrame = meterFrame(this, "levelMeterLFrame", kMeterFrameL);
    levelMeterL = meter(levelMeterLFrame, "levelMeterL");

    parameters = new QStackedWidget(this);
    parameters->setObjectName(QStringLiteral("parameters"));
    parameters->setGeometry(kStack);
    parameters->setLineWidth(0);
    parameters->setPalette(palette);
    NS_Utilities::setBackgroundPixmap(parameters, NSStripForm::image("kelv_osc_bak_param.png"));

    // Page 0: one sine wave.
    {
        // Level and frequency are two columns whose caption, knob and display take their places
        // from the same Column value. Moving a column means changing only its x here, and its
        // frequency keys follow.
        QWidget* p = parameterPage_SineWave1ch = page(parameters, "parameterPage_SineWave1ch", 0);
        const Column level{40, 12}, freq{130, 12};
        sw1FreqLabel_2 = caption(p, "sw1FreqLabel_2", freq.caption());
        sw1OscFreqDisplay = display(p, "sw1OscFreqDisplay", freq.display());
        sw1OscLevelDisplay = display(p, "sw1OscLevelDisplay", level.display());
        sw1OscLevelLabel_2 = caption(p, "sw1OscLevelLabel_2", level.caption());
        sw1OscLevel = knob(p, "sw1OscLevel", level.knob(), -1, -96, 0);
        sw1Freq = knob(p, "sw1Freq", freq.knob(), 10);
        const char* names[3] = {"sw1Freq10kHz", "sw1Freq1kHz", "sw1Freq100Hz"};
        COnOffButton_zel7a** keys[3] = {&sw1Freq10kHz, &sw1Freq1kHz, &sw1Freq100Hz};
        frequencyKeys(p, freq, names, keys);
    }
    // Page 1: two sine waves, left on the first settings, right on the second.
    {
        // The columns form two groups, left at 20 and 84, right at 200 and 264. Within a group
        // they are 64 apart, which leaves 12 pixels between the 52 wide captions.
        QWidget* p = parameterPage_SineWave2ch = page(parameters, "parameterPage_SineWave2ch", 1);
        const Column lLevel{20, 12}, lFreq{84, 12}, rLevel{200, 12}, rFreq{264, 12};
        sw2LFreqLabel = caption(p, "sw2LFreqLabel", lFreq.caption());
        sw2ROscFreqDisplay = display(p, "sw2ROscFreqDisplay", rFreq.display());
        sw2ROscLevelDisplay = display(p, "sw2ROscLevelDisplay", rLevel.display());
        sw2OscLLevelLabel = caption(p, "sw2OscLLevelLabel", lLevel.caption());
        sw2LOscLevelDisplay = display(p, "sw2LOscLevelDisplay", lLevel.display());
        sw2LOscFreqDisplay = display(p, "sw2LOscFreqDisplay", lFreq.display());
        sw2OscRLevelLabel = caption(p, "sw2OscRLevelLabel", rLevel.caption());
        sw2RFreqLabel = caption(p, "sw2RFreqLabel", rFreq.caption());
        sw2LOscLevel = knob(p, "sw2LOscLevel", lLevel.knob(), -1, -96, 0);
        sw2LFreq = knob(p, "sw2LFreq", lFreq.knob(), 10);
        sw2RFreq = knob(p, "sw2RFreq", rFreq.knob(), 10);
        sw2ROscLevel = knob(p, "sw2ROscLevel", rLevel.knob(), -1, -96, 0);
        const char* left[3] = {"sw2LFreq10kHz", "sw2LFreq1kHz", "sw2LFreq100Hz"};
        COnOffButton_zel7a** leftKeys[3] = {&sw2LFreq10kHz, &sw2LFreq1kHz, &sw2LFreq100Hz};
        frequencyKeys(p, lFreq, left, leftKeys);
        const char* right[3] = {"sw2RFreq10kHz", "sw2RFreq1kHz", "sw2RFreq100Hz"};
        COnOffButton_zel7a** rightKeys[3] = {&sw2RFreq10kHz, &sw2RFreq1kHz, &sw2RFreq100Hz};
        frequencyKeys(p, rFreq, right, rightKeys);
    }
    // Page 2: pink noise.
    {
        // Each filter's on key goes in row 0 beneath its own frequency column. The level column
        // has no key, so its space below the display stays empty.
        QWidget* p = parameterPage_PinkNoise = page(parameters, "parameterPage_PinkNoise", 2);
        const Column level{40, 12}, hpf{130, 12}, lpf{220, 12};
        pnLPFLabel = caption(p, "pnLPFLabel", lpf.caption());
        pnOscLPFFreqDisplay = display(p, "pnOscLPFFreqDisplay", lpf.display());
        sw1OscLevelLabel_2_2 = caption(p, "sw1OscLevelLabel_2_2", level.caption());
        pnOscHPFFreqDisplay = display(p, "pnOscHPFFreqDisplay", hpf.display());
        pnOscLevelDisplay = display(p, "pnOscLevelDisplay", level.display());
        pnHPFLabel = caption(p, "pnHPFLabel", hpf.caption());
        pnOscLevel = knob(p, "pnOscLevel", level.knob(), -1, -96, 0);
        pnHPFFreq = knob(p, "pnHPFFreq", hpf.knob(), 10);
        pnLPFFreq = knob(p, "pnLPFFreq", lpf.knob(), 10);
        pnHPFOn = key(p, "pnHPFOn", hpf.under(0, kOnKey), QStringLiteral("kelv_osc_nsw_on.png"));
        pnLPFOn = key(p, "pnLPFOn", lpf.under(0, kOnKey), QStringLiteral("kelv_osc_nsw_on.png"));
    }
    // Page 3: burst noise.
    {
        QWidget* p = parameterPage_BurstNoise = page(parameters, "parameterPage_BurstNoise", 3);
        const Column level{12, 12}, hpf{80, 12}, lpf{148, 12}, width{216, 12}, interval{284, 12};
        bnHPFLabel = caption(p, "bnHPFLabel", hpf.caption());
        bnOscHPFFreqDisplay = display(p, "bnOscHPFFreqDisplay", hpf.display());
        bnInterbalLabel = caption(p, "bnInterbalLabel", interval.caption());
        bnWidthLabel = caption(p, "bnWidthLabel", width.caption());
        bnOscLPFFreqDisplay = display(p, "bnOscLPFFreqDisplay", lpf.display());
        bnLevelLabel = caption(p, "bnLevelLabel", level.caption());
        bnLPFLabel = caption(p, "bnLPFLabel", lpf.caption());
        bnOscLevelDisplay = display(p, "bnOscLevelDisplay", level.display());
        bnWidthDisplay = display(p, "bnWidthDisplay", width.display());
        bnWidthDisplay->setTextFormat(Qt::PlainText);
        bnLPFFreq = knob(p, "bnLPFFreq", lpf.knob(), 10);
        // The width knob counts tenths of a second, so 1 to 100 means 0.1 to 10.0 seconds; the
        // interval knob counts whole seconds from 1 to 30. That is why only the width needs
        // scaling between knob and display.
        bnWidth = knob(p, "bnWidth", width.knob(), 0, 1, 100);
        bnInterval = knob(p, "bnInterval", interval.knob(), 0, 1, 30);
        bnIntervalDisplay = display(p, "bnIntervalDisplay", interval.display());
        bnHPFOn = key(p, "bnHPFOn", hpf.under(0, kOnKey), QStringLiteral("kelv_osc_nsw_on.png"));
        bnLPFOn = key(p, "bnLPFOn", lpf.under(0, kOnKey), QStringLiteral("kelv_osc_nsw_on.png"));
        bnOscLevel = knob(p, "bnOscLevel", level.knob(), -1, -96, 0);
        bnHPFFreq = knob(p, "bnHPFFreq", hpf.knob(), 10);
    }

    levelMeterRFrame = meterFrame(this, "levelMeterRFrame", kMeterFrameR);
    levelMeterR = meter(levelMeterRFrame, "levelMeterR");

    // Mix 1-24 in two rows of twelve, matrix 1-8 and the stereo channels
    // below them.
    for (int i = 0; i < 36; ++i) {
        QByteArray name;
        QString picture;
        QPoint at;
        if (i < 24) {
            name = "oscAssignMix" + QByteArray::number(i + 1);
            picture = QStringLiteral("kelv_osc_nsw_%1.png").arg(i + 1);
            at = {24 + (i % 12) * 30, 240 + (i / 12) * 22};
        } else if (i < 32) {
            // Matrix keys reuse the numbered faces of mixes 1 to 8: index 24 gives
            // oscAssignMatrix1 with the picture for 1. Only their row tells the two sets apart on
            // screen.
            name = "oscAssignMatrix" + QByteArray::number(i - 23);
            picture = QStringLiteral("kelv_osc_nsw_%1.png").arg(i - 23);
            at = {24 + (i - 24) * 30, 304};
        } else {
            static const char* stereo[4] = {"oscAssignStAL", "oscAssignStAR", "oscAssignStBL",
                                            "oscAssignStBR"};
            static const char* faces[4] = {"kelv_osc_nsw_al.png", "kelv_osc_nsw_ar.png",
                                           "kelv_osc_nsw_bl.png", "kelv_osc_nsw_br.png"};
            name = stereo[i - 32];
            picture = QLatin1String(faces[i - 32]);
            // The stereo keys share the matrix row. The last matrix key ends at 260, so starting
            // at 284 leaves a visible gap between the groups.
            at = {284 + (i - 32) * 30, 304};
        }
        oscAssign[i] = key(this, name.constData(), QRect(at, kAssignKey), picture);
    }

    // Not checkable, since a click opens the patch editor and there is no state to keep lit.
    selectPatch = key(this, "selectPatch", QRect(QPoint(24, 352), kWideKey),
                      QStringLiteral("kelv_osc_nsw_patch.png"), 0, false);
    patchName = new CPopup_zel7a(this, "patchName");
    patchName->setObjectName(QStringLiteral("patchName"));
    NSStripForm::setColours(patchName, Qt::black, QColor(30, 20, 49));
    patchName->setFont(QFont(QStringLiteral("Kestrine Dot Font 3"), 8));
    patchName->setUndoEnable(false);
    patchName->setColumnsCount(8);
    patchName->setLabelSize(QSize(55, 16));
    patchName->setTableId(25);
    patchName->setButtonTextColor(Qt::white);
    patchName->setGeometry(96, 352, 90, 18);

    oscOnOff =
        key(this, "oscOnOff", QRect(QPoint(14, 40), kWideKey), QStringLiteral("kelv_osc_nsw_on_l.png"));
    // The four mode keys write 0 to 3 to one shared parameter, and each lights on its own number.
    // That makes them exclusive without a button group. The same numbers choose the page in
    // changedOscMode, so the clip values and its page array must stay in step.
    oscModeSineWave1ch = key(this, "oscModeSineWave1ch", QRect(QPoint(14, 84), kWideKey),
                             QStringLiteral("kelv_osc_nsw_sine_1.png"), 1);
    oscModeSineWave2ch = key(this, "oscModeSineWave2ch", QRect(QPoint(14, 106), kWideKey),
                             QStringLiteral("kelv_osc_nsw_sine_2.png"), 2);
    oscModePinkNoise = key(this, "oscModePinkNoise", QRect(QPoint(14, 128), kWideKey),
                           QStringLiteral("kelv_osc_nsw_pinknoise.png"), 3);
    oscModeBurstNoise = key(this, "oscModeBurstNoise", QRect(QPoint(14, 150), kWideKey),
                            QStringLiteral("kelv_osc_nsw_burst.png"), 4);

    // Must come after the last widget is created: it dereferences the captions and hands addresses
    // to the controls made above.
    languageChange();
    resize(kOscillatorSize.expandedTo(minimumSizeHint()));

    pair(sw1OscLevel, sw1OscLevelDisplay);
    pair(sw1Freq, sw1OscFreqDisplay);
    pair(sw2LOscLevel, sw2LOscLevelDisplay);
    pair(sw2LFreq, sw2LOscFreqDisplay);
    pair(sw2ROscLevel, sw2ROscLevelDisplay);
    pair(sw2RFreq, sw2ROscFreqDisplay);
    pair(pnHPFFreq, pnOscHPFFreqDisplay);
    pair(pnLPFFreq, pnOscLPFFreqDisplay);
    pair(pnOscLevel, pnOscLevelDisplay);
    pair(bnHPFFreq, bnOscHPFFreqDisplay);
    pair(bnLPFFreq, bnOscLPFFreqDisplay);
    pair(bnOscLevel, bnOscLevelDisplay);
    // The burst width goes through two slots rather than pair() because its display shows seconds
    // while the knob holds tenths.
    connect(bnWidth, &CDial_zel7a::textualValueChange, this, &Oscillator::bnWidthTextualValueChanged);
    connect(bnWidthDisplay, &CLabelDisplay_zel7a::valueChanged, this,
            &Oscillator::bnWidthDisplayValueChanged);
    // The interval needs a slot only towards the display, to append the unit. A typed number is
    // already in the knob's unit and goes straight to it.
    connect(bnInterval, &CDial_zel7a::textualValueChange, this, &Oscillator::bnIntervalTextualValueChanged);
    connect(bnIntervalDisplay, &CLabelDisplay_zel7a::valueChanged, bnInterval, &CDial_zel7a::acceptNum);
    connect(selectPatch, &QAbstractButton::clicked, this, &Oscillator::openOutputPatchWindow);
}

// Besides the texts this also sets the memory addresses, so it is part of the setup and not just a
// reaction to a new language. It can run again, because it assigns to existing widgets and creates
// none.
void Oscillator::languageChange() {
    const auto tr = [](const char* text) { return QCoreApplication::translate("Oscillator", text); };
    setWindowTitle(tr("Oscillator"));
    // The keys carry their labels in their pictures, so their texts are emptied. The displays are
    // emptied as well and show nothing until a knob reports its text.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setText(QString());
    for (CLabelDisplay_zel7a* label : findChildren<CLabelDisplay_zel7a*>())
        label->setText(QString());
    const struct {
        QLabel* label;
        const char* text;
    } captions[] = {
        {sw1FreqLabel_2, "FREQ"},      {sw1OscLevelLabel_2, "LEVEL"},
        {sw2LFreqLabel, "FREQ"},       {sw2OscLLevelLabel, "LEVEL"},
        {sw2OscRLevelLabel, "LEVEL"},  {sw2RFreqLabel, "FREQ"},
        {pnLPFLabel, "LPF"},           {sw1OscLevelLabel_2_2, "LEVEL"},
        {pnHPFLabel, "HPF"},           {bnHPFLabel, "HPF"},
        {bnInterbalLabel, "INTERVAL"}, {bnWidthLabel, "WIDTH"},
        {bnLevelLabel, "LEVEL"},       {bnLPFLabel, "LPF"},
    };
    for (const auto& c : captions)
        c.label->setText(tr(c.text));

    // Several rows repeat an address on purpose. First level is shared by the one-wave page, the
    // left side of the two-wave page and both noise pages, so a level set in one mode carries over
    // to the others. The filter settings are shared by the two noise pages. A frequency knob and
    // its three keys also share one address, which keeps them showing the same value.
    const struct {
        QObject* widget;
        const char* address;
    } addresses[] = {
        {levelMeterL, "00kMeterOscRaw/kMeterL"},
        {levelMeterR, "00kMeterOscRaw/kMeterR"},
        {sw1OscLevel, "00kSetupOscSetting/kOscSettingLevel1"},
        {sw1Freq, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw1Freq10kHz, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw1Freq1kHz, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw1Freq100Hz, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw2LOscLevel, "00kSetupOscSetting/kOscSettingLevel1"},
        {sw2LFreq, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw2RFreq, "00kSetupOscSetting/kOscSettingFreq2"},
        {sw2ROscLevel, "00kSetupOscSetting/kOscSettingLevel2"},
        {sw2LFreq10kHz, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw2LFreq1kHz, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw2LFreq100Hz, "00kSetupOscSetting/kOscSettingFreq1"},
        {sw2RFreq10kHz, "00kSetupOscSetting/kOscSettingFreq2"},
        {sw2RFreq1kHz, "00kSetupOscSetting/kOscSettingFreq2"},
        {sw2RFreq100Hz, "00kSetupOscSetting/kOscSettingFreq2"},
        {pnOscLevel, "00kSetupOscSetting/kOscSettingLevel1"},
        {pnHPFFreq, "00kSetupOscSetting/kOscSettingHPFFreq"},
        {pnLPFFreq, "00kSetupOscSetting/kOscSettingLPFFreq"},
        {pnHPFOn, "00kSetupOscSetting/kOscSettingHPFOn"},
        {pnLPFOn, "00kSetupOscSetting/kOscSettingLPFOn"},
        {bnLPFFreq, "00kSetupOscSetting/kOscSettingLPFFreq"},
        {bnWidth, "00kSetupOscSetting/kOscSettingWidth"},
        {bnInterval, "00kSetupOscSetting/kOscSettingInterval"},
        {bnHPFOn, "00kSetupOscSetting/kOscSettingHPFOn"},
        {bnLPFOn, "00kSetupOscSetting/kOscSettingLPFOn"},
        {bnOscLevel, "00kSetupOscSetting/kOscSettingLevel1"},
        {bnHPFFreq, "00kSetupOscSetting/kOscSettingHPFFreq"},
        {oscOnOff, "00kSetupOscSetting/kOscSettingOn"},
        {oscModeSineWave1ch, "00kSetupOscSetting/kOscSettingForm"},
        {oscModeSineWave2ch, "00kSetupOscSetting/kOscSettingForm"},
        {oscModePinkNoise, "00kSetupOscSetting/kOscSettingForm"},
        {oscModeBurstNoise, "00kSetupOscSetting/kOscSettingForm"},
    };
    // The addresses pass through the translator like the captions, so a translation has to leave
    // these strings unchanged for the binding to work.
    for (const auto& a : addresses)
        setAddress(a.widget, tr(a.address));
    // The channel is a two-digit hexadecimal prefix in capitals: channel 10 becomes 0A and channel
    // 35 becomes 23. Only the prefix is put in upper case; the rest of the address keeps its
    // spelling.
    for (int channel = 0; channel < 36; ++channel)
        setAddress(oscAssign[channel], QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper() +
                                           tr("kSetupOscAssign/kOscAssign"));
}

// The pointers are cleared after deletion so that a second call, or one before any binding exists,
// does nothing.
void Oscillator::releaseBinding() {
    delete m_modeNotifier;
    delete m_portDisplay;
    m_modeNotifier = nullptr;
    m_portDisplay = nullptr;
}

// Without a memory API it returns at once and keeps an existing binding. Otherwise the old
// notifier and port display are deleted first, so calling it again replaces them instead of adding
// a second pair.
void Oscillator::postInitialize() {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    releaseBinding();
    // The slot is named as text, so renaming changedOscMode or changing its parameter is not
    // caught by the compiler; this line has to be changed along with it.
    m_modeNotifier = CSimpleNotifier_zel7a::Create(
        *api, this, QStringLiteral("00kSetupOscSetting/kOscSettingForm"), 0, SLOT(changedOscMode(int)));

    // The first port, in choice order, patched to the oscillator. The pop-up
    // only shows: patching is done in the output patch editor.
    auto* ports = new CSearchablePopup(patchName);
    m_portDisplay = ports;
    ports->setPopup(patchName, false);
    ports->setCurrentValue(kOscillatorSource);
    // The three groups are added before the API is set, and the selection is looked up last, when
    // both the ports and the API are in place.
    ports->addGroup(NSMapModule::kPatchOutOMNIOutSrc, 0, 1, 24, -63, 100, 88);
    ports->addGroup(NSMapModule::kPatchOutSlotOutSrc, 0, 16, 4, -63, 100, 88);
    ports->addGroup(NSMapModule::kPatchOutD2trSrc, 0, 1, 6, -63, 100, 88);
    patchName->setDisabledUI(true);
    patchName->removeMenuRange(89, 104);
    ports->setMemAPI(api);
    ports->updateSelection(kOscillatorSource);

    // Only frequency displays get a preprocessor, one object each, because their text may carry a
    // kHz unit. Level, width and interval displays take a typed number as it stands.
    for (CLabelDisplay_zel7a* label :
         {sw1OscFreqDisplay, sw2LOscFreqDisplay, sw2ROscFreqDisplay, pnOscHPFFreqDisplay, pnOscLPFFreqDisplay,
          bnOscHPFFreqDisplay, bnOscLPFFreqDisplay})
        label->setEditTextPreprocessor(new FreqEditTextPreprocessor);
}

// The right meter shows only in mode 1, the two-wave mode; the left one is never hidden here. A
// mode outside 0 to 3 still hides the right meter but leaves the current page showing, so the
// array is not read out of bounds.
void Oscillator::changedOscMode(int mode) {
    levelMeterRFrame->setVisible(mode == 1);
    QWidget* pages[4] = {parameterPage_SineWave1ch, parameterPage_SineWave2ch, parameterPage_PinkNoise,
                         parameterPage_BurstNoise};
    if (mode >= 0 && mode < 4)
        parameters->setCurrentWidget(pages[mode]);
}

// The knob's text is its number of tenths: "15" is shown as "1.5sec". Text that is not a number
// converts to 0 and shows "0.0sec".
void Oscillator::bnWidthTextualValueChanged(const QString& text) {
    bnWidthDisplay->setText(QString::asprintf("%.1fsec", text.toDouble() / 10.0));
}

// The inverse of the slot above: 1.5 seconds typed becomes 15 for the knob. The factor of ten must
// be the same in both.
void Oscillator::bnWidthDisplayValueChanged(double seconds) {
    bnWidth->acceptNum(seconds * 10.0);
}

void Oscillator::bnIntervalTextualValueChanged(const QString& text) {
    bnIntervalDisplay->setText(text + QStringLiteral("sec"));
}

// Does nothing without host services. The editor is chosen by its class id alone, so this value
// has to match the id under which that editor is known to the host. The returned window is not
// used.
void Oscillator::openOutputPatchWindow() {
    IClientServices* host = hostServices();
    if (!host)
        return;
    const CFUUIDBytes editor = guidToCFUUIDBytes(
        X_GUID_zel7a(0xE0F7CBE2, 0x78CC, 0x405C, 0xAE, 0x96, 0x67, 0x34, 0xDA, 0x91, 0x6E, 0x08));
    QWidget* window = nullptr;
    host->OpenEditor(&editor, 2, &window, 0, 1);
}

// Turns a kHz entry into plain hertz before it is read as a number: "12.5kHz" becomes "12500",
// with a format without decimals to match. Text without that exact spelling, such as "800" or
// "2khz", is left alone along with its format. If what precedes the unit is no number, the result
// is "0".
void FreqEditTextPreprocessor::preprocess(QString& text, QString& format) {
    const int unit = text.indexOf(QLatin1String("kHz"));
    if (unit < 0)
        return;
    text = QString::asprintf("%.0f", text.left(unit).toDouble() * 1000.0);
    format = QStringLiteral("%.0f");
}
