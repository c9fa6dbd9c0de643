// Editor and console files: written from one memory API and read into a fresh one, as the host's
// File menu and the stream slots do; malformed files change nothing.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/link/KntExchangeFile.h"
#include "console/link/OrlanDocument.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/model/CCollectionBase.h"
#include "console/model/DescriptorTables.h"
#include "console/model/MemoryResult.h"
#include "console/model/ModuleNumbers.h"
#include "console/model/RecordFormat.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/console/link/CraftedExchange.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

using namespace NSLibraryAccessTest;
using namespace NSLibModule;

namespace {

constexpr long kDocumentFailed = NS_Utilities::TDocuSaveLoad_zel7a::DSL_failedCode;
constexpr short kKeySelect = NSMapModule::kBackupKeySelect;
constexpr short kSelectedChannel = NSMapParam::kBackupKeySelect::kKeySelectSelCh;
constexpr short kGeqSelection = NSMapParam::kBackupKeySelect::kKeySelectGEQ;
constexpr short kLastScene = NSMapParam::kBackupLibrary::kLibLast;
constexpr short kRemoteFunc = NSMapModule::kSetupRemoteFunc;
constexpr short kLocateTime = NSMapModule::kSetupLocTime422;
constexpr short kLocateHour = NSMapParam::kSetupLocTime422::kMachineLocTimeHour;
constexpr short kLocateFrame = NSMapParam::kSetupLocTime422::kMachineLocTimeFrame;
// Negative library numbers name the collections' current memories, counted down from -1, each read
// as its entry 0. The editor file test walks -1 to -7 in this way.
constexpr int kSetupMemory = -1; // collection 0

// Counts the error boxes the document base shows; answers every dialog with nothing.
class CountedErrors : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        // Other icons are answered but not kept, so errors.size() counts reported failures alone.
        if (icon == QMessageBox::Critical)
            errors << text;
        return QMessageBox::Ok;
    }
    // An empty name is what a cancelled file dialog returns, so a save that asked for a path would
    // get none. The tests therefore supply the path beforehand.
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    QStringList errors;
};

class Documents : public MemAPIFixture {
protected:
    void TearDown() override {
        // Released first, so the second memory API is gone before the base fixture takes down its
        // own.
        other.reset();
        MemAPIFixture::TearDown();
    }
    // A second memory API made as the host makes it.
    OrlanIMemAPI& fresh() {
        // One second API is held at a time: the new one is built, then the assignment releases the
        // earlier one. A reference from a previous call must not be used afterwards.
        other = link_test::makeMemAPI(link_test::idleWorkerTiming());
        return *other;
    }
    // Collects what the companion writes in a byte array. Kind 0 is an editor file, 1 a console
    // file and 2 the stream form. The bytes come back even when the write fails, so a caller that
    // cares passes result and checks it for 0.
    static QByteArray write(OrlanIMemAPI& from, int kind, long* result = nullptr) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        const long r = from.companion()->DSL_writeDocument(stream, kind);
        if (result)
            *result = r;
        return bytes;
    }
    // The document's read (or, with loadTest, its load test) on a stream over a copy of bytes.
    static long read(OrlanIMemAPI& into, const QByteArray& bytes, int kind, bool loadTest = false) {
        // QBuffer needs a writable array, and bytes is const. Since a new stream starts at the
        // first byte on every call, a load test uses up nothing of a read that follows it.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        return loadTest ? into.companion()->DSL_loadTest(stream, kind)
                        : into.companion()->DSL_readDocument(stream, kind);
    }
    static long test(OrlanIMemAPI& into, const QByteArray& bytes, int kind) {
        return read(into, bytes, kind, true);
    }
    // Reads an entry in two calls: the first has no buffer and asks for the size, the second fills
    // an array of that size. If the second does not return kMAPI_OK the result is empty.
    static QByteArray entry(OrlanIMemAPI& api, int library, int number) {
        long size = 0;
        api.MAPI_readLibraryEntry(false, library, quint16(number), 0, nullptr, 0, &size);
        QByteArray r(qsizetype(size), 0);
        if (api.MAPI_readLibraryEntry(false, library, quint16(number), 0, r.data(), int(size), nullptr) !=
            kMAPI_OK)
            return QByteArray();
        return r;
    }
    // A record of the full plugin size filled with one character, so that a record landing in the
    // wrong slot shows up. Byte 0 is set to 1 whatever the fill.
    static QByteArray pluginRecord(char fill) {
        QByteArray r(qsizetype(CPlugin::kRecordBytes), fill);
        r[0] = 1;
        return r;
    }
    // Memory with something of every kind a file carries.
    void fill() {
        // Entry numbers for the patch and the scene are taken above the fixed read-only maximum,
        // where entries can be stored. Tests that look for them again must use the same offsets, +
        // 4 and + 2.
        ASSERT_EQ(store(kLibraryGate, 60, "door"), kErrNone);
        ASSERT_EQ(store(kLibraryInputPatch, lib(kLibraryInputPatch).fixedReadOnlyMax() + 4, "patch"),
                  kErrNone);
        ASSERT_EQ(store(kLibraryScene, lib(kLibraryScene).fixedReadOnlyMax() + 2, "show"), kErrNone);
        // 5 and 3 serve as marks: a fresh memory API must not hold 5 as its selected channel,
        // which the test of refused files relies on.
        ASSERT_EQ(api->MAPI_setValue(kKeySelect, kSelectedChannel, 0, 5, kClientAll, 0), kMAPI_OK);
        ASSERT_EQ(api->MAPI_setValue(kKeySelect, kGeqSelection, 0, 3, kClientAll, 0), kMAPI_OK);
    }

    link_test::MemAPIPtr other;
};

TEST_F(Documents, AnEditorFileStartsWithItsFormatTextAndGivesEverythingBack) {
    fill();
    long result = -1;
    const QByteArray file = write(*api, 0, &result);
    ASSERT_EQ(result, 0);
    // Two big-endian 32-bit numbers. The second is the length of the text that follows: 30
    // characters of two bytes are 60 bytes, 0x3C.
    const QByteArray head = QByteArray::fromHex("000000030000003C");
    EXPECT_EQ(file.left(8), head);
    QByteArray text;
    // The text is stored as UTF-16 with the high byte first, so 'V' becomes 00 56.
    for (QChar c : QStringLiteral("Version;3.00;Name;ZEL7A Editor"))
        text.append(char(c.unicode() >> 8)).append(char(c.unicode()));
    EXPECT_EQ(file.mid(8, 60), text);

    OrlanIMemAPI& b = fresh();
    // The load test runs on the same API first and must leave it able to take the real read.
    ASSERT_EQ(test(b, file, 0), 0);
    ASSERT_EQ(read(b, file, 0), 0);
    const int patch = lib(kLibraryInputPatch).fixedReadOnlyMax() + 4;
    const int scene = lib(kLibraryScene).fixedReadOnlyMax() + 2;
    EXPECT_EQ(entry(b, kLibraryGate, 60), entry(*api, kLibraryGate, 60));
    EXPECT_EQ(entry(b, kLibraryInputPatch, patch), entry(*api, kLibraryInputPatch, patch));
    EXPECT_EQ(entry(b, kLibraryScene, scene), entry(*api, kLibraryScene, scene));
    EXPECT_EQ(b.MAPI_getValue(kKeySelect, kSelectedChannel, 0, true, nullptr), 5);
    EXPECT_EQ(b.MAPI_getValue(kKeySelect, kGeqSelection, 0, true, nullptr), 3);
    // Every collection's current items, and everything else the file carries.
    for (int collection = -1; collection >= -7; collection--)
        EXPECT_EQ(entry(b, collection, 0), entry(*api, collection, 0)) << collection;
    // Comparing whole console files also covers content that entry() was not asked for. Wrapped in
    // EXPECT_TRUE, a mismatch does not print both files byte by byte.
    EXPECT_TRUE(write(b, 1) == write(*api, 1));
    // Written as a file, it reads as a stream too (only the preference flag differs).
    OrlanIMemAPI& c = fresh();
    // fresh() has just released the API behind b, so from here on only c may be used.
    EXPECT_EQ(read(c, file, 2), 0);
    EXPECT_EQ(entry(c, kLibraryGate, 60), entry(*api, kLibraryGate, 60));
}

TEST_F(Documents, TheSelectedEffectRackTravelsInAnEditorFile) {
    // The call both selects rack 3 and finds out whether selection is served at all; if it is not,
    // there is nothing to carry and the test is skipped.
    if (api->MAPI_selectEffectRack(3, false) == kMAPI_NotImplemented)
        GTEST_SKIP() << "effect rack selection is not served by this memory API";
    const QByteArray file = write(*api, 0);
    OrlanIMemAPI& b = fresh();
    ASSERT_EQ(read(b, file, 0), 0);
    EXPECT_EQ(b.MAPI_selectedEffectRack(nullptr), 3);
}

TEST_F(Documents, TheStreamSlotsCarryTheDocumentAndKeepTheCallersStreamVersion) {
    fill();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        // The caller's own choice of version. The document may use another while it works, but
        // must put this one back, or the caller's later data would be coded differently.
        stream.setVersion(QDataStream::Qt_6_0);
        ASSERT_EQ(api->MAPI_saveViaStream(stream), 0);
        EXPECT_EQ(stream.version(), QDataStream::Qt_6_0);
        // Written straight after the document. Reading it back below proves that the load stops
        // exactly where the document ends, neither short of it nor beyond.
        stream << QStringLiteral("after");
    }
    OrlanIMemAPI& b = fresh();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_6_0);
    ASSERT_EQ(b.MAPI_loadViaStream(stream), 0);
    EXPECT_EQ(stream.version(), QDataStream::Qt_6_0);
    QString after;
    stream >> after;
    EXPECT_EQ(after, QStringLiteral("after"));
    EXPECT_EQ(entry(b, kLibraryGate, 60), entry(*api, kLibraryGate, 60));
}

TEST_F(Documents, ABadEditorFileIsRefusedAndChangesNothing) {
    fill();
    const QByteArray file = write(*api, 0);
    OrlanIMemAPI& b = fresh();
    // Taken before the first attempt, so that one comparison at the end covers all the refused
    // reads on b.
    const QByteArray gateBefore = entry(b, kLibraryGate, 60);

    // Another title in the fourth field.
    QByteArray other = file;
    const QByteArray title =
        QByteArray::fromHex("005A0045004C0037004100200045006400690074006F0072"); // "ZEL7A Editor"
    const qsizetype at = other.indexOf(title);
    ASSERT_GT(at, 0);
    // The title starts with 00 5A, so at + 1 is the low byte of its 'Z'. The text turns into
    // "XEL7A Editor" with its length unchanged, and nothing but the name can cause the refusal.
    other[at + 1] = 'X';
    EXPECT_EQ(test(b, other, 0), kErrDifferentKind);
    EXPECT_EQ(read(b, other, 0), kErrDifferentKind);

    // A console memory length beyond the rest of the file, and a cut inside the console memory.
    QByteArray longer = file;
    // Offset 68 follows the 8-byte head and the 60 bytes of text. It is the top byte of the
    // length, which now claims more than two billion bytes.
    longer[68] = char(0x7F);
    EXPECT_EQ(test(b, longer, 0), kDocumentFailed);
    EXPECT_EQ(read(b, longer, 0), kDocumentFailed);
    // 4 ends inside the head, 70 two bytes after the length begins, and 200 and the half further
    // on. Just the sign of the result is checked, as the code may differ with the place of the
    // cut.
    for (qsizetype cut : {qsizetype(4), qsizetype(70), qsizetype(200), file.size() / 2}) {
        EXPECT_LT(test(b, file.left(cut), 0), 0) << cut;
        EXPECT_LT(read(b, file.left(cut), 0), 0) << cut;
    }
    EXPECT_EQ(entry(b, kLibraryGate, 60), gateBefore);
    EXPECT_NE(b.MAPI_getValue(kKeySelect, kSelectedChannel, 0, true, nullptr), 5);
}

TEST_F(Documents, AConsoleFileKeepsTheSceneReadOnlyMaximumAcrossALoad) {
    fill();
    // Raised above the fixed maximum, so that the stored scene now lies inside the read-only range
    // when the file is loaded.
    api->setLibraryReadOnlyMax(kLibraryScene, 30, true);
    long result = -1;
    const QByteArray file = write(*api, 1, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(test(*api, file, 1), 0);
    // Entries below the raised maximum are read back too.
    const int scene = lib(kLibraryScene).fixedReadOnlyMax() + 2;
    // Guards the set-up: if the entry were above 30, the load would not touch the read-only range
    // and the test would show nothing.
    ASSERT_LE(scene, 30);
    const QByteArray stored = entry(*api, kLibraryScene, scene);
    // Empties the entry, so the bytes compared at the end can only have come from the file.
    ASSERT_EQ(api->MAPI_writeLibraryEntry(kLibraryScene, quint16(scene), 0, nullptr, 0, false), kErrNone);
    ASSERT_EQ(read(*api, file, 1), 0);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), 30);
    EXPECT_EQ(entry(*api, kLibraryScene, scene), stored);
}

TEST_F(Documents, EachPluginSlotsCurrentSceneComesBackIntoItsOwnSlot) {
    ASSERT_EQ(api->MAPI_setValue(NSMapModule::kBackupLibrary, kLastScene, 0, 7, kClientAll, 0), kMAPI_OK);
    const char fills[4] = {'a', 'b', 'c', 'd'};
    for (int slot = 0; slot < 4; slot++) {
        const QByteArray r = pluginRecord(fills[slot]);
        // Each slot has its own block of 512 numbers. With scene 7 current, the four records go to
        // 7, 519, 1031 and 1543.
        ASSERT_EQ(api->MAPI_writeLibraryEntry(1965, quint16(slot * 512 + 7), 0, r.constData(), int(r.size()),
                                              false),
                  kErrNone);
    }
    const QByteArray file = write(*api, 1);
    OrlanIMemAPI& b = fresh();
    // The receiving API gets the same current scene, so that slot * 512 + 7 names a slot's current
    // record on both sides.
    ASSERT_EQ(b.MAPI_setValue(NSMapModule::kBackupLibrary, kLastScene, 0, 7, kClientAll, 0), kMAPI_OK);
    ASSERT_EQ(read(b, file, 1), 0);
    for (int slot = 0; slot < 4; slot++)
        EXPECT_EQ(entry(b, 1965, slot * 512 + 7), pluginRecord(fills[slot])) << slot;
}

TEST_F(Documents, OnlyAConsoleMemoryStreamIsAConsoleFile) {
    // A library file: an exchange stream of another top kind.
    CKntDataEncoder_zel7a encoder;
    ASSERT_TRUE(encoder.Start(1, 50));
    encoder.SetData(50, 60, "record", 6);
    unsigned long length = 0;
    const char* bytes = encoder.End(&length);
    // Copied with its explicit length, because a binary stream may contain zero bytes that would
    // end a plain string early.
    const QByteArray library(bytes, qsizetype(length));
    EXPECT_EQ(test(*api, library, 1), kDocumentFailed);
    EXPECT_EQ(read(*api, library, 1), kDocumentFailed);
    EXPECT_EQ(test(*api, QByteArray("not a console file"), 1), kDocumentFailed);
    EXPECT_EQ(test(*api, QByteArray(), 1), kDocumentFailed);
    EXPECT_EQ(test(*api, QByteArray(), 3), kDocumentFailed);

    // A console file cut short is refused before anything loads.
    const QByteArray file = write(*api, 1);
    // A single lost byte at the end is enough for the load test to refuse the file.
    EXPECT_EQ(test(*api, file.left(file.size() - 1), 1), kDocumentFailed);
    // The identifying text stands 16 bytes into the file. Both sides must agree in length too, so
    // it is exactly 21 bytes long.
    EXPECT_TRUE(file.mid(16, 21) == QByteArray(NSOrlanDocument::consoleStreamText()));
}

// A document whose write fails half-way, saved over an existing file.
class FailingDocument : public NS_Utilities::TDocuSaveLoad_zel7a {
public:
    long DSL_writeDocument(QDataStream& stream, int) override {
        // These 18 bytes go out before the failure is returned. A save that wrote straight into
        // the target would already have destroyed the old file by then.
        stream.writeRawData("half of a new file", 18);
        return DSL_failedCode;
    }
    long DSL_readDocument(QDataStream&, int) override { return 0; }
};

TEST_F(Documents, AFailedSaveLeavesTheOldFileByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.QNE"));
    const QByteArray old = write(*api, 0);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    FailingDocument document;
    document.DSL_registerExtension(QStringLiteral(".QNE"), QStringLiteral("Editor File"));
    // With the path set beforehand, DSL_save has its target without a file dialog, which
    // CountedErrors would answer with an empty name.
    document.DSL_setDocumentPath(path);
    CountedErrors prompts;
    NS_Utilities::ScopedUserPrompts scoped(&prompts);
    EXPECT_LT(document.DSL_save(nullptr, 0), 0);
    EXPECT_EQ(prompts.errors.size(), 1) << "the failure is reported";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

// Documents over memory APIs made as the host makes them.
class HostMadeDocuments : public Documents {
protected:
    link_test::MemAPIPtr makeAPI() override { return makeHostMemAPI(); }
    // The counterpart of fresh() for the host's factory. It uses the same holder, so every call,
    // such as each pass of a loop below, ends the API of the previous one.
    OrlanIMemAPI& freshHostMade() {
        other = makeHostMemAPI();
        return *other;
    }
};

// With the remote function on, the locate time runs to 99 hours and 74 frames: a setup memory
// holding such values reads back from both kinds of file with everything else it holds.
TEST_F(HostMadeDocuments, SetupValuesOnlyARulesRangeAllowsReadBackFromAFile) {
    // Has to come before the locate time: it is what widens the range so that 50 hours and 70
    // frames are accepted.
    ASSERT_EQ(api->MAPI_setValue(kRemoteFunc, 0, 0, 1, kClientAll, 0), kMAPI_OK);
    ASSERT_EQ(api->MAPI_setValue(kLocateTime, kLocateHour, 2, 50, kClientAll, 0), kMAPI_OK);
    ASSERT_EQ(api->MAPI_setValue(kLocateTime, kLocateFrame, 2, 70, kClientAll, 0), kMAPI_OK);
    ASSERT_EQ(api->MAPI_getValue(kLocateTime, kLocateHour, 2, true, nullptr), 50);
    ASSERT_EQ(api->MAPI_setValue(kKeySelect, kSelectedChannel, 0, 5, kClientAll, 0), kMAPI_OK);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "editor file" : "console file");
        long result = -1;
        const QByteArray file = write(*api, kind, &result);
        ASSERT_EQ(result, 0);
        OrlanIMemAPI& b = freshHostMade();
        // The fresh API must start with another value, or finding 50 after the read would prove
        // nothing.
        ASSERT_NE(b.MAPI_getValue(kLocateTime, kLocateHour, 2, true, nullptr), 50);
        ASSERT_EQ(test(b, file, kind), 0);
        EXPECT_EQ(read(b, file, kind), 0);
        EXPECT_EQ(b.MAPI_getValue(kRemoteFunc, 0, 0, true, nullptr), 1);
        EXPECT_EQ(b.MAPI_getValue(kLocateTime, kLocateHour, 2, true, nullptr), 50);
        EXPECT_EQ(b.MAPI_getValue(kLocateTime, kLocateFrame, 2, true, nullptr), 70);
        EXPECT_EQ(entry(b, kSetupMemory, 0), entry(*api, kSetupMemory, 0));
    }
    // Beyond what any setting allows, the record is still refused, and changes nothing.
    QByteArray beyond = entry(*api, kSetupMemory, 0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(beyond.data());
    // 100 hours is one more than the widest range allows. It is put directly into the copied
    // bytes, as setting it through the API would meet the range check first.
    ASSERT_EQ(memory().collections()[0]->writeRecordValue(kLocateTime, kLocateHour, 2, 100, bytes), kErrNone);
    // The change has made the old checksum wrong. Sealing again leaves the range as the reason for
    // refusal, hence kErrOutOfRange below.
    NSRecord::sealRecord(bytes, std::uint32_t(beyond.size()));
    OrlanIMemAPI& c = freshHostMade();
    const QByteArray before = entry(c, kSetupMemory, 0);
    EXPECT_EQ(c.MAPI_writeLibraryEntry(kSetupMemory, 0, 0, beyond.constData(), int(beyond.size()), true),
              kErrOutOfRange);
    EXPECT_EQ(entry(c, kSetupMemory, 0), before);
}

// Setup memories of version 0 come at their layout's 1,482 bytes, or cut after the checksum row
// at 1,476; either is converted and read in.
TEST_F(HostMadeDocuments, AVersionZeroSetupRecordIsReadInAtEitherLength) {
    const QByteArray current = entry(*api, kSetupMemory, 0);
    ASSERT_EQ(current.size(), 1720);
    // The current record written back in the version-0 layout: each block at its old place.
    const struct {
        // Offset in the current layout, offset in version 0, and length. {26, 25, 13}, for
        // example, takes bytes 26 to 38 back to 25 to 37. Current bytes outside the blocks, such
        // as 25, are left out here.
        int now, then, bytes;
    } blocks[] = {{0, 0, 16},        {18, 18, 7},      {26, 25, 13},     {40, 38, 563},   {604, 602, 12},
                  {620, 614, 17},    {638, 631, 11},   {652, 642, 319},  {985, 961, 24},  {1137, 1048, 45},
                  {1183, 1093, 142}, {1326, 1236, 49}, {1376, 1286, 17}, {1394, 1304, 9}, {1404, 1314, 32},
                  {1437, 1346, 3},   {1444, 1349, 2},  {1448, 1352, 18}, {1468, 1372, 9}, {1678, 1381, 6},
                  {1684, 1388, 16}};
    // The last block ends at 1388 + 16 = 1404, so even the shorter record has room for all of
    // them.
    for (int length : {1482, 1476}) {
        SCOPED_TRACE(length);
        OrlanIMemAPI& b = freshHostMade();
        QByteArray old(length, 0);
        for (const auto& block : blocks)
            std::memcpy(old.data() + block.then, current.constData() + block.now, std::size_t(block.bytes));
        // Takes every second byte from 1011 on and packs them from 985. Input 0 goes from 1011 to
        // 985 and input 63 from 1137 to 1048, the same byte that the block {1137, 1048, 45} has
        // already placed there.
        for (int k = 0; k < 64; k++) // kSetupRecallSafeIn element 1: a byte an input then
            old[961 + 24 + k] = current[1011 + 2 * k];
        auto* bytes = reinterpret_cast<std::uint8_t*>(old.data());
        // Bytes 16 and 17 hold the version and are left out of the blocks, so the 0 that calls for
        // the conversion is written separately.
        NSRecord::writeBE16(bytes + 16, 0);
        // The first preference bits: bytes 20 to 24 in every version.
        old[20] = char(0xA5);
        // Sealing comes last, since a later change to the bytes would no longer match the
        // checksum.
        NSRecord::sealRecord(bytes, std::uint32_t(length));
        EXPECT_EQ(b.MAPI_writeLibraryEntry(kSetupMemory, 0, 0, old.constData(), length, true), kErrNone);
        // Whatever length came in, the stored record is read back in the current layout of 1720
        // bytes, with the marker 0xA5 still at byte 20.
        const QByteArray after = entry(b, kSetupMemory, 0);
        ASSERT_EQ(after.size(), 1720);
        EXPECT_EQ(quint8(after[20]), 0xA5);
        // A record of another length is still refused, and changes nothing.
        QByteArray odd = old.left(length - 1);
        // Sealed for its shortened size of 1481 or 1475 bytes, so the length is what gets it
        // refused, with kErrWrongDataSize.
        NSRecord::sealRecord(reinterpret_cast<std::uint8_t*>(odd.data()), std::uint32_t(odd.size()));
        EXPECT_EQ(b.MAPI_writeLibraryEntry(kSetupMemory, 0, 0, odd.constData(), int(odd.size()), true),
                  kErrWrongDataSize);
        EXPECT_EQ(entry(b, kSetupMemory, 0), after);
    }
}

// A small console file whose index names one nested file, and that file one record, again and
// again would cost files x records writes: its load test refuses it, and nothing is read.
TEST_F(HostMadeDocuments, AFileNamingOneRecordAgainAndAgainIsRefusedAtOnce) {
    // 300 files of 300 records each would come to 90,000 writes from a few kilobytes of input.
    const std::vector<unsigned char> stream = link_test::repeatingExchangeStream(
        NSOrlanDocument::consoleStreamText(), 300, 300, 16, std::vector<unsigned char>(32, 0));
    const QByteArray file(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size()));
    // Keeps the premise true: the file has to stay small, so that the refusal is about the
    // repetition and not about its size.
    ASSERT_LT(file.size(), 6 * 1024);
    const QByteArray setupBefore = entry(*api, kSetupMemory, 0);
    EXPECT_EQ(test(*api, file, 1), kDocumentFailed);
    EXPECT_EQ(read(*api, file, 1), kDocumentFailed);
    EXPECT_EQ(entry(*api, kSetupMemory, 0), setupBefore);
}

// A save that fails on the disk (here: the process may not write more than 4 KB) is reported
// with the system's reason, and the old file stays whole.
TEST_F(HostMadeDocuments, ASaveTheDiskRefusesIsReportedAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.QNE"));
    const QByteArray old("old contents");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    CountedErrors prompts;
    NS_Utilities::ScopedUserPrompts scoped(&prompts);
    long result = 0;
    {
        // The limit holds for the whole process, so it is confined to this block and lifted before
        // the checks below run. The old file was written before it applied.
        test_support::FileSizeLimit limit(4096);
        result = api->companion()->DSL_saveFile(nullptr, path, 0);
    }
    EXPECT_LT(result, 0);
    ASSERT_EQ(prompts.errors.size(), 1);
    // The message must name the file concerned, so the user can tell which save failed.
    EXPECT_TRUE(prompts.errors.first().contains(path)) << prompts.errors.first().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // The old file must also be the only one in the directory: a failed save leaves no partial or
    // temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("show.QNE")});
}

TEST(DocumentFormat, TheFormatTextNamesTheKindAndTheVersion) {
    const QString title = QStringLiteral("ZEL7A Editor");
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;3.00;Name;ZEL7A Editor")),
                                                   title),
              0);
    EXPECT_EQ(
        NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;3.00;Name;Other")), title),
        kErrDifferentKind);
    // A text without the fourth field has no title to match and counts as another kind, not as
    // another version.
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;3.00;Name")), title),
              kErrDifferentKind);
    // The title is right here, so the refusal falls to the version and gives a code of its own.
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;9.00;Name;ZEL7A Editor")),
                                                   title),
              kErrWrongVersion);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Set against the helper on purpose: it must write 01 02 03 04 whatever order the stream is
    // in, where a plain little-endian write would give 04 03 02 01.
    out.setByteOrder(QDataStream::LittleEndian);
    ASSERT_TRUE(NSOrlanDocument::writeBigEndian32(out, 0x01020304u));
    EXPECT_EQ(bytes, QByteArray::fromHex("01020304"));
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 v = 0;
    ASSERT_TRUE(NSOrlanDocument::readBigEndian32(in, &v));
    EXPECT_EQ(v, 0x01020304u);
    // The four bytes are used up, so a second read has to report failure instead of handing back a
    // value.
    EXPECT_FALSE(NSOrlanDocument::readBigEndian32(in, &v));
}

} // namespace
