// The choice and text controls on a memory API of the tests' own: the pop-up
// selector and its choice window, the state display and pixmap switcher, the
// pull-down menu, the text slider, the name editor and the small labels.
#include "tests/widgets/controls/ControlsTestSupport.h"

#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "widgets/controls/CMovieWidget_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CPullDownMenu_zel7a.h"
#include "widgets/controls/CTabWidget_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/CTransLabel_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

using namespace controls_test;

namespace {

constexpr short kChoices = 300; // a module of the tests' own
// A pop-up holds this id while its list is still to be loaded and the complement, ~77 = -78, once
// it is loaded; several tests read the state from tableId().
constexpr int kTable = 77;

// The test memory API with one string table: "Name 0" .. "Name 255".
class TableMemAPI : public TestMemAPI {
public:
    // Loads are counted after the null check, so a call without a list leaves the count alone. An
    // unknown table counts as a load but gives an empty list and kMAPI_Partial.
    long MAPI_stringList(int tableId, QStringList* list) override {
        if (!list)
            return kMAPI_Partial;
        list->clear();
        ++loads;
        if (tableId != kTable)
            return kMAPI_Partial;
        if (shared) {
            // Handed on shared, as the console's memory API hands its tables.
            *list = table;
            return kMAPI_OK;
        }
        for (int i = 0; i < 256; ++i)
            list->append(QStringLiteral("Name %1").arg(i));
        return kMAPI_OK;
    }
    int loads = 0;
    // When set, callers get a copy of table that shares its data, so pop-ups loaded one after the
    // other start from the very same list; otherwise each load builds new strings.
    bool shared = false;
    QStringList table;
};

// Records the selection signals of a pop-up in their order.
struct SignalLog {
    QStringList entries;
    // The lambdas keep this, so the log must stay where it was made and must not be gone while the
    // pop-up can still signal. Each choice is expected as four entries: index, index with sender,
    // raw value, raw value with sender.
    explicit SignalLog(CPopup_zel7a* popup) {
        QObject::connect(popup, qOverload<int>(&CPopup_zel7a::selectionChanged), popup,
                         [this](int i) { entries << QStringLiteral("sel %1").arg(i); });
        QObject::connect(popup, qOverload<int, CPopup_zel7a*>(&CPopup_zel7a::selectionChanged), popup,
                         [this](int i, CPopup_zel7a*) { entries << QStringLiteral("sel* %1").arg(i); });
        QObject::connect(popup, qOverload<int>(&CPopup_zel7a::rawSelectionChanged), popup,
                         [this](int v) { entries << QStringLiteral("raw %1").arg(v); });
        QObject::connect(popup, qOverload<int, CPopup_zel7a*>(&CPopup_zel7a::rawSelectionChanged), popup,
                         [this](int v, CPopup_zel7a*) { entries << QStringLiteral("raw* %1").arg(v); });
    }
};

// Each text ends in its own index, so after a trim or a remap the name shown tells which value it
// stood for: names(3) is C0, C1, C2.
QStringList names(int count, const QString& prefix = QStringLiteral("C")) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

class ChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        addStripModules(api);
        api.addModule(kChoices, QStringLiteral("kChoices"), 64,
                      {QStringLiteral("kChoice"), QStringLiteral("kTime")});
        // Parameters go by their place in the name list: 0 is kChoice with 0 to 255, 1 is kTime
        // with 0 to 100. The default set for kChoice is the 2 that a reset must bring back.
        api.setLimits(kChoices, 0, 0, 255);
        api.setLimits(kChoices, 1, 0, 100);
        api.setDefaults(kChoices, 0, 2, 2);
        window.resize(400, 300);
    }
    // The address has to be set before the proxies are bound, since binding finds the parameter
    // through it. The records are cleared last, so a test's writes() holds what happened after the
    // bind.
    void bind(QWidget* control, const QString& address, int channel = 3) {
        control->setProperty("namedAddress", address);
        api.MAPI_bindChildProxies(control, channel);
        api.clearRecords();
    }
    // Reads channel 3, the channel bind() uses unless told otherwise; a test that binds elsewhere
    // cannot judge its writes through this.
    int stored(short parameter = 0) const { return api.value(kChoices, parameter, 3); }
    // The table id is set before the bind because the refresh that comes with binding loads the
    // list. The window owns the pop-up, so tests need not delete it.
    CPopup_zel7a* boundPopup(int table = kTable) {
        auto* popup = new CPopup_zel7a(&window, "source");
        popup->resize(60, 18);
        popup->setTableId(table);
        bind(popup, QStringLiteral("FEkChoices/kChoice"));
        return popup;
    }

    // Declared before the window and so destroyed after it: the controls that are children of the
    // window go while the memory API they are bound to still exists.
    TableMemAPI api;
    QWidget window;
};

// ---- pop-up: selection, values and memory ----

TEST_F(ChoiceTest, FreshPopupDefaults) {
    CPopup_zel7a popup(nullptr, "p");
    // -1 means no choice, for the index and for the raw value alike.
    EXPECT_EQ(popup.currentSelection(), -1);
    EXPECT_EQ(popup.currentRawSelection(), -1);
    EXPECT_EQ(popup.columnsCount(), 12);
    EXPECT_EQ(popup.labelSize(), QSize(37, 16));
    EXPECT_EQ(popup.cellMargin(), 3);
    EXPECT_EQ(popup.cellSpacing(), 1);
    EXPECT_EQ(popup.alignment(), 68);
    // The alignment property has its own numbers: 68 is 64 + 4 for centred both ways, where
    // Qt::AlignCenter has another value. They must go through qtAlignment() before Qt sees them.
    EXPECT_EQ(CPopup_zel7a::qtAlignment(68), Qt::AlignCenter);
    EXPECT_EQ(CPopup_zel7a::qtAlignment(1 | 16), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(popup.buttonTextColor(), QColor(165, 207, 211));
    EXPECT_EQ(CPopup_zel7a::smallBorder, 6);
    EXPECT_EQ(CPopup_zel7a::smallBorderHeight, 4);
    EXPECT_EQ(popup.focusPolicy(), Qt::NoFocus);
}

TEST_F(ChoiceTest, PopupSelectionWritesShowsAndSignalsInOrder) {
    api.setLimits(kChoices, 0, 2, 255); // the minimum is the value offset
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->setLabels(QStringLiteral("Off;Low;High"));
    bind(popup, QStringLiteral("FEkChoices/kChoice"));
    EXPECT_EQ(popup->valueOffset(), 2);
    SignalLog log(popup);
    popup->setSelection(1);
    // Memory gets the index plus the offset taken from the minimum: 1 + 2 = 3. The raw signals
    // carry the index 1 here, not the stored 3.
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(popup->text(), QStringLiteral("Low"));
    EXPECT_EQ(log.entries, QStringList({"sel 1", "sel* 1", "raw 1", "raw* 1"}));
    ASSERT_EQ(api.writes().size(), 1);
    EXPECT_TRUE(api.writes()[0].send);

    log.entries.clear();
    popup->setSelection(1);
    EXPECT_TRUE(log.entries.isEmpty()) << "the same index again does nothing";
    popup->setAlwaysEmitSelectionChanged(true);
    popup->setSelection(1);
    // With the setting on, choosing the current index again gives the full set of four signals, as
    // a real change does.
    EXPECT_EQ(log.entries.size(), 4);

    log.entries.clear();
    api.clearRecords();
    // Three labels make 0 to 2 the valid indices, so 3 is the first one beyond. Such a call must
    // leave the choice, the signals and memory untouched.
    for (int outside : {-1, 3, 50}) {
        popup->setSelection(outside);
        EXPECT_EQ(popup->currentSelection(), 1);
    }
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_TRUE(api.writes().isEmpty());
}

TEST_F(ChoiceTest, PopupRefreshNeverWritesBackAndResetWritesTheDefault) {
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->setLabels(QStringLiteral("A;B;C;D"));
    bind(popup, QStringLiteral("FEkChoices/kChoice"));
    // Changes memory behind the pop-up's back; the pop-up learns of it through the refresh that
    // follows.
    api.poke(kChoices, 0, 3, 3, 0);
    popup->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    EXPECT_EQ(popup->currentSelection(), 3);
    EXPECT_EQ(popup->text(), QStringLiteral("D"));
    EXPECT_TRUE(api.writes().isEmpty());
    // Unlike a refresh, a reset is an edit: it takes the default 2 from the memory API and stores
    // it with one write.
    popup->process(nullptr, kProcessReset, 0);
    EXPECT_EQ(popup->currentSelection(), 2);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(api.writes().size(), 1);
}

TEST_F(ChoiceTest, PopupCopyAndPasteThroughAStream) {
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->setLabels(QStringLiteral("A;B;C;D"));
    bind(popup, QStringLiteral("FEkChoices/kChoice"));
    api.poke(kChoices, 0, 3, 3, 0);
    // Copy and paste hand a QDataStream through the quint8 pointer of process(), so the key
    // decides what the pointer means. The inner block ends the writing stream before its bytes are
    // read.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        popup->process(reinterpret_cast<const quint8*>(&out), kProcessCopy, 0);
    }
    EXPECT_TRUE(api.writes().isEmpty());
    // Memory and pop-up are both moved away to 1 first, so the 3 found after the paste can only
    // have come from the stream.
    api.poke(kChoices, 0, 3, 1, 0);
    popup->process(nullptr, kProcessRefresh, 0);
    ASSERT_EQ(popup->currentSelection(), 1);
    QDataStream in(bytes);
    popup->process(reinterpret_cast<const quint8*>(&in), kProcessPaste, 0);
    EXPECT_EQ(popup->currentSelection(), 3);
    EXPECT_EQ(stored(), 3) << "a paste writes like a user's choice";
}

TEST(PopupSettings, GroupOverrideIsParsedAndCellsFitTheirLabels) {
    CPopup_zel7a popup(nullptr, "p");
    // The empty part between the two semicolons is dropped rather than read as a group of 0, so
    // four parts give three sizes.
    popup.setGroupOverride(QStringLiteral("1;24;;4"));
    EXPECT_EQ(popup.getGroupOverride(), QList<quint16>({1, 24, 4}));
    EXPECT_EQ(popup.groupOverride(), QString()) << "the text is emptied once parsed";
    popup.setLabels(QStringLiteral("IN;GEQOUT20;X"));
    EXPECT_EQ(popup.labels(), QStringLiteral("IN;GEQOUT20;X"));
    EXPECT_EQ(popup.labelSize(), QSize(37, 16));
    // Long labels alone leave the cell at its default 37 by 16. With this setting the widest label
    // decides: the width of GEQOUT20 plus 6.
    popup.setLabelSizeToContents(true);
    const QFontMetrics metrics(popup.font());
    EXPECT_EQ(popup.labelSize().width(), metrics.boundingRect(QStringLiteral("GEQOUT20")).width() + 6);
}

TEST_F(ChoiceTest, PopupRefreshOffTheGuiThreadIsPostedToIt) {
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->setLabels(QStringLiteral("A;B;C;D"));
    bind(popup, QStringLiteral("FEkChoices/kChoice"));
    api.poke(kChoices, 0, 3, 2, 0);
    // The thread is joined before anything is checked, so process() has returned and the pop-up
    // must still show 0 from the bind. Running the event loop then delivers the posted refresh,
    // which shows 2.
    std::thread other([&] { popup->process(nullptr, kProcessRefresh, kProcessKeyObserver); });
    other.join();
    EXPECT_EQ(popup->currentSelection(), 0) << "nothing touched off the GUI thread";
    ASSERT_TRUE(processUntil([&] { return popup->currentSelection() == 2; }));
    EXPECT_EQ(popup->text(), QStringLiteral("C"));
    EXPECT_TRUE(api.writes().isEmpty());
}

TEST_F(ChoiceTest, PopupRemapTablesExchangeTwoBlocks) {
    CPopup_zel7a* popup = boundPopup();
    // Together the two tables swap neighbouring blocks of unequal size: choices 149 to 156 are
    // stored as 159 to 166, and choices 157 to 166 as 149 to 158. With false, remapParams() goes
    // from choice to stored value, with true from stored value to choice.
    popup->setRemapParams(149, 159, 8, true);
    popup->setRemapParams(157, 149, 10, false);
    EXPECT_EQ(popup->remapParams(150, false), 160u);
    EXPECT_EQ(popup->remapParams(150, true), 158u);
    EXPECT_EQ(popup->remapParams(20, true), 20u) << "values not in a table pass";
    popup->setSelection(150);
    EXPECT_EQ(stored(), 160);
    // The same number means different things on each side: choosing 150 stored 160, but a stored
    // 150 belongs to choice 158, since 158 - 157 + 149 = 150.
    api.poke(kChoices, 0, 3, 150, 0);
    popup->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    EXPECT_EQ(popup->currentSelection(), 158);
    EXPECT_EQ(popup->currentRawSelection(), 158);
    EXPECT_EQ(popup->text(), QStringLiteral("Name 158"));
}

TEST_F(ChoiceTest, PopupRemovedRangeMapsPositionsAndNamesValuesWithoutAChoice) {
    CPopup_zel7a* popup = boundPopup();
    popup->createDynamicStringList();
    EXPECT_EQ(popup->tableId(), ~kTable) << "loaded";
    // The loaded table is replaced with texts of the test's own, so that a name from the list
    // (C111) and one fetched from the memory API's table (Name 107) can be told apart below.
    popup->setLabels(names(120).join(u';'));
    popup->removeMenuRange(105, 110);
    EXPECT_EQ(popup->labelList().size(), 114);
    // Six of 120 entries are gone, leaving 114. Position 105 is now held by what was 111, and a
    // position past the end gives 0 instead of reading outside the mapping.
    EXPECT_EQ(popup->calculateValueFromIndex(105), 111);
    EXPECT_EQ(popup->calculateValueFromIndex(500), 0);
    popup->setSelection(105);
    EXPECT_EQ(stored(), 111);
    EXPECT_EQ(popup->text(), QStringLiteral("C111"));

    // 107 was removed, so no position fits it. The index becomes -1 while the raw value is kept,
    // which lets the pop-up still name what memory holds.
    api.poke(kChoices, 0, 3, 107, 0);
    popup->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    EXPECT_EQ(popup->currentSelection(), -1);
    EXPECT_EQ(popup->currentRawSelection(), 107);
    EXPECT_EQ(popup->text(), QStringLiteral("Name 107")) << "named from the memory API's table";
}

TEST_F(ChoiceTest, PopupRemovedRangesKeepTheOtherChoicesInOrder) {
    // Ten choices C0-C9; ranges removed one after the other, each from its
    // top value down, a value skipped while it is at or beyond the number of
    // choices left. Known quirk, kept: after a lower range went first, values
    // still held there can be skipped (7-9 in the third case).
    struct Case {
        const char* what;
        QList<QPair<int, int>> ranges;
        QList<int> values; // the choice values left, in order
    };
    // In the fourth case the range 8 to 40 is walked from 40 down: 40 to 10 are skipped with ten
    // choices left, 9 goes, then 8 is below the nine left and goes too. The range -3 to 1 then
    // removes 1 and 0 and ignores the negative values.
    const Case cases[] = {
        {"from the top down", {{7, 9}, {2, 3}}, {0, 1, 4, 5, 6}},
        {"one value", {{4, 4}}, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"a lower range first", {{0, 2}, {6, 9}}, {3, 4, 5, 7, 8, 9}},
        {"beyond the list and below zero", {{8, 40}, {-3, 1}}, {2, 3, 4, 5, 6, 7}},
        {"again, nothing left there", {{3, 5}, {3, 5}}, {0, 1, 2, 6, 7, 8, 9}},
        {"every choice", {{0, 9}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a pop-up of its own because removals add up. It stays unbound and has
        // its own labels, so the trim is tested without a table or a memory API.
        auto* popup = new CPopup_zel7a(&window, "ranges");
        popup->setLabels(names(10).join(u';'));
        for (const auto& [first, last] : c.ranges)
            popup->removeMenuRange(first, last);
        QStringList labels;
        QList<int> values;
        for (int i = 0; i < popup->labelList().size(); ++i) {
            labels << popup->labelList().at(i);
            values << popup->calculateValueFromIndex(i);
        }
        EXPECT_EQ(values, c.values);
        QStringList expected;
        for (int value : c.values)
            expected << QStringLiteral("C%1").arg(value);
        EXPECT_EQ(labels, expected) << "each name stays with its value";
        delete popup;
    }
}

TEST_F(ChoiceTest, PopupsTrimmingOneSharedTableAlikeShareTheTrimAndEachShowsWhatAFreshOneShows) {
    // A window's strips each take the same table and trim it by the same
    // range. Each pop-up below, one after the other, must end with the
    // choices (names and values) of a pop-up given the same list as its own
    // text and trimmed the same way.
    api.shared = true;
    api.table = names(256, QStringLiteral("Name "));
    struct Case {
        const char* what;
        QList<QPair<int, int>> ranges;
        QStringList table; // the memory API's table from this case on, when given
    };
    const Case cases[] = {
        {"the first trim", {{250, 255}}, {}},
        {"the same trim again", {{250, 255}}, {}},
        {"another range", {{100, 109}}, {}},
        {"the first range again", {{250, 255}}, {}},
        {"a second range after it", {{250, 255}, {10, 12}}, {}},
        {"another table, of the same size", {{250, 255}}, names(256, QStringLiteral("Other "))},
        {"a shorter table", {{250, 255}}, names(120, QStringLiteral("Short "))},
    };
    // Joins each name with the value its position stands for, such as Name 99=99, so one
    // comparison catches a wrong name, a wrong value and a wrong order.
    const auto choices = [](const CPopup_zel7a* popup) {
        QStringList shown;
        for (int i = 0; i < popup->labelList().size(); ++i)
            shown << QStringLiteral("%1=%2")
                         .arg(popup->labelList().at(i))
                         .arg(popup->calculateValueFromIndex(i));
        return shown;
    };
    // The pop-ups trim one after the other; the fresh ones are made after
    // them all, so that none of them comes between.
    QList<CPopup_zel7a*> trimmed;
    QList<QStringList> tables;
    for (const Case& c : cases) {
        // A table given by a case stays in place for the cases after it, so a case without one
        // uses the table of the case before.
        if (!c.table.isEmpty())
            api.table = c.table;
        // Binding loads the list, so the trims below work on the shared table and not on an empty
        // list. In the last case the table has 120 names, and the range 250 to 255 finds nothing
        // to remove.
        CPopup_zel7a* popup = boundPopup();
        for (const auto& [first, last] : c.ranges)
            popup->removeMenuRange(first, last);
        trimmed << popup;
        // The table is noted per case since api.table changes on the way; the fresh pop-ups, made
        // after the loop, need the list their counterpart had.
        tables << api.table;
    }
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        auto* fresh = new CPopup_zel7a(&window, "fresh");
        fresh->setLabels(tables[i].join(u';'));
        for (const auto& [first, last] : cases[i].ranges)
            fresh->removeMenuRange(first, last);
        EXPECT_EQ(choices(trimmed[i]), choices(fresh));
        EXPECT_FALSE(choices(fresh).isEmpty());
    }
    // Equal pointers show that both lists share one block of data. Equal content would not be
    // enough, as two separate trims give that too.
    EXPECT_EQ(trimmed[1]->labelList().constData(), trimmed[0]->labelList().constData())
        << "the second pop-up took the first one's trim";
    // A pop-up changed after it took another's trim changes alone.
    const QStringList first = choices(trimmed[0]);
    // Removing an entry must give this pop-up a list of its own first; done on the shared data it
    // would also take the entry from the first pop-up.
    trimmed[1]->removeMenuRange(0, 0);
    EXPECT_EQ(choices(trimmed[0]), first);
    EXPECT_EQ(trimmed[1]->labelList().size(), first.size() - 1);
}

// Stands in for the user's answer: it notes each old and new value it is asked about and returns
// the preset answer, where 0 lets the choice through.
class Hook : public NS_Utilities::IConfirmUserAction {
public:
    int confirm(QWidget*, int oldValue, int newValue) override {
        asked.append({oldValue, newValue});
        return answer;
    }
    QList<QPair<int, int>> asked;
    int answer = 0;
};

TEST_F(ChoiceTest, PopupConfirmationHookSeesChoiceValuesAndCanRefuse) {
    CPopup_zel7a* popup = boundPopup();
    popup->setLabels(names(120).join(u';'));
    popup->removeMenuRange(105, 110);
    Hook hook;
    popup->setUserConfirmAction(&hook);
    // Goes past the hook: one question is counted further down, the one from
    // setSelectionConfirm().
    popup->setSelection(2);
    api.clearRecords();
    SignalLog log(popup);

    // This answer refuses. The pop-up must then keep its old choice, write nothing and send no
    // signal, as if the call had not been made.
    hook.answer = int(0x80000008);
    popup->setSelectionConfirm(105);
    EXPECT_EQ(popup->currentSelection(), 2);
    EXPECT_EQ(stored(), 2);
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_TRUE(api.writes().isEmpty());
    ASSERT_EQ(hook.asked.size(), 1);
    EXPECT_EQ(hook.asked[0], qMakePair(2, 111)) << "choice values, through the mapping";

    // A value without a choice (removed from the list) is shown: the user can
    // still choose, and the hook sees the value shown as the old one.
    api.poke(kChoices, 0, 3, 107, 0);
    popup->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    ASSERT_EQ(popup->currentSelection(), -1);
    hook.answer = 0;
    hook.asked.clear();
    popup->setSelectionConfirm(106);
    ASSERT_EQ(hook.asked.size(), 1);
    // The old value is the raw 107 that memory holds, because the index -1 would tell the hook
    // nothing. The new one is position 106 taken through the mapping: 106 + 6 = 112.
    EXPECT_EQ(hook.asked[0], qMakePair(107, 112));
    EXPECT_EQ(popup->currentSelection(), 106);
    EXPECT_EQ(stored(), 112);

    // An index outside the labels reaches neither the hook nor memory.
    hook.asked.clear();
    popup->setSelectionConfirm(400);
    EXPECT_TRUE(hook.asked.isEmpty());
    EXPECT_EQ(popup->currentSelection(), 106);
}

TEST_F(ChoiceTest, PopupHookWithoutMappingGetsRawValuesToo) {
    CPopup_zel7a* popup = boundPopup();
    Hook hook;
    popup->setUserConfirmAction(&hook);
    // The table ends at 255, so 300 leaves the pop-up without a choice. The next question must
    // still come with the new value 4; its old value is left unchecked.
    popup->setRawSelection(300); // beyond the table: nothing chosen
    popup->setSelectionConfirm(4);
    ASSERT_EQ(hook.asked.size(), 1);
    EXPECT_EQ(hook.asked[0].second, 4);
    EXPECT_EQ(stored(), 4);
}

TEST_F(ChoiceTest, DisabledPopupShowsDashesOrGreyChoice) {
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->resize(60, 18);
    popup->setLabels(QStringLiteral("A;B;C"));
    window.show();
    popup->setSelection(1);
    popup->setEnabled(false);
    EXPECT_EQ(popup->text(), QStringLiteral("---"));
    popup->setSelection(2);
    popup->setSelectText(0);
    EXPECT_EQ(popup->currentSelection(), 1) << "ignored while disabled";
    // text() gives dashes, but the picture holds nothing except background along its middle row.
    // The pixel near the corner serves as the background colour.
    const QImage disabled = popup->look().toImage();
    const QColor background = disabled.pixelColor(1, 1);
    for (int x = 0; x < disabled.width(); ++x)
        ASSERT_EQ(disabled.pixelColor(x, disabled.height() / 2), background) << "only the background";

    popup->setGreyOnDisable(true);
    // Enabled and disabled once more so that the pop-up goes through the change with the new
    // setting on. Choice 1 was kept all along, which is why B appears.
    popup->setEnabled(true);
    popup->setEnabled(false);
    EXPECT_EQ(popup->text(), QStringLiteral("B"));
    EXPECT_EQ(popup->shownTextColor(), QColor(128, 128, 128));
    // With the grey setting a disabled pop-up still takes a new choice, where without it the same
    // call was ignored.
    popup->setSelection(2);
    EXPECT_EQ(popup->currentSelection(), 2);
}

TEST_F(ChoiceTest, DisabledPopupHoldsMemorysChoiceAcrossABindAndShowsItOnceEnabled) {
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->resize(60, 18);
    popup->setLabels(QStringLiteral("A;B;C;D"));
    window.show();
    bind(popup, QStringLiteral("FEkChoices/kChoice"));
    api.poke(kChoices, 0, 3, 3, 0);
    popup->process(nullptr, kProcessRefresh, kProcessKeyObserver);
    ASSERT_EQ(popup->currentSelection(), 3);

    // Moved, while disabled, to a channel that holds another choice.
    popup->setEnabled(false);
    // Channel 5 gets another choice than channel 3, so after the bind the index tells which
    // channel the pop-up follows.
    api.poke(kChoices, 0, 5, 1, 0);
    SignalLog log(popup);
    api.MAPI_bindChildProxies(popup, 5);
    popup->process(nullptr, kProcessRefresh, kProcessKeyBind);
    // The index follows memory although the pop-up is disabled, while the text stays at dashes and
    // no signal goes out. Without this the old channel's choice would show up when it is enabled.
    EXPECT_EQ(popup->currentSelection(), 1);
    EXPECT_EQ(popup->currentRawSelection(), 1);
    EXPECT_EQ(popup->text(), QStringLiteral("---"));
    EXPECT_TRUE(log.entries.isEmpty());
    // A reset it cannot apply is no choice of memory's.
    popup->process(nullptr, kProcessReset, 0);
    EXPECT_EQ(popup->currentSelection(), 1);
    EXPECT_TRUE(api.writes().isEmpty());

    popup->setEnabled(true);
    EXPECT_EQ(popup->text(), QStringLiteral("B"));
}

TEST_F(ChoiceTest, PopupFocusTintTakesTheFocusHue) {
    auto* popup = new CPopup_zel7a(&window, "p");
    popup->setLabels(QStringLiteral("A;B"));
    // Setting a focus colour also changes the focus policy from NoFocus to StrongFocus; without
    // that, the setFocus() below would rest on a control that keyboard and click cannot reach.
    popup->setFocusColor(QColor::fromHsv(120, 200, 255));
    EXPECT_EQ(popup->focusPolicy(), Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    popup->setFocus();
    ASSERT_TRUE(processUntil([&] { return popup->hasFocus(); }));
    const QColor tinted = popup->shownTextColor();
    EXPECT_EQ(tinted.hsvHue(), 120);
    const QColor own(165, 207, 211);
    EXPECT_EQ(tinted.value(), own.value());
    // Hue comes from the focus colour and brightness from the text's own. Saturation lies between
    // the focus colour's 200 and 255, moved by the text's own: with 55 it is 200 + 55 * 55 / 255 =
    // 211.
    EXPECT_EQ(tinted.hsvSaturation(), 200 + (255 - 200) * own.hsvSaturation() / 255);
}

// Text sliders that look alike share the picture of their first look (the
// port trims' hundred cells reading 0.0dB are drawn once), and only those.
TEST_F(ChoiceTest, TextSlidersThatLookAlikeShareOnlyTheirFirstLook) {
    const auto base = [this] {
        auto* slider = new CTextSlider_zel7a(&window, "shared");
        slider->setGeometry(0, 0, 44, 14);
        slider->setValueText(QStringLiteral("0.0dB"));
        // As painting finds it.
        slider->ensurePolished();
        return slider;
    };
    // Its look drawn again, as an enable change does (the focus it takes
    // away given back).
    const auto redraw = [](CTextSlider_zel7a* s) {
        // Both states are read before the toggling, because disabling a control takes its focus.
        // The two enable calls end where they began, whether the slider was enabled or not.
        const bool enabled = s->isEnabled(), focused = s->hasFocus();
        s->setEnabled(!enabled);
        s->setEnabled(enabled);
        if (focused) {
            s->setFocus();
            ASSERT_TRUE(processUntil([s] { return s->hasFocus(); }));
        }
    };
    // The window has to be on screen first, since the case with the focus frame waits for real
    // keyboard focus.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each case after the one it differs from in one setting only.
    expectLooksSharedOnlyWhenAlike<CTextSlider_zel7a>(
        base,
        {
            {"text", [](CTextSlider_zel7a* s) { s->setValueText(QStringLiteral("1.5dB")); }},
            {"size", [](CTextSlider_zel7a* s) { s->resize(60, 14); }},
            {"font", [](CTextSlider_zel7a* s) { s->setFont(QFont(s->font().family(), 14)); }},
            {"text colour", paletteColour<CTextSlider_zel7a>(QPalette::WindowText, QColor(255, 150, 0))},
            {"background", paletteColour<CTextSlider_zel7a>(QPalette::Window, QColor(30, 20, 49))},
            {"grey while disabled",
             [](CTextSlider_zel7a* s) {
                 // The setting comes before the disabling, so the look drawn for the disabled
                 // state is already the grey one.
                 s->setGreyOnDisable(true);
                 s->setEnabled(false);
             }},
            {"focus frame",
             [](CTextSlider_zel7a* s) {
                 s->setEnableFocusRect(true);
                 s->setFocusPolicy(Qt::StrongFocus);
                 // A child added to a window already shown stays hidden until it is shown itself,
                 // and a hidden widget cannot get the focus the next lines wait for.
                 s->show();
                 s->setFocus();
                 ASSERT_TRUE(processUntil([s] { return s->hasFocus(); }));
             }},
        },
        [](CTextSlider_zel7a* s) { return s->look(); },
        [redraw](CTextSlider_zel7a* s) {
            // The text is changed and the look then drawn again, which must go into a picture of
            // the slider's own; the sliders still sharing the first look must not change with it.
            s->setValueText(QStringLiteral("-1.5dB"));
            redraw(s);
        },
        redraw);
}

// Pop-ups that look alike share the picture of their first look (a window
// draws its pop-ups once for them all, and again when it opens again); what
// sets a pop-up's look apart keeps it from a look drawn for another, and a
// later choice draws into a picture of its own.
TEST_F(ChoiceTest, PopupsThatLookAlikeShareOnlyTheirFirstLook) {
    // Makes the pop-up that the cases start from. Each case changes one thing on it, so a setting
    // missing from the comparison of looks would show as a picture wrongly shared.
    const auto base = [this] {
        auto* popup = new CPopup_zel7a(&window, "shared");
        popup->setGeometry(0, 0, 60, 18);
        popup->setLabels(QStringLiteral("NONE;AD1;AD2"));
        popup->setSelection(0);
        // As painting finds it.
        popup->ensurePolished();
        return popup;
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each case after the one it differs from in one setting only.
    expectLooksSharedOnlyWhenAlike<CPopup_zel7a>(
        base,
        {
            {"choice", [](CPopup_zel7a* p) { p->setSelection(1); }},
            {"size", [](CPopup_zel7a* p) { p->resize(70, 18); }},
            {"font", [](CPopup_zel7a* p) { p->setFont(QFont(p->font().family(), 14)); }},
            {"text colour", [](CPopup_zel7a* p) { p->setButtonTextColor(QColor(255, 150, 0)); }},
            {"background", paletteColour<CPopup_zel7a>(QPalette::Window, QColor(30, 20, 49))},
            {"alignment", [](CPopup_zel7a* p) { p->setAlignment(1 | 64); }},
            {"grey while disabled",
             [](CPopup_zel7a* p) {
                 // Set before disabling, so that the disabled pop-up draws its grey choice and not
                 // the dashes' plain background.
                 p->setGreyOnDisable(true);
                 p->setEnabled(false);
             }},
            {"focus frame",
             [](CPopup_zel7a* p) {
                 p->setEnableFocusRect(true);
                 // Shown explicitly because the window is already open and a child made now is
                 // hidden; focus would not come otherwise.
                 p->show();
                 p->setFocus();
                 ASSERT_TRUE(processUntil([p] { return p->hasFocus(); }));
             }},
        },
        [](CPopup_zel7a* p) { return p->look(); }, [](CPopup_zel7a* p) { p->setSelection(2); });
}

// ---- pop-up: the grid ----

TEST(PopupGrid, RowsFilledEvenlyAndGroups) {
    // Fourteen choices in twelve columns are split 7 and 7, not 12 and 2. Rows keep the full
    // column count, with -1 for cells that hold no choice.
    const auto rows = CPopup_zel7a::gridRows(names(14), 12, true, {}, 1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QList<int>({0, 1, 2, 3, 4, 5, 6, -1, -1, -1, -1, -1}));
    EXPECT_EQ(rows[1], QList<int>({7, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1, -1}));

    // Overrides: the last size stays in force until the list ends.
    const auto groups = CPopup_zel7a::gridRows(names(140), 64, true, {1, 24, 64, 16, 16, 4}, 1);
    QList<int> firsts;
    for (const auto& row : groups)
        firsts << row.first();
    // The starts are running sums of the sizes: 0, 1, 1 + 24 = 25, 25 + 64 = 89, 105, 121, and
    // from there steps of 4. The last group starts at 137 and holds the three choices 137 to 139.
    EXPECT_EQ(firsts, QList<int>({0, 1, 25, 89, 105, 121, 125, 129, 133, 137}));
    EXPECT_EQ(groups.last().count(-1), 64 - 3) << "a group larger than what is left is cut";

    // By prefix.
    const auto prefixed = CPopup_zel7a::gridRows({"IN1", "IN2", "ST1", "ST2", "X"}, 12, true, {}, 1);
    // The letters before the digits make the group, so IN, ST and X each start a row. With the
    // grouping flag off, IN1 and ST1 share one row.
    ASSERT_EQ(prefixed.size(), 3);
    EXPECT_EQ(prefixed[0].mid(0, 3), QList<int>({0, 1, -1}));
    EXPECT_EQ(prefixed[1].mid(0, 3), QList<int>({2, 3, -1}));
    EXPECT_EQ(CPopup_zel7a::gridRows({"IN1", "ST1"}, 12, false, {}, 1).size(), 1);
}

TEST(PopupGrid, ScreenFittingShiftsOntoTheScreen) {
    const QRect screen(0, 0, 800, 600);
    EXPECT_EQ(CPopupItem::fittingShift(QRect(10, 10, 100, 50), screen), QPoint());
    // The right edge would be at 850 and the lower one at 630, so the shift is 800 - 850 = -50 and
    // 600 - 630 = -30. A window that fits is not moved.
    EXPECT_EQ(CPopupItem::fittingShift(QRect(750, 580, 100, 50), screen), QPoint(-50, -30));
    EXPECT_EQ(CPopupItem::fittingShift(QRect(-20, -5, 100, 50), screen), QPoint(20, 5));
    // Wider than the screen: its start stays on the screen.
    EXPECT_EQ(CPopupItem::fittingShift(QRect(100, 0, 1000, 50), screen), QPoint(-100, 0));
}

// Adds a pop-up on a visible window and a user's click on it. The pop-up must be made, by
// openFourteen() or by the test, before open() is called.
class ChoiceWindowTest : public ChoiceTest {
protected:
    CPopup_zel7a* openFourteen() {
        popup = new CPopup_zel7a(&window, "p");
        popup->setGeometry(10, 10, 60, 18);
        popup->setLabels(names(14).join(u';'));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return popup;
    }
    // Press and release both go to the button, as in one opening click. The result is null when no
    // choice window came up, so callers check it before use.
    CPopupItem* open() {
        QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(5, 5));
        return popup->PopupItem();
    }
    CPopup_zel7a* popup = nullptr;
};

TEST_F(ChoiceWindowTest, FourteenChoicesInTwoRowsOfSeven) {
    openFourteen();
    QSignalSpy shown(popup, &CPopup_zel7a::aboutToShow);
    CPopupItem* item = open();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->windowFlags() & Qt::Popup);
    EXPECT_TRUE(item->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window hangs directly under the button: the button is 18 pixels high, and the point (0,
    // 18) is its lower left corner in screen coordinates.
    EXPECT_EQ(item->pos(), popup->mapToGlobal(QPoint(0, 18)))
        << item->pos().x() << "," << item->pos().y() << " g " << item->geometry().x() << ","
        << item->geometry().y() << " f " << item->frameGeometry().x() << "," << item->frameGeometry().y();
    for (int i = 0; i < 14; ++i) {
        CPopupLabel* cell = item->cell(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->size(), QSize(37, 16));
        // Choices 0 to 6 must lie level with cell 0 and 7 to 13 with cell 7, and each column lines
        // up by i % 7, so 9 stands under 2.
        EXPECT_EQ(cell->y(), item->cell(i < 7 ? 0 : 7)->y()) << i;
        EXPECT_EQ(cell->x(), item->cell(i % 7)->x()) << i;
    }
    EXPECT_GT(item->cell(7)->y(), item->cell(0)->y());
    popup->cancel();
}

TEST_F(ChoiceWindowTest, KeysWrapSkipEmptyCellsAndReturnChooses) {
    openFourteen();
    popup->setSelection(0);
    QSignalSpy closed(popup, qOverload<bool>(&CPopup_zel7a::closePopup));
    CPopupItem* item = open();
    ASSERT_NE(item, nullptr);
    struct Step {
        Qt::Key key;
        int highlighted;
    } steps[] = {
        {Qt::Key_Left, 13}, // wraps to the last choice
        {Qt::Key_Right, 0}, // and back to the first
        {Qt::Key_Up, 13},   // before the first row: the last row of the previous column, empty cells skipped
        {Qt::Key_Down, 0},  // past the last row: the next column, empty cells skipped until column 0
        {Qt::Key_Down, 7},  {Qt::Key_Down, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 8},
    };
    // The steps build on one another. The last four go 0 down to 7, past the last row to column 1,
    // right to 2, and up from the first row to the previous column's last cell, 1 + 7 = 8.
    for (const Step& step : steps) {
        QTest::keyClick(item, step.key);
        EXPECT_EQ(item->highlightedItem(), step.highlighted) << step.key;
    }
    EXPECT_EQ(item->cell(8)->shownPalette().color(QPalette::Button),
              item->palette().color(QPalette::Active, QPalette::Highlight));
    // The window goes away by itself some time after the choice, so it is watched through a
    // QPointer; the plain item pointer must not be used after the Return.
    QPointer<CPopupItem> watched(item);
    QTest::keyClick(item, Qt::Key_Return);
    EXPECT_EQ(popup->currentSelection(), 8);
    ASSERT_EQ(closed.count(), 1);
    // The flag of closePopup tells a choice from a dismissal: true here, false for the Escape
    // further down.
    EXPECT_TRUE(closed[0][0].toBool());
    ASSERT_TRUE(processUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(popup->PopupItem(), nullptr);

    // Escape dismisses: nothing chosen.
    item = open();
    ASSERT_NE(item, nullptr);
    // A reopened window starts from the pop-up's current choice. The chosen cell is drawn in a
    // darker highlight than the cell under the keys or the pointer.
    EXPECT_EQ(item->selectedItem(), 8);
    EXPECT_EQ(item->cell(8)->shownPalette().color(QPalette::Button),
              item->palette().color(QPalette::Active, QPalette::Highlight).darker(200));
    // Moves the highlight off the choice first, so that the Escape has something it could wrongly
    // take over.
    QTest::keyClick(item, Qt::Key_Right);
    QTest::keyClick(item, Qt::Key_Escape);
    ASSERT_EQ(closed.count(), 2);
    EXPECT_FALSE(closed[1][0].toBool());
    EXPECT_EQ(popup->currentSelection(), 8);
    EXPECT_FALSE(popup->isDown()) << "the button got its release";
}

TEST_F(ChoiceWindowTest, AClickChoosesTheFirstCellOfItsTextAndDisabledCellsStay) {
    popup = new CPopup_zel7a(&window, "p");
    popup->setGeometry(10, 10, 60, 18);
    popup->setLabels(QStringLiteral("A;B;A;C"));
    // The cell is disabled from aboutToShow, which comes while the window is being opened; done
    // there, the setting is in place for each opening.
    QObject::connect(popup, &CPopup_zel7a::aboutToShow, popup, [this] { popup->setItemEnabled(3, false); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy closed(popup, qOverload<bool>(&CPopup_zel7a::closePopup));
    CPopupItem* item = open();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->cell(3)->isEnabled());
    // Cell 2 carries the second A, but the choice is looked up by text and so becomes 0. The
    // pop-up starts at -1, so 0 cannot be a leftover.
    QTest::mouseClick(item->cell(2), Qt::LeftButton);
    EXPECT_EQ(popup->currentSelection(), 0);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed[0][0].toBool());
}

TEST_F(ChoiceWindowTest, ThePointerHighlightsTheCellItEnters) {
    openFourteen();
    CPopupItem* item = open();
    ASSERT_NE(item, nullptr);
    const QColor hovered = item->palette().color(QPalette::Active, QPalette::Highlight);
    QTest::mouseMove(item->cell(3));
    // Entering a cell is noticed through the event loop, so the highlight is waited for instead of
    // read at once.
    ASSERT_TRUE(processUntil([&] { return item->highlightedItem() == 3; }));
    EXPECT_EQ(item->cell(3)->shownPalette().color(QPalette::Button), hovered);
    QTest::mouseMove(item->cell(9));
    ASSERT_TRUE(processUntil([&] { return item->highlightedItem() == 9; }));
    EXPECT_NE(item->cell(3)->shownPalette().color(QPalette::Button), hovered) << "the former look comes back";
    QTest::keyClick(item, Qt::Key_Right);
    EXPECT_EQ(item->highlightedItem(), 10) << "keys go on from the pointer's cell";
    popup->cancel();
}

TEST_F(ChoiceWindowTest, WindowAtTheScreensCornerIsShiftedOntoIt) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window fills the usable screen so that a pop-up near its corner is also near the
    // screen's corner. The move has to follow openFourteen(), which puts the pop-up at (10, 10).
    window.setGeometry(available);
    openFourteen();
    popup->move(window.width() - 30, window.height() - 20);
    CPopupItem* item = open();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(available.contains(item->frameGeometry()))
        << "window " << item->frameGeometry().x() << "," << item->frameGeometry().y();
    popup->cancel();
}

TEST_F(ChoiceWindowTest, LabelAreaAsksForEditingAndRightButtonMode) {
    openFourteen();
    // Covers x from 0 to 19 of the button. A press at 5 falls inside and asks for editing without
    // opening the choices, while the presses at 40 below fall outside.
    popup->setLabelContains(QRect(0, 0, 20, 18));
    QSignalSpy edit(popup, &CPopup_zel7a::labelEdit);
    QSignalSpy hide(popup, &CPopup_zel7a::hideLabel);
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(hide.count(), 1);
    EXPECT_EQ(popup->PopupItem(), nullptr);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(5, 5));

    // In this mode the buttons change roles outside the label: the left one opens nothing and the
    // right one opens the choices.
    popup->rightButtonMode = true;
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(popup->PopupItem(), nullptr);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(40, 5));
    QTest::mousePress(popup, Qt::RightButton, {}, QPoint(40, 5));
    ASSERT_NE(popup->PopupItem(), nullptr);
    popup->cancel();
}

// Windows trim a list when it is announced, and trimming asks for the list
// again. Before a memory API is there no list can be made: nothing is
// announced, whichever road asks for it, so the trim cannot re-enter without
// end. Once bound, the list is announced once and trimmed once.
TEST_F(ChoiceTest, ADynamicListIsAnnouncedOnlyWhenLoaded) {
    auto* popup = new CPopup_zel7a(&window, "source");
    popup->setTableId(kTable);
    // announced counts the signals, depth the handlers running at the moment, and deepest the
    // greatest nesting seen: 1 means that the trim never led to another announcement from within.
    int announced = 0, depth = 0, deepest = 0;
    QObject::connect(popup, &CPopup_zel7a::dynamicListCreated, popup, [&](CPopup_zel7a* announcer) {
        ++announced;
        deepest = std::max(deepest, ++depth);
        // The window's trim, stopped a few levels down so that a re-entry
        // fails the test instead of overflowing the stack.
        if (depth < 4)
            announcer->removeMenuRange(250, 255);
        --depth;
    });
    // The four calls that need the list, each tried while the pop-up has no memory API. After each
    // one the id must still be kTable, so that the later bind knows there is a list to load.
    const std::pair<const char*, std::function<void()>> asks[] = {
        {"load", [&] { popup->createDynamicStringList(); }},
        {"reload", [&] { popup->forceDynamicListRecreation(0); }},
        {"select", [&] { popup->setSelection(1); }},
        {"trim", [&] { popup->removeMenuRange(250, 255); }},
    };
    for (const auto& [name, ask] : asks) {
        SCOPED_TRACE(name);
        ask();
        EXPECT_EQ(announced, 0);
        EXPECT_EQ(popup->tableId(), kTable) << "still to be loaded";
    }

    // Now the table can be fetched: 256 names come in, the handler takes 250 to 255 away, and 250
    // remain, the last being Name 249.
    bind(popup, QStringLiteral("FEkChoices/kChoice"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(popup->tableId(), ~kTable);
    EXPECT_EQ(popup->labelList().size(), 250);
    EXPECT_EQ(popup->labelList().last(), QStringLiteral("Name 249"));
}

// A window trims the list when it is first made, which a bind's refresh
// does; the choice shown is then taken from the trimmed list, once, and
// nothing is written. A trim inside the list moves the choices above it.
TEST_F(ChoiceTest, ABindThatMakesATrimmedListShowsMemorysChoiceOnce) {
    const struct {
        int value;
        int position; // in the trimmed list (-1: removed)
    } cases[] = {{5, 5}, {99, 99}, {104, -1}, {110, 100}, {150, 140}, {255, 245}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Built here and not by boundPopup(), because the trim and the log must be connected
        // before the bind that makes the list.
        auto* popup = new CPopup_zel7a(&window, "source");
        popup->resize(60, 18);
        popup->setTableId(kTable);
        QObject::connect(popup, &CPopup_zel7a::dynamicListCreated, popup,
                         [](CPopup_zel7a* announcer) { announcer->removeMenuRange(100, 109); });
        api.poke(kChoices, 0, 3, c.value, 0);
        api.clearRecords();
        const SignalLog log(popup);
        popup->setProperty("namedAddress", QStringLiteral("FEkChoices/kChoice"));
        api.MAPI_bindChildProxies(popup, 3);
        EXPECT_EQ(popup->labelList().size(), 246);
        EXPECT_EQ(popup->currentSelection(), c.position);
        // The raw value stays what memory holds even where the position moved: 110 sits at 100
        // after ten entries below it went, and the removed 104 has no position but keeps its value
        // and name.
        EXPECT_EQ(popup->currentRawSelection(), c.value);
        EXPECT_EQ(popup->text(), QStringLiteral("Name %1").arg(c.value));
        // The four signals come once, also for the removed value, where the index signals carry
        // -1. A second set would mean that the untrimmed list had been shown first.
        EXPECT_EQ(
            log.entries,
            (QStringList{QStringLiteral("sel %1").arg(c.position), QStringLiteral("sel* %1").arg(c.position),
                         QStringLiteral("raw %1").arg(c.value), QStringLiteral("raw* %1").arg(c.value)}));
        EXPECT_TRUE(api.writes().empty());
        delete popup;
    }
}

TEST_F(ChoiceWindowTest, DynamicListLoadsOnceAndReloadsWhenForced) {
    CPopup_zel7a* bound = boundPopup();
    popup = bound;
    EXPECT_EQ(bound->tableId(), ~kTable) << "loaded by the refresh of the bind";
    EXPECT_EQ(bound->text(), QStringLiteral("Name 0"));
    QSignalSpy created(bound, &CPopup_zel7a::dynamicListCreated);
    // The bind has already loaded the table, so the count is noted here and compared later instead
    // of being expected to be a fixed number.
    const int loads = api.loads;
    bound->setSelection(4);
    bound->setSelection(5);
    EXPECT_EQ(created.count(), 0) << "loaded once";
    EXPECT_EQ(api.loads, loads);
    api.clearRecords();
    // A forced reload makes the list again, announces it and applies the current choice anew,
    // which costs one write even though the value is the same.
    bound->forceDynamicListRecreation(0);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(bound->currentSelection(), 5);
    EXPECT_EQ(api.writes().size(), 1) << "the same choice is applied again";

    // A value without a choice stays without one.
    bound->removeMenuEntry(200);
    bound->setRawSelection(200);
    ASSERT_EQ(bound->currentSelection(), -1);
    EXPECT_EQ(bound->text(), QStringLiteral("Name 200"));
    bound->forceDynamicListRecreation(0);
    EXPECT_FALSE(bound->indexMapping().has_value()) << "a reload brings every choice back";
    // The reload has put an entry back at 200, but the pop-up keeps showing no choice: a reload
    // does not choose for the user.
    EXPECT_EQ(bound->currentSelection(), -1);
    EXPECT_EQ(bound->currentRawSelection(), 200);
}

// ---- state display and pixmap switcher ----

TEST_F(ChoiceTest, StateDisplayRowsByValueAndByComparison) {
    StateDisplayWidget_zel7a display(nullptr, "state");
    EXPECT_EQ(display.value(), StateDisplayWidget_zel7a::kNoValue);
    display.setnSubImages(3);
    // With three rows a value picks its own row and is held within 0 to 2, so -5 shows the first
    // row and 7 the last.
    for (auto [v, row] : {std::pair{-5, 0}, {0, 0}, {2, 2}, {7, 2}, {1, 1}})
        EXPECT_EQ(display.pixmapId(v), row) << v;
    // In this mode the value no longer counts rows: row 1 stands for equal to the comparison value
    // and row 0 for anything else, as long as there are two rows to choose from.
    display.setBooleanLogic(true);
    display.setCmpValue(4);
    EXPECT_EQ(display.pixmapId(4), 1);
    EXPECT_EQ(display.pixmapId(3), 0);
    display.setnSubImages(1);
    EXPECT_EQ(display.pixmapId(4), 0);
    display.setnSubImages(0);
    EXPECT_EQ(display.pixmapId(4), 0) << "no rows count as one";
    display.setCombinedImage(gridImage(QSize(20, 10), 1, 3));
    display.setBooleanLogic(false);
    display.show();
    display.setValue(2); // painting with no rows divides by nothing
    display.repaint();
}

TEST_F(ChoiceTest, StateDisplayFollowsMemoryOnlyOnRefreshAndReportsItsStrip) {
    auto* display = new StateDisplayWidget_zel7a(&window, "state");
    display->setnSubImages(3);
    display->setCombinedImage(gridImage(QSize(20, 10), 1, 3));
    // Set before the bind, so that the 2 shown afterwards proves that binding reads memory without
    // a separate refresh.
    api.poke(kChoices, 0, 3, 2, 0);
    display->setProperty("namedAddress", QStringLiteral("FEkChoices/kChoice"));
    api.MAPI_bindChildProxies(display, 3);
    EXPECT_EQ(display->value(), 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(display->size(), QSize(20, 10));
    // The test picture's rows differ in grey by 16, starting at 20, so the pixel names its row: 2
    // * 16 + 20 = 52 is the third row.
    EXPECT_EQ(qGray(display->look().toImage().pixel(5, 5)), 2 * 16 + 20);
    api.poke(kChoices, 0, 3, 1, 0);
    display->process(nullptr, kProcessReset, 0);
    display->process(nullptr, kProcessPaste, 0);
    EXPECT_EQ(display->value(), 2) << "defaults and pastes mean nothing to a display";
    display->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(display->value(), 1);
    api.clearRecords();
    // The way for a window to write through the display's binding: the value goes to memory, where
    // the 0 is found.
    display->setValueFromData(0);
    EXPECT_EQ(stored(), 0);
    {
        // Its binding silent (a refresh running), a window's write through
        // it is dropped, as a bound control drops its own.
        TMemSilentHelper_zel7a silent(display->m_silent, kProcessRefresh);
        display->setValueFromData(2);
    }
    EXPECT_EQ(stored(), 0);

    display->firstChannel = 48;
    QSignalSpy clicked(display, &StateDisplayWidget_zel7a::clicked);
    QTest::mouseClick(display, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(display, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the strip counted from firstChannel: 48 plus the bound channel 3 makes
    // 51.
    EXPECT_EQ(clicked[0][0].toInt(), 51);
}

TEST(PixmapSwitcher, TabsToggleAndSizes) {
    CPixmapSwitcher_zel7a switcher(nullptr, "tabs");
    switcher.setCombinedImage(gridImage(QSize(32, 30), 2, 3));
    switcher.setnImageCategories(2);
    switcher.setnSubImages(3);
    // The widget takes the size of one cell, not of the whole picture, once the numbers of columns
    // and rows are known.
    EXPECT_EQ(switcher.size(), QSize(32, 30));

    switcher.setnSubImages(4);
    switcher.setTabbed(true);
    // Four tabs share the 100 pixels of the area, 25 each. The click at x = 60 lies 50 pixels into
    // it, and 50 / 25 = 2 is the tab chosen.
    switcher.setTabArea(QRect(10, 0, 100, 20));
    switcher.resize(120, 30);
    QSignalSpy changed(&switcher, &CPixmapSwitcher_zel7a::indexChanged);
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 2);
    // A click on the tab already shown must not signal again.
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(changed.count(), 1);
    switcher.setCurrentImage(3);
    // Toggling goes one row on and wraps from the last, 3, to the first.
    switcher.toggleImage();
    EXPECT_EQ(switcher.getCurrentImageID(), 0);
    switcher.setCurrentImage(-1);
    switcher.setCurrentImage(4);
    EXPECT_EQ(switcher.getCurrentImageID(), 0) << "indices outside the rows are ignored";

    // No rows or categories: nothing divides by zero.
    switcher.setnSubImages(0);
    switcher.setnImageCategories(0);
    switcher.show();
    switcher.repaint();
    QTest::mouseClick(&switcher, Qt::LeftButton, {}, QPoint(60, 10));

    CPixmapSwitcher_zel7a background(nullptr, "bg");
    background.setCombinedImage(gridImage(QSize(20, 10), 1, 2));
    background.setnSubImages(2);
    // With this set, the chosen row also serves as the widget's background pixmap, which is what
    // the checks below read.
    background.setUsesPalleteBitmap(true);
    background.setCurrentImage(1);
    EXPECT_EQ(qGray(NS_Utilities::backgroundPixmap(&background).toImage().pixel(5, 5)), 16 + 20);
    // A row outlives the picture it was cut from, to its last line; a
    // high-DPI picture gives rows of the same logical size.
    const QPixmap row = NS_Utilities::backgroundPixmap(&background);
    background.setCombinedImage(gridImage(QSize(20, 10), 1, 2, 2));
    background.setCurrentImage(0);
    // Read here rather than in Qt, where a freed picture would go unnoticed.
    const QImage kept = row.toImage();
    // The next line reads the pixels as QRgb, which is right for this 32-bit format and not for
    // others.
    ASSERT_EQ(kept.format(), QImage::Format_RGB32);
    EXPECT_EQ(qGray(reinterpret_cast<const QRgb*>(kept.constScanLine(9))[19]), 16 + 20);
    const QPixmap sharp = NS_Utilities::backgroundPixmap(&background);
    EXPECT_EQ(NSControls::logicalSize(sharp), QSize(20, 10));
    // At twice the density the row has 40 by 20 device pixels, so (39, 19) is its last one,
    // although the logical size is still 20 by 10.
    EXPECT_EQ(qGray(sharp.toImage().pixel(39, 19)), 20);
    background.toggleVisible();
    EXPECT_TRUE(background.isHidden());
    background.toggleVisible();
    EXPECT_FALSE(background.isHidden());
}

// ---- pull-down menu ----

QStringList actionTexts(const CPullDownMenu_zel7a& menu) {
    QStringList texts;
    for (QAction* action : menu.menu()->actions())
        texts << action->text();
    return texts;
}

// Gives the row of the first checked entry, or -1 when none is checked, as after
// setWantCheck(false).
int checkedAction(const CPullDownMenu_zel7a& menu) {
    const QList<QAction*> actions = menu.menu()->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked())
            return i;
    return -1;
}

TEST_F(ChoiceTest, PullDownSortedItemsMapBothWays) {
    api.setLimits(kChoices, 0, 5, 255);
    api.poke(kChoices, 0, 3, 5 + 2, 0); // item position 2: "33"
    auto* menu = new CPullDownMenu_zel7a(&window, "rate");
    menu->resize(60, 18);
    menu->setSorted(true);
    menu->setProperty("namedAddress", QStringLiteral("FEkChoices/kChoice"));
    api.MAPI_bindChildProxies(menu, 3);
    // The sorted rows are 2, 10, 33, but values count places in this list as given: 10 is 0, 2 is
    // 1 and 33 is 2. The stored 7 less the offset 5 is place 2, so 33 must be shown.
    menu->setMenuItemList(QStringLiteral("10;2;33"));
    EXPECT_TRUE(api.writes().isEmpty()) << "reading the value writes nothing";
    EXPECT_EQ(actionTexts(*menu), QStringList({"2", "10", "33"}));
    EXPECT_EQ(menu->valueOffset(), 5);
    EXPECT_EQ(menu->shownText(), QStringLiteral("33"));
    EXPECT_EQ(checkedAction(*menu), 2);

    QSignalSpy changed(menu, &CPullDownMenu_zel7a::valueChanged);
    menu->menu()->actions()[0]->trigger(); // "2"
    // Row 0 holds the text 2, whose place in the given list is 1, so 1 + 5 = 6 is stored. The
    // signal further down carries 0, which is the row in the menu.
    EXPECT_EQ(stored(), 1 + 5) << "item position 1 plus the offset";
    EXPECT_EQ(menu->shownText(), QStringLiteral("2"));
    EXPECT_EQ(checkedAction(*menu), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 0);

    api.clearRecords();
    // Less the offset these are places 3, 40 and -5, none of them in a list of three. The menu
    // keeps its last valid text and check mark, and nothing is written back.
    for (int beyond : {5 + 3, 5 + 40, 0}) {
        api.poke(kChoices, 0, 3, beyond, 0);
        menu->process(nullptr, kProcessRefresh, 0);
        EXPECT_EQ(menu->shownText(), QStringLiteral("2")) << beyond;
        EXPECT_EQ(checkedAction(*menu), 0) << beyond;
    }
    api.poke(kChoices, 0, 3, 5 + 0, 0);
    menu->process(nullptr, kProcessRefresh, 0);
    EXPECT_EQ(menu->shownText(), QStringLiteral("10"));
    EXPECT_TRUE(api.writes().isEmpty());

    menu->setWantCheck(false);
    EXPECT_EQ(checkedAction(*menu), -1);
}

TEST_F(ChoiceTest, PullDownTextsOpeningAndImageSteps) {
    auto* menu = new CPullDownMenu_zel7a(&window, "mode");
    menu->setGeometry(10, 10, 60, 18);
    menu->setMenuItemList(QStringLiteral("In;R&B;Out"));
    // In a menu text a single ampersand marks a shortcut letter and disappears, so it is doubled
    // to be shown as typed.
    EXPECT_EQ(actionTexts(*menu), QStringList({"In", "R&&B", "Out"}));
    // The actions themselves are compared, not their texts: a menu rebuilt with equal texts would
    // have new action objects.
    const QList<QAction*> before = menu->menu()->actions();
    menu->setMenuItemList(QStringLiteral("In;R&B;Out"));
    EXPECT_EQ(menu->menu()->actions(), before) << "the same list changes nothing";
    // Blanks are cut and the text is filled up to ten digits, so that comparing texts orders them
    // as numbers: 0000000002 comes before 0000000010. Longer texts stay as they are.
    EXPECT_EQ(CPullDownMenu_zel7a::padWithZeros(QStringLiteral(" 42 ")), QStringLiteral("0000000042"));
    EXPECT_EQ(CPullDownMenu_zel7a::padWithZeros(QStringLiteral("12345678901")),
              QStringLiteral("12345678901"));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(menu, Qt::RightButton);
    EXPECT_FALSE(menu->menu()->isVisible());
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Space);
    EXPECT_FALSE(menu->menu()->isVisible()) << "keys open it only with the focus rectangle";
    menu->setEnableFocusRect(true);
    menu->setFocus();
    ASSERT_TRUE(processUntil([&] { return menu->hasFocus(); }));
    QTest::keyClick(menu, Qt::Key_Space);
    ASSERT_TRUE(menu->menu()->isVisible());
    EXPECT_EQ(menu->menu()->pos(), menu->mapToGlobal(QPoint(0, 18)));
    menu->menu()->hide();
    ASSERT_TRUE(processUntil([&] { return menu->hasFocus(); })) << "the focus comes back";
    QTest::mousePress(menu, Qt::LeftButton);
    EXPECT_TRUE(menu->menu()->isVisible());
    // Built by hand because the press went to the button while its release reaches the menu, at a
    // point outside it. Taken as a click elsewhere, it would close the menu the press had just
    // opened.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-5, -5),
                        menu->menu()->mapToGlobal(QPointF(-5, -5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(menu->menu(), &outside);
    EXPECT_TRUE(menu->menu()->isVisible()) << "the release of the opening press closes nothing";
    EXPECT_EQ(menu->menu()->owner(), menu);
    menu->menu()->hide();

    // Image mode.
    auto* images = new CPullDownMenu_zel7a(&window, "images");
    images->setCombinedImage(gridImage(QSize(24, 12), 1, 3));
    images->setnSubImages(3);
    EXPECT_EQ(images->size(), QSize(24, 12));
    images->setCurrentImage(2);
    // Stepping stops at the ends, 2 going up and 0 going down, whereas toggleImage() wraps from
    // the last image to the first.
    images->incMenu();
    EXPECT_EQ(images->currentIndex(), 2) << "stays on the last image";
    images->toggleImage();
    EXPECT_EQ(images->currentIndex(), 0);
    images->setCurrentImage(-1);
    images->setCurrentImage(3);
    EXPECT_EQ(images->currentIndex(), 0);
    images->decMenu();
    EXPECT_EQ(images->currentIndex(), 0);
    images->setnSubImages(0);
    images->show();
    images->repaint(); // no rows: nothing divides by zero
}

// ---- text slider ----

class TextSliderTest : public ChoiceTest {
protected:
    // Limits and value are set before the bind so that the slider starts with them; it decides its
    // step by the range. Parameter 1 is bound as kTime, any other as kChoice.
    CTextSlider_zel7a* boundSlider(int minimum, int maximum, int value, short parameter = 1) {
        api.setLimits(kChoices, parameter, minimum, maximum);
        api.poke(kChoices, parameter, 3, value, 0);
        auto* slider = new CTextSlider_zel7a(&window, "time");
        slider->resize(40, 20);
        bind(slider,
             parameter == 1 ? QStringLiteral("FEkChoices/kTime") : QStringLiteral("FEkChoices/kChoice"));
        return slider;
    }
    void drag(CTextSlider_zel7a* slider, int fromY, int toY, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(slider, Qt::LeftButton, modifiers, QPoint(20, fromY));
        // The move is built by hand to carry the held left button and the modifiers. The button is
        // left pressed, so a caller that needs the end of the drag sends the release itself.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, toY), slider->mapToGlobal(QPointF(20, toY)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(slider, &move);
    }
};

TEST_F(TextSliderTest, TextOfABoundParameter) {
    CTextSlider_zel7a* slider = boundSlider(0, 1000, 125);
    EXPECT_EQ(slider->value(), 125);
    slider->ensurePolished();
    // The parameter counts tenths, so 125 reads 12.5 and 1 reads 0.1.
    EXPECT_EQ(slider->valueText(), QStringLiteral("12.5"));
    EXPECT_EQ(slider->sizeHint(), QSize(33, 14));
    slider->setMatchLabel(QStringLiteral("OFF"));
    slider->setValue(0);
    EXPECT_EQ(slider->valueText(), QStringLiteral("OFF"));
    slider->setValue(1);
    EXPECT_EQ(slider->valueText(), QStringLiteral("0.1"));
    slider->setValueLabel(QStringLiteral("ms"));
    // The divisor replaces the tenths of the parameter: with 1, the value 20 reads 20.0 and not
    // 2.0.
    slider->setRangeDiv(1);
    slider->setValue(20);
    EXPECT_EQ(slider->valueText(), QStringLiteral("20.0ms"));
    slider->setFormatLabel(QStringLiteral("%s%n")); // a form's mistake is not read as printf arguments
    slider->setValue(21);
    // With the unusable format the text falls back to the bare number, without the ms set before.
    EXPECT_EQ(slider->valueText(), QStringLiteral("21.0"));
    // The function comes before label and format: when it returns true, the text it filled in is
    // shown as it is.
    slider->setLookupFunc([](QString& text, int v) {
        text = QStringLiteral("<%1>").arg(v);
        return true;
    });
    slider->setValue(22);
    EXPECT_EQ(slider->valueText(), QStringLiteral("<22>"));
}

TEST_F(TextSliderTest, ASliderPolishedBeforeItsBindingShowsTheBoundValue) {
    api.setLimits(kChoices, 1, 0, 1000);
    api.poke(kChoices, 1, 3, 0, 0);
    auto* slider = new CTextSlider_zel7a(&window, "time");
    slider->ensurePolished();
    // Without a binding there is no value to show, so the text is still empty after polishing. The
    // bind has to fill it, even for a value of 0.
    EXPECT_TRUE(slider->valueText().isEmpty());
    bind(slider, QStringLiteral("FEkChoices/kTime"));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->valueText(), QStringLiteral("0.0"));
}

TEST_F(TextSliderTest, DraggingStepsByRange) {
    struct Case {
        int maximum, start, fromY, toY;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } cases[] = {
        {100, 50, 10, 20, {}, 45},                  // 10 px down: 5 steps of 1
        {100, 3, 10, 40, {}, 0},                    // stops at the minimum
        {1000, 500, 10, 8, {}, 600},                // one step of 100 per 2 px
        {1000, 500, 10, 8, Qt::ShiftModifier, 501}, // 1 with Shift held
        {127, 50, 10, 8, {}, 60},                   // ranges above 126 move 10
    };
    // Two pixels make one step, upwards for more. From 50, ten pixels down at step 1 give 45; from
    // 3, thirty pixels down would give -12 and stop at 0; two pixels up in a range of 1000 add
    // 100, with Shift 1.
    for (const Case& c : cases) {
        CTextSlider_zel7a* slider = boundSlider(0, c.maximum, c.start);
        window.show();
        QSignalSpy moved(slider, &CTextSlider_zel7a::dialMoved);
        drag(slider, c.fromY, c.toY, c.modifiers);
        EXPECT_EQ(slider->value(), c.expected) << c.maximum << " from " << c.start;
        EXPECT_EQ(stored(1), c.expected);
        // One mouse move gives one dialMoved, however many steps it covers.
        EXPECT_EQ(moved.count(), 1);
        QTest::mouseRelease(slider, Qt::LeftButton, c.modifiers, QPoint(20, c.toY));
        // The value was already applied during the drag, so the release must not add another step.
        EXPECT_EQ(slider->value(), c.expected);
        delete slider;
    }
}

TEST_F(TextSliderTest, TrackingOffChangesAtReleaseAndClickSteppingSteps) {
    CTextSlider_zel7a* slider = boundSlider(0, 100, 50);
    window.show();
    // Without tracking the ten pixels up are remembered but not applied: the value stays at 50
    // until the release makes it 55.
    slider->setTracking(false);
    drag(slider, 10, 0);
    EXPECT_EQ(slider->value(), 50);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(20, 0));
    EXPECT_EQ(slider->value(), 55);

    slider->setClickStepping(true);
    // Click stepping needs the pointer's position without a button held, so it switches mouse
    // tracking on.
    EXPECT_TRUE(slider->hasMouseTracking());
    // The slider is 20 pixels high: 15 lies in the lower half and steps down, while 10, exactly
    // the middle, counts as upper.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(slider->value(), 54) << "the lower half steps down";
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(slider->value(), 55) << "the middle steps up";

    const QImage down = CTextSlider_zel7a::cursorImage(true);
    const QImage up = CTextSlider_zel7a::cursorImage(false);
    ASSERT_EQ(down.size(), QSize(16, 16));
    EXPECT_EQ(down.pixel(3, 8), 0xff000000u);
    EXPECT_EQ(down.pixel(5, 9), 0xffffffffu);
    EXPECT_EQ(qAlpha(down.pixel(2, 8)), 0);
    EXPECT_EQ(down.pixel(7, 12), 0xff000000u);
    EXPECT_EQ(up.pixel(7, 3), 0xff000000u);
    EXPECT_EQ(up.pixel(12, 7), 0xff000000u);
    EXPECT_EQ(up.mirrored(false, true), down) << "the same triangle";
}

TEST_F(TextSliderTest, PageStepsCountTenthsOfAMillisecond) {
    CTextSlider_zel7a* slider = boundSlider(0, 100000, 480);
    // Ten tenths are one millisecond, which is 48 samples at 48 kHz: 480 + 48 = 528. At 44.1 kHz
    // it is 44.1, cut to 44, so 441 becomes 485.
    slider->setPageStep(10);
    slider->addPage();
    EXPECT_EQ(slider->value(), 528) << "at 48 kHz";
    EXPECT_EQ(stored(1), 528);
    slider->subtractPage();
    EXPECT_EQ(slider->value(), 480);
    api.poke(M::kBackupCurrentFs, 0, 0, 0, 0); // 44.1 kHz
    slider->setValue(441);
    slider->addPage();
    EXPECT_EQ(slider->value(), 485);

    // Without a binding there is no sampling rate in play, and the page step counts plain units:
    // 50 + 10 = 60.
    CTextSlider_zel7a unbound(0, 100, 10, 50, nullptr, "plain");
    unbound.addPage();
    EXPECT_EQ(unbound.value(), 60);
}

TEST_F(TextSliderTest, KeysWheelAndTypedNumbers) {
    CTextSlider_zel7a* slider = boundSlider(0, 1000, 100);
    NS_Utilities::markEditorWindow(&window);
    window.show();
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(slider->value(), 101);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(slider->value(), 1000);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(slider->value(), 0);
    // Sent directly so that the event can be looked at afterwards: a key the slider does not use
    // must come back ignored, which is how Qt passes it on to the parent.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(slider, &other);
    EXPECT_FALSE(other.isAccepted()) << "left to the parent";

    // An angle of 240 is two notches of 120, so the value rises from 0 to 2.
    QWheelEvent notch(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &notch);
    EXPECT_EQ(slider->value(), 2);

    slider->setEditable(true);
    QTest::mouseDClick(slider, Qt::LeftButton);
    ASSERT_NE(slider->numberEditor(), nullptr);
    // Typed numbers are read in the unit shown, not in stored steps: 2.5 becomes 25 tenths.
    slider->numberEditor()->setText(QStringLiteral("2.5"));
    QTest::keyClick(slider->numberEditor(), Qt::Key_Return);
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(stored(1), 25);
}

TEST_F(TextSliderTest, DisabledGreyAndDisabledPlain) {
    CTextSlider_zel7a* slider = boundSlider(0, 1000, 125);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Collects the colours in the slider's picture that differ from the corner pixel, taken as
    // background. Smoothed letters add blended shades, so the check below asks whether the grey is
    // among them.
    auto textPixels = [&] {
        const QImage image = slider->look().toImage();
        const QColor background = image.pixelColor(0, 0);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    colours.insert(image.pixel(x, y));
        return colours;
    };
    EXPECT_FALSE(textPixels().isEmpty());
    slider->setGreyOnDisable(true);
    slider->setEnabled(false);
    EXPECT_TRUE(textPixels().contains(qRgb(128, 128, 128)));
}

// ---- name editor ----

TEST(NameEditor, TrimmingModes) {
    const QString word = QStringLiteral("  word  ");
    // Mode 1 cuts blanks in front, mode 2 those at the end and mode 3 both. A text of blanks alone
    // is emptied by mode 3 and left whole by the other two.
    struct Case {
        int mode;
        QString word, blank;
    } cases[] = {
        {0, word, QStringLiteral("   ")},
        {1, QStringLiteral("word  "), QStringLiteral("   ")},
        {2, QStringLiteral("  word"), QStringLiteral("   ")},
        {3, QStringLiteral("word"), QString()},
    };
    CNameEditor_zel7a editor(nullptr, "name");
    for (const Case& c : cases) {
        // Set by name through the property system, so the spelling must match the declared
        // property exactly; with any other, setProperty() would add a dynamic property and the
        // mode would not change.
        editor.setProperty("trancateMode", c.mode);
        EXPECT_EQ(int(editor.trancateMode()), c.mode);
        editor.setText(word);
        EXPECT_EQ(editor.text(), c.word) << c.mode;
        editor.setText(QStringLiteral("   "));
        EXPECT_EQ(editor.text(), c.blank) << c.mode;
    }
}

TEST(NameEditor, OnlyTheConsolesCharactersAreTyped) {
    CNameEditor_zel7a editor(nullptr, "name");
    editor.show();
    // Each character goes in as a key event of its own with text but no key code, so it passes the
    // editor's typing filter. setText() would not show what typing accepts.
    auto type = [&](const QString& text) {
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&editor, &key);
        }
    };
    for (const QString& refused :
         {QStringLiteral("~"), QStringLiteral("\u00e9"), QStringLiteral("{"), QStringLiteral("|")}) {
        // Cleared before each character, so that an empty text afterwards means that this very
        // character was refused.
        editor.clear();
        type(refused);
        EXPECT_EQ(editor.text(), QString()) << refused.toStdString();
    }
    editor.clear();
    const QString accepted = QStringLiteral("Kick #1 \\ \"In\" (L/R) [a-b] 50% @x ^_'`+,.:;<=>?!$&*");
    type(accepted);
    EXPECT_EQ(editor.text(), accepted);
}

TEST(NameEditor, ReturnAcceptsOnceEscapeAbortsAndLeavingAccepts) {
    QWidget parent;
    parent.setFocusPolicy(Qt::StrongFocus);
    auto* editor = new CNameEditor_zel7a(&parent, "name");
    auto* other = new QLineEdit(&parent);
    other->move(0, 40);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Counted over the whole test, so the numbers below add up: Return gives the first accept,
    // leaving the editor the second, and Escape gives one abort without an accept.
    QSignalSpy accepted(editor, &CNameEditor_zel7a::acceptEdit);
    QSignalSpy aborted(editor, &CNameEditor_zel7a::abortEdit);
    editor->setFocus();
    ASSERT_TRUE(processUntil([&] { return editor->isEditing(); }));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(editor->hasFocus());
    // The first Return ended the edit and gave up the focus, so this key reaches an editor that is
    // not editing and must not accept again.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1) << "a second Return does nothing more";

    editor->setFocus();
    ASSERT_TRUE(processUntil([&] { return editor->isEditing(); }));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(accepted.count(), 1);

    editor->setFocus();
    ASSERT_TRUE(processUntil([&] { return editor->isEditing(); }));
    // Losing the focus to another field ends the edit as an accept, not as an abort.
    other->setFocus();
    ASSERT_TRUE(processUntil([&] { return !editor->isEditing(); }));
    EXPECT_EQ(accepted.count(), 2) << "clicking elsewhere confirms";

    // The editor's own context menu keeps the edit going when asked to.
    editor->keepEditingDuringMenu = true;
    editor->setFocus();
    ASSERT_TRUE(processUntil([&] { return editor->isEditing(); }));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(editor, &menuEvent);
    ASSERT_NE(editor->lastContextMenu(), nullptr);
    ASSERT_TRUE(processUntil([&] { return editor->lastContextMenu()->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->isEditing());
    EXPECT_EQ(accepted.count(), 2);
    editor->lastContextMenu()->close();
}

// ---- small labels ----

TEST(SmallLabels, TabBarTransparentLabelAndSizes) {
    CTabWidget_zel7a tabs(nullptr, "tabs");
    tabs.addTab(new QWidget, QStringLiteral("One"));
    ASSERT_NE(tabs.getTabBar(), nullptr);
    EXPECT_EQ(tabs.getTabBar()->count(), 1);

    QWidget parent;
    parent.resize(100, 60);
    QPixmap picture(100, 60);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        // The red area has the same place and size as the label, so a label that drew the parent's
        // picture from its upper left corner would come out black.
        painter.fillRect(QRect(30, 20, 40, 20), QColor(200, 40, 40));
    }
    NS_Utilities::setBackgroundPixmap(&parent, picture);
    auto* label = new CTransLabel_zel7a(&parent, "trans");
    label->setGeometry(30, 20, 40, 20);
    parent.show();
    label->hideLabel();
    EXPECT_TRUE(label->isHidden());
    label->showLabel();
    const QImage shot = label->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(200, 40, 40)) << "the parent's picture at the label's place";

    CMovieWidget_zel7a movie(nullptr, "movie");
    EXPECT_EQ(movie.sizeHint(), QSize(530, 37));
}

// A one-pixel GIF of one colour.
QByteArray tinyGif(quint8 r, quint8 g, quint8 b) {
    // Lengths are given explicitly because the data holds zero bytes, at which a plain C string
    // would end. The wanted colour goes in between as three bytes, followed by black.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif.append(char(r)).append(char(g)).append(char(b)).append(QByteArray("\x00\x00\x00", 3));
    gif.append(QByteArray(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16));
    return gif;
}

TEST(SmallLabels, MovieLabelPlaysTheChosenFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (auto [name, gif] : {std::pair{"red.gif", tinyGif(255, 0, 0)}, {"green.gif", tinyGif(0, 255, 0)}}) {
        // The file object ends with each round, which flushes and closes the file, so both
        // pictures are complete on disk before the label looks for them.
        QFile file(QDir(folder.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gif);
    }
    CMovieWidget_zel7a label(nullptr, "movie");
    label.setImageFileNameList(QStringLiteral("red.gif;green.gif"));
    EXPECT_EQ(label.loadedMovies(), 0) << "nothing without a folder";
    // Names alone load nothing; setting the folder afterwards makes the label load both files, so
    // the two settings may come in this order.
    label.setPathPrefix(folder.path());
    EXPECT_EQ(label.loadedMovies(), 2);
    label.setCurrentMovie(0);
    ASSERT_NE(label.shownMovie(), nullptr);
    EXPECT_EQ(label.movie(), label.shownMovie());
    EXPECT_EQ(label.shownMovie()->currentImage().pixelColor(0, 0), QColor(255, 0, 0));
    // Moves on from movie 0 to movie 1 and shows it, as the green pixel proves.
    label.toggleMovie(true);
    EXPECT_EQ(label.currentMovie(), 1);
    EXPECT_EQ(label.movie()->currentImage().pixelColor(0, 0), QColor(0, 255, 0));
    label.playBackSpeed(false);
    // QMovie gives its speed in percent, so 50 is half speed.
    EXPECT_EQ(label.movie()->speed(), 50);
    // An index past the two movies leaves the label with none shown instead of keeping the former
    // one.
    label.setCurrentMovie(5);
    EXPECT_EQ(label.shownMovie(), nullptr);
}

} // namespace
