// The insert patch windows as the user meets them: the host with the console
// library, the two built add-ons and the console peer on the MIDI service's
// loopback; a recorder stands in for the library manager. The peer's bytes
// are the witness of every patch. Pictures are kept as test artefacts.
#include "AddOnHostFixture.h"

#include "console/model/map/MapNumbers.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "host/AddOnLoader.h"
#include "memapi/IMemAPI.h"
#include "tests/support/memapi/TestMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/addons/support/ArtCaptions.h"
#include "tests/addons/support/OpenerRecorder.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/support/EventLoopWait.h"
#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace console_peer {
// Failures name the addresses.
void PrintTo(const ParamWrite& w, std::ostream* os) {
    *os << w.module << "/" << w.parameter << " ch " << w.channel << " = " << w.value;
}
} // namespace console_peer

using console_peer::ConsolePeer;
using console_peer::ParamWrite;
using test_support::processUntil;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

// The class names are the keys for openWindowsOf, and the titles below are the menu entries that
// open() looks for. A window's own title differs from its menu entry: "InputInsert Editor" opens a
// window titled "Input Insert Patch".
const char kInputClass[] = "NSInputInsertPatch::InputInsertPatchIEditorExtensions";
const char kOutputClass[] = "NSOutputInsertPatch::OutputInsertPatchIEditorExtensions";
const QString kInputTitle = QStringLiteral("InputInsert Editor");
const QString kOutputTitle = QStringLiteral("OutputInsert Editor");

// A row label has this colour while the pointer is over its row. Tests compare it with the text
// colour that labelText reads from the label's palette.
const QColor kHighlightText(51, 102, 214);

// The parts of a window, found as the user's tools see them.
struct Parts {
    // These pointers are a snapshot taken by partsOf and owned by the window. They must be fetched
    // again once the window has been closed or the host restarted, as the last test does.
    CGrid_zel7a* destination = nullptr;
    CGrid_zel7a* source = nullptr;
    QList<QWidget*> cells;
    StateDisplayWidget_zel7a* destinationSlot = nullptr;
    StateDisplayWidget_zel7a* sourceSlot = nullptr;

    // A scroll area holds its widget inside a viewport, so the area is two parents up from the
    // grid. The cast gives null when the grid sits in something else, and a null grid gives null
    // as well.
    static QScrollArea* viewOf(CGrid_zel7a* grid) {
        return grid ? qobject_cast<QScrollArea*>(grid->parentWidget()->parentWidget()) : nullptr;
    }
    QScrollArea* destinationView() const { return viewOf(destination); }
    QScrollArea* sourceView() const { return viewOf(source); }
    QWidget* rowHeader() const { return cells.isEmpty() ? nullptr : cells.first()->parentWidget(); }
    // An out-of-range row or a cell without a label gives an empty string, so this can be polled
    // inside processUntil. The two accessors below index the list directly and need a valid row.
    QString label(int row) const {
        auto* l = cells.value(row) ? cells[row]->findChild<CLabelDisplay_zel7a*>() : nullptr;
        return l ? l->text() : QString();
    }
    QColor labelText(int row) const {
        return cells[row]->findChild<CLabelDisplay_zel7a*>()->palette().color(QPalette::WindowText);
    }
    CNameEditor_zel7a* name(int row) const { return cells[row]->findChild<CNameEditor_zel7a*>(); }
};

// The grids are told apart by their column count alone. The destination matrix has 24 + 64 + 16 +
// 20 = 124 columns in both windows, and a grid of any other width is taken as the source, which
// has 48 + 8 + 64 + 16 + 20 = 156.
Parts partsOf(QWidget* window) {
    Parts p;
    for (CGrid_zel7a* grid : window->findChildren<CGrid_zel7a*>())
        (grid->cols() == 124 ? p.destination : p.source) = grid;
    // Input and output windows give their row cells different object names, so the second name is
    // tried only when the first finds nothing. The position in this list serves as the row number
    // everywhere, so the search order has to match the row order; the label checks would show a
    // mismatch.
    p.cells = window->findChildren<QWidget*>(QStringLiteral("baseFrameIn"));
    if (p.cells.isEmpty())
        p.cells = window->findChildren<QWidget*>(QStringLiteral("baseFrameOut"));
    // The destination editor is made first.
    const auto indicators = window->findChildren<StateDisplayWidget_zel7a*>(QStringLiteral("slot_label"));
    // With any other number of indicators both pointers stay null, and the tests that need them
    // stop at their assertions instead of mixing up the two sides.
    if (indicators.size() == 2) {
        p.destinationSlot = indicators[0];
        p.sourceSlot = indicators[1];
    }
    return p;
}

// Where a cell's centre lies in the grid.
QPoint cellCentre(CGrid_zel7a* grid, int row, int column) {
    QRect r;
    // The grid takes its index as a point, with the column as x and the row as y, the reverse of
    // the row-then-column order of these helpers.
    grid->index2PixelRect(QPoint(column, row), r);
    return r.center();
}

// The position is in the grid's own coordinates and the event goes straight to the grid, so a cell
// scrolled out of view can be clicked without scrolling to it first. Clicking a cell that already
// holds the ball removes the patch.
void click(CGrid_zel7a* grid, int row, int column) {
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, cellCentre(grid, row, column));
}

// The move is sent directly and with no button held, so it counts as hovering and not as a drag,
// and the result does not depend on where the real pointer is.
void moveOver(CGrid_zel7a* grid, int row, int column) {
    const QPointF at = cellCentre(grid, row, column);
    QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &move);
}

// What the column header names over column c: the group, the slot or
// effect the column belongs to (empty for the others) and the column.
struct ColumnName {
    QString group;
    QString part;
    QString column;
};

// Computes the expected header text from the column number, independently of the pictures it is
// compared with. Destination column 116 is GEQ IN 116 - 103 = 13; column 95 has k = 7, so it is
// FX4, side R. Source column 148 is GEQ OUT 148 - 135 = 13, and column 48 is the L side of AD1
// under ST IN.
ColumnName columnName(bool source, int c) {
    const auto slot = [](int k) {
        // A slot has 16 columns, so k = 0 is SLOT 1 column 1 and k = 63 is SLOT 4 column 16. The
        // group stays empty on purpose: the caller takes an empty group as the sign to look for
        // the slot indicator instead of a caption.
        return ColumnName{QString(), QStringLiteral("SLOT %1").arg(k / 16 + 1), QString::number(k % 16 + 1)};
    };
    const auto pair = [](const QString& group, const QString& name, int k) {
        return ColumnName{group, name + QString::number(k / 2 + 1), QLatin1String(k % 2 ? "R" : "L")};
    };
    if (!source) {
        if (c < 24)
            return {QStringLiteral("OMNI OUT"), QString(), QString::number(c + 1)};
        if (c < 88)
            return slot(c - 24);
        if (c < 104)
            return pair(QStringLiteral("EFFECT IN"), QStringLiteral("FX"), c - 88);
        return {QStringLiteral("GEQ IN"), QString(), QString::number(c - 103)};
    }
    if (c < 48)
        return {QStringLiteral("AD IN"), QString(), QString::number(c + 1)};
    if (c < 56)
        return pair(QStringLiteral("ST IN"), QStringLiteral("AD"), c - 48);
    if (c < 120)
        return slot(c - 56);
    if (c < 136)
        return pair(QStringLiteral("EFFECT OUT"), QStringLiteral("FX"), c - 120);
    return {QStringLiteral("GEQ OUT"), QString(), QString::number(c - 135)};
}

// Every test starts with a running host that is online with the peer and has both patch
// confirmations off. Tests then act in two directions: consoleSets plays a change made at the
// console, while clicks go through the grids and are checked with editorWrote and changesSince.
// The value held in the host's memory is read with stored.
class InsertPatchHost : public console_host::AddOnHostFixture {
protected:
    InsertPatchHost()
        : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_inputinsertpatch_addon"),
                                            QStringLiteral("zel7a_outputinsertpatch_addon")},
                            .mainWindowSize = {1280, 900}}) {}

    void SetUp() override {
        // The base set-up comes first because going online and setting preferences both work on
        // the host it starts.
        AddOnHostFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(goOnlineAskingNothing());
    }

    // Adds the recorder that notes requests to open library windows. Its records are emptied here
    // so that a test can compare the whole record text without leftovers from an earlier run.
    void addOtherLibraries() override {
        m_library = m_folder.add(QStringLiteral(ZEL7A_LIBRARY_RECORDER_ADDON));
        ASSERT_FALSE(m_library.isEmpty());
        clearOpenerRecords(m_library);
    }

    // Online, the patch confirmations asking nothing until a test turns them on.
    void goOnlineAskingNothing() {
        // The library test calls this a second time after restarting the host, so the preferences
        // are set again on the new host's memory API.
        ASSERT_NO_FATAL_FAILURE(goOnline());
        setPrefs(false, false);
    }

    // The first flag asks about every patch change, removals and patches to a free destination
    // included. The second asks when a destination already has another source, and also when the
    // channel's return is already patched, as the GEQIN5 case shows. With both off no question
    // comes.
    void setPrefs(bool always, bool replacing) {
        host->memAPI()->MAPI_prefs()->setValue(kPrefConfirmPatchChange, always);
        host->memAPI()->MAPI_prefs()->setValue(kPrefConfirmPatchReplace, replacing);
    }

    // Opens another window from "&Windows > Other Windows".
    QWidget* open(const QString& title) {
        // Any title other than the input one is treated as the output window, so a new kind of
        // window would need its own branch here.
        const char* cls = title == kInputTitle ? kInputClass : kOutputClass;
        QMenu* menu = host->menus()->findMenu(QStringLiteral("&Windows"));
        QAction* entry = nullptr;
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == QStringLiteral("Other Windows") && a->menu())
                for (QAction* b : a->menu()->actions())
                    if (b->text() == title)
                        entry = b;
        EXPECT_NE(entry, nullptr) << title.toStdString();
        if (!entry)
            return nullptr;
        // The windows open before the trigger are remembered so that the new one can be told from
        // them. This is what lets a test open a second window of the same kind and get that one
        // back; null means that no new window appeared.
        const QList<QWidget*> before = openWindowsOf(cls);
        entry->trigger();
        QCoreApplication::processEvents();
        for (QWidget* w : openWindowsOf(cls))
            if (!before.contains(w))
                return w;
        return nullptr;
    }

    // Makes the window large enough to show most of both matrices.
    static void enlarge(QWidget* window, QSize size = QSize(1200, 820)) {
        // Inside the MDI area the frame has to grow as well, or it would cut off the enlarged
        // window. It gets 8 by 30 pixels more than its content. Layout and scroll ranges are
        // settled by the event pass at the end.
        if (auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            holder->resize(size + QSize(8, 30));
        window->resize(size);
        QCoreApplication::processEvents();
    }

    // The patch changes the editor sent the console since a point of the
    // peer's log (without the library edit marks that go with every edit).
    std::vector<ParamWrite> changesSince(std::size_t from) const {
        // The starting point is an index into the peer's whole log, marks included, so a test must
        // take it from changesFromEditor().size() before it acts and not from the size of an
        // earlier result of this function.
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        std::vector<ParamWrite> out;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].module != map::kBackupLibrary)
                out.push_back(all[i]);
        return out;
    }
    QString m_library;
};

// Follows one input window from its first layout through names, alignment, the VSC display and
// pair mode. The 56 rows are 48 channels and four stereo inputs with an L and an R row, so STIN1L
// is row 48 and STIN4R is row 55.
TEST_F(InsertPatchHost, InputWindowShowsBothMatricesWithLabelledAlignedRows) {
    QWidget* window = open(kInputTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Input Insert Patch"));
    EXPECT_TRUE(window->inherits("II_Patch"));
    enlarge(window);
    Parts p = partsOf(window);
    ASSERT_NE(p.destination, nullptr);
    ASSERT_NE(p.source, nullptr);
    EXPECT_EQ(p.destination->rows(), 56);
    EXPECT_EQ(p.destination->cols(), 124);
    EXPECT_EQ(p.source->rows(), 56);
    EXPECT_EQ(p.source->cols(), 156);
    ASSERT_EQ(p.cells.size(), 56);
    const struct {
        int row;
        const char* text;
    } labels[] = {{0, "CH 1"}, {8, "CH 9"}, {9, "CH10"}, {47, "CH48"}, {48, "STIN1L"}, {55, "STIN4R"}};
    // Single-digit channels are padded with a blank, as in "CH 9" against "CH10", and the
    // comparison is exact.
    for (const auto& l : labels)
        EXPECT_EQ(p.label(l.row), QString::fromLatin1(l.text)) << l.row;

    // The short names come from the console and go back to it.
    consoleSets(map::kNameInputChannel, param::kNameInputChannel::kNameShort, 4,
                TNameObserver_zel7a::packWord(QStringLiteral("KICK"), 0));
    EXPECT_TRUE(processUntil([&] { return p.name(4)->text() == QStringLiteral("KICK"); }));
    p.name(6)->setText(QStringLiteral("SNAR"));
    // Setting the text from code presses no key, so the signal for Return is emitted by hand; it
    // is what hands the new name to the console.
    emit p.name(6)->returnPressed();
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameInputChannel, param::kNameInputChannel::kNameShort, 6,
                                       TNameObserver_zel7a::packWord(QStringLiteral("SNAR"), 0)}));

    // Every label's centre lies in its grid row, before and after scrolling.
    const auto aligned = [&](const char* when) {
        for (int r = 0; r < 56; ++r) {
            auto* l = p.cells[r]->findChild<CLabelDisplay_zel7a*>();
            // Both positions go through the window's coordinates, because the row header and the
            // grid are scrolled separately. The upper edge belongs to the row and the lower edge
            // to the next one, hence GE for the top and LT for the bottom.
            const QPoint centre = l->mapTo(window, l->rect().center());
            const int y = p.destination->mapFrom(window, centre).y();
            EXPECT_GE(y, p.destination->cellTop(r)) << when << " row " << r;
            EXPECT_LT(y, p.destination->cellBottom(r)) << when << " row " << r;
        }
    };
    aligned("at the top");
    // Only the source view is scrolled, yet the rows are measured against the destination grid.
    // The assertion that follows makes sure that the destination really moved; otherwise the
    // second alignment check would only repeat the first.
    p.sourceView()->verticalScrollBar()->setValue(p.sourceView()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(p.destinationView()->verticalScrollBar()->value(), 0);
    aligned("scrolled down");

    // The VSC display follows the console.
    auto* vsc = window->findChild<StateDisplayWidget_zel7a*>(QStringLiteral("dispVsc"));
    ASSERT_NE(vsc, nullptr);
    // Its picture says what it shows.
    EXPECT_EQ(
        art_captions::row(QStringLiteral("inputinsertpatch_addon"), QStringLiteral("kelv_iiptch_vsc.png"))
            .param(QStringLiteral("text")),
        QStringLiteral("VSC"));
    consoleSets(map::kSetupVSCOn, param::kSetupVSCOn::kVSCOn, 0, 1);
    EXPECT_TRUE(processUntil([&] { return vsc->value() == 1; }));

    // Pair mode relabels at once.
    consoleSets(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 1);
    EXPECT_TRUE(processUntil([&] { return p.label(1) == QStringLiteral("CH25"); }));
    // Only row 1 is waited for. Rows 0 and 2 are read right after it, so the relabelling has to
    // reach all rows in the same pass. The order becomes CH1, CH25, CH2.
    EXPECT_EQ(p.label(0), QStringLiteral("CH 1"));
    EXPECT_EQ(p.label(2), QStringLiteral("CH 2"));
    consoleSets(map::kSetupPairMode, param::kSetupPairMode::kPairMode, 0, 0);
    EXPECT_TRUE(processUntil([&] { return p.label(1) == QStringLiteral("CH 2"); }));
}

// Over every column of both matrices of both windows its header names the
// column, the slot or effect it belongs to and its group; the slot groups
// are named by their slot indicators.
TEST_F(InsertPatchHost, EveryColumnIsNamedOnItsHeaderOverItsCells) {
    // The check is geometric: the centre of a column is carried over to the header, and the
    // captions recorded for the header picture are looked up at that x. A picture shifted against
    // its grid fails here even when all its texts are right.
    for (const QString& title : {kInputTitle, kOutputTitle}) {
        SCOPED_TRACE(title.toStdString());
        const QString addOn = title == kInputTitle ? QStringLiteral("inputinsertpatch_addon")
                                                   : QStringLiteral("outputinsertpatch_addon");
        const QString prefix =
            title == kInputTitle ? QStringLiteral("kelv_iiptch") : QStringLiteral("kelv_oiptch");
        QWidget* window = open(title);
        ASSERT_NE(window, nullptr);
        enlarge(window);
        Parts p = partsOf(window);
        ASSERT_NE(p.destinationSlot, nullptr);
        ASSERT_NE(p.sourceSlot, nullptr);
        for (bool source : {false, true}) {
            CGrid_zel7a* grid = source ? p.source : p.destination;
            StateDisplayWidget_zel7a* indicator = source ? p.sourceSlot : p.destinationSlot;
            // The slot indicator is a child of the column header, so its parent is the header, and
            // the indicator's geometry is in the same coordinates as the x computed below.
            QWidget* header = indicator->parentWidget();
            const QList<NSArtGen::Caption> captions =
                art_captions::of(addOn, prefix + (source ? QStringLiteral("_r_upperframe.png")
                                                         : QStringLiteral("_l_upperframe.png")));
            for (int c = 0; c < grid->cols(); ++c) {
                SCOPED_TRACE(QStringLiteral("%1 column %2")
                                 .arg(source ? "source" : "destination")
                                 .arg(c)
                                 .toStdString());
                const ColumnName name = columnName(source, c);
                const QPoint centre(grid->cellLeft(c) + grid->cellWidth(c) / 2, 0);
                // Going through the window takes in the scroll offsets of both grid and header.
                // The y of 0 is arbitrary, since only x is used.
                const int x = header->mapFrom(window, grid->mapTo(window, centre)).x();
                // The header has three lines of text: the column at height 32, the slot or effect
                // at 22 and the group at 8. For a column without a part the expected text is
                // empty, so a stray caption on the middle line fails too.
                EXPECT_EQ(art_captions::at(captions, QPointF(x, 32)), name.column);
                EXPECT_EQ(art_captions::at(captions, QPointF(x, 22)), name.part);
                if (name.group.isEmpty()) {
                    EXPECT_TRUE(indicator->geometry().contains(QPoint(x, 8)));
                } else {
                    EXPECT_EQ(art_captions::at(captions, QPointF(x, 8)), name.group);
                }
            }
        }
    }
}

// Shows that a click changes the host's memory by the patch rules but sends the console only the
// change the user made. It covers a return patched on the source grid, a send patched on the
// destination grid and a change that comes from the console.
TEST_F(InsertPatchHost, PatchesTravelThroughTheRulesToTheConsole) {
    QWidget* window = open(kInputTitle);
    ASSERT_NE(window, nullptr);
    Parts p = partsOf(window);
    // Waits until CH1's return is known to be unpatched, because the first click has to make a
    // patch and not remove one.
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInInsertInput, 0, 0) == 0; }));

    // CH1's return from GEQOUT13: the rack's input follows CH1's send.
    std::size_t mark = peer->changesFromEditor().size();
    // Row 0, column 148 is CH1 and GEQOUT13. The value is not simply the column plus one: GEQOUT1
    // to the left is 137 and GEQOUT5 is 141, both column plus one, but GEQOUT13 is 159.
    click(p.source, 0, 148);
    EXPECT_TRUE(
        editorWrote(ParamWrite{map::kPatchInInsertInput, param::kPatchInInsertInput::kPatchIn, 0, 159}));
    // Its companions by the rules, GEQIN13 fed from CH1's send and CH1's
    // insert on, are made in memory; the console makes them itself from the
    // one change it hears, so that change is all that is sent.
    EXPECT_TRUE(
        processUntil([&] { return stored(map::kPatchInGEQSrc, param::kPatchInGEQSrc::kGEQIn, 12) == 1; }));
    // Index 0 is CH1. In the check before, index 12 is GEQIN13 and the value 1 stands for CH1.
    EXPECT_EQ(stored(map::kInputInsert, param::kInputInsert::kInsertOn, 0), 1);
    // An unwanted extra write could still be on its way, so the loop runs on for a moment before
    // the list is compared as a whole.
    console_host::runFor(100);
    EXPECT_EQ(changesSince(mark), (std::vector<ParamWrite>{{map::kPatchInInsertInput,
                                                            param::kPatchInInsertInput::kPatchIn, 0, 159}}));
    // The two grids are indexed differently. The source grid is asked by row and gives the source
    // number, here 159 for CH1. The destination grid is asked by column and gives the row of its
    // ball, with a negative value when the column has none.
    EXPECT_EQ(p.source->getValue(0, false), 159);
    EXPECT_EQ(p.destination->getValue(116, false), 0) << "the ball at CH1 x GEQIN13";
    click(p.source, 0, 148);
    EXPECT_TRUE(
        editorWrote(ParamWrite{map::kPatchInInsertInput, param::kPatchInInsertInput::kPatchIn, 0, 0}));
    EXPECT_TRUE(processUntil([&] { return p.destination->getValue(116, false) < 0; }));

    // CH5's send to OMNIOUT3, which MIX2 fed.
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 2, 2);
    mark = peer->changesFromEditor().size();
    // Row 4 is CH5 and column 2 is OMNIOUT3. Input sends to the OMNI outputs are numbered row +
    // 93, which gives 97 here. The patch-in and patch-out modules each hold a source for the same
    // output, so giving it to a channel must clear MIX2 from the other module.
    click(p.destination, 4, 2);
    EXPECT_TRUE(
        editorWrote(ParamWrite{map::kPatchInOMNIOutSrc, param::kPatchInOMNIOutSrc::kPatchOut, 2, 97}));
    // The rules take OMNIOUT3 from MIX2 in memory; the console does so itself.
    EXPECT_TRUE(processUntil([&] { return stored(map::kPatchOutOMNIOutSrc, 0, 2) == 0; }));
    console_host::runFor(100);
    EXPECT_EQ(changesSince(mark), (std::vector<ParamWrite>{{map::kPatchInOMNIOutSrc,
                                                            param::kPatchInOMNIOutSrc::kPatchOut, 2, 97}}));
    EXPECT_EQ(p.destination->getValue(2, false), 4);

    // The console changes STIN1L's return: the source grid repaints with it.
    const int repaints = p.source->repaintCount();
    consoleSets(map::kPatchInInsertInput, param::kPatchInInsertInput::kPatchIn, 48, 7);
    // The new value is there as soon as the console's change has been taken in, while the repaint
    // comes later from the event loop and has to be waited for.
    EXPECT_EQ(p.source->getValue(48, false), 7);
    EXPECT_TRUE(processUntil([&] { return p.source->repaintCount() > repaints; }));
}

// The rectangles are given as column, row, width and height. An effect in use frees its two effect
// columns and masks one graphic EQ column from the right end. With 3 in use, the destination mask
// starts at 88 + 2 * 3 = 94 and also covers 121 to 123, which are GEQIN18 to GEQIN20. With 8 in
// use no effect column is masked, but eight EQ columns are.
TEST_F(InsertPatchHost, EffectsInUseMaskTheirColumns) {
    QWidget* window = open(kInputTitle);
    ASSERT_NE(window, nullptr);
    Parts p = partsOf(window);
    const struct {
        int effects;
        QList<QRect> destination, source;
    } cases[] = {
        {0, {QRect(88, 0, 16, 56)}, {QRect(120, 0, 16, 56)}},
        {3, {QRect(94, 0, 10, 56), QRect(121, 0, 3, 56)}, {QRect(126, 0, 10, 56), QRect(153, 0, 3, 56)}},
        {8, {QRect(116, 0, 8, 56)}, {QRect(148, 0, 8, 56)}}};
    for (const auto& c : cases) {
        consoleSets(map::kNumActiveFx, param::kNumActiveFx::kActiveFx, 0, c.effects);
        EXPECT_TRUE(processUntil([&] { return p.destination->maskedCells() == c.destination; })) << c.effects;
        EXPECT_EQ(p.source->maskedCells(), c.source) << c.effects;
    }
}

// Runs the same few cells through the combinations of the two preferences and checks the exact
// question, its default button and whether a patch follows. The steps build on each other, so
// their order matters.
TEST_F(InsertPatchHost, ConfirmationsAskAsThePreferencesSay) {
    QWidget* window = open(kInputTitle);
    ASSERT_NE(window, nullptr);
    Parts p = partsOf(window);
    test_support::PromptAnswers answers;
    // Puts the recorded answers in place of real message boxes until the end of the test. It has
    // to be declared after the answers, so that it goes first and does not outlive the object it
    // points to.
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 2, 2);

    const QString ch5 = QStringLiteral("Change Patch?\n[OMNIOUT3] : MIX2 -> INS CH5");
    // Each case: preferences, the cell, the answer, the question expected
    // (empty: none) and whether the patch is made.
    struct Case {
        const char* what;
        bool always, replacing;
        QMessageBox::StandardButton answer;
        QString question;
        bool made;
    };
    // The two refused cases come first because they leave MIX2 on OMNIOUT3, so the next case meets
    // the same question. The accepted case is last, since it takes MIX2 away.
    const Case cases[] = {
        {"13 alone, No", false, true, QMessageBox::No, ch5, false},
        {"13 alone, closed (Escape answers No)", false, true, QMessageBox::NoButton, ch5, false},
        {"13 alone, Yes", false, true, QMessageBox::Yes, ch5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPrefs(c.always, c.replacing);
        answers.questions.clear();
        answers.answer = c.answer;
        const std::size_t before = peer->changesFromEditor().size();
        click(p.destination, 4, 2);
        // Asserted and not merely expected, because the entries at index 0 are read next.
        ASSERT_EQ(answers.questions.size(), c.question.isEmpty() ? 0 : 1);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(answers.questions[0], c.question);
            EXPECT_EQ(answers.captions[0], QStringLiteral("Confirmation"));
            EXPECT_EQ(answers.defaults[0], QMessageBox::No);
            EXPECT_EQ(answers.buttons[0], QMessageBox::Yes | QMessageBox::No);
        }
        if (c.made) {
            EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInOMNIOutSrc, 0, 2, 97}));
        } else {
            // Nothing positive can be waited for after a refusal, so the loop runs for a while and
            // the log is then searched for a write that should not be there.
            console_host::runFor(100);
            EXPECT_EQ(console_host::sentValues(*peer, before, map::kPatchInOMNIOutSrc, 0).size(), 0u);
            EXPECT_LT(p.destination->getValue(2, false), 0);
        }
    }

    // Removing the ball asks only under preference 5.
    setPrefs(false, true);
    answers.questions.clear();
    click(p.destination, 4, 2);
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInOMNIOutSrc, 0, 2, 0}));
    // The next click acts as a toggle on the stored patch. Without this wait it could meet the old
    // value and remove instead of make the patch, and the question would read differently.
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInOMNIOutSrc, 0, 2) == 0; }));
    setPrefs(true, false);
    answers.answer = QMessageBox::Yes;
    click(p.destination, 4, 2);
    ASSERT_EQ(answers.questions.size(), 1);
    // The old source reads NONE and no longer MIX2, because the accepted patch above took the
    // output from MIX2 and removing that patch did not give it back.
    EXPECT_EQ(answers.questions[0], QStringLiteral("Change Patch?\n[OMNIOUT3] : NONE -> INS CH5"));
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInOMNIOutSrc, 0, 2) == 97; }));
    click(p.destination, 4, 2);
    ASSERT_EQ(answers.questions.size(), 2);
    EXPECT_EQ(answers.questions[1], QStringLiteral("Change Patch?\n[OMNIOUT3] : INS CH5 -> NONE"));
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInOMNIOutSrc, 0, 2) == 0; }));

    // Neither preference: no question, the patch is made.
    setPrefs(false, false);
    answers.questions.clear();
    click(p.destination, 4, 2);
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInOMNIOutSrc, 0, 2, 97}));
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInOMNIOutSrc, 0, 2) == 97; }));
    // Takes the ball off again so that OMNIOUT3 is free for the pair mode step at the end.
    click(p.destination, 4, 2);
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInOMNIOutSrc, 0, 2) == 0; }));

    // CH2 to GEQIN5 while its return comes from GEQOUT5 (GEQIN5 free).
    consoleSets(map::kPatchInInsertInput, 0, 1, 141);
    // GEQIN5 is index 4, and both the input and the output side are cleared, so the destination
    // counts as free. CH2's return of 141 is GEQOUT5, which is then the only reason for a question
    // under the replace preference.
    consoleSets(map::kPatchInGEQSrc, 0, 4, 0);
    consoleSets(map::kPatchOutGEQSrc, 0, 4, 0);
    setPrefs(false, true);
    answers.answer = QMessageBox::No;
    const std::size_t geqBefore = peer->changesFromEditor().size();
    // Row 1 is CH2, and column 108 is GEQIN 108 - 103 = 5. The question gets a second paragraph
    // that names the return already in use.
    click(p.destination, 1, 108);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(
        answers.questions[0],
        QStringLiteral("Change Patch?\n[GEQIN5] : NONE -> INS CH2\n\nGEQOUT5 Already Patched to INS CH2"));
    console_host::runFor(100);
    EXPECT_EQ(stored(map::kPatchInGEQSrc, 0, 4), 0);
    EXPECT_TRUE(console_host::sentValues(*peer, geqBefore, map::kPatchInGEQSrc, 0).empty());

    // In pair mode row 1 is CH25.
    consoleSets(map::kSetupPairMode, 0, 0, 1);
    answers.questions.clear();
    // MIX2 is put back on OMNIOUT3 so that the replace preference has something to ask about. The
    // answer is still No from the step before, so the output must stay unpatched at the end.
    consoleSets(map::kPatchOutOMNIOutSrc, 0, 2, 2);
    click(p.destination, 1, 2);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0], QStringLiteral("Change Patch?\n[OMNIOUT3] : MIX2 -> INS CH25"));
    EXPECT_EQ(stored(map::kPatchInOMNIOutSrc, 0, 2), 0);
}

// Covers the parts of the window that follow the user and not the patch data: linked scrolling,
// the keyboard cursor, the row highlight, the slot indicators and focus between two windows.
TEST_F(InsertPatchHost, ScrollingHighlightSlotsAndFocusFollowTheUser) {
    QWidget* window = open(kInputTitle);
    ASSERT_NE(window, nullptr);
    // Smaller than the usual size, so that both matrices are larger than their views and can be
    // scrolled in both directions.
    enlarge(window, QSize(900, 600));
    Parts p = partsOf(window);
    QWidget* header = p.rowHeader();
    ASSERT_NE(header, nullptr);
    const int headerTop = header->y();

    // Down: all three move together; sideways: only that grid and its header.
    p.sourceView()->verticalScrollBar()->setValue(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.destinationView()->verticalScrollBar()->value(), 40);
    // The row header has no scroll bar of its own here. It is moved inside its parent, so
    // scrolling down by 40 shows as a y that is 40 smaller. The column headers do the same with x.
    EXPECT_EQ(header->y(), headerTop - 40);
    QWidget* sourceColumns = p.sourceSlot->parentWidget();
    QWidget* destinationColumns = p.destinationSlot->parentWidget();
    const int destinationLeft = destinationColumns->x();
    p.sourceView()->horizontalScrollBar()->setValue(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(sourceColumns->x(), -30);
    EXPECT_EQ(p.destinationView()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(destinationColumns->x(), destinationLeft);
    p.destinationView()->horizontalScrollBar()->setValue(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(destinationColumns->x(), -20);
    EXPECT_EQ(sourceColumns->x(), -30);
    EXPECT_EQ(p.sourceView()->verticalScrollBar()->value(), 40);

    // The keyboard cursor scrolls its cell into view, with room around it.
    moveOver(p.source, 0, 0);
    // The move before this puts the cursor on column 0, so 60 steps to the right end on column 60.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(p.source, Qt::Key_Right);
    QRect cell;
    p.source->index2PixelRect(QPoint(60, 0), cell);
    const int left = p.sourceView()->horizontalScrollBar()->value();
    // Two cell widths from the centre to each side must be visible, which leaves one and a half
    // cells of room beyond the cell's own edges.
    EXPECT_GE(cell.center().x() - 2 * cell.width(), left);
    EXPECT_LE(cell.center().x() + 2 * cell.width(), left + p.sourceView()->viewport()->width());
    EXPECT_GT(left, 0);
    EXPECT_EQ(sourceColumns->x(), -left);
    p.sourceView()->horizontalScrollBar()->setValue(30);
    QCoreApplication::processEvents();

    // The filler under the row header stands in for the horizontal bar.
    QWidget* filler = nullptr;
    // The filler is found by its place and size: it lies beside the frame around the row header,
    // under the same parent, and has the same width.
    for (QWidget* w :
         header->parentWidget()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != header->parentWidget() && w->width() == header->parentWidget()->width())
            filler = w;
    ASSERT_NE(filler, nullptr);
    EXPECT_TRUE(filler->isVisible());

    // The highlight follows the pointer from row 5 to 6 and leaves with it.
    moveOver(p.destination, 5, 3);
    EXPECT_EQ(p.labelText(5), kHighlightText);
    // The pointer goes to the other grid without a leave event for the first one. The highlight is
    // therefore shared by both grids, and the new row has to clear the old one.
    moveOver(p.source, 6, 3);
    EXPECT_EQ(p.labelText(6), kHighlightText);
    EXPECT_EQ(p.labelText(5), QColor(167, 207, 211));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p.source, &leave);
    EXPECT_EQ(p.labelText(6), QColor(167, 207, 211));

    // The slot indicators follow the cascade and QRX settings.
    const struct {
        // The last two numbers are the values expected on the source and destination indicators.
        // All four settings are written in every case, so none carries over. The source indicator
        // goes through 2, 1 and 0, while the destination one is expected at 1 throughout.
        int machine, type, qrxIn, qrxOut, input, output;
    } settings[] = {{1, 4, 0, 0, 2, 1}, {2, 6, 0, 0, 1, 1}, {0, 0, 6, 5, 0, 1}};
    for (const auto& s : settings) {
        consoleSets(map::kSetupDIOCascade, param::kSetupDIOCascade::kDIOCascadeType, 0, s.type);
        consoleSets(map::kSetupDIOCascade, param::kSetupDIOCascade::kDIOMachineID, 0, s.machine);
        consoleSets(map::kQRXSetup, param::kQRXSetup::kQRXInPort, 0, s.qrxIn);
        consoleSets(map::kQRXSetup, param::kQRXSetup::kQRXOutPort, 0, s.qrxOut);
        EXPECT_TRUE(processUntil([&] {
            return p.sourceSlot->value() == s.input && p.destinationSlot->value() == s.output;
        })) << s.machine
            << "/" << s.type << " " << s.qrxIn << "/" << s.qrxOut << ": " << p.sourceSlot->value() << " "
            << p.destinationSlot->value();
    }

    // Entering a grid focuses it only in the active window.
    QWidget* other = open(kOutputTitle);
    ASSERT_NE(other, nullptr);
    Parts q = partsOf(other);
    host->mainWindow()->activateWindow();
    // Activation has to be settled before the enter events are sent, since the grid's answer to
    // them depends on which window is active.
    if (auto* holder = qobject_cast<QMdiSubWindow*>(other->parentWidget()))
        holder->mdiArea()->setActiveSubWindow(holder);
    QCoreApplication::processEvents();
    ASSERT_TRUE(processUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QEvent enter(QEvent::Enter);
    // The same enter event goes first to the input window, now inactive, and then to the active
    // output window, so the only difference between the two checks is the active state.
    QCoreApplication::sendEvent(p.source, &enter);
    EXPECT_FALSE(p.source->hasFocus());
    QCoreApplication::sendEvent(q.source, &enter);
    EXPECT_TRUE(processUntil([&] { return q.source->hasFocus(); }));
}

// Checks what differs from the input window: 39 rows in two label colours, read-only monitor
// names, rows that stay masked and the output side's own modules. Mixes take rows 0 to 23,
// matrices start at 24, ST BR is 35 and the monitors are 36 to 38.
TEST_F(InsertPatchHost, OutputWindowPatchesTheBusesWithFixedLabels) {
    QWidget* window = open(kOutputTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Output Insert Patch"));
    Parts p = partsOf(window);
    ASSERT_EQ(p.cells.size(), 39);
    EXPECT_EQ(p.destination->rows(), 39);
    EXPECT_EQ(p.source->cols(), 156);
    const struct {
        int row;
        const char* text;
        QColor colour;
    } labels[] = {{0, "MIX 1", QColor(255, 150, 0)},        {9, "MIX10", QColor(255, 150, 0)},
                  {24, "MTRX 1", QColor(255, 150, 0)},      {35, "ST BR", QColor(255, 150, 0)},
                  {36, "MONITOR L", QColor(255, 255, 255)}, {38, "MONITOR C", QColor(255, 255, 255)}};
    for (const auto& l : labels) {
        EXPECT_EQ(p.label(l.row), QString::fromLatin1(l.text)) << l.row;
        EXPECT_EQ(p.labelText(l.row), l.colour) << l.row;
    }
    consoleSets(map::kSetupPairMode, 0, 0, 1);
    EXPECT_TRUE(processUntil([&] { return p.label(1) == QStringLiteral("MIX 2"); }))
        << p.label(1).toStdString();
    // Names: mix, matrix and stereo rows follow the console; monitors are read-only.
    consoleSets(map::kNameMatrixModule, 0, 1, TNameObserver_zel7a::packWord(QStringLiteral("FILL"), 0));
    // The matrix name at index 1 appears on row 24 + 1 = 25, after the 24 mixes.
    EXPECT_TRUE(processUntil([&] { return p.name(25)->text() == QStringLiteral("FILL"); }));
    for (int r = 36; r <= 38; ++r)
        EXPECT_TRUE(p.name(r)->isReadOnly()) << r;
    EXPECT_FALSE(p.name(35)->isReadOnly());

    // MIX1's send to GEQIN2: the rule feeds its return from GEQOUT2.
    std::size_t mark = peer->changesFromEditor().size();
    // Row 0 is MIX1 and column 105 is GEQIN2, index 1 in the module. Output rows are numbered from
    // 57 for the graphic EQ inputs, so MIX1 is written as 57. The return value 138 is GEQOUT2.
    click(p.destination, 0, 105);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchOutGEQSrc, param::kPatchOutGEQSrc::kGEQIn, 1, 57}));
    EXPECT_TRUE(processUntil([&] { return p.source->getValue(0, false) == 138; }))
        << p.source->getValue(0, false);
    EXPECT_EQ(stored(map::kPatchOutInsertInput, param::kPatchOutInsertInput::kPatchIn, 0), 138);
    // The return is the rules' companion: the console makes it itself.
    console_host::runFor(100);
    EXPECT_EQ(changesSince(mark),
              (std::vector<ParamWrite>{{map::kPatchOutGEQSrc, param::kPatchOutGEQSrc::kGEQIn, 1, 57}}));
    click(p.destination, 0, 105);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchOutGEQSrc, param::kPatchOutGEQSrc::kGEQIn, 1, 0}));

    // The monitor rows stay masked whatever the effects in use.
    const QRect destinationMonitors(0, 36, 124, 3), sourceMonitors(0, 36, 156, 3);
    // The effect mask ends at row 36 here because the monitor rows have a mask of their own over
    // the full width. The whole list is not compared, only that it contains the rectangles in
    // question.
    for (int effects : {0, 8}) {
        consoleSets(map::kNumActiveFx, 0, 0, effects);
        const QRect effectMask = effects == 0 ? QRect(88, 0, 16, 36) : QRect(116, 0, 8, 36);
        EXPECT_TRUE(processUntil([&] { return p.destination->maskedCells().contains(effectMask); }))
            << effects;
        EXPECT_TRUE(p.destination->maskedCells().contains(destinationMonitors)) << effects;
        EXPECT_TRUE(p.source->maskedCells().contains(sourceMonitors)) << effects;
    }

    // MONITOR L to GEQIN1 while its return comes from GEQOUT1.
    test_support::PromptAnswers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    // Index 0 of the monitor module is MONITOR L, and 137 is GEQOUT1. Clearing GEQIN1 on both
    // sides leaves the existing return as the reason for the question.
    consoleSets(map::kPatchMonitorInsertInput, 0, 0, 137);
    consoleSets(map::kPatchInGEQSrc, 0, 0, 0);
    consoleSets(map::kPatchOutGEQSrc, 0, 0, 0);
    setPrefs(false, true);
    // Row 36 is the first monitor row, and column 104 is GEQIN 104 - 103 = 1. The row lies under
    // the monitor mask, yet the click still leads to the question.
    click(p.destination, 36, 104);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0],
              QStringLiteral(
                  "Change Patch?\n[GEQIN1] : NONE -> INS MON L\n\nGEQOUT1 Already Patched to INS MON L"));

    // The highlight restores each row's own colour.
    moveOver(p.destination, 37, 0);
    EXPECT_EQ(p.labelText(37), kHighlightText);
    moveOver(p.destination, 10, 0);
    // Row 37 is white and row 10 is orange, so going back to one common colour for all rows would
    // fail in one of the two checks.
    EXPECT_EQ(p.labelText(37), QColor(255, 255, 255));
    moveOver(p.destination, 11, 0);
    EXPECT_EQ(p.labelText(10), QColor(255, 150, 0));
}

// The window is bound to the host's memory API when it is opened, and later calls have to succeed
// without changing that. Both kinds of window are checked by counting child objects and then by a
// real patch.
TEST_F(InsertPatchHost, ASecondOrNullMemoryAPIChangesNothing) {
    const struct {
        const QString& title;
        const char* guid;
    } kinds[] = {{kInputTitle, "{D7B66394-322B-490E-A063-C88AE1E4D36F}"},
                 {kOutputTitle, "{7765F5C2-7A8A-4459-9161-8C228513D0FA}"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.title.toStdString());
        QWidget* window = open(k.title);
        ASSERT_NE(window, nullptr);
        LoadedAddOn* addOn = host->loader()->findByClass(QUuid(QString::fromLatin1(k.guid)));
        ASSERT_NE(addOn, nullptr);
        int status = -1;
        IEditorExtensions_zel7a* extensions = addOn->plugIn->GetEditorExtensions(window, &status);
        ASSERT_NE(extensions, nullptr);
        Parts p = partsOf(window);
        // Binding again would add observers as child objects, so the counts before and after the
        // calls show whether anything was attached a second time.
        const int observers = int(p.name(0)->findChildren<QObject*>().size());
        const int notifiers = int(window->findChildren<QObject*>().size());
        // This object lives for one round of the loop only, while the window stays open. A window
        // that had taken it over would be left with a pointer to a destroyed object.
        TestMemAPI other;
        // Tries the API already in use, a different one and null, in that order, and each call has
        // to report 0.
        for (IMemAPI* api : {host->memAPI(), static_cast<IMemAPI*>(&other), static_cast<IMemAPI*>(nullptr)})
            EXPECT_EQ(extensions->SetMemAPI(api), 0);
        EXPECT_EQ(int(p.name(0)->findChildren<QObject*>().size()), observers);
        EXPECT_EQ(int(window->findChildren<QObject*>().size()), notifiers);
        EXPECT_EQ(p.destination->appendedAddressCount(), 130);
        // Still bound to the host's memory API: a click reaches the console.
        click(p.destination, 2, 0);
        // The click is on row 2 and column 0. Sends to the OMNI outputs start at 93 for input rows
        // and at 149 for output rows, which gives 93 + 2 = 95 and 149 + 2 = 151.
        const int value = k.title == kInputTitle ? 95 : 151;
        EXPECT_TRUE(editorWrote(ParamWrite{
            k.title == kInputTitle ? map::kPatchInOMNIOutSrc : map::kPatchOutOMNIOutSrc, 0, 0, value}));
        IGenericEditorPluginInterface_zel7a* owner = nullptr;
        EXPECT_EQ(extensions->GetAddOn(&owner), 0);
        EXPECT_EQ(owner, addOn->plugIn);
        QVariant data;
        EXPECT_EQ(extensions->GetPrivateData(&data), long(0x80000001));
        // Takes the patch off again and waits until the column has no ball.
        click(p.destination, 2, 0);
        ASSERT_TRUE(processUntil([&] { return p.destination->getValue(0, false) < 0; }));
    }
}

// Makes the pictures that are kept for looking at. Apart from the windows opening, only the
// highlight is checked, so the patches are set from the console side and need no clicks.
TEST_F(InsertPatchHost, PicturesOfBothWindowsWithBallsMasksAndAHighlight) {
    // Three effects in use; balls on effect and graphic-EQ columns, shown
    // scrolled to the effect columns with their masks.
    consoleSets(map::kNumActiveFx, 0, 0, 3);
    // The sums are a row plus the first number of its kind: input rows start at 25 for effects and
    // at 1 for graphic EQs, and output rows start at 81 for effects. CH2 is row 1, so it is
    // written as 1 + 25 = 26.
    consoleSets(map::kPatchInEffectSrc, 0, 1, 1 + 25);  // CH2 -> FX2 in 1
    consoleSets(map::kPatchInGEQSrc, 0, 0, 2 + 1);      // CH3 -> GEQIN1
    consoleSets(map::kPatchInInsertInput, 0, 3, 121);   // CH4 <- FX1L
    consoleSets(map::kPatchOutEffectSrc, 0, 1, 1 + 81); // MIX2 -> FX2 in 1
    consoleSets(map::kPatchOutInsertInput, 0, 4, 124);  // MIX5 <- FX2R
    for (const QString& title : {kInputTitle, kOutputTitle}) {
        QWidget* window = open(title);
        ASSERT_NE(window, nullptr);
        enlarge(window, QSize(1100, 700));
        Parts p = partsOf(window);
        // Scrolls to eight columns before the effect columns, which start at 88 here and at 120 in
        // the source grid, so that the end of the slot columns is in the picture too.
        p.destinationView()->horizontalScrollBar()->setValue(p.destination->cellLeft(80));
        p.sourceView()->horizontalScrollBar()->setValue(p.source->cellLeft(112));
        // Column 90 is the L side of FX2, which is not masked with three effects in use.
        moveOver(p.destination, 2, 90);
        QCoreApplication::processEvents();
        EXPECT_EQ(p.labelText(2), kHighlightText);
        savePictures(window, title == kInputTitle ? QStringLiteral("inputinsertpatch_window")
                                                  : QStringLiteral("outputinsertpatch_window"));
    }
}

// Takes the windows through a whole session: library keys, two windows of one kind, a restart, a
// new document and quitting. Every part relies on the state left by the one before.
TEST_F(InsertPatchHost, LibraryKeysSecondWindowsRestartNewDocumentAndQuit) {
    QWidget* input = open(kInputTitle);
    QWidget* output = open(kOutputTitle);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    for (QWidget* w : {input, output}) {
        auto* key = w->findChild<COnOffButton_zel7a*>(QStringLiteral("libraryButton"));
        ASSERT_NE(key, nullptr);
        QTest::mouseClick(key, Qt::LeftButton);
        // The key acts on the click and must come up again; it does not stay pressed like an
        // on/off switch.
        EXPECT_FALSE(key->isDown());
    }
    // Records are joined by semicolons, so one semicolon means that both requests have arrived.
    // Their order is that of the clicks, with the input window first.
    ASSERT_TRUE(processUntil([&] { return openerRecords(m_library).count(QLatin1Char(';')) == 1; }))
        << openerRecords(m_library).toStdString();
    EXPECT_EQ(openerRecords(m_library), QStringLiteral("window 7;window 8"));

    // A second input window works alike.
    QWidget* second = open(kInputTitle);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, input);
    Parts s = partsOf(second);
    click(s.source, 2, 0);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInInsertInput, 0, 2, 1}));
    // The patch is made in the second window but looked for in the first, which shows that both
    // follow the same memory.
    EXPECT_TRUE(processUntil([&] { return partsOf(input).source->getValue(2, false) == 1; }));

    // Both kinds reopen bound at the next start.
    ASSERT_TRUE(host->shutdown());
    // All window and part pointers taken so far end with the old host. From here on the windows
    // are looked up again by class.
    host.reset();
    ASSERT_NO_FATAL_FAILURE(startHost(true));
    ASSERT_NO_FATAL_FAILURE(goOnlineAskingNothing());
    ASSERT_TRUE(processUntil(
        [&] { return !openWindowsOf(kInputClass).isEmpty() && !openWindowsOf(kOutputClass).isEmpty(); }));
    // Input windows are told apart only by class here, so this is whichever one comes first, and
    // the checks below hold for any of them.
    QWidget* restored = openWindowsOf(kInputClass).first();
    Parts r = partsOf(restored);
    EXPECT_EQ(r.label(0), QStringLiteral("CH 1"));
    click(r.source, 3, 1);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInInsertInput, 0, 3, 2}));
    EXPECT_TRUE(processUntil([&] { return r.source->getValue(3, false) == 2; }));

    // After File > New the windows still show and write.
    test_support::PromptAnswers answers;
    // New may ask what to do with the current document, and the test answers Discard so that it
    // goes on without saving.
    answers.answer = QMessageBox::Discard;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    QMenu* file = host->menus()->findMenu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    for (QAction* a : file->actions())
        if (a->text() == QStringLiteral("New"))
            a->trigger();
    QCoreApplication::processEvents();
    // The window is looked up after the new document is made, so the test does not depend on
    // whether the old window was kept or replaced.
    Parts o = partsOf(openWindowsOf(kOutputClass).first());
    // Row 3 is MIX4, so the value is 149 + 3 = 152, and the destination column then reports row 3.
    click(o.destination, 3, 0);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchOutOMNIOutSrc, 0, 0, 152}));
    EXPECT_TRUE(processUntil([&] { return o.destination->getValue(0, false) == 3; }));

    // Closing one window, then quitting at once, is clean (the sanitizers watch).
    openWindowsOf(kOutputClass).first()->close();
    // No event pass comes between closing and shutting down, so whatever closing has left to the
    // event loop is still pending when the shutdown begins.
    EXPECT_TRUE(host->shutdown());
    host.reset();
}

} // namespace
