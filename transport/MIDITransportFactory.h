// How the host makes the MIDI transport and its port store; nothing else
// makes them.
//
//   IMIDIPortAccessor_zel7a* ports = MIDIPortAccessor(domain, product);
//   TMIDITransport_zel7a* midi = MIDITransportInstance(ports);
//   midi->openInput(n); midi->openOutput(m); midi->registerMIDIobserver(proxy);
//   ...
//   midi->Release();   // closes the ports
//   ports->Release();  // keeps the identities for the next run
#pragma once

#include "transport/IMIDIPortAccessor_zel7a.h"
#include "transport/TMIDITransport_zel7a.h"
#include "transport/transport_export.h"

extern "C" {
// A new transport with reference count 1, on the store's ports (may be null).
ZEL7A_TRANSPORT_EXPORT TMIDITransport_zel7a* MIDITransportInstance(IMIDIPortAccessor_zel7a* accessor);
// A new port store, filled from the system's ports and the settings named by
// domain and product.
ZEL7A_TRANSPORT_EXPORT IMIDIPortAccessor_zel7a* MIDIPortAccessor(const QString& domain,
                                                                 const QString& product);
}
