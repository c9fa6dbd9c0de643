// The host's part between the MIDI transport and the memory API, for tests
// that run the console link without the host: it opens the transport on two
// ports, hands every message the transport delivers to the memory API
// (IMemAPI::MAPI_readMIDIFromPort) and sends what the memory API sends.
//
// Make it before the memory API and detach it before the memory API goes:
// the transport's delivery thread may be handing a message over meanwhile,
// and detach waits for that.
#pragma once

#include "memapi/host/TMIDIProxyInOut_zel7a.h"
#include "transport/TMIDIReaderRefConInterface.h"

#include <QString>
#include <atomic>
#include <mutex>

class IClientServices;
class IMemAPI;
class IMIDIPortAccessor_zel7a;
class TMIDITransport_zel7a;

namespace link_host {

class TestMIDIProxy : public TMIDIProxyInOut_zel7a, public TMIDIReaderRefConInterface {
public:
    // Opens the transport's input and output on the ports listed under
    // these names (as TMIDITransport_zel7a lists them). Throws
    // std::runtime_error when either does not open.
    TestMIDIProxy(const QString& inputName, const QString& outputName);
    ~TestMIDIProxy() override;
    TestMIDIProxy(const TestMIDIProxy&) = delete;
    TestMIDIProxy& operator=(const TestMIDIProxy&) = delete;

    // Gives the memory API this proxy (IMemAPI::MAPI_associate), with the
    // host's services when given, and starts handing it what arrives.
    void attach(IMemAPI& api, IClientServices* services = nullptr);
    // Stops handing messages over; returns once none is being handed over.
    void detach();

    bool send(int length, const void* data) override;
    int read(int length, const void* data, bool startFlag, bool spareFlag) override;

    // Messages handed to the memory API so far.
    int delivered() const { return m_delivered.load(); }

private:
    IMIDIPortAccessor_zel7a* m_ports = nullptr;
    TMIDITransport_zel7a* m_transport = nullptr;
    std::mutex m_mutex;
    IMemAPI* m_api = nullptr;
    std::atomic<int> m_delivered{0};
};

} // namespace link_host
