/*
 * A rotary knob, drawn from a grid of images, that shows and edits one parameter of the memory
 * API. Changes in memory come in through process, which sets the range and the value under a
 * silent helper; drags, keys, the wheel and typed numbers call setValue, whose sliderChange leads
 * on to the write. Both paths meet in emitValueChanges, which writes only when asked to and while
 * m_silent is 0, then sends the value and its text or picture to the listeners. If signals are
 * blocked at that moment the emission is marked as owed, and a posted event, a later event, the
 * next process or the next show makes it good.
 */
#include "widgets/controls/CDial_zel7a.h"

#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/TCacheServer.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QWheelEvent>
#include <cmath>

// One drag mode shared by the dials. It is read at each mouse move, so a switch acts on a drag
// already under way.
bool CDial_zel7a::s_VerticalMode = false;

namespace {
const double kPi = std::acos(-1.0);
// The stops lie this far to either side of straight up, which gives the sweep of 270 degrees
// written out in startTurn and mouseMoveEvent; change them together.
const double kStopDegrees = 135.0;
} // namespace

CDialTip::CDialTip(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 60));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAlignment(Qt::AlignCenter);
    // No size until emitValueChanges measures the first text.
    resize(0, 0);
    hide();
}

CDialTip::~CDialTip() = default;

CDial_zel7a::CDial_zel7a(QWidget* parent, const char* name) : QDial(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    // A stand-by range until process learns the parameter's real limits from the memory API.
    setRange(kPlaceholderMinimum, kPlaceholderMaximum);
    setSingleStep(1);
    setPageStep(10);
    setValue(kPlaceholderMinimum);
    setWrapping(false);
    setFocusPolicy(Qt::WheelFocus);
    element = parameter = channel = -1;
}

CDial_zel7a::~CDial_zel7a() {
    releaseBinding();
    delete m_tip;
}

void CDial_zel7a::setVerticalMode(bool vertical) {
    s_VerticalMode = vertical;
}
bool CDial_zel7a::verticalMode() {
    return s_VerticalMode;
}

long CDial_zel7a::forcedEmissions() const {
    // Adding 0 is an atomic read, since other threads may raise the counter in process. The cast
    // is there because the call takes a pointer to a writable value.
    return InterlockedExchangeAdd(const_cast<long*>(&m_forced), 0);
}

// ---- binding ----

void CDial_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Binding must show what memory holds, not write the dial's old value into it, so the silence
    // has to span the refresh below.
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
    // The key is the observer's and not kProcessKeyBind, so this first refresh does not force an
    // emission when the value is unchanged.
    process(nullptr, kProcessRefresh, kProcessKeyObserver);
}

void CDial_zel7a::disconnectMemAPI() {
    TMemProxy_zel7a::disconnectMemAPI();
}
ZEL7A_CONTROL_FORWARDS_BINDING(CDial_zel7a)

void CDial_zel7a::process(const quint8* data, int op, quint32 key) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Widgets may be touched on the main thread only, so another thread just posts an event. The
    // post takes neither op nor key, hence a bind refresh is counted in m_forced for the later
    // call on the main thread to find.
    if (!NS_Utilities::mainThreadRunning()) {
        if (op == kProcessRefresh && key == kProcessKeyBind)
            InterlockedExchangeAdd(&m_forced, 1);
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const int v =
        NSControls::rangedValueForOp(*this, this, data, op, [this](int lo, int hi) { setRange(lo, hi); });
    TMemSilentHelper_zel7a silent(m_silent, op);
    // With an equal value setValue would not reach sliderChange, yet the text can differ after a
    // change of alternative mode or with a value transform, so valueChange is called by hand.
    if (v == value()) {
        if (m_altModeChanged || m_fxValueTransform) {
            m_altModeChanged = false;
            valueChange();
        }
    } else {
        setValue(v);
    }
    // An emission that found the signals blocked is made now.
    if (key != kProcessKeyBind && InterlockedExchangeAdd(&m_forced, 0) < 1 && !m_emissionOwed)
        return;
    // Reached by a bind, by a bind counted on another thread or by an owed emission. The value
    // came from memory, so it is not written back.
    emitValueChanges(false);
    // Takes off the count it read instead of storing 0: if 2 were read and a third arrives before
    // the subtraction, 1 is left for the next call.
    InterlockedExchangeAdd(&m_forced, -InterlockedExchangeAdd(&m_forced, 0));
}

// Every change of value passes here, whoever calls setValue, so this is the one place that starts
// the write and the signals.
void CDial_zel7a::sliderChange(SliderChange change) {
    if (change == SliderValueChange)
        valueChange();
    QDial::sliderChange(change);
}

void CDial_zel7a::valueChange() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    triggerEmitValueChanged(true);
    update();
}

void CDial_zel7a::triggerEmitValueChanged(bool write) {
    if (NS_Utilities::mainThreadRunning())
        emitValueChanges(write);
}

int CDial_zel7a::changeMemApiValue() {
    // Writes, then reads back, so that the listeners are told what memory now holds and not what
    // was asked for. The caller has checked m_memAPI.
    m_memAPI->MAPI_setValue(element, parameter, channel, value(), m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
    return m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
}

void CDial_zel7a::emitValueChanges(bool write) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // The write comes before the test for blocked signals, so blocking delays the news but not the
    // change itself; the later emission can therefore pass false.
    const int v = write && m_silent == 0 ? changeMemApiValue() : value();
    if (signalsBlocked()) {
        m_emissionOwed = true;
        // At most one event is under way at a time, however many changes come while the signals
        // are blocked.
        if (!m_emissionPosted) {
            m_emissionPosted = true;
            TMarshallEvent_zel7a::postTo(this, [](QObject* receiver) {
                static_cast<CDial_zel7a*>(receiver)->deliverPostedEmission();
            });
        }
        return;
    }
    m_emissionOwed = false;
    emit memoryAPIValueChange(v);
    int t = v;
    // Value tables count from 0, so a range that starts below 0 is shifted: with a minimum of -10
    // the value -4 is looked up as 6. acceptNum shifts back the other way. The 64-bit difference
    // avoids overflow in the subtraction.
    if (m_tableId >= 0 && minimum() < 0)
        t = int(qint64(v) - minimum());
    QString text;
    QPixmap picture;
    if (m_altMode)
        text = v == minimum() ? QStringLiteral("OFF") : QStringLiteral("ON");
    else
        m_memAPI->MAPI_valueText(short(channel + firstChannel), m_tableId, &text, &picture, t, false, element,
                                 parameter);
    // A picture takes the place of the text; the tooltip and the tip then keep their last text.
    if (!picture.isNull()) {
        emit pixmapValueChange(picture);
    } else {
        emit textualValueChange(text);
        setToolTip(NSControls::shownText(text));
        if (m_tip) {
            const QFontMetrics metrics(m_tip->font());
            m_tip->resize(metrics.horizontalAdvance(text) + 2, metrics.height() + 2);
            m_tip->setText(NSControls::shownText(text));
        }
    }
    emit altAddressMode(value() == minimum());
    // Remembers what the listeners were told, so that showEvent can tell whether they need telling
    // again.
    m_told = toldFor(v);
    update();
}

// Gathers the settings an emission depends on. A new setting that alters the text or picture
// belongs here too, or showEvent would take an outdated display for a current one.
CDial_zel7a::Told CDial_zel7a::toldFor(int value) const {
    return {value, minimum(), m_altMode, m_tableId, element, parameter, channel, firstChannel, m_memAPI};
}

void CDial_zel7a::deliverPostedEmission() {
    // Cleared first, so that if the signals are still blocked the dial's event handler can take
    // over the owed emission.
    m_emissionPosted = false;
    if (m_emissionOwed && !signalsBlocked())
        emitValueChanges(false);
}

bool CDial_zel7a::event(QEvent* e) {
    // Picks up an emission still owed after the posted event came too early. While one is posted
    // it is left to that event.
    if (m_emissionOwed && !m_emissionPosted && !signalsBlocked() && NS_Utilities::mainThreadRunning())
        emitValueChanges(false);
    const bool result = QDial::event(e);
    if (e->type() == QEvent::Polish)
        polish();
    return result;
}

// ---- typed numbers, steps, alternative mode ----

void CDial_zel7a::acceptNum(double number) {
    if (!memAPIReady())
        return;
    // An empty result means the number cannot be used, and the value stays as it is.
    const std::optional<int> typed = NSControls::typedValue(*this, m_tableId, number);
    if (!typed)
        return;
    qint64 v = *typed;
    // The undo step must be saved before setValue, which writes to memory at once.
    if (m_undoEnabled)
        m_memAPI->MAPI_save4undo(this);
    // Reverses the shift made for the text: a typed 6 with a minimum of -10 becomes -4.
    if (m_tableId >= 0 && minimum() < 0)
        v += minimum();
    setValue(CRangeControl_zel7a(minimum(), maximum(), 1, 1, 0).bound(v));
}

void CDial_zel7a::changeAltAddressMode(bool on) {
    if (m_altMode == on)
        return;
    m_altMode = on;
    // Nothing is emitted here. The flag makes the next process emit even if the value is the same.
    m_altModeChanged = true;
}

void CDial_zel7a::handle_changeAltNamedValue(int) {
    emitValueChanges(false);
    update();
}

// Moves the value to a multiple of a tenth of the sample rate, step multiples away from the
// nearest one. At a rate of 48000 the value 5000 gives 104, then 154 / 100 = 1; one step up makes
// 2 * 48000000 / 10000 = 9600.
void CDial_zel7a::stepTenths(int step) {
    if (!m_memAPI)
        return;
    const double fs = m_memAPI->MAPI_sampleRate(nullptr);
    const qint64 tenths = qint64(fs * 10);
    const qint64 perThousand = qint64(fs * 1000);
    // A rate too small to give a whole number here would lead to a division by zero below.
    if (tenths <= 0)
        return;
    const qint64 n = (qint64(value()) * 10000 / tenths + 50) / 100;
    setValue(CRangeControl_zel7a(minimum(), maximum(), 1, 1, 0).bound((n + step) * perThousand / 10000));
}

void CDial_zel7a::addLine() {
    // For this table the arrow keys move by a tenth of the sample rate and the page keys by the
    // full rate; other tables use the slider's own steps of 1 and 10.
    if (m_tableId == -7)
        stepTenths(1);
    else
        triggerAction(SliderSingleStepAdd);
}
void CDial_zel7a::subtractLine() {
    if (m_tableId == -7)
        stepTenths(-1);
    else
        triggerAction(SliderSingleStepSub);
}
void CDial_zel7a::addPage() {
    if (m_tableId == -7)
        stepTenths(10);
    else
        triggerAction(SliderPageStepAdd);
}
void CDial_zel7a::subtractPage() {
    if (m_tableId == -7)
        stepTenths(-10);
    else
        triggerAction(SliderPageStepSub);
}

void CDial_zel7a::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        subtractLine();
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        addLine();
        break;
    case Qt::Key_PageUp:
        addPage();
        break;
    case Qt::Key_PageDown:
        subtractPage();
        break;
    default:
        // Keys not handled above, such as Home and End, keep their usual slider meaning.
        QDial::keyPressEvent(event);
    }
}

void CDial_zel7a::wheelEvent(QWheelEvent* event) {
    // Ignored, the event goes on to the parent widget.
    if (!rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->accept();
    const int notches = m_wheel.notches(event);
    // The sum is formed in 64 bits and then bounded, so a notch at either end of the range cannot
    // overflow or leave it.
    if (notches != 0)
        setValue(CRangeControl_zel7a(minimum(), maximum(), 1, 1, 0).bound(qint64(value()) + notches));
    NSControls::focusEditorWindow(this);
}

// ---- mouse ----

void CDial_zel7a::startTurn(const QPointF& global) {
    // The centre is kept in global coordinates, like the pointer positions traceMove gets, so a
    // drag may run on outside the dial.
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    m_centreX = corner.x() + width() / 2;
    m_centreY = corner.y() + height() / 2;
    m_minAngle = Radian(-kStopDegrees);
    m_maxAngle = Radian(kStopDegrees);
    m_referenceMode = false;
    // A range of one value (a gain dial without a target) stays at the stop.
    const double degrees = span() > 0
                               ? double(qint64(value()) - minimum()) * 270.0 / double(span()) - kStopDegrees
                               : -kStopDegrees;
    // Angles count clockwise from straight up. In a range of 0 to 100 the value 50 gives 50 * 270
    // / 100 - 135 = 0, the upright knob.
    m_angle = Radian(degrees);
    m_lastX = global.x();
    m_lastY = global.y();
    // A point one pixel from the centre in the knob's direction. The cosine is subtracted because
    // y grows downwards on the screen.
    m_tipX = m_centreX + std::sin(m_angle);
    m_tipY = m_centreY - std::cos(m_angle);
}

// Turns the knob by the angle the pointer has swept round the centre since the last call and
// returns the knob's angle in degrees, from -135 to 135. startTurn must have set the centre and
// the starting points.
double CDial_zel7a::traceMove(const QPointF& g) {
    const double cx = m_centreX, cy = m_centreY;
    const double lx = m_referenceMode ? m_tipX : m_lastX;
    const double ly = m_referenceMode ? m_tipY : m_lastY;
    double d = std::atan2(g.y() - cy, g.x() - cx) - std::atan2(ly - cy, lx - cx);
    if (d < 0)
        d = -d;
    // Takes the shorter way round, as atan2 jumps at half a turn: from 170 to -170 degrees the
    // difference of 340 becomes 20.
    if (d >= kPi)
        d = 2 * kPi - d;
    // Only the signs count: s1 is negative when the pointer moves clockwise, s2 when it lies
    // clockwise of the knob. With the centre at (0, 0), the knob upright and the pointer going
    // from (0, -10) to (3, -10), s1 is -30 and s2 is -3: equal signs, so the knob follows.
    // Opposite signs mean that the pointer is closing in on the knob from the other side, and the
    // knob waits.
    const double s1 = (g.y() - m_lastY) * (cx - m_lastX) - (cy - m_lastY) * (g.x() - m_lastX);
    const double s2 = (g.y() - m_tipY) * (cx - m_tipX) - (cy - m_tipY) * (g.x() - m_tipX);
    if (s1 * s2 < 0) {
        // Behind an end stop: the knob stays; the pointer is followed up to
        // the ray opposite the stop so that it cannot jump to the other end.
        const double stop = s1 < 0 ? m_maxAngle : m_minAngle;
        // The direction opposite the stop, now counted counterclockwise from the right. The stop
        // at 135 degrees, lower right, gives -225 degrees, which is upper left.
        const double b = kPi / 2 - (kPi + stop);
        const double ex = cx + 999.9 * std::cos(b), ey = cy - 999.9 * std::sin(b);
        const double rx = ex - cx, ry = ey - cy, mx = g.x() - m_lastX, my = g.y() - m_lastY;
        const double denominator = rx * my - ry * mx;
        bool crossed = false;
        // Near zero, the move runs parallel to the ray, or there was no move, and no crossing can
        // be computed.
        if (std::fabs(denominator) > 1e-6) {
            // Here t is the place of the crossing along the ray from the centre, and u its place
            // along the pointer's move. Both must lie between 0 and 1, with a little room for
            // rounding, for the two to meet.
            const double t = ((m_lastX - cx) * my - (m_lastY - cy) * mx) / denominator;
            const double u = ((m_lastX - cx) * ry - (m_lastY - cy) * rx) / denominator;
            if (t >= -1e-6 && t <= 1 + 1e-6 && u >= -1e-6 && u <= 1 + 1e-6) {
                // The remembered pointer stops on the ray instead of following the real one, so
                // the next move is still measured from this side.
                m_lastX = cx + t * rx;
                m_lastY = cy + t * ry;
                crossed = true;
            }
        }
        if (!crossed) {
            m_lastX = g.x();
            m_lastY = g.y();
        }
    } else {
        m_lastX = g.x();
        m_lastY = g.y();
        // More than 135 degrees in one move is taken for a jump across the centre: the pointer is
        // remembered but the knob does not turn.
        if (d <= 3 * kPi / 4) {
            m_angle = s1 < 0 ? std::min(m_angle + d, m_maxAngle) : std::max(m_angle - d, m_minAngle);
            m_tipX = cx + std::sin(m_angle);
            m_tipY = cy - std::cos(m_angle);
        }
    }
    return Degree(m_angle);
}

void CDial_zel7a::mousePressEvent(QMouseEvent* event) {
    // Presses with Shift or Control, with another button, or while one is still pending are passed
    // on to the parent.
    if (event->button() != Qt::LeftButton || m_pressedNotMoved ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        event->ignore();
        return;
    }
    event->accept();
    // A press alone changes no value; the drag starts with the first move.
    m_pressedNotMoved = true;
    startTurn(event->globalPosition());
    emit dialPressed();
}

void CDial_zel7a::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    event->accept();
    if (s_VerticalMode) {
        const QPointF local = event->position();
        // The first move only sets the reference point, in local coordinates, replacing the global
        // one from startTurn.
        if (m_pressedNotMoved) {
            m_pressedNotMoved = false;
            m_tracking = true;
            m_lastX = local.x();
            m_lastY = local.y();
            setValue(value());
            emit dialPressed();
            return;
        }
        if (!m_tracking)
            return;
        // Up and to the right both raise the value.
        const qint64 delta = qint64(m_lastY - local.y()) + qint64(local.x() - m_lastX);
        const qint64 range = span();
        // Small ranges move one unit per pixel, larger ones cover the full range in 128 pixels:
        // with a range of 1280, 5 pixels make 50.
        const qint64 step = range < 129 ? delta : delta * range / 128;
        setValue(CRangeControl_zel7a(minimum(), maximum(), 1, 1, 0).bound(qint64(value()) + step));
        m_lastX = local.x();
        m_lastY = local.y();
        emit dialMoved(value());
        return;
    }
    if (m_pressedNotMoved) {
        m_pressedNotMoved = false;
        m_tracking = true;
        traceMove(event->globalPosition());
        setValue(value());
        emit dialPressed();
    }
    // Not tracking means that the press was not taken by the dial, so the move must not turn it.
    if (!m_tracking)
        return;
    const double degrees = traceMove(event->globalPosition());
    // Maps the sweep back to the range, rounding to the nearest: for 0 to 100, 27 degrees give 162
    // * 100 / 270 + 0.5 = 60.5, so 60. A range of one value is left alone.
    if (span() > 0)
        setValue(int(minimum() + qint64(double(span()) * (degrees + kStopDegrees) / 270.0 + 0.5)));
    emit dialMoved(value());
}

void CDial_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    // A click without a move ends here with any button, a drag only with the left one.
    if (m_pressedNotMoved) {
        m_pressedNotMoved = false;
        emit dialReleased();
    } else if (event->button() == Qt::LeftButton && m_tracking) {
        m_tracking = false;
        emit dialReleased();
    }
    event->accept();
}

// ---- look ----

int CDial_zel7a::currentIndex() const {
    // The picture for disabled dials is not part of the turn. With 31 rows, that picture in row 0
    // and a range of 0 to 100, the value 52 gives 52 / 3.33 = 15, shifted to row 16; inverted it
    // is 30 - 1 - 15 = 14, shifted to 15.
    int n = m_nSubImages;
    if (m_disabledImageIndex >= 0)
        --n;
    if (n <= 0)
        return 0;
    int k = 0;
    if (span() > 0) {
        const float perRow = float(span()) / float(n);
        k = perRow > 0 ? int(float(qint64(value()) - minimum()) / perRow) : 0;
    }
    // The maximum itself computes to n, one past the last row.
    k = qBound(0, k, n - 1);
    const int shift = m_disabledImageIndex == 0 ? 1 : 0;
    return (m_inverted ? n - 1 - k : k) + shift;
}

double CDial_zel7a::Degree(double radians) {
    return 180.0 * radians / kPi;
}
double CDial_zel7a::Radian(double degrees) {
    return degrees * kPi / 180.0;
}
// Converts between angles clockwise from the top and angles counterclockwise from the right; the
// same formula works both ways.
double CDial_zel7a::CnvAngle(double a) {
    return kPi / 2 - a;
}
double CDial_zel7a::GetAngle() const {
    return Degree(m_angle);
}
int CDial_zel7a::translateValue(int index, int* table, int offset) {
    return table ? table[offset + index] : index;
}

// Picks one of the rows 0 to 30 on a scale in sections: 0 to 15 up to -300, then a row per 30
// units up to 24 at 0, then 30 at the maximum. The sections join for a minimum of -960: -301 gives
// 659 / 41.25 = 15 and -30 gives 270 / 30 + 15 = 24. Above 0 with a maximum of 60, 30 gives 30 /
// 10 + 24 = 27.
int CDial_zel7a::getAttKnobIndex(int v) const {
    const int minValue = minimum();
    const int maxValue = maximum();
    if (v < -300) {
        const double scale = (double(-qint64(minValue)) - 300) * 0.0625;
        return scale > 0 ? int((double(qint64(v) - minValue)) / scale) : 0;
    }
    if (v == -300)
        return 15;
    if (v < 0)
        return int((qint64(v) - minValue - 660) / 30 + 15);
    if (v == 0)
        return 24;
    if (v < maxValue)
        // A maximum below 6 would give a sixth of 0: one row per unit then.
        return v / std::max(1, maxValue / 6) + 24;
    return 30;
}

void CDial_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    const QSize grid(m_nImageCategories, m_nSubImages);
    const int column = std::max(0, m_category);
    // A disabled dial with a picture of its own shows that; without one, its normal cell is greyed
    // below.
    if (!isEnabled() && m_disabledImageIndex >= 0) {
        NS_Utilities::drawPartialPixmap(painter, QPoint(column, m_disabledImageIndex), m_combinedImage, grid);
        return;
    }
    const int row = currentIndex();
    if (row < 0 || row >= m_nSubImages || m_combinedImage.isNull())
        return;
    if (isEnabled()) {
        NS_Utilities::drawPartialPixmap(painter, QPoint(column, row), m_combinedImage, grid);
        return;
    }
    const qreal ratio = m_combinedImage.devicePixelRatio();
    // The cell is sized in device pixels and then given the image's ratio, so it stays sharp on
    // scaled screens.
    QPixmap cell(m_combinedImage.width() / std::max(1, m_nImageCategories),
                 m_combinedImage.height() / std::max(1, m_nSubImages));
    cell.setDevicePixelRatio(ratio);
    cell.fill(Qt::transparent);
    {
        // The inner block ends this painter before the cell is read for the grey copy.
        QPainter cellPainter(&cell);
        NS_Utilities::drawPartialPixmap(cellPainter, QPoint(column, row), m_combinedImage, grid);
    }
    QImage grey = NS_Utilities::applyGreyTransformation(cell);
    grey.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(0, 0), grey);
}

void CDial_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    repaintScreenPrimitive(painter);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CDial_zel7a::updateMask() {
    if (m_transparent && !m_combinedImage.isNull()) {
        const QSize cell = NSControls::cellSize(m_combinedImage, m_nImageCategories, m_nSubImages);
        const qreal ratio = m_combinedImage.devicePixelRatio();
        // The outline comes from the first cell alone, so the other cells should have the same
        // shape. The copy is cut in device pixels, and the mask is scaled back to the widget's
        // logical size.
        const QPixmap first =
            m_combinedImage.copy(0, 0, qRound(cell.width() * ratio), qRound(cell.height() * ratio));
        const QBitmap mask = QBitmap::fromImage(first.toImage().createHeuristicMask(true));
        setMask(QBitmap::fromPixmap(mask.scaled(cell)));
    } else {
        clearMask();
    }
}

void CDial_zel7a::polish() {
    m_polished = true;
    if (m_nSubImages > 0 && m_nImageCategories >= 1 && !m_combinedImage.isNull()) {
        // The dial takes the size of one cell, so the image and both grid counts must be set
        // before it is polished.
        setFixedSize(NSControls::cellSize(m_combinedImage, m_nImageCategories, m_nSubImages));
        if (m_nImageCategories == 1)
            m_category = 0;
    }
}

QSize CDial_zel7a::sizeHint() const {
    return m_combinedImage.isNull() ? QSize(40, 30) : NSControls::logicalSize(m_combinedImage);
}

void CDial_zel7a::showEvent(QShowEvent* event) {
    // Listeners are told again only if an emission is owed or something it depends on has changed
    // since the last one.
    if (m_emissionOwed || m_told != toldFor(value())) {
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        emitValueChanges(false);
    }
    QDial::showEvent(event);
}

void CDial_zel7a::hideEvent(QHideEvent* event) {
    // Shown again, it tells its value again, as it always did.
    m_told.reset();
    QDial::hideEvent(event);
}

void CDial_zel7a::changeEvent(QEvent* event) {
    QDial::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void CDial_zel7a::enterEvent(QEnterEvent* event) {
    if (m_tip) {
        m_tip->show();
        m_tip->raise();
    }
    QDial::enterEvent(event);
}

void CDial_zel7a::leaveEvent(QEvent* event) {
    if (m_tip)
        m_tip->hide();
    QDial::leaveEvent(event);
}

void CDial_zel7a::updateErasePixmap(QPixmap*) {
    if (!m_polished)
        return;
    QString caption;
    // The caption becomes part of the cache key, so equal rows under one cache server share a
    // picture. Without a caption nothing is cached and the picture is rendered at each call.
    TCacheServer::findCacheServer(parentWidget(), &caption);
    const QString key =
        caption.isEmpty() ? QString() : caption + QStringLiteral("zel7a-CDial-%1").arg(currentIndex());
    QPixmap rendered;
    if (key.isEmpty() || !QPixmapCache::find(key, &rendered)) {
        rendered = NSControls::renderWidgetPixmap(
            this, [this](QPainter& painter) { repaintScreenPrimitive(painter); });
        if (!key.isEmpty() && m_nSubImages > 0 && m_nImageCategories >= 1)
            QPixmapCache::insert(key, rendered);
    }
    NS_Utilities::setBackgroundPixmap(this, rendered);
}

// ---- setters ----

void CDial_zel7a::setCombinedImage(const QPixmap& image) {
    m_combinedImage = image;
    if (isVisible())
        update();
    // The mask is cut from the first cell, whose shape depends on both the image and the number of
    // rows.
    updateMask();
}
void CDial_zel7a::setnSubImages(int n) {
    m_nSubImages = n;
    if (isVisible())
        update();
    updateMask();
}
void CDial_zel7a::setnImageCategories(int n) {
    // Only the low three bits count, so the result is 0 to 7.
    m_nImageCategories = n & 7;
    if (isVisible())
        update();
}
void CDial_zel7a::setTransparent(bool on) {
    m_transparent = on;
    updateMask();
}
void CDial_zel7a::setInverted(bool inverted) {
    m_inverted = inverted;
}
void CDial_zel7a::setDisableAutoHide(bool on) {
    m_disableAutoHide = on;
}
void CDial_zel7a::setfxValueTransform(bool on) {
    m_fxValueTransform = on;
}
void CDial_zel7a::setTableId(int id) {
    m_tableId = id;
}
void CDial_zel7a::setdisabledImageIndex(int index) {
    m_disabledImageIndex = index;
}
void CDial_zel7a::setCurrentImage(int column) {
    // Columns outside the grid are ignored, so the number of categories must be set first.
    if (column < 0 || column >= m_nImageCategories)
        return;
    m_category = column;
    update();
}

void CDial_zel7a::setNumberToolTip(bool on) {
    if (on) {
        if (!m_tip) {
            // A child of the dial's parent, as the tip lies below the dial, where a child of the
            // dial itself would be clipped.
            m_tip = new CDialTip(parentWidget());
            // The position is taken once, from the dial's present geometry, so the dial should
            // already be in place.
            m_tip->move(geometry().bottomLeft() + QPoint(0, 1));
            // Gives the new tip its text and size at once; otherwise it would stay empty until the
            // next emission.
            emitValueChanges(false);
        }
    } else {
        delete m_tip;
        m_tip = nullptr;
    }
}
