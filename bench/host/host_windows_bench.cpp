// Opening the windows that the host resolves for their menu entry, as the host
// opens them: through the host's own window manager and services over every
// add-on of the build loaded from its folder, with the host's own editors
// beside them. The entry's class and number go through what the menu does:
// a tagged entry is asked of its add-on again (the rack's dedicated editor,
// the library manager's page), the window is made, bound and given its unit,
// and the windows it gathers under its tabs come through the host's
// services. Then it is framed, shown in the workspace and painted as every
// window benchmark does (bench/WindowBench.h), beside its plain reference in
// the same run, each library list in it a plain tree of the same texts.
// Goals: reopened under 50 ms and within 2x its reference; the first
// opening's finished frame under 100 ms.
#include "bench/AddOnBench.h"
#include "bench/WindowBench.h"
#include "bench/addons/PlainLists.h"
#include "host/AddOnLoader.h"
#include "host/GroupAssignEditor.h"
#include "host/HostEditors.h"
#include "host/WindowManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUuid>
#include <string_view>

namespace {

// The host's stack as it stands once the editor has started: its services,
// window manager and menus (window_bench::HostWindows), every add-on loaded
// with them, and the host's own editors.
struct HostStack : window_bench::AppServer, window_bench::HostWindows {
    HostStack() {
        IMemAPI* api = &window_bench::memAPI();
        loader().loadFolder(QStringLiteral(ZEL7A_ADDON_DIR), api, services());
        // The group assign editors the DCA/Mute Group window shows under its tabs, as the host adds them.
        const struct {
            const char* name;
            QUuid classGuid;
            const char* title;
            CGroupAssignEditor::Kind kind;
        } editors[] = {
            {"host DCA group assign editor", NSHostEditors::kDcaAssignClass, "DCA Group Assign",
             CGroupAssignEditor::Kind::Dca},
            {"host mute group assign editor", NSHostEditors::kMuteAssignClass, "Mute Group Assign",
             CGroupAssignEditor::Kind::Mute},
        };
        for (const auto& e : editors) {
            const CGroupAssignEditor::Kind kind = e.kind;
            HostEditorKind editor{
                NSHostEditors::kAssignEditor,
                QLatin1String(e.title),
                0,
                QString(),
                2900,
                2900,
                [kind](CHostEditorAddOn* owner) -> QWidget* { return new CGroupAssignEditor(owner, kind); }};
            loader().addBuiltIn(QLatin1String(e.name), new CHostEditorAddOn(e.classGuid, {editor}), api,
                                services());
        }
    }
};

HostStack& host() {
    return guiBenchFixture<HostStack>();
}

void prepare() {
    host();
}

// What a window has posted for itself by the time it is whole: a page
// filled, a channel applied, a rack built.
bool holds(const QWidget& window, const char* className) {
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->inherits(className))
            return true;
    return false;
}
bool libraryListShown(const QWidget& window) {
    return holds(window, "CLibTemplate");
}
bool assignEditorShown(const QWidget& window) {
    return holds(window, "CGroupAssignEditor");
}
bool channelApplied(const QWidget& window) {
    return window.property("pendingChannelChanges").toInt() == 0;
}
bool rackBuilt(const QWidget& window) {
    // A dedicated editor has no rebuild of its own to wait for.
    const QVariant built = window.property("rebuildCount");
    return !built.isValid() || built.toInt() >= 1;
}

// The class of window index of the add-on library file, as the loader read it.
QUuid classOf(const char* file, int index) {
    for (const auto& addOn : host().loader().addOns()) {
        if (addOn->fileName != QLatin1String(file))
            continue;
        for (const WindowEntry& entry : addOn->windows)
            if (entry.index == index)
                return NSHostIds::toUuid(entry.classGuid);
        if (!addOn->classGuids.isEmpty())
            return addOn->classGuids.first();
    }
    qFatal("no add-on %s with a window %d", file, index);
}

// What the menu entry of window index of the add-on file opens, as the host
// opens it, then until settled(window) holds.
std::unique_ptr<QWidget> openEntry(const char* file, int index, bool (*settled)(const QWidget&)) {
    const QUuid classGuid = classOf(file, index);
    long code = kAddOnOK;
    std::unique_ptr<QWidget> window(host().windows()->openEditor(classGuid, index, false, &code));
    if (!window)
        qFatal("the host opened no window %d of %s (%lx)", index, file, code);
    const QDeadlineTimer patience(10000);
    while (settled && !settled(*window)) {
        if (patience.hasExpired())
            qFatal("window %d of %s (%s) never settled", index, file, window->metaObject()->className());
        QCoreApplication::processEvents();
    }
    return window;
}

// chosen: the effect of rack 1 in the entry that opens a dedicated editor,
// VRB-Q HALL (the effect type's row).
constexpr int kHallRow = 58;

// The host's stack, and rack 1 holding an effect that has its own editor.
void prepareDedicatedEditor() {
    prepare();
    static bool set = false;
    if (set)
        return;
    set = true;
    window_bench::rackOneHolds(kHallRow);
}

struct Entry {
    const char* name;
    const char* file;
    int index;
    bool (*settled)(const QWidget&);
    void (*prepare)() = ::prepare;
};

constexpr Entry kEntries[] = {
    {"AdditionalView", "libzel7a_selectedChannel_addon.so", 2, channelApplied},
    {"InputCH25to48", "libzel7a_editor_mainLayer_addon.so", 2, nullptr},
    {"TimeCodeEventList", "libzel7a_libtemplate_addon.so", 13, nullptr},
    {"DcaGroupAssign", "libzel7a_dcaMute_addon.so", 1, assignEditorShown},
    {"MuteGroupAssign", "libzel7a_dcaMute_addon.so", 2, assignEditorShown},
    // The library manager's pages but the first (bench_addons_library_manager).
    {"LibraryOutputCH", "libzel7a_library_addon.so", 2, libraryListShown},
    {"LibraryGate", "libzel7a_library_addon.so", 3, libraryListShown},
    {"LibraryComp", "libzel7a_library_addon.so", 4, libraryListShown},
    {"LibraryInputEQ", "libzel7a_library_addon.so", 5, libraryListShown},
    {"LibraryOutputEQ", "libzel7a_library_addon.so", 6, libraryListShown},
    {"LibraryInputPatch", "libzel7a_library_addon.so", 7, libraryListShown},
    {"LibraryOutputPatch", "libzel7a_library_addon.so", 8, libraryListShown},
    {"LibraryEffect", "libzel7a_library_addon.so", 9, libraryListShown},
    {"LibraryGEQ", "libzel7a_library_addon.so", 10, libraryListShown},
    {"LibraryHA", "libzel7a_library_addon.so", 11, libraryListShown},
    // Effect Editor > 1 to 8: a rack's dedicated editor where its effect has
    // one, else the rack locked to its unit.
    {"EffectEditor1", "libzel7a_effect_addon.so", 1, rackBuilt},
    {"EffectEditor2", "libzel7a_effect_addon.so", 2, rackBuilt},
    {"EffectEditor3", "libzel7a_effect_addon.so", 3, rackBuilt},
    {"EffectEditor4", "libzel7a_effect_addon.so", 4, rackBuilt},
    {"EffectEditor5", "libzel7a_effect_addon.so", 5, rackBuilt},
    {"EffectEditor6", "libzel7a_effect_addon.so", 6, rackBuilt},
    {"EffectEditor7", "libzel7a_effect_addon.so", 7, rackBuilt},
    {"EffectEditor8", "libzel7a_effect_addon.so", 8, rackBuilt},
    // Last: it changes rack 1 for the rest of the process.
    {"EffectEditor1Hall", "libzel7a_effect_addon.so", 1, rackBuilt, prepareDedicatedEditor},
};

// Both input windows opened together, as a user opens one after the other from the menu.
std::vector<std::unique_ptr<QWidget>> openBothInputWindows() {
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int index : {1, 2})
        windows.push_back(openEntry("libzel7a_editor_mainLayer_addon.so", index, nullptr));
    return windows;
}

window_bench::Opener openerOf(const Entry& entry) {
    return window_bench::single([entry] {
        entry.prepare();
        return openEntry(entry.file, entry.index, entry.settled);
    });
}

// The Additional View reopened after the windows a user opened and closed before it (before()),
// once the editor was left alone long enough for its give-back (its given_back counters), beside
// BM_PlainAdditionalView's reference, made again in this process. What came before is done once
// per process and shapes the heap every later benchmark meets: each order is measured alone
// (--benchmark_filter on its pair), and a second order in the same process is skipped.
void registerAdditionalViewAfter(const std::string& order, void (*before)()) {
    static_assert(std::string_view(kEntries[0].name) == "AdditionalView");
    const std::string name = "AdditionalView" + order;
    const window_bench::Opener open = openerOf(kEntries[0]);
    // True where this order came first in the process.
    const auto cameBefore = [order, before](benchmark::State& state) {
        static const std::string first = [&] {
            prepare();
            before();
            return order;
        }();
        if (first == order)
            return true;
        state.SkipWithError(("the heap holds what " + first + " left: run this order alone").c_str());
        return false;
    };
    benchmark::RegisterBenchmark(("BM_Open" + name).c_str(), [name, open,
                                                              cameBefore](benchmark::State& state) {
        if (cameBefore(state))
            window_bench::runWindows(state, name, open);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Plain" + name).c_str(), [open, cameBefore](benchmark::State& state) {
        if (cameBefore(state))
            window_bench::runReference(state, kEntries[0].name, open, window_bench::plainTreeFor);
    })->Unit(benchmark::kMillisecond);
}

// Both input windows opened, closed and left: the Additional View's blocks land among the free
// stretches they left inside the heap, which the give-back handed back.
void bothInputWindows() {
    window_bench::openedAndClosed(openBothInputWindows);
}

// The Additional View opened and closed first, then both input windows: its pictures, let go at the
// give-back, are read again into the stretch inside the heap they were first read into, which the
// input windows built around.
void additionalViewThenBothInputWindows() {
    window_bench::openedAndClosed(openerOf(kEntries[0]));
    bothInputWindows();
}

const bool registration = [] {
    window_bench::registerWindow("BothInputWindows", openBothInputWindows, window_bench::plainTreeFor,
                                 ::prepare);
    for (const Entry& entry : kEntries)
        window_bench::registerWindow(entry.name, openerOf(entry), window_bench::plainTreeFor, entry.prepare);
    registerAdditionalViewAfter("AfterBothInputWindows", bothInputWindows);
    registerAdditionalViewAfter("BeforeAndAfterBothInputWindows", additionalViewThenBothInputWindows);
    return true;
}();

} // namespace
