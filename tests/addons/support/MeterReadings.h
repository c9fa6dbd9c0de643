// What the meters and the keys that swap their images show, read from the window as it draws
// them at its pixel ratio: the art's meter segments are told lit or unlit by their colours.
//
// A meter at rest (as its window opened it, and put at rest again) shows no lit segment; at full
// level, or at the deepest gain reduction its table tells apart, it shows all of them lit: no
// unlit segment, and every lit pixel of its lit picture. A key whose form swaps its images is dark
// at rest: darker than while it is held.
#pragma once

#include "tools/artgen/Palette.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>

namespace meter_readings {

// A segment's colour unlit: the share of its colour the art keeps, over the panel.
inline QColor unlit(const QColor& c) {
    using NSArtGen::Look::panel;
    using NSArtGen::Look::unlitShare;
    return QColor::fromRgbF(c.redF() * unlitShare + panel.redF() * (1 - unlitShare),
                            c.greenF() * unlitShare + panel.greenF() * (1 - unlitShare),
                            c.blueF() * unlitShare + panel.blueF() * (1 - unlitShare));
}

// The pixels of a picture in the meter colours, lit and unlit.
struct Segments {
    int lit = 0;
    int unlit = 0;
};

inline Segments segmentsOf(const QImage& picture) {
    using namespace NSArtGen::Look;
    const std::array<QRgb, 3> lit = {meterGreen.rgb(), meterYellow.rgb(), meterRed.rgb()};
    const std::array<QRgb, 3> dark = {unlit(meterGreen).rgb(), unlit(meterYellow).rgb(),
                                      unlit(meterRed).rgb()};
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    Segments s;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x] | 0xff000000u;
            s.lit += std::count(lit.begin(), lit.end(), p) > 0 ? 1 : 0;
            s.unlit += std::count(dark.begin(), dark.end(), p) > 0 ? 1 : 0;
        }
    }
    return s;
}

inline Segments shown(QWidget* widget) {
    return segmentsOf(widget->grab().toImage());
}

// Meter data of a level (or gain) code, its peak the same, as the console link delivers it.
inline void deliver(unsigned code, const std::function<void(const quint8*)>& process) {
    const quint8 data[4] = {quint8((code >> 7) & 0x7f), quint8(code & 0x7f), quint8((code >> 7) & 0x7f),
                            quint8(code & 0x7f)};
    process(data);
}

inline QString describe(const QWidget* w, const char* when, const Segments& s) {
    return QStringLiteral("%1 %2: %3 lit, %4 unlit pixels")
        .arg(w->objectName(), QLatin1String(when))
        .arg(s.lit)
        .arg(s.unlit);
}

// Adds a fault when widget shows a lit segment.
inline void expectDark(QStringList& faults, QWidget* widget, const char* when) {
    const Segments s = shown(widget);
    if (s.lit != 0)
        faults << describe(widget, when, s);
}

// Every meter of window that does not read true, described; shared names the gain-reduction meters
// that show a level meter's picture, whose readings of a gain are that picture's, dark only at rest.
inline QStringList meterFaults(QWidget* window, const QStringList& shared = {}) {
    QStringList faults;
    for (CMeter_zel7a* m : window->findChildren<CMeter_zel7a*>()) {
        if (m->meterImage().isNull() || !m->isVisibleTo(window))
            continue;
        const auto process = [m](const quint8* data) { m->process(data, 0, 0); };
        expectDark(faults, m, "at rest as opened");
        // Full level lights the over segment; a gain of 0 is the deepest reduction.
        deliver(m->isGainReduction() ? 0u : 16383u, process);
        const Segments full = shown(m);
        const Segments picture = segmentsOf(m->meterImage().toImage());
        if (!shared.contains(m->objectName()) &&
            (full.unlit != 0 || full.lit == 0 || full.lit != picture.lit))
            faults << describe(m, "at full", full) + QStringLiteral(" (its lit picture %1)").arg(picture.lit);
        if (m->isGainReduction() && !shared.contains(m->objectName())) {
            deliver(4095, process);
            expectDark(faults, m, "with no reduction");
        }
        m->resetMeter();
        expectDark(faults, m, "at rest");
    }
    for (CPixmapMeter_zel7a* m : window->findChildren<CPixmapMeter_zel7a*>()) {
        if (m->combinedImage().isNull() || !m->isVisibleTo(window))
            continue;
        const auto process = [m](const quint8* data) { m->process(data, 0, 0); };
        expectDark(faults, m, "at rest as opened");
        // The forms name their pixmap gain-reduction meters so ("t4xGRMeter", "sscmp_GRMeter_1").
        const bool reduction = m->objectName().contains(QLatin1String("GRMeter"));
        unsigned full = 16383;
        if (reduction) {
            // The deepest reduction the meter's table tells apart: the least gain that leaves its
            // first picture.
            unsigned low = 0, high = 16383;
            while (low < high) {
                const unsigned mid = (low + high) / 2;
                deliver(mid, process);
                if (m->shownIndex() >= 1)
                    high = mid;
                else
                    low = mid + 1;
            }
            full = low;
        }
        deliver(full, process);
        const Segments atFull = shown(m);
        if (!shared.contains(m->objectName()) && (atFull.unlit != 0 || atFull.lit == 0))
            faults << describe(m, "at full", atFull);
        if (reduction && !shared.contains(m->objectName())) {
            // No reduction at all.
            deliver(4095, process);
            expectDark(faults, m, "with no reduction");
        }
        m->resetMeter();
        expectDark(faults, m, "at rest");
    }
    return faults;
}

inline double meanGrey(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return image.isNull() ? 0 : sum / (double(image.width()) * image.height());
}

// Every key of window whose form swaps its images and that is lighter at rest than held.
inline QStringList swappedKeyFaults(QWidget* window) {
    QStringList faults;
    for (COnOffButton_zel7a* key : window->findChildren<COnOffButton_zel7a*>()) {
        if (!key->imagesSwapped() || !key->isEnabled() || key->isChecked())
            continue;
        const double rest = meanGrey(key->grab().toImage());
        const bool before = key->setClicked(true);
        key->renewBackground();
        const double held = meanGrey(key->grab().toImage());
        key->setClicked(before);
        key->renewBackground();
        if (rest >= held)
            faults
                << QStringLiteral("%1: %2 grey at rest, %3 held").arg(key->objectName()).arg(rest).arg(held);
    }
    return faults;
}

} // namespace meter_readings
