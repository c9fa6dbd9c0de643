// The memory API's objects across threads: the document cleared while another thread announces
// changes, notifiers deleted while another thread alerts them, and an edit made while the console
// could not be reached, which stays out once it answers.

#include "LinkTestSupport.h"
#include "MessageTestSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/SysexMessages.h"
#include "memapi/CSimpleNotifier_zel7a.h"

#include <QObject>
#include <atomic>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <memory>

using namespace link_test;

namespace {

constexpr short kFaderModule = 39;
constexpr short kFaderChannel = 3;

IMemAPI::TSingleAddress faderAddress() {
    IMemAPI::TSingleAddress address;
    address.element = kFaderModule;
    address.parameter = 0;
    address.channel = kFaderChannel;
    address.channelCount = 1;
    return address;
}

// Runs `announce` on a thread of its own until the returned object goes.
class Announcer {
public:
    explicit Announcer(std::function<void(int)> announce)
        : m_thread([this, announce] {
              // A pause after each, as a MIDI line paces its messages: a
              // thread that never lets go of the memory could starve the
              // GUI thread on a loaded machine and hold the test for minutes.
              for (int i = 0; !m_stop.load(); i++) {
                  announce(i);
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
              }
          }) {}
    ~Announcer() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(Threads, TheDocumentIsClearedWhileTheConsoleChangesValues) {
    MemAPIPtr api = makeMemAPI();
    {
        // The MIDI thread applies console changes, which wake the worker and alert observers.
        Announcer midi([&](int i) {
            const auto change = buildParamChange(0, kFaderModule, 0, kFaderChannel, i % 1000);
            feed(*api, change.value);
        });
        for (int round = 0; round < 100; round++)
            api->companion()->DSL_clearDocument(0);
    }
    EXPECT_EQ(api->MAPI_numElements(nullptr), 402);
}

TEST(Threads, NotifiersComeAndGoWhileAnotherThreadAlertsTheirKey) {
    MemAPIPtr api = makeMemAPI();
    const IMemAPI::TSingleAddress address = faderAddress();
    QObject owner;
    {
        Announcer editor(
            [&](int i) { api->MAPI_setValue(kFaderModule, 0, kFaderChannel, i % 1000, kDirtyMaskAll, 0); });
        for (int round = 0; round < 300; round++) {
            auto* notifier = CSimpleNotifier_zel7a::Create(*api, &owner, &address, kFaderChannel, nullptr);
            ASSERT_NE(notifier, nullptr);
            QCoreApplication::processEvents();
            delete notifier;
        }
    }
    QCoreApplication::processEvents();
}

// An edit made before any console could be reached stays out once one answers, whether the
// worker met the edit before (the send refused) or only meets it after the answer; its observers
// still hear of it, the memory API owes the user the first connection's notice (not the warning
// of edits lost to a console that was away), and an edit made after the answer goes out.
TEST(Threads, AnEditMadeOfflineStaysOutOnceTheConsoleAnswers) {
    const struct {
        const char* name;
        TimingPolicy timing;
    } cases[] = {
        {"the worker meets the edit offline", consoleStays(shortTiming())},
        {"the worker meets it only after the return", consoleStays(idleWorkerTiming())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProxy console;
        MemAPIPtr api = makeMemAPI(c.timing);
        console.attachTo(*api);
        const IMemAPI::TSingleAddress address = faderAddress();
        QObject owner;
        auto* notifier = CSimpleNotifier_zel7a::Create(*api, &owner, &address, kFaderChannel, nullptr);
        int shown = -1;
        QObject::connect(notifier, &CSimpleNotifier_zel7a::valueChanged, &owner, [&](int v) { shown = v; });
        ASSERT_EQ(api->MAPI_online(), 1u);
        // The worker runs and waits for its next slice.
        api->MAPI_task(nullptr);
        processUntil([] { return false; }, 50);
        ASSERT_EQ(api->MAPI_setValue(kFaderModule, 0, kFaderChannel, 700, kDirtyMaskAll, 1), kMAPI_OK);
        processUntil([] { return false; }, 100);

        api->consoleAlive();
        ASSERT_EQ(api->MAPI_online(), 3u);
        const int startUp = int(console.sent().size());
        // A scan now finds nothing to send but tells the observers.
        api->MAPI_task(nullptr)->alert(true);
        EXPECT_TRUE(processUntil([&] { return shown == 700; }));
        EXPECT_TRUE(api->editsBeforeFirstAnswer());
        EXPECT_FALSE(api->editsWereNotSent());

        ASSERT_EQ(api->MAPI_setValue(kFaderModule, 0, kFaderChannel + 1, 710, kDirtyMaskAll, 1), kMAPI_OK);
        api->MAPI_task(nullptr)->alert(true);
        const QByteArray later = bytesOf(buildParamChange(0, kFaderModule, 0, kFaderChannel + 1, 710).value);
        EXPECT_TRUE(processUntil([&] { return console.sent().contains(later); }));
        EXPECT_EQ(console.sent().mid(startUp), QList<QByteArray>{later});
    }
}

} // namespace

namespace {

// The cue input channels beyond the 64 the worker walks keep no marks that would hold the module
// dirty for good.
TEST(Worker, CueInputChannelsItNeverWalksLoseTheirMarks) {
    MemAPIPtr api = makeMemAPI(idleWorkerTiming());
    HeldMemory held(*api);
    const short cueInput = kSetupCueInput;
    ASSERT_EQ(api->MAPI_numChannels(cueInput, nullptr), 64);
    const int params = api->MAPI_numParams(cueInput, nullptr);
    for (short c = 0; c < 68; c++)
        for (short p = 0; p < params; p++)
            api->MAPI_testAndClearDirty(cueInput, p, c, kDirtyMaskAll, true);
    api->MAPI_setValue(cueInput, 0, 66, 1, kDirtyMaskAll, 1);
    ASSERT_EQ(api->MAPI_testAndClearDirty(cueInput, 0, 66, kDirtyMaskConsole, false), kMAPI_OK);
    EXPECT_EQ(api->MAPI_elementDirty(cueInput, kDirtyMaskConsole | kDirtyMaskObservers), kMAPI_Failed);
    EXPECT_NE(api->MAPI_testAndClearDirty(cueInput, 0, 66, kDirtyMaskConsole, false), kMAPI_OK);
}

} // namespace
