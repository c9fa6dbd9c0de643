// The calls are watched by defining them in the test binary, which the dynamic linker then binds
// for every library of the process too; each goes on to libjack's own.
#include "JackCallWatch.h"

#include <jack/jack.h>

#include <dlfcn.h>
#include <mutex>
#include <set>

namespace {

std::mutex s_mutex;
std::set<jack_client_t*> s_running;
int s_unregisteredFromRunning = 0;

template <typename F> F libjack(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void setRunning(jack_client_t* client, bool running) {
    std::lock_guard lock(s_mutex);
    if (running)
        s_running.insert(client);
    else
        s_running.erase(client);
}

} // namespace

namespace transport_test::jack_watch {

int portsUnregisteredFromRunningClients() {
    std::lock_guard lock(s_mutex);
    return s_unregisteredFromRunning;
}

} // namespace transport_test::jack_watch

// Seen by the dynamic linker, whatever the visibility the build gives by default.
#define WATCHED extern "C" __attribute__((visibility("default")))

WATCHED int jack_activate(jack_client_t* client) {
    static const auto real = libjack<int (*)(jack_client_t*)>("jack_activate");
    const int result = real(client);
    if (result == 0)
        setRunning(client, true);
    return result;
}

WATCHED int jack_deactivate(jack_client_t* client) {
    static const auto real = libjack<int (*)(jack_client_t*)>("jack_deactivate");
    setRunning(client, false);
    return real(client);
}

WATCHED int jack_client_close(jack_client_t* client) {
    static const auto real = libjack<int (*)(jack_client_t*)>("jack_client_close");
    setRunning(client, false);
    return real(client);
}

WATCHED int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    static const auto real = libjack<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    {
        std::lock_guard lock(s_mutex);
        if (s_running.count(client))
            ++s_unregisteredFromRunning;
    }
    return real(client, port);
}
