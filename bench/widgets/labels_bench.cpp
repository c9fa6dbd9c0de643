// Value labels following moving values: the 682 labels of a strip window's
// size and font (a fader's value under each of 48 strips and more) each given
// its next value and painted again, one frame of a 30 Hz display per
// iteration. In BM_ValueLabelsFit every value reads whole at the label's own
// size; in BM_ValueLabelsShrink each must be drawn smaller to read whole.
// Beside them BM_PlainLabelsFit, the same frames with stock QLabels of the
// same size and font, which never fit their texts.
// Each label steps through 64 values, a frame apart, from its own place among
// them, as a fader moving up and down shows them again and again.
#include "bench/GuiBenchFixture.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr int kLabels = 682;
constexpr int kPerRow = 48;
constexpr int kValues = 64;
// The value label under a strip's fader.
const QSize kLabel(38, 14);

QFont stripFont() {
    QFont font(QStringLiteral("Kestrine Dot Font 1"));
    font.setPointSize(8);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return font;
}

// kValues fader values: those that read whole at the font's size, or those
// that must be drawn smaller (checked, so that a change of fonts cannot turn
// one benchmark into the other).
QStringList values(bool fit) {
    QStringList texts;
    for (int i = 0; i < kValues; ++i) {
        const double dB = fit ? -0.05 - i * 0.15 : -10.05 - i * 1.5;
        texts << QString::asprintf("%.2fdB", dB);
    }
    const QFont font = stripFont();
    const int size = QFontInfo(font).pixelSize();
    for (const QString& text : texts) {
        const int fitted =
            QFontInfo(NSControls::fittedFont(font, text, QRectF(QPointF(), kLabel), Qt::AlignCenter))
                .pixelSize();
        if ((fitted == size) != fit)
            qFatal("\"%s\" %s", qPrintable(text), fit ? "does not read whole" : "reads whole unshrunk");
    }
    return texts;
}

template <class Label> struct Labels {
    static Label* make(QWidget* parent) {
        if constexpr (std::is_same_v<Label, QLabel>)
            return new QLabel(parent);
        else
            return new Label(parent, "labelSliderValue");
    }

    QWidget window;
    std::vector<Label*> labels;
    QStringList texts;
    int frame = 0;

    explicit Labels(bool fit) : texts(values(fit)) {
        for (int i = 0; i < kLabels; ++i) {
            Label* label = make(&window);
            label->setGeometry(i % kPerRow * kLabel.width(), i / kPerRow * kLabel.height(), kLabel.width(),
                               kLabel.height());
            label->setAlignment(Qt::AlignCenter);
            label->setFont(stripFont());
            label->setText(texts[i % kValues]);
            labels.push_back(label);
        }
        window.resize(kPerRow * kLabel.width(), (kLabels + kPerRow - 1) / kPerRow * kLabel.height());
        window.show();
        QCoreApplication::processEvents();
    }

    // Every label's next value, painted.
    void nextFrame() {
        ++frame;
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(texts[int((i + std::size_t(frame)) % kValues)]);
        window.repaint();
    }
};

template <class Label, bool fit> struct Fixture : Labels<Label> {
    Fixture() : Labels<Label>(fit) {}
};

template <class Label, bool fit> void run(benchmark::State& state) {
    Labels<Label>& labels = guiBenchFixture<Fixture<Label, fit>>();
    // One round of every value before the clock: what a display shows after a while.
    for (int i = 0; i < kValues; ++i)
        labels.nextFrame();
    for (auto _ : state)
        labels.nextFrame();
    state.counters["labels"] = kLabels;
}

void BM_ValueLabelsFit(benchmark::State& state) {
    run<CLabelDisplay_zel7a, true>(state);
}
BENCHMARK(BM_ValueLabelsFit)->Unit(benchmark::kMillisecond);

void BM_ValueLabelsShrink(benchmark::State& state) {
    run<CLabelDisplay_zel7a, false>(state);
}
BENCHMARK(BM_ValueLabelsShrink)->Unit(benchmark::kMillisecond);

void BM_PlainLabelsFit(benchmark::State& state) {
    run<QLabel, true>(state);
}
BENCHMARK(BM_PlainLabelsFit)->Unit(benchmark::kMillisecond);

} // namespace
