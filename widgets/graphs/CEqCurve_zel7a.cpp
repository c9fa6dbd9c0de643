/*
 * Turns an EQ module's parameters into a list of band records, the records into curve levels, and
 * the levels into a filled and outlined picture with handles on top. Painting and mouse presses
 * both rebuild the list through buildDataset, so band values come from the memory each time, and a
 * drag only writes to it. Handles are numbered by counting the records that have a type; painting,
 * hit testing and writing share that numbering. The module numbers must be resolved before kind()
 * can tell the modules apart, and the band count, the observers and the copied parameters depend
 * on it.
 */
#include "widgets/graphs/CEqCurve_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace {

// Must not be black: where the fill is first painted into a black image, pointCalculation takes
// the pixels that are not black as filled.
const QColor kFillColour(50, 74, 113);
const QColor kLineColour(139, 183, 212);
// Elements of an EQ module.
constexpr int kEQType = 1;
constexpr int kEQ1Type = 3;
constexpr int kEQ4Type = 4;
constexpr int kEQ1HPFOn = 5;
constexpr int kEQ4LPFOn = 6;
// A band takes four elements in a row: bypass, Q, frequency, gain. The first four bands therefore
// fill 7 to 22 and the last four 27 to 42, each block preceded by the types and filter switches of
// its outer bands.
constexpr int kEQ1Bypass = 7;
constexpr int kEQ5Type = 23;
constexpr int kEQ8Type = 24;
constexpr int kEQ5HPFOn = 25;
constexpr int kEQ8LPFOn = 26;
constexpr int kEQ5Bypass = 27;

// The scale as a whole one or two device pixels per point; 0 for any other.
int wholeScale(qreal scale) {
    return scale == 1 ? 1 : scale == 2 ? 2 : 0;
}

// The device pixels per point of painter when it draws at a plain scale of
// one or two, moved by whole device pixels; 0 for any other transform.
int wholeDeviceScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return 0;
    return wholeScale(t.m11());
}

int truncated(double v) {
    // Casting NaN or a value beyond int's range is undefined, so NaN and infinities become 0 and
    // large values are held at two thousand million. The cut is towards zero, which treats
    // distances above and below the middle alike.
    return std::isfinite(v) ? int(std::trunc(qBound(-2.0e9, v, 2.0e9))) : 0;
}

// F and G of handle h (0 … 7) in an EQ module.
int frequencyElement(int h) {
    // Handle 3 gives 21 but handle 4 gives 29, not 25, because the type and switch elements 23 to
    // 26 lie between the two blocks.
    return h <= 3 ? 4 * h + 9 : 4 * h + 13;
}

} // namespace

CEqCurve_zel7a::CEqCurve_zel7a(QWidget* parent, const char* name)
    : QWidget(parent), m_buffer(kEqMaxPoints, 0) {
    // The name given to the constructor is the object name (forms and caches find widgets by it).
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    // Levels are written through this pointer into m_buffer, so the vector must keep its size for
    // the life of the widget; a reallocation would leave the pointer dangling.
    m_curve.points = m_buffer.data();
    m_curve.minimum = 0;
    m_curve.maximum = 254;
    updateGainRange();
}

CEqCurve_zel7a::~CEqCurve_zel7a() {
    // Virtual calls made from here still reach this class's overrides, such as disconnectMemAPI;
    // in a base class destructor they no longer would.
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CEqCurve_zel7a)

QSize CEqCurve_zel7a::sizeHint() const {
    return NSControls::logicalSize(m_pixmap);
}

void CEqCurve_zel7a::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    update();
}
void CEqCurve_zel7a::setHandleImage(const QPixmap& image) {
    m_handleImage = image;
    update();
}
void CEqCurve_zel7a::setnHandleImages(int n) {
    // At least one, since drawHandles uses the count minus one as the index of the last image.
    m_nHandleImages = qMax(1, n);
    update();
}
void CEqCurve_zel7a::setBlendFactor(double factor) {
    m_blendFactor = qBound(0.0, factor, 1.0);
    update();
}
void CEqCurve_zel7a::setMinGain(int gain) {
    m_minGain = gain;
    updateGainRange();
}
void CEqCurve_zel7a::setMaxGain(int gain) {
    m_maxGain = gain;
    updateGainRange();
}
void CEqCurve_zel7a::setMinFrequency(int f) {
    // Held to what quint16 can store: 70000 becomes 65535 instead of wrapping to 4464. A changed
    // span makes TCurveInputs differ, so the next paint calculates the curve anew.
    m_curve.minimum = quint16(qBound(0, f, 65535));
    update();
}
void CEqCurve_zel7a::setMaxFrequency(int f) {
    m_curve.maximum = quint16(qBound(0, f, 65535));
    update();
}

void CEqCurve_zel7a::updateGainRange() {
    // Each limit is cut to whole decibels first: -2500 and 2500 give (25 + 25) × 512 = 25600 level
    // units over the full height. Equal limits give 0, which curveY tests for before it divides.
    m_gainRangeUnits = (m_maxGain / 100 - m_minGain / 100) * 512;
    update();
}

int CEqCurve_zel7a::qIndexOf(int q) {
    // The map's Q runs over 45 steps (16.0 … 0.10); 88 − 2 × Q gives each step
    // the index the shape tables hold for it.
    return qBound(0, 88 - 2 * q, 88);
}

// ---- axes

int CEqCurve_zel7a::XPosToFreqMem(int x) const {
    const int n = width() - 1;
    const int minF = m_curve.minimum, maxF = m_curve.maximum;
    if (n <= 0)
        return qBound(8, minF, 248);
    // Curve point i is drawn at x = i + 1, hence x - 1. With width 256 and the span 0 … 254 a
    // pixel is 255 / 255 = 1 index, so x = 101 gives 100.
    const int f = minF + truncated(double(maxF - minF + 1) / n * (x - 1));
    // The qMax keeps the upper limit from falling below the lower one when the maximum is set
    // under the minimum. Whatever the span, the result stays within 8 … 248.
    return qBound(8, qBound(minF, f, qMax(minF, maxF)), 248);
}

int CEqCurve_zel7a::FreqMemToXPos(int f) const {
    const int n = width() - 1;
    const int span = m_curve.maximum - m_curve.minimum + 1;
    if (span <= 0)
        return 0;
    const double d = double(n) / span;
    return qBound(0, truncated((f - m_curve.minimum) * d), qMax(0, truncated(d * m_curve.maximum)));
}

int CEqCurve_zel7a::YPosToGainMem(int y) const {
    const int h = height() - 1;
    if (h <= 0 || m_maxGain <= m_minGain)
        return 0;
    // At height 201 with limits of ±2500 a pixel is worth 5000 / 200 = 25. Row 76 lies 24 rows
    // above the middle row 100 and so gives 600, which is 6 dB.
    const int g = truncated(double(m_maxGain - m_minGain) / h * (midY() - y));
    return qBound(-1800, qBound(m_minGain, g, m_maxGain), 1800);
}

int CEqCurve_zel7a::GainMemToYPos(int g) const {
    const int h = height() - 1;
    if (m_maxGain <= m_minGain)
        return midY();
    const double s = double(h) / (m_maxGain - m_minGain);
    // The limits are scaled and cut in the same way as the gain, so a gain out of range lands
    // exactly on the row of its limit. At height 201 with limits of ±2500, 600 gives 24 rows above
    // the middle.
    const int v = qBound(truncated(m_minGain * s), truncated(g * s), truncated(m_maxGain * s));
    return midY() - v;
}

int CEqCurve_zel7a::curveY(int i) const {
    if (i < 0 || i >= int(m_points.size()) || m_gainRangeUnits == 0)
        return midY();
    // Rows count downwards, so a positive level is subtracted. At height 201 and 25600 units,
    // level 3072 gives 3072 × 200 / 25600 = 24 rows, the same row as a handle at 6 dB.
    return midY() - truncated(double(m_points[std::size_t(i)]) * (height() - 1) / m_gainRangeUnits);
}

// ---- the band list

void CEqCurve_zel7a::resolveModules() {
    if (!m_memAPI)
        return;
    IMemAPI& api = *m_memAPI;
    m_inputEQ = NSGraphs::addressOf(api, "kInputEQ/kEQFlat").element;
    m_mixEQ = NSGraphs::addressOf(api, "kMixEQ/kEQFlat").element;
    m_matrixEQ = NSGraphs::addressOf(api, "kMatrixEQ/kEQFlat").element;
    m_stereoEQ = NSGraphs::addressOf(api, "kStereoEQ/kEQFlat").element;
    m_hpfOn = NSGraphs::addressOf(api, "kInputHPF/kEQHPFOn");
    m_hpfFreq = NSGraphs::addressOf(api, "kInputHPF/kEQHPFFreq");
    m_eqUpper = NSGraphs::addressOf(api, "kBackupKeySelect/kKeySelectEQUpper");
}

CEqCurve_zel7a::Kind CEqCurve_zel7a::kind() const {
    // Module numbers are -1 until they are resolved, so an unbound element of -1 would otherwise
    // pass for an input EQ.
    if (element < 0)
        return Unknown;
    if (element == m_inputEQ)
        return InputEQ;
    if (element == m_matrixEQ)
        return MatrixEQ;
    if (element == m_mixEQ)
        return MixEQ;
    if (element == m_stereoEQ)
        return StereoEQ;
    return Unknown;
}

int CEqCurve_zel7a::lastParameter() const {
    return kind() == InputEQ || kind() == MatrixEQ ? 22 : 42;
}

int CEqCurve_zel7a::read(int p) const {
    return m_memAPI ? m_memAPI->MAPI_getValue(element, short(p), channel, false, nullptr) : 0;
}

// With firstBypass 7, band 2 is read from elements 15 to 18. One element sets the peak type for
// both halves of an eight-band module. Values are brought to axis units here: frequency 50 becomes
// 100 and gain 60 becomes 600.
void CEqCurve_zel7a::readFourBands(int firstBypass, bool upper, T_EQ_4BAND_DATASET& set) const {
    set.peakType = read(kEQType) != 0 ? kEqBandPeakParallel : kEqBandPeak;
    set.firstType = read(upper ? kEQ5Type : kEQ1Type);
    set.fourthType = read(upper ? kEQ8Type : kEQ4Type);
    set.firstFilterOn = read(upper ? kEQ5HPFOn : kEQ1HPFOn);
    set.fourthFilterOn = read(upper ? kEQ8LPFOn : kEQ4LPFOn);
    for (int b = 0; b < 4; ++b) {
        set.bypass[b] = read(firstBypass + 4 * b);
        set.qIndex[b] = qIndexOf(read(firstBypass + 4 * b + 1));
        set.frequency[b] = 2 * read(firstBypass + 4 * b + 2);
        set.gain[b] = 10 * read(firstBypass + 4 * b + 3);
    }
}

// Fills the records from r on and returns how many it used, 4 or 5; the caller places its next
// record by that number.
int CEqCurve_zel7a::disp_SetParam4Band(int r, const T_EQ_4BAND_DATASET& set) {
    for (int b = 0; b < 4; ++b) {
        T_EQ_BAND& band = m_dataset.bands[r + b];
        band = T_EQ_BAND();
        band.gain = set.gain[b];
        band.frequency = quint16(qMax(0, set.frequency[b]));
        band.qIndex = quint8(set.qIndex[b]);
        band.subTable = 1;
        band.unityCarrier = 0;
        band.bypassed = set.bypass[b] != 0;
        band.type = set.peakType;
        band.on = 1;
    }
    T_EQ_BAND& first = m_dataset.bands[r];
    if (set.firstType == 1) {
        first.type = kEqBandLowShelf;
    } else if (set.firstType == 2) {
        first.type = kEqBandHighPass;
        // A filter has a fixed shape index in place of the band's Q, and its own switch decides
        // whether it is on.
        first.qIndex = 34;
        first.on = set.firstFilterOn != 0;
    }
    T_EQ_BAND& fourth = m_dataset.bands[r + 3];
    if (set.fourthType == 1) {
        fourth.type = kEqBandHighShelf;
    } else if (set.fourthType == 2) {
        fourth.type = kEqBandLowPass;
        fourth.qIndex = 34;
        fourth.on = set.fourthFilterOn != 0;
    }
    // Exactly one record of a block has unityCarrier set: the first if it is a shelf or filter,
    // else the fourth if that is one, else an extra record without a type. A block with peaks at
    // both ends thus takes 5 records.
    if (first.type == kEqBandLowShelf || first.type == kEqBandHighPass) {
        first.unityCarrier = 1;
    } else if (fourth.type == kEqBandHighShelf || fourth.type == kEqBandLowPass) {
        fourth.unityCarrier = 1;
    } else {
        T_EQ_BAND& extra = m_dataset.bands[r + 4];
        extra = T_EQ_BAND();
        extra.type = kEqBandNone;
        extra.on = 1;
        extra.unityCarrier = 1;
        return 5;
    }
    return 4;
}

void CEqCurve_zel7a::disp_GetParamINEQ() {
    T_EQ_4BAND_DATASET set;
    readFourBands(kEQ1Bypass, false, set);
    const int d = disp_SetParam4Band(0, set);
    // The channel's filter follows the block directly, as record 4 or 5. Its handle is number 4
    // either way, because the extra record has no type and is not counted.
    T_EQ_BAND& hpf = m_dataset.bands[d];
    hpf = T_EQ_BAND();
    hpf.type = kEqBandHighPass;
    hpf.frequency = quint16(qMax(
        0, 2 * m_memAPI->MAPI_getValue(m_hpfFreq.element, m_hpfFreq.parameter, channel, false, nullptr)));
    hpf.qIndex = 34;
    hpf.subTable = 1;
    hpf.on = m_memAPI->MAPI_getValue(m_hpfOn.element, m_hpfOn.parameter, channel, false, nullptr) != 0;
    m_dataset.count = quint8(d + 1);
    m_dataset.mode = 1;
    const bool parallel = read(kEQType) != 0;
    // In parallel mode the block forms group 0 and the filter group 1; otherwise the records get
    // groups of their own, 0, 1, 2 and so on.
    for (int k = 0; k <= d; ++k)
        m_dataset.bands[k].group = quint8(parallel ? (k == d ? 1 : 0) : k);
}

void CEqCurve_zel7a::disp_GetParamOUTEQ() {
    T_EQ_4BAND_DATASET set;
    readFourBands(kEQ1Bypass, false, set);
    const int first = disp_SetParam4Band(0, set);
    int second = 0;
    // A matrix EQ has only the lower block. For the others the fifth band may be record 4 or 5,
    // depending on how many records the first block took, while its handle stays number 4.
    if (kind() != MatrixEQ) {
        T_EQ_4BAND_DATASET upper;
        readFourBands(kEQ5Bypass, true, upper);
        second = disp_SetParam4Band(first, upper);
    }
    m_dataset.count = quint8(first + second);
    m_dataset.mode = 1;
    const bool parallel = read(kEQType) != 0;
    for (int k = 0; k < first + second; ++k)
        m_dataset.bands[k].group = quint8(parallel ? (k < first ? 0 : 1) : k);
}

void CEqCurve_zel7a::buildDataset() {
    // Cleared first, so that an unbound widget or an unknown module does not keep the bands of an
    // earlier binding.
    m_dataset = T_EQ_DATASET();
    if (!memAPIReady() || !m_memAPI || kind() == Unknown)
        return;
    if (kind() == InputEQ)
        disp_GetParamINEQ();
    else
        disp_GetParamOUTEQ();
}

// ---- painting

void CEqCurve_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawGraph(painter);
}

void CEqCurve_zel7a::drawGraph(QPainter& painter) {
    // The order matters: updateCurve compares this list with the one it last used, and lookKey
    // takes in m_points, so both must be current before the kept picture is looked up.
    buildDataset();
    const int n = width() - 1;
    const bool drawn = n >= 1 && n <= kEqMaxPoints;
    m_handles.clear();
    if (drawn) {
        updateCurve(n);
    } else {
        m_points.clear();
        // Without this, a return to the earlier width with unchanged bands would match the old
        // inputs and leave m_points empty.
        m_curveInputs.reset();
    }
    const std::optional<qreal> ratio = NS_Utilities::plainPixelRatio(painter);
    if (keepsLook(painter, ratio)) {
        const QPainter::RenderHints hints = painter.renderHints();
        const QPixmap& look = m_look.picture(this, lookKey(painter, *ratio), [&](QPainter& into) {
            // setRenderHints only adds hints when switching on, so the ones already set are
            // switched off first. The picture is then drawn with the very hints its key records.
            into.setRenderHints(into.renderHints(), false);
            into.setRenderHints(hints);
            drawCurve(into, drawn);
        });
        NS_Utilities::drawPixmapIn(painter, QRegion(rect()), look);
    } else {
        drawCurve(painter, drawn);
    }
    if (!drawn || width() < 100)
        return;
    // Handles: the records with a type, in record order; positions from the memory.
    QList<int> typed;
    for (int r = 0; r < m_dataset.count; ++r)
        if (m_dataset.bands[r].type != kEqBandNone)
            typed.append(r);
    // Drawn from last to first, so the lower handle lies on top where two overlap; prepending
    // keeps m_handles in ascending order. A press equally near to both also takes the lower one.
    for (int k = int(typed.size()) - 1; k >= 0; --k) {
        const T_EQ_BAND& band = m_dataset.bands[typed[k]];
        int f = 0, g = 0;
        if (kind() == InputEQ) {
            if (k > 4)
                continue;
            if (k == 4) {
                f = m_memAPI->MAPI_getValue(m_hpfFreq.element, m_hpfFreq.parameter, channel, false, nullptr);
            } else {
                f = read(frequencyElement(k));
                g = read(frequencyElement(k) + 1);
            }
        } else {
            if (k > 7 || (kind() == MatrixEQ && k > 3))
                continue;
            f = read(frequencyElement(k));
            g = read(frequencyElement(k) + 1);
        }
        const bool filter = band.type == kEqBandHighPass || band.type == kEqBandLowPass;
        const int x = FreqMemToXPos(2 * f);
        const int y = GainMemToYPos(filter ? 0 : g * 10);
        m_handles.prepend(QPoint(x, y));
        drawHandles(painter, k, x, y);
    }
}

void CEqCurve_zel7a::drawCurve(QPainter& painter, bool drawn) {
    // Where the picture mixed with the fill is opaque and lands pixel for
    // pixel, it hides the plain picture wholly.
    const bool mixedCovers = drawn && blendsIntoPicture() && !m_pixmap.hasAlphaChannel() &&
                             NS_Utilities::plainPixelRatio(painter) == m_pixmap.devicePixelRatio();
    if (m_pixmap.isNull())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    else if (!mixedCovers)
        painter.drawPixmap(0, 0, m_pixmap);
    if (drawn)
        pointCalculation(painter);
}

bool CEqCurve_zel7a::keepsLook(const QPainter& painter, std::optional<qreal> ratio) const {
    // A kept look drawn over what is behind lands as the drawing would only where it is copied pixel
    // for pixel and what it was drawn from lands so too: an opaque colour, or a canvas of the ratio.
    if (!ratio || (*ratio != 1 && *ratio != 2) || painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    return m_pixmap.isNull() ? palette().color(backgroundRole()).alpha() == 255
                             : m_pixmap.devicePixelRatio() == *ratio;
}

NSControls::LookKey CEqCurve_zel7a::lookKey(const QPainter& painter, qreal ratio) const {
    NSControls::LookKey key;
    key.kind = "CEqCurve_zel7a";
    key.size = size();
    key.ratio = ratio;
    // The background colour shows only when there is no picture, so otherwise it is kept out of
    // the key and a palette change does not force a new drawing.
    key.colours[0] = m_pixmap.isNull() ? palette().color(backgroundRole()).rgba() : 0;
    key.picture = m_pixmap.cacheKey();
    key.flags = int(painter.renderHints());
    // The curve's levels and how they are scaled and mixed.
    const int scale[] = {m_minGain, m_maxGain, m_gainRangeUnits};
    key.values.reserve(qsizetype(sizeof(scale) + sizeof(m_blendFactor) + m_points.size() * sizeof(int)));
    key.values.append(reinterpret_cast<const char*>(scale), sizeof(scale));
    key.values.append(reinterpret_cast<const char*>(&m_blendFactor), sizeof(m_blendFactor));
    // A drawn curve has at least one point, so an empty level list also tells the look without a
    // curve apart.
    key.values.append(reinterpret_cast<const char*>(m_points.data()),
                      qsizetype(m_points.size() * sizeof(int)));
    return key;
}

void CEqCurve_zel7a::updateCurve(int n) {
    TCurveInputs inputs{m_dataset, n, m_curve.minimum, m_curve.maximum};
    if (m_curveInputs == inputs)
        return;
    m_curve.n = n;
    // Cleared in place, so that m_curve.points stays valid and no level of the last curve remains.
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    EqCurveCalculator(m_curve, m_dataset);
    m_points.assign(m_buffer.begin(), m_buffer.begin() + n);
    m_curveInputs = std::move(inputs);
}

bool CEqCurve_zel7a::blendsIntoPicture() const {
    // A factor of 1 leaves nothing of the picture under the fill, and a picture of another size
    // would not match the columns; in both cases the fill is drawn unmixed.
    return m_blendFactor < 1.0 && !m_pixmap.isNull() && NSControls::logicalSize(m_pixmap) == size();
}

void CEqCurve_zel7a::pointCalculation(QPainter& painter) {
    const int n = int(m_points.size());
    const int mid = midY();
    std::vector<int> ys(std::size_t(n), mid);
    QPolygon line;
    line.reserve(n);
    for (int i = 0; i < n; ++i) {
        ys[std::size_t(i)] = curveY(i);
        line.append(QPoint(i + 1, ys[std::size_t(i)]));
    }
    const int lineScale = wholeDeviceScale(painter);
    if (blendsIntoPicture()) {
        // The fill mixed into the background: fill × blend + background × (1 − blend).
        const qreal ratio = m_pixmap.devicePixelRatio();
        // This format stores colours not multiplied by alpha, so the channels can be mixed
        // directly. At a factor of 0.25 a background red of 200 becomes 50 × 0.25 + 200 × 0.75 =
        // 162.5, cut to 162.
        QImage mixed = m_pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        const double b = m_blendFactor;
        const auto mix = [b](QRgb f, QRgb m) {
            return qRgba(int(qRed(f) * b + qRed(m) * (1 - b)), int(qGreen(f) * b + qGreen(m) * (1 - b)),
                         int(qBlue(f) * b + qBlue(m) * (1 - b)), qAlpha(m));
        };
        QList<QRect> runs;
        if (fillRuns(wholeScale(ratio), lineScale, ys, mid, runs)) {
            const QRgb f = kFillColour.rgb();
            for (const QRect& run : runs) {
                // Runs can reach a row beyond the widget, and scanLine gives direct access to the
                // image's memory, so they are clipped to the image first.
                const QRect shown = run & mixed.rect();
                for (int y = shown.top(); y <= shown.bottom(); ++y) {
                    QRgb* m = reinterpret_cast<QRgb*>(mixed.scanLine(y));
                    for (int x = shown.left(); x <= shown.right(); ++x)
                        m[x] = mix(f, m[x]);
                }
            }
        } else {
            // The outlined columns are painted into an image that serves as a mask. Neighbouring
            // outlines overlap, and mixing once per pixel afterwards keeps the shared pixels from
            // being mixed twice.
            QImage fill(m_pixmap.size(), QImage::Format_ARGB32);
            fill.setDevicePixelRatio(ratio);
            fill.fill(Qt::black);
            {
                QPainter p(&fill);
                drawFill(p, lineScale, ys, mid);
            }
            const int width = qMin(fill.width(), mixed.width());
            const int height = qMin(fill.height(), mixed.height());
            for (int y = 0; y < height; ++y) {
                const QRgb* f = reinterpret_cast<const QRgb*>(fill.constScanLine(y));
                QRgb* m = reinterpret_cast<QRgb*>(mixed.scanLine(y));
                for (int x = 0; x < width; ++x)
                    if ((f[x] & 0xFFFFFF) != 0)
                        m[x] = mix(f[x], m[x]);
            }
        }
        mixed.setDevicePixelRatio(ratio);
        painter.drawImage(0, 0, mixed);
    } else {
        drawFill(painter, lineScale, ys, mid);
    }
    painter.setPen(kLineColour);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

bool CEqCurve_zel7a::fillRuns(int scale, int lineScale, const std::vector<int>& ys, int mid,
                              QList<QRect>& runs) const {
    // The fill is the columns between the middle and the curve, each outlined
    // with a one-point pen in the fill colour; the line is drawn over it.
    // Outlining every column costs a stroke per column; at one and two device
    // pixels per point their union is one run of pixels per device column,
    // from the middle's outline to the column edge's end. The runs leave the
    // slopes between to the line, so they serve only where the line is drawn
    // at the same device scale (a fill mixed into a picture of another scale
    // is not). Other scales, and a single column (a lone point when flat,
    // which the pen leaves out), outline the columns.
    const int n = int(ys.size());
    if (scale == 0 || scale != lineScale || n < 2)
        return false;
    // In device pixels. At scale 1 the pen lights the pixel right of and below
    // each point of an outline: a column edge x at x, the middle at mid. At
    // scale 2 it covers one device pixel on either side: edge x on 2x − 1 and
    // 2x, the middle on 2·mid − 1 and 2·mid, save left of the first edge,
    // where the middle's outline has ended.
    runs.clear();
    runs.reserve(scale * n);
    // Beyond the widget's rows a run shows nothing more: held there, a wild
    // level cannot overflow the device rows.
    const auto shown = [&](int y) { return qBound(-1, y, height()); };
    for (int column = 1; column <= scale * n; ++column) {
        int top = 0, bottom = 0;
        if (scale == 1) {
            const int y = shown(ys[std::size_t(column - 1)]);
            top = qMin(y, mid);
            bottom = qMax(y, mid);
        } else {
            // Two device columns share a point: columns 3 and 4 both use index 1. With the middle
            // at 100, y = 76 gives rows 152 to 200 and y = 110 gives rows 199 to 219.
            const int y = shown(ys[std::size_t((column + 1) / 2 - 1)]);
            top = qMin(2 * y, column == 1 ? 2 * mid : 2 * mid - 1);
            bottom = qMax(2 * y - 1, column == 1 ? 2 * mid - 1 : 2 * mid);
        }
        // At scale 2 the first column can be empty: with y and the middle both at 100, top is 200
        // and bottom 199.
        if (bottom >= top)
            runs.append(QRect(column, top, 1, bottom - top + 1));
    }
    return true;
}

void CEqCurve_zel7a::drawFill(QPainter& painter, int lineScale, const std::vector<int>& ys, int mid) {
    QList<QRect> runs;
    // This painter may belong to the mask image, so its scale is taken here; lineScale is that of
    // the painter which draws the line.
    const int scale = wholeDeviceScale(painter);
    if (!fillRuns(scale, lineScale, ys, mid, runs)) {
        painter.setPen(kFillColour);
        painter.setBrush(kFillColour);
        const int n = int(ys.size());
        for (int i = 0; i < n; ++i) {
            const int x0 = i + 1;
            // The last point has no right neighbour and gets a column without width, of which the
            // pen still draws the outline.
            const int x1 = i + 1 < n ? i + 2 : x0;
            const int y0 = ys[std::size_t(i)];
            const int y1 = i + 1 < n ? ys[std::size_t(i + 1)] : y0;
            painter.drawPolygon(QPolygon({QPoint(x0, mid), QPoint(x1, mid), QPoint(x1, y1), QPoint(x0, y0)}));
        }
        return;
    }
    QList<QRectF> logical;
    logical.reserve(runs.size());
    // The runs are in device pixels but the painter still applies its scale, so column 3 at scale
    // 2 becomes x = 1.5. No pen is set, as an outline would widen the runs.
    const qreal unit = 1.0 / scale;
    for (const QRect& run : runs)
        logical.append(QRectF(run.x() * unit, run.y() * unit, run.width() * unit, run.height() * unit));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFillColour);
    painter.drawRects(logical.constData(), int(logical.size()));
}

void CEqCurve_zel7a::drawHandles(QPainter& painter, int k, int x, int y) {
    if (m_handleImage.isNull()) {
        painter.setPen(kLineColour);
        painter.setBrush(kLineColour);
        painter.drawEllipse(x, y, 5, 5);
        return;
    }
    // A handle beyond the strip's images uses the last one.
    int image = qMin(k, m_nHandleImages - 1);
    // The channel filter takes the last image however many there are: with 9 images, handle 4
    // shows image 8.
    if (kind() == InputEQ && k == 4)
        image = m_nHandleImages - 1;
    const QSize cell = NSControls::cellSize(m_handleImage, 1, m_nHandleImages);
    const QPoint at(x - 3, y - cell.height() / 2);
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, image), m_handleImage, QSize(1, m_nHandleImages), &at);
}

// ---- mouse

void CEqCurve_zel7a::setSelectBand(int& best, int distance, int handle) {
    // best starts as the reach of a press and shrinks with each nearer handle. Handles come in
    // ascending order, so at equal distance the lower one stays selected.
    if (distance >= best)
        return;
    best = distance;
    m_selectedBand = short(handle);
    // Sets m_eqUpper to the half the handle belongs to, 1 for handles 4 to 7. This happens at each
    // nearer handle found, so one press may write several times and the last write counts.
    if ((kind() == MixEQ || kind() == StereoEQ) && m_eqUpper.element > 0)
        m_memAPI->MAPI_setValue(m_eqUpper.element, m_eqUpper.parameter, 0, handle > 3 ? 1 : 0,
                                m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
}

void CEqCurve_zel7a::mousePressEvent(QMouseEvent* event) {
    const int n = width() - 1;
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) || n < 1 ||
        n > kEqMaxPoints || !memAPIReady() || !m_memAPI)
        return;
    // Set even when no handle is in reach; mouseMoveEvent then stops because m_selectedBand is
    // still -1.
    m_dragging = true;
    m_selectedBand = -1;
    buildDataset();
    // The reach is a twentieth of the width, 8 pixels at width 160. The larger of the two axis
    // distances has to be below it, so the area around a handle is a square.
    int best = qBound(3, width() / 20, 10);
    const QPoint at = event->position().toPoint();
    int h = 0;
    for (int r = 0; r < m_dataset.count; ++r) {
        const T_EQ_BAND& band = m_dataset.bands[r];
        if (band.type == kEqBandNone)
            continue;
        const bool filter = band.type == kEqBandHighPass || band.type == kEqBandLowPass;
        const int x = FreqMemToXPos(band.frequency);
        const int y = GainMemToYPos(filter ? 0 : band.gain);
        setSelectBand(best, qMax(qAbs(x - at.x()), qAbs(y - at.y())), h);
        ++h;
    }
}

void CEqCurve_zel7a::mouseMoveEvent(QMouseEvent* event) {
    const int n = width() - 1;
    if (!m_dragging || m_selectedBand < 0 || n < 1 || n > kEqMaxPoints || !memAPIReady() || !m_memAPI)
        return;
    const QPoint at = event->position().toPoint();
    // Back from axis units to parameter units: index 100 becomes 50, and a gain of 600 becomes 60.
    // Only the memory is written here; the repaint is left to process, which observes these
    // parameters.
    const int f = XPosToFreqMem(at.x()) / 2;
    const int g = YPosToGainMem(at.y()) / 10;
    const int h = m_selectedBand;
    const unsigned mask = m_memAPI->MAPI_dirtyMaskAll(nullptr);
    if (kind() == InputEQ) {
        // Handle 4 of an input channel is the separate high-pass filter, not a fifth band, and it
        // has no gain to write.
        if (h == 4) {
            m_memAPI->MAPI_setValue(m_hpfFreq.element, m_hpfFreq.parameter, channel, f, mask, 1);
            return;
        }
        if (h > 4)
            return;
    }
    if (h > 7 || (kind() == MatrixEQ && h > 3))
        return;
    // Written before the type is looked at, so that a filter can still be dragged sideways.
    m_memAPI->MAPI_setValue(element, short(frequencyElement(h)), channel, f, mask, 1);
    int typeElement = -1;
    if (h == 0)
        typeElement = kEQ1Type;
    else if (h == 3)
        typeElement = kEQ4Type;
    else if (h == 4)
        typeElement = kEQ5Type;
    else if (h == 7)
        typeElement = kEQ8Type;
    // Only the outer bands of each half have a type element. Types 2 and 3 leave the gain
    // parameter untouched; the inner bands go straight on to the gain.
    if (typeElement >= 0) {
        const int type = read(typeElement);
        if (type == 2 || type == 3)
            return;
    }
    m_memAPI->MAPI_setValue(element, short(frequencyElement(h) + 1), channel, g, mask, 1);
}

void CEqCurve_zel7a::mouseReleaseEvent(QMouseEvent*) {
    // m_selectedBand is kept, so selectedBand() still names the last handle until the next press.
    m_dragging = false;
}

// ---- binding

void CEqCurve_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Comes first because kind() compares with the module numbers and decides below which
    // observers are registered.
    resolveModules();
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    if (kind() == InputEQ) {
        m_memAPI->MAPI_registerObserver(this, observerKey(m_hpfOn.element, m_hpfOn.parameter, channel),
                                        nullptr);
        m_memAPI->MAPI_registerObserver(this, observerKey(m_hpfFreq.element, m_hpfFreq.parameter, channel),
                                        nullptr);
    } else if (kind() != MatrixEQ && m_eqUpper.element > 0) {
        m_memAPI->MAPI_registerObserver(this, observerKey(m_eqUpper.element, m_eqUpper.parameter, 0),
                                        nullptr);
    }
    for (int p = 0; p <= lastParameter(); ++p)
        m_memAPI->MAPI_registerObserver(this, observerKey(element, p, channel), nullptr);
}

void CEqCurve_zel7a::disconnectMemAPI() {
    if (m_bound && memAPIReady() && m_memAPI) {
        // Mirrors connectMemAPI key for key, so element, channel and the module numbers must still
        // be those used when the observers were registered.
        if (kind() == InputEQ) {
            m_memAPI->MAPI_unregisterObserver(this, observerKey(m_hpfOn.element, m_hpfOn.parameter, channel));
            m_memAPI->MAPI_unregisterObserver(this,
                                              observerKey(m_hpfFreq.element, m_hpfFreq.parameter, channel));
        } else if (kind() != MatrixEQ && m_eqUpper.element > 0) {
            m_memAPI->MAPI_unregisterObserver(this, observerKey(m_eqUpper.element, m_eqUpper.parameter, 0));
        }
        for (int p = 0; p <= lastParameter(); ++p)
            m_memAPI->MAPI_unregisterObserver(this, observerKey(element, p, channel));
    }
    m_bound = false;
}

void CEqCurve_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // A widget may be updated only on the GUI thread, so a call from another thread is posted as
    // an event.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (m_inputEQ < 0)
        resolveModules();
    QList<NSGraphs::TGraphParam> params;
    // Starts at kEQ1Type: elements 0 to 2, kEQType among them, are observed but not reset, copied
    // or pasted.
    for (int p = 3; p <= lastParameter(); ++p)
        params.append({element, short(p)});
    QList<NSGraphs::TGraphParam> copied = params;
    // The channel's high-pass filter has addresses of its own. Copy and paste take it along, while
    // a reset uses params and leaves it as it is.
    if (kind() == InputEQ) {
        copied.append({m_hpfOn.element, m_hpfOn.parameter});
        copied.append({m_hpfFreq.element, m_hpfFreq.parameter});
    }
    switch (op) {
    case kProcessReset:
        NSGraphs::resetParams(*m_memAPI, channel, params);
        break;
    case kProcessPaste:
        NSGraphs::pasteRecords(*m_memAPI, NSGraphs::streamOf(data), channel, copied);
        update();
        break;
    case kProcessCopy:
        NSGraphs::copyRecords(*m_memAPI, NSGraphs::streamOf(data), channel, copied);
        break;
    default:
        update();
        break;
    }
}
