// The input channel windows as the user meets them: the host with the real
// console library and the built input channel add-on, offscreen, the console
// peer as the console. Strips are reached as the host sees them: widgets by
// object name, controls by their classes of the widget library.
#include "ConsoleHostSupport.h"

#include "memapi/host/EditorPluginInterfaces.h"
#include "host/HostPrefs.h"
#include "host/WindowManager.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/ShownFrames.h"
#include "tests/support/TouchDrag.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <functional>
#include <thread>

namespace {

using namespace console_host;
using console_peer::ConsolePeer;
using console_peer::ParamWrite;

constexpr int kStrips = 24;

// Answers every question with answer and keeps the texts asked; while a
// question is open, meanwhile (when set) runs as the user thinks it over.
class Answers : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    std::function<void()> meanwhile;
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        questions << text;
        if (meanwhile)
            meanwhile();
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
};

// Image names in the string literals of the sources in folder.
QSet<QString> imageNamesIn(const QString& folder) {
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_.+-]*\\.png)\""));
    QSet<QString> names;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            for (const QRegularExpressionMatch& m : literal.globalMatch(QString::fromUtf8(file.readAll())))
                names.insert(m.captured(1));
    }
    return names;
}

class InputWindows : public ConsoleHostFixture {
protected:
    void SetUp() override {
        ConsoleHostFixture::SetUp();
        m_folder.addBuilt(QStringLiteral("zel7a_editor_mainLayer_addon"));
        peer = makePeer(0, true, dims);
        host = makeHost();
        ASSERT_NE(host->memAPI(), nullptr);
        dims->api = host->memAPI();
        host->mainWindow()->resize(1280, 960);
        host->mainWindow()->show();
    }
    void TearDown() override {
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        dims->api = nullptr;
        host.reset();
        peer.reset();
    }

    void goOnline() {
        choosePeer(*host, *peer, 0);
        ASSERT_TRUE(waitUntil([&] { return online(*host); }));
    }

    // Opens "&Windows > INPUT CH > <title>" as the user does; the window and
    // the host's record of it.
    QScrollArea* openFromMenu(const QString& title, IEditorExtensions_zel7a** extensions = nullptr) {
        QMenu* windows = host->menus()->findMenu(QStringLiteral("&Windows"));
        QAction* input = menuEntry(windows, QStringLiteral("INPUT CH"));
        EXPECT_NE(input, nullptr);
        QAction* open = input ? menuEntry(input->menu(), title) : nullptr;
        EXPECT_NE(open, nullptr);
        if (!open)
            return nullptr;
        open->trigger();
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget && w.widget->windowTitle() == title) {
                if (extensions)
                    *extensions = w.extensions;
                return qobject_cast<QScrollArea*>(w.widget.data());
            }
        ADD_FAILURE() << "no window " << title.toStdString();
        return nullptr;
    }

    static QWidget* strip(QWidget* window, int number) {
        return window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(number));
    }
    template <class T> static T* control(QWidget* window, int number, const char* name) {
        QWidget* s = strip(window, number);
        return s ? s->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    static QList<int> faderChannels(QWidget* window, int firstNumber) {
        QList<int> out;
        for (int i = 0; i < kStrips; ++i) {
            auto* fader = control<CFader_zel7a>(window, firstNumber + i, "fadFader");
            out << (fader ? fader->channel : -1);
        }
        return out;
    }
    static QList<int> channels(int first, int step) {
        QList<int> out;
        for (int i = 0; i < kStrips; ++i)
            out << first + i * step;
        return out;
    }

    IMemAPI::TSingleAddress address(const char* name) {
        IMemAPI::TAddressList list;
        EXPECT_EQ(host->memAPI()->MAPI_resolveNamedAddress(&list, QString::fromLatin1(name)), 0) << name;
        IMemAPI::TSingleAddress out;
        if (list.count > 0)
            out = list.addresses[0];
        delete[] list.addresses;
        return out;
    }
    // The console changes a setting of channel 0.
    void consoleSets(const char* name, int value) {
        const IMemAPI::TSingleAddress a = address(name);
        ASSERT_TRUE(peer->sendParamChange(a.element, a.parameter, 0, value));
        ASSERT_TRUE(waitUntil([&] {
            return host->memAPI()->MAPI_getValue(a.element, a.parameter, 0, false, nullptr) == value;
        })) << name;
        QCoreApplication::processEvents();
    }

    std::shared_ptr<console_peer::LateDimensions> dims = std::make_shared<console_peer::LateDimensions>();
    std::unique_ptr<ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

TEST_F(InputWindows, TheWindowsMenuOpensBothWindowsBoundToTheirChannels) {
    goOnline();
    const struct {
        const char* title;
        int firstNumber;
        int firstChannel;
        const char* picture;
    } windows[] = {{"CH 1-24", 1, 0, "input_channels_1_24"}, {"CH25-48", 25, 24, "input_channels_25_48"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        QScrollArea* window = openFromMenu(QLatin1String(w.title));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->maximumSize(), QSize(938, 817));
        EXPECT_EQ(window->size(), window->maximumSize()) << "the workspace has room for all strips";
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        for (int i = 0; i < kStrips; ++i) {
            auto* number = control<CLabelDisplay_zel7a>(window, w.firstNumber + i, "hotChannel");
            ASSERT_NE(number, nullptr) << i;
            EXPECT_EQ(number->text(), QString::number(w.firstNumber + i));
        }
        EXPECT_EQ(faderChannels(window, w.firstNumber), channels(w.firstChannel, 1));

        // Every control with an address found its parameter on its channel.
        int addressed = 0;
        for (QObject* object : window->findChildren<QObject*>()) {
            auto* proxy = dynamic_cast<TMemProxy_zel7a*>(object);
            if (!proxy || proxy->namedAddress().isEmpty())
                continue;
            ++addressed;
            EXPECT_TRUE(proxy->m_bound)
                << object->objectName().toStdString() << " " << proxy->namedAddress().toStdString();
        }
        EXPECT_GT(addressed, kStrips * 20);

        QCoreApplication::processEvents();
        savePictures(window, QLatin1String(w.picture));
    }
    savePictures(host->mainWindow(), QStringLiteral("input_channels_workspace"));

    // Every image the add-on's code names is in the collection it brought.
    const QSet<QString> names = imageNamesIn(QStringLiteral(ZEL7A_MAINLAYER_SOURCES));
    EXPECT_GT(names.size(), 30);
    for (const QString& name : names)
        EXPECT_FALSE(NS_Utilities::loadPixmap(name).isNull()) << name.toStdString();
}

// Opening both windows, as the user does one after the other, changes
// nothing on the console: binding and showing the strips only read. What the
// editor sent meanwhile (the meter requests) is kept beside the pictures.
TEST_F(InputWindows, OpeningBothWindowsChangesNothingOnTheConsole) {
    goOnline();
    const std::size_t messages = peer->fromEditor().size();
    const std::size_t changes = peer->changesFromEditor().size();
    QList<QScrollArea*> windows;
    for (const char* title : {"CH 1-24", "CH25-48"})
        windows << openFromMenu(QLatin1String(title));
    ASSERT_FALSE(windows.contains(nullptr));
    QTest::qWait(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(peer->changesFromEditor().size(), changes);
    QFile sent(artefact(QStringLiteral("input_windows_opened_sent.txt")));
    ASSERT_TRUE(sent.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::vector<SysexBytes> all = peer->fromEditor();
    for (std::size_t i = messages; i < all.size(); ++i)
        sent.write(
            QByteArray(reinterpret_cast<const char*>(all[i].data()), qsizetype(all[i].size())).toHex() +
            '\n');
    savePictures(windows[0], QStringLiteral("input_windows_opened_1_24"));
    savePictures(windows[1], QStringLiteral("input_windows_opened_25_48"));
}

// A strip's sections lay nothing out: a layout request Qt posts to one, once
// the window shows, is compared with every event still pending (thousands
// while a window of strips opens) and then does nothing. A button's polish
// request (a push button has its parent lay it out again on one) posts none
// to a section; what the strips show, first frame included, stays the same.
TEST_F(InputWindows, AButtonsPolishRequestPostsNoLayoutRequestToItsSection) {
    struct SectionRequests : QObject {
        QStringList receivers;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* section = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::LayoutRequest && section && !section->layout() &&
                section->parentWidget() &&
                section->parentWidget()->objectName() == QLatin1String("frmMainOutline") &&
                section->findChild<QAbstractButton*>())
                receivers << section->objectName();
            return false;
        }
    } requests;
    qApp->installEventFilter(&requests);
    QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"));
    ASSERT_NE(window, nullptr);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&requests);
    EXPECT_EQ(requests.receivers, QStringList());
    EXPECT_EQ(control<CLabelDisplay_zel7a>(window, 1, "hotChannel")->text(), QStringLiteral("1"));
    ASSERT_NE(control<CPopup_zel7a>(window, 1, "patchinput_popup"), nullptr);
    EXPECT_TRUE(control<CPopup_zel7a>(window, 1, "patchinput_popup")->isVisible());
}

TEST_F(InputWindows, AFaderDragReachesTheConsoleAndTheConsoleMovesAFader) {
    goOnline();
    QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"));
    ASSERT_NE(window, nullptr);
    const IMemAPI::TSingleAddress fader = address("FEkInputFader/kFader");
    // The faders the editor wrote to the console since a point of its log.
    const auto faderWrites = [&](std::size_t from) {
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        std::vector<ParamWrite> out;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].module == fader.element)
                out.push_back(all[i]);
        return out;
    };
    const std::size_t before = peer->changesFromEditor().size();

    // Strip 4's thumb dragged to the top: channel 3 at full level.
    auto* strip4 = control<CFader_zel7a>(window, 4, "fadFader");
    ASSERT_NE(strip4, nullptr);
    window->ensureWidgetVisible(strip4);
    const QPoint thumb = strip4->sliderRect().center();
    QTest::mousePress(strip4, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(strip4, QPoint(thumb.x(), -40));
    QTest::mouseRelease(strip4, Qt::LeftButton, {}, QPoint(thumb.x(), -40));
    EXPECT_EQ(host->memAPI()->MAPI_getValue(fader.element, fader.parameter, 3, false, nullptr), 1023);
    ASSERT_TRUE(waitUntil([&] { return !faderWrites(before).empty(); }));
    runFor(100);
    EXPECT_EQ(faderWrites(before), (std::vector<ParamWrite>{{fader.element, fader.parameter, 3, 1023}}));

    // The console moves channel 0's fader: strip 1 follows and nothing goes back.
    auto* strip1 = control<CFader_zel7a>(window, 1, "fadFader");
    ASSERT_NE(strip1, nullptr);
    const int handleBefore = strip1->handlePosition();
    const std::size_t afterDrag = peer->changesFromEditor().size();
    ASSERT_TRUE(peer->sendParamChange(fader.element, fader.parameter, 0, 823));
    EXPECT_TRUE(waitUntil([&] { return strip1->value() == 823; }));
    EXPECT_NE(strip1->handlePosition(), handleBefore);
    EXPECT_EQ(host->memAPI()->MAPI_getValue(fader.element, fader.parameter, 0, false, nullptr), 823);
    runFor(100);
    EXPECT_TRUE(faderWrites(afterDrag).empty());
}

// What a window's bindings made in the memory API (an observer per address its controls watch)
// goes once the window is closed and the editor, left alone, gives back; never inside the close.
// The window opened again makes them afresh and follows the console as the first one did.
// A strip the pairing rebinds follows the console for its new channel and no longer for its old
// one, and again the other way once the pairing ends: the parameters' observers deliver to the
// controls bound to them, and only while they are.
TEST_F(InputWindows, AReboundStripFollowsItsNewChannelAndNoLongerItsOldOne) {
    goOnline();
    QScrollArea* window = openFromMenu(QStringLiteral("CH25-48"));
    ASSERT_NE(window, nullptr);
    const IMemAPI::TSingleAddress fader = address("FEkInputFader/kFader");
    // The console moves the fader of a channel, and the editor's memory has taken it.
    const auto consoleMoves = [&](int channel, int value) {
        ASSERT_TRUE(peer->sendParamChange(fader.element, fader.parameter, channel, value));
        ASSERT_TRUE(waitUntil([&] {
            return host->memAPI()->MAPI_getValue(fader.element, fader.parameter, channel, false, nullptr) ==
                   value;
        }));
        QCoreApplication::processEvents();
    };
    auto* strip26 = control<CFader_zel7a>(window, 26, "fadFader");
    ASSERT_NE(strip26, nullptr);
    ASSERT_EQ(strip26->channel, 25);
    consoleMoves(25, 100);
    EXPECT_TRUE(waitUntil([&] { return strip26->value() == 100; }));

    consoleSets("00kSetupPairMode/kPairMode", 1);
    ASSERT_TRUE(waitUntil([&] { return strip26->channel == 3; }));
    consoleMoves(3, 600);
    EXPECT_TRUE(waitUntil([&] { return strip26->value() == 600; }));
    consoleMoves(25, 200);
    EXPECT_EQ(strip26->value(), 600) << "the channel it showed before";

    consoleSets("00kSetupPairMode/kPairMode", 0);
    ASSERT_TRUE(waitUntil([&] { return strip26->channel == 25; }));
    EXPECT_TRUE(waitUntil([&] { return strip26->value() == 200; }));
    consoleMoves(3, 700);
    EXPECT_EQ(strip26->value(), 200) << "the channel it showed while paired";
    consoleMoves(25, 300);
    EXPECT_TRUE(waitUntil([&] { return strip26->value() == 300; }));
}

TEST_F(InputWindows, TheObserversAClosedWindowMadeGoWhenTheEditorGivesBack) {
    goOnline();
    auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host->memAPI());
    ASSERT_NE(memory, nullptr);
    const NS_Utilities::CIdleGiveBack& giveBack = *host->idleGiveBack();
    const IMemAPI::TSingleAddress fader = address("FEkInputFader/kFader");
    const int idle = memory->observerCount();
    int afterFirst = -1;

    for (int value : {823, 412}) {
        SCOPED_TRACE(value);
        QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"));
        ASSERT_NE(window, nullptr);
        EXPECT_GT(memory->observerCount(), idle);
        // The console moves channel 0's fader: strip 1 follows.
        auto* strip1 = control<CFader_zel7a>(window, 1, "fadFader");
        ASSERT_NE(strip1, nullptr);
        ASSERT_TRUE(peer->sendParamChange(fader.element, fader.parameter, 0, value));
        EXPECT_TRUE(waitUntil([&] { return strip1->value() == value; }));

        const int givenBefore = giveBack.givenBack();
        const int opened = memory->observerCount();
        ASSERT_TRUE(host->windows()->closeWindow(window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_GT(memory->observerCount(true), 0) << "nothing goes inside the close";
        ASSERT_TRUE(waitUntil([&] { return giveBack.givenBack() > givenBefore; }, 20000));
        // Those still watched stay: the add-on's own watch outlives its window.
        EXPECT_EQ(memory->observerCount(true), 0);
        EXPECT_LT(memory->observerCount(), opened);
        if (afterFirst < 0)
            afterFirst = memory->observerCount();
        EXPECT_EQ(memory->observerCount(), afterFirst) << "as after the first window";
        // A change nobody watches any more is still taken into the editor's memory.
        ASSERT_TRUE(peer->sendParamChange(fader.element, fader.parameter, 1, value));
        EXPECT_TRUE(waitUntil([&] {
            return host->memAPI()->MAPI_getValue(fader.element, fader.parameter, 1, false, nullptr) == value;
        }));
    }
}

// The Edit menu's Undo and Redo take a fader move back and forth at the console, and are
// enabled only while there is something to undo or redo.
TEST_F(InputWindows, UndoAndRedoTakeAFaderMoveBackAndForth) {
    goOnline();
    QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"));
    ASSERT_NE(window, nullptr);
    QMenu* edit = host->menus()->findMenu(QStringLiteral("&Edit"));
    ASSERT_NE(edit, nullptr);
    QAction* undo = menuEntry(edit, QStringLiteral("Undo"));
    QAction* redo = menuEntry(edit, QStringLiteral("Redo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    const IMemAPI::TSingleAddress fader = address("FEkInputFader/kFader");
    const int original = host->memAPI()->MAPI_getValue(fader.element, fader.parameter, 3, false, nullptr);
    ASSERT_NE(original, 1023);
    // Channel 3's fader as the console holds it.
    const auto atPeer = [&] { return int(peer->value(fader.element, fader.parameter, 3)); };
    auto* strip4 = control<CFader_zel7a>(window, 4, "fadFader");
    ASSERT_NE(strip4, nullptr);
    window->ensureWidgetVisible(strip4);
    const QPoint thumb = strip4->sliderRect().center();
    QTest::mousePress(strip4, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(strip4, QPoint(thumb.x(), -40));
    QTest::mouseRelease(strip4, Qt::LeftButton, {}, QPoint(thumb.x(), -40));
    ASSERT_TRUE(waitUntil([&] { return atPeer() == 1023; }));
    EXPECT_TRUE(waitUntil([&] { return undo->isEnabled(); }));
    EXPECT_FALSE(redo->isEnabled());

    host->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host->mainWindow()));
    QTest::keyClick(host->mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return atPeer() == original; }));
    EXPECT_EQ(strip4->value(), original);
    EXPECT_TRUE(waitUntil([&] { return redo->isEnabled() && !undo->isEnabled(); }));

    QTest::keyClick(host->mainWindow(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return atPeer() == 1023; }));
    EXPECT_EQ(strip4->value(), 1023);
    EXPECT_TRUE(waitUntil([&] { return undo->isEnabled() && !redo->isEnabled(); }));
}

TEST_F(InputWindows, TheLayerMenuCollapsesLayersAndTheMaskIsTheWindowsPrivateData) {
    IEditorExtensions_zel7a* extensions = nullptr;
    QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"), &extensions);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(extensions, nullptr);

    // A right click opens the layer menu; "Delay" is chosen in it.
    QStringList listed;
    QTimer::singleShot(0, window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                listed << a->text();
        QAction* delay = menuEntry(menu, QStringLiteral("Delay"));
        ASSERT_NE(delay, nullptr);
        EXPECT_TRUE(delay->isChecked());
        menu->setActiveAction(delay);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTimer::singleShot(kPatienceMs, window, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // Clicked on strip 1's fader section, which leaves the event to the window.
    QWidget* under = strip(window, 1)->findChild<QWidget*>(QStringLiteral("Fader"));
    ASSERT_NE(under, nullptr);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), under->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(under, &click);
    EXPECT_EQ(listed, QStringList({"Source", "+48V", "HA Gain", "HPF", "Phase", "Insert", "Direct Out",
                                   "Gate", "Comp", "EQ", "Delay", "MIX 1-4", "MIX 5-8", "MIX 9-12",
                                   "MIX 13-16", "MIX 17-20", "MIX 21-24", "Pan/Balance"}));
    EXPECT_EQ(window->maximumHeight(), 794);

    // The mask is the private data: handed back, also from another thread,
    // it gives the same layout.
    QVariant saved;
    ASSERT_EQ(extensions->GetPrivateData(&saved), 0);
    EXPECT_EQ(saved.toUInt(), ~(1u << 10));
    const QVariant all(0xffffffffu);
    ASSERT_EQ(extensions->SetPrivateData(&all), 0);
    EXPECT_EQ(window->maximumHeight(), 817);
    long fromThread = -1;
    std::thread([&] { fromThread = extensions->SetPrivateData(&saved); }).join();
    EXPECT_EQ(fromThread, 0);
    EXPECT_TRUE(waitUntil([&] { return window->maximumHeight() == 794; }));
    QVariant again;
    ASSERT_EQ(extensions->GetPrivateData(&again), 0);
    EXPECT_EQ(again, saved);
}

TEST_F(InputWindows, FileNewShowsTheInitialMemoryInEveryOpenStrip) {
    goOnline();
    Answers answers;
    answers.answer = QMessageBox::Discard;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    QList<QScrollArea*> windows{openFromMenu(QStringLiteral("CH 1-24")),
                                openFromMenu(QStringLiteral("CH25-48"))};
    ASSERT_FALSE(windows.contains(nullptr));
    IMemAPI* api = host->memAPI();
    // What a control shows and what memory holds at its address.
    struct Shown {
        TMemProxy_zel7a* proxy;
        std::function<int()> value;
    };
    QList<Shown> controls;
    for (QScrollArea* window : windows)
        for (int n = 1; n <= 2 * kStrips; ++n) {
            if (!strip(window, n))
                continue;
            if (auto* fader = control<CFader_zel7a>(window, n, "fadFader"))
                controls.append({fader, [fader] { return fader->value(); }});
            if (auto* pan = control<CDial_zel7a>(window, n, "dialPan"))
                controls.append({pan, [pan] { return pan->value(); }});
            if (auto* on = control<COnOffButton_zel7a>(window, n, "onofOn"))
                controls.append({on, [on] { return int(on->isChecked()); }});
        }
    ASSERT_EQ(controls.size(), 3 * 2 * kStrips);
    const auto memory = [&](const Shown& c) {
        return api->MAPI_getValue(c.proxy->element, c.proxy->parameter, c.proxy->channel, false, nullptr);
    };
    // The strips that show something other than memory.
    const auto stale = [&] {
        QStringList out;
        for (const Shown& c : controls)
            if (c.value() != memory(c))
                out << QStringLiteral("%1/%2 ch %3: %4 shown, %5 held")
                           .arg(c.proxy->element)
                           .arg(c.proxy->parameter)
                           .arg(c.proxy->channel)
                           .arg(c.value())
                           .arg(memory(c));
        return out;
    };
    QList<int> initial;
    for (const Shown& c : controls)
        initial << memory(c);

    // The console moves every fader, pans every channel and switches every channel off.
    for (const Shown& c : controls) {
        const int changed = c.proxy->parameter == address("FEkInputFader/kFader").parameter &&
                                    c.proxy->element == address("FEkInputFader/kFader").element
                                ? 100 + c.proxy->channel
                            : c.proxy->element == address("FEkInputPan/kChannelPan").element
                                ? (c.proxy->channel % 2 ? 40 : -40)
                                : 1 - memory(c);
        ASSERT_TRUE(peer->sendParamChange(c.proxy->element, c.proxy->parameter, c.proxy->channel, changed));
    }
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < controls.size(); ++i)
            if (memory(controls[i]) == initial[i])
                return false;
        return stale().isEmpty();
    })) << stale().join(QLatin1Char('\n')).toStdString();

    // File > New: memory starts again, and every strip shows it.
    QAction* fileNew = menuEntry(host->menus()->findMenu(QStringLiteral("&File")), QStringLiteral("New"));
    ASSERT_NE(fileNew, nullptr);
    fileNew->trigger();
    QList<int> after;
    for (const Shown& c : controls)
        after << memory(c);
    EXPECT_EQ(after, initial);
    EXPECT_TRUE(waitUntil([&] { return stale().isEmpty(); }, 3000))
        << stale().join(QLatin1Char('\n')).toStdString();
}

TEST_F(InputWindows, PairingRebindsAndSurroundFixesTheSurroundSends) {
    goOnline();
    QScrollArea* window = openFromMenu(QStringLiteral("CH25-48"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(faderChannels(window, 25), channels(24, 1));
    consoleSets("00kSetupPairMode/kPairMode", 1);
    EXPECT_TRUE(waitUntil([&] { return faderChannels(window, 25) == channels(1, 2); }));
    consoleSets("00kSetupPairMode/kPairMode", 0);
    EXPECT_TRUE(waitUntil([&] { return faderChannels(window, 25) == channels(24, 1); }));

    // Which of the first 16 sends are fixed, in every strip.
    const auto fixedSends = [&] {
        QList<QList<int>> out;
        for (int i = 0; i < kStrips; ++i) {
            QList<int> fixed;
            if (auto* sends = control<CCompositeAux_zel7a>(window, 25 + i, "CompositeAux"))
                for (int k = 0; k < sends->sends().size(); ++k)
                    if (sends->sends()[k]->isFixed())
                        fixed << k;
            out << fixed;
        }
        return out;
    };
    const auto everyStrip = [](const QList<int>& fixed) { return QList<QList<int>>(kStrips, fixed); };
    EXPECT_EQ(fixedSends(), everyStrip({}));
    consoleSets("00kSetupSurrBusGroup/kSurrBusGroup", 1);
    consoleSets("00kSceneSurroundMode/kSurroundMode", 2);
    EXPECT_TRUE(waitUntil([&] { return fixedSends() == everyStrip({8, 9, 10, 11, 12, 13}); }));
    consoleSets("00kSetupSurrBusGroup/kSurrBusGroup", 0);
    EXPECT_TRUE(waitUntil([&] { return fixedSends() == everyStrip({0, 1, 2, 3, 4, 5}); }));
    consoleSets("00kSceneSurroundMode/kSurroundMode", 0);
    EXPECT_TRUE(waitUntil([&] { return fixedSends() == everyStrip({}); }));
}

// The console puts the inputs in pairs and back, and selects another channel, while a window of
// strips is shown: the strips take their new channels together, and the lit select key moves from
// one strip to the other at once. Every frame the screen is given during a change is the window
// before it or the window settled after it, never some strips on their new channels and others on
// their old ones, nor two select keys lit or none. The channels' faders stand apart, so that every
// strip shows which channel it is on.
TEST_F(InputWindows, APairingSwitchOrASelectionShowsEveryStripChangedAtOnce) {
    test_support::NothingRepeats still;
    goOnline();
    QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"));
    ASSERT_NE(window, nullptr);
    const IMemAPI::TSingleAddress fader = address("FEkInputFader/kFader");
    for (int channel = 0; channel < 2 * kStrips; ++channel)
        ASSERT_TRUE(peer->sendParamChange(fader.element, fader.parameter, channel, 100 + 17 * channel));
    ASSERT_TRUE(waitUntil([&] {
        return host->memAPI()->MAPI_getValue(fader.element, fader.parameter, 2 * kStrips - 1, false,
                                             nullptr) == 100 + 17 * (2 * kStrips - 1);
    }));
    const char kPairMode[] = "00kSetupPairMode/kPairMode";
    const char kSelected[] = "00kBackupKeySelect/kKeySelectSelCh";
    consoleSets(kSelected, 2);
    // The strips whose select key is lit.
    const auto lit = [&] {
        QList<int> out;
        for (int i = 1; i <= kStrips; ++i)
            if (auto* key = control<CSelectButton_zel7a>(window, i, "onoffSelect"); key && key->isChecked())
                out << i;
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return lit() == QList<int>{3}; }));
    runFor(200);

    const struct {
        const char* what;
        const char* address;
        int value;
        int step;     // of the strips' channels after
        int litStrip; // after, 0 for none: the channel selected is in another window
    } changes[] = {
        {"into pairs", kPairMode, 1, 2, 2},       {"the console selects CH 5", kSelected, 4, 2, 3},
        {"out of pairs", kPairMode, 0, 1, 5},     {"the console selects CH 2", kSelected, 1, 1, 2},
        {"into pairs again", kPairMode, 1, 2, 0},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        test_support::ShownFrames frames(window);
        frames.take();
        consoleSets(c.address, c.value);
        ASSERT_TRUE(waitUntil([&] {
            return faderChannels(window, 1) == channels(0, c.step) &&
                   lit() == (c.litStrip ? QList<int>{c.litStrip} : QList<int>());
        }));
        runFor(200);
        frames.take();
        ASSERT_NE(frames.frames.first(), frames.frames.last()) << "the window shows the change";
        const QList<qsizetype> mixed = frames.mixed();
        if (!mixed.isEmpty()) {
            const QString name = QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
            frames.frames[mixed.first()].save(
                artefact(QStringLiteral("input_windows_%1_mixed.png").arg(name)));
            frames.frames.last().save(artefact(QStringLiteral("input_windows_%1_settled.png").arg(name)));
        }
        EXPECT_EQ(mixed.size(), 0) << "frames of the change unlike the window before and after it, of "
                                   << frames.frames.size() << " shown";
    }
}

TEST_F(InputWindows, ThePatchPopupOffersTheInputSourcesAndAsksBeforeAChange) {
    goOnline();
    Answers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    QScrollArea* window = openFromMenu(QStringLiteral("CH 1-24"));
    ASSERT_NE(window, nullptr);
    auto* popup = control<CPopup_zel7a>(window, 1, "patchinput_popup");
    ASSERT_NE(popup, nullptr);
    popup->createDynamicStringList();
    QCoreApplication::processEvents();
    const QStringList choices = popup->labelList();
    ASSERT_EQ(choices.size(), 137);
    EXPECT_EQ(choices.first(), QStringLiteral("NONE"));
    EXPECT_EQ(choices.last(), QStringLiteral("FX8R"));

    const IMemAPI::TSingleAddress patch = address("FEkPatchInInput/kPatchIn");
    IMemAPI* api = host->memAPI();
    const int old = api->MAPI_getValue(patch.element, patch.parameter, 0, false, nullptr);
    const int wanted = old == 5 ? 6 : 5;
    ASSERT_EQ(host->prefs()->setValue(kPrefConfirmPatchChange, true), 0);
    const std::size_t before = peer->changesFromEditor().size();
    popup->setSelectionConfirm(wanted);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0],
              QStringLiteral("Change Patch?\n[CH 1] : %1 -> %2").arg(choices[old], choices[wanted]));
    EXPECT_EQ(api->MAPI_getValue(patch.element, patch.parameter, 0, false, nullptr), old);
    runFor(100);
    EXPECT_EQ(peer->changesFromEditor().size(), before);

    // "Yes" applies it, and the console hears of it.
    answers.answer = QMessageBox::Yes;
    popup->setSelectionConfirm(wanted);
    EXPECT_EQ(api->MAPI_getValue(patch.element, patch.parameter, 0, false, nullptr), wanted);
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        return std::any_of(all.begin() + std::ptrdiff_t(before), all.end(), [&](const ParamWrite& w) {
            return w == ParamWrite{patch.element, patch.parameter, 0, wanted};
        });
    }));
}

// The question about a patch outlives the strip's binding when the console
// switches pair mode while it is open: "Yes" writes the choice to the channel
// the question named, not to the channel the strip shows now.
TEST_F(InputWindows, APatchConfirmedWhileThePairModeSwitchesLandsOnTheChannelAsked) {
    goOnline();
    Answers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    QScrollArea* window = openFromMenu(QStringLiteral("CH25-48"));
    ASSERT_NE(window, nullptr);
    auto* popup = control<CPopup_zel7a>(window, 26, "patchinput_popup");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->channel, 25);
    popup->createDynamicStringList();
    const QStringList choices = popup->labelList();
    ASSERT_EQ(choices.size(), 137);

    const IMemAPI::TSingleAddress patch = address("FEkPatchInInput/kPatchIn");
    IMemAPI* api = host->memAPI();
    const auto patchOf = [&](int channel) {
        return api->MAPI_getValue(patch.element, patch.parameter, short(channel), false, nullptr);
    };
    const int asked = patchOf(25), other = patchOf(3);
    const int wanted = asked == 5 || other == 5 ? (asked == 6 || other == 6 ? 7 : 6) : 5;
    ASSERT_EQ(host->prefs()->setValue(kPrefConfirmPatchChange, true), 0);
    const std::size_t before = peer->changesFromEditor().size();
    answers.answer = QMessageBox::Yes;
    answers.meanwhile = [&] {
        consoleSets("00kSetupPairMode/kPairMode", 1);
        EXPECT_TRUE(waitUntil([&] { return popup->channel == 3; }));
    };
    popup->setSelectionConfirm(wanted);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0],
              QStringLiteral("Change Patch?\n[CH26] : %1 -> %2").arg(choices[asked], choices[wanted]));
    EXPECT_EQ(popup->channel, 3);
    EXPECT_EQ(patchOf(25), wanted);
    EXPECT_EQ(patchOf(3), other);
    const auto heard = [&](int channel) {
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        return std::count_if(all.begin() + std::ptrdiff_t(before), all.end(), [&](const ParamWrite& w) {
            return w.module == patch.element && w.parameter == patch.parameter && w.channel == channel;
        });
    };
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        return std::any_of(all.begin() + std::ptrdiff_t(before), all.end(), [&](const ParamWrite& w) {
            return w == ParamWrite{patch.element, patch.parameter, 25, wanted};
        });
    }));
    runFor(100);
    EXPECT_EQ(heard(25), 1);
    EXPECT_EQ(heard(3), 0);
    // The strip shows the patch of the channel it is bound to now.
    EXPECT_TRUE(waitUntil([&] { return popup->currentRawSelection() == other; }));
}

// While nobody listens a shown strip makes no accessible interface; once the platform's
// accessibility turns on, every strip control has the interface Qt makes for its kind, and an event
// told of it carries that interface, in windows opened before as well as after.
TEST_F(InputWindows, StripsMakeAccessibleInterfacesOnlyOnceSomeoneListens) {
    const struct {
        const char* name;
        QAccessible::Role role;
    } controls[] = {{"fadFader", QAccessible::Client},
                    {"dialHaGain", QAccessible::Dial},
                    {"onof48v", QAccessible::CheckBox},
                    {"hotChannel", QAccessible::StaticText},
                    {"nameEdName", QAccessible::EditableText}};
    QList<QAccessible::Role> kinds;
    for (const auto& c : controls)
        kinds << c.role;
    const QList<QAccessible::Role> none(kinds.size(), QAccessible::NoRole);
    // The interfaces a listener gets for the controls of strip number in window: asked for, and as
    // an event of their showing carries them.
    const auto heardOf = [&](QWidget* window, int number) {
        QList<QAccessible::Role> asked;
        QList<QAccessible::Role> told;
        const auto roleOf = [](QAccessibleInterface* iface, QWidget* widget) {
            return iface && iface->isValid() && iface->object() == widget ? iface->role()
                                                                          : QAccessible::NoRole;
        };
        for (const auto& c : controls) {
            QWidget* widget = control<QWidget>(window, number, c.name);
            EXPECT_NE(widget, nullptr) << c.name;
            if (!widget)
                continue;
            QAccessibleEvent shown(widget, QAccessible::ObjectShow);
            told << roleOf(shown.accessibleInterface(), widget);
            asked << roleOf(QAccessible::queryAccessibleInterface(widget), widget);
        }
        EXPECT_EQ(told, asked);
        return asked;
    };

    QPointer<QScrollArea> first = openFromMenu(QStringLiteral("CH 1-24"));
    ASSERT_NE(first, nullptr);
    QCoreApplication::processEvents();
    ASSERT_FALSE(QAccessible::isActive());
    EXPECT_EQ(heardOf(first, 5), none) << "nobody listens";

    QAccessible::setActive(true);
    EXPECT_EQ(heardOf(first, 5), kinds) << "a window opened before a listener came";
    QPointer<QScrollArea> second = openFromMenu(QStringLiteral("CH25-48"));
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(heardOf(second, 30), kinds) << "a window opened while a listener listens";
    ASSERT_TRUE(host->windows()->closeWindow(second));

    QAccessible::setActive(false);
    QPointer<QScrollArea> third = openFromMenu(QStringLiteral("CH25-48"));
    ASSERT_NE(third, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(heardOf(third, 30), none) << "the listener went";
}

TEST_F(InputWindows, ClosingAWindowFreesItAndASecondBindingCreatesNothing) {
    IEditorExtensions_zel7a* extensions = nullptr;
    QPointer<QScrollArea> window = openFromMenu(QStringLiteral("CH 1-24"), &extensions);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(extensions, nullptr);
    const QList<QObject*> children = window->findChildren<QObject*>();
    EXPECT_EQ(extensions->SetMemAPI(host->memAPI()), 0);
    EXPECT_EQ(window->findChildren<QObject*>(), children);

    // Closed by the user, the window goes with its strips and their shared images.
    window->update();
    QCoreApplication::processEvents();
    ASSERT_TRUE(host->windows()->closeWindow(window));
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_TRUE(host->windows()->openWindows().isEmpty());
}

// The +48V keys of strips in both windows follow the console as it moves the
// converter port their channels are patched through, each key writing the
// phantom power of the converter input it now reaches; the keys of the window
// left open go on following once the other window has closed.
TEST_F(InputWindows, ThePhantomKeysOfBothWindowsFollowAMovedConverterPort) {
    goOnline();
    // chosen: converter slot 1 and the patch sources of its first two inputs.
    constexpr int kSlot1 = 1;
    constexpr int kSlot1Input1 = 57;
    const IMemAPI::TSingleAddress port = address("00kSetupHX716/kHX716Port");
    const IMemAPI::TSingleAddress patch = address("00kPatchInInput/kPatchIn");
    const auto consoleSetsOn = [&](const IMemAPI::TSingleAddress& a, int channel, int value) {
        ASSERT_TRUE(peer->sendParamChange(a.element, a.parameter, channel, value));
        ASSERT_TRUE(waitUntil([&] {
            return host->memAPI()->MAPI_getValue(a.element, a.parameter, channel, false, nullptr) == value;
        }));
        QCoreApplication::processEvents();
    };
    // The console puts slot 1 on converter unit, and on no other.
    const auto slotOnUnit = [&](int unit) {
        for (int other = 0; other < 16; ++other)
            consoleSetsOn(port, other, other == unit ? kSlot1 : 0);
    };
    consoleSets("00kHX716Host/kHX716HostID", 1);
    slotOnUnit(5);
    // CH1 in the first window through input 1 of slot 1, CH30 in the second through its input 2.
    const struct {
        int channel;
        IMemAPI::TSingleAddress phantom;
    } patched[] = {{0, address("00kHX716/kHX716Phantom1")}, {29, address("00kHX716/kHX716Phantom2")}};
    for (const auto& p : patched) {
        consoleSetsOn(patch, p.channel, kSlot1Input1 + (p.channel == 0 ? 0 : 1));
        for (int unit : {2, 5})
            consoleSetsOn(p.phantom, unit, 0);
    }

    QPointer<QScrollArea> first = openFromMenu(QStringLiteral("CH 1-24"));
    QPointer<QScrollArea> second = openFromMenu(QStringLiteral("CH25-48"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* key1 = control<C48V_zel7a>(first, 1, "onof48v");
    auto* key30 = control<C48V_zel7a>(second, 30, "onof48v");
    ASSERT_NE(key1, nullptr);
    ASSERT_NE(key30, nullptr);
    // A click on a key switches, at the console, the phantom power of its input on unit.
    const auto clickSwitches = [&](C48V_zel7a* key, QScrollArea* window,
                                   const IMemAPI::TSingleAddress& phantom, int unit) {
        // The console's changes reach the key through the event loop. A key
        // takes no press within the click delay after its last click (the
        // second press of a double click), however its target moved
        // meanwhile: the click comes once that delay is over, as a user's.
        if (!waitUntil([&] { return key->writesTo().channel == unit && !key->clickPending(); }))
            return false;
        const int before = int(peer->value(phantom.element, phantom.parameter, unit));
        // The click lands where the key shows: its window in front of the other.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            frame->mdiArea()->setActiveSubWindow(frame);
        window->ensureWidgetVisible(key);
        QCoreApplication::processEvents();
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
        return waitUntil(
            [&] { return int(peer->value(phantom.element, phantom.parameter, unit)) != before; });
    };

    EXPECT_TRUE(clickSwitches(key1, first, patched[0].phantom, 5));
    EXPECT_TRUE(clickSwitches(key30, second, patched[1].phantom, 5));

    slotOnUnit(2);
    EXPECT_TRUE(clickSwitches(key1, first, patched[0].phantom, 2));
    EXPECT_TRUE(clickSwitches(key30, second, patched[1].phantom, 2));

    ASSERT_TRUE(host->windows()->closeWindow(first));
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    slotOnUnit(5);
    const int unit2 = int(peer->value(patched[1].phantom.element, patched[1].phantom.parameter, 2));
    EXPECT_TRUE(clickSwitches(key30, second, patched[1].phantom, 5));
    EXPECT_EQ(int(peer->value(patched[1].phantom.element, patched[1].phantom.parameter, 2)), unit2);
}

using touch_test::TouchTaker;
using touch_test::twoFingerDrag;

class TouchPan : public InputWindows {
protected:
    // CH 1-24 opened in a frame lower than its strips and reaching below the workspace, so that
    // both the window and the workspace scroll, both standing at their start. The main window
    // stays within the offscreen screen, where touches find their window.
    void SetUp() override {
        InputWindows::SetUp();
        host->mainWindow()->resize(760, 540);
        goOnline();
        window = openFromMenu(QStringLiteral("CH 1-24"));
        ASSERT_NE(window, nullptr);
        workspace = host->mainWindow()->workspace();
        view = workspace->viewport();
        frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(frame, nullptr);
        frame->setGeometry(QRect(QPoint(200, 260), QSize(560, 400)));
        QCoreApplication::processEvents();
        ASSERT_GT(workspace->verticalScrollBar()->maximum(), 0);
        ASSERT_GT(window->verticalScrollBar()->maximum(), 0);
        ASSERT_TRUE(atStart());
    }
    bool atStart() const {
        return workspace->verticalScrollBar()->value() == 0 && window->verticalScrollBar()->value() == 0;
    }
    void backToStart() {
        workspace->verticalScrollBar()->setValue(0);
        window->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
    }

    QScrollArea* window = nullptr;
    QMdiArea* workspace = nullptr;
    QWidget* view = nullptr;
    QMdiSubWindow* frame = nullptr;
};

// Two fingers moved together up the workspace pan it down, begun on its free part or on a window's
// frame, which leaves the touch to the workspace.
TEST_F(TouchPan, TwoFingersPanTheWorkspaceFromItsFreePartAndAFrame) {
    const struct {
        const char* what;
        QPoint at; // in the workspace's viewport
    } starts[] = {
        {"the free part", QPoint(40, 40)},
        {"the frame's title bar", frame->geometry().topLeft() + QPoint(frame->width() / 2, 6)},
    };
    for (const auto& start : starts) {
        backToStart();
        twoFingerDrag(view, start.at, QPoint(0, -60));
        EXPECT_GT(workspace->verticalScrollBar()->value(), 0) << start.what;
    }
}

// A widget inside the workspace or a strip window that keeps the touch starts no pan of either: the
// pan is recognised from what the viewports themselves receive, not from every event to every
// widget under them.
TEST_F(TouchPan, ATouchKeptByAWidgetInsideStartsNoPan) {
    const struct {
        const char* what;
        std::function<QWidget*()> parent;
    } insides[] = {
        {"a window of the workspace",
         [&] {
             QMdiSubWindow* holder = workspace->addSubWindow(new QWidget);
             holder->setGeometry(20, 20, 220, 220);
             holder->show();
             return holder->widget();
         }},
        {"a strip window", [&] { return window->widget(); }},
    };
    for (const auto& inside : insides) {
        QWidget* parent = inside.parent();
        ASSERT_NE(parent, nullptr) << inside.what;
        auto* taker = new TouchTaker(parent);
        taker->setGeometry(10, 10, 120, 120);
        taker->show();
        taker->raise();
        backToStart();
        twoFingerDrag(taker, QPoint(20, 60), QPoint(0, -60));
        EXPECT_GT(taker->touches, 0) << inside.what;
        EXPECT_TRUE(atStart()) << inside.what;
    }
}

} // namespace
