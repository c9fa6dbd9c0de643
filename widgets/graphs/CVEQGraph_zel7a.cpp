/*
 * Draws the response curves of a six-band equaliser and lets the mouse drag its bands. On a
 * refresh, process() reads the raw console values, turns them into physical ones through
 * m_converters and hands them to applyModel(), which fills m_values and m_model; painting and hit
 * testing read from there. A drag goes the other way: the mouse handlers put one value in the
 * pending slot, and valueChanged() converts it back and writes it to the memory API. The drag does
 * not touch m_values itself, so the picture follows when a refresh comes in. InitialiseEffect()
 * has to build the converters before either direction can work.
 */
#include "widgets/graphs/CVEQGraph_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

const QColor kScale(103, 119, 132);
// Indexed by curve number: 0 first, then bands 1 to 6. kSelected has the same order.
const QColor kNormal[7] = {QColor(255, 255, 255), QColor(120, 9, 11), QColor(120, 78, 12),
                           QColor(108, 112, 13),  QColor(6, 112, 13), QColor(6, 112, 115),
                           QColor(108, 8, 139)};
const QColor kSelected[7] = {QColor(255, 255, 255), QColor(255, 0, 0), QColor(255, 152, 0),
                             QColor(255, 255, 0),   QColor(0, 255, 0), QColor(0, 255, 255),
                             QColor(204, 0, 255)};
// Indexed by model type, like m_values, and not by memory parameter number. The band frequencies,
// for example, sit at 6, 10, 14, 18, 22 and 26: 100, 200, 400, 800, 1600 and 3200.
constexpr float kVeqDefaults[37] = {0,    0,   0, 2,      1,      0,      100,    1,     0, 1,    200,  1, 0,
                                    1,    400, 1, 0,      1,      800,    1,      0,     1, 1600, 2,    1, 0,
                                    3200, 0,   0, 307.4f, 10.53f, 0.029f, -1.32f, 1.84f, 0, 0,    44100};
// Frequency and gain of each band: what reset, copy and paste cover.
constexpr short kBandParameters[12] = {12, 13, 16, 17, 20, 21, 24, 25, 28, 29, 32, 33};
// The memory parameters the graph observes. The converter of parameter p is at p - kFirst, so
// parameter 13 uses m_converters[2].
constexpr int kFirst = 11, kLast = 36;

using NSGraphs::truncated;

} // namespace

CVEQGraph_zel7a::CVEQGraph_zel7a(QWidget* parent, const char* name) : QLabel(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setPointerImgFilename(QStringLiteral("orv3_eqK9T_VEQPointer.png"));
    ChangeHighFreq();
    setDefault();
    setNumDefaultKind(0);
}

CVEQGraph_zel7a::~CVEQGraph_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CVEQGraph_zel7a)

// ---- conversions

short CVEQGraph_zel7a::FreqToBin(double f, double lo, double hi, int w) {
    // Guards the logarithms and the division below; bad input lands in column 0.
    if (f <= 0 || lo <= 0 || hi <= lo || w <= 0)
        return 0;
    // Equal frequency ratios take equal widths. From 20 to 20000 over 300 pixels a pixel is 0.01
    // decades, so 200 falls in column 100. A frequency below lo gives a negative column, and the
    // bounds keep the result within a short.
    return short(qBound(-32768, truncated(std::log10(f / lo) / (std::log10(hi / lo) / w)), 32767));
}

double CVEQGraph_zel7a::BinToFreq(double b, double lo, double hi, int w) {
    if (w <= 0 || lo <= 0 || hi <= 0)
        return lo;
    // The inverse of FreqToBin(): with the same axis, column 100 gives 20 * 10^(100 * 3 / 300) =
    // 200.
    return lo * std::pow(10.0, b * std::log10(hi / lo) / w);
}

int CVEQGraph_zel7a::LevToBin(double level, double top, double bottom, int h) {
    // Row 0 is the top level. With 20 to -20 over 100 rows, level 10 is in row 25. An empty range
    // gives row 0 instead of a division by zero.
    return top == bottom ? 0 : truncated(h * (top - level) / (top - bottom));
}

double CVEQGraph_zel7a::BinToLev(double b, double top, double bottom, int h) {
    return h == 0 ? top : top - (top - bottom) * b / h;
}

int CVEQGraph_zel7a::GetFreqTag(short band) {
    // The tags are model types, used directly as indices into m_values. Callers must keep to bands
    // 1 to 6 or test for -1 first.
    static constexpr int tags[7] = {-1, 6, 10, 14, 18, 22, 26};
    return band >= 1 && band <= 6 ? tags[band] : -1;
}
int CVEQGraph_zel7a::GetLevTag(short band) {
    static constexpr int tags[7] = {-1, 5, 8, 12, 16, 20, 25};
    return band >= 1 && band <= 6 ? tags[band] : -1;
}
int CVEQGraph_zel7a::GetQTag(short band) {
    // Bands 1 and 6 have no such value and give -1, which must not be used as an index.
    static constexpr int tags[7] = {-1, -1, 9, 13, 17, 21, -1};
    return band >= 1 && band <= 6 ? tags[band] : -1;
}

void CVEQGraph_zel7a::SetVolatileData(long type, float value) {
    // There is a single pending slot. A drag that changes level and frequency must call
    // valueChanged() after each, or the second would overwrite the first.
    m_pendingType = type;
    m_pendingValue = value;
}
void CVEQGraph_zel7a::GetVolatileData(long& type, float& value) const {
    type = m_pendingType;
    value = m_pendingValue;
}

bool CVEQGraph_zel7a::bandOn(int band) const {
    if (band == 1)
        return m_values[4] != 0;
    // Bands 2 to 5 lie four model types apart: their switches are at 7, 11, 15 and 19. Curve 0
    // counts as on, and numbers outside 0 to 6 as off.
    if (band >= 2 && band <= 5)
        return m_values[std::size_t(7 + 4 * (band - 2))] != 0;
    if (band == 6)
        return m_values[24] != 0;
    return band == 0;
}

// ---- axes

void CVEQGraph_zel7a::ZoomIn() {
    // Halving both ends keeps level 0 at the same height. A range of 20 to -20 becomes 10 to -10,
    // and the range is left alone once half of it would be 2 or less.
    if ((m_top - m_bottom) / 2 > 2) {
        m_top /= 2;
        m_bottom /= 2;
    }
}
void CVEQGraph_zel7a::ZoomOut() {
    // Doubles the range as long as the result stays below 200: a span of 80 becomes 160, a span of
    // 100 stays.
    if ((m_top - m_bottom) * 2 < 200) {
        m_top *= 2;
        m_bottom *= 2;
    }
}
void CVEQGraph_zel7a::ShiftUp() {
    if (m_top > 0) {
        // One step is one division of the vertical scale. The window moves to lower levels, so the
        // curves move up: 20 to -20 becomes 15 to -25.
        const double d = (m_top - m_bottom) / 8;
        m_top -= d;
        m_bottom -= d;
    }
}
void CVEQGraph_zel7a::ShiftDown() {
    if (m_bottom < 0) {
        const double d = (m_top - m_bottom) / 8;
        m_top += d;
        m_bottom += d;
    }
}
void CVEQGraph_zel7a::doZoomIn() {
    ZoomIn();
    update();
}
void CVEQGraph_zel7a::doZoomOut() {
    ZoomOut();
    update();
}
void CVEQGraph_zel7a::ChangeHighFreq() {
    m_high = m_model.sampleRate() < 88200 ? 20000 : 40000;
}

void CVEQGraph_zel7a::setPointerImgFilename(const QString& name) {
    m_pointerName = name;
    m_pointer = NS_Utilities::loadPixmap(name);
    update();
}

QSize CVEQGraph_zel7a::sizeHint() const {
    const QPixmap background = NS_Utilities::backgroundPixmap(this);
    return background.isNull() ? QSize(40, 30) : NSControls::logicalSize(background);
}

void CVEQGraph_zel7a::applyModel(int type, float value) {
    // m_values and m_model are set together here and must stay equal, since pointers are placed
    // from the one and curves computed from the other.
    if (type < 0 || type >= 37)
        return;
    m_values[std::size_t(type)] = value;
    m_model.setParameter(type, value);
}

void CVEQGraph_zel7a::setDefault() {
    for (int type = 0; type < 37; ++type)
        applyModel(type, kVeqDefaults[type]);
}

void CVEQGraph_zel7a::setG1Status(int status) {
    // While this is false, the pointer of band 1 is drawn at level 0 and a drag of that band
    // changes its frequency alone. m_hiLevelActive does the same for band 6.
    m_loLevelActive = status > 1;
}
void CVEQGraph_zel7a::setG6Status(int status) {
    m_hiLevelActive = status > 1;
}

// ---- memory

void CVEQGraph_zel7a::InitialiseEffect(IMemAPI& api) {
    // Cleared first because the converters are found by position: on a second bind, appended ones
    // would leave the old ranges in use.
    m_converters.clear();
    for (int p = kFirst; p <= kLast; ++p)
        m_converters.push_back(createVeqParam(p, api.MAPI_minValue(element, short(p), channel, nullptr),
                                              api.MAPI_maxValue(element, short(p), channel, nullptr)));
    for (int p = kFirst; p <= kLast; ++p) {
        const quint32 key = observerKey(element, p, channel);
        // Binding may happen again with the same address; removing the key first keeps one
        // registration for it.
        api.MAPI_unregisterObserver(this, key);
        api.MAPI_registerObserver(this, key, nullptr);
    }
    if (QObject* fs = api.MAPI_fsNotifier(nullptr))
        connect(fs, SIGNAL(valueChanged(int)), this, SLOT(handle_sampleFreqChange(int)),
                Qt::UniqueConnection);
}

void CVEQGraph_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    m_memAPI->MAPI_lock(true);
    InitialiseEffect(*m_memAPI);
    m_memAPI->MAPI_lock(false);
}

void CVEQGraph_zel7a::write(int p, int raw) {
    // Does not check m_memAPI, so callers test it first. The value goes to the memory only, not to
    // m_values.
    m_memAPI->MAPI_setValue(element, short(p), channel, raw, m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
}

void CVEQGraph_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Model, pixmaps and widget belong to the GUI thread, so elsewhere the call just posts an
    // event for this observer.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI& api = *m_memAPI;
    QList<NSGraphs::TGraphParam> bands;
    for (short p : kBandParameters)
        bands.append({element, p});
    switch (op) {
    case kProcessRefresh: {
        int rate = api.MAPI_sampleRate(nullptr);
        // Other rates are treated as 48000: 32000, for example, gives the 20000 upper end.
        if (rate != 44100 && rate != 88200 && rate != 96000)
            rate = 48000;
        m_model.setSampleRate(rate);
        m_high = rate < 88200 ? 20000 : 40000;
        // A refresh rereads the whole range, whichever key caused it. A parameter without a
        // converter becomes 0.
        for (int p = kFirst; p <= kLast; ++p) {
            const int raw = api.MAPI_getValue(element, short(p), channel, false, nullptr);
            const std::size_t i = std::size_t(p - kFirst);
            const float physical =
                i < m_converters.size() && m_converters[i] ? m_converters[i]->toPhysical(raw) : 0;
            applyModel(veqParameterRow(p)->modelType, physical);
        }
        break;
    }
    case kProcessReset:
    case kProcessResetAlt:
        NSGraphs::resetParams(api, channel, bands);
        break;
    case kProcessPaste:
        NSGraphs::pasteRecords(api, NSGraphs::streamOf(data), channel, bands);
        break;
    case kProcessCopy:
        NSGraphs::copyRecords(api, NSGraphs::streamOf(data), channel, bands);
        break;
    default:
        break;
    }
    update();
}

void CVEQGraph_zel7a::valueChanged() {
    if (!memAPIReady() || !m_memAPI)
        return;
    for (int p = kFirst; p <= kLast; ++p) {
        // The pending value is known by model type while the memory wants a parameter number, so
        // the table is searched for the row that matches. Without a match nothing is written.
        if (veqParameterRow(p)->modelType != m_pendingType)
            continue;
        const std::size_t i = std::size_t(p - kFirst);
        if (i < m_converters.size() && m_converters[i])
            write(p, m_converters[i]->fromPhysical(m_pendingValue));
        return;
    }
}

void CVEQGraph_zel7a::handle_sampleFreqChange(int) {
    process(nullptr, kProcessRefresh, 0);
    if (!memAPIReady() || !m_memAPI)
        return;
    for (int p : {12, 16, 20, 24, 28, 32}) {
        // Each value ends where it started. The step through v - 1 makes the second write a real
        // change rather than a repeat of the stored value.
        const int v = m_memAPI->MAPI_getValue(element, short(p), channel, false, nullptr);
        write(p, v - 1);
        write(p, v);
    }
    update();
}

void CVEQGraph_zel7a::doDefault() {
    if (memAPIReady() && m_memAPI)
        for (int p = kFirst; p <= 37; ++p)
            write(p, m_memAPI->MAPI_defaultValue(element, short(p), channel, 0, nullptr));
    update();
}

void CVEQGraph_zel7a::doFlat() {
    if (memAPIReady() && m_memAPI) {
        // With the defaults, m_values[3] and m_values[23] are both 2, so neither of these writes
        // takes place.
        if (m_values[3] == 0 || m_values[3] == 1)
            write(14, 0);
        if (m_values[23] == 0 || m_values[23] == 1)
            write(34, 0);
        for (int p : {13, 17, 21, 25, 29, 33}) {
            const std::size_t i = std::size_t(p - kFirst);
            // The middle of the raw range is taken as flat, which needs a linear converter;
            // parameters with another kind are left as they are. A raw range of 0 to 127 gives 63.
            if (i >= m_converters.size() || !dynamic_cast<LinearVEQParam*>(m_converters[i].get()))
                continue;
            const int m = m_converters[i]->minimumRaw(), mx = m_converters[i]->maximumRaw();
            write(p, truncated(m + (mx - m) * 0.5));
        }
    }
    update();
}

// ---- painting

QString CVEQGraph_zel7a::levelLabel(double level, double top, double bottom) {
    // With both ends inside -10 to 10 the labels keep one decimal, as in "+2.5". A wider range
    // rounds to whole numbers away from zero: -7.5 gives -8 and 7.5 gives +8. Values close to zero
    // become "0dB", so no signed zero appears.
    if (bottom > -10 && top < 10) {
        if (level <= -0.05)
            return QString::asprintf("%2.1f", level);
        if (std::fabs(level) < 0.05)
            return QStringLiteral("0dB");
        return QString::asprintf("+%2.1f", level);
    }
    if (level <= -0.5)
        return QString::number(truncated(level - 0.5));
    if (std::fabs(level) < 0.5)
        return QStringLiteral("0dB");
    return QStringLiteral("+%1").arg(truncated(level + 0.5));
}

void CVEQGraph_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (NS_Utilities::backgroundPixmap(this).isNull())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    QFont font(QStringLiteral("Arial"), 7, QFont::Light);
    painter.setFont(font);
    painter.setPen(QPen(kScale, 1));
    QRect r = m_graph;
    // QPainter outlines a rectangle one pixel beyond its width and height, hence the reduction by
    // one.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    drawVerticalScale(&painter, r);
    drawHorizontalScale(&painter, r);
    drawGraph(&painter, r);
}

void CVEQGraph_zel7a::drawVerticalScale(QPainter* painter, QRect& r) {
    const int x0 = r.left() + 1;
    const int h = r.bottom() - r.top() - 1;
    for (int i = 0; i <= 8; ++i) {
        const int y = r.top() + 1 + qBound(0, i * h / 8, h);
        painter->drawLine(x0 - 3, y, x0, y);
        const double level = m_top - i / 8.0 * (m_top - m_bottom);
        painter->drawText(QRect(QPoint(x0 - 27, y - 5), QPoint(x0 - 8, y + 4)),
                          Qt::AlignRight | Qt::AlignVCenter, levelLabel(level, m_top, m_bottom));
    }
}

void CVEQGraph_zel7a::drawHorizontalScale(QPainter* painter, QRect& r) {
    const int x0 = r.left() + 1;
    const int w = r.right() - r.left() - 1;
    const int y2 = r.bottom();
    int f = truncated(m_low + 0.5);
    // The step is a power of ten near the lower end: from 20, log10 is 1.3, plus 0.5 truncates to
    // 1, so the step is 10. The loop tests step > 0 because with 0 the frequency would never
    // advance.
    int step = truncated(std::pow(10.0, truncated(std::log10(double(f)) + 0.5)) + 0.5);
    const int high = truncated(m_high + 0.5);
    while (f <= high && step > 0) {
        const int x = x0 + qBound(0, int(FreqToBin(f, m_low, m_high, w)), w);
        const int ratio = f / step;
        // Long labelled ticks fall on 1, 2, 5 and 10 times the step. The upper end is labelled
        // too: 40000 has ratio 4 and would otherwise get a short tick.
        if ((f % step == 0 && (ratio == 1 || ratio == 2 || ratio == 5 || ratio == 10)) || f == high) {
            painter->drawLine(x, y2, x, y2 + 4);
            const QString label = f > 999 ? QStringLiteral("%1k").arg(f / 1000) : QString::number(f);
            painter->drawText(QRect(QPoint(x - 10, y2 + 6), QPoint(x + 9, y2 + 15)), Qt::AlignCenter, label);
        } else {
            painter->drawLine(x, y2, x, y2 + 2);
        }
        // The step grows after the tick at ten times its size has been drawn, so 90, 100 is
        // followed by 200 and not by 110.
        if (f >= 10 * step)
            step *= 10;
        f += step;
    }
}

double CVEQGraph_zel7a::bandLevel(int band, bool forPointer) const {
    const int tag = GetLevTag(short(band));
    if (tag < 0)
        return 0;
    if (forPointer && ((band == 1 && !m_loLevelActive) || (band == 6 && !m_hiLevelActive)))
        return 0;
    return m_values[std::size_t(tag)];
}

void CVEQGraph_zel7a::drawGraph(QPainter* painter, QRect& r) {
    painter->save();
    painter->setClipRect(r);
    // From here on coordinates are relative to the inside of the frame; save() and restore() keep
    // the clip and the shift from leaking out.
    painter->translate(r.left() + 1, r.top() + 1);
    const int w = r.right() - r.left(), h = r.bottom() - r.top();
    const auto yOf = [&](double level) { return truncated((m_top - level) * h / (m_top - m_bottom)); };
    painter->setPen(QPen(kScale, 1));
    painter->drawLine(0, yOf(0), w, yOf(0));
    const auto curve = [&](int c, const QColor& colour) {
        QPolygon line;
        line.reserve(w);
        for (int x = 0; x < w; ++x)
            line.append(QPoint(x, yOf(m_model.response(BinToFreq(x, m_low, m_high, w), c))));
        painter->setPen(QPen(colour, 1));
        painter->drawPolyline(line);
    };
    // Later curves cover earlier ones: the bands come first, curve 0 over them, and the selected
    // band on top of all. The test for c != 0 keeps curve 0 drawn when nothing is selected and
    // m_selected is 0.
    for (int c = 6; c >= 0; --c) {
        if (c != 0 && (c == m_selected || !bandOn(c)))
            continue;
        curve(c, kNormal[c]);
    }
    if (m_selected >= 1 && m_selected <= 6 && bandOn(m_selected))
        curve(m_selected, kSelected[m_selected]);
    if (!m_pointer.isNull()) {
        const QSize size = NSControls::logicalSize(m_pointer);
        const int rowHeight = size.height() / 12;
        for (int band = 1; band <= 6; ++band) {
            if (!bandOn(band))
                continue;
            const int x = FreqToBin(m_values[std::size_t(GetFreqTag(short(band)))], m_low, m_high, w);
            const int y = yOf(bandLevel(band, true));
            // The strip has twelve rows, six normal pointers and then six selected ones. Band 3
            // uses row 2, or row 8 while selected.
            const int row = band == m_selected ? band + 5 : band - 1;
            const QPoint at(x - size.width() / 2, y - rowHeight / 2);
            NS_Utilities::drawPartialPixmap(*painter, QPoint(0, row), m_pointer, QSize(1, 12), &at);
        }
    }
    painter->restore();
}

// ---- mouse

void CVEQGraph_zel7a::SearchPoint(const QPoint& p, short band) {
    if (!bandOn(band))
        return;
    const int w = m_graph.right() - m_graph.left() + 1;
    const int h = m_graph.bottom() - m_graph.top() + 1;
    const auto distance = [&](short b) {
        const QPoint at(FreqToBin(m_values[std::size_t(GetFreqTag(b))], m_low, m_high, w),
                        truncated((m_top - bandLevel(b, false)) * h / (m_top - m_bottom)));
        const QPoint d = p - m_graph.topLeft() - at;
        return truncated(std::hypot(double(d.x()), double(d.y())));
    };
    // The strict comparison lets the lower band keep a tie, as bands are offered in rising order.
    // There is no distance limit, so a press in the graph takes the nearest band that is on.
    if (m_found == 0 || distance(band) < distance(m_found))
        m_found = band;
}

void CVEQGraph_zel7a::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!m_graph.contains(p))
        return;
    m_dragging = true;
    m_pressPos = p;
    m_selected = 0;
    SetVolatileData(-1, 0);
    m_found = 0;
    for (short band = 1; band <= 6; ++band)
        SearchPoint(p, band);
    if (m_found == 0)
        return;
    m_selected = m_found;
    m_levelDrag = !((m_found == 1 && !m_loLevelActive) || (m_found == 6 && !m_hiLevelActive));
    m_foundFreqType = GetFreqTag(m_found);
    m_foundLevType = GetLevTag(m_found);
    m_foundQType = GetQTag(m_found);
    // The values at the press are kept and each move is measured from them, so rounding to whole
    // pixels does not add up during a drag.
    m_pressFreq = m_values[std::size_t(m_foundFreqType)];
    m_pressLevel = m_values[std::size_t(m_foundLevType)];
    m_pressQ = m_foundQType >= 0 ? m_values[std::size_t(m_foundQType)] : 0;
    SetVolatileData(m_foundFreqType, float(m_pressFreq));
    if (m_graph.adjusted(1, 1, -1, -1).contains(p))
        repaint();
}

void CVEQGraph_zel7a::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || m_found == 0)
        return;
    const QPoint d = event->position().toPoint() - m_pressPos;
    const int w = m_graph.right() - m_graph.left() + 1;
    const int h = m_graph.bottom() - m_graph.top() + 1;
    if (m_levelDrag) {
        // Turns the pressed level into a row, adds the movement and converts back. With 20 to -20
        // over 200 rows, level 0 is row 100; 50 pixels up gives row 50, which is level 10.
        const double level =
            m_top -
            (m_top - m_bottom) * (truncated((m_top - m_pressLevel) * h / (m_top - m_bottom)) + d.y()) / h;
        SetVolatileData(m_foundLevType, float(level));
        valueChanged();
    }
    const double f = BinToFreq(FreqToBin(m_pressFreq, m_low, m_high, w) + d.x(), m_low, m_high, w);
    SetVolatileData(m_foundFreqType, float(f));
    valueChanged();
}

// Nothing is written here, because the moves have already sent their values; the repaint removes
// the highlight.
void CVEQGraph_zel7a::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
    m_selected = 0;
    m_found = 0;
    SetVolatileData(-1, 0);
    update();
}
