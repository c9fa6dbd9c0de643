// A memory API made the way the host makes it (through the console library's factory, nothing set
// by hand): records it writes read back into it, through the live and file accessors and a
// collection.
#include "tests/console/libraries/MemAPITestSupport.h"

#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "console/model/CCollectionBase.h"
#include "console/model/CMixerMemory.h"
#include "console/model/RecordFormat.h"

#include <vector>

using namespace NSLibModule;

namespace {

// Made through the console library's factory, as the host makes it.
using HostMadeMemory = NSLibraryAccessTest::HostMadeMemAPIFixture;

// Stores the current settings into `entry`, copies its image into `copy`, changes the value and
// recalls the copy: the value comes back.
void storeCopyRecall(CLibAccessMapi& accessor, int entry, int copy, CElement& module, int channel, int param,
                     int value, int other) {
    module.writeRaw(channel, param, value, 0);
    ASSERT_EQ(accessor.store(entry, 8191), kMAPI_OK) << accessor.errorText().toStdString();
    QByteArray image;
    ASSERT_EQ(accessor.getEntryImage(entry, &image), kMAPI_OK) << accessor.errorText().toStdString();
    ASSERT_EQ(accessor.setEntryImage(copy, reinterpret_cast<const quint8*>(image.constData()),
                                     int(image.size()), 8191, 0),
              kMAPI_OK)
        << accessor.errorText().toStdString();
    module.writeRaw(channel, param, other, 0);
    ASSERT_EQ(accessor.recall(copy, 8191), kMAPI_OK) << accessor.errorText().toStdString();
    EXPECT_EQ(module.readRaw(channel, param, 0), value);
}

TEST_F(HostMadeMemory, SceneAndInputPatchAreStoredCopiedAndRecalled) {
    {
        SCOPED_TRACE("scene");
        auto scenes = live(kLibraryScene);
        storeCopyRecall(*scenes, 5, 6, e(kInputFader), 3, kFader, 555, 100);
    }
    {
        SCOPED_TRACE("input patch");
        auto patches = live(kLibraryInputPatch);
        storeCopyRecall(*patches, 4, 7, e(NSMapModule::kPatchInInput), 2, 0, 9, 3);
    }
}

TEST_F(HostMadeMemory, ACollectionZeroRecordIsStoredCopiedAndRecalled) {
    CCollectionBase& setup = *memory().collections()[0];
    CElement& module = *memory().element(146);
    const int before = module.readRaw(0, 0, 0);
    std::vector<std::uint8_t> record(setup.recordSize());
    ASSERT_EQ(setup.store(0, 0, record.data(), std::uint32_t(record.size()), false), kErrNone);
    EXPECT_EQ(NSRecord::recordVersion(record.data()), setup.currentVersion());
    const std::vector<std::uint8_t> copy = record;
    module.writeRaw(0, 0, before == 0 ? 1 : 0, 0);
    ASSERT_EQ(setup.recall(0, 0, 8191, copy.data(), std::uint32_t(copy.size()), false), kErrNone);
    EXPECT_EQ(module.readRaw(0, 0, 0), before);
}

TEST_F(HostMadeMemory, ALibraryFileEntryIsStoredReloadedAndRecalled) {
    select(kKeySelectSelCh, 4);
    select(kKeySelectIn, 2);
    e(kInputFader).writeRaw(2, kFader, 321, 0);
    auto onFile = file(kLibraryInputChannel);
    ASSERT_EQ(onFile->store(0, 8191), kMAPI_OK) << onFile->errorText().toStdString();
    QByteArray image;
    ASSERT_EQ(onFile->getEntryImage(0, &image), kMAPI_OK);
    // The same bytes read into another file, as when the file is opened again.
    auto reloaded = file(kLibraryInputChannel);
    ASSERT_EQ(reloaded->setEntryImage(0, bytes(image), int(image.size()), 8191, 1), kMAPI_OK)
        << reloaded->errorText().toStdString();
    e(kInputFader).writeRaw(2, kFader, 10, 0);
    ASSERT_EQ(reloaded->recall(0, 8191), kMAPI_OK) << reloaded->errorText().toStdString();
    EXPECT_EQ(e(kInputFader).readRaw(2, kFader, 0), 321);
}

TEST_F(HostMadeMemory, AMatrixChannelIsRecalledIntoAMatrixAndRefusedForAMixBus) {
    select(kKeySelectSelCh, 90);
    select(kKeySelectMatrix, 3);
    e(kMatrixFader).writeRaw(3, kFader, 777, 0);
    auto channels = live(kLibraryOutputChannel);
    ASSERT_EQ(channels->store(10, 8191), kMAPI_OK) << channels->errorText().toStdString();
    select(kKeySelectMatrix, 5);
    ASSERT_EQ(channels->recall(10, 8191), kMAPI_OK) << channels->errorText().toStdString();
    EXPECT_EQ(e(kMatrixFader).readRaw(5, kFader, 0), 777);

    select(kKeySelectSelCh, 70);
    select(kKeySelectMix, 1);
    const int mixFader = e(kMixFader).readRaw(1, kFader, 0);
    EXPECT_EQ(channels->recall(10, 8191), kMAPI_Failed);
    EXPECT_EQ(e(kMixFader).readRaw(1, kFader, 0), mixFader);
}

// A store from a channel the library's variant does not have stores nothing and reports it: the
// entry keeps the record it held.
TEST_F(HostMadeMemory, AStoreFromAChannelThatDoesNotExistIsRefused) {
    const struct {
        int kind, variant, fader, channel, missing;
    } cases[] = {{kLibraryInputChannel, 0, kInputFader, 5, 64}, {kLibraryInputEq, 0, kInputFader, 5, 300}};
    for (const auto& c : cases) {
        CLibraryBase& l = lib(c.kind);
        e(c.fader).writeRaw(c.channel, kFader, 444, 0);
        ASSERT_EQ(l.storeEntry(std::uint16_t(c.variant), std::uint16_t(c.channel), 60, 8191), kErrNone)
            << c.kind;
        const QByteArray stored = record(c.kind, 60);
        EXPECT_EQ(l.storeEntry(std::uint16_t(c.variant), std::uint16_t(c.missing), 60, 8191), kErrOutOfRange)
            << c.kind;
        EXPECT_EQ(record(c.kind, 60), stored) << c.kind;
    }
}

// The preference bytes: a byte a channel in the memory; in the setup record, whose layout the
// console fixes, bit 0 of each in byte 26 and the higher bits in byte 39.
constexpr int kPreferenceBytes = NSMapModule::kSetupPreferenceByte;
constexpr std::size_t kPreferenceBitsAt = 26;
constexpr std::size_t kPreferenceHighBitsAt = 39;

int preference(IMemAPI& api, int channel) {
    return api.MAPI_getValue(short(kPreferenceBytes), 0, short(channel), true, nullptr);
}

void setPreference(IMemAPI& api, int channel, int value) {
    const long r = api.MAPI_setValue(short(kPreferenceBytes), 0, short(channel), value, 8191, 0);
    ASSERT_TRUE(r == kMAPI_OK || r == kErrSameParam) << channel << " := " << value << ": " << r;
    ASSERT_EQ(preference(api, channel), value) << channel;
}

TEST_F(HostMadeMemory, PreferenceBytesHoldTheirStartUpValues) {
    const int startUp[8] = {1, 1, 5, 2, 2, 0, 0, 0};
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(preference(*api, c), startUp[c]) << c;
}

// Memory -> record -> the same memory: every value the rules allow comes back as it was.
TEST_F(HostMadeMemory, ASetupRecordKeepsEveryPreferenceByteWhole) {
    CCollectionBase& setup = *memory().collections()[0];
    const struct {
        const char* what;
        int channel, stored, changedTo;
    } cases[] = {
        {"a value kept as it was", 2, 5, 5},
        {"another value in the memory", 2, 5, 3},
        {"off in the memory", 2, 5, 0},
        {"off in the record", 2, 0, 7},
        {"inverted meters stay inverted", 0, 2, 1},
        {"plain meters stay plain", 0, 1, 2},
        {"meters that follow each other", 0, 0, 2},
        {"the last byte", 7, 1, 0},
        {"the widest value", 2, 7, 0},
        {"channel 6 at its widest", 6, 3, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        setPreference(*api, k.channel, k.stored);
        int others[8];
        for (int c = 0; c < 8; c++)
            others[c] = preference(*api, c);
        std::vector<std::uint8_t> record(setup.recordSize());
        ASSERT_EQ(record.size(), 1720u);
        ASSERT_EQ(setup.store(0, 0, record.data(), std::uint32_t(record.size()), false), kErrNone);
        for (int c = 0; c < 8; c++)
            EXPECT_EQ((record[kPreferenceBitsAt] >> c) & 1, others[c] & 1) << c;
        int inRecord = -1;
        EXPECT_EQ(setup.readRecordValue(kPreferenceBytes, 0, k.channel, &inRecord, record.data()), kErrNone);
        EXPECT_EQ(inRecord, k.stored);

        setPreference(*api, k.channel, k.changedTo);
        ASSERT_EQ(setup.recall(0, 0, 8191, record.data(), std::uint32_t(record.size()), false), kErrNone);
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(preference(*api, c), others[c]) << c;
    }
}

// Memory -> record -> another memory made as the host makes it (start-up bytes 1 1 5 2 2 0 0 0).
TEST_F(HostMadeMemory, ASetupRecordCarriesThePreferenceBytesToAnotherMemory) {
    const int written[8] = {2, 1, 7, 2, 0, 2, 3, 1};
    for (int c = 0; c < 8; c++)
        setPreference(*api, c, written[c]);
    std::vector<std::uint8_t> record(memory().collections()[0]->recordSize());
    ASSERT_EQ(memory().collections()[0]->store(0, 0, record.data(), std::uint32_t(record.size()), false),
              kErrNone);
    EXPECT_EQ(record[kPreferenceBitsAt], 0xC6);
    EXPECT_EQ(record[kPreferenceHighBitsAt], 0xED);

    link_test::MemAPIPtr other = makeAPI();
    ASSERT_NE(other, nullptr);
    link_test::HeldMemory holding(*other);
    CCollectionBase& setup = *other->memoryModel()->collections()[0];
    ASSERT_EQ(setup.recall(0, 0, 8191, record.data(), std::uint32_t(record.size()), false), kErrNone);
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(preference(*other, c), written[c]) << c;
    // Stored again, the other memory gives the same bytes.
    std::vector<std::uint8_t> again(setup.recordSize());
    ASSERT_EQ(setup.store(0, 0, again.data(), std::uint32_t(again.size()), false), kErrNone);
    EXPECT_EQ(again[kPreferenceBitsAt], record[kPreferenceBitsAt]);
    EXPECT_EQ(again[kPreferenceHighBitsAt], record[kPreferenceHighBitsAt]);
}

} // namespace

// Every parameter the console's rules, start-up fix-ups or the console write wide values into holds
// them: the lowest and highest value written, and the widest its limits allow at that channel, are
// written through the memory API and read back unchanged. Counts come before the numbers they
// bound (the table lists them first, and each is left at its highest).
TEST_F(HostMadeMemory, EveryValueTheRulesWriteIsHeld) {
    for (unsigned i = 0; i < gMapWrittenValueCount; i++) {
        const TMapWrittenValue& w = gMapWrittenValues[i];
        SCOPED_TRACE(testing::Message() << "module " << w.module << " parameter " << w.param << " channel "
                                        << w.channel << ": " << w.writer);
        const auto module = short(w.module), param = short(w.param), channel = short(w.channel);
        long status = 0;
        const int lowest = api->MAPI_minValue(module, param, channel, &status);
        const int highest = api->MAPI_maxValue(module, param, channel, &status);
        // A full-range u32 row answers its maximum as the bit pattern -1.
        const std::int64_t top = highest < lowest ? std::int64_t(std::uint32_t(highest)) : highest;
        EXPECT_LE(lowest, w.lowest);
        EXPECT_GE(top, w.highest);
        for (const int value : {lowest, w.lowest, w.highest, highest}) {
            long result = api->MAPI_setValue(module, param, channel, value, 8191, 0);
            if ((result != kMAPI_OK && result != kErrSameParam) ||
                api->MAPI_getValue(module, param, channel, true, &status) != value) {
                // Refused or reshaped for the host in this state (the cue stack is the rules' own, the
                // monitor matrix follows the surround mode): written as the rules write it.
                api->MAPI_lock(true);
                result = e(w.module).setModuleValueAndDirty(w.module, w.channel, w.param, value, 8191);
                api->MAPI_lock(false);
            }
            EXPECT_TRUE(result == kMAPI_OK || result == kErrSameParam) << value << ": " << result;
            EXPECT_EQ(api->MAPI_getValue(module, param, channel, true, &status), value);
            EXPECT_EQ(api->MAPI_getValue(module, param, channel, false, &status), value);
        }
    }
}
