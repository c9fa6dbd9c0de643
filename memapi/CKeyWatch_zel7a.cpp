/*
 * Watches a set of parameter keys and tells one callback when their values change. watch registers
 * this object on the observer of each key and takes a first reading; from then on process receives
 * the changes, moves them to the GUI thread and compares with the values last read. The
 * constructor used decides the path: with m_changedAt set, tellChanged reports value by value,
 * otherwise readAgain refreshes them all and m_changed runs once. m_watched stays sorted by key
 * and m_byObserver indexes it by observer, so both lookups are binary searches.
 */
#include "memapi/CKeyWatch_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <algorithm>

CKeyWatch_zel7a::CKeyWatch_zel7a(QObject* parent, std::function<void()> changed)
    : QObject(parent), m_changed(std::move(changed)) {}

CKeyWatch_zel7a::CKeyWatch_zel7a(QObject* parent, ChangedAt changedAt)
    : QObject(parent), m_changedAt(std::move(changedAt)) {}

CKeyWatch_zel7a::~CKeyWatch_zel7a() {
    release();
}

void CKeyWatch_zel7a::watch(IMemAPI& api, const std::vector<Address>& addresses) {
    release();
    std::vector<Watched> watched;
    watched.reserve(addresses.size());
    for (const Address& at : addresses)
        watched.push_back({observerKey(at.element, at.parameter, at.channel), at, 0, nullptr});
    std::sort(watched.begin(), watched.end(),
              [](const Watched& a, const Watched& b) { return a.key < b.key; });
    // unique drops only neighbours, so it relies on the sort by key just done; value relies on the
    // same order for its search.
    watched.erase(std::unique(watched.begin(), watched.end(),
                              [](const Watched& a, const Watched& b) { return a.key == b.key; }),
                  watched.end());
    // Registered and read as one step: the worker tells none of them before
    // all are in, and nothing changes between a key's registration and its read.
    const bool locked = api.MAPI_lock(true) == kMAPI_OK;
    // m_watchedIn is the plain pointer process may use on other threads, while m_api is asked on
    // the GUI thread whether the API still exists.
    m_memAPI = &api;
    m_watchedIn = &api;
    m_api = MemAPIRef(&api);
    m_watched = std::move(watched);
    m_byObserver.clear();
    m_byObserver.reserve(m_watched.size());
    for (Watched& w : m_watched) {
        api.MAPI_registerObserver(this, w.key, nullptr);
        w.observer = api.MAPI_findObserver(w.key, nullptr);
        m_byObserver.push_back(m_byObserver.size());
    }
    // Sorts indexes, not the records, which must keep their key order. Observers at 0x30, 0x10 and
    // 0x20 give the indexes 1, 2, 0. std::less gives unrelated pointers a total order, which a
    // plain < does not promise.
    std::sort(m_byObserver.begin(), m_byObserver.end(), [this](std::size_t a, std::size_t b) {
        return std::less<const QObject*>()(m_watched[a].observer, m_watched[b].observer);
    });
    // Replaces the initial zeros, so that the first refresh compares with real values; the answer
    // is not needed here.
    readAgain(api);
    if (locked)
        api.MAPI_lock(false);
}

// m_watchedIn stays set; a refresh still queued then ends in process at the empty m_watched.
void CKeyWatch_zel7a::release() {
    IMemAPI* api = m_api.get();
    if (api && !m_watched.empty() && api->MAPI_lock(true) == kMAPI_OK) {
        for (const Watched& w : m_watched)
            api->MAPI_unregisterObserver(this, w.key);
        api->MAPI_lock(false);
    }
    m_watched.clear();
    m_byObserver.clear();
}

std::vector<quint32> CKeyWatch_zel7a::keys() const {
    std::vector<quint32> out;
    out.reserve(m_watched.size());
    for (const Watched& w : m_watched)
        out.push_back(w.key);
    return out;
}

int CKeyWatch_zel7a::value(const Address& at) const {
    const quint32 key = observerKey(at.element, at.parameter, at.channel);
    // lower_bound gives the first key not below the one sought, so the key itself must still be
    // compared.
    const auto found = std::lower_bound(m_watched.begin(), m_watched.end(), key,
                                        [](const Watched& w, quint32 k) { return w.key < k; });
    return found != m_watched.end() && found->key == key ? found->value : 0;
}

void CKeyWatch_zel7a::connectMemAPI() {}

void CKeyWatch_zel7a::leaveMemAPI() {
    TMemProxy_zel7a::leaveMemAPI();
    release();
    // From here process returns at its first test, until watch names an API again.
    m_watchedIn = nullptr;
}

bool CKeyWatch_zel7a::readAgain(IMemAPI& api) {
    bool differed = false;
    for (Watched& w : m_watched) {
        const int value = api.MAPI_getValue(w.at.element, w.at.parameter, w.at.channel, false, nullptr);
        // The value is read before this test and stored after it, so one difference does not stop
        // the remaining values from being brought up to date.
        differed = differed || value != w.value;
        w.value = value;
    }
    return differed;
}

void CKeyWatch_zel7a::process(const quint8*, int op, quint32 key) {
    if (op != kProcessRefresh || !m_watchedIn)
        return;
    // Another thread only queues an event and touches neither the values nor the callbacks.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_watchedIn, this);
        return;
    }
    IMemAPI* api = m_api.get();
    if (!api || m_watched.empty())
        return;
    if (m_changedAt) {
        // Only an observer's own call names the observer: a queued refresh
        // stands for any number of changes.
        tellChanged(*api, key == kProcessKeyObserver ? TObserverProxy_zel7a::triggering() : nullptr);
        return;
    }
    // An observer tells of a change; a refresh of the tree tells nothing, so
    // only a value that differs counts then.
    const bool differed = readAgain(*api);
    // With no value changed, a refresh under kProcessKeyBind stays quiet, while one under another
    // key still runs the callback.
    if ((key != kProcessKeyBind || differed) && m_changed)
        m_changed();
}

void CKeyWatch_zel7a::tellChanged(IMemAPI& api, const QObject* observer) {
    const auto tell = [&](Watched& w) {
        const int value = api.MAPI_getValue(w.at.element, w.at.parameter, w.at.channel, false, nullptr);
        if (value == w.value)
            return;
        // Stored before the callback runs, so that value already answers with the new number
        // inside it.
        w.value = value;
        m_changedAt(w.at, value);
    };
    if (observer) {
        const auto found = std::lower_bound(m_byObserver.begin(), m_byObserver.end(), observer,
                                            [this](std::size_t i, const QObject* o) {
                                                return std::less<const QObject*>()(m_watched[i].observer, o);
                                            });
        // An observer not found among the watched ones falls through to the full pass below, as a
        // null one does.
        if (found != m_byObserver.end() && m_watched[*found].observer == observer) {
            tell(m_watched[*found]);
            return;
        }
    }
    for (Watched& w : m_watched)
        tell(w);
}
