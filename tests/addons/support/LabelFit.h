// Whether the value labels and text sliders of a window show their texts
// whole, as they draw them. The window tests turn every dial of a window to
// its ends and collect those that cut what they show.
#pragma once

#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWidget>

namespace label_fit {

// Why a value text is cut: empty when it reads whole. The text is drawn as the widget draws it
// (its shown font, its alignment, inside its text box), on a canvas with room all round; ink
// that falls outside the box would be cut.
inline QString cut(const QWidget* widget, const QString& text, const QFont& font, const QRect& box,
                   Qt::Alignment align) {
    if (text.isEmpty() || !widget->isVisibleTo(widget->window()))
        return QString();
    constexpr int kRoom = 40;
    QImage canvas(widget->size() + QSize(2 * kRoom, 2 * kRoom), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QRect drawn = box.translated(kRoom, kRoom);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(drawn, int(align) | Qt::TextDontClip, text);
    }
    // Ink: at least half covered.
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) >= 128)
                ink |= QRect(x, y, 1, 1);
    if (drawn.contains(ink))
        return QString();
    return QStringLiteral("%1 \"%2\" (%3x%4, %5 px font): ink at %6,%7 %8x%9 in a %10x%11 box")
        .arg(widget->objectName(), text)
        .arg(widget->width())
        .arg(widget->height())
        .arg(QFontInfo(font).pixelSize())
        .arg(ink.x() - drawn.x())
        .arg(ink.y() - drawn.y())
        .arg(ink.width())
        .arg(ink.height())
        .arg(drawn.width())
        .arg(drawn.height());
}

inline QString cut(const CLabelDisplay_zel7a* label) {
    const int m = label->margin();
    return cut(label, label->text(), label->shownFont(), label->contentsRect().adjusted(m, m, -m, -m),
               label->alignment());
}

inline QString cut(const CTextSlider_zel7a* slider) {
    return cut(slider, NSControls::shownText(slider->valueText()), slider->shownFont(), slider->rect(),
               Qt::AlignCenter);
}

// The value labels and text sliders of the window that cut their texts now.
inline QStringList cutLabels(QWidget* window) {
    QStringList found;
    const auto add = [&](const QString& why) {
        if (!why.isEmpty())
            found << why;
    };
    for (const CLabelDisplay_zel7a* label : window->findChildren<CLabelDisplay_zel7a*>())
        add(cut(label));
    for (const CTextSlider_zel7a* slider : window->findChildren<CTextSlider_zel7a*>())
        add(cut(slider));
    return found;
}

// Turns every enabled dial of the window to its lowest and its highest value (and back), as the
// user would, and collects the labels that cut their texts on the way.
inline QStringList cutAtTheEnds(QWidget* window) {
    QStringList found;
    const auto look = [&] {
        QCoreApplication::processEvents();
        for (const QString& why : cutLabels(window))
            if (!found.contains(why))
                found << why;
    };
    look();
    for (CDial_zel7a* dial : window->findChildren<CDial_zel7a*>()) {
        if (!dial->isEnabled() || !dial->isVisibleTo(window))
            continue;
        const int was = dial->value();
        for (int v : {dial->minimum(), dial->maximum()}) {
            dial->setValue(v);
            look();
        }
        dial->setValue(was);
    }
    return found;
}

} // namespace label_fit
