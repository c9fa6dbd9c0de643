// Opening the MIX window: 24 mix bus strips made, bound to the console
// link's memory API over the real map, and painted once. The reference in
// the same run is a plain window with as many child widgets (each a filled
// frame of the same size and place), made and painted the same way.
// Goal: the MIX window opens and paints (BM_OpenMixWindow/2) in under
// 100 ms; the ratio to the reference says what the strips' controls and
// binding cost. /0 and /1 show the share of making and of binding.
#include "addons/mixer/MixerAddOn.h"
#include "console/link/OrlanIMemAPI.h"

#include <QFrame>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <memory>

using NSMixerAddOn::MixerIEditorExtensions;

namespace {

struct ReleaseMemAPI {
    void operator()(OrlanIMemAPI* api) const { api->Release(); }
};

OrlanIMemAPI& memAPI() {
    static std::unique_ptr<OrlanIMemAPI, ReleaseMemAPI> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    return *api;
}

// The first paint of a window, as the screen would get it.
void paintOnce(QWidget& window) {
    QPixmap target(window.size());
    window.render(&target);
    benchmark::DoNotOptimize(target);
}

// Every widget of one MIX window: its place relative to the window and size.
QList<QRect> mixWidgetGeometry() {
    MixerIEditorExtensions window(nullptr, nullptr, nullptr, 0, MixerIEditorExtensions::kStrips,
                                  QStringLiteral("MIX"), 1);
    QList<QRect> out;
    for (QWidget* child : window.findChildren<QWidget*>())
        out.append(QRect(child->mapTo(&window, QPoint(0, 0)), child->size()));
    return out;
}

// Argument: how far the window gets (0 made, 1 made and bound, 2 made,
// bound and painted: the window opening as the user sees it).
void BM_OpenMixWindow(benchmark::State& state) {
    OrlanIMemAPI& api = memAPI();
    int widgets = 0;
    for (auto _ : state) {
        MixerIEditorExtensions window(nullptr, nullptr, nullptr, 0, MixerIEditorExtensions::kStrips,
                                      QStringLiteral("MIX"), 1);
        if (state.range(0) >= 1)
            window.SetMemAPI(&api);
        if (state.range(0) >= 2)
            paintOnce(window);
        widgets = int(window.findChildren<QWidget*>().size());
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_OpenMixWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OpenPlainWindowOfAsManyWidgets(benchmark::State& state) {
    const QList<QRect> geometry = mixWidgetGeometry();
    for (auto _ : state) {
        QWidget window;
        window.resize(938, 538);
        for (const QRect& place : geometry) {
            auto* frame = new QFrame(&window);
            frame->setGeometry(place);
            frame->setAutoFillBackground(true);
        }
        paintOnce(window);
    }
    state.counters["widgets"] = geometry.size();
}
BENCHMARK(BM_OpenPlainWindowOfAsManyWidgets)->Unit(benchmark::kMillisecond);

} // namespace
