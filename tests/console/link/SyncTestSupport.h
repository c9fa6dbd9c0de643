// Helpers of the synchronisation tests: what a memory API holds as records,
// a console peer seeded with them, host services with a block codec, and
// the times of a synchronisation against the peer.
#pragma once

#include "BulkTestCodec.h"
#include "PeerLinkSupport.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/link/BulkTypeTable.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/model/CCollectionBase.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "console/link/SyncTask.h"
#include "memapi/host/IClientServices.h"
#include "memapi/host/IMPClientProgressHandler.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMutexLocker>
#include <QStringList>
#include <map>
#include <vector>

namespace link_test {

inline TimingPolicy syncTiming() {
    TimingPolicy t = consoleStays(shortTiming());
    t.replyTimeoutMs = 1000;
    t.consoleInfoReplyMs = 300;
    t.bulkBlockReplyMs = 2000;
    t.bulkReceiveMs = 2000;
    t.bulkDrainMs = 50;
    t.meterRequestMs = 600000;
    t.selectiveReceptionMs = 150;
    t.threadStopMs = 5000;
    return t;
}

// The times of a console that goes away and comes back.
inline TimingPolicy awayTiming() {
    TimingPolicy t = syncTiming();
    // chosen: the console counts as gone well after its 20 ms alive messages stop.
    t.consoleAliveMs = 1000;
    return t;
}

// A peer link whose memory API has its workspace in a main window, as the host gives it (the
// warning at the console's return names it), and prompts that record what they are asked.
struct WorkspacePeerLink : PeerLink {
    QMainWindow window;
    QMdiArea* workspace = new QMdiArea;
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};

    explicit WorkspacePeerLink(const TimingPolicy& timing) : PeerLink(timing) {
        window.setCentralWidget(workspace);
        window.show();
        api->MAPI_setWorkspace(workspace);
    }
};

// (letter, entry) -> record: every user entry holding data (the plug-in
// card store's of every slot too) and every current-settings item a full
// synchronisation moves both ways, read through the memory API's raw entry
// access.
using Records = std::map<console_peer::RecordKey, SysexBytes>;

inline Records recordsOf(IMemAPI& api) {
    Records out;
    auto* orlan = dynamic_cast<OrlanIMemAPI*>(&api);
    for (const TBulkTypeDesc& row : gBulkTypeTable) {
        if (row.blockCode == kBulkTableEndCode)
            break;
        if (row.owner == kPluginStoreOwner) {
            // A slot's entries go with the scenes that hold data; its current item only uploads.
            IMemAPI::TLibraryGeometry g;
            if (!orlan || api.MAPI_libraryInfo(row.owner, 0, nullptr, &g, 0, qint8(row.blockCode)) != 0)
                continue;
            for (int e = g.firstEntry + g.fixedReadOnlyMax; e <= g.lastEntry; ++e) {
                SysexBytes record(CPlugin::kRecordBytes);
                if (orlan->isEntryValid(row.owner, e) &&
                    api.MAPI_readLibraryEntry(false, row.owner, quint16(e), 0, record.data(),
                                              int(record.size()), nullptr) == 0)
                    out[{row.letter, e}] = record;
            }
            continue;
        }
        IMemAPI::TLibraryGeometry g;
        if (api.MAPI_libraryInfo(row.owner, row.firstEntry, nullptr, &g, 0, qint8(row.blockCode)) != 0)
            continue;
        const auto read = [&](int entry) {
            SysexBytes record(std::size_t(std::max(g.recordSize, 0)));
            long size = 0;
            if (api.MAPI_readLibraryEntry(false, row.owner, quint16(entry), 0, record.data(),
                                          int(record.size()), &size) == 0) {
                record.resize(std::size_t(std::clamp<long>(size, 0, long(record.size()))));
                out[{row.letter, entry}] = record;
            }
        };
        // A full synchronisation moves the current settings of the rows marked for it.
        const int both = kBulkFlagEntriesSynced | kBulkFlagCurrentSynced;
        if ((row.flags & both) == both)
            for (int j = 0; j < row.count; ++j)
                read(row.base + j);
        if (row.owner < 0 || bulkTypeByType(row.owner) != &row)
            continue;
        const int start = g.firstEntry + g.fixedReadOnlyMax + (g.firstEntry == 0 ? 1 : 0);
        for (int e = start; e <= g.lastEntry; ++e)
            if (orlan && orlan->isEntryValid(row.owner, e))
                read(e);
    }
    return out;
}

inline void seedPeer(console_peer::ConsolePeer& peer, IMemAPI& from) {
    for (const auto& [key, record] : recordsOf(from))
        peer.setRecord(key.first, key.second, record);
}

// The editor's codec as the host hands it out: the tests' run-length codec.
class TestHostCodec : public IHostCodec {
public:
    static constexpr quint32 kIdentifier = 0x524C4531; // "RLE1"
    long QueryInterface(CFUUIDBytes, void**) override { return 0x80000004L; }
    long AddRef() override { return ++m_refs; }
    long Release() override { return --m_refs; }
    long MaxOutputSize(long length) override { return length * 3 + 3; }
    long Identifier(quint32* out) override {
        *out = kIdentifier;
        return 0;
    }
    long Compress(const quint8* source, long length, quint8* dst, long* inOut) override {
        return run(&BulkCodec::compress, source, length, dst, inOut);
    }
    long Decompress(const quint8* source, long length, quint8* dst, long* inOut) override {
        return run(&BulkCodec::decompress, source, length, dst, inOut);
    }

private:
    using Op = bool (BulkCodec::*)(ByteView, std::size_t, SysexBytes&);
    long run(Op op, const quint8* source, long length, quint8* dst, long* inOut) {
        SysexBytes out;
        if (!(m_codec.*op)(ByteView(source, std::size_t(length)), std::size_t(*inOut), out) ||
            long(out.size()) > *inOut)
            return 1;
        std::copy(out.begin(), out.end(), dst);
        *inOut = long(out.size());
        return 0;
    }
    bulk_test::RunLengthCodec m_codec;
    long m_refs = 1;
};

// A progress context that counts its references.
class CountedContext : public IUnknown {
public:
    long QueryInterface(CFUUIDBytes, void**) override { return 0x80000004L; }
    long AddRef() override { return ++refs; }
    long Release() override { return --refs; }
    long refs = 1;
};

// Host services that offer a progress context and the test codec.
class CodecServices : public RecordingServices {
public:
    TestHostCodec codec;
    CountedContext context;
    IUnknown* ProgressContext() override { return &context; }
    IHostCodec* GetCodec(const CFUUIDBytes*) override {
        codec.AddRef();
        return &codec;
    }
};

// The host's progress handler as a recorder.
class RecordingProgress : public IMPClientProgressHandler {
public:
    QStringList texts;
    QList<long> done;
    long total = 0;
    QList<long> finishedCodes;
    long progress(IUnknown*, long d, long t, const char16_t* text) override {
        texts << QString::fromUtf16(text);
        done << d;
        total = t;
        return 0;
    }
    long finished(long, long code) override {
        finishedCodes << code;
        return 0;
    }
};

} // namespace link_test
