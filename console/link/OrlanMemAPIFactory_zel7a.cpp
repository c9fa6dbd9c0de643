/*
 * Hands out one reference-counted factory for the whole process and makes a new memory API on each
 * matching query. The first acquisition, later ones and the last release pass through one mutex,
 * so under it the shared pointer is null or names a factory with a count above zero. Each
 * MemAPI_Factory call needs its own Release.
 */
#include "console/link/OrlanMemAPIFactory_zel7a.h"

#include "console/link/OrlanIMemAPI.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards the process-wide pointer against two first calls at once.
QMutex s_factoryMutex;
OrlanMemAPIFactory_zel7a* s_factory = nullptr;

} // namespace

OrlanMemAPIFactory_zel7a* MemAPI_Factory() {
    QMutexLocker lock(&s_factoryMutex);
    if (s_factory)
        s_factory->AddRef();
    else
        s_factory = new OrlanMemAPIFactory_zel7a;
    return s_factory;
}

// Adds no reference, so the pointer holds only while another owner keeps the factory.
OrlanMemAPIFactory_zel7a* OrlanMemAPIFactory_zel7a::current() {
    QMutexLocker lock(&s_factoryMutex);
    return s_factory;
}

OrlanMemAPIFactory_zel7a::~OrlanMemAPIFactory_zel7a() = default;

long OrlanMemAPIFactory_zel7a::QueryInterface(CFUUIDBytes interfaceID, void** out) {
    if (!out)
        return kMAPI_NoInterface;
    *out = nullptr;
    if (interfaceID == kIMemAPIInterfaceID)
        *out = static_cast<IMemAPI*>(new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false));
    return *out ? kMAPI_OK : kMAPI_NoInterface;
}

long OrlanMemAPIFactory_zel7a::AddRef() {
    return InterlockedExchangeAdd(&m_refCount, 1) + 1;
}

long OrlanMemAPIFactory_zel7a::Release() {
    long count = 0;
    {
        // Under the lock, so that MemAPI_Factory never hands out a factory
        // that is on its way out.
        QMutexLocker lock(&s_factoryMutex);
        count = InterlockedExchangeAdd(&m_refCount, -1) - 1;
        if (count == 0 && s_factory == this)
            s_factory = nullptr;
    }
    // Deletes outside the lock; the local count keeps the return off the freed object.
    if (count == 0)
        delete this;
    return count;
}

long OrlanMemAPIFactory_zel7a::referenceCount() const {
    return InterlockedExchangeAdd(const_cast<long*>(&m_refCount), 0);
}
