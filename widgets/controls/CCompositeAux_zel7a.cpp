#include "widgets/controls/CCompositeAux_zel7a.h"

#include "memapi/TParamInfo.h"
#include "platform/utilities/KeptPictures.h"
#include "platform/utilities/NS_Utilities.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

// The background is rebuilt in place. The bands (header and expanded
// layers) are drawn once into a picture of their own; each bar is drawn over
// them and remembered with the length, state and pixels it drew. A rebuild
// draws again only the bars whose length or state changed: it copies the
// bands back over what such a bar drew, then draws the bar. That holds while
// every bar draws only within rows no other bar draws in; otherwise, and
// whenever bands, images, layout or size change, the whole picture is drawn.
//
// Bar and tip images that are opaque and of the background's pixel ratio
// are copied pixel for pixel (what a painter would draw for them); others
// are drawn with a painter.

namespace {

constexpr int kUnboundState = 2;

// The pixel format a plain pixmap has here: the background keeps it, so it
// holds what a pixmap would.
QImage::Format pixmapFormat() {
    static const QImage::Format format = QPixmap(1, 1).toImage().format();
    return format;
}

bool allOpaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return true;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        for (int x = 0; x < plain.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// Pixels read or written straight, rectangles in plain integers: a
// rebuild moves a few short rows for each bar.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    QRect rect() const { return empty() ? QRect() : QRect(x, y, w, h); }
};

Area meet(const Area& a, const Area& b) {
    const int left = qMax(a.x, b.x), top = qMax(a.y, b.y);
    const int right = qMin(a.x + a.w, b.x + b.w), bottom = qMin(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

Area join(const Area& a, const Area& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const int left = qMin(a.x, b.x), top = qMin(a.y, b.y);
    return {left, top, qMax(a.x + a.w, b.x + b.w) - left, qMax(a.y + a.h, b.y + b.h) - top};
}

struct Pixels {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    Area bounds;

    Pixels() = default;
    explicit Pixels(const QImage& image)
        : bits(image.constBits()), stride(image.bytesPerLine()), bounds{0, 0, image.width(), image.height()} {
    }
};

// Both pictures the copies join hold four bytes a pixel.
constexpr int kBytes = 4;

// Where the pixels of from (in source) land in target when from's corner
// goes to at, as far as both reach.
struct Placed {
    Area to;
    int shiftX = 0, shiftY = 0;
};

Placed place(const Pixels& target, const Pixels& source, Area from, int atX, int atY) {
    const Area inSource = meet(from, source.bounds);
    const int shiftX = atX - from.x, shiftY = atY - from.y;
    return {meet({inSource.x + shiftX, inSource.y + shiftY, inSource.w, inSource.h}, target.bounds), shiftX,
            shiftY};
}

void copyPixels(uchar* target, const Pixels& shape, const Pixels& source, const Placed& placed) {
    const Area& to = placed.to;
    if (to.empty())
        return;
    const uchar* line = source.bits + qsizetype(to.y - placed.shiftY) * source.stride +
                        qsizetype(to.x - placed.shiftX) * kBytes;
    uchar* out = target + qsizetype(to.y) * shape.stride + qsizetype(to.x) * kBytes;
    const int length = to.w * kBytes;
    for (int row = 0; row < to.h; ++row, line += source.stride, out += shape.stride) {
        if (length <= 16) {
            // A tip's few pixels: no call for them.
            for (int i = 0; i < length; i += kBytes)
                std::memcpy(out + i, line + i, kBytes);
        } else {
            std::memcpy(out, line, size_t(length));
        }
    }
}

// Puts the bands back over area.
void restore(uchar* target, const Pixels& shape, const Pixels& bands, const Area& area) {
    copyPixels(target, shape, bands, {meet(area, shape.bounds), 0, 0});
}

} // namespace

namespace {

// A bar or tip image, ready to be copied into the background.
struct ImageStamp {
    QImage image;
    Pixels pixels;
    bool null = true;
    bool copyable = false;
    // Its logical width and, for a bar, the device rows a painter takes
    // from it.
    int width = -1;
    int rows = 0;
    // A column's hold on the kept stamp while it shows it (none in the cache's own).
    NS_Utilities::KeptHold held;
};

// What a stamp is made from: the image (its pixels and ratio) and the
// background's ratio and pixel format.
struct StampKey {
    qint64 image = 0;
    qreal imageRatio = 0;
    qreal ratio = 0;
    QImage::Format format = QImage::Format_Invalid;
    bool operator==(const StampKey&) const = default;
};

size_t qHash(const StampKey& key, size_t seed) {
    return qHashMulti(seed, key.image, key.imageRatio, key.ratio, int(key.format));
}

// chosen: the memory the kept stamps may hold, in kilobytes (a column's six
// images take a few kilobytes at twice the pixels).
constexpr int kKeptStampsKilobytes = 256;

ImageStamp makeStamp(const QPixmap& image, qreal ratio, QImage::Format format) {
    const bool whole = ratio == qreal(qRound(ratio));
    const bool copies =
        whole && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
    ImageStamp made;
    made.null = image.isNull();
    made.width = NSControls::logicalSize(image).width();
    made.rows = NSControls::logicalSize(image).height() * qRound(ratio);
    if (copies && !image.isNull() && image.devicePixelRatio() == ratio) {
        const QImage pixels = image.toImage();
        if (allOpaque(pixels)) {
            made.image = pixels.convertToFormat(format);
            made.pixels = Pixels(made.image);
            made.copyable = true;
            // As a painter takes a source rectangle of no height: the
            // image's.
            if (made.rows <= 0)
                made.rows = made.image.height();
        }
    }
    return made;
}

// The stamp of image for a background of ratio and format. Every strip's
// column, in every window opened, stamps the same few images.
ImageStamp stampOf(const QPixmap& image, qreal ratio, QImage::Format format) {
    if (image.isNull())
        return makeStamp(image, ratio, format);
    // The stamp answered holds its entry: a column holds it while it shows it.
    static NS_Utilities::TKeptPictures<StampKey, ImageStamp> kept("stamps", kKeptStampsKilobytes);
    const StampKey key{image.cacheKey(), image.devicePixelRatio(), ratio, format};
    NS_Utilities::KeptHold held;
    if (const ImageStamp* stamp = kept.find(key, held)) {
        ImageStamp found = *stamp;
        found.held = std::move(held);
        return found;
    }
    ImageStamp made = makeStamp(image, ratio, format);
    made.held = kept.insert(key, made, made.image.sizeInBytes());
    return made;
}

} // namespace

// What the bands are drawn from.
struct CCompositeAux_zel7a::BandsKey {
    QSize device;
    qreal ratio = 0;
    qint64 picture = 0;
    int header = -1;
    QList<int> layers;
    quint8 mask = 0;
    QRgb window = 0;
    bool operator==(const BandsKey&) const = default;
};

struct CCompositeAux_zel7a::Canvas {
    using Key = BandsKey;
    using Stamp = ImageStamp;
    // What a send drew last: its bar length, state and device pixels (rows
    // of its band when a painter drew it).
    struct Drawn {
        int position = 0;
        int state = -1;
        Area device;
    };

    Key key;
    QImage bands;
    // The hold on the kept bands while bands is them.
    NS_Utilities::KeptHold bandsHeld;
    QImage shown;
    Stamp bars[4];
    Stamp tipPost, tipPre;
    QList<Drawn> drawn;
    // Per send, the device rows its bar may draw in (full width; empty for
    // a hidden send).
    QList<Area> rows;
    // The drawn list tells what shown holds.
    bool current = false;
    // A rebuild was asked for while the column was not shown: the next paint
    // builds the picture.
    bool waiting = false;
    // shown is a picture given from outside, kept until the next rebuild.
    bool given = false;
    // No two sends' rows meet.
    bool apart = false;
};

// ---- one send

CAuxChild_zel7a::CAuxChild_zel7a(CCompositeAux_zel7a* parent) : QObject(parent), m_owner(parent) {
    m_defaultKind = 2;
}

CAuxChild_zel7a::~CAuxChild_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CAuxChild_zel7a)

CCompositeAux_zel7a* CAuxChild_zel7a::composite() const {
    // Asked several times for every change: a pointer comparison, no cast.
    return m_owner && parent() == m_owner ? m_owner : nullptr;
}

IMemAPI::TSingleBaseAddress CAuxChild_zel7a::onOffAddress() const {
    IMemAPI::TSingleBaseAddress at;
    at.channel = channel;
    const CCompositeAux_zel7a* owner = composite();
    if (owner && owner->addrMode() == CCompositeAux_zel7a::eInputs) {
        at.element = element;
        at.parameter = qint16(parameter - 2);
    } else {
        at.element = qint16(element - 2);
        at.parameter = 0;
    }
    return at;
}

IMemAPI::TSingleBaseAddress CAuxChild_zel7a::prePostAddress() const {
    IMemAPI::TSingleBaseAddress at;
    at.channel = channel;
    const CCompositeAux_zel7a* owner = composite();
    if (owner && owner->addrMode() == CCompositeAux_zel7a::eInputs) {
        at.element = element;
        at.parameter = qint16(parameter - 1);
    } else {
        at.element = qint16(element - 1);
        at.parameter = 0;
    }
    return at;
}

int CAuxChild_zel7a::getSelectorState() const {
    if (!memAPIReady() || !m_memAPI)
        return kUnboundState;
    const IMemAPI::TSingleBaseAddress onOff = onOffAddress();
    const bool on =
        m_memAPI->MAPI_getValue(onOff.element, onOff.parameter, onOff.channel, false, nullptr) & 1;
    bool pre = false;
    if (!m_fixed) {
        const IMemAPI::TSingleBaseAddress prePost = prePostAddress();
        const int value =
            m_memAPI->MAPI_getValue(prePost.element, prePost.parameter, prePost.channel, false, nullptr);
        const CCompositeAux_zel7a* owner = composite();
        pre = owner && owner->addrMode() == CCompositeAux_zel7a::eInputs ? value == 1 : (value & 3) == 2;
    }
    return (on ? 2 : 0) + (pre ? 1 : 0);
}

void CAuxChild_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    const IMemAPI::TSingleBaseAddress onOff = onOffAddress();
    const IMemAPI::TSingleBaseAddress prePost = prePostAddress();
    m_keys.clear();
    m_keys.append(memAPIKey());
    m_keys.append(observerKey(onOff.element, onOff.parameter, onOff.channel));
    m_keys.append(observerKey(prePost.element, prePost.parameter, prePost.channel));
    for (quint32 key : m_keys)
        m_memAPI->MAPI_registerObserver(this, key, nullptr);
}

void CAuxChild_zel7a::disconnectMemAPI() {
    // The keys registered are unregistered, whatever the mode is now.
    if (memAPIReady() && m_bound && m_memAPI) {
        for (quint32 key : m_keys)
            m_memAPI->MAPI_unregisterObserver(this, key);
    }
    m_keys.clear();
    m_bound = false;
}

void CAuxChild_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI* api = m_memAPI;
    int v = api->MAPI_getValue(element, parameter, channel, false, nullptr);
    switch (op) {
    case kProcessPaste:
        v = NSControls::pastedValue(*this, data, v);
        break;
    case kProcessCopy:
        if (data)
            NSControls::copyValue(*this, data, v);
        break;
    case kProcessResetAlt:
    case kProcessReset:
        v = NSControls::valueForOp(*this, data, op, v);
        break;
    default:
        break;
    }
    // A refresh only shows; the other operations write like a user edit.
    TMemSilentHelper_zel7a silent(m_silent, op);
    const int state = getSelectorState();
    if (state != m_state) {
        m_state = state;
        if (CCompositeAux_zel7a* owner = composite())
            owner->valueChange(v, this);
    }
    SetValue(v);
}

void CAuxChild_zel7a::SetValue(int v) {
    if (m_fixed)
        v = kFixedLevel;
    if (v == m_value)
        return;
    m_value = v;
    if (m_silent == 0 && !m_fixed && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_setValue(element, parameter, channel, v, m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
    if (CCompositeAux_zel7a* owner = composite())
        owner->valueChange(v, this);
}

void CAuxChild_zel7a::SetFixed(bool fixed) {
    // The window fixes every send of every strip at each bind and surround
    // change; a send that keeps its state already shows what it should.
    if (fixed == m_fixed)
        return;
    m_fixed = fixed;
    process(nullptr, kProcessRefresh, 0);
}

void CAuxChild_zel7a::limits(int& minimum, int& maximum) const {
    minimum = maximum = 0;
    if (!memAPIReady() || !m_memAPI)
        return;
    // Read once per address: a repaint asks for them for every bar.
    const quint32 key = memAPIKey();
    if (!m_limitsRead || m_limitsKey != key) {
        m_min = m_memAPI->MAPI_minValue(element, parameter, channel, nullptr);
        m_max = m_memAPI->MAPI_maxValue(element, parameter, channel, nullptr);
        m_limitsKey = key;
        m_limitsRead = true;
    }
    minimum = m_min;
    maximum = m_max;
}

int CAuxChild_zel7a::ValueFromPosition(int x) {
    const CCompositeAux_zel7a* owner = composite();
    const int full = owner ? NSControls::logicalSize(owner->thumbImage()).width() : 0;
    // Without a bar length no position means a level: the level stays.
    if (full <= 0)
        return m_value;
    int minimum = 0, maximum = 0;
    limits(minimum, maximum);
    const float share = float(x - m_rect.left()) / float(full);
    const int v = minimum + int(share * float(maximum - minimum));
    return qBound(minimum, v, qMax(minimum, maximum));
}

int CAuxChild_zel7a::PositionFromValue(int v) {
    const CCompositeAux_zel7a* owner = composite();
    return position(v, owner ? NSControls::logicalSize(owner->m_images[2]).width() : 0);
}

int CAuxChild_zel7a::position(int v, int full) const {
    int minimum = 0, maximum = 0;
    limits(minimum, maximum);
    // An empty range draws no bar.
    if (maximum == minimum || full <= 0)
        return 0;
    return int(float(v - minimum) / float(maximum - minimum) * float(full));
}

void CAuxChild_zel7a::paintEventPrimitive(QPainter& painter) {
    const CCompositeAux_zel7a* owner = composite();
    if (m_hidden || !owner)
        return;
    const int p = PositionFromValue(m_value);
    if (p <= 0)
        return;
    const QPixmap bar = owner->barImage(m_state);
    const QPixmap tip = owner->tipImage(m_state);
    const QSize barSize = NSControls::logicalSize(bar);
    const int t = NSControls::logicalSize(tip).width();
    const qreal ratio = bar.devicePixelRatio();
    auto drawBar = [&](int w) {
        if (w <= 0 || bar.isNull())
            return;
        painter.drawPixmap(QPointF(m_rect.topLeft()), bar, QRectF(0, 0, w * ratio, barSize.height() * ratio));
    };
    if (t > 0) {
        drawBar(p - t);
        painter.drawPixmap(m_rect.left() + p - t, m_rect.top(), tip);
    } else {
        drawBar(p);
    }
}

void CAuxChild_zel7a::mousePressEvent(QMouseEvent* event) {
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        SetValue(ValueFromPosition(event->position().toPoint().x()));
        m_pressed = true;
    }
}

void CAuxChild_zel7a::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed && !m_hidden)
        SetValue(ValueFromPosition(event->position().toPoint().x()));
}

void CAuxChild_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    // A press with Shift or Control held only showed the value: its release
    // leaves the level alone too.
    if (m_pressed)
        SetValue(ValueFromPosition(event->position().toPoint().x()));
    m_pressed = false;
}

// ---- the column

CCompositeAux_zel7a::CCompositeAux_zel7a(QWidget* parent, const char* name)
    : QWidget(parent), m_canvas(std::make_unique<Canvas>()) {
    if (name)
        setObjectName(QLatin1String(name));
    m_defaultKind = 0;
    m_undoEnabled = false;
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    connect(m_layoutTimer, &QTimer::timeout, this, &CCompositeAux_zel7a::ylayout);
    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    connect(m_repaintTimer, &QTimer::timeout, this, &CCompositeAux_zel7a::forceAnUpdate);
}

CCompositeAux_zel7a::~CCompositeAux_zel7a() {
    releaseBinding();
    // The sends go first, while the column they ask for their mode is whole.
    const QList<CAuxChild_zel7a*> sends = m_sends;
    m_sends.clear();
    qDeleteAll(sends);
}

QString CCompositeAux_zel7a::namedAddress() const {
    return m_template;
}
bool CCompositeAux_zel7a::isUndoEnable() const {
    return TMemProxy_zel7a::isUndoEnable();
}
int CCompositeAux_zel7a::numDefaultKind() const {
    return TMemProxy_zel7a::numDefaultKind();
}
void CCompositeAux_zel7a::setUndoEnable(bool enable) {
    TMemProxy_zel7a::setUndoEnable(enable);
}
void CCompositeAux_zel7a::setNumDefaultKind(int kind) {
    TMemProxy_zel7a::setNumDefaultKind(kind);
}

void CCompositeAux_zel7a::connectMemAPI() {}

void CCompositeAux_zel7a::process(const quint8*, int, quint32) {}

QPixmap CCompositeAux_zel7a::barImage(int state) const {
    return state >= 0 && state < 4 ? m_images[state] : m_images[kUnboundState];
}

QPixmap CCompositeAux_zel7a::tipImage(int state) const {
    return state == 1 || state == 3 ? m_tipPre : m_tipPost;
}

void CCompositeAux_zel7a::setNamedAddress(const QString& text) {
    if (text == m_template)
        return;
    m_template = text;
    // A column names hundreds of sends per opening: the template is cut once
    // and each address joined from its pieces and the send's code.
    const QStringList pieces = text.split(QStringLiteral("%1"));
    const qsizetype fixed = text.size() - 2 * (pieces.size() - 1);
    const auto fill = [&](const char16_t* code, qsizetype codeLength) {
        QString address(fixed + codeLength * (pieces.size() - 1), Qt::Uninitialized);
        QChar* out = address.data();
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            if (k > 0) {
                std::copy_n(code, codeLength, reinterpret_cast<char16_t*>(out));
                out += codeLength;
            }
            out = std::copy_n(pieces[k].constData(), pieces[k].size(), out);
        }
        return address;
    };
    for (qsizetype i = 0; i < m_sends.size(); ++i) {
        const int number = int(i) + m_childIndexStart;
        char16_t code[8];
        qsizetype length = 0;
        if (m_addrMode == eMatrix) {
            // Two hex digits at least, as "%02x" writes them.
            unsigned value = unsigned(number - 1);
            char16_t digits[8];
            do {
                digits[length++] = u"0123456789abcdef"[value % 16];
                value /= 16;
            } while (value != 0);
            if (length < 2)
                digits[length++] = u'0';
            std::reverse_copy(digits, digits + length, code);
        } else {
            unsigned value = unsigned(number);
            char16_t digits[8];
            do {
                digits[length++] = char16_t(u'0' + value % 10);
                value /= 10;
            } while (value != 0);
            std::reverse_copy(digits, digits + length, code);
        }
        m_sends[i]->setNamedAddress(fill(code, length));
    }
    QString own = m_addrMode == eMatrix && !m_sends.isEmpty()
                      ? m_sends.first()->TMemProxy_zel7a::namedAddress()
                      : fill(u"1", 1);
    TMemProxy_zel7a::setNamedAddress(own);
    parseSymbolicAddress();
}

void CCompositeAux_zel7a::parseSymbolicAddress() {
    // The column's own address follows the strip's channel.
    for (quint32 i = 0; i < m_addressList.count && m_addressList.addresses; ++i)
        m_addressList.addresses[i].channel = -2;
}

void CCompositeAux_zel7a::applyConnection(int) {
    const TMemProxy_zel7a* decider =
        m_sends.isEmpty() ? static_cast<const TMemProxy_zel7a*>(this) : m_sends.last();
    if (decider->m_bound)
        show();
    else if (!m_template.isEmpty())
        hide();
}

TMemProxy_zel7a* CCompositeAux_zel7a::realMemoryProxy(QMouseEvent* event) {
    const Hit hit = hitTest(event->position().toPoint());
    return hit.send && !hit.zone ? hit.send : nullptr;
}

CCompositeAux_zel7a::Hit CCompositeAux_zel7a::hitTest(const QPoint& at) const {
    for (CAuxChild_zel7a* send : m_sends) {
        if (send->m_hidden)
            continue;
        if (send->m_rect.contains(at))
            return {send, false};
        if (send->m_rect.adjusted(-m_margin, 0, 0, 0).contains(at))
            return {send, true};
    }
    return {};
}

// ---- setters

void CCompositeAux_zel7a::setThumbImage(const QPixmap& image) {
    m_images[2] = image;
    redrawAll();
    requestLayout();
}
void CCompositeAux_zel7a::setOffPreFader(const QPixmap& image) {
    m_images[1] = image;
    redrawAll();
    requestLayout();
}
void CCompositeAux_zel7a::setOnPreFader(const QPixmap& image) {
    m_images[3] = image;
    redrawAll();
    requestLayout();
}
void CCompositeAux_zel7a::setOffPostFader(const QPixmap& image) {
    m_images[0] = image;
    redrawAll();
    requestLayout();
}
void CCompositeAux_zel7a::setThumbNailPostImage(const QPixmap& image) {
    m_tipPost = image;
    redrawAll();
    requestLayout();
}
void CCompositeAux_zel7a::setThumbNailPreImage(const QPixmap& image) {
    m_tipPre = image;
    redrawAll();
    requestLayout();
}
void CCompositeAux_zel7a::setTableId(int id) {
    m_tableId = id;
}
void CCompositeAux_zel7a::setAddrMode(EAddressingMode mode) {
    m_addrMode = mode;
}

void CCompositeAux_zel7a::setNumChildren(int count) {
    if (count == m_numChildren)
        return;
    const QList<CAuxChild_zel7a*> old = m_sends;
    m_sends.clear();
    for (CAuxChild_zel7a* send : old) {
        send->setParent(nullptr);
        delete send;
    }
    m_numChildren = quint8(count);
    for (int k = 0; k < m_numChildren; ++k)
        m_sends.append(new CAuxChild_zel7a(this));
    redrawAll();
    requestLayout();
}

QList<int> CCompositeAux_zel7a::numbers(const QString& text) {
    QList<int> values;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts))
        values.append(item.trimmed().toInt());
    return values;
}

void CCompositeAux_zel7a::setHeaderList(const QString& text) {
    if (text == m_headerText)
        return;
    m_headerGaps.append(numbers(text));
    m_headerText.clear();
    requestLayout();
}

void CCompositeAux_zel7a::setLayerList(const QString& text) {
    if (text == m_layerText)
        return;
    m_layerHeights.append(numbers(text));
    m_layerText.clear();
    requestUpdate();
}

bool CCompositeAux_zel7a::hasLayering() const {
    return m_layerHeights.size() >= 2;
}

void CCompositeAux_zel7a::setSeparation(int separation) {
    if (separation < 0 || separation == m_separation)
        return;
    m_separation = separation;
    requestLayout();
}

void CCompositeAux_zel7a::setMargin(int margin) {
    if (margin < 0 || margin == m_margin)
        return;
    m_margin = margin;
    requestLayout();
}

void CCompositeAux_zel7a::setChildIndexStart(int start) {
    if (start > 0 && start != m_childIndexStart)
        m_childIndexStart = quint8(start);
}

void CCompositeAux_zel7a::setHeaderHeight(int height) {
    if (quint8(height) == m_headerHeight)
        return;
    m_headerHeight = quint8(height);
    requestUpdate();
}

void CCompositeAux_zel7a::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    requestUpdate();
}

// ---- layout and layers

void CCompositeAux_zel7a::requestLayout() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (m_layoutRequests++ == 0)
        m_layoutTimer->start(NSControls::timing().auxLayoutMs);
}

void CCompositeAux_zel7a::requestUpdate() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (m_repaintRequests++ == 0)
        m_repaintTimer->start(NSControls::timing().auxRepaintMs);
}

void CCompositeAux_zel7a::ylayout() {
    placeSends();
    requestUpdate();
}

void CCompositeAux_zel7a::placeSends() {
    // A layout run before its time answers the requests that are waiting.
    m_layoutRequests = 0;
    m_layoutTimer->stop();
    const QSize bar = NSControls::logicalSize(m_images[2]);
    int y = m_headerHeight;
    for (qsizetype k = 0; k < m_sends.size(); ++k) {
        const int layer = int(k / 4);
        // chosen: a layer without a header gap has a gap of 0.
        if (k % 4 == 0 && !layerCollapsed(layer))
            y += m_headerGaps.value(layer, 0);
        CAuxChild_zel7a* send = m_sends[k];
        if (send->m_hidden)
            continue;
        send->m_rect = QRect(QPoint(m_margin, y), bar);
        y += m_separation;
    }
    redrawAll();
}

bool CCompositeAux_zel7a::layerCollapsed(int layer) const {
    return layer < 0 || layer >= 8 || !(m_layerMask & (1u << layer));
}

int CCompositeAux_zel7a::available() const {
    return width();
}

int CCompositeAux_zel7a::calcHeight() const {
    int sum = 0;
    for (qsizetype i = 0; i < m_layerHeights.size(); ++i) {
        if (!layerCollapsed(int(i)))
            sum += m_layerHeights[i];
    }
    return sum != 0 ? sum + m_headerHeight : 0;
}

void CCompositeAux_zel7a::setLayerCollapsed(quint8 mask) {
    if (mask == m_layerMask)
        return;
    m_layerMask = mask;
    redrawAll();
    for (qsizetype k = 0; k < m_sends.size(); ++k) {
        m_sends[k]->m_hidden = layerCollapsed(int(k / 4));
        emit layerChanged(mask);
    }
    setFixedHeight(calcHeight());
    requestLayout();
}

void CCompositeAux_zel7a::setLayerMoved(int y) {
    if (y == this->y())
        return;
    move(x(), y);
    emit layerMoved(y);
}

void CCompositeAux_zel7a::setFixed(bool fixed, int first) {
    setFixed(fixed, first, 1);
}

void CCompositeAux_zel7a::setFixed(bool fixed, int first, int count) {
    for (int k = first; k >= 0 && k < first + count && k < m_sends.size(); ++k)
        m_sends[k]->SetFixed(fixed);
}

void CCompositeAux_zel7a::valueChange(int v, CAuxChild* send) {
    if (!signalsBlocked() && m_press.send && !m_press.zone && m_memAPI && send == m_press.send) {
        QString text;
        m_memAPI->MAPI_valueText(send->channel, m_tableId, &text, nullptr, v, false, send->element,
                                 send->parameter);
        emit textualValueChange(text);
    }
    requestUpdate();
}

// ---- painting

void CCompositeAux_zel7a::paintBands(QPainter& painter) {
    if (m_pixmap.isNull())
        return;
    const qreal ratio = m_pixmap.devicePixelRatio();
    const int w = NSControls::logicalSize(m_pixmap).width();
    painter.drawPixmap(QPointF(0, 0), m_pixmap, QRectF(0, 0, w * ratio, m_headerHeight * ratio));
    int source = m_headerHeight;
    int target = m_headerHeight;
    for (qsizetype i = 0; i < m_layerHeights.size(); ++i) {
        const int h = m_layerHeights[i];
        if (!layerCollapsed(int(i))) {
            painter.drawPixmap(QPointF(0, target), m_pixmap, QRectF(0, source * ratio, w * ratio, h * ratio));
            target += h;
        }
        source += h;
    }
}

void CCompositeAux_zel7a::repaintScreenPrimitive(QPainter& painter) {
    paintBands(painter);
    for (CAuxChild_zel7a* send : m_sends)
        send->paintEventPrimitive(painter);
}

QPixmap CCompositeAux_zel7a::background() const {
    return QPixmap::fromImage(m_canvas->shown);
}

void CCompositeAux_zel7a::redrawAll() {
    m_canvas->current = false;
}

CCompositeAux_zel7a::BandsKey CCompositeAux_zel7a::bandsKey() const {
    const qreal ratio = devicePixelRatioF();
    return {size() * ratio,
            ratio,
            m_pixmap.cacheKey(),
            m_headerHeight,
            m_layerHeights,
            m_layerMask,
            palette().color(QPalette::Window).rgba()};
}

size_t qHash(const CCompositeAux_zel7a::BandsKey& key, size_t seed) {
    return qHashMulti(seed, key.device.width(), key.device.height(), key.ratio, key.picture, key.header,
                      qHashRange(key.layers.cbegin(), key.layers.cend()), key.mask, key.window);
}

namespace {

// chosen: the memory the kept bands may hold, in kilobytes (a strip's
// column at twice the pixels takes about 130 kB; the editor's windows have a
// few kinds of columns).
constexpr int kKeptBandsKilobytes = 2 * 1024;

} // namespace

QImage CCompositeAux_zel7a::bands(const BandsKey& key, NS_Utilities::KeptHold& held) {
    // The columns of a window's strips, and of every window opened after,
    // draw the same bands.
    static NS_Utilities::TKeptPictures<BandsKey, QImage> kept("bands", kKeptBandsKilobytes);
    if (const QImage* drawn = kept.find(key, held))
        return *drawn;
    // In the window's colour where none reaches.
    QImage made(key.device, pixmapFormat());
    made.setDevicePixelRatio(key.ratio);
    if (made.isNull())
        return made;
    made.fill(QColor::fromRgba(key.window));
    {
        QPainter painter(&made);
        paintBands(painter);
    }
    held = kept.insert(key, made, made.sizeInBytes());
    return made;
}

void CCompositeAux_zel7a::updateErasePixmap(QPixmap* given) {
    Canvas& canvas = *m_canvas;
    if (given) {
        canvas.shown = given->toImage();
        canvas.current = false;
        canvas.given = true;
        canvas.waiting = false;
        update();
        return;
    }
    if (!isVisible() || canvas.waiting) {
        // Built when it is next painted, from what holds then: a column is
        // polished, bound and laid out before it is first shown, and each of
        // those asks for the picture again. Once shown it keeps waiting for
        // that paint, which its showing asked for: a column covered by
        // another window is built when it comes into sight.
        canvas.waiting = true;
        return;
    }
    const QRect changed = buildPicture();
    if (!changed.isEmpty())
        update(changed);
}

QRect CCompositeAux_zel7a::buildPicture() {
    Canvas& canvas = *m_canvas;
    canvas.waiting = false;
    canvas.given = false;
    // The picture is drawn from what holds now: the rebuilds asked for so far
    // are answered.
    m_repaintRequests = 0;
    m_repaintTimer->stop();
    // Bars are drawn where the last layout put them: one that waits is made
    // first.
    if (m_layoutRequests > 0)
        placeSends();
    ++m_backgroundBuilds;
    Canvas::Key key = bandsKey();
    const qreal ratio = key.ratio;
    if (!(key == canvas.key)) {
        canvas.key = std::move(key);
        canvas.bands = bands(canvas.key, canvas.bandsHeld);
        canvas.current = false;
    }
    const int full = NSControls::logicalSize(m_images[2]).width();
    if (canvas.current && canvas.apart && canvas.shown.size() == canvas.bands.size() &&
        canvas.drawn.size() == m_sends.size()) {
        const QRect changed = rebuildChanged(canvas, full);
        if (changed.isEmpty())
            return {};
        return QRectF(changed.x() / ratio, changed.y() / ratio, changed.width() / ratio,
                      changed.height() / ratio)
            .toAlignedRect();
    }
    rebuildAll(canvas, full);
    return rect();
}

void CCompositeAux_zel7a::rebuildAll(Canvas& canvas, int full) {
    const QImage& bands = canvas.bands;
    if (canvas.shown.size() != bands.size() || canvas.shown.format() != bands.format() ||
        !canvas.shown.isDetached())
        canvas.shown = QImage(bands.size(), bands.format());
    canvas.shown.setDevicePixelRatio(bands.devicePixelRatio());
    if (!bands.isNull())
        std::memcpy(canvas.shown.bits(), bands.constBits(), size_t(bands.sizeInBytes()));
    canvas.drawn.fill(Canvas::Drawn(), m_sends.size());
    canvas.rows.fill(Area(), m_sends.size());
    canvas.current = !bands.isNull();
    if (bands.isNull())
        return;

    // The images as the copies need them.
    const qreal ratio = bands.devicePixelRatio();
    const bool whole = ratio == qreal(qRound(ratio));
    for (int state = 0; state < 4; ++state)
        canvas.bars[state] = stampOf(m_images[state], ratio, bands.format());
    canvas.tipPost = stampOf(m_tipPost, ratio, bands.format());
    canvas.tipPre = stampOf(m_tipPre, ratio, bands.format());

    // The rows each shown send may draw in: as high as the highest image.
    qreal high = 0;
    for (const QPixmap* image :
         {&m_images[0], &m_images[1], &m_images[2], &m_images[3], &m_tipPost, &m_tipPre}) {
        if (!image->isNull())
            high = qMax(high, image->height() / image->devicePixelRatio());
    }
    // A painter at a fractional ratio may reach a row further either way.
    const int spare = whole ? 0 : 1;
    QList<Area> shownRows;
    for (qsizetype k = 0; k < m_sends.size(); ++k) {
        const CAuxChild_zel7a* send = m_sends[k];
        if (send->m_hidden)
            continue;
        const int top = int(std::floor(send->m_rect.top() * ratio)) - spare;
        const int bottom = int(std::ceil((send->m_rect.top() + high) * ratio)) + spare;
        canvas.rows[k] = {0, top, bands.width(), bottom - top};
        shownRows.append(canvas.rows[k]);
    }
    std::sort(shownRows.begin(), shownRows.end(), [](const Area& a, const Area& b) { return a.y < b.y; });
    // Bands go back by plain copies of four-byte pixels.
    canvas.apart = bands.depth() == 32;
    for (qsizetype i = 1; i < shownRows.size(); ++i) {
        if (shownRows[i].y < shownRows[i - 1].y + shownRows[i - 1].h)
            canvas.apart = false;
    }

    if (!canvas.apart) {
        // Bars that overlap are drawn in order by one painter.
        QPainter painter(&canvas.shown);
        for (qsizetype k = 0; k < m_sends.size(); ++k) {
            CAuxChild_zel7a* send = m_sends[k];
            send->paintEventPrimitive(painter);
            canvas.drawn[k] = {send->m_hidden ? 0 : send->position(send->m_value, full), send->m_state,
                               canvas.rows[k]};
        }
        return;
    }
    rebuildChanged(canvas, full);
}

QRect CCompositeAux_zel7a::rebuildChanged(Canvas& canvas, int full) {
    uchar* bits = canvas.shown.bits();
    const Pixels shape(canvas.shown);
    const Pixels bands(canvas.bands);
    const int ratio = qRound(canvas.shown.devicePixelRatio());
    Area changed;
    // Sends a painter draws, after every copy (a painter holds the image).
    QVarLengthArray<qsizetype, 32> painted;
    for (qsizetype k = 0; k < m_sends.size(); ++k) {
        CAuxChild_zel7a* send = m_sends[k];
        if (send->m_hidden)
            continue;
        Canvas::Drawn& drawn = canvas.drawn[k];
        const int p = send->position(send->m_value, full);
        if (p == drawn.position && send->m_state == drawn.state)
            continue;
        const Area old = drawn.device;
        drawn = {p, send->m_state, Area()};
        changed = join(changed, old);
        // As paintEventPrimitive draws it: the bar up to the tip, the tip.
        const int state = send->m_state >= 0 && send->m_state < 4 ? send->m_state : kUnboundState;
        const bool pre = send->m_state == 1 || send->m_state == 3;
        const Canvas::Stamp& bar = canvas.bars[state];
        const Canvas::Stamp& tip = pre ? canvas.tipPre : canvas.tipPost;
        const int t = tip.width;
        const int w = t > 0 ? p - t : p;
        const bool drawsBar = p > 0 && w > 0 && !bar.null;
        const bool drawsTip = p > 0 && t > 0;
        if ((drawsBar && !bar.copyable) || (drawsTip && !tip.copyable)) {
            painted.append(k);
            drawn.device = canvas.rows[k];
            restore(bits, shape, bands, drawn.device);
            changed = join(changed, drawn.device);
            continue;
        }
        const int left = send->m_rect.left(), top = send->m_rect.top();
        const Placed barAt =
            drawsBar ? place(shape, bar.pixels, {0, 0, w * ratio, bar.rows}, left * ratio, top * ratio)
                     : Placed();
        const Placed tipAt =
            drawsTip ? place(shape, tip.pixels, tip.pixels.bounds, (left + p - t) * ratio, top * ratio)
                     : Placed();
        const Area now = join(barAt.to, tipAt.to);
        // What the new bar covers needs no bands first: where the bar and
        // tip fill one block of the old one's rows, only the old one's ends
        // outside it go back.
        const bool block =
            barAt.to.empty() || tipAt.to.empty() ||
            (barAt.to.y == tipAt.to.y && barAt.to.h == tipAt.to.h && barAt.to.x + barAt.to.w == tipAt.to.x);
        if (!old.empty()) {
            if (now.empty() || !block || now.y != old.y || now.h != old.h) {
                restore(bits, shape, bands, old);
            } else {
                if (old.x < now.x)
                    restore(bits, shape, bands, {old.x, old.y, qMin(old.x + old.w, now.x) - old.x, old.h});
                if (old.x + old.w > now.x + now.w) {
                    const int from = qMax(old.x, now.x + now.w);
                    restore(bits, shape, bands, {from, old.y, old.x + old.w - from, old.h});
                }
            }
        }
        copyPixels(bits, shape, bar.pixels, barAt);
        copyPixels(bits, shape, tip.pixels, tipAt);
        drawn.device = now;
        changed = join(changed, now);
    }
    if (!painted.isEmpty()) {
        QPainter painter(&canvas.shown);
        for (qsizetype k : painted)
            m_sends[k]->paintEventPrimitive(painter);
    }
    return changed.rect();
}

void CCompositeAux_zel7a::forceAnUpdate() {
    m_repaintRequests = 0;
    m_repaintTimer->stop();
    updateErasePixmap(nullptr);
}

bool CCompositeAux_zel7a::event(QEvent* e) {
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Polish)
        updateErasePixmap(nullptr);
    return result;
}

void CCompositeAux_zel7a::paintEvent(QPaintEvent* event) {
    Canvas& canvas = *m_canvas;
    // The picture waited for the column to be shown, or was made for another
    // pixel ratio, window colour, size or band picture than holds now.
    if (!canvas.given && (canvas.waiting || !(bandsKey() == canvas.key))) {
        const QRect changed = buildPicture();
        if (!event->rect().contains(changed))
            update(changed);
    }
    if (!canvas.shown.isNull())
        QPainter(this).drawImage(0, 0, canvas.shown);
}

// ---- mouse

void CCompositeAux_zel7a::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_press = hitTest(event->position().toPoint());
    if (m_press.send && !m_press.zone) {
        emit alternativeDisplayBegin();
        m_press.send->mousePressEvent(event);
    }
}

void CCompositeAux_zel7a::mouseMoveEvent(QMouseEvent* event) {
    CAuxChild_zel7a* send = m_press.send;
    if (!send || m_press.zone || !send->m_pressed || send->m_hidden)
        return;
    send->mouseMoveEvent(event);
    forceAnUpdate();
}

void CCompositeAux_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Hit press = m_press;
    CAuxChild_zel7a* send = press.send;
    if (send && !press.zone) {
        send->mouseReleaseEvent(event);
        emit alternativeDisplayEnd();
    } else if (send && press.zone && m_silent == 0 && m_memAPI && send->memAPIReady() && send->m_memAPI &&
               send->m_rect.adjusted(-m_margin, 0, 0, 0).contains(event->position().toPoint())) {
        IMemAPI* api = send->m_memAPI;
        const IMemAPI::TSingleBaseAddress onOff = send->onOffAddress();
        const int current = api->MAPI_getValue(onOff.element, onOff.parameter, onOff.channel, false, nullptr);
        auto* step = new QBuffer;
        step->open(QIODevice::WriteOnly);
        {
            QDataStream stream(step);
            TParamInfoWriter_zel7a(TParamInfo{onOff.element, onOff.channel, onOff.parameter, current},
                                   &stream);
        }
        step->close();
        api->MAPI_pushUndoObject(step);
        api->MAPI_setValue(onOff.element, onOff.parameter, onOff.channel, current == 0 ? 1 : 0,
                           api->MAPI_dirtyMaskAll(nullptr), 1);
    }
    m_press = Hit();
}
