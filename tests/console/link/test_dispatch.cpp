// What the memory API does with each message the console sends: parameter
// changes written without echo, texts, library names, the time-code counter,
// bulk data for the waiter, and everything it must drop untouched.

#include "MessageTestSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/ReplyHandlers.h"
#include "console/link/WarningStatus.h"
#include "console/model/CElement.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace link_test;
using namespace console_sysex;

namespace {

constexpr short kSetupMIDIThruPort = 232;   // 2 channels
constexpr short kSetupPGMChangeTable = 240; // 128 channels
constexpr short kBackupKeySelect = 287;
constexpr short kKeySelectPreview = 42;

// The value of a module channel straight from the model, also for channels
// beyond what MAPI_numChannels reports.
int modelValue(OrlanIMemAPI& api, short g, short p, short c) {
    // The memory stays held until the value has been read. getValue takes the channel before the
    // parameter, the reverse of this helper's own order, so c and p swap places here.
    HeldMemory held(api);
    return api.elements()[g]->getValue(c, p, false, 2);
}

// What a waiter below sends: a status request.
const SysexBytes kWaiterRequest = hex("F0 7D 30 3E 0F 30 F7");

// Feeds message as the console's answer to a waiter for the parameter reply of (g, p, c); answers
// whether it told that waiter.
bool toldWaiter(OnlineMemAPI& online, short g, short p, short c, const SysexBytes& message) {
    // The waiter counts as told when waitAnswered returns kMAPI_OK with this one message as the
    // answer; any other result reads as not told.
    return waitAnswered(online, new TParmResponseHandler(*online.api, g, p, c), kWaiterRequest, {message}) ==
           kMAPI_OK;
}

// The code in a message is the channel plus one, so code 5 writes channel 4. Code 127 addresses
// the whole module where it has 24 channels and then brings 24 values; with 128 channels it is an
// ordinary code for channel 126, and 16510 addresses the whole module instead. On kSetupCueInput
// code 127 brings 68 values, for channels 0 to 67.
TEST(Dispatch, ChangesReachEveryChannelTheirCodeAddresses) {
    OnlineMemAPI online(idleWorkerTiming());
    OrlanIMemAPI& api = *online.api;
    const struct {
        const char* what;
        short module;
        int code;
        int firstChannel;
        int count;
    } cases[] = {
        {"one channel", kMixFader, 5, 4, 1},
        {"code 127 on 24 channels", kMixFader, 127, 0, 24},
        {"code 127 on 128 channels is channel 126", kSetupPGMChangeTable, 127, 126, 1},
        {"code 16510 on 128 channels", kSetupPGMChangeTable, 16510, 0, 128},
        {"code 127 on kSetupCueInput reaches four more", kSetupCueInput, 127, 0, 68},
    };
    // The values alternate between the minimum plus 1 and the minimum plus 2. The first two cases
    // share kMixFader and the next two kSetupPGMChangeTable, so a case never sends the value its
    // predecessor left in the same module.
    int index = 0;
    for (const auto& c : cases) {
        // Each case writes a value of its own.
        const int v = api.MAPI_minValue(c.module, 0, 0, nullptr) + 1 + index++ % 2;
        const int last = c.firstChannel + c.count - 1;
        // The neighbours outside the range keep their value.
        const int before = c.firstChannel > 0 ? modelValue(api, c.module, 0, short(c.firstChannel - 1)) : 0;
        // A channel that already held v would pass the check after the change without having been
        // written.
        for (int ch = c.firstChannel; ch <= last; ++ch)
            ASSERT_NE(modelValue(api, c.module, 0, short(ch)), v) << c.what;
        // Watches the first channel of the range. The receiver lives for one pass of the loop, so
        // it has to be unregistered before the pass ends.
        Receiver observer;
        api.MAPI_registerObserver(&observer, observerKey(c.module, 0, c.firstChannel), nullptr);
        // The waiter's channel is the code minus one even where the code stands for a whole
        // module: 126 for code 127 on the 24-channel kMixFader, 16509 for code 16510.
        const bool told = toldWaiter(
            online, c.module, 0, short(c.code - 1),
            paramChange(0, c.module, 0, c.code, std::vector<std::int32_t>(std::size_t(c.count), v)));

        for (int ch = c.firstChannel; ch <= last; ++ch)
            EXPECT_EQ(modelValue(api, c.module, 0, short(ch)), v) << c.what << " channel " << ch;
        // A range that starts at channel 0 has no lower neighbour, and before is then just a
        // placeholder 0.
        if (c.firstChannel > 0) {
            EXPECT_EQ(modelValue(api, c.module, 0, short(c.firstChannel - 1)), before) << c.what;
        }
        EXPECT_GE(observer.calls.load(), 1) << c.what;
        EXPECT_TRUE(told) << c.what;
        api.MAPI_unregisterObserver(&observer, observerKey(c.module, 0, c.firstChannel));
    }
    // Nothing went back to the console: the worker sends the probe alone.
    ASSERT_TRUE(online.probe(kInputFader, 0, 0, 500));
    // The toldWaiter calls sent kWaiterRequest, so that message may appear beside the probe's own
    // change. A console change sent back would match neither.
    for (const QByteArray& m : online.recorder.sent())
        EXPECT_TRUE(m == bytesOf(buildParamChange(0, kInputFader, 0, 0, 500).value) ||
                    m == bytesOf(kWaiterRequest))
            << m.toHex(' ').constData();
}

// The preference bytes hold the whole value the console sends at each channel, and the editor's
// edits go out whole, though the setup records keep them one bit a channel.
TEST(Dispatch, PreferenceBytesKeepWholeValuesBothWays) {
    constexpr short kPreferenceBytes = NSMapModule::kSetupPreferenceByte;
    OnlineMemAPI online(idleWorkerTiming());
    OrlanIMemAPI& api = *online.api;
    // Values such as 7, 3 and 2 could not be told from 1 if the model kept one bit a channel, so
    // reading them back shows that whole values are stored.
    const std::vector<std::int32_t> fromConsole = {2, 1, 7, 2, 0, 2, 3, 1};
    feed(api, paramChange(0, kPreferenceBytes, 0, 127, fromConsole));
    for (short c = 0; c < 8; ++c)
        EXPECT_EQ(modelValue(api, kPreferenceBytes, 0, c), fromConsole[std::size_t(c)]) << c;

    // Each edit differs from the value held at that moment; channel 2, for one, goes 7, 5, 6, 0.
    // The steps 7 to 5 and 5 to 6 would be no change at all if the value were kept as on or off.
    const struct {
        short channel;
        int value;
    } edits[] = {{2, 5}, {2, 6}, {0, 1}, {6, 2}, {3, 1}, {2, 0}};
    for (const auto& edit : edits) {
        EXPECT_TRUE(online.probe(kPreferenceBytes, 0, edit.channel, edit.value))
            << edit.channel << " := " << edit.value;
        EXPECT_EQ(online.value(kPreferenceBytes, 0, edit.channel), edit.value) << edit.channel;
    }
}

TEST(Dispatch, TheEditFlagsAConsoleChangeRaisesStayHere) {
    constexpr short kBackupLibrary = 302;
    constexpr short kLibEditFlag = 2;
    OnlineMemAPI online(idleWorkerTiming());
    OrlanIMemAPI& api = *online.api;
    HeldMemory held(api);
    // The module has to start with nothing marked for the console, or the same check after the
    // change would say nothing about the change.
    ASSERT_FALSE(codeSaysYes(api.MAPI_elementDirty(kBackupLibrary, kDirtyMaskConsole)));
    // A fader change from the console raises the library's edit flag as a side effect. The two
    // checks that follow separate the flag's value, which becomes 1, from its console mark, which
    // must stay clear.
    feed(api, paramChange(0, kMixFader, 0, 5, {3}));
    EXPECT_EQ(online.value(kBackupLibrary, kLibEditFlag, 0), 1);
    EXPECT_FALSE(codeSaysYes(api.MAPI_elementDirty(kBackupLibrary, kDirtyMaskConsole)));

    // A flag the editor was about to send still goes.
    api.MAPI_setValue(kBackupLibrary, kLibEditFlag, 0, 0, kDirtyMaskAll, 0);
    // The flag still held 1 from the first console change and was put back to 0 just before, so
    // this write is a real change. It leaves the mark that the next console change must not clear.
    api.MAPI_setValue(kBackupLibrary, kLibEditFlag, 0, 1, kDirtyMaskAll, 1);
    ASSERT_TRUE(marked(api, kBackupLibrary, kLibEditFlag, 0, kDirtyMaskConsole));
    feed(api, paramChange(0, kMixFader, 0, 6, {3}));
    EXPECT_TRUE(marked(api, kBackupLibrary, kLibEditFlag, 0, kDirtyMaskConsole));
}

TEST(Dispatch, RefusedChangesWriteNothing) {
    OnlineMemAPI online(idleWorkerTiming());
    OrlanIMemAPI& api = *online.api;
    // The loop compares with the value read just before each message, so the value sent has to
    // differ from the one held for a write to show.
    const int v = api.MAPI_maxValue(kMixFader, 0, 0, nullptr);
    const SysexBytes good = paramChange(0, kMixFader, 0, 3, {v});
    const SysexBytes cut(good.begin(), good.end() - 1);
    SysexBytes statusInside = good;
    // Data bytes inside a system exclusive message stay below 0x80. 0x90 has the top bit set,
    // which makes it a status byte in the middle of the data.
    statusInside[10] = 0x90;
    const struct {
        const char* what;
        SysexBytes message;
        // Where a careless reader would have written.
        short module;
        short channel;
    } cases[] = {
        {"another device", paramChange(1, kMixFader, 0, 3, {v}), kMixFader, 2},
        {"one value too many", paramChange(0, kMixFader, 0, 3, {v, v}), kMixFader, 2},
        {"no value", paramChange(0, kMixFader, 0, 3, {}), kMixFader, 2},
        {"three values for two channels", paramChange(0, kSetupMIDIThruPort, 0, 127, {1, 1, 1}),
         kSetupMIDIThruPort, 1},
        {"cut before its end", cut, kMixFader, 2},
        {"a status byte inside", statusInside, kMixFader, 2},
        {"a module beyond its block", rawParamChange(0, 0x06, 9, 1, 3, {v}), 133, 2},
        {"module 400 through block byte 0x05", rawParamChange(0, 0x05, 401, 1, 1, {v}), 400, 0},
        {"block byte 0x02", rawParamChange(0, 0x02, kMixFader + 1, 1, 3, {v}), kMixFader, 2},
        {"a request", hex("F0 7D 30 3E 0F 01 3F 01 03 00 00 00 00 01 F7"), kMixFader, 2},
    };
    for (const auto& c : cases) {
        const int before = modelValue(api, c.module, 0, c.channel);
        // Both effects are checked because they are separate: a refused change must neither
        // satisfy someone waiting for that very address nor alter the model.
        EXPECT_FALSE(toldWaiter(online, c.module, 0, c.channel, c.message)) << c.what;
        EXPECT_EQ(modelValue(api, c.module, 0, c.channel), before) << c.what;
    }
}

TEST(Dispatch, TheKeySelectPreviewIsNeverWrittenButAnswersTheWaiter) {
    OnlineMemAPI online;
    OrlanIMemAPI& api = *online.api;
    // The message carries before + 1, so a write would show. Whoever waits for this reply still
    // gets it, although the model does not take the value.
    const int before = modelValue(api, kBackupKeySelect, kKeySelectPreview, 0);
    EXPECT_TRUE(toldWaiter(online, kBackupKeySelect, kKeySelectPreview, 0,
                           paramChange(0, kBackupKeySelect, kKeySelectPreview, 1, {before + 1})));
    EXPECT_EQ(modelValue(api, kBackupKeySelect, kKeySelectPreview, 0), before);
}

TEST(Dispatch, OnlyTheAliveMessageCountsWhileTheLinkIsNotWanted) {
    MemAPIPtr api = makeMemAPI();
    api->MAPI_setOnline(0);
    const short p = 0;
    const int v = api->MAPI_maxValue(kMixFader, p, 0, nullptr);
    feed(*api, paramChange(0, kMixFader, p, 1, {v}));
    EXPECT_NE(api->MAPI_getValue(kMixFader, p, 0, false, nullptr), v);
    EXPECT_EQ(api->MAPI_online(), 0u);

    // The alive message counts in any state: the console answers, but the
    // link stays unwanted.
    feed(*api, alive(0));
    // MAPI_online combines two bits: 1 for a wanted link and 2 for a console that has answered.
    // Here the second stands alone; with a wanted link the same message gives 3.
    EXPECT_EQ(api->MAPI_online(), 2u);
}

TEST(Dispatch, FlagsOfTheCallerAreHonoured) {
    MemAPIPtr api = makeMemAPI();
    const SysexBytes message = alive(0);
    // Ignored: nothing happens.
    api->MAPI_processMIDI(message.data(), int(message.size()), false, true);
    // A new API already wants the link, so 1 is simply the state before the message; the last
    // argument, true in the call above, kept it from adding 2.
    EXPECT_EQ(api->MAPI_online(), 1u);
    // Starting at the maker byte.
    api->MAPI_processMIDI(message.data() + 1, int(message.size()) - 1, true, false);
    // The pointer skips the F0 and the length is one less to match, which the third argument
    // announces.
    EXPECT_EQ(api->MAPI_online(), 3u);
    // Another device's alive message is not this console.
    api->consoleNotResponding();
    // The answering bit was cleared just before. Had the state stayed 3, it could not show whether
    // device 3's message was ignored.
    feed(*api, alive(3));
    EXPECT_EQ(api->MAPI_online(), 1u);
}

// The API is given the workspace, and the tests read its texts off the status bar of the window
// around it. setCentralWidget hands the workspace to the window, which deletes it. Since online is
// declared last it is destroyed first, while the workspace it was given still exists.
struct TextFixture : ::testing::Test {
    QMainWindow window;
    QMdiArea* workspace = new QMdiArea;
    OnlineMemAPI online;
    TextFixture() {
        window.setCentralWidget(workspace);
        window.show();
        online.api->MAPI_setWorkspace(workspace);
    }
    QString shown() { return window.statusBar()->currentMessage(); }
};

// A text of 300 characters is shown as its first 255, and an empty one as a question mark, so that
// a warning without text still leaves something to see.
TEST_F(TextFixture, WarningsAreShownCutToTheirLongestText) {
    const std::string longText(300, 'w');
    const struct {
        const char* what;
        SysexBytes message;
        QString shown;
    } cases[] = {
        {"a warning", consoleText(0, 7, 3, 5, "Fan failure"), QStringLiteral("Fan failure")},
        {"300 characters", consoleText(0, 8, 4, 5, longText), QString(255, u'w')},
        {"an empty text", consoleText(0, 9, 5, 5, ""), QStringLiteral("?")},
    };
    for (const auto& c : cases) {
        feed(*online.api, c.message);
        EXPECT_EQ(shown(), c.shown) << c.what;
    }
}

TEST_F(TextFixture, TextsWithAWrongLengthAreDropped) {
    // The text has 11 characters, while the messages claim 12, 10 and 16383, the largest number
    // that fits in 14 bits.
    for (const SysexBytes& message :
         {consoleText(0, 7, 3, 5, "Fan failure", 12), consoleText(0, 7, 3, 5, "Fan failure", 10),
          consoleText(0, 7, 3, 5, "Fan failure", 16383)}) {
        feed(*online.api, message);
        EXPECT_EQ(shown(), QString());
        // Nothing may be left waiting for a later display either, which the empty status bar alone
        // would not show.
        EXPECT_EQ(online.api->warningStatus()->pendingCount(), 0);
    }
}

TEST(Dispatch, LibraryNamesAreKeptByIndex) {
    OnlineMemAPI online;
    OrlanIMemAPI& api = *online.api;
    feed(api, libraryName(0, 3, "INPUT CH"));
    QString name;
    ASSERT_EQ(api.MAPI_libraryName(3, &name), kMAPI_OK);
    EXPECT_EQ(name, QStringLiteral("INPUT CH"));

    // Index 12, a short name and another device change nothing.
    feed(api, libraryName(0, 12, "NOWHERE!"));
    SysexBytes shortName = libraryName(0, 4, "OUTPUT C");
    // Removes the last letter and keeps the closing F7, so the message is complete as system
    // exclusive but one character short as a name.
    shortName.erase(shortName.end() - 2);
    feed(api, shortName);
    feed(api, libraryName(5, 4, "OUTPUT C"));
    // The string still holds INPUT CH, so the dashes have to come from this call; they are what an
    // index without a name reads.
    api.MAPI_libraryName(4, &name);
    EXPECT_EQ(name, QStringLiteral("--------"));
}

TEST(Dispatch, TheTimeCodeCounterReachesItsObserver) {
    OnlineMemAPI online;
    OrlanIMemAPI& api = *online.api;
    Receiver counter;
    api.MAPI_reqTimeCodeCounter(true, &counter);
    feed(api, timeCode(0, 1, 2, 3, 4));
    SysexBytes cut = timeCode(0, 5, 6, 7, 8);
    // Takes out the last counter value, 8, and leaves the F7 in place. The observer's list must
    // then hold the first counter alone.
    cut.erase(cut.end() - 2);
    feed(api, cut);
    EXPECT_EQ(counter.data(), QList<QByteArray>{QByteArray::fromHex("01020304")});
}

// A waiter that records every message offered to it.
class RecordingWaiter : public TResponseHandler_zel7a {
public:
    using TResponseHandler_zel7a::match;
    RecordingWaiter(IMemAPI& api, QList<QByteArray>& offered)
        : TResponseHandler_zel7a(api), m_offered(offered) {}
    void match(const unsigned char* message, int length) override {
        // This constructor copies the bytes, so the record does not depend on the message buffer
        // once the call is over.
        m_offered << QByteArray(reinterpret_cast<const char*>(message), length);
    }

private:
    // Refers to the test's own list, which has to outlive the waiter.
    QList<QByteArray>& m_offered;
};

TEST(Dispatch, BulkDataReachesTheWaiterOnly) {
    OnlineMemAPI online;
    OrlanIMemAPI& api = *online.api;
    QList<QByteArray> offered;
    const SysexBytes reply = libraryMessage(0, "LibRdMax", "SCENE___", 3);
    // The first two messages differ in the device byte alone, and the one for device 1 must be
    // missing from the list. The other is offered from its fifth byte, 00 10 0F 01 02 F7, and the
    // library reply from its sixth, hence mid(5).
    waitAnswered(online, new RecordingWaiter(api, offered), buildParamRequest(0, kMixFader, 0, 2).value,
                 {hex("F0 7D 01 3E 00 10 0F 01 02 F7"), // for device 1
                  hex("F0 7D 00 3E 00 10 0F 01 02 F7"), reply});
    // A block from the count's high byte, so that a count above 127 reaches the waiter whole; a
    // library reply from its kind byte on.
    EXPECT_EQ(offered, (QList<QByteArray>{QByteArray::fromHex("00100f0102f7"), bytesOf(reply).mid(5)}));
    // Handles events still pending while the API and the list the waiter writes to exist.
    QCoreApplication::processEvents();
}

TEST(Dispatch, PasswordsFromTheConsoleAreNeverLogged) {
    // Qt takes a plain function pointer, so the lambda may capture nothing; a static can be
    // reached without a capture. It is cleared because it would survive a repeated run in the same
    // process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    {
        // The inner scope ends the API's life before the old handler returns, so text logged while
        // it shuts down is collected too.
        OnlineMemAPI online;
        for (short p = 0; p < 4; ++p) {
            feed(*online.api, paramChange(0, kBackupOperationLock, p, 1, {7654321}));
            // Without its F7 the message is a malformed one, and a log line that quoted it would
            // carry the password as well.
            SysexBytes cut = paramChange(0, kBackupOperationLock, p, 1, {7654321});
            cut.pop_back();
            feed(*online.api, cut);
        }
    }
    qInstallMessageHandler(previous);
    for (const QString& text : logged) {
        EXPECT_FALSE(text.contains(QStringLiteral("7654321"))) << text.toStdString();
        // 74cbb1 is 7654321 in hexadecimal, so a value printed in that form is found in upper or
        // lower case.
        EXPECT_FALSE(text.contains(QStringLiteral("74cbb1"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

} // namespace
