// Whether the value labels of a window show their texts whole, as the label
// draws them. The window tests turn every dial of a window to its ends and
// collect the labels that cut what they show.
#pragma once

#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWidget>

namespace label_fit {

// Why the label cuts its text: empty when the text reads whole. The text is drawn as the label
// draws it (its shown font, its alignment, inside its frame and margins), on a canvas with room
// all round; ink that falls outside the label's text box would be cut.
inline QString cut(const CLabelDisplay_zel7a* label) {
    const QString text = label->text();
    if (text.isEmpty() || !label->isVisibleTo(label->window()))
        return QString();
    constexpr int kRoom = 40;
    const QRect box =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    QImage canvas(label->size() + QSize(2 * kRoom, 2 * kRoom), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QRect drawn = box.translated(kRoom, kRoom);
    {
        QPainter painter(&canvas);
        painter.setFont(label->shownFont());
        painter.setPen(Qt::black);
        painter.drawText(drawn, int(label->alignment()) | Qt::TextDontClip, text);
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
        .arg(label->objectName(), text)
        .arg(label->width())
        .arg(label->height())
        .arg(QFontInfo(label->shownFont()).pixelSize())
        .arg(ink.x() - drawn.x())
        .arg(ink.y() - drawn.y())
        .arg(ink.width())
        .arg(ink.height())
        .arg(drawn.width())
        .arg(drawn.height());
}

// The labels of the window that cut their texts now.
inline QStringList cutLabels(QWidget* window) {
    QStringList found;
    for (const CLabelDisplay_zel7a* label : window->findChildren<CLabelDisplay_zel7a*>()) {
        const QString why = cut(label);
        if (!why.isEmpty())
            found << why;
    }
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
