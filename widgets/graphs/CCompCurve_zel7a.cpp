/*
 * Turns dynamics settings into drawn transfer curves. Connecting subscribes a widget to the list
 * its parameters method returns; a refresh makes process read all the settings again into
 * m_values, and updateErasePixmap has repaintScreenPrimitive draw them, using the whole-decibel
 * formulas in NSDynamics and single-pixel lines. The painters read m_values by fixed index, so the
 * order in which process fills it must change together with them. Refreshes on other threads are
 * posted instead of handled there.
 */
#include "widgets/graphs/CCompCurve_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"

#include "widgets/graphs/GraphsCommon.h"

#include <QPainter>
#include <cmath>

namespace {

const QColor kCurveColour(139, 183, 212);
// Elements of the compressor and gate modules.
constexpr short kCompType = 3, kCompRatio = 6, kCompGain = 7, kCompKnee = 8;
constexpr short kGateType = 7, kGateRange = 9;
// The drawn output range in decibels, both ends included. Its span of 90 is the divisor in the
// compressor's scale, and the gate's scale has the 72 written out.
constexpr int kBottom = -72, kTop = 18;

// The output slope above the threshold by ratio index (1:1 … infinite).
constexpr double kRatioFactor[16] = {
    1,           0.869565217, 0.769230769, 0.666666666666666, 0.588235294, 0.5, 0.4,  0.333333333333333,
    0.285714285, 0.25,        0.2,         0.166666666666666, 0.125,       0.1, 0.05, 0};

// Cuts toward zero, so -17.5 becomes -17. The bounds keep the conversion to int defined, and a
// value that is not finite becomes 0.
int truncDb(double v) {
    return std::isfinite(v) ? int(std::trunc(qBound(-1.0e9, v, 1.0e9))) : 0;
}

// How far the curve is pulled down at d decibels from the threshold, before the callers scale it
// by 1 - f. At 1:1 the scaled amount is therefore 0.
int kneeTerm(int knee, int d) {
    switch (knee) {
    case 1:
        return d <= 2 ? 2 : 0;
    case 2:
        return d <= 4 ? 2 : 0;
    case 3:
        return d == 0 ? 4 : d <= 6 ? 2 : 0;
    case 4:
        return d < 3 ? 4 : d <= 10 ? 2 : 0;
    case 5:
        return d == 0 ? 6 : d < 5 ? 4 : d <= 14 ? 2 : 0;
    default:
        return 0;
    }
}

// Cuts twice, and both cuts shape the curve. For x -10, t -20, f 0.25 and knee 4, the line gives
// -17.5, cut to -17; the knee takes off 1.5, and -18.5 is cut to -18. A single cut at the end
// would give -19.
int compressor(int x, int t, double f, int knee) {
    const int y = x < t ? x : truncDb((x - t) * f + t);
    return truncDb(y - (1 - f) * kneeTerm(knee, qAbs(x - t)));
}

int expander(int x, int t, double f, int knee) {
    if (f == 1)
        return x;
    // Avoids dividing by zero for the infinite ratio: one decibel below the threshold then lowers
    // the output to t - 100.
    if (f == 0)
        f = 0.01;
    const int y = x < t ? truncDb((x - t) / f + t) : x;
    return truncDb(y - (1 - f) * kneeTerm(knee, qAbs(x - t)));
}

bool outOfRange(int y) {
    return y < kBottom || y > kTop;
}

} // namespace

namespace NSDynamics {

int compOutput(int type, int x, int t, int ratio, int knee, int gain, int gainMaximum) {
    const double f = kRatioFactor[qBound(0, ratio, 15)];
    switch (type) {
    case 0:
        // Gain is cut to whole decibels: 25 adds 2, and -5 adds nothing. This result is not
        // limited here; the painter handles values outside its range.
        return compressor(x, t, f, knee) + gain / 10;
    case 1:
        return qBound(-128, expander(x, t, f, knee) + gain / 10, 127);
    case 2:
    case 3: {
        // For the companders knee is a width: expansion starts more than knee + 1 decibels below
        // the threshold, while the rounding at the threshold is fixed at 4 decibels either side.
        const int w = knee + 1;
        const double e = kRatioFactor[type == 2 ? 10 : 3];
        const int c = compressor(0, t, f, 2);
        // b shifts the curve so that, at full gain, an input of 0 comes out at 0 when c is between
        // -18 and 6. For t -20 and f 0.5, c and b are both -10, and the output -10 is raised to 0.
        // Each 10 steps of gain below the maximum lower the curve by one decibel, until b reaches
        // 6.
        const int b = qMin(qMax(c, -18) + (gainMaximum - gain) / 10, 6);
        const int term = f != 1 && qAbs(x - t) <= 4 ? 2 : 0;
        const int y = x < t ? x : truncDb((x - t) * f + t);
        int r = qMin(truncDb(y - (1 - f) * term) - b, 0);
        // Steepens the curve below the knee: the factor is 4 for type 2 and about 0.5 for type 3.
        // With t -20 and w 3, an input of -30 lies 7 below the edge and loses a further 28 or 3.5
        // decibels.
        if (x < t - w)
            r = truncDb(r - ((t - w) - x) * (1 / e - 1));
        return qBound(-128, r, 127);
    }
    default:
        return 0;
    }
}

int gateOutput(int type, int x, int t, int range) {
    // The range is stored negative (−70 the deepest): lowering adds it.
    if (type == 0)
        return x > t ? x : x + range;
    // An input equal to the threshold counts as below it: ducking leaves it alone, and the gate
    // lowers it.
    return x > t ? x + range : x;
}

void drawPixelLine(QPainter& painter, int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int longer = qMax(qAbs(dx), qAbs(dy));
    // A segment of no length is one pixel, and the division by longer below needs it handled
    // first.
    if (longer == 0) {
        painter.drawLine(x0, y0, x0, y0);
        return;
    }
    const int step = 1;
    for (int s = 0; s <= longer; s += step) {
        int x, y;
        // The longer axis moves one pixel a step, so the line has no gaps. From (0,0) to (4,2), y
        // runs 0, 0, 1, 1, 2.
        if (qAbs(dx) >= qAbs(dy)) {
            x = x0 + (dx < 0 ? -s : s);
            y = y0 + s * dy / longer;
        } else {
            y = y0 + (dy < 0 ? -s : s);
            x = x0 + s * dx / longer;
        }
        painter.drawLine(x, y, x, y);
    }
}

} // namespace NSDynamics

// ---- compressor curve

CCompCurve_zel7a::CCompCurve_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CCompCurve_zel7a::~CCompCurve_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CCompCurve_zel7a)

QSize CCompCurve_zel7a::sizeHint() const {
    return m_background.isNull() ? QSize(40, 30) : NSControls::logicalSize(m_background);
}

// Connecting and disconnecting share this list, so that what was observed is also let go.
QList<short> CCompCurve_zel7a::parameters() const {
    return {parameter, kCompGain, kCompKnee, kCompRatio, kCompType};
}

void CCompCurve_zel7a::repaintScreenPrimitive(QPainter& painter) {
    // Taken once and kept, before a curve becomes the widget's background; a later query could
    // return a picture that already holds a curve.
    if (m_background.isNull()) {
        const QPixmap form = NS_Utilities::backgroundPixmap(this);
        m_background = !form.isNull() ? form : NSControls::renderWidgetPixmap(this, [this](QPainter& p) {
            p.fillRect(rect(), palette().color(backgroundRole()));
        });
    }
    painter.drawPixmap(0, 0, m_background);
    // Tenths become whole decibels, so -205 gives -20. The inner qMax keeps the bounds in order
    // even if the maximum is below the minimum.
    const int t = qBound(m_values[1], m_values[0], qMax(m_values[1], m_values[2])) / 10;
    const int gain = m_values[3], gainMax = m_values[5], knee = m_values[6], ratio = m_values[9],
              type = m_values[12];
    const auto out = [&](int x) { return NSDynamics::compOutput(type, x, t, ratio, knee, gain, gainMax); };
    const int w = width() - 1, h = height() - 1;
    const auto column = [w](int i) { return i * w / 90; };
    const auto row = [h](int y) { return h + h * (kBottom - y) / 90; };
    QPen pen(kCurveColour, 0);
    painter.setPen(pen);
    int i0 = 0;
    while (true) {
        int i1 = i0 + 1;
        // Skips inputs that fall on the same pixel column: at width 46, two decibels share each
        // column. At width 1 no further column is found and the loop ends.
        while (i1 <= 89 && column(i1) <= column(i0))
            ++i1;
        if (i1 > 89)
            break;
        int y0 = out(i0 + kBottom), y1 = out(i1 + kBottom);
        int end = i1;
        if (!(outOfRange(y0) && outOfRange(y1))) {
            if (outOfRange(y1)) {
                y1 = qBound(kBottom, y1, kTop);
                // Index i1 - 1 still lies in the column of i0, so a curve leaving the range ends
                // in a vertical stroke to the edge.
                end = i1 - 1;
            } else if (outOfRange(y0)) {
                y0 = qBound(kBottom, y0, kTop);
            }
            NSDynamics::drawPixelLine(painter, column(i0), row(y0), column(end), row(y1));
        }
        i0 = i1;
    }
}

void CCompCurve_zel7a::updateErasePixmap(QPixmap* pixmap) {
    ++m_renders;
    NSGraphs::installErasePicture(this, pixmap,
                                  [this](QPainter& painter) { repaintScreenPrimitive(painter); });
}

void CCompCurve_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    {
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        NSGraphs::observeParams(*m_memAPI, this, element, channel, parameters(), true);
    }
    // Draws even if nothing was read or the values equal the initial zeros, a case in which
    // process returns without drawing.
    updateErasePixmap(nullptr);
    update();
}

void CCompCurve_zel7a::disconnectMemAPI() {
    if (m_bound && memAPIReady() && m_memAPI)
        NSGraphs::observeParams(*m_memAPI, this, element, channel, parameters(), false);
    // Cleared even when the memory is not ready, so that a second call does nothing.
    m_bound = false;
}

void CCompCurve_zel7a::process(const quint8*, int op, quint32) {
    if (op != kProcessRefresh || !memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI& api = *m_memAPI;
    qint16 values[13];
    // This order sets the slots the painter reads: threshold at 0, gain at 3, knee at 6, ratio at
    // 9.
    const short shaped[4] = {parameter, kCompGain, kCompKnee, kCompRatio};
    for (int k = 0; k < 4; ++k) {
        values[3 * k] = qint16(api.MAPI_getValue(element, shaped[k], channel, false, nullptr));
        values[3 * k + 1] = qint16(api.MAPI_minValue(element, shaped[k], channel, nullptr));
        values[3 * k + 2] = qint16(api.MAPI_maxValue(element, shaped[k], channel, nullptr));
    }
    values[12] = qint16(api.MAPI_getValue(element, kCompType, channel, false, nullptr));
    // Read into a local array first, so that a refresh that changes none of the 13 numbers costs
    // no redraw.
    if (std::equal(values, values + 13, m_values))
        return;
    std::copy(values, values + 13, m_values);
    updateErasePixmap(nullptr);
    update();
}

// ---- gate curve

CGateCurve_zel7a::CGateCurve_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CGateCurve_zel7a::~CGateCurve_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CGateCurve_zel7a)

QSize CGateCurve_zel7a::sizeHint() const {
    return m_pixmap.isNull() ? QSize(40, 30) : NSControls::logicalSize(m_pixmap);
}

void CGateCurve_zel7a::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
}

QList<short> CGateCurve_zel7a::parameters() const {
    return {parameter, kGateRange, kGateType};
}

void CGateCurve_zel7a::repaintScreenPrimitive(QPainter& painter) {
    // Limits the stored values themselves; the next refresh overwrites them with what it reads.
    m_values[0] = qBound(m_values[1], m_values[0], qMax(m_values[1], m_values[2]));
    m_values[3] = qBound(m_values[4], m_values[3], qMax(m_values[4], m_values[5]));
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap);
    else
        painter.fillRect(rect(), palette().color(backgroundRole()));
    const int t = m_values[0] / 10, range = m_values[3], type = m_values[6];
    const int h = height();
    // One pixel per decibel, not scaled to the widget: -72 falls on the bottom line and 18 lies 90
    // pixels higher, so the full range needs a height of 91.
    const auto row = [h](int y) { return (h - 1) - y - 72; };
    painter.setPen(QPen(kCurveColour, 0));
    for (int c = 0; c <= width() - 2; ++c) {
        int y0 = NSDynamics::gateOutput(type, c - 72, t, range);
        int y1 = NSDynamics::gateOutput(type, c - 71, t, range);
        if (outOfRange(y0) && outOfRange(y1))
            continue;
        // Enters from the edge. With a gate at -30 and range -70, input -30 gives -100, which is
        // drawn from -72 up to -29 in the next column.
        if (outOfRange(y0)) {
            y0 = qBound(kBottom, y0, kTop);
            NSDynamics::drawPixelLine(painter, c, row(y0), c + 1, row(y1));
        } else if (outOfRange(y1)) {
            y1 = qBound(kBottom, y1, kTop);
            NSDynamics::drawPixelLine(painter, c, row(y0), c, row(y1));
        } else {
            NSDynamics::drawPixelLine(painter, c, row(y0), c + 1, row(y1));
        }
    }
}

void CGateCurve_zel7a::updateErasePixmap(QPixmap* pixmap) {
    NSGraphs::installErasePicture(this, pixmap,
                                  [this](QPainter& painter) { repaintScreenPrimitive(painter); });
}

void CGateCurve_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    // Draws nothing itself; the curve is drawn when process handles a refresh.
    NSGraphs::observeParams(*m_memAPI, this, element, channel, parameters(), true);
}

void CGateCurve_zel7a::disconnectMemAPI() {
    if (m_bound && memAPIReady() && m_memAPI)
        NSGraphs::observeParams(*m_memAPI, this, element, channel, parameters(), false);
    m_bound = false;
}

void CGateCurve_zel7a::process(const quint8*, int op, quint32) {
    if (op != kProcessRefresh || !memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI& api = *m_memAPI;
    const short shaped[2] = {parameter, kGateRange};
    for (int k = 0; k < 2; ++k) {
        m_values[3 * k] = qint16(api.MAPI_getValue(element, shaped[k], channel, false, nullptr));
        m_values[3 * k + 1] = qint16(api.MAPI_minValue(element, shaped[k], channel, nullptr));
        m_values[3 * k + 2] = qint16(api.MAPI_maxValue(element, shaped[k], channel, nullptr));
    }
    m_values[6] = qint16(api.MAPI_getValue(element, kGateType, channel, false, nullptr));
    // Redraws on each handled refresh, without comparing old and new values as the compressor
    // curve does.
    updateErasePixmap(nullptr);
    update();
}
