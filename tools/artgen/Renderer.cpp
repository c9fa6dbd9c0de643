#include "tools/artgen/Renderer.h"

#include "tools/artgen/Palette.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace NSArtGen {

QColor parseColour(const QString& text) {
    // chosen: the function colours of the console look.
    static const QMap<QString, QColor> named = {
        {QStringLiteral("green"), QColor(0x3c, 0xcf, 0x4e)},
        {QStringLiteral("yellow"), QColor(0xf2, 0xd2, 0x30)},
        {QStringLiteral("orange"), QColor(0xff, 0x9a, 0x1f)},
        {QStringLiteral("red"), QColor(0xe8, 0x38, 0x3d)},
        {QStringLiteral("blue"), QColor(0x3d, 0x8b, 0xfd)},
        {QStringLiteral("cyan"), QColor(0x46, 0xc8, 0xe0)},
        {QStringLiteral("white"), QColor(0xf0, 0xf3, 0xf5)},
        {QStringLiteral("grey"), QColor(0x8a, 0x92, 0x9b)},
        {QStringLiteral("panel"), Look::panel},
    };
    if (named.contains(text))
        return named.value(text);
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(text).hasMatch() ? QColor(text) : QColor();
}

namespace {

QColor colourParam(const ImageRow& row, const QString& key, const QColor& fallback) {
    const QColor c = parseColour(row.param(key));
    return c.isValid() ? c : fallback;
}

int intParam(const ImageRow& row, const QString& key, int fallback) {
    bool ok = false;
    const int value = row.param(key).toInt(&ok);
    return ok ? value : fallback;
}

QColor unlit(const QColor& c) {
    return QColor::fromRgbF(c.redF() * Look::unlitShare + Look::panel.redF() * (1 - Look::unlitShare),
                            c.greenF() * Look::unlitShare + Look::panel.greenF() * (1 - Look::unlitShare),
                            c.blueF() * Look::unlitShare + Look::panel.blueF() * (1 - Look::unlitShare));
}

// narrow: the condensed face, for a text in a narrow field (the substitute of the strips' dot font);
// spacing: pixels added between letters (negative: set closer).
QFont legendFont(qreal pixelSize, bool bold = false, bool narrow = false, qreal spacing = 0) {
    QFont font(narrow ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Where renderImage lists the texts it writes (none when its caller asks for none), the frame it
// draws and the way from the painter's device back to that frame's coordinates.
thread_local QList<WrittenText>* t_written = nullptr;
thread_local int t_frame = 0;
thread_local QTransform t_toFrame;

// Text drawn with a pixel size in the painter's logical units, so that the
// double-size image gets the same text, drawn at twice the resolution.
// unclipped: a text placed on its ink, whose line may run past its box.
void drawText(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, qreal pixelSize,
              Qt::Alignment align, bool bold = false, bool narrow = false, qreal spacing = 0,
              bool unclipped = false) {
    p.save();
    p.setPen(colour);
    QFont font = legendFont(pixelSize, bold, narrow, spacing);
    p.setFont(font);
    p.drawText(box, int(align | Qt::TextSingleLine) | (unclipped ? int(Qt::TextDontClip) : 0), text);
    if (t_written && !text.isEmpty())
        t_written->append({t_frame, (p.transform() * t_toFrame).mapRect(box), text, font, align});
    p.restore();
}

void drawSlot(QPainter& p, const ImageRow& row, const QRectF& cell);

// A caption centred in its box, its size following the box's height.
void drawCaption(QPainter& p, const QRectF& box, const QString& text) {
    drawText(p, box, text, Look::legend, qBound(qreal(Look::leastTextPixels), box.height() * 0.75, 12.0),
             Qt::AlignCenter);
}

// Boxes "x,y,w,h x,y,w,h ..." of a parameter, relative to the cell.
QList<QRectF> boxesOf(const ImageRow& row, const QString& key, const QRectF& cell) {
    QList<QRectF> boxes;
    for (const QString& box : row.param(key).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList n = box.split(QLatin1Char(','));
        if (n.size() == 4)
            boxes.append(
                QRectF(cell.x() + n[0].toInt(), cell.y() + n[1].toInt(), n[2].toInt(), n[3].toInt()));
    }
    return boxes;
}

void drawPanel(QPainter& p, const ImageRow& row, const QRectF& wholeCell) {
    // gap: rows left transparent under the panel, for strips whose widget
    // draws each row that much shorter than the cell.
    const QRectF cell = wholeCell.adjusted(0, 0, 0, -intParam(row, QStringLiteral("gap"), 0));
    p.fillRect(cell, colourParam(row, QStringLiteral("color"), Look::panel));
    p.setPen(QPen(Look::edge, 1));
    p.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    const QStringList inset = row.param(QStringLiteral("inset")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (inset.size() == 4) {
        const QRectF box(cell.x() + inset[0].toInt(), cell.y() + inset[1].toInt(), inset[2].toInt(),
                         inset[3].toInt());
        p.fillRect(box, Look::inset);
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Wells: dark recesses under controls that draw over them (send bars).
    for (const QRectF& well : boxesOf(row, QStringLiteral("wells"), cell)) {
        p.fillRect(well, Look::slotFloor);
        p.setPen(QPen(Look::edge, 1));
        p.drawRect(well.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    // A fader slot with its scale, under a fader that draws only its cap.
    for (const QRectF& slot : boxesOf(row, QStringLiteral("slot"), cell))
        drawSlot(p, row, slot);
    // Scale lines and rulings, under the captions.
    for (const QRectF& rule : boxesOf(row, QStringLiteral("rules"), cell))
        p.fillRect(rule, Look::tick);
    // Captions of the controls laid over the panel, centred in their boxes.
    for (const Caption& caption : panelCaptions(row))
        drawCaption(p, caption.box.translated(cell.topLeft()), caption.text);
    const QString title = row.param(QStringLiteral("title"));
    if (!title.isEmpty()) {
        const int size = intParam(row, QStringLiteral("textsize"), 11);
        // titlebox: a box of its own (a tag's title beside or above the value its widget draws),
        // the title centred on its height; else at the panel's top left.
        const QList<QRectF> box = boxesOf(row, QStringLiteral("titlebox"), cell);
        if (!box.isEmpty())
            drawText(p, box.first(), title, Look::legend, size, Qt::AlignLeft | Qt::AlignVCenter, true);
        else
            drawText(p, cell.adjusted(6, 3, -6, 0), title, Look::legend, size, Qt::AlignLeft | Qt::AlignTop,
                     true);
    }
}

void drawPicture(QPainter& p, const ImageRow& row, const QRectF& cell) {
    p.fillRect(cell, Look::panel);
    const QColor accent = colourParam(row, QStringLiteral("color"), parseColour(QStringLiteral("cyan")));
    // A bank of channel faders on the left, the product's name on the right.
    const qreal bankWidth = cell.width() * 0.36;
    const QRectF bank(cell.x() + cell.height() * 0.12, cell.y() + cell.height() * 0.12, bankWidth,
                      cell.height() * 0.76);
    p.fillRect(bank, Look::inset);
    p.setPen(QPen(Look::edge, 1));
    p.drawRect(bank.adjusted(0.5, 0.5, -0.5, -0.5));
    const int strips = 8;
    const qreal pitch = bank.width() / strips;
    for (int i = 0; i < strips; ++i) {
        const qreal x = bank.x() + pitch * (i + 0.5);
        const QRectF groove(x - 1.5, bank.y() + bank.height() * 0.1, 3, bank.height() * 0.8);
        p.fillRect(groove, Look::slotFloor);
        // chosen: a fixed, lively spread of fader positions.
        static const double positions[strips] = {0.35, 0.55, 0.42, 0.7, 0.5, 0.3, 0.62, 0.45};
        const qreal capY = groove.y() + groove.height() * positions[i];
        const QRectF cap(x - pitch * 0.3, capY - 5, pitch * 0.6, 10);
        p.fillRect(cap, Look::rim);
        p.fillRect(QRectF(cap.x(), capY - 0.5, cap.width(), 1), i == 3 ? accent : Look::legend);
    }
    const QRectF words(bank.right() + cell.height() * 0.12, cell.y() + cell.height() * 0.14,
                       cell.right() - bank.right() - cell.height() * 0.2, cell.height() * 0.34);
    drawText(p, words, row.param(QStringLiteral("text")), Look::legend, cell.height() * 0.28,
             Qt::AlignLeft | Qt::AlignVCenter, true);
    p.fillRect(QRectF(words.x(), words.bottom() + 2, words.width() * 0.6, 2), accent);
    const QString subtitle = row.param(QStringLiteral("subtitle"));
    if (!subtitle.isEmpty())
        drawText(p, QRectF(words.x(), words.bottom() + 8, words.width(), cell.height() * 0.12), subtitle,
                 Look::legend, cell.height() * 0.075, Qt::AlignLeft | Qt::AlignTop);
}

void drawKnob(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    // disabled=1: the last frame is the greyed knob, the others positions.
    const bool hasDisabled = intParam(row, QStringLiteral("disabled"), 0) != 0 && row.frameCount() > 1;
    const int positions = hasDisabled ? row.frameCount() - 1 : row.frameCount();
    const bool greyed = hasDisabled && frame == row.frameCount() - 1;
    const qreal t = greyed ? 0.5 : positions > 1 ? qreal(frame) / (positions - 1) : 0.5;
    const qreal sweep = intParam(row, QStringLiteral("sweep"), 300);
    const bool bipolar = intParam(row, QStringLiteral("center"), 0) != 0;
    const bool hasArc = row.params.contains(QStringLiteral("arc"));
    const QPointF centre = cell.center();
    const qreal outer = qMin(cell.width(), cell.height()) / 2 - 0.5;
    const qreal arcWidth = qMax<qreal>(1.5, outer * 0.12);
    const qreal radius = hasArc ? outer - arcWidth - 1 : outer;
    // Angles in degrees clockwise from straight up.
    const qreal start = -sweep / 2;
    const qreal angle = start + t * sweep;
    if (hasArc) {
        const QColor arc =
            greyed ? Look::legendDisabled : colourParam(row, QStringLiteral("arc"), Look::legend);
        const QRectF ring(centre.x() - outer + arcWidth / 2, centre.y() - outer + arcWidth / 2,
                          2 * outer - arcWidth, 2 * outer - arcWidth);
        p.setPen(QPen(unlit(arc), arcWidth, Qt::SolidLine, Qt::FlatCap));
        // Qt counts angles counter-clockwise from 3 o'clock in 1/16 degree.
        p.drawArc(ring, qRound((90 - start) * 16), qRound(-sweep * 16));
        const qreal from = bipolar ? 0 : start;
        if (!greyed) {
            p.setPen(QPen(arc, arcWidth, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(ring, qRound((90 - from) * 16), qRound(-(angle - from) * 16));
        }
    }
    p.setPen(QPen(greyed ? Look::edge : Look::rim, qMax<qreal>(1, radius * 0.08)));
    p.setBrush(greyed ? QColor(0x24, 0x28, 0x2d) : colourParam(row, QStringLiteral("body"), Look::body));
    p.drawEllipse(centre, radius, radius);
    const qreal rad = qDegreesToRadians(angle);
    const QPointF direction(qSin(rad), -qCos(rad));
    p.setPen(QPen(greyed ? Look::legendDisabled : Look::legend, qMax<qreal>(1.5, radius * 0.14),
                  Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + direction * radius * 0.3, centre + direction * radius * 0.85);
    p.setBrush(Qt::NoBrush);
}

void drawFader(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    const QRectF cap = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(frame > 0 ? Look::legend : Look::rim, 1));
    p.setBrush(QColor(0x3d, 0x44, 0x4c));
    p.drawRoundedRect(cap, 2, 2);
    p.fillRect(QRectF(cap.x() + 1, cap.y() + 1, cap.width() - 2, cap.height() / 2 - 1),
               QColor(0x4a, 0x52, 0x5c));
    // Grip lines above and below the centre line.
    p.setPen(QPen(Look::slotFloor, 1));
    for (int i = 1; i <= 2; ++i) {
        const qreal dy = cap.height() * 0.16 * i;
        p.drawLine(QPointF(cap.x() + 3, cap.center().y() - dy),
                   QPointF(cap.right() - 3, cap.center().y() - dy));
        p.drawLine(QPointF(cap.x() + 3, cap.center().y() + dy),
                   QPointF(cap.right() - 3, cap.center().y() + dy));
    }
    p.fillRect(QRectF(cap.x() + 1, cap.center().y() - 0.75, cap.width() - 2, 1.5),
               colourParam(row, QStringLiteral("color"), Look::legend));
    p.setBrush(Qt::NoBrush);
}

// The editor's own mark, for its window icons: a console's panel in small, three fader slots
// with their caps at three levels, the last cap lit in the mark's colour. Lines are laid on whole
// pixels of the smallest size (16) so that the mark stays crisp there.
void drawEmblem(QPainter& p, const ImageRow& row, const QRectF& cell) {
    const qreal u = qMin(cell.width(), cell.height()) / 16;
    const QRectF face = cell.adjusted(0.5 * u, 0.5 * u, -0.5 * u, -0.5 * u);
    p.setPen(QPen(Look::rim, u));
    p.setBrush(Look::panel);
    p.drawRoundedRect(face, 3 * u, 3 * u);
    const qreal levels[3] = {0.62, 0.25, 0.45};
    for (int i = 0; i < 3; ++i) {
        const qreal x = cell.x() + (4 + 4 * i) * u;
        p.fillRect(QRectF(x - 0.5 * u, cell.y() + 3 * u, u, 10 * u), Look::slotFloor);
        const qreal y = cell.y() + (3 + levels[i] * 8) * u;
        const QColor cap =
            i == 2 ? colourParam(row, QStringLiteral("color"), Look::meterGreen) : Look::legend;
        p.fillRect(QRectF(x - 1.5 * u, y, 3 * u, 2 * u), cap);
    }
}

void drawSlot(QPainter& p, const ImageRow& row, const QRectF& cell) {
    const bool vertical = cell.height() >= cell.width();
    const int ticks = qMax(2, intParam(row, QStringLiteral("ticks"), 11));
    p.setPen(QPen(Look::tick, 1));
    for (int i = 0; i < ticks; ++i) {
        const qreal f = qreal(i) / (ticks - 1);
        if (vertical) {
            const qreal y = cell.y() + 4 + f * (cell.height() - 8);
            p.drawLine(QPointF(cell.x() + 1, y), QPointF(cell.x() + cell.width() * 0.25, y));
            p.drawLine(QPointF(cell.right() - cell.width() * 0.25, y), QPointF(cell.right() - 1, y));
        } else {
            const qreal x = cell.x() + 4 + f * (cell.width() - 8);
            p.drawLine(QPointF(x, cell.y() + 1), QPointF(x, cell.y() + cell.height() * 0.25));
            p.drawLine(QPointF(x, cell.bottom() - cell.height() * 0.25), QPointF(x, cell.bottom() - 1));
        }
    }
    const QRectF groove = vertical ? QRectF(cell.center().x() - 2, cell.y() + 2, 4, cell.height() - 4)
                                   : QRectF(cell.x() + 2, cell.center().y() - 2, cell.width() - 4, 4);
    p.fillRect(groove, Look::slotFloor);
    p.setPen(QPen(Look::edge, 1));
    p.drawRect(groove.adjusted(-0.5, -0.5, 0.5, 0.5));
}

// A bold text too wide for its width takes the condensed face, then sets its letters closer, then
// a smaller size down to the least the art writes.
void fitBoldText(const QString& text, qreal width, qreal* size, bool* narrow, qreal* spacing) {
    const auto fits = [&] {
        return QFontMetricsF(legendFont(*size, true, *narrow, *spacing)).horizontalAdvance(text) <= width;
    };
    if (!fits())
        *narrow = true;
    if (!fits())
        *spacing = Look::closestLetterSpacing;
    while (!fits() && *size > Look::leastTextPixels)
        *size -= 1;
}

// Where a key's legend may lie: the key's cell less its border and the legend's air.
QRectF keyInnerBox(const QRectF& cell) {
    constexpr qreal border = 1;
    return cell.adjusted(border + Look::legendAir, border + Look::legendAir, -border - Look::legendAir,
                         -border - Look::legendAir);
}

void drawButton(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    const QString state = row.param(QStringLiteral("states")).split(QLatin1Char(',')).value(frame);
    const QColor on = colourParam(row, QStringLiteral("color"), parseColour(QStringLiteral("green")));
    QColor face = Look::body, border = Look::rim, legend = Look::legend;
    if (state == QLatin1String("on")) {
        face = on;
        legend = Look::legendDark;
    } else if (state == QLatin1String("pressed")) {
        face = on.darker(135);
        legend = Look::legendDark;
    } else if (state == QLatin1String("disabled")) {
        face = QColor(0x24, 0x28, 0x2d);
        border = QColor(0x33, 0x38, 0x3e);
        legend = Look::legendDisabled;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(face);
    p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setBrush(Qt::NoBrush);
    const QString text = row.param(QStringLiteral("text"));
    if (text.isEmpty())
        return;
    // The legend keeps clear of the border: it stays in the key's inner box, pressed or not. One
    // too wide for its key takes the condensed face, then sets its letters closer, then a smaller
    // size down to the least the art writes.
    const QRectF box = keyInnerBox(cell);
    qreal size = intParam(row, QStringLiteral("textsize"),
                          qBound(Look::leastTextPixels, int(cell.height() * 0.45), 14));
    bool narrow = false;
    qreal spacing = 0;
    fitBoldText(text, box.width(), &size, &narrow, &spacing);
    // Centred on its ink rather than on its line, its baseline on a whole pixel of the image drawn, so
    // that the hinted legend of a short key stays clear of its border.
    const QFontMetricsF metrics(legendFont(size, true, narrow, spacing));
    const QRectF ink = metrics.tightBoundingRect(text);
    const qreal scale = p.transform().m22();
    const qreal baseline = qRound((box.center().y() - ink.center().y()) * scale) / scale;
    const qreal laidOut = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    drawText(p, box.translated(0, baseline - laidOut), text, legend, size, Qt::AlignCenter, true, narrow,
             spacing, true);
}

// A lamp, one frame per state: frame 0 dark and the others lit, unless
// dark lists the dark frames; colors may give each frame its colour.
void drawLamp(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    const QStringList colours =
        row.param(QStringLiteral("colors")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QColor colour = frame < colours.size() ? parseColour(colours[frame])
                                                 : colourParam(row, QStringLiteral("color"),
                                                               parseColour(QStringLiteral("green")));
    // lit=1: a single-frame lamp that is always lit (a patch matrix's ball).
    const QStringList dark = row.param(QStringLiteral("dark")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool lit = intParam(row, QStringLiteral("lit"), 0) != 0 ||
                     (dark.isEmpty() ? frame > 0 : !dark.contains(QString::number(frame)));
    const QRectF body = cell.adjusted(1, 1, -1, -1);
    p.setPen(QPen(Look::slotFloor, 1));
    p.setBrush(lit ? colour : unlit(colour));
    if (body.width() > body.height() * 1.5 || body.height() > body.width() * 1.5)
        p.drawRoundedRect(body, 1.5, 1.5);
    else
        p.drawEllipse(body);
    if (lit) {
        // A small highlight keeps a lit lamp readable on any colour.
        p.setPen(Qt::NoPen);
        p.setBrush(colour.lighter(150));
        p.drawEllipse(QRectF(body.x() + body.width() * 0.25, body.y() + body.height() * 0.2,
                             body.width() * 0.3, body.height() * 0.3));
    }
    p.setBrush(Qt::NoBrush);
}

void drawMeter(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    const int segments = intParam(row, QStringLiteral("segments"), 1);
    // chosen: about the top tenth red and the next sixth yellow, green below
    // (around -6 dB on the console's scales).
    const int red = intParam(row, QStringLiteral("red"), segments - qMax(1, segments / 10));
    const int yellow = intParam(row, QStringLiteral("yellow"), red - qMax(1, segments / 6));
    const int frames = row.frameCount();
    // levels: the lit segments of each frame, where the frames do not count up evenly from none.
    const QStringList levels =
        row.param(QStringLiteral("levels")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int lit = !levels.isEmpty() ? levels.value(frame).toInt()
                    : frames == 1     ? segments
                                      : qRound(qreal(frame) * segments / (frames - 1));
    // reverse: the lit segments are the far ones (the top, or the right), as a gain-reduction bar
    // hangs from its no-reduction end.
    const bool reverse = intParam(row, QStringLiteral("reverse"), 0) != 0;
    const bool vertical = cell.height() >= cell.width();
    const qreal length = vertical ? cell.height() : cell.width();
    const qreal pitch = length / segments;
    const qreal gap = pitch >= 3 ? 1 : 0;
    p.fillRect(cell, Look::slotFloor);
    for (int i = 0; i < segments; ++i) {
        const QColor c = i >= red ? Look::meterRed : i >= yellow ? Look::meterYellow : Look::meterGreen;
        const QColor shown = (reverse ? i >= segments - lit : i < lit) ? c : unlit(c);
        const QRectF seg =
            vertical ? QRectF(cell.x() + 1, cell.bottom() - (i + 1) * pitch + gap / 2, cell.width() - 2,
                              pitch - gap)
                     : QRectF(cell.x() + i * pitch + gap / 2, cell.y() + 1, pitch - gap, cell.height() - 2);
        p.fillRect(seg, shown);
    }
}

// The reverb graph's box in perspective, one frame per time span: the floor
// with a time line every twentieth of the span (labelled every fifth of
// it) running back into the picture, the left wall with its frequency and
// level lines, the frequency lines across the floor, and the 0 dB top. The
// geometry is the reverb graph's own (CReverbGraph_zel7a).
void drawReverbGrid(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    p.fillRect(cell, colourParam(row, QStringLiteral("color"), Look::panel));
    p.save();
    p.translate(cell.topLeft());
    const auto line = [&](QPointF a, QPointF b, const QColor& c) {
        p.setPen(QPen(c, 1));
        p.drawLine(a + QPointF(0.5, 0.5), b + QPointF(0.5, 0.5));
    };
    const double decade = double(float(std::log(1000.0) / 90.0));
    for (int f : {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}) {
        const int x = int(39 + std::log(f / 20.0) / decade);
        const int y = int(209 - (x - 39) / 90.0 * 90);
        line(QPointF(x, y), QPointF(x, y + 84), Look::edge);
        line(QPointF(x, y + 84), QPointF(x + 280, y + 84), Look::edge);
        // The three bands' frequencies, in front of the floor's left edge.
        const QString name = f == 100     ? QStringLiteral("100Hz")
                             : f == 1000  ? QStringLiteral("1kHz")
                             : f == 10000 ? QStringLiteral("10kHz")
                                          : QString();
        if (!name.isEmpty())
            drawText(p, QRectF(x - 44, y + 84, 40, 10), name, Look::legend, 8,
                     Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i <= 12; ++i) {
        const int y = 209 + qRound(i / 12.0 * 84);
        line(QPointF(39, y), QPointF(129, y - 90), Look::edge);
    }
    const QStringList spans = row.param(QStringLiteral("spans")).split(QLatin1Char(','));
    const double span = spans.value(frame).toDouble();
    for (int i = 0; i <= 20; ++i) {
        const int x = 39 + qRound(i / 20.0 * 280);
        line(QPointF(x, 293), QPointF(x + 90, 203), i % 4 == 0 ? Look::tick : Look::edge);
        if (i % 4 == 0) {
            const double ms = span * i / 20;
            const QString text = ms == 0       ? QStringLiteral("0")
                                 : span < 2000 ? QStringLiteral("%1ms").arg(qRound(ms))
                                               : QStringLiteral("%1s").arg(ms / 1000, 0, 'g', 3);
            // The span's end is labelled left of its line, clear of the low-shelf knob, whose
            // tag starts just right of the line at the knob's lowest frequency.
            if (i == 20)
                drawText(p, QRectF(x - 42, 296, 40, 10), text, Look::legend, 8,
                         Qt::AlignRight | Qt::AlignVCenter);
            else
                drawText(p, QRectF(x - 20, 296, 40, 10), text, Look::legend, 8, Qt::AlignCenter);
        }
    }
    // The box: floor, wall and the 0 dB top.
    for (const auto& edge :
         {std::pair{QPointF(39, 293), QPointF(319, 293)}, std::pair{QPointF(129, 203), QPointF(409, 203)},
          std::pair{QPointF(39, 209), QPointF(129, 119)}, std::pair{QPointF(129, 119), QPointF(409, 119)},
          std::pair{QPointF(39, 209), QPointF(319, 209)}, std::pair{QPointF(39, 209), QPointF(39, 293)}})
        line(edge.first, edge.second, Look::tick);
    drawText(p, QRectF(4, 204, 32, 10), QStringLiteral("0dB"), Look::legend, 8,
             Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}

// A column of lamps at the given tops, each band high, all lit or all dark
// (a lamp display cuts the lit bands it needs out of the lit picture).
void drawLamps(QPainter& p, const ImageRow& row, const QRectF& cell) {
    p.fillRect(cell, Look::panel);
    const bool lit = intParam(row, QStringLiteral("lit"), 0) != 0;
    const int band = qMax(2, intParam(row, QStringLiteral("band"), 8));
    const QStringList tops = row.param(QStringLiteral("tops")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList colours =
        row.param(QStringLiteral("colors")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList labels = row.param(QStringLiteral("labels")).split(QLatin1Char(','));
    const QColor fallback = colourParam(row, QStringLiteral("color"), parseColour(QStringLiteral("yellow")));
    for (int i = 0; i < tops.size(); ++i) {
        const QColor colour = i < colours.size() ? parseColour(colours[i]) : fallback;
        const QRectF box(cell.x() + 1, cell.y() + tops[i].toInt() + 0.5, cell.width() - 2, band - 1);
        p.setPen(QPen(Look::slotFloor, 1));
        p.setBrush(lit ? colour : unlit(colour));
        p.drawRoundedRect(box, 1.5, 1.5);
        // A label too wide for its band fits itself to the band's width, clear of its rounded ends.
        const QString label = labels.value(i);
        if (label.isEmpty())
            continue;
        qreal size = band - 1;
        bool narrow = false;
        qreal spacing = 0;
        fitBoldText(label, box.width() - 2, &size, &narrow, &spacing);
        drawText(p, box, label, lit ? Look::legendDark : Look::legendDisabled, size, Qt::AlignCenter, true,
                 narrow, spacing);
    }
    p.setBrush(Qt::NoBrush);
}

// A caption, or one per frame ("GATE|DUCKING") for a display whose row follows a state.
void drawLegend(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    const QString align = row.param(QStringLiteral("align"), QStringLiteral("center"));
    const Qt::Alignment a = align == QLatin1String("left")    ? Qt::AlignLeft | Qt::AlignVCenter
                            : align == QLatin1String("right") ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignCenter;
    const qreal size = intParam(row, QStringLiteral("textsize"),
                                qBound(Look::leastTextPixels, int(cell.height() * 0.7), 24));
    const QStringList texts = row.param(QStringLiteral("text")).split(QLatin1Char('|'));
    drawText(p, cell.adjusted(1, 0, -1, 0), texts.value(frame, texts.constLast()),
             colourParam(row, QStringLiteral("color"), Look::legend), size, a, false,
             row.param(QStringLiteral("face")) == QLatin1String("narrow"));
}

QImage renderCutout(const Manifest& manifest, const ImageRow& row, int scale, QString* error) {
    const ImageRow* source = manifest.find(row.param(QStringLiteral("of")));
    if (!source) {
        *error = QStringLiteral("%1: no picture %2").arg(row.name, row.param(QStringLiteral("of")));
        return QImage();
    }
    const QImage whole = renderImage(manifest, *source, scale, error);
    if (whole.isNull())
        return QImage();
    const QStringList at = row.param(QStringLiteral("at")).split(QLatin1Char(','));
    QImage cut = whole.copy(at.value(0).toInt() * scale, at.value(1).toInt() * scale,
                            row.frame.width() * scale, row.frame.height() * scale);
    const double keep = 1.0 - intParam(row, QStringLiteral("darken"), 50) / 100.0;
    cut = cut.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cut.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cut.scanLine(y));
        for (int x = 0; x < cut.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(int(qRed(c) * keep), int(qGreen(c) * keep), int(qBlue(c) * keep), qAlpha(c));
        }
    }
    cut.setDevicePixelRatio(scale);
    return cut;
}

} // namespace

namespace {

// A small mark on a plain background, one background per frame (a list row's normal and
// selected colours): the state marks of the library lists.
void drawSymbol(QPainter& p, const ImageRow& row, int frame, const QRectF& cell) {
    const QColor back = parseColour(row.param(QStringLiteral("colors")).split(QLatin1Char(',')).value(frame));
    p.fillRect(cell, back.isValid() ? back : Look::panel);
    const QString symbol = row.param(QStringLiteral("symbol"));
    QColor ink = colourParam(row, QStringLiteral("color"), Look::legend);
    // On a light background (a selected row) the mark is drawn darker to stay legible.
    if (back.isValid() && back.lightness() > 150)
        ink = ink.darker(190);
    // The mark's box: a square in the middle of the frame, a pixel of air above and below.
    const qreal side = qMin(cell.width(), cell.height()) - 4;
    const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    p.save();
    p.setPen(QPen(ink, qMax(1.5, side / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (symbol == QLatin1String("key")) {
        const qreal r = side * 0.22;
        const QPointF bow(box.left() + r + 1, box.center().y());
        p.drawEllipse(bow, r, r);
        p.drawLine(QPointF(bow.x() + r, bow.y()), QPointF(box.right(), bow.y()));
        p.drawLine(QPointF(box.right() - side * 0.12, bow.y()),
                   QPointF(box.right() - side * 0.12, bow.y() + r));
        p.drawLine(QPointF(box.right() - side * 0.32, bow.y()),
                   QPointF(box.right() - side * 0.32, bow.y() + r));
    } else if (symbol == QLatin1String("lock")) {
        const QRectF body(box.left() + side * 0.15, box.center().y() - side * 0.05, side * 0.7, side * 0.5);
        p.setBrush(ink);
        p.drawRoundedRect(body, 1, 1);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(box.left() + side * 0.28, box.top() + side * 0.05, side * 0.44, side * 0.6), 0,
                  180 * 16);
        p.drawLine(QPointF(box.left() + side * 0.28, box.top() + side * 0.35),
                   QPointF(box.left() + side * 0.28, body.top()));
        p.drawLine(QPointF(box.left() + side * 0.72, box.top() + side * 0.35),
                   QPointF(box.left() + side * 0.72, body.top()));
    } else if (symbol == QLatin1String("shield")) {
        QPainterPath path;
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right() - side * 0.1, box.top() + side * 0.18);
        path.quadTo(box.right() - side * 0.1, box.bottom() - side * 0.2, box.center().x(), box.bottom());
        path.quadTo(box.left() + side * 0.1, box.bottom() - side * 0.2, box.left() + side * 0.1,
                    box.top() + side * 0.18);
        path.closeSubpath();
        p.setBrush(ink);
        p.drawPath(path);
    } else if (symbol == QLatin1String("recall")) {
        const QRectF ring = box.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12);
        p.drawArc(ring, 60 * 16, 280 * 16);
        const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.07);
        p.setBrush(ink);
        const QPointF head[3] = {tip + QPointF(side * 0.22, 0), tip + QPointF(-side * 0.05, -side * 0.2),
                                 tip + QPointF(-side * 0.05, side * 0.2)};
        p.drawPolygon(head, 3);
    } else if (symbol == QLatin1String("link")) {
        const qreal w = side * 0.55, h = side * 0.36;
        p.drawRoundedRect(QRectF(box.left(), box.center().y() - h / 2, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(box.right() - w, box.center().y() - h / 2, w, h), h / 2, h / 2);
    } else if (symbol == QLatin1String("transmit")) {
        p.drawLine(QPointF(box.left(), box.center().y()),
                   QPointF(box.right() - side * 0.1, box.center().y()));
        p.setBrush(ink);
        const QPointF head[3] = {QPointF(box.right(), box.center().y()),
                                 QPointF(box.right() - side * 0.35, box.center().y() - side * 0.28),
                                 QPointF(box.right() - side * 0.35, box.center().y() + side * 0.28)};
        p.drawPolygon(head, 3);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(box.left() - side * 0.4, box.top() + side * 0.1, side * 0.8, side * 0.8), -60 * 16,
                  120 * 16);
    } else if (symbol == QLatin1String("post")) {
        p.drawLine(QPointF(box.left(), box.top() + side * 0.1),
                   QPointF(box.left(), box.bottom() - side * 0.1));
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        p.drawLine(QPointF(box.right(), box.center().y()),
                   QPointF(box.right() - side * 0.3, box.top() + side * 0.2));
        p.drawLine(QPointF(box.right(), box.center().y()),
                   QPointF(box.right() - side * 0.3, box.bottom() - side * 0.2));
    } else if (symbol == QLatin1String("clock")) {
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        p.drawLine(box.center(), QPointF(box.center().x(), box.top() + side * 0.22));
        p.drawLine(box.center(), QPointF(box.right() - side * 0.25, box.center().y()));
    } else if (symbol == QLatin1String("dot")) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(box.center(), side * 0.1, side * 0.1);
    } else if (symbol == QLatin1String("number")) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(box, 2, 2);
        drawText(p, box, row.param(QStringLiteral("text")), Look::legendDark, side * 0.85, Qt::AlignCenter,
                 true);
    }
    p.restore();
}

} // namespace

QList<Caption> panelCaptions(const ImageRow& row) {
    QList<Caption> out;
    for (const QString& one :
         row.param(QStringLiteral("captions")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList n = one.section(QLatin1Char(':'), 0, 0).split(QLatin1Char(','));
        if (n.size() == 4)
            out.append({QRectF(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()),
                        one.section(QLatin1Char(':'), 1)});
    }
    // A series: the first box, the steps to the next box (taken in turn),
    // how many, the first number and the step between numbers; the number
    // replaces %1.
    for (const QString& one :
         row.param(QStringLiteral("series")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList n = one.section(QLatin1Char(':'), 0, 0).split(QLatin1Char(','));
        if (n.size() < 7)
            continue;
        const QStringList dx = n[4].split(QLatin1Char('/'));
        const QStringList dy = n[5].split(QLatin1Char('/'));
        const int first = n.size() > 7 ? n[7].toInt() : 1;
        const int step = n.size() > 8 ? n[8].toInt() : 1;
        const QString text = one.section(QLatin1Char(':'), 1);
        QRectF box(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        for (int i = 0; i < n[6].toInt(); ++i) {
            out.append({box, QString(text).replace(QLatin1String("%1"), QString::number(first + i * step))});
            box.translate(dx[i % dx.size()].toInt(), dy[i % dy.size()].toInt());
        }
    }
    return out;
}

QImage renderImage(const Manifest& manifest, const ImageRow& row, int scale, QString* error,
                   QList<WrittenText>* written) {
    if (written)
        written->clear();
    if (scale < 1 || scale > 4) {
        *error = QStringLiteral("scale %1 is not drawn").arg(scale);
        return QImage();
    }
    if (row.kind == QLatin1String("cutout"))
        return renderCutout(manifest, row, scale, error);
    const QSize size = row.imageSize() * scale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Each frame is drawn from its own top left, so that the texts it lists are in frame coordinates.
    const QScopedValueRollback<QList<WrittenText>*> listing(t_written, written);
    for (int f = 0; f < row.frameCount(); ++f) {
        const QRectF cell(QPointF(0, 0), QSizeF(row.frame));
        p.save();
        p.scale(scale, scale);
        p.translate((f % row.columns) * row.frame.width(), (f / row.columns) * row.frame.height());
        t_frame = f;
        t_toFrame = p.transform().inverted();
        p.setClipRect(cell);
        if (row.kind == QLatin1String("panel"))
            drawPanel(p, row, cell);
        else if (row.kind == QLatin1String("picture"))
            drawPicture(p, row, cell);
        else if (row.kind == QLatin1String("knob"))
            drawKnob(p, row, f, cell);
        else if (row.kind == QLatin1String("fader"))
            drawFader(p, row, f, cell);
        else if (row.kind == QLatin1String("slot"))
            drawSlot(p, row, cell);
        else if (row.kind == QLatin1String("button"))
            drawButton(p, row, f, cell);
        else if (row.kind == QLatin1String("lamp"))
            drawLamp(p, row, f, cell);
        else if (row.kind == QLatin1String("meter"))
            drawMeter(p, row, f, cell);
        else if (row.kind == QLatin1String("text"))
            drawLegend(p, row, f, cell);
        else if (row.kind == QLatin1String("lamps"))
            drawLamps(p, row, cell);
        else if (row.kind == QLatin1String("symbol"))
            drawSymbol(p, row, f, cell);
        else if (row.kind == QLatin1String("reverbgrid"))
            drawReverbGrid(p, row, f, cell);
        else if (row.kind == QLatin1String("emblem"))
            drawEmblem(p, row, cell);
        p.restore();
    }
    p.end();
    image.setDevicePixelRatio(scale);
    return image;
}

namespace {

bool writeIfChanged(const QString& path, const QByteArray& bytes, QStringList* errors) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        errors->append(QStringLiteral("%1: cannot be written").arg(path));
        return false;
    }
    return true;
}

} // namespace

std::uint32_t nameHash(const QString& name) {
    return NS_Utilities::pictureNameHash(QStringView(name).utf16(), std::size_t(name.size()));
}

QList<IndexEntry> pictureIndex(const QStringList& files, const QList<IndexEntry>& aliases) {
    QHash<QString, QString> answers;
    for (const QString& file : files)
        answers.insert(file, file);
    for (const auto& [name, stored] : aliases)
        if (files.contains(stored) && !answers.contains(name))
            answers.insert(name, stored);
    QList<IndexEntry> entries;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        entries.append({it.key(), it.value()});
    const auto hash = [](const QString& name) { return nameHash(name); };
    std::sort(entries.begin(), entries.end(), [&](const IndexEntry& a, const IndexEntry& b) {
        return std::pair(hash(a.first), a.first.toLatin1()) < std::pair(hash(b.first), b.first.toLatin1());
    });
    return entries;
}

QByteArray pictureIndexSource(const QString& function, const QString& collection,
                              const QList<IndexEntry>& entries, QStringList* errors) {
    // Compared as Latin-1 by the collections, held in a C string here.
    const auto plain = [](const QString& name) {
        return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
                   c != QLatin1Char('\\');
        });
    };
    QByteArray rows;
    for (const auto& [name, stored] : entries) {
        if (!plain(name) || !plain(stored)) {
            errors->append(QStringLiteral("%1: the name %2 cannot be indexed").arg(collection, name));
            return QByteArray();
        }
        rows += "    {" + QByteArray::number(nameHash(name)) + "u, \"" + name.toLatin1() + "\", \"" +
                stored.toLatin1() + "\"},\n";
    }
    const QByteArray fn = function.toLatin1();
    QByteArray source = "// Written by zel7a_artgen: the names of the image collection " +
                        collection.toLatin1() +
                        ".\n#include \"platform/utilities/PictureIndex.h\"\n\n"
                        "const NS_Utilities::PictureIndex& " +
                        fn + "();\n\n";
    if (rows.isEmpty()) {
        source +=
            "const NS_Utilities::PictureIndex& " + fn +
            "() {\n    static constexpr NS_Utilities::PictureIndex index{nullptr, 0};\n    return index;\n}\n";
        return source;
    }
    source +=
        "namespace {\n\nconstexpr NS_Utilities::PictureIndexEntry kEntries[] = {\n" + rows +
        "};\n\n} // namespace\n\nconst NS_Utilities::PictureIndex& " + fn +
        "() {\n    static constexpr NS_Utilities::PictureIndex index{kEntries, sizeof kEntries / sizeof *kEntries};\n"
        "    return index;\n}\n";
    return source;
}

bool writeCollection(const Manifest& manifest, const QString& folder, const QString& collection,
                     const QString& qrcPath, QStringList* errors, const QString& indexPath,
                     const QString& indexFunction) {
    if (!QDir().mkpath(folder)) {
        errors->append(QStringLiteral("%1: cannot be made").arg(folder));
        return false;
    }
    const QDir out(folder);
    const QDir qrcDir = QFileInfo(qrcPath).absoluteDir();
    QString qrc =
        QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/%1\">\n").arg(collection);
    bool good = true;
    // A picture whose stored bytes an earlier one has already is put into the
    // resources once: the collection reads it under both names from the one
    // stored, so a window that shows both reads and holds it once.
    QHash<QByteArray, QString> storedAs;
    QString aliases;
    QStringList files;
    QList<IndexEntry> aliased;
    for (const ImageRow& row : manifest.rows) {
        for (int scale : {1, 2}) {
            QString error;
            const QImage image = renderImage(manifest, row, scale, &error);
            if (image.isNull()) {
                errors->append(error);
                good = false;
                continue;
            }
            // Under the name the forms ask for, whatever the form it is stored in: the folder
            // serves as a collection as it is.
            const QString name = scale == 1 ? row.name : highDpiName(row.name);
            const QByteArray bytes = NS_Utilities::storedPicture(image);
            good = writeIfChanged(out.filePath(name), bytes, errors) && good;
            if (const auto same = storedAs.constFind(bytes); same != storedAs.constEnd()) {
                aliases += name + QLatin1Char('\t') + *same + QLatin1Char('\n');
                aliased.append({name, *same});
                continue;
            }
            storedAs.insert(bytes, name);
            files.append(name);
            qrc += QStringLiteral("  <file alias=\"%1\">%2</file>\n")
                       .arg(name, qrcDir.relativeFilePath(out.filePath(name)));
        }
    }
    if (!aliases.isEmpty()) {
        const QString list = out.filePath(QLatin1String(NS_Utilities::kPictureAliasesFile));
        good = writeIfChanged(list, aliases.toUtf8(), errors) && good;
        qrc += QStringLiteral("  <file alias=\"%1\">%2</file>\n")
                   .arg(QLatin1String(NS_Utilities::kPictureAliasesFile), qrcDir.relativeFilePath(list));
        // A name the folder answers as any other (it holds no picture).
        files.append(QLatin1String(NS_Utilities::kPictureAliasesFile));
    } else {
        QFile::remove(out.filePath(QLatin1String(NS_Utilities::kPictureAliasesFile)));
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    if (!indexPath.isEmpty()) {
        const QByteArray index =
            pictureIndexSource(indexFunction, collection, pictureIndex(files, aliased), errors);
        good = !index.isEmpty() && writeIfChanged(indexPath, index, errors) && good;
    }
    return writeIfChanged(qrcPath, qrc.toUtf8(), errors) && good;
}

} // namespace NSArtGen
