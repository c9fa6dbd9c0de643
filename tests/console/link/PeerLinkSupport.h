// A memory API linked to a console peer as the host links it: the MIDI
// transport on the MIDI service's loopback, a stand-in for the host's MIDI
// proxy between them, and the peer at the far end, checking the editor's
// addresses against the memory API's own module sizes.
#pragma once

#include "MessageTestSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "platform/midiservice/MidiService.h"
#include "tests/support/consolepeer/ConsolePeer.h"
#include "tests/support/consolepeer/LateDimensions.h"
#include "tests/support/linkhost/TestMIDIProxy.h"
#include "tests/transport/TransportTestSupport.h"

#include <memory>

namespace link_test {

using console_peer::LateDimensions;

inline console_peer::PeerOptions peerOptions(std::shared_ptr<const ModuleDimensions> dims) {
    NSMidiService::setRealDevicesEnabled(false);
    console_peer::PeerOptions o;
    o.policy.aliveInterval = console_peer::Milliseconds(20);
    o.policy.lateReplyDelay = console_peer::Milliseconds(2000);
    o.dimensions = std::move(dims);
    // Until the test has set the peer up.
    o.alive = false;
    return o;
}

// The memory API, the transport and the peer, made and torn down in order.
struct PeerLink {
    transport_test::ScratchSettings scratch;
    std::shared_ptr<LateDimensions> dims = std::make_shared<LateDimensions>();
    console_peer::ConsolePeer peer{peerOptions(dims)};
    link_host::TestMIDIProxy proxy{peer.transportInputName(), peer.transportOutputName()};
    MemAPIPtr api;

    explicit PeerLink(const TimingPolicy& timing) : api(makeMemAPI(timing)) {
        dims->api = api.get();
        proxy.attach(*api);
    }
    ~PeerLink() {
        proxy.detach();
        dims->api = nullptr;
    }
    bool comeOnline() {
        peer.setAlive(true);
        return processUntil([&] { return api->MAPI_online() == 3u; }, 10000);
    }
};

} // namespace link_test
