/*
 * Shows which clock source the console runs from and lets the user pick another, with a status
 * lamp under every source key and the current sampling rate beside them. The constructor builds
 * the widgets from the kMasters table; postInitialize then needs a memory API, with which it makes
 * the notifiers, the four slot panels and the confirmations. From there the status and rate slots
 * turn reported numbers into lamp pictures and text, and changedOnline reloads the lamps in one
 * go. Table, keys and lamps share one index, so their order must stay the same. A report of a slot
 * group as master can also write back, to that group's converter switch.
 */
#include "addons/wordClock/WordClock.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "addons/wordClock/CascadeSetup.h"
#include "addons/wordClock/SetupPanelForm.h"
#include "addons/wordClock/SlotSetup.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QFrame>
#include <QLabel>

namespace {

// Modules and elements the window reads and writes by number.
constexpr short kSetupSlotParam = 193;
constexpr short kBackupDIOSlot = 307;
constexpr short kBackupIntClock = 308;
constexpr short kBackupWCIn = 309;
constexpr short kBackupCascadeIn = 310;
constexpr short kBackupCurrentFs = 312;
// The first of eight consecutive parameters, one per channel pair. Group g has its switch at 2 + g
// and its status at 3 + g, so the last pair uses 9 and 10.
constexpr short kFirstSlotSRC = 2;    // kSlotSRC0102Bt
constexpr short kFirstSlotStatus = 3; // kSlotStatus0102
constexpr short kCurrentFs = 0;
constexpr short kLockStatus = 1;
constexpr int kFirstGroupMaster = 9;
constexpr int kGroupMasters = 16;

const char kMasterAddress[] = "00kSetupDIOParam/kDIOWcMaster";

struct Master {
    const char* name;
    int value;
    const char* face;
    const char* lamp;
};

// The master buttons, their values, faces and lamps; slot 2's groups use
// slot 1's faces.
const Master kMasters[23] = {
    {"int44_1k", 0, "kelv_wcl_nsw_44_1k.png", "int44_1kStatus"},
    {"int48k", 1, "kelv_wcl_nsw_48k.png", "int48kStatus"},
    {"int88_2k", 2, "kelv_wcl_nsw_88_2k.png", "int88_2kStatus"},
    {"int96k", 3, "kelv_wcl_nsw_96k.png", "int96kStatus"},
    {"w_clock_in", 4, "kelv_wcl_nsw_w_cl_in.png", "wcInStatus"},
    {"cascade_in", 5, "kelv_wcl_nsw_cas_dsub.png", "cascadeInStatus"},
    {"cascade_in_rj45", 41, "kelv_wcl_nsw_cas_rj45.png", "cascadeInRJ45Status"},
    {"wcMasterS1_1_2", 9, "kelv_wcl_nsw_1_2.png", "slot1_1_2status"},
    {"wcMasterS1_3_4", 10, "kelv_wcl_nsw_3_4.png", "slot1_3_4status"},
    {"wcMasterS1_5_6", 11, "kelv_wcl_nsw_5_6.png", "slot1_5_6status"},
    {"wcMasterS1_7_8", 12, "kelv_wcl_nsw_7_8.png", "slot1_7_8status"},
    {"wcMasterS1_9_10", 13, "kelv_wcl_nsw_9_10.png", "slot1_9_10status"},
    {"wcMasterS1_11_12", 14, "kelv_wcl_nsw_11_12.png", "slot1_11_12status"},
    {"wcMasterS1_13_14", 15, "kelv_wcl_nsw_13_14.png", "slot1_13_14status"},
    {"wcMasterS1_15_16", 16, "kelv_wcl_nsw_15_16.png", "slot1_15_16status"},
    {"wcMasterS2_1_2", 17, "kelv_wcl_nsw_1_2.png", "slot2_1_2status"},
    {"wcMasterS2_3_4", 18, "kelv_wcl_nsw_3_4.png", "slot2_3_4status"},
    {"wcMasterS2_5_6", 19, "kelv_wcl_nsw_5_6.png", "slot2_5_6status"},
    {"wcMasterS2_7_8", 20, "kelv_wcl_nsw_7_8.png", "slot2_7_8status"},
    {"wcMasterS2_9_10", 21, "kelv_wcl_nsw_9_10.png", "slot2_9_10status"},
    {"wcMasterS2_11_12", 22, "kelv_wcl_nsw_11_12.png", "slot2_11_12status"},
    {"wcMasterS2_13_14", 23, "kelv_wcl_nsw_13_14.png", "slot2_13_14status"},
    {"wcMasterS2_15_16", 24, "kelv_wcl_nsw_15_16.png", "slot2_15_16status"},
};
// Position of the first slot group in the table, the keys and the lamps: 0 to 6 are the sources, 7
// to 14 the groups of slot 1, 15 to 22 those of slot 2. These are positions, not master values:
// cascade_in_rj45 stands at 6 but has the value 41.
constexpr int kFirstSlotButton = 7;

// chosen: the geometry. Sources in a row of seven, each slot's groups in a
// row of eight, a lamp under each key; the panels stacked below.
constexpr int kKeyWidth = 52;
constexpr int kKeyHeight = 16;
constexpr int kLampHeight = 6;
constexpr int kKeyPitch = 58;
constexpr int kLeft = 19;
constexpr int kSourceRow = 34;
constexpr int kSlotRows[2] = {96, 136};
const QRect kCurrentFsRect(440, 30, 172, 26);
// Each top is the previous top plus the previous height (188 + 83 = 271, 354 + 60 = 414), so a
// changed height moves every panel below it. The last one ends at 474, inside the window's 488.
const int kPanelTops[4] = {188, 271, 354, 414};
const int kPanelHeights[4] = {83, 83, 60, 60};
constexpr int kPanelWidth = 594;

// Counts slots from 0: master 20 gives (20 - 9) / 8 = 1, the second slot. Check isGroupMaster
// first, because the division truncates toward zero and master 5 would pass for slot 0.
int slotOf(int master) {
    return (master - kFirstGroupMaster) / WordClock::NumOfSlotChGroups;
}
// Master 20 gives (20 - 9) % 8 = 3, the pair 7/8. Below 9 the remainder can be negative (5 gives
// -4), which would lead to a parameter outside the groups.
int groupOf(int master) {
    return (master - kFirstGroupMaster) % WordClock::NumOfSlotChGroups;
}
// Holds for 9 to 24. The upper bound keeps out cascade_in_rj45, whose 41 would work out as slot 4.
bool isGroupMaster(int master) {
    return master >= kFirstGroupMaster && master < kFirstGroupMaster + kGroupMasters;
}

// Asks before a master button that is off switches on.
class ChangeWordClockMasterConfirm : public COnOffButton_zel7a::COnOffConfirm {
public:
    ChangeWordClockMasterConfirm(WordClock* window, const QMap<COnOffButton_zel7a*, int>* values)
        : m_window(window), m_values(values) {}

    // A key that is already on passes without a question. Otherwise the answer is true only for
    // Ok, and Cancel is the default button.
    bool confirm(COnOffButton_zel7a* button) override {
        if (button->isChecked())
            return true;
        // A key missing from the map gives -1, which is no group master, so only the plain
        // question is asked.
        const int master = m_values->value(button, -1);
        QString text = QStringLiteral("Change WORD CLOCK Master?");
        IMemAPI* api = m_window->memAPI();
        if (api && isGroupMaster(master)) {
            const short slot = short(slotOf(master));
            const short group = short(groupOf(master));
            const int status =
                api->MAPI_getValue(kBackupDIOSlot, kFirstSlotStatus + group, slot, false, nullptr);
            const int src = api->MAPI_getValue(kSetupSlotParam, kFirstSlotSRC + group, slot, false, nullptr);
            // The warning needs both conditions: bit 0 of the group's status, which
            // changedWcMaster tests before it writes 0 to the switch, and a switch that now stands
            // at 1. If it is off already, there is nothing to announce.
            if ((status & 1) && src == 1)
                text += QStringLiteral("\nSRC will turn off.");
        }
        return NS_Utilities::userPrompts().message(
                   QMessageBox::Question, m_window, QStringLiteral("Confirmation"), text,
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
    }

private:
    WordClock* m_window;
    // Points at the window's own map instead of holding a copy, so entries inserted after this
    // object was made are found too.
    const QMap<COnOffButton_zel7a*, int>* m_values;
};

// Every widget of a panel whose font is its own, children before their
// parent, gets its point size as the platform wants it.
void adjustFonts(QWidget* widget) {
    // The recursion comes first so that a child's size is read before its parent's font changes.
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            adjustFonts(static_cast<QWidget*>(child));
    // Widgets that merely inherit their font are skipped: they follow the parent's adjusted font,
    // and setting one here would cut them off from it.
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        // A font sized in pixels reports -1 as its point size and is left as it is.
        if (font.pointSize() > 0) {
            font.setPointSize(NS_Utilities::adjustFontSizeForMac(font.pointSize()));
            widget->setFont(font);
        }
    }
}

} // namespace

// Builds the fixed-size window without any console data; nothing here needs the memory API, which
// arrives later through postInitialize.
WordClock::WordClock(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("WordClock"));
    setMinimumSize(632, 488);
    setMaximumSize(632, 488);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    NSStripForm::setColours(this, QColor(165, 207, 211), QColor(34, 34, 34));
    NSAddOnFrame::setBackgroundPixmap(this, NSStripForm::image("kelv_wcl_bak.png"));
    QFont font(QStringLiteral("Kestrine Dot Font 1"));
    font.setPointSize(8);
    setFont(font);

    for (int i = 0; i < 23; ++i) {
        const Master& m = kMasters[i];
        // Position 18 (wcMasterS2_7_8) is slot entry 11: column 11 % 8 = 3 gives x = 19 + 3 * 58 =
        // 193, and row 11 / 8 = 1 gives y = 136. Its lamp then sits at 136 + 16 + 2 = 154.
        const int x =
            kLeft + kKeyPitch * (i < kFirstSlotButton ? i : (i - kFirstSlotButton) % NumOfSlotChGroups);
        const int y =
            i < kFirstSlotButton ? kSourceRow : kSlotRows[(i - kFirstSlotButton) / NumOfSlotChGroups];
        auto* key = new COnOffButton_zel7a(this, m.name);
        key->setGeometry(x, y, kKeyWidth, kKeyHeight);
        key->setFocusPolicy(Qt::ClickFocus);
        key->setUndoEnable(false);
        key->setnSubImages(3);
        // One above the master value: 1 for int44_1k, 42 for cascade_in_rj45. All keys get the
        // same address in languageChange, so this number has to differ from key to key.
        key->setBoolClipValue(m.value + 1);
        key->setCombinedImage(NSStripForm::image(m.face));
        masterButtons[i] = key;

        auto* lamp = new CPixmapSwitcher_zel7a(this, m.lamp);
        lamp->setGeometry(x, y + kKeyHeight + 2, kKeyWidth, kLampHeight);
        lamp->setCombinedImage(NSStripForm::image("kelv_wcl_status.png"));
        lamp->setnSubImages(6);
        // Picture 0 is set only here; showStatus chooses among 1 to 5, so it stays until the first
        // status is shown.
        lamp->setCurrentImage(0);
        statusLamps[i] = lamp;
    }

    currentFs = new QLabel(this);
    currentFs->setObjectName(QStringLiteral("currentFs"));
    currentFs->setGeometry(kCurrentFsRect);
    currentFs->setAutoFillBackground(true);
    NSStripForm::setColours(currentFs, QColor(165, 207, 211), QColor(30, 20, 49));
    // Copies the label's present font and changes just the family, so the size of 8 points set on
    // the window is kept.
    QFont big = currentFs->font();
    big.setFamily(QStringLiteral("Kestrine Big Font"));
    currentFs->setFont(big);
    currentFs->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < 4; ++i) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("slotSetupPlaceHolder%1").arg(i + 1));
        frame->setGeometry((632 - kPanelWidth) / 2, kPanelTops[i], kPanelWidth, kPanelHeights[i]);
        frame->setFrameShape(QFrame::NoFrame);
        frame->setAutoFillBackground(true);
        NSStripForm::setColours(frame, Qt::black, Qt::white);
        slotSetupPlaceHolder[i] = frame;
    }

    // Has to follow the loops above, because it goes through every key and the rate label. As a
    // virtual call from a constructor it runs WordClock's own version, even for a derived window.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(632, 488)));
}

WordClock::~WordClock() = default;

void WordClock::languageChange() {
    setWindowTitle(tr("Word Clock"));
    for (COnOffButton_zel7a* key : masterButtons) {
        key->setText(QString());
        key->setNamedAddress(QString::fromLatin1(kMasterAddress));
    }
    currentFs->setText(tr("0kHz"));
}

QFrame* WordClock::placeHolder(int index) {
    return index >= 0 && index < 4 ? slotSetupPlaceHolder[index] : nullptr;
}

// Call this once, after memAPI() can return the API: a second call would make the notifiers and
// panels again. With a null API it returns before making anything.
void WordClock::postInitialize() {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    // Starting from offline makes the changedOnline call at the end see a change when the link is
    // up, and that change is what loads the rate text.
    onlineFlag = false;
    const struct {
        const char* address;
        int channel;
        const char* slot;
    } notifiers[] = {
        {"00kBackupCurrentFs/kCurrentFs", 0, SLOT(changedCurrentFs(int))},
        {"00kBackupCurrentFs/kLockStatus", 0, SLOT(changedCurrentFsLockStatus(int))},
        {"00kSetupDIOParam/kDIOWcMaster", 0, SLOT(changedWcMaster(int))},
        {"00kBackupWCIn/kWCInStatus", 0, SLOT(changedWCInStatus(int))},
        {"00kBackupCascadeIn/kCascadeInStatus", 0, SLOT(changedCascadeInStatus(int))},
        {"01kBackupCascadeIn/kCascadeInStatus", 0, SLOT(changedCascadeInRJ45Status(int))},
        {"00kBackupIntClock/kInternalStatus", 0, SLOT(changedInt44_1kStatus(int))},
        {"01kBackupIntClock/kInternalStatus", 1, SLOT(changedInt48kStatus(int))},
        {"02kBackupIntClock/kInternalStatus", 2, SLOT(changedInt88_2kStatus(int))},
        {"03kBackupIntClock/kInternalStatus", 3, SLOT(changedInt96kStatus(int))},
    };
    for (const auto& n : notifiers)
        CSimpleNotifier_zel7a::Create(*api, this, QString::fromLatin1(n.address), n.channel, n.slot);

    // The panels: slot setup for slots 1 and 2, with the status notifiers of
    // their groups, cascade setup for slots 3 and 4.
    for (int i = 0; i < 4; ++i) {
        QFrame* holder = placeHolder(i);
        if (!holder)
            continue;
        if (i < 2) {
            auto* panel = new SlotSetup(holder, nullptr, {});
            panel->bindToSlot(api, i);
            adjustFonts(panel);
            // For the second slot and g = 3 the address becomes
            // "01kBackupDIOSlot/kSlotStatus0708". One slot serves all sixteen notifiers and tells
            // them apart by the notifier passed along.
            for (int g = 0; g < NumOfSlotChGroups; ++g)
                CSimpleNotifier_zel7a::Create(
                    *api, this,
                    QString::asprintf("%02xkBackupDIOSlot/kSlotStatus%02d%02d", i, 2 * g + 1, 2 * g + 2), i,
                    SLOT(changedSlotStatus(int, CSimpleNotifier*)));
        } else {
            auto* panel = new CascadeSetup(holder, nullptr, {});
            panel->bindToSlot(api, i);
            adjustFonts(panel);
        }
    }

    for (int i = 0; i < 23; ++i) {
        // The value must be in the map before the key is used, since the confirmation looks it up
        // there to recognise a slot group.
        masterValues.insert(masterButtons[i], kMasters[i].value);
        masterButtons[i]->setOnOffConfirm(new ChangeWordClockMasterConfirm(this, &masterValues));
    }
    api->MAPI_signalSlot(SIGNAL(onlineChanged(bool)), this, SLOT(changedOnline(bool)), true);
    // The signal reports later changes, so the present state is applied by hand. Both low bits
    // must be set to count as online: 3 does, 1 or 2 alone does not.
    changedOnline((api->MAPI_online() & 3) == 3);
}

int WordClock::readValue(int module, int parameter, int channel) {
    return NSSetupPanel::readValue(memAPI(), module, parameter, channel);
}

// Turns status bits into one of the lamp pictures 1 to 5. The tests run from the most specific to
// the least, because a status can satisfy several: 7 also passes the tests for 3 and for bit 0.
void WordClock::showStatus(int status, CPixmapSwitcher_zel7a* lamp) {
    if (!lamp)
        return;
    int row = 5;
    // Bits 0 and 4 together win over bits 1 and 2, so 0x17 gives picture 2 and not 1. Bit 4
    // without bit 0 (0x10) matches no test and keeps picture 5.
    if ((status & 0x11) == 0x11)
        row = 2;
    else if ((status & 7) == 7)
        row = 1;
    else if ((status & 3) == 3)
        row = 4;
    else if (status & 1)
        row = 3;
    lamp->setCurrentImage(row);
}

CPixmapSwitcher_zel7a* WordClock::slotStatusLamp(int slot, unsigned group) {
    // As group is unsigned, a negative difference from the caller arrives as a huge number and
    // fails the upper bound, so one comparison covers both ends.
    if (slot < 0 || slot > 1 || group >= unsigned(NumOfSlotChGroups))
        return nullptr;
    // Slot 1, group 3 gives 7 + 8 + 3 = 18, the lamp slot2_7_8status.
    return statusLamps[kFirstSlotButton + slot * NumOfSlotChGroups + int(group)];
}

void WordClock::changedSlotStatus(int value, CSimpleNotifier* notifier) {
    // Without the notifier there is no telling which lamp is meant: its channel is the slot, and
    // its parameter less 3 is the group, so parameter 6 means group 3.
    if (!notifier)
        return;
    // A report for a slot or group without a lamp is skipped.
    showStatus(value, slotStatusLamp(notifier->channel, unsigned(notifier->parameter - kFirstSlotStatus)));
}

// The fixed indexes in this and the following slots are positions in kMasters; reordering the
// table would light the wrong lamps.
void WordClock::changedWCInStatus(int value) {
    showStatus(value, statusLamps[4]);
}
void WordClock::changedCascadeInStatus(int value) {
    showStatus(value, statusLamps[5]);
}
void WordClock::changedCascadeInRJ45Status(int value) {
    showStatus(value, statusLamps[6]);
}
void WordClock::changedInt44_1kStatus(int value) {
    showStatus(value, statusLamps[0]);
}
void WordClock::changedInt48kStatus(int value) {
    showStatus(value, statusLamps[1]);
}
void WordClock::changedInt88_2kStatus(int value) {
    showStatus(value, statusLamps[2]);
}
void WordClock::changedInt96kStatus(int value) {
    showStatus(value, statusLamps[3]);
}

// Lamps are refreshed on every call, even if the state is the same as before, while the rate text
// is reloaded only when the state changes.
void WordClock::changedOnline(bool online) {
    if (online != onlineFlag) {
        // The flag must be set before updateCurrentFs, because currentFsText reads it and would
        // still answer "UNLOCKED" on going online.
        onlineFlag = online;
        updateCurrentFs();
    }
    if (online) {
        changedWCInStatus(readValue(kBackupWCIn, 0, 0));
        changedCascadeInStatus(readValue(kBackupCascadeIn, 0, 0));
        changedCascadeInRJ45Status(readValue(kBackupCascadeIn, 0, 1));
        changedInt44_1kStatus(readValue(kBackupIntClock, 0, 0));
        changedInt48kStatus(readValue(kBackupIntClock, 0, 1));
        changedInt88_2kStatus(readValue(kBackupIntClock, 0, 2));
        changedInt96kStatus(readValue(kBackupIntClock, 0, 3));
        for (int slot = 0; slot < 2; ++slot)
            for (int g = 0; g < NumOfSlotChGroups; ++g)
                showStatus(readValue(kBackupDIOSlot, kFirstSlotStatus + g, slot),
                           slotStatusLamp(slot, unsigned(g)));
    } else {
        // Status 0 has no bit set, so every lamp falls through to picture 5.
        for (int i = 0; i < 23; ++i)
            showStatus(0, statusLamps[i]);
    }
}

// Offline or lock status 0 gives "UNLOCKED" whatever the index. Lock status 1 with index 2 gives
// "88.2kHz"; an index outside 0 to 3, or any other lock status, gives an empty text.
QString WordClock::currentFsText(int lockStatus, int fsIndex) {
    static const char* const rates[] = {"44.1kHz", "48kHz", "88.2kHz", "96kHz"};
    if (!onlineFlag || lockStatus == 0)
        return QStringLiteral("UNLOCKED");
    if (lockStatus == 1 && fsIndex >= 0 && fsIndex < 4)
        return QString::fromLatin1(rates[fsIndex]);
    return QString();
}

void WordClock::updateCurrentFs() {
    currentFs->setText(currentFsText(readValue(kBackupCurrentFs, kLockStatus, 0),
                                     readValue(kBackupCurrentFs, kCurrentFs, 0)));
}

// The text depends on two parameters but a report carries one, so the reported value is used
// directly and the lock status is read. changedCurrentFsLockStatus does the reverse.
void WordClock::changedCurrentFs(int value) {
    currentFs->setText(currentFsText(readValue(kBackupCurrentFs, kLockStatus, 0), value));
}

void WordClock::changedCurrentFsLockStatus(int value) {
    currentFs->setText(currentFsText(value, readValue(kBackupCurrentFs, kCurrentFs, 0)));
}

void WordClock::changedWcMaster(int value) {
    // Every report of a slot group as master, at binding and offline too,
    // switches that group's converter off when its status has bit 0 set.
    IMemAPI* api = memAPI();
    if (!api || !isGroupMaster(value))
        return;
    const int slot = slotOf(value);
    const int group = groupOf(value);
    // Master 20 is slot 1, group 3: the status is read from parameter 6 and the switch written at
    // parameter 5, both on channel 1.
    if (readValue(kBackupDIOSlot, kFirstSlotStatus + group, slot) & 1) {
        long status = 0;
        // Writes 0 without reading the switch first, so a converter that is already off is simply
        // set to the same value.
        api->MAPI_setValue(kSetupSlotParam, short(kFirstSlotSRC + group), short(slot), 0,
                           api->MAPI_dirtyMaskAll(&status), 1);
    }
}
