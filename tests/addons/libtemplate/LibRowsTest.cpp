// The rows and cells of the library lists over real library slots of the console link's
// memory API, filled as the windows fill them and driven with QTest.
#include "tests/addons/libtemplate/LibRowsTestSupport.h"

#include "addons/libtemplate/CItemElemPix.h"
#include "addons/libtemplate/CLibTemplateFile.h"
#include "console/libraries/CLibraryBase.h"
#include "console/link/KntExchangeFile.h"
#include "console/model/map/MapNumbers.h"
#include "tests/addons/support/QueuedPrompts.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QtEndian>

using namespace librows_test;

namespace {

// Library kinds as fill() and setLibraryKind() take them; each is also the index of its name in
// the list EveryKindHasItsLibraryName checks.
constexpr int kScene = 0;
constexpr int kOutputChannel = 4;
constexpr int kGate = 7;
constexpr int kComp = 8;

// Builds an event of 20 big-endian 16-bit values in 40 bytes. The caller may give at most 20, as
// nothing here checks the length; the values not given stay 0, so a message needs an END (259) to
// close its text before them.
QByteArray midiMessage(std::initializer_list<quint16> values) {
    QByteArray bytes(40, 0);
    int i = 0;
    for (quint16 v : values)
        qToBigEndian<quint16>(v, bytes.data() + 2 * i++);
    return bytes;
}

class LibRows : public LibRowsFixture {};

// ---------------------------------------------------------------- population

TEST_F(LibRows, TheSceneConsolePaneHolds501RowsOfThirtyCellsTopToBottom) {
    fill(kScene);
    // Scene entries run from 0 to 500, so in this pane row index and entry number are the same.
    ASSERT_EQ(list->rowCount(), 501);
    for (int i = 0; i < list->rowCount(); ++i) {
        ASSERT_EQ(row(i)->libSlotNumber(), i);
        ASSERT_EQ(row(i)->cellCount(), 30) << i;
    }
    EXPECT_EQ(row(0)->columnText(0, false), QStringLiteral("000"));
    EXPECT_EQ(row(500)->columnText(0, false), QStringLiteral("500"));
    EXPECT_EQ(list->contentType(), kScene);
    EXPECT_TRUE(list->isRecallAllowed());
    EXPECT_EQ(row(7)->libraryName(), QStringLiteral("Scene Memory"));
}

TEST_F(LibRows, TheCompressorPaneHolds199RowsOfThreeCellsFrom001) {
    fill(kComp);
    ASSERT_EQ(list->rowCount(), 199);
    // These entries start at 1, so the row index is one less than the entry number: row 198 is
    // entry 199.
    EXPECT_EQ(row(0)->columnText(0, false), QStringLiteral("001"));
    EXPECT_EQ(row(198)->columnText(0, false), QStringLiteral("199"));
    for (int i = 0; i < list->rowCount(); ++i)
        ASSERT_EQ(row(i)->cellCount(), 3);
    // The fourth column of a library list has no cell: a double click does nothing.
    storeInto(198);
    show();
    scrollTo(198);
    // The entry was stored into first, so the missing cell, not missing data, is why nothing
    // opens.
    doubleClick(at(198, 3, 10));
    EXPECT_EQ(list->valuePopup(), nullptr);
    EXPECT_EQ(list->nameEditor(), nullptr);
}

TEST_F(LibRows, TheOutputChannelRowOfEntryZeroCannotBeDragged) {
    fill(kOutputChannel);
    EXPECT_FALSE(row(0)->flags().testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(row(1)->flags().testFlag(Qt::ItemIsDragEnabled));
    // The second kind gets a list of its own. The fixture's pointer is replaced because fill() and
    // row() work on it.
    delete list;
    list = new CListWidge_zel7a(&window, "gates");
    fill(kGate);
    // Entry 0's exception belongs to the output channels; the first gate row can be dragged.
    EXPECT_TRUE(row(0)->flags().testFlag(Qt::ItemIsDragEnabled));
}

TEST_F(LibRows, AFillerSortsAfterEveryEntryAndARowWithoutCellsBefore) {
    fill(kComp);
    // Neither extra row gets any cells. The filler still reports its number, because it is marked
    // as filler, while the bare row answers -1 although it was made with 3.
    auto* filler = new CLibTemplateListItem(10000, list, api.get(), false);
    filler->setFiller(true);
    auto* bare = new CLibTemplateListItem(3, list, api.get(), false);
    EXPECT_EQ(filler->libSlotNumber(), 10000);
    EXPECT_EQ(bare->libSlotNumber(), -1);
    for (int i = 0; i < 199; ++i) {
        // The filler's place is tried with both values of the last argument and with different
        // columns, since it must not depend on how the list is sorted.
        ASSERT_EQ(row(i)->compare(filler, 1, false), -1);
        ASSERT_EQ(filler->compare(row(i), 0, true), 1);
        ASSERT_EQ(bare->compare(row(i), 2, true), -1);
    }
    // With nothing to compare against, the rows count as equal.
    EXPECT_EQ(row(0)->compare(nullptr, 0, true), 0);
    list->setSortingEnabled(true);
    list->sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(list->row(0), bare);
    EXPECT_EQ(list->row(list->rowCount() - 1), filler);
    // The bare row now takes index 0, which moves entry 1 to index 1.
    EXPECT_EQ(row(1)->libSlotNumber(), 1);
}

TEST_F(LibRows, PopulatingWithoutMemoryApiOrListAddsNothing) {
    ConsoleListBinding none;
    // Here both the list and the memory API are missing; the second call has the list and lacks
    // only the API.
    none.populate(kGate);
    none.setList(list);
    none.populate(kGate);
    EXPECT_EQ(list->rowCount(), 0);
}

// ---------------------------------------------------------------- operations

TEST_F(LibRows, EveryKindHasItsLibraryName) {
    // The order is the kind number, so a name moved within this list would belong to another
    // library.
    const QStringList names = {"Scene Memory",          "Input Patch Library",    "Output Patch Library",
                               "Input Channel Library", "Output Channel Library", "Input EQ Library",
                               "Output EQ Library",     "Gate Library",           "Comp Library",
                               "GEQ Library",           "Effect Library",         "HA Library"};
    for (int kind = 0; kind < names.size(); ++kind)
        EXPECT_EQ(CBaseListItem::libraryNameOf(kind), names[kind]);
    // Kinds just outside 0 to 11 give an empty name.
    EXPECT_EQ(CBaseListItem::libraryNameOf(-1), QString());
    EXPECT_EQ(CBaseListItem::libraryNameOf(12), QString());
}

TEST_F(LibRows, ARowWithoutSlotObjectReportsEveryCommandAsNotAvailable) {
    // Made with the memory API but never given a kind, the row has no slot object. Each command
    // must still answer with a text, and each query with its negative or empty value.
    CLibTemplateListItem lone(5, list, api.get(), true);
    EXPECT_EQ(lone.libInfo(), nullptr);
    for (const QString& text : {lone.store(), lone.recall(), lone.clear(), lone.protect()})
        EXPECT_EQ(text, QStringLiteral("Not available."));
    QByteArray bytes;
    EXPECT_FALSE(lone.getLibBufferAll(bytes));
    EXPECT_FALSE(lone.isValid());
    EXPECT_FALSE(lone.isReadOnly());
    EXPECT_EQ(lone.libraryName(), QString());
}

TEST_F(LibRows, CommandsAnswerTheSlotsErrorTextOfTheOperationJustRun) {
    fill(kGate);
    const int free = firstFree;
    storeInto(free);
    EXPECT_TRUE(row(free)->isValid());
    // protect() is a toggle, and an empty text means success: this call protects the entry and the
    // next one releases it.
    EXPECT_EQ(row(free)->protect(), QString());
    EXPECT_TRUE(row(free)->isProtected());
    // A store into the protected entry fails and says why; so does a clear.
    EXPECT_EQ(row(free)->store(), QStringLiteral("Protected."));
    EXPECT_FALSE(row(free)->clear().isEmpty());
    // The refused store and clear have left the data in place.
    EXPECT_TRUE(row(free)->isValid());
    // Protecting twice leaves it as it was.
    EXPECT_EQ(row(free)->protect(), QString());
    EXPECT_FALSE(row(free)->isProtected());
    // Works only now that the protection is off; the same call failed above.
    EXPECT_EQ(row(free)->clear(), QString());
    EXPECT_FALSE(row(free)->isValid());
    // A store into a preset fails.
    EXPECT_FALSE(row(0)->store().isEmpty());
}

TEST_F(LibRows, APresetRowNeverPaintedIsReadOnly) {
    fill(kGate);
    ASSERT_TRUE(row(0)->isValid());
    // The window is never shown, so the answer has to come from the slot and not from anything a
    // paint would have set.
    EXPECT_TRUE(row(0)->isReadOnly());
    EXPECT_FALSE(row(0)->isProtected());
    EXPECT_FALSE(row(firstFree)->isReadOnly());
}

TEST_F(LibRows, BuffersPassThroughTheRowUnchanged) {
    fill(kGate);
    storeInto(firstFree);
    QByteArray image;
    ASSERT_TRUE(row(firstFree)->getLibBufferAll(image));
    // The full image of one entry makes the empty one after it valid. The check then reads both
    // through the other call, getLibBuffer, so it does not merely compare the image with itself.
    row(firstFree + 1)->setLibBufferAll(image);
    EXPECT_TRUE(row(firstFree + 1)->isValid());
    QByteArray copied;
    ASSERT_TRUE(row(firstFree + 1)->getLibBuffer(copied));
    QByteArray original;
    ASSERT_TRUE(row(firstFree)->getLibBuffer(original));
    EXPECT_EQ(copied, original);
}

// Replaces the marking with a counter, so a test sees how often a row reports a change.
class RecordingFile : public CLibTemplateFile {
public:
    void markModified() override { ++marks; }
    int marks = 0;
};

TEST_F(LibRows, WritingIntoAFilePaneRowMarksItsFile) {
    fill(kGate);
    storeInto(firstFree);
    QByteArray image;
    ASSERT_TRUE(row(firstFree)->getLibBufferAll(image));
    RecordingFile file;
    row(firstFree + 1)->setLibBufferAll(image);
    // The row has no file yet, as in the console pane, so there is nothing to mark.
    EXPECT_EQ(file.marks, 0);
    row(firstFree + 1)->libraryFile = &file;
    row(firstFree + 1)->setLibBufferAll(image);
    // An empty buffer counts as a write too, which brings the marks to 2.
    row(firstFree + 1)->setLibBuffer(image.left(0));
    EXPECT_EQ(file.marks, 2);
}

// A scene file of its own, with no window around it: untouched it holds one nested file of 500
// empty scenes; saved with two scenes, closed and opened, it gives those two back and nothing else.
TEST_F(LibRows, ASceneFileWithoutAWindowSavesClosesAndOpensWhole) {
    fill(kScene);
    storeInto(7);
    storeInto(300);
    QByteArray seven, threeHundred;
    ASSERT_TRUE(row(7)->getLibBufferAll(seven));
    ASSERT_TRUE(row(300)->getLibBufferAll(threeHundred));

    // Hides the fixture's prompts of the same name. The file names set on this one answer the save
    // and open questions for as long as the scope object lives.
    test_support::QueuedPrompts prompts;
    NS_Utilities::ScopedUserPrompts answering(&prompts);
    QTemporaryDir folder;
    auto* pane = new CListWidge_zel7a(&window, "file");
    pane->setColTitles(sceneTitles());
    pane->setColSizes(sceneSizes());
    CLibTemplateFile file;
    file.setListWidget(pane);
    file.setMemAPI(api.get());
    file.setLibraryKind(kScene);
    // Setting the kind fills the pane, with one row fewer than the 501 of the console pane. Rows
    // are therefore looked up by entry with rowOfSlot() below, not by index.
    ASSERT_EQ(pane->rowCount(), 500);
    prompts.savePath = folder.filePath(QStringLiteral("scenes.ORV"));
    file.saveFileAs();
    EXPECT_EQ(QFileInfo(prompts.savePath).size(), 8088);

    pane->rowOfSlot(7)->setLibBufferAll(seven);
    pane->rowOfSlot(300)->setLibBufferAll(threeHundred);
    // Writing into the rows alone makes the document dirty. saveFile() then clears the mark and
    // uses the path that saveFileAs() was given.
    EXPECT_TRUE(file.DSL_documentDirty());
    file.saveFile();
    EXPECT_FALSE(file.DSL_documentDirty());
    ASSERT_TRUE(file.closeFile(true));
    // Collects the image of each row with data under its entry number. The map keeps its keys
    // sorted, so they can be compared with a plain list.
    auto filled = [&] {
        QMap<int, QByteArray> out;
        for (int i = 0; i < pane->rowCount(); ++i) {
            QByteArray bytes;
            if (pane->row(i)->isValid() && pane->row(i)->getLibBufferAll(bytes))
                out.insert(pane->row(i)->slotNumber(), bytes);
        }
        return out;
    };
    // Closing has emptied the pane, so what is found after opening can only come from the file.
    EXPECT_TRUE(filled().isEmpty());
    prompts.openPath = prompts.savePath;
    file.openFile();
    const QMap<int, QByteArray> back = filled();
    EXPECT_EQ(back.keys(), QList<int>({7, 300}));
    EXPECT_EQ(back.value(7), seven);
    EXPECT_EQ(back.value(300), threeHundred);
    EXPECT_FALSE(file.DSL_documentDirty());
    // The whole round trip raised no message box; the texts are printed if one did appear.
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    delete pane;
}

TEST_F(LibRows, AnEditInAFilePaneRowMarksItsFile) {
    fill(kScene);
    storeInto(7);
    show();
    RecordingFile file;
    row(7)->libraryFile = &file;
    // Flips a switch with the mouse, so the mark comes by way of the cell's edit rather than a
    // buffer write.
    doubleClick(at(7, kColTx, 18));
    EXPECT_EQ(file.marks, 1);
    EXPECT_TRUE(slot(7)->property("lib_tx_on").toBool());
    // An entry without data edits nothing and marks nothing.
    row(9)->libraryFile = &file;
    doubleClick(at(9, kColTx, 18));
    EXPECT_EQ(file.marks, 1);
}

TEST_F(LibRows, TheTimeStampShowsMonthDayYearAndTimeAndNothingWithoutData) {
    fill(kScene);
    storeInto(7);
    const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7));
    slot(7)->setProperty("lib_data_time", stamp);
    // Reading the stamp back first separates a slot that did not keep it from a wrong format in
    // the row.
    ASSERT_EQ(slot(7)->property("lib_data_time").toDateTime(), stamp);
    // The month comes first: 4 March 2026 reads 03/04/2026.
    EXPECT_EQ(row(7)->columnText(11, false), QStringLiteral("03/04/2026 05:06:07"));
    EXPECT_TRUE(row(9)->columnText(11, false).isEmpty());
}

// ---------------------------------------------------------------- titles

TEST_F(LibRows, AnEmptyEntrysTitleIsTheLibrarysOwnNoDataTitle) {
    fill(kScene);
    ASSERT_FALSE(row(9)->isValid());
    // The expected text is taken from the slot, since the row passes on the library's own wording
    // and adds none.
    const QString own = slot(9)->property("lib_title").toString();
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(row(9)->columnText(1, false), own);
    EXPECT_NE(own, QStringLiteral("[NO DATA!]"));
    // A hidden title shows nothing.
    row(9)->cell(1)->setShown(false);
    // A hidden cell gives a null string, which is stricter than an empty one.
    EXPECT_TRUE(row(9)->columnText(1, false).isNull());
}

TEST_F(LibRows, ADoubleClickOnAProtectedRowSaysSoAndOnAnEmptyRowDoesNothing) {
    fill(kScene);
    storeInto(7);
    slot(7)->setProperty("lib_protect", 1);
    show();
    const QString before = slot(7)->property("lib_title").toString();
    doubleClick(at(7, kColTitle, 20));
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.boxes[0].text, QStringLiteral("Read only or Protected"));
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Critical);
    // The editor may not have been made yet or may exist hidden; either way nothing is open for
    // typing.
    EXPECT_TRUE(list->nameEditor() == nullptr || !list->nameEditor()->isVisible());
    EXPECT_EQ(slot(7)->property("lib_title").toString(), before);

    doubleClick(at(8, kColTitle, 20));
    // Still the one box from row 7: a row without data is ignored without a message.
    EXPECT_EQ(prompts.boxes.size(), 1);
    EXPECT_TRUE(list->nameEditor() == nullptr || !list->nameEditor()->isVisible());
}

TEST_F(LibRows, ATitleTypedInPlaceIsStoredPaddedToSixteen) {
    fill(kScene);
    storeInto(7);
    show();
    doubleClick(at(7, kColTitle, 20));
    CNameEditor_zel7a* editor = list->nameEditor();
    ASSERT_NE(editor, nullptr);
    // Typing waits until the editor has the focus, which arrives through the event loop after the
    // double click.
    ASSERT_TRUE(test_support::processUntil([&] { return editor->hasFocus(); }));
    EXPECT_EQ(editor->maxLength(), 16);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Opening"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The seven letters are filled up with nine spaces, and the row shows the padded title
    // unchanged.
    EXPECT_EQ(slot(7)->property("lib_title").toString(), QStringLiteral("Opening         "));
    EXPECT_EQ(row(7)->columnText(1, false), QStringLiteral("Opening         "));
}

// ---------------------------------------------------------------- patch links

TEST_F(LibRows, PatchLinksShowTheirNumberAsTheEntryHoldsItAndWhileExpandedTheLinkedTitle) {
    fill(kScene);
    storeInto(7);
    storeInto(8);
    slot(7)->setProperty("lib_in_patch_num", 5);
    // Each number is read back before the text is checked: 5 is a link, -1 no link, and -2 is what
    // an entry without data answers.
    ASSERT_EQ(slot(7)->property("lib_in_patch_num").toInt(), 5);
    slot(8)->setProperty("lib_in_patch_num", -1);
    ASSERT_EQ(slot(8)->property("lib_in_patch_num").toInt(), -1);
    const int empty = 9; // no data: its link number cannot be read
    ASSERT_EQ(slot(empty)->property("lib_in_patch_num").toInt(), -2);
    // A link, no link, and no entry at all.
    EXPECT_EQ(row(7)->columnText(4, false), QStringLiteral("5"));
    EXPECT_EQ(row(8)->columnText(4, false), QStringLiteral(" - "));
    EXPECT_EQ(row(empty)->columnText(4, false), QStringLiteral(" - "));
    list->setExpanded(kColInput, 0, true);
    const QString linked = slot(7)->property("lib_in_patch_string").toString();
    EXPECT_EQ(row(7)->columnText(4, false), QStringLiteral("5 - ") + linked);
    // Expanding adds a title only where there is a link; the other rows keep the bare dash.
    EXPECT_EQ(row(8)->columnText(4, false), QStringLiteral(" - "));
    EXPECT_EQ(row(empty)->columnText(4, false), QStringLiteral(" - "));
    // The output link is not expanded; the head-amplifier link has no leading zeros either, and
    // entry 0 is a link like any other.
    slot(7)->setProperty("lib_out_patch_num", 12);
    EXPECT_EQ(row(7)->columnText(6, false), QStringLiteral("12"));
    slot(7)->setProperty("lib_ha_patch_num", 12);
    EXPECT_EQ(row(7)->columnText(8, false), QStringLiteral("12"));
    slot(7)->setProperty("lib_ha_patch_num", 0);
    // Only the negative numbers stand for no link, so 0 is shown as a number and not as a dash.
    EXPECT_EQ(row(7)->columnText(8, false), QStringLiteral("0"));
}

TEST_F(LibRows, ADoubleClickOnTheInputColumnEditsTheLinkOrTogglesItBySubColumn) {
    fill(kScene);
    storeInto(7);
    window.resize(600, 360); // narrow enough to scroll sideways
    show();
    struct Case {
        bool expanded;
        int scroll;
        // Pixels the link number takes up in the input column, wider while expanded because the
        // title is shown with it. The switch follows directly after.
        int linkWidth;
    };
    for (const Case c :
         {Case{true, 0, 140}, Case{false, 0, 48}, Case{true, 150, 140}, Case{false, 150, 48}}) {
        SCOPED_TRACE(testing::Message() << "expanded " << c.expanded << " scrolled " << c.scroll);
        list->setExpanded(kColInput, 0, c.expanded);
        list->horizontalScrollBar()->setValue(c.scroll);
        QCoreApplication::processEvents();
        // The sum is the width of the columns to the left, 253. Scrolled by 150 the input column
        // starts at 103, and the clicks must still find the right part of the cell.
        ASSERT_EQ(list->header()->sectionViewportPosition(kColInput), 35 + 115 + 55 + 48 - c.scroll);
        // Over the link number: the pop-up of the input patch library's 100 entries.
        doubleClick(at(7, kColInput, c.linkWidth - 5));
        CPopup_zel7a* popup = list->valuePopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(tableOf(popup), 256);
        EXPECT_EQ(popup->labelList().size(), 100);
        ASSERT_TRUE(popup->PopupItem() != nullptr);
        // Escape closes the pop-up without a choice, so the link number stays as it was.
        QTest::keyClick(popup->PopupItem(), Qt::Key_Escape);
        // Over the next 36 pixels: the link switch.
        const bool before = slot(7)->property("lib_in_patch_on").toBool();
        doubleClick(at(7, kColInput, c.linkWidth + 5));
        // Both clicks fall inside the switch, 5 and 30 pixels past the link number, so the second
        // undoes the first and the next case starts from the same state.
        EXPECT_NE(slot(7)->property("lib_in_patch_on").toBool(), before);
        doubleClick(at(7, kColInput, c.linkWidth + 30));
        EXPECT_EQ(slot(7)->property("lib_in_patch_on").toBool(), before);
    }
}

TEST_F(LibRows, ChoosingALinkWritesTheChosenEntry) {
    fill(kScene);
    storeInto(7);
    slot(7)->setProperty("lib_in_patch_num", 5);
    show();
    doubleClick(at(7, kColInput, 20));
    CPopup_zel7a* popup = list->valuePopup();
    ASSERT_NE(popup, nullptr);
    // The pop-up opens on the current link. One step right and Return therefore choose 6.
    EXPECT_EQ(preselected(popup), 5);
    ASSERT_TRUE(popup->PopupItem() != nullptr);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Right);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Return);
    EXPECT_EQ(slot(7)->property("lib_in_patch_num").toInt(), 6);
}

// ---------------------------------------------------------------- MIDI event and delay

TEST_F(LibRows, TheMidiEventShowsItsValuesAndEditsTheValueUnderThePointer) {
    fill(kScene);
    storeInto(7);
    // 259 is END, and the text stops before the first one. The second END matters at the close of
    // this test: once position 4 holds a value, position 5 still ends the text.
    slot(7)->setProperty("lib_midi_msg", midiMessage({0x90, 0x3C, 0x7F, 259, 259}));
    EXPECT_EQ(row(7)->columnText(12, false), QStringLiteral("90 3C 7F "));
    show();
    const QFontMetrics metrics = list->fontMetrics();
    const int space = metrics.horizontalAdvance(u' ');
    // The text starts 4 pixels into the cell, and each value is followed by one space. The click
    // is aimed at the middle of the second value.
    const int second = 4 + metrics.horizontalAdvance(QStringLiteral("90")) + space;
    doubleClick(at(7, kColMidi, second + metrics.horizontalAdvance(QStringLiteral("3C")) / 2));
    CPopup_zel7a* popup = list->valuePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(tableOf(popup), 20);
    // 3C is 60 in decimal.
    EXPECT_EQ(preselected(popup), 60);
    // Of the values 0 to 259 two are left out, SW and ENC/FAD, which leaves 258.
    EXPECT_EQ(popup->labelList().size(), 258);
    ASSERT_TRUE(popup->PopupItem() != nullptr);
    // The next value (3D) lands in position 2.
    QTest::keyClick(popup->PopupItem(), Qt::Key_Right);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Return);
    EXPECT_EQ(row(7)->columnText(12, false), QStringLiteral("90 3D 7F "));
    // "NOP" clicked in the pop-up of position 2; "SW" and "ENC/FAD" are not offered.
    doubleClick(at(7, kColMidi, second + metrics.horizontalAdvance(QStringLiteral("3D")) / 2));
    ASSERT_TRUE(popup->PopupItem() != nullptr);
    CPopupLabel* nop = nullptr;
    for (int i = 0; i < popup->labelList().size(); ++i) {
        CPopupLabel* cell = popup->PopupItem()->cell(i);
        // The loop does not stop at NOP, so every label is checked against the two that must not
        // appear.
        ASSERT_NE(cell, nullptr);
        EXPECT_NE(cell->text(), QStringLiteral("SW"));
        EXPECT_NE(cell->text(), QStringLiteral("ENC/FAD"));
        if (cell->text() == QLatin1String("NOP"))
            nop = cell;
    }
    ASSERT_NE(nop, nullptr);
    QTest::mouseClick(nop, Qt::LeftButton);
    EXPECT_EQ(row(7)->columnText(12, false), QStringLiteral("90 NOP 7F "));

    // Right of the last value: position 4 with END preselected; the choice left of END is NOP.
    const int end = 4 + metrics.horizontalAdvance(QStringLiteral("90 NOP 7F ")) + 2 * space + 10;
    doubleClick(at(7, kColMidi, end));
    ASSERT_TRUE(popup->PopupItem() != nullptr);
    // The text holds three values, so a click beyond them addresses position 4, whose current
    // value is END.
    EXPECT_EQ(preselected(popup), 259);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Left);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Return);
    EXPECT_EQ(row(7)->columnText(12, false), QStringLiteral("90 NOP 7F NOP "));
}

TEST_F(LibRows, ClicksOnTheMidiTextAddressTheValueUnderThem) {
    // The hit test works on a text and font metrics alone, so this test needs no rows and no
    // window.
    const QFontMetrics m(QFont(QStringLiteral("DejaVu Sans"), 9));
    const int sp = m.horizontalAdvance(u' ');
    const QString text = QStringLiteral("90 SW NOP 7F ");
    struct Case {
        int x;
        int position;
        int selection;
    };
    // Each width includes the space after the value, so their sums give the start of the next one.
    const int w90 = m.horizontalAdvance(QStringLiteral("90")) + sp;
    const int wSw = m.horizontalAdvance(QStringLiteral("SW")) + sp;
    const int wNop = m.horizontalAdvance(QStringLiteral("NOP")) + sp;
    const int w7f = m.horizontalAdvance(QStringLiteral("7F")) + sp;
    // The text starts at x = 100. A click past the last of the four values means position 5 with
    // END, and so does one at 50, left of the text.
    for (const Case c : {Case{100 + 2, 1, 0x90}, Case{100 + w90 + 2, 2, 256},
                         Case{100 + w90 + wSw + 2, 3, 258}, Case{100 + w90 + wSw + wNop + 2, 4, 0x7F},
                         Case{100 + w90 + wSw + wNop + w7f + 5, 5, 259}, Case{50, 5, 259}}) {
        int position = 0, selection = 0;
        CItemElemMidi::hitTest(text, m, 100, c.x, &position, &selection);
        EXPECT_EQ(position, c.position) << c.x;
        EXPECT_EQ(selection, c.selection) << c.x;
    }
    int position = 0, selection = 0;
    CItemElemMidi::hitTest(QString(), m, 100, 300, &position, &selection);
    // With no values at all, the first position is the one to fill.
    EXPECT_EQ(position, 1);
    EXPECT_EQ(selection, 259);
}

TEST_F(LibRows, TheDelayShowsTenthsWhileEnabledAndTakesTypedSecondsClamped) {
    fill(kScene);
    storeInto(7);
    slot(7)->setProperty("lib_midi_delay", 25);
    slot(7)->setProperty("lib_midi_delay_enable", 0);
    // The stored 25 tenths are hidden while the delay is off, and the double click below opens no
    // editor for them.
    EXPECT_EQ(row(7)->columnText(15, false), QStringLiteral("----"));
    show();
    doubleClick(at(7, kColDelay, 58 + 20));
    EXPECT_EQ(list->numEditFrame(), nullptr);
    // The switch fills the first 58 pixels of the column; the delay itself lies to the right of
    // it, at x = 58 + 20.
    doubleClick(at(7, kColDelay, 20)); // the switch
    ASSERT_TRUE(slot(7)->property("lib_midi_delay_enable").toBool());
    EXPECT_EQ(row(7)->columnText(15, false), QStringLiteral("2.5s"));
    EXPECT_TRUE(row(9)->columnText(15, false).isEmpty()); // no data: nothing
    struct Case {
        const char* typed;
        int stored;
    };
    // Typed seconds become tenths. 12 s would be 120 and is held at 99, -1 becomes 0, and 2.57 s
    // is cut to 25 rather than rounded to 26.
    for (const Case c : {Case{"12", 99}, Case{"-1", 0}, Case{"2.57", 25}}) {
        doubleClick(at(7, kColDelay, 58 + 20));
        ASSERT_NE(list->numEditFrame(), nullptr) << c.typed;
        auto* edit = list->numEditFrame()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(slot(7)->property("lib_midi_delay").toInt(), c.stored) << c.typed;
        // The edit frame goes away through the event loop. Waiting for that keeps the next round
        // from finding the old frame in place of its own.
        test_support::processUntil([&] { return list->numEditFrame() == nullptr; }, 2000);
    }
    EXPECT_EQ(row(7)->columnText(15, false), QStringLiteral("2.5s"));
}

TEST_F(LibRows, RemoteAndTransportShowTheirTextsAndOfferTheirTables) {
    fill(kScene);
    storeInto(7);
    slot(7)->setProperty("lib_transport", 3);
    // The cells show the texts the slot gives for its numbers, so the slot is the reference here.
    EXPECT_EQ(row(7)->columnText(29, false), slot(7)->property("lib_transport_string").toString());
    EXPECT_EQ(row(7)->columnText(28, false), slot(7)->property("lib_remote_string").toString());
    show();
    // Remote takes the first 50 pixels of this column and transport follows, so x = 70 opens the
    // transport table.
    doubleClick(at(7, kColRemote, 50 + 20));
    CPopup_zel7a* popup = list->valuePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(tableOf(popup), 259);
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({2, 5, 5, 5, 5}));
    EXPECT_EQ(popup->labelSize().width(), 100);
    // The transport value set above is the one selected when the pop-up opens.
    EXPECT_EQ(preselected(popup), 3);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Escape);
    doubleClick(at(7, kColRemote, 20));
    // The list reuses its pop-up, so the same pointer now shows the other table with narrower
    // labels.
    EXPECT_EQ(tableOf(popup), 258);
    EXPECT_EQ(popup->labelSize().width(), 40);
    QTest::keyClick(popup->PopupItem(), Qt::Key_Escape);
}

} // namespace

namespace {

// A COMP library file of the given entries, each its record as the memory's library holds it.
void writeCompFile(const QString& path, const QList<QPair<int, QByteArray>>& entries) {
    // A gtest ASSERT can only leave a function that returns void, so failures in here are recorded
    // while the calling test goes on.
    const int code = CLibTemplateFile::blockCode(kComp);
    CKntDataEncoder_zel7a encoder;
    constexpr char kText[] = "ZEL7A [OSX, 2.2.6.29]";
    // The length leaves out the terminating zero of the text.
    ASSERT_TRUE(encoder.Start(kText, sizeof(kText) - 1, code));
    for (const auto& [entry, record] : entries)
        ASSERT_NE(encoder.SetData(static_cast<unsigned char>(code), short(entry), record.constData(),
                                  static_cast<unsigned long>(record.size())),
                  0u);
    unsigned long length = 0;
    const char* bytes = encoder.End(&length);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when this function returns, so its bytes are complete before a test opens
    // it.
    ASSERT_EQ(file.write(bytes, qint64(length)), qint64(length));
}

} // namespace

// A COMP library file whose entry holds an attack of 200 ms, as files held it before the editor
// kept attacks to 120 ms, opens with the attack at 120 ms. A file holding one entry the library
// refuses (its checksum wrong, or a value beyond a stated limit) is refused whole: the pane keeps
// what it held.
TEST_F(LibRows, ALibraryFileTakesAValueBeyondAChosenLimitAtItAndIsRefusedWholeForARefusedEntry) {
    namespace M = NSMapModule;
    namespace P = NSMapParam;
    fill(kComp);
    CLibraryBase* comp = api->libraries()[kComp];
    // The first two rows after the presets.
    const int firstRow = comp->fixedReadOnlyMax();
    // The preset entries start at 1 and fill the rows before firstRow. Index and entry number
    // differ by one here, so the entry numbers are taken from the rows.
    const int first = list->row(firstRow)->slotNumber(), second = list->row(firstRow + 1)->slotNumber();
    storeInto(firstRow);
    storeInto(firstRow + 1);
    // The entry's record with one value written into it as it stands; the entry keeps its own.
    const auto rawRecord = [&](int entry, int parameter, int value) {
        // Held until the old value is back, so no other user of the memory sees the entry with the
        // trial value. The order is fixed: read the old value, write the trial one, copy the
        // record, restore.
        QMutexLocker lock(api->lockableMemoryMutex());
        int kept = 0;
        EXPECT_EQ(comp->readEntryValue(quint16(entry), M::kInputComp, parameter, 0, &kept), 0);
        EXPECT_EQ(comp->writeEntryValue(quint16(entry), M::kInputComp, parameter, 0, value), 0);
        QByteArray record(qsizetype(comp->recordSize()), 0);
        EXPECT_EQ(comp->getEntryRecord(quint16(entry), reinterpret_cast<quint8*>(record.data()),
                                       quint32(record.size())),
                  0);
        EXPECT_EQ(comp->writeEntryValue(quint16(entry), M::kInputComp, parameter, 0, kept), 0);
        return record;
    };
    const auto attackIn = [&](const QByteArray& record) {
        QMutexLocker lock(api->lockableMemoryMutex());
        // The variant named by the record has to be selected before a value can be read out of it.
        comp->selectVariant(quint8(record[19]));
        // Starts at -1 so that a failed read cannot pass for an attack time.
        int v = -1;
        EXPECT_EQ(comp->readRecordValue(M::kInputComp, P::kInputComp::kCompAttack, 0, &v,
                                        reinterpret_cast<const quint8*>(record.constData())),
                  0);
        return v;
    };
    const QByteArray beyond = rawRecord(first, P::kInputComp::kCompAttack, 200);
    // Shows that the record really carries 200, so the 120 found later is the work of opening the
    // file.
    ASSERT_EQ(attackIn(beyond), 200);
    QByteArray damaged = rawRecord(second, P::kInputComp::kCompAttack, 50);
    // Flipping one bit of the last byte always changes it. The attack of 50 is within the limit,
    // so the checksum is the only thing wrong with this record.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x01);
    // Each record breaks one rule only, because rawRecord restores the entry before the next is
    // made. The threshold counts in tenths of a dB: -600 is -60 dB.
    const struct {
        const char* what;
        QByteArray record;
    } refused[] = {
        {"checksum wrong", damaged},
        {"THRESH -60 dB, below the stated -54 dB", rawRecord(second, P::kInputComp::kCompThreshold, -600)},
        {"ratio row 200, beyond the stated 15", rawRecord(second, P::kInputComp::kCompRatio, 200)},
    };

    test_support::QueuedPrompts prompts;
    NS_Utilities::ScopedUserPrompts answering(&prompts);
    QTemporaryDir folder;
    auto* pane = new CListWidge_zel7a(&window, "file");
    pane->setColTitles(libraryTitles());
    pane->setColSizes(librarySizes());
    CLibTemplateFile file;
    file.setListWidget(pane);
    file.setMemAPI(api.get());
    file.setLibraryKind(kComp);
    const QString old = folder.filePath(QStringLiteral("old.ORV"));
    writeCompFile(old, {{first, beyond}});
    prompts.openPath = old;
    file.openFile();
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    QByteArray held;
    ASSERT_TRUE(static_cast<CLibTemplateListItem*>(pane->rowOfSlot(first))->getLibBuffer(held));
    // The value is brought to the limit without a message box, and this content is what the pane
    // must keep through all the refusals below.
    EXPECT_EQ(attackIn(held), 120);

    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        const QString bad = folder.filePath(QStringLiteral("bad.ORV"));
        // The first entry is acceptable, with an attack of 30. If entries were taken one by one,
        // the 30 would reach the pane before the second was refused.
        writeCompFile(bad, {{first, rawRecord(first, P::kInputComp::kCompAttack, 30)}, {second, k.record}});
        // Emptied in each round, so the box expected below must belong to this file.
        prompts.boxes.clear();
        prompts.openPath = bad;
        file.openFile();
        EXPECT_FALSE(prompts.boxes.isEmpty());
        QByteArray still;
        ASSERT_TRUE(static_cast<CLibTemplateListItem*>(pane->rowOfSlot(first))->getLibBuffer(still));
        // The row still holds the attack of 120 from the old file, not the 30 of the refused one.
        EXPECT_EQ(still, held);
        QByteArray none;
        static_cast<CLibTemplateListItem*>(pane->rowOfSlot(second))->getLibBuffer(none);
        EXPECT_TRUE(none.isEmpty());
        // The document still goes by the old file's path, so a refused file does not become the
        // open one.
        EXPECT_EQ(file.DSL_documentPath(), old);
    }
    delete pane;
}
