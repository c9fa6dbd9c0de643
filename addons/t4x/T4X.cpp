/*
 * Builds and runs the editor window of a two-row effect unit, with the same dials, labels,
 * switches and meters in each row. The constructor creates the widgets from one dial table,
 * languageChange ties them to parameters by named address, and init sets the starting state. After
 * that the dials feed their labels by signal, while the knee and link slots read the current value
 * from a display widget and write the next one back through it. The window also watches the number
 * of active effects and deletes itself once its own unit is no longer among them.
 */
#include "addons/t4x/T4X.h"

#include "addons/common/CompT4XParts.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QLabel>

namespace NST4X {

namespace {

using namespace NSCompT4X;

constexpr int kRowHeight = 60;

// Per dial: names of both rows, table ids of both rows, label width, picture,
// and whether the label shows the whole text.
struct DialRow {
    // In each pair, index 0 is the upper row and index 1 the lower.
    const char* dial[2];
    const char* label[2];
    // The lower row's number is the upper one plus 6 (threshold 1 and 7, ratio 5 and 11). Numbers
    // 2 and 8 are absent here because the knee displays use them.
    int parameter[2];
    int tableId[2];
    int labelWidth;
    const char* picture;
    bool wholeText;
};
// clang-format off
const DialRow kDials[kDialCount] = {
    {{"t4x_thresholdDial_1", "t4x_thresholdDial_2"}, {"t4x_thresholdLabel_1", "t4x_thresholdLabel_2"}, {1, 7},
     {-101, -109}, 30, "orx_t4x_t4x_knobThreshold.png", false},
    {{"t4x_attackDial_1", "t4x_attackDial_2"}, {"t4x_attackLabel_1", "t4x_attackLabel_2"}, {3, 9}, {-103, -111}, 25,
     "orx_t4x_t4x_knobAttack.png", false},
    {{"t4x_releaseDial_1", "t4x_releaseDial_2"}, {"t4x_releaseLabel_1", "t4x_releaseLabel_2"}, {4, 10},
     {-104, -112}, 30, "orx_t4x_t4x_knobRelease.png", false},
    {{"t4x_ratioDial_1", "t4x_ratioDial_2"}, {"t4x_ratioLabel_1", "t4x_ratioLabel_2"}, {5, 11}, {-105, -113}, 25,
     "orx_t4x_t4x_knobRatio.png", true},
    {{"t4x_outputDial_1", "t4x_outputDial_2"}, {"t4x_outputLabel_1", "t4x_outputLabel_2"}, {6, 12}, {-102, -110}, 30,
     "orx_t4x_t4x_knobOutput.png", false},
};
// clang-format on
const char kSwitchPicture[] = "orx_t4x_t4x_switch.png";
// One parameter for both rows, so linking is a single state of the unit; parameters 1 to 12 are
// split six to a row.
const char kLinkAddress[] = "FEkEffect/kEffectParam13";

QString param(int n) {
    return QStringLiteral("FEkEffect/kEffectParam%1").arg(n);
}

} // namespace

T4X::T4X(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("T4X"));
    QFont f = font();
    f.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(f);

    const char* backgrounds[2] = {"background", "background_2"};
    // Both panels come before the controls: Qt stacks later siblings on top, so a panel created
    // afterwards would cover the controls in its area.
    for (int row = 0; row < 2; ++row)
        background[row] = panel(this, backgrounds[row], row * kRowHeight, "orx_t4x_t4x_panel.png");
    for (int row = 0; row < 2; ++row) {
        const int top = row * kRowHeight;
        for (int d = 0; d < kDialCount; ++d) {
            // The table index doubles as the Dial value that places the control, so the order of
            // kDials must match that enum.
            dials[row][d] =
                dial(this, kDials[d].dial[row], Dial(d), top, kDials[d].tableId[row], kDials[d].picture);
            labels[row][d] = label(this, kDials[d].label[row], Dial(d), top, kDials[d].labelWidth);
        }
        kneeButtons[row] = switchButton(this, row == 0 ? "t4x_swKneeButton_1" : "t4x_swKneeButton_2", 144,
                                        top, true, kSwitchPicture);
        linkButtons[row] = switchButton(this, row == 0 ? "t4x_swLinkButton_1" : "t4x_swLinkButton_2", 108,
                                        top, false, kSwitchPicture);
        grMeters[row] =
            meter(this, row == 0 ? "t4xGRMeter_1" : "t4xGRMeter_2", top + 16, "orx_t4x_t4xMeter_GR.png");
        levelMeters[row] =
            meter(this, row == 0 ? "t4xLvlMeter_1" : "t4xLvlMeter_2", top + 24, "orx_t4x_t4xMeter_Lvl.png");
    }
    stateDisplayWidget1 =
        display(this, "stateDisplayWidget1", QRect(141, 17, 11, 21), 3, "orx_t4x_t4x_kneeyellow.png");
    stateDisplayWidget2 = display(this, "stateDisplayWidget2", QRect(141, kRowHeight + 17, 11, 21), 3,
                                  "orx_t4x_t4x_kneeyellow.png");
    linkLED = display(this, "linkLED", QRect(115, 28, 9, 9), 2, "orx_t4x_t4x_linkLED.png");
    linkLED_2 = display(this, "linkLED_2", QRect(115, kRowHeight + 28, 9, 9), 2, "orx_t4x_t4x_linkLED.png");

    // Must follow the creation of all widgets, since it dereferences each of them.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(530, 120)));

    for (int row = 0; row < 2; ++row) {
        for (int d = 0; d < kDialCount; ++d) {
            if (kDials[d].wholeText)
                connect(dials[row][d], &CDial_zel7a::textualValueChange, labels[row][d],
                        &CLabelDisplay_zel7a::setText);
            else
                connect(dials[row][d], &CDial_zel7a::textualValueChange, labels[row][d],
                        &CLabelDisplay_zel7a::setTextNoUnit);
        }
        // Both rows share one slot because they share the link parameter; the knee buttons need
        // one slot each.
        connect(linkButtons[row], &QAbstractButton::clicked, this, &T4X::linkButtonPushed);
    }
    connect(kneeButtons[0], &QAbstractButton::clicked, this, &T4X::kneeButtonPushed);
    connect(kneeButtons[1], &QAbstractButton::clicked, this, &T4X::kneeButton2Pushed);
    init();
}

T4X::~T4X() = default;

// Sets the parameter addresses as well as the texts, so the controls have no address from this
// class until it has run.
void T4X::languageChange() {
    setWindowTitle(tr("CompT4X"));
    for (int row = 0; row < 2; ++row) {
        for (int d = 0; d < kDialCount; ++d)
            dials[row][d]->setNamedAddress(param(kDials[d].parameter[row]));
        kneeButtons[row]->setText(QString());
        linkButtons[row]->setText(QString());
        linkButtons[row]->setNamedAddress(QLatin1String(kLinkAddress));
    }
    stateDisplayWidget1->setNamedAddress(param(2));
    stateDisplayWidget2->setNamedAddress(param(8));
    linkLED->setNamedAddress(QLatin1String(kLinkAddress));
    linkLED_2->setNamedAddress(QLatin1String(kLinkAddress));
    grMeters[0]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR1"));
    grMeters[1]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR2"));
    levelMeters[0]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    levelMeters[1]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
}

void T4X::init() {
    m_unit = 0;
    // Freezes the size the constructor has just set, so init has to come after the resize.
    setFixedSize(size());
    stateDisplayWidget1->setValue(0);
    stateDisplayWidget2->setValue(0);
    // Nothing is bound yet: these writes reach nothing.
    stateDisplayWidget1->setValueFromData(0);
    linkLED->setValueFromData(0);
    linkLED_2->setValueFromData(0);
}

void T4X::postInitialize(IMemAPI* api) {
    if (api)
        CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                      SLOT(numActiveFxChanged(int)));
}

// The display holds the state, not the button: each click steps it 0, 1, 2 and back to 0, as (2 +
// 1) % 3 is 0.
void T4X::kneeButtonPushed() {
    stateDisplayWidget1->setValueFromData((stateDisplayWidget1->value() + 1) % 3);
}

void T4X::kneeButton2Pushed() {
    updateKneeDisplay2((stateDisplayWidget2->value() + 1) % 3);
}

void T4X::updateKneeDisplay2(int v) {
    stateDisplayWidget2->setValueFromData(v);
}

void T4X::linkButtonPushed() {
    // The first LED decides for both rows: 0 becomes 1, anything else becomes 0. Both LEDs then
    // get the same value, whichever button was clicked.
    const int v = linkLED->value() == 0 ? 1 : 0;
    linkLED->setValueFromData(v);
    linkLED_2->setValueFromData(v);
}

void T4X::numActiveFxChanged(int n) {
    // Units count from 0: with n = 2, units 0 and 1 stay and unit 2 closes. Deletion waits for the
    // event loop because this slot runs inside a call that may still use the window.
    if (unit() >= n)
        deleteLater();
}

} // namespace NST4X
