/*
 * Keeps a slider handle and a memory parameter in step in both directions. process() brings a
 * value in with a silent helper held on m_silent, and valueChange(), which writes to memory only
 * while m_silent is 0, sends the user's changes out. positionFromValue() and valueFromPosition()
 * ask the memory API for its fader law and fall back to the plain slider. What is seen is rendered
 * late: setters mark the background stale, and the next idle paint or background() renders it. The
 * value text is emitted after changes, or kept owed while signals are blocked.
 */
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <cstdlib>

CFader_zel7a::CFader_zel7a(QWidget* parent, const char* name)
    : CSlider_zel7a(0, 1023, 10, 0, Qt::Vertical, parent, nullptr) {
    Q_UNUSED(name);
    setSteps(1, 10);
    setFocusPolicy(Qt::WheelFocus);
    element = parameter = channel = -1;
}

CFader_zel7a::~CFader_zel7a() {
    // connectMemAPI() registered this object as an observer, so the binding is let go while its
    // members still exist.
    releaseBinding();
}

int CFader_zel7a::applyFlipedTransformation(int v, int lo, int hi) const {
    // A flipped range from 0 up is mirrored (30 in 0..100 gives 70), one around zero changes sign,
    // and one that ends at 0 mirrors below it: -30 in -100..0 gives 30 - 100 = -70. The last case
    // works in 64 bits so that the difference and the negation cannot overflow on the way.
    if (!m_flip)
        return v;
    if (hi > 0 && lo >= 0)
        return hi - v;
    if (hi > 0)
        return -v;
    return int(-qint64(v) - std::llabs(qint64(hi) - lo));
}

QSize CFader_zel7a::thumbCell() const {
    // At least one row is assumed because setnSubImages() can store 0.
    return NSControls::cellSize(m_thumb, 1, std::max(1, m_nSubImages));
}

QRect CFader_zel7a::sliderRect() const {
    if (m_thumb.isNull())
        return CSlider_zel7a::sliderRect();
    const QSize cell = thumbCell();
    if (orientation() == Qt::Horizontal)
        return QRect(QPoint(handlePosition(), 0), cell);
    return QRect(QPoint(0, handlePosition()), cell);
}

int CFader_zel7a::getSlideLength() const {
    if (m_thumb.isNull())
        return CSlider_zel7a::getSlideLength();
    return orientation() == Qt::Horizontal ? thumbCell().width() : thumbCell().height();
}

int CFader_zel7a::getSlideThickness() const {
    if (m_thumb.isNull())
        return CSlider_zel7a::getSlideThickness();
    return orientation() == Qt::Horizontal ? thumbCell().height() : thumbCell().width();
}

int CFader_zel7a::available() const {
    const int extent = orientation() == Qt::Horizontal ? width() : height();
    // This is the travel of the handle: a fader 200 high with a thumb 30 high has 170 steps. A
    // widget shorter than its thumb gets 0, not a negative travel.
    return std::max(0, extent - getSlideLength());
}

int CFader_zel7a::positionFromValue(int v) const {
    if (lawReady()) {
        // n carries the travel in and the step out. With a travel of 170, step 50 becomes 120 when
        // flipped.
        int n = available();
        if (m_memAPI->MAPI_faderStepFromValue(&n, element, parameter, v) == kMAPI_OK)
            return applyFlipedTransformation(n, 0, available());
    }
    return CSlider_zel7a::positionFromValue(v);
}

int CFader_zel7a::valueFromPosition(int p) const {
    if (lawReady()) {
        int n = available();
        // Here the flip comes before the law, the reverse of positionFromValue(). Mirroring twice
        // gives the step back, so the two directions agree.
        if (m_memAPI->MAPI_faderValueFromStep(&n, element, parameter,
                                              applyFlipedTransformation(p, 0, available())) == kMAPI_OK)
            return n;
    }
    return CSlider_zel7a::valueFromPosition(p);
}

QSize CFader_zel7a::sizeHint() const {
    if (m_thumb.isNull())
        return CSlider_zel7a::sizeHint();
    const QSize cell = thumbCell();
    return orientation() == Qt::Horizontal ? QSize(cell.width() * 4, cell.height())
                                           : QSize(cell.width(), cell.height() * 4);
}

// ---- binding ----

void CFader_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI || !m_bound)
        return;
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
}

ZEL7A_CONTROL_FORWARDS_BINDING(CFader_zel7a)

void CFader_zel7a::process(const quint8* data, int op, quint32 key) {
    if (!m_bound || !memAPIReady() || !m_memAPI)
        return;
    // Widgets may be touched on the GUI thread only, so from another thread the refresh is posted
    // to this observer instead.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const int v =
        NSControls::rangedValueForOp(*this, this, data, op, [this](int lo, int hi) { setRange(lo, hi); });
    TMemSilentHelper_zel7a silent(m_silent, op);
    const int before = value();
    setValue(v);
    // Binding may have brought the fader law: place the handle by it.
    moveHandle(positionFromValue(value()));
    updateErasePixmap(nullptr);
    // A bind that finds the value the fader shows already still tells its
    // text: the channel (and so the text's owner) may be new.
    const bool boundSameValue = key == kProcessKeyBind && value() == before;
    // A changed value has told its text already through valueChange(); this covers an owed text
    // and a bind that changed nothing.
    if ((m_textOwed || boundSameValue) && !signalsBlocked())
        emit_textualValueChange();
}

void CFader_zel7a::valueChange() {
    CSlider_zel7a::valueChange();
    if (m_memAPI && memAPIReady()) {
        // The press of a drag runs this for its value text: a value memory
        // holds already is not written again.
        if (m_silent == 0 && m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr) != value())
            m_memAPI->MAPI_setValue(element, parameter, channel, value(),
                                    m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
        // Runs for silent changes too, so labels follow values that come from memory.
        emit_textualValueChange();
    }
    updateErasePixmap(nullptr);
}

void CFader_zel7a::emit_textualValueChange() {
    if (signalsBlocked()) {
        // Owed: tried again a moment later, and then at the first event or
        // refresh after the signals are unblocked (never in a loop).
        m_textOwed = true;
        if (!m_textDeferred) {
            m_textDeferred = true;
            // However many changes arrive while signals are blocked, one timer runs, and the text
            // is made from value() when it is emitted, so the latest value is told. With this as
            // context, the timer's call is dropped if the fader is destroyed.
            QTimer::singleShot(NSControls::timing().controlTextDeferMs, this, [this] {
                m_textDeferred = false;
                if (!signalsBlocked())
                    emit_textualValueChange();
            });
        }
        return;
    }
    // Cleared before the signal, so that a slot which leads back into event() does not emit the
    // same text again.
    m_textOwed = false;
    QString text;
    if (m_memAPI && memAPIReady())
        m_memAPI->MAPI_valueText(short(channel + firstChannel), m_tableId, &text, nullptr, value(), false, 0,
                                 0);
    else
        text = QString::number(value());
    setToolTip(NSControls::shownText(text));
    emit textualValueChange(text);
}

void CFader_zel7a::acceptNum(double number) {
    if (!memAPIReady())
        return;
    const std::optional<int> typed = NSControls::typedValue(*this, m_tableId, number);
    if (!typed)
        return;
    const int v = *typed;
    // Saved before setValue(), while memory still holds the value being replaced.
    if (m_undoEnabled)
        m_memAPI->MAPI_save4undo(this);
    setValue(v);
}

// ---- look ----

void CFader_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    if (!m_pixmap.isNull()) {
        painter.drawPixmap(0, 0, m_pixmap);
    } else {
        // The source rectangle counts in the pixmap's own pixels: at ratio 2 a fader at (10, 20)
        // sized 30 by 100 copies from (20, 40), 60 by 200.
        const QPixmap behind = NS_Utilities::backgroundPixmap(parentWidget());
        if (!behind.isNull())
            painter.drawPixmap(QPointF(0, 0), behind,
                               QRectF(QPointF(pos()) * behind.devicePixelRatio(),
                                      QSizeF(size()) * behind.devicePixelRatio()));
        else
            painter.fillRect(rect(), palette().color(backgroundRole()));
    }
    if (m_thumb.isNull())
        return;
    const int rows = std::max(1, m_nSubImages);
    const int row = !isEnabled() || m_useDisabledImage ? rows - 1 : 0;
    const QPoint at =
        orientation() == Qt::Vertical ? QPoint(0, handlePosition()) : QPoint(handlePosition(), 0);
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, row), m_thumb, QSize(1, rows), &at);
}

void CFader_zel7a::drawSlider(QPainter& painter) {
    if (m_thumb.isNull()) {
        CSlider_zel7a::drawSlider(painter);
        return;
    }
    repaintScreenPrimitive(painter);
}

void CFader_zel7a::updateErasePixmap(QPixmap* pixmap) {
    m_backgroundStale = pixmap == nullptr;
    if (pixmap)
        m_background = *pixmap;
    update();
}

QPixmap CFader_zel7a::background() {
    if (m_backgroundStale) {
        // Cleared before rendering, so an update asked for meanwhile marks the picture stale
        // again.
        m_backgroundStale = false;
        NSControls::renderWidgetPixmap(this, m_background, [this](QPainter& painter) {
            if (m_thumb.isNull())
                CSlider_zel7a::drawSlider(painter);
            else
                repaintScreenPrimitive(painter);
        });
    }
    return m_background;
}

void CFader_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Idle, the rendered background already shows the whole fader.
    if (state() == kIdle) {
        const QPixmap shown = background();
        // A background of another size, such as one handed in, is not shown; the fader is then
        // drawn directly.
        if (!shown.isNull() && shown.size() == size() * devicePixelRatioF()) {
            painter.drawPixmap(0, 0, shown);
            return;
        }
    }
    drawSlider(painter);
}

bool CFader_zel7a::event(QEvent* e) {
    if (m_textOwed && !m_textDeferred && !signalsBlocked() && NS_Utilities::mainThreadRunning())
        emit_textualValueChange();
    const bool result = CSlider_zel7a::event(e);
    if (e->type() == QEvent::Polish) {
        updateErasePixmap(nullptr);
        emit_textualValueChange();
    } else if (e->type() == QEvent::EnabledChange || e->type() == QEvent::Resize) {
        updateErasePixmap(nullptr);
    }
    return result;
}

void CFader_zel7a::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget would pass a double click on to mousePressEvent(); accepting it here stops that.
    event->accept();
}

// ---- setters ----

void CFader_zel7a::setThumbImage(const QPixmap& image) {
    m_thumb = image;
    // The travel depends on the thumb's length, so the same value may need a new handle position.
    moveHandle(positionFromValue(value()));
    updateErasePixmap(nullptr);
}
void CFader_zel7a::setFlipValues(bool on) {
    m_flip = on;
    moveHandle(positionFromValue(value()));
    updateErasePixmap(nullptr);
}
void CFader_zel7a::setTableId(int id) {
    m_tableId = id;
}
void CFader_zel7a::setNumberToolTip(bool on) {
    m_numberToolTip = on;
}
void CFader_zel7a::setnSubImages(int n) {
    // Keeps the low five bits: 33 becomes 1 and 32 becomes 0.
    m_nSubImages = n & 31;
    updateErasePixmap(nullptr);
}
void CFader_zel7a::useDisabledImage(bool on) {
    m_useDisabledImage = on;
    updateErasePixmap(nullptr);
}
void CFader_zel7a::setPixmap(const QPixmap& pixmap) {
    m_pixmap = pixmap;
    updateErasePixmap(nullptr);
}
