#include "memapi/CKeyWatch_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <algorithm>

CKeyWatch_zel7a::CKeyWatch_zel7a(std::function<void()> changed) : m_changed(std::move(changed)) {}

CKeyWatch_zel7a::~CKeyWatch_zel7a() {
    release();
}

void CKeyWatch_zel7a::watch(IMemAPI& api, std::vector<quint32> keys) {
    release();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Registered as one step: the worker tells none of them before all are in.
    const bool locked = api.MAPI_lock(true) == kMAPI_OK;
    m_memAPI = &api;
    m_api = MemAPIRef(&api);
    for (quint32 key : keys)
        api.MAPI_registerObserver(this, key, nullptr);
    if (locked)
        api.MAPI_lock(false);
    m_keys = std::move(keys);
}

void CKeyWatch_zel7a::release() {
    IMemAPI* api = m_api.get();
    if (api && !m_keys.empty() && api->MAPI_lock(true) == kMAPI_OK) {
        for (quint32 key : m_keys)
            api->MAPI_unregisterObserver(this, key);
        api->MAPI_lock(false);
    }
    m_keys.clear();
}

void CKeyWatch_zel7a::process(const quint8*, int op, quint32) {
    if (op != kProcessRefresh || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (m_changed)
        m_changed();
}
