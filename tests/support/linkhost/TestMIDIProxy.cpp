/*
 * Joins a MIDI transport to a memory API: incoming messages pass through read() to the attached
 * API, and outgoing ones through send() to the transport. The mutex guards the API pointer and is
 * held during each handover.
 */
#include "tests/support/linkhost/TestMIDIProxy.h"

#include "memapi/IMemAPI.h"
#include "transport/MIDITransportFactory.h"
#include "transport/TMIDITransport_zel7a.h"

#include <stdexcept>

namespace link_host {

TestMIDIProxy::TestMIDIProxy(const QString& inputName, const QString& outputName) {
    m_ports = MIDIPortAccessor(QStringLiteral("zel7a-tests"), QStringLiteral("linkhost"));
    m_transport = MIDITransportInstance(m_ports);
    // Messages may arrive from here on; until attach() sets the API, read() drops them.
    m_transport->registerMIDIobserver(this);
    const bool opened =
        m_transport->openInput(m_transport->getInpDescriptorPort(m_ports->portIdentity(inputName, false))) !=
            0 &&
        m_transport->openOutput(m_transport->getOutDescriptorPort(m_ports->portIdentity(outputName, true))) !=
            0;
    // The destructor does not run when a constructor throws, so both references are released here.
    if (!opened) {
        m_transport->Release();
        m_ports->Release();
        throw std::runtime_error("the transport did not open the console's ports");
    }
}

TestMIDIProxy::~TestMIDIProxy() {
    detach();
    m_transport->closeInput();
    m_transport->closeOutput();
    m_transport->Release();
    m_ports->Release();
}

// The lock ends before MAPI_associate, so read() is not blocked during that call.
void TestMIDIProxy::attach(IMemAPI& api, IClientServices* services) {
    {
        std::lock_guard lock(m_mutex);
        m_api = &api;
    }
    api.MAPI_associate(this, nullptr, 0, services);
}

void TestMIDIProxy::detach() {
    std::lock_guard lock(m_mutex);
    m_api = nullptr;
}

bool TestMIDIProxy::send(int length, const void* data) {
    return m_transport->outputData(length, data) != 0;
}

// Reports the full length even when nothing is attached. The count rises after the API call
// returns, so a counted message has been handed over completely.
int TestMIDIProxy::read(int length, const void* data, bool, bool) {
    std::lock_guard lock(m_mutex);
    if (m_api) {
        m_api->MAPI_readMIDIFromPort(0, data, length, false, false);
        ++m_delivered;
    }
    return length;
}

} // namespace link_host
