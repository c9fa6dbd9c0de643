/*
 * Runs the effect rack editor: one form is built once, then its controls are shown, hidden and
 * re-addressed for whatever rack and effect type is selected. A rack or type change first cancels
 * what the user had begun (retarget), then asks for a rebuild (updateUnitChange), and a timer
 * joins several requests into one performUnitChange. A type picked in the pop-up goes out to the
 * memory API and is followed by the same rebuild. The constructor makes the widgets,
 * postInitialize the notifiers and the rack proxy, and connectSelectionProxy needs that proxy to
 * exist. Most handlers return early while there is no proxy.
 */
#include "addons/effect/EFFECT.h"

#include "addons/common/StripForm.h"
#include "addons/common/StripParts.h"
#include "addons/effect/EffectPatchConfirm.h"
#include "addons/effect/EffectRackNumbers.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/MomentaryKey.h"
#include "widgets/controls/PendingTarget.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <utility>

using NSStripForm::image;

namespace {

namespace P = NSMapParam::kEffect;

// The rack's effect: element 118, its type parameter 10, parameter N of the
// type at 10 + N (the flat button and the rebuild count on it).
using namespace NSEffectRack;
// The build stops here if the shared numbers drift from the arithmetic used below: paramOf adds
// 10, and performUnitChange starts its parameters at index + 11.
static_assert(kEffectElement == 118 && kEffectTypeParameter == 10 && kActiveFxElement == 117);
static_assert(P::kEffectParam1 == 11 && P::kEffectParam4 == 14 && P::kEffectParam21 == 31 &&
              P::kEffectParam24 == 34 && P::kEffectParam32 == 42);
// Turns the number in a kEffectParamN address into the parameter number of the element: 1 gives
// 11, 24 gives 34, 32 gives 42.
constexpr int paramOf(int n) {
    return 10 + n;
}

// Display indices run from 0 to 91, the highest that controlWidgetNames gives names for;
// displayWidgets sizes its table by the same constant.
constexpr int kDisplayIndices = 92;
constexpr int kGainReductionIndex = 84;
constexpr int kDeEsserRow = 62;
constexpr int kEqualizerK9TRow = 56;
// Top of the freeze progress bar; handle_FrzPrgBarChanged clamps the recording timer to it.
constexpr int kFreezeSteps = 262143;

// Value texts that read another parameter of the rack besides their own: under the effect type
// rows first to last, the text of parameter `shown` depends on parameter `read`. The VRB-Q reverb
// time (Hall, Room, Plate) reads in seconds scaled by the room size.
struct TextDependency {
    int first, last, read, shown;
};
// With row 58, 59 or 60 built, a change of parameter 6 makes the dials on parameter 1 tell their
// text again (see retellDependentTexts).
constexpr TextDependency kTextDependencies[] = {{58, 60, 6, 1}};

const QColor kFormText(165, 207, 211);
const QColor kPopupBack(30, 20, 49);
const QColor kMixSideOrange(255, 150, 0);
const QColor kOutputNameColour(255, 165, 165);
const QColor kInputNameColour(0, 255, 0);

const char kSelectedRack[] = "00kBackupKeySelect/kKeySelectEff";
const char kNameAddress[] =
    "FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;08FEkNameMatrixModule/"
    "kNameShort;04FEkNameStereoOutModule/kNameShort";

// Names of the controls behind display index i: dial group, name label, value label.
struct ControlNames {
    QString group, name, value;
};
// The name "void" belongs to no widget of the form, so the lookup in displayWidgets gives null for
// it and performUnitChange skips that part of the index.
ControlNames controlWidgetNames(int i) {
    const QString none = QStringLiteral("void");
    // Index 0 gives dial_group_1, parm_name_1 and parm_disp_1. The form makes these only up to
    // number 32, so from index 32 on the numbered names find no widget.
    if (i <= 63 || (i >= 89 && i <= 91))
        return {QStringLiteral("dial_group_%1").arg(i + 1), QStringLiteral("parm_name_%1").arg(i + 1),
                QStringLiteral("parm_disp_%1").arg(i + 1)};
    struct Row {
        int first, last;
        const char* group;
        const char* value;
    };
    // Indices that share a group set its visibility one after the other in performUnitChange, so
    // the last index of the range decides: 88 for dial_group_EQK9T, 83 for dial_group_solo. The
    // ranges do not overlap, so the first match below is the only one.
    static const Row rows[] = {
        {64, 64, "dial_group_mixBalance", "parm_disp_mixBalance"},
        {65, 65, "dial_group_bypassButton", "void"},
        {66, 66, "dial_group_tempo", "parm_disp_tempo"},
        {67, 68, "void", "void"},
        {69, 71, "dial_group_plyRec", "void"},
        {72, 72, "void", "void"},
        {73, 78, "dial_group_rev51", "void"},
        {79, 80, "dial_group_trigger", "void"},
        {81, 83, "dial_group_solo", "void"},
        {84, 84, "dial_group_GR", "void"},
        {85, 85, "dial_group_GR_51", "void"},
        {86, 88, "dial_group_EQK9T", "void"},
    };
    for (const Row& r : rows)
        if (i >= r.first && i <= r.last)
            return {QString::fromLatin1(r.group), none, QString::fromLatin1(r.value)};
    return {none, none, none};
}

// A strip channel behind a patch value (-1: none, the label hides).
int stripChannelOf(int v, bool output) {
    // Input patch values: 1 to 24 become strip channels 64 to 87, 25 to 80 become 0 to 55, and 81
    // to 116 become 64 to 99. Values 1 and 81 therefore both lead to channel 64.
    if (!output) {
        if (v >= 1 && v <= 24)
            return v + 63;
        if (v >= 25 && v <= 80)
            return v - 25;
        if (v >= 81 && v <= 116)
            return v - 17;
        return -1;
    }
    // Output patch values are laid out differently: 1 to 64 become channels 0 to 63, 65 to 120
    // become 0 to 55 again, and 121 to 156 become 64 to 99.
    if (v >= 1 && v <= 64)
        return v - 1;
    if (v >= 65 && v <= 120)
        return v - 65;
    if (v >= 121 && v <= 156)
        return v - 57;
    return -1;
}

// Uses the same value ranges as stripChannelOf, and the two have to change together: values that
// lead to channel 64 or above are orange, values below the last named range but outside the orange
// ones take the form's text colour, and values past it (117 for inputs, 157 for outputs) are
// white.
QColor popupColour(int v, bool output) {
    if (!output) {
        if ((v >= 1 && v <= 24) || (v >= 81 && v <= 116))
            return kMixSideOrange;
        return v < 117 ? kFormText : QColor(Qt::white);
    }
    if (v >= 121 && v <= 156)
        return kMixSideOrange;
    return v < 157 ? kFormText : QColor(Qt::white);
}

// The name module and local channel of a strip channel.
struct NameModule {
    const char* address;
    int first;
};
// Splits the strip channels into 0 to 63, 64 to 87, 88 to 95 and 96 upwards. The caller subtracts
// first to get the channel within the module: channel 90 is in the matrix module, local channel 2.
NameModule nameModuleOf(int c) {
    if (c < 64)
        return {"kNameInputChannel/kNameShort", 0};
    if (c < 88)
        return {"kNameMixModule/kNameShort", 64};
    if (c < 96)
        return {"kNameMatrixModule/kNameShort", 88};
    return {"kNameStereoOutModule/kNameShort", 96};
}

// A patch pop-up's text colour: the palette's and the one it draws.
void paintPatchPopup(CPopup_zel7a* p, const QColor& colour) {
    if (!p)
        return;
    QPalette palette = p->palette();
    palette.setColor(QPalette::WindowText, colour);
    p->setPalette(palette);
    p->setButtonTextColor(colour);
}

// ---- the form's widgets

QFrame* makeFrame(QWidget* parent, const char* name, const QRect& geometry,
                  const char* background = nullptr) {
    // The parent owns the widget. The object name matters as much as the pointer, because
    // displayWidgets and languageChange find the form's widgets by name.
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(geometry);
    if (background)
        NS_Utilities::setBackgroundPixmap(frame, image(background));
    return frame;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry,
                  Qt::Alignment align = Qt::AlignCenter) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(align);
    return label;
}

// A dial's value label shows the dial's text as every control shows it: the console's infinity
// sign as the infinity sign.
void showValueOf(CDial_zel7a* dial, QLabel* label) {
    // The label is the context of the connection, so the connection ends with the label and the
    // lambda cannot write to one that is gone.
    QObject::connect(dial, &CDial_zel7a::textualValueChange, label,
                     [label](const QString& text) { label->setText(NSControls::shownText(text)); });
}

QLabel* makePicture(QWidget* parent, const char* name, const QRect& geometry, const char* picture) {
    QLabel* label = makeLabel(parent, name, geometry);
    label->setPixmap(image(picture));
    return label;
}

// How a key behaves.
enum KeyFlag {
    kToggle = 1,
    kSwapped = 2,
    kDisabledImage = 4,
    kNoUndo = 8,
};

// rows is the number of sub-images in the picture, and flags combines KeyFlag bits. Without
// kToggle the key is not checkable, so it holds no state and is used through its press or click
// signal.
COnOffButton_zel7a* makeKey(QWidget* parent, const char* name, const QRect& geometry, const char* picture,
                            int rows, int flags) {
    auto* key = new COnOffButton_zel7a(parent, name);
    key->setGeometry(geometry);
    key->setFocusPolicy(Qt::NoFocus);
    key->setText(QString());
    key->setCheckable(flags & kToggle);
    key->setnSubImages(rows);
    if (flags & kDisabledImage)
        key->setHasDisableImage(true);
    if (flags & kSwapped)
        key->setimagesSwapped(true);
    if (flags & kNoUndo)
        key->setUndoEnable(false);
    key->setCombinedImage(image(picture));
    // Keys without an address of their own (rack, library, tap, flat) stay shown when the window binds.
    key->setDisableAutoHide(true);
    return key;
}

CDial_zel7a* makeDial(QWidget* parent, const char* name, const QRect& geometry, const char* picture) {
    auto* dial = new CDial_zel7a(parent, name);
    dial->setGeometry(geometry);
    // Sub-images count from 0, so 61 is the last of the 62: it is kept for the disabled dial,
    // which leaves 0 to 60 for the enabled one.
    dial->setnSubImages(62);
    dial->setdisabledImageIndex(61);
    dial->setCombinedImage(image(picture));
    return dial;
}

// The selector, the meter picture and its background are chosen together by the one flag.
// buildForm drops the returned pointer: the parent owns the meter, and languageChange finds it by
// name to give it its address.
CMeter_zel7a* makeMeter(QWidget* parent, const char* name, const QRect& geometry, bool gainReduction) {
    auto* meter = new CMeter_zel7a(parent, name);
    meter->setGeometry(geometry);
    meter->setMeterSelector(gainReduction ? CMeter_zel7a::eMtr_GR_Eff : CMeter_zel7a::eMtr_Normal_Eff);
    meter->setMeterImage(image(gainReduction ? "orv3_efct_lmt_gr_dis.png" : "orv3_efct_lmt_lr.png"));
    meter->setMeterBgndImage(
        image(gainReduction ? "orv3_efct_lmt_gr_dis_bak.png" : "orv3_efct_lmt_lr_bak.png"));
    return meter;
}

CPopup_zel7a* makePatchPopup(QWidget* parent, const char* name, const QRect& geometry, int table) {
    auto* popup = new CPopup_zel7a(parent, name);
    popup->setGeometry(geometry);
    popup->setFocusPolicy(Qt::NoFocus);
    popup->setTableId(table);
    popup->setColumnsCount(8);
    popup->setAlignment(int(Qt::AlignCenter));
    NSStripForm::setColours(popup, kFormText, kPopupBack);
    // Table 37 is the one buildForm gives to the two output pop-ups, so those are taken out of
    // undo, while the input pop-ups with table 16 keep the default.
    if (table == 37)
        popup->setUndoEnable(false);
    return popup;
}

CNameEditor_zel7a* makeNameEditor(QWidget* parent, const char* name, const QRect& geometry) {
    auto* editor = new CNameEditor_zel7a(parent, name);
    editor->setGeometry(geometry);
    editor->setMaxLength(4);
    editor->setAlignment(Qt::AlignCenter);
    // Only a starting colour: showPatchName sets it again for each patch, by the kind of channel
    // behind it.
    NSStripForm::setColours(editor, kInputNameColour, kPopupBack);
    return editor;
}

// The named addresses of the first table of the form, set by languageChange.
struct Binding {
    const char* object;
    const char* address;
};
// Each object name has to match a name given in buildForm, since an entry whose widget is not
// found is passed over silently. Some addresses appear twice: clean_btn and drive_btn share
// parameter 27, and Meter1 and Meter1_2 show the same reading on the two pages of wstackGR.
constexpr Binding kBindings[] = {
    {"dial_group_balance", "FEkEffect/kEffectMix"},
    {"clean_btn", "FEkEffect/kEffectParam27"},
    {"drive_btn", "FEkEffect/kEffectParam27"},
    {"cOnOffButton30", "FEkSetupCueEffect/kCueOn"},
    {"bypass", "FEkEffect/kEffectBypass"},
    {"tempo_dial", "FEkEffect/kEffectBPM"},
    {"midi_clk", "FEkBackupEffect/kEffectMidiClkFlag"},
    {"recButton", "FEkBackupEffect/kEffectRecFlag"},
    {"playButton", "FEkBackupEffect/kEffectPlayFlag"},
    {"mid", "FEkEffect/kEffectParam31"},
    {"high", "FEkEffect/kEffectParam32"},
    {"cOnOffButton56", "FEkEffect/kEffectParam30"},
    {"leftInputChMenu", "FEkBackupEffectSrc/kEffectIn1"},
    {"rightInputChMenu", "FEkBackupEffectSrc/kEffectIn2"},
    {"leftOutputChMenu", "FEkBackupEffectDst/kEffectOut1"},
    {"rightOutputChMenu", "FEkBackupEffectDst/kEffectOut2"},
    {"inputLMeter", "FEkMeterEffectRaw/kMeterFxInL"},
    {"inputRMeter", "FEkMeterEffectRaw/kMeterFxInR"},
    {"outputLMeter", "FEkMeterEffectRaw/kMeterFxOutL"},
    {"outputRMeter", "FEkMeterEffectRaw/kMeterFxOutR"},
    {"Meter1", "FEkMeterEffectRaw/kMeterGR1"},
    {"Meter3", "FEkMeterEffectRaw/kMeterGR3"},
    {"Meter2", "FEkMeterEffectRaw/kMeterGR2"},
    {"Meter1_2", "FEkMeterEffectRaw/kMeterGR1"},
    {"Meter2_2", "FEkMeterEffectRaw/kMeterGR2"},
};

// The rack buttons' pictures, button n at n - 1.
const char* const kRackPictures[kRacks] = {
    "orv3_efct_nsw_1_orange.png", "orv3_efct_nsw_2_orange.png", "orv3_efct_nsw_3_orange.png",
    "orv3_efct_nsw_4_orange.png", "orv3_efct_nsw_5_orange.png", "orv3_efct_nsw_6_orange.png",
    "orv3_efct_nsw_7_orange.png", "orv3_efct_nsw_8_orange.png",
};

} // namespace

// chosen: the positions no stated figure fixes, within 861 x 420: the input
// column on the left, the 4 x 8 dials, the type-specific column, the output
// column on the right; the type bar and the rack buttons on top.
void EFFECT::buildForm() {
    effect_main = makeFrame(this, "effect_main", QRect(0, 0, 861, 420), "orv3_efct_bak.png");
    NSStripForm::setColours(effect_main, kFormText, QColor(32, 36, 40));

    library_button = makeKey(effect_main, "library_button", QRect(8, 10, 64, 20), "orv3_efct_nsw_library.png",
                             2, kSwapped);
    effect_type = new CPopup_zel7a(effect_main, "effect_type");
    effect_type->setGeometry(80, 10, 150, 20);
    effect_type->setFocusPolicy(Qt::NoFocus);
    effect_type->setTableId(260);
    // The type pop-up has no entry in kBindings, so like the keys without an address it must be
    // kept from hiding when the window binds.
    effect_type->setDisableAutoHide(true);
    effect_type->setColumnsCount(5);
    effect_type->setLabelSize(QSize(111, 16));
    effect_type->setAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
    NSStripForm::setColours(effect_type, kFormText, kPopupBack);
    effect_name_display = makeLabel(effect_main, "effect_name_display", QRect(238, 10, 150, 20),
                                    Qt::AlignLeft | Qt::AlignVCenter);
    effect_ioType = makeLabel(effect_main, "effect_ioType", QRect(392, 10, 80, 20));
    for (int n = 1; n <= kRacks; ++n) {
        const QByteArray name = QByteArray("effect_no_") + QByteArray::number(n);
        effect_no[n - 1] = makeKey(effect_main, name.constData(), QRect(480 + (n - 1) * 46, 10, 42, 20),
                                   kRackPictures[n - 1], 4, kToggle | kDisabledImage);
        // The number tells the keys apart when connectSelectionProxy ties all of them to one rack
        // proxy: the first key carries 1, the next 2.
        effect_no[n - 1]->setBoolClipValue(n);
    }

    // The patches: input column on the left, output column on the right.
    input_Meter = makeFrame(effect_main, "input_Meter", QRect(6, 44, 88, 368));
    leftInputChMenu = makePatchPopup(input_Meter, "leftInputChMenu", QRect(2, 4, 84, 18), 16);
    rightInputChMenu = makePatchPopup(input_Meter, "rightInputChMenu", QRect(2, 26, 84, 18), 16);
    inputLName = makeNameEditor(input_Meter, "inputLName", QRect(2, 50, 40, 16));
    inputRName = makeNameEditor(input_Meter, "inputRName", QRect(46, 50, 40, 16));
    makeMeter(input_Meter, "inputLMeter", QRect(30, 80, 8, 110), false);
    makeMeter(input_Meter, "inputRMeter", QRect(50, 80, 8, 110), false);

    output_Meter = makeFrame(effect_main, "output_Meter", QRect(767, 44, 88, 368));
    makeMeter(output_Meter, "outputLMeter", QRect(30, 80, 8, 110), false);
    makeMeter(output_Meter, "outputRMeter", QRect(50, 80, 8, 110), false);
    outputLName = makeNameEditor(output_Meter, "outputLName", QRect(2, 50, 40, 16));
    outputRName = makeNameEditor(output_Meter, "outputRName", QRect(46, 50, 40, 16));
    leftOutputChMenu = makePatchPopup(output_Meter, "leftOutputChMenu", QRect(2, 4, 84, 18), 37);
    rightOutputChMenu = makePatchPopup(output_Meter, "rightOutputChMenu", QRect(2, 26, 84, 18), 37);

    dial_group_generic = makeFrame(effect_main, "dial_group_generic", QRect(98, 44, 490, 322));
    labelNotAvailable = makeLabel(dial_group_generic, "labelNotAvailable", QRect(95, 130, 300, 50));
    NSStripForm::setColours(labelNotAvailable, QColor(255, 0, 0), QColor(Qt::black));
    labelNotAvailable->setAutoFillBackground(true);
    QFont big = labelNotAvailable->font();
    big.setFamily(QStringLiteral("Kestrine Big Font"));
    big.setPointSize(8);
    labelNotAvailable->setFont(big);

    dial_group_specific = makeFrame(effect_main, "dial_group_specific", QRect(592, 44, 172, 368));
    dial_group_balance =
        makeDial(dial_group_specific, "dial_group_balance", QRect(10, 4, 40, 40), "orv3_efct_knb_left.png");
    dial_group_balance->setInverted(true);
    parm_disp_balance = makeLabel(dial_group_specific, "parm_disp_balance", QRect(0, 46, 60, 14));
    cOnOffButton30 = makeKey(dial_group_specific, "cOnOffButton30", QRect(66, 6, 48, 18),
                             "orv3_efct_nsw_on.png", 3, kToggle);
    bypass =
        makeKey(dial_group_specific, "bypass", QRect(66, 30, 48, 18), "orv3_efct_nsw_bypass.png", 3, kToggle);

    dial_group_tempo = makeFrame(dial_group_specific, "dial_group_tempo", QRect(0, 66, 172, 74));
    makePicture(dial_group_tempo, "tempo_title", QRect(4, 2, 60, 14), "orv3_efct_txt_tempo.png");
    tap_tempo = makeKey(dial_group_tempo, "tap_tempo", QRect(4, 22, 56, 18), "orv3_efct_nsw_taptempo.png", 2,
                        kSwapped);
    midi_clk =
        makeKey(dial_group_tempo, "midi_clk", QRect(4, 46, 56, 18), "orv3_efct_nsw_midiclk.png", 3, kToggle);
    tempo_dial = makeDial(dial_group_tempo, "tempo_dial", QRect(70, 18, 40, 40), "orv3_efct_knb_left.png");
    tempo_dial->setInverted(true);
    parm_disp_tempo = makeLabel(dial_group_tempo, "parm_disp_tempo", QRect(112, 30, 58, 14));
    parm_disp_tempo->setTextFormat(Qt::PlainText);

    dial_group_plyRec = makeFrame(dial_group_specific, "dial_group_plyRec", QRect(0, 142, 172, 60));
    makePicture(dial_group_plyRec, "plyRec_title", QRect(4, 2, 90, 14), "orv3_efct_txt_play_rec.png");
    recButton = makeKey(dial_group_plyRec, "recButton", QRect(4, 20, 48, 18), "orv3_efct_nsw_rec.png", 4,
                        kToggle | kDisabledImage | kNoUndo);
    playButton = makeKey(dial_group_plyRec, "playButton", QRect(58, 20, 48, 18), "orv3_efct_nsw_piay.png", 4,
                         kToggle | kDisabledImage | kNoUndo);
    FrzprogressBar = new QProgressBar(dial_group_plyRec);
    FrzprogressBar->setObjectName(QStringLiteral("FrzprogressBar"));
    FrzprogressBar->setGeometry(4, 44, 164, 10);
    FrzprogressBar->setRange(0, kFreezeSteps);
    FrzprogressBar->setTextVisible(false);
    NSStripForm::setColours(FrzprogressBar, QColor(Qt::white), QColor(Qt::black));

    // Types with gain-reduction meters have no tempo and no freeze: the
    // meters share their place.
    dial_group_GR = makeFrame(dial_group_specific, "dial_group_GR", QRect(0, 66, 172, 136));
    makePicture(dial_group_GR, "grmeter_title", QRect(4, 2, 60, 14), "orv3_efct_txt_gr.png");
    wstackGR = new QStackedWidget(dial_group_GR);
    wstackGR->setObjectName(QStringLiteral("wstackGR"));
    wstackGR->setGeometry(4, 18, 164, 110);
    auto* pageGR = new QWidget(wstackGR);
    pageGR->setObjectName(QStringLiteral("pageGR"));
    QFrame* back = makeFrame(pageGR, "GR_bak", QRect(0, 0, 164, 110), "orv3_efct_bak_gr.png");
    // From left to right the meters are 1, 3 and 2, at x 40, 78 and 116, so neither names nor
    // addresses follow the positions.
    makeMeter(back, "Meter1", QRect(40, 11, 8, 88), true);
    makeMeter(back, "Meter3", QRect(78, 11, 8, 88), true);
    makeMeter(back, "Meter2", QRect(116, 11, 8, 88), true);
    auto* pageDeEsser = new QWidget(wstackGR);
    pageDeEsser->setObjectName(QStringLiteral("pageDeEsserGR"));
    back = makeFrame(pageDeEsser, "GR_bak_DeEsser", QRect(0, 0, 164, 110), "orv3_efct_bak_gr_deesser.png");
    makeMeter(back, "Meter1_2", QRect(58, 11, 8, 88), true);
    makeMeter(back, "Meter2_2", QRect(98, 11, 8, 88), true);
    // The order of these two calls fixes the page indices: performUnitChange raises 0 for the
    // general meters and 1 for the de-esser by number.
    wstackGR->addWidget(pageGR);
    wstackGR->addWidget(pageDeEsser);

    dial_group_solo = makeFrame(dial_group_specific, "dial_group_solo", QRect(0, 206, 172, 44));
    makePicture(dial_group_solo, "solo_title", QRect(4, 2, 60, 14), "orv3_efct_txt_solo.png");
    cOnOffButton56 = makeKey(dial_group_solo, "cOnOffButton56", QRect(4, 20, 48, 18), "orv3_efct_nsw_low.png",
                             4, kToggle | kDisabledImage);
    mid = makeKey(dial_group_solo, "mid", QRect(58, 20, 48, 18), "orv3_efct_nsw_mid.png", 4,
                  kToggle | kDisabledImage);
    high = makeKey(dial_group_solo, "high", QRect(112, 20, 48, 18), "orv3_efct_nsw_higi.png", 4,
                   kToggle | kDisabledImage);

    dial_group_EQK9T = makeFrame(dial_group_specific, "dial_group_EQK9T", QRect(0, 254, 172, 44));
    flat_btn =
        makeKey(dial_group_EQK9T, "flat_btn", QRect(4, 20, 48, 18), "orv3_efct_nsw_flat.png", 2, kSwapped);
    makePicture(dial_group_EQK9T, "type_title", QRect(58, 2, 60, 14), "orv3_efct_txt_type.png");
    clean_btn =
        makeKey(dial_group_EQK9T, "clean_btn", QRect(58, 20, 48, 18), "orv3_efct_nsw_drive.png", 4, kToggle);
    // clean_btn and drive_btn write the same parameter 27 and differ only in the value they stand
    // for, 2 here and 1 for the other, so setting one clears the other.
    clean_btn->setBoolClipValue(2);
    drive_btn =
        makeKey(dial_group_EQK9T, "drive_btn", QRect(112, 20, 48, 18), "orv3_efct_nsw_clean.png", 4, kToggle);
    drive_btn->setBoolClipValue(1);
}

// The order of the steps counts: languageChange looks widgets up by name and needs buildForm done,
// and the signals are connected to widgets that exist by then. init comes last and fixes the
// window at the size set here; the parameter dials it makes get their addresses there, not from
// kBindings.
EFFECT::EFFECT(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("EFFECT"));
    NSStripParts::setStripFont(this);
    buildForm();
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(861, 420)));

    showValueOf(dial_group_balance, parm_disp_balance);
    showValueOf(tempo_dial, parm_disp_tempo);
    // Taps are timed from the press, not the click, so how long the key is held does not enter the
    // interval.
    connect(tap_tempo, &QAbstractButton::pressed, this, &EFFECT::tapTime);
    // The tapped tempo is set on the dial, which carries the kEffectBPM address; the tap code
    // itself writes no parameter.
    connect(this, &EFFECT::elapsedBPM, tempo_dial, [this](int bpm) { tempo_dial->setValue(bpm); });
    // Play is momentary: the rack played while the key is held stops however the press ends.
    m_freezePlayKey = new NSControls::MomentaryKey(playButton);
    connect(m_freezePlayKey, &NSControls::MomentaryKey::started, this, &EFFECT::FreezePlayPressEvent);
    connect(m_freezePlayKey, &NSControls::MomentaryKey::stopped, this, &EFFECT::FreezePlayReleaseEvent);
    connect(recButton, &QAbstractButton::pressed, this, &EFFECT::FreezeRecEvent);
    for (CPopup_zel7a* p : {leftInputChMenu, rightInputChMenu})
        connect(p, qOverload<int, CPopup_zel7a*>(&CPopup_zel7a::selectionChanged), this,
                &EFFECT::setInLabelColor);
    for (CPopup_zel7a* p : {leftOutputChMenu, rightOutputChMenu})
        connect(p, qOverload<int, CPopup_zel7a*>(&CPopup_zel7a::selectionChanged), this,
                &EFFECT::setOutLabelColor);
    connect(flat_btn, &QAbstractButton::clicked, this, &EFFECT::handle_EQK9TdoFlat);
    init();
}

EFFECT::~EFFECT() {
    // A play held while the window goes stops while the window can still send it.
    delete m_freezePlayKey.data();
}

void EFFECT::init() {
    // The 32 parameter dials, 4 rows of 8, each with its value and name above it.
    for (int k = 1; k <= 32; ++k) {
        // Cells are 61 wide and 80 high, eight to a row: dial 10 lands at x 61, y 80, and dial 32
        // at x 427, y 240, which still fits the 490 x 322 frame.
        const int x = ((k - 1) % 8) * 61, y = ((k - 1) / 8) * 80;
        const QByteArray group = "dial_group_" + QByteArray::number(k);
        CDial_zel7a* dial = makeDial(dial_group_generic, group.constData(), QRect(x + 10, y + 34, 40, 40),
                                     "orv3_efct_knb_120right.png");
        // Only a first address: performUnitChange gives the dial a new one, or clears it, for each
        // effect type.
        dial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(k));
        // Whether a parameter dial shows is decided by performUnitChange from the answer for its
        // display index, not by the binding.
        dial->setDisableAutoHide(true);
        dial->setFocusPolicy(Qt::ClickFocus);
        if (k == 1)
            dial->setfxValueTransform(true);
        dials[k - 1] = dial;
        const QByteArray disp = "parm_disp_" + QByteArray::number(k);
        QLabel* value = makeLabel(dial_group_generic, disp.constData(), QRect(x, y + 18, 61, 14));
        // Plain text keeps the label from reading a value as rich text.
        value->setTextFormat(Qt::PlainText);
        showValueOf(dial, value);
        // A value can also arrive as a picture. A QLabel holds either text or a picture, so
        // whichever is set last replaces the other.
        connect(dial, &CDial_zel7a::pixmapValueChange, value, &QLabel::setPixmap);
        const QByteArray name = "parm_name_" + QByteArray::number(k);
        makeLabel(dial_group_generic, name.constData(), QRect(x, y + 2, 61, 14));
    }
    // The notice sits over the parameter area, on the window's frame.
    labelNotAvailable->setParent(effect_main);
    // Centres the notice on the parameter frame: the frame's centre (342, 204) less the label's
    // own (149, 24) gives (193, 180). The notice cannot stay a child of that frame, because
    // handle_num_active_fx_change hides the frame exactly when the notice has to show.
    labelNotAvailable->move(dial_group_generic->geometry().center() - labelNotAvailable->rect().center());
    labelNotAvailable->hide();
    labelNotAvailable->raise();

    // A count above 0 keeps updateUnitChange from starting its timer, so no rebuild is scheduled
    // until postInitialize sets it back to 0.
    m_pendingUpdates = 1;
    // The tempo is averaged over the last three intervals, which takes four taps.
    m_tapLimit = 3;
    setFixedSize(size());
    for (CPopup_zel7a* p :
         {effect_type, leftInputChMenu, rightInputChMenu, leftOutputChMenu, rightOutputChMenu})
        NSStripParts::setStripFont(p, 8);
    // Read as group sizes, the numbers match the ranges in stripChannelOf: 1, then 24 (values 1 to
    // 24), 48 and 8 (25 to 80), 24, 8 and 4 (81 to 116), and a last 3 (117 to 119), which
    // removeMonitorInsertEntries takes out.
    for (CPopup_zel7a* p : {leftInputChMenu, rightInputChMenu})
        p->setGroupOverride(QStringLiteral("1;24;48;8;24;8;4;3"));
    // Here the sizes give value 0, then 1 to 64 (48, 8, 8), 65 to 120 (48, 8), 121 to 156 (24, 8,
    // 4) and a last three, 157 to 159.
    for (CPopup_zel7a* p : {leftOutputChMenu, rightOutputChMenu})
        p->setGroupOverride(QStringLiteral("1;48;8;8;48;8;24;8;4;3"));
}

void EFFECT::languageChange() {
    setWindowTitle(tr("Effect Editor"));
    // The captions are part of the key pictures, so any text would be drawn in addition to them.
    for (COnOffButton_zel7a* button : findChildren<COnOffButton_zel7a*>())
        button->setText(QString());
    // A label's text and picture are one: the title keeps its picture, which carries the caption.
    if (auto* title = findChild<QLabel*>(QStringLiteral("type_title")); title && title->pixmap().isNull())
        title->setText(QString());
    labelNotAvailable->setText(tr("This Effect is not available.\nBecause GEQ is used."));
    for (const Binding& b : kBindings) {
        QObject* target = findChild<QObject*>(QLatin1String(b.object));
        // The proxy type is not a QObject class, so it takes a dynamic_cast to reach it from the
        // widget; the cast also gives null for a widget that was not found, and the entry is
        // skipped.
        if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(target))
            proxy->setNamedAddress(QLatin1String(b.address));
    }
}

// Gives -1 until postInitialize has made the rack proxy, even when setRack has already stored a
// rack to show.
int EFFECT::rack() const {
    return m_rackProxy ? m_rackProxy->getValue() : -1;
}

void EFFECT::setRack(int rack) {
    // Before the proxy exists the rack is only remembered, the latest request replacing an earlier
    // one; connectSelectionProxy applies it.
    if (!m_rackProxy) {
        m_pendingRack = rack;
        return;
    }
    m_rackProxy->setValue(rack);
    // A window given its rack before it first shows (the host opening a locked rack) shows
    // that rack built in its first frame; one built for that rack and the type it holds is that
    // window already.
    if (!isVisible() && !builtFor(rack))
        buildForRack();
}

// Compares the type as well as the rack, since the type a rack holds can change after the window
// was built for it. Without a memory API the answer is no.
bool EFFECT::builtFor(int rack) {
    IMemAPI* api = memAPI();
    return api && m_built.rack == rack &&
           m_built.row ==
               api->MAPI_getValue(kEffectElement, kEffectTypeParameter, short(rack), false, nullptr);
}

// Undoes what postInitialize made, so that it can run again for another memory API. Most notifiers
// and the patch confirmations are children of the binding object and go with it; the rack proxy
// and the name observers are not, and are deleted one by one.
void EFFECT::dropBinding() {
    delete m_binding.data();
    delete m_rackProxy;
    m_rackProxy = nullptr;
    for (TNameObserver_zel7a*& o : m_nameObservers) {
        delete o;
        o = nullptr;
    }
    // Lets setupNameEdit make the patch notifiers again, as the old ones went with the binding.
    m_patchNotifiers = false;
    for (CPopup_zel7a* p : {leftInputChMenu, rightInputChMenu, leftOutputChMenu, rightOutputChMenu})
        p->setUserConfirmAction(nullptr);
    // The widgets outlive the binding, so their connections to this form have to be cut by hand.
    // postInitialize connects them afresh, and a connection left over would run each handler
    // twice.
    disconnect(effect_type, nullptr, this, nullptr);
    disconnect(this, &EFFECT::unitChanged, this, &EFFECT::closePatchConfirmDialog);
}

void EFFECT::postInitialize(int) {
    IMemAPI* api = memAPI();
    if (api && m_boundTo && api != m_boundTo)
        dropBinding();
    // A second call with the same API stops here because the proxy exists, so nothing is made or
    // connected twice. Without an API or its extension there is nothing to bind to; the update
    // count is released all the same.
    if (m_rackProxy || !api || !api->MAPI_extension(nullptr)) {
        m_pendingUpdates = 0;
        return;
    }
    m_boundTo = api;
    auto* binding = new QObject(this);
    binding->setObjectName(QStringLiteral("binding"));
    m_binding = binding;
    // Hands a notifier to the binding object, so that dropBinding gets rid of it with a single
    // delete.
    const auto own = [binding](CSimpleNotifier_zel7a* notifier) {
        notifier->setParent(binding);
        return notifier;
    };

    own(CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(kSelectedRack), -1, SIGNAL(unitChanged())));
    connect(this, &EFFECT::unitChanged, this, &EFFECT::closePatchConfirmDialog);

    // Kept outside the binding object, as dropBinding deletes it separately. The Create call that
    // follows is handed this proxy, so the same object reports rack changes to updateUnitChange
    // and serves as the source of the current rack.
    m_rackProxy = new CValueRangeProxy_zel7a(this, "rackProxy");
    CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(kSelectedRack), -1, SLOT(updateUnitChange(int)),
                                  m_rackProxy);
    // The rack's change cancels pending choices at once, ahead of the delayed rebuild. The new
    // rack's type is not read yet, so the last known row is passed on and performUnitChange
    // corrects it.
    connect(m_rackProxy, &CSimpleNotifier_zel7a::valueChanged, this,
            [this](int rack) { retarget(rack, m_targetRow); });

    connect(effect_type, qOverload<int>(&CPopup_zel7a::selectionChanged), this,
            &EFFECT::handle_popupTypeChange);
    own(CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("FEkEffect/kEffectType"), -1,
                                      SLOT(handle_typeChange(int))));
    // Whoever changes a parameter that another text reads (the console, another window, a dial
    // of this one), that text follows.
    for (const TextDependency& d : kTextDependencies)
        own(CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("FEkEffect/kEffectParam%1").arg(d.read),
                                          -1, SLOT(retellDependentTexts(int, CSimpleNotifier*))));
    own(CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("FEkBackupEffect/kEffectRecTimer"), 0,
                                      SLOT(handle_FrzPrgBarChanged(int))));
    if (TNameObserver_zel7a* title = TNameObserver_zel7a::CreateAndConnect(
            effect_name_display, QStringLiteral("FEkEffect/kTitle1"), true))
        title->setParent(binding);
    // Has to come after the rack proxy and the binding object: it returns without the first and
    // makes its notifiers children of the second.
    setupNameEdit();
    connect(effect_type, qOverload<int, CPopup_zel7a*>(&CPopup_zel7a::selectionChanged), this,
            &EFFECT::stripNumber);

    // The window owns its confirmations.
    leftInputChMenu->setUserConfirmAction(new EffectInPatchConfirm(api, leftInputChMenu, this));
    rightInputChMenu->setUserConfirmAction(new EffectInPatchConfirm(api, rightInputChMenu, this));
    leftOutputChMenu->setUserConfirmAction(new EffectOutPatchConfirm(api, leftOutputChMenu, this));
    rightOutputChMenu->setUserConfirmAction(new EffectOutPatchConfirm(api, rightOutputChMenu, this));
    for (CPopup_zel7a* p : {leftInputChMenu, rightInputChMenu, leftOutputChMenu, rightOutputChMenu})
        static_cast<QObject*>(dynamic_cast<EffectPatchConfirm*>(p->userConfirmAction()))->setParent(binding);

    own(CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                      SLOT(handle_pair_mode_change(int))));
    own(CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                      SLOT(handle_num_active_fx_change(int))));
    // On the first run init had set the count to 1, so requests that came in during the set-up
    // started no timer. From here the first updateUnitChange starts one.
    m_pendingUpdates = 0;
}

void EFFECT::connectSelectionProxy() {
    if (!m_rackProxy)
        return;
    // A locked window stays on its rack: the proxy leaves active mode and the library key is
    // disabled.
    if (isLocked()) {
        m_rackProxy->disableActiveMode();
        library_button->setEnabled(false);
    }
    // Each key and the proxy are connected both ways, so a press selects the rack and a rack
    // change from elsewhere moves the keys. The unique connections let this method run again
    // without doubling them.
    for (COnOffButton_zel7a* button : effect_no) {
        connect(m_rackProxy, &CSimpleNotifier_zel7a::valueChanged, button,
                &COnOffButton_zel7a::setNonBoolValue, Qt::UniqueConnection);
        connect(button, &COnOffButton_zel7a::valueChanged, m_rackProxy, &CSimpleNotifier_zel7a::setValue,
                Qt::UniqueConnection);
        button->setSelectionObject(m_rackProxy);
    }
    // Applied only after the keys are connected, so that they follow the stored rack. Resetting it
    // to -1 keeps a later call from jumping back to it.
    if (m_pendingRack >= 0) {
        m_rackProxy->setValue(m_pendingRack);
        m_pendingRack = -1;
    }
}

void EFFECT::stripNumber(int, CPopup_zel7a* popup) {
    if (popup != effect_type)
        return;
    const QString text = popup->text();
    // The first four characters of the entry are cut off for display: a text of ten keeps its last
    // six. A text of four or fewer is left alone, so the pop-up does not end up blank.
    if (text.size() > 4) {
        popup->setText(text.mid(4));
        popup->updateErasePixmap(nullptr);
    }
}

void EFFECT::updateUnitChange(int) {
    // Only the request that finds the count at 0 starts the timer; the others just add to it.
    // Three changes in quick succession give a count of 3, one timer and one rebuild.
    if (m_pendingUpdates++ == 0)
        QTimer::singleShot(NSControls::timing().effectRebuildMs, this, &EFFECT::performUnitChange);
}

void EFFECT::buildForRack() {
    // performUnitChange does nothing at a count of 0, so at least one request has to be on record.
    // The build then clears the count, and a timer still running finds 0 and builds nothing.
    m_pendingUpdates = std::max(m_pendingUpdates, 1);
    performUnitChange();
}

void EFFECT::handle_typeChange(int row) {
    // The type's notifier follows the rack a build binds to: bound to the rack just built, it
    // tells the type that build showed, which is no change.
    if (m_rackProxy && m_built.rack == m_rackProxy->getValue() && m_built.row == row)
        return;
    // A dial held on the old effect would turn the new effect's parameter
    // of the same number until the rebuild: it lets go now.
    if (m_rackProxy)
        retarget(m_rackProxy->getValue(), row);
    updateUnitChange(-1);
}

void EFFECT::performUnitChange() {
    IMemAPI* api = memAPI();
    if (m_pendingUpdates <= 0 || !api || !m_rackProxy)
        return;
    // Cleared before the work starts, so a change that arrives during the build schedules another
    // one instead of being lost.
    m_pendingUpdates = 0;
    IMemAPIxtnd* x = api->MAPI_extension(nullptr);
    if (!x)
        return;
    ++m_rebuilds;
    const int r = m_rackProxy->getValue();
    const int row = api->MAPI_getValue(kEffectElement, kEffectTypeParameter, short(r), false, nullptr);
    // Recorded before the controls are bound below: the type notifier may report this same type
    // while binding, and handle_typeChange recognises it by these two values.
    m_built = {r, row};
    int s = row;
    // s goes in as the type's row and comes back as the pop-up's selection. The two numberings are
    // kept apart: row is used for comparisons and texts, s only for the pop-up.
    x->MAPI_effectTypeFromName(nullptr, &s, nullptr);
    retarget(r, row);
    {
        // The type the rack holds shown is no choice of the user's, nor a change to build for again.
        const QScopedValueRollback<bool> building(m_showingType, true);
        effect_type->setSelection(s);
    }
    QString io;
    x->MAPI_effectTypeIOText(&io, row);
    effect_ioType->setText(io);

    for (int i = 0; i < kDisplayIndices; ++i) {
        int kind = 0, slot = i;
        QString label;
        // Starting values that the call below may overwrite: display index 0 stands for parameter
        // 11, index 31 for parameter 42.
        short element = kEffectElement, parameter = short(i + 11);
        char visible = 0;
        const long answer =
            x->MAPI_effectControlInfo(&kind, &slot, &label, &element, &parameter, r, &visible);
        bool shown = visible != 0;
        // 255 means that no slot was given, and the index itself is used.
        if (slot == 255)
            slot = i;
        if (i == kGainReductionIndex) {
            // The de-esser shows its meters whatever the answer was, and has its own page with two
            // of them. Other types get the page with three, and only when the answer shows the
            // index.
            if (row == kDeEsserRow) {
                shown = true;
                wstackGR->setCurrentIndex(1);
            } else if (shown) {
                wstackGR->setCurrentIndex(0);
            }
        }
        const DisplayWidgets& widgets = displayWidgets(i);
        if (QLabel* name = widgets.name) {
            name->setText(label);
            name->setVisible(shown);
        }
        if (QWidget* group = widgets.group) {
            if (auto* dial = qobject_cast<CDial_zel7a*>(group)) {
                // Takes back a table set by the build for an earlier type; otherwise the 4096 set
                // below would stay on a dial whose new parameter does not need it.
                if (slot <= 31)
                    dial->setTableId(0);
                if (answer != 0) {
                    dial->setNamedAddress(QString());
                } else {
                    // The reverse of paramOf: parameter 16 becomes kEffectParam6.
                    dial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(parameter - 10));
                    // The second of two display indices of one parameter
                    // shows the value in that index's format.
                    if (kind == -1 || kind == 255)
                        dial->setTableId(4096);
                }
            }
            group->setVisible(shown);
        }
        if (QLabel* value = widgets.value)
            value->setVisible(shown);
    }
    // Binding waits until the loop has given every dial its address for this type; the rack number
    // is the channel bound.
    api->MAPI_bindChildProxies(this, r);
    removeMonitorInsertEntries();
    // Every dial tells its value once more, so that the value labels, which are fed only by the
    // dials' signals, show the texts of the effect just built.
    for (CDial_zel7a* dial : findChildren<CDial_zel7a*>())
        dial->emitValueChanges(false);
    // Asked again in each build, because the answer depends on the rack as well as on the number
    // of active effects.
    handle_num_active_fx_change(api->MAPI_getValue(kActiveFxElement, 0, 0, false, nullptr));
}

const EFFECT::DisplayWidgets& EFFECT::displayWidgets(int index) {
    // The form's widgets never change: found in one walk of the form, not in
    // three tree searches per display index.
    if (m_displayWidgets.empty()) {
        QHash<QString, QWidget*> named;
        const QList<QWidget*> all = findChildren<QWidget*>();
        // If two widgets share a name, the first one found is kept. Names that are missing here,
        // "void" among them, give null pointers in the table.
        for (QWidget* widget : all)
            if (!named.contains(widget->objectName()))
                named.insert(widget->objectName(), widget);
        m_displayWidgets.resize(kDisplayIndices);
        for (int i = 0; i < kDisplayIndices; ++i) {
            const ControlNames names = controlWidgetNames(i);
            DisplayWidgets& w = m_displayWidgets[std::size_t(i)];
            w.name = qobject_cast<QLabel*>(named.value(names.name));
            w.group = named.value(names.group);
            w.value = qobject_cast<QLabel*>(named.value(names.value));
        }
    }
    // index has to lie between 0 and 91. The table is filled on the first call and not resized
    // afterwards, so the reference handed out stays valid as long as the form.
    return m_displayWidgets[std::size_t(index)];
}

void EFFECT::retarget(int rack, int row) {
    // The notifiers and the rebuild both report here. If the type on rack 2 goes from 58 to 59,
    // the notifier's report cancels, and the rebuild's report of the same pair returns here;
    // otherwise it would close a choice the user opened in between.
    if (rack == m_targetRack && row == m_targetRow)
        return;
    // What the user began on the rack or the effect the window leaves ends
    // with it: open choice windows close, questions end as No, held dials let go.
    NSControls::PendingTarget::cancelWithin(this);
    m_targetRack = rack;
    m_targetRow = row;
}

void EFFECT::retellDependentTexts(int, CSimpleNotifier* notifier) {
    if (!notifier)
        return;
    for (const TextDependency& d : kTextDependencies) {
        // Goes by the type that was built, since the dials still show that one: with row 59, only
        // a report for parameter 16 passes for the entry {58, 60, 6, 1}.
        if (m_built.row < d.first || m_built.row > d.last || notifier->parameter != paramOf(d.read))
            continue;
        // Dials are matched by the parameter they are bound to now, not by their position, because
        // a build may give a dial another parameter and more than one dial can show the same one.
        for (CDial_zel7a* dial : dials)
            if (dial && dial->element == kEffectElement && dial->parameter == paramOf(d.shown))
                dial->emitValueChanges(false);
    }
}

void EFFECT::handle_num_active_fx_change(int n) {
    if (!m_rackProxy)
        return;
    // Racks count from 0 here: with 4 active effects, racks 0 to 3 show their parameters and rack
    // 4 shows the notice instead.
    const bool available = m_rackProxy->getValue() < n;
    dial_group_generic->setVisible(available);
    labelNotAvailable->setVisible(!available);
}

void EFFECT::handle_popupTypeChange(int s) {
    // performUnitChange sets the pop-up to the type the rack already holds; taking that for a
    // choice would send a change and ask for another build.
    if (m_showingType)
        return;
    IMemAPI* api = memAPI();
    IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr;
    if (!x || !m_rackProxy)
        return;
    const int r = m_rackProxy->getValue();
    // The rack's row is turned into a selection number first, as s can only be compared with that.
    int current = api->MAPI_getValue(kEffectElement, kEffectTypeParameter, short(r), false, nullptr);
    x->MAPI_effectTypeFromName(nullptr, &current, nullptr);
    // The call takes the selection plus one, so the first entry is sent as 1. Choosing the type
    // already there sends nothing.
    if (s != current)
        x->MAPI_changeEffectType(unsigned(s + 1), r);
    // Asked for even when the same type was chosen. If the type's own notifier reports before the
    // timer fires, its request joins this one.
    updateUnitChange(-1);
}

// ---- tap tempo, freeze, flat, patch names

void EFFECT::addTapInterval(float ms) {
    // Drops the oldest intervals until there is room for one more. m_tapLimit has to be at least
    // 1: with 0 the condition would hold for an empty list too.
    while (m_tapIntervals.size() >= m_tapLimit)
        m_tapIntervals.removeFirst();
    m_tapIntervals.append(ms);
}

void EFFECT::clearTapIntervals() {
    m_tapIntervals.clear();
}

int EFFECT::averageTapBPM() {
    if (m_tapIntervals.isEmpty())
        return 0;
    float sum = 0.0f;
    for (float t : m_tapIntervals)
        sum += t;
    const float mean = sum / float(m_tapIntervals.size());
    // Milliseconds per beat to beats per minute, cut down to a whole number: a mean of 500 gives
    // 120, a mean of 700 gives 85. The mean is above 0 because tapTime stores only positive
    // intervals.
    return int(1000.0 / double(mean) * 60.0);
}

void EFFECT::tapTime() {
    qint64 now = 0;
    // A clock set from outside takes the place of the built-in timer; both count in milliseconds.
    if (m_tapClock) {
        now = m_tapClock();
    } else {
        if (!m_tapTimer.isValid())
            m_tapTimer.start();
        now = m_tapTimer.elapsed();
    }
    // The first tap has nothing before it: it only starts a series.
    const float t = m_lastTap < 0 ? 0.0f : float(now - m_lastTap);
    // Stored before the interval is judged, so a tap that comes too late still serves as the first
    // tap of the next series.
    m_lastTap = now;
    // Three seconds or more between taps, 20 BPM or slower, ends the series and leaves the tempo
    // alone. Taps at 0, 500, 1000 and 1600 give the intervals 500, 500 and 600 and a last tempo of
    // 112.
    if (t <= 0.0f || t >= 3000.0f) {
        clearTapIntervals();
        return;
    }
    addTapInterval(t);
    emit elapsedBPM(averageTapBPM());
}

void EFFECT::FreezeRecEvent() {
    IMemAPI* api = memAPI();
    if (IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr; x && m_rackProxy)
        x->MAPI_sendEffectTrigger("FRZREC__", m_rackProxy->getValue(), 1);
}

void EFFECT::FreezePlayPressEvent() {
    IMemAPI* api = memAPI();
    IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr;
    if (!x || !m_rackProxy)
        return;
    const int rack = m_rackProxy->getValue();
    // The release stops the rack this press plays, wherever the window is by then.
    m_freezePlaying = FreezePlaying{MemAPIRef(api), rack};
    x->MAPI_sendEffectTrigger("FRZPLAY_", rack, 1);
}

void EFFECT::FreezePlayReleaseEvent() {
    // Takes the record and empties it in one step, so a second release sends nothing. The API and
    // rack come from the press, not from the form, which may be bound to another API or show
    // another rack by now.
    const std::optional<FreezePlaying> playing = std::exchange(m_freezePlaying, std::nullopt);
    IMemAPI* api = playing ? playing->api.get() : nullptr;
    if (IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr)
        x->MAPI_sendEffectTrigger("FRZPLAY_", playing->rack, 0);
}

void EFFECT::handle_FrzPrgBarChanged(int v) {
    FrzprogressBar->setRange(0, kFreezeSteps);
    // QProgressBar ignores a value outside its range, so without the clamp the bar would stay
    // where it was instead of going to its end.
    FrzprogressBar->setValue(qBound(0, v, kFreezeSteps));
}

void EFFECT::handle_EQK9TdoFlat() {
    IMemAPI* api = memAPI();
    if (!api || !api->MAPI_extension(nullptr) || !m_rackProxy)
        return;
    const short r = short(m_rackProxy->getValue());
    // The type is read afresh from the rack: it may have changed while the form still shows the
    // key for the old one, and these parameter numbers mean something else in another effect.
    if (api->MAPI_getValue(kEffectElement, kEffectTypeParameter, r, false, nullptr) != kEqualizerK9TRow)
        return;
    const unsigned mask = api->MAPI_dirtyMaskAll(nullptr);
    const auto write = [&](int p, int value) {
        api->MAPI_setValue(kEffectElement, short(p), r, value, mask, 1);
    };
    // Parameter 4 is set to 0 only when parameter 1 is at 0 or 1; for higher values it is left as
    // it is. Parameters 21 and 24 form the same kind of pair below.
    if (api->MAPI_getValue(kEffectElement, short(paramOf(1)), r, false, nullptr) <= 1)
        write(paramOf(4), 0);
    if (api->MAPI_getValue(kEffectElement, short(paramOf(21)), r, false, nullptr) <= 1)
        write(paramOf(24), 0);
    // Every fourth parameter from 3 to 23, numbers 13 to 33 in the element, goes back to the
    // default that the memory API gives for this rack.
    for (int n : {3, 7, 11, 15, 19, 23})
        write(paramOf(n), api->MAPI_defaultValue(kEffectElement, short(paramOf(n)), r, 0, nullptr));
}

void EFFECT::setupNameEdit() {
    if (!memAPI() || !m_rackProxy)
        return;
    CNameEditor_zel7a* labels[4] = {inputLName, inputRName, outputLName, outputRName};
    // Read before the loop replaces the observers: a repeated call makes new observers but no
    // second set of patch notifiers.
    const bool first = m_nameObservers[0] == nullptr;
    for (int k = 0; k < 4; ++k) {
        delete m_nameObservers[k];
        m_nameObservers[k] =
            TNameObserver_zel7a::CreateAndConnect(labels[k], QLatin1String(kNameAddress), false);
    }
    if (!first || m_patchNotifiers)
        return;
    m_patchNotifiers = true;
    IMemAPI& api = *memAPI();
    const struct {
        const char* address;
        const char* slot;
    } notifiers[] = {
        {"FEkBackupEffectSrc/kEffectIn1", SLOT(handle_in1Change(int))},
        {"FEkBackupEffectSrc/kEffectIn2", SLOT(handle_in2Change(int))},
        {"FEkBackupEffectDst/kEffectOut1", SLOT(handle_in3Change(int))},
        {"FEkBackupEffectDst/kEffectOut2", SLOT(handle_in4Change(int))},
    };
    // The slots number the labels straight through: 1 and 2 are the inputs, 3 and 4 the left and
    // right output.
    for (const auto& n : notifiers)
        CSimpleNotifier_zel7a::Create(api, this, QLatin1String(n.address), -1, n.slot)->setParent(m_binding);
}

void EFFECT::showPatchName(int label, int v, bool output) {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    CNameEditor_zel7a* labels[4] = {inputLName, inputRName, outputLName, outputRName};
    CNameEditor_zel7a* editor = labels[label];
    // Input value 81 leads to channel 64, the first of the mix module; a value with no channel
    // behind it hides the editor.
    const int c = stripChannelOf(v, output);
    if (c < 0) {
        editor->hide();
        return;
    }
    editor->show();
    NSStripForm::setColours(editor, c > 63 ? kOutputNameColour : kInputNameColour, kPopupBack);
    TNameObserver_zel7a* observer = m_nameObservers[label];
    if (!observer)
        return;
    const NameModule module = nameModuleOf(c);
    const int local = c - module.first;
    // The address starts with the local channel as two upper-case hex digits: output value 30 is
    // channel 29 and gives 1DkNameInputChannel/kNameShort. Only this observer is then bound again,
    // on the same local channel.
    observer->setNamedAddress(QStringLiteral("%1").arg(local, 2, 16, QLatin1Char('0')).toUpper() +
                              QLatin1String(module.address));
    api->MAPI_bindProxy(observer, local);
}

void EFFECT::handle_in1Change(int v) {
    showPatchName(0, v, false);
}

void EFFECT::handle_in2Change(int v) {
    showPatchName(1, v, false);
}

// Label 2 is the left output, so the value is read by the output ranges, as in the next handler.
void EFFECT::handle_in3Change(int v) {
    showPatchName(2, v, true);
}

void EFFECT::handle_in4Change(int v) {
    showPatchName(3, v, true);
}

void EFFECT::setInLabelColor(int v, CPopup_zel7a* p) {
    paintPatchPopup(p, popupColour(v, false));
}

void EFFECT::setOutLabelColor(int v, CPopup_zel7a* p) {
    paintPatchPopup(p, popupColour(v, true));
}

void EFFECT::handle_pair_mode_change(int m) {
    // The lists are made anew for the pair mode, which brings back the entries taken out before;
    // they have to be removed again afterwards.
    for (CPopup_zel7a* p : {leftInputChMenu, leftOutputChMenu, rightInputChMenu, rightOutputChMenu})
        p->forceDynamicListRecreation(m);
    removeMonitorInsertEntries();
}

// Takes the last group of three out of each pop-up. The ranges start right after the last values
// with a strip channel, 116 for inputs and 156 for outputs, and have to move along with
// stripChannelOf and the group sizes in init.
void EFFECT::removeMonitorInsertEntries() {
    for (CPopup_zel7a* p : {leftInputChMenu, rightInputChMenu})
        p->removeMenuRange(117, 119);
    for (CPopup_zel7a* p : {leftOutputChMenu, rightOutputChMenu})
        p->removeMenuRange(157, 159);
}
