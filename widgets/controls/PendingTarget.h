// What the user began on one target lands there or nowhere. A question (a
// patch change to confirm, an EQ reset) or a choice window (a pop-up's grid
// of choices) keeps the target it began on: the control's bound address, or
// the number an addressless control stands for (the source of a searchable
// pop-up). Windows that re-target themselves change their controls'
// bindings while such a thing is pending; nothing of it may then reach the
// window's new channel or rack. (A drag held on a control keeps its address
// in the binding itself, for every bound control: memapi/HeldGesture.h.)
//
// Two rules, one for each way a target can move under the user:
//   - A window's re-target (another channel, rack or effect type) cancels
//     everything pending inside it first (cancelWithin): an open question
//     is closed as No and an answer that comes anyway is dropped; an open
//     choice window closes; a held drag ends without writing; an open number
//     editor closes and its text is dropped.
//   - A control rebound on its own (a pairing re-addresses a send dial)
//     ends its drag at once and drops a choice its choice window offered for
//     the old address (holds() fails); a question answered after its control
//     was rebound that way still lands on the address it named.
//
// GUI thread only: the pending targets of all windows share one list.
#pragma once

#include "memapi/TMemProxy_zel7a.h"
#include "widgets/widgets_export.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class IMemAPI;

namespace NSControls {

// What a question or a gesture is about.
struct ZEL7A_WIDGETS_EXPORT PendingAddress {
    IMemAPI* api = nullptr;
    short element = -1;
    short parameter = -1;
    short channel = -1;
    // The number an addressless control stands for; -1 for none.
    int value = -1;

    // The memory API and the address proxy is bound to now (no address while
    // it is not bound), with value.
    static PendingAddress boundTo(const TMemProxy_zel7a& proxy, int value = -1);
    bool hasAddress() const { return api && element >= 0 && parameter >= 0 && channel >= 0; }
    bool operator==(const PendingAddress& other) const = default;
};

class ZEL7A_WIDGETS_EXPORT PendingTarget {
public:
    enum class Kind { Question, Gesture };

    // owner: the control (or the window) the user acts on; the window it
    // lies in cancels it. Registered until destroyed.
    PendingTarget(QWidget* owner, const PendingAddress& address, Kind kind);
    ~PendingTarget();
    PendingTarget(const PendingTarget&) = delete;
    PendingTarget& operator=(const PendingTarget&) = delete;

    const PendingAddress& address() const { return m_address; }
    Kind kind() const { return m_kind; }
    // Cancelled by a re-target of its window, or its owner is gone.
    bool cancelled() const { return m_cancelled || !m_owner; }
    // Not cancelled, and proxy still bound where the gesture began.
    bool holds(const TMemProxy_zel7a& proxy) const;
    // Run once when a re-target cancels it (a drag ends there). It may
    // destroy this object.
    void onCancel(std::function<void()> ended) { m_ended = std::move(ended); }

    // Writes value at the address, all dirty sets, sent to the console;
    // false (nothing written) when cancelled, without an address or once
    // the memory API it began on is no longer the one of current.
    bool write(int value, IMemAPI* current) const;

    // The re-target of window: cancels everything pending on window or on
    // a widget inside it, closing the message boxes open over window when a
    // question was among them, cuts the drag held inside it and closes the
    // number editors open inside it. Never waits and never writes.
    static void cancelWithin(const QWidget* window);
    // The pending target begun last on owner, null for none.
    static const PendingTarget* of(const QWidget* owner);

private:
    quint64 m_id;
    QPointer<QWidget> m_owner;
    PendingAddress m_address;
    Kind m_kind;
    bool m_cancelled = false;
    std::function<void()> m_ended;
};

} // namespace NSControls
