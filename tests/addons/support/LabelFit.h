// Whether the value labels, text sliders and plain text labels of a window
// show their texts whole, as they draw them, at the window's pixel ratio. The
// window tests turn every dial of a window to its ends and collect those that
// cut what they show.
#pragma once

#include "tests/support/InkBounds.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace label_fit {

// Why a value text is cut: empty when it reads whole. The text is drawn as the widget draws it
// (its shown font, its alignment, inside its text box) at the widget's pixel ratio, on a canvas
// with room all round; ink that falls outside the box would be cut.
inline QString cut(const QWidget* widget, const QString& text, const QFont& font, const QRect& box,
                   Qt::Alignment align) {
    if (text.isEmpty() || !widget->isVisibleTo(widget->window()))
        return QString();
    constexpr int kRoom = 40;
    const qreal ratio = widget->devicePixelRatioF();
    QImage canvas((QSizeF(widget->size() + QSize(2 * kRoom, 2 * kRoom)) * ratio).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    const QRect drawn = box.translated(kRoom, kRoom);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(drawn, int(align) | Qt::TextDontClip, text);
    }
    const QRect ink = test_support::inkBounds(canvas);
    const QRect drawnPixels = QRectF(QPointF(drawn.topLeft()) * ratio, QSizeF(drawn.size()) * ratio).toRect();
    if (drawnPixels.contains(ink))
        return QString();
    return QStringLiteral("%1 \"%2\" (%3x%4, %5 px font, ratio %12): ink at %6,%7 %8x%9 in a %10x%11 box")
        .arg(widget->objectName(), text)
        .arg(widget->width())
        .arg(widget->height())
        .arg(QFontInfo(font).pixelSize())
        .arg(ink.x() - drawnPixels.x())
        .arg(ink.y() - drawnPixels.y())
        .arg(ink.width())
        .arg(ink.height())
        .arg(drawnPixels.width())
        .arg(drawnPixels.height())
        .arg(ratio);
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

// A plain label's one line of plain text, as QLabel lays it out: in the label's font, inside its
// contents less its margin and indent, as its alignment says. Labels that wrap words or show rich
// text are left out.
inline QString cutPlain(const QLabel* label) {
    const QString text = label->text();
    if (label->wordWrap() || text.contains(QLatin1Char('\n')) ||
        (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)))
        return QString();
    const int m = label->margin();
    QRect box = label->contentsRect().adjusted(m, m, -m, -m);
    const int indent = label->indent() >= 0 ? label->indent()
                       : label->frameWidth() > 0
                           ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                           : 0;
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft)
        box.setLeft(box.left() + indent);
    if (align & Qt::AlignRight)
        box.setRight(box.right() - indent);
    if (align & Qt::AlignTop)
        box.setTop(box.top() + indent);
    if (align & Qt::AlignBottom)
        box.setBottom(box.bottom() - indent);
    return cut(label, text, label->font(), box, align);
}

// The value labels, text sliders and plain text labels of the window that cut their texts now.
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
    // Labels of Qt's own class only: the widget library's labels draw in ways of their own.
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->metaObject() == &QLabel::staticMetaObject)
            add(cutPlain(label));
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
