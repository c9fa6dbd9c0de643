/*
 * Maps element, parameter and channel numbers onto flat arrays of values and dirty bits, one set
 * per module, with m_mutex guarding the store and the records. Name lookups turn text into element
 * and parameter numbers, slot() adds the channel and yields an array index, and reads, writes and
 * dirty tests work on that index. MAPI_setValue records a write, clamps and stores it, marks it
 * dirty and passes it to announce(), which alerts the worker and the observer. Modules have to be
 * added before their limits and defaults are set, because addModule sizes the arrays those calls
 * index.
 */
#include "tests/support/memapi/TestMemAPI.h"

#include "memapi/MemAPITask_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TResponseHandler_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <limits>

namespace {

constexpr int kElementCount = 402;
constexpr short kEffectElement = 118;
constexpr int kStripChannels = 100;

// Two hexadecimal digits at pos; codes F0 to FF read as -16 to -1.
bool readCode(const QString& text, int& pos, int* out) {
    bool ok = false;
    const int code = text.mid(pos, 2).toInt(&ok, 16);
    // A single digit at the end of the text converts without error, so the length is checked as
    // well.
    if (!ok || text.mid(pos, 2).size() != 2)
        return false;
    pos += 2;
    *out = code >= 0xF0 ? code - 256 : code;
    return true;
}

// Stops at the separator without consuming it, so the caller can tell a following parameter name
// from the next part. The result is empty when pos is already at a separator or at the end.
QString readName(const QString& text, int& pos) {
    const int start = pos;
    while (pos < text.size() && text[pos] != u';' && text[pos] != u'/')
        ++pos;
    return text.mid(start, pos - start);
}

} // namespace

TestMemAPI::TestMemAPI(const TimingPolicy& timing) : m_server(CAppServer_zel7a::Instance()) {
    setTiming(timing);
    initialize();
    m_companion = new TestMemAPIQObject(this);
    m_qself = m_companion;
    // This element counts as sent whole from the start; setSentWhole(118, false) takes it out
    // again.
    m_sentWhole.append(kEffectElement);
}

// The order matters: closing down is declared first, then the worker is stopped and the base
// terminated, and only after that are the queued events run. The application server is released
// last, once those deliveries are done.
TestMemAPI::~TestMemAPI() {
    MAPI_closingDown(true);
    stopWorker();
    terminate();
    // Refreshes still queued now find the memory API gone and only free
    // what they hold.
    if (NS_Utilities::mainThreadRunning())
        processPostedEvents();
    m_server->release();
}

// Values and dirty bits get one slot per channel and parameter, limits and defaults one per
// parameter. With 2 parameters and 64 channels that is 128 slots, and parameter 1 of channel 3
// sits at 3 * 2 + 1 = 7. Adding an element a second time replaces its module, stored values
// included.
void TestMemAPI::addModule(short element, const QString& name, int channels, const QStringList& parameters) {
    QMutexLocker lock(m_mutex);
    Module m;
    m.name = name;
    m.channels = channels;
    m.parameters = parameters;
    const int count = channels * int(parameters.size());
    m.values.fill(0, count);
    m.dirty.fill(0, count);
    m.minimum.fill(std::numeric_limits<int>::min(), int(parameters.size()));
    m.maximum.fill(std::numeric_limits<int>::max(), int(parameters.size()));
    m.defaults.fill(0, int(parameters.size()));
    m.altDefaults.fill(0, int(parameters.size()));
    m_modules.insert(element, m);
}

// The element must have been added and the parameter must exist, since the arrays are indexed
// directly. A value already stored is not clamped again; the new limits apply from the next
// MAPI_setValue.
void TestMemAPI::setLimits(short element, short parameter, int minimum, int maximum) {
    QMutexLocker lock(m_mutex);
    Module& m = m_modules[element];
    m.minimum[parameter] = minimum;
    m.maximum[parameter] = maximum;
}

// Changes only what MAPI_defaultValue answers; the stored values stay as they are.
void TestMemAPI::setDefaults(short element, short parameter, int defaultValue, int altDefault) {
    QMutexLocker lock(m_mutex);
    Module& m = m_modules[element];
    m.defaults[parameter] = defaultValue;
    m.altDefaults[parameter] = altDefault;
}

void TestMemAPI::setSentWhole(short element, bool whole) {
    QMutexLocker lock(m_mutex);
    // Removing first keeps the list free of duplicates when an element is switched on twice.
    m_sentWhole.removeAll(element);
    if (whole)
        m_sentWhole.append(element);
}

TestMemAPI::Module* TestMemAPI::slot(short element, short parameter, short channel, int* index) {
    // Casting the const away is sound because this overload is only reached on a non-const object.
    return const_cast<Module*>(std::as_const(*this).slot(element, parameter, channel, index));
}

// Call with m_mutex held and drop the pointer before unlocking, because it points into m_modules.
// index is written only when a module is returned.
const TestMemAPI::Module* TestMemAPI::slot(short element, short parameter, short channel, int* index) const {
    // Element 0 is never a valid address, which lets the name lookups use 0 for a name they could
    // not resolve.
    if (element <= 0 || parameter < 0 || channel < 0)
        return nullptr;
    const auto it = m_modules.constFind(element);
    if (it == m_modules.cend() || parameter >= it->parameters.size() || channel >= it->channels)
        return nullptr;
    *index = it->index(parameter, channel);
    return &*it;
}

// Unlike MAPI_setValue this neither clamps to the limits nor records a write, and it can set the
// console's dirty bit directly from mask. Bits already set stay set, and an unknown address is
// ignored.
void TestMemAPI::poke(short element, short parameter, short channel, int value, unsigned mask) {
    QMutexLocker lock(m_mutex);
    int i = 0;
    if (Module* m = slot(element, parameter, channel, &i)) {
        m->values[i] = value;
        m->dirty[i] |= quint16(mask & kDirtyMaskAll);
    }
}

// A bad address reads as 0, the same as a parameter that holds 0.
int TestMemAPI::value(short element, short parameter, short channel) const {
    QMutexLocker lock(m_mutex);
    int i = 0;
    const Module* m = slot(element, parameter, channel, &i);
    return m ? m->values[i] : 0;
}

unsigned TestMemAPI::dirtyBits(short element, short parameter, short channel) const {
    QMutexLocker lock(m_mutex);
    int i = 0;
    const Module* m = slot(element, parameter, channel, &i);
    return m ? m->dirty[i] : 0;
}

QList<TestMemAPI::Write> TestMemAPI::writes() const {
    QMutexLocker lock(m_mutex);
    return m_writes;
}

QList<TestMemAPI::Send> TestMemAPI::sends() const {
    QMutexLocker lock(m_mutex);
    return m_sends;
}

QList<QByteArray> TestMemAPI::midiSent() const {
    QMutexLocker lock(m_mutex);
    return m_midi;
}

// Empties the three record lists only. Stored values, dirty bits and the count of frequent service
// calls carry on.
void TestMemAPI::clearRecords() {
    QMutexLocker lock(m_mutex);
    m_writes.clear();
    m_sends.clear();
    m_midi.clear();
}

int TestMemAPI::frequentServiceCalls() const {
    // Adding 0 is an atomic read of the counter, which MAPI_serviceFrequentTasks raises without
    // taking the mutex. The cast is needed because the call takes a non-const pointer.
    return int(InterlockedExchangeAdd(const_cast<long*>(&m_frequentCalls), 0));
}

long TestMemAPI::QueryInterface(CFUUIDBytes iid, void** object) {
    if (!object)
        return kMAPI_NoInterface;
    *object = nullptr;
    if (!(iid == kIUnknownInterfaceID) && !(iid == kIMemAPIInterfaceID))
        return kMAPI_NoInterface;
    // The reference belongs to the caller, who has to pair it with a Release.
    AddRef();
    *object = static_cast<IMemAPI*>(this);
    return kMAPI_OK;
}

long TestMemAPI::AddRef() {
    // InterlockedExchangeAdd returns the value from before the addition, hence the extra 1.
    return InterlockedExchangeAdd(&m_refs, 1) + 1;
}

long TestMemAPI::Release() {
    // The count starts at 1 for the creator. An object on the stack must keep that first
    // reference, since reaching 0 deletes it. The result is held in a local because the member is
    // gone after the delete.
    const long count = InterlockedExchangeAdd(&m_refs, -1) - 1;
    if (count == 0)
        delete this;
    return count;
}

int TestMemAPI::MAPI_numElements(long* status) {
    if (status)
        *status = kMAPI_OK;
    // A fixed answer that does not depend on how many modules the test added.
    return kElementCount;
}

// Only an element of 0 or below reports failure. A positive element without a module answers 0
// with an OK status, because the hash hands back an empty module.
int TestMemAPI::MAPI_numParams(short element, long* status) {
    if (status)
        *status = element <= 0 ? kMAPI_Failed : kMAPI_OK;
    QMutexLocker lock(m_mutex);
    return element <= 0 ? 0 : int(m_modules.value(element).parameters.size());
}

int TestMemAPI::MAPI_numChannels(short element, long* status) {
    if (status)
        *status = element <= 0 ? kMAPI_Failed : kMAPI_OK;
    QMutexLocker lock(m_mutex);
    return element <= 0 ? 0 : m_modules.value(element).channels;
}

// Defaults are kept per parameter, yet the channel must still be a valid one or the call fails.
// Any kind other than 0 selects the alternative default.
int TestMemAPI::MAPI_defaultValue(short element, short parameter, short channel, int kind, long* status) {
    QMutexLocker lock(m_mutex);
    int i = 0;
    const Module* m = slot(element, parameter, channel, &i);
    if (status)
        *status = m ? kMAPI_OK : kMAPI_Failed;
    if (!m)
        return 0;
    return kind ? m->altDefaults[parameter] : m->defaults[parameter];
}

// Channel -1 stands for channel 0 and -4 for channel 3. The status is OK even for an unknown
// address, which answers 0.
int TestMemAPI::limit(short element, short parameter, short channel, long* status, bool upper) const {
    if (status)
        *status = kMAPI_OK;
    QMutexLocker lock(m_mutex);
    int i = 0;
    // A channel may be given as its complement.
    const Module* m = slot(element, parameter, channel < 0 ? short(~channel) : channel, &i);
    if (!m)
        return 0;
    return upper ? m->maximum[parameter] : m->minimum[parameter];
}

int TestMemAPI::MAPI_minValue(short element, short parameter, short channel, long* status) {
    return limit(element, parameter, channel, status, false);
}

int TestMemAPI::MAPI_maxValue(short element, short parameter, short channel, long* status) {
    return limit(element, parameter, channel, status, true);
}

int TestMemAPI::MAPI_getValue(short element, short parameter, short channel, bool, long* status) {
    if (status)
        *status = kMAPI_OK;
    return value(element, parameter, channel);
}

// Runs with m_mutex held to the end, so an observer activated directly by announce() is called
// under the lock.
long TestMemAPI::MAPI_setValue(short element, short parameter, short channel, int value, unsigned mask,
                               int send) {
    QMutexLocker lock(m_mutex);
    int i = 0;
    Module* m = slot(element, parameter, channel, &i);
    if (!m)
        return kMAPI_Failed;
    // Recorded before clamping and before the comparison, so a test sees the value as requested,
    // even when the write changes nothing. A write to an unknown address is not recorded.
    m_writes.append({element, parameter, channel, value, mask, send != 0});
    // With limits 0 to 100, a write of 150 is stored as 100. If 100 is already there, the call
    // ends with OK and neither marks nor announces anything.
    const int stored = qBound(m->minimum[parameter], value, m->maximum[parameter]);
    if (stored == m->values[i])
        return kMAPI_OK;
    m->values[i] = stored;
    // The console's bit in mask is ignored here; send alone decides whether that set is marked.
    m->dirty[i] |= quint16((mask & ~kDirtyMaskConsole & kDirtyMaskAll) | (send ? kDirtyMaskConsole : 0));
    if (!m_ignoreIntermediate)
        announce(element, parameter, channel);
    return kMAPI_OK;
}

void TestMemAPI::announce(short element, short parameter, short channel) {
    if (codeSaysYes(MAPI_suspended())) {
        // Told on the GUI thread once notifications resume.
        TMarshallEvent_zel7a::postTo(lifetimeAnchor(), [this, element, parameter, channel](QObject*) {
            QMutexLocker lock(m_mutex);
            // The observer is looked up at delivery rather than captured, as the one registered at
            // the time of the write may be gone by then. A notification that arrives while the API
            // is blocked is dropped.
            if (TObserverProxy_zel7a* observer = m_observers.value(observerKey(element, parameter, channel)))
                if (!codeSaysYes(MAPI_blocked()))
                    observer->activate(nullptr);
        });
        return;
    }
    if (m_closingDown)
        return;
    // Not reached for a write made while notifications are suspended, so such a write does not
    // wake the worker.
    if (m_useWorker)
        MAPI_task(nullptr)->alert(false);
    if (TObserverProxy_zel7a* observer = m_observers.value(observerKey(element, parameter, channel)))
        observer->activate(nullptr);
}

// Each part is a channel code, a module name and an optional parameter name; parts after the first
// begin with a two-digit hexadecimal channel count. For "FEkInputEQ/kEQ1F;0800kB/kC" with 64
// channels in kInputEQ, the first range has channel -2, starts at 0 and covers 64. The second has
// channel 0, starts at 64 and covers 8.
long TestMemAPI::MAPI_resolveNamedAddress(TAddressList* list, const QString& name) {
    if (!list)
        return kMAPI_Failed;
    list->count = 0;
    list->addresses = nullptr;
    if (name.size() <= 1)
        return kMAPI_OK;
    QList<TSingleAddress> ranges;
    int pos = 0;
    int first = 0;
    const auto parts = name.count(u';') + 1;
    for (int part = 0; part < parts; ++part) {
        TSingleAddress range;
        int count = 0, code = 0;
        // An unreadable number ends the parsing but keeps the ranges found so far, so a trailing
        // semicolon does no harm.
        if (part > 0 && !readCode(name, pos, &count))
            break;
        if (!readCode(name, pos, &code))
            break;
        const QString module = readName(name, pos);
        QString element;
        QChar prefix;
        if (pos < name.size() && name[pos] == u'/') {
            ++pos;
            if (pos < name.size() && (name[pos] == u'@' || name[pos] == u'#'))
                prefix = name[pos++];
            element = readName(name, pos);
        }
        short e = 0, p = 0;
        const bool found = lookup(module, element, &e, &p);
        range.element = e;
        range.channel = qint16(code);
        range.parameter = p;
        // Only the first part honours the prefix; in later parts it is skipped. Parameter 1
        // becomes -2 with @ and -1002 with #, so the two kinds stay apart from each other and from
        // plain indexes.
        if (part == 0) {
            if (prefix == u'@')
                range.parameter = qint16(-p - 1);
            else if (prefix == u'#')
                range.parameter = qint16(-p - 1001);
            // The first part has no count in the text and takes it from its module, or 48 when the
            // name is unknown.
            count = found ? MAPI_numChannels(e, nullptr) : 48;
        }
        range.firstChannel = qint16(first);
        range.channelCount = qint16(count);
        first += count;
        ranges.append(range);
        if (pos < name.size() && name[pos] == u';')
            ++pos;
    }
    if (ranges.isEmpty())
        return kMAPI_OK;
    // Allocated with new[], so whoever frees the addresses must use delete[].
    list->addresses = new TSingleAddress[ranges.size()];
    std::copy(ranges.cbegin(), ranges.cend(), list->addresses);
    list->count = quint32(ranges.size());
    return kMAPI_OK;
}

// Scans all modules, because the hash is keyed by element and not by name. An empty parameter name
// means parameter 0. The outputs are left alone when nothing is found.
bool TestMemAPI::lookup(const QString& module, const QString& parameter, short* element,
                        short* parameterIndex) const {
    QMutexLocker lock(m_mutex);
    for (auto it = m_modules.cbegin(); it != m_modules.cend(); ++it) {
        if (it->name != module)
            continue;
        const auto p = parameter.isEmpty() ? 0 : it->parameters.indexOf(parameter);
        if (p < 0)
            return false;
        *element = it.key();
        *parameterIndex = short(p);
        return true;
    }
    return false;
}

long TestMemAPI::MAPI_resolveAddressTable(TAddressTableRow* table) {
    if (!table)
        return kMAPI_Failed;
    // The pass ends at a row without a name or with an element other than -1, so a second call on
    // a resolved table changes nothing. With the parameters kEQOn and kEQ1F on element 48,
    // "kInputEQ/kEQ1F" becomes 48 and 1; an unknown name becomes 0 and 0.
    for (TAddressTableRow* row = table; row->name && row->element == -1; ++row) {
        const QStringList names = QString::fromLatin1(row->name).split(u'/');
        short e = 0, p = 0;
        if (!lookup(names.value(0), names.value(1), &e, &p))
            e = p = 0;
        row->element = e;
        row->parameter = p;
    }
    return kMAPI_OK;
}

long TestMemAPI::MAPI_sendMIDI(const void* data, int length) {
    // The hook sees every call, including empty data, and runs without the mutex; nothing is
    // recorded while it is set.
    if (onSendMIDI)
        return onSendMIDI(data, length);
    if (!data || length <= 0)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    m_midi.append(QByteArray(static_cast<const char*>(data), length));
    return kMAPI_OK;
}

// Answers OK even for an unknown address and then leaves the output untouched, so the caller
// should initialise it.
long TestMemAPI::MAPI_getValueForConsole(long* value, short element, short parameter, short channel) {
    QMutexLocker lock(m_mutex);
    int i = 0;
    if (const Module* m = slot(element, parameter, channel, &i); m && value)
        *value = m->values[i];
    return kMAPI_OK;
}

// Failed can mean that no slot has a bit of mask set as well as that the element is unknown.
long TestMemAPI::MAPI_elementDirty(short element, unsigned mask) {
    QMutexLocker lock(m_mutex);
    if (element <= 0)
        return kMAPI_Failed;
    const auto it = m_modules.constFind(element);
    if (it == m_modules.cend())
        return kMAPI_Failed;
    for (quint16 bits : it->dirty)
        if (bits & mask)
            return kMAPI_OK;
    return kMAPI_Failed;
}

long TestMemAPI::MAPI_testAndClearDirty(short element, short parameter, short channel, unsigned mask,
                                        bool clear) {
    QMutexLocker lock(m_mutex);
    int i = 0;
    Module* m = slot(element, parameter, channel < 0 ? short(~channel) : channel, &i);
    // One matching bit is enough to succeed, but clearing removes every bit of mask. Dirty bits
    // 0x5 tested with mask 0x4 leave 0x1.
    if (!m || !(m->dirty[i] & mask))
        return kMAPI_Failed;
    if (clear)
        m->dirty[i] &= quint16(~mask);
    return kMAPI_OK;
}

long TestMemAPI::MAPI_valueText(short, int, QString* text, QPixmap*, int value, bool, short, short) {
    if (!text)
        return kMAPI_Failed;
    *text = QString::number(value);
    return kMAPI_OK;
}

int TestMemAPI::MAPI_totalChannelCount(long* status) {
    if (status)
        *status = kMAPI_OK;
    return kStripChannels;
}

// Only records the request: the address is not checked and the store does not change.
long TestMemAPI::MAPI_sendParamValue(short element, short parameter, short channel, unsigned value) {
    QMutexLocker lock(m_mutex);
    m_sends.append({element, parameter, channel, value});
    return kMAPI_OK;
}

long TestMemAPI::MAPI_sendParamValues(short element, short parameter, short channel) {
    QMutexLocker lock(m_mutex);
    // A request for a whole channel is recorded with value 0, so in the list it looks like a
    // single send of 0.
    m_sends.append({element, parameter, channel, 0});
    return kMAPI_OK;
}

int TestMemAPI::MAPI_isSameParamGroup(short, short parameterA, short parameterB, long* status) {
    if (status)
        *status = kMAPI_OK;
    return parameterA == parameterB ? 1 : 0;
}

long TestMemAPI::MAPI_serviceFrequentTasks() {
    InterlockedExchangeAdd(&m_frequentCalls, 1);
    return kMAPI_OK;
}

long TestMemAPI::MAPI_sendsWholeElement(short element) {
    QMutexLocker lock(m_mutex);
    return codeStyle(m_sentWhole.contains(element));
}

void TestMemAPI::MAPI_cancelRecall() {
    QMutexLocker lock(m_mutex);
    // The handler is told of the cancellation before it is removed.
    if (TResponseHandler_zel7a* handler = responseHandler()) {
        handler->msgReceived(kMAPI_Cancelled);
        clearResponseHandler(handler);
    }
}

int TestMemAPI::MAPI_effectTypeFromName(const char*, int*, long* status) {
    if (status)
        *status = kMAPI_NotImplemented;
    return 0;
}

int TestMemAPI::MAPI_selectedEffectRack(long* status) {
    if (status)
        *status = kMAPI_OK;
    return 0;
}

int TestMemAPI::MAPI_getHX716FromPatchSource(unsigned source, short element, short parameter, short,
                                             bool* notFound, TSingleBaseAddress* address, long* status) {
    TSingleBaseAddress target;
    // The hook is tested first because calling an empty std::function throws. Whatever a failing
    // hook wrote into target is discarded below, and the status is OK either way, so callers have
    // to look at notFound.
    const bool found = hx716Target && hx716Target(source, element, parameter, &target);
    if (notFound)
        *notFound = !found;
    if (address)
        *address = found ? target : TSingleBaseAddress();
    if (status)
        *status = kMAPI_OK;
    return 0;
}

bool TestMemAPI::MAPI_libraryFileDirty(unsigned, long* status) {
    if (status)
        *status = kMAPI_OK;
    return false;
}

QString TestMemAPI::MAPI_libraryFileName(unsigned, long* status) {
    if (status)
        *status = kMAPI_OK;
    return QString();
}

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    return test_support::processUntil(done, timeoutMs);
}

void processPostedEvents() {
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are not handled by the plain call when no event loop is running, so they
    // are asked for by type. Coming second, this also covers objects that the first pass scheduled
    // for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
