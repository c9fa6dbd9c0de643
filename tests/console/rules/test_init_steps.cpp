// The initial setups and fix-ups on a memory API made as the host makes it: what a freshly
// initialised console holds, and what the fix-ups leave alone.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/model/CCollectionBase.h"
#include "console/model/CMixerMemory.h"
#include "console/model/RecordFormat.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/InitSteps.h"

#include <string>
#include <vector>

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

// Adds two readers to the fixture. Both take the stored number as it is, so the tests below see
// what initialisation left in memory and not a converted value.
class InitialisedConsole : public NSLibraryAccessTest::HostMadeMemAPIFixture {
protected:
    int value(int module, int channel, int element = 0) { return e(module).readRaw(channel, element, 2); }
    std::string name(int module, int port) {
        // Four characters are packed into one number, the first in the top byte: "AD 1" is
        // 0x41442031. The cast to unsigned keeps the shifts free of sign bits. The string always
        // gets four characters, so a zero byte in a name would show up as a mismatch.
        const auto v = std::uint32_t(value(module, port));
        return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
};

TEST_F(InitialisedConsole, PortNamesAreCountedPortByPort) {
    struct Case {
        int module, port;
        const char* name;
    };
    // The names have four characters, so one-digit numbers get a space. From port 48 on, two ports
    // share a number: 55 is 7 past 48, 7 / 2 = 3 gives ST4, and the odd remainder gives R. Slots
    // hold 16 ports: port 25 is 16 + 9, the tenth port of slot 2, hence "S210".
    const Case cases[] = {
        {M::kSetupPortNameAD, 0, "AD 1"},       {M::kSetupPortNameAD, 8, "AD 9"},
        {M::kSetupPortNameAD, 9, "AD10"},       {M::kSetupPortNameAD, 19, "AD20"},
        {M::kSetupPortNameAD, 47, "AD48"},      {M::kSetupPortNameAD, 48, "ST1L"},
        {M::kSetupPortNameAD, 49, "ST1R"},      {M::kSetupPortNameAD, 55, "ST4R"},
        {M::kSetupPortNameSlotOut, 15, "S116"}, {M::kSetupPortNameSlotOut, 16, "S2 1"},
        {M::kSetupPortNameSlotOut, 63, "S416"}, {M::kSetupPortNameSlotIn, 25, "S210"},
        {M::kSetupPortNameD2TrIn, 5, "2D3R"},   {M::kSetupPortNameD2TrOut, 2, "2D2L"},
        {M::kSetupPortNameA2Tr, 3, "2A2R"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name(c.module, c.port), c.name) << c.module << " port " << c.port;
}

TEST_F(InitialisedConsole, PreferenceBytesReadBackAsWritten) {
    const int preferences[8] = {1, 1, 5, 2, 2, 0, 0, 0};
    // Each byte is read raw and through getValue. The two must agree, so no conversion may alter
    // these values on the way out.
    for (int c = 0; c < 8; c++) {
        EXPECT_EQ(value(M::kSetupPreferenceByte, c), preferences[c]) << c;
        EXPECT_EQ(e(M::kSetupPreferenceByte).getValue(c, 0, false, 2), preferences[c]) << c;
    }
}

TEST_F(InitialisedConsole, OmniOutputsPreferencesAndTheSoundcheckTable) {
    for (int k = 0; k < 22; k++)
        EXPECT_EQ(value(M::kPatchOutOMNIOutSrc, k), k + 1) << k;
    // The run of k + 1 stops at output 21. The last two outputs jump to 33 and 34.
    EXPECT_EQ(value(M::kPatchOutOMNIOutSrc, 22), 33);
    EXPECT_EQ(value(M::kPatchOutOMNIOutSrc, 23), 34);

    EXPECT_EQ(value(M::kSetupPreference, 40), 1);
    EXPECT_EQ(value(M::kSetupPreference, 41), 0);

    struct Vsc {
        int channel, value;
    };
    // The entries point at each other: 1 and 57 swap, 32 and 88 swap, both 56 apart. 50 points at
    // itself, while 40 and 100 hold 0.
    for (const Vsc v :
         {Vsc{1, 57}, Vsc{57, 1}, Vsc{32, 88}, Vsc{88, 32}, Vsc{50, 50}, Vsc{40, 0}, Vsc{100, 0}})
        EXPECT_EQ(value(M::kSetupVSCTable, v.channel), v.value) << v.channel;

    // Surround bus assignments: 3.1 on buses 0-3, 5.1 adds 4 and 5, 6.1 adds 6.
    const int tails[3][4] = {{0, 0, 0, 0}, {4, 5, 0, 0}, {4, 5, 6, 0}};
    // The first four channels hold their own number in each layout and the rest come from tails.
    // For p = 2, channel 6 reads tails[2][2], which is 6.
    for (int p = 0; p < 3; p++)
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(value(M::kSetupSurrBusAssign, c, p), c < 4 ? c : tails[p][c - 4]) << p << "/" << c;
}

TEST_F(InitialisedConsole, LibraryNumbersAgreeAndRecordsCarryTheirVersions) {
    for (int k = 0; k < 12; k++)
        EXPECT_EQ(value(M::kBackupLibrary, k, P::kBackupLibrary::kLibNow),
                  value(M::kBackupLibrary, k, P::kBackupLibrary::kLibLast))
            << k;
    // A stored entry of a library variant carries the current version and its variant without
    // anyone writing either.
    CLibraryBase& outputs = lib(4);
    // The first argument is the variant expected in the record below, and 7 is the entry read
    // back. Asserted because the record means nothing if the store failed.
    ASSERT_EQ(outputs.storeEntry(1, 2, 7, 8191), kErrNone);
    std::vector<std::uint8_t> record(outputs.recordSize());
    ASSERT_EQ(outputs.getEntryRecord(7, record.data(), std::uint32_t(record.size())), kErrNone);
    EXPECT_EQ(NSRecord::recordVersion(record.data()), outputs.currentVersion());
    EXPECT_EQ(record[NSRecord::kVariantOffset], 1);
    for (int k = 0; k < 12; k++)
        EXPECT_EQ(value(M::kBackupLibraryVersion, k), memory().libraries()[k]->currentVersion()) << k;
    // The version list is one row of numbers: positions 0 to 11 are the libraries and 12 to 31 the
    // collections.
    for (int j = 0; j < 20; j++)
        EXPECT_EQ(value(M::kBackupLibraryVersion, 12 + j), memory().collections()[j]->currentVersion()) << j;
}

TEST_F(InitialisedConsole, TheFixupsKeepTheEditFlags) {
    const std::vector<std::vector<int>> cases = {{}, {0}, {3, 4}, {0, 1, 2, 11}};
    for (const auto& edited : cases) {
        // The flags of the previous case are still set, so all twelve are cleared before the new
        // ones go in.
        for (int k = 0; k < 12; k++)
            e(M::kBackupLibrary).writeRaw(k, P::kBackupLibrary::kLibEditFlag, 0, 2);
        for (int k : edited)
            e(M::kBackupLibrary).writeRaw(k, P::kBackupLibrary::kLibEditFlag, 1, 2);
        NSRules::runInitFixups(memory().elements());
        // Checks all twelve flags, not only the edited ones, so a fix-up that sets a flag fails as
        // well as one that clears it. The empty case covers the first alone.
        for (int k = 0; k < 12; k++) {
            bool expected = false;
            for (int x : edited)
                expected = expected || x == k;
            EXPECT_EQ(value(M::kBackupLibrary, k, P::kBackupLibrary::kLibEditFlag), expected ? 1 : 0) << k;
        }
    }
}

TEST_F(InitialisedConsole, IsolationCountsAndTheUserBank) {
    // Every bus isolated in category 1 by default; mix 0 in categories 1 and 8.
    for (int m : {int(M::kSetupOutputIsolateMix), int(M::kSetupOutputIsolateMatrix),
                  int(M::kSetupOutputIsolateStereo)})
        for (int bus = 0; bus < e(m).channelCount(); bus++) {
            e(m).writeRaw(bus, 0, 1, 2);
            e(m).writeRaw(bus, 1, 1, 2);
        }
    // 9 is 8 + 1, bits 0 and 3. Bit 0 is counted at position 1 together with all other buses, and
    // bit 3 at position 4, which gives the single 1 in the expected list.
    e(M::kSetupOutputIsolateMix).writeRaw(0, 1, 9, 2);
    // Set to 1 beforehand, since a bank that was already 0 would not show the reset.
    e(M::kSetupUserDefineBank).writeRaw(0, 0, 1, 2);
    // The counts are derived from the isolation entries, so the fix-ups have to run after the raw
    // writes and before the counts are read.
    NSRules::runInitFixups(memory().elements());
    const int expected[11] = {36, 36, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 11; c++)
        EXPECT_EQ(value(M::kBackupNumIsolate, c), expected[c]) << c;
    EXPECT_EQ(value(M::kSetupUserDefineBank, 0), 0) << "the one bank is reset";
}

} // namespace
