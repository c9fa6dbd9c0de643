#include "widgets/controls/MomentaryKey.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <utility>

namespace NSControls {

MomentaryKey::MomentaryKey(QAbstractButton* key) : QObject(key) {
    connect(key, &QAbstractButton::pressed, this, &MomentaryKey::start);
    connect(key, &QAbstractButton::released, this, &MomentaryKey::stop);
    key->installEventFilter(this);
}

MomentaryKey::~MomentaryKey() {
    stop();
}

void MomentaryKey::start() {
    // Pressed while still held: the release of the press before never came.
    stop();
    m_held = true;
    emit started();
}

void MomentaryKey::stop() {
    if (std::exchange(m_held, false))
        emit stopped();
}

bool MomentaryKey::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        // A key answers the left button only.
        if (!m_held || event == m_delivering || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // The key takes its release first, so that a release it counts stops
        // the press where it always did (after the key's toggle); a release
        // it does not count (the press was cut, the pointer left the key
        // unseen) stops it here.
        const QEvent* outer = std::exchange(m_delivering, event);
        QCoreApplication::sendEvent(watched, event);
        m_delivering = outer;
        stop();
        // Taken here: the parents saw it through the delivery above if the
        // key left it to them.
        event->accept();
        return true;
    }
    case QEvent::Hide:
    // A dialog over the key's window takes the release: the press ends as
    // the dialog comes up.
    case QEvent::WindowBlocked:
        stop();
        return false;
    default:
        return false;
    }
}

} // namespace NSControls
