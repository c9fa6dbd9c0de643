// The host's MIDI proxy between the transport and the memory API. It is the
// transport's observer: every message the transport delivers that begins
// with 0xF0 goes to IMemAPI::MAPI_readMIDIFromPort (flags false, false);
// channel messages are not the console link's and are passed over. The
// memory API sends through it (slot 3) to the transport's outputData.
//
// Lifetimes: the host sets the memory API before it opens the input and
// clears it after closing the input (no delivery runs then); it keeps the
// transport until the memory API's last Release, so that a send of the
// memory API's worker always finds it.
#pragma once

#include "memapi/host/TMIDIProxyInOut_zel7a.h"
#include "transport/TMIDIReaderRefConInterface.h"

#include <atomic>

class IMemAPI;
class TMIDITransport_zel7a;

class CMIDIProxy : public TMIDIProxyInOut_zel7a, public TMIDIReaderRefConInterface {
public:
    CMIDIProxy();
    ~CMIDIProxy() override;

    void setMemAPI(IMemAPI* memAPI) { m_memAPI.store(memAPI); }
    void setTransport(TMIDITransport_zel7a* transport) { m_transport.store(transport); }

    // True when the transport took all length bytes.
    bool send(int length, const void* data) override;
    // Answers length: the bytes were looked at, whatever became of them.
    int read(int length, const void* data, bool startFlag, bool spareFlag) override;

    // Messages handed to the memory API, and those passed over.
    quint64 delivered() const { return m_delivered.load(); }
    quint64 passedOver() const { return m_passedOver.load(); }

private:
    std::atomic<IMemAPI*> m_memAPI{nullptr};
    std::atomic<TMIDITransport_zel7a*> m_transport{nullptr};
    std::atomic<quint64> m_delivered{0};
    std::atomic<quint64> m_passedOver{0};
};
