// One receiver on many observer keys: what reaches its callback, on which
// thread, and what stays registered.
#include "memapi/CKeyWatch_zel7a.h"
#include "tests/support/memapi/TestMemAPI.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

constexpr short kFader = 39;

class KeyWatch : public testing::Test {
protected:
    void SetUp() override {
        api.addModule(kFader, "kInputFader", 8, {"kFader"});
        api.setLimits(kFader, 0, 0, 1023);
    }

    void set(int channel, int value) {
        api.MAPI_setValue(kFader, 0, short(channel), value, kDirtyMaskAll, true);
    }
    // Writes from a thread that is not the GUI thread.
    void setOffThread(std::initializer_list<std::pair<int, int>> writes) {
        std::thread writer([&] {
            for (const auto& [channel, value] : writes)
                set(channel, value);
        });
        writer.join();
    }
    static quint32 key(int channel) { return observerKey(kFader, 0, channel); }
    static CKeyWatch_zel7a::Address at(int channel) { return {kFader, 0, short(channel)}; }

    TestMemAPI api;
    int calls = 0;
    bool onGuiThread = true;
    QObject window;
    std::unique_ptr<CKeyWatch_zel7a> watch = std::make_unique<CKeyWatch_zel7a>(&window, [this] {
        ++calls;
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
};

} // namespace

TEST_F(KeyWatch, AChangeOfAnyWatchedKeyRunsTheCallbackOnTheGuiThreadOnceForWhatCameMeanwhile) {
    watch->watch(api, {at(5), at(1), at(2), at(1)});
    EXPECT_EQ(watch->keys(), (std::vector<quint32>{key(1), key(2), key(5)}));
    processPostedEvents();
    EXPECT_EQ(calls, 0) << "watching tells nothing";

    // On the GUI thread at once, once a change.
    set(2, 100);
    EXPECT_EQ(calls, 1);
    set(2, 100);
    set(3, 100);
    EXPECT_EQ(calls, 1) << "no change, or a key not watched";

    // Off the GUI thread: one queued refresh covers every change until it runs.
    setOffThread({{1, 10}, {5, 20}, {2, 30}, {4, 40}});
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(processEventsUntil([&] { return calls == 2; }));
    processPostedEvents();
    EXPECT_EQ(calls, 2);
    setOffThread({{5, 21}});
    ASSERT_TRUE(processEventsUntil([&] { return calls == 3; }));
    EXPECT_TRUE(onGuiThread);
}

TEST_F(KeyWatch, WatchingAgainReleasingAndTheEndLeaveNothingRegistered) {
    // Registered once a key, however often watched.
    watch->watch(api, {at(1), at(2)});
    watch->watch(api, {at(2), at(3)});
    set(1, 5);
    EXPECT_EQ(calls, 0) << "a key of the watch before";
    set(2, 5);
    set(3, 5);
    EXPECT_EQ(calls, 2);

    watch->release();
    EXPECT_TRUE(watch->keys().empty());
    set(2, 6);
    set(3, 6);
    EXPECT_EQ(calls, 2);

    // A refresh still queued when the watch goes is dropped.
    watch->watch(api, {at(4)});
    setOffThread({{4, 7}});
    watch.reset();
    processPostedEvents();
    EXPECT_EQ(calls, 2);
}

TEST_F(KeyWatch, AMemoryApiThatIsGoneIsNotCalledToRelease) {
    {
        TestMemAPI other;
        other.addModule(kFader, "kInputFader", 8, {"kFader"});
        watch->watch(other, {at(1)});
        other.MAPI_setValue(kFader, 0, 1, 9, kDirtyMaskAll, true);
        EXPECT_EQ(calls, 1);
    }
    // The sanitizers watch: the watch neither unregisters from the memory API
    // gone nor reaches it when it moves on.
    watch->watch(api, {at(1)});
    set(1, 3);
    EXPECT_EQ(calls, 2);
}

TEST_F(KeyWatch, ARefreshOfItsTreeRunsTheCallbackOnlyForAValueThatChangedUntold) {
    watch->watch(api, {at(1), at(2)});
    api.MAPI_bindChildProxies(&window, 0);
    EXPECT_EQ(calls, 0) << "nothing changed";

    // A change no observer hears of (memory loaded whole) shows at the next
    // refresh of the tree, once; one that was told does not count again.
    api.MAPI_setIgnoreIntermediateChanges(true);
    set(2, 50);
    set(6, 50);
    api.MAPI_setIgnoreIntermediateChanges(false);
    EXPECT_EQ(calls, 0);
    api.MAPI_bindChildProxies(&window, 0);
    EXPECT_EQ(calls, 1);
    api.MAPI_bindChildProxies(&window, 0);
    EXPECT_EQ(calls, 1);
    set(1, 70);
    EXPECT_EQ(calls, 2);
    api.MAPI_bindChildProxies(&window, 0);
    EXPECT_EQ(calls, 2);
}

// Told address by address: a change on the GUI thread tells its own address alone, as it is
// written; a queued refresh or a refresh of the tree tells each value that differs, once.
TEST_F(KeyWatch, ToldAddressByAddressEachChangedValueReachesItsOwnAddress) {
    std::vector<std::pair<int, int>> told;
    bool toldOnGuiThread = true;
    CKeyWatch_zel7a byAddress(&window, [&](const CKeyWatch_zel7a::Address& where, int value) {
        told.emplace_back(where.channel, value);
        toldOnGuiThread =
            toldOnGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    set(3, 30);
    byAddress.watch(api, {at(6), at(1), at(3), at(0)});
    EXPECT_EQ(byAddress.value(at(3)), 30);
    EXPECT_EQ(byAddress.value(at(1)), 0);
    EXPECT_EQ(byAddress.value(at(7)), 0) << "not watched";
    EXPECT_TRUE(told.empty()) << "watching tells nothing";

    using Told = std::vector<std::pair<int, int>>;
    for (const auto& [channel, value] : Told{{6, 61}, {0, 1}, {1, 11}, {6, 62}}) {
        told.clear();
        set(channel, value);
        EXPECT_EQ(told, (Told{{channel, value}})) << channel;
        EXPECT_EQ(byAddress.value(at(channel)), value);
    }
    told.clear();
    set(6, 62);
    set(2, 20);
    EXPECT_TRUE(told.empty()) << "no change, or an address not watched";

    setOffThread({{1, 12}, {6, 63}, {1, 13}, {7, 70}});
    EXPECT_TRUE(told.empty());
    ASSERT_TRUE(processEventsUntil([&] { return !told.empty(); }));
    processPostedEvents();
    EXPECT_EQ(told, (Told{{1, 13}, {6, 63}}));
    EXPECT_TRUE(toldOnGuiThread);

    told.clear();
    api.MAPI_setIgnoreIntermediateChanges(true);
    set(0, 5);
    api.MAPI_setIgnoreIntermediateChanges(false);
    EXPECT_TRUE(told.empty());
    api.MAPI_bindChildProxies(&window, 0);
    EXPECT_EQ(told, (Told{{0, 5}}));
}
