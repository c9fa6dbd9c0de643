#include "console/link/SyncPasses.h"

#include "console/link/ReplyHandlers.h"
#include "console/link/SyncBlocks.h"
#include "console/link/SyncSupport.h"
#include "console/link/SyncTask.h"
#include "console/link/SysexMessages.h"
#include "platform/utilities/NS_Utilities.h"

#include <algorithm>
#include <vector>

using namespace NSSync;

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

constexpr int kPluginRecordBytes = 1272;
constexpr int kPluginCurrentEntry = 501;

} // namespace

bool selectiveListSkips(const TTotalRecallTask& task, int owner, int entry) {
    const OrlanIMemAPI::TSelectiveList* list = task.selective();
    if (!list)
        return false;
    const auto it = list->constFind(owner);
    if (it == list->constEnd() || entry < 0 || entry >= it->size())
        return true;
    return !it->testBit(entry);
}
namespace {

struct RowGeometry {
    bool ok = false;
    IMemAPI::TLibraryGeometry g;
};

RowGeometry geometryOf(OrlanIMemAPI& api, const TBulkTypeDesc& row) {
    RowGeometry out;
    out.ok = api.MAPI_libraryInfo(row.owner, row.firstEntry, nullptr, &out.g, 0, qint8(row.blockCode)) == 0;
    return out;
}

bool stop(TTotalRecallTask& task, long* code) {
    return task.aborted() || *code != 0;
}

// Which entries of a row the console holds, asked from the row's first entry on: element
// e - firstEntry set means entry e is empty there. (The plug-in rows' entries lie 512, 1024 and
// 1536 further on; the answer for one slot says nothing of another.)
std::vector<bool> consoleUsage(TTotalRecallTask& task, const TBulkTypeDesc& row, int firstEntry,
                               int lastEntry) {
    OrlanIMemAPI& api = task.api();
    std::vector<bool> empty(std::size_t(std::max(lastEntry - firstEntry + 1, 0)), false);
    const auto markEmpty = [&](int from, int to) {
        for (int e = std::max(from, firstEntry); e <= std::min(to, lastEntry); ++e)
            empty[std::size_t(e - firstEntry)] = true;
    };
    int i = firstEntry;
    while (i <= lastEntry && !task.aborted()) {
        const QString text = skipText(QStringLiteral("Requesting Usage for"), row.displayName, i);
        task.step(0, &text);
        SysexBytes request;
        libraryCommandHeader(request, "LibExist", std::string_view(row.consoleName, 8), task.device(), true);
        sysexWrite14(request, i);
        request.push_back(kSysexEnd);
        quint8 used = 0;
        qint16 first = 0, last = 0;
        auto* handler = new TLibExistsResponseHandler(api, &used, row.consoleName, &first, &last);
        if (handler->wait(request.data(), int(request.size()), api.timing().replyTimeoutMs) != 0) {
            std::fill(empty.begin(), empty.end(), false);
            break;
        }
        if (!used || first < i) {
            markEmpty(i, lastEntry);
            break;
        }
        markEmpty(i, first - 1);
        if (last < first)
            break;
        i = last + 1;
    }
    return empty;
}

} // namespace

int bulkPass(TTotalRecallTask& task, long* softCode, bool upload, long* code, bool counting) {
    OrlanIMemAPI& api = task.api();
    const bool selective = task.selective() != nullptr;
    int steps = 0;

    // Current settings.
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode || stop(task, code))
            break;
        if (row.count == 0)
            continue;
        const RowGeometry geo = geometryOf(api, row);
        const bool wanted = selective ? (row.flags & kBulkFlagCurrentSelective) != 0
                                      : (row.flags & (kBulkFlagEntriesSynced | kBulkFlagCurrentSynced)) ==
                                            (kBulkFlagEntriesSynced | kBulkFlagCurrentSynced);
        if (!geo.ok || !wanted)
            continue;
        const bool plugin = row.owner == kPluginStoreOwner;
        if (plugin && !upload)
            continue;
        const int first = plugin ? row.firstEntry : 0;
        const int end = plugin ? row.firstEntry + 1 : row.count;
        for (int j = first; j < end && !stop(task, code); ++j) {
            ++steps;
            if (counting)
                continue;
            const int entry = plugin ? kPluginCurrentEntry + row.firstEntry : row.base + j;
            if (selectiveListSkips(task, row.owner, entry)) {
                const QString text = skipText(QStringLiteral("Skipping Current"), row.displayName, entry);
                task.step(1, &text);
                continue;
            }
            if (upload) {
                task.setText(
                    entryText(QStringLiteral("Sending Current"), row.displayName, j + 1, j + 1, row.count));
                std::vector<quint8> record(std::size_t(std::max(geo.g.recordSize, 0)));
                long size = 0;
                // The plug-in store sends the scene last recalled in that slot.
                const int source = plugin ? api.MAPI_getValue(M::kBackupLibrary, P::kBackupLibrary::kLibLast,
                                                              0, false, nullptr) +
                                                row.firstEntry
                                          : entry;
                long result = api.MAPI_readLibraryEntry(false, row.owner, quint16(source), 0, record.data(),
                                                        int(record.size()), &size);
                if (result == 0) {
                    record.resize(std::size_t(std::clamp<long>(size, 0, long(record.size()))));
                    result = sendEntryBlocks(task, entry, row, record);
                } else {
                    task.step(1);
                }
                if (result != 0)
                    *code = result;
            } else {
                task.setText(receiveTemplate(QStringLiteral("Receiving Current"), row.displayName));
                const long result = receiveEntry(task, entry, row);
                if (result == kMAPI_NoReply || NS_Utilities::aborted(result))
                    *code = result;
                else if (result != 0)
                    *softCode = result;
            }
        }
    }
    if (task.options() & kSyncNoLibraryEntries)
        return steps;

    // Library entries.
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode || stop(task, code))
            break;
        if (row.owner < 0)
            continue;
        const bool plugin = row.owner == kPluginStoreOwner;
        if (plugin) {
            const int slot = int(row.blockCode) - 241; // 0 to 3
            if (task.options() & (kSyncNoSlot1 << slot))
                continue;
        }
        const bool wanted = selective ? (row.flags & kBulkFlagEntriesSelective) != 0
                                      : (row.flags & kBulkFlagEntriesSynced) != 0;
        if (!wanted)
            continue;
        // The variants of one library share its entries: the first row stands for them.
        if (!plugin && bulkTypeByType(row.owner) != &row)
            continue;
        const RowGeometry geo = geometryOf(api, row);
        if (!geo.ok)
            continue;
        const int firstEntry = geo.g.firstEntry;
        std::vector<bool> consoleEmpty(std::size_t(std::max(geo.g.lastEntry - firstEntry + 1, 0)), false);
        if (!counting && (!selective || upload))
            consoleEmpty = consoleUsage(task, row, firstEntry, geo.g.lastEntry);
        int start = geo.g.firstEntry + geo.g.fixedReadOnlyMax;
        if (geo.g.firstEntry == 0 && !plugin)
            start += 1;
        const int end = geo.g.lastEntry;
        if (counting) {
            steps += std::max(0, end - start + 1);
            continue;
        }
        api.setLibraryReadOnlyMax(row.owner, 0, true);
        for (int l = start; l <= end && !stop(task, code); ++l) {
            if (selectiveListSkips(task, row.owner, l)) {
                const QString text = skipText(QStringLiteral("Skipping"), row.displayName, l);
                task.step(1, &text);
                continue;
            }
            bool send = upload;
            if (upload && l <= geo.g.readOnlyMax) {
                if (!api.receiveReadOnlyEntries()) {
                    const QString text = entryText(QStringLiteral("Skipping"), row.displayName, l, 1, 1);
                    task.step(1, &text);
                    continue;
                }
                send = false;
            }
            const bool usedThere = l < firstEntry || !consoleEmpty[std::size_t(l - firstEntry)];
            long result = 0;
            if (send) {
                std::vector<quint8> record;
                if (api.isEntryValid(row.owner, l)) {
                    record.resize(std::size_t(std::max(geo.g.recordSize, plugin ? kPluginRecordBytes : 0)));
                    long size = 0;
                    result = api.MAPI_readLibraryEntry(false, row.owner, quint16(l), 0, record.data(),
                                                       int(record.size()), &size);
                    record.resize(result == 0 ? std::size_t(std::clamp<long>(size, 0, long(record.size())))
                                              : 0);
                    result = 0;
                }
                if (!record.empty()) {
                    task.setText(entryText(QStringLiteral("Sending"), row.displayName, l, 1, 1));
                    result = sendEntryBlocks(task, l, row, record);
                } else {
                    const QString text = entryText(QStringLiteral("Sending"), row.displayName, l, 1, 1);
                    task.step(1, &text);
                    if (usedThere) {
                        SysexBytes clear;
                        libraryCommandHeader(clear, "LibClr__", std::string_view(row.consoleName, 8),
                                             task.device(), false);
                        sysexWrite14(clear, l);
                        sysexWrite14(clear, l);
                        sysexWrite14(clear, l);
                        clear.push_back(kSysexEnd);
                        auto* handler =
                            new TLibEditResponseHandler(api, row.consoleName, short(l), "RLibClr_");
                        result = handler->wait(clear.data(), int(clear.size()), api.timing().replyTimeoutMs);
                    }
                }
            } else if (usedThere) {
                task.setText(receiveTemplate(QStringLiteral("Receiving"), row.displayName));
                result = receiveEntry(task, l, row);
            } else {
                result = api.MAPI_writeLibraryEntry(row.owner, quint16(l), 0, nullptr, 0, true);
                const QString text = entryText(QStringLiteral("Receiving"), row.displayName, l, 1, 1);
                task.step(1, &text);
            }
            if (result != 0)
                *code = result;
        }
        api.setLibraryReadOnlyMax(row.owner, geo.g.readOnlyMax, true);
        // A download leaves the console's own edit state as it was: the editor's is reset here only.
        if (row.owner == 0 && upload)
            setAndSend(api, M::kBackupLibrary, P::kBackupLibrary::kLibEditUndoStatus, 0, 0);
        else if (row.owner == 0)
            api.MAPI_setValue(M::kBackupLibrary, P::kBackupLibrary::kLibEditUndoStatus, 0, 0,
                              api.MAPI_dirtyMaskAll(nullptr) & ~api.MAPI_dirtyMaskConsole(nullptr), 2);
    }
    return steps;
}
