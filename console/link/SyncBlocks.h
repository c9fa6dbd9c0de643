// The transfer of one entry between the editor and the console during a synchronisation: block by
// block, every block acknowledged, compressed with the host's codec while the console has it on.
#pragma once

#include "console/link/BulkBlocks.h"
#include "console/link/BulkTypeTable.h"
#include "memapi/TResponseHandler_zel7a.h"

#include <QString>

class IHostCodec;
class IMemAPI;
class TTotalRecallTask;

// The host's block codec as the bulk layer uses it.
class HostBulkCodec : public BulkCodec {
public:
    explicit HostBulkCodec(IHostCodec* codec) : m_codec(codec) {}
    bool compress(ByteView raw, std::size_t room, SysexBytes& out) override;
    bool decompress(ByteView packed, std::size_t room, SysexBytes& out) override;

private:
    IHostCodec* m_codec;
};

// One entry sent block by block, every block acknowledged; 0, or the
// failure. -6 when it needs more than 127 blocks, and nothing is sent.
long sendEntryBlocks(TTotalRecallTask& task, int entry, const TBulkTypeDesc& row, ByteView data);
// One entry asked for and received whole (up to 10 tries).
long receiveEntry(TTotalRecallTask& task, int entry, const TBulkTypeDesc& row);
// The current settings of one owner (its row's base item).
long receiveCurrentSettings(TTotalRecallTask& task, int owner);

// Collects the blocks of one entry on the delivery thread and writes the
// record when the last one came.
class TBulkRcvResponseHandler : public TResponseHandler_zel7a {
    Q_OBJECT
public:
    // refused, when given, is set when the memory refused the whole record, before the wait
    // completes with the refusal.
    TBulkRcvResponseHandler(const QString& templateText, TTotalRecallTask* task, IMemAPI& api, short entry,
                            quint8 letter, short owner, std::size_t maxBytes, bool* refused = nullptr);
    using TResponseHandler_zel7a::match;
    void match(const unsigned char* message, int length) override;

private:
    QString m_template;
    TTotalRecallTask* m_task;
    qint16 m_entry;
    quint8 m_letter;
    qint16 m_owner;
    BulkEntryAssembler m_assembler;
    bool* m_refused;
};
