// The picture cells of the library rows, told apart by their pixels, and the strip cache.
#include "tests/addons/libtemplate/LibRowsTestSupport.h"

#include "addons/libtemplate/CItemElemPix.h"
#include "console/libraries/COrlanLibInfo.h"
#include "tests/support/memapi/TestMemAPI.h"
#include "tools/artgen/Manifest.h"

#include <QSet>

#include <QtEndian>

using namespace librows_test;

namespace {

constexpr int kScene = 0;
constexpr int kGate = 7;

// QImage compares unequal when the formats differ, so both sides of a comparison are brought to
// one format first.
QImage imageOf(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The expected picture comes from the same strip function the cells draw with: false gives the
// upper frame, true the lower one for a selected row.
QImage half(const char* name, bool selected) {
    return imageOf(stripPixmap(QString::fromLatin1(name), selected));
}

// The null check keeps a missing picture from passing: for an unknown name the expected image is
// null too, and two null images compare equal.
bool shows(const QPixmap& shown, const char* name, bool selected) {
    return !shown.isNull() && imageOf(shown) == half(name, selected);
}

class LibRowsPictures : public LibRowsFixture {
protected:
    // Data column 16 + n: GPI output n, in shown column 12's sub-column n.
    QPoint gpi(int index, int n) const { return at(index, kColGpi, 20 * n + 10); }
};

TEST_F(LibRowsPictures, EveryMarkIsItsOwnPictureAndTheSelectedHalfDiffers) {
    const char* names[] = {"scne_bak_blank_big.png", "scne_bak_key.png",     "scne_bak_read.png",
                           "scne_bak_safe.png",      "scne_bak_recall.png",  "scne_bak_link.png",
                           "scene_bak_tx.png",       "scene_bak_post.png",   "scene_bak_interval.png",
                           "scne_bak_empty.png",     "scne_bak_gpi_002.png", "scne_bak_gpi_003.png",
                           "scne_bak_gpi_004.png",   "scne_bak_gpi_005.png"};
    // Holds the normal frames seen so far, so each name is checked against all those before it.
    QList<QImage> seen;
    for (const char* name : names) {
        const QImage normal = half(name, false);
        ASSERT_FALSE(normal.isNull()) << name;
        EXPECT_NE(normal, half(name, true)) << name;
        EXPECT_FALSE(seen.contains(normal)) << name;
        seen.append(normal);
        // Frames fit inside the 20-pixel row's lines; the device pixel ratio is kept.
        const QPixmap cut = stripPixmap(QString::fromLatin1(name), false);
        // Logical height stays 18 at any scale; at a device pixel ratio of 2 the pixmap is 36
        // pixels high.
        EXPECT_EQ(cut.deviceIndependentSize().height(), 18) << name;
        EXPECT_EQ(cut.devicePixelRatio(), qApp->devicePixelRatio()) << name;
        EXPECT_EQ(cut.height(), qRound(18 * qApp->devicePixelRatio())) << name;
    }
    // A name the collection does not know: no picture, cached like the others.
    EXPECT_TRUE(stripPixmap(QStringLiteral("no_such_picture.png"), false).isNull());
}

// Every picture a scene row asks for is in the manifest, two frames stacked, and the manifest's
// row pictures are exactly those (the rest are the list window's panel and buttons).
TEST_F(LibRowsPictures, TheManifestHoldsExactlyThePicturesTheRowsShow) {
    fill(kScene);
    // A set, because several cells share a picture, the blank one for example. The names come from
    // the cells themselves, so row 7 needs no data for this.
    QSet<QString> asked;
    for (int column = 0; column < 30; ++column)
        if (auto* pix = dynamic_cast<CItemElemPix*>(row(7)->cell(column)))
            for (const QString& name : pix->imageNames())
                asked.insert(name);
    QStringList errors;
    const NSArtGen::Manifest manifest =
        NSArtGen::loadManifest(QStringLiteral(ZEL7A_LIBTEMPLATE_MANIFEST), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    QSet<QString> listed;
    for (const NSArtGen::ImageRow& image : manifest.rows) {
        if (image.kind != QLatin1String("symbol"))
            continue;
        listed.insert(image.name);
        EXPECT_EQ(image.frameCount(), 2) << image.name.toStdString();
        EXPECT_EQ(image.columns, 1) << image.name.toStdString();
    }
    // The fixed count keeps the comparison below from passing on two empty sets, and matches the
    // 14 names of the test above.
    EXPECT_EQ(asked.size(), 14);
    EXPECT_EQ(asked, listed);
}

TEST_F(LibRowsPictures, TheEntryMarkShowsProtectionAndReadOnlyTheLastTrueWins) {
    fill(kGate);
    storeInto(firstFree);
    EXPECT_TRUE(shows(row(firstFree)->columnPixmap(2, false), "scne_bak_blank_big.png", false));
    slot(firstFree)->setProperty("lib_protect", 1);
    EXPECT_TRUE(shows(row(firstFree)->columnPixmap(2, false), "scne_bak_key.png", false));
    ASSERT_TRUE(row(0)->isValid());
    EXPECT_TRUE(shows(row(0)->columnPixmap(2, false), "scne_bak_read.png", false));
    // The slot may leave this write without effect. Only if it takes it are both conditions true
    // at once, and then read-only has to win over protection, in the picture as in isProtected().
    slot(0)->setProperty("lib_protect", 1);
    if (slot(0)->property("lib_protect").toBool()) {
        EXPECT_TRUE(shows(row(0)->columnPixmap(2, false), "scne_bak_read.png", false));
        EXPECT_TRUE(row(0)->isReadOnly());
        EXPECT_FALSE(row(0)->isProtected());
    }
    // The mark is not switched by a double click.
    show();
    // Unlike the switch columns, this one must leave its property alone when double-clicked.
    doubleClick(at(firstFree, 2, 18));
    EXPECT_TRUE(slot(firstFree)->property("lib_protect").toBool());
}

TEST_F(LibRowsPictures, ASelectedRowShowsTheLowerHalvesWithoutCuttingAnythingNew) {
    fill(kScene);
    storeInto(7);
    slot(7)->setProperty("lib_protect", 1);
    slot(7)->setProperty("lib_tx_on", 1);
    show();
    scrollTo(0);
    // The first grab paints row 7 unselected and the second paints it selected, so both frames of
    // its pictures are cut before the count is taken.
    list->clearSelection();
    window.grab();
    row(7)->setSelected(true);
    window.grab();
    EXPECT_TRUE(shows(row(7)->columnPixmap(2, true), "scne_bak_key.png", true));
    EXPECT_TRUE(shows(row(7)->columnPixmap(13, true), "scene_bak_tx.png", true));
    // Row 8 was not stored into, so either a blank picture or none at all is accepted.
    EXPECT_TRUE(shows(row(8)->columnPixmap(13, false), "scne_bak_blank_big.png", false) ||
                row(8)->columnPixmap(13, false).isNull());
    // Taken after both states were painted. From here on, changing the selection and painting
    // again must be served from the cache, so the count may not move.
    const int cuts = initPixmapStripCache().cutCount();
    row(7)->setSelected(false);
    window.grab();
    EXPECT_TRUE(shows(row(7)->columnPixmap(2, false), "scne_bak_key.png", false));
    row(7)->setSelected(true);
    window.grab();
    EXPECT_EQ(initPixmapStripCache().cutCount(), cuts);
}

TEST_F(LibRowsPictures, SwitchesToggleOnADoubleClick) {
    fill(kScene);
    storeInto(7);
    show();
    // A click is aimed by shown column and x, while the picture is asked for by data column. The
    // input column shows two data columns: the link number, 48 pixels wide when collapsed, and
    // then the switch, so x = 48 + 18 lands on data column 5.
    struct Case {
        int column; // shown
        int x;
        const char* property;
        int data;
        const char* on;
        const char* off;
    };
    for (const Case c :
         {Case{kColTx, 18, "lib_tx_on", 13, "scene_bak_tx.png", "scne_bak_blank_big.png"},
          Case{kColDelay, 20, "lib_midi_delay_enable", 14, "scene_bak_interval.png", "scene_bak_post.png"},
          Case{kColInput, 48 + 18, "lib_in_patch_on", 5, "scne_bak_link.png", "scne_bak_blank_big.png"}}) {
        SCOPED_TRACE(c.property);
        // Starts each case from off, so the first double click must switch on and the second off
        // again.
        slot(7)->setProperty(c.property, 0);
        EXPECT_TRUE(shows(row(7)->columnPixmap(c.data, false), c.off, false));
        doubleClick(at(7, c.column, c.x));
        EXPECT_TRUE(slot(7)->property(c.property).toBool());
        EXPECT_TRUE(shows(row(7)->columnPixmap(c.data, false), c.on, false));
        doubleClick(at(7, c.column, c.x));
        EXPECT_FALSE(slot(7)->property(c.property).toBool());
    }
}

TEST_F(LibRowsPictures, RecallSafeOffShowsBlankWhateverTheGroupFlag) {
    fill(kScene);
    storeInto(7);
    show();
    slot(7)->setProperty("lib_recallsafeonoff", 0);
    EXPECT_TRUE(shows(row(7)->columnPixmap(3, false), "scne_bak_blank_big.png", false));
    doubleClick(at(7, kColSafe, 20));
    ASSERT_TRUE(slot(7)->property("lib_recallsafeonoff").toBool());
    // The flag is read, not set, so the test holds for either value: it only chooses which of two
    // pictures an active entry shows.
    const bool group = slot(7)->property("lib_recallorsafe").toBool();
    EXPECT_TRUE(
        shows(row(7)->columnPixmap(3, false), group ? "scne_bak_recall.png" : "scne_bak_safe.png", false));
    doubleClick(at(7, kColSafe, 20));
    EXPECT_FALSE(slot(7)->property("lib_recallsafeonoff").toBool());
    EXPECT_TRUE(shows(row(7)->columnPixmap(3, false), "scne_bak_blank_big.png", false));
}

TEST_F(LibRowsPictures, AGpiOutputStepsThroughItsValuesAndFromFourToZero) {
    fill(kScene);
    storeInto(7);
    show();
    slot(7)->setProperty("lib_gpi_3", 2);
    // Output 3 is data column 16 + 3 = 19. Value 2 shows picture 003 and value 4 picture 005,
    // while 0 has the empty picture.
    EXPECT_TRUE(shows(row(7)->columnPixmap(19, false), "scne_bak_gpi_003.png", false));
    // The click lands at x = 20 * 3 + 10 = 70, the middle of output 3, and steps it from 2 to 3.
    doubleClick(gpi(7, 3));
    EXPECT_EQ(slot(7)->property("lib_gpi_3").toInt(), 3);
    slot(7)->setProperty("lib_gpi_3", 4);
    ASSERT_EQ(slot(7)->property("lib_gpi_3").toInt(), 4);
    EXPECT_TRUE(shows(row(7)->columnPixmap(19, false), "scne_bak_gpi_005.png", false));
    doubleClick(gpi(7, 3));
    EXPECT_EQ(slot(7)->property("lib_gpi_3").toInt(), 0);
    EXPECT_TRUE(shows(row(7)->columnPixmap(19, false), "scne_bak_empty.png", false));
    // The neighbouring output is still 0, so the clicks reached output 3 alone.
    EXPECT_EQ(slot(7)->property("lib_gpi_2").toInt(), 0);
}

TEST_F(LibRowsPictures, AnEntryWithoutDataShowsNoPictures) {
    fill(kScene);
    ASSERT_FALSE(row(9)->isValid());
    // Picture columns of each sort, from the entry mark in 2 to the last of the twelve GPI outputs
    // in 27 (16 + 11).
    for (int column : {2, 3, 5, 7, 9, 13, 14, 16, 27})
        EXPECT_TRUE(row(9)->columnPixmap(column, false).isNull()) << column;
    show();
    doubleClick(gpi(9, 0));
    EXPECT_EQ(slot(9)->property("lib_gpi_0").toInt(), 0);
    // A row without data ignores the click silently; no message box tells the user about it.
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

// ---------------------------------------------------------------- values the library never gives

// A scene slot that hands out what no library of ours does (a GPI value beyond the pictures, a
// short MIDI event) and records every write.
class OddSlot : public COrlanLibInfoBase {
    Q_OBJECT
    Q_PROPERTY(bool lib_valid READ valid)
    Q_PROPERTY(int lib_gpi_0 READ gpi WRITE setGpi)
    Q_PROPERTY(QByteArray lib_midi_msg READ midi WRITE setMidi)

public:
    OddSlot() : COrlanLibInfoBase(nullptr, nullptr, 1, nullptr) {}
    bool valid() const { return true; }
    int gpi() const { return gpiValue; }
    void setGpi(int v) {
        gpiValue = v;
        ++writes;
    }
    QByteArray midi() const { return message; }
    void setMidi(const QByteArray& m) {
        message = m;
        ++writes;
    }
    // Starts beyond the values that have pictures. The tests set the fields directly, which leaves
    // writes alone; only the property setters raise it, so it counts what the cells write.
    int gpiValue = 7;
    QByteArray message;
    int writes = 0;
};

// Answers every request, whatever library or entry is asked for, with the one slot it owns. Both
// out pointers may be null. The tests declare the API before the list and the row, so the slot
// outlives them.
class OddMemAPI : public TestMemAPI {
public:
    long MAPI_libraryInfo(int, int, COrlanLibInfoBase** info, TLibraryGeometry* geometry, unsigned,
                          qint8) override {
        if (info != nullptr)
            *info = &slot;
        if (geometry != nullptr)
            *geometry = TLibraryGeometry{0, 1, 0, 0, 0};
        return 0;
    }
    OddSlot slot;
};

TEST(LibRowsOddValues, AGpiValueAtOrAboveThePictureCountStepsToZero) {
    OddMemAPI api;
    CListWidge_zel7a list(nullptr, "list");
    CLibTemplateListItem row(1, &list, &api, true);
    row.setKind(kScene);
    row.buildCells(1);
    CBaseListItemElem* cell = row.cell(16);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(row.columnPixmap(16, false).isNull()); // no picture for 7
    QRect area;
    // The cell is called directly, so no window or pointer position is involved. From 7 the next
    // value must be 0, not 8.
    EXPECT_TRUE(cell->doubleClicked(row, list, area, &api, QPoint()));
    EXPECT_EQ(api.slot.gpiValue, 0);
}

TEST(LibRowsOddValues, TheMidiCellReadsAndWritesOnlyWholeValuesInsideTheArray) {
    OddMemAPI api;
    CListWidge_zel7a list(nullptr, "list");
    CLibTemplateListItem row(1, &list, &api, true);
    row.setKind(kScene);
    row.buildCells(1);
    // Two and a half values.
    api.slot.message = QByteArray::fromHex("0090003C00");
    // The bytes 00 90 and 00 3C are two big-endian values; the fifth byte is half a value and is
    // left out of the text.
    EXPECT_EQ(row.columnText(12, false), QStringLiteral("90 3C "));
    // Value 3 would reach past the end: nothing is written.
    row.setColumnValue(12, 0x7F, 3);
    // Position 3 takes bytes 4 and 5, but the array ends at byte 4.
    EXPECT_EQ(api.slot.writes, 0);
    // Three bytes hold one whole value: value 2 is outside too.
    api.slot.message = QByteArray::fromHex("009000");
    row.setColumnValue(12, 0x3C, 2);
    EXPECT_EQ(api.slot.writes, 0);
    // Position 1 takes bytes 0 and 1, which are both there. The write changes them to 00 91 and
    // leaves the odd third byte as it was.
    row.setColumnValue(12, 0x91, 1);
    EXPECT_EQ(api.slot.writes, 1);
    EXPECT_EQ(api.slot.message, QByteArray::fromHex("009100"));
    // Positions outside 1 to 20 are ignored.
    api.slot.message = QByteArray(60, 0);
    // Sixty bytes have room for 30 values, so position 21 lies inside the array and only the limit
    // of 20 stops it. Position 0 would lie before the start, as positions count from 1.
    row.setColumnValue(12, 1, 21);
    row.setColumnValue(12, 1, 0);
    EXPECT_EQ(api.slot.writes, 1);
}

} // namespace

#include "LibRowsPicturesTest.moc"
