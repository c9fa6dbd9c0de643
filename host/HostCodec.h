// The host's counted objects for the console library: the block codec
// (IClientServices slot 17: zlib streams, written and read within the
// caller's buffers) and the progress context (slot 16).
#pragma once

#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"

// A reference-counted object of the host that answers IUnknown only.
template <class Interface> class TCountedObject : public Interface {
public:
    long QueryInterface(CFUUIDBytes interfaceID, void** out) override {
        if (!out)
            return 0x80000004L;
        if (interfaceID != kIUnknownInterfaceID) {
            *out = nullptr;
            return 0x80000004L;
        }
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return 0;
    }
    long AddRef() override { return InterlockedExchangeAdd(&m_refs, 1) + 1; }
    long Release() override {
        const long now = InterlockedExchangeAdd(&m_refs, -1) - 1;
        if (now == 0)
            delete this;
        return now;
    }
    long references() const { return m_refs; }

protected:
    virtual ~TCountedObject() = default;

private:
    long m_refs = 1;
};

class CHostCodec : public TCountedObject<IHostCodec> {
public:
    // "ZLIB"; the console compares it with its own codec type.
    static constexpr quint32 kIdentifier = 0x5A4C4942;

    long MaxOutputSize(long inputLength) override;
    long Identifier(quint32* out) override;
    long Compress(const quint8* source, long length, quint8* dst, long* inOutLength) override;
    long Decompress(const quint8* source, long length, quint8* dst, long* inOutLength) override;
};

// The context of one synchronisation's progress (IClientServices slot 16):
// a counted object the console library holds while a synchronisation runs.
class CProgressContext : public TCountedObject<IUnknown> {};
