// The console coming and going on the real memory map: busy markers, the
// re-synchronise warning, the start-up requests and what silence resets
// (the load lock, the busy markers and the scenes the console protected).

#include "LinkTestSupport.h"

#include "console/libraries/CLibraryBase.h"
#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/SysexMessages.h"

#include <QMainWindow>
#include <QMdiArea>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

constexpr short kDIOCascadeOn = 6;
constexpr short kDIOMemSyncStatus = 10;
constexpr short kLoadLock = 16;

class ApiDimensions : public ModuleDimensions {
public:
    explicit ApiDimensions(IMemAPI& api) : m_api(api) {}
    int numParams(int g) const override { return m_api.MAPI_numParams(short(g), nullptr); }
    int numChannels(int g) const override { return m_api.MAPI_numChannels(short(g), nullptr); }

private:
    IMemAPI& m_api;
};

struct PresenceFixture : ::testing::Test {
    // The host's proxy outlives the memory API that sends through it.
    RecordingProxy recorder;
    // The console goes only when a test says so: the short alive period could lapse between two
    // turns of the event loop on a loaded machine.
    MemAPIPtr api;
    QMainWindow window;
    QMdiArea* workspace = new QMdiArea;
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped{&prompts};
    QList<bool> online;
    // Ends the connections before the variables they write to.
    QObject context;

    explicit PresenceFixture(const TimingPolicy& timing = consoleStays(shortTiming()))
        : api(makeMemAPI(timing)) {
        window.setCentralWidget(workspace);
        window.show();
        api->MAPI_setWorkspace(workspace);
        QObject::connect(api->companion(), &OrlanIMemAPIQObject::onlineChanged, &context,
                         [this](bool on) { online << on; });
    }
    int value(short e, short p) { return api->MAPI_getValue(e, p, 0, false, nullptr); }
};

TEST_F(PresenceFixture, ABusyConsoleIsNotOnlineAndIsWarnedAboutOnce) {
    api->MAPI_setValue(kBackupFileAccess, 0, 0, 1, kDirtyMaskAll, 0);
    api->consoleAlive();
    EXPECT_EQ(api->MAPI_online(), 1u);
    EXPECT_TRUE(api->consoleWasBusy());
    EXPECT_EQ(online, QList<bool>{false});

    api->MAPI_setValue(kBackupFileAccess, 0, 0, 0, kDirtyMaskAll, 0);
    api->consoleAlive();
    EXPECT_EQ(api->MAPI_online(), 3u);
    ASSERT_TRUE(processUntil([&] { return !prompts.asked.isEmpty(); }));
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("ZEL7A"));
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral("In Console, Cascade Synchronized or File Accessed.\nPlease Re-Synchronize."));
    EXPECT_EQ(prompts.asked[0].parent, workspace);
    EXPECT_FALSE(api->consoleWasBusy());

    // The next time the console comes back idle there is nothing to warn of.
    api->consoleNotResponding();
    api->consoleAlive();
    processUntil([] { return false; }, 30);
    EXPECT_EQ(prompts.asked.size(), 1);
}

TEST_F(PresenceFixture, TheCascadeMarkerIsBusyToo) {
    api->MAPI_setValue(kSetupDIOCascade, kDIOMemSyncStatus, 0, 1, kDirtyMaskAll, 0);
    api->consoleAlive();
    EXPECT_EQ(api->MAPI_online(), 1u);
}

// A console that falls silent for good after its one message, given up after the short alive period.
struct SilentConsoleFixture : PresenceFixture {
    SilentConsoleFixture() : PresenceFixture(shortTiming()) {}
};

TEST_F(SilentConsoleFixture, SilenceResetsTheLockAndTheBusyMarkers) {
    api->consoleAlive();
    ASSERT_EQ(api->MAPI_online(), 3u);
    api->MAPI_setValue(kBackupOperationLock, kLoadLock, 0, 1, kDirtyMaskAll, 0);
    api->MAPI_setValue(kSetupDIOCascade, kDIOMemSyncStatus, 0, 1, kDirtyMaskAll, 0);
    api->MAPI_setValue(kBackupFileAccess, 0, 0, 1, kDirtyMaskAll, 0);
    EXPECT_TRUE(api->MAPI_isLoadLocked());
    // The console had protected its first scenes.
    ASSERT_EQ(api->libraries()[0]->setReadOnlyMax(5, 0, 0), kErrNone);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), 5);
    EXPECT_TRUE(api->MAPI_sceneReadOnlyMaxRaised());
    int sceneChanges = 0;
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::libAttrChanged, &context,
                     [&](int library, int, int) { sceneChanges += library == 0 ? 1 : 0; });

    ASSERT_TRUE(processUntil([&] { return api->MAPI_online() == 1u; }));
    EXPECT_EQ(online.last(), false);
    EXPECT_EQ(value(kBackupOperationLock, kLoadLock), 0);
    EXPECT_EQ(value(kSetupDIOCascade, kDIOMemSyncStatus), 0);
    EXPECT_EQ(value(kBackupFileAccess, 0), 0);
    EXPECT_EQ(sceneChanges, 1);
    EXPECT_EQ(api->MAPI_sceneReadOnlyMax(), 0);
    EXPECT_FALSE(api->MAPI_sceneReadOnlyMaxRaised());
    EXPECT_FALSE(api->MAPI_isLoadLocked());
    api->MAPI_setValue(kSetupDIOCascade, kDIOCascadeOn, 0, 1, kDirtyMaskAll, 0);
    EXPECT_TRUE(api->MAPI_isLoadLocked());
}

TEST_F(PresenceFixture, DroppingTheLinkClearsTheBusyMarkers) {
    api->MAPI_setValue(kBackupFileAccess, 0, 0, 1, kDirtyMaskAll, 0);
    EXPECT_EQ(api->MAPI_setOnline(0), kMAPI_OK);
    EXPECT_EQ(value(kBackupFileAccess, 0), 0);
}

TEST_F(PresenceFixture, ComingOnlineSendsTheStartUpRequestsInOrder) {
    recorder.attachTo(*api);
    api->consoleAlive();
    const std::vector<SysexBytes> expected = buildStartupRequests(0, ApiDimensions(*api), true).inOrder();
    const QList<QByteArray> sent = recorder.sent();
    ASSERT_EQ(sent.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sent[qsizetype(i)], QByteArray(reinterpret_cast<const char*>(expected[i].data()),
                                                 qsizetype(expected[i].size())))
            << i;
    // Once online, another alive message sends nothing more.
    api->consoleAlive();
    EXPECT_EQ(recorder.sent().size(), sent.size());
}

TEST_F(PresenceFixture, AFailedRequestStopsTheRest) {
    recorder.refuseFrom(3);
    recorder.attachTo(*api);
    api->consoleAlive();
    EXPECT_EQ(recorder.attempts(), 3);
    EXPECT_EQ(api->MAPI_online(), 3u);
}

TEST_F(PresenceFixture, AskingAgainSendsTheRequestsOnTheGuiThread) {
    recorder.attachTo(*api);
    api->consoleAlive();
    const qsizetype once = recorder.sent().size();
    EXPECT_EQ(api->MAPI_requestStartupData(), kMAPI_OK);
    EXPECT_EQ(recorder.sent().size(), once);
    EXPECT_TRUE(processUntil([&] { return recorder.sent().size() == 2 * once; }));
    // The status request alone after a host interface event.
    recorder.clear();
    api->MAPI_uiEvent(0);
    ASSERT_TRUE(processUntil([&] { return recorder.sent().size() == 1; }));
    EXPECT_EQ(recorder.sent().first(), QByteArray::fromHex("f07d303e0f30f7"));
}

} // namespace
