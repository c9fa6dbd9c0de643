// Dynamic limits and defaults over the real map: what minValue, maxValue and defaultValue answer
// and what a checked write stores.
#include "RulesTestSupport.h"

#include "console/model/RuleTables.h"
#include "console/rules/DynamicRanges.h"
#include "console/rules/EffectTypes.h"

using namespace rules_test;
using namespace NSRules;

namespace {

// One case sets a single governing parameter and then reads the limits of the parameter that
// depends on it. When setModule is -1 the limits hold on a console left as built.
struct LimitCase {
    const char* what;
    int setModule, setChannel, setElement, setValue; // the parameter the limit depends on (-1 none)
    int module, channel, element;
    int minimum, maximum;
};

} // namespace

TEST(DynamicRanges, LimitsFollowTheParametersTheyDependOn) {
    // Limits that count entries are zero based: a monitor list of 10 gives 0 to 9, and an empty
    // scene list gives 0 to 0, not a maximum of -1. For the day, channel 1 holds month 1, which is
    // February, and the untouched year 0 stands for 2000, so the last index is 28.
    const LimitCase cases[] = {
        {"comp ratio, type 2", M::kInputComp, 3, P::kInputComp::kCompType, 2, M::kInputComp, 3,
         P::kInputComp::kCompRatio, 0, 14},
        {"comp ratio, type 0", M::kMixComp, 1, P::kMixComp::kCompType, 0, M::kMixComp, 1,
         P::kMixComp::kCompRatio, 0, 15},
        {"comp knee, type 1", M::kMatrixComp, 0, P::kMatrixComp::kCompType, 1, M::kMatrixComp, 0,
         P::kMatrixComp::kCompKnee, 0, 5},
        {"GEQ gain, limit type 1", M::kGEQ, 2, P::kGEQ::kGEQLimitType, 1, M::kGEQ, 2, P::kGEQ::kGEQGain1 + 7,
         -120, 120},
        {"GEQ gain, limit type 2", M::kGEQ, 2, P::kGEQ::kGEQLimitType, 2, M::kGEQ, 2, P::kGEQ::kGEQGain1, -60,
         60},
        {"GEQ gain, limit type 0", M::kGEQ, 2, P::kGEQ::kGEQLimitType, 0, M::kGEQ, 2, P::kGEQ::kGEQGain1,
         -150, 150},
        {"gate threshold, type 1", M::kInputGate, 5, P::kInputGate::kGateType, 1, M::kInputGate, 5,
         P::kInputGate::kGateThreshold, -540, 0},
        {"gate threshold, type 0", M::kInputGate, 5, P::kInputGate::kGateType, 0, M::kInputGate, 5,
         P::kInputGate::kGateThreshold, -720, 0},
        {"day of February 2000", M::kSceneDateTime, 1, 0, 1, M::kSceneDateTime, 2, 0, 0, 28},
        {"hour", -1, 0, 0, 0, M::kSceneDateTime, 3, 0, 0, 23},
        {"GPI parameter, function 3", M::kSetupGPIInput, 1, P::kSetupGPIInput::kGPIFunc, 3, M::kSetupGPIInput,
         1, P::kSetupGPIInput::kGPIParam, 0, 97},
        {"fader start param 1, type 3", M::kSetupFaderStart, 0, P::kSetupFaderStart::kFaderStartType, 3,
         M::kSetupFaderStart, 0, P::kSetupFaderStart::kFaderStartParam1, 0, 1},
        {"slot format in, enable 1", M::kBackupDIOSlot, 2, P::kBackupDIOSlot::kSlotCardInFormEnable, 1,
         M::kSetupSlotParam, 2, P::kSetupSlotParam::kSlotHighFsFormIn, 0, 0},
        {"QRX monitor list", M::kQRXMonSetup, 0, P::kQRXMonSetup::kQRXMonListMax, 10, M::kQRXMonSetup, 0,
         P::kQRXMonSetup::kQRXMonListLast, 0, 9},
        {"QRX scene numbers, none", M::kQRXScene, 0, P::kQRXScene::kQRXMaxNo, 0, M::kQRXScene, 0,
         P::kQRXScene::kQRXLastNo, 0, 0},
        {"QRX monitor port by in port 2", M::kQRXSetup, 0, P::kQRXSetup::kQRXInPort, 2, M::kQRXSetup, 0,
         P::kQRXSetup::kQRXMonitorPort, 0, 16},
        {"QRX parameter", -1, 0, 0, 0, M::kQRXParameter, 0, P::kQRXParameter::kQRXParam, 0, 0},
        {"library numbers of the scene", -1, 0, 0, 0, M::kBackupLibrary, 0, P::kBackupLibrary::kLibNow, 0,
         500},
        {"library numbers of the effects", -1, 0, 0, 0, M::kBackupLibrary, 10, P::kBackupLibrary::kLibLast, 1,
         199},
        {"user key, function 2, param 1 = 5", M::kSetupUserDefine, 7, P::kSetupUserDefine::kUdefFunc, 2,
         M::kSetupUserDefine, 7, P::kSetupUserDefine::kUdefParam1, 0, 9},
        {"user key, function 7", M::kSetupUserDefine, 7, P::kSetupUserDefine::kUdefFunc, 7,
         M::kSetupUserDefine, 7, P::kSetupUserDefine::kUdefParam2, 1, 199},
        {"cascade in port, from 3", M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeFrom, 3,
         M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeInPortSel, 2, 4},
        {"locate frame, remote on", M::kSetupRemoteFunc, 0, 0, 1, M::kSetupLocTime422, 4,
         P::kSetupLocTime422::kMachineLocTimeFrame, 0, 74},
        {"active count channel 10", -1, 0, 0, 0, M::kBackupNumRecallSafe, 10, 0, 0, 120},
        {"extra channel 6", -1, 0, 0, 0, M::kBackupLibraryExtra, 6, 0, 0, 3},
        {"trigger channel 2: fader starts", -1, 0, 0, 0, M::kBackupExcludeTrigger, 2, 0, 0, 56},
    };
    for (const LimitCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a new console, so a type set by an earlier case cannot change the
        // limits of this one.
        Console c;
        if (k.setModule >= 0)
            c.set(k.setModule, k.setChannel, k.setElement, k.setValue);
        // The limit calls take the element first and the channel second, while value, write and
        // defaultValue take the channel first. All are plain integers, so a swap would compile.
        EXPECT_EQ(c.e(k.module).minValue(k.element, k.channel), k.minimum);
        EXPECT_EQ(c.e(k.module).maxValue(k.element, k.channel), k.maximum);
    }
}

TEST(DynamicRanges, ChecksWritesStoreWithinTheDynamicLimits) {
    Console c;
    // GEQ limit type 3: the gains lie in -240..0.
    c.set(M::kGEQ, 4, P::kGEQ::kGEQLimitType, 3);
    // The starting value lies inside -240 to 0, so the 0 and the -240 read back can come from
    // nothing but the two writes.
    c.set(M::kGEQ, 4, P::kGEQ::kGEQGain1, -30);
    // A value out of range is no error: the write answers 0 and stores the nearest limit, here 0
    // for 60.
    EXPECT_EQ(c.write(M::kGEQ, 4, P::kGEQ::kGEQGain1, 60), 0);
    EXPECT_EQ(c.value(M::kGEQ, 4, P::kGEQ::kGEQGain1), 0);
    EXPECT_EQ(c.write(M::kGEQ, 4, P::kGEQ::kGEQGain1, -300), 0);
    EXPECT_EQ(c.value(M::kGEQ, 4, P::kGEQ::kGEQGain1), -240);

    // A compressor of type 2 takes ratios up to 14.
    c.set(M::kInputComp, 0, P::kInputComp::kCompType, 2);
    // The ratio 15 is allowed for type 0, so it is the type that lowers the result to 14.
    EXPECT_EQ(c.write(M::kInputComp, 0, P::kInputComp::kCompRatio, 15), 0);
    EXPECT_EQ(c.value(M::kInputComp, 0, P::kInputComp::kCompRatio), 14);

    // Day index of February by the year: 28 in 2000 and 2004, 27 in 2001 and 2100.
    for (int year : {0, 4, 1, 100}) {
        c.set(M::kSceneDateTime, 0, 0, year);
        c.set(M::kSceneDateTime, 1, 0, 1);
        // Starting from day 0 makes sure that the value read back is the result of the write
        // below.
        c.set(M::kSceneDateTime, 2, 0, 0);
        // Index 31 lies past the end of every month, so the write stores the last day that the
        // year and month allow.
        c.write(M::kSceneDateTime, 2, 0, 31);
        EXPECT_EQ(c.value(M::kSceneDateTime, 2, 0), (year == 0 || year == 4) ? 28 : 27) << year;
    }
}

TEST(DynamicRanges, TimecodeTimeIsComparedUnsignedAndLimitedByTheFrameRate) {
    Console c;
    namespace T = P::kSetupTCEventParams;
    c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 4);
    // The time packs hours, minutes, seconds and frames into one byte each, so 0x17, 0x3B, 0x3B,
    // 0x18 is 23:59:59 and frame 24, the last frame at rate 4.
    EXPECT_EQ(std::uint32_t(c.e(M::kSetupTCEventParams).maxValue(T::kTCEventStartTime, 0)), 0x173B3B18u);
    EXPECT_EQ(c.write(M::kSetupTCEventParams, 0, T::kTCEventStartTime, 0x173B3B1D), 0); // 23:59:59:29
    EXPECT_EQ(std::uint32_t(c.value(M::kSetupTCEventParams, 0, T::kTCEventStartTime)), 0x173B3B18u);
    // A value with the top bit set is above the maximum, not below the minimum.
    EXPECT_EQ(c.write(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime, std::int32_t(0x80000000u)), 0);
    EXPECT_EQ(std::uint32_t(c.value(M::kSetupTCEventParams, 0, T::kTCEventOffsetTime)), 0x173B3B18u);
    // Rates 0 and 5 give frames 29 and 23.
    c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 0);
    EXPECT_EQ(std::uint32_t(c.e(M::kSetupTCEventParams).maxValue(T::kTCEventStartTime, 0)), 0x173B3B1Du);
    c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 5);
    EXPECT_EQ(std::uint32_t(c.e(M::kSetupTCEventParams).maxValue(T::kTCEventStartTime, 0)), 0x173B3B17u);
}

TEST(DynamicRanges, StoredValuesBeyondTheTablesGiveTheStaticLimits) {
    Console c;
    // Stored values no checked write could make: the limit tables are not read past their end.
    c.set(M::kSceneDateTime, 1, 0, 200);
    EXPECT_EQ(c.e(M::kSceneDateTime).maxValue(0, 2), c.e(M::kSceneDateTime).staticMax(0));

    namespace T = P::kSetupTCEventParams;
    // Frame rates run from 0 to 5, so 9 has no frame count and the packed limit cannot be formed.
    c.set(M::kSetupTCEventParams, 0, T::kTCEventFrameRate, 9);
    EXPECT_EQ(c.e(M::kSetupTCEventParams).maxValue(T::kTCEventStartTime, 0),
              c.e(M::kSetupTCEventParams).staticMax(T::kTCEventStartTime));

    namespace U = P::kSetupUserDefine;
    // Function 40 lies past the last row of the user key table, so both limits of both parameters
    // must come from the static row.
    c.set(M::kSetupUserDefine, 3, U::kUdefFunc, 40);
    CElement& keys = c.e(M::kSetupUserDefine);
    for (int element : {int(U::kUdefParam1), int(U::kUdefParam2)}) {
        EXPECT_EQ(keys.minValue(element, 3), keys.staticMin(element));
        EXPECT_EQ(keys.maxValue(element, 3), keys.staticMax(element));
    }

    // The same rule holds for an effect type without a parameter table: the static maximum
    // answers.
    c.set(M::kEffect, 2, P::kEffect::kEffectType, 200);
    EXPECT_EQ(c.e(M::kEffect).maxValue(P::kEffect::kEffectParam1, 2),
              c.e(M::kEffect).staticMax(P::kEffect::kEffectParam1));
}

TEST(DynamicRanges, ADynamicLimitNeverPassesWhatTheStorageHolds) {
    Console c;
    namespace U = P::kSetupUserDefine;
    // Function 22 allows 510 for a parameter stored in one unsigned byte.
    c.set(M::kSetupUserDefine, 0, U::kUdefFunc, 22);
    // The case needs a table limit wider than the storage. If row 22 changed, this line would show
    // that the checks below no longer test the cap.
    EXPECT_EQ(gUserDefineLimitTable[22].param1Max, 510);
    EXPECT_EQ(c.e(M::kSetupUserDefine).maxValue(U::kUdefParam1, 0), 255);
    // The value 400 is within the table limit of 510 but not within a byte. Without the cap it
    // would be cut to its low eight bits, 400 - 256 = 144; with it, 255 is stored.
    EXPECT_EQ(c.write(M::kSetupUserDefine, 0, U::kUdefParam1, 400), 0);
    EXPECT_EQ(c.value(M::kSetupUserDefine, 0, U::kUdefParam1), 255);
    // Its param 2 range is the full unsigned word of the table.
    EXPECT_EQ(std::uint32_t(c.e(M::kSetupUserDefine).maxValue(U::kUdefParam2, 0)), 0xC5E7D1B3u);
}

TEST(DynamicRanges, OneBitRowsAnswerTheirRangesAsTheHandlersGiveThem) {
    // Parameters the map still keeps narrower than their ranges: their handlers are asked
    // directly; minValue and maxValue give the handler's limit within the storage.
    Console c;
    // The id is the index of the handler in the dynamic range table, so moving a handler there
    // means changing the number here.
    const struct {
        int id, module, channel, element, minimum, maximum;
    } cases[] = {
        {7, M::kQRXSetup, 0, P::kQRXSetup::kQRXInPort, 0, 6},
        {12, M::kQRXSetup, 0, P::kQRXSetup::kQRXOutPort, 0, 6},
        {29, M::kSetupPreferenceByte, 2, 0, 0, 7},
        {29, M::kSetupPreferenceByte, 7, 0, 0, 1},
        {30, M::kSetupPreference, 22, 0, 0, 0},
        {30, M::kSetupPreference, 5, 0, 0, 1},
        {20, M::kSetupSlotParam, 0, P::kSetupSlotParam::kSlotHighFsFormIn, 0, 2},
        {21, M::kSetupSlotParam, 3, P::kSetupSlotParam::kSlotHighFsFormOut, 0, 2},
        {6, M::kQRXSetup, 0, P::kQRXSetup::kQRXCueNowNo, 0, 0},
        {11, M::kQRXScene, 0, P::kQRXScene::kQRXNowNo, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.id);
        CElement& m = c.e(k.module);
        // The last field hands the handler the static limit it starts from: the minimum for the
        // call with 0, the maximum for the call with 1. That is why two references are built.
        TParamRef lo{k.module, k.channel, k.element, m.staticMin(k.element)};
        TParamRef hi{k.module, k.channel, k.element, m.staticMax(k.element)};
        EXPECT_EQ(gDynamicRangeTable[k.id](c.elements(), &lo, 0), k.minimum);
        EXPECT_EQ(gDynamicRangeTable[k.id](c.elements(), &hi, 1), k.maximum);
        // The storage may narrow the range of the handler but never widen it, so the answers of
        // the map must lie within it.
        EXPECT_LE(m.maxValue(k.element, k.channel), k.maximum);
        EXPECT_GE(m.minValue(k.element, k.channel), k.minimum);
    }
}

TEST(DynamicRanges, LibraryUndoNumbersFollowTheLibraryUndoBuffers) {
    Console c;
    for (int kind = 0; kind < 12; kind++) {
        SCOPED_TRACE(kind);
        CLibraryBase* l = c.library(kind);
        const int first = l->firstEntryNumber(), last = l->lastEntryNumber();
        // The undo kinds are a bit mask: 1 for store, 2 for recall, 4 for clear and 8 for edit,
        // matching the bits paired with the elements below.
        const int kinds = l->undoKinds();
        CElement& state = c.e(M::kBackupLibrary);
        const struct {
            int element, bit;
        } undo[] = {{P::kBackupLibrary::kLibStoreUndoNum, 1},
                    {P::kBackupLibrary::kLibRecallUndoNum, 2},
                    {P::kBackupLibrary::kLibClearUndoNum, 4},
                    {P::kBackupLibrary::kLibEditUndoNum, 8}};
        for (const auto& u : undo) {
            EXPECT_EQ(libraryUndoEntryRange(c.elements(), u.bit, kind, 0), first);
            // A library without the undo buffer in question has nothing to number, so its range
            // shrinks to the first entry alone. With a mask of 3, for example, store and recall
            // reach the last entry, while clear and edit stay at the first.
            EXPECT_EQ(libraryUndoEntryRange(c.elements(), u.bit, kind, 1), (kinds & u.bit) ? last : first);
            EXPECT_EQ(state.minValue(u.element, kind), std::min(first, 0xFFFF));
        }
    }
    // Kinds run from 0 to 11, so 12 is the first one without a library and gives 0.
    EXPECT_EQ(libraryUndoEntryRange(c.elements(), 1, 12, 1), 0);
}

TEST(DynamicRanges, ConstantTablesAreTheConsoles) {
    int days = 0;
    // The table keeps the last day index of each month, for a common and a leap year. Adding 1
    // turns an index into a count of days, and the total must be 365 + 366 = 731.
    for (std::uint8_t d : gDaysPerMonthTable)
        days += d + 1;
    EXPECT_EQ(days, 365 + 366);
    // The month counts from 0, so 1 is February. Year 400 is a leap year by the 400 rule although
    // year 100 is not.
    EXPECT_EQ(lastDayIndex(0, 1), 28);
    EXPECT_EQ(lastDayIndex(100, 1), 27);
    EXPECT_EQ(lastDayIndex(400, 1), 28);
    // Month 12 and frame rate 6 are each one past the last valid value. They answer -1 and 0, so a
    // caller can tell that no limit exists.
    EXPECT_EQ(lastDayIndex(0, 12), -1);
    EXPECT_EQ(framesPerSecond(6), 0);

    long long p1 = 0, p2min = 0, p2max = 0;
    // The columns are compared by their totals, with the addends written out row by row in groups.
    // When a row changes on purpose, the matching addend has to change with it.
    for (const TUserDefineLimit& r : gUserDefineLimitTable) {
        p1 += r.param1Max;
        p2min += r.param2Min;
        // A maximum with its top bit set is negative as an int and would pull the total down. It
        // is left out here, and the one of function 22 is compared on its own below.
        if (std::uint32_t(r.param2Max) < 0x80000000u)
            p2max += r.param2Max;
    }
    EXPECT_EQ(p1, 2 + 9 + 7 + 7 + 19 + 2 + 1 + 1 + 9 + 3 + 6 + 510 + 1 + 2 + 2 + 50 + 11 + 17 + 4 + 1 + 1);
    EXPECT_EQ(p2min, 4);
    EXPECT_EQ(gUserDefineLimitTable[22].param2Max, std::int32_t(0xC5E7D1B3u));
    EXPECT_EQ(p2max, 500 + 999 + 200 + 6 * 199 + 99 + 99 + 199 + 199 + 35 + 31 + 2 + 1 + 3 + 127 + 127 + 1 +
                         11 + 23 + 1 + 11);
    int f28 = 0;
    for (std::int8_t v : gUserDefineFunc28Table)
        f28 += v;
    EXPECT_EQ(f28, 50);
    EXPECT_EQ(gUserDefineFunc34Table[1], 11);
    // Index 4 of type 3 is the knee: the defaults test below expects the same 23 from a stereo
    // compressor of type 3.
    EXPECT_EQ(gCompTypeDefaults[3][4], 23);
    EXPECT_EQ(gGateTypeDefaults[1][4], -190);
    EXPECT_EQ(gGpiFunctionLimitTable[8], 99);
}

TEST(DynamicDefaults, DefaultsFollowTypeAndChannel) {
    Console c;
    namespace C = P::kInputComp;
    c.set(M::kInputComp, 2, C::kCompType, 1);
    // Unlike the limit calls, defaultValue takes the channel first and the element second.
    EXPECT_EQ(c.e(M::kInputComp).defaultValue(2, C::kCompThreshold), -230);
    EXPECT_EQ(c.e(M::kInputComp).defaultValue(2, C::kCompAttack), 1);
    c.set(M::kStereoComp, 0, C::kCompType, 3);
    EXPECT_EQ(c.e(M::kStereoComp).defaultValue(0, C::kCompKnee), 23);
    namespace G = P::kInputGate;
    c.set(M::kInputGate, 9, G::kGateType, 1);
    EXPECT_EQ(c.e(M::kInputGate).defaultValue(9, G::kGateHold), 202);
    // Channel 8 was not given type 1 and answers 60, not 202, so the default is chosen by the type
    // of the channel asked about and not by the one set last.
    EXPECT_EQ(c.e(M::kInputGate).defaultValue(8, G::kGateHold), 60);
    // Here the channel alone decides, with no type involved: the gang default changes from 0 to 1
    // between channels 48 and 49.
    EXPECT_EQ(c.e(M::kInputAttenuator).defaultValue(48, P::kInputAttenuator::kAttGang), 0);
    EXPECT_EQ(c.e(M::kInputAttenuator).defaultValue(49, P::kInputAttenuator::kAttGang), 1);
    EXPECT_EQ(c.e(M::kSceneMIDIMessage).defaultValue(0, 0), 259);
    EXPECT_EQ(c.e(M::kSceneMIDIMessage).defaultValue(5, 0), 258);
}

TEST(DynamicDefaults, EffectParametersDefaultToTheFirstPresetOfTheirType) {
    Console c;
    CLibraryBase* effects = c.library(kLibEffect);
    // The first preset entry of the type the unit holds gives the default.
    int type = -1, value = 0;
    const int entry = effects->firstEntryNumber();
    // The type is read from the preset itself, so the test holds whatever the first entry
    // contains. A failed read must stop it, as -1 would then be stored as a type.
    ASSERT_EQ(effects->readEntryValue(std::uint16_t(entry), M::kEffect, P::kEffect::kEffectType, 0, &type),
              0);
    ASSERT_EQ(
        effects->readEntryValue(std::uint16_t(entry), M::kEffect, P::kEffect::kEffectParam1 + 2, 0, &value),
        0);
    c.set(M::kEffect, 3, P::kEffect::kEffectType, type);
    // Unit 3 was given nothing but the type, so a match with the preset shows that the default
    // comes from the library and not from the unit.
    EXPECT_EQ(c.e(M::kEffect).defaultValue(3, P::kEffect::kEffectParam1 + 2), value);
    // A type no preset holds: the row default.
    c.set(M::kEffect, 3, P::kEffect::kEffectType, 62);
    // The static default is expected just when no preset uses type 62, so the read-only entries
    // are searched first and the check is skipped if one does.
    bool presetOf62 = false;
    for (int n = effects->firstEntryNumber(); n <= effects->fixedReadOnlyMax(); n++) {
        // Resetting the type for each entry keeps the result of the previous read from counting
        // for this one.
        int t = -1;
        if (effects->readEntryValue(std::uint16_t(n), M::kEffect, P::kEffect::kEffectType, 0, &t) == 0 &&
            t == 62)
            presetOf62 = true;
    }
    if (!presetOf62) {
        EXPECT_EQ(c.e(M::kEffect).defaultValue(3, P::kEffect::kEffectParam1 + 2),
                  c.e(M::kEffect).staticDefault(P::kEffect::kEffectParam1 + 2));
    }
}

// The widest limits records are checked against hold every range a rule gives, whatever the
// parameters it depends on hold: each governing parameter is run through its values and every
// parameter with a dynamic range is compared on every channel.
TEST(DynamicRanges, TheWidestLimitsHoldEveryRangeTheRulesGive) {
    Console c;
    // Each row names a driving parameter and the highest value to try, starting from 0. All sit on
    // channel 0 but the month, which is channel 1 of the date module and runs to 11 for December.
    const struct {
        int module, element, channel, last;
    } governing[] = {
        {M::kSetupRemoteFunc, P::kSetupRemoteFunc::kRemoteFunction, 0, 1},
        {M::kGEQ, P::kGEQ::kGEQLimitType, 0, 3},
        {M::kInputGate, P::kInputGate::kGateType, 0, 1},
        {M::kInputComp, P::kInputComp::kCompType, 0, 3},
        {M::kEffect, P::kEffect::kEffectType, 0, NSEffect::kStorableTypes - 1},
        {M::kSetupGPIInput, P::kSetupGPIInput::kGPIFunc, 0, 11},
        {M::kSetupFaderStart, P::kSetupFaderStart::kFaderStartType, 0, 3},
        {M::kSetupTCEventParams, P::kSetupTCEventParams::kTCEventFrameRate, 0, 5},
        {M::kSetupDIOCascade, P::kSetupDIOCascade::kDIOCascadeFrom, 0, 4},
        {M::kSetupDIOCascade, P::kSetupDIOCascade::kDIOCascadeOutSrcSel, 0, 1},
        {M::kBackupDIOSlot, P::kBackupDIOSlot::kSlotCardInFormEnable, 0, 7},
        {M::kSceneDateTime, 0, 1, 11},
    };
    int compared = 0;
    // Compares the range in force now with the widest range, for each parameter with a range rule
    // on each of its channels. It runs again after every single change of a driver.
    auto compareAll = [&] {
        for (int m = 0; m < int(c.memory->elementCount()); m++) {
            CElement& e = c.e(m);
            for (int p = 0; p < e.paramCount(); p++) {
                const TParamTypeDesc* row = e.paramTypeRow(p);
                // Range number 0 means a fixed range, with nothing to compare. The user keys are
                // passed over, and their function is not among the drivers above either.
                if (row == nullptr || row->dynamicRange == 0 || m == M::kSetupUserDefine)
                    continue;
                for (int ch = 0; ch < e.channelCount(); ch++) {
                    int lo = 0, hi = 0;
                    e.widestRange(&lo, &hi, p, ch);
                    // Packed times and other unsigned words can have the top bit set. Compared as
                    // signed numbers they would seem to lie below the minimum.
                    const bool u32 = row->storageKind == kStorageU32;
                    const int min = e.minValue(p, ch), max = e.maxValue(p, ch);
                    EXPECT_TRUE(u32 ? std::uint32_t(min) >= std::uint32_t(lo) : min >= lo)
                        << m << "/" << p << "/" << ch << ": " << min << " below " << lo;
                    EXPECT_TRUE(u32 ? std::uint32_t(max) <= std::uint32_t(hi) : max <= hi)
                        << m << "/" << p << "/" << ch << ": " << max << " above " << hi;
                    compared++;
                }
            }
        }
    };
    for (const auto& g : governing) {
        SCOPED_TRACE(g.module);
        for (int v = 0; v <= g.last; v++) {
            // The values are not put back, so each later driver is run through with the earlier
            // ones at their last value, for example the GEQ limit type at 3.
            c.e(g.module).writeRaw(g.channel, g.element, v, 0);
            compareAll();
        }
    }
    // Guards against a test that passes because its loops found no ranged parameter at all.
    EXPECT_GT(compared, 1000);
    // Whatever the remote function holds now, a record's locate hour may run to 99.
    c.e(M::kSetupRemoteFunc).writeRaw(0, P::kSetupRemoteFunc::kRemoteFunction, 0, 0);
    int lo = 0, hi = 0;
    c.e(M::kSetupLocTime422).widestRange(&lo, &hi, P::kSetupLocTime422::kMachineLocTimeHour, 3);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
}

// A control shows the range its parameter has now, however its driver changed: a checked write,
// a rule's or the console's store, a record's bytes. Every ranged parameter of the map, on a
// channel other than the first where it has more, is marked for the observers (and only for them) when each
// parameter its range is read from changes.
TEST(DynamicRanges, EveryRangedParameterIsMarkedForTheObserversWhenItsDriverChanges) {
    Console c;
    // The three ways a driver can change: a checked write, a direct store as the rules do it, and
    // raw bytes. The marks for the observers must be the same for all of them.
    enum class Store { Checked, Rule, Bytes };
    int checked = 0;
    for (int m = 0; m < int(c.memory->elementCount()); m++) {
        CElement& ranged = c.e(m);
        for (int p = 0; p < ranged.paramCount(); p++) {
            const TParamTypeDesc* row = ranged.paramTypeRow(p);
            if (row == nullptr || row->dynamicRange == 0)
                continue;
            const TRangeDrivers& drivers = gRangeDriverTable[row->dynamicRange];
            for (int d = 0; d < drivers.count; d++) {
                const TRangeDriver& driver = drivers.driver[d];
                // A driver entry can mean the module of the ranged parameter itself, as with a
                // compressor type that limits its own ratio, so the real module number is put in
                // here.
                const int dm = driver.module == kRangeOwnModule ? m : driver.module;
                CElement& source = c.e(dm);
                // Either a channel is driven by the same channel of its driver, or one fixed
                // driver channel governs every channel of the ranged parameter. The two cases
                // differ in which marks are expected below.
                const bool everyChannel = driver.channel != kRangeOwnChannel;
                // Half of the smaller channel count exists in both modules and is not the first
                // channel where there is more than one: counts of 72 and 8 give 4, a single
                // channel gives 0.
                const int channel = std::min(ranged.channelCount(), source.channelCount()) / 2;
                const int dc = everyChannel ? driver.channel : channel;
                for (Store how : {Store::Checked, Store::Rule, Store::Bytes}) {
                    SCOPED_TRACE(testing::Message()
                                 << "module " << m << " parameter " << p << " driven by " << dm << "/"
                                 << driver.element << "/" << dc << ", store " << int(how));
                    ASSERT_NE(ranged.dirtySetMask() & kClientObservers, 0u) << "no observer set";
                    // Marks left by earlier rounds or by building the console would satisfy the
                    // checks below, so both clients start clean.
                    ranged.clearAllDirty(kClientObservers | kClientConsole);
                    const int now = c.value(dm, dc, driver.element);
                    // Picks a value that is sure to differ from the stored one: the static
                    // maximum, or the minimum when the maximum is already there. Storing an equal
                    // value would give no change to mark.
                    const int next = now != source.staticMax(driver.element)
                                         ? source.staticMax(driver.element)
                                         : source.staticMin(driver.element);
                    ASSERT_NE(now, next);
                    int result = 0;
                    if (how == Store::Checked) {
                        // The rules may step or refuse it; whatever they store counts.
                        source.setUnchecked(true);
                        result = source.setValue(dc, driver.element, next, kClientConsole, 2);
                        source.setUnchecked(false);
                    } else if (how == Store::Rule) {
                        result = source.setModuleValueAndDirty(dm, dc, driver.element, next, kClientConsole);
                    } else {
                        // The driver as a record or the console sends it: its bytes over the old ones.
                        std::uint8_t bytes[8] = {};
                        const int size = source.storageSize(driver.element);
                        // Leaving the round here is allowed because nothing has been stored yet,
                        // so there is no old value to put back.
                        if (size == 0)
                            continue; // a bit takes no byte of a parameter range
                        // The bytes go in with the highest one first: a two-byte value of 0x0102
                        // becomes 0x01, 0x02.
                        for (int b = 0; b < size; b++)
                            bytes[b] = std::uint8_t(std::uint32_t(next) >> (8 * (size - 1 - b)));
                        result = source.writeParamRange(dc, driver.element, driver.element, bytes,
                                                        sizeof bytes, kClientConsole);
                    }
                    ASSERT_EQ(result, 0);
                    // Makes sure the driver really took the new value. Otherwise a missing mark
                    // could mean that nothing had changed.
                    ASSERT_EQ(c.value(dm, dc, driver.element), next);
                    const int first = everyChannel ? 0 : channel;
                    const int last = everyChannel ? ranged.channelCount() - 1 : channel;
                    for (int ch = first; ch <= last; ch++) {
                        EXPECT_TRUE(ranged.testDirty(ch, p, kClientObservers, false)) << "channel " << ch;
                        // A parameter can be its own driver. It is then the value written itself,
                        // and its mark for the console is not judged; for all others the console
                        // must stay unmarked.
                        if (!(m == dm && p == driver.element && ch == dc)) {
                            EXPECT_FALSE(ranged.testDirty(ch, p, kClientConsole, false)) << "channel " << ch;
                        }
                    }
                    // Puts the old value back, so that the next way of storing makes a real change
                    // again and later parameters meet the console as it was.
                    c.set(dm, dc, driver.element, now);
                    checked++;
                }
            }
        }
    }
    // Every ranged parameter of the compressors, the gate, the effects, the graphic EQs, the
    // user keys ... with each of its drivers.
    EXPECT_GT(checked, 300);
}
