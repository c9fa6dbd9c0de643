// Watches, in a test binary that links it, libjack's calls of the whole process (the MIDI
// service's, RtMidi's, the test's own) for a port unregistered from a running client.
// libjack has a running client go through its own ports on its notification thread whenever the
// server works out latencies, without a lock against jack_port_unregister: such a port can be
// freed under that thread, which then reads freed memory. The window is a few microseconds, so a
// test watches for the call itself rather than waiting for the crash.
#pragma once

namespace transport_test::jack_watch {

// Ports unregistered so far while their client ran (activated and not deactivated or closed).
int portsUnregisteredFromRunningClients();

} // namespace transport_test::jack_watch
