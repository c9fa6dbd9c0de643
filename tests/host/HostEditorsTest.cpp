// The host's own editors against a memory API of the tests: the
// synchronisation window, the pairing dialog and the group assign editors.
#include "HostTestSupport.h"

#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/EditorStyle.h"
#include "host/GroupAssignEditor.h"
#include "host/HostEditors.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/PairingDialog.h"
#include "host/SyncWindow.h"
#include "host/WindowManager.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/host/IMPClientProgressHandler.h"
#include "platform/utilities/IdleGiveBack.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QApplication>
#include <QBitArray>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QProgressDialog>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QStyleOptionSlider>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Module numbers of the pair and group modules in the tests' memory.
constexpr short kInputPair = 28, kMixPair = 30, kMatrixPair = 76, kStereoPair = 90;
constexpr short kInputDCA = 40, kMixDCA = 41, kMatrixDCA = 42;
constexpr short kInputMute = 50, kMixGroup = 51, kMatrixGroup = 52, kStereoGroup = 53;

class RecordingMemAPI : public TestMemAPI {
public:
    RecordingMemAPI() {
        addModule(kInputPair, QStringLiteral("kInputPair"), 64, {QStringLiteral("kPair")});
        addModule(kMixPair, QStringLiteral("kMixPair"), 24, {QStringLiteral("kPair")});
        addModule(kMatrixPair, QStringLiteral("kMatrixPair"), 8, {QStringLiteral("kPair")});
        addModule(kStereoPair, QStringLiteral("kStereoPair"), 4, {QStringLiteral("kPair")});
        // No stereo DCA module: those rows have no mask.
        addModule(kInputDCA, QStringLiteral("kInputDCA"), 64, {QStringLiteral("kDCAAssign")});
        addModule(kMixDCA, QStringLiteral("kMixDCA"), 24, {QStringLiteral("kDCAAssign")});
        addModule(kMatrixDCA, QStringLiteral("kMatrixDCA"), 8, {QStringLiteral("kDCAAssign")});
        addModule(kInputMute, QStringLiteral("kInputMute"), 64, {QStringLiteral("kMuteAssign")});
        addModule(kMixGroup, QStringLiteral("kMixGroup"), 24, {QStringLiteral("kMuteAssign")});
        addModule(kMatrixGroup, QStringLiteral("kMatrixGroup"), 8, {QStringLiteral("kMuteAssign")});
        addModule(kStereoGroup, QStringLiteral("kStereoGroup"), 4, {QStringLiteral("kMuteAssign")});
    }

    QStringList events;
    long pairAnswer = kMAPI_NotImplemented;
    // What a synchronisation run does with its handler; answers the run's code.
    std::function<long(IMPClientProgressHandler*, long* cancel)> syncRun;
    void* syncSelection = reinterpret_cast<void*>(1);
    bool syncUpload = false;
    unsigned syncOptions = 99;
    QProgressDialog* syncDialog = nullptr;

    long MAPI_pairChannels(short element, short a, short b, bool resetBoth) override {
        events << QStringLiteral("pair %1 %2 %3 %4").arg(element).arg(a).arg(b).arg(resetBoth);
        return pairAnswer;
    }
    long MAPI_unpairChannels(short element, short a, short b) override {
        events << QStringLiteral("unpair %1 %2 %3").arg(element).arg(a).arg(b);
        return pairAnswer;
    }
    long MAPI_save4undo(TMemProxy_zel7a* proxy) override {
        events
            << QStringLiteral("undo %1/%2/%3").arg(proxy->element).arg(proxy->parameter).arg(proxy->channel);
        return kMAPI_OK;
    }
    long MAPI_runSync(void* selection, bool upload, unsigned options, IMPClientProgressHandler* progress,
                      long* cancel, QProgressDialog* dialog) override {
        syncSelection = selection;
        syncUpload = upload;
        syncOptions = options;
        syncDialog = dialog;
        return syncRun ? syncRun(progress, cancel) : kMAPI_NotImplemented;
    }
};

// ---- synchronisation window

class SyncWindowTest : public testing::Test {
protected:
    void SetUp() override { m_api.MAPI_setOnline(3); }

    CSyncWindow* make(bool selective) {
        m_window = new CSyncWindow(nullptr, selective, [this](const QString& t) { m_reports << t; });
        m_window->SetMemAPI(&m_api);
        return m_window;
    }
    void TearDown() override { delete m_window.data(); }

    RecordingMemAPI m_api;
    QPointer<CSyncWindow> m_window;
    QStringList m_reports;
};

TEST_F(SyncWindowTest, FullRunGoesThroughRunSyncWithTheProgressDialog) {
    CSyncWindow* window = make(false);
    window->setUpload(true);
    QStringList labels;
    m_api.syncRun = [&](IMPClientProgressHandler* handler, long* cancel) {
        EXPECT_NE(cancel, nullptr);
        EXPECT_EQ(*cancel, 0);
        handler->progress(nullptr, 1, 2, u"Sending Scene Memory...");
        labels << m_api.syncDialog->labelText();
        handler->finished(0, 0);
        return 0L;
    };
    EXPECT_EQ(window->start(), 0);
    EXPECT_EQ(m_api.syncSelection, nullptr);
    EXPECT_TRUE(m_api.syncUpload);
    EXPECT_EQ(m_api.syncOptions, 0u);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Sending Scene Memory...")});
    EXPECT_EQ(window->statusText(), QStringLiteral("Synchronisation finished."));
    EXPECT_EQ(m_reports, QStringList{window->statusText()});
}

TEST_F(SyncWindowTest, SelectiveRunTakesTheListAndDirectionFromItsProperties) {
    QMap<int, QBitArray> list;
    list.insert(3, QBitArray(100));
    list[3].setBit(7);
    list[3].setBit(9);
    list.insert(5, QBitArray(4, true));
    CSyncWindow* window = make(true);
    // As the memory API hands them over.
    EXPECT_TRUE(window->setProperty("recall_selective", QVariant::fromValue(quintptr(&list))));
    EXPECT_TRUE(window->setProperty("recall_upload", true));
    EXPECT_EQ(window->selectedEntries(), 6);
    m_api.syncRun = [&](IMPClientProgressHandler* handler, long*) {
        handler->finished(0, 0);
        return 0L;
    };
    EXPECT_EQ(window->RunModal(), 0);
    EXPECT_EQ(m_api.syncSelection, &list);
    EXPECT_TRUE(m_api.syncUpload);
    EXPECT_TRUE(window->isHidden());
}

TEST_F(SyncWindowTest, OutcomesAreToldPlainly) {
    const struct {
        const char* name;
        std::function<long(IMPClientProgressHandler*, long*)> run;
        long code;
        QString text;
    } cases[] = {
        {"failure reported to the handler",
         [](IMPClientProgressHandler* h, long*) {
             h->finished(0, 1460);
             return 0L;
         },
         1460, QStringLiteral("Synchronisation failed: error code:0x5b4")},
        {"failure code of the run", [](IMPClientProgressHandler*, long*) { return kMAPI_Failed; },
         kMAPI_Failed, QStringLiteral("Synchronisation failed: error code:0x80000008")},
        // The dialog closed before the end: the run is asked to stop.
        {"dialog closed early",
         [](IMPClientProgressHandler* h, long* cancel) {
             h->finished(0, 1223);
             EXPECT_EQ(*cancel, 0x80000007L);
             return 0L;
         },
         1223, QStringLiteral("Synchronisation cancelled.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_reports.clear();
        CSyncWindow* window = make(false);
        m_api.syncRun = c.run;
        EXPECT_EQ(window->start(), c.code);
        EXPECT_EQ(window->statusText(), c.text);
        EXPECT_EQ(m_reports, QStringList{c.text});
        delete window;
    }
}

// The outcome of a run stays in the window whatever the console's online state says after it,
// until the next run starts.
TEST_F(SyncWindowTest, TheOutcomeStaysUntilTheNextRun) {
    CSyncWindow* window = make(false);
    m_api.syncRun = [](IMPClientProgressHandler*, long*) { return kMAPI_Failed; };
    const QString failed = QStringLiteral("Synchronisation failed: error code:0x80000008");
    EXPECT_EQ(window->start(), kMAPI_Failed);
    window->onlineChanged(true);
    EXPECT_EQ(window->statusText(), failed);
    window->onlineChanged(false);
    EXPECT_EQ(window->statusText(), failed + QStringLiteral("\nThe console is offline."));
    window->onlineChanged(true);
    EXPECT_EQ(window->statusText(), failed);

    QStringList during;
    m_api.syncRun = [&](IMPClientProgressHandler* handler, long*) {
        during << window->statusText();
        handler->finished(0, 0);
        return 0L;
    };
    EXPECT_EQ(window->start(), 0);
    EXPECT_EQ(during, QStringList{QString()});
    EXPECT_EQ(window->statusText(), QStringLiteral("Synchronisation finished."));
}

TEST_F(SyncWindowTest, StartWaitsForTheConsole) {
    m_api.MAPI_setOnline(1);
    CSyncWindow* window = make(false);
    auto* start = window->findChild<QPushButton*>(QStringLiteral("start"));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(window->statusText(), QStringLiteral("The console is offline."));
    window->onlineChanged(true);
    EXPECT_TRUE(start->isEnabled());

    CSyncWindow alone(nullptr, false, nullptr);
    EXPECT_EQ(alone.start(), kAddOnFailed);
    EXPECT_EQ(alone.statusText(), QStringLiteral("No console library is loaded."));
}

// ---- pairing dialog

TEST(PairingDialog, FindsThePairTheSelectedChannelNames) {
    RecordingMemAPI api;
    const QString all =
        QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair");
    const struct {
        QString address;
        int channel;
        int offset;
        short element;
        short first;
        const char* labels;
    } cases[] = {
        {all, 47, -1, kInputPair, 46, "CH 47/CH 48"},
        {all, 0, -1, kInputPair, 0, "CH 1/CH 2"},
        {all, 68, -1, kMixPair, 4, "MIX 5/MIX 6"},
        {all, 91, -1, kMatrixPair, 2, "MTX 3/MTX 4"},
        {all, 99, -1, kStereoPair, 2, "ST 3/ST 4"},
        // Send pairs: the sends of an input go to the mix buses, those of a
        // mix bus to the matrices.
        {QStringLiteral("FEkMixPair/kPair"), 3, 64, kMixPair, 2, "MIX 3/MIX 4"},
        {QStringLiteral("FEkMatrixPair/kPair"), 3, 88, kMatrixPair, 2, "MTX 3/MTX 4"},
        {QStringLiteral("FEkMatrixPair/kPair"), 7, 88, kMatrixPair, 6, "MTX 7/MTX 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.address).arg(c.channel).toStdString());
        const PairTarget t = CPairingDialog::resolve(api, c.address, c.channel, c.offset);
        ASSERT_TRUE(t.valid());
        EXPECT_EQ(t.element, c.element);
        EXPECT_EQ(t.parameter, 0);
        EXPECT_EQ(t.first, c.first);
        EXPECT_EQ(t.second, c.first + 1);
        EXPECT_EQ(CPairingDialog::channelLabel(t.labelBase + t.first) + u'/' +
                      CPairingDialog::channelLabel(t.labelBase + t.second),
                  QLatin1String(c.labels));
    }
    for (const auto& [address, channel] :
         std::initializer_list<std::pair<QString, int>>{{all, -1},
                                                        {all, 100},
                                                        {QString(), 3},
                                                        {QStringLiteral("FEkMixPair/kPair"), 24},
                                                        {QStringLiteral("00kMixPair/kPair"), 3}}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(address).arg(channel).toStdString());
        EXPECT_FALSE(CPairingDialog::resolve(api, address, channel, -1).valid());
    }
}

TEST(PairingDialog, PairsAndUnpairsThroughTheMemoryAPI) {
    RecordingMemAPI api;
    api.pairAnswer = kMAPI_OK;
    const auto open = [&](int channel) {
        auto* dialog = new CPairingDialog(nullptr);
        dialog->SetMemAPI(&api);
        // As the selected-channel window hands them over.
        EXPECT_TRUE(
            dialog->setProperty("pairAddress", QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair")));
        EXPECT_TRUE(dialog->setProperty("channel", channel));
        return QPointer<CPairingDialog>(dialog);
    };
    const struct {
        CPairingDialog::Action action;
        const char* call;
    } actions[] = {
        {CPairingDialog::CopyFirstToSecond, "pair 28 46 47 0"},
        {CPairingDialog::CopySecondToFirst, "pair 28 47 46 0"},
        {CPairingDialog::ResetBoth, "pair 28 46 47 1"},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.call);
        api.events.clear();
        QPointer<CPairingDialog> dialog = open(47);
        EXPECT_FALSE(dialog->paired());
        EXPECT_EQ(dialog->pair(a.action), kMAPI_OK);
        EXPECT_EQ(api.events, QStringList{QLatin1String(a.call)});
        if (dialog) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            delete dialog.data();
        }
    }
    // A paired pair offers unpairing; the flag is read on the even channel.
    api.poke(kMixPair, 0, 4, 1, 0);
    api.events.clear();
    QPointer<CPairingDialog> dialog = open(69);
    EXPECT_TRUE(dialog->paired());
    EXPECT_EQ(dialog->pair(CPairingDialog::ResetBoth), kMAPI_Failed);
    EXPECT_EQ(dialog->unpair(), kMAPI_OK);
    EXPECT_EQ(api.events, QStringList{QStringLiteral("unpair 30 4 5")});
    delete dialog.data();
}

TEST(PairingDialog, RefusalStaysOpenAndSaysWhy) {
    RecordingMemAPI api;
    CPairingDialog dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.SetMemAPI(&api);
    dialog.setPairAddress(QStringLiteral("FEkInputPair/kPair"));
    dialog.setChannel(10);
    EXPECT_EQ(dialog.pair(CPairingDialog::CopyFirstToSecond), kMAPI_NotImplemented);
    EXPECT_EQ(dialog.statusText(),
              QStringLiteral("Pairing is not available in this version of the console library."));
    api.pairAnswer = -1;
    EXPECT_EQ(dialog.pair(CPairingDialog::CopyFirstToSecond), -1);
    EXPECT_EQ(dialog.statusText(), QStringLiteral("error code:0xffffffff"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// ---- group assign editors

TEST(GroupAssignEditor, RowsFollowTheMasksAndClicksWriteThem) {
    RecordingMemAPI api;
    api.poke(kInputDCA, 0, 3, 0x82, 0);
    api.poke(kMixDCA, 0, 4, 0x01, 0);
    CGroupAssignEditor editor(nullptr, CGroupAssignEditor::Kind::Dca);
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.SetMemAPI(&api);
    ASSERT_EQ(editor.rows(), 100);
    EXPECT_EQ(editor.mask(3), 0x82);
    EXPECT_EQ(editor.mask(68), 0x01);
    EXPECT_EQ(editor.mask(0), 0);
    EXPECT_EQ(editor.mask(95), 0);
    // No mask parameter for the stereo outputs here.
    EXPECT_EQ(editor.mask(96), -1);
    EXPECT_FALSE(editor.toggle(96, 0));

    api.clearRecords();
    EXPECT_TRUE(editor.toggle(68, 7));
    EXPECT_EQ(api.events, QStringList{QStringLiteral("undo 41/0/4")});
    ASSERT_EQ(api.writes().size(), 1);
    const TestMemAPI::Write w = api.writes().front();
    EXPECT_EQ(w.element, kMixDCA);
    EXPECT_EQ(w.channel, 4);
    EXPECT_EQ(w.value, 0x81);
    EXPECT_EQ(w.mask, kDirtyMaskAll);
    EXPECT_TRUE(w.send);
    EXPECT_EQ(editor.mask(68), 0x81);

    // A change from elsewhere shows without being written back.
    api.clearRecords();
    api.MAPI_setValue(kInputDCA, 0, 3, 0, kDirtyMaskAll, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.mask(3), 0);
    EXPECT_EQ(api.writes().size(), 1);

    // A click on the cell of group 2 of channel 1.
    CAssignGrid* grid = editor.grid();
    const QPointF at(CAssignGrid::kLabelWidth + CAssignGrid::kCellWidth + 5, CAssignGrid::kRowHeight * 2 + 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &press);
    EXPECT_EQ(editor.mask(1), 0x02);
    EXPECT_EQ(api.value(kInputDCA, 0, 1), 0x02);
}

TEST(GroupAssignEditor, MuteEditorBindsTheMuteMasksAndWithoutMemoryShowsNone) {
    RecordingMemAPI api;
    api.poke(kStereoGroup, 0, 2, 0x10, 0);
    api.poke(kMatrixGroup, 0, 7, 0x40, 0);
    CGroupAssignEditor editor(nullptr, CGroupAssignEditor::Kind::Mute);
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    editor.SetMemAPI(&api);
    EXPECT_EQ(editor.mask(98), 0x10);
    EXPECT_EQ(editor.mask(95), 0x40);
    editor.SetMemAPI(nullptr);
    EXPECT_EQ(editor.mask(98), -1);
    EXPECT_FALSE(editor.toggle(98, 0));
}

// ---- the classes as the host serves them

TEST(HostEditors, OpenedByClassGuidThroughTheHost) {
    AddOnFolder folder;
    CEditorHost host(folder.options());
    host.start();
    IClientServices* services = host.services();
    const struct {
        QUuid classGuid;
        int index;
        const char* objectName;
    } cases[] = {
        {NSHostEditors::kSyncAndPairingClass, NSHostEditors::kFullSyncWindow, "SyncWindow"},
        {NSHostEditors::kSyncAndPairingClass, NSHostEditors::kPairingDialog, "PairingDialog"},
        {NSHostEditors::kSyncAndPairingClass, NSHostEditors::kSelectiveSyncWindow, "SyncWindow"},
        {NSHostEditors::kDcaAssignClass, NSHostEditors::kAssignEditor, "DcaGroupAssign"},
        {NSHostEditors::kMuteAssignClass, NSHostEditors::kAssignEditor, "MuteGroupAssign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectName);
        IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
        ASSERT_EQ(services->GetPlugIn(c.classGuid, &plugIn), 0);
        const CFUUIDBytes guid = NSHostIds::toBytes(c.classGuid);
        QWidget* window = nullptr;
        ASSERT_EQ(services->OpenEditor(&guid, c.index, &window, 0, 0), 0);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QLatin1String(c.objectName));
        int status = -1;
        IEditorExtensions_zel7a* extensions = plugIn->GetEditorExtensions(window, &status);
        EXPECT_NE(extensions, nullptr);
        IGenericEditorPluginInterface_zel7a* owner = nullptr;
        EXPECT_EQ(extensions->GetAddOn(&owner), 0);
        EXPECT_EQ(owner, plugIn);
        EXPECT_TRUE(host.mainWindow()->workspace()->subWindowList().isEmpty());
        delete window;
    }
    // Another add-on's window is not the host's.
    QWidget stranger;
    IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
    services->GetPlugIn(NSHostEditors::kDcaAssignClass, &plugIn);
    EXPECT_EQ(plugIn->GetEditorExtensions(&stranger, nullptr), nullptr);

    // Only the full synchronisation is on a menu; the others open by class.
    QMenu* file = host.menus()->findMenu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    QStringList entries;
    for (QAction* a : file->actions())
        entries << a->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("Synchronisation...")));
    EXPECT_FALSE(entries.contains(QStringLiteral("MIDI Ports...")));
    EXPECT_EQ(host.menus()->findMenu(QStringLiteral("Other Windows")), nullptr);
    EXPECT_TRUE(host.shutdown());
}

// Hands every drawing on to the style it wraps, and notes the palettes scroll bars are drawn with
// (the style keeps the small pictures a scroll bar is drawn from, its arrows, under the identity of
// that palette) and how many it drew.
class ScrollBarPalettes : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (control == CC_ScrollBar) {
            drawnWith.insert(option->palette.cacheKey());
            ++drawn;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable QSet<qint64> drawnWith;
    mutable int drawn = 0;
};

// A window with colours of its own gives its scroll bars palettes of their own, one per opening. A
// window opened again draws its scroll bars with the palette its first opening drew them with, so
// that it finds the pictures that opening kept rather than keeping more: the pictures of a scroll
// bar are too small to count against the pixmap cache's limit and were never let go.
TEST(HostEditors, AWindowOpenedAgainDrawsItsScrollBarsAsItsFirstOpeningDrewThem) {
    // The editor's style wraps the application's style as it finds it: this one, in the test.
    auto* witness = new ScrollBarPalettes(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(witness);
    AddOnFolder folder;
    CEditorHost host(folder.options());
    host.start();
    host.mainWindow()->show();
    ASSERT_TRUE(waitUntil([&] { return host.mainWindow()->windowHandle()->isExposed(); }));
    QList<qsizetype> palettes;
    for (int opening = 1; opening <= 4; ++opening) {
        SCOPED_TRACE(opening);
        long code = -1;
        const QPointer<QWidget> window = host.windows()->openEditor(
            NSHostEditors::kMuteAssignClass, NSHostEditors::kAssignEditor, true, &code);
        ASSERT_TRUE(window);
        QCoreApplication::processEvents();
        host.mainWindow()->grab();
        // For the eye: the frame with its scroll bars as the user meets it again.
        if (opening == 4)
            savePictures(window->parentWidget(), QStringLiteral("mute_group_assign_opened_again"));
        // Its 100 rows reach below the frame.
        const QList<QScrollBar*> bars = window->findChildren<QScrollBar*>();
        ASSERT_TRUE(std::any_of(bars.begin(), bars.end(),
                                [&](const QScrollBar* bar) { return bar->isVisibleTo(window); }));
        ASSERT_TRUE(host.windows()->closeWindow(window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window);
        palettes << witness->drawnWith.size();
    }
    EXPECT_GT(palettes.first(), 0);
    EXPECT_EQ(palettes, QList<qsizetype>(palettes.size(), palettes.first()));
    EXPECT_TRUE(host.shutdown());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// A scroll bar that paints itself as a scroll bar does, and can be shown under the mouse, pressed or
// in another colour group without a mouse.
class Bar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    QStyle::State extraState = {};
    QStyle::SubControl active = QStyle::SC_None;
    std::optional<QPalette::ColorGroup> group;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.state |= extraState;
        option.activeSubControls = active;
        if (group)
            option.palette.setCurrentColorGroup(*group);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }
};

// The editor's style keeps the picture of each scroll bar it drew and shows a bar that looks the same
// from it. Every look is the one the application's style draws for the bar as it is then: its size,
// range, page and position, which way it runs, the part under the mouse or pressed, its state and
// colours (the palette's group it draws with), at the screen's pixel ratio; a bar alike again is not
// drawn anew. (Also run at twice the pixels.)
TEST(EditorStyle, AScrollBarShownFromItsKeptPictureIsTheOneTheStyleDraws) {
    auto* counted = new ScrollBarPalettes(QStyleFactory::create(QStringLiteral("Fusion")));
    CEditorStyle editor(counted);
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        const char* name;
        std::function<void(Bar&)> set;
        int drawn = 1; // by the style the editor's wraps
    } looks[] = {
        // Each look differs from one before it in one of the things it is drawn from.
        {"at the top", [](Bar&) {}},
        {"moved down", [](Bar& bar) { bar.setValue(40); }},
        {"taller", [](Bar& bar) { bar.resize(16, 420); }},
        {"another range", [](Bar& bar) { bar.setMaximum(900); }},
        {"a longer page", [](Bar& bar) { bar.setPageStep(60); }},
        {"turned upside down", [](Bar& bar) { bar.setInvertedAppearance(true); }},
        {"lying", [](Bar& bar) { bar.setOrientation(Qt::Horizontal), bar.resize(300, 16); }},
        {"right to left",
         [](Bar& bar) {
             bar.setOrientation(Qt::Horizontal), bar.resize(300, 16), bar.setLayoutDirection(Qt::RightToLeft);
         }},
        {"under the mouse", [](Bar& bar) { bar.extraState = QStyle::State_MouseOver; }},
        {"handle under the mouse",
         [](Bar& bar) { bar.extraState = QStyle::State_MouseOver, bar.active = QStyle::SC_ScrollBarSlider; }},
        {"arrow pressed",
         [](Bar& bar) { bar.extraState = QStyle::State_Sunken, bar.active = QStyle::SC_ScrollBarAddLine; }},
        {"in the inactive colours", [](Bar& bar) { bar.group = QPalette::Inactive; }},
        {"disabled", [](Bar& bar) { bar.setEnabled(false); }},
        {"other colours",
         [](Bar& bar) {
             QPalette colours = bar.palette();
             colours.setColor(QPalette::Button, QColor(20, 90, 160));
             colours.setColor(QPalette::Window, QColor(200, 200, 60));
             bar.setPalette(colours);
         }},
        // The first look again, on another bar.
        {"another bar alike", [](Bar&) {}, 0},
        // Kept no longer once the editor gave back what closed windows held.
        {"alike after memory was given back", [](Bar&) { NS_Utilities::giveBackUnusedMemory(); }},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        const auto make = [&](QStyle* style) {
            auto bar = std::make_unique<Bar>(Qt::Vertical);
            bar->setStyle(style);
            bar->setRange(0, 100);
            bar->setPageStep(20);
            bar->resize(16, 300);
            QPalette colours = bar->palette();
            colours.setColor(QPalette::Inactive, QPalette::Button, QColor(160, 20, 90));
            colours.setColor(QPalette::Inactive, QPalette::Window, QColor(40, 140, 40));
            bar->setPalette(colours);
            look.set(*bar);
            return bar;
        };
        const std::unique_ptr<Bar> shown = make(&editor);
        const std::unique_ptr<Bar> drawnByStyle = make(plain.get());
        const int before = counted->drawn;
        const QImage first = shown->grab().toImage();
        const QImage again = shown->grab().toImage();
        const QImage expected = drawnByStyle->grab().toImage();
        EXPECT_EQ(first.devicePixelRatio(), qApp->devicePixelRatio());
        EXPECT_TRUE(first == expected) << "drawn as the style draws it";
        EXPECT_TRUE(again == expected) << "shown again from the kept picture";
        EXPECT_EQ(counted->drawn - before, look.drawn);
    }
}

// The icons of a title bar's buttons that a workspace frame's window menu shows are made once and
// look as the application's style makes them, in either direction and for any frame; the style's
// other icons, and icons asked for with an option, are made as the style makes them. (Also run at
// twice the pixels.)
TEST(EditorStyle, TitleBarButtonIconsAreKeptAndLookAsTheStyleMakesThem) {
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto looksAlike = [](const QIcon& icon, const QIcon& expected) {
        for (const qreal ratio : {qreal(1), qApp->devicePixelRatio(), qreal(2)}) {
            for (const int side : {10, 16, 24}) {
                const QImage shown = icon.pixmap(QSize(side, side), ratio).toImage();
                const QImage made = expected.pixmap(QSize(side, side), ratio).toImage();
                if (shown != made || shown.isNull() != made.isNull())
                    return false;
            }
        }
        return true;
    };
    const QStyle::StandardPixmap buttons[] = {
        QStyle::SP_TitleBarMenuButton,    QStyle::SP_TitleBarMinButton,        QStyle::SP_TitleBarMaxButton,
        QStyle::SP_TitleBarCloseButton,   QStyle::SP_TitleBarNormalButton,     QStyle::SP_TitleBarShadeButton,
        QStyle::SP_TitleBarUnshadeButton, QStyle::SP_TitleBarContextHelpButton};
    QWidget rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    QPalette colours = rightToLeft.palette();
    colours.setColor(QPalette::Window, QColor(20, 90, 160));
    rightToLeft.setPalette(colours);
    CEditorStyle editor(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QGuiApplication::setLayoutDirection(direction);
        for (const QStyle::StandardPixmap button : buttons) {
            SCOPED_TRACE(int(button));
            const QIcon first = editor.standardIcon(button, nullptr, nullptr);
            EXPECT_TRUE(looksAlike(first, plain->standardIcon(button, nullptr, nullptr)));
            const QIcon forAFrame = editor.standardIcon(button, nullptr, &rightToLeft);
            EXPECT_EQ(forAFrame.cacheKey(), first.cacheKey()) << "kept";
            EXPECT_TRUE(looksAlike(forAFrame, plain->standardIcon(button, nullptr, &rightToLeft)));
            QStyleOption option;
            option.initFrom(&rightToLeft);
            EXPECT_TRUE(looksAlike(editor.standardIcon(button, &option, &rightToLeft),
                                   plain->standardIcon(button, &option, &rightToLeft)));
        }
        for (const QStyle::StandardPixmap other : {QStyle::SP_ArrowBack, QStyle::SP_DialogOkButton})
            EXPECT_TRUE(looksAlike(editor.standardIcon(other), plain->standardIcon(other)));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);

    // Two frames made under the editor's style show the same icons in their window menus.
    QApplication::setStyle(new CEditorStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QMdiArea workspace;
    const auto menuIcons = [&] {
        auto* frame = new QMdiSubWindow;
        workspace.addSubWindow(frame);
        QList<QIcon> icons;
        for (const QAction* action : frame->systemMenu()->actions()) {
            if (!action->icon().isNull())
                icons << action->icon();
        }
        return icons;
    };
    const QList<QIcon> first = menuIcons();
    const QList<QIcon> second = menuIcons();
    ASSERT_EQ(first.size(), 4);
    ASSERT_EQ(second.size(), first.size());
    const QStyle::StandardPixmap menu[] = {QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarMinButton,
                                           QStyle::SP_TitleBarMaxButton, QStyle::SP_TitleBarCloseButton};
    for (int i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].cacheKey(), first[i].cacheKey());
        EXPECT_TRUE(looksAlike(second[i], plain->standardIcon(menu[i], nullptr, nullptr)));
    }

    // A titled frame looks as it does under the application's style, at 1x and 2x.
    const auto framed = [&](const QString& name) {
        QMdiArea area;
        area.resize(420, 300);
        auto* frame = new QMdiSubWindow;
        auto* inside = new QWidget;
        inside->setMinimumSize(260, 140);
        frame->setWidget(inside);
        frame->setWindowTitle(QStringLiteral("Input Channel 1-24 and a title too long for its bar"));
        area.addSubWindow(frame);
        area.show();
        frame->show();
        frame->resize(300, 190);
        area.setActiveSubWindow(frame);
        savePictures(frame, name);
        return std::pair(picture(frame, 1).toImage(), picture(frame, 2).toImage());
    };
    const auto underEditor = framed(QStringLiteral("title-bar-editor-style"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto underPlain = framed(QStringLiteral("title-bar-plain-style"));
    EXPECT_TRUE(underEditor.first == underPlain.first);
    EXPECT_TRUE(underEditor.second == underPlain.second);
}

} // namespace
