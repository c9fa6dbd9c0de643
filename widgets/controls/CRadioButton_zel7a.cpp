/*
 * Keeps a radio button's checked state and one parameter in step. A click toggles the button, and
 * the toggled signal runs handleStateChanged, which writes the parameter; a change of the
 * parameter runs process, which sets the button under a silent helper, as the same signal writes
 * only while m_silent is 0. Beside this, m_clickPending covers a press and the click delay after
 * its release: the mouse handlers set and clear it, and currentImage picks the tracking look while
 * it is true.
 */
#include "widgets/controls/CRadioButton_zel7a.h"

#include "platform/utilities/NS_Utilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

CRadioButton_zel7a::CRadioButton_zel7a(QWidget* parent, const char* name)
    : QRadioButton(parent), m_clickDelay(NSControls::timing().controlClickDelayMs) {
    Q_UNUSED(name);
    element = parameter = channel = -1;
    m_defaultKind = 0;
    // Buttons on one address exclude each other through the parameter, not
    // through Qt's grouping of siblings.
    setAutoExclusive(false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { handleStateChanged(on ? 2 : 0); });
}

CRadioButton_zel7a::~CRadioButton_zel7a() {
    releaseBinding();
}

void CRadioButton_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    m_memAPI->MAPI_registerObserver(this, memAPIKey(), nullptr);
}

ZEL7A_CONTROL_FORWARDS_BINDING(CRadioButton_zel7a)

void CRadioButton_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Off the main thread no widget may be touched, so the call is handed on as an event.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    setWidgetShowState(this);
    int v = m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr);
    v = NSControls::valueForOp(*this, data, op, v, false);
    // setChecked emits toggled before it returns, so handleStateChanged runs while this helper is
    // still alive. It has to be declared first.
    TMemSilentHelper_zel7a silent(m_silent, op);
    setChecked(v == m_onValue);
}

// State 2 is on, 0 is off. Without exclusive grouping a click on a lit button turns it off; if the
// parameter still holds m_onValue, it is lit again. Example with m_onValue 3: parameter 3 restores
// the button, parameter 5 leaves it off. The restoring setChecked re-enters here with state 2, and
// the silent helper keeps that from writing.
void CRadioButton_zel7a::handleStateChanged(int state) {
    const bool ready = memAPIReady() && m_memAPI;
    if (state == 2) {
        if (ready && m_silent == 0)
            m_memAPI->MAPI_setValue(element, parameter, channel, m_onValue,
                                    m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
    } else if (ready && m_memAPI->MAPI_getValue(element, parameter, channel, false, nullptr) == m_onValue) {
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        setChecked(true);
    }
    update();
}

void CRadioButton_zel7a::endUnreleasedPress() {
    // Without a click: the button switches nothing on, and the next press is
    // a press.
    if (!NSControls::pressUnreleased(m_clickPending, m_clickTimer))
        return;
    m_clickPending = false;
    if (isDown())
        setDown(false);
    update();
}

bool CRadioButton_zel7a::event(QEvent* e) {
    const bool result = QRadioButton::event(e);
    // A press held under the button switched off or hidden, or with a
    // dialog come up over its window, sees no release: it ends here.
    if (NSControls::cutsHeldPress(*this, *e))
        endUnreleasedPress();
    return result;
}

void CRadioButton_zel7a::mousePressEvent(QMouseEvent* event) {
    // The press before never saw its release: it ended where the release
    // went, and this one is a press of its own.
    endUnreleasedPress();
    // A press within the click delay of the last release is not one.
    if (m_clickPending) {
        event->ignore();
        return;
    }
    // Set before the base handler, whose repaint may already ask currentImage for the tracking
    // look.
    m_clickPending = true;
    QRadioButton::mousePressEvent(event);
    update();
}

void CRadioButton_zel7a::mouseReleaseEvent(QMouseEvent* event) {
    // With a tracking look to show, m_clickPending stays true until the timer ends; otherwise it
    // ends here. Both come before the base handler, so slots run by the click find the press
    // already closed or its delay running.
    if (!m_tracking.isNull() || (m_nSubImages > 2 && !m_combined.isNull())) {
        if (!m_clickTimer) {
            m_clickTimer = new QTimer(this);
            m_clickTimer->setSingleShot(true);
            connect(m_clickTimer, &QTimer::timeout, this, &CRadioButton_zel7a::clickDelayDone);
        }
        m_clickTimer->start(m_clickDelay);
    } else {
        m_clickPending = false;
    }
    QRadioButton::mouseReleaseEvent(event);
}

void CRadioButton_zel7a::clickDelayDone() {
    m_clickPending = false;
    update();
}

// The images are drawn over the widget, so a press anywhere in it counts, not just one on the
// indicator or label.
bool CRadioButton_zel7a::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

// This is the image that fixes the size; the others are drawn unscaled from the top left corner.
void CRadioButton_zel7a::setOffState(const QPixmap& image) {
    m_off = image;
    if (!image.isNull())
        setFixedSize(NSControls::logicalSize(image));
    update();
}

void CRadioButton_zel7a::setCombinedImage(const QPixmap& image) {
    m_combined = image;
    update();
}

QPixmap CRadioButton_zel7a::currentImage() const {
    if (!m_combined.isNull() && m_nSubImages > 2) {
        const int row = m_clickPending ? 2 : (isChecked() ? 0 : 1);
        const QSize cell = NSControls::cellSize(m_combined, 1, m_nSubImages);
        const qreal ratio = m_combined.devicePixelRatio();
        // Sized in device pixels: a 20 by 20 cell at ratio 2 needs 40 by 40. With the ratio set on
        // the pixmap, painting stays in logical units.
        QPixmap image(cell * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, row), m_combined, QSize(1, m_nSubImages));
        painter.end();
        if (!isEnabled()) {
            QPixmap grey = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(image));
            grey.setDevicePixelRatio(ratio);
            return grey;
        }
        return image;
    }
    if (m_clickPending && !m_tracking.isNull())
        return m_tracking;
    return isChecked() ? m_on : m_off;
}

void CRadioButton_zel7a::paintEvent(QPaintEvent* event) {
    const QPixmap image = currentImage();
    if (image.isNull()) {
        QRadioButton::paintEvent(event);
    } else {
        QPainter painter(this);
        painter.drawPixmap(0, 0, image);
    }
    // The painter above is gone by now; two painters must not be active on one widget at once.
    if (hasFocus()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
