// Opening Scene Memory as the host does: the library-template add-on's scene window made
// (CreateWindow: the form with its four lists, two console lists of 501 scenes and two file
// lists), bound (SetMemAPI) to the console link's memory API (offline, on the real map) in which
// every tenth scene holds data with a title, and painted once. Its reference in the same run is
// the window's plain reference (bench/WindowBench.h): the form's buttons and labels as they draw,
// and each list a plain QTreeWidget holding the same texts.
// Goal: within 2x its reference; under 100 ms the first time in a process and 50 ms again.
#include "bench/AddOnBench.h"
#include "bench/addons/PlainLists.h"
#include "console/libraries/COrlanLibInfo.h"

namespace {

constexpr int kSceneWindow = 1;
constexpr int kSceneLibrary = 0;
constexpr int kScenes = 500;

// Every tenth scene stored with a title, as a user stores them, before any window opens.
void storeScenes() {
    static bool stored = false;
    if (stored)
        return;
    stored = true;
    IMemAPI& api = window_bench::memAPI();
    for (int entry = 1; entry <= kScenes; entry += 10) {
        COrlanLibInfoBase* info = nullptr;
        IMemAPI::TLibraryGeometry geometry;
        if (api.MAPI_libraryInfo(kSceneLibrary, entry, &info, &geometry, 0, 0) != 0 || !info)
            qFatal("no scene %d", entry);
        info->setProperty("lib_store", 1);
        info->setProperty("lib_title", QStringLiteral("Scene %1").arg(entry));
    }
}

void prepare() {
    window_bench::prepareLinked();
    storeScenes();
}

std::unique_ptr<QWidget> openSceneMemory() {
    prepare();
    return window_bench::openLinked(kSceneWindow);
}

const window_bench::Registration sceneMemory("SceneMemory", window_bench::single(openSceneMemory),
                                             window_bench::plainTreeFor, prepare);

} // namespace
