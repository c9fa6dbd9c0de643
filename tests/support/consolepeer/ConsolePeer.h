// A console on the MIDI service's in-process loopback, for tests of the
// editor's console link.
//
// The peer registers one virtual source (what the console says: the
// editor's input) and one virtual destination (what the console hears: the
// editor's output) and answers as a console would:
// - alive messages every PeerPolicy::aliveInterval;
// - a change message for the same single address for each parameter
//   request, with the value it holds;
// - a status text for a status request, the library name for a
//   library-name request;
// - parameter changes and whole elements from the editor are stored and
//   recorded, never sent back;
// - meter requests and stops are recorded; meter data, warnings and changes
//   of its own go out when the test says so;
// - library commands are recorded and answered where the editor waits
//   ("RLibStr_", "RLibClr_", "RLibPrtc", "LibRdMax", "LibExist"); bulk
//   requests are answered with the blocks of the record it holds, blocks
//   from the editor are acknowledged and kept as records.
// Switches make it silent, late, wrong or busy. Everything that crosses the
// loopback either way lands in one log, byte for byte.
//
// Threads: the editor's messages are handled on the thread that sent them;
// replies and alive messages leave from the peer's own thread, in the order
// they fall due; the test's own sends leave on the test's thread. Every
// member function may be called from any thread, hooks included.
#pragma once

#include "console/link/BulkBlocks.h"
#include "console/link/SysexCodec.h"
#include "platform/midiservice/MidiService.h"
#include "tests/support/consolepeer/EditorMessages.h"

#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace console_peer {

using Milliseconds = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Every time the peer keeps. Tests shorten them.
struct PeerPolicy {
    // chosen: well inside the editor's 5,000 ms supervision, as a console
    // would announce itself; 0 or less sends alive messages only on sendAlive().
    Milliseconds aliveInterval{1000};
    // chosen: a console answers at once.
    Milliseconds replyDelay{0};
    // chosen: past the editor's longest reply time-out (5,000 ms).
    Milliseconds lateReplyDelay{6000};
};

// How the peer answers requests (parameter, status and library-name).
enum class ReplyMode {
    Normal,
    None,         // no answer at all
    Late,         // answered after PeerPolicy::lateReplyDelay
    WrongAddress, // a parameter reply for another channel (or another parameter when the
                  // module has one channel); a library name for the next index; a status as usual
    Malformed,    // the answer lacks the byte before its F7
};

// The console's two busy markers, both on channel 0.
enum class BusyMarker {
    CascadeSync, // kSetupDIOCascade / kDIOMemSyncStatus, 197/10
    FileAccess,  // kBackupFileAccess / kAccess, 366/0
};

// What goes wrong with the next entries the peer sends in blocks.
enum class BulkFault {
    None,
    BadChecksum, // the first block's checksum is off by one
    OutOfOrder,  // the second block goes before the first (one-block entries: sent twice as block 1)
    CutShort,    // the first block lacks its last packed byte
    Silent,      // nothing at all
};

// A library command the editor sent (or a request: "LibRdMax", "LibExist").
struct LibraryCommandRecord {
    std::string name;
    std::string type; // data-type name or pairing word
    int entry = 0;
    SysexBytes args; // after the entry, without F7
    bool request = false;
    SysexBytes bytes; // the whole message
};

// A record key: the data type's letter and the entry (or current-settings item).
using RecordKey = std::pair<char, int>;

// The text a status request is answered with.
struct ConsoleStatus {
    int id = 0;
    int kind = 0;
    int seconds = 3;                    // chosen
    std::string text = "Console ready"; // chosen
};

enum class Direction { FromEditor, ToEditor };

struct LogEntry {
    Direction direction = Direction::FromEditor;
    MessageKind kind = MessageKind::Unknown;
    // FromEditor: why the peer did not take the message (None: it did).
    SysexError error = SysexError::None;
    SysexBytes bytes;
    Clock::time_point time;
};

// One value the editor wrote, in the console's sense.
struct ParamWrite {
    int module = 0;
    int parameter = 0;
    int channel = 0;
    std::int32_t value = 0;

    friend bool operator==(const ParamWrite&, const ParamWrite&) = default;
};

struct PeerOptions {
    // The source is "<name> out", the destination "<name> in".
    QString name = QStringLiteral("Console");
    int device = 0; // masked to 0-7
    PeerPolicy policy;
    // Module sizes for checking the editor's addresses; null: every module
    // has kDefaultParams parameters on kDefaultChannels channels.
    std::shared_ptr<const ModuleDimensions> dimensions;
    bool alive = true;
};

// chosen: room for every parameter and channel the peer's own switches and
// the editor's start-up requests name (197/10, 328/16, 366/0).
constexpr int kDefaultParams = 32;
constexpr int kDefaultChannels = 8;

// chosen: how long a wait helper waits when not told; never reached when
// things work.
constexpr Milliseconds kPatience{10000};

class ConsolePeer {
public:
    // Sees every editor message (refused ones too, with their error) before
    // the peer does, on the sender's thread, with no lock of the peer held.
    // Answering true means the hook took care of it and the peer does
    // nothing more with it (it is logged either way). Library commands, bulk
    // blocks and bulk requests reach no other handling.
    using MessageHook = std::function<bool(const LogEntry& message, ConsolePeer& peer)>;

    explicit ConsolePeer(PeerOptions options = {});
    ~ConsolePeer();
    ConsolePeer(const ConsolePeer&) = delete;
    ConsolePeer& operator=(const ConsolePeer&) = delete;

    // ---- finding the endpoints
    int device() const { return m_device; }
    NSMidiService::EndpointRef source() const { return m_source; }
    NSMidiService::EndpointRef destination() const { return m_destination; }
    QString sourceName() const;
    QString destinationName() const;
    // The names the editor's MIDI transport lists them under: the source as
    // an input, the destination as an output.
    QString transportInputName() const;
    QString transportOutputName() const;

    // ---- switches
    // Nothing leaves by itself while silent: no alive message, no answer
    // (answers falling due meanwhile are dropped). The test's own sends still go.
    void setSilent(bool silent);
    void setAlive(bool on);
    void setReplyMode(ReplyMode mode);
    void setPolicy(const PeerPolicy& policy);
    // Stores 1 or 0 in the marker and sends the change, as the console does
    // when it starts and ends a cascade synchronisation or a file access.
    bool setBusy(BusyMarker marker, bool busy);
    void setStatus(ConsoleStatus status);
    // index 0-11; the name is cut or padded to 8 characters on the wire.
    void setLibraryName(int index, std::string name);
    void setHook(MessageHook hook);

    // ---- the parameter store, in the console's sense
    // 0 for an address never written.
    std::int32_t value(int module, int parameter, int channel) const;
    bool hasValue(int module, int parameter, int channel) const;
    // Quietly: nothing is sent.
    void setValue(int module, int parameter, int channel, std::int32_t value);
    // What the editor wrote, in arrival order.
    std::vector<ParamWrite> changesFromEditor() const;
    // The whole store, by (module, parameter, channel).
    using ValueKey = std::tuple<int, int, int>;
    std::map<ValueKey, std::int32_t> values() const;
    // Whether the editor's last meter message asked for meters (not a stop).
    bool metersRequested() const;

    // ---- the console speaking (each false when nothing left)
    bool sendAlive();
    // Stores and sends one channel's value.
    bool sendParamChange(int module, int parameter, int channel, std::int32_t value);
    // Stores and sends values for channels 0 on with channel code 127, or
    // 16510 when wide.
    bool sendAllChannels(int module, int parameter, const std::vector<std::int32_t>& values,
                         bool wide = false);
    bool sendWarning(int id, int kind, int seconds, std::string_view text);
    bool sendLibraryName(int index);
    // values: high and low byte pairs as they travel.
    bool sendMeterData(int kind, int point, int channelCode, const SysexBytes& values);
    // The all-meters message (F7 at offset 3,300 from the maker byte) with
    // the i-th value pair (i >> 7, i & 0x7F) and clip flags 0.
    bool sendAllMeters();
    // Any bytes, as one message: crafted or not yet modelled.
    bool sendRaw(const SysexBytes& message, MessageKind kind = MessageKind::Raw);
    // Sends from the peer's thread after delay, like an answer: silence
    // drops it. For hooks that answer.
    void sendLater(SysexBytes message, MessageKind kind, Milliseconds delay);

    // ---- libraries and bulk transfers
    // Raw records by letter and entry, as the console holds them: bulk
    // requests are answered from them, blocks from the editor land in them,
    // a clear from the editor removes one. Quietly: nothing is sent.
    void setRecord(char letter, int entry, SysexBytes record);
    void eraseRecord(char letter, int entry);
    std::optional<SysexBytes> record(char letter, int entry) const;
    std::map<RecordKey, SysexBytes> records() const;
    void clearRecords();
    // The read-only maximum "LibRdMax" answers for a data type (8 characters).
    void setReadOnlyMax(const std::string& type, int maximum);
    // The next count entries sent in blocks go wrong that way.
    void setBulkFault(BulkFault fault, int count = 1);
    // The next count entries received from the editor are answered with
    // this "RBulkRcv" result.
    void setBulkResult(std::int32_t result, int count = 1);
    // The codec of compressed blocks, used both ways while the peer's
    // kCodec / kCodecActive (398/1) is not 0.
    void setCodec(std::shared_ptr<BulkCodec> codec);
    // Library commands the editor sent, in arrival order.
    std::vector<LibraryCommandRecord> libraryCommands() const;
    // Bulk requests the editor sent: (letter, entry) in order.
    std::vector<RecordKey> bulkRequests() const;
    // A library command of the console's own: name, data type, entry, then args.
    bool sendLibraryCommand(std::string_view name, std::string_view type, int entry,
                            const SysexBytes& args = {});

    // ---- the log
    std::vector<LogEntry> log() const;
    std::vector<SysexBytes> fromEditor() const;
    std::vector<SysexBytes> fromEditor(MessageKind kind) const;
    std::vector<SysexBytes> toEditor() const;
    std::vector<SysexBytes> toEditor(MessageKind kind) const;
    // Editor messages the peer did not take.
    std::vector<LogEntry> refused() const;
    void clearLog();
    // Waits until the predicate holds for the log; false when it did not
    // within timeout.
    bool waitForLog(const std::function<bool(const std::vector<LogEntry>&)>& done,
                    Milliseconds timeout = kPatience) const;
    bool waitFromEditor(MessageKind kind, std::size_t count, Milliseconds timeout = kPatience) const;
    bool waitToEditor(MessageKind kind, std::size_t count, Milliseconds timeout = kPatience) const;

private:
    using Key = ValueKey;
    // What a message is made from when it leaves (with m_sendMutex held).
    using MakeMessage = std::function<SysexBytes()>;
    struct Pending {
        Clock::time_point due;
        std::uint64_t order;
        MakeMessage make;
        MessageKind kind;
        bool operator>(const Pending& other) const {
            return std::tie(due, order) > std::tie(other.due, other.order);
        }
    };

    void receivePackets(const NSMidiService::PacketList& list);
    void handle(const SysexBytes& message);
    // Library commands, bulk requests and bulk blocks from the editor.
    void handleLibrary(const SysexBytes& message, MessageKind kind);
    void answerLibraryCommand(const LibraryCommandRecord& command);
    void answerBulkRequest(char letter, int entry);
    void takeBulkBlock(const SysexBytes& message);
    // Called with m_mutex held.
    BulkCodec* activeCodecLocked() const;
    void reply(SysexBytes message, MessageKind kind);
    void answer(const EditorMessage& m);
    void schedule(SysexBytes message, MessageKind kind, Milliseconds delay);
    void schedule(MakeMessage make, MessageKind kind, Milliseconds delay);
    void run();
    // What must hold for a message to leave: nothing (the test's own sends),
    // no silence (answers), no silence and alive switched on.
    enum class Gate { Always, Answer, Alive };
    bool transmit(const SysexBytes& message, MessageKind kind, Gate gate);
    // Makes the message with the send lock held, so that what make reads or
    // stores and the message leaving are one step for every other sender.
    bool transmit(const MakeMessage& make, MessageKind kind, Gate gate);
    void addToLog(LogEntry entry);
    std::string libraryNameOf(int index) const;
    // Called with m_mutex held.
    SysexBytes paramReply(const EditorMessage& m, ReplyMode mode) const;

    const int m_device;
    const QString m_name;
    std::shared_ptr<const ModuleDimensions> m_dims;

    NSMidiService::ClientRef m_client = 0;
    NSMidiService::EndpointRef m_source = 0;
    NSMidiService::EndpointRef m_destination = 0;

    // State: store, switches, pending answers, partial input.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    PeerPolicy m_policy;
    ReplyMode m_replyMode = ReplyMode::Normal;
    bool m_silent = false;
    bool m_alive = true;
    bool m_metersRequested = false;
    bool m_stopping = false;
    ConsoleStatus m_status;
    std::array<std::string, kLibraryNameCount> m_libraryNames;
    std::map<Key, std::int32_t> m_store;
    std::vector<ParamWrite> m_changesFromEditor;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_pending;
    std::uint64_t m_order = 0;
    Clock::time_point m_nextAlive;
    SysexBytes m_partial;
    MessageHook m_hook;

    std::map<RecordKey, SysexBytes> m_records;
    std::map<std::string, int> m_readOnlyMax;
    BulkFault m_bulkFault = BulkFault::None;
    int m_bulkFaultCount = 0;
    std::int32_t m_bulkResult = 0;
    int m_bulkResultCount = 0;
    std::shared_ptr<BulkCodec> m_codec;
    std::vector<LibraryCommandRecord> m_libraryCommands;
    std::vector<RecordKey> m_bulkRequests;
    // The entry the editor is sending in blocks.
    struct Incoming {
        char letter = 0;
        int entry = -1;
        int blocks = 0;
        int next = 0;
        SysexBytes data;
    } m_incoming;

    // Keeps each send and its log entry together, so the log's order is the
    // order of arrival at the editor. Taken before m_mutex where both are.
    std::mutex m_sendMutex;

    mutable std::mutex m_logMutex;
    mutable std::condition_variable m_logChanged;
    std::vector<LogEntry> m_log;

    std::thread m_thread;
};

} // namespace console_peer
