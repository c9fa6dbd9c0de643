// Cost of the strip controls bound to live parameters of the console link's
// memory API. Goals, each against its plain-fill reference in the same run
// (a plain widget of the same area filling its background):
//   - BM_StripFullRepaint within 3x of BM_PlainFillWindow (48 faders and
//     48 x 8 dials, the whole window painted);
//   - BM_FaderValueChange within 3x of BM_PlainFillChanged (one value
//     written; the fader and its label rendered and painted again);
//   - BM_DialImageCacheHit within 1x of BM_FillDialCell.
#include "bench/GuiBenchFixture.h"
#include "console/link/OrlanIMemAPI.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/TCacheServer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmapCache>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kStrips = 48;
constexpr int kDialsPerStrip = 8;
const QSize kDialCell(36, 36);
const QSize kThumb(24, 36);
const QSize kFader(24, 200);
const QSize kLabel(60, 18);

QPixmap strip(QSize cell, int rows) {
    QPixmap image(cell.width(), cell.height() * rows);
    QPainter painter(&image);
    for (int r = 0; r < rows; ++r)
        painter.fillRect(QRect(QPoint(0, r * cell.height()), cell), QColor(40 + r, 60, 80));
    return image;
}

class Window : public QWidget, public TCacheServer {
public:
    Window() { setWindowTitle(QStringLiteral("Bench")); }
};

struct Bench {
    struct Release {
        void operator()(OrlanIMemAPI* api) const { api->Release(); }
    };
    std::unique_ptr<OrlanIMemAPI, Release> api{
        new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, TimingPolicy())};
    Window window;
    QList<CFader_zel7a*> faders;
    QList<CLabelDisplay_zel7a*> labels;
    QList<CDial_zel7a*> dials;

    Bench() {
        const QPixmap knob = strip(kDialCell, 31);
        const QPixmap thumb = strip(kThumb, 2);
        const QPixmap slot = strip(kFader, 1);
        for (int s = 0; s < kStrips; ++s) {
            auto* column = new QWidget(&window);
            column->setGeometry(s * 64, 0, 64, kDialsPerStrip * 40 + 240);
            for (int d = 0; d < kDialsPerStrip; ++d) {
                auto* dial = new CDial_zel7a(column, "dial");
                dial->setnSubImages(31);
                dial->setCombinedImage(knob);
                dial->move(14, d * 40);
                dial->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ%1F").arg(d % 4 + 1));
                dials.append(dial);
            }
            auto* fader = new CFader_zel7a(column, "fader");
            fader->setnSubImages(2);
            fader->setThumbImage(thumb);
            fader->setPixmap(slot);
            fader->setGeometry(20, kDialsPerStrip * 40, kFader.width(), kFader.height());
            fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
            auto* label = new CLabelDisplay_zel7a(column, "faderText");
            label->setGeometry(2, kDialsPerStrip * 40 + 210, kLabel.width(), kLabel.height());
            QObject::connect(fader, &CFader_zel7a::textualValueChange, label, &CLabelDisplay_zel7a::setText);
            faders.append(fader);
            labels.append(label);
            api->MAPI_bindChildProxies(column, s);
        }
        window.resize(kStrips * 64, kDialsPerStrip * 40 + 240);
        window.show();
        QCoreApplication::processEvents();
    }
};

Bench& bench() {
    return guiBenchFixture<Bench>();
}

// A plain widget filling its background, rendered the way the controls are.
struct PlainWidget : QWidget {
    explicit PlainWidget(QSize size, QWidget* parent = nullptr) : QWidget(parent) {
        setAutoFillBackground(true);
        resize(size);
    }
};

// The window's tree with a plain widget in place of every control, each at
// the control's geometry, filling its background.
void BM_PlainFillWindow(benchmark::State& state) {
    Bench& b = bench();
    QWidget plain;
    plain.resize(b.window.size());
    for (QObject* object : b.window.children()) {
        auto* column = qobject_cast<QWidget*>(object);
        if (!column)
            continue;
        auto* plainColumn = new QWidget(&plain);
        plainColumn->setGeometry(column->geometry());
        for (QObject* child : column->children())
            if (auto* control = qobject_cast<QWidget*>(child))
                (new PlainWidget(control->size(), plainColumn))->move(control->pos());
    }
    QPixmap target(plain.size());
    for (auto _ : state)
        plain.render(&target);
}
BENCHMARK(BM_PlainFillWindow);

void BM_StripFullRepaint(benchmark::State& state) {
    Bench& b = bench();
    QPixmap target(b.window.size());
    for (auto _ : state)
        b.window.render(&target);
}
BENCHMARK(BM_StripFullRepaint);

// Two plain widgets of the fader's and label's sizes in the same window.
void BM_PlainFillChanged(benchmark::State& state) {
    Bench& b = bench();
    QWidget* column = b.faders[7]->parentWidget();
    PlainWidget fader(kFader, column), label(kLabel, column);
    fader.show();
    label.show();
    QPixmap faderTarget(kFader);
    QPixmap labelTarget(kLabel);
    for (auto _ : state) {
        fader.render(&faderTarget);
        label.render(&labelTarget);
    }
}
BENCHMARK(BM_PlainFillChanged);

void BM_FaderValueChange(benchmark::State& state) {
    Bench& b = bench();
    CFader_zel7a* fader = b.faders[7];
    CLabelDisplay_zel7a* label = b.labels[7];
    QPixmap faderTarget(fader->size());
    QPixmap labelTarget(label->size());
    int value = 0;
    for (auto _ : state) {
        value = (value + 37) % 1024;
        fader->setValue(value);
        fader->render(&faderTarget);
        label->render(&labelTarget);
    }
}
BENCHMARK(BM_FaderValueChange);

void BM_FillDialCell(benchmark::State& state) {
    QPixmap cell(kDialCell);
    for (auto _ : state)
        QPainter(&cell).fillRect(cell.rect(), Qt::darkGray);
}
BENCHMARK(BM_FillDialCell);

void BM_DialImageCacheHit(benchmark::State& state) {
    Bench& b = bench();
    CDial_zel7a* dial = b.dials[3];
    dial->updateErasePixmap(nullptr);
    const QString key = QStringLiteral("Benchzel7a-CDial-%1").arg(dial->currentIndex());
    QPixmap found;
    for (auto _ : state) {
        const bool hit = QPixmapCache::find(key, &found);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_DialImageCacheHit);

} // namespace
