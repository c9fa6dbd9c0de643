// The patch list as the user meets it: the host with the console library, the
// built add-on and the console peer on the MIDI service's loopback.
// Pictures are kept as test artefacts.
#include "AddOnHostFixture.h"

#include "console/model/map/MapNumbers.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/support/EventLoopWait.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using console_peer::ParamWrite;
using test_support::processUntil;
namespace map = NSMapModule;
namespace param = NSMapParam;

namespace {

const char kWindowClass[] = "NSPatchList::PatchListIEditorExtensions";

// Answers every question with answer and keeps the texts asked, for as long
// as it lives. Folders are answered with folder (the starting folders kept);
// dialogs by clicking the keys named in keys, one a dialog.
class Answers : public NS_Utilities::IUserPrompts {
public:
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QString folder;
    QStringList startFolders;
    QStringList keys;
    QStringList dialogTexts;
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        questions << text;
        return answer;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(QWidget*, const QString&, const QString& start) override {
        startFolders << start;
        return folder;
    }
    int runDialog(QDialog& dialog) override {
        if (auto* text = dialog.findChild<QLabel*>(QStringLiteral("warning_text")))
            dialogTexts << text->text();
        const QString key = keys.isEmpty() ? QStringLiteral("c_button") : keys.takeFirst();
        QTimer::singleShot(0, &dialog, [&dialog, key] {
            if (auto* button = dialog.findChild<QPushButton*>(key))
                QTest::mouseClick(button, Qt::LeftButton);
        });
        return dialog.exec();
    }

private:
    NS_Utilities::ScopedUserPrompts m_installed{this};
};

struct FileCase {
    const char* name;
    qint64 size;
    const char* header;
};
const FileCase kFiles[] = {{"InName.csv", 489, "IN,NAME"},
                           {"StName.csv", 89, "ST,NAME"},
                           {"FxName.csv", 89, "FX,NAME"},
                           {"InPatch.csv", 2591, "IN PATCH,SOURCE"},
                           {"OutPatch.csv", 1877, "OUT PATCH,SOURCE"},
                           {"MixName.csv", 250, "MIX,NAME"},
                           {"MtxName.csv", 93, "MATRIX,NAME"},
                           {"StMName.csv", 53, "STEREO,NAME"},
                           {"DCAName.csv", 90, "DCA,NAME"}};

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class PatchListHost : public console_host::AddOnHostFixture {
protected:
    PatchListHost() : AddOnHostFixture({.builtAddOns = {QStringLiteral("zel7a_patchlist_addon")}}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AddOnHostFixture::SetUp());
        goOnline();
    }

    QList<QWidget*> lists() const { return openWindowsOf(kWindowClass); }

    // Opens another list from "&Windows > Other Windows".
    QWidget* openList() {
        return openFromMenu({QStringLiteral("Other Windows"), QStringLiteral("PatchList Editor")});
    }

    static QWidget* row(QWidget* window, int r) {
        const QList<QWidget*> frames = window->findChildren<QWidget*>(
            r < 64 ? QStringLiteral("baseFrameIn") : QStringLiteral("baseFrameOut"));
        // The frames in creation order: row r is frame r (inputs) or r - 64.
        const int i = r < 64 ? r : r - 64;
        return i < frames.size() ? frames[i] : nullptr;
    }
    static QString label(QWidget* window, int r) {
        auto* l = row(window, r)->findChild<CLabelDisplay_zel7a*>();
        return l ? l->text() : QString();
    }
    static CPopup_zel7a* popup(QWidget* window, int r) { return row(window, r)->findChild<CPopup_zel7a*>(); }
    static CNameEditor_zel7a* name(QWidget* window, int r) {
        return row(window, r)->findChild<CNameEditor_zel7a*>();
    }
    static COnOffButton_zel7a* key(QWidget* window, const char* objectName) {
        return window->findChild<COnOffButton_zel7a*>(QLatin1String(objectName));
    }
};

TEST_F(PatchListHost, ShowsEveryRowLabelledAndColoured) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PatchList"));
    const struct {
        int row;
        const char* text;
        QColor colour;
    } rows[] = {{0, "CH 1", QColor(167, 207, 211)},        {47, "CH48", QColor(167, 207, 211)},
                {48, "STIN1L", QColor(167, 207, 211)},     {63, "FXRTN4R", QColor(167, 207, 211)},
                {64, "MIX 1", QColor(255, 150, 0)},        {73, "MIX10", QColor(255, 150, 0)},
                {88, "MTRX 1", QColor(255, 150, 0)},       {96, "ST AL", QColor(255, 150, 0)},
                {100, "MONITOR L", QColor(255, 255, 255)}, {103, "TALKBACK", QColor(255, 255, 255)},
                {104, "OSC", QColor(255, 255, 255)},       {106, "CUE R", QColor(255, 255, 255)}};
    for (const auto& r : rows) {
        EXPECT_EQ(label(window, r.row), QString::fromLatin1(r.text)) << r.row;
        auto* l = row(window, r.row)->findChild<CLabelDisplay_zel7a*>();
        EXPECT_EQ(l->palette().color(QPalette::WindowText), r.colour) << r.row;
    }
    for (int r = 100; r <= 106; ++r) {
        EXPECT_TRUE(name(window, r)->isReadOnly()) << r;
        EXPECT_TRUE(name(window, r)->text().isEmpty()) << r;
    }
    // Choices: inputs "NONE" to "FX8R", mix rows to the effect inputs, the
    // other outputs to the slot outputs.
    const struct {
        int row, count;
    } choices[] = {{0, 137}, {63, 137}, {64, 105}, {87, 105}, {88, 89}, {106, 89}};
    for (const auto& c : choices) {
        const auto& mapping = popup(window, c.row)->indexMapping();
        ASSERT_TRUE(mapping.has_value()) << c.row;
        EXPECT_EQ(int(mapping->size()), c.count) << c.row;
    }

    auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (holder)
        holder->resize(holder->sizeHint());
    QCoreApplication::processEvents();
    savePictures(window, QStringLiteral("patchlist_window"));
}

TEST_F(PatchListHost, PairModeRelabelsAndNamesTravelBothWays) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(peer->sendParamChange(map::kSetupPairMode, 0, 0, 1));
    EXPECT_TRUE(processUntil([&] { return label(window, 1) == QStringLiteral("CH25"); }));
    EXPECT_EQ(label(window, 0), QStringLiteral("CH 1"));
    EXPECT_EQ(label(window, 2), QStringLiteral("CH 2"));

    // A name typed into row 70 is MIX 7's.
    CNameEditor_zel7a* mix7 = name(window, 70);
    mix7->setText(QStringLiteral("BASS"));
    emit mix7->returnPressed();
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameMixModule, param::kNameMixModule::kNameShort, 6,
                                       TNameObserver_zel7a::packWord(QStringLiteral("BASS"), 0)}));

    // The console renaming CH 5 shows in row 4.
    ASSERT_TRUE(peer->sendParamChange(map::kNameInputChannel, param::kNameInputChannel::kNameShort, 4,
                                      TNameObserver_zel7a::packWord(QStringLiteral("KICK"), 0)));
    EXPECT_TRUE(processUntil([&] { return name(window, 4)->text() == QStringLiteral("KICK"); }));
}

TEST_F(PatchListHost, InputPatchAsksBeforeItChanges) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(peer->sendParamChange(map::kPatchInInput, param::kPatchInInput::kPatchIn, 4, 5));
    CPopup_zel7a* ch5 = popup(window, 4);
    ASSERT_TRUE(processUntil([&] { return ch5->currentSelection() == 5; }));

    Answers answers;
    const std::size_t before = peer->changesFromEditor().size();
    ch5->setSelectionConfirm(2);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0], QStringLiteral("Change Patch?\n[CH 5] : AD5 -> AD2"));
    EXPECT_EQ(ch5->currentSelection(), 5);
    console_host::runFor(100);
    EXPECT_EQ(
        console_host::sentValues(*peer, before, map::kPatchInInput, param::kPatchInInput::kPatchIn).size(),
        0u);

    answers.answer = QMessageBox::Yes;
    ch5->setSelectionConfirm(2);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInInput, param::kPatchInInput::kPatchIn, 4, 2}));

    // From NONE nothing is replaced: no question. CH 7 is patched first so
    // that the console's NONE is seen arriving: one still on its way would
    // replace the user's choice before the editor sends it.
    consoleSets(map::kPatchInInput, param::kPatchInInput::kPatchIn, 6, 9);
    consoleSets(map::kPatchInInput, param::kPatchInInput::kPatchIn, 6, 0);
    ASSERT_TRUE(processUntil([&] { return popup(window, 6)->currentSelection() == 0; }));
    answers.questions.clear();
    popup(window, 6)->setSelectionConfirm(7);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInInput, param::kPatchInInput::kPatchIn, 6, 7}));
    EXPECT_TRUE(answers.questions.isEmpty());

    // In pair mode row 1 is CH25, and the question names it so.
    ASSERT_TRUE(peer->sendParamChange(map::kPatchInInput, param::kPatchInInput::kPatchIn, 1, 3));
    ASSERT_TRUE(peer->sendParamChange(map::kSetupPairMode, 0, 0, 1));
    ASSERT_TRUE(processUntil([&] { return label(window, 1) == QStringLiteral("CH25"); }));
    ASSERT_TRUE(processUntil([&] { return popup(window, 1)->currentSelection() == 3; }));
    answers.answer = QMessageBox::No;
    popup(window, 1)->setSelectionConfirm(4);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0], QStringLiteral("Change Patch?\n[CH25] : AD3 -> AD4"));
}

TEST_F(PatchListHost, OutputRowsWriteTheirBusCode) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    Answers answers;
    answers.answer = QMessageBox::Yes;
    // TALKBACK (row 103) and OSC (row 104) on OMNI OUT 1 and 2 (Yes to what
    // they replace).
    popup(window, 103)->setSelectionConfirm(1);
    EXPECT_TRUE(
        editorWrote(ParamWrite{map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 0, 192}));
    popup(window, 104)->setSelectionConfirm(2);
    EXPECT_TRUE(
        editorWrote(ParamWrite{map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 1, 191}));
    EXPECT_TRUE(processUntil([&] { return popup(window, 104)->currentSelection() == 2; }));

    // MIX 5 feeds OMNI OUT 5, MIX 3 feeds none; MIX 3 takes OMNI OUT 5
    // after the question. OMNI OUT 5 may already show MIX 5, so the change
    // that proves the console's messages arrived is sent last: they are
    // taken in order, and one still on its way would undo the choice.
    ASSERT_TRUE(peer->sendParamChange(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4, 5));
    ASSERT_TRUE(peer->sendParamChange(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 2, 0));
    ASSERT_TRUE(processUntil([&] { return popup(window, 66)->currentSelection() == 0; }));
    ASSERT_TRUE(processUntil([&] { return popup(window, 68)->currentSelection() == 5; }));
    answers.questions.clear();
    popup(window, 66)->setSelectionConfirm(5);
    ASSERT_EQ(answers.questions.size(), 1) << answers.questions.join(u'|').toStdString();
    EXPECT_EQ(
        answers.questions[0],
        QStringLiteral("Change patch?\n[MIX3] : NONE -> OMNIOUT5\n\nMIX5 is already patched to OMNIOUT5.\n\n"
                       "Yes to cancel the current MIX3 output patches."));
    EXPECT_TRUE(processUntil([&] { return stored(map::kPatchOutOMNIOutSrc, 0, 4) == 3; }))
        << stored(map::kPatchOutOMNIOutSrc, 0, 4);
    EXPECT_TRUE(
        editorWrote(ParamWrite{map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4, 3}));
    EXPECT_TRUE(processUntil([&] { return popup(window, 68)->currentSelection() == 0; }));

    // The choice shown neither asks nor sends.
    const std::size_t before = peer->changesFromEditor().size();
    popup(window, 66)->setSelectionConfirm(5);
    EXPECT_EQ(answers.questions.size(), 1);
    console_host::runFor(100);
    EXPECT_EQ(peer->changesFromEditor().size(), before);
}

// Every output row shows the first port its source feeds, in whichever group
// of ports the console changes it; all rows share one watch of each port
// source, and closing the list leaves none.
TEST_F(PatchListHost, OutputRowsFollowEveryGroupOfPortsAndCloseUnwatched) {
    const quint32 slotKey = observerKey(map::kPatchOutSlotOutSrc, param::kPatchOutSlotOutSrc::kSlotOut4, 1);
    const quint32 effectKey = observerKey(map::kPatchOutEffectSrc, 1, 2);
    console_host::ConnectionCountingObserver* slotWatched =
        console_host::countConnections(*host->memAPI(), slotKey);
    console_host::ConnectionCountingObserver* effectWatched =
        console_host::countConnections(*host->memAPI(), effectKey);
    ASSERT_TRUE(slotWatched && effectWatched);
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(slotWatched->connected(), 1);
    EXPECT_EQ(effectWatched->connected(), 1);

    // Row 68 is MIX5 (its ports hold 5), row 69 MIX6; the console patches
    // them to OMNI OUT 5 and 6 to begin with. Choices: OMNI OUT 1 to 24, then
    // 16 outputs a slot, then 2 inputs an effect.
    const struct {
        int module;
        int parameter;
        int channel;
        int value;
        int row;
        int choice;
    } cases[] = {
        {map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4, 0, 68, 0},
        {map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 5, 0, 69, 0},
        {map::kPatchOutSlotOutSrc, param::kPatchOutSlotOutSrc::kSlotOut4, 1, 5, 68, 24 + 16 + 4},
        {map::kPatchOutEffectSrc, 1, 2, 6, 69, 24 + 64 + 2 * 2 + 2},
        {map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 9, 6, 69, 10},
        {map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 9, 0, 69, 24 + 64 + 2 * 2 + 2},
        {map::kPatchOutSlotOutSrc, param::kPatchOutSlotOutSrc::kSlotOut4, 1, 0, 68, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.module << "/" << c.parameter << "/" << c.channel << " = " << c.value);
        consoleSets(c.module, c.parameter, c.channel, c.value);
        CPopup_zel7a* shown = popup(window, c.row);
        EXPECT_TRUE(processUntil([&] { return shown->currentSelection() == c.choice; }))
            << shown->currentSelection();
        EXPECT_EQ(shown->text(), shown->labelList().value(c.choice));
    }

    QPointer<QWidget> closing = window;
    ASSERT_TRUE(host->windows()->closeWindow(window));
    EXPECT_TRUE(processUntil([&] { return closing.isNull(); }));
    EXPECT_EQ(slotWatched->connected(), 0);
    EXPECT_EQ(effectWatched->connected(), 0);
}

TEST_F(PatchListHost, ExportWritesNineWholeFilesAndAsksBeforeReplacing) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    auto* exportKey = key(window, "exportButton");
    auto* importKey = key(window, "importButton");
    QTemporaryDir dir;
    Answers answers;
    answers.folder = dir.path();
    exportKey->click();
    for (const FileCase& f : kFiles) {
        const QByteArray bytes = contents(dir.filePath(QLatin1String(f.name)));
        EXPECT_EQ(bytes.size(), f.size) << f.name;
        EXPECT_TRUE(bytes.startsWith(QByteArray(f.header) + "\r\n")) << f.name;
    }
    EXPECT_TRUE(answers.dialogTexts.isEmpty());
    EXPECT_TRUE(answers.questions.isEmpty());

    // The import's folder question starts in the export folder; a removed
    // one is passed over.
    answers.folder.clear();
    importKey->click();
    EXPECT_EQ(answers.startFolders.last(), dir.path());
    {
        QTemporaryDir gone;
        const QString removed = gone.path();
        answers.folder = removed;
        exportKey->click();
        ASSERT_TRUE(gone.remove());
        answers.folder.clear();
        importKey->click();
        EXPECT_NE(answers.startFolders.last(), removed);
    }

    // Only InPatch.csv and MixName.csv exist: No keeps InPatch.csv, Yes to
    // All writes MixName.csv and the rest.
    QTemporaryDir second;
    writeFile(second.filePath(QStringLiteral("InPatch.csv")), "old");
    writeFile(second.filePath(QStringLiteral("MixName.csv")), "old");
    answers.folder = second.path();
    answers.keys = QStringList{QStringLiteral("n_button"), QStringLiteral("y2a_button")};
    exportKey->click();
    ASSERT_EQ(answers.dialogTexts.size(), 2);
    EXPECT_EQ(answers.dialogTexts[0],
              QStringLiteral("The file %1/InPatch.csv already exists.\nDo you want to overwrite it?")
                  .arg(second.path()));
    EXPECT_EQ(contents(second.filePath(QStringLiteral("InPatch.csv"))), QByteArray("old"));
    EXPECT_EQ(contents(second.filePath(QStringLiteral("MixName.csv"))).size(), 250);
    EXPECT_EQ(contents(second.filePath(QStringLiteral("DCAName.csv"))).size(), 90);

    // Cancel at OutPatch.csv keeps it and writes none after it.
    QTemporaryDir third;
    writeFile(third.filePath(QStringLiteral("OutPatch.csv")), "old");
    answers.folder = third.path();
    answers.keys = QStringList{QStringLiteral("c_button")};
    answers.dialogTexts.clear();
    exportKey->click();
    EXPECT_EQ(answers.dialogTexts.size(), 1);
    EXPECT_EQ(contents(third.filePath(QStringLiteral("InPatch.csv"))).size(), 2591);
    EXPECT_EQ(contents(third.filePath(QStringLiteral("OutPatch.csv"))), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(third.filePath(QStringLiteral("MixName.csv"))));

    // A folder that cannot take the files: one message per file, naming it.
    answers.folder = dir.filePath(QStringLiteral("missing/below"));
    answers.questions.clear();
    exportKey->click();
    ASSERT_EQ(answers.questions.size(), 9);
    EXPECT_EQ(answers.questions[0],
              QStringLiteral("Document \"%1/InName.csv\" not saved.").arg(answers.folder));
    EXPECT_TRUE(answers.dialogTexts.size() == 1);
}

TEST_F(PatchListHost, ImportBringsBackWhatWasExported) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    auto* exportKey = key(window, "exportButton");
    auto* importKey = key(window, "importButton");
    QTemporaryDir dir;
    Answers answers;
    answers.folder = dir.path();

    const qint32 mixName = TNameObserver_zel7a::packWord(QStringLiteral("VOXS"), 0);
    const qint32 chName = TNameObserver_zel7a::packWord(QStringLiteral("SNAR"), 0);
    ASSERT_TRUE(peer->sendParamChange(map::kNameMixModule, 0, 2, mixName));
    ASSERT_TRUE(peer->sendParamChange(map::kNameInputChannel, 0, 7, chName));
    consoleSets(map::kPatchInInput, 0, 7, 9);
    exportKey->click();

    // Changed on the console, then imported back.
    ASSERT_TRUE(peer->sendParamChange(map::kNameMixModule, 0, 2, 0));
    ASSERT_TRUE(peer->sendParamChange(map::kNameInputChannel, 0, 7, 0));
    consoleSets(map::kPatchInInput, 0, 7, 3);
    importKey->click();
    EXPECT_EQ(stored(map::kNameMixModule, 0, 2), mixName);
    EXPECT_EQ(stored(map::kNameInputChannel, 0, 7), chName);
    EXPECT_EQ(stored(map::kPatchInInput, 0, 7), 9);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kPatchInInput, 0, 7, 9}));
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameMixModule, 0, 2, mixName}));
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameInputChannel, 0, 7, chName}));
    EXPECT_TRUE(processUntil([&] { return name(window, 7)->text() == QStringLiteral("SNAR"); }));

    // MixName.csv alone changes only mix names; a marked, LF-only copy
    // imports whole.
    QTemporaryDir mixOnly;
    QByteArray mix = contents(dir.filePath(QStringLiteral("MixName.csv")));
    writeFile(mixOnly.filePath(QStringLiteral("MixName.csv")), "\xEF\xBB\xBF" + mix);
    ASSERT_TRUE(peer->sendParamChange(map::kNameMixModule, 0, 2, 0));
    consoleSets(map::kPatchInInput, 0, 7, 3);
    answers.folder = mixOnly.path();
    std::size_t heard = peer->changesFromEditor().size();
    importKey->click();
    EXPECT_EQ(stored(map::kNameMixModule, 0, 2), mixName);
    EXPECT_EQ(stored(map::kPatchInInput, 0, 7), 3);
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameMixModule, 0, 2, mixName}));
    console_host::runFor(100);
    EXPECT_TRUE(console_host::sentValues(*peer, heard, map::kPatchInInput, 0).empty());

    // LF-only copies (as spreadsheet programs write them) import whole.
    QTemporaryDir lfOnly;
    for (const char* file : {"MixName.csv", "InPatch.csv"})
        writeFile(lfOnly.filePath(QLatin1String(file)),
                  contents(dir.filePath(QLatin1String(file))).replace("\r\n", "\n"));
    consoleSets(map::kNameMixModule, 0, 2, 0);
    answers.folder = lfOnly.path();
    heard = peer->changesFromEditor().size();
    importKey->click();
    EXPECT_EQ(stored(map::kNameMixModule, 0, 2), mixName);
    EXPECT_EQ(stored(map::kPatchInInput, 0, 7), 9);
    // The console hears both files before it changes them back.
    const auto sentSinceHeard = [&](int module, int channel) {
        std::vector<int> out;
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        for (std::size_t i = heard; i < all.size(); ++i)
            if (all[i].module == module && all[i].channel == channel)
                out.push_back(all[i].value);
        return out;
    };
    EXPECT_TRUE(processUntil([&] {
        return sentSinceHeard(map::kNameMixModule, 2) == std::vector<int>{mixName} &&
               sentSinceHeard(map::kPatchInInput, 7) == std::vector<int>{9};
    }));
    console_host::runFor(100);
    consoleSets(map::kPatchInInput, 0, 7, 3);

    // Refused files change nothing and show no box.
    const struct {
        const char* reason;
        const char* file;
        QByteArray bytes;
    } refused[] = {
        {"wrong header", "MixName.csv", QByteArray("MIX,NOME\r\n") + mix.mid(10)},
        {"binary", "MixName.csv", QByteArray("\x00\x01\xff\xfe\x80", 5).repeated(40)},
        {"empty", "MixName.csv", QByteArray()},
        {"short patch file", "InPatch.csv", contents(dir.filePath(QStringLiteral("InPatch.csv"))).left(40)}};
    consoleSets(map::kNameMixModule, 0, 2, 0);
    heard = peer->changesFromEditor().size();
    for (const auto& r : refused) {
        QTemporaryDir corpus;
        writeFile(corpus.filePath(QLatin1String(r.file)), r.bytes);
        answers.folder = corpus.path();
        importKey->click();
        EXPECT_EQ(stored(map::kNameMixModule, 0, 2), 0) << r.reason;
        EXPECT_EQ(stored(map::kPatchInInput, 0, 7), 3) << r.reason;
    }
    console_host::runFor(100);
    EXPECT_TRUE(console_host::sentValues(*peer, heard, map::kNameMixModule, 0).empty());
    EXPECT_TRUE(console_host::sentValues(*peer, heard, map::kPatchInInput, 0).empty());
    EXPECT_TRUE(answers.questions.isEmpty());
}

// Imported names reach the console as the single bytes of characters a typed
// name may hold, whether the file is UTF-8 or one byte a character. A name
// with any other character is refused as a typed one is: its entry keeps its
// name, and the file's other names still go to the console.
TEST_F(PatchListHost, ImportedNamesHoldOnlyWhatANameMayBeTyped) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    auto* importKey = key(window, "importButton");
    ASSERT_NE(importKey, nullptr);
    Answers answers;
    const auto word = [](const char* name) { return TNameObserver_zel7a::packWord(QLatin1String(name), 0); };
    for (int bus = 0; bus < 6; ++bus)
        consoleSets(map::kNameMixModule, 0, bus, word("OLD "));

    const struct {
        const char* encoding;
        QByteArray bytes;
    } files[] = {
        {"UTF-8",
         QByteArray("MIX,NAME\r\n_01,B\xC3\xA4ss\r\n_02,Kick\r\n_03,Keys\xE2\x82\xAC\r\n_04,Gtr~\r\n")},
        {"one byte a character", QByteArray("MIX,NAME\r\n_05,B\xE4ss\r\n_06,Horn\r\n")},
    };
    const std::size_t heard = peer->changesFromEditor().size();
    for (const auto& f : files) {
        SCOPED_TRACE(f.encoding);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("MixName.csv")), f.bytes);
        answers.folder = folder.path();
        importKey->click();
    }
    // The euro sign comes after the name's four characters.
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameMixModule, 0, 1, word("Kick")}));
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameMixModule, 0, 2, word("Keys")}));
    EXPECT_TRUE(editorWrote(ParamWrite{map::kNameMixModule, 0, 5, word("Horn")}));
    EXPECT_TRUE(processUntil([&] { return name(window, 64 + 5)->text() == QStringLiteral("Horn"); }));
    console_host::runFor(100);
    for (int refused : {0, 3, 4}) {
        EXPECT_EQ(stored(map::kNameMixModule, 0, refused), word("OLD ")) << refused;
        for (const ParamWrite& w : peer->changesFromEditor())
            EXPECT_FALSE(w.module == map::kNameMixModule && w.channel == refused) << refused;
    }
    EXPECT_EQ(console_host::sentValues(*peer, heard, map::kNameMixModule, 0).size(), 3u);
    EXPECT_TRUE(answers.questions.isEmpty());
}

// A name file that is no regular file is passed by without waiting for it:
// a named pipe would hold the window until something writes into it. The
// other files of the folder still import.
TEST_F(PatchListHost, ImportPassesNamedPipesAndFoldersByWithoutWaiting) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    auto* importKey = key(window, "importButton");
    ASSERT_NE(importKey, nullptr);
    Answers answers;
    QTemporaryDir folder;
    answers.folder = folder.path();
    const QString pipe = folder.filePath(QStringLiteral("InName.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("StName.csv")));
    writeFile(folder.filePath(QStringLiteral("MixName.csv")), QByteArray("MIX,NAME\r\n_01,Bass\r\n"));
    // A name the import changes, and one the memory does not hold yet: its
    // arrival is seen before the import, so that it cannot come after the
    // imported name and undo it before that is sent.
    const int old = TNameObserver_zel7a::packWord(QStringLiteral("OLD "), 0);
    ASSERT_NE(stored(map::kNameMixModule, 0, 0), old);
    consoleSets(map::kNameMixModule, 0, 0, old);

    // Should the import wait on the pipe, a writer comes after a while (far
    // longer than the import takes) to let it go, and the test fails.
    std::atomic<bool> done{false};
    std::atomic<bool> hadToRelease{false};
    std::thread release([&] {
        const QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done)
            return;
        hadToRelease = true;
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    });
    importKey->click();
    done = true;
    release.join();
    EXPECT_FALSE(hadToRelease);
    EXPECT_TRUE(editorWrote(
        ParamWrite{map::kNameMixModule, 0, 0, TNameObserver_zel7a::packWord(QStringLiteral("Bass"), 0)}));
    EXPECT_TRUE(answers.questions.isEmpty());
}

// File > New starts the memory again: every input pop-up shows the new
// memory's source, with its name, whatever it showed before.
TEST_F(PatchListHost, AfterFileNewTheListShowsTheNewMemorysPatch) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    const int before = stored(map::kPatchInInput, 0, 7);
    ASSERT_TRUE(peer->sendParamChange(map::kPatchInInput, 0, 7, before == 9 ? 10 : 9));
    ASSERT_TRUE(processUntil([&] { return stored(map::kPatchInInput, 0, 7) != before; }));
    ASSERT_TRUE(processUntil(
        [&] { return popup(window, 7)->currentRawSelection() == stored(map::kPatchInInput, 0, 7); }));
    // The user patches CH 9 through the list.
    {
        Answers yes;
        yes.answer = QMessageBox::Yes;
        popup(window, 8)->setSelectionConfirm(12);
    }
    ASSERT_TRUE(processUntil(
        [&] { return stored(map::kPatchInInput, 0, 8) == popup(window, 8)->currentRawSelection(); }));
    // Pair mode on: the new memory has it off again.
    ASSERT_TRUE(peer->sendParamChange(map::kSetupPairMode, 0, 0, 1));
    EXPECT_TRUE(processUntil([&] { return label(window, 1) == QStringLiteral("CH25"); }));
    const QString oldText = popup(window, 7)->text();

    const auto stale = [&] {
        QStringList out;
        for (int r = 0; r < 64; ++r) {
            CPopup_zel7a* p = popup(window, r);
            const int value = stored(map::kPatchInInput, 0, r);
            const auto& mapping = p->indexMapping();
            const int shown = mapping ? int(mapping->indexOf(value)) : value;
            const QString expected =
                shown >= 0 && shown < p->labelList().size() ? p->labelList().at(shown) : QString();
            if (p->currentRawSelection() != value || p->text() != expected)
                out << QStringLiteral("row %1: memory %2 (%3), shows %4 (%5)")
                           .arg(r)
                           .arg(value)
                           .arg(expected, QString::number(p->currentRawSelection()), p->text());
        }
        return out;
    };
    ASSERT_TRUE(stale().isEmpty()) << stale().join(QLatin1Char('\n')).toStdString();

    QAction* fileNew = nullptr;
    if (QMenu* file = host->menus()->findMenu(QStringLiteral("&File")))
        for (QAction* a : file->actions())
            if (QString(a->text()).remove(QLatin1Char('&')) == QStringLiteral("New"))
                fileNew = a;
    ASSERT_NE(fileNew, nullptr);
    // The patch made through the list left the document changed: it goes.
    Answers answers;
    answers.answer = QMessageBox::Discard;
    fileNew->trigger();
    // As soon as File > New is done, before anything else runs.
    EXPECT_EQ(stored(map::kPatchInInput, 0, 7), before);
    EXPECT_TRUE(stale().isEmpty()) << stale().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(popup(window, 7)->text(), oldText);
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(processUntil([&] { return label(window, 1) == QStringLiteral("CH 2"); }));
    EXPECT_TRUE(stale().isEmpty()) << stale().join(QLatin1Char('\n')).toStdString();
    // The list goes on following the console.
    for (int r : {7, 8, 20, 50}) {
        consoleSets(map::kPatchInInput, 0, r, 14);
        EXPECT_TRUE(processUntil([&] { return stale().isEmpty(); }))
            << stale().join(QLatin1Char('\n')).toStdString();
    }
}

// File > New starts the memory again and tells no observer: the output rows
// show the new memory's ports all the same.
TEST_F(PatchListHost, AfterFileNewTheOutputRowsShowTheNewMemorysPorts) {
    QWidget* window = openList();
    ASSERT_NE(window, nullptr);
    // MIX5 (row 68) moves from OMNI OUT 5, where the console patches it to
    // begin with, to slot 2's fourth output.
    CPopup_zel7a* mix5 = popup(window, 68);
    ASSERT_TRUE(processUntil([&] { return mix5->currentSelection() == 5; })) << mix5->currentSelection();
    consoleSets(map::kPatchOutSlotOutSrc, param::kPatchOutSlotOutSrc::kSlotOut4, 1, 5);
    consoleSets(map::kPatchOutOMNIOutSrc, param::kPatchOutOMNIOutSrc::kPatchOut, 4, 0);
    ASSERT_TRUE(processUntil([&] { return mix5->currentSelection() == 24 + 16 + 4; }))
        << mix5->currentSelection();

    QAction* fileNew = fileEntry(QStringLiteral("&New"));
    ASSERT_NE(fileNew, nullptr);
    Answers answers;
    answers.answer = QMessageBox::Discard;
    fileNew->trigger();
    ASSERT_EQ(stored(map::kPatchOutOMNIOutSrc, 0, 4), 5);
    EXPECT_TRUE(processUntil([&] { return mix5->currentSelection() == 5; })) << mix5->currentSelection();
    EXPECT_EQ(mix5->text(), mix5->labelList().value(5));
}

TEST_F(PatchListHost, TwoListsCloseCleanly) {
    QWidget* first = openList();
    QWidget* second = openList();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
}

} // namespace
