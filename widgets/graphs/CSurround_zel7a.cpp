/*
 * Converts a puck's place between pixels and logical units, writes it to two console parameters
 * and keeps a short trail behind it. A drag or setXY stores the new point in slot 0 of m_positions
 * and then calls emitValueChanged, which writes, signals and lays ghosts. A console change arrives
 * through process, which stores the point first and reports it with writing silenced, so it does
 * not travel back. The conversions rest on the geometry polishGeometry works out, and the surround
 * kind decides which parameters are used and how their values are coded.
 */
#include "widgets/graphs/CSurround_zel7a.h"

#include "memapi/MemAPITask_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/graphs/GraphsCommon.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

CSurround_zel7a::CSurround_zel7a(QWidget* parent, const char* name) : QWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    // paintEvent lays the background itself, as a fill or an image, so Qt need not clear the
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

// The binding is released in this body because virtual calls made after it no longer reach the
// overrides of this class.
CSurround_zel7a::~CSurround_zel7a() {
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CSurround_zel7a)

QString CSurround_zel7a::positionText(const QPoint& p) {
    // Zero leaves the number out, so the centre reads "C" alone. R means right in the first word
    // and rear in the second: (-20, 10) gives "L20 R10".
    const auto magnitude = [](int v) { return v == 0 ? QString() : QString::number(qAbs(v)); };
    const QString xWord = p.x() < 0    ? QStringLiteral("L")
                          : p.x() == 0 ? QStringLiteral("C")
                                       : QStringLiteral("R");
    const QString yWord = p.y() < 0    ? QStringLiteral("F")
                          : p.y() == 0 ? QStringLiteral("C")
                                       : QStringLiteral("R");
    return xWord + magnitude(p.x()) + u' ' + yWord + magnitude(p.y());
}

void CSurround_zel7a::setPixmapBgnd(const QPixmap& image) {
    m_bgnd = image;
    if (isVisible())
        update();
}
void CSurround_zel7a::setPixmapMain(const QPixmap& image) {
    m_main = image;
    if (isVisible())
        update();
}
void CSurround_zel7a::setPixmapGhst(const QPixmap& image) {
    m_ghost = image;
    if (isVisible())
        update();
}
void CSurround_zel7a::setnSubImages(int n) {
    m_subImages = qMax(1, n);
    if (isVisible())
        update();
}

// Slot 0 is the puck and slots 1 … n the trail, hence n + 1 entries. The puck's position is
// carried over and the old trail dropped. Setting the present count again changes nothing, so a
// visible trail survives it.
void CSurround_zel7a::setGhosts(int n) {
    if (n < 1 || n > 31 || n == m_maxGhosts)
        return;
    const QPoint puck = m_positions.value(0);
    m_maxGhosts = n;
    m_positions = QVector<QPoint>(n + 1, QPoint(0, 0));
    m_positions[0] = puck;
    m_trailCount = 0;
}

// A timer already running keeps its old pace; the new interval counts from the next startTimer in
// emitValueChanged.
void CSurround_zel7a::setInterval(int ms) {
    if (ms >= 1 && ms <= 255)
        m_interval = ms;
}

// The kind selects the addresses that connectMemAPI registers and disconnectMemAPI releases, so it
// must stay the same between the two calls.
void CSurround_zel7a::setSurroundKind(const surrKind kind) {
    m_kind = kind;
}

// ---- geometry

QSize CSurround_zel7a::padSize() const {
    if (m_bgnd.isNull())
        return QSize(63, 63);
    const QSize size = NSControls::logicalSize(m_bgnd);
    return QSize(size.width(), size.height() / m_subImages);
}

// Works out the fixed size and the scale from the images, so these and the sub-image count must be
// set before the Polish event; their setters only repaint. A pad 63 wide with a puck 13 wide
// leaves 50 pixels of travel, at 2.54 units a pixel.
void CSurround_zel7a::polishGeometry() {
    const QSize pad = padSize();
    setFixedSize(pad);
    const QSize puck = m_main.isNull() ? QSize(1, 1) : NSControls::logicalSize(m_main);
    m_halfPuck = m_main.isNull() ? QPoint(0, 0) : QPoint(puck.width() / 2, puck.height() / 2);
    m_travel = QPoint(pad.width() - puck.width(), pad.height() - puck.height());
    // A puck as big as the pad has no travel: it stays at the centre.
    m_unitsX = m_travel.x() > 0 ? 127.0f / float(m_travel.x()) : 0.0f;
    m_unitsY = m_travel.y() > 0 ? 127.0f / float(m_travel.y()) : 0.0f;
}

// Divides by the units and counts from the middle of the travel. With 50 pixels of travel, x = 63
// gives 63 / 2.54 = 24.8, cut to 24, so the image starts at 49.
QPoint CSurround_zel7a::calcOrigin(int i) const {
    const QPoint p = m_positions.value(i);
    const int dx = m_unitsX > 0 ? int(std::trunc(float(p.x()) / m_unitsX)) : 0;
    const int dy = m_unitsY > 0 ? int(std::trunc(float(p.y()) / m_unitsY)) : 0;
    return QPoint(m_travel.x() / 2 + dx, m_travel.y() / 2 + dy);
}

QPoint CSurround_zel7a::scrnPos2LogicalPos(const QPoint& p) const {
    if (m_bgnd.isNull())
        return QPoint(0, 0);
    const auto axis = [](int v, int half, int travel, float units) {
        if (travel <= 0 || units <= 0)
            return 0;
        // Half the puck is taken off so that the puck's centre follows the cursor, and q stays
        // within the travel when the cursor leaves the pad.
        const int q = qBound(0, v - half, travel);
        const float f = float(q) - float(travel / 2);
        // The bound matters for an odd travel: with 51 pixels the middle is 25, so the far end
        // gives 26 * 2.49 = 64.7, cut to 64 and then held at 63.
        return qBound(-63, int(std::trunc(f * units)), 63);
    };
    return QPoint(axis(p.x(), m_halfPuck.x(), m_travel.x(), m_unitsX),
                  axis(p.y(), m_halfPuck.y(), m_travel.y(), m_unitsY));
}

// ---- writing and reporting

void CSurround_zel7a::getXYMemIndex(short& x, short& y) const {
    if (m_kind == FxSurr) {
        x = parameter;
        y = short(parameter + 1);
    } else {
        x = 6;
        y = 7;
    }
}

void CSurround_zel7a::emitValueChanged(bool addGhost) {
    const QPoint p = m_positions[0];
    if (m_silent == 0 && memAPIReady() && m_memAPI) {
        IMemAPI& api = *m_memAPI;
        short px = 0, py = 0;
        getXYMemIndex(px, py);
        // The pad point (10, -10) goes out as 73 and 53 to an effect, and as 10 and 10 to an input
        // channel, whose second value runs the other way. process undoes the same coding.
        const int vx = m_kind == FxSurr ? p.x() + 63 : p.x();
        const int vy = m_kind == FxSurr ? p.y() + 63 : -p.y();
        MemAPITask_zel7a* task = api.MAPI_task(nullptr);
        api.MAPI_lock(true);
        api.MAPI_suspendNotifications(true);
        const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
        api.MAPI_setValue(element, px, channel, vx, mask, 1);
        api.MAPI_setValue(element, py, channel, vy, mask, 1);
        api.MAPI_suspendNotifications(false);
        // The observers hear of both values once notifications run again.
        if (task && api.MAPI_blocked() == 0) {
            task->alertProxy(element, px, channel);
            task->alertProxy(element, py, channel);
            task->alert(false);
        }
        api.MAPI_lock(false);
    }
    // With signals blocked, an emit now would be lost, so the report is posted and made later from
    // the event loop, with the position of that moment.
    if (signalsBlocked())
        TMarshallEvent_zel7a::postTo(
            this, [](QObject* o) { static_cast<CSurround_zel7a*>(o)->emitSignals_bridge(); });
    else
        emitSignals_bridge();
    if (!isEnabled() || !addGhost)
        return;
    // Thins the trail: after a press the fourth move leaves a ghost, not each one. A timer tick
    // sets the count to 0, so the first move after it leaves a ghost at once.
    if (--m_ghostCountdown > 0) {
        update();
        return;
    }
    if (m_maxGhosts > 0) {
        // A full trail loses its oldest ghost, in slot 1, and the others move down; the newest is
        // in slot m_trailCount.
        if (m_trailCount == m_maxGhosts) {
            for (int i = 1; i < m_trailCount; ++i)
                m_positions[i] = m_positions[i + 1];
            --m_trailCount;
        }
        const bool wasEmpty = m_trailCount == 0;
        m_positions[m_trailCount + 1] = p;
        ++m_trailCount;
        // The test of m_timer prevents a second timer when setGhosts has emptied the trail while
        // the first still runs.
        if (wasEmpty && m_timer == 0)
            m_timer = startTimer(m_interval);
    }
    m_ghostCountdown = 4;
    update();
}

void CSurround_zel7a::emitSignals_bridge() {
    const QString text = isEnabled() ? positionText(m_positions[0]) : QString();
    if (isEnabled())
        emit positionChange(m_positions[0]);
    emit textualPositionChange(text);
}

// emitValueChanged writes only while m_silent is 0; holding it through the helper lets listeners
// hear the position without a write to the console.
void CSurround_zel7a::reportSilently() {
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    emitValueChanged(false);
}

void CSurround_zel7a::triggerEmitValueChanged() {
    emitValueChanged(true);
}

void CSurround_zel7a::setXY(int x, int y) {
    const QPoint p(x, y);
    if (p == m_positions[0])
        return;
    m_positions[0] = p;
    emitValueChanged(true);
}

// ---- events

bool CSurround_zel7a::event(QEvent* e) {
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Polish)
        polishGeometry();
    return result;
}

void CSurround_zel7a::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_timer)
        return QWidget::timerEvent(e);
    // A count above 0 means moves came since the last tick, so the trail is left alone for this
    // one. Once the puck rests, each tick drops the oldest ghost, and the timer ends with the
    // last.
    if (m_trailCount > 0 && m_ghostCountdown <= 0) {
        for (int i = 1; i < m_trailCount; ++i)
            m_positions[i] = m_positions[i + 1];
        --m_trailCount;
        update();
        if (m_trailCount == 0) {
            killTimer(m_timer);
            m_timer = 0;
        }
    }
    m_ghostCountdown = 0;
}

void CSurround_zel7a::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_dragging || m_main.isNull())
        return;
    // A drag starts only on the puck itself; a click elsewhere on the pad does not make it jump.
    const QRect puck(calcOrigin(0), NSControls::logicalSize(m_main));
    if (!puck.contains(e->position().toPoint()))
        return;
    m_dragging = true;
    m_ghostCountdown = 4;
}

void CSurround_zel7a::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging)
        return;
    const QPoint p = scrnPos2LogicalPos(e->position().toPoint());
    if (p != m_positions[0]) {
        m_positions[0] = p;
        emitValueChanged(true);
    }
}

void CSurround_zel7a::mouseReleaseEvent(QMouseEvent* e) {
    if (!m_dragging)
        return;
    // The last position is taken before m_dragging is cleared, since mouseMoveEvent ignores the
    // event afterwards.
    mouseMoveEvent(e);
    m_dragging = false;
}

void CSurround_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Cell 1 is the disabled look; with a single sub-image qMin falls back to cell 0.
    if (m_bgnd.isNull())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, isEnabled() ? 0 : qMin(1, m_subImages - 1)),
                                        m_bgnd, QSize(1, m_subImages));
    if (!isEnabled() || m_main.isNull())
        return;
    // The pixels are combined by a bitwise OR, so overlapping ghosts add to the background instead
    // of covering it.
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    // chosen: the trail is drawn with the ghost image when there is one; the puck on top.
    const QPixmap& trail = m_ghost.isNull() ? m_main : m_ghost;
    for (int i = m_trailCount; i >= 1; --i)
        painter.drawPixmap(calcOrigin(i), trail);
    painter.drawPixmap(calcOrigin(0), m_main);
}

void CSurround_zel7a::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    reportSilently();
}

void CSurround_zel7a::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Listeners get an empty text when the pad is disabled, and the position again when it is
    // enabled.
    if (e->type() == QEvent::EnabledChange)
        reportSilently();
}

// ---- binding

void CSurround_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    short px = 0, py = 0;
    getXYMemIndex(px, py);
    {
        TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
        m_memAPI->MAPI_registerObserver(this, observerKey(element, px, channel), nullptr);
        m_memAPI->MAPI_registerObserver(this, observerKey(element, py, channel), nullptr);
    }
    // Loads the console's present values, so the pad does not wait for the first change.
    process(nullptr, kProcessRefresh, 0);
}

void CSurround_zel7a::disconnectMemAPI() {
    if (m_bound && memAPIReady() && m_memAPI) {
        short px = 0, py = 0;
        getXYMemIndex(px, py);
        m_memAPI->MAPI_unregisterObserver(this, observerKey(element, px, channel));
        m_memAPI->MAPI_unregisterObserver(this, observerKey(element, py, channel));
    }
    m_bound = false;
}

void CSurround_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    // Off the GUI thread nothing is read or moved; an observer event is posted, and neither op nor
    // data goes with it.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI& api = *m_memAPI;
    short px = 0, py = 0;
    getXYMemIndex(px, py);
    switch (op) {
    case kProcessReset: {
        const unsigned mask = api.MAPI_dirtyMaskAll(nullptr);
        api.MAPI_setValue(element, px, channel, api.MAPI_defaultValue(element, px, channel, 0, nullptr), mask,
                          1);
        api.MAPI_setValue(element, py, channel, api.MAPI_defaultValue(element, py, channel, 0, nullptr), mask,
                          1);
        break;
    }
    case kProcessCopy:
        NSGraphs::copyRecords(api, NSGraphs::streamOf(data), channel, {{element, px}, {element, py}});
        break;
    case kProcessPaste:
        NSGraphs::pasteRecords(api, NSGraphs::streamOf(data), channel, {{element, px}, {element, py}});
        break;
    default: {
        const int a = api.MAPI_getValue(element, px, channel, false, nullptr);
        const int b = api.MAPI_getValue(element, py, channel, false, nullptr);
        const QPoint p = m_kind == FxSurr ? QPoint(a - 63, b - 63) : QPoint(a, -b);
        // A drag has already stored its point before writing, so the echo of that write compares
        // equal and ends here.
        if (p != m_positions[0]) {
            m_positions[0] = p;
            reportSilently();
            update();
        }
        break;
    }
    }
}
