/*
 * Checks CHostPrefs, which keeps preferences under integer keys in a QSettings store and gives
 * each one a default and a kind. Values go in through setValue, which answers 0 or the error
 * 0x80000008, and come out through value as a QVariant of the key's kind. The same preferences
 * also travel as a block inside a larger QDataStream through save and load. The tests cover
 * defaults, refused values, unusable text in the ini file and damaged blocks, and after each
 * refusal they check that the earlier value still stands.
 */
#include "host/HostPrefs.h"

#include <QBuffer>
#include <QDataStream>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HostPrefsTest : public testing::Test {
protected:
    // Each call opens another QSettings on the named file in the test's own directory, so calling
    // it twice with one name gives two stores over the same file. The fixture keeps ownership; the
    // returned pointer stays valid while the vector grows, because only the unique_ptr moves.
    QSettings* settings(const char* name) {
        m_settings.push_back(
            std::make_unique<QSettings>(m_dir.filePath(QLatin1String(name)), QSettings::IniFormat));
        return m_settings.back().get();
    }
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: QSettings writes pending changes in its
    // destructor, and the directory must still exist then.
    std::vector<std::unique_ptr<QSettings>> m_settings;
};

TEST_F(HostPrefsTest, EveryKeyTheEditorReadsHasADefault) {
    CHostPrefs prefs(settings("a.ini"));
    const struct {
        int key;
        QVariant value;
    } defaults[] = {
        {kPrefMidiDeviceNumber, 0},
        {kPrefConfirmPatchChange, false},
        {kPrefConfirmLibraryStore, true},
        {kPrefConfirmLibraryRecall, true},
        {kPrefConfirmPatchReplace, true},
        {kPrefCompressedSync, 0},
        {kPrefCompressedSyncConsole, 0},
        {kPrefSyncSlot1, 1},
        {kPrefSyncSlot4, 1},
        {kPrefMeterRequests, true},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.key);
        EXPECT_EQ(prefs.value(d.key), d.value);
        // The type needs its own check, since QVariant compares numbers across types and would
        // call 0 and false equal.
        EXPECT_EQ(prefs.value(d.key).typeId(), d.value.typeId());
    }
    EXPECT_EQ(prefs.value(kPrefLibraryFolder).typeId(), QMetaType::QString);
    // Neither 4 nor -1 is a known key, and an unknown key answers an invalid QVariant instead of
    // some default.
    EXPECT_FALSE(prefs.value(4).isValid());
    EXPECT_FALSE(prefs.value(-1).isValid());
}

TEST_F(HostPrefsTest, StoresValuesOfTheirKindAndRefusesOthers) {
    QSettings* store = settings("b.ini");
    CHostPrefs prefs(store);
    EXPECT_EQ(prefs.setValue(kPrefMidiDeviceNumber, 7), 0);
    EXPECT_EQ(prefs.setValue(kPrefConfirmPatchChange, true), 0);
    EXPECT_EQ(prefs.setValue(kPrefLibraryFolder, QStringLiteral("/srv/show")), 0);
    // Refused are a number just past the accepted 7, a negative one, text that is no number or no
    // boolean, an unknown key and an empty QVariant.
    for (const auto& [key, value] :
         std::initializer_list<std::pair<int, QVariant>>{{kPrefMidiDeviceNumber, 8},
                                                         {kPrefMidiDeviceNumber, -1},
                                                         {kPrefMidiDeviceNumber, QStringLiteral("two")},
                                                         {kPrefConfirmPatchChange, QStringLiteral("perhaps")},
                                                         {4, 1},
                                                         {kPrefMeterRequests, QVariant()}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(prefs.setValue(key, value), 0x80000008L);
    }
    EXPECT_EQ(prefs.value(kPrefMidiDeviceNumber), QVariant(7));
    EXPECT_EQ(prefs.value(kPrefConfirmPatchChange), QVariant(true));
    // Values come back with their kind after a round trip through the file.
    store->sync();
    CHostPrefs reread(settings("b.ini"));
    EXPECT_EQ(reread.value(kPrefMidiDeviceNumber), QVariant(7));
    EXPECT_EQ(reread.value(kPrefConfirmPatchChange), QVariant(true));
    EXPECT_EQ(reread.value(kPrefLibraryFolder), QVariant(QStringLiteral("/srv/show")));
}

TEST_F(HostPrefsTest, HandEditedFileWithNonsenseFallsBackToDefaults) {
    QSettings* store = settings("c.ini");
    store->setValue(QStringLiteral("hostPreferences/0"), QStringLiteral("twelve"));
    store->setValue(QStringLiteral("hostPreferences/5"), QStringLiteral("maybe"));
    // This text is usable and must be honoured: the preference's default is true, so the false
    // read below can only come from the file.
    store->setValue(QStringLiteral("hostPreferences/13"), QStringLiteral("false"));
    CHostPrefs prefs(store);
    EXPECT_EQ(prefs.value(kPrefMidiDeviceNumber), QVariant(0));
    EXPECT_EQ(prefs.value(kPrefConfirmPatchChange), QVariant(false));
    EXPECT_EQ(prefs.value(kPrefConfirmPatchReplace), QVariant(false));
}

TEST_F(HostPrefsTest, EditorFileCarriesThePreferences) {
    CHostPrefs source(settings("d.ini"));
    // Both values differ from their defaults (0 and true), so finding them in the target proves
    // that they came through the stream.
    source.setValue(kPrefMidiDeviceNumber, 3);
    source.setValue(kPrefConfirmLibraryRecall, false);
    QByteArray file;
    {
        QDataStream out(&file, QIODevice::WriteOnly);
        EXPECT_EQ(source.save(&out, 0), 0);
        out << qint32(0x1234); // what the document writes next
    }
    CHostPrefs target(settings("e.ini"));
    QDataStream in(file);
    EXPECT_EQ(target.load(&in, 0), 0);
    qint32 next = 0;
    in >> next;
    // load must consume exactly the bytes save wrote; one too many or too few and this number
    // would be misread.
    EXPECT_EQ(next, 0x1234);
    EXPECT_EQ(target.value(kPrefMidiDeviceNumber), QVariant(3));
    EXPECT_EQ(target.value(kPrefConfirmLibraryRecall), QVariant(false));
}

TEST_F(HostPrefsTest, DamagedFileBlockChangesNothing) {
    CHostPrefs source(settings("f.ini"));
    source.setValue(kPrefMidiDeviceNumber, 5);
    QByteArray good;
    {
        QDataStream out(&good, QIODevice::WriteOnly);
        source.save(&out, 1);
    }
    CHostPrefs target(settings("g.ini"));
    // 2 is neither the source's 5 nor the default 0, so a partial load and a reset to defaults
    // would both show.
    target.setValue(kPrefMidiDeviceNumber, 2);
    QByteArray wrongMagic = good;
    // Four bytes replaced by four keep the block's length, so the marker is the only thing wrong
    // with it.
    wrongMagic.replace(4, 4, "ZHPX");
    QByteArray huge;
    // A block of four bytes that announces 0x7FFFFFFF and holds nothing more.
    QDataStream(&huge, QIODevice::WriteOnly) << quint32(0x7FFFFFFF);
    for (const QByteArray& bad : {good.left(good.size() - 1), good.left(3), wrongMagic, huge}) {
        QDataStream in(bad);
        EXPECT_EQ(target.load(&in, 1), 0x80000008L);
        EXPECT_EQ(target.value(kPrefMidiDeviceNumber), QVariant(2));
    }
    QDataStream in(good);
    // The block itself is intact here, so the refusal comes from the second argument: 0 and 1 are
    // accepted above, 2 is not.
    EXPECT_EQ(target.load(&in, 2), 0x80000008L);
    EXPECT_EQ(target.load(nullptr, 0), 0x80000008L);
    EXPECT_EQ(target.value(kPrefMidiDeviceNumber), QVariant(2));
}

} // namespace
