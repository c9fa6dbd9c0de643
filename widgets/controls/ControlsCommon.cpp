/*
 * Common ground of the value controls: it renders and keeps their pictures, finds a font size that
 * fits, turns process ops into values and holds a bounded integer. A control describes its look in
 * a LookKey; TKeptLook compares that with the last one and renders again only on a difference or a
 * stale mark, first through a store shared by equal keys, later into a pixmap of its own.
 * beginProcess tells a caller whether to go on with an op, and valueForOp then answers the value
 * without setting it. CRangeControl_zel7a keeps its value inside the range and reports changes
 * through virtual calls.
 */
#include "widgets/controls/ControlsCommon.h"

#include "memapi/TParamInfo.h"
#include "memapi/TypedNumbers.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/KeptPictures.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QThreadStorage>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace NSControls {

namespace {
TimingPolicy& sharedTiming() {
    static TimingPolicy policy;
    return policy;
}
} // namespace

// The reference is to the one static policy, so a caller that keeps it sees what a later setTiming
// assigns.
const TimingPolicy& timing() {
    return sharedTiming();
}

void setTiming(const TimingPolicy& policy) {
    sharedTiming() = policy;
}

QPixmap renderWidgetPixmap(const QWidget* widget, const std::function<void(QPainter&)>& paint) {
    QPixmap rendered;
    renderWidgetPixmap(widget, rendered, paint);
    return rendered;
}

namespace {

void renderAt(const QWidget* widget, qreal ratio, QPixmap& target,
              const std::function<void(QPainter&)>& paint) {
    const QSize size = widget->size() * ratio;
    // Reuses the pixmap only when size and ratio match and nobody else shares its pixels; a shared
    // one is replaced, so other holders keep their picture. A 33 x 14 widget at ratio 2 needs 66 x
    // 28 pixels.
    if (target.size() != size || target.devicePixelRatio() != ratio || !target.isDetached()) {
        target = QPixmap(size);
        target.setDevicePixelRatio(ratio);
    }
    // A new QPixmap has undefined content and a reused one still shows the last look, so both are
    // cleared before paint, which need not cover the whole area.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    paint(painter);
}

// chosen: the memory the shared looks may hold, in kilobytes (a window's
// labels and pop-ups at twice the pixels take about 2 MB).
constexpr int kSharedLooksKilobytes = 8 * 1024;

NS_Utilities::TKeptPictures<LookKey, QPixmap>& sharedLooks() {
    static NS_Utilities::TKeptPictures<LookKey, QPixmap> looks("shared looks", kSharedLooksKilobytes);
    return looks;
}

} // namespace

void renderWidgetPixmap(const QWidget* widget, QPixmap& target, const std::function<void(QPainter&)>& paint) {
    renderAt(widget, widget->devicePixelRatioF(), target, paint);
}

namespace {

// The resolution a font is measured at; QFont's own comparison leaves it out.
qreal fontDpi(const QFont& font) {
    return QFontMetricsF(font).fontDpi();
}

} // namespace

bool LookKey::operator==(const LookKey& other) const {
    return kind == other.kind && size == other.size && ratio == other.ratio &&
           std::equal(std::begin(colours), std::end(colours), std::begin(other.colours)) &&
           flags == other.flags && picture == other.picture && cells == other.cells &&
           textBox == other.textBox && text == other.text && values == other.values && font == other.font &&
           fontDpi(font) == fontDpi(other.font);
}

// textBox is compared by operator== but left out here: keys that differ only in it share a hash
// and are told apart by the comparison. A field may be hashed only if operator== compares it too,
// or equal keys would miss each other.
size_t qHash(const LookKey& key, size_t seed) {
    seed = qHashRange(std::begin(key.colours), std::end(key.colours), seed);
    return qHashMulti(seed, quintptr(key.kind), key.size.width(), key.size.height(), key.ratio, key.flags,
                      key.picture, key.cells, key.text, key.values, key.font, fontDpi(key.font));
}

// On a hit the target shares the stored pixmap's pixels and paint is not called, so whatever paint
// draws must be described by the key; a detail missing from it would show another widget's look.
void renderSharedLook(const QWidget* widget, const LookKey& key, QPixmap& target,
                      NS_Utilities::KeptHold& held, const std::function<void(QPainter&)>& paint) {
    NS_Utilities::TKeptPictures<LookKey, QPixmap>& looks = sharedLooks();
    if (const QPixmap* drawn = looks.find(key, held)) {
        target = *drawn;
        return;
    }
    renderAt(widget, key.ratio, target, paint);
    // The cost is the picture's size at 4 bytes a pixel: 66 x 28 pixels count 7392.
    held = looks.insert(key, target, qint64(target.width()) * target.height() * 4);
}

int sharedLookCount() {
    return sharedLooks().size();
}

void forgetSharedLooks() {
    sharedLooks().clear();
}

// A fixed picture wins over the key. Otherwise the first rendering goes through the shared store
// and later ones are private, so the looks a changing control passes through do not fill the
// store.
const QPixmap& TKeptLook::picture(const QWidget* widget, const LookKey& key,
                                  const std::function<void(QPainter&)>& paint) {
    if (m_fixed || (!m_stale && key == m_key))
        return m_picture;
    if (m_picture.isNull()) {
        renderSharedLook(widget, key, m_picture, m_held, paint);
    } else {
        // Its own picture from now on: the shared one is shown no more.
        m_held.reset();
        renderAt(widget, key.ratio, m_picture, paint);
    }
    m_key = key;
    m_stale = false;
    return m_picture;
}

// Also lifts a fixed picture. The old pixmap stays, so the next rendering takes the private branch
// of picture().
void TKeptLook::markStale() {
    m_stale = true;
    m_fixed = false;
}

// m_key keeps its old content, which does no harm: markStale, which ends the fixing, also forces a
// new rendering before the key is trusted again.
void TKeptLook::fix(const QPixmap& picture) {
    m_held.reset();
    m_picture = picture;
    m_fixed = true;
    m_stale = false;
}

// Shows the euro sign (U+20AC) as the infinity sign (U+221E).
QString shownText(QString text) {
    text.replace(QChar(0x20AC), QChar(0x221E));
    return text;
}

namespace {

// What a fitted size depends on: the font at its resolution (a point size is
// measured in the pixels of the widget's screen), the text, the box's size and
// the alignment; the box's place does not count.
struct FitKey {
    QFont font;
    qreal dpi;
    QString text;
    QSizeF box;
    int align;
    bool operator==(const FitKey& other) const {
        return align == other.align && box == other.box && dpi == other.dpi && text == other.text &&
               font == other.font;
    }
};

size_t qHash(const FitKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.dpi, key.text, key.box.width(), key.box.height(), key.align);
}

// The sizes found, per thread (labels paint on the GUI thread only).
struct FittedSizes {
    // chosen: far more texts than the windows show at once; emptied when full.
    static constexpr qsizetype kMost = 4096;
    QHash<FitKey, int> found;
    quint64 searches = 0;
};

// In Qt's storage of the thread rather than a thread_local of this library's own (see
// TCacheServer.cpp: the library comes in with the add-ons).
FittedSizes& fittedSizes() {
    static QThreadStorage<FittedSizes> sizes;
    return sizes.localData();
}

} // namespace

quint64 fittedFontSearches() {
    return fittedSizes().searches;
}

// Shrinks the font pixel by pixel until the text fits the box, and remembers the answer per
// thread. With an empty text or box the font comes back unchanged.
QFont fittedFont(QFont font, const QString& text, const QRectF& box, Qt::Alignment align) {
    // chosen: the least size a value stays readable at.
    constexpr int kLeastPixels = 6;
    if (text.isEmpty() || box.isEmpty())
        return font;
    FittedSizes& sizes = fittedSizes();
    // Horizontal alignment is masked out because the test below never reads it; keeping it would
    // only cause repeated searches.
    FitKey key{font, fontDpi(font), text, box.size(), int(align & Qt::AlignVertical_Mask)};
    if (const auto kept = sizes.found.constFind(key); kept != sizes.found.constEnd()) {
        // A kept 0 means that the font fitted as it was, so no pixel size is set.
        if (*kept > 0)
            font.setPixelSize(*kept);
        return font;
    }
    ++sizes.searches;
    // The line is centred on the box's height unless aligned to an edge; its ink hangs from the
    // baseline.
    const auto fits = [&](const QFont& f) {
        const QFontMetricsF metrics(f);
        const qreal line = metrics.ascent() + metrics.descent();
        const qreal top = align & Qt::AlignTop      ? box.top()
                          : align & Qt::AlignBottom ? box.bottom() - line
                                                    : box.top() + (box.height() - line) / 2;
        // Height is judged by the ink, not the line: in a box 14 high, a line of 16 starts at -1,
        // yet with an ascent of 12 digits 9 high reach from 2 to 11 and fit.
        const QRectF ink = metrics.tightBoundingRect(text).translated(0, top + metrics.ascent());
        return metrics.horizontalAdvance(text) <= box.width() && ink.top() >= box.top() &&
               ink.bottom() <= box.bottom();
    };
    int fitted = 0; // the font as it is
    // QFontInfo gives the real pixel size even for a font set in points. If 9 and 8 fail and 7
    // fits, fitted ends as 7; if 7 fails too, 6 is taken untested.
    for (int pixels = QFontInfo(font).pixelSize(); pixels > kLeastPixels && !fits(font);)
        font.setPixelSize(fitted = --pixels);
    if (sizes.found.size() >= FittedSizes::kMost)
        sizes.found.clear();
    sizes.found.insert(std::move(key), fitted);
    return font;
}

QSize logicalSize(const QPixmap& pixmap) {
    return pixmap.isNull() ? QSize() : (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
}

QSize cellSize(const QPixmap& pixmap, int columns, int rows) {
    if (pixmap.isNull() || columns <= 0 || rows <= 0)
        return QSize();
    // Cells are cut in device pixels, then measured in logical ones.
    const qreal ratio = pixmap.devicePixelRatio();
    // The first division is between integers and drops leftover pixels: 205 pixels in 10 columns
    // give 20 each, or 10 logical at ratio 2.
    return QSize(qRound(pixmap.width() / columns / ratio), qRound(pixmap.height() / rows / ratio));
}

// Marks all roles as explicitly set, so that Qt does not replace them with inherited colours when
// it resolves the palette.
QPalette explicitPalette(QPalette palette) {
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
}

void focusEditorWindow(QWidget* widget) {
    if (QWidget* window = NS_Utilities::editorWindowAbove(widget))
        window->setFocus(Qt::OtherFocusReason);
}

// Tells whether the event ends a press whose release may never reach the key. EnabledChange is
// sent for enabling as well, hence the look at the present state.
bool cutsHeldPress(const QWidget& key, const QEvent& event) {
    switch (event.type()) {
    case QEvent::EnabledChange:
        return !key.isEnabled();
    case QEvent::Hide:
    case QEvent::WindowBlocked:
        return true;
    default:
        return false;
    }
}

// While clickDelay runs, a pending click does not count as held; with a null or stopped timer
// clickPending alone decides.
bool pressUnreleased(bool clickPending, const QTimer* clickDelay) {
    return clickPending && !(clickDelay && clickDelay->isActive());
}

// Answers nullopt without a memory API or for a NaN or infinite number, so that a caller can tell
// "no value" from a real 0.
std::optional<int> typedValue(TMemProxy_zel7a& proxy, int tableId, double number) {
    if (!proxy.m_memAPI || !std::isfinite(number))
        return std::nullopt;
    return proxy.m_memAPI->MAPI_valueFromFloat(tableId, NSTypedNumbers::asFloatArgument(number),
                                               proxy.element);
}

int pastedValue(TMemProxy_zel7a& proxy, const quint8* data, int value) {
    if (!data || !proxy.m_memAPI)
        return value;
    // The byte pointer really carries the address of a QDataStream; passing plain bytes here would
    // be undefined behaviour.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
    TParamInfoReader_zel7a record(stream);
    // A record that is invalid or of another parameter group leaves the control's value as it was.
    if (record.valid() &&
        proxy.m_memAPI->MAPI_isSameParamGroup(proxy.element, proxy.parameter, record.parameter, nullptr))
        return record.value;
    return value;
}

void copyValue(TMemProxy_zel7a& proxy, const quint8* data, int value) {
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
    TParamInfoWriter_zel7a(proxy, value, stream, -1);
}

// Only computes: the caller sets the result. Copying, unknown ops and a missing API answer the
// value passed in.
int valueForOp(TMemProxy_zel7a& proxy, const quint8* data, int op, int value, bool hasAltDefault) {
    IMemAPI* api = proxy.m_memAPI;
    if (!api)
        return value;
    switch (op) {
    case kProcessPaste:
        return pastedValue(proxy, data, value);
    case kProcessCopy:
        copyValue(proxy, data, value);
        return value;
    case kProcessResetAlt:
        if (hasAltDefault) {
            long notFound = 0;
            const int alt =
                api->MAPI_defaultValue(proxy.element, proxy.parameter, proxy.channel, 1, &notFound);
            // Without an alternative default the ordinary one, asked for with 0 instead of 1, is
            // used.
            if (notFound == 0)
                return alt;
            return api->MAPI_defaultValue(proxy.element, proxy.parameter, proxy.channel, 0, nullptr);
        }
        return value;
    case kProcessReset:
        return api->MAPI_defaultValue(proxy.element, proxy.parameter, proxy.channel, 0, nullptr);
    default:
        return value;
    }
}

// On false the caller must stop: either the API is not ready or the work has been handed on as an
// observer event, with the widget left untouched.
bool beginProcess(TMemProxy_zel7a& proxy, QWidget* widget) {
    if (!proxy.memAPIReady() || !proxy.m_memAPI)
        return false;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(proxy.m_memAPI, &proxy);
        return false;
    }
    proxy.setWidgetShowState(widget);
    return true;
}

// Qt reports 120 for one notch, and finer wheels send less. The remainder is carried over: three
// events of 50 give 0, 0 and 1, leaving 30. Division truncates towards zero, so downward turns
// behave alike.
int TWheelSteps::notches(const QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // A horizontal swipe counts where there is no vertical one.
    m_rest += angle.y() != 0 ? angle.y() : angle.x();
    const int whole = m_rest / 120;
    m_rest -= whole * 120;
    return whole;
}

} // namespace NSControls

CRangeControl_zel7a::CRangeControl_zel7a(int minValue, int maxValue, int lineStep, int pageStep, int value)
    : m_min(minValue), m_max(qMax(minValue, maxValue)), m_line(lineStep), m_page(pageStep), m_value(0) {
    // Set directly, not through setValue: virtual calls made during construction would not reach a
    // derived class.
    m_value = bound(value);
}

CRangeControl_zel7a::~CRangeControl_zel7a() = default;

int CRangeControl_zel7a::saturated(qint64 v) {
    return int(qBound(qint64(std::numeric_limits<int>::min()), v, qint64(std::numeric_limits<int>::max())));
}

// Takes 64 bits so that a sum beyond the int range can be clamped before it is narrowed.
int CRangeControl_zel7a::bound(qint64 value) const {
    return int(qBound(qint64(m_min), value, qint64(m_max)));
}

void CRangeControl_zel7a::setSteps(int line, int page) {
    m_line = line;
    m_page = page;
}

// A reversed range collapses to minValue. Range and value are both settled before either virtual
// call, so an override sees a consistent state: 80 in 0..100 becomes 50 in 0..50, then rangeChange
// and valueChange follow.
void CRangeControl_zel7a::setRange(int minValue, int maxValue) {
    if (maxValue < minValue)
        maxValue = minValue;
    if (minValue == m_min && maxValue == m_max)
        return;
    m_min = minValue;
    m_max = maxValue;
    const int old = m_value;
    m_value = bound(m_value);
    rangeChange();
    if (m_value != old)
        valueChange();
}

void CRangeControl_zel7a::setValue(int value) {
    const int v = bound(value);
    // Compared after clamping, so setting 70 on a control already at its maximum of 50 reports
    // nothing.
    if (v == m_value)
        return;
    m_value = v;
    valueChange();
}

// Rounds to the nearest position: value 0 in -10..10 over a span of 33 gives (10 * 33 + 10) / 20 =
// 17. The range is taken in 64 bits since max - min can exceed an int; an empty one answers 0 and
// avoids dividing by zero.
int CRangeControl_zel7a::positionFromValue(int value, int span) const {
    const qint64 range = qint64(m_max) - m_min;
    if (span <= 0 || range <= 0)
        return 0;
    const qint64 offset = qBound(qint64(0), qint64(value) - m_min, range);
    return int((offset * span + range / 2) / range);
}

// The way back, also rounded: position 17 of 33 in -10..10 gives -10 + (17 * 20 + 16) / 33 = 0.
// Positions outside the span give the nearer end.
int CRangeControl_zel7a::valueFromPosition(int position, int span) const {
    const qint64 range = qint64(m_max) - m_min;
    if (span <= 0 || position <= 0)
        return m_min;
    if (position >= span)
        return m_max;
    return int(m_min + (qint64(position) * range + span / 2) / span);
}
