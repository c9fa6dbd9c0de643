#include "console/rules/DynamicRanges.h"

#include "console/libraries/CLibraryBase.h"
#include "console/rules/EffectTypes.h"
#include "console/rules/RuleFrame.h"
#include "console/model/RuleTables.h"

#include <algorithm>
#include <iterator>

namespace NSRules {

const std::uint8_t gDaysPerMonthTable[24] = {30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30,
                                             30, 28, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30};
const std::uint8_t gGpiFunctionLimitTable[12] = {0, 10, 1, 97, 97, 97, 5, 99, 99, 0, 0, 0};
const std::uint8_t gFramesPerSecondTable[6] = {30, 30, 29, 29, 25, 24};

const TUserDefineLimit gUserDefineLimitTable[35] = {
    {0, 0, 0},     {2, 0, 500},   {9, 0, 999},   {7, 0, 200},  {7, 0, 0},   {0, 0, 199},
    {0, 0, 199},   {0, 1, 199},   {0, 1, 199},   {0, 1, 199},  {0, 1, 199}, {0, 0, 99},
    {0, 0, 99},    {0, 0, 199},   {19, 0, 199},  {2, 0, 0},    {1, 0, 35},  {1, 0, 31},
    {9, 0, 0},     {0, 0, 2},     {3, 0, 0},     {6, 0, 0},    {510, 0, std::int32_t(0xC5E7D1B3u)},
    {1, 0, 1},     {2, 0, 3},     {2, 0, 127},   {50, 0, 127}, {11, 0, 1},  {17, 0, 11},
    {0, 0, 0},     {0, 0, 0},     {4, 0, 23},    {0, 0, 0},    {1, 0, 1},   {1, 0, 11}};
const std::int8_t gUserDefineFunc28Table[18] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 10, 5, 0, 0, 7, 1, 4, 3, 19};
const std::int8_t gUserDefineFunc34Table[2] = {2, 11};

const std::int32_t gCompTypeDefaults[4][6] = {
    {30, 37, 6, 0, 2, -80}, {1, 11, 4, 35, 2, -230}, {1, 37, 8, 180, 5, -100}, {25, 30, 9, 180, 23, -80}};
const std::int32_t gGateTypeDefaults[2][5] = {{0, -56, 60, 44, -260}, {93, -22, 202, 113, -190}};

int lastDayIndex(int yearOffset, int monthIndex) {
    if (monthIndex < 0 || monthIndex > 11)
        return -1;
    const int year = 2000 + yearOffset;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return gDaysPerMonthTable[(leap ? 12 : 0) + monthIndex];
}

int framesPerSecond(int rate) {
    return rate >= 0 && rate <= 5 ? gFramesPerSecondTable[rate] : 0;
}

int libraryUndoEntryRange(CElement** elements, int undoBit, int kind, int which) {
    if (kind < 0 || kind >= kLibKindCount)
        return 0;
    const CLibraryBase* l = library(elements, kind);
    if (l == nullptr)
        return 0;
    if (which != 0 && (l->undoKinds() & undoBit) != 0)
        return l->lastEntryNumber();
    return l->firstEntryNumber();
}

namespace {


// Maximum, or 0 for the minimum: the common shape of the handlers whose minimum is 0.
int upTo(int which, int maximum) {
    return which == 0 ? 0 : maximum;
}

// One below a stored count, 0 for a count of 0.
int belowCount(int count) {
    return count > 0 ? count - 1 : 0;
}

int activeCountRange(CElement**, TParamRef* ref, int which) { // 1
    return upTo(which, ref->channel == 10 ? 120 : 64);
}

int cascadeInPortRange(CElement** e, TParamRef* ref, int which) { // 2
    const int from = readValue(e, M::kSetupDIOCascade, ref->channel, P::kSetupDIOCascade::kDIOCascadeFrom);
    if (which == 0)
        return from == 3 ? 2 : from == 4 ? 1 : 0;
    return (from == 0 || from == 3) ? 4 : from == 4 ? 1 : 0;
}

int cascadeToRange(CElement** e, TParamRef* ref, int which) { // 3
    return upTo(which,
                readValue(e, M::kSetupDIOCascade, ref->channel, P::kSetupDIOCascade::kDIOCascadeOutSrcSel) == 0 ? 1 : 0);
}

int clearUndoRange(CElement** e, TParamRef* ref, int which) { // 4
    return libraryUndoEntryRange(e, 4, ref->channel, which);
}

int compRange(CElement** e, TParamRef* ref, int which) { // 5
    if (which == 0)
        return ref->value;
    const int type = readValue(e, ref->module, ref->channel, P::kInputComp::kCompType);
    if (ref->element == P::kInputComp::kCompRatio)
        return (type == 2 || type == 3) ? 14 : ref->value;
    if (ref->element == P::kInputComp::kCompKnee)
        return (type == 0 || type == 1) ? 5 : ref->value;
    return ref->value;
}

int qrxCueNumberRange(CElement** e, TParamRef* ref, int which) { // 6
    return upTo(which, belowCount(readValue(e, M::kQRXSetup, ref->channel, P::kQRXSetup::kQRXCueMaxNo)));
}

int qrxPortRange(CElement**, TParamRef*, int which) { // 7, 12
    return upTo(which, 6);
}

int qrxMatrixSelRange(CElement** e, TParamRef* ref, int which) { // 8
    if (which == 0)
        return 0;
    const int bound = readValue(e, M::kQRXSetup2, ref->channel,
                         ref->value <= 63 ? P::kQRXSetup2::kQRXMatrixSelChInMax : P::kQRXSetup2::kQRXMatrixSelChOutMax);
    return bound < ref->value ? bound : ref->value;
}

int qrxMonListRange(CElement** e, TParamRef* ref, int which) { // 9
    return upTo(which, belowCount(readValue(e, M::kQRXMonSetup, ref->channel, P::kQRXMonSetup::kQRXMonListMax)));
}

int qrxMonitorPortRange(CElement** e, TParamRef*, int which) { // 10
    switch (readValue(e, M::kQRXSetup, 0, P::kQRXSetup::kQRXInPort)) {
    case 1:
        return upTo(which, 8);
    case 2:
        return upTo(which, 16);
    case 3:
        return upTo(which, 24);
    case 4:
        return upTo(which, 32);
    case 5:
    case 6:
        return upTo(which, 48);
    default:
        return 0;
    }
}

int qrxNumberRange(CElement** e, TParamRef* ref, int which) { // 11
    return upTo(which, belowCount(readValue(e, ref->module, ref->channel, P::kQRXScene::kQRXMaxNo)));
}

int zeroRange(CElement**, TParamRef*, int) { // 13, 14
    return 0;
}

int dateTimeRange(CElement** e, TParamRef* ref, int which) { // 15
    if (which == 0)
        return 0;
    switch (ref->channel) {
    case 0:
        return 255;
    case 1:
        return 11;
    case 2: {
        const int last = lastDayIndex(readValue(e, M::kSceneDateTime, 0, 0), readValue(e, M::kSceneDateTime, 1, 0));
        return last < 0 ? ref->value : last;
    }
    case 3:
        return 23;
    case 4:
    case 5:
        return 59;
    default:
        return 0;
    }
}

int editUndoRange(CElement** e, TParamRef* ref, int which) { // 16
    return libraryUndoEntryRange(e, 8, ref->channel, which);
}

int effectParamRange(CElement** e, TParamRef* ref, int which) { // 17
    if (which == 0)
        return 0;
    const int type = readValue(e, M::kEffect, ref->channel, P::kEffect::kEffectType);
    const int index = ref->element - P::kEffect::kEffectParam1;
    // A type or word outside the effect table keeps the parameter's own maximum.
    if (type < 0 || type >= NSEffect::kStorableTypes || index < 0 || index >= NSEffect::kSlotCount)
        return ref->value;
    return ::effectParamMaximum(type, index);
}

int triggerChannelRange(CElement** e, TParamRef* ref, int which) { // 18
    switch (ref->channel) {
    case 0:
    case 1:
        return upTo(which, channelCount(e, M::kSetupGPIOutput));
    case 2:
        return upTo(which, channelCount(e, M::kSetupFaderStart));
    case 3:
        return upTo(which, channelCount(e, M::kSetupUserDefine));
    default:
        return 0;
    }
}

int faderStartParamRange(CElement** e, TParamRef* ref, int which) { // 19
    if (which == 0)
        return ref->value;
    const int type = readValue(e, M::kSetupFaderStart, ref->channel, P::kSetupFaderStart::kFaderStartType);
    if (ref->element == P::kSetupFaderStart::kFaderStartParam1)
        return type == 1 ? 12 : type == 2 ? ref->value : type == 3 ? 1 : 0;
    if (ref->element == P::kSetupFaderStart::kFaderStartParam2)
        return type == 1 ? 12 : 0;
    return ref->value;
}

int slotFormatRange(CElement** e, TParamRef* ref, int which, int enableElement) {
    int lo = 0, hi = 2;
    switch (readValue(e, M::kBackupDIOSlot, ref->channel, enableElement)) {
    case 1:
        lo = 0, hi = 0;
        break;
    case 2:
        lo = 1, hi = 1;
        break;
    case 3:
        lo = 0, hi = 1;
        break;
    case 4:
        lo = 2, hi = 2;
        break;
    case 6:
        lo = 1, hi = 2;
        break;
    default:
        break;
    }
    return which == 0 ? lo : hi;
}

int slotFormatInRange(CElement** e, TParamRef* ref, int which) { // 20
    return slotFormatRange(e, ref, which, P::kBackupDIOSlot::kSlotCardInFormEnable);
}

int slotFormatOutRange(CElement** e, TParamRef* ref, int which) { // 21
    return slotFormatRange(e, ref, which, P::kBackupDIOSlot::kSlotCardOutFormEnable);
}

int geqGainRange(CElement** e, TParamRef* ref, int which) { // 22
    switch (readValue(e, M::kGEQ, ref->channel, P::kGEQ::kGEQLimitType)) {
    case 1:
        return which == 0 ? -120 : 120;
    case 2:
        return which == 0 ? -60 : 60;
    case 3:
        return which == 0 ? -240 : 0;
    default:
        return which == 0 ? -150 : 150;
    }
}

int gpiParamRange(CElement** e, TParamRef* ref, int which) { // 23
    if (which == 0)
        return ref->value;
    const int function = readValue(e, M::kSetupGPIInput, ref->channel, P::kSetupGPIInput::kGPIFunc);
    return function >= 0 && function <= 11 ? gGpiFunctionLimitTable[function] : 0;
}

int gateThresholdRange(CElement** e, TParamRef* ref, int which) { // 24
    if (which != 0)
        return 0;
    return readValue(e, M::kInputGate, ref->channel, P::kInputGate::kGateType) == 0 ? -720 : -540;
}

int libraryExtraRange(CElement**, TParamRef* ref, int which) { // 25
    return upTo(which, ref->channel == 4 ? 2 : (ref->channel == 6 || ref->channel == 8) ? 3 : 0);
}

int libraryNumberRange(CElement**, TParamRef* ref, int which) { // 26
    const int kind = ref->channel;
    if (kind < 0 || kind > 11)
        return 0;
    const bool fromOne = kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 10;
    if (which == 0)
        return fromOne ? 1 : 0;
    return kind == 0 ? 500 : (kind == 1 || kind == 2) ? 99 : 199;
}

int recordVersionRange(CElement** e, TParamRef* ref, int which) { // 27
    const CElement* any = anyModule(e);
    return upTo(which, any != nullptr ? any->recordVersion(ref->channel) : 0);
}

int locateTimeRange(CElement** e, TParamRef* ref, int which) { // 28
    if (readValue(e, M::kSetupRemoteFunc, 0, P::kSetupRemoteFunc::kRemoteFunction) == 0)
        return ref->value;
    if (which == 0)
        return 0;
    switch (ref->element) {
    case P::kSetupLocTime422::kMachineLocTimeHour:
    case P::kSetupLocTime422::kMachineLocTimeMin:
        return 99;
    case P::kSetupLocTime422::kMachineLocTimeFrame:
        return 74;
    default:
        return ref->value;
    }
}

int preferenceByteRange(CElement**, TParamRef* ref, int which) { // 29
    if (which == 0)
        return ref->value;
    switch (ref->channel) {
    case 2:
        return 7;
    case 6:
        return 3;
    case 7:
        return 1;
    default:
        return 2;
    }
}

int preferenceBitRange(CElement**, TParamRef* ref, int which) { // 30
    return upTo(which, ref->channel == 22 ? 0 : 1);
}

bool keepsRecallUndo(CElement** e, int kind) {
    const CLibraryBase* l = library(e, kind);
    return l != nullptr && (l->undoKinds() & 2) != 0;
}

int recallUndoChannelRange(CElement** e, TParamRef* ref, int which) { // 31
    const int kind = ref->channel;
    if (which == 0 || kind < 0 || kind > 11 || !keepsRecallUndo(e, kind))
        return 0;
    const int variant = readValue(e, M::kBackupLibrary, kind, P::kBackupLibrary::kLibRecallUndoVariant);
    int counted = -1;
    switch (kind) {
    case 3:
    case 5:
        counted = M::kInputFader;
        break;
    case 4:
    case 6:
        counted = variant == 0 ? M::kMixFader : variant == 1 ? M::kMatrixFader : variant == 2 ? M::kStereoFader : -1;
        break;
    case 8:
        counted = variant == 0   ? M::kInputFader
                  : variant == 1 ? M::kMixFader
                  : variant == 2 ? M::kMatrixFader
                  : variant == 3 ? M::kStereoFader
                                 : -1;
        break;
    case 9:
        counted = M::kGEQ;
        break;
    case 10:
        counted = M::kEffect;
        break;
    default:
        break;
    }
    return counted < 0 ? 0 : channelCount(e, counted);
}

int recallUndoNumberRange(CElement** e, TParamRef* ref, int which) { // 32
    return libraryUndoEntryRange(e, 2, ref->channel, which);
}

int recallUndoVariantRange(CElement** e, TParamRef* ref, int which) { // 33
    const int kind = ref->channel;
    if (which == 0 || !(kind == 4 || kind == 6 || kind == 8) || !keepsRecallUndo(e, kind))
        return 0;
    return kind == 8 ? 3 : 2;
}

int storeUndoNumberRange(CElement** e, TParamRef* ref, int which) { // 34
    return libraryUndoEntryRange(e, 1, ref->channel, which);
}

int timecodeTimeRange(CElement** e, TParamRef* ref, int which) { // 35
    if (which == 0)
        return 0;
    const int fps = framesPerSecond(readValue(e, M::kSetupTCEventParams, ref->channel, P::kSetupTCEventParams::kTCEventFrameRate));
    if (fps == 0)
        return ref->value;
    return std::int32_t(0x173B3AFFu + std::uint32_t(fps));
}

int timecodeStatusRange(CElement**, TParamRef*, int which) { // 36
    return upTo(which, 1);
}

int userDefineParam2Max(int function, int p1) {
    const TUserDefineLimit& row = gUserDefineLimitTable[function];
    switch (function) {
    case 1:
        return p1 == 2 ? 500 : 0;
    case 2:
        return p1 == 5 ? 999 : 0;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return p1 == 0 ? row.param2Max : 0;
    case 16:
        return p1 == 1 ? 35 : 0;
    case 17:
        return p1 == 0 ? 31 : 0;
    case 21:
        return p1 == 2 ? 0x7A7A7A7A : p1 == 3 ? 19 : p1 == 4 ? 7 : 0;
    case 23:
        return p1 == 0 ? 1 : 0;
    case 24:
        return p1 == 2 ? 3 : 0;
    case 25:
        return (p1 >= 0 && p1 <= 2) ? 127 : 0;
    case 26:
        return (p1 >= 26 && p1 <= 50) ? 127 : 0;
    case 28:
        return (p1 >= 0 && p1 <= 17) ? gUserDefineFunc28Table[p1] : 0;
    case 31:
        return p1 == 3 ? 23 : 0;
    case 34:
        return (p1 >= 0 && p1 <= 1) ? gUserDefineFunc34Table[p1] : 0;
    default:
        return row.param2Max;
    }
}

int userDefineRange(CElement** e, TParamRef* ref, int which) { // 37
    const int function = readValue(e, M::kSetupUserDefine, ref->channel, P::kSetupUserDefine::kUdefFunc);
    // A function code beyond the table has no limits of its own: the row's apply.
    if (function < 0 || function > 34)
        return ref->value;
    const TUserDefineLimit& row = gUserDefineLimitTable[function];
    if (ref->element == P::kSetupUserDefine::kUdefParam1)
        return upTo(which, row.param1Max);
    if (ref->element == P::kSetupUserDefine::kUdefParam2) {
        if (which == 0)
            return row.param2Min;
        return userDefineParam2Max(function, readValue(e, M::kSetupUserDefine, ref->channel, P::kSetupUserDefine::kUdefParam1));
    }
    return ref->value;
}

int noRange(CElement**, TParamRef*, int) {
    return 0;
}

// ---- the widest limits
//
// What a range handler may answer whatever the other parameters hold: records read from files and
// from the console are checked against these, since a record holds a parameter together with the
// parameters its range depends on. Handlers that depend only on the channel or on the library
// descriptors are their own widest limit and appear in the table as themselves.

int staticMaxOf(CElement** e, int moduleNumber, int element) {
    const CElement* m = NSRules::module(e, moduleNumber);
    return m != nullptr ? m->staticMax(element) : 0;
}

int widestStatic(CElement**, TParamRef* ref, int) { // 5, 8 (the handlers only narrow the row's)
    return ref->value;
}

int widestCascadeInPort(CElement**, TParamRef*, int which) { // 2
    return upTo(which, 4);
}

int widestCascadeTo(CElement**, TParamRef*, int which) { // 3
    return upTo(which, 1);
}

int widestQrxCueNumber(CElement** e, TParamRef*, int which) { // 6
    return upTo(which, belowCount(staticMaxOf(e, M::kQRXSetup, P::kQRXSetup::kQRXCueMaxNo)));
}

int widestQrxMatrixSel(CElement**, TParamRef* ref, int which) { // 8
    return upTo(which, ref->value);
}

int widestQrxMonList(CElement** e, TParamRef*, int which) { // 9
    return upTo(which, belowCount(staticMaxOf(e, M::kQRXMonSetup, P::kQRXMonSetup::kQRXMonListMax)));
}

int widestQrxMonitorPort(CElement**, TParamRef*, int which) { // 10
    return upTo(which, 48);
}

int widestQrxNumber(CElement** e, TParamRef* ref, int which) { // 11
    return upTo(which, belowCount(staticMaxOf(e, ref->module, P::kQRXScene::kQRXMaxNo)));
}

int widestDateTime(CElement** e, TParamRef* ref, int which) { // 15
    if (which != 0 && ref->channel == 2)
        return 30; // the longest month
    return dateTimeRange(e, ref, which);
}

int widestEffectParam(CElement**, TParamRef* ref, int which) { // 17
    if (which == 0)
        return 0;
    const int index = ref->element - P::kEffect::kEffectParam1;
    if (index < 0 || index >= NSEffect::kSlotCount)
        return ref->value;
    int widest = 0;
    for (int type = 0; type < NSEffect::kStorableTypes; type++)
        widest = std::max(widest, ::effectParamMaximum(type, index));
    return widest;
}

int widestFaderStartParam(CElement**, TParamRef* ref, int which) { // 19
    if (which == 0)
        return ref->value;
    if (ref->element == P::kSetupFaderStart::kFaderStartParam1)
        return std::max(12, ref->value);
    if (ref->element == P::kSetupFaderStart::kFaderStartParam2)
        return 12;
    return ref->value;
}

int widestSlotFormat(CElement**, TParamRef*, int which) { // 20, 21
    return upTo(which, 2);
}

int widestGeqGain(CElement**, TParamRef*, int which) { // 22
    return which == 0 ? -240 : 150;
}

int widestGpiParam(CElement**, TParamRef* ref, int which) { // 23
    if (which == 0)
        return ref->value;
    return *std::max_element(std::begin(gGpiFunctionLimitTable), std::end(gGpiFunctionLimitTable));
}

int widestGateThreshold(CElement**, TParamRef*, int which) { // 24
    return which == 0 ? -720 : 0;
}

int widestLocateTime(CElement**, TParamRef* ref, int which) { // 28: with the remote function on
    if (which == 0)
        return 0;
    switch (ref->element) {
    case P::kSetupLocTime422::kMachineLocTimeHour:
    case P::kSetupLocTime422::kMachineLocTimeMin:
        return 99;
    case P::kSetupLocTime422::kMachineLocTimeFrame:
        return 74;
    default:
        return ref->value;
    }
}

int widestRecallUndoChannel(CElement** e, TParamRef* ref, int which) { // 31: over every variant
    const int kind = ref->channel;
    if (which == 0 || kind < 0 || kind > 11 || !keepsRecallUndo(e, kind))
        return 0;
    const int input = channelCount(e, M::kInputFader), mix = channelCount(e, M::kMixFader);
    const int matrix = channelCount(e, M::kMatrixFader), stereo = channelCount(e, M::kStereoFader);
    switch (kind) {
    case 3:
    case 5:
        return input;
    case 4:
    case 6:
        return std::max({mix, matrix, stereo});
    case 8:
        return std::max({input, mix, matrix, stereo});
    case 9:
        return channelCount(e, M::kGEQ);
    case 10:
        return channelCount(e, M::kEffect);
    default:
        return 0;
    }
}

int widestTimecodeTime(CElement**, TParamRef*, int which) { // 35: at 30 frames a second
    return which == 0 ? 0 : std::int32_t(0x173B3AFFu + std::uint32_t(gFramesPerSecondTable[0]));
}

// ---- defaults

int staticDefaultOf(CElement** e, int module, int element) {
    const CElement* m = NSRules::module(e, module);
    return m != nullptr ? m->staticDefault(element) : 0;
}

int compDefault(CElement** e, CLibraryBase**, int module, int element, int channel) { // 1
    const int column = element - P::kInputComp::kCompAttack;
    if (column < 0 || column > 5)
        return 0;
    int type = readValue(e, module, channel, P::kInputComp::kCompType);
    if (type < 0 || type >= 4)
        type = 0;
    return gCompTypeDefaults[type][column];
}

int effectPresetDefault(CElement** e, CLibraryBase**, int module, int element, int channel) { // 2
    const int type = readValue(e, M::kEffect, channel, P::kEffect::kEffectType);
    if (CLibraryBase* l = library(e, kLibEffect)) {
        for (int n = l->firstEntryNumber(); n <= l->fixedReadOnlyMax(); n++) {
            int stored = 0;
            if (l->readEntryValue(std::uint16_t(n), M::kEffect, P::kEffect::kEffectType, 0, &stored) != kErrNone ||
                stored != type)
                continue;
            int value = 0;
            if (l->readEntryValue(std::uint16_t(n), M::kEffect, element, 0, &value) == kErrNone)
                return value;
            break;
        }
    }
    return staticDefaultOf(e, module, element);
}

int gateDefault(CElement** e, CLibraryBase**, int module, int element, int channel) { // 3
    const int column = element - P::kInputGate::kGateAttack;
    if (column < 0 || column > 4)
        return 0;
    int type = readValue(e, module, channel, P::kInputGate::kGateType);
    if (type < 0 || type >= 2)
        type = 0;
    return gGateTypeDefaults[type][column];
}

int attGangDefault(CElement**, CLibraryBase**, int, int, int channel) { // 4
    return channel > 48 ? 1 : 0;
}

int midiMessageDefault(CElement**, CLibraryBase**, int, int, int channel) { // 5
    return channel == 0 ? 259 : 258;
}

int noDefault(CElement**, CLibraryBase**, int, int, int) {
    return 0;
}

} // namespace

} // namespace NSRules

using namespace NSRules;

const TDynamicRangeFn gDynamicRangeTable[kDynamicRangeCount] = {
    noRange,                // 0
    activeCountRange,       // 1
    cascadeInPortRange,     // 2
    cascadeToRange,         // 3
    clearUndoRange,         // 4
    compRange,              // 5
    qrxCueNumberRange,      // 6
    qrxPortRange,           // 7
    qrxMatrixSelRange,      // 8
    qrxMonListRange,        // 9
    qrxMonitorPortRange,    // 10
    qrxNumberRange,         // 11
    qrxPortRange,           // 12
    zeroRange,              // 13
    zeroRange,              // 14
    dateTimeRange,          // 15
    editUndoRange,          // 16
    effectParamRange,       // 17
    triggerChannelRange,    // 18
    faderStartParamRange,   // 19
    slotFormatInRange,      // 20
    slotFormatOutRange,     // 21
    geqGainRange,           // 22
    gpiParamRange,          // 23
    gateThresholdRange,     // 24
    libraryExtraRange,      // 25
    libraryNumberRange,     // 26
    recordVersionRange,     // 27
    locateTimeRange,        // 28
    preferenceByteRange,    // 29
    preferenceBitRange,     // 30
    recallUndoChannelRange, // 31
    recallUndoNumberRange,  // 32
    recallUndoVariantRange, // 33
    storeUndoNumberRange,   // 34
    timecodeTimeRange,      // 35
    timecodeStatusRange,    // 36
    userDefineRange,        // 37
};

const TDynamicRangeFn gWidestRangeTable[kDynamicRangeCount] = {
    noRange,                 // 0
    activeCountRange,        // 1
    widestCascadeInPort,     // 2
    widestCascadeTo,         // 3
    clearUndoRange,          // 4
    widestStatic,            // 5
    widestQrxCueNumber,      // 6
    qrxPortRange,            // 7
    widestQrxMatrixSel,      // 8
    widestQrxMonList,        // 9
    widestQrxMonitorPort,    // 10
    widestQrxNumber,         // 11
    qrxPortRange,            // 12
    zeroRange,               // 13
    zeroRange,               // 14
    widestDateTime,          // 15
    editUndoRange,           // 16
    widestEffectParam,       // 17
    triggerChannelRange,     // 18
    widestFaderStartParam,   // 19
    widestSlotFormat,        // 20
    widestSlotFormat,        // 21
    widestGeqGain,           // 22
    widestGpiParam,          // 23
    widestGateThreshold,     // 24
    libraryExtraRange,       // 25
    libraryNumberRange,      // 26
    recordVersionRange,      // 27
    widestLocateTime,        // 28
    preferenceByteRange,     // 29
    preferenceBitRange,      // 30
    widestRecallUndoChannel, // 31
    recallUndoNumberRange,   // 32
    recallUndoVariantRange,  // 33
    storeUndoNumberRange,    // 34
    widestTimecodeTime,      // 35
    timecodeStatusRange,     // 36
    // The user-defined keys' values are never checked against a range (their function decides
    // what they mean): their rows' limits stand.
    widestStatic,            // 37
};

const TDynamicDefaultFn gDynamicDefaultTable[kDynamicDefaultCount] = {
    noDefault, compDefault, effectPresetDefault, gateDefault, attGangDefault, midiMessageDefault};
