// Scene Memory and the time-code event list as the user gets them: from their entries in the
// host's Library submenu, the host with the console library and the library-template add-on,
// the console peer on the MIDI service's loopback as the console.

#include "console/model/map/MapNumbers.h"
#include "console/libraries/COrlanLibInfo.h"
#include "host/DocumentMenu.h"
#include "host/EditorHost.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "platform/utilities/IdleGiveBack.h"
#include "tests/addons/libtemplate/FilePrompts.h"
#include "tests/host/ConsoleHostSupport.h"
#include "tests/support/EventLoopWait.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CListWidge_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

using console_host::ConsoleHostFixture;
using libtemplate_test::FilePrompts;

namespace {

const QUuid kLibTemplateClass(QStringLiteral("{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}"));
constexpr int kSceneWindow = 1;
constexpr int kEventWindow = 13;

class SceneEventHost : public ConsoleHostFixture {
protected:
    void SetUp() override {
        ConsoleHostFixture::SetUp();
        ASSERT_FALSE(m_folder.add(QStringLiteral(ZEL7A_LIBTEMPLATE_ADDON)).isEmpty());
        m_previous = NS_Utilities::setUserPrompts(&prompts);
        peer = makePeer(0, true);
        startHost(false);
    }
    void TearDown() override {
        prompts.fallback = QMessageBox::Discard;
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        host.reset();
        peer.reset();
        NSControls::setTiming(TimingPolicy());
        NS_Utilities::setUserPrompts(m_previous);
    }
    void startHost(bool restore) {
        host = makeHost(restore);
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(1300, 900);
        host->mainWindow()->show();
        host->mainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host->mainWindow()));
    }
    QMenu* libraryMenu() const { return host->menus()->findMenu(QStringLiteral("Library")); }
    QAction* entry(const QString& title) const {
        QMenu* menu = libraryMenu();
        if (!menu)
            return nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }
    QList<CWindowManager::OpenWindow> windowsOf(int index) const {
        QList<CWindowManager::OpenWindow> out;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == kLibTemplateClass && w.index == index)
                out.append(w);
        return out;
    }
    // Chooses the entry and answers the window it opened.
    QWidget* openFromEntry(const QString& title, int index) {
        QAction* action = entry(title);
        EXPECT_NE(action, nullptr) << title.toStdString();
        if (!action)
            return nullptr;
        action->trigger();
        const QList<CWindowManager::OpenWindow> open = windowsOf(index);
        EXPECT_EQ(open.size(), 1) << title.toStdString();
        return open.isEmpty() ? nullptr : open.first().widget.data();
    }
    static CListWidge_zel7a* list(QWidget* w, const char* name) {
        return w->findChild<CListWidge_zel7a*>(QLatin1String(name));
    }
    static void click(QWidget* w, const char* button) {
        auto* b = w->findChild<COnOffButton_zel7a*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Clicks the row of an entry and gives its list the focus, as the user does.
    static void selectRow(CListWidge_zel7a* l, int entry) {
        CListWidgeItem_zel7a* row = l->rowOfSlot(entry);
        ASSERT_NE(row, nullptr);
        l->scrollToItem(row);
        QCoreApplication::processEvents();
        // Rows of a scrolling list are wider than its view.
        const QRect r = l->visualItemRect(row);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          QPoint(qMin(r.center().x(), 20), r.center().y()));
        l->setFocus();
        ASSERT_TRUE(l->hasFocus());
    }
    // The x of the expand buttons in a list's header, left to right.
    static QList<int> expandButtonsX(CListWidge_zel7a* l) {
        QList<int> xs;
        for (auto* b : l->header()->findChildren<COnOffButton_zel7a*>())
            xs << b->x();
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    static COnOffButton_zel7a* expandButtonAt(CListWidge_zel7a* l, int x) {
        for (auto* b : l->header()->findChildren<COnOffButton_zel7a*>())
            if (b->x() == x)
                return b;
        return nullptr;
    }
    std::size_t commandsNamed(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& c : peer->libraryCommands())
            n += c.name == name ? 1 : 0;
        return n;
    }
    // The console's title of a scene, from its slot object.
    QString consoleSceneTitle(int scene) const {
        COrlanLibInfoBase* info = nullptr;
        IMemAPI::TLibraryGeometry geometry;
        if (host->memAPI()->MAPI_libraryInfo(0, scene, &info, &geometry, 0, 0) != 0 || !info)
            return QStringLiteral("<none>");
        return info->property("lib_title").toString();
    }
    bool sendEventSetting(int parameter, int value) {
        return peer->sendParamChange(NSMapModule::kSetupTCEventSetting, parameter, 0, value);
    }
    bool memoryHolds(int module, int parameter, int channel, int value) const {
        return host->memAPI()->MAPI_getValue(short(module), short(parameter), short(channel), false,
                                             nullptr) == value;
    }
    // Sets one event on the console and waits until the editor holds it.
    void setEvent(int event, quint32 time, int scene) {
        using namespace NSMapParam::kSetupTCEvent;
        ASSERT_TRUE(
            peer->sendParamChange(NSMapModule::kSetupTCEvent, kTCEventTime, event, std::int32_t(time)));
        ASSERT_TRUE(peer->sendParamChange(NSMapModule::kSetupTCEvent, kTCEventSceneNumber, event, scene));
        ASSERT_TRUE(test_support::processUntil([&] {
            return memoryHolds(NSMapModule::kSetupTCEvent, kTCEventTime, event, int(time)) &&
                   memoryHolds(NSMapModule::kSetupTCEvent, kTCEventSceneNumber, event, scene);
        }));
    }
    void setSetting(int parameter, int value) {
        ASSERT_TRUE(sendEventSetting(parameter, value));
        ASSERT_TRUE(test_support::processUntil(
            [&] { return memoryHolds(NSMapModule::kSetupTCEventSetting, parameter, 0, value); }));
    }
    // Stores the console's settings into scene 10 and names it, in Scene Memory's console pane.
    void storeAndName(QWidget* scenes, int scene, const QString& title) {
        CListWidge_zel7a* fixed = list(scenes, "cListInternal");
        selectRow(fixed, scene);
        prompts.answers = {QMessageBox::Yes};
        click(scenes, "onoffStore");
        ASSERT_TRUE(test_support::processUntil([&] { return commandsNamed("LibStr__") == 1; }));
        ASSERT_TRUE(test_support::processUntil([&] { return fixed->rowOfSlot(scene)->isValid(); }));
        CNameEditor_zel7a* editor = openTitleEditor(fixed, scene);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, title);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(test_support::processUntil([&] { return commandsNamed("LibTitl_") == 1; }));
    }
    static CNameEditor_zel7a* openTitleEditor(CListWidge_zel7a* fixed, int scene) {
        CListWidgeItem_zel7a* row = fixed->rowOfSlot(scene);
        fixed->scrollToItem(row);
        QCoreApplication::processEvents();
        const QPoint pos(fixed->header()->sectionViewportPosition(1) + 20,
                         fixed->visualItemRect(row).center().y());
        QTest::mousePress(fixed->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(fixed->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(fixed->viewport(), Qt::LeftButton, {}, pos);
        CNameEditor_zel7a* editor = fixed->nameEditor();
        if (!editor || !test_support::processUntil([&] { return editor->hasFocus(); }))
            return nullptr;
        return editor;
    }
    static QString cellText(CListWidge_zel7a* l, int event, int column) {
        CListWidgeItem_zel7a* row = l->rowOfSlot(event);
        return row ? row->columnText(column, false) : QStringLiteral("<no row>");
    }
    static bool centred(CListWidge_zel7a* l, int event) {
        CListWidgeItem_zel7a* row = l->rowOfSlot(event);
        const QRect r = l->visualItemRect(row);
        return row && row->isSelected() && qAbs(r.top() - l->viewport()->height() / 2) < r.height();
    }

    FilePrompts prompts;
    QTemporaryDir files;
    NS_Utilities::IUserPrompts* m_previous = nullptr;
    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

const QString kIndent = QStringLiteral("          ");

TEST_F(SceneEventHost, TheLibrarySubmenuOffersBothWindowsSetApart) {
    QMenu* menu = libraryMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
    // Scene Memory first, the event list last, each apart from what lies between.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.first(), QStringLiteral("Scene Memory"));
    EXPECT_EQ(texts.last(), QStringLiteral("Time Code Event List"));
    EXPECT_EQ(texts.at(texts.size() - 2), QStringLiteral("--"));
    EXPECT_EQ(texts.at(1), QStringLiteral("--"));
}

TEST_F(SceneEventHost, SceneMemoryOpensOnceWithItsPanesAndColumns) {
    QWidget* w = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits("LibTemplateExtensionsScene"));
    EXPECT_EQ(w->objectName(), QStringLiteral("SceneWindow"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Scene"));
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Scene Memory"));
    // One window for the entry.
    entry(QStringLiteral("Scene Memory"))->trigger();
    EXPECT_EQ(windowsOf(kSceneWindow).size(), 1);

    CListWidge_zel7a* fixed = list(w, "cListInternal");
    CListWidge_zel7a* scrolling = list(w, "cListInternal2");
    EXPECT_EQ(fixed->rowCount(), 501);
    EXPECT_EQ(scrolling->rowCount(), 501);
    EXPECT_EQ(list(w, "cListFile")->rowCount(), 500);
    EXPECT_EQ(list(w, "cListFile2")->rowCount(), 500);
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("onoffProtect"))->isVisible());

    for (CListWidge_zel7a* l : {scrolling, list(w, "cListFile2")}) {
        for (int column : {0, 1, 9, 10, 11, 12, 13})
            EXPECT_TRUE(l->isColumnHidden(column)) << column;
        // Protect 55, recall 48, three links of 48 + 36, comment 230, time stamp 130.
        EXPECT_EQ(l->header()->length(), 55 + 48 + 3 * 84 + 230 + 130);
    }

    // Expanding INPUT moves the OUTPUT and HA buttons right by 140 - 48 pixels.
    frame->resize(1250, 650);
    QCoreApplication::processEvents();
    const QList<int> before = expandButtonsX(scrolling);
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before.at(0), scrolling->header()->sectionViewportPosition(4));
    expandButtonAt(scrolling, before.at(0))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(expandButtonsX(scrolling), (QList<int>{before.at(0), before.at(1) + 92, before.at(2) + 92}));
    EXPECT_EQ(scrolling->columnWidth(4), 140 + 36);
    // The file pane stays collapsed.
    EXPECT_EQ(list(w, "cListFile2")->columnWidth(4), 48 + 36);
    savePictures(w, QStringLiteral("scene_memory_expanded"));

    // Left and Right in the fixed list scroll the scrolling list.
    frame->resize(860, 580);
    QCoreApplication::processEvents();
    ASSERT_GT(scrolling->horizontalScrollBar()->maximum(), 0);
    const int x0 = scrolling->horizontalScrollBar()->value();
    selectRow(fixed, 3);
    ASSERT_TRUE(fixed->rowOfSlot(3)->isSelected());
    ASSERT_TRUE(scrolling->rowOfSlot(3)->isSelected());
    QTest::keyClick(fixed, Qt::Key_Right);
    QTest::keyClick(fixed, Qt::Key_Right);
    const int x2 = scrolling->horizontalScrollBar()->value();
    EXPECT_GT(x2, x0);
    QTest::keyClick(fixed, Qt::Key_Left);
    EXPECT_LT(scrolling->horizontalScrollBar()->value(), x2);
    // The fixed list never saw them: its row stays selected and current.
    EXPECT_TRUE(fixed->rowOfSlot(3)->isSelected());
    EXPECT_EQ(fixed->currentItem(), fixed->rowOfSlot(3));
    // The expand buttons follow the scrolling.
    EXPECT_EQ(expandButtonsX(scrolling).first(), scrolling->header()->sectionViewportPosition(4));
    // The two lists of a pane scroll together.
    scrolling->verticalScrollBar()->setValue(200);
    EXPECT_EQ(fixed->verticalScrollBar()->value(), scrolling->verticalScrollBar()->value());
}

TEST_F(SceneEventHost, TheFilePaneHasOneMarkAndAFileClearedOfEverySceneIsNotModified) {
    QWidget* w = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(w, nullptr);
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    ASSERT_NE(x, nullptr);
    // A store in the scrolling file list marks the scene file: both file objects and the memory
    // API read the one mark.
    prompts.fallback = QMessageBox::Yes;
    selectRow(list(w, "cListFile2"), 5);
    click(w, "onoffStore");
    EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral("Confirmation|Store to Scene Memory #005?")});
    ASSERT_TRUE(list(w, "cListFile")->rowOfSlot(5)->isValid());
    EXPECT_TRUE(w->property("companionModified").toBool());
    EXPECT_TRUE(w->property("fileModified").toBool());
    EXPECT_TRUE(x->MAPI_libraryFileDirty(0, nullptr));

    // Save counts it and clears both.
    prompts.fallback = QMessageBox::NoButton;
    prompts.savePath = files.filePath(QStringLiteral("scenes.ORV"));
    click(w, "onoffFileSave");
    ASSERT_TRUE(QFile::exists(prompts.savePath));
    EXPECT_FALSE(w->property("companionModified").toBool());
    EXPECT_FALSE(w->property("fileModified").toBool());
    EXPECT_FALSE(x->MAPI_libraryFileDirty(0, nullptr));

    // Closed and opened again: the scene is back, nothing to save.
    click(w, "onoffFileClose");
    EXPECT_FALSE(list(w, "cListFile")->rowOfSlot(5)->isValid());
    prompts.openPath = prompts.savePath;
    click(w, "onoffFileOpen");
    ASSERT_TRUE(list(w, "cListFile")->rowOfSlot(5)->isValid());
    EXPECT_FALSE(w->property("fileModified").toBool());

    // Clearing the file's last scene leaves a file without scenes: not modified (the memory API
    // told), and closing asks nothing.
    prompts.fallback = QMessageBox::Yes;
    selectRow(list(w, "cListFile"), 5);
    click(w, "onoffClear");
    EXPECT_FALSE(list(w, "cListFile")->rowOfSlot(5)->isValid());
    EXPECT_FALSE(w->property("fileModified").toBool());
    EXPECT_FALSE(x->MAPI_libraryFileDirty(0, nullptr));
    prompts.fallback = QMessageBox::NoButton;
    prompts.boxes.clear();
    w->setProperty("X_READY_FOR_CLOSE", false);
    EXPECT_TRUE(w->property("X_READY_FOR_CLOSE").toBool());
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();

    // A scene cleared while others stay is a change: the mark stays and closing asks.
    prompts.fallback = QMessageBox::Yes;
    for (int scene : {6, 7}) {
        selectRow(list(w, "cListFile"), scene);
        click(w, "onoffStore");
    }
    ASSERT_TRUE(list(w, "cListFile")->rowOfSlot(7)->isValid());
    prompts.savePath = files.filePath(QStringLiteral("two.ORV"));
    click(w, "onoffFileSaveAs");
    ASSERT_FALSE(w->property("fileModified").toBool());
    selectRow(list(w, "cListFile"), 6);
    click(w, "onoffClear");
    EXPECT_TRUE(w->property("fileModified").toBool());
    EXPECT_TRUE(x->MAPI_libraryFileDirty(0, nullptr));
    prompts.fallback = QMessageBox::NoButton;
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Cancel};
    w->setProperty("X_READY_FOR_CLOSE", true);
    EXPECT_FALSE(w->property("X_READY_FOR_CLOSE").toBool());
    EXPECT_EQ(prompts.boxes.size(), 1);
    // The host asks the same way before it closes the frame; Cancel keeps the window.
    prompts.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(host->windows()->closeWindow(w));
    EXPECT_EQ(windowsOf(kSceneWindow).size(), 1);
}

TEST_F(SceneEventHost, ABurstOfSceneLibraryChangesCostsOneRepaint) {
    TimingPolicy quick = NSControls::timing();
    quick.libraryRepaintMs = 150;
    NSControls::setTiming(quick);
    QWidget* w = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(w, nullptr);
    console_host::runFor(400);
    const int before = w->property("repaintCount").toInt();
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(w, "handle_libAttrChanged", Q_ARG(int, 0), Q_ARG(int, i), Q_ARG(int, 0));
    EXPECT_EQ(w->property("repaintCount").toInt(), before);
    EXPECT_TRUE(test_support::processUntil([&] { return w->property("repaintCount").toInt() > before; }));
    console_host::runFor(2 * quick.libraryRepaintMs);
    EXPECT_EQ(w->property("repaintCount").toInt(), before + 1);
}

namespace {

// The paint events the views of lists get, and the regions they ask for, by the list's name.
class ListPaints : public QObject {
public:
    ListPaints() { qApp->installEventFilter(this); }
    ~ListPaints() override { qApp->removeEventFilter(this); }
    int count(const QString& list) const { return m_count.value(list); }
    QRegion region(const QString& list) const { return m_region.value(list); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* list = qobject_cast<CListWidge_zel7a*>(watched->parent());
            if (list && list->viewport() == watched) {
                ++m_count[list->objectName()];
                m_region[list->objectName()] += static_cast<QPaintEvent*>(event)->region();
            }
        }
        return false;
    }

private:
    QHash<QString, int> m_count;
    QHash<QString, QRegion> m_region;
};

} // namespace

// Every list of Scene Memory paints once as the window opens, whole, at the first opening and at
// a reopening: the columns its set-up sized are drawn by that paint, not again in a later turn. A
// column sized while the list shows still repaints from that column on.
TEST_F(SceneEventHost, EachListPaintsOnceAsSceneMemoryOpens) {
    // chosen: well beyond the turns an opening takes; the library's own repaint does not come.
    constexpr int kTurnsMs = 300;
    TimingPolicy slow = NSControls::timing();
    slow.libraryRepaintMs = 60000;
    NSControls::setTiming(slow);
    for (const char* opening : {"first opening", "reopening"}) {
        SCOPED_TRACE(opening);
        std::optional<ListPaints> paints(std::in_place);
        const QPointer<QWidget> w = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
        ASSERT_NE(w, nullptr);
        console_host::runFor(kTurnsMs);
        for (const char* name : {"cListInternal", "cListInternal2", "cListFile", "cListFile2"}) {
            EXPECT_EQ(paints->count(QLatin1String(name)), 1) << name;
            EXPECT_EQ(paints->region(QLatin1String(name)), QRegion(list(w, name)->viewport()->rect()))
                << name;
        }

        CListWidge_zel7a* scrolling = list(w, "cListInternal2");
        const QRect view = scrolling->viewport()->rect();
        const int x = scrolling->header()->sectionViewportPosition(4);
        paints.emplace();
        scrolling->setExpanded(4, 0, true);
        console_host::runFor(50);
        EXPECT_TRUE((QRegion(x, 0, view.width() - x, view.height()) -
                     paints->region(QStringLiteral("cListInternal2")))
                        .isEmpty());
        paints.reset();

        ASSERT_TRUE(host->windows()->closeWindow(w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(w.isNull());
    }
}

// The give-back after Scene Memory closed lets go of the slot objects its four lists asked for over
// several turns, each turn of each step within the step's budget of objects, whatever the clock;
// the heap's free ranges then go back in turns of counted work as well (the first give-back always
// trims).
TEST_F(SceneEventHost, EachTurnOfTheGiveBackKeepsWithinItsStepsBudget) {
    using Heap = NS_Utilities::CHeapSlices;
    auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host->memAPI());
    ASSERT_NE(memory, nullptr);
    const NS_Utilities::CIdleGiveBack& giveBack = *host->idleGiveBack();
    const struct {
        QString step;
        int budget;
    } budgets[] = {
        {QLatin1String(CEditorHost::kSlotObjectsStep), 500},
        {QLatin1String(CEditorHost::kObserversStep), 1000},
        {QLatin1String(CEditorHost::kXlibRequestsStep), 1},
        {QStringLiteral("kept pictures"), 1},
        {QStringLiteral("pictures"), 1},
        {QLatin1String(Heap::kHoldStep), 1024},
        {QLatin1String(Heap::kHandBackStep), 16},
        {QLatin1String(Heap::kSplitStep), 4},
    };
    const int idle = memory->libraryInfoCount();
    QWidget* w = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(w, nullptr);
    console_host::runFor(300);
    const int opened = memory->libraryInfoCount();
    ASSERT_GT(opened - idle, 2 * budgets[0].budget) << "the lists ask for more than two turns' worth";
    const int givenBefore = giveBack.givenBack();
    ASSERT_TRUE(host->windows()->closeWindow(w));
    ASSERT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() > givenBefore; }, 20000));

    QHash<QString, int> turns;
    QHash<QString, int> work;
    for (const NS_Utilities::CIdleGiveBack::TurnTaken& turn : giveBack.lastTurnsTaken()) {
        const auto row = std::find_if(std::begin(budgets), std::end(budgets),
                                      [&](const auto& b) { return b.step == turn.step; });
        ASSERT_NE(row, std::end(budgets)) << turn.step.toStdString();
        EXPECT_EQ(turn.budget, row->budget) << turn.step.toStdString();
        EXPECT_LE(turn.work, row->budget) << turn.step.toStdString();
        ++turns[turn.step];
        work[turn.step] += turn.work;
    }
    // Every slot object was looked at, over as many turns as that takes; those of the closed
    // window went.
    EXPECT_GE(work.value(budgets[0].step), opened);
    EXPECT_GE(turns.value(budgets[0].step), (opened + budgets[0].budget - 1) / budgets[0].budget);
    EXPECT_LE(memory->libraryInfoCount(), idle);
    EXPECT_EQ(turns.value(budgets[3].step), 1);
    // The heap's free ranges were held and handed back, in turns of their own.
    EXPECT_GE(turns.value(budgets[4].step), 1);
    EXPECT_GE(turns.value(budgets[5].step), 1);
}

// The current event's selection bar stays inside its row: under the row's grid line the next row
// begins, with none of the bar's colour, at either pixel ratio.
TEST_F(SceneEventHost, TheSelectionBarStaysInsideItsRow) {
    using namespace NSMapParam::kSetupTCEventSetting;
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    setEvent(3, 0x01020304u, 11);
    setSetting(kTCEventNumValid, 5);
    setSetting(kTCEventNow, 3);
    QWidget* w = openFromEntry(QStringLiteral("Time Code Event List"), kEventWindow);
    ASSERT_NE(w, nullptr);
    CListWidge_zel7a* events = list(w, "cListEvent");
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(test_support::processUntil([&] { return centred(events, 3); }));
    CListWidgeItem_zel7a* current = events->rowOfSlot(3);
    ASSERT_TRUE(current->isSelected());
    const QRect row = events->visualItemRect(current);
    ASSERT_GT(current->lineThick, 1);
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        const QImage image = picture(events->viewport(), ratio).toImage();
        // The bar's pixels in a band of the viewport (logical coordinates), along the first cell's
        // left edge, where no text stands (the rows' text has the bar's colour).
        const auto barPixels = [&](int top, int height) {
            int found = 0;
            for (int y = top * ratio; y < (top + height) * ratio; ++y)
                for (int x = 0; x < 4 * ratio; ++x)
                    found += image.pixel(x, y) == current->selBack.rgb();
            return found;
        };
        EXPECT_GT(barPixels(row.top(), row.height() - current->lineThick), 0);
        EXPECT_EQ(barPixels(row.bottom() + 1 - current->lineThick, current->lineThick), 0);
        EXPECT_EQ(barPixels(row.bottom() + 1, row.height()), 0);
    }
    savePictures(w, QStringLiteral("time_code_event_list_selection"));
}

TEST_F(SceneEventHost, TheEventListFollowsTheConsolesEvents) {
    using namespace NSMapParam::kSetupTCEventSetting;
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    setEvent(0, 0x00000000u, 1);
    setEvent(1, 0x80000019u, 2);
    setEvent(2, 0xC0000123u, 3);
    setEvent(3, 0x01020304u, 11);
    setEvent(4, 0x00000A00u, 5);
    setEvent(5, 0x01000000u, 6);
    setSetting(kTCEventNumValid, 5);
    setSetting(kTCEventNow, 3);

    QWidget* w = openFromEntry(QStringLiteral("Time Code Event List"), kEventWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits("EventTemplateExtensions"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(w->parentWidget())->windowTitle(),
              QStringLiteral("Time Code Event List"));
    CListWidge_zel7a* events = list(w, "cListEvent");
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(test_support::processUntil([&] { return centred(events, 3); }));
    // The event window is the active one: the list took the focus.
    EXPECT_TRUE(events->hasFocus());
    // 50 fillers above, the 1000 events, 50 below.
    EXPECT_EQ(events->rowCount(), 1100);

    struct Row {
        int event;
        QString trigger;
        QString scene;
    };
    const Row rows[] = {
        {0, kIndent + QStringLiteral("00:00:00.00"), QStringLiteral("000")},
        {1, kIndent + QChar(0x20AC) + QStringLiteral(" 2.5SEC"), QStringLiteral("001")},
        {2, kIndent + QStringLiteral("[MANUAL]"), QStringLiteral("002")},
        {3, kIndent + QStringLiteral("01:02:03.04"), QStringLiteral("010")},
        {4, kIndent + QStringLiteral("00:00:10.00"), QStringLiteral("004")},
        // Not valid: its number only.
        {5, QString(), QString()},
        {999, QString(), QString()},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(cellText(events, r.event, 0), QString::asprintf("%03d", r.event)) << r.event;
        EXPECT_EQ(cellText(events, r.event, 1), r.trigger) << r.event;
        EXPECT_EQ(cellText(events, r.event, 2), r.scene) << r.event;
        const QString title = r.scene.isEmpty() ? QString() : consoleSceneTitle(r.scene.toInt());
        EXPECT_EQ(cellText(events, r.event, 3), title) << r.event;
    }
    // An interval's sign is the console font's infinity sign: the cell shows it as a value label
    // shows that text.
    CLabelDisplay_zel7a label(nullptr, nullptr);
    label.setText(rows[1].trigger);
    EXPECT_EQ(events->rowOfSlot(1)->shownColumnText(1), label.text());
    EXPECT_FALSE(events->rowOfSlot(1)->shownColumnText(1).contains(QChar(0x20AC)));
    savePictures(w, QStringLiteral("time_code_event_list"));
    // A valid event without a scene shows neither number nor title.
    setEvent(4, 0x00000A00u, 0);
    ASSERT_TRUE(test_support::processUntil([&] { return cellText(events, 4, 2).isEmpty(); }));
    EXPECT_EQ(cellText(events, 4, 1), kIndent + QStringLiteral("00:00:10.00"));
    EXPECT_TRUE(cellText(events, 4, 3).isEmpty());

    // Scene 10 named in Scene Memory shows in the event that recalls it.
    QWidget* scenes = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(scenes, nullptr);
    storeAndName(scenes, 10, QStringLiteral("Opening"));
    ASSERT_TRUE(test_support::processUntil(
        [&] { return consoleSceneTitle(10).trimmed() == QLatin1String("Opening"); }));
    EXPECT_EQ(cellText(events, 3, 3), consoleSceneTitle(10));

    // An event change while a name is typed in Scene Memory leaves the focus and the edit there.
    CListWidge_zel7a* fixed = list(scenes, "cListInternal");
    CNameEditor_zel7a* editor = openTitleEditor(fixed, 10);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Half"));
    setSetting(kTCEventNow, 4);
    ASSERT_TRUE(test_support::processUntil([&] { return centred(events, 4); }));
    EXPECT_FALSE(events->rowOfSlot(3)->isSelected());
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Half"));
    console_host::runFor(200);
    EXPECT_EQ(commandsNamed("LibTitl_"), 1u);
    QTest::keyClick(editor, Qt::Key_Escape);

    // The last event stands in the middle too.
    setSetting(kTCEventNow, 999);
    ASSERT_TRUE(test_support::processUntil([&] { return centred(events, 999); }));
    // Fewer valid events hide the texts of the others.
    setSetting(kTCEventNumValid, 2);
    ASSERT_TRUE(test_support::processUntil([&] { return cellText(events, 3, 1).isEmpty(); }));
    EXPECT_TRUE(cellText(events, 3, 3).isEmpty());
    EXPECT_FALSE(cellText(events, 1, 1).isEmpty());
}

// What a row of the event list shows, made from the memory the way the console's display does
// (independent of the list's own formatting): number, trigger, scene number and, where the event
// recalls one, that scene's title; a row past the valid count shows its number only.
QStringList expectedEventRow(IMemAPI& api, int event, const std::function<QString(int)>& sceneTitle) {
    using namespace NSMapParam::kSetupTCEvent;
    const auto value = [&](int module, int parameter, int channel) {
        return api.MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr);
    };
    const int valid =
        value(NSMapModule::kSetupTCEventSetting, NSMapParam::kSetupTCEventSetting::kTCEventNumValid, 0);
    QStringList row{QString::asprintf("%03d", event), QString(), QString(), QString()};
    if (event >= valid)
        return row;
    const auto time = quint32(value(NSMapModule::kSetupTCEvent, kTCEventTime, event));
    if ((time & 0xC0000000u) == 0xC0000000u)
        row[1] = kIndent + QStringLiteral("[MANUAL]");
    else if (time & 0x80000000u)
        row[1] = kIndent + QChar(0x20AC) + QString::asprintf(" %.1fSEC", double(time & 0x7FFFFFFFu) / 10.0);
    else
        row[1] = kIndent + QString::asprintf("%02d:%02d:%02d.%02d", int(time >> 24), int((time >> 16) & 0xFF),
                                             int((time >> 8) & 0xFF), int(time & 0xFF));
    if (const int scene = value(NSMapModule::kSetupTCEvent, kTCEventSceneNumber, event); scene != 0) {
        row[2] = QString::asprintf("%03d", scene - 1);
        row[3] = sceneTitle(scene - 1);
    }
    return row;
}

// Every cell of the event list follows its own value in memory, whichever thread changes it: a
// console message (the worker tells the list), a write on the GUI thread (told at once, before
// the write returns), File > New; and the list opened again shows what memory holds.
TEST_F(SceneEventHost, EveryEventCellFollowsItsOwnValueFromEitherThread) {
    using namespace NSMapParam::kSetupTCEvent;
    using namespace NSMapParam::kSetupTCEventSetting;
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    setSetting(kTCEventNumValid, 1000);
    IMemAPI& api = *host->memAPI();
    QWidget* w = openFromEntry(QStringLiteral("Time Code Event List"), kEventWindow);
    ASSERT_NE(w, nullptr);
    CListWidge_zel7a* events = list(w, "cListEvent");
    ASSERT_NE(events, nullptr);
    const auto title = [&](int scene) { return consoleSceneTitle(scene); };
    const auto shown = [&](int event) {
        QStringList row;
        for (int column = 0; column < 4; ++column)
            row << cellText(events, event, column);
        return row;
    };
    // The rows that differ from memory, named.
    const auto stale = [&] {
        QStringList out;
        for (int event = 0; event <= 999; ++event)
            if (const QStringList want = expectedEventRow(api, event, title); shown(event) != want)
                out << QStringLiteral("%1: %2 against %3")
                           .arg(event)
                           .arg(shown(event).join(QLatin1Char('|')), want.join(QLatin1Char('|')));
        return out;
    };
    // The valid count reaches a list a moment after it opened.
    ASSERT_TRUE(test_support::processUntil([&] { return stale().isEmpty(); }))
        << stale().join(QLatin1Char('\n')).toStdString();

    struct Change {
        int event;
        quint32 time;
        int scene;
    };
    // From the console, through the worker.
    const Change fromConsole[] = {
        {0, 0x01020304u, 4},   {1, 0x80000019u, 2},     {7, 0xC0000000u, 9},
        {500, 0x17FF0A63u, 0}, {999, 0x8000FFFFu, 300},
    };
    for (const Change& c : fromConsole)
        setEvent(c.event, c.time, c.scene);
    EXPECT_TRUE(test_support::processUntil([&] { return stale().isEmpty(); }))
        << stale().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cellText(events, 500, 1), kIndent + QStringLiteral("23:255:10.99"));

    // On the GUI thread: each cell shows its value as the write returns.
    const Change fromEditor[] = {
        {2, 0x00000100u, 12},    {6, 0x80000000u, 1},   {8, 0x12345678u, 77},
        {333, 0xC0000123u, 501}, {998, 0x80000007u, 0},
    };
    const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
    for (const Change& c : fromEditor) {
        SCOPED_TRACE(c.event);
        api.MAPI_setValue(NSMapModule::kSetupTCEvent, kTCEventTime, short(c.event), int(c.time), mask, 0);
        api.MAPI_setValue(NSMapModule::kSetupTCEvent, kTCEventSceneNumber, short(c.event), c.scene, mask, 0);
        EXPECT_EQ(shown(c.event), expectedEventRow(api, c.event, title));
        for (int neighbour : {c.event - 1, c.event + 1})
            if (neighbour >= 0 && neighbour <= 999)
                EXPECT_EQ(shown(neighbour), expectedEventRow(api, neighbour, title)) << neighbour;
    }
    EXPECT_TRUE(stale().isEmpty()) << stale().join(QLatin1Char('\n')).toStdString();

    // Opened again, the list shows what it showed.
    const auto all = [&] {
        QStringList out;
        for (int event = 0; event <= 999; ++event)
            out << shown(event).join(QLatin1Char('|'));
        return out;
    };
    const QStringList before = all();
    ASSERT_TRUE(host->windows()->closeWindow(w));
    QCoreApplication::processEvents();
    w = openFromEntry(QStringLiteral("Time Code Event List"), kEventWindow);
    ASSERT_NE(w, nullptr);
    events = list(w, "cListEvent");
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(test_support::processUntil([&] { return all() == before; }));
    EXPECT_EQ(all(), before);

    // File > New starts memory again: the rows follow it, the valid count too.
    prompts.fallback = QMessageBox::Discard;
    ASSERT_TRUE(host->documentMenu()->newDocument());
    EXPECT_TRUE(test_support::processUntil(
        [&] { return memoryHolds(NSMapModule::kSetupTCEvent, kTCEventTime, 8, 0); }));
    EXPECT_TRUE(test_support::processUntil([&] { return stale().isEmpty(); }))
        << stale().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(shown(8), QStringList(before[8].split(QLatin1Char('|'))));
}

// The host frames each window at the size its form opens at.
TEST_F(SceneEventHost, BothWindowsOpenAtTheirFormsSize) {
    QWidget* scenes = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(scenes, nullptr);
    EXPECT_GE(scenes->width(), 815);
    EXPECT_GE(scenes->height(), 538);
    QWidget* events = openFromEntry(QStringLiteral("Time Code Event List"), kEventWindow);
    ASSERT_NE(events, nullptr);
    EXPECT_GE(events->width(), 700);
    EXPECT_GE(events->height(), 593);
}

// The scene a question is about stays marked while the question has the focus; moving to the
// other pane hides the selection of the first.
TEST_F(SceneEventHost, ASelectedSceneStaysMarkedWhileAQuestionHasTheFocus) {
    QWidget* w = openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow);
    ASSERT_NE(w, nullptr);
    CListWidge_zel7a* fixed = list(w, "cListInternal");
    CListWidge_zel7a* scrolling = list(w, "cListInternal2");
    selectRow(fixed, 3);
    ASSERT_TRUE(fixed->rowOfSlot(3)->isSelected());
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(fixed, &away);
    EXPECT_TRUE(fixed->rowOfSlot(3)->isSelected());
    EXPECT_TRUE(scrolling->rowOfSlot(3)->isSelected());
    selectRow(list(w, "cListFile"), 4);
    EXPECT_FALSE(fixed->rowOfSlot(3)->isSelected());
    selectRow(fixed, 3);
    savePictures(w, QStringLiteral("scene_memory_selected"));
}

TEST_F(SceneEventHost, BothWindowsComeBackWithTheWorkspace) {
    ASSERT_NE(openFromEntry(QStringLiteral("Scene Memory"), kSceneWindow), nullptr);
    ASSERT_NE(openFromEntry(QStringLiteral("Time Code Event List"), kEventWindow), nullptr);
    ASSERT_TRUE(host->shutdown());
    host.reset();
    startHost(true);
    for (auto [index, title] :
         {std::pair{kSceneWindow, "Scene Memory"}, std::pair{kEventWindow, "Time Code Event List"}}) {
        const QList<CWindowManager::OpenWindow> open = windowsOf(index);
        ASSERT_EQ(open.size(), 1) << title;
        ASSERT_TRUE(open.first().holder);
        EXPECT_EQ(open.first().holder->windowTitle(), QLatin1String(title));
    }
    // The entry brings the restored window forward rather than opening another.
    entry(QStringLiteral("Scene Memory"))->trigger();
    EXPECT_EQ(windowsOf(kSceneWindow).size(), 1);
}

} // namespace
