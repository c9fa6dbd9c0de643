/*
 * Offers the selected-channel window to the host in two forms, a main view that follows the
 * console and a locked view with a channel saved of its own, and ties the window's buttons to
 * library and pairing dialogs. Initialize keeps the host services that CreateWindow needs for the
 * library openers, so it has to run first. CreateWindow builds the window and its connections;
 * SetMemAPI then binds it to a memory API. Clicks after that read the channel's kind at that
 * moment to choose a library page or pair address, and the insert pop-ups ask the rack count each
 * time they open.
 */
#include "addons/selectedChannel/selectedChannelAddOn.h"

#include "addons/common/LibHelper.h"
#include "addons/common/WindowFlags.h"
#include "addons/selectedChannel/SelectedChannelData.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IClientServices.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QKeySequence>
#include <QUuid>
#include <QVariant>

ZEL7A_ADDON_IMAGES(s_selectedChannelImages, selectedChannel_addon)

namespace NSSelectedChannel {

namespace {

// Window indexes count from 1, up to the number GetWindowCount returns. CreateWindow refuses any
// other index, while describeWindow treats whatever is not the main view as the second window.
constexpr int kMainView = 1;
constexpr int kLockedView = 2;

// Items of the insert pop-ups: the left input or output of effects 1 to 8,
// then graphic EQs 13 to 20; each table ends with -1.
constexpr int kInsertInEffects[] = {121, 123, 125, 127, 129, 131, 133, 135, -1};
constexpr int kInsertInGeqs[] = {149, 150, 151, 152, 153, 154, 155, 156, -1};
constexpr int kInsertOutEffects[] = {89, 91, 93, 95, 97, 99, 101, 103, -1};
// Item numbers belong to one direction only: 121 is effect 1 in the insert-in table but graphic EQ
// 17 here, so the in and out tables must not be swapped.
constexpr int kInsertOutGeqs[] = {117, 118, 119, 120, 121, 122, 123, 124, -1};
// Length of each table without its end mark, and also the total the effects and graphic EQs share
// in disableUnusedRackItems.
constexpr int kRacks = 8;

// Library pages.
constexpr int kInputChannelLibrary = 1;
constexpr int kOutputChannelLibrary = 2;
constexpr int kGateLibrary = 3;
constexpr int kCompLibrary = 4;
constexpr int kInputEqLibrary = 5;
constexpr int kOutputEqLibrary = 6;

// The pairing dialog's window and what it is told.
constexpr int kPairingWindow = 2;
constexpr char kChannelPairAddress[] =
    "FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair";
// CreateWindow steps through the odd sends 1 to 23. pairButton halves the number, so these reach
// list entries 0 to 11, each once.
constexpr int kSendCount = 24;

} // namespace

selectedChannelAddOn::selectedChannelAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("selectedChannelAddOn", &s_selectedChannelImages, outer, factoryID, registerFactory) {}

long selectedChannelAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_host = host;
    return kAddOnOK;
}

int selectedChannelAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 2;
}

void selectedChannelAddOn::describeWindow(int index, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(selectedChannelGuid());
    NSAddOnFrame::setTitle(record, QStringLiteral("Selected Channel"));
    record.order = 300;
    if (index == kMainView) {
        NSAddOnFrame::setShortcut(record, QKeySequence(QStringLiteral("Ctrl+3")));
        NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]Selected Channel[/]Main View"));
        record.id = 300;
        record.flags |= 0x100;
        NSAddOnFrame::setTag(record, "SEL_CH__");
    } else {
        NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]Selected Channel[/]Additional View"));
        record.id = 301;
        // Clears bit 0x1 and sets 0x2 while keeping the rest, so 0x5 becomes 0x6. The arithmetic
        // is done in int, hence the cast back to 16 bits.
        record.flags = quint16((record.flags & ~0x1) | 0x2);
    }
}

QWidget* selectedChannelAddOn::CreateWindow(int index, int* status) {
    if (status)
        *status = kAddOnOK;
    if (index != kMainView && index != kLockedView) {
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    auto* window = new selectedChannelIEditorExtensions(index == kLockedView, this, nullptr, nullptr,
                                                        NSAddOnFrame::kDestructiveClose);
    // Finds the button by object name among the window's children, so it works only once the form
    // is built, which the window's constructor has done by now.
    const auto openerOf = [&](const char* button, int page) {
        return NSLibraryCommon::libHelper::create(
            window, m_host, window->findChild<QObject*>(QString::fromLatin1(button)), page);
    };
    auto* channelLibrary = openerOf("csLibraryButton", kInputChannelLibrary);
    // The window keeps this opener and the EQ one because showLib tells them apart by pointer. The
    // gate and compressor openers stay on the page given here.
    window->setChannelLibraryOpener(channelLibrary);
    openerOf("gateLibraryButton", kGateLibrary);
    openerOf("compLibraryButton", kCompLibrary);
    auto* eqLibrary = openerOf("eqLibraryButton", kInputEqLibrary);
    window->setEqLibraryOpener(eqLibrary);
    // The page given at creation is only a start value for these two: showLib replaces it just
    // before the page is shown, according to the channel's kind at that moment.
    for (NSLibraryCommon::libHelper* opener : {channelLibrary, eqLibrary})
        QObject::connect(opener, &NSLibraryCommon::libHelper::aboutToShowPage, window,
                         &selectedChannelIEditorExtensions::showLib);

    QObject::connect(window->findChild<COnOffButton_zel7a*>(QStringLiteral("pair_button")),
                     &QAbstractButton::clicked, window,
                     &selectedChannelIEditorExtensions::invokePairingDialog);
    for (int n = 1; n < kSendCount; n += 2)
        if (COnOffButton_zel7a* button = window->pairButton(n))
            QObject::connect(button, &QAbstractButton::clicked, window,
                             &selectedChannelIEditorExtensions::invokeNumberedPairingDialog);
    return window;
}

IEditorExtensions_zel7a* selectedChannelAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<selectedChannelIEditorExtensions>(window, status);
}

selectedChannelIEditorExtensions::selectedChannelIEditorExtensions(bool locked, selectedChannelAddOn* addOn,
                                                                   QWidget* parent, const char* name,
                                                                   int flags)
    : selectedChannel(parent, name), m_addOn(addOn), m_locked(locked) {
    NSAddOnFrame::applyWindowFlags(this, flags);
    // Extends the title already set by the base class, so this must stay after the base
    // constructor.
    if (m_locked)
        setWindowTitle(QStringLiteral("%1 [Locked]").arg(windowTitle()));
}

selectedChannelIEditorExtensions::~selectedChannelIEditorExtensions() = default;

long selectedChannelIEditorExtensions::GetPrivateData(QVariant* out) {
    if (!out)
        return kAddOnFailed;
    // An unlocked window, or one without a channel proxy yet, still answers success but leaves the
    // caller's variant untouched.
    if (m_locked && channelProxy())
        *out = QVariant(channel());
    return kAddOnOK;
}

long selectedChannelIEditorExtensions::SetPrivateData(const QVariant* in) {
    if (!in)
        return kAddOnFailed;
    if (!m_locked || !channelProxy())
        return kAddOnOK;
    // A saved state that holds no channel (negative, above the last channel
    // or no integer at all) leaves the window where it is.
    bool integer = false;
    // A failed conversion yields 0, which is a valid channel, so the range check alone would move
    // the window to channel 0. The flag tells the two cases apart.
    const int value = in->toInt(&integer);
    if (integer && value >= 0 && value <= kLastChannel)
        channelProxy()->setValue(value);
    return kAddOnOK;
}

long selectedChannelIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    // Null would leave the window nothing to bind to: the kept one stays.
    if (memAPI && memAPI != m_memAPI) {
        // Taken back while the old memory API is still there to unregister
        // from: the host may release it once this returns.
        const bool handOver = m_memAPI != nullptr;
        if (handOver)
            releaseMemAPIBindings();
        m_memAPI = memAPI;
        // A window taken over is bound to the new memory API whole before it
        // sets up again, so that nothing of it asks the one before meanwhile;
        // a new window binds once, to its channel, as it sets up.
        if (handOver)
            memAPI->MAPI_bindChildProxies(this, 0);
        postInitialize(0);
    }
    // This part runs on every call, also when the memory API is null or unchanged. The unique
    // connection keeps a repeated call from making the slot run several times for one opening.
    connect(insertInPopup, &CPopup_zel7a::aboutToShow, this,
            &selectedChannelIEditorExtensions::slotAboutToShowInsertInPopup, Qt::UniqueConnection);
    connect(insertOutInPopup, &CPopup_zel7a::aboutToShow, this,
            &selectedChannelIEditorExtensions::slotAboutToShowInsertOutInPopup, Qt::UniqueConnection);
    connect(insertOutOutPopup, &CPopup_zel7a::aboutToShow, this,
            &selectedChannelIEditorExtensions::slotAboutToShowInsertOutOutPopup, Qt::UniqueConnection);
    return kAddOnOK;
}

long selectedChannelIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

void selectedChannelIEditorExtensions::showLib(QObject* sender) {
    auto* opener = qobject_cast<NSLibraryCommon::libHelper*>(sender);
    if (!opener || !channelProxy())
        return;
    const bool input = channelKind(unsigned(channel())) & kAnyInput;
    if (opener == m_channelLibrary) {
        opener->setPage(input ? kInputChannelLibrary : kOutputChannelLibrary);
    } else if (opener == m_eqLibrary) {
        if (input) {
            opener->setPage(kInputEqLibrary);
        } else {
            // Only the output EQ page needs this flag call. Without a memory API or its extension
            // the page is still set.
            if (m_memAPI)
                if (IMemAPIxtnd* extension = m_memAPI->MAPI_extension(nullptr))
                    extension->MAPI_setOutEQLibraryFlag(0);
            opener->setPage(kOutputEqLibrary);
        }
    }
}

void selectedChannelIEditorExtensions::invokePairingDialog() {
    // The button shows the pair state the console reports, not the click.
    pair_button->setChecked(!pair_button->isChecked());
    const int kind = channelKind(unsigned(channel()));
    // For other kinds the click has no effect beyond the button being put back.
    if (channelProxy() && (kind & (kInputKind | kMixKind | kMatrixKind)))
        openPairingDialog(channel());
}

void selectedChannelIEditorExtensions::invokeNumberedPairingDialog() {
    auto* button = qobject_cast<COnOffButton_zel7a*>(sender());
    // The result is twice the list position plus one: the third button, position 2, gives 5. A
    // sender that is no pair button gives -1 and opens nothing.
    const int n = pairIndexOf(sender());
    if (button)
        button->setChecked(!button->isChecked());
    if (n >= 0)
        openNumberedPairingDialog(n);
}

// Opens the pairing editor, hands it its task as dynamic properties, then runs it through its
// plug-in's extensions. Each step needs the one before, and a failure ends the method without a
// message. A negative nameTableOffset means that the property is left unset.
void selectedChannelIEditorExtensions::runPairingDialog(const QString& pairAddress, int channel,
                                                        int nameTableOffset) {
    IClientServices* host = m_addOn ? m_addOn->hostServices() : nullptr;
    if (!host)
        return;
    const CFUUIDBytes guid = guidToCFUUIDBytes(pairingDialogGuid());
    QWidget* dialog = nullptr;
    if (host->OpenEditor(&guid, kPairingWindow, &dialog, 0, 0) != 0 || !dialog)
        return;
    // The properties must be in place before RunModal, which returns only when the dialog is done.
    dialog->setProperty("pairAddress", pairAddress);
    dialog->setProperty("channel", channel);
    if (nameTableOffset >= 0)
        dialog->setProperty("chNameTableOffs", nameTableOffset);
    IGenericEditorPluginInterface_zel7a* plugin = nullptr;
    const X_GUID_zel7a& id = pairingDialogGuid();
    // OpenEditor takes the identifier as CFUUIDBytes but GetPlugIn wants a QUuid, so the same GUID
    // is rebuilt field by field.
    const QUuid uuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                     id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    if (host->GetPlugIn(uuid, &plugin) != 0 || !plugin)
        return;
    int status = 0;
    if (IEditorExtensions_zel7a* extensions = plugin->GetEditorExtensions(dialog, &status))
        extensions->RunModal();
}

void selectedChannelIEditorExtensions::openPairingDialog(int channel) {
    runPairingDialog(QLatin1String(kChannelPairAddress), channel, -1);
}

void selectedChannelIEditorExtensions::openNumberedPairingDialog(int n) {
    // An input's sends go to the mix buses, a mix bus's or stereo
    // output's to the matrices.
    const int kind = channelKind(unsigned(channel()));
    // The dialog gets the send number n as its channel, not the window's channel; the offset says
    // where the names of that bus kind begin. Kinds in neither branch open nothing.
    if (kind & kAnyInput)
        runPairingDialog(QStringLiteral("FEkMixPair/kPair"), n, kFirstMix);
    else if (kind & (kMixKind | kStereoKind))
        runPairingDialog(QStringLiteral("FEkMatrixPair/kPair"), n, kFirstMatrix);
}

void selectedChannelIEditorExtensions::setchannel(int value) {
    if (!channelProxy() || value < 0 || value > kLastChannel)
        return;
    channelProxy()->setValue(value);
}

// Greys out the insert choices whose rack is not in use. Effects and graphic EQs share the eight
// racks, effects filling their table from the start. Both tables need at least kRacks entries,
// since the disabling loops index that far without stopping at -1.
void selectedChannelIEditorExtensions::disableUnusedRackItems(CPopup_zel7a* popup, const int* effectItems,
                                                              const int* geqItems) {
    if (!m_memAPI || !popup)
        return;
    CSimpleNotifier_zel7a racks(nullptr, nullptr);
    racks.setNamedAddress(QStringLiteral("00kNumActiveFx/kActiveFx"));
    m_memAPI->MAPI_bindProxy(&racks, 0);
    // Without a ready binding the count means nothing, so the items keep their present state.
    if (!racks.memAPIReady())
        return;
    const int n = racks.getValue();
    // Keeps the start indexes below inside the tables: a count of -1 would read effectItems[-1],
    // and 9 would read geqItems[-1]. Both 0 and 8 are valid.
    if (n < 0 || n > kRacks)
        return;
    // Racks added since the last look give their choices back.
    for (int i = 0; i < kRacks && effectItems[i] != -1; ++i)
        popup->setItemEnabled(effectItems[i], true, 2, false);
    for (int j = 0; j < kRacks && geqItems[j] != -1; ++j)
        popup->setItemEnabled(geqItems[j], true, 1, false);
    // With 6 active effects, entries 6 and 7 go off, which are effects 7 and 8.
    for (int i = n; i < kRacks; ++i)
        if (effectItems[i] != -1)
            popup->setItemEnabled(effectItems[i], false, 2, false);
    // The graphic EQs get the racks left over: with 6 active effects this starts at entry 2, so
    // graphic EQs 13 and 14 stay available and 15 to 20 go off.
    for (int j = kRacks - n; j < kRacks; ++j)
        if (geqItems[j] != -1)
            popup->setItemEnabled(geqItems[j], false, 1, false);
}

void selectedChannelIEditorExtensions::slotAboutToShowInsertInPopup() {
    disableUnusedRackItems(insertInPopup, kInsertInEffects, kInsertInGeqs);
}

void selectedChannelIEditorExtensions::slotAboutToShowInsertOutInPopup() {
    disableUnusedRackItems(insertOutInPopup, kInsertOutEffects, kInsertOutGeqs);
}

void selectedChannelIEditorExtensions::slotAboutToShowInsertOutOutPopup() {
    // Both insert-out pop-ups use the same item numbers, so they share the tables. Each is updated
    // on its own opening, as the count may have changed since the other was shown.
    disableUnusedRackItems(insertOutOutPopup, kInsertOutEffects, kInsertOutGeqs);
}

} // namespace NSSelectedChannel

ZEL7A_ADDON_FACTORY(NSSelectedChannel::selectedChannelAddOn)
