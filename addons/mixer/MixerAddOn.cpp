/*
 * Opens the MIX window, a row of 24 mix bus strips, and keeps their bus type labels in step with
 * the mixer memory. SetMemAPI binds the window to a memory API, creates notifiers on the values
 * the labels depend on and, if the main thread is running, writes the labels at once. After that
 * surrModeChanged counts each change in m_pending and starts one timer for the first, and relabel
 * clears the count and reads the values afresh.
 */
#include "addons/mixer/MixerAddOn.h"

#include "addons/common/BackgroundPixmap.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/ControlsCommon.h"

#include <QTimer>
#include <array>

ZEL7A_ADDON_IMAGES(s_mixerImages, mixer_addon)

namespace NSMixerAddOn {

namespace {

// Where the relabelling reads its values: module numbers of the memory map
// and their element numbers.
constexpr int kSceneSurroundMode = 23;   // kSurroundMode, channel 0
constexpr int kMixType = 29;             // kMixTypeFix, channel = bus
constexpr int kSetupSurrBusGroup = 246;  // kSurrBusGroup, channel 0
constexpr int kSetupSurrBusAssign = 247; // element = format - 1, channel 0 to 7

constexpr int kBusesPerGroup = 8;
const QColor kBusTypeColour(255, 255, 255);
const QColor kSurroundColour(255, 128, 0);

// The surround channel an assignment value names, by format (3.1, 5.1, 6.1).
constexpr std::array<std::array<const char*, 7>, 3> kSurroundNames = {{
    {"L", "R", "C", "S", "C", "Bs", "LFE"},
    {"L", "R", "Ls", "Rs", "C", "LFE", "LFE"},
    {"L", "R", "Ls", "Rs", "C", "Bs", "LFE"},
}};

// The element names of the assignments, one per format.
const char* const kAssignElements[] = {"kSurr31BusAssign", "kSurr51BusAssign", "kSurr61BusAssign"};

// SLOT() turns the name into a string that the compiler does not check, so renaming
// surrModeChanged or changing its argument must be repeated here.
const char* const kRelabelSlot = SLOT(surrModeChanged(int));

} // namespace

const X_GUID_zel7a& mixerAddOnGuid() {
    static const X_GUID_zel7a guid(0x625E5D9D, 0x92B3, 0x403F, 0x95, 0xA6, 0xB1, 0x15, 0xEE, 0xE0, 0xC5,
                                   0x40);
    return guid;
}

const char* surroundChannelName(int format, int assignment) {
    // Formats count from 1 and assignments from 0: format 2 with assignment 3 reads row 1, column
    // 3, and gives "Rs". Format 0 or 4, and assignment -1 or 7, give null, on which relabel leaves
    // the label alone.
    if (format < 1 || format > int(kSurroundNames.size()) || assignment < 0 ||
        assignment >= int(kSurroundNames[0].size()))
        return nullptr;
    return kSurroundNames[size_t(format - 1)][size_t(assignment)];
}

// ---- the add-on

MixerAddOn::MixerAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("MixerAddOn", &s_mixerImages, outer, factoryID, registerFactory) {}

int MixerAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void MixerAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(mixerAddOnGuid());
    NSAddOnFrame::setTitle(record, QStringLiteral("MIX"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]MIX"));
    record.order = 300;
    record.id = 206;
    record.flags |= 0x100;
    NSAddOnFrame::setTag(record, "MIX_____");
}

QWidget* MixerAddOn::CreateWindow(int index, int* status) {
    QWidget* window = nullptr;
    if (index == 1)
        window = new MixerIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose,
                                            MixerIEditorExtensions::kStrips, QStringLiteral("MIX"), 1);
    if (status)
        *status = window ? kAddOnOK : kAddOnStatusFailed;
    return window;
}

IEditorExtensions_zel7a* MixerAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<MixerIEditorExtensions>(window, status);
}

// ---- the window

MixerIEditorExtensions::MixerIEditorExtensions(MixerAddOn* addOn, QWidget* parent, const char* name,
                                               int flags, int count, const QString& caption, int firstChannel)
    : TLayerWindow<MixerChannelStrip>(parent, name, flags, count, caption, firstChannel), m_addOn(addOn) {
    NSAddOnFrame::markEditorWindow(this);
}

MixerIEditorExtensions::~MixerIEditorExtensions() {
    deleteNotifiers();
}

long MixerIEditorExtensions::GetPrivateData(QVariant* out) {
    return layerPrivateData(out);
}

long MixerIEditorExtensions::SetPrivateData(const QVariant* in) {
    return setLayerPrivateData(in);
}

long MixerIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_addOn, out);
}

long MixerIEditorExtensions::SetMemAPI(IMemAPI* api) {
    if (api == m_memAPI)
        return kAddOnOK;
    // Notifiers bound to a memory API that is no longer the window's would
    // keep relabelling from it.
    deleteNotifiers();
    m_memAPI = api;
    if (!api)
        return kAddOnOK;
    // The notifiers' first reading starts no wait: the labels are written at
    // once, so that the window's first frame shows them; the wait gathers
    // later changes only.
    ++m_pending;
    // m_memAPI is already set here, so a reading that a notifier triggers comes from the new API.
    // The raised count makes surrModeChanged skip its timer, and relabel or the else branch then
    // brings it back to 0; left above 0, it would keep later changes from starting a timer.
    createNotifiers(*api);
    attachStripsToMemAPI(api, MixerChannelStrip::staticMetaObject.className(), 0, 1);
    if (NS_Utilities::mainThreadRunning())
        relabel();
    else
        m_pending = 0;
    return kAddOnOK;
}

void MixerIEditorExtensions::createNotifiers(IMemAPI& api) {
    const auto add = [&](const QString& address, int channel) {
        m_notifiers.append(CSimpleNotifier_zel7a::Create(api, this, address, channel, kRelabelSlot));
    };
    add(QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0);
    add(QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0);
    // Mix types share one address and differ by channel, 0 to 23. The surround assignments carry
    // the bus in the address instead, as two hex digits, with channel 0: bus 3 under 5.1 is
    // 03kSetupSurrBusAssign/kSurr51BusAssign. With the two values above that makes 2 + 24 + 3 x 8
    // = 50 notifiers.
    for (int bus = 0; bus < kStrips; ++bus)
        add(QStringLiteral("FEkMixType/kMixTypeFix"), bus);
    for (const char* element : kAssignElements)
        for (int bus = 0; bus < kBusesPerGroup; ++bus)
            add(QString::number(bus, 16).rightJustified(2, QLatin1Char('0')).toUpper() +
                    QLatin1String("kSetupSurrBusAssign/") + QLatin1String(element),
                0);
}

void MixerIEditorExtensions::deleteNotifiers() {
    for (const QPointer<CSimpleNotifier_zel7a>& notifier : std::as_const(m_notifiers))
        delete notifier.data();
    m_notifiers.clear();
}

int MixerIEditorExtensions::notifierCount() const {
    int live = 0;
    for (const QPointer<CSimpleNotifier_zel7a>& notifier : m_notifiers)
        live += notifier ? 1 : 0;
    return live;
}

int MixerIEditorExtensions::readValue(int module, int element, int channel) const {
    return m_memAPI ? m_memAPI->MAPI_getValue(short(module), short(element), short(channel), false, nullptr)
                    : 0;
}

void MixerIEditorExtensions::surrModeChanged(int) {
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Only the step from 0 to 1 starts the timer. Five changes in a row leave m_pending at 5 and
    // one relabelling due, timed from the first change and not pushed back by the others.
    if (m_pending++ == 0)
        QTimer::singleShot(NSControls::timing().mixRelabelMs, this,
                           &MixerIEditorExtensions::handle_surrModeChanged);
}

void MixerIEditorExtensions::handle_surrModeChanged() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    relabel();
}

void MixerIEditorExtensions::relabel() {
    // Cleared before the early return and the readings, so the next change can start a timer even
    // if nothing was written now.
    m_pending = 0;
    ++m_relabels;
    if (!m_memAPI || !stripGroup())
        return;
    const int format = readValue(kSceneSurroundMode, 0, 0);
    const int group = readValue(kSetupSurrBusGroup, 0, 0);
    const int surroundBuses = surroundBusCount(format);
    // Group 1 starts at bus 8; with a surroundBuses of 6 the surround labels go to buses 8 to 13,
    // counted from 0.
    const int firstSurroundBus = kBusesPerGroup * group;
    int bus = 0;
    for (MixerChannelStrip* strip : stripGroup()->strips()) {
        const int type = readValue(kMixType, 0, bus);
        if (bus >= firstSurroundBus && bus < firstSurroundBus + surroundBuses) {
            // Assignments are stored by place within the group: bus 9 reads channel 1. The element
            // is the format less one, so 5.1, format 2, reads element 1.
            const int channel = bus > 7 ? bus - kBusesPerGroup : bus;
            const int assignment = readValue(kSetupSurrBusAssign, format - 1, channel) & 0xFF;
            // A value with no name leaves the strip's old text and colour in place, and so does a
            // mix type other than 0 or 1 below.
            if (const char* name = surroundChannelName(format, assignment))
                strip->setVariText(QLatin1String(name), kSurroundColour);
        } else if (type == 0) {
            strip->setVariText(tr("VARI"), kBusTypeColour);
        } else if (type == 1) {
            strip->setVariText(tr("FIXED"), kBusTypeColour);
        }
        // Strips must come in bus order, since this count alone ties a strip to its bus.
        ++bus;
    }
}

} // namespace NSMixerAddOn

ZEL7A_ADDON_FACTORY(NSMixerAddOn::MixerAddOn)
