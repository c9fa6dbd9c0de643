/*
 * Shows a two-channel effect as two like panels, one above the other, each with five dials, two
 * toggles and a choice of meter. The constructor makes the widgets in layers, has languageChange
 * assign addresses, connects the signals and ends in init. In each panel three meters lie on the
 * same spot, and the radio buttons' slots use showOnly to leave one visible. Two buttons share the
 * output meter, so showOutputMeter also changes its address and binds it again. bindingRenewed
 * repeats the choice from the buttons' state, and numActiveFxChanged closes the window when its
 * unit is no longer active.
 */
#include "addons/q5mcomp/Q5MComp.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CRadioButton_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>

namespace NSQ5MComp {

namespace {

// Both panels use channel 1's coordinates; channel 2 adds this to each y, so its input dial sits
// at 46 + 200 = 246.
constexpr int kPanelHeight = 200;
constexpr int kGRTable = 1100;
// The gain-reduction and output meters are made from the same picture and row count, and differ in
// the table id.
constexpr int kOutputTable = 1101;
constexpr int kMeterRows = 52;

// The bound controls of one channel: object name stem, address per channel,
// table id per channel (0 none), place on channel 1's panel.
struct DialRow {
    // The order of the rows matters: the constructor and languageChange pair them with the panel's
    // dials by index.
    const char* stem;
    const char* address[2];
    // Where this is 0, as for the ratio dial, the constructor leaves setTableId uncalled.
    int tableId[2];
    QRect place;
    const char* picture;
    int positions;
};
// clang-format off
const DialRow kDials[5] = {
    {"sscmp_inputDial", {"FEkEffect/kEffectParam1", "FEkEffect/kEffectParam8"}, {-101, -109}, {38, 46, 49, 44},
     "orv3_sscs_Q5MCompVo_Input.png", 51},
    {"sscmp_ratioDial", {"FEkEffect/kEffectParam2", "FEkEffect/kEffectParam9"}, {0, 0}, {126, 46, 47, 49},
     "orv3_sscs_Q5MCompVo_Ratio.png", 5},
    {"sscmp_attackDial", {"FEkEffect/kEffectParam3", "FEkEffect/kEffectParam10"}, {-103, -111}, {216, 50, 40, 40},
     "orv3_sscs_Q5MCompVo_Attack.png", 51},
    {"sscmp_releaseDial", {"FEkEffect/kEffectParam4", "FEkEffect/kEffectParam11"}, {-104, -112},
     {216, 124, 40, 40}, "orv3_sscs_Q5MCompVo_Release.png", 51},
    {"sscmp_outputDial", {"FEkEffect/kEffectParam5", "FEkEffect/kEffectParam12"}, {-102, -110},
     {38, 120, 49, 44}, "orv3_sscs_Q5MCompVo_Output.png", 51},
};
// clang-format on
const char* const kAutoAddress[2] = {"FEkEffect/kEffectParam6", "FEkEffect/kEffectParam13"};
// Channel 2 repeats channel 1 seven parameters on. The dials take 1 to 5 and 8 to 12, the toggles
// 6 and 7, then 13 and 14.
const char* const kSideAddress[2] = {"FEkEffect/kEffectParam7", "FEkEffect/kEffectParam14"};
const char* const kGRAddress[2] = {"FEkMeterEffectRaw/kMeterGR1", "FEkMeterEffectRaw/kMeterGR2"};

// Channels count from 0 in the code and from 1 in object names: sscmp_GRRadio with channel 0
// becomes sscmp_GRRadio_1.
QString named(const char* stem, int channel) {
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(channel + 1);
}

// The meter buttons' pictures: off, tracking, on.
struct ButtonFaces {
    const char* off;
    const char* down;
    const char* on;
};
const ButtonFaces kGRFaces = {"orv3_sscs_Q5MCompGROff.png", "orv3_sscs_Q5MCompGRDown.png",
                              "orv3_sscs_Q5MCompGROn.png"};
// These faces go on push10Radio and the next set on push20Radio; the numbers in the picture names
// differ from those in the button names.
const ButtonFaces kPush6Faces = {"orv3_sscs_Q5MCompPush-6Off.png", "orv3_sscs_Q5MCompPush-6Down.png",
                                 "orv3_sscs_Q5MCompPush-6On.png"};
const ButtonFaces kPush16Faces = {"orv3_sscs_Q5MCompPush-16Off.png", "orv3_sscs_Q5MCompPush-16Down.png",
                                  "orv3_sscs_Q5MCompPush-16On.png"};
const ButtonFaces kOffFaces = {"orv3_sscs_Q5MCompOFFOff.png", "orv3_sscs_Q5MCompOFFDown.png",
                               "orv3_sscs_Q5MCompOFFOn.png"};

// Here y counts from the top of the group frame. Buttons 29 high at 0, 29, 58 and 87 fill its 116
// exactly.
CRadioButton_zel7a* meterButton(QFrame* group, const QString& name, int y, const ButtonFaces& faces) {
    auto* button = new CRadioButton_zel7a(group, name.toLatin1().constData());
    button->setObjectName(name);
    button->setGeometry(0, y, 29, 29);
    button->setFocusPolicy(Qt::NoFocus);
    button->setOffState(NSStripForm::image(faces.off));
    button->setTrackingState(NSStripForm::image(faces.down));
    button->setOnState(NSStripForm::image(faces.on));
    return button;
}

CLabelDisplay_zel7a* valueLabel(QWidget* parent, const QString& name, const QRect& place) {
    auto* label = new CLabelDisplay_zel7a(parent, name.toLatin1().constData());
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAutoFillBackground(true);
    NSStripForm::setColours(label, Qt::white, Qt::black);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Makes a meter without place or address: the constructor sets the geometry, and languageChange or
// showOutputMeter the address.
CPixmapMeter_zel7a* meter(QWidget* parent, const QString& name, const char* picture, int rows, int table) {
    auto* m = new CPixmapMeter_zel7a(parent, name.toLatin1().constData());
    m->setSubDirection(CPixmapMeter_zel7a::ColImages);
    m->setCombinedImage(NSStripForm::image(picture));
    m->setnSubImages(rows);
    m->setBoundList(QLatin1String(""));
    m->setMeterTableId(table);
    m->setFocusPolicy(Qt::NoFocus);
    return m;
}

COnOffButton_zel7a* toggle(QWidget* parent, const QString& name, const QRect& place, const char* picture) {
    auto* button = new COnOffButton_zel7a(parent, name.toLatin1().constData());
    button->setGeometry(place);
    button->setFocusPolicy(Qt::NoFocus);
    button->setnSubImages(3);
    button->setCombinedImage(NSStripForm::image(picture));
    // Left unfilled, so the panel's picture can show through around the switch.
    button->setAutoFillBackground(false);
    return button;
}

} // namespace

Q5MComp::Q5MComp(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Q5MComp"));
    QFont f = font();
    f.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(f);

    // Later widgets lie above earlier ones: backgrounds and buttons first,
    // the gain-reduction meters last.
    for (int c = 0; c < 2; ++c) {
        Panel& p = panel[c];
        const int top = c * kPanelHeight;
        p.background = new QLabel(this);
        p.background->setObjectName(c == 0 ? QStringLiteral("background") : QStringLiteral("background_2"));
        p.background->setGeometry(0, top, 530, kPanelHeight);
        // The picture is the panel's size. Drawn as a label's own pixmap, it would go through
        // Qt's general blending wherever the controls above it leave several rectangles to paint.
        NSAddOnFrame::setBackgroundPixmap(p.background, NSStripForm::image("orv3_sscs_Q5MCompback_mono.png"));
        p.buttonGroup = new QFrame(this);
        p.buttonGroup->setObjectName(c == 0 ? QStringLiteral("buttonGroup")
                                            : QStringLiteral("buttonGroup_2"));
        p.buttonGroup->setGeometry(478, top + 52, 29, 116);
        p.buttonGroup->setFrameShape(QFrame::NoFrame);
        // As a child of the frame the group is deleted with it. Sharing that parent does not enter
        // the buttons, so the loop below adds them one by one.
        p.buttons = new QButtonGroup(p.buttonGroup);
        p.buttons->setExclusive(true);
        p.grRadio = meterButton(p.buttonGroup, named("sscmp_GRRadio", c), 0, kGRFaces);
        p.push10Radio = meterButton(p.buttonGroup, named("sscmp_Push_10Radio", c), 29, kPush6Faces);
        p.push20Radio = meterButton(p.buttonGroup, named("sscmp_Push_20Radio", c), 58, kPush16Faces);
        p.offRadio = meterButton(p.buttonGroup, named("sscmp_OffRadio", c), 87, kOffFaces);
        for (CRadioButton_zel7a* b : {p.grRadio, p.push10Radio, p.push20Radio, p.offRadio})
            p.buttons->addButton(b);
    }
    for (int c = 0; c < 2; ++c) {
        Panel& p = panel[c];
        const int top = c * kPanelHeight;
        p.inputLabel = valueLabel(this, named("sscmp_inputLabel", c), QRect(43, top + 92, 36, 9));
        p.attackLabel = valueLabel(this, named("sscmp_attackLabel", c), QRect(217, top + 92, 36, 9));
        p.outputLabel =
            valueLabel(this, named("sscmp_outputLabel", c), QRect(c == 0 ? 43 : 42, top + 166, 36, 9));
        p.releaseLabel = valueLabel(this, named("sscmp_releaseLabel", c), QRect(217, top + 166, 36, 9));
    }
    for (int c = 0; c < 2; ++c) {
        Panel& p = panel[c];
        const int top = c * kPanelHeight;
        // Has a single sub-image, so there is just one picture for it to show.
        p.offMeter = meter(this, named("sscmp_OffMeter", c), "orv3_sscs_sscmp_VU_off.png", 1, 0);
        p.offMeter->setGeometry(329, top + 75, 127, 43);
        p.vuMeter =
            meter(this, named("sscmp_VUMeter", c), "orv3_sscs_sscmp_VU_on.png", kMeterRows, kOutputTable);
        p.vuMeter->setGeometry(329, top + 75, 127, 43);
    }
    for (int c = 0; c < 2; ++c) {
        Panel& p = panel[c];
        const int top = c * kPanelHeight;
        // Pointers to the panel's members in the order of kDials, so one loop can make all five
        // dials and store each in its place.
        CDial_zel7a** dials[5] = {&p.inputDial, &p.ratioDial, &p.attackDial, &p.releaseDial, &p.outputDial};
        for (int d = 0; d < 5; ++d) {
            const DialRow& row = kDials[d];
            auto* dial = new CDial_zel7a(this, named(row.stem, c).toLatin1().constData());
            dial->setGeometry(row.place.translated(0, top));
            dial->setCombinedImage(NSStripForm::image(row.picture));
            dial->setnSubImages(row.positions);
            if (row.tableId[c])
                dial->setTableId(row.tableId[c]);
            // Dials take the focus by a click but not by Tab; the toggles, meters and radio
            // buttons refuse it.
            dial->setFocusPolicy(Qt::ClickFocus);
            *dials[d] = dial;
        }
        p.autoToggle = toggle(this, named("sscmp_autoToggle", c), QRect(111, top + 124, 37, 58),
                              "orv3_sscs_Q5MCompSwitchAutoOff.png");
        p.sideToggle = toggle(this, named("sscmp_sideToggle", c), QRect(160, top + 124, 37, 58),
                              "orv3_sscs_Q5MCompSwitchSideOff.png");
    }
    for (int c = 0; c < 2; ++c) {
        Panel& p = panel[c];
        // Covers the same spot as the two meters above, so showOnly must hide it before either of
        // them can be seen.
        p.grMeter = meter(this, named("sscmp_GRMeter", c), "orv3_sscs_sscmp_VU_on.png", kMeterRows, kGRTable);
        p.grMeter->setGeometry(329, c * kPanelHeight + 75, 127, 44);
        p.grMeter->setFixedSize(127, 44);
    }

    // Writes through the pointers of both panels, so it has to wait until the last widget exists.
    languageChange();
    // Two panels of 200 need at least 530x400. init freezes the size reached here, so this comes
    // first.
    resize(minimumSizeHint().expandedTo(QSize(530, 400)));

    for (Panel& p : panel) {
        // The labels get no address of their own; the dials feed them their text. Connecting
        // before the window is bound lets the first bound value reach its label too. The ratio
        // dial has no label.
        connect(p.inputDial, &CDial_zel7a::textualValueChange, p.inputLabel,
                &CLabelDisplay_zel7a::setTextNoUnit);
        connect(p.attackDial, &CDial_zel7a::textualValueChange, p.attackLabel,
                &CLabelDisplay_zel7a::setTextNoUnit);
        connect(p.releaseDial, &CDial_zel7a::textualValueChange, p.releaseLabel,
                &CLabelDisplay_zel7a::setTextNoUnit);
        connect(p.outputDial, &CDial_zel7a::textualValueChange, p.outputLabel,
                &CLabelDisplay_zel7a::setTextNoUnit);
    }
    // Every state change, on and off alike, runs the button's slot.
    connect(panel[0].push10Radio, &QAbstractButton::toggled, this, [this] { VU10Meter1Changed(); });
    // An exclusive QButtonGroup unchecks the old button before the new one reports its change, so
    // the new button's slot runs last and wins. Going from push10Radio to offRadio first shows
    // vuMeter once more, then offMeter.
    connect(panel[1].push10Radio, &QAbstractButton::toggled, this, [this] { VU10Meter2Changed(); });
    connect(panel[0].push20Radio, &QAbstractButton::toggled, this, [this] { VU20Meter1Changed(); });
    connect(panel[1].push20Radio, &QAbstractButton::toggled, this, [this] { VU20Meter2Changed(); });
    connect(panel[0].offRadio, &QAbstractButton::toggled, this, [this] { VUMeter1Off(); });
    connect(panel[1].offRadio, &QAbstractButton::toggled, this, [this] { VUMeter2Off(); });
    connect(panel[0].grRadio, &QAbstractButton::toggled, this, [this] { VUGRMeter1Changed(); });
    connect(panel[1].grRadio, &QAbstractButton::toggled, this, [this] { VUGRMeter2Changed(); });
    // Comes after the connections, since it checks buttons whose slots choose the meters.
    init();
}

// Nothing is freed by hand: the widgets hang from the window or from a child of it, and Qt deletes
// children with their parent.
Q5MComp::~Q5MComp() = default;

void Q5MComp::languageChange() {
    setWindowTitle(tr("CompQ5M"));
    for (int c = 0; c < 2; ++c) {
        Panel& p = panel[c];
        p.buttonGroup->setWindowTitle(QStringLiteral("buttonGroup3"));
        for (CRadioButton_zel7a* b : {p.grRadio, p.push10Radio, p.push20Radio, p.offRadio}) {
            b->setText(QString());
            // The radio buttons choose a display within the window, so they are tied to no console
            // value.
            b->setNamedAddress(QString());
        }
        p.autoToggle->setText(QString());
        p.sideToggle->setText(QString());
        CDial_zel7a* dials[5] = {p.inputDial, p.ratioDial, p.attackDial, p.releaseDial, p.outputDial};
        for (int d = 0; d < 5; ++d)
            dials[d]->setNamedAddress(QLatin1String(kDials[d].address[c]));
        p.autoToggle->setNamedAddress(QLatin1String(kAutoAddress[c]));
        p.sideToggle->setNamedAddress(QLatin1String(kSideAddress[c]));
        p.offMeter->setNamedAddress(QString());
        // vuMeter has no fixed address; showOutputMeter names one when a push button changes.
        p.vuMeter->setNamedAddress(QString());
        p.grMeter->setNamedAddress(QLatin1String(kGRAddress[c]));
    }
}

void Q5MComp::init() {
    // The window starts on unit 0, counted from zero.
    m_unit = 0;
    setFixedSize(size());
    panel[0].grRadio->setChecked(true);
    panel[1].grRadio->setChecked(true);
    // setChecked sends no signal when the button is already checked, so the slots are also called
    // directly to be sure that one meter is chosen.
    VUGRMeter1Changed();
    VUGRMeter2Changed();
}

// With a null api no notifier is made, and the window then does not follow the number of active
// racks.
void Q5MComp::postInitialize(IMemAPI* api) {
    if (api)
        CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                      SLOT(numActiveFxChanged(int)));
}

void Q5MComp::numActiveFxChanged(int n) {
    // The window's rack is no longer among the active racks.
    if (m_unit >= n)
        deleteLater();
}

// Puts the visible meter back in line with the buttons and leaves vuMeter's address alone. When
// neither offRadio nor grRadio is checked, a push button is taken to be, and both of those use
// vuMeter.
void Q5MComp::bindingRenewed() {
    for (int c = 0; c < 2; ++c) {
        const Panel& p = panel[c];
        showOnly(c, p.offRadio->isChecked() ? p.offMeter : p.grRadio->isChecked() ? p.grMeter : p.vuMeter);
    }
}

// The meter passed in must belong to the same channel; another one would leave this panel with all
// three hidden.
void Q5MComp::showOnly(int channel, CPixmapMeter_zel7a* shown) {
    Panel& p = panel[channel];
    for (CPixmapMeter_zel7a* m : {p.offMeter, p.vuMeter, p.grMeter}) {
        // The others are hidden before the chosen one is shown, so two meters never lie visible on
        // the same spot because of this call.
        if (m != shown)
            m->hide();
    }
    shown->show();
}

// Serves both push buttons of a channel with one widget: the address decides which value it shows.
void Q5MComp::showOutputMeter(int channel, const char* address) {
    CPixmapMeter_zel7a* m = panel[channel].vuMeter;
    showOnly(channel, m);
    m->setNamedAddress(QLatin1String(address));
    // The new address must be set before this bind. Passing the meter rather than the window keeps
    // the request to this one widget. Without an API only the address is stored.
    if (IMemAPI* api = memAPI())
        api->MAPI_bindChildProxies(m, unit());
}

// Channel 1 uses the odd values, kMeterVU1 and kMeterVU3. Moving from push10Radio to push20Radio
// sets the first and then the second, so the second stays.
void Q5MComp::VU10Meter1Changed() {
    showOutputMeter(0, "FEkMeterEffectRaw/kMeterVU1");
}
void Q5MComp::VU20Meter1Changed() {
    showOutputMeter(0, "FEkMeterEffectRaw/kMeterVU3");
}
// Channel 2 uses the even values, kMeterVU2 and kMeterVU4, in the same way.
void Q5MComp::VU10Meter2Changed() {
    showOutputMeter(1, "FEkMeterEffectRaw/kMeterVU2");
}
void Q5MComp::VU20Meter2Changed() {
    showOutputMeter(1, "FEkMeterEffectRaw/kMeterVU4");
}
// Needs no new binding, unlike the push buttons: grMeter keeps the address languageChange gave it.
void Q5MComp::VUGRMeter1Changed() {
    showOnly(0, panel[0].grMeter);
}
void Q5MComp::VUGRMeter2Changed() {
    showOnly(1, panel[1].grMeter);
}
// Only swaps the visible widget; vuMeter keeps its last address while hidden.
void Q5MComp::VUMeter1Off() {
    showOnly(0, panel[0].offMeter);
}
void Q5MComp::VUMeter2Off() {
    showOnly(1, panel[1].offMeter);
}

} // namespace NSQ5MComp
