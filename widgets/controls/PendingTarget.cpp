/*
 * Keeps a process-wide list of the targets the user has begun to act on, each with the address it
 * started from, so that a late answer is written there or dropped. The constructor enters an
 * object in the list and the destructor takes it out. cancelWithin goes over the list for one
 * window in passes: it marks the targets, rejects open message boxes if a question was hit, then
 * runs the callbacks.
 */
#include "widgets/controls/PendingTarget.h"

#include "memapi/HeldGesture.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>
#include <vector>

namespace NSControls {

namespace {

// Every pending target of the process, oldest first.
std::vector<PendingTarget*>& registry() {
    static std::vector<PendingTarget*> pending;
    return pending;
}

quint64 s_nextId = 1;

} // namespace

PendingAddress PendingAddress::boundTo(const TMemProxy_zel7a& proxy, int value) {
    const TMemProxy_zel7a::TBoundTo at = proxy.boundTo();
    return PendingAddress{at.api, at.element, at.parameter, at.channel, value};
}

PendingTarget::PendingTarget(QWidget* owner, const PendingAddress& address, Kind kind)
    : m_id(s_nextId++), m_owner(owner), m_address(address), m_kind(kind) {
    Q_ASSERT_X(NS_Utilities::mainThreadRunning(), "PendingTarget", "GUI thread only");
    registry().push_back(this);
}

PendingTarget::~PendingTarget() {
    std::vector<PendingTarget*>& pending = registry();
    std::erase(pending, this);
}

bool PendingTarget::holds(const TMemProxy_zel7a& proxy) const {
    // The stored value is passed in so that it compares equal to itself: only the memory API,
    // element, parameter and channel decide.
    return !cancelled() && PendingAddress::boundTo(proxy, m_address.value) == m_address;
}

bool PendingTarget::write(int value, IMemAPI* current) const {
    // The stored API pointer is compared before it is used, so one that is no longer current is
    // never dereferenced.
    if (cancelled() || !m_address.hasAddress() || m_address.api != current)
        return false;
    IMemAPI& api = *m_address.api;
    api.MAPI_setValue(m_address.element, m_address.parameter, m_address.channel, value,
                      api.MAPI_dirtyMaskAll(nullptr), 1);
    return true;
}

void PendingTarget::cancelWithin(const QWidget* window) {
    if (!window)
        return;
    NSHeldGesture::cutWithin(window);
    NS_Utilities::CNumEdit_zel7a::abortWithin(window);
    std::vector<quint64> hit;
    bool question = false;
    for (PendingTarget* p : registry()) {
        if (p->cancelled() || !NS_Utilities::liesWithin(p->m_owner, window))
            continue;
        // All targets are marked before any callback runs, so a callback already finds the others
        // cancelled. Ids are kept instead of pointers because a callback may destroy targets.
        p->m_cancelled = true;
        hit.push_back(p->m_id);
        question = question || p->m_kind == Kind::Question;
    }
    // An open question ends as No; its asker finds it cancelled and drops
    // whatever answer its box gives.
    if (question)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top);
                box && box->isVisible() && NS_Utilities::liesWithin(box, window))
                box->reject();
    // A callback may end other pending targets: each is looked up again.
    for (quint64 id : hit) {
        for (PendingTarget* p : registry()) {
            if (p->m_id != id)
                continue;
            // Moved into a local first: the callback runs at most once and stays alive even if it
            // destroys p.
            std::function<void()> ended = std::exchange(p->m_ended, {});
            if (ended)
                ended();
            // The callback may have changed the list, which makes the loop's iterator unusable.
            break;
        }
    }
}

const PendingTarget* PendingTarget::of(const QWidget* owner) {
    const std::vector<PendingTarget*>& pending = registry();
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        if ((*it)->m_owner == owner)
            return *it;
    return nullptr;
}

} // namespace NSControls
