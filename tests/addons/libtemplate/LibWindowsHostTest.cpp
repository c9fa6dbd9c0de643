// The library list windows as the library manager gets them: the host with the console library
// and the built add-ons, the console peer on the MIDI service's loopback. The windows open by
// class GUID and window number, fill both panes, and keep their library file in files of the
// library's kind; foreign, truncated and empty files change nothing. The windows of one library,
// in the host's frame or on a page of the library manager, show one file, which the last of them
// to close lets go.

#include "host/EditorHost.h"
#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/DocumentMenu.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/addons/support/QueuedPrompts.h"
#include "tests/host/ConsoleHostSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSizeLimit.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CListWidge_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "console/libraries/COrlanLibInfo.h"
#include "console/model/map/MapNumbers.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using console_host::ConsoleHostFixture;
using FilePrompts = test_support::QueuedPrompts;

namespace {

const QUuid kLibTemplateClass(QStringLiteral("{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}"));
const QUuid kManagerClass(QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}"));
constexpr int kCompressorWindow = 9;

class LibWindowsHost : public ConsoleHostFixture {
protected:
    void SetUp() override {
        ConsoleHostFixture::SetUp();
        m_addOn = m_folder.add(QStringLiteral(ZEL7A_LIBTEMPLATE_ADDON));
        ASSERT_FALSE(m_addOn.isEmpty());
        ASSERT_FALSE(m_folder.add(QStringLiteral(ZEL7A_LIBRARY_ADDON)).isEmpty());
        m_previous = NS_Utilities::setUserPrompts(&prompts);
        peer = makePeer(0, true);
        host = makeHost(false);
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(1100, 800);
        host->mainWindow()->show();
    }
    void TearDown() override {
        // Unsaved library files are let go as the host closes.
        prompts.fallback = QMessageBox::Discard;
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        host.reset();
        peer.reset();
        NS_Utilities::setUserPrompts(m_previous);
    }
    QWidget* open(int index, int activate = 1, long* result = nullptr) {
        const CFUUIDBytes guid = NSHostIds::toBytes(kLibTemplateClass);
        QWidget* window = nullptr;
        const long code = host->services()->OpenEditor(&guid, index, &window, 0, activate);
        if (result)
            *result = code;
        return window;
    }
    static CListWidge_zel7a* fileList(QWidget* w) {
        return w->findChild<CListWidge_zel7a*>(QStringLiteral("cListFile"));
    }
    static CListWidge_zel7a* consoleList(QWidget* w) {
        return w->findChild<CListWidge_zel7a*>(QStringLiteral("cListInternal"));
    }
    static QString fileName(QWidget* w) {
        return w->findChild<CLabelDisplay_zel7a*>(QStringLiteral("lblDisplay"))->text();
    }
    static void click(QWidget* w, const char* button) {
        auto* b = w->findChild<COnOffButton_zel7a*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // The record of every row of a list, by entry.
    static QMap<int, QByteArray> records(CListWidge_zel7a* list) {
        QMap<int, QByteArray> out;
        for (int i = 0; i < list->rowCount(); ++i) {
            QByteArray bytes;
            CListWidgeItem_zel7a* row = list->row(i);
            if (row->getLibBuffer(bytes) && !bytes.isEmpty())
                out.insert(row->slotNumber(), bytes);
        }
        return out;
    }
    // A preset of the console pane copied into file rows, as a drop would.
    static void fillFileRows(QWidget* w, const QList<int>& entries) {
        QByteArray preset;
        ASSERT_TRUE(consoleList(w)->row(0)->getLibBuffer(preset));
        ASSERT_FALSE(preset.isEmpty());
        for (int entry : entries)
            fileList(w)->rowOfSlot(entry)->setLibBuffer(preset);
    }

    // Rows of the entries filled in a window's file pane and saved under name; the file's path.
    QString saveRows(QWidget* w, const QList<int>& entries, const QString& name) {
        fillFileRows(w, entries);
        const QString path = files.filePath(name);
        prompts.savePath = path;
        click(w, "onoffFileSaveAs");
        return path;
    }

    // The library manager, once open.
    QWidget* manager() const {
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == kManagerClass)
                return w.widget;
        return nullptr;
    }
    // The library manager opened at its COMP tab from the Windows menu, as the user does; the
    // library window on the tab's page.
    QWidget* openCompPage() {
        QMenu* library = host->menus()->findMenu(QStringLiteral("Library"));
        QAction* comp = nullptr;
        for (QAction* a : library ? library->actions() : QList<QAction*>())
            comp = a->text() == QStringLiteral("Comp Library") ? a : comp;
        if (!comp)
            return nullptr;
        comp->trigger();
        QWidget* page = nullptr;
        test_support::processUntil([&] {
            QWidget* m = manager();
            QWidget* tab = m ? m->findChild<QWidget*>(QStringLiteral("page_Comp")) : nullptr;
            page = tab ? tab->findChild<QWidget*>(QStringLiteral("Library list window")) : nullptr;
            return page && page->isVisible();
        });
        return page;
    }
    bool fileDirty(unsigned kind) const {
        return host->memAPI()->MAPI_extension(nullptr)->MAPI_libraryFileDirty(kind, nullptr);
    }

    FilePrompts prompts;
    QTemporaryDir files;
    QString m_addOn;
    NS_Utilities::IUserPrompts* m_previous = nullptr;
    std::unique_ptr<console_peer::ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

TEST_F(LibWindowsHost, TheCompressorWindowOpensByClassAndWindowNumber) {
    // The host loads the add-on without a word.
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    long result = -1;
    QWidget* w = open(kCompressorWindow, 1, &result);
    ASSERT_EQ(result, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits("LibTemplateExtensions"));
    EXPECT_EQ(w->objectName(), QStringLiteral("Library list window"));
    CListWidge_zel7a* file = fileList(w);
    CListWidge_zel7a* console = consoleList(w);
    ASSERT_EQ(file->rowCount(), 199 - 37 + 1);
    EXPECT_EQ(file->row(0)->slotNumber(), 37);
    EXPECT_EQ(file->row(file->rowCount() - 1)->slotNumber(), 199);
    ASSERT_EQ(console->rowCount(), 199);
    EXPECT_EQ(console->row(0)->slotNumber(), 1);
    EXPECT_EQ(console->row(198)->slotNumber(), 199);
    EXPECT_EQ(fileName(w), QStringLiteral("NO FILE"));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("onoffProtect"))->isHidden());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("wsModuleButtons"))->isHidden());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("onoffPEQ"))->isHidden());
    EXPECT_GE(w->width(), 815);
    EXPECT_EQ(w->minimumSize(), QSize(815, 220));
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LibWindowsHost, WindowsTwoToTwelveShowLibraryKindsOneToEleven) {
    for (int index = 2; index <= 12; ++index) {
        QWidget* w = open(index, 0);
        ASSERT_NE(w, nullptr) << index;
        EXPECT_EQ(fileList(w)->contentType(), index - 1) << index;
        EXPECT_EQ(consoleList(w)->contentType(), index - 1) << index;
    }
    // Input patch: the file pane holds entries 1 to 99.
    QWidget* patch = open(2, 0);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(fileList(patch)->rowCount(), 99);
}

TEST_F(LibWindowsHost, TheAddOnDescribesAndMakesThirteenWindows) {
    QLibrary library(m_addOn);
    auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IUnknown* unknown = factory();
    ASSERT_NE(unknown, nullptr);
    void* out = nullptr;
    ASSERT_EQ(unknown->QueryInterface(kEditorPluginInterfaceID, &out), 0);
    unknown->Release();
    auto* addOn = static_cast<IGenericEditorPluginInterface_zel7a*>(out);
    int status = 0;
    EXPECT_EQ(addOn->CreateWindow(9, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    EXPECT_EQ(addOn->GetWindowCount(&status), 1);
    for (int index = 1; index <= 13; ++index) {
        EditorWindowDescriptor* d = addOn->GetWindowDescriptor(index, &status);
        ASSERT_NE(d, nullptr) << index;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(d->flags, 0);
        EXPECT_EQ(d->title, nullptr);
        EXPECT_EQ(d->menuPath, nullptr);
        EXPECT_EQ(NSHostIds::toUuid(d->classGuid), kLibTemplateClass);
        EXPECT_EQ(addOn->FreeWindowDescriptor(d), 0);
    }
    EXPECT_EQ(addOn->GetWindowDescriptor(14, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    ASSERT_EQ(addOn->Initialize(host->memAPI(), nullptr), 0);
    for (int index : {0, 14}) {
        status = 0;
        EXPECT_EQ(addOn->CreateWindow(index, &status), nullptr) << index;
        EXPECT_EQ(status, kAddOnStatusFailed) << index;
    }
    QWidget other;
    EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    // The scene list, a library list window and the time-code event list.
    const struct {
        int index;
        const char* className;
        const char* objectName;
    } made[] = {{1, "LibTemplateExtensionsScene", "SceneWindow"},
                {7, "LibTemplateExtensions", "Library list window"},
                {13, "EventTemplateExtensions", "Event list window"}};
    for (const auto& m : made) {
        QWidget* w = addOn->CreateWindow(m.index, &status);
        ASSERT_NE(w, nullptr) << m.index;
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(w->inherits(m.className)) << m.index;
        EXPECT_EQ(w->objectName(), QLatin1String(m.objectName));
        EXPECT_NE(addOn->GetEditorExtensions(w, &status), nullptr) << m.index;
        delete w;
    }
    addOn->Release();
}

TEST_F(LibWindowsHost, AFileSavedClearedAndOpenedGivesEveryRowBack) {
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    fillFileRows(w, {37, 120, 199});
    const QMap<int, QByteArray> before = records(fileList(w));
    ASSERT_EQ(before.size(), 3);
    prompts.savePath = files.filePath(QStringLiteral("comp.ORV"));
    click(w, "onoffFileSaveAs");
    ASSERT_TRUE(QFile::exists(prompts.savePath));
    EXPECT_EQ(fileName(w), QStringLiteral("comp.ORV"));
    QFile saved(prompts.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes.at(10), char(0x33));
    EXPECT_EQ(bytes.mid(16, 21), QByteArray("ZEL7A [OSX, 2.2.6.29]"));

    click(w, "onoffFileClose");
    EXPECT_TRUE(records(fileList(w)).isEmpty());
    EXPECT_EQ(fileName(w), QStringLiteral("NO FILE"));

    prompts.openPath = prompts.savePath;
    click(w, "onoffFileOpen");
    EXPECT_EQ(records(fileList(w)), before);
    EXPECT_EQ(fileName(w), QStringLiteral("comp.ORV"));
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LibWindowsHost, AnUntouchedInputPatchFileHoldsNinetyNineEmptyRecords) {
    QWidget* w = open(2);
    ASSERT_NE(w, nullptr);
    prompts.savePath = files.filePath(QStringLiteral("patch.ORV"));
    click(w, "onoffFileSaveAs");
    QFile saved(prompts.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Header 48, index head 8, 99 index entries, 99 empty records.
    ASSERT_EQ(bytes.size(), 1640);
    for (int n = 1; n <= 99; ++n) {
        const int at = 56 + (n - 1) * 8;
        EXPECT_EQ((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)), n);
    }
}

// A plain library file of one record, laid out as the library windows write them.
QByteArray plainFile(int blockCode, int entry, const QByteArray& record) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    const int padded = int(record.size() + (record.size() & 1));
    s << quint8(1) << quint8(0) << quint16(0) << quint32(40) << quint16(0x200) << quint8(blockCode)
      << quint8(0x40) << quint16(1) << quint16(0);
    QByteArray text("ZEL7A [OSX, 2.2.6.29]");
    text.resize(32, '\0');
    s.writeRawData(text.constData(), 32);
    s << quint8(2) << quint8(0) << quint16(0) << quint32(8);
    s << qint16(entry) << quint16(0) << quint32(64);
    s << quint8(3) << quint8(record.size() & 1) << quint16(0) << quint32(padded);
    s.writeRawData(record.constData(), int(record.size()));
    if (record.size() & 1)
        s << quint8(0);
    return out;
}

TEST_F(LibWindowsHost, ForeignTruncatedAndOversizeFilesSayWhyAndChangeNoRowAndAnEmptyFileHoldsNone) {
    QWidget* outputEQ = open(7, 0);
    ASSERT_NE(outputEQ, nullptr);
    fillFileRows(outputEQ, {10});
    const QString eqFile = files.filePath(QStringLiteral("outeq.ORV"));
    prompts.savePath = eqFile;
    click(outputEQ, "onoffFileSaveAs");
    ASSERT_TRUE(QFile::exists(eqFile));

    QWidget* gate = open(8);
    ASSERT_NE(gate, nullptr);
    fillFileRows(gate, {50});
    const QMap<int, QByteArray> before = records(fileList(gate));
    // Saved first, so that the unsaved-changes question stays out of the way.
    prompts.savePath = files.filePath(QStringLiteral("gate.ORV"));
    click(gate, "onoffFileSaveAs");
    QFile gateFile(prompts.savePath);
    ASSERT_TRUE(gateFile.open(QIODevice::ReadOnly));
    const QByteArray gateBytes = gateFile.readAll();

    prompts.boxes.clear();
    prompts.openPath = eqFile;
    click(gate, "onoffFileOpen");
    EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral("Error|Different Kinds of Data!")});
    EXPECT_EQ(records(fileList(gate)), before);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why;
    };
    IMemAPI::TLibraryGeometry gateGeometry;
    ASSERT_EQ(host->memAPI()->MAPI_libraryInfo(7, 7, nullptr, &gateGeometry, 0, 0), 0);
    const char* damaged = "\"%1\" is not a Gate Library file, or it is damaged.";
    const Case cases[] = {
        {"oversize record", plainFile(0x32, 60, QByteArray(gateGeometry.recordSize + 2, 'r')), damaged},
        {"truncated", gateBytes.left(gateBytes.size() - 7), damaged},
        {"not a library file", QByteArray(200, 'x'), damaged},
        {"8 MiB", QByteArray(8 << 20, '\0'), "\"%1\" is too large for a Gate Library file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QLatin1String(c.name) + QStringLiteral(".ORV"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        prompts.boxes.clear();
        prompts.openPath = path;
        click(gate, "onoffFileOpen");
        EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral("Error|") +
                                             QString::fromLatin1(c.why).arg(QDir::toNativeSeparators(path))});
        EXPECT_EQ(records(fileList(gate)), before);
        EXPECT_EQ(fileName(gate), QStringLiteral("gate.ORV"));
    }
    // The same layout with a record of the gate's own size loads.
    const QString fits = files.filePath(QStringLiteral("fits.ORV"));
    QFile f(fits);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plainFile(0x32, 60, before.value(50)));
    f.close();
    prompts.openPath = fits;
    click(gate, "onoffFileOpen");
    EXPECT_EQ(records(fileList(gate)).value(60), before.value(50));

    // An empty file is a library file without records: it loads and holds none.
    const QString empty = files.filePath(QStringLiteral("empty.ORV"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    prompts.boxes.clear();
    prompts.openPath = empty;
    click(gate, "onoffFileOpen");
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(records(fileList(gate)).isEmpty());
    EXPECT_EQ(fileName(gate), QStringLiteral("empty.ORV"));
    EXPECT_FALSE(host->memAPI()->MAPI_extension(nullptr)->MAPI_libraryFileDirty(7, nullptr));
}

TEST_F(LibWindowsHost, ClosingWithUnsavedChangesAsksAndCancelKeepsTheRows) {
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    fillFileRows(w, {40});
    prompts.answers = {QMessageBox::Cancel};
    EXPECT_TRUE(w->setProperty("X_READY_FOR_CLOSE", true));
    EXPECT_FALSE(w->property("X_READY_FOR_CLOSE").toBool());
    // The question names the library the unsaved file belongs to.
    EXPECT_EQ(prompts.boxes,
              QStringList{QStringLiteral("ZEL7A Editor|The COMP Library has been modified.\nDo you want "
                                         "to save your changes?")});
    EXPECT_EQ(records(fileList(w)).size(), 1);

    // A second window of the kind shows the same unsaved rows. Closed while the first still shows
    // them it asks nothing; the first, the last of the library, still asks.
    QWidget* again = open(kCompressorWindow, 1);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, w);
    EXPECT_EQ(records(fileList(again)).size(), 1);
    prompts.boxes.clear();
    EXPECT_TRUE(host->windows()->closeWindow(again));
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    prompts.answers = {QMessageBox::Cancel};
    w->setProperty("X_READY_FOR_CLOSE", true);
    EXPECT_FALSE(w->property("X_READY_FOR_CLOSE").toBool());
    EXPECT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(records(fileList(w)).size(), 1);
}

// Selects the console pane's row of an entry with the mouse, as the user does.
void selectRow(CListWidge_zel7a* list, int entry, Qt::KeyboardModifiers modifiers = {}) {
    CListWidgeItem_zel7a* row = list->rowOfSlot(entry);
    ASSERT_NE(row, nullptr);
    list->scrollToItem(row);
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(row).center());
    list->setFocus();
}

// The window brought forward and its console pane's entries first to last selected with the mouse.
CListWidge_zel7a* selectConsoleRows(QWidget* w, int first, int last) {
    w->activateWindow();
    auto* console = w->findChild<CListWidge_zel7a*>(QStringLiteral("cListInternal"));
    selectRow(console, first);
    if (last != first)
        selectRow(console, last, Qt::ShiftModifier);
    EXPECT_EQ(console->selectedRows().size(), last - first + 1);
    return console;
}

std::vector<std::string> storesSent(const console_peer::ConsolePeer& peer) {
    std::vector<std::string> out;
    for (const console_peer::LibraryCommandRecord& c : peer.libraryCommands())
        if (c.name == "LibStr__")
            out.push_back(c.type + ":" + std::to_string(c.entry));
    return out;
}

TEST_F(LibWindowsHost, StoreAsksWhenThePreferenceSaysSoAndTheConsoleGetsTheStore) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    TimingPolicy quick = NSControls::timing();
    quick.libraryRepaintMs = 150;
    NSControls::setTiming(quick);
    host->memAPI()->MAPI_prefs()->setValue(6, true);
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    selectRow(consoleList(w), 40);
    ASSERT_TRUE(consoleList(w)->hasFocus());
    prompts.answers = {QMessageBox::Yes};
    // Whatever the opening and the synchronisation changed is repainted first.
    console_host::runFor(400);
    const int repaints = w->property("repaintCount").toInt();
    click(w, "onoffStore");
    ASSERT_FALSE(prompts.boxes.isEmpty());
    EXPECT_EQ(prompts.boxes.first(), QStringLiteral("Confirmation|Store to Comp Library #040?"));
    ASSERT_TRUE(test_support::processUntil([&] { return !storesSent(*peer).empty(); }));
    EXPECT_TRUE(consoleList(w)->rowOfSlot(40)->isValid());
    console_host::runFor(400);
    const int afterStore = w->property("repaintCount").toInt();
    EXPECT_GE(afterStore, repaints);
    // Three library changes inside the period cost one repaint.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(w, "handle_libAttrChanged", Q_ARG(int, 8), Q_ARG(int, 40), Q_ARG(int, 0));
    EXPECT_EQ(w->property("repaintCount").toInt(), afterStore);
    EXPECT_TRUE(test_support::processUntil([&] { return w->property("repaintCount").toInt() > afterStore; }));
    console_host::runFor(2 * quick.libraryRepaintMs);
    EXPECT_EQ(w->property("repaintCount").toInt(), afterStore + 1);
    NSControls::setTiming(TimingPolicy());
}

// The console load-locks. An answer to the editor's start-up requests made
// before the lock may still be on its way with the old value: the lock is
// sent again once those are in, and must hold.
void loadLockOn(CEditorHost& host, console_peer::ConsolePeer& peer) {
    const auto locked = [&] { return host.memAPI()->MAPI_extension(nullptr)->MAPI_isLoadLocked(); };
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(peer.sendParamChange(NSMapModule::kBackupOperationLock,
                                         NSMapParam::kBackupOperationLock::kLoadLock, 0, 1));
        ASSERT_TRUE(test_support::processUntil(locked));
        console_host::runFor(400);
    }
    ASSERT_TRUE(locked());
}

TEST_F(LibWindowsHost, WhileLoadLockedOneEntryStoresAndTwoAreRefused) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    loadLockOn(*host, *peer);
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    CListWidge_zel7a* console = selectConsoleRows(w, 41, 42);
    click(w, "onoffStore");
    EXPECT_EQ(prompts.boxes,
              QStringList{QStringLiteral(
                  "ZEL7A|Can't multiple store scene/library data while ORV3 and ZEL7A are cascaded or "
                  "load locked.")});
    console_host::runFor(200);
    EXPECT_TRUE(storesSent(*peer).empty());
    EXPECT_FALSE(console->rowOfSlot(41)->isValid());

    // One entry is stored without the lock's message (only the store's own confirmation).
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Yes};
    selectRow(console, 43);
    click(w, "onoffStore");
    EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral("Confirmation|Store to Comp Library #043?")});
    ASSERT_TRUE(test_support::processUntil([&] { return !storesSent(*peer).empty(); }));
}

TEST_F(LibWindowsHost, AnEffectRackBeyondTheActiveOnesDisablesStoreAndRecall) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    ASSERT_TRUE(peer->sendParamChange(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0, 4));
    ASSERT_TRUE(test_support::processUntil([&] {
        return host->memAPI()->MAPI_getValue(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx,
                                             0, false, nullptr) == 4;
    }));
    QWidget* w = open(11);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    selectRow(consoleList(w), 60);
    auto* store = w->findChild<QWidget*>(QStringLiteral("onoffStore"));
    auto* recall = w->findChild<QWidget*>(QStringLiteral("onoffRecall"));
    ASSERT_TRUE(test_support::processUntil([&] { return store->isEnabled(); }));
    // The rack button selects rack 5 (index 4) on the console.
    const std::size_t from = peer->changesFromEditor().size();
    click(w, "eff_5");
    EXPECT_TRUE(test_support::processUntil([&] {
        return console_host::sentValues(*peer, from, NSMapModule::kBackupKeySelect,
                                        NSMapParam::kBackupKeySelect::kKeySelectEff) == std::vector<int>{4};
    })) << testing::PrintToString(console_host::sentValues(*peer, from, NSMapModule::kBackupKeySelect,
                                                           NSMapParam::kBackupKeySelect::kKeySelectEff));
    EXPECT_EQ(host->memAPI()->MAPI_getValue(NSMapModule::kBackupKeySelect,
                                            NSMapParam::kBackupKeySelect::kKeySelectEff, 0, false, nullptr),
              4);
    EXPECT_TRUE(w->findChild<QAbstractButton*>(QStringLiteral("eff_5"))->isChecked());
    EXPECT_FALSE(store->isEnabled());
    EXPECT_FALSE(recall->isEnabled());
}

TEST_F(LibWindowsHost, PeqChosenInOneOutputEqWindowSwitchesTheOther) {
    QWidget* first = open(7, 0);
    QWidget* second = open(7, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    auto* peq = second->findChild<COnOffButton_zel7a*>(QStringLiteral("onoffPEQ"));
    auto* racks = second->findChild<QWidget*>(QStringLiteral("pageGEQModuleButtons"));
    EXPECT_FALSE(peq->isChecked());
    EXPECT_FALSE(racks->isEnabled());
    click(first, "onoffPEQ");
    EXPECT_NE(host->memAPI()->MAPI_extension(nullptr)->MAPI_outEQLibraryFlag(), 0);
    EXPECT_TRUE(peq->isChecked());
    EXPECT_TRUE(racks->isEnabled());
    click(second, "onoffEQ");
    EXPECT_EQ(host->memAPI()->MAPI_extension(nullptr)->MAPI_outEQLibraryFlag(), 0);
    EXPECT_FALSE(first->findChild<COnOffButton_zel7a*>(QStringLiteral("onoffPEQ"))->isChecked());
}

// The file pane's and the console pane's lists start level in every library window: their headers'
// tops stand at one height in the window (run at 1x, 1.5x and 2x, where the same logical height is
// the same row of pixels).
TEST_F(LibWindowsHost, BothPanesHeadersStandAtOneHeight) {
    // Every window of a file pane and a console pane: the twelve library lists.
    for (int index = 1; index <= 12; ++index) {
        SCOPED_TRACE(index);
        QWidget* w = open(index);
        ASSERT_NE(w, nullptr);
        w->resize(815, 538);
        QCoreApplication::processEvents();
        CListWidge_zel7a* file = fileList(w);
        CListWidge_zel7a* console = consoleList(w);
        ASSERT_TRUE(file && console);
        ASSERT_TRUE(file->header()->isVisible() && console->header()->isVisible());
        const int fileTop = file->header()->mapTo(w, QPoint(0, 0)).y();
        const int consoleTop = console->header()->mapTo(w, QPoint(0, 0)).y();
        EXPECT_EQ(fileTop, consoleTop);
        if (index == 2)
            savePictures(w, QStringLiteral("libtemplate_window_panes"));
        EXPECT_TRUE(host->windows()->closeWindow(w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LibWindowsHost, PicturesOfTheEffectAndOutputEqWindows) {
    for (int index : {11, 7}) {
        QWidget* w = open(index);
        ASSERT_NE(w, nullptr);
        w->resize(815, 538);
        QCoreApplication::processEvents();
        savePictures(w, QStringLiteral("libtemplate_window_%1").arg(index));
    }
}

} // namespace

namespace {

TEST_F(LibWindowsHost, ASaveTheDiskRefusesKeepsTheOldFileAndTheMark) {
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    fillFileRows(w, {37});
    prompts.savePath = files.filePath(QStringLiteral("comp.ORV"));
    click(w, "onoffFileSaveAs");
    QFile saved(prompts.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    ASSERT_FALSE(x->MAPI_libraryFileDirty(8, nullptr));

    fillFileRows(w, {38, 39, 40});
    ASSERT_TRUE(x->MAPI_libraryFileDirty(8, nullptr));
    prompts.boxes.clear();
    {
        // The disk takes half of what the file needs.
        test_support::FileSizeLimit limit(rlim_t(before.size() / 2));
        click(w, "onoffFileSave");
    }
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    EXPECT_TRUE(x->MAPI_libraryFileDirty(8, nullptr));
    EXPECT_EQ(prompts.boxes.size(), 1) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fileName(w), QStringLiteral("comp.ORV"));
    // Closing still asks about the changes.
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Cancel};
    w->setProperty("X_READY_FOR_CLOSE", true);
    EXPECT_FALSE(w->property("X_READY_FOR_CLOSE").toBool());
    EXPECT_EQ(prompts.boxes.size(), 1);
}

TEST_F(LibWindowsHost, AWindowBuiltAgainShowsItsFileAndStillAsks) {
    QPointer<QWidget> w = open(kCompressorWindow, 0);
    ASSERT_NE(w, nullptr);
    fillFileRows(w, {50});
    prompts.savePath = files.filePath(QStringLiteral("rebuilt.ORV"));
    click(w, "onoffFileSaveAs");
    fillFileRows(w, {51});
    const QMap<int, QByteArray> rows = records(fileList(w));
    // Gone unasked, as a library manager's page goes with the manager.
    delete w.data();
    QWidget* again = open(kCompressorWindow, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fileName(again), QStringLiteral("rebuilt.ORV"));
    EXPECT_EQ(records(fileList(again)), rows);
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Cancel};
    again->setProperty("X_READY_FOR_CLOSE", true);
    EXPECT_FALSE(again->property("X_READY_FOR_CLOSE").toBool());
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_TRUE(
        prompts.boxes.first().contains(QStringLiteral("The COMP Library \"rebuilt.ORV\" has been modified")))
        << prompts.boxes.first().toStdString();
}

// The selected rows of one pane dragged onto a row of the other and dropped there.
void dragRows(CListWidge_zel7a* from, CListWidge_zel7a* to, int entry) {
    Qt::DropAction action = Qt::IgnoreAction;
    std::unique_ptr<CListWidgeDrag> data(from->makeDrag(&action));
    ASSERT_NE(data, nullptr);
    CListWidgeItem_zel7a* target = to->rowOfSlot(entry);
    ASSERT_NE(target, nullptr);
    to->scrollToItem(target);
    const QPoint at = to->visualItemRect(target).center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::CopyAction);
    QCoreApplication::sendEvent(to->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::CopyAction);
    QCoreApplication::sendEvent(to->viewport(), &drop);
}

TEST_F(LibWindowsHost, WhileLoadLockedADropIntoTheConsolePaneChangesNothingAndTheFilePaneTakesOne) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    loadLockOn(*host, *peer);
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    fillFileRows(w, {40, 41});
    CListWidge_zel7a* file = fileList(w);
    CListWidge_zel7a* console = consoleList(w);
    ASSERT_FALSE(console->rowOfSlot(120)->isValid());
    const std::size_t commands = peer->libraryCommands().size();
    file->rowOfSlot(40)->setSelected(true);
    file->rowOfSlot(41)->setSelected(true);
    prompts.fallback = QMessageBox::Yes;
    dragRows(file, console, 120);
    console_host::runFor(200);
    EXPECT_FALSE(console->rowOfSlot(120)->isValid());
    EXPECT_FALSE(console->rowOfSlot(121)->isValid());
    EXPECT_EQ(peer->libraryCommands().size(), commands);

    // Console rows dropped into the file pane land there.
    file->clearSelection();
    console->clearSelection();
    console->row(0)->setSelected(true);
    dragRows(console, file, 150);
    EXPECT_TRUE(file->rowOfSlot(150)->isValid());
}

TEST_F(LibWindowsHost, AGeqWindowStoresNothingFromARackRunningAsPeq) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    ASSERT_TRUE(peer->sendParamChange(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0, 4));
    ASSERT_TRUE(peer->sendParamChange(NSMapModule::kGeqPeq, NSMapParam::kGeqPeq::kPeqSelected, 0, 1));
    IMemAPI* api = host->memAPI();
    ASSERT_TRUE(test_support::processUntil([&] {
        return api->MAPI_getValue(NSMapModule::kGeqPeq, NSMapParam::kGeqPeq::kPeqSelected, 0, false,
                                  nullptr) == 1 &&
               api->MAPI_getValue(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0, false,
                                  nullptr) == 4;
    }));
    QWidget* w = open(10);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    CListWidge_zel7a* console = consoleList(w);
    selectRow(console, 40);
    auto* store = w->findChild<QWidget*>(QStringLiteral("onoffStore"));
    ASSERT_TRUE(test_support::processUntil([&] { return store->isEnabled(); }));
    const bool before = console->rowOfSlot(40)->isValid();
    prompts.boxes.clear();
    click(w, "onoffStore");
    EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral("ZEL7A|Different Kinds of Data")});
    console_host::runFor(200);
    EXPECT_TRUE(storesSent(*peer).empty());
    EXPECT_EQ(console->rowOfSlot(40)->isValid(), before);
}

// Prompts that go on with whatever is asked (Yes, or Discard where offered) and run a step of the
// test while a question is open, before it is answered.
struct SteppingPrompts : FilePrompts {
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons offered,
                                        QMessageBox::StandardButton preset) override {
        if (icon == QMessageBox::Question && atQuestion)
            std::exchange(atQuestion, {})();
        fallback = offered.testFlag(QMessageBox::Discard) ? QMessageBox::Discard : QMessageBox::Yes;
        return FilePrompts::message(icon, parent, caption, text, offered, preset);
    }
    std::function<void()> atQuestion;
};

// The Store and Recall keys act on the channel or rack the console selected when the user pressed
// them, whatever the console selects by the release or while the recall question is open, and on
// nothing once File > New has replaced the memory under the held key. The console's library
// command names the target. A key the console switches off under the press (its rack beyond the
// racks in use) and on again takes the next single click as a click.
TEST_F(LibWindowsHost, StoreAndRecallLandOnTheChannelOrRackTheKeyWasPressedOn) {
    namespace K = NSMapParam::kBackupKeySelect;
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    IMemAPI* api = host->memAPI();
    const auto select = [&](std::initializer_list<std::pair<int, int>> keys) {
        for (const auto& [element, value] : keys)
            ASSERT_TRUE(peer->sendParamChange(NSMapModule::kBackupKeySelect, element, 0, value));
        ASSERT_TRUE(test_support::processUntil([&] {
            for (const auto& [element, value] : keys)
                if (api->MAPI_getValue(NSMapModule::kBackupKeySelect, short(element), 0, false, nullptr) !=
                    value)
                    return false;
            return true;
        }));
    };
    const auto activeRacks = [&](int n) {
        ASSERT_TRUE(
            peer->sendParamChange(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0, n));
        ASSERT_TRUE(test_support::processUntil([&] {
            return api->MAPI_getValue(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0,
                                      false, nullptr) == n;
        }));
    };
    ASSERT_NO_FATAL_FAILURE(activeRacks(8));

    enum class Move { AtRelease, AtQuestion, FileNew, SwitchedOff };
    struct Case {
        const char* what;
        int window;
        const char* key;
        const char* command;
        std::string type;
        int entry; // -1: the first entry holding data
        std::initializer_list<std::pair<int, int>> pressedOn, movedTo;
        Move move;
        SysexBytes target;
    };
    const std::initializer_list<std::pair<int, int>> ch1{{K::kKeySelectSelCh, 0}, {K::kKeySelectIn, 0}},
        ch2{{K::kKeySelectSelCh, 1}, {K::kKeySelectIn, 1}},
        ch3{{K::kKeySelectSelCh, 2}, {K::kKeySelectIn, 2}},
        ch6{{K::kKeySelectSelCh, 5}, {K::kKeySelectIn, 5}};
    // clang-format off
    const Case cases[] = {
        {"input channel recall",  4, "onoffRecall", "LibRcl__", "INCHNNL_", -1, ch1, ch2, Move::AtRelease, {0, 0}},
        {"input channel store",   4, "onoffStore",  "LibStr__", "INCHNNL_", 60, ch3, ch6, Move::AtRelease, {0, 2}},
        {"input EQ recall asked", 6, "onoffRecall", "LibRcl__", "INEQ____", -1, ch1, ch2, Move::AtQuestion, {0, 0}},
        {"effect recall",  11, "onoffRecall", "LibRcl__", "EFFECT__", -1, {{K::kKeySelectEff, 2}},
         {{K::kKeySelectEff, 4}}, Move::AtRelease, {0, 2}},
        {"effect store",   11, "onoffStore",  "LibStr__", "EFFECT__", 56, {{K::kKeySelectEff, 2}},
         {{K::kKeySelectEff, 4}}, Move::AtRelease, {0, 2}},
        {"graphic EQ store", 10, "onoffStore", "LibStr__", "GEQ_____", 40, {{K::kKeySelectGEQ, 3}},
         {{K::kKeySelectGEQ, 6}}, Move::AtRelease, {0, 3}},
        {"effect recall under File > New", 11, "onoffRecall", "LibRcl__", "EFFECT__", -1, {{K::kKeySelectEff, 2}},
         {}, Move::FileNew, {}},
        {"effect recall off while 2 racks run", 11, "onoffRecall", "LibRcl__", "EFFECT__", -1,
         {{K::kKeySelectEff, 2}}, {}, Move::SwitchedOff, {0, 2}},
        {"effect store off while 2 racks run", 11, "onoffStore", "LibStr__", "EFFECT__", 56,
         {{K::kKeySelectEff, 2}}, {}, Move::SwitchedOff, {0, 2}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.pressedOn);
        QWidget* w = open(c.window);
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        CListWidge_zel7a* console = consoleList(w);
        int entry = c.entry;
        for (int i = 0; entry < 0 && i < console->rowCount(); ++i)
            entry = console->row(i)->isValid() ? console->row(i)->slotNumber() : -1;
        ASSERT_GE(entry, 0);
        selectRow(console, entry);
        auto* key = w->findChild<COnOffButton_zel7a*>(QLatin1String(c.key));
        ASSERT_TRUE(test_support::processUntil([&] { return key->isEnabled(); }));
        const auto sent = [&] {
            std::vector<console_peer::LibraryCommandRecord> out;
            for (const console_peer::LibraryCommandRecord& r : peer->libraryCommands())
                if (r.name == c.command && !r.request)
                    out.push_back(r);
            return out;
        };
        const std::size_t before = sent().size();
        SteppingPrompts asking;
        NS_Utilities::ScopedUserPrompts scoped(&asking);
        host->memAPI()->MAPI_prefs()->setValue(7, c.move == Move::AtQuestion);
        const QPoint centre = key->rect().center();
        QTest::mousePress(key, Qt::LeftButton, {}, centre);
        if (c.move == Move::AtRelease)
            select(c.movedTo);
        else if (c.move == Move::AtQuestion)
            asking.atQuestion = [&] { select(c.movedTo); };
        else if (c.move == Move::SwitchedOff) {
            ASSERT_NO_FATAL_FAILURE(activeRacks(2));
            ASSERT_TRUE(test_support::processUntil([&] { return !key->isEnabled(); }))
                << "rack 3 is beyond the racks in use";
        } else
            ASSERT_TRUE(host->documentMenu()->newDocument());
        QTest::mouseRelease(key, Qt::LeftButton, {}, centre);
        if (c.move == Move::SwitchedOff) {
            console_host::runFor(200);
            EXPECT_EQ(sent().size(), before) << "a key switched off under the press sends nothing";
            ASSERT_NO_FATAL_FAILURE(activeRacks(8));
            ASSERT_TRUE(test_support::processUntil([&] { return key->isEnabled(); }));
            console_host::runFor(NSControls::timing().controlClickDelayMs + 50);
            QTest::mouseClick(key, Qt::LeftButton, {}, centre);
        }
        host->memAPI()->MAPI_prefs()->setValue(7, false);
        if (c.move == Move::FileNew) {
            // The console gets the command within the release, when there is one.
            console_host::runFor(200);
            EXPECT_EQ(sent().size(), before);
        } else {
            if (c.move == Move::AtQuestion)
                EXPECT_FALSE(asking.atQuestion) << "no question was asked";
            ASSERT_TRUE(test_support::processUntil([&] { return sent().size() > before; }));
            const console_peer::LibraryCommandRecord got = sent().back();
            EXPECT_EQ(got.type, c.type);
            EXPECT_EQ(got.entry, entry);
            EXPECT_EQ(got.args, c.target) << testing::PrintToString(got.args);
        }
        EXPECT_TRUE(host->windows()->closeWindow(w));
    }
}

// A rack's 16-character title as the console keeps it: four words of four characters each.
std::vector<std::int32_t> titleWords(const QByteArray& title) {
    std::vector<std::int32_t> words;
    for (int w = 0; w < 4; ++w) {
        quint32 word = 0;
        for (int i = 4 * w; i < 4 * w + 4; ++i)
            word = word << 8 | quint8(i < title.size() ? title.at(i) : ' ');
        words.push_back(std::int32_t(word));
    }
    return words;
}

TEST_F(LibWindowsHost, StoringARackGivesTheEntryItsTitleAndLeavesTheRacksTitle) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    constexpr int kRack = 2;
    const std::vector<std::int32_t> title = titleWords("Plate Vocal  2  ");
    ASSERT_TRUE(peer->sendParamChange(NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0, 4));
    ASSERT_TRUE(peer->sendParamChange(NSMapModule::kBackupKeySelect,
                                      NSMapParam::kBackupKeySelect::kKeySelectEff, 0, kRack));
    for (int w = 0; w < 4; ++w)
        ASSERT_TRUE(peer->sendParamChange(NSMapModule::kEffect, NSMapParam::kEffect::kTitle1 + w, kRack,
                                          title[size_t(w)]));
    IMemAPI* api = host->memAPI();
    auto rackTitle = [&] {
        std::vector<std::int32_t> words;
        for (int w = 0; w < 4; ++w)
            words.push_back(std::int32_t(api->MAPI_getValue(
                NSMapModule::kEffect, short(NSMapParam::kEffect::kTitle1 + w), kRack, false, nullptr)));
        return words;
    };
    ASSERT_TRUE(test_support::processUntil([&] {
        return rackTitle() == title &&
               api->MAPI_getValue(NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectEff,
                                  0, false, nullptr) == kRack;
    }));
    QWidget* w = open(11);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    CListWidge_zel7a* console = consoleList(w);
    selectRow(console, 60);
    auto* store = w->findChild<QWidget*>(QStringLiteral("onoffStore"));
    ASSERT_TRUE(test_support::processUntil([&] { return store->isEnabled(); }));
    const std::size_t from = peer->changesFromEditor().size();
    prompts.fallback = QMessageBox::Yes;
    // The first store of the window: nothing was stored before it.
    click(w, "onoffStore");
    ASSERT_TRUE(test_support::processUntil([&] { return !storesSent(*peer).empty(); }));
    EXPECT_TRUE(test_support::processUntil([&] {
        return console->rowOfSlot(60)->isValid() &&
               console->rowOfSlot(60)->columnText(1, false).trimmed() == QStringLiteral("Plate Vocal  2");
    }));
    EXPECT_TRUE(test_support::processUntil([&] { return rackTitle() == title; }));
    // The store gives the rack the entry's title for a moment (the console does the same);
    // the window writes the rack's own title back, and that is what the console keeps.
    EXPECT_TRUE(test_support::processUntil([&] {
        for (int w = 0; w < 4; ++w) {
            const std::vector<int> sent =
                console_host::sentValues(*peer, from, NSMapModule::kEffect, NSMapParam::kEffect::kTitle1 + w);
            if (sent.empty() || sent.back() != title[size_t(w)])
                return false;
        }
        return true;
    }));
    for (int w = 0; w < 4; ++w) {
        const std::vector<int> sent =
            console_host::sentValues(*peer, from, NSMapModule::kEffect, NSMapParam::kEffect::kTitle1 + w);
        ASSERT_FALSE(sent.empty()) << w;
        EXPECT_EQ(sent.back(), title[size_t(w)]) << w;
        EXPECT_EQ(peer->value(NSMapModule::kEffect, NSMapParam::kEffect::kTitle1 + w, kRack),
                  title[size_t(w)])
            << w;
    }
}

} // namespace

namespace {

// Prompts that note, at every question, each progress dialog that exists and is not shown: being
// modal, such a dialog shows by itself a few seconds after it was made, over the question, whose
// buttons then take no click.
struct ProgressWatchingPrompts : FilePrompts {
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons offered,
                                        QMessageBox::StandardButton preset) override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(top) && !top->isVisible())
                hiddenAtQuestion << text;
        return FilePrompts::message(icon, parent, caption, text, offered, preset);
    }
    QStringList hiddenAtQuestion;
};

TEST_F(LibWindowsHost, NoProgressDialogWaitsUnderAStoreQuestion) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    host->memAPI()->MAPI_prefs()->setValue(6, true);
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    CListWidge_zel7a* console = selectConsoleRows(w, 41, 43);
    ProgressWatchingPrompts watching;
    watching.answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes};
    NS_Utilities::ScopedUserPrompts scoped(&watching);
    click(w, "onoffStore");
    EXPECT_EQ(watching.boxes.size(), 3) << watching.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(watching.hiddenAtQuestion.isEmpty())
        << watching.hiddenAtQuestion.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(test_support::processUntil([&] { return storesSent(*peer).size() == 3; }));
    for (int entry : {41, 42, 43})
        EXPECT_TRUE(console->rowOfSlot(entry)->isValid()) << entry;
}

// A store, a title and a clear in one compressor window each repaint a second one of the library
// once: the memory API tells every window of a library change.
TEST_F(LibWindowsHost, ALibraryChangeInOneWindowRepaintsTheOther) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    TimingPolicy quick = NSControls::timing();
    quick.libraryRepaintMs = 150;
    NSControls::setTiming(quick);
    QWidget* a = open(kCompressorWindow);
    QWidget* b = open(kCompressorWindow, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    a->activateWindow();
    CListWidge_zel7a* console = consoleList(a);
    const auto sent = [&](const std::string& name) {
        std::size_t n = 0;
        for (const console_peer::LibraryCommandRecord& c : peer->libraryCommands())
            n += c.name == name && c.entry == 40 ? 1 : 0;
        return n;
    };
    struct Step {
        const char* what;
        const char* command;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"store", "LibStr__",
         [&] {
             prompts.answers = {QMessageBox::Yes};
             click(a, "onoffStore");
         }},
        {"title", "LibTitl_", [&] { console->rowOfSlot(40)->setColumnText(1, QStringLiteral("Kick Comp")); }},
        {"clear", "LibClr__",
         [&] {
             prompts.answers = {QMessageBox::Yes};
             click(a, "onoffClear");
         }},
    };
    selectRow(console, 40);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        console_host::runFor(400);
        const int before = b->property("repaintCount").toInt();
        s.run();
        ASSERT_TRUE(test_support::processUntil([&] { return sent(s.command) == 1; }));
        EXPECT_TRUE(test_support::processUntil([&] { return b->property("repaintCount").toInt() > before; }));
    }
    EXPECT_FALSE(consoleList(b)->rowOfSlot(40)->isValid());
    NSControls::setTiming(TimingPolicy());
}

// File > New empties the memory, and with it every library file: the window names none and keeps
// nothing a save could write over the file it showed.
TEST_F(LibWindowsHost, AfterFileNewAndOpenTheWindowNamesNoFileAndSavesNothingOverIt) {
    const QString show = files.filePath(QStringLiteral("show.QNE"));
    prompts.savePath = show;
    ASSERT_TRUE(host->documentMenu()->saveAs());
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    const QString comp = saveRows(w, {37, 40}, QStringLiteral("comp.ORV"));
    QFile file(comp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);

    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"new", [&] { return host->documentMenu()->newDocument(); }},
        {"open",
         [&] {
             prompts.openPath = show;
             return host->documentMenu()->open();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.openPath = comp;
        click(w, "onoffFileOpen");
        ASSERT_EQ(fileName(w), QStringLiteral("comp.ORV"));
        fillFileRows(w, {41});
        ASSERT_TRUE(x->MAPI_libraryFileDirty(8, nullptr));
        prompts.boxes.clear();
        prompts.answers = {QMessageBox::Yes};
        ASSERT_TRUE(c.run());
        EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral(
                                     "Current Session|Library file has been modified. Close Current Session "
                                     "anyway?\n\n(Comp)")});
        EXPECT_EQ(fileName(w), QStringLiteral("NO FILE"));
        EXPECT_TRUE(records(fileList(w)).isEmpty());
        EXPECT_FALSE(x->MAPI_libraryFileDirty(8, nullptr));
        EXPECT_TRUE(x->MAPI_libraryFileName(8, nullptr).isNull());
        // Save asks where to, and the user going nowhere writes nothing.
        prompts.boxes.clear();
        prompts.savePath.clear();
        click(w, "onoffFileSave");
        // Closing asks nothing: nothing is left to lose.
        prompts.answers = {QMessageBox::Save};
        w->setProperty("X_READY_FOR_CLOSE", false);
        EXPECT_TRUE(w->property("X_READY_FOR_CLOSE").toBool());
        EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        prompts.answers.clear();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved);
        file.close();
    }
}

// The output-EQ library mode lives in the memory API: File > New sets it back, and the window
// shows output-channel EQ mode and stores in it.
TEST_F(LibWindowsHost, AfterFileNewTheOutputEqWindowShowsTheModeTheMemoryHolds) {
    QWidget* w = open(7);
    ASSERT_NE(w, nullptr);
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    click(w, "onoffPEQ");
    ASSERT_NE(x->MAPI_outEQLibraryFlag(), 0);
    ASSERT_TRUE(host->documentMenu()->newDocument());
    EXPECT_EQ(x->MAPI_outEQLibraryFlag(), 0);
    EXPECT_TRUE(w->findChild<COnOffButton_zel7a*>(QStringLiteral("onoffEQ"))->isChecked());
    EXPECT_FALSE(w->findChild<COnOffButton_zel7a*>(QStringLiteral("onoffPEQ"))->isChecked());
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("pageGEQModuleButtons"))->isEnabled());
    // Output-channel EQ data needs no PEQ rack: no rack check stands in the store's way (the
    // store itself is the library's to refuse, as for the input channel selected here).
    w->activateWindow();
    selectRow(consoleList(w), 10);
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Yes};
    click(w, "onoffStore");
    ASSERT_FALSE(prompts.boxes.isEmpty());
    EXPECT_EQ(prompts.boxes.first(), QStringLiteral("Confirmation|Store to Output EQ Library #010?"));
    EXPECT_FALSE(prompts.boxes.contains(QStringLiteral("ZEL7A|Different Kinds of Data")));
}

} // namespace

namespace {

// The entries of a list's selected rows, top to bottom.
QList<int> selectedEntries(CListWidge_zel7a* list) {
    QList<int> out;
    for (CListWidgeItem_zel7a* row : list->selectedRows())
        out << row->slotNumber();
    return out;
}

// Clicks the button answer of the next Qt message box once it is the active modal window, and
// keeps its text.
void answerNextBox(QMessageBox::StandardButton answer, QStringList* texts) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        texts->append(box->text());
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
    timer->start();
}

// The user's selection of a pane survives whatever takes the focus for a while and gives it back:
// a question answered No, a menu opened and closed, another window activated. Nothing the pane
// held before comes back beside it, in the host's frame and in a window of its own; a paired list
// (Scene Memory) keeps it too.
TEST_F(LibWindowsHost, TheSelectionComesBackAsTheUserLeftItAfterEveryFocusChange) {
    host->memAPI()->MAPI_prefs()->setValue(6, true);
    QMenu* menu = host->menus()->findMenu(QStringLiteral("&File"));
    ASSERT_NE(menu, nullptr);
    QWidget other;
    other.setWindowTitle(QStringLiteral("another window"));
    auto* otherEdit = new QLineEdit(&other);
    other.resize(300, 100);
    QStringList asked;
    const auto bringBack = [](QWidget* w, CListWidge_zel7a* list) {
        w->window()->activateWindow();
        return test_support::processUntil([&] { return list->hasFocus(); });
    };
    struct Interruption {
        const char* what;
        std::function<bool(QWidget*, CListWidge_zel7a*)> run;
    };
    const Interruption interruptions[] = {
        {"a store question answered No",
         [&](QWidget* w, CListWidge_zel7a* list) {
             const NS_Utilities::ScopedUserPrompts qtBoxes(nullptr);
             const qsizetype before = asked.size();
             answerNextBox(QMessageBox::No, &asked);
             click(w, "onoffStore");
             EXPECT_EQ(asked.size(), before + 1) << asked.join(QLatin1Char('|')).toStdString();
             // The window system gives the activation back to the window under the closed box.
             return asked.size() == before + 1 && bringBack(w, list);
         }},
        {"the File menu opened and closed",
         [&](QWidget*, CListWidge_zel7a* list) {
             menu->popup(QPoint(20, 20));
             if (!test_support::processUntil([&] { return QApplication::activePopupWidget() == menu; }))
                 return false;
             QTest::keyClick(menu, Qt::Key_Escape);
             return test_support::processUntil([&] { return list->hasFocus(); });
         }},
        {"another window activated",
         [&](QWidget* w, CListWidge_zel7a* list) {
             other.show();
             other.activateWindow();
             otherEdit->setFocus();
             if (!test_support::processUntil([&] { return otherEdit->hasFocus(); }))
                 return false;
             return bringBack(w, list);
         }},
    };
    const struct {
        const char* what;
        int index;
        bool framed;
    } windows[] = {
        {"GEQ library in the host's frame", 10, true},
        {"GEQ library in a window of its own", 10, false},
        {"Scene Memory in the host's frame", 1, true},
        {"Scene Memory in a window of its own", 1, false},
    };
    for (const auto& win : windows) {
        SCOPED_TRACE(win.what);
        QWidget* w = open(win.index, win.framed ? 1 : 0);
        ASSERT_NE(w, nullptr);
        if (!win.framed) {
            w->resize(900, 538);
            w->show();
        }
        ASSERT_EQ(w->isWindow(), !win.framed);
        CListWidge_zel7a* console = consoleList(w);
        auto* store = w->findChild<QWidget*>(QStringLiteral("onoffStore"));
        for (const Interruption& i : interruptions) {
            SCOPED_TRACE(i.what);
            for (int entry : {1, 5}) {
                w->window()->activateWindow();
                ASSERT_TRUE(
                    test_support::processUntil([&] { return QApplication::activeWindow() == w->window(); }));
                selectRow(console, entry);
                ASSERT_TRUE(console->hasFocus());
                ASSERT_EQ(selectedEntries(console), QList<int>{entry});
                ASSERT_TRUE(i.run(w, console));
                EXPECT_EQ(selectedEntries(console), QList<int>{entry});
                EXPECT_TRUE(store->isEnabled());
            }
        }
        other.hide();
        if (win.framed)
            EXPECT_TRUE(host->windows()->closeWindow(w));
        else
            delete w;
        QCoreApplication::processEvents();
    }
    // Every store question named the row the user chose, never the preset row 000.
    for (const QString& text : asked)
        EXPECT_FALSE(text.contains(QStringLiteral("#000"))) << text.toStdString();
}

// An undo in the compressor window, of a store or of a clear, tells the windows of the compressor
// library, and no other library, that its entry changed: another compressor window and the library
// manager's COMP page repaint what they show. (Offline: online, the console's answers to the
// start-up requests announce changes of every library for a while.)
TEST_F(LibWindowsHost, AnUndoIsSeenInEveryWindowOfItsLibraryUnderItsKind) {
    TimingPolicy quick = NSControls::timing();
    quick.libraryRepaintMs = 150;
    NSControls::setTiming(quick);
    QWidget* page = openCompPage();
    ASSERT_NE(page, nullptr);
    QWidget* second = open(kCompressorWindow);
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(w, nullptr);
    const struct {
        const char* what;
        int entry;
        bool clearFirst;
    } cases[] = {{"a store undone", 40, false}, {"a clear undone", 41, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->activateWindow();
        CListWidge_zel7a* console = consoleList(w);
        selectRow(console, c.entry);
        prompts.fallback = QMessageBox::Yes;
        click(w, "onoffStore");
        ASSERT_TRUE(
            test_support::processUntil([&] { return consoleList(second)->rowOfSlot(c.entry)->isValid(); }));
        if (c.clearFirst) {
            selectRow(console, c.entry);
            click(w, "onoffClear");
            ASSERT_FALSE(console->rowOfSlot(c.entry)->isValid());
        }
        // Each window's Undo follows the entry's undo data, whichever window made it.
        for (QWidget* window : {w, second}) {
            emit consoleList(window)->selectionChanged();
            EXPECT_TRUE(window->findChild<COnOffButton_zel7a*>(QStringLiteral("onoffUndo"))->isEnabled());
        }
        // Whatever the store and the clear announced is repainted first.
        console_host::runFor(3 * quick.libraryRepaintMs);
        const int repaints[] = {second->property("repaintCount").toInt(),
                                page->property("repaintCount").toInt()};
        QSignalSpy events(host->memAPI()->MAPI_qself(), SIGNAL(libAttrChanged(int, int, int)));
        ASSERT_TRUE(events.isValid());
        click(w, "onoffUndo");
        EXPECT_EQ(console->rowOfSlot(c.entry)->isValid(), c.clearFirst);
        EXPECT_TRUE(test_support::processUntil(
            [&] {
                return second->property("repaintCount").toInt() > repaints[0] &&
                       page->property("repaintCount").toInt() > repaints[1];
            },
            3000));
        ASSERT_FALSE(events.isEmpty());
        for (const QList<QVariant>& e : events) {
            EXPECT_EQ(e.at(0).toInt(), 8) << "entry " << e.at(1).toInt() << " event " << e.at(2).toInt();
            EXPECT_EQ(e.at(1).toInt(), c.entry);
        }
        EXPECT_EQ(consoleList(second)->rowOfSlot(c.entry)->isValid(), c.clearFirst);
    }
    NSControls::setTiming(TimingPolicy());
}

} // namespace

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Two windows of one library show and save one file: the name one window opens or saves under,
// its rows and its unsaved changes are the other's; a file closed in one is closed in both, and no
// save in the other writes rows nobody sees over it. (The host keeps one Scene Memory window.)
TEST_F(LibWindowsHost, TwoWindowsOfOneLibraryShowAndSaveOneFile) {
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    const struct {
        const char* what;
        int index;
        unsigned kind;
    } libraries[] = {{"compressor", kCompressorWindow, 8}, {"output EQ", 7, 6}};
    for (const auto& lib : libraries) {
        SCOPED_TRACE(lib.what);
        QWidget* a = open(lib.index);
        QWidget* b = open(lib.index, 0);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(a, b);
        prompts.boxes.clear();
        const QString first = saveRows(a, {37, 40}, QStringLiteral("%1.ORV").arg(QLatin1String(lib.what)));
        const QString second = files.filePath(QStringLiteral("%1-2.ORV").arg(QLatin1String(lib.what)));
        const QString firstName = QFileInfo(first).fileName();
        const QString secondName = QFileInfo(second).fileName();
        const QByteArray saved = bytesOf(first);
        ASSERT_GT(saved.size(), 48);
        // The other window learns the name, shows the rows and saves the same file.
        EXPECT_EQ(fileName(b), firstName);
        EXPECT_EQ(records(fileList(b)), records(fileList(a)));
        click(b, "onoffFileSave");
        EXPECT_EQ(bytesOf(first), saved);

        // A change in one is unsaved in the other: closing there asks, and Cancel keeps it all.
        fillFileRows(a, {41});
        prompts.answers = {QMessageBox::Cancel};
        click(b, "onoffFileClose");
        EXPECT_EQ(prompts.boxes.size(), 1) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fileName(a), firstName);
        EXPECT_EQ(records(fileList(a)).size(), 3);
        EXPECT_TRUE(x->MAPI_libraryFileDirty(lib.kind, nullptr));

        // Saved under another name in one, the file goes by that name in both.
        prompts.savePath = second;
        click(b, "onoffFileSaveAs");
        EXPECT_EQ(fileName(a), secondName);
        EXPECT_FALSE(x->MAPI_libraryFileDirty(lib.kind, nullptr));
        const QByteArray savedSecond = bytesOf(second);

        // Opened in one, the file and its rows are the other's.
        prompts.openPath = first;
        click(a, "onoffFileOpen");
        EXPECT_EQ(fileName(b), firstName);
        EXPECT_EQ(records(fileList(b)).keys(), (QList<int>{37, 40}));

        // Closed in one with nothing unsaved: no question; the other shows no file and no rows,
        // and its save asks where to instead of writing empty rows over the file.
        prompts.boxes.clear();
        click(b, "onoffFileClose");
        EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fileName(a), QStringLiteral("NO FILE"));
        EXPECT_TRUE(records(fileList(a)).isEmpty());
        prompts.savePath.clear();
        click(a, "onoffFileSave");
        EXPECT_EQ(bytesOf(first), saved);
        EXPECT_EQ(bytesOf(second), savedSecond);
        EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        delete b;
    }
}

// A library file refused after the user let the unsaved rows go keeps them unsaved: the next open
// asks again before it replaces them.
TEST_F(LibWindowsHost, ChangesLetGoForAnOpenThatWasRefusedAreAskedAboutAgain) {
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    fillFileRows(w, {40});
    const QMap<int, QByteArray> rows = records(fileList(w));
    const QString damaged = files.filePath(QStringLiteral("damaged.ORV"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(200, 'x'));
    f.close();
    prompts.openPath = damaged;
    prompts.answers = {QMessageBox::Discard};
    click(w, "onoffFileOpen");
    ASSERT_EQ(prompts.boxes.size(), 2) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(records(fileList(w)), rows);
    EXPECT_TRUE(x->MAPI_libraryFileDirty(8, nullptr));
    EXPECT_EQ(fileName(w), QStringLiteral("NO FILE"));
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Cancel};
    click(w, "onoffFileOpen");
    EXPECT_EQ(prompts.boxes, QStringList{QStringLiteral(
                                 "ZEL7A Editor|The COMP Library has been modified.\nDo you want to save "
                                 "your changes?")});
    EXPECT_EQ(records(fileList(w)), rows);
}

// A show file the editor cannot read whole is refused before anything of the open session goes:
// the library file's rows, name and mark, the memory, the show's name and its unsaved mark stay as
// they were, and no file on disk changes. Cut at several points; the whole file still opens.
TEST_F(LibWindowsHost, AShowFileCutShortIsRefusedAndTheSessionStaysWhole) {
    IMemAPI* api = host->memAPI();
    IMemAPIxtnd* x = api->MAPI_extension(nullptr);
    QWidget* w = open(kCompressorWindow);
    ASSERT_NE(w, nullptr);
    const QString comp = saveRows(w, {37, 40}, QStringLiteral("comp.ORV"));
    const QString show = files.filePath(QStringLiteral("show.QNE"));
    prompts.savePath = show;
    ASSERT_TRUE(host->documentMenu()->saveAs());
    const QByteArray showBytes = bytesOf(show);
    const QByteArray compBytes = bytesOf(comp);
    // Since the save: an unsaved library row and a changed parameter of the show.
    fillFileRows(w, {41});
    const QMap<int, QByteArray> rows = records(fileList(w));
    const auto geqRack = [&] {
        return api->MAPI_getValue(NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectGEQ,
                                  0, false, nullptr);
    };
    const auto matrixLevel = [&] {
        return api->MAPI_getValue(NSMapModule::kStereoToMatrixLevel,
                                  NSMapParam::kStereoToMatrixLevel::kToMatrix1Level, 0, false, nullptr);
    };
    const int savedRack = geqRack();
    const int savedLevel = matrixLevel();
    ASSERT_NE(savedRack, 5);
    ASSERT_EQ(api->MAPI_setValue(NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectGEQ,
                                 0, 5, api->MAPI_dirtyMaskAll(nullptr), 0),
              0);
    const int changedLevel = savedLevel == 0 ? 100 : 0;
    ASSERT_EQ(api->MAPI_setValue(NSMapModule::kStereoToMatrixLevel,
                                 NSMapParam::kStereoToMatrixLevel::kToMatrix1Level, 0, changedLevel,
                                 api->MAPI_dirtyMaskAll(nullptr), 0),
              0);
    ASSERT_EQ(matrixLevel(), changedLevel);
    host->documentMenu()->refreshTitle();
    ASSERT_TRUE(host->mainWindow()->isWindowModified());
    const QString title = host->mainWindow()->windowTitle();
    for (const int cut : {1, 7, 64, int(showBytes.size() / 2)}) {
        SCOPED_TRACE(cut);
        const QString path = files.filePath(QStringLiteral("cut%1.QNE").arg(cut));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(showBytes.left(showBytes.size() - cut));
        f.close();
        prompts.boxes.clear();
        // The show's changes let go for this open, the library file's too.
        prompts.answers = {QMessageBox::Discard, QMessageBox::Yes};
        prompts.openPath = path;
        EXPECT_FALSE(host->documentMenu()->open());
        ASSERT_EQ(prompts.boxes.size(), 3) << prompts.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts.boxes.at(1), QStringLiteral("Current Session|Library file has been modified. Close "
                                                      "Current Session anyway?\n\n(Comp)"));
        EXPECT_EQ(prompts.boxes.at(2),
                  QStringLiteral("Error|\"%1\" is not an Editor File, or it is damaged.").arg(path));
        EXPECT_EQ(records(fileList(w)), rows);
        EXPECT_EQ(fileName(w), QStringLiteral("comp.ORV"));
        EXPECT_TRUE(x->MAPI_libraryFileDirty(8, nullptr));
        EXPECT_EQ(x->MAPI_libraryFileName(8, nullptr), comp);
        EXPECT_EQ(geqRack(), 5);
        EXPECT_EQ(matrixLevel(), changedLevel);
        EXPECT_EQ(host->mainWindow()->windowTitle(), title);
        EXPECT_TRUE(host->mainWindow()->isWindowModified());
        EXPECT_EQ(bytesOf(show), showBytes);
        EXPECT_EQ(bytesOf(comp), compBytes);
    }
    // The whole file opens: the show as saved, the library file gone with the old session.
    prompts.boxes.clear();
    prompts.answers = {QMessageBox::Discard, QMessageBox::Yes};
    prompts.openPath = show;
    EXPECT_TRUE(host->documentMenu()->open());
    EXPECT_EQ(geqRack(), savedRack);
    EXPECT_EQ(matrixLevel(), savedLevel);
    EXPECT_EQ(fileName(w), QStringLiteral("NO FILE"));
    EXPECT_FALSE(host->mainWindow()->isWindowModified());
}

} // namespace

namespace {

// Closing one view of a library, a window in the host's frame or the library manager with its COMP
// page, leaves the library's file to the other: it shows the same name, rows and unsaved mark, and
// nobody is asked (the manager warns of unsaved files, as it always does). The last view to close
// closes the file: a window asks about unsaved rows, where Cancel keeps everything and Discard
// lets the file go; the manager, which closes its pages unasked, leaves the file to the next
// window of the library.
TEST_F(LibWindowsHost, ClosingOneViewOfALibraryLeavesItsFileToTheOtherAndTheLastOneClosesIt) {
    IMemAPIxtnd* x = host->memAPI()->MAPI_extension(nullptr);
    const QString warning = QStringLiteral("ZEL7A|Library is not saved yet !\n\n(Comp)");
    const auto question = [](const QString& name) {
        return QStringLiteral(
                   "ZEL7A Editor|The COMP Library \"%1\" has been modified.\nDo you want to save your "
                   "changes?")
            .arg(name);
    };
    const auto boxes = [&] { return prompts.boxes.join(QLatin1Char('\n')).toStdString(); };
    int n = 0;
    for (const bool withPage : {false, true}) {
        for (const int closedFirst : {0, 1}) {
            for (const bool unsaved : {false, true}) {
                const QString what =
                    QStringLiteral("%1%2, %3")
                        .arg(withPage ? QStringLiteral("a window and a manager page")
                                      : QStringLiteral("two windows"),
                             closedFirst == 0 ? QStringLiteral(", the window closed first")
                                              : QStringLiteral(", the other closed first"),
                             unsaved ? QStringLiteral("unsaved rows") : QStringLiteral("saved"));
                SCOPED_TRACE(what.toStdString());
                ++n;
                prompts.fallback = QMessageBox::NoButton;
                QPointer<QWidget> views[2] = {open(kCompressorWindow),
                                              withPage ? openCompPage() : open(kCompressorWindow)};
                ASSERT_TRUE(views[0] && views[1]);
                ASSERT_NE(views[0], views[1]);
                const QString path = saveRows(views[0], {37, 40}, QStringLiteral("case%1.ORV").arg(n));
                const QString name = QFileInfo(path).fileName();
                if (unsaved)
                    fillFileRows(views[0], {41});
                const QMap<int, QByteArray> rows = records(fileList(views[0]));
                ASSERT_EQ(records(fileList(views[1])), rows);
                ASSERT_EQ(fileDirty(8), unsaved);
                const auto isPage = [&](int i) { return withPage && i == 1; };
                // The manager's page goes with the manager's frame, a window with its own.
                const auto close = [&](int i) {
                    return host->windows()->closeWindow(isPage(i) ? manager() : views[i].data());
                };

                prompts.boxes.clear();
                ASSERT_TRUE(close(closedFirst));
                ASSERT_TRUE(waitUntil([&] { return views[closedFirst].isNull(); }));
                EXPECT_EQ(prompts.boxes,
                          isPage(closedFirst) && unsaved ? QStringList{warning} : QStringList())
                    << boxes();
                QWidget* left = views[1 - closedFirst];
                ASSERT_NE(left, nullptr);
                EXPECT_EQ(fileName(left), name);
                EXPECT_EQ(records(fileList(left)), rows);
                EXPECT_EQ(fileDirty(8), unsaved);
                EXPECT_EQ(x->MAPI_libraryFileName(8, nullptr), path);
                QCoreApplication::processEvents();
                savePictures(isPage(1 - closedFirst) ? manager() : left,
                             QStringLiteral("libtemplate_close_%1_left").arg(n));

                const int last = 1 - closedFirst;
                prompts.boxes.clear();
                if (isPage(last)) {
                    ASSERT_TRUE(close(last));
                    EXPECT_EQ(prompts.boxes, unsaved ? QStringList{warning} : QStringList()) << boxes();
                } else if (unsaved) {
                    prompts.answers = {QMessageBox::Cancel};
                    EXPECT_FALSE(close(last));
                    EXPECT_EQ(prompts.boxes, QStringList{question(name)}) << boxes();
                    console_host::runFor(50);
                    ASSERT_TRUE(views[last]);
                    EXPECT_EQ(fileName(views[last]), name);
                    EXPECT_EQ(records(fileList(views[last])), rows);
                    EXPECT_TRUE(fileDirty(8));
                    prompts.boxes.clear();
                    prompts.answers = {QMessageBox::Discard};
                    EXPECT_TRUE(close(last));
                    EXPECT_EQ(prompts.boxes, QStringList{question(name)}) << boxes();
                } else {
                    EXPECT_TRUE(close(last));
                    EXPECT_TRUE(prompts.boxes.isEmpty()) << boxes();
                }
                ASSERT_TRUE(waitUntil([&] { return views[last].isNull(); }));
                // A window opened again: the manager left the file as it was, a window let it go.
                QWidget* again = open(kCompressorWindow);
                ASSERT_NE(again, nullptr);
                const bool kept = isPage(last);
                EXPECT_EQ(fileName(again), kept ? name : QStringLiteral("NO FILE"));
                EXPECT_EQ(records(fileList(again)), kept ? rows : decltype(rows)());
                EXPECT_EQ(fileDirty(8), kept && unsaved);
                EXPECT_EQ(x->MAPI_libraryFileName(8, nullptr), kept ? path : QString());
                EXPECT_EQ(bytesOf(path).isEmpty(), false);
                QCoreApplication::processEvents();
                savePictures(again, QStringLiteral("libtemplate_close_%1_again").arg(n));
                // The file let go for the next case.
                prompts.fallback = QMessageBox::Discard;
                ASSERT_TRUE(host->windows()->closeWindow(again));
                ASSERT_TRUE(waitUntil([&] { return x->MAPI_libraryFileName(8, nullptr).isEmpty(); }));
            }
        }
    }
}

// Store and Clear stand for the row the user sees selected in the pane the user works in, here the
// file pane, also after a change of the library reaches the window: a save-as in another window of
// the library while this one, a window of its own, keeps its selection in view behind it; a store
// on the console, and a synchronisation, while this one is the active window in the host's frame
// (and, at the synchronisation, Scene Memory a window of its own behind it).
TEST_F(LibWindowsHost, StoreAndClearFollowTheFilePaneTheUserWorksInAfterALibraryChange) {
    ASSERT_TRUE(console_host::takePeerPorts(*host, *peer));
    TimingPolicy quick = NSControls::timing();
    quick.libraryRepaintMs = 150;
    enum class Change { SaveAs, ConsoleStore, Synchronisation };
    const struct {
        const char* what;
        Change change;
        bool framed;
    } cases[] = {{"a save-as in another window", Change::SaveAs, false},
                 {"a store on the console", Change::ConsoleStore, true},
                 {"a synchronisation", Change::Synchronisation, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        NSControls::setTiming(quick);
        QPointer<QWidget> other = open(kCompressorWindow);
        QPointer<QWidget> w = open(kCompressorWindow, c.framed ? 1 : 0);
        QPointer<QWidget> scenes;
        ASSERT_TRUE(other && w);
        if (!c.framed) {
            w->resize(815, 538);
            w->show();
        }
        fillFileRows(w, {37, 40});
        auto* store = w->findChild<QWidget*>(QStringLiteral("onoffStore"));
        auto* clear = w->findChild<QWidget*>(QStringLiteral("onoffClear"));
        w->window()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == w->window(); }));
        CListWidge_zel7a* file = fileList(w);
        selectRow(file, 40);
        ASSERT_TRUE(file->hasFocus());
        ASSERT_TRUE(store->isEnabled());
        ASSERT_TRUE(clear->isEnabled());
        // Whatever the opening announced is repainted first.
        console_host::runFor(3 * quick.libraryRepaintMs);
        const int repaints = w->property("repaintCount").toInt();
        switch (c.change) {
        case Change::SaveAs:
            other->window()->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == other->window(); }));
            prompts.savePath = files.filePath(QStringLiteral("focus%1.ORV").arg(n));
            click(other, "onoffFileSaveAs");
            ASSERT_EQ(fileName(w), QFileInfo(prompts.savePath).fileName());
            ASSERT_TRUE(waitUntil([&] { return w->property("repaintCount").toInt() > repaints; }));
            break;
        case Change::ConsoleStore:
            // Entry 50 stored from input channel 1.
            ASSERT_TRUE(peer->sendLibraryCommand("LibStr__", "COMP____", 50, SysexBytes{0, 0}));
            ASSERT_TRUE(waitUntil([&] { return w->property("repaintCount").toInt() > repaints; }));
            break;
        case Change::Synchronisation: {
            // Scene Memory behind, its file row 40 chosen before the user came back to this window.
            scenes = open(1, 0);
            ASSERT_TRUE(scenes);
            scenes->resize(900, 538);
            scenes->show();
            fillFileRows(scenes, {37, 40});
            scenes->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == scenes.data(); }));
            selectRow(fileList(scenes), 40);
            w->window()->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return file->hasFocus(); }));
            // The rows filled in the scenes' file are announced to every library window: that
            // repaint comes first.
            console_host::runFor(3 * quick.libraryRepaintMs);
            const int settled = w->property("repaintCount").toInt();
            // The buttons as the end of the run leaves them: no repaint comes in between.
            TimingPolicy slow = quick;
            slow.libraryRepaintMs = 600000;
            NSControls::setTiming(slow);
            QSignalSpy synchronised(host->memAPI()->MAPI_qself(), SIGNAL(synchronized()));
            ASSERT_EQ(host->memAPI()->MAPI_extension(nullptr)->MAPI_runSync(nullptr, true, 0, nullptr,
                                                                            nullptr, nullptr),
                      0);
            ASSERT_TRUE(waitUntil([&] { return !synchronised.isEmpty(); }));
            EXPECT_EQ(w->property("repaintCount").toInt(), settled);
            EXPECT_EQ(selectedEntries(fileList(scenes)), QList<int>{40});
            EXPECT_TRUE(scenes->findChild<QWidget*>(QStringLiteral("onoffStore"))->isEnabled());
            EXPECT_TRUE(scenes->findChild<QWidget*>(QStringLiteral("onoffClear"))->isEnabled());
            break;
        }
        }
        EXPECT_EQ(selectedEntries(file), QList<int>{40});
        EXPECT_TRUE(store->isEnabled());
        EXPECT_TRUE(clear->isEnabled());
        // Back in the window, nothing changed under the user's row.
        w->window()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return file->hasFocus(); }));
        EXPECT_EQ(selectedEntries(file), QList<int>{40});
        EXPECT_TRUE(store->isEnabled());
        EXPECT_TRUE(clear->isEnabled());
        QCoreApplication::processEvents();
        savePictures(w, QStringLiteral("libtemplate_buttons_%1").arg(n));
        prompts.fallback = QMessageBox::Discard;
        for (QWidget* v : {other.data(), w.data(), scenes.data()}) {
            if (v && !host->windows()->closeWindow(v))
                delete v;
        }
        prompts.fallback = QMessageBox::NoButton;
    }
    NSControls::setTiming(TimingPolicy());
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A drop, a clear or an undo in one window's file pane reaches every other window of the library
// (another window, the library manager's page): each repaints its file rows and weighs its
// buttons again, so that its Undo button is the one of a window opened after the change.
TEST_F(LibWindowsHost, AChangeInOneFilePaneIsSeenInEveryOtherWindowOfTheLibrary) {
    TimingPolicy quick = NSControls::timing();
    quick.libraryRepaintMs = 150;
    NSControls::setTiming(quick);
    QWidget* page = openCompPage();
    QWidget* other = open(kCompressorWindow);
    QWidget* w = open(kCompressorWindow);
    ASSERT_TRUE(page && other && w);
    const auto undoEnabled = [](QWidget* window) {
        return window->findChild<QWidget*>(QStringLiteral("onoffUndo"))->isEnabled();
    };
    const auto workInFilePane = [&](int entry) {
        w->window()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == w->window(); }));
        selectRow(fileList(w), entry);
        ASSERT_TRUE(fileList(w)->hasFocus());
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a drop",
         [&] {
             fillFileRows(w, {41, 42});
         }},
        {"a clear",
         [&] {
             workInFilePane(41);
             prompts.answers = {QMessageBox::Yes};
             click(w, "onoffClear");
             ASSERT_FALSE(fileList(w)->rowOfSlot(41)->isValid());
         }},
        {"an undo",
         [&] {
             workInFilePane(42);
             click(w, "onoffUndo");
             ASSERT_TRUE(fileList(w)->rowOfSlot(41)->isValid());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever came before is repainted first.
        console_host::runFor(3 * quick.libraryRepaintMs);
        const int repaints[] = {other->property("repaintCount").toInt(),
                                page->property("repaintCount").toInt()};
        PaintCounter otherRows;
        fileList(other)->viewport()->installEventFilter(&otherRows);
        c.run();
        EXPECT_TRUE(test_support::processUntil(
            [&] {
                return other->property("repaintCount").toInt() > repaints[0] &&
                       page->property("repaintCount").toInt() > repaints[1] && otherRows.paints > 0;
            },
            3000));
        fileList(other)->viewport()->removeEventFilter(&otherRows);
        EXPECT_EQ(records(fileList(other)), records(fileList(w)));
        // A window opened now, once it has weighed its buttons.
        QWidget* fresh = open(kCompressorWindow, 0);
        ASSERT_NE(fresh, nullptr);
        console_host::runFor(3 * quick.libraryRepaintMs);
        EXPECT_EQ(undoEnabled(other), undoEnabled(fresh));
        EXPECT_EQ(undoEnabled(page), undoEnabled(fresh));
        EXPECT_EQ(records(fileList(fresh)), records(fileList(w)));
        EXPECT_TRUE(host->windows()->closeWindow(fresh));
    }
    NSControls::setTiming(TimingPolicy());
}

// The slot object of a library entry, as a window's row gets it (console pane or file pane).
QObject* slotObject(IMemAPI* memory, int library, int entry, bool fromFile = false) {
    COrlanLibInfoBase* object = nullptr;
    memory->MAPI_libraryInfo(library, entry, &object, nullptr, fromFile ? 1 : 0, 0);
    return object;
}

// The slot objects a closed library window's rows asked for go once the editor, left alone, gives
// back; never inside the close, and never one that holds something of its own: the rows of a
// window still open, an entry's undo steps. A window opened again shows what it showed when first
// opened, and the window left open still takes its store back.
TEST_F(LibWindowsHost, TheSlotObjectsAClosedWindowAskedForGoWhenTheEditorGivesBack) {
    auto* memory = dynamic_cast<StdIMemAPI_zel7a*>(host->memAPI());
    ASSERT_NE(memory, nullptr);
    const NS_Utilities::CIdleGiveBack& giveBack = *host->idleGiveBack();
    constexpr int kOutputEqWindow = 7;
    constexpr int kInputPatchWindow = 2;
    constexpr int kCompLibrary = 8;
    constexpr int kStored = 40;
    // chosen: long enough for a library window's first repaints.
    constexpr int kSettleMs = 400;

    QWidget* eq = open(kOutputEqWindow);
    ASSERT_NE(eq, nullptr);
    console_host::runFor(kSettleMs);
    const QImage firstOpened = eq->grab().toImage();
    QWidget* patch = open(kInputPatchWindow);
    ASSERT_NE(patch, nullptr);
    // The compressor library stays open, with a store to take back.
    QWidget* comp = open(kCompressorWindow);
    ASSERT_NE(comp, nullptr);
    const bool storedBefore = consoleList(comp)->rowOfSlot(kStored)->isValid();
    comp->activateWindow();
    selectRow(consoleList(comp), kStored);
    prompts.fallback = QMessageBox::Yes;
    click(comp, "onoffStore");
    ASSERT_TRUE(test_support::processUntil([&] { return consoleList(comp)->rowOfSlot(kStored)->isValid(); }));
    QObject* withUndo = slotObject(host->memAPI(), kCompLibrary, kStored);
    ASSERT_NE(withUndo, nullptr);
    ASSERT_TRUE(withUndo->property("lib_has_undo").toBool());
    // A row of the open window that holds no undo: the object its row follows stays too.
    QObject* followed = slotObject(host->memAPI(), kCompLibrary, consoleList(comp)->row(0)->slotNumber());
    ASSERT_NE(followed, nullptr);
    ASSERT_FALSE(followed->property("lib_has_undo").toBool());
    console_host::runFor(kSettleMs);
    const QImage compBefore = comp->grab().toImage();

    const int givenBefore = giveBack.givenBack();
    const int opened = memory->libraryInfoCount();
    ASSERT_TRUE(host->windows()->closeWindow(eq));
    ASSERT_TRUE(host->windows()->closeWindow(patch));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(memory->libraryInfoCount(), opened) << "nothing goes inside the close";
    ASSERT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() > givenBefore; }, 20000));

    // Left: at most the objects of the open window's rows, a console and a file pane.
    EXPECT_LE(memory->libraryInfoCount(), consoleList(comp)->rowCount() + fileList(comp)->rowCount());
    EXPECT_LT(memory->libraryInfoCount(), opened);
    EXPECT_EQ(slotObject(host->memAPI(), kCompLibrary, kStored), withUndo);
    EXPECT_EQ(slotObject(host->memAPI(), kCompLibrary, consoleList(comp)->row(0)->slotNumber()), followed);
    EXPECT_TRUE(comp->grab().toImage() == compBefore);
    emit consoleList(comp)->selectionChanged();
    auto* undo = comp->findChild<COnOffButton_zel7a*>(QStringLiteral("onoffUndo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    click(comp, "onoffUndo");
    EXPECT_EQ(consoleList(comp)->rowOfSlot(kStored)->isValid(), storedBefore);

    // Opened again, the window shows what it showed when first opened.
    eq = open(kOutputEqWindow);
    ASSERT_NE(eq, nullptr);
    console_host::runFor(kSettleMs);
    EXPECT_TRUE(eq->grab().toImage() == firstOpened);
}

} // namespace
