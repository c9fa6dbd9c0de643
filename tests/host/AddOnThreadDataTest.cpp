// The libraries the add-ons bring are loaded after the program started: thread-local data of
// theirs would live in a block the C library allocates on the heap when a thread first touches it,
// which the leak checker of the sanitized builds reads wrongly on some heap layouts and crashes on
// at exit. Every built add-on, loaded as the host loads its folder, brings no such data; and a run
// that loads them and makes their windows ends clean whatever the heap's layout.
#include "HostTestSupport.h"

#include "host/AddOnLoader.h"

#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

#include <link.h>

#include <memory>
#include <vector>

namespace {

// Set in the runs the layout test starts: how many chunks the run takes before it loads the add-ons.
constexpr char kStepVariable[] = "ZEL7A_HEAP_STEP";

// One object of the process: its file, where it is mapped, whether it has thread-local data, and
// the names of the libraries it needs.
struct Loaded {
    QString file;
    quintptr base = 0;
    bool threadData = false;
    QStringList needs;

    bool operator==(const Loaded& other) const { return file == other.file && base == other.base; }
};

// The libraries an object needs, from its dynamic section as it is mapped (the loader may have
// moved the string table's address by the object's base already).
QStringList neededBy(const dl_phdr_info& info) {
    QStringList out;
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        if (info.dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        const auto* first = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
        quintptr strings = 0;
        for (const ElfW(Dyn)* d = first; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_STRTAB)
                strings = d->d_un.d_ptr < info.dlpi_addr ? info.dlpi_addr + d->d_un.d_ptr : d->d_un.d_ptr;
        for (const ElfW(Dyn)* d = first; strings && d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_NEEDED)
                out << QString::fromLocal8Bit(reinterpret_cast<const char*>(strings + d->d_un.d_val));
    }
    return out;
}

QList<Loaded> loadedObjects() {
    QList<Loaded> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            Loaded object{QString::fromLocal8Bit(info->dlpi_name), info->dlpi_addr, info->dlpi_tls_modid != 0,
                          neededBy(*info)};
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
                object.threadData |= info->dlpi_phdr[i].p_type == PT_TLS && info->dlpi_phdr[i].p_memsz > 0;
            static_cast<QList<Loaded>*>(list)->append(object);
            return 0;
        },
        &out);
    return out;
}

// The objects loaded with the program, before any of its code ran: their thread-local data is in
// the block every thread is started with.
const QList<Loaded>& atStart() {
    static const QList<Loaded> objects = loadedObjects();
    return objects;
}
[[maybe_unused]] const bool kTakenAtStart = !atStart().isEmpty();

// The objects loaded since the start that the add-ons brought: the add-ons, the libraries they
// need, and those these need in turn.
QList<Loaded> broughtBy(const CAddOnLoader& loader) {
    QStringList names;
    for (const std::unique_ptr<LoadedAddOn>& addOn : loader.addOns())
        names << addOn->fileName;
    QList<Loaded> later;
    for (const Loaded& object : loadedObjects())
        if (!atStart().contains(object))
            later << object;
    QList<Loaded> out;
    for (qsizetype i = 0; i < names.size(); ++i)
        for (const Loaded& object : std::as_const(later))
            if (QFileInfo(object.file).fileName() == names[i] && !out.contains(object)) {
                out << object;
                for (const QString& needed : object.needs)
                    if (!names.contains(needed))
                        names << needed;
            }
    return out;
}

// The host of every built add-on, loaded from their folder as the host loads its own.
class BuiltAddOns {
public:
    BuiltAddOns() {
        HostOptions options;
        options.addOnFolder = QStringLiteral(ZEL7A_ADDON_DIR);
        options.settingsFile = m_settings.filePath(QStringLiteral("settings.ini"));
        options.restoreWorkspace = false;
        options.loadConsole = false;
        m_host = std::make_unique<CEditorHost>(options);
        m_host->start();
    }
    ~BuiltAddOns() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CAddOnLoader& loader() const { return *m_host->loader(); }

private:
    QTemporaryDir m_settings;
    std::unique_ptr<CEditorHost> m_host;
};

TEST(AddOnThreadData, NoLibraryTheAddOnsBringHasThreadDataOfItsOwn) {
    ASSERT_FALSE(atStart().isEmpty());
    BuiltAddOns built;
    ASSERT_GE(built.loader().addOns().size(), 20u)
        << built.loader().messages().join(QLatin1Char('\n')).toStdString();

    const QList<Loaded> brought = broughtBy(built.loader());
    QStringList withThreadData;
    for (const Loaded& object : brought)
        if (object.threadData)
            withThreadData << object.file;
    // Besides the add-ons, the libraries they bring are among them.
    QStringList addOnFiles;
    for (const std::unique_ptr<LoadedAddOn>& addOn : built.loader().addOns())
        addOnFiles << addOn->fileName;
    EXPECT_TRUE(std::any_of(brought.begin(), brought.end(), [&](const Loaded& o) {
        return !addOnFiles.contains(QFileInfo(o.file).fileName());
    })) << "no library that the add-ons need was found";
    EXPECT_TRUE(withThreadData.isEmpty()) << withThreadData.join(QLatin1Char('\n')).toStdString();
}

// What a run of the layout test does: takes its chunks, loads the add-ons and makes a window of each,
// polished, as the host does before it shows one. The leak check at the run's exit is what is tried.
TEST(AddOnThreadData, AddOnsLoadedOnAShiftedHeapMakeTheirWindows) {
    // chosen: the size of a chunk the allocator serves in its class of 64 bytes, where a
    // thread-local block of up to 48 bytes goes.
    constexpr size_t kChunk = 48;
    static std::vector<std::unique_ptr<char[]>> taken;
    for (int i = qEnvironmentVariableIntValue(kStepVariable); i > 0; --i)
        taken.push_back(std::make_unique<char[]>(kChunk));

    BuiltAddOns built;
    ASSERT_FALSE(built.loader().addOns().empty());
    int made = 0;
    for (const std::unique_ptr<LoadedAddOn>& addOn : built.loader().addOns()) {
        SCOPED_TRACE(addOn->fileName.toStdString());
        int status = kAddOnOK;
        if (addOn->plugIn->GetWindowCount(&status) < 1)
            continue;
        QPointer<QWidget> window = addOn->plugIn->CreateWindow(1, &status);
        if (!window)
            continue;
        window->ensurePolished();
        delete window.data();
        ++made;
    }
    EXPECT_GT(made, 10);
}

// The allocator serves a block of up to 48 bytes from chunks of 64 bytes, in the order it hands
// them out: each chunk taken before the add-ons load moves what they allocate after by one chunk,
// and 64 steps take such a block through every offset in a page. Each step is a run of its own,
// ending with its leak check; a few run at a time.
TEST(AddOnThreadData, RunsThatLoadTheAddOnsEndCleanOnEveryHeapLayout) {
    if (qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "a run of the layout test";
    constexpr int kSteps = 4096 / 64;
    // chosen: runs at a time; each is mostly the loading of the add-ons.
    constexpr int kAtATime = 4;
    for (int first = 0; first < kSteps; first += kAtATime) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int step = first; step < std::min(first + kAtATime, kSteps); ++step) {
            auto& run = runs.emplace_back(std::make_unique<QProcess>());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(kStepVariable), QString::number(step));
            run->setProcessEnvironment(environment);
            run->setProcessChannelMode(QProcess::MergedChannels);
            run->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral(
                           "--gtest_filter=AddOnThreadData.AddOnsLoadedOnAShiftedHeapMakeTheirWindows")});
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            QProcess& run = *runs[i];
            const int step = first + int(i);
            ASSERT_TRUE(run.waitForFinished(-1))
                << "step " << step << ": " << run.errorString().toStdString();
            const QByteArray output = run.readAll();
            EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
                << "step " << step << ", exit code " << run.exitCode() << ":\n"
                << output.right(3000).toStdString();
        }
    }
}

} // namespace
