/*
 * Keeps the local libraries and the console in step by translating both ways between named sysex
 * commands and library calls. A received command is decoded, then applied under the memory mutex
 * with a client mask that leaves the console out, or it only marks an entry to be fetched; most
 * applied commands are then announced to the windows. In the other direction libraryNotifyCallback
 * turns a local library event into one of the senders below. A sender looks up the data-type row,
 * checks the numbers, reads stored text or values under a short lock, builds the message and sends
 * it, and some then wait for the console's reply. The mutex must not be held while sending, so the
 * callback passes its work through sendLibraryCommand.
 */
#include "console/link/LibraryCommands.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "memapi/MemoryMutex.h"
#include "console/link/ReplyHandlers.h"
#include "console/link/SysexMessages.h"
#include "console/model/CPlugin.h"
#include "memapi/MemAPITask_zel7a.h"

#include <QMutexLocker>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kMax14 = 0x3FFF;
constexpr int kTitleBytes = 16;
constexpr int kCommentBytes = 32;
constexpr int kOwnerScene = 0;
constexpr int kPairModuleInput = 30;  // kInputPair
constexpr int kPairModuleMix = 28;    // kMixPair
constexpr int kPairModuleMatrix = 76; // kMatrixPair
constexpr int kPairBaseMix = 256;
constexpr int kPairBaseMatrix = 512;
constexpr int kDateYearBase = 2000;
constexpr int kEventPairOn = 26;
constexpr int kEventPairOff = 36;
constexpr int kEventReplacedSelective = 0x2000;

// The view takes exactly eight characters and looks for no terminator. It points into the row, so
// it is valid only as long as the row is.
std::string_view typeNameOf(const TBulkTypeDesc& row) {
    return std::string_view(row.consoleName, 8);
}

// Negative numbers are refused too, which is how the -1 of consoleChannelNumber stops a store or
// recall before anything is sent.
bool fits14(int v) {
    return v >= 0 && v <= kMax14;
}

// The head, the entry and the arguments; F7 added. Empty when a name is not
// eight characters.
SysexBytes command(OrlanIMemAPI& api, std::string_view name, std::string_view typeName,
                   bool request = false) {
    // Only the header is written here. The callers append the entry and arguments, and send or
    // sendAndWait adds the closing F7.
    SysexBytes out;
    if (!libraryCommandHeader(out, name, typeName, api.deviceNumber(), request))
        out.clear();
    return out;
}

// Takes the message by value because it appends the end byte. An empty message, the sign of a
// refused header, sends nothing.
long send(OrlanIMemAPI& api, SysexBytes message) {
    if (message.empty())
        return kMAPI_Failed;
    message.push_back(kSysexEnd);
    return api.MAPI_sendMIDI(message.data(), int(message.size()));
}

// The message goes to the handler rather than to MAPI_sendMIDI, so that one call covers both the
// sending and the wait for the reply. The result is the wait's code, and the handler is not
// touched again afterwards.
template <class Handler> long sendAndWait(OrlanIMemAPI& api, SysexBytes message, Handler* handler) {
    message.push_back(kSysexEnd);
    return handler->wait(message.data(), int(message.size()), api.timing().replyTimeoutMs);
}

const TBulkTypeDesc* rowOf(int owner) {
    return bulkTypeByType(owner);
}

// Null covers three cases: no library table, an owner outside the library kinds (a pairing module,
// for example), and an empty slot. Callers must hold the memory mutex while they use the result.
CLibraryBase* libraryOf(OrlanIMemAPI& api, int owner) {
    CLibraryBase** libs = api.libraries();
    return libs && owner >= 0 && owner < kLibraryKindCount ? libs[owner] : nullptr;
}

} // namespace

// The first row for the library and variant decides. A row whose first and last are equal stands
// for one single number and ignores channel; otherwise channel counts from first, so a row
// starting at 10 gives 13 for channel 3. The sum is not compared with last, so channel must
// already lie within the variant.
int consoleChannelNumber(int library, int variant, int channel) {
    for (const ConsoleChannelRange& r : gConsoleChannelNumbers)
        if (r.library == library && r.variant == variant)
            return r.first == r.last ? r.first : r.first + channel;
    return -1;
}

// ---- received

void applyLibraryCommand(ByteView body, OrlanIMemAPI& api, int number) {
    // Window control is dropped before decoding because its type may be null and it is ignored
    // whatever it carries.
    if (body.empty() || number == kLibCmdWindowCtrl || number == kLibCmdNone)
        return;
    const auto decoded = decodeLibraryCommand(body);
    // The number from the dispatch must agree with the name found in the body, since the switch
    // below runs on number but reads the fields decoded for command. The type is dereferenced
    // next, so null ends here.
    if (!decoded.ok() || decoded.value.command != number || !decoded.value.type)
        return;
    const LibraryCommand& cmd = decoded.value;
    const int owner = cmd.type->owner;
    // All clients except the console. The notify callback turns events into commands only when
    // their mask has the console's bit, so changes made with this mask are not sent back to where
    // they came from.
    const unsigned mask = api.MAPI_dirtyMaskAll(nullptr) & ~api.MAPI_dirtyMaskConsole(nullptr);
    // Decoding needs no shared state and is done before the lock. From here the mutex is held to
    // the end of the function, including the announcement and the wake.
    QMutexLocker lock(api.lockableMemoryMutex());

    // For this command cmd.entry is the new maximum and not an entry number, so it must not reach
    // the library calls below.
    if (number == kLibCmdReadOnlyMax) {
        if (api.ignoreReadOnlyMaxima())
            return;
        api.setLibraryReadOnlyMax(owner, cmd.entry, false);
        return;
    }
    // The command names an entry without carrying its content, so the entry is only marked for a
    // later receive and no library is changed here.
    if (number == kLibCmdUnStore) {
        api.markSelectiveEntry(owner, cmd.entry, OrlanIMemAPI::kSelectiveReceive);
        return;
    }
    // Both commands concern current settings, so the decoded item is marked; cmd.entry would point
    // at a different record.
    if (number == kLibCmdUnRecall || number == kLibCmdCollUnStore) {
        api.markSelectiveEntry(owner, cmd.item, OrlanIMemAPI::kSelectiveReceive);
        return;
    }
    // Handled ahead of the library lookup because a plug-in store needs only the mark. Its channel
    // number has not been decoded into cmd.channel either.
    if (number == kLibCmdStore && owner == kPluginStoreOwner) {
        api.markSelectiveEntry(kPluginStoreOwner, cmd.entry, OrlanIMemAPI::kSelectiveReceive);
        return;
    }
    CLibraryBase* lib = libraryOf(api, owner);
    if (!lib)
        return;
    const auto entry = std::uint16_t(cmd.entry);
    // These three steer the common ending. kind is the console channel number for store and
    // recall, the argument for store undo and 0 otherwise; notifyEntry is the entry to announce;
    // wake tells whether the worker is woken. Undo of a store and the edit commands clear wake.
    int kind = 0;
    int notifyEntry = cmd.entry;
    bool wake = true;
    switch (number) {
    case kLibCmdStore:
        lib->storeEntry(std::uint16_t(cmd.channel.variant), std::uint16_t(cmd.channel.channel), entry, mask);
        kind = cmd.number;
        break;
    case kLibCmdRecall:
        lib->recallEntry(std::uint16_t(cmd.channel.variant), std::uint16_t(cmd.channel.channel), entry, mask);
        kind = cmd.number;
        break;
    case kLibCmdStoreUndo:
        lib->undoStore(mask);
        kind = cmd.number;
        wake = false;
        break;
    // Leaves without the common ending: the worker is woken, but no entry is announced.
    case kLibCmdRecallUndo:
        lib->undoRecall(mask, 0);
        api.wakeWorker();
        return;
    case kLibCmdCopy:
        lib->copyEntry(entry, mask);
        wake = false;
        break;
    // The target of a paste is the first number, not the entry, so the announcement has to name
    // cmd.number as well. Insert works the same way.
    case kLibCmdPaste:
        lib->pasteEntry(std::uint16_t(cmd.number), mask);
        notifyEntry = cmd.number;
        wake = false;
        break;
    case kLibCmdClear:
        // Clearing a scene goes through the variant that keeps an edit undo; other libraries are
        // cleared directly.
        if (owner == kOwnerScene)
            lib->clearEntryWithEditUndo(entry, true, mask);
        else
            lib->clearEntry(entry, mask);
        wake = false;
        break;
    case kLibCmdCut:
        lib->cutEntry(entry, false, mask);
        wake = false;
        break;
    case kLibCmdInsert:
        lib->insertEntry(std::uint16_t(cmd.number), mask);
        notifyEntry = cmd.number;
        wake = false;
        break;
    case kLibCmdMove:
        return;
    case kLibCmdEditUndo:
        lib->undoEdit(mask);
        wake = false;
        break;
    case kLibCmdTitle: {
        // One byte longer than the field and zeroed, so a title that fills all 16 bytes still ends
        // in a terminator. The comment buffer below follows the same rule.
        char title[kTitleBytes + 1] = {};
        std::memcpy(title, cmd.text.data(), std::min<std::size_t>(cmd.text.size(), kTitleBytes));
        lib->setTitle(entry, title, mask);
        break;
    }
    case kLibCmdProtect:
        lib->setProtect(entry, cmd.on, mask);
        break;
    case kLibCmdLink: {
        // The linked library is known only by its 8-byte name, which has no terminator, hence the
        // view with an explicit size. A name that matches none of the three sets no link.
        const std::string_view linked(reinterpret_cast<const char*>(cmd.text.data()), cmd.text.size());
        if (linked == "INPATCH_")
            lib->setInPatchLink(entry, cmd.number, cmd.on, mask);
        else if (linked == "OUTPATCH")
            lib->setOutPatchLink(entry, cmd.number, cmd.on, mask);
        else if (linked == "HA______")
            lib->setHaPatchLink(entry, cmd.number, cmd.on, mask);
        break;
    }
    case kLibCmdComment: {
        char comment[kCommentBytes + 1] = {};
        std::memcpy(comment, cmd.text.data(), std::min<std::size_t>(cmd.text.size(), kCommentBytes));
        lib->setComment(entry, comment, kCommentBytes, mask);
        break;
    }
    case kLibCmdMidi: {
        // The library takes the values as byte pairs, high byte first: 0x1234 becomes 0x12, 0x34.
        // sendLibMidi reads them back in the same order.
        std::array<std::uint8_t, 2 * kSceneMidiValueCount> values{};
        for (int i = 0; i < kSceneMidiValueCount; ++i) {
            values[std::size_t(2 * i)] = std::uint8_t(cmd.midi[std::size_t(i)] >> 8);
            values[std::size_t(2 * i + 1)] = std::uint8_t(cmd.midi[std::size_t(i)]);
        }
        lib->setMidiMessage(entry, values.data(), cmd.on, mask);
        break;
    }
    case kLibCmdTime: {
        // The record holds the year as one byte counted from 2000. Adding 48 makes 2000 into 2048,
        // a multiple of 256, so the low byte is the offset: 2024 + 48 = 2072 = 0x818, stored as
        // 0x18 = 24. sendLibTime adds the 2000 again.
        const std::uint8_t record[6] = {std::uint8_t((cmd.time.year + 48) & 0xFF),
                                        std::uint8_t(cmd.time.month),
                                        std::uint8_t(cmd.time.day),
                                        std::uint8_t(cmd.time.hour),
                                        std::uint8_t(cmd.time.minute),
                                        std::uint8_t(cmd.time.second)};
        lib->setDateTime(entry, record, mask);
        break;
    }
    case kLibCmdGpi:
        lib->setGpiOut(entry, cmd.byte1, cmd.byte2, mask);
        break;
    case kLibCmdTransport:
        lib->setRemoteTransport(entry, cmd.byte1, cmd.byte2, mask);
        break;
    case kLibCmdSelect:
        lib->setRecallSafeOn(entry, cmd.on, mask);
        break;
    case kLibCmdDelay:
        // byte1 is the enable flag and byte2 the delay, while the library takes the delay first,
        // so the two change places.
        lib->setProgramDelay(entry, cmd.byte2, cmd.byte1 != 0, mask);
        break;
    default:
        return;
    }
    // Comes after the change, so that listeners who read the entry find its new content.
    api.emitLibAttrChanged(owner, notifyEntry, kind);
    if (wake)
        api.wakeWorker();
}

// ---- senders

long requestLibReadOnlyMax(OrlanIMemAPI* api, int owner, bool wait) {
    // The only senders taking a pointer are the two read-only maximum requests, and a null api
    // fails here before the device number is read.
    const TBulkTypeDesc* row = api ? rowOf(owner) : nullptr;
    if (!row)
        return kMAPI_Failed;
    const auto message = buildLibReadOnlyMaxRequest(api->deviceNumber(), *row);
    if (!message.ok())
        return kMAPI_Failed;
    // The built message is handed on as it stands; unlike the messages made by command, it gets no
    // F7 added here.
    if (!wait)
        return api->MAPI_sendMIDI(message.value.data(), int(message.value.size()));
    auto* handler = new TLibReadOnlyMaxResponseHandler(*api, row->consoleName);
    return handler->wait(message.value.data(), int(message.value.size()), api->timing().replyTimeoutMs);
}

long requestSceneReadOnlyMax(OrlanIMemAPI* api, bool wait) {
    return requestLibReadOnlyMax(api, kOwnerScene, wait);
}

long sendLibStore(OrlanIMemAPI& api, const LibraryEvent& event, std::string_view name) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    // value3 of the event is the variant and value4 the channel within it. Store and recall share
    // this layout of entry followed by console channel number.
    const int channel = consoleChannelNumber(event.owner, event.value3, event.value4);
    if (!row || !fits14(event.entry) || !fits14(channel))
        return kMAPI_Failed;
    SysexBytes m = command(api, name, typeNameOf(*row));
    sysexWrite14(m, event.entry);
    sysexWrite14(m, channel);
    if (name != "LibStr__")
        return send(api, std::move(m));
    // The entry has passed fits14, so it is at most 16383 and the cast to short keeps its value.
    auto* handler = new TLibStoreRecallResponseHandler(api, row->consoleName, short(event.entry), "RLibStr_");
    return sendAndWait(api, std::move(m), handler);
}

long sendLibUndo(OrlanIMemAPI& api, int owner, int kind) {
    const TBulkTypeDesc* row = rowOf(owner);
    if (!row || (kind != 1 && kind != 2))
        return kMAPI_Failed;
    SysexBytes m = command(api, kind == 1 ? "LibStrUd" : "LibRclUd", typeNameOf(*row));
    // An undo concerns the whole library, so both 14-bit fields, the entry and the argument, are
    // sent as 0.
    sysexWrite14(m, 0);
    sysexWrite14(m, 0);
    return send(api, std::move(m));
}

long sendLibEdit(OrlanIMemAPI& api, int index, int entry, int number1, int number2,
                 std::string_view typeName) {
    if (index < 0 || index >= int(gEditCommandNames.size()) || !fits14(entry) || !fits14(number1) ||
        !fits14(number2) || typeName.size() < 8)
        return kMAPI_Failed;
    // No edit command goes out while a load holds the lock; the caller gets the failure code and
    // nothing is queued.
    if (api.MAPI_isLoadLocked())
        return kMAPI_Failed;
    const std::string_view name = gEditCommandNames[std::size_t(index)];
    SysexBytes m = command(api, name, typeName.substr(0, 8));
    // Must be tested before the numbers are appended, because afterwards the message is no longer
    // empty and send could not recognise the refused header.
    if (m.empty())
        return kMAPI_Failed;
    sysexWrite14(m, entry);
    sysexWrite14(m, number1);
    sysexWrite14(m, number2);
    if (name != "LibClr__")
        return send(api, std::move(m));
    // typeName is a view that need not end after eight characters, so a terminated copy is made
    // for the handler. It lives until the wait has returned.
    const std::string type(typeName.substr(0, 8));
    auto* handler = new TLibEditResponseHandler(api, type.c_str(), short(entry), "RLibClr_");
    return sendAndWait(api, std::move(m), handler);
}

long sendLibTitle(OrlanIMemAPI& api, const LibraryEvent& event) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    char title[kTitleBytes + 1] = {};
    {
        // The lock covers only the copy out of the library and ends with this block, before the
        // message is sent. The text in title is then independent of later changes.
        QMutexLocker lock(api.lockableMemoryMutex());
        CLibraryBase* lib = libraryOf(api, event.owner);
        if (!lib || lib->getTitle(std::uint16_t(event.entry), title) != 0)
            return kMAPI_Failed;
    }
    SysexBytes m = command(api, "LibTitl_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    // Only the characters before the terminator are passed on, with 16 as the width of the field.
    sysexWriteName(m, std::string_view(title, std::strlen(title)), kTitleBytes);
    return send(api, std::move(m));
}

long sendLibProtect(OrlanIMemAPI& api, const LibraryEvent& event) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    SysexBytes m = command(api, "LibPrtc_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    // Any nonzero value is sent as 1, which also keeps the byte below 0x80 as sysex data requires.
    m.push_back(event.value3 != 0 ? 1 : 0);
    auto* handler = new TLibAttributeResponseHandler(api, row->consoleName, short(event.entry), "RLibPrtc");
    return sendAndWait(api, std::move(m), handler);
}

long sendLibLink(OrlanIMemAPI& api, const LibraryEvent& event, int linkedOwner) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    const TBulkTypeDesc* linked = rowOf(linkedOwner);
    if (!row || !linked || !fits14(event.entry) || !fits14(event.value4))
        return kMAPI_Failed;
    // Order on the wire: entry, name of the linked library, linked entry (value4), then the on
    // flag (value3).
    SysexBytes m = command(api, "LibLink_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    sysexWriteName(m, typeNameOf(*linked), 8);
    sysexWrite14(m, event.value4);
    m.push_back(event.value3 != 0 ? 1 : 0);
    return send(api, std::move(m));
}

long sendLibComment(OrlanIMemAPI& api, const LibraryEvent& event) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    char comment[kCommentBytes + 1] = {};
    {
        QMutexLocker lock(api.lockableMemoryMutex());
        CLibraryBase* lib = libraryOf(api, event.owner);
        if (!lib || lib->getComment(std::uint16_t(event.entry), comment) != 0)
            return kMAPI_Failed;
    }
    SysexBytes m = command(api, "LibCmnt_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    sysexWriteName(m, std::string_view(comment, std::strlen(comment)), kCommentBytes);
    return send(api, std::move(m));
}

long sendLibMidi(OrlanIMemAPI& api, const LibraryEvent& event) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    std::array<std::uint8_t, 2 * kSceneMidiValueCount> values{};
    bool on = false;
    {
        QMutexLocker lock(api.lockableMemoryMutex());
        CLibraryBase* lib = libraryOf(api, event.owner);
        if (!lib || lib->getMidiMessage(std::uint16_t(event.entry), values.data(), &on) != 0)
            return kMAPI_Failed;
    }
    // value3 tells how many values to send. The clamp keeps the loop inside the 20 pairs of the
    // array; a negative count sends the entry and flag with no values.
    const int count = std::clamp(event.value3, 0, kSceneMidiValueCount);
    SysexBytes m = command(api, "LibMidi_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    m.push_back(on ? 1 : 0);
    // Joins each pair, high byte first, and keeps the low 14 bits, the most two data bytes can
    // carry: 0x12, 0x34 gives 0x1234, while 0x7F, 0xFF gives 0x3FFF.
    for (int i = 0; i < count; ++i)
        if (!sysexWrite14(m, (values[std::size_t(2 * i)] << 8 | values[std::size_t(2 * i + 1)]) & kMax14))
            return kMAPI_Failed;
    return send(api, std::move(m));
}

long sendLibTime(OrlanIMemAPI& api, const LibraryEvent& event) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    // Picks one packed field and clears its top bit, since a sysex data byte must stay below 0x80.
    const auto byteOf = [](int v, int shift) { return std::uint8_t((v >> shift) & 0x7F); };
    SysexBytes m = command(api, "LibTime_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    // value3 packs year since 2000, month and day, value4 hour, minute and second, one byte each
    // from bit 16 down. With value3 = 0x180C05 this sends 2024, 12, 5. The year needs the 14-bit
    // form and is at most 2255.
    sysexWrite14(m, kDateYearBase + ((event.value3 >> 16) & 0xFF));
    m.push_back(byteOf(event.value3, 8));
    m.push_back(byteOf(event.value3, 0));
    m.push_back(byteOf(event.value4, 16));
    m.push_back(byteOf(event.value4, 8));
    m.push_back(byteOf(event.value4, 0));
    return send(api, std::move(m));
}

namespace {

// Common body of the three commands whose arguments are two single bytes. Both are cut to 7 bits
// to be valid sysex data, so values from 0 to 127 pass unchanged.
long sendTwoBytes(OrlanIMemAPI& api, const LibraryEvent& event, std::string_view name, int a, int b) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    SysexBytes m = command(api, name, typeNameOf(*row));
    sysexWrite14(m, event.entry);
    m.push_back(std::uint8_t(a & 0x7F));
    m.push_back(std::uint8_t(b & 0x7F));
    return send(api, std::move(m));
}

} // namespace

long sendLibGpi(OrlanIMemAPI& api, const LibraryEvent& event) {
    return sendTwoBytes(api, event, "LibGpi__", event.value3, event.value4);
}
long sendLibTransport(OrlanIMemAPI& api, const LibraryEvent& event) {
    return sendTwoBytes(api, event, "LibTrns_", event.value3, event.value4);
}
long sendLibDelay(OrlanIMemAPI& api, const LibraryEvent& event) {
    // Passed in reverse order: the command carries the enable flag first and the delay second, as
    // applyLibraryCommand reads them, while the event has the delay in value3.
    return sendTwoBytes(api, event, "LibDelay", event.value4, event.value3);
}

long sendLibSelect(OrlanIMemAPI& api, const LibraryEvent& event) {
    const TBulkTypeDesc* row = rowOf(event.owner);
    if (!row || !fits14(event.entry))
        return kMAPI_Failed;
    SysexBytes m = command(api, "LibSlct_", typeNameOf(*row));
    sysexWrite14(m, event.entry);
    m.push_back(event.value3 != 0 ? 1 : 0);
    return send(api, std::move(m));
}

long sendChannelPairCopy(OrlanIMemAPI& api, std::string_view word, int first, int second) {
    if (!fits14(first) || !fits14(second))
        return kMAPI_Failed;
    // The pairing word takes the place of the data-type name in the header, so it too must have
    // eight characters; otherwise the message is empty and nothing is sent.
    SysexBytes m = command(api, "ChlPirCp", word);
    if (m.empty())
        return kMAPI_Failed;
    sysexWrite14(m, first);
    sysexWrite14(m, second);
    return send(api, std::move(m));
}

// ---- local events

void libraryNotifyCallback(OrlanIMemAPI& api, const LibraryEvent& e) {
    const unsigned console = api.MAPI_dirtyMaskConsole(nullptr);
    // Each command goes out within the call, in the order of the events, with the memory mutex
    // given up while it is sent and its reply awaited.
    const auto sendNow = [&](const std::function<long()>& work) { api.sendLibraryCommand(work); };
    // Replaced records are marked for the console whoever replaced them.
    if (e.code == kLibEventRecordReplaced) {
        // Tested before the console mask below, so a replaced record is marked even when the
        // console's bit is not set. Without this flag the event is ignored.
        if (e.clientMask & kEventReplacedSelective) {
            api.markSelectiveEntry(e.owner, e.entry, OrlanIMemAPI::kSelectiveSend);
            // A scene also has records in the plug-in store, in four blocks 512 apart, and all
            // four are marked: scene 5 marks 5, 517, 1029 and 1541.
            if (e.owner == kOwnerScene)
                for (int base : {0, 512, 1024, 1536})
                    api.markSelectiveEntry(kPluginStoreOwner, base + e.entry, OrlanIMemAPI::kSelectiveSend);
            // A record put into an entry through its slot (a drop, the undo of a clear) changes what
            // every window of the library shows, as a store does; the worker sends it later.
            if (e.owner >= 0 && e.owner < kLibraryKindCount)
                api.emitLibAttrChanged(e.owner, e.entry, 0);
        }
        return;
    }
    // For pairing events owner is a module number and not a library kind, so the range check on
    // library kinds must not be applied to them.
    const bool pairing = e.code == kEventPairOn || e.code == kEventPairOff;
    if (!(e.clientMask & console) || (!pairing && (e.owner < 0 || e.owner >= kLibraryKindCount)))
        return;
    // Every change of an entry the user sees is announced once its command is out: other windows
    // of the library and the event list show it (store, recall, clear, protect, title, undo state).
    const auto announce = [&] { api.emitLibAttrChanged(e.owner, e.entry, 0); };
    switch (e.code) {
    case kLibEventStored:
        // sendNow gives up the mutex during the command, so the library may have changed by the
        // time it returns. The steps after it use only the event's own values.
        sendNow([&] { return sendLibStore(api, e, "LibStr__"); });
        api.libraryStoredLocally();
        announce();
        break;
    case kLibEventRecalled:
        sendNow([&] { return sendLibStore(api, e, "LibRcl__"); });
        // Recalling an effect shows that rack's editor (or hides it when it
        // is the one in front).
        if (e.owner == kLibraryEffect)
            api.toggleEffectEditor(false, e.value4);
        api.documentChangedByLibrary();
        announce();
        break;
    case kLibEventRecalledFromBuffer:
        // Nothing is sent to the console for this event; only the editor is switched, and only for
        // the rack currently selected.
        if (e.owner == kLibraryEffect && e.value4 == api.MAPI_selectedEffectRack(nullptr))
            api.toggleEffectEditor(false, e.value4);
        break;
    case kLibEventClearedWithUndo:
        // For scenes the plug-in's part is cut first, while the mutex is still held, and then the
        // case continues as an ordinary clear.
        if (e.owner == kOwnerScene && api.memoryModel() && api.memoryModel()->plugin())
            api.memoryModel()->plugin()->cutScene(e.entry);
        [[fallthrough]];
    case kLibEventCleared:
        if (const TBulkTypeDesc* row = rowOf(e.owner)) {
            const std::string type = std::string(typeNameOf(*row));
            // Index 2 selects the clear among the edit commands. A clear has no second place to
            // name, so both further numbers are 0.
            sendNow([&] { return sendLibEdit(api, 2, e.entry, 0, 0, type); });
        }
        announce();
        break;
    case kLibEventUndoState:
        // The undo command goes out only when value3 is set and value4 names a store (1) or a
        // recall (2). Other changes of the undo state are only announced.
        if (e.value3 != 0 && (e.value4 == 1 || e.value4 == 2))
            sendNow([&] { return sendLibUndo(api, e.owner, e.value4); });
        announce();
        break;
    case kLibEventTitle:
        sendNow([&] { return sendLibTitle(api, e); });
        announce();
        break;
    case kLibEventProtect:
        sendNow([&] { return sendLibProtect(api, e); });
        announce();
        break;
    case kLibEventCopied:
        if (const TBulkTypeDesc* row = rowOf(e.owner)) {
            const std::string type = std::string(typeNameOf(*row));
            sendNow([&] { return sendLibEdit(api, 0, e.entry, 0, 0, type); });
        }
        break;
    case kLibEventInPatchLink:
    case kLibEventOutPatchLink:
    case kLibEventHaLink: {
        // Owner number of the linked library, from which sendLibLink looks up the name to send.
        const int linked = e.code == kLibEventInPatchLink ? 1 : e.code == kLibEventOutPatchLink ? 2 : 11;
        sendNow([&] { return sendLibLink(api, e, linked); });
        break;
    }
    case kLibEventComment:
        sendNow([&] { return sendLibComment(api, e); });
        break;
    case kLibEventMidiMessage:
        sendNow([&] { return sendLibMidi(api, e); });
        break;
    case kLibEventDateTime:
        sendNow([&] { return sendLibTime(api, e); });
        break;
    case kLibEventGpiOut:
        sendNow([&] { return sendLibGpi(api, e); });
        break;
    case kLibEventRemoteTransport:
        sendNow([&] { return sendLibTransport(api, e); });
        break;
    case kLibEventRecallSafe:
        sendNow([&] { return sendLibSelect(api, e); });
        break;
    case kLibEventProgramDelay:
        sendNow([&] { return sendLibDelay(api, e); });
        break;
    case kEventPairOn:
    case kEventPairOff: {
        // Inputs, mixes and matrices share one numbering for pairing, each module with its own
        // base. Any other module keeps -1 and sends nothing.
        int base = -1;
        if (e.owner == kPairModuleInput)
            base = 0;
        else if (e.owner == kPairModuleMix)
            base = kPairBaseMix;
        else if (e.owner == kPairModuleMatrix)
            base = kPairBaseMatrix;
        if (base < 0)
            break;
        // Switching a pair off uses the same word whatever value4 is; switching on takes PAIRONRS
        // for a nonzero value4 and PAIRONCP for 0.
        const std::string word = e.code == kEventPairOff ? "PAIROFF_"
                                 : e.value4 != 0         ? "PAIRONRS"
                                                         : "PAIRONCP";
        // Both channels belong to the same module and get the same base: mix channels 4 and 5 go
        // out as 260 and 261.
        sendNow([&] { return sendChannelPairCopy(api, word, base + e.entry, base + e.value3); });
        break;
    }
    default:
        break;
    }
}
