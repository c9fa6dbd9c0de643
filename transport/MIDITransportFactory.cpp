/*
 * Binds the exported factory functions to their macOS classes; a store is initialised before the
 * host gets it.
 */
#include "transport/MIDITransportFactory.h"
#include "transport/TMacMIDI_zel7a.h"

TMIDITransport_zel7a* MIDITransportInstance(IMIDIPortAccessor_zel7a* accessor) {
    return new TMacMIDI_zel7a(accessor);
}

IMIDIPortAccessor_zel7a* MIDIPortAccessor(const QString& domain, const QString& product) {
    auto* accessor = new MacIMIDIPortAccessor(domain, product);
    accessor->init();
    return accessor;
}
