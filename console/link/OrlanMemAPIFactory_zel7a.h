// The console library's entry: MemAPI_Factory gives the one factory of the
// process, whose QueryInterface with the memory API's identifier makes a new
// memory API each time.
#pragma once

#include "console/console_export.h"
#include "memapi/host/IUnknown.h"

class OrlanMemAPIFactory_zel7a;

// The first call makes the factory (count 1); every later call adds a
// reference to the same one.
extern "C" ZEL7A_CONSOLE_EXPORT OrlanMemAPIFactory_zel7a* MemAPI_Factory();

class OrlanMemAPIFactory_zel7a : public IUnknown {
public:
    // 0 and a new memory API (one reference) for kIMemAPIInterfaceID; any
    // other identifier, or a null out, gives 0x80000004 and *out null.
    long QueryInterface(CFUUIDBytes interfaceID, void** out) override;
    long AddRef() override;
    long Release() override;

    // The process's factory, for inspection; null when none exists.
    static OrlanMemAPIFactory_zel7a* current();
    long referenceCount() const;

    OrlanMemAPIFactory_zel7a(const OrlanMemAPIFactory_zel7a&) = delete;
    OrlanMemAPIFactory_zel7a& operator=(const OrlanMemAPIFactory_zel7a&) = delete;

private:
    friend OrlanMemAPIFactory_zel7a* MemAPI_Factory();
    OrlanMemAPIFactory_zel7a() = default;
    virtual ~OrlanMemAPIFactory_zel7a();

    long m_refCount = 1;
};
