/*
 * Draws a reverb as three decay envelopes, a reverb-time curve and a filter curve in a slanted 3-D
 * box, with ten draggable knobs bound to console parameters. A drag turns the pointer into a value
 * and writes it to the console; the picture follows when the knob's process() reads the value back
 * and calls SetParameter. That stores it in the model, may change the zoom and marks the affected
 * point lists in m_flags. The next paint rebuilds the marked lists before drawing. Knobs and graph
 * share the model and the visible time span, so positions, activity and curves change together
 * with the zoom.
 */
#include "widgets/graphs/CReverbGraph_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <cmath>

namespace {

// The row order carries meaning: the constructor creates the knobs in this order, and
// connectMemAPI numbers them by it, so the second row (type 3) gets kEffectParam2. Later rows are
// also painted over earlier ones. Tracks that start at x = 36 put the handle, 3 pixels inside the
// image, on the box's left edge at 39.
const std::array<ReverbKnob::Spec, 10> kKnobs = {{
    {1, "ReverbTimeKnobWithAlpha.png", {36, 317}, {316, 317}, {89, 0}, 36, 2, 0, 69},
    {3, "ReverbInitialDelayWithAlpha.png", {36, 331}, {316, 331}, {83, 0}, 42, 2, 0, 1250},
    {7, "ReverbHiRatioWithAlpha.png", {126, 94}, {406, 94}, {61, 0}, 18, 3, 1, 10},
    {8, "ReverbLowRatioWithAlpha.png", {126, 108}, {406, 108}, {73, 0}, 18, 3, 1, 14},
    {2, "ReverbDiffusionWithAlpha.png", {126, 122}, {406, 122}, {71, 0}, 12, 2, 0, 10},
    {6, "ReverbRoomSizeWithAlpha.png", {36, 359}, {316, 359}, {75, 0}, 12, 3, 0, 31},
    {9, "ReverbDelayWithAlpha.png", {36, 345}, {316, 345}, {54, 0}, 12, 2, 0, 63},
    {12, "ReverbLowFreqWithAlpha.png", {320, 294}, {410, 204}, {30, 10}, 36, 2, 1, 59},
    {4, "ReverbHPFWithAlpha.png", {36, 125}, {126, 35}, {4, 10}, 36, 2, 0, 52},
    {5, "ReverbLPFWithAlpha.png", {0, 90}, {90, 0}, {4, 10}, 36, 2, 34, 60},
}};

// Defaults of parameter types 0 … 13 by reverb type.
constexpr int kDefaults[6][14] = {
    {0, 26, 10, 200, 0, 43, 30, 8, 12, 51, 127, 0, 32, 64},
    {0, 17, 10, 15, 0, 47, 25, 8, 12, 51, 127, 0, 32, 64},
    {0, 2, 9, 0, 8, 50, 19, 7, 10, 26, 127, 1, 32, 64},
    {0, 7, 8, 0, 0, 52, 23, 8, 9, 47, 127, 1, 32, 64},
    {0, 25, 10, 0, 15, 47, 15, 4, 7, 0, 127, 2, 32, 64},
    {0, 25, 10, 0, 15, 47, 15, 4, 7, 0, 127, 2, 32, 64},
};

// Indexed by band, with band 0 at the front of the box and band 2 at the back.
const QColor kOutline[3] = {QColor(0, 0, 255), QColor(0, 139, 255), QColor(0, 204, 255)};
const QColor kHatching[3] = {QColor(6, 10, 176), QColor(6, 99, 176), QColor(6, 141, 176)};
const QColor kCurve(255, 0, 255);
const QColor kMarker(204, 255, 0);
const QColor kIdleText(255, 255, 255);
const QColor kInactiveText(106, 116, 121);
// Fill colours of bands 0, 1, 2 by diffusion 0 … 10.
constexpr int kFill[11][3][3] = {
    {{7, 29, 43}, {7, 29, 43}, {7, 29, 43}},     {{7, 27, 57}, {7, 36, 57}, {7, 40, 57}},
    {{7, 25, 70}, {7, 43, 70}, {7, 51, 70}},     {{7, 23, 83}, {7, 50, 83}, {7, 63, 83}},
    {{7, 21, 96}, {7, 57, 96}, {7, 74, 96}},     {{6, 19, 110}, {6, 64, 110}, {6, 85, 110}},
    {{6, 18, 123}, {6, 71, 123}, {6, 96, 123}},  {{6, 16, 136}, {6, 78, 136}, {6, 108, 136}},
    {{6, 14, 149}, {6, 85, 149}, {6, 119, 149}}, {{6, 12, 163}, {6, 92, 163}, {6, 130, 163}},
    {{6, 10, 176}, {6, 99, 176}, {6, 141, 176}},
};

// One saved zoom for every reverb graph of the process (GUI thread only).
int s_savedZoom = -1;

using NSGraphs::truncated;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. A non-finite value gives 0, and the
// bound keeps the conversion to int in range.
int roundedAway(double v) {
    return std::isfinite(v) ? int(std::round(qBound(-1.0e9, v, 1.0e9))) : 0;
}

// Types whose knob stands at a time along the horizontal axis, so its place depends on the span as
// well as on the value.
bool timeKnob(int type) {
    return type == 1 || type == 3 || type == 6 || type == 7 || type == 8 || type == 9;
}

// Types whose knob slides diagonally on a logarithmic scale from 20 to 20000 Hz.
bool frequencyKnob(int type) {
    return type == 4 || type == 5 || type == 12;
}

// Level above the baseline: −60 dB and below at 0, 0 dB and above at 60.
float lifted(float level) {
    // For example -45 gives 15. Callers scale the 60 steps to the box's 84 pixels of height.
    return level <= -60.0f ? 0.0f : level < 0.0f ? level + 60.0f : 60.0f;
}

// An index outside the list takes the nearest end, so a marker near the edge of the box still
// finds a point; an empty list gives (0, 0).
QPoint pointAt(const QPolygon& list, int i) {
    if (list.isEmpty())
        return QPoint();
    return list.at(qBound(0, i, int(list.size()) - 1));
}

// The outline of a 4 by 4 rectangle covers 5 by 5 pixels, which leaves the given point exactly in
// the middle.
void square(QPainter& painter, const QPoint& centre) {
    painter.drawRect(centre.x() - 2, centre.y() - 2, 4, 4);
}

} // namespace

// The spans must stay in ascending order, because AutoZoom takes the first one that is large
// enough.
const std::array<int, CReverbGraph_zel7a::kZoomCount> CReverbGraph_zel7a::kZoomSpans = {
    500, 1000, 2000, 3000, 4000, 5000, 10000, 25000, 50000};

// ---- knob

ReverbKnob::ReverbKnob(CReverbGraph_zel7a* graph, const Spec& spec)
    : QObject(graph), m_graph(graph), m_spec(spec) {
    element = parameter = channel = -1;
    m_image = NS_Utilities::loadPixmap(QStringLiteral("orv3_revb_%1").arg(QLatin1String(spec.image)));
    if (!m_image.isNull()) {
        const QSize size = NSControls::logicalSize(m_image);
        m_imageWidth = size.width();
        m_halfHeight = size.height() / 2;
        if (!m_image.hasAlphaChannel()) {
            // An image without alpha gets a mask guessed from its border colour, so that its
            // background does not cover the graph.
            const QBitmap mask = m_image.createHeuristicMask(true);
            if (!mask.isNull())
                m_image.setMask(mask);
        }
    }
}

ReverbKnob::~ReverbKnob() {
    // Released here, while the knob's own members still exist; they are destroyed after this body
    // has run.
    releaseBinding();
}

// This and the five functions after it only hand the call to the proxy base; the knob adds no
// behaviour of its own.
QString ReverbKnob::namedAddress() const {
    return TMemProxy_zel7a::namedAddress();
}
bool ReverbKnob::isUndoEnable() const {
    return TMemProxy_zel7a::isUndoEnable();
}
int ReverbKnob::numDefaultKind() const {
    return TMemProxy_zel7a::numDefaultKind();
}
void ReverbKnob::setNamedAddress(const QString& text) {
    TMemProxy_zel7a::setNamedAddress(text);
}
void ReverbKnob::setUndoEnable(bool enable) {
    TMemProxy_zel7a::setUndoEnable(enable);
}
void ReverbKnob::setNumDefaultKind(int kind) {
    TMemProxy_zel7a::setNumDefaultKind(kind);
}

// Turns a console value into the graph's units; consoleValue() is the way back, and an offset
// changed in one must change in the other. For the low-pass knob console 0 becomes 34 and 26
// becomes 60, the ends of its table row. The initial delay is stretched linearly from the
// console's range to 0 … 1250.
double ReverbKnob::graphValue(int v) const {
    switch (m_spec.type) {
    case ReverbModel::kInitialDelay: {
        // An unbound parameter has no range: it maps to the low end.
        const int range = m_consoleMaximum - m_consoleMinimum;
        if (range == 0)
            return m_spec.minimum;
        return m_spec.minimum + double(v - m_consoleMinimum) / range * (m_spec.maximum - m_spec.minimum);
    }
    case ReverbModel::kLpf:
        return v + 34;
    case ReverbModel::kHiRatio:
    case ReverbModel::kLoRatio:
    case ReverbModel::kLowFreq:
        return v + 1;
    default:
        return v;
    }
}

int ReverbKnob::consoleValue(float g) const {
    switch (m_spec.type) {
    case ReverbModel::kInitialDelay: {
        const double span = double(m_spec.maximum) - m_spec.minimum;
        // The divisor comes from the knob's table row, not from the console, so an unread console
        // range does no harm here: the result is then m_consoleMinimum.
        return truncated(m_consoleMinimum +
                         (g - m_spec.minimum) / span * (m_consoleMaximum - m_consoleMinimum));
    }
    case ReverbModel::kLpf:
        return truncated(g - 34);
    case ReverbModel::kHiRatio:
    case ReverbModel::kLoRatio:
    case ReverbModel::kLowFreq:
        return truncated(g - 1);
    default:
        return truncated(g);
    }
}

void ReverbKnob::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    // The range is read once per connection and kept, since both conversions of the initial delay
    // depend on it.
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
    m_consoleMaximum = m_memAPI->MAPI_maxValue(element, parameter, channel, nullptr);
    m_consoleMinimum = m_memAPI->MAPI_minValue(element, parameter, channel, nullptr);
}

void ReverbKnob::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI || op > kProcessResetAlt)
        return;
    // Off the main thread nothing is applied, because SetParameter changes the widget. The posted
    // event names only this observer; neither data nor op goes with it.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI& api = *m_memAPI;
    switch (op) {
    case kProcessRefresh: {
        // A refresh ignores the delivered data and asks the memory API for the current value.
        const double g = graphValue(api.MAPI_getValue(element, parameter, channel, false, nullptr));
        // Compared as whole numbers, so a repeated delivery of the same value costs no new curves
        // and no repaint.
        if (truncated(g) != m_current) {
            // m_current has to be set here: SetParameter fills only the model, while knobRect()
            // places the frequency knobs by m_current.
            m_current = truncated(g);
            m_graph->SetParameter(m_spec.type, float(g));
        }
        break;
    }
    case kProcessReset:
    case kProcessResetAlt:
        // Reset, paste and copy act on this knob's single parameter. For paste and copy, data is a
        // record stream and not a value.
        NSGraphs::resetParams(api, channel, {{element, parameter}});
        break;
    case kProcessPaste:
        NSGraphs::pasteRecords(api, NSGraphs::streamOf(data), channel, {{element, parameter}});
        break;
    case kProcessCopy:
        NSGraphs::copyRecords(api, NSGraphs::streamOf(data), channel, {{element, parameter}});
        break;
    default:
        break;
    }
}

void ReverbKnob::setValue(float value) {
    // A knob that is inactive at the present zoom refuses to write, even while it is being
    // dragged.
    if (!isActive() || !m_memAPI || !memAPIReady() || m_silent != 0)
        return;
    // Writes to the console and leaves m_current and the model alone; both change when process()
    // handles the refresh.
    m_memAPI->MAPI_setValue(element, parameter, channel, consoleValue(value),
                            m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
}

// The handle's rectangle in widget coordinates, derived anew from the model on every call.
// Painting, hit testing and the edit marker all use it, so they agree on where a knob is.
QRect ReverbKnob::knobRect() const {
    const QPoint s = m_spec.trackStart, e = m_spec.trackEnd;
    const int type = m_spec.type;
    int x = s.x(), y = s.y();
    if (timeKnob(type)) {
        const float t = qMax(m_graph->model().knobTime(type), 0.0f);
        // The initial delay is measured against a fixed 500, the span of zoom 0 that a press on it
        // selects. The other time knobs use the visible span: a time of 500 in a span of 2000
        // stands a quarter along the 280 pixels, at x = 106.
        const float g = type == ReverbModel::kInitialDelay ? 500.0f : m_graph->span();
        // A time beyond the span parks the knob at the end of its track.
        x = qBound(s.x(), roundedAway(s.x() + qMin(t, g) / g * (e.x() - s.x())), e.x());
    } else if (frequencyKnob(type)) {
        // Bounded twice, by the knob's own range and by the table's length, so an odd value cannot
        // read outside the table.
        const int index = qBound(int(m_spec.minimum), m_current, int(m_spec.maximum));
        const float table =
            ReverbTables::kFrequencyTable[std::size_t(qBound(0, index, ReverbTables::kFrequencyCount - 1))];
        const double f = qBound(20.0, double(table), 20000.0);
        const double decade = std::log(1000.0);
        // Position is proportional to the logarithm of the frequency: 200 Hz is a third of the way
        // from 20 to 20000, about 30 of the 90 pixels. The track runs upwards, so y falls while x
        // rises, and the bounds must be sorted with qMin and qMax.
        x = qBound(qMin(s.x(), e.x()), truncated(s.x() + std::log(f / 20) / (decade / (e.x() - s.x()))),
                   qMax(s.x(), e.x()));
        y = qBound(qMin(s.y(), e.y()), truncated(s.y() + std::log(f / 20) / (decade / (e.y() - s.y()))),
                   qMax(s.y(), e.y()));
    } else {
        // What remains is a linear track. Diffusion 5 of 0 … 10 stands halfway, at x = 126 + 140 =
        // 266.
        const double range = double(m_spec.maximum) - m_spec.minimum;
        const double f = range == 0 ? 0 : (m_graph->GetParameter(type) - m_spec.minimum) / range;
        x = qBound(qMin(s.x(), e.x()), truncated(s.x() + f * (e.x() - s.x())), qMax(s.x(), e.x()));
        y = qBound(qMin(s.y(), e.y()), truncated(s.y() + f * (e.y() - s.y())), qMax(s.y(), e.y()));
    }
    if (m_image.isNull())
        return QRect(x, y, 1, 1);
    // Both corners belong to the rectangle, so it is one pixel wider than the image and right()
    // equals x + m_imageWidth. DrawEditMarker counts back from that edge for the low-pass knob.
    return QRect(QPoint(x, y), QPoint(x + m_imageWidth, y + m_halfHeight));
}

// Whether the knob has anything to choose from at the visible span; a ratio knob needs more than
// one value, the room size more than none. The answer can change with the zoom. An inactive knob
// writes nothing and shows no edit marker.
bool ReverbKnob::isActive() const {
    const int type = m_spec.type;
    if (type == ReverbModel::kHiRatio || type == ReverbModel::kLoRatio)
        return m_graph->model().activeSpanValue(type, m_graph->span()) > 1;
    if (type == ReverbModel::kRoomSize)
        return m_graph->model().activeSpanValue(type, m_graph->span()) > 0;
    return true;
}

QString ReverbKnob::text() const {
    if (!m_memAPI)
        return QStringLiteral("None");
    QString text;
    m_memAPI->MAPI_valueText(channel, 0, &text, nullptr, truncated(m_graph->GetParameter(m_spec.type)), false,
                             element, parameter);
    // simplified() first turns tabs and line breaks into spaces, so removing spaces afterwards
    // takes out all white space; "1.2 s" becomes "1.2s".
    return NSControls::shownText(text.simplified().remove(u' '));
}

namespace {

// The font is part of the key because a layout prepared for one font has the wrong glyphs and size
// for another.
struct LaidOutKey {
    QString text;
    QFont font;
    bool operator==(const LaidOutKey& other) const { return text == other.text && font == other.font; }
};

// Must combine the same fields that operator== compares, or equal keys could land in different
// buckets.
size_t qHash(const LaidOutKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font);
}

// A value text laid out in a font, shared by every graph (they paint on the
// GUI thread only): a window opened again lays out none of the texts it
// showed before.
QStaticText laidOut(const QString& text, const QFont& font) {
    // chosen: every value of every knob a show moves through, and more;
    // emptied when full.
    constexpr qsizetype kMost = 1024;
    static QHash<LaidOutKey, QStaticText> kept;
    LaidOutKey key{text, font};
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    QStaticText laid(text);
    // Without this, text that looks like markup would be interpreted as rich text.
    laid.setTextFormat(Qt::PlainText);
    // Lays the text out now, in the font drawKnobs sets on its painter. The size() used there for
    // centring depends on it.
    laid.prepare(QTransform(), font);
    // Emptying the cache does not disturb the knobs, as each holds its own implicitly shared copy.
    if (kept.size() >= kMost)
        kept.clear();
    kept.insert(std::move(key), laid);
    return laid;
}

} // namespace

// The text is asked for at every paint, but laid out again only when the string or font differs
// from last time. The returned reference shows the new text after the next call, so it should not
// be kept.
const QStaticText& ReverbKnob::shownText(const QFont& font) {
    const QString now = text();
    if (now != m_shownString || font != m_shownFont) {
        m_shownString = now;
        m_shownFont = font;
        m_shownText = laidOut(now, font);
    }
    return m_shownText;
}

// ---- graph

CReverbGraph_zel7a::CReverbGraph_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    m_model.setKind(0);
    m_model.setVisibleSpan(span());
    // One point per pixel column of the 280-pixel time axis; UpdateEnvelopePoints has arrays of
    // the same size.
    m_model.setPointCount(280);
    CreateFreqMemoryPoints();
    CreateReverbTimeMemoryPoints();
    CreateAmpMemoryPoints();
    m_knobFont = QFont(QStringLiteral("DejaVu Sans"));
    m_knobFont.setPixelSize(8);
    // The knobs must exist before setDefaults() below, which gives each its starting value.
    for (const ReverbKnob::Spec& spec : kKnobs)
        m_knobs.append(new ReverbKnob(this, spec));
    for (int b = 0; b < 3; ++b)
        m_fill[std::size_t(b)] = QColor(kFill[10][b][0], kFill[10][b][1], kFill[10][b][2]);
    // Cleared before the defaults are set, because AutoZoom returns at once during construction
    // and could not fit the zoom to them.
    m_constructing = false;
    setDefaults(Large_Hall);
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CReverbGraph_zel7a::~CReverbGraph_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CReverbGraph_zel7a)

void CReverbGraph_zel7a::CreateFreqMemoryPoints() {
    // The quotient ln(1000)/90 is rounded to single precision; so are (x − 39)/90 and its product
    // with 90, while the subtraction from 209 is made in double precision. That order gives the
    // baselines (59, 273), (89, 242) and (119, 213) of 100 Hz, 1 kHz and 10 kHz exactly.
    const float step = float(std::log(1000.0) / 90.0);
    static constexpr int kFrequencies[10] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    m_freqGrid.clear();
    for (int f : kFrequencies) {
        // For 100 Hz the sum is 59.97, so x = 59; the rise is 20, y = 189, and the baseline lies
        // at 189 + 84 = 273.
        const int x = truncated(39 + std::log(f / 20.0) / step);
        const float u = float(x - 39) / 90.0f;
        const float rise = u * 90.0f;
        const int y = truncated(209.0 - double(rise));
        // Three points per frequency: top of the left wall, foot of the wall, far end of the
        // floor. gridLines() steps through the list in threes and relies on this order.
        m_freqGrid << QPoint(x, y) << QPoint(x, y + 84) << QPoint(x + 280, y + 84);
        // Just these three frequencies carry an envelope; their floor lines become the baselines
        // of bands 0, 1 and 2.
        const int band = f == 100 ? 0 : f == 1000 ? 1 : f == 10000 ? 2 : -1;
        if (band >= 0) {
            m_baseStart[std::size_t(band)] = QPoint(x, y + 84);
            m_baseEnd[std::size_t(band)] = QPoint(x + 280, y + 84);
        }
    }
}

void CReverbGraph_zel7a::CreateReverbTimeMemoryPoints() {
    m_timeGrid.clear();
    for (int i = 0; i <= 20; ++i) {
        const int x = 39 + roundedAway(i / 20.0 * 280);
        m_timeGrid << QPoint(x, 293) << QPoint(x + 90, 203);
    }
}

// Level lines on the left wall, 7 pixels apart; as 84 pixels stand for 60 dB, each step is 5 dB.
void CReverbGraph_zel7a::CreateAmpMemoryPoints() {
    m_levelGrid.clear();
    for (int i = 0; i <= 12; ++i) {
        const int y = 209 + roundedAway(i / 12.0 * 84);
        m_levelGrid << QPoint(39, y) << QPoint(129, y - 90);
    }
}

// Returns a flat list in which each pair of points is one line. The corner of a frequency line is
// therefore listed twice, as the end of one piece and the start of the next.
QList<QPoint> CReverbGraph_zel7a::gridLines() const {
    QList<QPoint> lines;
    // Frequency lines: up the left wall, then across the floor.
    for (qsizetype i = 0; i + 2 < m_freqGrid.size(); i += 3)
        lines << m_freqGrid[i] << m_freqGrid[i + 1] << m_freqGrid[i + 1] << m_freqGrid[i + 2];
    lines << m_timeGrid << m_levelGrid;
    // The box: floor, wall and the 0 dB top.
    lines << QPoint(39, 293) << QPoint(319, 293) << QPoint(129, 203) << QPoint(409, 203) << QPoint(39, 209)
          << QPoint(129, 119) << QPoint(129, 119) << QPoint(409, 119) << QPoint(39, 209) << QPoint(319, 209);
    return lines;
}

// Null for types without a knob, which are 0, 10, 11 and 13; setDefaults() passes those too and
// has to check.
ReverbKnob* CReverbGraph_zel7a::knobOfType(int type) const {
    for (ReverbKnob* knob : m_knobs)
        if (knob->type() == type)
            return knob;
    return nullptr;
}

float CReverbGraph_zel7a::GetParameter(int type) const {
    // Types 1 … 12 are the ones SetParameter stores in the model; anything else reads as 0.
    if (type <= 0 || type >= 13)
        return 0;
    return float(m_model.parameter(type));
}

void CReverbGraph_zel7a::setReverbType(const revType type) {
    // Setting the same type again keeps the present values instead of returning them to the
    // defaults.
    if (type == m_type)
        return;
    m_type = type;
    setDefaults(type);
    // Two neighbouring types share a kind: 0 and 1 give 0, 2 and 3 give 1, 4 and 5 give 2. No
    // flags are raised here because setDefaults() has just raised them all, and the lists are not
    // rebuilt before the next paint.
    m_model.setKind(int(type) / 2);
}

void CReverbGraph_zel7a::setDefaults(int type) {
    const int row = qBound(0, type, 5);
    for (int i = 0; i <= 13; ++i) {
        // The knob takes its value separately, since SetParameter does not pass it on.
        if (ReverbKnob* knob = knobOfType(i))
            knob->setCurrentValue(kDefaults[row][i]);
        SetParameter(i, float(kDefaults[row][i]));
    }
    // During the first pass the model mixes old and new values. In this pass every call, and the
    // zoom chosen in it, sees the complete row.
    for (int i = 0; i <= 13; ++i)
        SetParameter(i, float(kDefaults[row][i]));
}

// Stores the value and notes which point lists it makes stale; nothing is computed until the
// paint. Many calls in a row, as from setDefaults(), thus cost one rebuild.
void CReverbGraph_zel7a::SetParameter(int type, float value) {
    if (type > 13 || type < 0)
        return;
    // Types 0 and 13 are accepted but never reach the model.
    if (type >= 1 && type <= 12)
        m_model.setParameter(type, value);
    AutoZoom(type);
    // Diffusion also picks the fill colours, brighter with a higher value.
    if (type == ReverbModel::kDiffusion) {
        const int row = qBound(0, truncated(value), 10);
        for (int b = 0; b < 3; ++b)
            m_fill[std::size_t(b)] = QColor(kFill[row][b][0], kFill[row][b][1], kFill[row][b][2]);
    }
    // A type missing here would leave its envelopes outdated on screen. Type 7 touches the high
    // band alone and type 8 the two lower ones; the filter types 4 and 5 mark everything.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 9:
    case 11:
    case 12:
        m_flags |= Band0 | Band1 | Band2;
        break;
    case 7:
        m_flags |= Band2;
        break;
    case 8:
        m_flags |= Band0 | Band1;
        break;
    case 4:
    case 5:
        m_flags |= AllFlags;
        break;
    default:
        break;
    }
    // The types that also move the reverb-time curve; 2, 9 and 11 change envelopes only.
    if (type == 1 || type == 3 || type == 6 || type == 7 || type == 8 || type == 12)
        m_flags |= TimeCurve;
    update();
}

void CReverbGraph_zel7a::setZoom(int zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = qBound(0, zoom, kZoomCount - 1);
    // The model must know the new span before the signal goes out and before anything is sampled
    // or any knob placed.
    m_model.setVisibleSpan(span());
    emit zoomUpdated(m_zoom);
    m_flags = AllFlags;
    update();
}

// Fits the span to the reverb time. Type -1 is the call at the end of a drag; types 1, 6 and 11
// come from SetParameter, and others are ignored. Type 11 refits even when automatic zoom is
// switched off.
void CReverbGraph_zel7a::AutoZoom(int type) {
    if (!m_autoZoomPermitted || m_constructing)
        return;
    if (type != -1 && type != 1 && type != 6 && type != 11)
        return;
    if (type != 11 && !m_autoZoom)
        return;
    const float t = m_model.knobTime(ReverbModel::kReverbTime);
    int z = kZoomCount - 1;
    for (int k = 0; k < kZoomCount; ++k) {
        // Takes the first span that leaves 5 percent free: a time of 1800 fits 2000 (limit 1900),
        // while 1950 moves on to 3000. A time too long for all of them keeps the largest.
        if (kZoomSpans[std::size_t(k)] * 0.95f > t) {
            z = k;
            break;
        }
    }
    setZoom(z);
}

// ---- point lists

void CReverbGraph_zel7a::updateData() {
    if (m_flags & Band2)
        UpdateEnvelopePoints(2, m_baseStart[2], m_baseEnd[2]);
    if (m_flags & Band1)
        UpdateEnvelopePoints(1, m_baseStart[1], m_baseEnd[1]);
    if (m_flags & Band0)
        UpdateEnvelopePoints(0, m_baseStart[0], m_baseEnd[0]);
    if (m_flags & TimeCurve)
        UpdateReverbTimePoints();
    if (m_flags & FilterCurve)
        UpdateFilterPoints();
    // Cleared once every marked list is rebuilt, so a repaint without a change computes nothing.
    m_flags = 0;
}

// Builds 282 points: the start of the baseline, one point for each of 280 columns, and its end,
// which closes the shape along the floor.
void CReverbGraph_zel7a::UpdateEnvelopePoints(int band, const QPoint& s, const QPoint& e) {
    std::array<float, 280> levels{};
    const int n = m_model.sampleEnvelope(band, levels);
    QPolygon& points = m_envelopes[std::size_t(band)];
    points.resize(282);
    points[0] = s;
    for (int j = 0; j < 280; ++j) {
        // Columns the model did not fill lie on the baseline.
        const float l = j < n ? lifted(levels[std::size_t(j)]) : 0.0f;
        // 60 steps span 84 pixels, so -30 dB rises 42: on the 100 Hz baseline y goes from 273 to
        // 231. qMin keeps a point from falling below the baseline.
        points[j + 1] = QPoint(s.x() + j, qMin(truncated(s.y() - l * 84 / 60), s.y()));
    }
    points[281] = e;
    // What is drawn: the same outline without the inner points of level runs
    // (the tail on the baseline, the top at 0 dB), which add nothing to the
    // shape but cost the fill and the stroke a segment each.
    QPolygon& outline = m_outlines[std::size_t(band)];
    outline.clear();
    outline.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint p = points[i];
        if (i > 0 && i + 1 < points.size()) {
            // Compares with the last point kept, not the last one visited, so a level run shrinks
            // to its two ends: x = 60 … 100 at one height leaves 60 and 100. The first point is
            // always kept, so last() has something to return.
            const QPoint before = outline.last(), after = points[i + 1];
            if (before.y() == p.y() && after.y() == p.y() && before.x() < p.x() && p.x() < after.x())
                continue;
        }
        outline << p;
    }
}

// One point per pixel of depth, front to back. Each is placed as on a flat floor and then slanted:
// halfway back with half the span, x = 179 and y = 248 become (224, 248).
void CReverbGraph_zel7a::UpdateReverbTimePoints() {
    std::array<float, 90> times{};
    m_model.sampleReverbTime(times);
    const float g = span();
    m_timeCurve.resize(90);
    for (int i = 0; i < 90; ++i) {
        // Times outside the span are held at the edges of the floor.
        const int x = qBound(39, truncated(39 + times[std::size_t(i)] / g * 280), 319);
        const int y = 293 - i;
        const float u = float(x - 39) / 280.0f, v = float(293 - y) / 90.0f;
        m_timeCurve[i] = QPoint(truncated(u * 280 + v * 90 + 39), truncated(293 - v * 90));
    }
}

void CReverbGraph_zel7a::UpdateFilterPoints() {
    std::array<float, 90> levels{};
    m_model.sampleFilter(levels);
    m_filterCurve.resize(90);
    for (int i = 0; i < 90; ++i) {
        const int x = 39 + i;
        // The level is bounded to the wall's height before the slant is applied. At i = 45 and -30
        // dB, y is 251, and the slant lifts it by 45 to give the point (84, 206).
        const int y = qBound(209, truncated(293 - lifted(levels[std::size_t(i)]) * 84 / 60), 293);
        const float u = float(x - 39) / 90.0f, v = float(293 - y) / 84.0f;
        m_filterCurve[i] = QPoint(truncated(u * 90 + 39), truncated(293 - v * 84 - u * 90));
    }
}

// ---- painting

void CReverbGraph_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap background = NS_Utilities::backgroundPixmap(this);
    // Leaves before updateData(), so the flags stay set and the lists are built at a later paint
    // that has a background.
    if (background.isNull()) {
        painter.fillRect(rect(), palette().color(backgroundRole()));
        return;
    }
    updateData();
    // From the back of the box to the front, so that nearer bands cover farther ones. Curves,
    // knobs and the edit marker follow on top.
    for (int band = 2; band >= 0; --band)
        drawEnvelopePolygon(painter, band);
    for (int band = 2; band >= 0; --band)
        drawEnvelopeLines(painter, band);
    painter.setPen(QPen(kCurve, 0));
    painter.drawPolyline(m_timeCurve);
    painter.drawPolyline(m_filterCurve);
    drawKnobs(painter);
    DrawEditMarker(painter);
}

void CReverbGraph_zel7a::drawEnvelopePolygon(QPainter& painter, int band) {
    // The fill alone: drawEnvelopeLines outlines every envelope after all
    // are filled, over what a nearer one's fill covered of it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill[std::size_t(band)]);
    painter.drawPolygon(m_outlines[std::size_t(band)]);
    // Must be reset, or the drawPolygon in drawEnvelopeLines would fill the shape again instead of
    // outlining it.
    painter.setBrush(Qt::NoBrush);
}

void CReverbGraph_zel7a::drawEnvelopeLines(QPainter& painter, int band) {
    const QPolygon& points = m_envelopes[std::size_t(band)];
    if (points.isEmpty())
        return;
    painter.setPen(QPen(kOutline[band], 0));
    painter.drawPolygon(m_outlines[std::size_t(band)]);
    // The hatching of every third column, in one call.
    const int base = m_baseStart[std::size_t(band)].y();
    // One column in three out of 280 is at most 94 lines, so the list never outgrows its built-in
    // room.
    QVarLengthArray<QLine, 96> hatching;
    // Walks the full list, because the thinned outline lacks a point for every column. The first
    // and last points are only the ends of the baseline.
    for (int j = 1; j <= 280 && j < points.size(); ++j) {
        const QPoint p = points[j];
        // Each band hatches its own third of the columns, so overlapping hatchings stay apart.
        // Columns of no height are skipped.
        if (p.x() % 3 == band && p.y() < base)
            hatching.append(QLine(p.x(), base, p.x(), p.y()));
    }
    painter.setPen(QPen(kHatching[band], 0));
    painter.drawLines(hatching.constData(), int(hatching.size()));
}

void CReverbGraph_zel7a::drawKnobs(QPainter& painter) {
    painter.setFont(m_knobFont);
    for (ReverbKnob* knob : m_knobs) {
        const QRect r = knob->knobRect();
        // Translation and clip are set per knob and undone by restore(); without that, each knob
        // would be drawn relative to the one before.
        painter.save();
        painter.translate(r.topLeft());
        const QPixmap& image = knob->image();
        const bool active = knob->isActive();
        if (!image.isNull()) {
            const QSize size = NSControls::logicalSize(image);
            const int rowHeight = size.height() / (knob->spec().rows == 3 ? 3 : 2);
            // Row 0 is the idle look, 1 pressed, 2 inactive. An image with two rows has no
            // inactive look, so such a knob keeps one of the first two.
            const int row = !active && knob->spec().rows == 3 ? 2 : knob->pressed() ? 1 : 0;
            // The source rectangle counts device pixels and the target logical ones, hence the
            // ratio. The last line of each row is left out.
            const qreal ratio = image.devicePixelRatio();
            painter.drawPixmap(
                QRectF(0, 0, size.width(), rowHeight - 1), image,
                QRectF(0, row * rowHeight * ratio, size.width() * ratio, (rowHeight - 1) * ratio));
        }
        painter.setPen(!active && !image.isNull() ? kInactiveText : knob->pressed() ? kMarker : kIdleText);
        // Centred over the text width, from the top of the text origin, and
        // cut to the text's box as a text longer than the box always was.
        const QStaticText& text = knob->shownText(m_knobFont);
        const QPoint origin = knob->spec().textOrigin;
        painter.setClipRect(QRect(origin.x(), origin.y(), knob->spec().textWidth, 9), Qt::IntersectClip);
        painter.drawStaticText(
            QPointF(origin.x() + (knob->spec().textWidth - text.size().width()) / 2, origin.y()), text);
        painter.restore();
    }
}

void CReverbGraph_zel7a::DrawEditMarker(QPainter& painter) {
    if (!m_pressed)
        return;
    ReverbKnob* knob = nullptr;
    // A selected knob that is inactive gets no marker.
    for (ReverbKnob* k : m_knobs)
        if (k->type() == m_selectedType && k->isActive()) {
            knob = k;
            break;
        }
    if (!knob)
        return;
    const QRect k = knob->knobRect();
    painter.setPen(QPen(kMarker, 0));
    painter.setBrush(Qt::NoBrush);
    // The column of the handle, counted from the box's left edge: the handle is 3 pixels inside
    // the knob, so a knob at its track start of 36 gives 0.
    const int c = k.left() + 3 - 39;
    switch (knob->type()) {
    case ReverbModel::kReverbTime:
    case ReverbModel::kInitialDelay:
    case ReverbModel::kDecay:
        // Down to the front edge, across the floor to the back, then up each band to its envelope,
        // which shows where that time cuts all three.
        painter.drawLine(k.left() + 3, k.top(), c + 39, 293);
        painter.drawLine(c + 39, 293, c + 129, 203);
        for (int b = 0; b < 3; ++b) {
            const QPoint s = m_baseStart[std::size_t(b)];
            const QPoint p = pointAt(m_envelopes[std::size_t(b)], c);
            painter.drawLine(s.x() + c, s.y(), s.x() + c, p.y() + 2);
            square(painter, QPoint(s.x() + c, p.y()));
        }
        break;
    case ReverbModel::kRoomSize:
        // The outline of an upright slice through the box at the handle's time.
        painter.drawPolygon(
            QPolygon({QPoint(k.left() + 3, k.top()), QPoint(c + 39, 293), QPoint(c + 129, 203),
                      QPoint(c + 129, 119), QPoint(c + 39, 209), QPoint(c + 39, k.top())}));
        break;
    case ReverbModel::kHpf: {
        const int i = k.left() + 3 - 39;
        const QPoint f = pointAt(m_filterCurve, i);
        painter.drawLine(k.left() + 3, k.bottom(), i + 39, f.y() - 2);
        square(painter, QPoint(i + 39, f.y()));
        break;
    }
    case ReverbModel::kLpf: {
        // The handle of this knob lies 5 pixels in from its right edge, so the column is counted
        // from there: i + 39 equals k.right() - 5.
        const int i = k.right() - 44;
        const QPoint f = pointAt(m_filterCurve, i - 1);
        painter.drawLine(k.right() - 5, k.bottom(), i + 39, f.y() - 2);
        square(painter, QPoint(i + 39, f.y()));
        break;
    }
    case ReverbModel::kHiRatio:
        // This marker stops at the back edge of the floor, y = 203; the low ratio's goes on across
        // the floor to the front edge, 90 pixels left and 90 down.
        painter.drawLine(k.left() + 3, k.bottom(), k.left() + 3, 201);
        square(painter, QPoint(k.left() + 3, 203));
        break;
    case ReverbModel::kLoRatio:
        painter.drawLine(k.left() + 3, k.bottom(), k.left() + 3, 203);
        painter.drawLine(k.left() + 3, 203, k.left() - 87, 293);
        square(painter, QPoint(k.left() - 87, 293));
        break;
    case ReverbModel::kLowFreq: {
        // This knob moves along the slanted right edge of the floor. At its track start of 320, j
        // is 1 and the line lies at y = 293, the front edge; the matching curve point has index j
        // - 1.
        const int j = k.left() - 319;
        const QPoint r = pointAt(m_timeCurve, j - 1);
        painter.drawLine(k.left(), k.top(), k.left(), 294 - j);
        painter.drawLine(k.left(), 294 - j, r.x() + 3, 294 - j);
        painter.drawRect(QRect(QPoint(r.x() - 1, 292 - j), QPoint(r.x() + 3, 296 - j)));
        break;
    }
    default:
        break;
    }
}

// ---- mouse

ReverbKnob* CReverbGraph_zel7a::knobAt(const QPoint& p) const {
    // Searched backwards because later knobs are painted on top, so the one seen is the one hit.
    for (qsizetype i = m_knobs.size() - 1; i >= 0; --i)
        if (m_knobs[i]->knobRect().contains(p))
            return m_knobs[i];
    return nullptr;
}

TMemProxy_zel7a* CReverbGraph_zel7a::realMemoryProxy(QMouseEvent* event) {
    // Proxy requests for a mouse position go to the knob under it; away from the knobs there is
    // none.
    return event ? knobAt(event->position().toPoint()) : nullptr;
}

void CReverbGraph_zel7a::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = nullptr;
    m_autoZoomPermitted = false;
    const QPoint at = event->position().toPoint();
    ReverbKnob* knob = knobAt(at);
    if (!knob)
        return;
    m_pressed = knob;
    knob->setPressed(true);
    // Pointer and knob position at the press are kept so that a move is measured from them, and a
    // grabbed time or frequency knob does not jump to the pointer.
    knob->pressPosition = at;
    knob->pressRect = knob->knobRect();
    m_selectedType = knob->type();
    if (knob->type() == ReverbModel::kInitialDelay) {
        // Zoom 0 shows the span of 500 that this knob's track is scaled to; the release brings the
        // former zoom back.
        s_savedZoom = m_zoom;
        setZoom(0);
    }
    update();
}

void CReverbGraph_zel7a::mouseMoveEvent(QMouseEvent* event) {
    ReverbKnob* knob = m_pressed;
    if (!knob)
        return;
    const QPoint at = event->position().toPoint();
    // Where the knob's corner would be if it had followed the pointer freely; the branches below
    // project it onto the track.
    const QPoint d = knob->pressRect.topLeft() + (at - knob->pressPosition);
    const QPoint s = knob->spec().trackStart, e = knob->spec().trackEnd;
    const int type = knob->type();
    const float minimum = knob->spec().minimum, maximum = knob->spec().maximum;
    float value = 0;
    if (timeKnob(type)) {
        const float g = type == ReverbModel::kInitialDelay ? 500.0f : span();
        const int length = e.x() - s.x();
        // The reverse of the time formula in knobRect(); the two must use the same span or the
        // knob would drift from the pointer.
        const float t = length == 0 ? 0 : g * float(d.x() - s.x()) / float(length);
        value = float(m_model.valueForTime(type, t));
    } else if (frequencyKnob(type)) {
        // Averages the way right and the way up, as the track is diagonal. With r = 90, a move of
        // 30 right and 30 up gives p = 30 and 200 Hz; 30 to the right alone counts as 15.
        const int p = ((d.x() - s.x()) + (s.y() - d.y())) / 2;
        const int r = ((e.x() - s.x()) + (s.y() - e.y())) / 2;
        const double f = r == 0 ? 20.0 : 20.0 * std::exp(std::log(1000.0) / r * p);
        const int index = ReverbModel::indexForFrequency(float(f));
        // These limits repeat the minimum and maximum in kKnobs and must change with them.
        value = float(type == ReverbModel::kHpf   ? qBound(0, index, 52)
                      : type == ReverbModel::kLpf ? qBound(34, index, 60)
                                                  : qBound(1, index, 59));
    } else {
        const int length = e.x() - s.x();
        // Uses the pointer itself and not its travel, with 10 pixels taken off: at x = 276 on the
        // track from 126, 140 of 280 gives the middle value.
        value = length == 0 ? minimum
                            : minimum + float(at.x() - s.x() - 10) / float(length) * (maximum - minimum);
    }
    value = qBound(minimum, value, maximum);
    // Writes only when the whole number changes, so small pointer moves do not flood the console.
    if (truncated(value) != knob->currentValue())
        knob->setValue(value);
}

void CReverbGraph_zel7a::mouseReleaseEvent(QMouseEvent*) {
    ReverbKnob* knob = m_pressed;
    if (!knob)
        return;
    // Has to come before AutoZoom(-1) below, which would otherwise return at once.
    m_autoZoomPermitted = true;
    knob->setPressed(false);
    m_selectedType = -1;
    update();
    // Only a drag of the initial delay leaves a zoom here. It is restored first, so that AutoZoom,
    // if enabled, has the last word.
    if (s_savedZoom >= 0) {
        setZoom(s_savedZoom);
        s_savedZoom = -1;
    }
    AutoZoom(-1);
    m_pressed = nullptr;
}

// ---- binding

void CReverbGraph_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    int n = 0;
    for (QObject* child : children()) {
        // Counts knobs alone, in the order of their creation; a child of another kind does not
        // shift the parameter numbers.
        auto* knob = qobject_cast<ReverbKnob*>(child);
        if (!knob)
            continue;
        ++n;
        // The name must be set before the bind, which is made on the graph's own channel for every
        // knob.
        knob->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(n));
        knob->freeAddressList();
        m_memAPI->MAPI_bindProxy(knob, channel);
    }
    update();
}

// Empty because values arrive through the process() of the single knobs.
void CReverbGraph_zel7a::process(const quint8*, int, quint32) {}
