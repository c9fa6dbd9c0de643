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

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

using namespace NSLibraryAccessTest;
using namespace NSLibModule;

namespace {

constexpr long kDocumentFailed = NS_Utilities::TDocuSaveLoad_zel7a::DSL_failedCode;
constexpr short kKeySelect = NSMapModule::kBackupKeySelect;
constexpr short kSelectedChannel = NSMapParam::kBackupKeySelect::kKeySelectSelCh;
constexpr short kGeqSelection = NSMapParam::kBackupKeySelect::kKeySelectGEQ;
constexpr short kLastScene = NSMapParam::kBackupLibrary::kLibLast;

class Documents : public MemAPIFixture {
protected:
    void TearDown() override {
        other.reset();
        MemAPIFixture::TearDown();
    }
    // A second memory API made as the host makes it.
    OrlanIMemAPI& fresh() {
        other = link_test::makeMemAPI(link_test::idleWorkerTiming());
        return *other;
    }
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
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        return loadTest ? into.companion()->DSL_loadTest(stream, kind)
                        : into.companion()->DSL_readDocument(stream, kind);
    }
    static long test(OrlanIMemAPI& into, const QByteArray& bytes, int kind) { return read(into, bytes, kind, true); }
    static QByteArray entry(OrlanIMemAPI& api, int library, int number) {
        long size = 0;
        api.MAPI_readLibraryEntry(false, library, quint16(number), 0, nullptr, 0, &size);
        QByteArray r(qsizetype(size), 0);
        if (api.MAPI_readLibraryEntry(false, library, quint16(number), 0, r.data(), int(size), nullptr) != kMAPI_OK)
            return QByteArray();
        return r;
    }
    static QByteArray pluginRecord(char fill) {
        QByteArray r(qsizetype(CPlugin::kRecordBytes), fill);
        r[0] = 1;
        return r;
    }
    // Memory with something of every kind a file carries.
    void fill() {
        ASSERT_EQ(store(kLibraryGate, 60, "door"), kErrNone);
        ASSERT_EQ(store(kLibraryInputPatch, lib(kLibraryInputPatch).fixedReadOnlyMax() + 4, "patch"), kErrNone);
        ASSERT_EQ(store(kLibraryScene, lib(kLibraryScene).fixedReadOnlyMax() + 2, "show"), kErrNone);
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
    const QByteArray head = QByteArray::fromHex("000000030000003C");
    EXPECT_EQ(file.left(8), head);
    QByteArray text;
    for (QChar c : QStringLiteral("Version;3.00;Name;ZEL7A Editor"))
        text.append(char(c.unicode() >> 8)).append(char(c.unicode()));
    EXPECT_EQ(file.mid(8, 60), text);

    OrlanIMemAPI& b = fresh();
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
    EXPECT_TRUE(write(b, 1) == write(*api, 1));
    // Written as a file, it reads as a stream too (only the preference flag differs).
    OrlanIMemAPI& c = fresh();
    EXPECT_EQ(read(c, file, 2), 0);
    EXPECT_EQ(entry(c, kLibraryGate, 60), entry(*api, kLibraryGate, 60));
}

TEST_F(Documents, TheSelectedEffectRackTravelsInAnEditorFile) {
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
        stream.setVersion(QDataStream::Qt_6_0);
        ASSERT_EQ(api->MAPI_saveViaStream(stream), 0);
        EXPECT_EQ(stream.version(), QDataStream::Qt_6_0);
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
    const QByteArray gateBefore = entry(b, kLibraryGate, 60);

    // Another title in the fourth field.
    QByteArray other = file;
    const QByteArray title = QByteArray::fromHex("005A0045004C0037004100200045006400690074006F0072"); // "ZEL7A Editor"
    const qsizetype at = other.indexOf(title);
    ASSERT_GT(at, 0);
    other[at + 1] = 'X';
    EXPECT_EQ(test(b, other, 0), kErrDifferentKind);
    EXPECT_EQ(read(b, other, 0), kErrDifferentKind);

    // A console memory length beyond the rest of the file, and a cut inside the console memory.
    QByteArray longer = file;
    longer[68] = char(0x7F);
    EXPECT_EQ(test(b, longer, 0), kDocumentFailed);
    EXPECT_EQ(read(b, longer, 0), kDocumentFailed);
    for (qsizetype cut : {qsizetype(4), qsizetype(70), qsizetype(200), file.size() / 2}) {
        EXPECT_LT(test(b, file.left(cut), 0), 0) << cut;
        EXPECT_LT(read(b, file.left(cut), 0), 0) << cut;
    }
    EXPECT_EQ(entry(b, kLibraryGate, 60), gateBefore);
    EXPECT_NE(b.MAPI_getValue(kKeySelect, kSelectedChannel, 0, true, nullptr), 5);
}

TEST_F(Documents, AConsoleFileKeepsTheSceneReadOnlyMaximumAcrossALoad) {
    fill();
    api->setLibraryReadOnlyMax(kLibraryScene, 30, true);
    long result = -1;
    const QByteArray file = write(*api, 1, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(test(*api, file, 1), 0);
    // Entries below the raised maximum are read back too.
    const int scene = lib(kLibraryScene).fixedReadOnlyMax() + 2;
    ASSERT_LE(scene, 30);
    const QByteArray stored = entry(*api, kLibraryScene, scene);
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
        ASSERT_EQ(api->MAPI_writeLibraryEntry(1965, quint16(slot * 512 + 7), 0, r.constData(), int(r.size()), false),
                  kErrNone);
    }
    const QByteArray file = write(*api, 1);
    OrlanIMemAPI& b = fresh();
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
    const QByteArray library(bytes, qsizetype(length));
    EXPECT_EQ(test(*api, library, 1), kDocumentFailed);
    EXPECT_EQ(read(*api, library, 1), kDocumentFailed);
    EXPECT_EQ(test(*api, QByteArray("not a console file"), 1), kDocumentFailed);
    EXPECT_EQ(test(*api, QByteArray(), 1), kDocumentFailed);
    EXPECT_EQ(test(*api, QByteArray(), 3), kDocumentFailed);

    // A console file cut short is refused before anything loads.
    const QByteArray file = write(*api, 1);
    EXPECT_EQ(test(*api, file.left(file.size() - 1), 1), kDocumentFailed);
    EXPECT_TRUE(file.mid(16, 21) == QByteArray(NSOrlanDocument::consoleStreamText()));
}

// A document whose write fails half-way, saved over an existing file.
class FailingDocument : public NS_Utilities::TDocuSaveLoad_zel7a {
public:
    long DSL_writeDocument(QDataStream& stream, int) override {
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
    document.DSL_setDocumentPath(path);
    EXPECT_LT(document.DSL_save(nullptr, 0), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

TEST(DocumentFormat, TheFormatTextNamesTheKindAndTheVersion) {
    const QString title = QStringLiteral("ZEL7A Editor");
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;3.00;Name;ZEL7A Editor")), title),
              0);
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;3.00;Name;Other")), title),
              kErrDifferentKind);
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;3.00;Name")), title),
              kErrDifferentKind);
    EXPECT_EQ(NSOrlanDocument::checkDocumentFormat(QVariant(QStringLiteral("Version;9.00;Name;ZEL7A Editor")), title),
              kErrWrongVersion);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    ASSERT_TRUE(NSOrlanDocument::writeBigEndian32(out, 0x01020304u));
    EXPECT_EQ(bytes, QByteArray::fromHex("01020304"));
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 v = 0;
    ASSERT_TRUE(NSOrlanDocument::readBigEndian32(in, &v));
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_FALSE(NSOrlanDocument::readBigEndian32(in, &v));
}

} // namespace
