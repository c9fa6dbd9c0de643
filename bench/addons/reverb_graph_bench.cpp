// Redrawing the reverb graph of the VRB-Q Hall editor after a knob change: a
// new reverb time written to the memory (as a change from the console lands),
// the knob and the graph following it, and the graph painted once. The
// reference in the same run paints what the graph must paint at the least:
// its background pixmap, three envelope polygons of 282 points filled and
// outlined with the hatching of every third column, and two curves of 90
// points. Goal: BM_RedrawReverbGraphAfterKnobChange within 3x
// BM_PlainFillAndPolygons.
#include "bench/AddOnBench.h"
#include "bench/WindowBench.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "widgets/graphs/CReverbGraph_zel7a.h"

#include <QPainter>
#include <array>
#include <cmath>

extern "C" IUnknown* zel7a_factory();

namespace {

constexpr int kReverbTime = 1;

struct Hall {
    window_bench::AddOn addOn{zel7a_factory};
    std::unique_ptr<QWidget> window = addOn.open(1);
    CReverbGraph_zel7a* graph = window->findChild<CReverbGraph_zel7a*>();
    ReverbKnob* knob = graph ? graph->knobOfType(kReverbTime) : nullptr;
};

void BM_RedrawReverbGraphAfterKnobChange(benchmark::State& state) {
    Hall& h = guiBenchFixture<Hall>();
    if (!h.knob) {
        state.SkipWithError("the Hall editor has no reverb-time knob");
        return;
    }
    IMemAPI& api = window_bench::memAPI();
    const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
    QPixmap target(h.graph->size());
    int value = 20;
    for (auto _ : state) {
        value = value == 20 ? 40 : 20;
        api.MAPI_setValue(h.knob->element, h.knob->parameter, h.knob->channel, value, mask, 0);
        h.graph->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
    if (int(h.graph->GetParameter(kReverbTime)) != value)
        state.SkipWithError("the graph did not follow the knob");
}
BENCHMARK(BM_RedrawReverbGraphAfterKnobChange)->Unit(benchmark::kMicrosecond);

// A decaying envelope over a baseline, 282 points as the graph keeps them.
QPolygon envelope(QPoint start, QPoint end, int height) {
    QPolygon points(282);
    points[0] = start;
    for (int j = 0; j < 280; ++j)
        points[j + 1] = QPoint(start.x() + j, start.y() - int(height * std::exp(-j / 60.0)));
    points[281] = end;
    return points;
}

class PlainGraph : public QWidget {
public:
    explicit PlainGraph(const CReverbGraph_zel7a& graph)
        : m_background(NS_Utilities::backgroundPixmap(&graph)) {
        resize(graph.size());
        for (int band = 0; band < 3; ++band)
            m_envelopes[std::size_t(band)] = envelope(graph.baselineStart(band), graph.baselineEnd(band), 70);
        for (int i = 0; i < 90; ++i) {
            m_time << QPoint(39 + i + 100, 293 - i);
            m_filter << QPoint(39 + i, 250 - i);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
        static const std::array<QColor, 3> outline{QColor(0, 0, 255), QColor(0, 139, 255),
                                                   QColor(0, 204, 255)};
        static const std::array<QColor, 3> hatching{QColor(6, 10, 176), QColor(6, 99, 176),
                                                    QColor(6, 141, 176)};
        for (int band = 2; band >= 0; --band) {
            painter.setPen(QPen(outline[std::size_t(band)], 0));
            painter.setBrush(QColor(7, 29, 43));
            painter.drawPolygon(m_envelopes[std::size_t(band)]);
        }
        painter.setBrush(Qt::NoBrush);
        for (int band = 2; band >= 0; --band) {
            const QPolygon& points = m_envelopes[std::size_t(band)];
            painter.setPen(QPen(outline[std::size_t(band)], 0));
            painter.drawPolygon(points);
            painter.setPen(QPen(hatching[std::size_t(band)], 0));
            const int base = points[0].y();
            for (int j = 1; j <= 280; ++j)
                if (points[j].x() % 3 == band)
                    painter.drawLine(points[j].x(), base, points[j].x(), points[j].y());
        }
        painter.setPen(QPen(QColor(255, 0, 255), 0));
        painter.drawPolyline(m_time);
        painter.drawPolyline(m_filter);
    }

private:
    QPixmap m_background;
    std::array<QPolygon, 3> m_envelopes;
    QPolygon m_time, m_filter;
};

void BM_PlainFillAndPolygons(benchmark::State& state) {
    Hall& h = guiBenchFixture<Hall>();
    if (!h.graph) {
        state.SkipWithError("the Hall editor has no reverb graph");
        return;
    }
    PlainGraph plain(*h.graph);
    QPixmap target(plain.size());
    for (auto _ : state) {
        plain.update();
        plain.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_PlainFillAndPolygons)->Unit(benchmark::kMicrosecond);

} // namespace
