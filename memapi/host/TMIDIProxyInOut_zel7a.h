// The host's MIDI proxy between the transport and the memory API. The host
// makes it, opens the console's ports, registers it as the transport's
// observer (it hands every received message to
// IMemAPI::MAPI_readMIDIFromPort) and gives it to the memory API with
// IMemAPI::MAPI_associate. The memory API sends through it.
//
// Operations keep their table positions: callers reach them by slot.
#pragma once

class TMIDIProxyInOut_zel7a {
public:
    // Slots 0 to 2 belong to the host's side of the proxy.
    virtual long reserved0() { return 0x80000001L; }
    virtual long reserved1() { return 0x80000001L; }
    virtual long reserved2() { return 0x80000001L; }
    // Slot 3: hands length bytes to the transport's output; true when they
    // were taken. Any thread.
    virtual bool send(int length, const void* data) = 0;

protected:
    ~TMIDIProxyInOut_zel7a() = default;
};
