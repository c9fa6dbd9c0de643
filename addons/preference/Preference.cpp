/*
 * Builds a fixed-size form of switches, a popup, two stacked warning pages, thirteen version
 * labels and a battery picture, and keeps the labels and battery in step with the console. The
 * constructor makes the widgets, then calls languageChange for texts and memory addresses, then
 * init for the starting state. The live part begins when postInitialize finds a memory API: it
 * connects the online and version signals and makes the battery notifier. After that the slots do
 * the work, refreshing the labels through updateVersionLabels. releaseBinding undoes the
 * connections and must run before postInitialize is repeated.
 */
#include "addons/preference/Preference.h"

#include "addons/common/StripForm.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QCoreApplication>
#include <QFrame>
#include <QStackedWidget>

namespace {

constexpr QSize kPreferenceSize(374, 380);

// The software version a unit of the console reported (unit 0 the system), trimmed; `unknown`
// while none is held. The memory API keeps these texts in its library-name slots.
QString unitVersion(IMemAPIxtnd* x, int unit, const QString& unknown) {
    // Seeded with the fallback, so a call that writes nothing leaves the dashes in place.
    QString text = unknown;
    x->MAPI_libraryName(unit, &text);
    return text.trimmed();
}
// Every switch face is one row of the four of its 41x44 picture, the
// battery one of its 57x44.
constexpr QSize kSwitch(41, 11);
constexpr QSize kBattery(57, 11);
// Same size as kStack, so a page's frame fills the stack exactly.
constexpr QSize kPage(166, 45);

// chosen: the pixel layout, matching the captions drawn in the pictures.
constexpr int kSwitchX = 20;
constexpr QPoint kPopup(196, 162);
constexpr QRect kStack(12, 206, 166, 45);
constexpr int kVersionX = 282;
constexpr int kVersionTop = 206;
// Thirteen rows inside the VERSION section, under its heading.
constexpr int kVersionPitch = 12;
constexpr QPoint kBatteryAt(20, 280);

// The leading 2 is the code Qt's SIGNAL macro puts before a signature. Connecting and
// disconnecting must pass the same text, hence one constant per signal.
const char kOnlineSignal[] = "2onlineChanged(bool)";
const char kVersionSignal[] = "2softVersionChanged()";

// Makes a checkable key without an address; languageChange assigns that. A new switch therefore
// needs a row in the table there as well.
COnOffButton_zel7a* makeSwitch(QWidget* parent, const char* name, QPoint at) {
    auto* button = NSStripForm::makeKey<COnOffButton_zel7a>(parent, name, QRect(at, kSwitch),
                                                            "kelv_pref_on_green.png", 4);
    button->setObjectName(QLatin1String(name));
    button->setnImageCategories(1);
    button->setCheckable(true);
    button->setUndoEnable(false);
    return button;
}

CLabelDisplay_zel7a* versionLabel(QWidget* parent, const char* name, int row) {
    auto* label = new CLabelDisplay_zel7a(parent, name);
    label->setObjectName(QLatin1String(name));
    NSStripForm::setColours(label, QColor(165, 207, 211), QColor(30, 20, 49));
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    // The label height equals the row pitch, so rows touch without overlapping: row 12 starts at
    // 206 + 12 * 12 = 350 and ends at 362, inside the form's 380.
    label->setGeometry(kVersionX, kVersionTop + row * kVersionPitch, 76, 12);
    return label;
}

// Hands the frame back through the last argument, because the switches become children of the
// frame and not of the page. Pages must be made in rising id order: QStackedWidget appends when
// the index is beyond its count, so id 1 made first would land at index 0.
QWidget* warningPage(QStackedWidget* stack, const char* name, const char* frameName, const char* background,
                     int id, QFrame** frame) {
    auto* page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    *frame = new QFrame(page);
    (*frame)->setObjectName(QLatin1String(frameName));
    (*frame)->setFrameShape(QFrame::NoFrame);
    (*frame)->setLineWidth(0);
    (*frame)->setGeometry(QRect(QPoint(0, 0), kPage));
    NS_Utilities::setBackgroundPixmap(*frame, NSStripForm::image(background));
    stack->insertWidget(id, page);
    return page;
}

// The cast goes sideways from QObject to the proxy base and gives null for a widget that is no
// proxy; such a widget is skipped.
void setAddress(QObject* widget, const QString& address) {
    if (auto* proxy = dynamic_cast<TMemProxy_zel7a*>(widget))
        proxy->setNamedAddress(address);
}

} // namespace

Preference::Preference(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(QLatin1String(name ? name : "Preference"));
    // Equal minimum and maximum pin the window to one size, which the absolute positions below
    // count on.
    setMinimumSize(kPreferenceSize);
    setMaximumSize(kPreferenceSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    NS_Utilities::setBackgroundPixmap(this, NSStripForm::image("kelv_pref_bgnd.png"));
    QFont font = this->font();
    font.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(font);

    linkLibProtectBtn = makeSwitch(this, "linkLibProtectBtn", {kSwitchX, 28});
    storeConfBtn = makeSwitch(this, "storeConfBtn", {kSwitchX, 44});
    recallConfBtn = makeSwitch(this, "recallConfBtn", {kSwitchX, 60});
    patchConfBtn = makeSwitch(this, "patchConfBtn", {kSwitchX, 104});
    stealPatchConfBtn = makeSwitch(this, "stealPatchConfBtn", {kSwitchX, 120});
    GRMeterLinkBtn = makeSwitch(this, "GRMeterLinkBtn", {kSwitchX, 164});

    dcaMuteTargetPopup = new CPopup_zel7a(this, "dcaMuteTargetPopup");
    dcaMuteTargetPopup->setObjectName(QStringLiteral("dcaMuteTargetPopup"));
    dcaMuteTargetPopup->setColumnsCount(1);
    dcaMuteTargetPopup->setButtonTextColor(Qt::white);
    NSStripForm::setColours(dcaMuteTargetPopup, Qt::white, QColor(30, 20, 49));
    dcaMuteTargetPopup->setUndoEnable(false);
    dcaMuteTargetPopup->setGeometry(QRect(kPopup, QSize(80, 14)));

    pageStack = new QStackedWidget(this);
    pageStack->setObjectName(QStringLiteral("pageStack"));
    pageStack->setGeometry(kStack);
    warningDispPage1 = warningPage(pageStack, "warningDispPage1", "warningDispPage1Frame",
                                   "kelv_pref_bak_warningdisp_page1.png", 0, &warningDispPage1Frame);
    timeCodeDropBtn = makeSwitch(warningDispPage1Frame, "timeCodeDropBtn", {4, 2});
    timeCodeDropBtn->setHasDisableImage(true);
    digitalIoErrorBtn = makeSwitch(warningDispPage1Frame, "digitalIoErrorBtn", {4, 17});
    midiIoErrotBtn = makeSwitch(warningDispPage1Frame, "midiIoErrotBtn", {4, 32});
    midiIoErrotBtn->setHasDisableImage(true);
    warningDispPage2 = warningPage(pageStack, "warningDispPage2", "warningDispPage2Frame",
                                   "kelv_pref_bak_warningdisp_page2.png", 1, &warningDispPage2Frame);
    // languageChange gives this switch the same address as digitalIoErrorBtn on the first page, so
    // both stand for one console value.
    digitalIoErrorBtn2 = makeSwitch(warningDispPage2Frame, "digitalIoErrorBtn2", {4, 2});

    // The last argument only places the label. Which unit it shows is decided in
    // updateVersionLabels, so a new label needs a row in that table too.
    system_versionLabel = versionLabel(this, "system_versionLabel", 0);
    lcd_versionLabel = versionLabel(this, "lcd_versionLabel", 1);
    main_LD_versionLabel = versionLabel(this, "main_LD_versionLabel", 2);
    main_PR_versionLabel = versionLabel(this, "main_PR_versionLabel", 3);
    panel_L_versionLabel = versionLabel(this, "panel_L_versionLabel", 4);
    panel_R_versionLabel = versionLabel(this, "panel_R_versionLabel", 5);
    adIn_1_8_versionLabel = versionLabel(this, "adIn_1_8_versionLabel", 6);
    adIn_9_16_versionLabel = versionLabel(this, "adIn_9_16_versionLabel", 7);
    adIn_17_24_versionLabel = versionLabel(this, "adIn_17_24_versionLabel", 8);
    adIn_25_32_versionLabel = versionLabel(this, "adIn_25_32_versionLabel", 9);
    adIn_33_40_versionLabel = versionLabel(this, "adIn_33_40_versionLabel", 10);
    adIn_41_48_versionLabel = versionLabel(this, "adIn_41_48_versionLabel", 11);
    stin_versionLabel = versionLabel(this, "stin_versionLabel", 12);

    batteryDisplay = new StateDisplayWidget_zel7a(this, "batteryDisplay");
    batteryDisplay->setObjectName(QStringLiteral("batteryDisplay"));
    batteryDisplay->setCombinedImage(NSStripForm::image("kelv_pref_battery.png"));
    // Four sub-images match the states 0 to 3 that slotUpdateBattery passes to setValue.
    batteryDisplay->setnSubImages(4);
    batteryDisplay->setGeometry(QRect(kBatteryAt, kBattery));

    // Both this and init use the widgets made above, so they come last. They are virtual, but
    // during construction C++ runs this class's versions, not an override.
    languageChange();
    // A larger size hint cannot enlarge the window, since resize is held to the maximum set above.
    resize(kPreferenceSize.expandedTo(minimumSizeHint()));
    init();
}

// Drops the notifier pointer without deleting it, so it must not run while a notifier is held.
// Index 1 is warningDispPage2.
void Preference::init() {
    m_batteryNotifier = nullptr;
    batteryDisplay->hide();
    pageStack->setCurrentIndex(1);
}

void Preference::languageChange() {
    // Addresses pass through the translator like the captions. It returns the source text when
    // there is no translation, and the addresses depend on that.
    const auto tr = [](const char* text) { return QCoreApplication::translate("Preference", text); };
    setWindowTitle(tr("Preference"));
    const struct {
        COnOffButton_zel7a* button;
        const char* address;
    } switches[] = {
        {linkLibProtectBtn, "0EkSetupPreference/kPreference"},
        {storeConfBtn, "09kSetupPreference/kPreference"},
        {recallConfBtn, "0AkSetupPreference/kPreference"},
        {patchConfBtn, "0BkSetupPreference/kPreference"},
        {stealPatchConfBtn, "0CkSetupPreference/kPreference"},
        {GRMeterLinkBtn, "17kSetupPreference/kPreference"},
        {timeCodeDropBtn, "10kSetupPreference/kPreference"},
        {digitalIoErrorBtn, "11kSetupPreference/kPreference"},
        {midiIoErrotBtn, "12kSetupPreference/kPreference"},
        {digitalIoErrorBtn2, "11kSetupPreference/kPreference"},
    };
    for (const auto& s : switches) {
        s.button->setText(QString());
        setAddress(s.button, tr(s.address));
    }
    dcaMuteTargetPopup->setText(tr("POST ONLY"));
    dcaMuteTargetPopup->setNamedAddress(tr("29kSetupPreference/kPreference"));
    dcaMuteTargetPopup->setLabels(tr("POST ONLY;PRE & POST"));
}

// Takes the API being left as an argument, because memAPI() may already answer the new one. With a
// null api the notifier still goes, but there are no signals to undo.
void Preference::releaseBinding(IMemAPI* api) {
    delete m_batteryNotifier;
    // Cleared so that a second call does not delete the same object again.
    m_batteryNotifier = nullptr;
    if (!api)
        return;
    // False undoes what postInitialize connected with true; signal, receiver and slot must match
    // in both places.
    api->MAPI_signalSlot(kOnlineSignal, this, SLOT(slotOnlineChanged(bool)), false);
    api->MAPI_signalSlot(kVersionSignal, this, SLOT(slotSoftVersionChanged()), false);
}

// Each run overwrites m_batteryNotifier and connects again, so a repeat needs releaseBinding
// first. Without an API the form stays as it is.
void Preference::postInitialize() {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    api->MAPI_signalSlot(kOnlineSignal, this, SLOT(slotOnlineChanged(bool)), true);
    // The slot text has to use the header's spelling, CSimpleNotifier*, because moc records the
    // alias as written there.
    m_batteryNotifier = CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kBackupBattery/kBattery"),
                                                      -1, SLOT(slotUpdateBattery(int, CSimpleNotifier*)));
    api->MAPI_signalSlot(kVersionSignal, this, SLOT(slotSoftVersionChanged()), true);
    // The signal tells only of later changes, so the versions already held are read once here.
    updateVersionLabels();
}

void Preference::slotUpdateBattery(int value, CSimpleNotifier*) {
    // At the borders, 290 gives 3, 289 gives 2, 269 gives 1 and 249 gives 0.
    const int state = value > 289 ? 3 : value > 269 ? 2 : value >= 250 ? 1 : 0;
    batteryDisplay->setValue(state);
}

void Preference::slotSoftVersionChanged() {
    updateVersionLabels();
}

void Preference::slotOnlineChanged(bool online) {
    // Returns when the battery already matches: hidden and offline, or shown and online. isHidden
    // reads the widget's own flag, whereas isVisible would also be false while the window itself
    // is not yet shown.
    if (batteryDisplay->isHidden() != online)
        return;
    batteryDisplay->setVisible(online);
    // Going offline turns the labels back to dashes; after going online they wait for the version
    // signal.
    if (!online)
        updateVersionLabels();
}

void Preference::updateVersionLabels() {
    IMemAPI* api = memAPI();
    IMemAPIxtnd* xtnd = api ? api->MAPI_extension(nullptr) : nullptr;
    if (!xtnd)
        return;
    // Both bits are needed: states 1 and 2 fail, 3 and 7 pass.
    const bool fullyOnline = (api->MAPI_online() & 3) == 3;
    const struct {
        CLabelDisplay_zel7a* label;
        int unit;
    } labels[] = {
        {system_versionLabel, 0},     {lcd_versionLabel, 0},        {main_LD_versionLabel, 1},
        {main_PR_versionLabel, 2},    {panel_L_versionLabel, 3},    {panel_R_versionLabel, 4},
        {adIn_1_8_versionLabel, 5},   {adIn_9_16_versionLabel, 6},  {adIn_17_24_versionLabel, 7},
        {adIn_25_32_versionLabel, 8}, {adIn_33_40_versionLabel, 9}, {adIn_41_48_versionLabel, 10},
        {stin_versionLabel, 11},
    };
    for (const auto& l : labels) {
        const QString unknown = QStringLiteral("----");
        const QString text = fullyOnline ? unitVersion(xtnd, l.unit, unknown) : unknown;
        l.label->setText(text);
        if (l.unit == 0)
            system_versionLabel->setText(text);
    }
}
