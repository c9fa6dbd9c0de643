// Holds the memory API's recursive lock for a scope (nothing without one).
#pragma once

#include "memapi/IMemAPI.h"

namespace NSSelectedChannel {

class MemAPILock {
public:
    explicit MemAPILock(IMemAPI* api) : m_api(api) {
        if (m_api)
            m_api->MAPI_lock(true);
    }
    ~MemAPILock() {
        if (m_api)
            m_api->MAPI_lock(false);
    }
    MemAPILock(const MemAPILock&) = delete;
    MemAPILock& operator=(const MemAPILock&) = delete;

private:
    IMemAPI* m_api;
};

} // namespace NSSelectedChannel
