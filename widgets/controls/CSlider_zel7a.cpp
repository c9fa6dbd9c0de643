/*
 * Draws a slider and turns mouse, wheel and key input into values. CRangeControl_zel7a keeps value
 * and range; this class keeps the handle as a pixel position, with the value that goes with it in
 * m_handleValue. positionFromValue and valueFromPosition convert between the two, and valueChange
 * brings the handle to a new value. m_state says what a press began: a drag moves the handle until
 * the release, paging steps on through m_repeat, and both go back to kIdle when they end.
 */
#include "widgets/controls/CSlider_zel7a.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <climits>
#include <cmath>
#include <optional>

// One sum for all sliders; s_wheelOwner tells whose it is, and wheelEvent restarts it at 0 when
// another slider takes over.
float CSlider_zel7a::s_wheelAccumulator = 0;
const CSlider_zel7a* CSlider_zel7a::s_wheelOwner = nullptr;

CSlider_zel7a::CSlider_zel7a(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                             QWidget* parent, const char* name)
    : QWidget(parent), CRangeControl_zel7a(minValue, maxValue, 1, pageStep, value) {
    if (name)
        setObjectName(QLatin1String(name));
    init(orientation);
}

CSlider_zel7a::CSlider_zel7a(Qt::Orientation orientation, QWidget* parent, const char* name)
    : CSlider_zel7a(0, 99, 10, 0, orientation, parent, name) {}

CSlider_zel7a::CSlider_zel7a(QWidget* parent, const char* name)
    : CSlider_zel7a(0, 99, 10, 0, Qt::Vertical, parent, name) {}

CSlider_zel7a::~CSlider_zel7a() {
    // Cleared, since a later slider could get the same address and would take over the sum.
    if (s_wheelOwner == this)
        s_wheelOwner = nullptr;
}

void CSlider_zel7a::init(Qt::Orientation orientation) {
    m_orientation = orientation;
    m_handleValue = value();
    setFocusPolicy(Qt::ClickFocus);
    m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
    setOrientation(orientation);
}

void CSlider_zel7a::setOrientation(Qt::Orientation orientation) {
    m_orientation = orientation;
    setSizePolicy(orientation == Qt::Vertical ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding)
                                              : QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    update();
}

void CSlider_zel7a::setTracking(bool enable) {
    m_tracking = enable;
}
void CSlider_zel7a::setTickmarks(TickSetting ticks) {
    m_ticks = ticks;
    update();
}
void CSlider_zel7a::setTickInterval(int interval) {
    m_tickInterval = std::max(0, interval);
    update();
}

int CSlider_zel7a::getSlideLength() const {
    return style()->pixelMetric(QStyle::PM_SliderLength, nullptr, this);
}
int CSlider_zel7a::getSlideThickness() const {
    return style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, this);
}
// Travel of the handle's left or top edge: 100 pixels with a handle of 20 leave 80. It is 0 when
// the handle does not fit.
int CSlider_zel7a::available() const {
    const int extent = m_orientation == Qt::Horizontal ? width() : height();
    return std::max(0, extent - getSlideLength());
}

QRect CSlider_zel7a::sliderRect() const {
    const int length = getSlideLength();
    if (m_orientation == Qt::Horizontal)
        return QRect(m_handlePosition, 0, length, height());
    return QRect(0, m_handlePosition, width(), length);
}

// Flip first, then pixels, then the right-to-left mirror: of 80 pixels of travel, 20 becomes 60.
// valueFromPosition undoes the steps in the opposite order, so the two must be changed together.
int CSlider_zel7a::positionFromValue(int v) const {
    int position = CRangeControl_zel7a::positionFromValue(
        applyFlipedTransformation(v, minValue(), maxValue()), available());
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        position = available() - position;
    return position;
}

int CSlider_zel7a::valueFromPosition(int p) const {
    int v = CRangeControl_zel7a::valueFromPosition(p, available());
    // Mirrored as a value: in 0 to 99, 20 becomes 79. The sum is taken in 64 bits because two
    // large limits would overflow an int.
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        v = int(qint64(maxValue()) + minValue() - v);
    return applyFlipedTransformation(v, minValue(), maxValue());
}

QSize CSlider_zel7a::sizeHint() const {
    // chosen: the platform slider's 84 pixels of length plus tick space.
    const int thickness = getSlideThickness() + (m_ticks != NoMarks ? 5 : 0);
    return m_orientation == Qt::Horizontal ? QSize(84, thickness) : QSize(thickness, 84);
}

QSize CSlider_zel7a::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return m_orientation == Qt::Horizontal ? QSize(getSlideLength() * 2, hint.height())
                                           : QSize(hint.width(), getSlideLength() * 2);
}

void CSlider_zel7a::setValue(int v) {
    CRangeControl_zel7a::setValue(v);
}

// A step here is a page; addLine is the move by one line step.
void CSlider_zel7a::addStep() {
    addPage();
}
void CSlider_zel7a::subtractStep() {
    subtractPage();
}
void CSlider_zel7a::addLine() {
    CRangeControl_zel7a::addLine();
}
void CSlider_zel7a::subtractLine() {
    CRangeControl_zel7a::subtractLine();
}

// Moves the handle alone and leaves the value as it is. The old rectangle has to be taken before
// m_handlePosition changes, so that both places are redrawn.
void CSlider_zel7a::moveHandle(int position) {
    position = qBound(0, position, available());
    if (position == m_handlePosition)
        return;
    const QRect before = sliderRect();
    m_handlePosition = position;
    update(before | sliderRect());
}

// The handle moves just when m_handleValue differs. A drag sets m_handleValue first, so the handle
// stays under the pointer instead of jumping to the value's exact place: with 0 to 10 over 80
// pixels, a handle at 43 keeps 43 for value 5, not 40. valueChanged is emitted either way.
void CSlider_zel7a::valueChange() {
    if (m_handleValue != value()) {
        m_handleValue = value();
        moveHandle(positionFromValue(value()));
    }
    emit valueChanged(value());
}

void CSlider_zel7a::rangeChange() {
    moveHandle(positionFromValue(value()));
}

void CSlider_zel7a::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_handlePosition = qBound(0, positionFromValue(value()), available());
    update();
}

void CSlider_zel7a::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
        m_handlePosition = qBound(0, positionFromValue(value()), available());
        updateGeometry();
        update();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

// Ends what an earlier press began. An open drag takes its value from the handle and emits
// sliderReleased, the match to its sliderPressed.
void CSlider_zel7a::resetRepeat() {
    if (m_repeat) {
        m_repeat->stop();
        m_repeat->disconnect(this);
    }
    if (m_state == kDragging) {
        setValue(valueFromPosition(m_handlePosition));
        emit sliderReleased();
    }
    m_state = kIdle;
}

// The state comes first, because repeatTimeout reads it for the immediate first step. The timer
// then fires once after sliderRepeatFirstMs.
void CSlider_zel7a::startPaging(int state) {
    m_state = state;
    repeatTimeout();
    if (!m_repeat) {
        m_repeat = new QTimer(this);
        m_repeat->setSingleShot(true);
    }
    connect(m_repeat, &QTimer::timeout, this, &CSlider_zel7a::repeatTimeout, Qt::UniqueConnection);
    m_repeat->start(NSControls::timing().sliderRepeatFirstMs);
}

void CSlider_zel7a::repeatTimeout() {
    if (m_state == kPagingUp)
        addPage();
    else if (m_state == kPagingDown)
        subtractPage();
    // True when the timer first fires, not on the direct call from startPaging, where sender() is
    // not the timer. From then on it repeats at sliderRepeatMs.
    if (m_repeat && m_repeat->isSingleShot() && m_state >= kPagingUp && sender() == m_repeat) {
        m_repeat->setSingleShot(false);
        m_repeat->start(NSControls::timing().sliderRepeatMs);
    }
}

void CSlider_zel7a::mousePressEvent(QMouseEvent* event) {
    resetRepeat();
    if (m_repeat)
        m_repeat->setSingleShot(true);
    m_pressValue = value();
    if (event->button() == Qt::RightButton)
        return;
    emit alternativeDisplayBegin();
    valueChange();
    const int along = pointerAlong(event->position().toPoint());
    if (sliderRect().contains(event->position().toPoint())) {
        m_state = kDragging;
        // Distance from the handle's edge to the pointer: handle at 40, press at 47 gives 7, so a
        // move to 60 puts the handle at 53.
        m_clickOffset = along - m_handlePosition;
        emit sliderPressed();
    } else if (event->button() == Qt::MiddleButton) {
        // The handle's centre jumps to the pointer: length 20 and a press at 50 give position 40.
        // The value itself is set later, by a move or the release.
        const int half = getSlideLength() / 2;
        moveHandle(along - half);
        m_handleValue = valueFromPosition(m_handlePosition);
        m_state = kDragging;
        m_clickOffset = half;
        emit sliderPressed();
    } else if (event->button() == Qt::LeftButton && !boundSlider()) {
        bool up = along > m_handlePosition;
        if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
            up = !up;
        startPaging(up ? kPagingUp : kPagingDown);
    }
}

void CSlider_zel7a::mouseMoveEvent(QMouseEvent* event) {
    if (m_state != kDragging)
        return;
    const QPoint p = event->position().toPoint();
    if (!boundSlider()) {
        // Too far off the slider the handle returns to the place of the pressed value, and a
        // release out there takes its value from that place. A negative distance from the style
        // switches this off.
        const int distance = style()->pixelMetric(QStyle::PM_MaximumDragDistance, nullptr, this);
        const QRect near = rect().adjusted(-distance, -distance, distance, distance);
        if (distance >= 0 && !near.contains(p)) {
            moveHandle(positionFromValue(m_pressValue));
            return;
        }
    }
    const int position = qBound(0, pointerAlong(p) - m_clickOffset, available());
    const int v = valueFromPosition(position);
    moveHandle(position);
    if (v != m_handleValue) {
        m_handleValue = v;
        emit sliderMoved(v);
        if (m_tracking)
            setValue(v);
    }
}

void CSlider_zel7a::mouseReleaseEvent(QMouseEvent*) {
    if (m_repeat)
        m_repeat->stop();
    switch (m_state) {
    case kDragging:
        setValue(valueFromPosition(m_handlePosition));
        emit sliderReleased();
        break;
    case kIdle:
    case kPagingUp:
    case kPagingDown:
        break;
    default: {
        const QByteArray name = objectName().isEmpty() ? QByteArray("unnamed") : objectName().toLatin1();
        qWarning("CSlider: (%s) in wrong state", name.constData());
        break;
    }
    }
    m_state = kIdle;
    emit alternativeDisplayEnd();
    update(sliderRect());
}

void CSlider_zel7a::wheelEvent(QWheelEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    if (s_wheelOwner != this) {
        s_wheelOwner = this;
        s_wheelAccumulator = 0;
    }
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // One wheel notch is 120, so with steps of 1 and 10 it moves 120 times 10 / 120 = 10. The
    // product is formed in 64 bits.
    int n = int(qint64(delta) * std::max(lineStep(), pageStep()) / 120);
    if (!m_horDir)
        n = -n;
    s_wheelAccumulator += float(n);
    if (s_wheelAccumulator > -1 && s_wheelAccumulator < 1)
        return;
    const int whole = int(std::trunc(s_wheelAccumulator));
    // The movement is added in flipped terms and turned back, so applyFlipedTransformation has to
    // be its own inverse. bound gets a 64-bit sum, which cannot overflow near the int limits.
    const int flipped = applyFlipedTransformation(value(), minValue(), maxValue());
    setValue(applyFlipedTransformation(bound(qint64(flipped) + whole), minValue(), maxValue()));
    s_wheelAccumulator -= float(whole);
    event->accept();
    NSControls::focusEditorWindow(this);
}

void CSlider_zel7a::keyPressEvent(QKeyEvent* event) {
    const bool horizontal = m_orientation == Qt::Horizontal;
    // Styles with sloppy key events take both pairs of arrows in either orientation.
    const bool sloppy = style()->styleHint(QStyle::SH_Slider_SloppyKeyEvents, nullptr, this) != 0;
    const int saved = m_state;
    // m_state reads as dragging while the key changes the value. It must be restored on every way
    // out, or mouse moves without a press would drag the handle, so the switch has no return.
    m_state = kDragging;
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Home:
        setValue(m_horDir ? minValue() : maxValue());
        break;
    case Qt::Key_End:
        setValue(m_horDir ? maxValue() : minValue());
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (horizontal || sloppy)
            event->key() == Qt::Key_Left ? subtractLine() : addLine();
        else
            handled = false;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!horizontal || sloppy)
            event->key() == Qt::Key_Up ? addLine() : subtractLine();
        else
            handled = false;
        break;
    case Qt::Key_PageUp:
        addPage();
        break;
    case Qt::Key_PageDown:
        subtractPage();
        break;
    default:
        handled = false;
    }
    m_state = saved;
    if (!handled)
        event->ignore();
}

void CSlider_zel7a::drawSlider(QPainter& painter) {
    const QPalette& colours = palette();
    const int thickness = std::max(2, getSlideThickness() / 4);
    QRect groove = rect();
    if (m_orientation == Qt::Horizontal)
        groove = QRect(0, (height() - thickness) / 2, width(), thickness);
    else
        groove = QRect((width() - thickness) / 2, 0, thickness, height());
    painter.fillRect(groove, colours.color(QPalette::Dark));
    drawTicks(painter);
    painter.fillRect(sliderRect(), colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawRect(sliderRect().adjusted(0, 0, -1, -1));
}

void CSlider_zel7a::drawTicks(QPainter& painter) const {
    if (m_ticks == NoMarks || maxValue() <= minValue())
        return;
    int interval = m_tickInterval;
    if (interval <= 0) {
        interval = lineStep();
        // Marks a line step apart need at least 3 pixels, otherwise a page step is used: 100
        // values over 80 pixels are too close.
        if (positionFromValue(minValue() + interval) - positionFromValue(minValue()) < 3)
            interval = pageStep();
    }
    // Guards the division and the loop below against a step of 0.
    interval = std::max(1, interval);
    // Never more marks than every second pixel holds (a wide range with a
    // small step would otherwise loop over every value).
    const qint64 marks = (qint64(maxValue()) - minValue()) / interval;
    const qint64 room = std::max(1, available() / 2);
    // Example: 0 to 1000 by 1 with 80 pixels of travel gives 1000 marks and room for 40; the
    // factor is 1039 / 40 = 25, which leaves 40 intervals.
    if (marks > room)
        interval = int(std::min<qint64>(INT_MAX, qint64(interval) * ((marks + room - 1) / room)));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int across = horizontal ? height() : width();
    // chosen: marks reach from the edge to the tick offset (at least 3 pixels).
    const int length = std::max(3, m_tickOffset - 1);
    const int half = getSlideLength() / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    std::optional<int> last;
    // Counted in 64 bits, as the step past a maximum near INT_MAX would overflow an int.
    for (qint64 v = minValue(); v <= maxValue(); v += interval) {
        const int at = positionFromValue(int(v)) + half;
        if (last && std::abs(at - *last) < 2)
            continue; // closer than the pixels allow: one mark
        last = at;
        for (const bool first : {true, false}) {
            if (!(m_ticks & (first ? Above : Below)))
                continue;
            // The first mark starts at the top or left edge, the second ends at the far one:
            // across 24 and length 4 give 20 to 23.
            const int from = first ? 0 : across - length;
            if (horizontal)
                painter.drawLine(at, from, at, from + length - 1);
            else
                painter.drawLine(from, at, from + length - 1, at);
        }
    }
}

void CSlider_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawSlider(painter);
}
