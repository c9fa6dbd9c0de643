#include "console/link/SyncBlocks.h"

#include "console/link/ReplyHandlers.h"
#include "console/link/SyncSupport.h"
#include "console/link/SyncTask.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"

#include <algorithm>

using namespace NSSync;

namespace {

constexpr int kSendTries = 6;
constexpr int kReceiveTries = 10;
constexpr int kDrainRounds = 16;
// Entry number no transfer uses: a drain waiter never completes on a block.
constexpr short kDrainEntry = 1965;
// chosen: the largest record the receiver accepts where the geometry gives
// none: 127 full blocks.
constexpr std::size_t kLargestRecord = std::size_t(kBulkMaxBlocks) * kBulkRawBlockBytes;

} // namespace

// ---- the host's codec

bool HostBulkCodec::compress(ByteView raw, std::size_t room, SysexBytes& out) {
    if (!m_codec)
        return false;
    const long most = m_codec->MaxOutputSize(long(raw.size()));
    out.assign(std::size_t(std::max(most, long(room))) + 8, 0);
    long length = long(out.size());
    if (m_codec->Compress(raw.data(), long(raw.size()), out.data(), &length) != 0 || length < 0 ||
        std::size_t(length) > room)
        return false;
    out.resize(std::size_t(length));
    return true;
}

bool HostBulkCodec::decompress(ByteView packed, std::size_t room, SysexBytes& out) {
    if (!m_codec)
        return false;
    out.assign(room, 0);
    long length = long(room);
    if (m_codec->Decompress(packed.data(), long(packed.size()), out.data(), &length) != 0 || length < 0 ||
        std::size_t(length) > room)
        return false;
    out.resize(std::size_t(length));
    return true;
}
// ---- one entry out

long sendEntryBlocks(TTotalRecallTask& task, int entry, const TBulkTypeDesc& row, ByteView data) {
    if (data.empty())
        return 0;
    const int blocks = bulkBlockCount(data.size());
    if (blocks < 0)
        return kBulkTooManyBlocks;
    OrlanIMemAPI& api = task.api();
    const bool compression = codecActive(api);
    bool switchedOff = false;
    long result = 0;
    for (int attempt = 1; attempt <= kSendTries; ++attempt) {
        if (task.aborted()) {
            result = kMAPI_Cancelled;
            break;
        }
        if (api.MAPI_isLoadLocked()) {
            result = kSyncLoadLocked;
            break;
        }
        if (attempt > 1) {
            if (attempt == 2 && compression) {
                setAndSend(api, kCodecModule, kCodecActive, 0, 0);
                switchedOff = true;
            }
            NS_Utilities::milisecondDelay(api.timing().bulkRetryPauseMs);
        }
        BulkCodec* codec = task.activeCodec();
        for (int index = 0; index < blocks; ++index) {
            const std::size_t from = std::size_t(index) * kBulkRawBlockBytes;
            const ByteView raw = data.subspan(from, std::min(kBulkRawBlockBytes, data.size() - from));
            const SysexBytes message =
                buildBulkBlock(task.device(), row.letter, entry, blocks, index, bulkBlockPayload(raw, codec));
            QString text = entryText(QStringLiteral("Sending"), row.displayName, entry, index + 1, blocks);
            if (attempt > 1)
                text += QStringLiteral(" [retry #%1]").arg(attempt - 1);
            if (index == 0)
                task.step(1, &text);
            else
                task.setText(text);
            if (message.empty()) {
                result = kMAPI_Failed;
                break;
            }
            auto* handler = new TBulkResponseHandler(api, row.consoleName, short(entry), quint8(index),
                                                     quint8(blocks - 1));
            result = handler->wait(message.data(), int(message.size()), api.timing().bulkBlockReplyMs);
            if (result != 0)
                break;
        }
        if (result == 0 || result == kSyncDialogCancelled || result == kMAPI_NoReply ||
            result == kMAPI_Cancelled || result == kSyncLoadLocked || task.aborted())
            break;
    }
    if (switchedOff) {
        setAndSend(api, kCodecModule, kCodecActive, 0, 1);
    }
    return result;
}

// ---- one entry in

TBulkRcvResponseHandler::TBulkRcvResponseHandler(const QString& templateText, TTotalRecallTask* task,
                                                 IMemAPI& api, short entry, quint8 letter, short owner,
                                                 std::size_t maxBytes, bool* refused)
    : TResponseHandler_zel7a(api), m_template(templateText), m_task(task), m_entry(entry), m_letter(letter),
      m_owner(owner), m_assembler(char(letter), entry, maxBytes, task ? task->activeCodec() : nullptr),
      m_refused(refused) {}

void TBulkRcvResponseHandler::match(const unsigned char* message, int length) {
    if (!message || length <= 0) {
        msgReceived(kBulkTooShort);
        return;
    }
    const auto outcome = m_assembler.take(ByteView(message, std::size_t(length)));
    using O = BulkEntryAssembler::Outcome;
    if (outcome == O::Ignored)
        return;
    if (outcome == O::Failed) {
        msgReceived(m_assembler.code());
        return;
    }
    if (m_task) {
        QString text = m_template;
        text.replace(QStringLiteral("%3"), QString::number(m_entry));
        text.replace(QStringLiteral("%4"), QString::number(m_assembler.blocksReceived()));
        text.replace(QStringLiteral("%5"), QString::number(m_assembler.blocks()));
        if (outcome == O::Complete)
            m_task->step(1, &text);
        else
            m_task->setText(text);
    }
    if (outcome != O::Complete)
        return;
    if (m_assembler.code() != 0) {
        msgReceived(m_assembler.code());
        return;
    }
    const SysexBytes& data = m_assembler.data();
    const long written =
        m_api->MAPI_writeLibraryEntry(m_owner, quint16(m_entry), 0, data.data(), int(data.size()), true);
    if (written != 0 && m_refused)
        *m_refused = true;
    msgReceived(written);
}

long receiveEntry(TTotalRecallTask& task, int entry, const TBulkTypeDesc& row) {
    OrlanIMemAPI& api = task.api();
    const bool compression = codecActive(api);
    bool switchedOff = false;
    const SysexBytes request = buildBulkRequest(task.device(), row.letter, entry);
    IMemAPI::TLibraryGeometry geometry;
    std::size_t maxBytes = kLargestRecord;
    if (api.MAPI_libraryInfo(row.owner, entry, nullptr, &geometry, 0, qint8(row.blockCode)) == 0 &&
        geometry.recordSize > 0)
        maxBytes = std::size_t(geometry.recordSize);
    long result = kMAPI_NoReply;
    const QString text = task.text();
    for (int attempt = 1; attempt <= kReceiveTries; ++attempt) {
        if (task.aborted()) {
            result = kMAPI_Cancelled;
            break;
        }
        if (attempt > 1) {
            task.setText(text + QStringLiteral(" [retry #%1]").arg(attempt - 1));
            if (attempt == 2 && compression) {
                setAndSend(api, kCodecModule, kCodecActive, 0, 0);
                switchedOff = true;
            }
        }
        bool refused = false;
        auto* handler = new TBulkRcvResponseHandler(task.text(), &task, api, short(entry), quint8(row.letter),
                                                    row.owner, maxBytes, &refused);
        result = handler->wait(request.data(), int(request.size()), api.timing().bulkReceiveMs);
        if (result == 0 || result == kSyncDialogCancelled || result == kMAPI_Cancelled ||
            result == kMAPI_NoReply)
            break;
        // The record came whole and the memory refused it: asked again, the console sends the
        // same bytes. The refusal is the entry's result, as a transfer's failure would be after
        // its last try.
        if (refused) {
            const bool current = entry >= row.base && entry < row.base + row.count;
            task.noteRefusedRecord(result, QStringLiteral("%1%2 %3")
                                               .arg(current ? QStringLiteral("Current ") : QString(),
                                                    QString::fromLatin1(row.displayName))
                                               .arg(entry));
            break;
        }
        if (task.aborted())
            break;
        // Let the rest of the failed transfer go by before asking again; a cancel ends it at once.
        for (int i = 0; i < kDrainRounds && !task.aborted(); ++i) {
            auto* drain = new TBulkRcvResponseHandler(QString(), nullptr, api, kDrainEntry,
                                                      quint8(row.letter), row.owner, 0);
            if (drain->wait(nullptr, 0, api.timing().bulkDrainMs) == kMAPI_NoReply)
                break;
        }
    }
    if (switchedOff) {
        setAndSend(api, kCodecModule, kCodecActive, 0, 1);
    }
    return result;
}

long receiveCurrentSettings(TTotalRecallTask& task, int owner) {
    const TBulkTypeDesc* row = bulkTypeByType(owner);
    if (!row)
        return kMAPI_Failed;
    task.setText(receiveTemplate(QStringLiteral("Receiving Current"), row->displayName));
    return receiveEntry(task, row->base, *row);
}
