/*
 * Shows and edits the setup of one slot: card name, two format pop-ups, and a rate, converter
 * switch, emphasis and dither for each channel pair. The constructor only lays out the controls;
 * bindToSlot() stores the interface and slot, assigns addresses and registers notifiers. Converter
 * switches and dither pop-ups work through their addresses. The other controls are refreshed by
 * slots that read the parameters again, and a format chosen by the user is written back
 * explicitly. Row numbers are recovered from a notifier's parameter number, so the parameter
 * constants must match the registered addresses.
 */
#include "addons/wordClock/SlotSetup.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "addons/wordClock/SetupPanelForm.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QLabel>

using NSSetupPanel::column;
using NSSetupPanel::kRows;

namespace {

// Modules and elements the panel reads and writes by number.
constexpr int kSetupDIOParam = 192;
constexpr int kSetupSlotParam = 193;
constexpr int kBackupDIOSlot = 307;
constexpr int kBackupCurrentFs = 312;

constexpr int kDIOWcMaster = 0;
constexpr int kCurrentFs = 0;
// kSetupSlotParam
constexpr int kSlotHighFsFormIn = 0; // kSlotHighFsFormOut follows
// First of eight consecutive parameters, one per row: row 0 is 10 and row 7 is 17.
constexpr int kFirstSlotSRCFs = 10;  // kSlotSRC0102Fs
// kBackupDIOSlot
constexpr int kFirstSlotStatus = 3;       // kSlotStatus0102
constexpr int kFirstSlotEmphasis = 19;    // kSlotEmphasis0102
constexpr int kFirstSlotEmphasisFlg = 43; // kSlotEmphasis0102Flg
constexpr int kSlotCardName1 = 67;        // 68 and 69 follow
constexpr int kSlotCardAttrExist = 70;
constexpr int kSlotCardAttrFsCalc = 71;
constexpr int kSlotCardAttrSRC = 72;
constexpr int kSlotCardAttrFs2 = 73;
// A bit mask over the items of the format list: bit 0 stands for the first item. Adding 1 reaches
// the mask of the output format.
constexpr int kSlotCardInFormEnable = 74; // kSlotCardOutFormEnable follows

// Clock master numbers from 9 on count the pairs slot by slot, eight per slot: 9 to 16 belong to
// slot index 0, 17 to 24 to index 1.
constexpr int kFirstGroupMaster = 9;
constexpr int kGroupsPerSlot = 8;

const char kNoReading[] = "----";

// chosen: the geometry of the format pop-ups and of the four lines of the
// pair columns (rate, converter switch, emphasis, dither).
const QRect kFormatRects[2] = {QRect(96, 8, 104, 16), QRect(96, 32, 104, 16)};
constexpr int kRateTop = 4;
constexpr int kSrcTop = 22;
constexpr int kEmphasisTop = 42;
constexpr int kDitherTop = 60;
constexpr int kLineHeight = 16;

// Turns a row outside 0 to 7 into null. The row updaters rely on this, because a row computed from
// a notifier may be out of range.
template <class Widget> Widget* rowWidget(Widget* const (&widgets)[kRows], int row) {
    return row >= 0 && row < kRows ? widgets[row] : nullptr;
}

} // namespace

SlotSetup::SlotSetup(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("SlotSetup"));
    NSAddOnFrame::setBackgroundPixmap(this, NSStripForm::image("kelv_wcl_bak_slot.png"));

    m_slotName = NSSetupPanel::makeTitle(this);
    m_cardName = NSSetupPanel::makeLabel(this, QStringLiteral("cardName"), NSSetupPanel::kCardName,
                                         "Kestrine Dot Font 3");
    // Index 0 is the input and 1 the output throughout the class; the same index is added to
    // parameter numbers, so the order must not change.
    const char* const formatNames[2] = {"inputFormat", "outputFormat"};
    for (int which = 0; which < 2; ++which) {
        CPopup_zel7a* popup =
            NSSetupPanel::makePopup(this, QString::fromLatin1(formatNames[which]), kFormatRects[which]);
        // chosen: a pop-up enabled again shows its value even when it did
        // not change while the pop-up was disabled.
        popup->setAlwaysEmitSelectionChanged(true);
        m_formats[which] = popup;
    }
    for (int r = 0; r < kRows; ++r) {
        m_frequency[r] = NSSetupPanel::makeLabel(this, QStringLiteral("frequency%1").arg(r + 1),
                                                 column(r, kRateTop, kLineHeight - 2), "Kestrine Dot Font 1");
        auto* src =
            new COnOffButton_zel7a(this, QStringLiteral("srcOnOff%1").arg(r + 1).toLatin1().constData());
        src->setGeometry(column(r, kSrcTop, kLineHeight));
        src->setFocusPolicy(Qt::ClickFocus);
        src->setUndoEnable(false);
        src->setnSubImages(4);
        src->setHasDisableImage(true);
        src->setCombinedImage(NSStripForm::image("kelv_wcl_nsw_on.png"));
        m_src[r] = src;
        m_emphasis[r] =
            NSSetupPanel::makeLabel(this, QStringLiteral("emphasis%1").arg(r + 1),
                                    column(r, kEmphasisTop, kLineHeight - 2), "Kestrine Dot Font 1");
        m_dither[r] = NSSetupPanel::makePopup(this, QStringLiteral("ditherBit%1").arg(r + 1),
                                              column(r, kDitherTop, kLineHeight));
    }

    // Needs the controls built above, since it fills their texts and choices.
    languageChange();
    setMinimumSize(594, 83);
    setMaximumSize(594, 83);
    resize(minimumSizeHint().expandedTo(QSize(594, 83)));
}

SlotSetup::~SlotSetup() = default;

void SlotSetup::languageChange() {
    m_cardName->setText(QString());
    for (CPopup_zel7a* popup : m_formats)
        NSSetupPanel::setChoices(popup, tr("DOUBLE SPEED;DOUBLE CHANNEL;SINGLE"));
    for (int r = 0; r < kRows; ++r) {
        m_src[r]->setText(QString());
        NSSetupPanel::setChoices(m_dither[r], tr("OFF;16bit;20bit;24bit"));
    }
    m_slotName->setText(tr("SLOT n"));
}

CPopup_zel7a* SlotSetup::formatPopup(int which) {
    return which == 0 || which == 1 ? m_formats[which] : nullptr;
}
QLabel* SlotSetup::fsLabel(int row) {
    return rowWidget(m_frequency, row);
}
QLabel* SlotSetup::emphasisLabel(int row) {
    return rowWidget(m_emphasis, row);
}
COnOffButton_zel7a* SlotSetup::srcButton(int row) {
    return rowWidget(m_src, row);
}
CPopup_zel7a* SlotSetup::ditherPopup(int row) {
    return rowWidget(m_dither, row);
}

int SlotSetup::read(int module, int parameter, int channel) {
    return NSSetupPanel::readValue(m_api, module, parameter, channel);
}

// Call this once per panel: each call adds notifiers and connections, and a second one would run
// the write slots twice for one user choice. A null interface changes nothing.
void SlotSetup::bindToSlot(IMemAPI* api, int slotIndex) {
    if (!api)
        return;
    m_api = api;
    m_slot = slotIndex;
    // Keeps the full choice list before updateFormatPopup() removes items from the pop-up; later
    // refreshes and the names of formats not offered come from this copy.
    m_formatChoices = m_formats[0]->labels();
    m_slotName->setText(QStringLiteral("SLOT %1").arg(slotIndex + 1));

    const QString c = NSSetupPanel::channelCode(slotIndex);
    // For slots that need no row: they take the bare value or nothing, and the notifier is
    // registered with -1 instead of the slot index.
    const auto unbound = [&](const QString& address, const char* slot) {
        CSimpleNotifier_zel7a::Create(*api, this, address, -1, slot);
    };
    unbound(QStringLiteral("00kSetupDIOParam/kDIOWcMaster"), SLOT(changedWcMaster(int)));
    unbound(QStringLiteral("00kBackupCurrentFs/kCurrentFs"), SLOT(changedCurrentFs(int)));
    unbound(c + QStringLiteral("kBackupDIOSlot/kSlotCardID"), SLOT(changedSlotCardID(int)));

    // The format pop-ups get no address of their own. These connections carry the user's choice to
    // the parameter, and the notifiers below carry parameter changes back to the pop-up.
    connect(m_formats[0], SIGNAL(rawSelectionChanged(int)), this,
            SLOT(changedInputHighFsFormatPopupSelection(int)));
    connect(m_formats[1], SIGNAL(rawSelectionChanged(int)), this,
            SLOT(changedOutputHighFsFormatPopupSelection(int)));

    unbound(c + QStringLiteral("kSetupSlotParam/kSlotHighFsFormIn"), SLOT(changedInputHighFsFormat(int)));
    unbound(c + QStringLiteral("kSetupSlotParam/kSlotHighFsFormOut"), SLOT(changedOutputHighFsFormat(int)));
    // The four attributes decide whether a format pop-up is enabled and which items it offers, so
    // a change to one of them rebuilds both pop-ups.
    for (const char* attribute :
         {"kSlotCardAttrExist", "kSlotCardAttrFs2", "kSlotCardInFormEnable", "kSlotCardOutFormEnable"})
        unbound(c + QStringLiteral("kBackupDIOSlot/") + QLatin1String(attribute),
                SLOT(updateHighFsFormatPopup()));
    for (const char* part : {"kSlotCardName1", "kSlotCardName2", "kSlotCardName3"})
        unbound(c + QStringLiteral("kBackupDIOSlot/") + QLatin1String(part), SLOT(updateCardName()));
    unbound(c + QStringLiteral("kBackupDIOSlot/kSlotCardAttrSRC"), SLOT(updateSrcOnOffButton()));
    unbound(c + QStringLiteral("kBackupDIOSlot/kSlotCardAttrFsCalc"), SLOT(updateSlotFsLabel()));

    for (int r = 0; r < kRows; ++r) {
        const QString p = NSSetupPanel::pairCode(r);
        m_src[r]->setNamedAddress(c + QStringLiteral("kSetupSlotParam/kSlotSRC") + p + QStringLiteral("Bt"));
        m_dither[r]->setNamedAddress(c + QStringLiteral("kSetupDIODitherSlot/kDitherBit") + p);
        // For the per-row slots, which receive the notifier too and derive their row from its
        // parameter number.
        const auto bound = [&](const QString& address, const char* slot) {
            CSimpleNotifier_zel7a::Create(*api, this, address, slotIndex, slot);
        };
        // For slot index 2 and row 0 this is 02kSetupSlotParam/kSlotSRC0102Fs, whose number 10
        // leads back to row 0.
        bound(c + QStringLiteral("kSetupSlotParam/kSlotSRC") + p + QStringLiteral("Fs"),
              SLOT(changedSlotFs(int, CSimpleNotifier*)));
        bound(c + QStringLiteral("kBackupDIOSlot/kSlotEmphasis") + p,
              SLOT(changedSlotEmphasis(int, CSimpleNotifier*)));
        bound(c + QStringLiteral("kBackupDIOSlot/kSlotEmphasis") + p + QStringLiteral("Flg"),
              SLOT(changedSlotEmphasisFlg(int, CSimpleNotifier*)));
        bound(c + QStringLiteral("kBackupDIOSlot/kSlotStatus") + p,
              SLOT(changedSlotStatus(int, CSimpleNotifier*)));
    }

    // Placed after the loop that gives the switches and dither pop-ups their addresses.
    api->MAPI_bindChildProxies(this, slotIndex);
    for (CPopup_zel7a* popup : m_formats)
        popup->setGreyOnDisable(true);
    // Brings both format pop-ups to their starting state, whether or not a notifier has reported
    // yet.
    updateFormatPopup(0);
    updateFormatPopup(1);
}

// ---- formats ----

int SlotSetup::highFsFormat(int which) {
    return readSlot(kSetupSlotParam, kSlotHighFsFormIn + which);
}

void SlotSetup::writeHighFsFormat(int which, int value) {
    // The parameter number is computed by addition, so another index would write to an unrelated
    // parameter. Before binding there is no interface to write to.
    if (!m_api || (which != 0 && which != 1))
        return;
    m_api->MAPI_setValue(kSetupSlotParam, short(kSlotHighFsFormIn + which), short(m_slot), value,
                         m_api->MAPI_dirtyMaskAll(nullptr), 1);
}

bool SlotSetup::formatAllowed(int which, int item) {
    // With mask 5, binary 101, items 0 and 2 are allowed and item 1 is not.
    return (readSlot(kBackupDIOSlot, kSlotCardInFormEnable + which) >> item) & 1;
}

bool SlotSetup::formatPopupEnabled(int which) {
    // Without a card neither format can be chosen, whatever the rate.
    if (readSlot(kBackupDIOSlot, kSlotCardAttrExist) == 0)
        return false;
    const int fs = read(kBackupCurrentFs, kCurrentFs, 0);
    // Codes 2 and 3 are the double rates, 0 and 1 the single ones; other codes disable both
    // pop-ups.
    const bool doubleRate = fs == 2 || fs == 3;
    // The output format can be chosen at double rates only; the clock test below concerns the
    // input.
    if (which == 1)
        return doubleRate;
    if (which != 0)
        return false;
    if (doubleRate)
        return true;
    if (fs != 0 && fs != 1)
        return false;
    // At single rates the input format matters only while the clock comes
    // from one of this slot's pairs and the card can take it.
    const int master = read(kSetupDIOParam, kDIOWcMaster, 0);
    // For slot index 2, masters 25 to 32 match: (25 - 9) / 8 and (32 - 9) / 8 both give 2. The
    // lower bound is needed because integer division rounds toward zero: master 5 would give -4 /
    // 8 = 0 and pass for slot index 0.
    return master >= kFirstGroupMaster && (master - kFirstGroupMaster) / kGroupsPerSlot == m_slot &&
           readSlot(kBackupDIOSlot, kSlotCardAttrFs2) != 0;
}

void SlotSetup::updateFormatPopup(int which) {
    CPopup_zel7a* popup = formatPopup(which);
    if (!popup)
        return;
    // Drops the item mapping left by an earlier pass before the list is filled again, since the
    // removals below build a new one.
    popup->mappingsDelete();
    if (formatPopupEnabled(which)) {
        // Starts from the full list each time, so an item removed earlier can return when the card
        // allows it.
        popup->setLabels(m_formatChoices);
        // From the last item down, so the items still to be tested keep
        // their numbers; the pop-up records which item each shown one is.
        for (int item = 2; item >= 0; --item)
            if (!formatAllowed(which, item))
                popup->removeMenuRange(item, item);
        // Must come before showFormatValue(), which does nothing on a disabled pop-up.
        popup->setEnabled(true);
        showFormatValue(which, highFsFormat(which));
    } else {
        // With no choice to offer, the list is emptied and the dashes take the place of the
        // format. The parameter itself is not written.
        popup->setLabels(QString());
        popup->setGreyOnDisable(true);
        popup->setEnabled(false);
        popup->setText(QString::fromLatin1(kNoReading));
        popup->updateErasePixmap(nullptr);
    }
}

void SlotSetup::showFormatValue(int which, int value) {
    CPopup_zel7a* popup = formatPopup(which);
    // A parameter change that arrives while the pop-up is disabled is dropped here, so the dashes
    // stay. updateFormatPopup() reads the value again when it enables the pop-up.
    if (!popup || !popup->isEnabled())
        return;
    // The raw value is the item number in the full list, not the position in the shortened one:
    // with item 1 removed, SINGLE is still 2.
    popup->setRawSelection(value);
    // A negative selection means the shortened list lacks this value. QStringList::value() returns
    // an empty string for a number outside the full list, so an unknown value gives a blank text.
    if (popup->currentSelection() < 0) {
        // chosen: a format the card does not offer is shown by its name from
        // the full list, as "----" is shown for no card.
        popup->setText(m_formatChoices.split(u';').value(value));
        popup->updateErasePixmap(nullptr);
    }
}

void SlotSetup::changedInputHighFsFormat(int value) {
    showFormatValue(0, value);
}
void SlotSetup::changedOutputHighFsFormat(int value) {
    showFormatValue(1, value);
}
// Runs on a choice in the pop-up, while changedInputHighFsFormat() runs on a change of the
// parameter.
void SlotSetup::changedInputHighFsFormatPopupSelection(int value) {
    writeHighFsFormat(0, value);
}
void SlotSetup::changedOutputHighFsFormatPopupSelection(int value) {
    writeHighFsFormat(1, value);
}

void SlotSetup::updateHighFsFormatPopup() {
    updateFormatPopup(0);
    updateFormatPopup(1);
}
// The new value is ignored: the state also depends on the card and the clock master, so everything
// is read again. changedWcMaster() works the same way.
void SlotSetup::changedCurrentFs(int) {
    updateHighFsFormatPopup();
}
void SlotSetup::changedWcMaster(int) {
    updateHighFsFormatPopup();
}
// Another card can change its name, its formats and whether its rates are valid, so all three are
// refreshed.
void SlotSetup::changedSlotCardID(int) {
    updateHighFsFormatPopup();
    updateCardName();
    updateSlotFsLabel();
}

// ---- card name ----

void SlotSetup::updateCardName() {
    // Twelve characters, four from each part, most significant byte first;
    // a zero byte ends the name early.
    char buffer[13] = {};
    for (int i = 0; i < 3; ++i) {
        // The unsigned type keeps the shifts free of sign extension. A part of 0x41424344 yields
        // the bytes 41, 42, 43, 44, which read ABCD.
        const quint32 part = quint32(readSlot(kBackupDIOSlot, kSlotCardName1 + i));
        for (int b = 0; b < 4; ++b)
            buffer[4 * i + b] = char((part >> (24 - 8 * b)) & 0xFF);
    }
    // The length is limited to 12, so a name that fills all three parts is taken whole. Trimming
    // removes padding, and a name of blanks alone becomes the dashes.
    const QString name = QString::fromLatin1(buffer, qsizetype(qstrnlen(buffer, 12))).trimmed();
    m_cardName->setText(name.isEmpty() ? QString::fromLatin1(kNoReading) : name);
}

// ---- rows ----

int SlotSetup::rowOf(const CSimpleNotifier* notifier, int firstParameter) {
    // For the rates, parameter 12 minus 10 gives row 2. A missing notifier gives -1, which the row
    // accessors turn into null.
    return notifier ? notifier->parameter - firstParameter : -1;
}

// These codes differ from those of kCurrentFs: here 0 is UNLOCK, so the double rates are 3 and 4
// instead of 2 and 3. An unknown code gives an empty text.
QString SlotSetup::rateText(int index) {
    static const char* const texts[] = {"UNLOCK", "44.1kHz", "48kHz", "88.2kHz", "96kHz"};
    return index >= 0 && index < 5 ? QString::fromLatin1(texts[index]) : QString();
}

// Needs both the card attribute and bit 0 of the row's status; the other status bits are ignored,
// so status 2 is not valid and status 3 is.
bool SlotSetup::fsValid(int row) {
    return readSlot(kBackupDIOSlot, kSlotCardAttrFsCalc) != 0 &&
           (readSlot(kBackupDIOSlot, kFirstSlotStatus + row) & 1) != 0;
}

// Tests the same status bit as fsValid() but a different card attribute, so a row can show its
// rate while its converter switch is disabled.
bool SlotSetup::srcAvailable(int row) {
    return readSlot(kBackupDIOSlot, kSlotCardAttrSRC) != 0 &&
           (readSlot(kBackupDIOSlot, kFirstSlotStatus + row) & 1) != 0;
}

// Only the exact value 1 counts, unlike the attributes above, where any nonzero value does.
bool SlotSetup::emphasisValid(int row) {
    return readSlot(kBackupDIOSlot, kFirstSlotEmphasisFlg + row) == 1;
}

void SlotSetup::updateSlotFsLabel(int row) {
    // A row out of range (from a notifier's parameter) has no label: skipped.
    if (QLabel* label = fsLabel(row))
        label->setText(fsValid(row) ? rateText(readSlot(kSetupSlotParam, kFirstSlotSRCFs + row))
                                    : QString::fromLatin1(kNoReading));
}

void SlotSetup::updateSlotFsLabel() {
    for (int r = 0; r < kRows; ++r)
        updateSlotFsLabel(r);
}

// Uses the value delivered with the notification for the text, but still reads the validity,
// because a rate can change while the row is not valid.
void SlotSetup::changedSlotFs(int value, CSimpleNotifier* notifier) {
    const int row = rowOf(notifier, kFirstSlotSRCFs);
    if (QLabel* label = fsLabel(row))
        label->setText(fsValid(row) ? rateText(value) : QString::fromLatin1(kNoReading));
}

void SlotSetup::updateSrcOnOffButton(int row) {
    // Changes only whether the switch can be used; its on or off state comes through its own
    // address.
    if (COnOffButton_zel7a* button = srcButton(row))
        button->setEnabled(srcAvailable(row));
}

void SlotSetup::updateSrcOnOffButton() {
    for (int r = 0; r < kRows; ++r)
        updateSrcOnOffButton(r);
}

void SlotSetup::updateEmphasisLabel(int row) {
    QLabel* label = emphasisLabel(row);
    if (!label)
        return;
    // The flag is tested first: without it the stored emphasis value has no meaning, and the
    // dashes appear even if that value is 0.
    if (!emphasisValid(row))
        label->setText(QString::fromLatin1(kNoReading));
    else
        label->setText(readSlot(kBackupDIOSlot, kFirstSlotEmphasis + row) != 0 ? QStringLiteral("ON")
                                                                               : QStringLiteral("OFF"));
}

// The converter switch and the rate both depend on bit 0 of the status, so they are updated
// together. The delivered value is not used, as both updates read the status themselves.
void SlotSetup::changedSlotStatus(int, CSimpleNotifier* notifier) {
    const int row = rowOf(notifier, kFirstSlotStatus);
    updateSrcOnOffButton(row);
    updateSlotFsLabel(row);
}

// The text needs the emphasis value and its flag, so either notification leads to the same update,
// which reads both.
void SlotSetup::changedSlotEmphasis(int, CSimpleNotifier* notifier) {
    updateEmphasisLabel(rowOf(notifier, kFirstSlotEmphasis));
}

// Subtracts the flag's own first number: parameter 45 gives row 2 here, as 21 does for the
// emphasis value.
void SlotSetup::changedSlotEmphasisFlg(int, CSimpleNotifier* notifier) {
    updateEmphasisLabel(rowOf(notifier, kFirstSlotEmphasisFlg));
}
