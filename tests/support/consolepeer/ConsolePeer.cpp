/*
 * Plays the console's end of a MIDI loopback for tests. Editor bytes enter at receivePackets,
 * which cuts them into messages; handle logs each one, offers it to the hook and passes accepted
 * ones on, and answer updates the store or queues a reply. The thread in run sends due replies and
 * alive messages, while the test's own sends call transmit directly, so both paths meet there.
 * m_sendMutex is taken before m_mutex or m_logMutex, and m_mutex must be free when transmit or a
 * hook is called, since both may lock it.
 */
#include "tests/support/consolepeer/ConsolePeer.h"

#include "console/link/SysexDecoders.h"
#include "console/link/SysexMessages.h"
#include "console/model/map/MapNumbers.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <stdexcept>

namespace console_peer {

namespace {

// chosen: the names a console of this kind shows for its twelve libraries,
// in library order.
const std::array<const char*, kLibraryNameCount> kDefaultLibraryNames{
    "SCENE",  "IN PATCH", "OUTPATCH", "CHANNEL", "OUT CH", "EQ",
    "OUT EQ", "GATE",     "COMP",     "GEQ",     "EFFECT", "HA",
};

// chosen: an editor message that never ends is given up at this size, far
// above the longest the editor sends.
constexpr std::size_t kLongestMessage = 65536;

// Holds no channel, because setBusy sends both markers on channel 0.
struct MarkerAddress {
    int module;
    int parameter;
};
constexpr MarkerAddress markerAddress(BusyMarker marker) {
    return marker == BusyMarker::CascadeSync
               ? MarkerAddress{NSMapModule::kSetupDIOCascade, NSMapParam::kSetupDIOCascade::kDIOMemSyncStatus}
               : MarkerAddress{NSMapModule::kBackupFileAccess, NSMapParam::kBackupFileAccess::kAccess};
}

// Turns a failed service call into an exception, so a peer without its endpoints is never handed
// to a test; the text ends in the missing part, as in "console peer: cannot create its source".
void check(NSMidiService::Status status, const char* what) {
    if (status != NSMidiService::kNoError)
        throw std::runtime_error(std::string("console peer: cannot create its ") + what);
}

} // namespace

ConsolePeer::ConsolePeer(PeerOptions options)
    : m_device(sysexDevice(options.device)), m_name(options.name), m_dims(std::move(options.dimensions)),
      m_policy(options.policy), m_alive(options.alive) {
    // The table and the library names must be in place before the destination is registered, since
    // its callback reads them as soon as a message arrives.
    if (!m_dims)
        m_dims = std::make_shared<console_sysex::TableDimensions>(kDefaultParams, kDefaultChannels);
    for (int i = 0; i < kLibraryNameCount; ++i)
        m_libraryNames[std::size_t(i)] = kDefaultLibraryNames[std::size_t(i)];

    using namespace NSMidiService;
    check(createClient(m_name, &m_client), "client");
    check(createVirtualSource(m_client, sourceName(), &m_source), "source");
    check(createVirtualDestination(
              m_client, destinationName(), [this](const PacketList& list) { receivePackets(list); },
              &m_destination),
          "destination");
    // Due at once, so with a positive interval the first alive message goes out as soon as the
    // thread runs.
    m_nextAlive = Clock::now();
    // Started last: the thread sends through m_source, and a check that throws earlier leaves no
    // running thread behind.
    m_thread = std::thread([this] { run(); });
}

ConsolePeer::~ConsolePeer() {
    {
        // Set under the mutex that run holds between testing m_stopping and going to sleep;
        // otherwise the wake-up could fall into that gap and join would wait on a sleeping thread.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined before the client is disposed of, because the thread may still be sending from
    // m_source. Answers left in m_pending are not sent.
    m_thread.join();
    // After this no editor message reaches the peer any more; answers they
    // would have scheduled meanwhile are never sent.
    NSMidiService::disposeClient(m_client);
}

QString ConsolePeer::sourceName() const {
    return m_name + QStringLiteral(" out");
}
QString ConsolePeer::destinationName() const {
    return m_name + QStringLiteral(" in");
}
// With the default name this gives "Console out<[Inp]>".
QString ConsolePeer::transportInputName() const {
    return sourceName() + QStringLiteral("<[Inp]>");
}
QString ConsolePeer::transportOutputName() const {
    return destinationName() + QStringLiteral("<[Out]>");
}

// ---- switches

void ConsolePeer::setSilent(bool silent) {
    // Waits for a send under way, so nothing automatic is logged once this returns.
    std::lock_guard send(m_sendMutex);
    // Same order as in transmit, m_sendMutex first; the reverse order could deadlock with a send
    // under way. Queued answers stay in m_pending: one that falls due during the silence is
    // dropped by transmit, one due after it ends still goes.
    std::lock_guard lock(m_mutex);
    m_silent = silent;
    m_wake.notify_all();
}

void ConsolePeer::setAlive(bool on) {
    std::lock_guard send(m_sendMutex);
    std::lock_guard lock(m_mutex);
    // Leaves m_nextAlive alone, so after switching on, the next alive message comes at the next
    // due time, up to one interval later.
    m_alive = on;
    m_wake.notify_all();
}

void ConsolePeer::setReplyMode(ReplyMode mode) {
    std::lock_guard lock(m_mutex);
    // Counts for requests handled from now on; an answer already queued keeps the mode and delay
    // it was scheduled with.
    m_replyMode = mode;
}

void ConsolePeer::setPolicy(const PeerPolicy& policy) {
    std::lock_guard lock(m_mutex);
    m_policy = policy;
    // Restarts the count, so the new interval runs from this call and not from the last alive
    // message. Answers already queued keep their due times.
    m_nextAlive = Clock::now() + policy.aliveInterval;
    // The thread may be asleep until a time worked out from the old interval, or with no limit if
    // that was 0.
    m_wake.notify_all();
}

bool ConsolePeer::setBusy(BusyMarker marker, bool busy) {
    const MarkerAddress a = markerAddress(marker);
    return sendParamChange(a.module, a.parameter, 0, busy ? 1 : 0);
}

void ConsolePeer::setStatus(ConsoleStatus status) {
    std::lock_guard lock(m_mutex);
    // Read when a status request is handled, so a reply already queued keeps the old text, unlike
    // a parameter reply, which reads the store as it leaves.
    m_status = std::move(status);
}

void ConsolePeer::setLibraryName(int index, std::string name) {
    if (index < 0 || index >= kLibraryNameCount)
        return;
    std::lock_guard lock(m_mutex);
    m_libraryNames[std::size_t(index)] = std::move(name);
}

void ConsolePeer::setHook(MessageHook hook) {
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

// ---- the store

std::int32_t ConsolePeer::value(int module, int parameter, int channel) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_store.find({module, parameter, channel});
    return it == m_store.end() ? 0 : it->second;
}

// Tells a stored 0 from an address never written, for which value also gives 0.
bool ConsolePeer::hasValue(int module, int parameter, int channel) const {
    std::lock_guard lock(m_mutex);
    return m_store.count({module, parameter, channel}) != 0;
}

void ConsolePeer::setValue(int module, int parameter, int channel, std::int32_t value) {
    std::lock_guard lock(m_mutex);
    // Not recorded in changesFromEditor, but a parameter reply still waiting in the queue will
    // carry this value.
    m_store[{module, parameter, channel}] = value;
}

std::vector<ParamWrite> ConsolePeer::changesFromEditor() const {
    std::lock_guard lock(m_mutex);
    return m_changesFromEditor;
}

std::map<ConsolePeer::ValueKey, std::int32_t> ConsolePeer::values() const {
    std::lock_guard lock(m_mutex);
    return m_store;
}

bool ConsolePeer::metersRequested() const {
    std::lock_guard lock(m_mutex);
    return m_metersRequested;
}

// ---- the console speaking

bool ConsolePeer::sendAlive() {
    return transmit(console_sysex::alive(m_device), MessageKind::Alive, Gate::Always);
}

bool ConsolePeer::sendParamChange(int module, int parameter, int channel, std::int32_t value) {
    // Built before anything is stored, so an address or value that cannot be encoded returns false
    // and leaves the store as it was.
    const auto message = buildParamChange(m_device, module, parameter, channel, value);
    if (!message || message.value.empty())
        return false;
    return transmit(
        [&] {
            // Runs inside transmit with m_sendMutex held, so no queued parameter reply can leave
            // between the new value being stored and the change going out. setValue takes m_mutex
            // itself, which transmit has released by then. A failed delivery does not undo the
            // store.
            setValue(module, parameter, channel, value);
            return message.value;
        },
        MessageKind::ParamChange, Gate::Always);
}

bool ConsolePeer::sendAllChannels(int module, int parameter, const std::vector<std::int32_t>& values,
                                  bool wide) {
    WireModule wire;
    // Here wire serves only to test that the module has a wire form; its content is not used.
    if (!wireModuleOf(module, wire) || values.empty())
        return false;
    const int code = wide ? kChannelCodeAllWide : kChannelCodeAll;
    return transmit(
        [&] {
            // One lock for the whole row, so a reader sees either none or all of the new values.
            // The index is the channel: {5, 7} stores 5 on channel 0 and 7 on channel 1.
            std::lock_guard lock(m_mutex);
            for (std::size_t c = 0; c < values.size(); ++c)
                m_store[{module, parameter, int(c)}] = values[c];
            return console_sysex::paramChange(m_device, module, parameter, code, values);
        },
        MessageKind::ParamChange, Gate::Always);
}

bool ConsolePeer::sendWarning(int id, int kind, int seconds, std::string_view text) {
    // Built by the same function as a status reply; the kind given here is what tells them apart
    // in the log. m_status is not touched.
    return transmit(console_sysex::consoleText(m_device, id, kind, seconds, text), MessageKind::Warning,
                    Gate::Always);
}

bool ConsolePeer::sendLibraryName(int index) {
    if (index < 0 || index >= kLibraryNameCount)
        return false;
    return transmit(console_sysex::libraryName(m_device, index, libraryNameOf(index)),
                    MessageKind::LibraryName, Gate::Always);
}

bool ConsolePeer::sendMeterData(int kind, int point, int channelCode, const SysexBytes& values) {
    return transmit(console_sysex::meterData(m_device, kind, point, channelCode, values),
                    MessageKind::MeterData, Gate::Always);
}

bool ConsolePeer::sendAllMeters() {
    return transmit(console_sysex::allMeters(m_device), MessageKind::MeterData, Gate::Always);
}

bool ConsolePeer::sendRaw(const SysexBytes& message, MessageKind kind) {
    return transmit(message, kind, Gate::Always);
}

void ConsolePeer::sendLater(SysexBytes message, MessageKind kind, Milliseconds delay) {
    // schedule expects m_mutex to be held. A hook can call this because handle runs it without
    // that lock.
    std::lock_guard lock(m_mutex);
    schedule(std::move(message), kind, delay);
}

// ---- the log

void ConsolePeer::addToLog(LogEntry entry) {
    {
        std::lock_guard lock(m_logMutex);
        m_log.push_back(std::move(entry));
    }
    // Notified after the lock is released, so a woken waiter can take m_logMutex straight away.
    m_logChanged.notify_all();
}

std::vector<LogEntry> ConsolePeer::log() const {
    std::lock_guard lock(m_logMutex);
    return m_log;
}

namespace {

// An empty kind matches every message of that direction. The error is not looked at, so refused
// messages are included.
std::vector<SysexBytes> messagesOf(const std::vector<LogEntry>& log, Direction direction,
                                   std::optional<MessageKind> kind) {
    std::vector<SysexBytes> out;
    for (const LogEntry& e : log)
        if (e.direction == direction && (!kind || e.kind == *kind))
            out.push_back(e.bytes);
    return out;
}

// Counts refused messages too, so waitFromEditor can be satisfied by a message the peer did not
// accept.
std::size_t countOf(const std::vector<LogEntry>& log, Direction direction, MessageKind kind) {
    std::size_t n = 0;
    for (const LogEntry& e : log)
        n += e.direction == direction && e.kind == kind ? 1 : 0;
    return n;
}

} // namespace

std::vector<SysexBytes> ConsolePeer::fromEditor() const {
    return messagesOf(log(), Direction::FromEditor, std::nullopt);
}
std::vector<SysexBytes> ConsolePeer::fromEditor(MessageKind kind) const {
    return messagesOf(log(), Direction::FromEditor, kind);
}
std::vector<SysexBytes> ConsolePeer::toEditor() const {
    return messagesOf(log(), Direction::ToEditor, std::nullopt);
}
std::vector<SysexBytes> ConsolePeer::toEditor(MessageKind kind) const {
    return messagesOf(log(), Direction::ToEditor, kind);
}

std::vector<LogEntry> ConsolePeer::refused() const {
    std::vector<LogEntry> out;
    // log() returns a copy that lives as long as the loop, so moving entries out of it leaves
    // m_log untouched.
    for (LogEntry& e : log())
        if (e.direction == Direction::FromEditor && e.error != SysexError::None)
            out.push_back(std::move(e));
    return out;
}

void ConsolePeer::clearLog() {
    std::lock_guard lock(m_logMutex);
    m_log.clear();
}

bool ConsolePeer::waitForLog(const std::function<bool(const std::vector<LogEntry>&)>& done,
                             Milliseconds timeout) const {
    std::unique_lock lock(m_logMutex);
    // The predicate runs with m_logMutex held, so it must look at the vector it is given; calling
    // log() or another log function of the peer from it would deadlock. It is tested before the
    // first wait, so a condition that already holds returns at once.
    return m_logChanged.wait_for(lock, timeout, [&] { return done(m_log); });
}

bool ConsolePeer::waitFromEditor(MessageKind kind, std::size_t count, Milliseconds timeout) const {
    // count is the total since the log was last cleared, not the number still to come: with two
    // such messages logged, a count of 3 waits for one more.
    return waitForLog([&](const auto& log) { return countOf(log, Direction::FromEditor, kind) >= count; },
                      timeout);
}

bool ConsolePeer::waitToEditor(MessageKind kind, std::size_t count, Milliseconds timeout) const {
    return waitForLog([&](const auto& log) { return countOf(log, Direction::ToEditor, kind) >= count; },
                      timeout);
}

// ---- the editor speaking

void ConsolePeer::receivePackets(const NSMidiService::PacketList& list) {
    // In stream order: whole messages, and bytes that belong to none.
    std::vector<std::pair<bool, SysexBytes>> pieces;
    {
        // Guards m_partial, which outlives the call so that a message may be spread over several
        // packets or lists. The pieces are handled after the lock is released, because handle
        // takes it again.
        std::lock_guard lock(m_mutex);
        for (const NSMidiService::Packet& packet : list) {
            SysexBytes stray;
            const auto flushStray = [&] {
                if (!stray.empty())
                    pieces.emplace_back(false, std::move(stray));
                stray.clear();
            };
            for (int i = 0; i < packet.length; ++i) {
                const std::uint8_t b = packet.data[i];
                if (b >= 0xF8)
                    continue; // real-time bytes may fall anywhere
                // A new start byte, another status byte or the size limit closes an unfinished
                // message as a bad frame. F0 01 90 3C F7 gives two bad pieces: F0 01, then 90 3C
                // F7, since the F7 no longer has a message to end.
                if (b == kSysexStart || ((b & 0x80) != 0 && b != kSysexEnd) ||
                    m_partial.size() >= kLongestMessage) {
                    // A message whose end never came.
                    if (!m_partial.empty())
                        pieces.emplace_back(false, std::move(m_partial));
                    // A moved-from vector has no guaranteed content, and the next test relies on
                    // an empty m_partial meaning that no message is open.
                    m_partial.clear();
                }
                if (b == kSysexStart || !m_partial.empty()) {
                    // Stray bytes before a message are put down first, which keeps the pieces in
                    // stream order.
                    flushStray();
                    m_partial.push_back(b);
                    if (b == kSysexEnd) {
                        pieces.emplace_back(true, std::move(m_partial));
                        m_partial.clear();
                    }
                } else {
                    stray.push_back(b);
                }
            }
            flushStray();
        }
    }
    // Runs on the sender's thread, so the store is already updated when the editor's send returns
    // from here.
    for (auto& [whole, bytes] : pieces) {
        if (whole)
            handle(bytes);
        else
            addToLog({Direction::FromEditor, MessageKind::Unknown, SysexError::BadFrame, std::move(bytes),
                      Clock::now()});
    }
}

void ConsolePeer::handle(const SysexBytes& message) {
    const EditorMessage m = decodeEditorMessage(message, m_device, *m_dims);
    const LogEntry entry{Direction::FromEditor, m.kind, m.error, message, Clock::now()};
    // Logged before the hook and the answer, so refused and hooked messages appear as well. A
    // waiter on another thread may therefore see the entry before the store has changed.
    addToLog(entry);
    MessageHook hook;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that it can be called without m_mutex, which is not recursive: the hook may
        // call the peer's functions, even setHook, while it runs.
        hook = m_hook;
    }
    if (hook && hook(entry, *this))
        return;
    // Library and bulk messages go on as raw bytes, the others in decoded form. A message with an
    // error stops here, logged but unanswered.
    if (m.ok() && (m.kind == MessageKind::LibraryCommand || m.kind == MessageKind::Bulk ||
                   m.kind == MessageKind::BulkRequest))
        handleLibrary(message, m.kind);
    else if (m.ok())
        answer(m);
}

void ConsolePeer::answer(const EditorMessage& m) {
    // Held for the whole call, as schedule requires. The lambdas below must therefore touch
    // m_store directly, since setValue would lock again.
    std::lock_guard lock(m_mutex);
    // Takes the mode by value, because the parameter reply uses this lambda after answer has
    // returned. In Malformed mode F0 01 02 F7 becomes F0 01 F7.
    const auto malformed = [mode = m_replyMode](SysexBytes message) {
        if (mode == ReplyMode::Malformed && message.size() > 2)
            message.erase(message.end() - 2);
        return message;
    };
    const Milliseconds delay = m_replyMode == ReplyMode::Late ? m_policy.lateReplyDelay : m_policy.replyDelay;
    // Stops replies only; writes from the editor are still stored and recorded while the peer is
    // silent.
    const bool answers = !m_silent && m_replyMode != ReplyMode::None;
    const auto reply = [&](SysexBytes message, MessageKind kind) {
        if (answers)
            schedule(malformed(std::move(message)), kind, delay);
    };
    const auto write = [&](int parameter, int channel, std::int32_t v) {
        m_store[{m.module, parameter, channel}] = v;
        m_changesFromEditor.push_back({m.module, parameter, channel, v});
    };

    switch (m.kind) {
    case MessageKind::ParamRequest:
        // A console answers with the value it holds when the answer leaves:
        // a change it sent after reading never arrives before the answer.
        if (answers)
            schedule(
                [this, m, malformed, mode = m_replyMode] {
                    // Runs later on the peer's thread, where transmit calls it with m_mutex free,
                    // so it must take the lock for paramReply itself. The captures are copies
                    // because the locals of answer are gone by then.
                    std::lock_guard lock(m_mutex);
                    return malformed(paramReply(m, mode));
                },
                MessageKind::ParamReply, delay);
        break;
    case MessageKind::ParamChange:
        // Values run over consecutive channels of one parameter: firstChannel 4 with two values
        // writes channels 4 and 5.
        for (std::size_t i = 0; i < m.values.size(); ++i)
            write(m.parameter, m.firstChannel + int(i), m.values[i]);
        break;
    case MessageKind::WholeElement:
        // Here the values run over the parameters instead, from 0 up, on a single channel.
        for (std::size_t p = 0; p < m.values.size(); ++p)
            write(int(p), m.firstChannel, m.values[p]);
        break;
    case MessageKind::StatusRequest:
        reply(
            console_sysex::consoleText(m_device, m_status.id, m_status.kind, m_status.seconds, m_status.text),
            MessageKind::StatusReply);
        break;
    case MessageKind::LibraryNameRequest: {
        // The remainder keeps the shifted index in range: after 11, the last of twelve, comes 0.
        // The reply carries the name that belongs to the shifted index.
        const int index = m_replyMode == ReplyMode::WrongAddress ? (m.libraryIndex + 1) % kLibraryNameCount
                                                                 : m.libraryIndex;
        reply(console_sysex::libraryName(m_device, index, libraryNameOf(index)), MessageKind::LibraryName);
        break;
    }
    case MessageKind::MeterRequest:
    case MessageKind::MeterStop:
        // Just remembers which of the two came last; no meter data starts by itself.
        m_metersRequested = m.kind == MessageKind::MeterRequest;
        break;
    default:
        // Time code and clock are logged only; a hook answers them where a
        // test needs it.
        break;
    }
}

SysexBytes ConsolePeer::paramReply(const EditorMessage& m, ReplyMode mode) const {
    int parameter = m.parameter;
    int channel = m.channel();
    if (mode == ReplyMode::WrongAddress) {
        // With 8 channels, a request for channel 7 is answered for channel 0. A module with a
        // single channel has no other to offer, so the next parameter is used.
        const int channels = allChannelsOf(m.module, *m_dims);
        if (channels > 1)
            channel = (channel + 1) % channels;
        else
            ++parameter;
    }
    // Looked up at the address after any shift, so a wrong-address reply still carries the value
    // held at the address it names. An address never written reads as 0.
    const auto it = m_store.find({m.module, parameter, channel});
    const std::int32_t v = it == m_store.end() ? 0 : it->second;
    return buildParamChange(m_device, m.module, parameter, channel, v).value;
}

// The index is not checked here; callers must pass 0 to kLibraryNameCount - 1.
std::string ConsolePeer::libraryNameOf(int index) const {
    return m_libraryNames[std::size_t(index)];
}

// ---- the peer's thread

void ConsolePeer::schedule(SysexBytes message, MessageKind kind, Milliseconds delay) {
    if (message.empty())
        return;
    // These bytes are fixed now; the other overload lets a message be made at the moment it
    // leaves.
    schedule([message = std::move(message)] { return message; }, kind, delay);
}

void ConsolePeer::schedule(MakeMessage make, MessageKind kind, Milliseconds delay) {
    // Call with m_mutex held. The queue puts the earliest due time on top, and m_order breaks ties
    // in the order of scheduling. A later answer can overtake: one queued at 0 ms with a 6000 ms
    // delay leaves after one queued at 1000 ms with none.
    m_pending.push({Clock::now() + delay, m_order++, std::move(make), kind});
    // The new answer may be due before the time the thread is sleeping towards.
    m_wake.notify_all();
}

void ConsolePeer::run() {
    // Held except around transmit, which takes m_sendMutex and then m_mutex; calling it with this
    // lock would deadlock.
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        const bool aliveRuns = m_policy.aliveInterval.count() > 0;
        if (aliveRuns && now >= m_nextAlive) {
            lock.unlock();
            // The result is ignored on purpose of pacing: even when silence or a switched-off
            // alive holds the message back, m_nextAlive moves on, so the loop does not spin.
            transmit(console_sysex::alive(m_device), MessageKind::Alive, Gate::Alive);
            lock.lock();
            // Counted from the end of the send, so no two alive messages
            // arrive closer than the interval.
            m_nextAlive = Clock::now() + m_policy.aliveInterval;
            // Time has passed and the lock was open, so m_stopping, the policy and the queue are
            // all looked at afresh.
            continue;
        }
        if (!m_pending.empty() && m_pending.top().due <= now) {
            // top() gives a const reference, so the entry is copied before pop destroys it.
            Pending next = m_pending.top();
            m_pending.pop();
            lock.unlock();
            transmit(next.make, next.kind, Gate::Answer);
            lock.lock();
            continue;
        }
        // The earlier of the next alive message and the first answer: 1000 ms and 200 ms ahead
        // give 200 ms. With neither, the thread sleeps until it is notified.
        std::optional<Clock::time_point> wakeAt;
        if (aliveRuns)
            wakeAt = m_nextAlive;
        if (!m_pending.empty() && (!wakeAt || m_pending.top().due < *wakeAt))
            wakeAt = m_pending.top().due;
        if (wakeAt)
            m_wake.wait_until(lock, *wakeAt);
        else
            m_wake.wait(lock);
    }
}

bool ConsolePeer::transmit(const SysexBytes& message, MessageKind kind, Gate gate) {
    // Capturing by reference is enough, as the other overload calls make before it returns.
    return transmit([&] { return message; }, kind, gate);
}

bool ConsolePeer::transmit(const MakeMessage& make, MessageKind kind, Gate gate) {
    using namespace NSMidiService;
    // Held until the message is delivered or given up, so sends from the test and from the peer's
    // thread cannot interleave.
    std::lock_guard send(m_sendMutex);
    if (gate != Gate::Always) {
        // Released before make is called, because make may take m_mutex itself. The gate is tested
        // under m_sendMutex, which is why setSilent can wait out a send.
        std::lock_guard lock(m_mutex);
        if (m_silent || (gate == Gate::Alive && !m_alive))
            return false;
    }
    const SysexBytes message = make();
    // An empty result is how a message that could not be built ends up unsent.
    if (message.empty() || message.size() > std::size_t(PacketList::kMaxPacketLength))
        return false;
    const int length = int(message.size());
    // Room for exactly one packet: the list header, one packet header and the message.
    PacketList list(PacketList::kListHeaderBytes + PacketList::kPacketHeaderBytes + length);
    if (!list.add(currentHostTime(), length, message.data()))
        return false;
    // Logged before it leaves: whoever sees the message at the editor's end
    // finds it in the log already.
    const Clock::time_point now = Clock::now();
    addToLog({Direction::ToEditor, kind, SysexError::None, message, now});
    if (received(m_source, list) == kNoError)
        return true;
    std::lock_guard lock(m_logMutex);
    // Searched from the newest entry back, since editor messages may have been logged after this
    // one, so it need not be the last.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it)
        if (it->direction == Direction::ToEditor && it->time == now && it->bytes == message) {
            // A reverse iterator's base lies one element further on, so the base of the next one
            // points at the entry itself, as erase needs.
            m_log.erase(std::next(it).base());
            break;
        }
    return false;
}

} // namespace console_peer
