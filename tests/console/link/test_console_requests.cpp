// The questions the editor asks the console, and its clock, as bytes.

#include "MessageTestSupport.h"

#include "console/link/ConsoleRequests.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <gtest/gtest.h>

using namespace link_test;
using console_sysex::hex;

namespace {

QList<QByteArray> asBytes(const std::vector<SysexBytes>& messages) {
    QList<QByteArray> out;
    for (const SysexBytes& m : messages)
        out << bytesOf(m);
    return out;
}

TEST(ConsoleRequests, RequestsGoOutAsTheConsoleReadsThem) {
    OnlineMemAPI online;
    OrlanIMemAPI* api = online.api.get();
    // Every parameter of kBackupCurrentFs on channel 0, parameters first.
    const RequestTriple fs[] = {{kBackupCurrentFs, kAllParameters, 0}, {-1, 0, 0}};
    EXPECT_EQ(requestParamList(api, fs), kMAPI_OK);
    // Channel 127 itself travels escaped.
    EXPECT_EQ(requestParam(api, kMixFader, 0, 127), kMAPI_OK);
    // A module without a memory block: nothing to send, and no failure.
    EXPECT_EQ(requestParam(api, 400, 0, 0), kMAPI_OK);
    EXPECT_EQ(requestStatus(api), kMAPI_OK);
    EXPECT_EQ(requestLibraryName(api, 11), kMAPI_OK);
    EXPECT_EQ(requestLibraryName(api, 12), kMAPI_Failed);
    EXPECT_EQ(sendConsoleClock(api, QDateTime(QDate(2031, 12, 24), QTime(18, 5, 9))), kMAPI_OK);
    EXPECT_EQ(online.recorder.sent(), asBytes({
                                          hex("F0 7D 30 3E 0F 04 22 01 01 F7"),
                                          hex("F0 7D 30 3E 0F 04 22 02 01 F7"),
                                          hex("F0 7D 30 3E 0F 01 3F 01 00 00 01 F7"),
                                          hex("F0 7D 30 3E 0F 30 F7"),
                                          hex("F0 7D 30 3E 0F 31 0B F7"),
                                          hex("F0 7D 10 3E 0F 32 1F 0C 18 12 05 09 F7"),
                                      }));
}

TEST(ConsoleRequests, FailuresStopAndNothingLeavesForABadClock) {
    OnlineMemAPI online;
    OrlanIMemAPI* api = online.api.get();
    EXPECT_EQ(sendConsoleClock(api, QDateTime(QDate(2100, 1, 1), QTime(0, 0))), kMAPI_Failed);
    EXPECT_EQ(sendConsoleClock(api, QDateTime(QDate(1999, 12, 31), QTime(23, 59))), kMAPI_Failed);
    EXPECT_EQ(requestStatus(nullptr), kMAPI_Failed);
    EXPECT_TRUE(online.recorder.sent().isEmpty());

    // The third name is refused: the rest are not asked for.
    const int before = online.recorder.attempts();
    online.recorder.refuseFrom(before + 3);
    EXPECT_EQ(requestLibraryNames(api), kMAPI_Failed);
    EXPECT_EQ(online.recorder.attempts(), before + 3);
    // Offline, nothing leaves.
    online.recorder.refuseFrom(0);
    api->MAPI_setOnline(1);
    const RequestTriple fs[] = {{kBackupCurrentFs, kAllParameters, 0}};
    EXPECT_EQ(requestParamList(api, fs), kMAPI_Failed);
    EXPECT_EQ(online.recorder.attempts(), before + 3);
}

} // namespace
