#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/TypedNumbers.h"

#include "memapi/FaderLaw.h"
#include "memapi/HeldGesture.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/MemberConnect.h"
#include "memapi/ObserverConnection.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TParamInfo.h"
#include "memapi/TResponseHandler_zel7a.h"
#include "memapi/host/IPrefsQuery.h"

#include "console/model/map/MapNumbers.h"

#include <QBuffer>
#include <QMdiArea>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTimer>
#include <QVarLengthArray>
#include <QVariant>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

namespace {

// Module numbers of the global module table that the stock conversions read.
constexpr short kModuleInputFader = NSMapModule::kInputFader;
constexpr short kModuleMixFader = NSMapModule::kMixFader;
constexpr short kModuleMatrixFader = NSMapModule::kMatrixFader;
constexpr short kModuleStereoFader = NSMapModule::kStereoFader;
constexpr short kModuleDCAFader = NSMapModule::kDCAFader;
constexpr short kModuleSetupCue = NSMapModule::kSetupCue;
constexpr short kParamCueDigitalLevel = NSMapParam::kSetupCue::kCueDigitalLevel;
constexpr short kModuleBackupCurrentFs = NSMapModule::kBackupCurrentFs;
constexpr short kParamCurrentFs = NSMapParam::kBackupCurrentFs::kCurrentFs;

// A rebind lets the proxy go and connects it again, mostly to the keys it
// had: a window bound as it opens and again on the channel it restores would
// undo and remake every connection. While one proxy is bound, the keys its
// disconnection lets go of stay connected; a key its connection registers
// again is kept as it is (connected once), the others are let go when the
// bind ends. What the proxy is connected to afterwards is what a plain
// disconnection and connection would leave.
struct HeldKeys {
    const void* api;
    const TMemProxyBasic_zel7a* binder;
    QVarLengthArray<quint32, 8> keys;
};
thread_local HeldKeys* t_heldKeys = nullptr;

bool isFaderParameter(short element, short parameter) {
    switch (element) {
    case kModuleInputFader:
    case kModuleMixFader:
    case kModuleMatrixFader:
    case kModuleStereoFader:
    case kModuleDCAFader:
        return true;
    case kModuleSetupCue:
        return parameter == kParamCueDigitalLevel;
    default:
        return false;
    }
}

// The index of the table entry nearest to x; a tie goes to the entry with
// the larger value, and x beyond an end gives that end.
int nearestIndex(std::span<const float> table, float x) {
    const int n = int(table.size());
    const bool ascending = table[1] > table[0];
    int next = -1;
    for (int i = 0; i < n; ++i) {
        if (ascending ? table[i] > x : table[i] < x) {
            next = i;
            break;
        }
    }
    if (next < 0)
        return n - 1;
    if (next == 0)
        return 0;
    const double toPrevious = std::fabs(double(x) - table[next - 1]);
    const double toNext = std::fabs(double(table[next]) - x);
    if (toPrevious < toNext)
        return next - 1;
    if (toNext < toPrevious)
        return next;
    return table[next] > table[next - 1] ? next : next - 1;
}

// The proxy part of an object, or null. A window's tree is walked for its
// proxies at every bind, and most of its objects are none: the cross cast,
// which fails only after searching the whole class tree, is made once per
// class. Every object of one class holds its proxy part at the same offset.
TMemProxy_zel7a* proxyPart(QObject* object) {
    constexpr std::ptrdiff_t kNoProxy = std::numeric_limits<std::ptrdiff_t>::min();
    // The classes met last answer from a small table indexed by the class's
    // address; the others from the table of every class met. A window's
    // tree holds a few dozen classes, walked twice per bind.
    struct Recent {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };
    struct Offsets {
        std::array<Recent, 64> recent;
        QHash<const std::type_info*, std::ptrdiff_t> all;
    };
    thread_local Offsets offsets;
    const std::type_info* type = &typeid(*object);
    Recent& slot = offsets.recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % offsets.recent.size()];
    if (slot.type != type) {
        auto found = offsets.all.constFind(type);
        if (found == offsets.all.constEnd()) {
            auto* proxy = dynamic_cast<TMemProxy_zel7a*>(object);
            found = offsets.all.insert(
                type, proxy ? reinterpret_cast<char*>(proxy) - reinterpret_cast<char*>(object) : kNoProxy);
        }
        slot = {type, *found};
    }
    return slot.offset == kNoProxy
               ? nullptr
               : reinterpret_cast<TMemProxy_zel7a*>(reinterpret_cast<char*>(object) + slot.offset);
}

// Visits every object under root, children before their parent.
template <typename Visit> void forEachProxy(QObject* root, const Visit& visit) {
    const QObjectList children = root->children();
    for (QObject* child : children)
        forEachProxy(child, visit);
    if (auto* proxy = proxyPart(root))
        visit(root, proxy);
}

} // namespace

StdIMemAPI_zel7a::StdIMemAPI_zel7a() {
    // chosen: room for the observers the first windows register (both input windows register
    // about 5,700), so that the first opening does not grow the table step by step, moving every
    // key each time; the empty room is about 18 KB. It grows further as observers register.
    m_observers.reserve(6144);
}

StdIMemAPI_zel7a::~StdIMemAPI_zel7a() {
    // The implementation stops the worker and terminates before this runs;
    // these only catch one that did not.
    if (m_task)
        qWarning("StdIMemAPI_zel7a: destroyed with its worker still running");
    if (m_mutex || m_qself || m_anchor)
        terminate();
    m_editors.clear();
    m_workspace.clear();
    const auto observers = m_observers;
    m_observers.clear();
    qDeleteAll(observers);
}

long StdIMemAPI_zel7a::initialize() {
    delete m_mutex;
    m_mutex = new TMemoryMutex;
    m_qself = nullptr;
    m_blinkTimer = nullptr;
    m_task = nullptr;
    m_midiProxy = nullptr;
    m_prefs = nullptr;
    m_clientServices = nullptr;
    m_deviceNumber.store(0, std::memory_order_relaxed);
    m_closingDown = false;
    m_ignoreIntermediate = false;
    m_online = 1;
    m_blinkState = false;
    m_suspendCount = 0;
    m_responseHandler = nullptr;
    m_workspace.clear();
    delete m_anchor;
    m_anchor = new QObject;
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::terminate() {
    stopWorker();
    // The memory API ends: nobody may hold its mutex any more.
    deleteRetiredWorkers(true);
    if (m_blinkTimer && !m_blinkTimer->parent())
        delete m_blinkTimer;
    m_blinkTimer = nullptr;
    m_responseHandler = nullptr;
    // Refreshes still queued for the GUI thread watch the anchor and are
    // dropped once it is gone.
    QObject* anchor = m_anchor;
    m_anchor = nullptr;
    delete anchor;
    TMemoryMutex* mutex = m_mutex;
    m_mutex = nullptr;
    delete mutex;
    QObject* companion = m_qself;
    m_qself = nullptr;
    delete companion;
    return kMAPI_OK;
}

void StdIMemAPI_zel7a::stopWorker() {
    checkMemoryMutexNotHeld(m_mutex, "stopping the worker");
    // Stopped and waited for without the memory mutex: whoever holds that may be the reason the
    // worker has not finished yet.
    MemAPITask_zel7a* task = std::atomic_ref<MemAPITask_zel7a*>(m_task).exchange(nullptr);
    if (task) {
        task->stopAndWait();
        // A caller that fetched it with MAPI_task uses it while it holds the memory mutex: it is
        // deleted once that mutex is free, not while such a caller may still be in it.
        std::lock_guard guard(m_retiredGuard);
        m_retiredWorkers.push_back(task);
    }
    deleteRetiredWorkers();
}

void StdIMemAPI_zel7a::deleteRetiredWorkers(bool force) {
    std::vector<MemAPITask_zel7a*> workers;
    {
        std::lock_guard guard(m_retiredGuard);
        if (m_retiredWorkers.empty())
            return;
        if (!force && m_mutex) {
            if (!m_mutex->tryLock())
                return;
            m_mutex->unlock();
        }
        workers.swap(m_retiredWorkers);
    }
    qDeleteAll(workers);
}

long StdIMemAPI_zel7a::MAPI_stringList(int, QStringList*) {
    return kMAPI_NotImplemented;
}

long StdIMemAPI_zel7a::MAPI_translateErrorCode(long code, QString* text) {
    if (!text)
        return kMAPI_Failed;
    *text = QStringLiteral("error code:0x%1").arg(quint32(code), 0, 16);
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_forceRecursiveUpdate(QWidget*) {
    return kMAPI_NotImplemented;
}

static QString editorKey(short element, short parameter, short channel, int kind) {
    return QStringLiteral("%1;%2;%3;%4").arg(element).arg(parameter).arg(channel).arg(kind);
}

long StdIMemAPI_zel7a::MAPI_associateEditor(short element, short parameter, short channel, int kind,
                                            const QUuid& editor, int index) {
    QMutexLocker lock(m_mutex);
    m_editors.insert(editorKey(element, parameter, channel, kind), TEditorAssociation{editor, index});
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_getAssociatedEditor(short element, short parameter, short channel, int kind,
                                                QUuid& editor, int& index) {
    QMutexLocker lock(m_mutex);
    const auto it = m_editors.constFind(editorKey(element, parameter, channel, kind));
    editor = it == m_editors.cend() ? QUuid() : it->editor;
    index = it == m_editors.cend() ? 0 : it->index;
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_registerWindowControl(const char*, const QUuid&, int) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_sendWindowControl(const char*, unsigned short) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_performUndoRedo(bool) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_save4undo(TMemProxy_zel7a*) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_pushUndoObject(QBuffer*) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_flushUndoBuffers() {
    return kMAPI_NotImplemented;
}
QBuffer* StdIMemAPI_zel7a::MAPI_createUndoObject() {
    return new QBuffer;
}

long StdIMemAPI_zel7a::MAPI_totalRecall(void*, bool, unsigned, IMPClientProgressHandler*, long*) {
    return kMAPI_Failed;
}

long StdIMemAPI_zel7a::MAPI_recallFeatureSet(unsigned long*, unsigned short**, unsigned long*, bool*,
                                             unsigned long*) {
    return kMAPI_NotImplemented;
}

void StdIMemAPI_zel7a::MAPI_cancelRecall() {}

long StdIMemAPI_zel7a::MAPI_ignoreIntermediateChanges() {
    QMutexLocker lock(m_mutex);
    return codeStyle(m_ignoreIntermediate);
}

long StdIMemAPI_zel7a::MAPI_setIgnoreIntermediateChanges(bool ignore) {
    QMutexLocker lock(m_mutex);
    m_ignoreIntermediate = ignore;
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_closingDown(bool set) {
    QMutexLocker lock(m_mutex);
    if (set)
        m_closingDown = true;
    return codeStyle(m_closingDown);
}

QObject* StdIMemAPI_zel7a::MAPI_qself() {
    return m_qself;
}
unsigned StdIMemAPI_zel7a::MAPI_online() {
    return m_online;
}

long StdIMemAPI_zel7a::MAPI_setOnline(unsigned state) {
    m_online = state;
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_registerObserver(TMemProxyBasic_zel7a* binder, quint32 key,
                                             TObserverProxy_zel7a* observer) {
    QMutexLocker lock(m_mutex);
    if (m_closingDown)
        return kMAPI_OK;
    TObserverProxy_zel7a*& entry = m_observers[key];
    if (!entry)
        entry = observer ? observer : new TObserverProxy_zel7a;
    QObject* receiver = binder ? binder->asQObject() : nullptr;
    if (!receiver)
        return kMAPI_OK;
    HeldKeys* held = t_heldKeys;
    const qsizetype kept = held && held->api == this && held->binder == binder ? held->keys.indexOf(key) : -1;
    if (kept >= 0) {
        held->keys.remove(kept);
        connectProcessOnce(*entry, receiver);
    } else {
        entry->connectProcess(receiver);
    }
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_unregisterObserver(TMemProxyBasic_zel7a* binder, quint32 key) {
    QMutexLocker lock(m_mutex);
    TObserverProxy_zel7a* entry = m_observers.value(key);
    if (!entry)
        return kMAPI_OK;
    HeldKeys* held = t_heldKeys;
    if (held && held->api == this && held->binder == binder && key != kMeterObserverKey) {
        if (!held->keys.contains(key))
            held->keys.append(key);
        return kMAPI_OK;
    }
    if (QObject* receiver = binder ? binder->asQObject() : nullptr)
        entry->disconnectProcess(receiver);
    // The meter observer belongs to the console link: out of the dictionary,
    // but not deleted.
    if (key == kMeterObserverKey)
        m_observers.remove(key);
    return kMAPI_OK;
}

int StdIMemAPI_zel7a::releaseUnwatchedObservers(int atMost) {
    if (!m_mutex)
        return 0;
    // Under the memory mutex: the worker alerts observers it looks up under it.
    QMutexLocker lock(m_mutex);
    int released = 0;
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (released == atMost)
            return released;
        TObserverProxy_zel7a* observer = it.value();
        const bool kept = it.key() == kMeterObserverKey || it.key() == kTimeCodeObserverKey ||
                          observer->metaObject() != &TObserverProxy_zel7a::staticMetaObject ||
                          observer->watched();
        if (kept) {
            ++it;
            continue;
        }
        it = m_observers.erase(it);
        delete observer;
        ++released;
    }
    m_observers.squeeze();
    return released;
}

int StdIMemAPI_zel7a::observerCount(bool unwatchedOnly) {
    QMutexLocker lock(m_mutex);
    if (!unwatchedOnly)
        return int(m_observers.size());
    return int(std::count_if(m_observers.cbegin(), m_observers.cend(),
                             [](const TObserverProxy_zel7a* observer) { return !observer->watched(); }));
}

TObserverProxy_zel7a* StdIMemAPI_zel7a::MAPI_findObserver(quint32 key, long* status) {
    if (status)
        *status = kMAPI_OK;
    QMutexLocker lock(m_mutex);
    return m_observers.value(key);
}

unsigned StdIMemAPI_zel7a::MAPI_dirtyMaskAll(long* status) {
    if (status)
        *status = kMAPI_OK;
    return kDirtyMaskAll;
}

unsigned StdIMemAPI_zel7a::MAPI_dirtyMaskObservers(long* status) {
    if (status)
        *status = kMAPI_OK;
    return kDirtyMaskObservers;
}

unsigned StdIMemAPI_zel7a::MAPI_dirtyMaskConsole(long* status) {
    if (status)
        *status = kMAPI_OK;
    return kDirtyMaskConsole;
}

bool StdIMemAPI_zel7a::memoryModelReady() const {
    return true;
}

bool StdIMemAPI_zel7a::consoleTakesEdits() {
    return true;
}

void StdIMemAPI_zel7a::editsNotSent() {}

void StdIMemAPI_zel7a::leaveOtherMemAPI(TMemProxy_zel7a* proxy) {
    // Before this memory API's mutex is taken: the one the proxy leaves takes its own to let it
    // go, and two memory mutexes are never held in the order a move back would reverse.
    if (proxy->m_memAPI && proxy->m_memAPI != this)
        proxy->leaveMemAPI();
}

long StdIMemAPI_zel7a::MAPI_bindProxy(TMemProxy_zel7a* proxy, int channel) {
    if (!proxy || channel < 0)
        return kMAPI_Failed;
    leaveOtherMemAPI(proxy);
    QMutexLocker lock(m_mutex);
    TMemSilentHelper_zel7a silent(proxy->m_silent, kProcessRefresh);
    HeldKeys held{this, proxy, {}};
    HeldKeys* const outer = std::exchange(t_heldKeys, &held);
    // Where the proxy wrote before, bound or not: what the user holds on it
    // ends when the bind moves it.
    const bool watched = NSHeldGesture::watching();
    const TMemProxy_zel7a::TBoundTo before{proxy->m_memAPI, proxy->element, proxy->parameter, proxy->channel};
    if (proxy->m_bound)
        proxy->disconnectMemAPI();
    proxy->m_memAPI = this;
    if (proxy->m_bindingAPI.get() != this)
        proxy->m_bindingAPI = MemAPIRef(this);
    if (!proxy->m_filterInstalled) {
        // One filter for the held gesture and, after it, this memory API's
        // own (its companion's).
        if (auto* widget = qobject_cast<QWidget*>(proxy->asQObject()))
            widget->installEventFilter(NSHeldGesture::boundWidgetFilter());
        proxy->m_filterInstalled = true;
    }
    if (proxy->m_addressList.count == 0 && memoryModelReady() && !proxy->m_namedAddress.isEmpty()) {
        MAPI_resolveNamedAddress(&proxy->m_addressList, proxy->m_namedAddress);
        proxy->m_namedAddress = QStringLiteral("VOID");
    }

    const IMemAPI::TSingleAddress* chosen = nullptr;
    const IMemAPI::TAddressList& list = proxy->m_addressList;
    if (list.count > 0 && list.addresses) {
        const IMemAPI::TSingleAddress& first = list.addresses[0];
        if (first.channel >= -1 && first.parameter >= 0) {
            chosen = &first;
        } else {
            for (quint32 i = 0; i < list.count && !chosen; ++i) {
                const IMemAPI::TSingleAddress& range = list.addresses[i];
                const bool holdsChannel =
                    channel >= range.firstChannel && channel < range.firstChannel + range.channelCount;
                if (holdsChannel || range.parameter < -1000)
                    chosen = &range;
            }
        }
    }
    if (chosen) {
        static_cast<IMemAPI::TSingleAddress&>(*proxy) = *chosen;
        // Channel codes follow the bound channel, counted from the range's
        // first channel.
        static constexpr int kCodeOffsets[] = {0, 1, 48, 49, 56, 57};
        if (chosen->channel <= -2 && chosen->channel >= -7)
            proxy->channel = qint16(channel - chosen->firstChannel + kCodeOffsets[-chosen->channel - 2]);
        // A coded parameter follows the bound channel too.
        if (chosen->parameter < 0) {
            int n = -chosen->parameter - 1;
            if (n > 999)
                n = -chosen->parameter - 1001;
            proxy->parameter = qint16(n + channel);
        }
        proxy->m_bound = true;
    } else if (list.count == 0 && proxy->m_namedAddress.isEmpty() && proxy->memAPIReady()) {
        // A proxy given its address directly (no named address) is bound
        // where it stands.
        proxy->m_bound = true;
    }
    proxy->applyConnection(channel);
    if (watched)
        NSHeldGesture::rebound(*proxy, before);
    t_heldKeys = outer;
    for (quint32 key : held.keys)
        MAPI_unregisterObserver(proxy, key);
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_bindChildProxies(QObject* root, int channel) {
    if (!root || codeSaysYes(MAPI_closingDown(false)))
        return kMAPI_OK;
    // Proxies bound to another memory API leave it first, before this one's mutex is taken. That
    // may delete objects of the tree (helpers a proxy made for the memory API it leaves): the
    // proxies to bind are found afterwards.
    forEachProxy(root, [this](QObject*, TMemProxy_zel7a* proxy) { leaveOtherMemAPI(proxy); });
    QMutexLocker lock(m_mutex);
    // Blocking signals changes no tree: the proxies found for it are bound.
    // The refresh walks the tree again, as binding may make and delete
    // objects.
    QVarLengthArray<TMemProxy_zel7a*, 64> proxies;
    forEachProxy(root, [&proxies](QObject* object, TMemProxy_zel7a* proxy) {
        object->blockSignals(true);
        proxy->knowAsQObject(object);
        proxies.append(proxy);
    });
    const bool companionBlocked = m_qself && m_qself->blockSignals(true);
    for (TMemProxy_zel7a* proxy : proxies)
        MAPI_bindProxy(proxy, channel);
    if (m_qself)
        m_qself->blockSignals(companionBlocked);
    forEachProxy(root, [](QObject* object, TMemProxy_zel7a* proxy) {
        TMemSilentHelper_zel7a silent(proxy->m_silent, kProcessRefresh);
        object->blockSignals(false);
        proxy->process(nullptr, kProcessRefresh, kProcessKeyBind);
    });
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_lock(bool lock) {
    if (!m_mutex)
        return kMAPI_Failed;
    if (lock)
        m_mutex->lock();
    else
        m_mutex->unlock();
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_tryLock() {
    return codeStyle(m_mutex && m_mutex->tryLock());
}

long StdIMemAPI_zel7a::MAPI_suspendNotifications(bool suspend) {
    QMutexLocker lock(m_mutex);
    m_suspendCount += suspend ? 1 : -1;
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_suspended() {
    QMutexLocker lock(m_mutex);
    return codeStyle(m_suspendCount > 0);
}

long StdIMemAPI_zel7a::MAPI_blocked() {
    return MAPI_suspended();
}

long StdIMemAPI_zel7a::MAPI_setResponseHandler(TResponseHandler_zel7a* handler) {
    // Only a waiter inside its wait(): whole, and taken out again before it
    // answers. Not one that is still being built.
    if (handler && !handler->waiting())
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    m_responseHandler = handler;
    return kMAPI_OK;
}

TResponseHandler_zel7a* StdIMemAPI_zel7a::responseHandler() {
    QMutexLocker lock(m_mutex);
    return m_responseHandler;
}

bool StdIMemAPI_zel7a::clearResponseHandler(TResponseHandler_zel7a* expected) {
    QMutexLocker lock(m_mutex);
    if (m_responseHandler != expected)
        return false;
    m_responseHandler = nullptr;
    return true;
}

MemAPITask_zel7a* StdIMemAPI_zel7a::MAPI_task(long* status) {
    QMutexLocker lock(m_mutex);
    std::atomic_ref<MemAPITask_zel7a*> task(m_task);
    if (!task.load()) {
        auto* created = new MemAPITask_zel7a(this);
        created->start();
        task.store(created);
    }
    if (status)
        *status = kMAPI_OK;
    return task.load();
}

long StdIMemAPI_zel7a::MAPI_associate(TMIDIProxyInOut_zel7a* proxy, IPrefsQuery* prefs, int portIndex,
                                      IClientServices* services) {
    if (portIndex != 0)
        return kMAPI_Partial;
    QMutexLocker lock(m_mutex);
    m_prefs = prefs;
    m_midiProxy = proxy;
    m_clientServices = services;
    quint8 device = 0;
    if (prefs) {
        device = quint8(prefs->value(kPrefMidiDeviceNumber).toInt());
        if (device > 7)
            device = 0;
    }
    m_deviceNumber.store(device, std::memory_order_relaxed);
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_setWorkspace(QMdiArea* workspace) {
    m_workspace = workspace;
    return kMAPI_OK;
}

QMdiArea* StdIMemAPI_zel7a::MAPI_workspace(long* status) {
    QMdiArea* workspace = m_workspace.data();
    if (status)
        *status = workspace ? kMAPI_OK : kMAPI_Failed;
    return workspace;
}

TMIDIProxyInOut_zel7a* StdIMemAPI_zel7a::MAPI_ioProxy(int index) {
    return index == 0 ? m_midiProxy : nullptr;
}
int StdIMemAPI_zel7a::MAPI_proxiesNeeded() {
    return 1;
}
IClientServices* StdIMemAPI_zel7a::MAPI_cs() {
    return m_clientServices;
}
IPrefsQuery* StdIMemAPI_zel7a::MAPI_prefs() {
    return m_prefs;
}

std::span<const float> StdIMemAPI_zel7a::valueNumberTable(int, short) const {
    return {};
}

int StdIMemAPI_zel7a::MAPI_valueFromFloat(int displayType, float number, short element) {
    using NSTypedNumbers::saturatedInt;
    // chosen: a number that is not finite is refused and answers 0; finite
    // numbers are limited to the range of int before they are converted.
    if (!std::isfinite(number))
        return 0;
    const double x = number;
    switch (displayType) {
    case -11:
        return saturatedInt(x + 20);
    case -8:
    case -7:
    case -5:
        return saturatedInt(x * 10);
    case -6:
        return saturatedInt(x * 100 + 0.001);
    case -3:
        return saturatedInt(10 - x);
    default:
        break;
    }
    const std::span<const float> table = valueNumberTable(displayType, element);
    if (table.empty())
        return saturatedInt(x);
    if (table.size() == 1)
        return saturatedInt(table[0]);
    return nearestIndex(table, number);
}

int StdIMemAPI_zel7a::MAPI_sampleRate(long* status) {
    if (status)
        *status = kMAPI_OK;
    static constexpr int kRates[] = {44100, 48000, 88200, 96000};
    const int fs = MAPI_getValue(kModuleBackupCurrentFs, kParamCurrentFs, 0, false, nullptr);
    return fs >= 0 && fs < 4 ? kRates[fs] : 48000;
}

long StdIMemAPI_zel7a::MAPI_faderValueFromStep(int* inOut, short element, short parameter, int step) {
    if (!inOut || !isFaderParameter(element, parameter))
        return kMAPI_Failed;
    const int steps = *inOut & 0xFF;
    // No step count would divide by zero.
    if (steps < 1)
        return kMAPI_Failed;
    *inOut = FaderLaw::valueFromStep(step, steps);
    return kMAPI_OK;
}

long StdIMemAPI_zel7a::MAPI_faderStepFromValue(int* inOut, short element, short parameter, int value) {
    if (!inOut || !isFaderParameter(element, parameter))
        return kMAPI_Failed;
    *inOut = FaderLaw::stepFromValue(value, *inOut & 0xFF);
    return kMAPI_OK;
}

IMemAPIxtnd* StdIMemAPI_zel7a::MAPI_extension(long* status) {
    if (status)
        *status = kMAPI_OK;
    return this;
}

void StdIMemAPI_zel7a::toggleBlinkState() {
    m_blinkState = !m_blinkState;
}

QObject* StdIMemAPI_zel7a::MAPI_blinkingTimer(bool* state, long* status) {
    if (status)
        *status = kMAPI_OK;
    if (!m_blinkTimer) {
        m_blinkTimer = new QTimer(m_qself);
        m_blinkTimer->setInterval(m_timing.blinkIntervalMs);
        const bool companionToggles =
            m_qself && m_qself->metaObject()->indexOfSlot("toggleBlinkOnOffState()") >= 0;
        if (companionToggles)
            QObject::connect(m_blinkTimer, SIGNAL(timeout()), m_qself, SLOT(toggleBlinkOnOffState()));
        else
            QObject::connect(m_blinkTimer, &QTimer::timeout, m_blinkTimer, [this] { toggleBlinkState(); });
        m_blinkTimer->start();
    }
    if (state)
        *state = m_blinkState;
    return m_blinkTimer;
}

long StdIMemAPI_zel7a::MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                       bool connect) {
    QMutexLocker lock(m_mutex);
    if (!m_qself || !receiver || !signal || !slot)
        return kMAPI_Failed;
    const bool done = connect ? bool(connectMembers(m_qself, signal, receiver, slot))
                              : disconnectMembers(m_qself, signal, receiver, slot);
    return codeStyle(done);
}

long StdIMemAPI_zel7a::MAPI_slotSignal(const char* slot, QObject* sender, const char* signal, bool connect) {
    QMutexLocker lock(m_mutex);
    if (!m_qself || !sender || !signal || !slot)
        return kMAPI_Failed;
    const bool done = connect ? bool(connectMembers(sender, signal, m_qself, slot))
                              : disconnectMembers(sender, signal, m_qself, slot);
    return codeStyle(done);
}

long StdIMemAPI_zel7a::MAPI_serviceFrequentTasks() {
    return kMAPI_OK;
}
int StdIMemAPI_zel7a::MAPI_MPNotify(const tagMPMSG&) {
    return 1;
}
long StdIMemAPI_zel7a::MAPI_saveViaStream(QDataStream&) {
    return kMAPI_Failed;
}
long StdIMemAPI_zel7a::MAPI_loadViaStream(QDataStream&) {
    return kMAPI_Failed;
}

long StdIMemAPI_zel7a::MAPI_getIndParamEditState(short, short, short, bool& shown, bool& enabled) {
    shown = true;
    enabled = true;
    return kMAPI_Failed;
}

long StdIMemAPI_zel7a::MAPI_saveIStream(IStream*) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_loadIStream(IStream*) {
    return kMAPI_NotImplemented;
}

long StdIMemAPI_zel7a::MAPI_readMIDIFromPort(int, const void* data, int length, bool statusStripped,
                                             bool ignore) {
    return MAPI_processMIDI(data, length, statusStripped, ignore);
}

long StdIMemAPI_zel7a::MAPI_setPortsFromPreferences() {
    return kMAPI_OK;
}

int StdIMemAPI_zel7a::MAPI_getHX716FromInpatch(short, short, short, bool*, TSingleBaseAddress*,
                                               long* status) {
    if (status)
        *status = kMAPI_NotImplemented;
    return 0;
}

long StdIMemAPI_zel7a::MAPI_setHX716FromInpatch(short, short, short, int) {
    return kMAPI_NotImplemented;
}
long StdIMemAPI_zel7a::MAPI_reqMeterData(bool, TMemProxyBasic_zel7a*, short, short, short) {
    return kMAPI_NotImplemented;
}

const unsigned short* StdIMemAPI_zel7a::MAPI_meterTable(int, int& size, long* status) {
    size = 0;
    if (status)
        *status = kMAPI_NotImplemented;
    return nullptr;
}

long StdIMemAPI_zel7a::MAPI_reqTimeCodeCounter(bool, TMemProxyBasic_zel7a*) {
    return kMAPI_NotImplemented;
}

QObject* StdIMemAPI_zel7a::MAPI_fsNotifier(long* status) {
    if (status)
        *status = kMAPI_NotImplemented;
    return nullptr;
}

long StdIMemAPI_zel7a::MAPI_uiEvent(unsigned) {
    return kMAPI_OK;
}
