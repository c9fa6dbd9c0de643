/*
 * Shows a bounded integer as text and changes it by vertical drag, wheel, keys or a typed number.
 * User input ends in setValue, and valueChange then writes to memory, reads back what was accepted
 * and renews the text. In the other direction process takes range and value from memory under a
 * silent guard, because valueChange writes only while m_silent is 0. Painting uses a cached
 * picture, so whatever alters the look must mark it stale and request an update.
 */
#include "widgets/controls/CTextSlider_zel7a.h"

#include "memapi/TParamInfo.h"
#include "memapi/TypedNumbers.h"
#include "platform/utilities/CNumEdit_zel7a.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// The clickStepping cursors, row by row: "o" black, "O" white, "+"
// transparent; the hot spot is the centre.
const char* const kCursorDown[16] = {
    "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++",
    "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++",
    "+++oooooooooo+++", "++++oOOOOOOo++++", "+++++oOOOOo+++++", "++++++oOOo++++++",
    "+++++++oo+++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++",
};
const char* const kCursorUp[16] = {
    "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "+++++++oo+++++++",
    "++++++oOOo++++++", "+++++oOOOOo+++++", "++++oOOOOOOo++++", "+++oooooooooo+++",
    "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++",
    "++++++++++++++++", "++++++++++++++++", "++++++++++++++++", "++++++++++++++++",
};

// Translates Qt's modifier flags into the NS_Utilities bits, so that a press can combine them with
// modifierState.
int modifierBits(Qt::KeyboardModifiers held) {
    int bits = 0;
    if (held & Qt::ShiftModifier)
        bits |= NS_Utilities::ShiftButton;
    if (held & Qt::ControlModifier)
        bits |= NS_Utilities::ControlButton;
    if (held & Qt::AltModifier)
        bits |= NS_Utilities::AltButton;
    if (held & Qt::MetaModifier)
        bits |= NS_Utilities::MetaButton;
    return bits;
}

} // namespace

CTextSlider_zel7a::CTextSlider_zel7a(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), CRangeControl_zel7a(0, 99, 1, 10, 0) {
    // The base starts with range 0 to 99, line step 1, page step 10 and value 0. process replaces
    // the range once the slider is bound.
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    initWidget();
}

CTextSlider_zel7a::CTextSlider_zel7a(int minValue, int maxValue, int pageStep, int value, QWidget* parent,
                                     const char* name)
    : QWidget(parent), CRangeControl_zel7a(minValue, maxValue, 1, pageStep, value) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    initWidget();
}

CTextSlider_zel7a::~CTextSlider_zel7a() {
    releaseBinding();
}

void CTextSlider_zel7a::initWidget() {
    m_lookup = nullptr;
    // WheelFocus accepts focus by tab, click and wheel; without focus the key steps would not
    // arrive.
    setFocusPolicy(Qt::WheelFocus);
}

ZEL7A_CONTROL_FORWARDS_BINDING(CTextSlider_zel7a)

void CTextSlider_zel7a::connectMemAPI() {
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    if (memAPIReady() && m_memAPI)
        m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
}

void CTextSlider_zel7a::setClickStepping(bool on) {
    m_clickStepping = on;
    // Qt reports moves without a held button only with mouse tracking on, and the hover arrow in
    // mouseMoveEvent depends on them.
    if (on)
        setMouseTracking(true);
}

QImage CTextSlider_zel7a::cursorImage(bool down) {
    const char* const* rows = down ? kCursorDown : kCursorUp;
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const char c = rows[y][x];
            // The format takes raw ARGB values, so the top byte is the opacity: 0xff for black and
            // white, 0 for the transparent cells.
            image.setPixel(x, y, c == 'o' ? 0xff000000u : c == 'O' ? 0xffffffffu : 0x00000000u);
        }
    }
    return image;
}

void CTextSlider_zel7a::showCursor(bool down) {
    setCursor(QCursor(QPixmap::fromImage(cursorImage(down)), 8, 8));
}

// ---- memory ----

void CTextSlider_zel7a::process(const quint8* data, int op, quint32) {
    if (!NSControls::beginProcess(*this, this))
        return;
    {
        // A new range may force the current value to move, which must not be written back to
        // memory as if the user had changed it.
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        setRange(m_memAPI->MAPI_minValue(element, parameter, channel, nullptr),
                 m_memAPI->MAPI_maxValue(element, parameter, channel, nullptr));
    }
    // The value is read after the range is set, so setValue below limits it by the new bounds and
    // not the old ones.
    int v = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    v = NSControls::valueForOp(*this, data, op, v, false);
    TMemSilentHelper_zel7a silent(m_silent, op);
    setValue(v);
    // A bind or refresh that finds the value unchanged still shows its text
    // (the text of an unbound slider is empty).
    QString text;
    stringForValue(value(), text);
    if (text != m_text) {
        m_text = text;
        updateErasePixmap();
        update();
    }
}

void CTextSlider_zel7a::valueChange() {
    int shown = value();
    // Writes only for a change made here: a nonzero m_silent marks one that came from memory.
    if (m_memAPI && m_silent == 0 && memAPIReady()) {
        m_memAPI->MAPI_setValue(element, parameter, channel, value(), m_memAPI->MAPI_dirtyMaskAll(nullptr),
                                1);
        // Memory may have limited the value.
        shown = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
        // Takes over the accepted value, so the text and the signal both carry what memory holds
        // rather than what was asked for.
        directSetValue(shown);
    }
    stringForValue(value(), m_text);
    updateErasePixmap();
    update();
    emit valueChanged(shown);
}

void CTextSlider_zel7a::rangeChange() {
    update();
}

void CTextSlider_zel7a::forceUpdate() {
    if (!m_memAPI)
        return;
    // The text is built again after process, which may return early and leave the old one.
    process(nullptr, kProcessRefresh, kProcessKeyObserver);
    stringForValue(value(), m_text);
    updateErasePixmap();
    update();
}

// ---- text ----

bool CTextSlider_zel7a::valueLookup(QString& text, int v) const {
    if (m_lookup)
        m_lookup(text, v);
    else
        text = QStringLiteral(" ");
    return true;
}

// Sources are tried in order: the lookup function, the value table, the match label, then a number
// format. A matching value shows its label in place of the table text too. With neither lookup nor
// memory the text is left as it was.
void CTextSlider_zel7a::stringForValue(int v, QString& text) const {
    if (m_lookup) {
        valueLookup(text, v);
        return;
    }
    if (!m_memAPI)
        return;
    const bool matched = !m_matchLabel.isEmpty() && v == m_matchValue;
    if (m_useTableId) {
        QString t;
        m_memAPI->MAPI_valueText(short(channel + firstChannel), m_tableId, &t, nullptr, v, false, element,
                                 parameter);
        text = matched ? m_matchLabel : t;
        return;
    }
    if (matched) {
        text = m_matchLabel;
        return;
    }
    // A divisor setting below 1 selects the sampling rate, so a value counted in samples reads as
    // seconds: 24000 at a rate of 48000 shows 0.5.
    const float divisor = m_rangeDiv < 1 ? float(m_memAPI->MAPI_sampleRate(nullptr)) : float(m_rangeDiv);
    // The format comes from a window form: only one floating-point
    // conversion is let through.
    const QString format =
        NS_Utilities::CNumEdit_zel7a::safeFormat((m_formatLabel + m_valueLabel).toLatin1().constData());
    // With divisor 10, format "%.1f" and value label " dB", the value 125 becomes "12.5 dB".
    text = QString::asprintf(format.toLatin1().constData(), double(float(v) / divisor));
}

// ---- typed numbers ----

void CTextSlider_zel7a::mouseDoubleClickEvent(QMouseEvent* event) {
    // An ignored event passes on to the parent widget. When editing is allowed, mousePressEvent is
    // not called for the second click, so no drag starts beneath the editor.
    if (!m_editable) {
        event->ignore();
        return;
    }
    // The editor is created at the first double-click and kept. As a child of the slider it is
    // deleted with it, and connecting only here avoids a second connection.
    if (!m_editor) {
        m_editor = new NS_Utilities::CNumEdit_zel7a(this, "numberEditor");
        connect(m_editor, &NS_Utilities::CNumEdit_zel7a::numberProposed, this, &CTextSlider_zel7a::acceptNum);
    }
    const QByteArray format = (m_editFormat.isEmpty() ? QStringLiteral("%.1f") : m_editFormat).toLatin1();
    m_editor->doEdit(m_text, format.constData());
}

void CTextSlider_zel7a::acceptNum(double number) {
    if (!m_memAPI)
        return;
    // A number that is not finite writes nothing; any other is limited to
    // the control's range before it becomes an integer value.
    std::optional<int> v;
    if (m_useTableId)
        v = NSControls::typedValue(*this, m_tableId, number);
    else if (m_rangeDiv > 0)
        v = NSTypedNumbers::truncatedWithin(number * m_rangeDiv, minValue(), maxValue());
    else
        // chosen: with the sampling rate as divisor the text shows seconds,
        // and a typed number is read in seconds too.
        v = NSTypedNumbers::truncatedWithin(number * m_memAPI->MAPI_sampleRate(nullptr), minValue(),
                                            maxValue());
    if (!v)
        return;
    // The undo state is saved before setValue, while memory still holds the value being replaced.
    if (m_undoEnabled && memAPIReady())
        m_memAPI->MAPI_save4undo(this);
    setFocus(Qt::OtherFocusReason);
    setValue(bound(*v));
    updateErasePixmap();
}

// ---- steps ----

void CTextSlider_zel7a::stepPage(int direction) {
    if (!m_memAPI) {
        if (direction > 0)
            CRangeControl_zel7a::addPage();
        else
            CRangeControl_zel7a::subtractPage();
        return;
    }
    const qint64 fs = m_memAPI->MAPI_sampleRate(nullptr);
    const qint64 q = fs / 100;
    // A rate below 100 gives q = 0, which would divide by zero in the next step.
    if (q <= 0)
        return;
    // Adding 50 rounds to the nearest tenth, making up for samples cut off by the last step. At
    // 44100, 110 tenths are stored as 485 samples; these give 10997 here and round back to 110,
    // where plain division would yield 109.
    const qint64 tenths = (qint64(value()) * 10000 / q + 50) / 100;
    setValue(bound((tenths + direction * qint64(pageStep())) * fs / 10000));
}

void CTextSlider_zel7a::addPage() {
    stepPage(1);
}

void CTextSlider_zel7a::subtractPage() {
    stepPage(-1);
}

// ---- mouse ----

int CTextSlider_zel7a::valueFromPoint(int y) const {
    // m_pressOffset was measured from the same centre, so the height cancels out and the distance
    // moved since the press remains, upward being positive. With 2 pixels per step, moving up 6
    // pixels gives 3 steps. The qMax prevents division by zero.
    qint64 steps = (height() / 2 - y - m_pressOffset) / qMax(1, m_pixelsPerStep);
    // Wide ranges move faster unless Shift was held at the press: 3 steps become 300 on a range of
    // 2000 and 30 on a range of 500.
    if (!(m_pressModifiers & NS_Utilities::ShiftButton)) {
        const qint64 range = qint64(maxValue()) - minValue();
        if (range > 999)
            steps *= 100;
        else if (range > 126)
            steps *= 10;
    }
    // The sum is relative to the value at the press, not the current one, so repeated moves do not
    // add up and returning to the start restores it.
    return bound(qint64(m_pressValue) + steps);
}

void CTextSlider_zel7a::mousePressEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    // A further button pressed during a drag must not replace the starting point.
    if (!m_pressed) {
        m_pressModifiers = NS_Utilities::modifierState() | modifierBits(event->modifiers());
        m_pressed = true;
        m_pressValue = value();
        m_pressX = event->position().toPoint().x();
        // Has to be set before valueFromPoint is called; the distance is then 0 and the press by
        // itself moves nothing.
        m_pressOffset = height() / 2 - y;
        setValue(valueFromPoint(y));
        emit dialPressed();
    }
    m_lastY = y;
}

void CTextSlider_zel7a::mouseMoveEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (!m_pressed) {
        // While hovering, the arrow shows which way a click would step: down in the lower half, up
        // in the upper.
        if (m_clickStepping && event->buttons() == Qt::NoButton)
            showCursor(y > height() / 2);
        return;
    }
    // With tracking off the value stays put during the drag, and mouseReleaseEvent sets it once at
    // the end.
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    if (m_clickStepping) {
        // During a drag the arrow follows the direction of movement; y grows downward, so a larger
        // y shows the down arrow.
        if (m_lastY != 0)
            showCursor(m_lastY < y);
        m_lastY = y;
    }
    m_moving = true;
    setValue(valueFromPoint(y));
    m_moving = false;
    emit dialMoved(value());
}

void CTextSlider_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (m_pressed) {
        m_pressed = false;
        setValue(valueFromPoint(y));
        emit dialReleased();
        // A release at the height of the press counts as a click. In a slider 20 high, a press at
        // y 15 has offset -5 and steps down; one at the exact middle has offset 0 and steps up.
        if (m_clickStepping && m_pressOffset == height() / 2 - y) {
            if (m_pressOffset < 0)
                subtractLine();
            else
                addLine();
        }
    }
    m_lastY = 0;
}

void CTextSlider_zel7a::wheelEvent(QWheelEvent* event) {
    const int notches = m_wheel.notches(event);
    // The sum is made in 64 bits and saturated, so a value near the integer limits cannot wrap
    // around.
    if (notches != 0)
        setValue(saturated(qint64(value()) + notches));
    NSControls::focusEditorWindow(this);
    event->accept();
}

void CTextSlider_zel7a::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
        setValue(minValue());
        break;
    case Qt::Key_End:
        setValue(maxValue());
        break;
    case Qt::Key_Up:
        addLine();
        break;
    case Qt::Key_Down:
        subtractLine();
        break;
    // The overriding page methods run here, so with memory present the page keys step in time
    // units.
    case Qt::Key_PageUp:
        addPage();
        break;
    case Qt::Key_PageDown:
        subtractPage();
        break;
    default:
        event->ignore();
    }
}

// ---- look ----

QFont CTextSlider_zel7a::shownFont() const {
    // The font is fitted to the text and the box, so it must be worked out again when either
    // changes.
    return NSControls::fittedFont(font(), NSControls::shownText(m_text), rect(), Qt::AlignCenter);
}

void CTextSlider_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!isEnabled() && m_greyOnDisable)
        painter.setPen(QColor(128, 128, 128));
    else
        painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(shownFont());
    painter.drawText(rect(), Qt::AlignCenter, NSControls::shownText(m_text));
    if (hasFocus() && m_focusRect) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A one-pixel outline is drawn one pixel beyond the rectangle's right and bottom edges,
        // hence the reduction to keep it inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Only marks the picture; it is redrawn when look next runs, so callers wanting it on screen soon
// also call update.
void CTextSlider_zel7a::updateErasePixmap() {
    m_look.markStale();
}

QPixmap CTextSlider_zel7a::look() const {
    if (size().isEmpty())
        return m_look.kept();
    // Everything repaintScreenPrimitive draws from (it covers the whole box).
    NSControls::LookKey key;
    // Anything new that repaintScreenPrimitive depends on must enter this key, or an outdated
    // picture could be taken for a current one.
    key.kind = "CTextSlider_zel7a";
    key.size = size();
    key.ratio = devicePixelRatioF();
    key.colours[0] = palette().color(QPalette::Window).rgba();
    key.colours[1] = palette().color(QPalette::WindowText).rgba();
    // Each condition has its own bit: enabled, with grey-on-disable set and no focus frame, gives
    // 1 + 2 = 3.
    key.flags = (isEnabled() ? 1 : 0) | (m_greyOnDisable ? 2 : 0) | (hasFocus() && m_focusRect ? 4 : 0);
    key.font = font();
    key.text = m_text;
    return m_look.picture(this, key, [this](QPainter& painter) { repaintScreenPrimitive(painter); });
}

void CTextSlider_zel7a::paintEvent(QPaintEvent*) {
    const QPixmap shown = look();
    QPainter painter(this);
    // With no picture available the same routine paints straight onto the widget.
    if (shown.isNull())
        repaintScreenPrimitive(painter);
    else
        painter.drawPixmap(0, 0, shown);
}

bool CTextSlider_zel7a::event(QEvent* e) {
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Polish)
        polish();
    return result;
}

void CTextSlider_zel7a::polish() {
    // Gives the slider its first text before it is shown, even if no value change has happened
    // yet.
    stringForValue(value(), m_text);
    updateErasePixmap();
}

void CTextSlider_zel7a::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateErasePixmap();
}

void CTextSlider_zel7a::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both the enabled state and the palette decide the colours in the cached picture.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        updateErasePixmap();
        update();
    }
}

void CTextSlider_zel7a::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The dotted focus frame is part of the picture, so gaining or losing focus makes it stale.
    updateErasePixmap();
    update();
}

void CTextSlider_zel7a::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    updateErasePixmap();
    update();
}
