/*
 * Passes MIDI bytes between a transport and the memory API in both directions; each call loads its
 * atomic pointer once, so the null test and the use see the same value.
 */
#include "host/MidiProxy.h"

#include "memapi/IMemAPI.h"
#include "transport/TMIDITransport_zel7a.h"

namespace {

constexpr quint8 kSysexStart = 0xF0;

} // namespace

CMIDIProxy::CMIDIProxy() = default;

CMIDIProxy::~CMIDIProxy() = default;

bool CMIDIProxy::send(int length, const void* data) {
    TMIDITransport_zel7a* transport = m_transport.load();
    if (!transport || !data || length <= 0)
        return false;
    return transport->outputData(length, data) == 1;
}

int CMIDIProxy::read(int length, const void* data, bool, bool) {
    IMemAPI* api = m_memAPI.load();
    const auto* bytes = static_cast<const quint8*>(data);
    // Only the first byte is looked at, so a SysEx continuation without it counts as passed over.
    if (!api || !bytes || length <= 0 || bytes[0] != kSysexStart) {
        ++m_passedOver;
        return length;
    }
    ++m_delivered;
    api->MAPI_readMIDIFromPort(0, data, length, false, false);
    return length;
}
