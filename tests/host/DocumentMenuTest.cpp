// The File menu's document entries on the host with the real console
// library: the title follows the document, New, Save As, Open and the recent
// files, and the discard question before changes are lost. The questions
// and file dialogs are answered through the prompt seam.
#include "HostTestSupport.h"

#include "host/DocumentMenu.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "console/link/KntExchangeFile.h"
#include "console/model/DescriptorTables.h"
#include "console/model/MemoryTables.h"
#include "memapi/IMemAPI.h"
#include "platform/midiservice/MidiService.h"
#include "platform/utilities/TDocuSaveLoad_zel7a.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/FileSizeLimit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QtEndian>

namespace {

constexpr short kInputFader = 39; // input channel faders
constexpr short kFaderLevel = 0;

class ScriptedPrompts : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        messages << text;
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString& filter) override {
        filters << filter;
        return openPath;
    }
    QString saveFileName(QWidget*, const QString&, const QString& suggested, const QString& filter) override {
        filters << filter;
        suggestions << suggested;
        return savePath;
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return QString(); }

    QList<QMessageBox::StandardButton> answers;
    QStringList messages;
    QStringList filters;
    QStringList suggestions;
    QString openPath;
    QString savePath;
};

// What the console's start-up fix-ups write: the current record version of every library and
// collection in its header channel of the version module, so that stored records read back.

QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (QString(a->text()).remove(QLatin1Char('&')) == text)
            return a;
    }
    return nullptr;
}

// A window's picture at 1x and 2x device pixel ratio.
void saveShots(QWidget* widget, const QString& name) {
    EXPECT_TRUE(widget->grab().save(artefact(name + QStringLiteral(".png"))));
    QPixmap twice(widget->size() * 2);
    twice.setDevicePixelRatio(2);
    twice.fill(Qt::transparent);
    widget->render(&twice);
    EXPECT_TRUE(twice.save(artefact(name + QStringLiteral("@2x.png"))));
}

class DocumentHost : public testing::Test {
protected:
    static void SetUpTestSuite() { NSMidiService::setRealDevicesEnabled(false); }

    void SetUp() override {
        m_folder.scopeSettings();
        HostOptions o = m_folder.options();
        o.loadConsole = true;
        o.consoleLibrary = QStringLiteral(ZEL7A_CONSOLE_LIBRARY);
        host = std::make_unique<CEditorHost>(o);
        host->start();
        ASSERT_NE(host->memAPI(), nullptr);
        ASSERT_NE(host->documentMenu(), nullptr);
        host->mainWindow()->resize(1024, 700);
        host->mainWindow()->show();
        file = host->menus()->findMenu(QStringLiteral("&File"));
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override {
        if (host) {
            prompts.answers = {QMessageBox::Discard};
            host->shutdown();
        }
        host.reset();
    }

    int fader() { return host->memAPI()->MAPI_getValue(kInputFader, kFaderLevel, 3, true, nullptr); }
    void setFader(int value) {
        ASSERT_EQ(host->memAPI()->MAPI_setValue(kInputFader, kFaderLevel, 3, value, 8191, 0), 0);
    }
    QString title() { return host->mainWindow()->windowTitle(); }
    bool marked() { return host->mainWindow()->isWindowModified(); }
    QString path(const QString& name) { return QDir(m_folder.path()).filePath(name); }

    AddOnFolder m_folder;
    ScriptedPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    std::unique_ptr<CEditorHost> host;
    QMenu* file = nullptr;
};

TEST_F(DocumentHost, TheFileMenuSavesOpensAndAsksBeforeChangesAreLost) {
    ASSERT_NE(entry(file, QStringLiteral("New")), nullptr);
    ASSERT_NE(entry(file, QStringLiteral("Open...")), nullptr);
    ASSERT_NE(entry(file, QStringLiteral("Save")), nullptr);
    ASSERT_NE(entry(file, QStringLiteral("Save As...")), nullptr);
    EXPECT_EQ(title(), QStringLiteral("Untitled[*] - ZEL7A Editor"));
    EXPECT_FALSE(marked());

    // A parameter change marks the title.
    const int initial = fader();
    const int changed = initial == 0 ? 100 : initial - 1;
    setFader(changed);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));

    // New answered Cancel changes nothing; Discard gives the initial memory.
    prompts.answers = {QMessageBox::Cancel};
    entry(file, QStringLiteral("New"))->trigger();
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(fader(), changed);
    EXPECT_TRUE(marked());
    prompts.answers = {QMessageBox::Discard};
    entry(file, QStringLiteral("New"))->trigger();
    EXPECT_EQ(fader(), initial);
    EXPECT_FALSE(marked());

    // Save As, then the recent-file entry reopens the file.
    setFader(changed);
    prompts.savePath = path(QStringLiteral("show"));
    entry(file, QStringLiteral("Save As..."))->trigger();
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("show.QNE"))));
    EXPECT_TRUE(prompts.filters.last().contains(QLatin1String("*.ORV")));
    EXPECT_EQ(title(), QStringLiteral("show.QNE[*] - ZEL7A Editor"));
    EXPECT_FALSE(marked());
    EXPECT_EQ(host->documentMenu()->recentFiles().value(0), path(QStringLiteral("show.QNE")));

    setFader(initial);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    QMenu* recent = host->documentMenu()->recentMenu();
    ASSERT_FALSE(recent->actions().isEmpty());
    prompts.answers = {QMessageBox::Discard};
    recent->actions().first()->trigger();
    EXPECT_EQ(fader(), changed);
    EXPECT_FALSE(marked());
    EXPECT_EQ(title(), QStringLiteral("show.QNE[*] - ZEL7A Editor"));
    EXPECT_EQ(host->mainWindow()->statusBar()->currentMessage(), QStringLiteral("Opened show.QNE."));

    // The File menu open over the loaded document.
    QCoreApplication::processEvents();
    saveShots(host->mainWindow(), QStringLiteral("host_document_loaded"));
    const QRect fileTitle = host->mainWindow()->menuBar()->actionGeometry(file->menuAction());
    file->popup(host->mainWindow()->menuBar()->mapToGlobal(fileTitle.bottomLeft()));
    ASSERT_TRUE(waitUntil([&] { return file->isVisible(); }));
    QPixmap withMenu = host->mainWindow()->grab();
    {
        QPainter painter(&withMenu);
        painter.drawPixmap(host->mainWindow()->mapFromGlobal(file->pos()), file->grab());
    }
    EXPECT_TRUE(withMenu.save(artefact(QStringLiteral("host_file_menu_open.png"))));
    saveShots(file, QStringLiteral("host_file_menu"));
    file->hide();
}

TEST_F(DocumentHost, ConsoleFilesOpenByTheirExtensionAndGoneRecentFilesAreDropped) {
    const int initial = fader();
    const int changed = initial == 0 ? 100 : initial - 1;
    setFader(changed);
    prompts.savePath = path(QStringLiteral("console.ORV"));
    entry(file, QStringLiteral("Save As..."))->trigger();
    ASSERT_TRUE(QFile::exists(prompts.savePath));
    QFile saved(prompts.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(2), QByteArray::fromHex("0100")); // an exchange stream, not an editor file
    saved.close();

    prompts.answers = {QMessageBox::Discard};
    entry(file, QStringLiteral("New"))->trigger();
    ASSERT_EQ(fader(), initial);
    prompts.openPath = prompts.savePath;
    entry(file, QStringLiteral("Open..."))->trigger();
    EXPECT_EQ(fader(), changed);
    EXPECT_EQ(title(), QStringLiteral("console.ORV[*] - ZEL7A Editor"));

    // The file goes; choosing it tells so and takes it off the list.
    ASSERT_TRUE(QFile::remove(prompts.savePath));
    prompts.messages.clear();
    host->documentMenu()->recentMenu()->actions().first()->trigger();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.first().contains(QLatin1String("console.ORV")));
    EXPECT_TRUE(host->documentMenu()->recentFiles().isEmpty());
    EXPECT_EQ(fader(), changed);
}

// Closing a window leaves the document's mark as the document has it: the workspace's frames
// clear their main window's mark as they close (a frame's own mark merged into the title while it
// was maximized); the title still says the show holds changes that are not saved.
TEST_F(DocumentHost, ClosingAWindowKeepsTheMarkOfChangesNotSaved) {
    setFader(fader() == 0 ? 100 : fader() - 1);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "framed");
        QPointer<QMdiSubWindow> frame =
            host->windows()->place(new QLabel(QStringLiteral("A window")), QStringLiteral("A window"));
        ASSERT_TRUE(frame);
        if (maximized)
            frame->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_TRUE(marked());
        ASSERT_TRUE(frame->close());
        EXPECT_TRUE(marked());
        ASSERT_TRUE(waitUntil([&] { return !frame; }));
        EXPECT_TRUE(marked());
        EXPECT_EQ(title(), QStringLiteral("Untitled[*] - ZEL7A Editor"));
    }
    // A save still takes the mark off.
    prompts.savePath = path(QStringLiteral("show"));
    entry(file, QStringLiteral("Save As..."))->trigger();
    EXPECT_FALSE(marked());
}

// On a narrow main window each status message reads whole, or says it is cut: it is drawn elided
// with "…" in the room the bar leaves it beside the indicators, and its whole text is in the bar's
// tool tip and its history. The document's messages come from saving and opening a file of a long
// name; the host's others are shown as the host shows them; a console warning is put on the bar as
// the console library puts it.
TEST_F(DocumentHost, ANarrowWindowsStatusMessagesReadWholeOrElidedAndWholeInTheHistory) {
    CHostMainWindow* main = host->mainWindow();
    main->resize(500, 600);
    QStatusBar* bar = main->statusBar();
    ASSERT_TRUE(waitUntil([&] { return bar->width() <= 500; }));
    const QString name = QStringLiteral("Sunday evening service with choir and band");
    const auto expectReadable = [&](const QString& message) {
        SCOPED_TRACE(message.toStdString());
        QCoreApplication::processEvents();
        ASSERT_EQ(bar->currentMessage(), message);
        // The message's room ends at the first indicator that shows.
        int indicator = bar->width();
        for (const QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                indicator = std::min(indicator, w->x());
        const QString shown = main->shownStatusMessage();
        EXPECT_LE(6 + bar->fontMetrics().horizontalAdvance(shown), indicator) << shown.toStdString();
        if (shown != message) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(message.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        EXPECT_TRUE(main->messageHistory().contains(message));
        EXPECT_TRUE(bar->toolTip().split(QLatin1Char('\n')).contains(message));
        // What the bar draws is the text shown: the same pixels as that text shown alone.
        const QImage drawn = bar->grab().toImage();
        bar->showMessage(shown);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->grab().toImage(), drawn);
        bar->clearMessage();
    };
    setFader(fader() == 0 ? 100 : fader() - 1);
    prompts.savePath = path(name);
    entry(file, QStringLiteral("Save As..."))->trigger();
    expectReadable(QStringLiteral("Saved %1.QNE.").arg(name));
    prompts.openPath = prompts.savePath + QStringLiteral(".QNE");
    prompts.answers = {QMessageBox::Discard};
    entry(file, QStringLiteral("Open..."))->trigger();
    QCoreApplication::processEvents();
    saveShots(main, QStringLiteral("host_narrow_status_elided"));
    expectReadable(QStringLiteral("Opened %1.QNE.").arg(name));
    for (const QString& message :
         {QStringLiteral("The MIDI transport could not be made."),
          QStringLiteral("libbroken_addon.so skipped: not an add-on of this editor (no factory found); "
                         "libold_addon.so skipped: built for another version of the editor"),
          QStringLiteral("Saved a.QNE.")}) {
        main->showMessage(message);
        expectReadable(message);
    }
    // A console warning, shown on the bar by the console library itself.
    const QString warning =
        QStringLiteral("Console memory protected: the scene you recalled is locked by the console.");
    bar->showMessage(warning);
    expectReadable(warning);
}

TEST_F(DocumentHost, QuitAsksBeforeChangesAreLost) {
    setFader(fader() == 0 ? 100 : 0);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    prompts.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(host->mainWindow()->close());
    EXPECT_TRUE(host->mainWindow()->isVisible());
    prompts.answers = {QMessageBox::Discard};
    EXPECT_TRUE(host->mainWindow()->close());
}

// The question before an untitled show's changes are lost saves as File > Save As... does: it
// offers the same "Untitled.QNE", and the show saved there enters Open Recent and the status bar,
// at New, Open and Quit alike. A save dialog cancelled there stops what was asked.
TEST_F(DocumentHost, TheQuestionsSaveSavesAsTheFileMenuDoes) {
    prompts.savePath.clear();
    entry(file, QStringLiteral("Save As..."))->trigger();
    ASSERT_EQ(prompts.suggestions.size(), 1);
    EXPECT_EQ(QFileInfo(prompts.suggestions.first()).fileName(), QStringLiteral("Untitled.QNE"));

    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"New", [&] { entry(file, QStringLiteral("New"))->trigger(); }},
        {"Open", [&] { entry(file, QStringLiteral("Open..."))->trigger(); }},
        {"Quit", [&] { EXPECT_TRUE(host->mainWindow()->close()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(title(), QStringLiteral("Untitled[*] - ZEL7A Editor"));
        setFader(fader() == 0 ? 100 : fader() - 1);
        ASSERT_TRUE(waitUntil([&] { return marked(); }));
        const QString saved = path(QStringLiteral("at %1.QNE").arg(QLatin1String(c.name)));
        prompts.savePath = saved;
        prompts.openPath.clear();
        prompts.messages.clear();
        prompts.suggestions.clear();
        prompts.answers = {QMessageBox::Save};
        c.ask();
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(prompts.messages.first().contains(QLatin1String("\"Untitled\"")))
            << prompts.messages.first().toStdString();
        // In the folder the last file went to, as Save As... offers it.
        ASSERT_EQ(prompts.suggestions.size(), 1);
        EXPECT_EQ(QFileInfo(prompts.suggestions.first()).fileName(), QStringLiteral("Untitled.QNE"));
        EXPECT_TRUE(QFile::exists(saved));
        EXPECT_EQ(host->documentMenu()->recentFiles().value(0), saved);
        EXPECT_EQ(host->mainWindow()->statusBar()->currentMessage(),
                  QStringLiteral("Saved %1.").arg(QFileInfo(saved).fileName()));
        if (QLatin1String(c.name) == QLatin1String("Open")) {
            // The open was cancelled after the save: the show stays the one saved.
            EXPECT_EQ(title(), QStringLiteral("at Open.QNE[*] - ZEL7A Editor"));
            prompts.answers.clear();
            entry(file, QStringLiteral("New"))->trigger();
        }
    }
}

// The question answered Save, its save dialog cancelled: New does nothing.
TEST_F(DocumentHost, ACancelledSaveAtTheQuestionKeepsTheShow) {
    const int changed = fader() == 0 ? 100 : fader() - 1;
    setFader(changed);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    prompts.savePath.clear();
    prompts.answers = {QMessageBox::Save};
    entry(file, QStringLiteral("New"))->trigger();
    EXPECT_EQ(prompts.suggestions.size(), 1);
    EXPECT_EQ(fader(), changed);
    EXPECT_TRUE(marked());
    EXPECT_TRUE(host->documentMenu()->recentFiles().isEmpty());
}

// A save the disk refuses (the process may not write more than 4 KB) says so, keeps the old file
// and leaves the document marked as changed.
TEST_F(DocumentHost, ASaveTheDiskRefusesIsReportedAndKeepsTheOldFile) {
    prompts.savePath = path(QStringLiteral("show.QNE"));
    entry(file, QStringLiteral("Save As..."))->trigger();
    QFile saved(prompts.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray old = saved.readAll();
    saved.close();
    ASSERT_GT(old.size(), 4096);

    setFader(fader() == 0 ? 100 : fader() - 1);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    prompts.messages.clear();
    {
        test_support::FileSizeLimit limit(4096);
        entry(file, QStringLiteral("Save"))->trigger();
    }
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.first().startsWith(QStringLiteral("Could not save")))
        << prompts.messages.first().toStdString();
    EXPECT_TRUE(marked());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), old);
}

// A file of the editor's own kind whose console memory the memory refuses a record of (64 bytes
// flipped in its middle, one record's checksum wrong) is refused whole: the open show keeps its
// fader, its title with its mark, and File > Save still writes its own file.
TEST_F(DocumentHost, ADamagedFileLeavesTheOpenShowItsTitleAndItsFile) {
    setFader(500);
    prompts.savePath = path(QStringLiteral("other.QNE"));
    entry(file, QStringLiteral("Save As..."))->trigger();
    QFile other(prompts.savePath);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QByteArray whole = other.readAll();
    other.close();

    // The console memory inside the editor file: after the format text (its type, its length and
    // its characters) and the memory's own length.
    const auto withABadRecord = [](QByteArray bytes) {
        const auto word = [&](qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
        const qsizetype memory = 8 + qsizetype(word(4)) + 4;
        const qsizetype length = qsizetype(word(memory - 4));
        CKntDataDecoder_zel7a decoder;
        EXPECT_TRUE(decoder.Start(bytes.constData() + memory, static_cast<unsigned long>(length), 0));
        unsigned short kind = 0;
        short id = 0;
        unsigned long size = 0;
        while (const char* data = decoder.GetData(&kind, &id, &size)) {
            if (size > 20) {
                const qsizetype last = (data - bytes.constData()) + qsizetype(size) - 1;
                bytes[last] = char(bytes[last] ^ 0x01);
                return bytes;
            }
        }
        ADD_FAILURE() << "no record with data";
        return bytes;
    };
    const auto flippedInTheMiddle = [](QByteArray bytes) {
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    };

    // The open show, changed since its save.
    setFader(700);
    const QString own = path(QStringLiteral("open.QNE"));
    prompts.savePath = own;
    entry(file, QStringLiteral("Save As..."))->trigger();
    QFile ownFile(own);
    ASSERT_TRUE(ownFile.open(QIODevice::ReadOnly));
    const QByteArray saved700 = ownFile.readAll();
    ownFile.close();
    setFader(701);
    ASSERT_TRUE(waitUntil([&] { return marked(); }));
    const QString shown = QStringLiteral("open.QNE[*] - ZEL7A Editor");
    ASSERT_EQ(title(), shown);

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"64 bytes flipped in the middle", flippedInTheMiddle(whole)},
        {"one record's checksum wrong", withABadRecord(whole)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QFile damaged(path(QStringLiteral("damaged.QNE")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        ASSERT_EQ(damaged.write(k.bytes), k.bytes.size());
        damaged.close();
        prompts.openPath = damaged.fileName();
        prompts.messages.clear();
        prompts.answers = {QMessageBox::Discard};
        entry(file, QStringLiteral("Open..."))->trigger();
        ASSERT_EQ(prompts.messages.size(), 2);
        EXPECT_TRUE(prompts.messages.last().contains(QLatin1String("damaged.QNE")))
            << prompts.messages.last().toStdString();
        EXPECT_EQ(fader(), 701);
        EXPECT_EQ(title(), shown);
        EXPECT_TRUE(marked());
    }
    prompts.messages.clear();
    entry(file, QStringLiteral("Save"))->trigger();
    EXPECT_TRUE(prompts.messages.isEmpty());
    ASSERT_TRUE(ownFile.open(QIODevice::ReadOnly));
    EXPECT_NE(ownFile.readAll(), saved700);
    EXPECT_FALSE(marked());
}

} // namespace
