/*
 * Slides a menu picture with a timer and two shared values, m_state and m_reveal. startAnimation
 * picks the direction from the resting state, and each timeout runs animProc, which moves m_reveal
 * and settles the state at the end. paintEvent composes the picture from m_reveal while the timer
 * runs and from m_state alone once it has stopped. setOpen jumps straight to either end.
 */
#include "widgets/controls/CAnimMenu_zel7a.h"

#include "widgets/controls/ControlsCommon.h"

#include <QPainter>
#include <QTimer>

CAnimMenu_zel7a::CAnimMenu_zel7a(QWidget* parent, const char* name) : QFrame(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CAnimMenu_zel7a::~CAnimMenu_zel7a() = default;

bool CAnimMenu_zel7a::animating() const {
    return m_timer && m_timer->isActive();
}

void CAnimMenu_zel7a::setAnimStatus(AnimWindowStatus state) {
    m_state = state;
    emit stateChanged(state);
}

void CAnimMenu_zel7a::takeSize(const QPixmap& picture) {
    // A null picture has width 0 and leaves the size alone. Otherwise the picture set last decides
    // the frame's height, which is also where animProc ends an opening slide.
    if (picture.width() != 0)
        setFixedSize(NSControls::logicalSize(picture));
}

void CAnimMenu_zel7a::setCloseImage(const QPixmap& picture) {
    m_closeImage = picture;
    takeSize(picture);
    update();
}
void CAnimMenu_zel7a::setMoveImage(const QPixmap& picture) {
    m_moveImage = picture;
    takeSize(picture);
    update();
}
void CAnimMenu_zel7a::setOpenImage(const QPixmap& picture) {
    m_openImage = picture;
    takeSize(picture);
    update();
}

void CAnimMenu_zel7a::setOpen(bool isOpen) {
    // Without animation: one that is running ends here, so that it cannot
    // slide the menu on under the state just set.
    if (m_timer)
        m_timer->stop();
    if (isOpen) {
        setAnimStatus(open);
        // A later closing slide counts down from here.
        m_reveal = NSControls::logicalSize(m_closeImage).height();
    } else {
        setAnimStatus(closed);
        m_reveal = 0;
    }
    update();
    emit showMenu(isOpen);
}

void CAnimMenu_zel7a::startAnimation() {
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &CAnimMenu_zel7a::animProc);
    }
    // Called in mid-slide, this only restarts the interval: the state matches neither branch
    // below, so the slide keeps its direction.
    m_timer->start(NSControls::timing().animMenuStepMs);
    if (m_state == open) {
        emit showMenu(false);
        setAnimStatus(closing);
    } else if (m_state == closed) {
        setAnimStatus(opening);
    }
}

void CAnimMenu_zel7a::animProc() {
    if (!animating())
        return;
    m_reveal += m_state == opening ? kStep : -kStep;
    // With a height of 5, opening goes 2, 4, 6 and ends at 6; closing then goes 4, 2, 0 and ends
    // at 0.
    if (m_reveal > 0 && m_reveal <= height()) {
        update();
        return;
    }
    // Stopped before the state settles, so that animating() is already false for whoever hears
    // stateChanged.
    m_timer->stop();
    if (m_state == opening)
        setAnimStatus(open);
    else if (m_state == closing)
        setAnimStatus(closed);
    update();
    if (m_state == open)
        emit showMenu(true);
}

void CAnimMenu_zel7a::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (animating()) {
        const qreal moveRatio = m_moveImage.devicePixelRatio();
        const qreal closeRatio = m_closeImage.devicePixelRatio();
        const QSize move = NSControls::logicalSize(m_moveImage);
        const QSize close = NSControls::logicalSize(m_closeImage);
        if (!m_moveImage.isNull()) {
            // The lowest rows come first, so the picture seems to slide down from the top edge.
            // Source rectangles count device pixels: at height 100, reveal 30 and ratio 2, the
            // source starts at 140 and takes 60 rows.
            const int rows = qMin(m_reveal, move.height());
            painter.drawPixmap(
                QRectF(0, 0, move.width(), rows), m_moveImage,
                QRectF(0, (move.height() - rows) * moveRatio, move.width() * moveRatio, rows * moveRatio));
        }
        if (!m_closeImage.isNull() && m_reveal < close.height()) {
            const int rows = close.height() - m_reveal;
            painter.drawPixmap(
                QRectF(0, m_reveal, close.width(), rows), m_closeImage,
                QRectF(0, m_reveal * closeRatio, close.width() * closeRatio, rows * closeRatio));
        }
        return;
    }
    const QPixmap& whole = m_state == open ? m_openImage : m_closeImage;
    if (!whole.isNull())
        painter.drawPixmap(0, 0, whole);
}
