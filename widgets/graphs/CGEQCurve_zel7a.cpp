/*
 * Rebuilds the EQ curve from the memory API on each paint and keeps no gain in between. paintEvent
 * clears m_curve, picks the clamp range from the limit type, lets lcd_GEQGrfGainDataAdd sum the
 * band shapes into it and hands over to lcd_GEQGraphDraw, which mixes the bars over the
 * background. That order matters, because the adding step builds on whatever the curve already
 * holds. connectMemAPI and disconnectMemAPI cover the same run of parameters, and a notification
 * reaching process on the GUI thread ends in update().
 */
#include "widgets/graphs/CGEQCurve_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/graphs/EqShapeTables.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QPainter>

namespace {

// Picks the first index of gGeqHalfShapes from a gain's size in tenths of a decibel. The bounds
// are inclusive and larger gains get lower classes: 35 gives 6, 36 gives 5, 181 gives 0.
int widthClass(int magnitude) {
    if (magnitude <= 10)
        return 7;
    if (magnitude <= 35)
        return 6;
    if (magnitude <= 60)
        return 5;
    if (magnitude <= 85)
        return 4;
    if (magnitude <= 160)
        return 3;
    if (magnitude <= 170)
        return 2;
    if (magnitude <= 180)
        return 1;
    return 0;
}

QList<NSGraphs::TGraphParam> gains(short element, short first) {
    QList<NSGraphs::TGraphParam> list;
    for (int i = 0; i < CGEQCurve_zel7a::kBands; ++i)
        list.append({element, short(first + i)});
    return list;
}

} // namespace

CGEQCurve_zel7a::CGEQCurve_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CGEQCurve_zel7a::~CGEQCurve_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CGEQCurve_zel7a)

QSize CGEQCurve_zel7a::sizeHint() const {
    const QPixmap background = NS_Utilities::backgroundPixmap(this);
    return background.isNull() ? QSize(40, 30) : NSControls::logicalSize(background);
}

void CGEQCurve_zel7a::addBands(std::array<qint16, 272>& curve, const std::array<int, kBands>& gains,
                               short maximum, short minimum) {
    for (int i = 0; i < kBands; ++i) {
        const int g = gains[std::size_t(i)];
        if (g == 0)
            continue;
        const int magnitude = qAbs(g);
        // Whole decibels, rounded down but at least 1, so a gain of 5 still uses the first step
        // and 37 uses step 3.
        const int m = qMax(1, magnitude / 10);
        // A gain beyond the table's steps has no shape: the band adds nothing.
        if (m > EqShapeDesign::kGeqSteps)
            continue;
        const GeqHalfShape& shape = gGeqHalfShapes[widthClass(magnitude)][m - 1];
        if (!shape.levels || shape.first > 270)
            continue;
        // The half shape holds v levels running from its far end to its centre, so distance k from
        // the centre reads levels[v - 1 - k]. With first at 251, v is 20, the centre is levels[19]
        // and the shape reaches 19 points out.
        const int v = 271 - shape.first;
        // Bands sit nine points apart, band 1 at 8 and band 30 at 269. Band 0 would land at -1, so
        // it is put at point 0.
        const int c = i == 0 ? 0 : 9 * i - 1;
        const int sign = g < 0 ? -1 : 1;
        const auto add = [&](int position, int level) {
            const int sum = curve[std::size_t(position)] + sign * level;
            // Clamping the running sum loses what went over: at 10000, adding 500 stops at 10240,
            // and taking 500 off again leaves 9740.
            curve[std::size_t(position)] = qint16(qBound(int(minimum), sum, int(maximum)));
        };
        // The left side stops at k = 1 because the right loop adds the centre at k = 0. Starting
        // no further out than c keeps c - k from going below 0.
        for (int k = qMin(c, v - 1); k >= 1; --k)
            add(c - k, shape.levels[v - 1 - k]);
        const int right = qMin(v, kPoints - c);
        for (int k = 0; k < right; ++k)
            add(c + k, shape.levels[v - 1 - k]);
    }
}

void CGEQCurve_zel7a::lcd_GEQGrfGainDataAdd(short maximum, short minimum) {
    std::array<int, kBands> g{};
    if (m_memAPI && memAPIReady())
        for (int i = 0; i < kBands; ++i)
            g[std::size_t(i)] =
                m_memAPI->MAPI_getValue(element, short(parameter + i), channel, false, nullptr);
    addBands(m_curve, g, maximum, minimum);
}

void CGEQCurve_zel7a::lcd_GEQGraphDraw(unsigned short limitType, QPainter& painter) {
    if (m_background.isNull()) {
        const QPixmap form = NS_Utilities::backgroundPixmap(this);
        if (!form.isNull()) {
            m_background = form;
        } else {
            m_background = NSControls::renderWidgetPixmap(
                this, [this](QPainter& p) { p.fillRect(rect(), palette().color(backgroundRole())); });
        }
    }
    painter.drawPixmap(0, 0, m_background);
    const qreal ratio = devicePixelRatioF();
    QImage bars(size() * ratio, QImage::Format_ARGB32);
    bars.setDevicePixelRatio(ratio);
    bars.fill(Qt::black);
    {
        QPainter p(&bars);
        p.setPen(palette().color(foregroundRole()));
        const int w = width(), h = height();
        for (int i = 0; i <= w - 3; ++i) {
            // Stretches the 271 points over the width: at 542 pixels, two neighbouring columns
            // share a point.
            const int v = m_curve[std::size_t(i * kPoints / w)];
            // Above limit type 2 the full height stands for 40 dB of cut, hanging from the top;
            // otherwise each half stands for 20 dB. At height 100, a curve value of -5120 is 10 dB
            // and gives 25 pixels either way.
            const int length =
                limitType > 2 ? int(qAbs(v) / 512.0 * h / 40) : int(qAbs(v) / 512.0 * (h / 2) / 20);
            if (length == 0)
                continue;
            const int x = i + 1;
            if (limitType > 2)
                p.drawLine(x, 0, x, length - 1);
            else if (v < 1)
                p.drawLine(x, h / 2 + 1, x, h / 2 + length);
            else
                p.drawLine(x, h / 2 - length, x, h / 2 - 1);
        }
    }
    QImage mixed = m_background.toImage().convertToFormat(QImage::Format_ARGB32);
    // The loop below walks both images in step, so unequal sizes would index outside one of them;
    // the background alone is shown then.
    if (mixed.size() != bars.size())
        return;
    for (int y = 0; y < bars.height(); ++y) {
        const QRgb* b = reinterpret_cast<const QRgb*>(bars.constScanLine(y));
        QRgb* m = reinterpret_cast<QRgb*>(mixed.scanLine(y));
        for (int x = 0; x < bars.width(); ++x) {
            if ((b[x] & 0xFFFFFF) == 0)
                continue;
            m[x] =
                qRgba(int(0.6 * qRed(b[x]) + 0.4 * qRed(m[x])), int(0.6 * qGreen(b[x]) + 0.4 * qGreen(m[x])),
                      int(0.6 * qBlue(b[x]) + 0.4 * qBlue(m[x])), 255);
        }
    }
    mixed.setDevicePixelRatio(ratio);
    painter.drawImage(0, 0, mixed);
}

void CGEQCurve_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_curve.fill(0);
    const int limitType = m_memAPI && memAPIReady() ? m_memAPI->MAPI_getValue(element, short(parameter - 1),
                                                                              channel, false, nullptr)
                                                    : 0;
    const short maximum = limitType <= 2 ? 10240 : 0;
    lcd_GEQGrfGainDataAdd(maximum, short(maximum - 20480));
    // A negative limit type would wrap to a large unsigned number and be drawn as cut only,
    // although the curve was clamped for both directions.
    lcd_GEQGraphDraw(quint16(qMax(0, limitType)), painter);
}

void CGEQCurve_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    // The limit type and the 31 gains.
    for (int p = parameter - 1; p < parameter + kBands; ++p)
        m_memAPI->MAPI_registerObserver(this, observerKey(element, p, channel), nullptr);
}

void CGEQCurve_zel7a::disconnectMemAPI() {
    if (m_bound && memAPIReady() && m_memAPI)
        for (int p = parameter - 1; p < parameter + kBands; ++p)
            m_memAPI->MAPI_unregisterObserver(this, observerKey(element, p, channel));
    m_bound = false;
}

void CGEQCurve_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // The 31 band gains, by element number (never the elements after them).
    const QList<NSGraphs::TGraphParam> bands = gains(element, parameter);
    switch (op) {
    case kProcessReset:
        NSGraphs::resetParams(*m_memAPI, channel, bands);
        break;
    case kProcessPaste:
        NSGraphs::pasteRecords(*m_memAPI, NSGraphs::streamOf(data), channel, bands);
        break;
    case kProcessCopy:
        NSGraphs::copyRecords(*m_memAPI, NSGraphs::streamOf(data), channel, bands);
        // Copying changes no gain, so the repaint below is skipped.
        return;
    default:
        break;
    }
    update();
}
