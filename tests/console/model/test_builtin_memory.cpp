// The memory built over the console's own map and initial data.
#include "console/link/ModuleNameTable.h"
#include "console/model/CElementVSC.h"
#include "console/model/CMixerMemory.h"
#include "console/model/ChannelHelpers.h"
#include "console/model/InitialData.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The buffers are declared before the memory, so they are destroyed after it and the storage
// outlives its user. Null tables select the console's own.
struct Builtin {
    CMemoryBuffers buffers;
    std::unique_ptr<CMixerMemory> memory = std::make_unique<CMixerMemory>();
    explicit Builtin(const TMemoryTables* tables = nullptr) {
        buffers.create(*memory, tables);
        memory->initialise(true);
    }
    CElement& e(int module) { return *memory->element(module); }
    CElement** elements() { return memory->elements(); }
};

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A record is sealed when its last big-endian word is the complement of the sum of all words
// before it, modulo 2^32. Words 1 and 2 sum to 3, so the seal would be 0xFFFFFFFC. The length must
// be a multiple of four and at least 4.
bool sealed(const std::uint8_t* record, std::size_t length) {
    const std::size_t n = length / 4;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i++)
        sum += be32(record + 4 * i);
    return be32(record + 4 * (n - 1)) == ~sum;
}

} // namespace

TEST(BuiltinMemory, BuildsAndFitsItsPools) {
    Builtin b;
    EXPECT_EQ(b.memory->elementCount(), 402u);
    EXPECT_EQ(b.memory->poolUsed(1), 0u) << "no pool overflowed to the heap";
    EXPECT_EQ(b.memory->heapBlockCount(), 0u);
    EXPECT_LE(b.memory->poolUsed(0), 15808u);
    // These four input patches must be built as the derived class; the slot output patch checked
    // after them must not be, which shows that the choice is made per module.
    for (int m : {NSModule::kPatchInInput, NSModule::kPatchInInsertInput, NSModule::kPatchOutInsertInput,
                  NSModule::kPatchMonitorInsertInput})
        EXPECT_NE(dynamic_cast<CElementVSC*>(&b.e(m)), nullptr) << m;
    EXPECT_EQ(dynamic_cast<CElementVSC*>(&b.e(NSModule::kPatchInSlotOutSrc)), nullptr);
    // The argument is a collection number, not a channel, so element 0 can answer for every
    // collection.
    EXPECT_EQ(b.e(0).recordVersion(0), 2) << "scene records";
    EXPECT_EQ(b.e(0).recordVersion(12), 2) << "setup memory";
    EXPECT_EQ(b.e(0).recordVersion(13), 1) << "user-defined keys";
}

TEST(BuiltinMemory, InitialDataBlocksHaveTheirSizesTitlesVersionsAndChecksums) {
    Builtin b;
    struct Block {
        int index;
        // A block may hold several records back to back: bytes is the whole length and recordBytes
        // the stride. Block 8 has 2296 / 56 = 41 records, each with its own title, version and
        // checksum.
        std::uint32_t bytes;
        std::uint32_t recordBytes;
        int version;
    };
    // The packed blocks with their stated sizes, and the unpacked ones.
    const Block blocks[] = {
        {1, 15776, 15776, 2}, {2, 540, 540, 1},  {8, 2296, 56, 0},    {18, 88, 88, 0},
        {19, 5152, 92, 0},    {20, 356, 356, 0}, {26, 5784, 5784, 0}, {23, 14872, 14872, 0},
        {25, 4120, 4120, 0},  {9, 336, 84, 0},   {12, 336, 84, 0},    {11, 336, 84, 0},
        {21, 1720, 1720, 2},  {22, 304, 304, 1}, {3, 340, 340, 1},    {4, 276, 276, 0},
        {5, 144, 144, 0},     {6, 92, 92, 0},    {7, 144, 144, 0},    {10, 224, 56, 0},
        {13, 160, 32, 0},     {14, 1184, 32, 0}, {17, 1184, 32, 0},   {24, 156, 156, 1}};
    for (const Block& block : blocks) {
        SCOPED_TRACE(block.index);
        const TInitialDataBlock data = b.memory->initialDataBlock(block.index);
        // Fatal checks, because the loop below would otherwise read through a null pointer or walk
        // a wrong length. A failure ends the whole test, not just this block.
        ASSERT_NE(data.data, nullptr);
        ASSERT_EQ(data.length, block.bytes);
        for (std::uint32_t at = 0; at < data.length; at += block.recordBytes) {
            const std::uint8_t* record = data.data + at;
            // The title field is 16 bytes padded with spaces and has no terminator, hence the
            // explicit length.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), 16), "Initial Data    ");
            // The version follows the title as a big-endian 16-bit value.
            EXPECT_EQ(record[16] << 8 | record[17], block.version);
            EXPECT_TRUE(sealed(record, block.recordBytes));
        }
    }
    // The indexes just outside the table's range have no block, which is reported as a null
    // pointer.
    EXPECT_EQ(b.memory->initialDataBlock(0).data, nullptr);
    EXPECT_EQ(b.memory->initialDataBlock(27).data, nullptr);
}

TEST(BuiltinMemory, TheInitialSceneRecordIsTheSceneImage) {
    Builtin b;
    // Built from the record layouts by the build tool, laid out by the model's allocation rule:
    // the scene record after its 20-byte header holds pool 0 byte for byte.
    const TInitialDataBlock scene = b.memory->initialDataBlock(1);
    ASSERT_EQ(scene.length, 15776u);
    const std::uint32_t used = b.memory->poolUsed(0);
    // The 24 bytes are the 20-byte header and the 4-byte checksum at the end, so the image has to
    // fit in what remains. This also keeps the comparison below inside the record.
    ASSERT_LE(used + 24, scene.length);
    // The initial fix-ups recompute the output patch as after a recall of its entry 0, which
    // numbers the scene's output patch link 1; everything else is the record's.
    CElement& link = b.e(NSModule::kSceneOutPatchLink);
    EXPECT_EQ(link.readRaw(0, 1, 2), 1);
    // Puts back the 0 that the record holds, so that the byte comparison sees no difference from
    // the fix-up.
    link.writeRaw(0, 1, 0, 2);
    EXPECT_EQ(std::memcmp(scene.data + 20, b.memory->liveImageBase(), used), 0);

    // A value written to a scene module lands at its image offset, big-endian.
    CElement& sends = b.e(NSModule::kInputToMix);
    int element = 0;
    // Finds the first element stored in two bytes. The search ends only on a match, so the module
    // must have one.
    while (sends.storageSize(element) != 2)
        element++;
    std::uint32_t offset = 0, bytes = 0, bit = 0;
    ASSERT_EQ(sends.imageOffset(5, element, &offset, &bytes, &bit), kErrNone);
    ASSERT_EQ(bytes, 2u);
    // The two bytes differ, so a swapped byte order would show: 0x01 has to come first whatever
    // the host's own order is.
    sends.writeRaw(5, element, 0x015A, 0);
    EXPECT_EQ(b.memory->liveImageBase()[offset], 0x01);
    EXPECT_EQ(b.memory->liveImageBase()[offset + 1], 0x5A);
}

TEST(BuiltinMemory, EditCheckOfARealParameterThroughTestRuleTables) {
    // The first parameter with an edit check; a test table refuses through that id.
    int module = -1, element = -1;
    unsigned id = 0;
    {
        // The probe memory lives only in this scope and is gone before the memory under test is
        // built.
        Builtin probe;
        for (int m = 1; m < 402 && module < 0; m++) {
            CElement& e = probe.e(m);
            for (int p = 0; p < e.paramCount() && module < 0; p++)
                if (e.paramTypeRow(p)->editCheck != 0 && e.poolTag() != CElement::kNoStorageTag &&
                    e.staticMax(p) > e.staticMin(p)) {
                    module = m;
                    element = p;
                    id = e.paramTypeRow(p)->editCheck;
                }
        }
    }
    // Still -1 if nothing matched; stopping here keeps the id and element from being used unset.
    ASSERT_GT(module, 0);
    // Static, so the table outlives the memory that calls through it. The lambda captures nothing,
    // which lets it convert to the plain function pointer the table holds.
    static std::array<TEditCheckFn, kEditCheckCount> checks{};
    checks.fill(nullptr);
    checks[id] = [](CElement**, TParamRef*, int) -> std::int16_t { return -18; };
    // Starts from the console's own tables and swaps only the edit checks, so the map and the
    // other rules stay real.
    TMemoryTables tables = builtinMemoryTables();
    tables.editCheck = checks.data();
    Builtin b(&tables);
    CElement& e = b.e(module);
    const int before = e.readRaw(0, element, 2);
    // Writing the current value would prove nothing, so this takes the maximum, or the minimum
    // when the value is already at the maximum.
    const int other = before == e.staticMax(element) ? e.staticMin(element) : e.staticMax(element);
    // The rule's -18 must come back to the caller as kErrParamLocked, and the stored value must
    // not have moved.
    EXPECT_EQ(e.setValue(0, element, other, 8191, 2), kErrParamLocked);
    EXPECT_EQ(e.readRaw(0, element, 2), before);
}

TEST(BuiltinMemory, ChannelActiveFollowsMuteGroupsAndMuteSafe) {
    using namespace NSModule;
    Builtin b;
    // The setter takes a module number, so any element can serve as the way in to all modules.
    CElement& any = b.e(0);
    any.setModuleValueAndDirty(kInputOn, 4, kChannelOn, 1, 0);
    EXPECT_TRUE(channelActive(b.elements(), kInputOn, 4));
    // The mute assignment is a bit mask with one bit per group: 1 << 3 puts the channel in group
    // 3. The next line turns on that group's master, which is channel 3 of the master module.
    any.setModuleValueAndDirty(kInputMute, 4, 0, 1 << 3, 0);
    any.setModuleValueAndDirty(kSceneMuteMaster, 3, 0, 1, 0);
    EXPECT_FALSE(channelActive(b.elements(), kInputOn, 4)) << "muted by group 3";
    // The assignment and the master both stay set, so only the mute-safe flag can bring the
    // channel back.
    any.setModuleValueAndDirty(kMuteSafeInput, 4, 0, 1, 0);
    EXPECT_TRUE(channelActive(b.elements(), kInputOn, 4)) << "mute-safe";
    // Mute-safe is still on here, which shows that it overrides the mute groups but not the
    // channel's own switch.
    any.setModuleValueAndDirty(kInputOn, 4, kChannelOn, 0, 0);
    EXPECT_FALSE(channelActive(b.elements(), kInputOn, 4)) << "switched off";
    EXPECT_FALSE(channelActive(b.elements(), kSceneMuteMaster, 0)) << "not an on module";
}

TEST(BuiltinMemory, ChannelActiveUnderSolo) {
    using namespace NSModule;
    Builtin b;
    CElement& any = b.e(0);
    any.setModuleValueAndDirty(kInputOn, 4, kChannelOn, 1, 0);
    // All mixes are switched on first, so a mix found inactive later could only be the work of
    // solo.
    for (int mix = 0; mix < 24; mix++)
        any.setModuleValueAndDirty(kMixOn, mix, kChannelOn, 1, 0);
    any.setModuleValueAndDirty(kSetupCue, 0, kSoloOn, 1, 0);
    // With solo on and this value at 2, input 4 drops out although its switch is on, while the
    // mixes stay active.
    any.setModuleValueAndDirty(kSetupCue, 0, kCueActive, 2, 0);
    EXPECT_FALSE(channelActive(b.elements(), kInputOn, 4));
    for (int mix = 0; mix < 24; mix++)
        EXPECT_TRUE(channelActive(b.elements(), kMixOn, mix)) << mix;
    // Solo itself is unchanged, so the input returns purely through its solo-safe flag.
    any.setModuleValueAndDirty(kSetupSoloSafeInput, 4, 0, 1, 0);
    EXPECT_TRUE(channelActive(b.elements(), kInputOn, 4));
}

TEST(BuiltinMemory, HX716BehindAPatchSource) {
    using namespace NSModule;
    Builtin b;
    CElement& any = b.e(0);
    THX716InputInfo info{};
    // Starts true so that the false expected below must have been written by the call.
    bool found = true;
    // The initial fix-ups name this console the head amplifiers' host; without a host nothing is
    // found behind a source.
    any.setModuleValueAndDirty(kHX716Host, 0, kHX716HostID, 0, 0);
    hx716InfoForPatchSource(b.elements(), 9, &info, &found);
    EXPECT_FALSE(found);
    // The record is filled with defaults even though nothing was found; compare the cascaded slot
    // at the end, which leaves it alone.
    EXPECT_EQ(info.hpfFrequency, 28);
    EXPECT_EQ(info.unit, 0);

    any.setModuleValueAndDirty(kHX716Host, 0, kHX716HostID, 1, 0);
    // Source 9 leads to the first input of unit 10, so distinctive values are placed there to show
    // that the right unit was read.
    any.setModuleValueAndDirty(kHX716, 10, kHX716Gain1, 33, 0);
    any.setModuleValueAndDirty(kHX716, 10, kHX716Phantom1, 1, 0);
    hx716InfoForPatchSource(b.elements(), 9, &info, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(info.unit, 10);
    EXPECT_EQ(info.input, 0);
    EXPECT_EQ(info.gain, 33);
    EXPECT_EQ(info.phantom, 1);

    // Port 1 on unit 5 puts source 60 behind it as input 3. The record still holds unit 10 and
    // input 0 from the last call, so both fields have to change.
    any.setModuleValueAndDirty(kSetupHX716, 5, kHX716Port, 1, 0);
    hx716InfoForPatchSource(b.elements(), 60, &info, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(info.unit, 5);
    EXPECT_EQ(info.input, 3);

    any.setModuleValueAndDirty(kBackupSlotCascade, 3, kSlotCascade, 2, 0);
    // A marker that the call would overwrite if it touched the record.
    info.unit = 77;
    hx716InfoForPatchSource(b.elements(), 60, &info, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(info.unit, 77) << "a cascaded slot leaves the record untouched";
}

TEST(BuiltinMemory, CountSourceUse) {
    using namespace NSModule;
    Builtin b;
    CElement& any = b.e(0);
    // Clears the initial patching of all four modules, so that only the two assignments below can
    // be counted.
    for (int m : {kPatchInInput, kPatchInInsertInput, kPatchOutInsertInput, kPatchMonitorInsertInput})
        for (int c = 0; c < b.e(m).channelCount(); c++)
            any.setModuleValueAndDirty(m, c, 0, 0, 0);
    any.setModuleValueAndDirty(kPatchInInput, 3, 0, 17, 0);
    // Uses a different module from the line above, so a total of 2 needs the count to run across
    // modules.
    any.setModuleValueAndDirty(kPatchOutInsertInput, 30, 0, 17, 0);
    EXPECT_EQ(countSourceUse(b.elements(), false, 17), 2);
    // Nearly all channels now hold 0, yet the count is 0: source 0 stands for no patch and is not
    // counted as a use.
    EXPECT_EQ(countSourceUse(b.elements(), false, 0), 0);
}

TEST(BuiltinMemory, InitialRecordsApplyAsWhatTheyAre) {
    // User-defined keys: one bank of 304 bytes (four banks would be 1,144). DCA fader modes: all six
    // memories in 156 bytes (one is 60). A length that is neither is not applied.
    EXPECT_EQ(initialDataChannel(304, 304, 1144), 0);
    EXPECT_EQ(initialDataChannel(156, 60, 156), 0x8000);
    // When one record and the full set have the same length, the full-set answer 0x8000 wins over
    // channel 0.
    EXPECT_EQ(initialDataChannel(1720, 1720, 1720), 0x8000);
    EXPECT_EQ(initialDataChannel(300, 304, 1144), -1);
    // A zero length is refused even though it equals both sizes.
    EXPECT_EQ(initialDataChannel(0, 0, 0), -1);
}

TEST(BuiltinMemory, TheModelsModuleNumbersNameTheRightModules) {
    using namespace NSModule;
    // Pairs each constant with its own spelling, so a number that has drifted from the module name
    // table fails under its own name.
    const struct {
        int module;
        const char* name;
    } modules[] = {
        {kNumModules, "kNumModules"},
        {kSceneDateTime, "kSceneDateTime"},
        {kSceneInPatchLink, "kSceneInPatchLink"},
        {kSceneOutPatchLink, "kSceneOutPatchLink"},
        {kSceneHALink, "kSceneHALink"},
        {kSceneMuteMaster, "kSceneMuteMaster"},
        {kMixPair, "kMixPair"},
        {kMixType, "kMixType"},
        {kInputPair, "kInputPair"},
        {kInputOn, "kInputOn"},
        {kInputPan, "kInputPan"},
        {kInputMute, "kInputMute"},
        {kInputDCA, "kInputDCA"},
        {kInputToMix, "kInputToMix"},
        {kInputToMixPan, "kInputToMixPan"},
        {kMixOn, "kMixOn"},
        {kMixToMatrixLevel, "kMixToMatrixLevel"},
        {kMixToMatrixPan, "kMixToMatrixPan"},
        {kMixGroup, "kMixGroup"},
        {kMixDCA, "kMixDCA"},
        {kMatrixPair, "kMatrixPair"},
        {kMatrixOn, "kMatrixOn"},
        {kMatrixGroup, "kMatrixGroup"},
        {kMatrixDCA, "kMatrixDCA"},
        {kStereoPair, "kStereoPair"},
        {kStereoOn, "kStereoOn"},
        {kStereoToMatrixLevel, "kStereoToMatrixLevel"},
        {kStereoToMatrixPan, "kStereoToMatrixPan"},
        {kStereoGroup, "kStereoGroup"},
        {kStereoDCA, "kStereoDCA"},
        {kDCAAssignNum, "kDCAAssignNum"},
        {kGEQ, "kGEQ"},
        {kEffect, "kEffect"},
        {kSceneReserved, "kSceneReserved"},
        {kPatchInInput, "kPatchInInput"},
        {kPatchInInsertInput, "kPatchInInsertInput"},
        {kPatchInOMNIOutSrc, "kPatchInOMNIOutSrc"},
        {kPatchInSlotOutSrc, "kPatchInSlotOutSrc"},
        {kPatchInEffectSrc, "kPatchInEffectSrc"},
        {kPatchInGEQSrc, "kPatchInGEQSrc"},
        {kPatchInD2trSrc, "kPatchInD2trSrc"},
        {kPatchOutInsertInput, "kPatchOutInsertInput"},
        {kPatchMonitorInsertInput, "kPatchMonitorInsertInput"},
        {kPatchOutOMNIOutSrc, "kPatchOutOMNIOutSrc"},
        {kPatchOutSlotOutSrc, "kPatchOutSlotOutSrc"},
        {kPatchOutEffectSrc, "kPatchOutEffectSrc"},
        {kHX716Host, "kHX716Host"},
        {kHX716, "kHX716"},
        {kSetupPasteFilterIn, "kSetupPasteFilterIn"},
        {kSetupPasteFilterOut, "kSetupPasteFilterOut"},
        {kSetupGlobalPasteFilterIn, "kSetupGlobalPasteFilterIn"},
        {kSetupGlobalPasteFilterOut, "kSetupGlobalPasteFilterOut"},
        {kSetupGlobalPasteChSelOut, "kSetupGlobalPasteChSelOut"},
        {kSetupHX716, "kSetupHX716"},
        {kSetupSoloSafeInput, "kSetupSoloSafeInput"},
        {kSetupSoloSafeMix, "kSetupSoloSafeMix"},
        {kSetupSoloSafeMatrix, "kSetupSoloSafeMatrix"},
        {kSetupSoloSafeStereo, "kSetupSoloSafeStereo"},
        {kSetupCue, "kSetupCue"},
        {kSetupCueInput, "kSetupCueInput"},
        {kSetupCueMix, "kSetupCueMix"},
        {kSetupCueMatrix, "kSetupCueMatrix"},
        {kSetupCueStereo, "kSetupCueStereo"},
        {kSetupCueDCA, "kSetupCueDCA"},
        {kSetupCueKeyIn, "kSetupCueKeyIn"},
        {kMuteSafeInput, "kMuteSafeInput"},
        {kMuteSafeMix, "kMuteSafeMix"},
        {kMuteSafeMatrix, "kMuteSafeMatrix"},
        {kMuteSafeStereo, "kMuteSafeStereo"},
        {kSetupTrackingRecallIn, "kSetupTrackingRecallIn"},
        {kSetupTrackingRecallStereo, "kSetupTrackingRecallStereo"},
        {kSetupVSCOn, "kSetupVSCOn"},
        {kSetupVSCTable, "kSetupVSCTable"},
        {kBackupKeySelect, "kBackupKeySelect"},
        {kBackupLibraryTitle, "kBackupLibraryTitle"},
        {kBackupLibraryExtra, "kBackupLibraryExtra"},
        {kBackupLibrary, "kBackupLibrary"},
        {kBackupSolo, "kBackupSolo"},
        {kBackupSlotCascade, "kBackupSlotCascade"},
    };
    // Compares the characters, not the pointers, and a null name counts as a failure instead of
    // being read.
    for (const auto& m : modules)
        EXPECT_STREQ(moduleName(m.module), m.name) << m.module;

    // A parameter number has meaning only within its module, so each entry names both.
    const struct {
        int module, parameter;
        const char* name;
    } elements[] = {
        {kInputOn, kChannelOn, "kChannelOn"},
        {kInputPan, kPanMode, "kPanMode"},
        {kInputPan, kChannelPan, "kChannelPan"},
        {kInputToMix, kFollowPan, "kFollowPan"},
        {kMixType, kMixTypeFix, "kMixTypeFix"},
        {kGEQ, kGEQFlat, "kGEQFlat"},
        {kSetupCue, kSoloOn, "kSoloOn"},
        {kSetupCue, kCueLast, "kCueLast"},
        {kSetupCue, kCueActive, "kCueActive"},
        {kSetupCueInput, kCueOn, "kCueOn"},
        {kBackupSolo, kSoloLocal, "kSoloLocal"},
        {kBackupSolo, kSoloGlobal, "kSoloGlobal"},
        {kDCAAssignNum, kDCAAssignIn, "kDCAAssignIn"},
        {kDCAAssignNum, kDCAAssignOut, "kDCAAssignOut"},
        {kHX716Host, kHX716HostID, "kHX716HostID"},
        {kSetupHX716, kHX716Port, "kHX716Port"},
        {kHX716, kHX716Type, "kHX716Type"},
        {kHX716, kHX716Gain1, "kHX716Gain1"},
        {kHX716, kHX716HPF1, "kHX716HPF1"},
        {kHX716, kHX716HPFFreq1, "kHX716HPFFreq1"},
        {kHX716, kHX716Phantom1, "kHX716Phantom1"},
        {kBackupSlotCascade, kSlotCascade, "kSlotCascade"},
        {kBackupKeySelect, kKeySelectSelCh, "kKeySelectSelCh"},
        {kBackupKeySelect, kKeySelectIn, "kKeySelectIn"},
        {kBackupKeySelect, kKeySelectPreview, "kKeySelectPreview"},
        {kBackupLibrary, kLibEditFlag, "kLibEditFlag"},
        {kBackupLibrary, kLibUndoStatus, "kLibUndoStatus"},
        {kSetupVSCOn, kVSCOn, "kVSCOn"},
        {kSetupVSCTable, kVSCTable, "kVSCTable"},
    };
    for (const auto& e : elements)
        EXPECT_STREQ(elementName(e.module, e.parameter), e.name) << e.module << "/" << e.parameter;
}
