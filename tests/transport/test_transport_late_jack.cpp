// A JACK server that starts after the editor first listed the MIDI ports. The server of
// with-jackd.sh runs from the start; the first listing looks for it under a name no server has,
// which is to libjack what a server not yet started is.
#include "JackTestPort.h"

#include <gtest/gtest.h>

namespace ms = NSMidiService;

namespace {

QStringList offeredSources() {
    QStringList names;
    for (int i = 0; i < ms::numberOfSources(); ++i)
        names << ms::endpointName(ms::sourceAt(i));
    return names;
}

TEST(LateJack, AServerStartedAfterTheFirstListingIsOfferedAtTheNext) {
    if (const QByteArray why = qgetenv("ZEL7A_JACK_UNAVAILABLE"); !why.isEmpty())
        GTEST_SKIP() << "JACK cannot start here: " << why.toStdString();
    const QByteArray server = qgetenv("JACK_DEFAULT_SERVER");
    ASSERT_FALSE(server.isEmpty());
    transport_test::JackTestPort console("zel7a-late-console", "to-editor", false);
    ASSERT_TRUE(console.isOpen());

    qputenv("JACK_DEFAULT_SERVER", server + "-not-started");
    ms::setRealDevicesEnabled(true);
    EXPECT_FALSE(offeredSources().contains("zel7a-late-console:to-editor"));
    ASSERT_FALSE(ms::realSystems().contains("JACK"));

    qputenv("JACK_DEFAULT_SERVER", server);
    EXPECT_TRUE(offeredSources().contains("zel7a-late-console:to-editor"));
    EXPECT_TRUE(ms::realSystems().contains("JACK"));
}

} // namespace
