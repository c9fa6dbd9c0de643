// A momentary key: its press starts something (a rack plays its freeze) and
// its release stops it. Every start is followed by exactly one stop, however
// the press ends:
//   - the key is let go, or the pointer is dragged off it (the key's own
//     released signal);
//   - the press was cut by a re-target of its window: the key ends it with no
//     click and no released signal (memapi/HeldGesture.h), but its button's
//     release still reaches it;
//   - the key is hidden under the pointer (its window closes, the group it
//     sits in goes away): no release may ever come;
//   - a dialog comes up over the key's window: the release goes to the
//     dialog or nowhere;
//   - the key is pressed again after a release that never came;
//   - the watcher is deleted while the press is held.
// A window connects its start and stop to started and stopped instead of the
// key's pressed and released. The stop acts on what the start acted on: the
// window keeps the target of the press, since the stop may come after the
// window moved on to another target.
//
// GUI thread only.
#pragma once

#include "widgets/widgets_export.h"

#include <QObject>

class QAbstractButton;
class QEvent;

namespace NSControls {

class ZEL7A_WIDGETS_EXPORT MomentaryKey : public QObject {
    Q_OBJECT
public:
    // Watches key; a child of it.
    explicit MomentaryKey(QAbstractButton* key);
    // A press still held stops here. A window that takes the stop deletes
    // its watchers while it is whole, before its children go.
    ~MomentaryKey() override;

    bool held() const { return m_held; }

signals:
    void started();
    void stopped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void stop();

    bool m_held = false;
    // The release handed to the key from here, let through when it comes round.
    const QEvent* m_delivering = nullptr;
};

} // namespace NSControls
