// Shows and consoles that hold values beyond a limit chosen where none is stated (values the editor
// let through before it kept those limits): every path that brings records in takes them with the
// values at the limit, a download from such a console completes with nothing sent back, and a
// stream or file the memory refuses a record of changes nothing of the open show.

#include "SyncTestSupport.h"

#include "console/libraries/CLibraryBase.h"
#include "console/link/BulkTypeTable.h"
#include "console/link/KntExchangeFile.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryResult.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_peer;

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;
using Document = NS_Utilities::TDocuSaveLoad_zel7a;

constexpr short kInputFader = 39;
constexpr unsigned kFromConsole = kDirtyMaskAll & ~32u;
constexpr int kSceneEntry = 4;

// A value as the memory held it (written) and where a record brings it in (stored).
struct Beyond {
    const char* what;
    short module, parameter, channel;
    int written, stored;
};

// Current settings beyond the limits the editor keeps now.
const Beyond kCurrent[] = {
    {"input COMP THRESH +3276.7 dB", M::kInputComp, P::kInputComp::kCompThreshold, 3, 32767, 0},
    {"input COMP attack 200 ms", M::kInputComp, P::kInputComp::kCompAttack, 4, 200, 120},
    {"gate RANGE +127", M::kInputGate, P::kInputGate::kGateRange, 5, 127, 0},
    {"gate attack 200 ms", M::kInputGate, P::kInputGate::kGateAttack, 6, 200, 120},
    {"mix COMP attack 200 ms", M::kMixComp, P::kMixComp::kCompAttack, 2, 200, 120},
    {"input CSR -20 %", M::kInputLCR, P::kInputLCR::kLCRControl, 7, -20, 0},
};

// Stored entries beyond them: library, entry (above the presets), the variant and channel its
// settings were stored from, then the value of that channel.
struct BeyondInEntry {
    const char* what;
    int library, entryAbovePresets, variant, channel;
    short module, parameter, channelIndex;
    int written, stored;
};
const BeyondInEntry kEntries[] = {
    {"scene with a COMP attack of 200 ms", kLibraryScene, 0, 0, 0, M::kInputComp, P::kInputComp::kCompAttack,
     9, 200, 120},
    {"COMP entry with an attack of 200 ms", kLibraryComp, 3, 0, 3, M::kInputComp, P::kInputComp::kCompAttack,
     0, 200, 120},
    {"GATE entry with a RANGE of +127", kLibraryGate, 3, 0, 8, M::kInputGate, P::kInputGate::kGateRange, 0,
     127, 0},
};

struct BeyondLimits : ::testing::Test, PeerLink {
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    QTemporaryDir folder;

    BeyondLimits() : PeerLink(syncTiming()) {}

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(MessageKind::LibraryNameRequest, 12));
    }
    CLibraryBase* library(int kind) { return api->libraries()[kind]; }
    CMixerMemory& memory() { return *library(0)->memory(); }
    int value(short module, short parameter, short channel) {
        return api->MAPI_getValue(module, parameter, channel, true, nullptr);
    }
    int entryNumber(const BeyondInEntry& k) {
        return k.library == kLibraryScene ? kSceneEntry
                                          : library(k.library)->fixedReadOnlyMax() + k.entryAbovePresets;
    }
    int entryValue(const BeyondInEntry& k) {
        QMutexLocker lock(api->lockableMemoryMutex());
        int v = 0;
        EXPECT_EQ(library(k.library)->readEntryValue(quint16(entryNumber(k)), k.module, k.parameter,
                                                     k.channelIndex, &v),
                  0)
            << k.what;
        return v;
    }

    // The values put into the memory and its entries as they stand, past every check, as the
    // editor held them when it let them through; the show's own fader marks it.
    void holdValuesBeyondTheLimits() {
        api->MAPI_setValue(kInputFader, 0, 3, 512, kFromConsole, 0);
        QMutexLocker lock(api->lockableMemoryMutex());
        for (const Beyond& k : kCurrent) {
            ASSERT_GE(memory().element(k.module)->writeRawIfChanged(k.channel, k.parameter, k.written), -4);
            ASSERT_EQ(value(k.module, k.parameter, k.channel), k.written) << k.what;
        }
        for (const BeyondInEntry& k : kEntries) {
            CLibraryBase* lib = library(k.library);
            const auto entry = quint16(entryNumber(k));
            ASSERT_EQ(lib->storeEntry(quint16(k.variant), quint16(k.channel), entry, kFromConsole), 0)
                << k.what;
            ASSERT_EQ(lib->writeEntryValue(entry, k.module, k.parameter, k.channelIndex, k.written), 0)
                << k.what;
            ASSERT_EQ(entryValue(k), k.written) << k.what;
        }
    }
    // Every value is where the limit puts it, and the show's fader came in with them.
    void expectValuesAtTheLimits(const char* path) {
        for (const Beyond& k : kCurrent)
            EXPECT_EQ(value(k.module, k.parameter, k.channel), k.stored) << path << ": " << k.what;
        for (const BeyondInEntry& k : kEntries)
            EXPECT_EQ(entryValue(k), k.stored) << path << ": " << k.what;
        EXPECT_EQ(value(kInputFader, 0, 3), 512) << path;
    }
    QByteArray saveStream() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
        QDataStream stream(&buffer);
        EXPECT_EQ(api->MAPI_saveViaStream(stream), 0);
        return bytes;
    }
    long loadStream(const QByteArray& bytes) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        return api->MAPI_loadViaStream(stream);
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

// An editor file, a console file and the stream slot, each holding the values: the show opens
// whole with them at the limits, in place of the open show.
TEST_F(BeyondLimits, AShowHoldingValuesBeyondAChosenLimitOpensWithThemAtTheLimit) {
    holdValuesBeyondTheLimits();
    OrlanIMemAPIQObject* document = api->companion();
    ASSERT_EQ(document->DSL_saveFile(nullptr, path(QStringLiteral("old.QNE")), 0), 0);
    ASSERT_EQ(document->DSL_saveFile(nullptr, path(QStringLiteral("old.ORV")), 1), 0);
    const QByteArray stream = saveStream();

    for (const int kind : {0, 1}) {
        const QString file = path(kind == 0 ? QStringLiteral("old.QNE") : QStringLiteral("old.ORV"));
        SCOPED_TRACE(file.toStdString());
        document->DSL_closeDocument();
        api->MAPI_setValue(kInputFader, 0, 3, 111, kFromConsole, 0);
        prompts.asked.clear();
        prompts.answer = QMessageBox::Discard;
        EXPECT_FALSE(Document::DSL_failed(document->DSL_loadFile(nullptr, file, kind)));
        EXPECT_EQ(document->DSL_documentPath(), file);
        EXPECT_FALSE(document->DSL_documentDirty());
        expectValuesAtTheLimits(kind == 0 ? "editor file" : "console file");
    }
    document->DSL_closeDocument();
    api->MAPI_setValue(kInputFader, 0, 3, 111, kFromConsole, 0);
    EXPECT_EQ(loadStream(stream), 0);
    expectValuesAtTheLimits("stream slot");
}

// A desk holding the values: a full download completes, asks for each entry once, takes the values
// at the limits and sends none of them back.
TEST_F(BeyondLimits, ADownloadOfValuesBeyondAChosenLimitCompletesWithThemAtTheLimit) {
    holdValuesBeyondTheLimits();
    seedPeer(peer, *api);
    api->rebuildMemory(true);
    ASSERT_NE(value(kInputFader, 0, 3), 512);
    peer.clearLog();
    RecordingProgress progress;
    ASSERT_EQ(api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr), 0)
        << progress.texts.join('\n').right(300).toStdString();
    expectValuesAtTheLimits("download");
    EXPECT_FALSE(progress.texts.join('\n').contains(QLatin1String("retry")));
    const auto requests = peer.bulkRequests();
    // Once by the bulk pass and once by the step of the current settings.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), RecordKey{'M', 512}), 2);
    processUntil([] { return false; }, 200);
    for (const ParamWrite& w : peer.changesFromEditor())
        for (const Beyond& k : kCurrent)
            EXPECT_FALSE(w.module == k.module && w.parameter == k.parameter)
                << k.what << " sent back on channel " << w.channel;
}

// A record the memory refuses for what no chosen limit decides (a fader beyond its stated top) is
// no failed transfer: the console would send the same bytes again. The entry is asked for once
// by each step that asks for it, and its refusal is the download's result.
TEST_F(BeyondLimits, ARefusedRecordIsNotAskedForAgain) {
    api->MAPI_setValue(kInputFader, 0, 3, 512, kFromConsole, 0);
    {
        QMutexLocker lock(api->lockableMemoryMutex());
        ASSERT_EQ(memory().element(kInputFader)->writeRawIfChanged(4, 0, 2000), 0);
    }
    seedPeer(peer, *api);
    api->rebuildMemory(true);
    peer.clearLog();
    RecordingProgress progress;
    const long result = api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr);
    EXPECT_EQ(result, kErrOutOfRange);
    // Once by the bulk pass and once by the step of the current settings.
    const auto requests = peer.bulkRequests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), RecordKey{'M', 512}), 2);
    EXPECT_FALSE(progress.texts.join('\n').contains(QLatin1String("retry")));
    EXPECT_NE(value(kInputFader, 0, 3), 512);
}

// A download that ends on a record the memory refuses says which: the end text names the library
// and the entry as the progress named them, after the code.
TEST_F(BeyondLimits, ADownloadEndingOnARefusedRecordNamesIt) {
    const int compEntry = library(kLibraryComp)->fixedReadOnlyMax() + 3;
    const struct {
        const char* what;
        std::function<void()> hold;
        QString named;
    } cases[] = {
        {"a fader beyond its stated top in the current scene",
         [&] {
             QMutexLocker lock(api->lockableMemoryMutex());
             ASSERT_EQ(memory().element(kInputFader)->writeRawIfChanged(4, 0, 2000), 0);
         },
         QStringLiteral("Current Scene 512")},
        {"a COMP entry with THRESH at -60 dB, below the stated -54 dB",
         [&] {
             QMutexLocker lock(api->lockableMemoryMutex());
             CLibraryBase* comp = library(kLibraryComp);
             ASSERT_EQ(comp->storeEntry(0, 3, quint16(compEntry), kFromConsole), 0);
             ASSERT_EQ(comp->writeEntryValue(quint16(compEntry), M::kInputComp, P::kInputComp::kCompThreshold,
                                             0, -600),
                       0);
         },
         QStringLiteral("COMP Library %1").arg(compEntry)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        api->rebuildMemory(true);
        k.hold();
        peer.clearRecords();
        seedPeer(peer, *api);
        api->rebuildMemory(true);
        RecordingProgress progress;
        EXPECT_EQ(api->MAPI_runSync(nullptr, false, 0, &progress, nullptr, nullptr), kErrOutOfRange);
        ASSERT_FALSE(progress.texts.isEmpty());
        QString reason;
        api->MAPI_translateErrorCode(kErrOutOfRange, &reason);
        const QString end = progress.texts.last();
        EXPECT_TRUE(end.startsWith(QStringLiteral("Failure [%1] [%2 refused] [").arg(reason, k.named)))
            << end.toStdString();
    }
}

// Streams and files that do not read whole, each as the open show meets it: the load is refused
// with a negative code and the open show keeps every byte, its path and its modified state.
TEST_F(BeyondLimits, ADamagedStreamOrFileLeavesTheOpenShowAsItWas) {
    // The file's show: its fader and a gate library entry the open show does not hold.
    api->MAPI_setValue(kInputFader, 0, 3, 500, kFromConsole, 0);
    const int gateEntry = library(kLibraryGate)->fixedReadOnlyMax() + 3;
    {
        QMutexLocker lock(api->lockableMemoryMutex());
        ASSERT_EQ(library(kLibraryGate)->storeEntry(0, 5, quint16(gateEntry), kFromConsole), 0);
    }
    const QByteArray whole = saveStream();
    QByteArray console;
    {
        QDataStream out(&console, QIODevice::WriteOnly);
        ASSERT_EQ(api->companion()->DSL_writeDocument(out, 1), 0);
    }

    // One record's checksum wrong, in the console memory the editor stream carries and in the
    // console file: the first user entry of the gate library.
    const auto withABadChecksum = [&](QByteArray bytes) {
        const QByteArray memoryOf = console;
        const qsizetype at = bytes.indexOf(memoryOf);
        EXPECT_GE(at, 0);
        CKntDataDecoder_zel7a decoder;
        EXPECT_TRUE(decoder.Start(memoryOf.constData(), static_cast<unsigned long>(memoryOf.size()), 0));
        unsigned short kind = 0;
        short id = 0;
        unsigned long length = 0;
        while (const char* data = decoder.GetData(&kind, &id, &length)) {
            if (id == gateEntry && length > 4 && kind == bulkTypeByType(kLibraryGate)->blockCode) {
                bytes[at + (data - memoryOf.constData()) + qsizetype(length) - 1] ^= 0x01;
                return bytes;
            }
        }
        ADD_FAILURE() << "no gate entry in the stream";
        return bytes;
    };
    const auto flippedInTheMiddle = [](QByteArray bytes) {
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    };

    // The open show.
    api->rebuildMemory(true);
    api->MAPI_setValue(kInputFader, 0, 3, 700, kFromConsole, 0);
    OrlanIMemAPIQObject* document = api->companion();
    const QString openPath = path(QStringLiteral("open.QNE"));
    ASSERT_EQ(document->DSL_saveFile(nullptr, openPath, 0), 0);
    api->MAPI_setValue(kInputFader, 0, 3, 701, kFromConsole, 0);
    document->DSL_setDocumentDirty(true);
    QByteArray before;
    {
        QDataStream out(&before, QIODevice::WriteOnly);
        ASSERT_EQ(document->DSL_writeDocument(out, 1), 0);
    }
    const auto expectTheOpenShow = [&](const char* what) {
        QByteArray now;
        QDataStream out(&now, QIODevice::WriteOnly);
        ASSERT_EQ(document->DSL_writeDocument(out, 1), 0);
        EXPECT_TRUE(now == before) << what;
        EXPECT_EQ(value(kInputFader, 0, 3), 701) << what;
        EXPECT_FALSE(library(kLibraryGate)->validBit(quint16(gateEntry))) << what;
        EXPECT_EQ(document->DSL_documentPath(), openPath) << what;
        EXPECT_TRUE(document->DSL_documentDirty()) << what;
    };

    const struct {
        const char* what;
        QByteArray stream;
    } streams[] = {
        {"cut in half", whole.left(whole.size() / 2)},
        {"64 bytes flipped in the middle", flippedInTheMiddle(whole)},
        {"one record's checksum wrong", withABadChecksum(whole)},
    };
    for (const auto& k : streams) {
        EXPECT_LT(loadStream(k.stream), 0) << k.what;
        expectTheOpenShow(k.what);
    }

    const struct {
        const char* what;
        const char* name;
        int kind;
        QByteArray bytes;
    } files[] = {
        {"editor file cut in half", "cut.QNE", 0, whole.left(whole.size() / 2)},
        {"editor file flipped in the middle", "flipped.QNE", 0, flippedInTheMiddle(whole)},
        {"editor file with a bad record", "bad.QNE", 0, withABadChecksum(whole)},
        {"console file flipped in the middle", "flipped.ORV", 1, flippedInTheMiddle(console)},
        {"console file with a bad record", "bad.ORV", 1, withABadChecksum(console)},
    };
    for (const auto& k : files) {
        QFile out(path(QString::fromLatin1(k.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(k.bytes), k.bytes.size());
        out.close();
        prompts.asked.clear();
        prompts.answer = QMessageBox::Ok;
        EXPECT_TRUE(Document::DSL_failed(document->DSL_loadFile(nullptr, out.fileName(), k.kind))) << k.what;
        EXPECT_FALSE(prompts.asked.isEmpty()) << k.what << ": the failure is reported";
        expectTheOpenShow(k.what);
    }
}

// The console counts record versions of its own (the version words of the library header module)
// and may send any the range allows: each is taken, and what the editor saves after it still
// opens, in a new show and over the one it came from, the header naming the layout each record
// was written in.
TEST_F(BeyondLimits, RecordVersionsFromTheConsoleLeaveSavesReadable) {
    constexpr short kVersionModule = M::kBackupLibraryVersion;
    CElement* versions = memory().element(kVersionModule);
    ASSERT_NE(versions, nullptr);
    const int channels = versions->channelCount();
    std::vector<int> current(std::size_t(channels), 0);
    for (int c = 0; c < channels; ++c)
        current[std::size_t(c)] = value(kVersionModule, 0, short(c));
    // The setup record's version (channel 12) is the one a console was seen to send.
    ASSERT_EQ(current[12], 2);

    OrlanIMemAPIQObject* document = api->companion();
    for (const int below : {1, 2}) {
        SCOPED_TRACE(below);
        api->MAPI_setValue(kInputFader, 0, 3, 600 + below, kFromConsole, 0);
        for (int c = 0; c < channels; ++c) {
            const int v = std::max(0, current[std::size_t(c)] - below);
            ASSERT_TRUE(peer.sendParamChange(kVersionModule, 0, c, v));
            ASSERT_TRUE(processUntil([&] { return value(kVersionModule, 0, short(c)) == v; }, 5000)) << c;
        }
        ASSERT_EQ(document->DSL_saveFile(nullptr, path(QStringLiteral("show.QNE")), 0), 0);
        ASSERT_EQ(document->DSL_saveFile(nullptr, path(QStringLiteral("show.ORV")), 1), 0);
        const QByteArray stream = saveStream();
        for (const int kind : {0, 1}) {
            const QString file = path(kind == 0 ? QStringLiteral("show.QNE") : QStringLiteral("show.ORV"));
            SCOPED_TRACE(file.toStdString());
            prompts.answer = QMessageBox::Discard;
            // Over the show it was saved from, then in a new one.
            EXPECT_FALSE(Document::DSL_failed(document->DSL_loadFile(nullptr, file, kind)));
            document->DSL_closeDocument();
            EXPECT_FALSE(Document::DSL_failed(document->DSL_loadFile(nullptr, file, kind)));
            EXPECT_EQ(value(kInputFader, 0, 3), 600 + below);
        }
        document->DSL_closeDocument();
        EXPECT_EQ(loadStream(stream), 0);
        EXPECT_EQ(value(kInputFader, 0, 3), 600 + below);
    }
}

// Host preferences that cannot save their part, answering as the host interfaces do: the code
// given unsigned.
class FailingPrefs : public IPrefsQuery {
public:
    QVariant value(int) override { return QVariant(); }
    long setValue(int, const QVariant&) override { return 0; }
    long save(QDataStream*, int) override { return 0x80000008L; }
    long load(QDataStream*, int) override { return 0; }
};

// The stream slot's save answers a failure as the 32-bit code read as a negative number, as its
// load does.
TEST_F(BeyondLimits, AFailedStreamSaveIsNegative) {
    FailingPrefs prefs;
    api->MAPI_associate(api->MAPI_ioProxy(0), &prefs, 0, api->MAPI_cs());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QDataStream stream(&buffer);
    EXPECT_EQ(api->MAPI_saveViaStream(stream), Document::DSL_failedCode);
    api->MAPI_associate(api->MAPI_ioProxy(0), nullptr, 0, api->MAPI_cs());
}

} // namespace
