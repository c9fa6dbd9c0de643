/*
 * Builds a one-row compressor form and ties its controls to the effect's parameters. The
 * constructor creates the controls, assigns their addresses, fixes the size and links each dial's
 * text to its label. Dials and meters then work through their addresses, while a knee click passes
 * through the form, which computes the next state and hands it to the display. Once given a memory
 * interface, the form also follows the active effect count and removes itself when its unit drops
 * out.
 */
#include "addons/t4xs/T4XS.h"

#include "addons/common/CompT4XParts.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QLabel>

namespace NST4XS {

namespace {

using namespace NSCompT4X;

// Rows stand in the order of the Dial index, because the constructor casts the row number to Dial.
// wholeText chooses the label slot: setText when true, setTextNoUnit when false.
struct DialRow {
    const char* dial;
    const char* label;
    int parameter;
    int tableId;
    int labelWidth;
    const char* picture;
    bool wholeText;
};
// Parameter 2 is absent because the knee display holds it, so row 1 yields
// FEkEffect/kEffectParam3.
const DialRow kDials[kDialCount] = {
    {"t4x_thresholdDial", "t4x_thresholdLabel", 1, -101, 30, "orx_t4x_t4xs_knobThreshold.png", false},
    {"t4x_attackDial", "t4x_attackLabel", 3, -103, 25, "orx_t4x_t4xs_knobAttack.png", false},
    {"t4x_releaseDial", "t4x_releaseLabel", 4, -104, 30, "orx_t4x_t4xs_knobRelease.png", false},
    {"t4x_ratioDial", "t4x_ratioLabel", 5, -105, 25, "orx_t4x_t4xs_knobRatio.png", true},
    {"t4x_outputDial", "t4x_outputLabel", 6, -102, 30, "orx_t4x_t4xs_knobOutput.png", false},
};

} // namespace

T4XS::T4XS(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("T4XS"));
    QFont f = font();
    f.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(f);

    background = panel(this, "background", 0, "orx_t4x_T4X_background2.png");
    for (int d = 0; d < kDialCount; ++d) {
        dials[d] = dial(this, kDials[d].dial, Dial(d), 0, kDials[d].tableId, kDials[d].picture);
        labels[d] = label(this, kDials[d].label, Dial(d), 0, kDials[d].labelWidth);
    }
    stateDisplayWidget =
        display(this, "stateDisplayWidget", QRect(141, 17, 11, 20), 3, "orx_t4x_t4xs_kneeyellow.png");
    kneeButton = switchButton(this, "t4x_swKneeButton", 144, 0, false, "orx_t4x_t4xs_switch.png");
    grMeter = meter(this, "t4xGRMeter", 16, "orx_t4x_t4xsMeter_GR.png");
    levelMeterL = meter(this, "t4xLvlMeter_L", 24, "orx_t4x_t4xsMeter_Lvl.png");
    levelMeterR = meter(this, "t4xLvlMeter_R", 32, "orx_t4x_t4xsMeter_Lvl.png");

    // Runs after the controls exist, since it dereferences them to set their addresses.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(530, 60)));

    for (int d = 0; d < kDialCount; ++d) {
        if (kDials[d].wholeText)
            connect(dials[d], &CDial_zel7a::textualValueChange, labels[d], &CLabelDisplay_zel7a::setText);
        else
            connect(dials[d], &CDial_zel7a::textualValueChange, labels[d],
                    &CLabelDisplay_zel7a::setTextNoUnit);
    }
    connect(kneeButton, &QAbstractButton::clicked, this, &T4XS::kneeButtonPushed);
    init();
}

T4XS::~T4XS() = default;

void T4XS::languageChange() {
    setWindowTitle(tr("CompT4Xs"));
    for (int d = 0; d < kDialCount; ++d)
        dials[d]->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(kDials[d].parameter));
    stateDisplayWidget->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam2"));
    grMeter->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR1"));
    levelMeterL->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    levelMeterR->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
}

void T4XS::init() {
    m_unit = 0;
    // Pins the size the constructor has just set, so init() has to follow resize().
    setFixedSize(size());
    stateDisplayWidget->setValue(0);
}

void T4XS::postInitialize(IMemAPI* api) {
    if (api)
        CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                      SLOT(numActiveFxChanged(int)));
}

// Cycles through 0, 1, 2 and back: from state 2, (2 + 1) % 3 gives 0.
void T4XS::kneeButtonPushed() {
    updateKneeDisplay((stateDisplayWidget->value() + 1) % 3);
}

void T4XS::updateKneeDisplay(int v) {
    stateDisplayWidget->setValueFromData(v);
}

// With unit 0, a count of 0 closes the form and a count of 1 keeps it. deleteLater() leaves the
// destruction to the event loop, so this slot can return to its caller first.
void T4XS::numActiveFxChanged(int n) {
    if (unit() >= n)
        deleteLater();
}

} // namespace NST4XS
