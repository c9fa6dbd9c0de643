/*
 * Works out the limits and defaults of parameters that depend on other parameters, on a channel or
 * on a library, and publishes them as tables of functions indexed by rule number. A range function
 * is asked for one limit at a time: which is 0 for the minimum and nonzero for the maximum, and
 * ref->value brings in the row's own limit, which a handler returns to leave it unchanged. A range
 * with a governing parameter is written once as a limit function; two templates turn it into the
 * range that applies now and the widest range possible. The driver table tells which parameters
 * each range reads.
 */
#include "console/rules/DynamicRanges.h"

#include "console/libraries/CLibraryBase.h"
#include "console/rules/EffectTypes.h"
#include "console/rules/RuleFrame.h"
#include "console/model/RuleTables.h"

#include <algorithm>
#include <array>

namespace NSRules {

// Entries are the zero-based index of a month's last day, so 30 stands for 31 days. The first
// twelve serve common years and the next twelve leap years; the two halves differ in February, 27
// against 28.
const std::uint8_t gDaysPerMonthTable[24] = {30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30,
                                             30, 28, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30};
// Maximum of the GPI parameter for functions 0 to 11. gpiParamLimit checks the function against
// these bounds before indexing, so both must change together when a function is added.
const std::uint8_t gGpiFunctionLimitTable[12] = {0, 10, 1, 97, 97, 97, 5, 99, 99, 0, 0, 0};
// Indexed by the rate code. framesPerSecond turns a code outside 0 to 5 into 0, which
// timecodeTimeLimit takes as "no known rate".
const std::uint8_t gFramesPerSecondTable[6] = {30, 30, 29, 29, 25, 24};

// clang-format off
const TUserDefineLimit gUserDefineLimitTable[35] = {
    {0, 0, 0},     {2, 0, 500},   {9, 0, 999},   {7, 0, 200},  {7, 0, 0},   {0, 0, 199},
    {0, 0, 199},   {0, 1, 199},   {0, 1, 199},   {0, 1, 199},  {0, 1, 199}, {0, 0, 99},
    {0, 0, 99},    {0, 0, 199},   {19, 0, 199},  {2, 0, 0},    {1, 0, 35},  {1, 0, 31},
    {9, 0, 0},     {0, 0, 2},     {3, 0, 0},     {6, 0, 0},    {510, 0, std::int32_t(0xC5E7D1B3u)},
    {1, 0, 1},     {2, 0, 3},     {2, 0, 127},   {50, 0, 127}, {11, 0, 1},  {17, 0, 11},
    {0, 0, 0},     {0, 0, 0},     {4, 0, 23},    {0, 0, 0},    {1, 0, 1},   {1, 0, 11}};
// clang-format on
const std::int8_t gUserDefineFunc28Table[18] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 10, 5, 0, 0, 7, 1, 4, 3, 19};
// Maximum of the second parameter of function 34, indexed by the first parameter;
// userDefineParam2Max answers 0 for a first parameter other than 0 and 1.
const std::int8_t gUserDefineFunc34Table[2] = {2, 11};

// One row per compressor type, with columns in element order from kCompAttack. compDefault finds
// the column by subtraction, so the six elements have to keep consecutive numbers in this order.
const std::int32_t gCompTypeDefaults[4][6] = {
    {30, 37, 6, 0, 2, -80}, {1, 11, 4, 35, 2, -230}, {1, 37, 8, 180, 5, -100}, {25, 30, 9, 180, 23, -80}};
// Laid out like the compressor table: one row per gate type, five columns counted from
// kGateAttack.
const std::int32_t gGateTypeDefaults[2][5] = {{0, -56, 60, 44, -260}, {93, -22, 202, 113, -190}};

// Returns an index, not a day number. February 2024 is offset 24 and month 1: a leap year, so
// entry 12 + 1 = 13 gives 28, the 29th day. A month outside 0 to 11 gives -1, which dateTimeLimit
// replaces by the row's own limit.
int lastDayIndex(int yearOffset, int monthIndex) {
    if (monthIndex < 0 || monthIndex > 11)
        return -1;
    const int year = 2000 + yearOffset;
    // The century rule matters for large offsets: offset 100 is the year 2100, which divides by
    // 100 but not by 400 and so takes the common-year half.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return gDaysPerMonthTable[(leap ? 12 : 0) + monthIndex];
}

int framesPerSecond(int rate) {
    return rate >= 0 && rate <= 5 ? gFramesPerSecondTable[rate] : 0;
}

// Shared by the four undo number ranges, which pass bit 1, 2, 4 or 8 for store, recall, clear and
// edit. An unknown kind or a library that is not there gives 0 for both limits.
int libraryUndoEntryRange(CElement** elements, int undoBit, int kind, int which) {
    if (kind < 0 || kind >= kLibKindCount)
        return 0;
    const CLibraryBase* l = library(elements, kind);
    if (l == nullptr)
        return 0;
    // Without the undo bit the maximum falls through to the first entry number as well, so the
    // range shrinks to that single value instead of covering the library.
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
    // The test keeps an empty list from giving a maximum of -1, which would lie below the minimum
    // of 0.
    return count > 0 ? count - 1 : 0;
}

// ---- ranges that another parameter governs
//
// Records read from files and from the console are checked against the widest limit a range can
// give whatever the other parameters hold, since a record holds a parameter together with the
// parameters its range depends on. A governed range is written once, as its limit for each value
// of the parameter that governs it; the widest limit is that limit folded over the governing
// values.
//
// A handler reads other parameters only through the drivers it declares (driverValue): the
// memory marks a ranged parameter for the observers when one of its drivers changes, so a
// control bound to it takes the range it has now.

// The address of a driver for the parameter of ref.
struct TDriverAddress {
    int module, channel, element;
};

// Replaces the two "own" markers by the module and channel of the parameter being ranged. The
// element is taken as it stands, so a driver has to name it outright.
constexpr TDriverAddress addressOf(const TRangeDriver& d, const TParamRef& ref) {
    return {d.module == kRangeOwnModule ? ref.module : d.module,
            d.channel == kRangeOwnChannel ? ref.channel : d.channel, d.element};
}

int driverValue(CElement** e, const TRangeDriver& d, const TParamRef& ref) {
    const TDriverAddress a = addressOf(d, ref);
    return readValue(e, a.module, a.channel, a.element);
}

// Describes one governed range. Objects of this type are passed by reference as template
// arguments, so they have to be constants with static storage, as the namespace-scope constexpr
// objects below are.
struct TGovernedRange {
    // The governing parameter; a range with two possible governors names both, and pick says
    // which one governs the parameter of ref.
    TRangeDrivers drivers;
    // Called with the governor's present value and also with trial values when the widest limit is
    // sought. A limit function therefore has to use the governing argument and not read that
    // parameter again, or the widest limit would follow the present state.
    int (*limit)(CElement** e, int governing, TParamRef* ref, int which);
    // The governing values that have limits of their own run from first to last; last + 1 stands
    // for every other value.
    int first = 0, last = 0;
    // The limit only grows with the governing value: its widest lies at the ends of the governing
    // parameter's static range (first and last are not used).
    bool growing = false;
    // Returns an index into drivers.driver; when null, the first driver governs.
    int (*pick)(const TParamRef& ref) = nullptr;
};

const TRangeDriver& governorOf(const TGovernedRange& r, const TParamRef& ref) {
    return r.drivers.driver[r.pick != nullptr ? r.pick(ref) : 0];
}

// A missing module gives 0 at both ends, so a growing range is then tried at a governing value of
// 0 alone.
int staticLimitOf(CElement** e, const TDriverAddress& g, int which) {
    const CElement* m = NSRules::module(e, g.module);
    if (m == nullptr)
        return 0;
    return which == 0 ? m->staticMin(g.element) : m->staticMax(g.element);
}

// The range as it is now. Binding the description as a template argument leaves a plain function
// with the signature the table needs, so no extra argument has to be carried along.
template <const TGovernedRange& R> int governedRange(CElement** e, TParamRef* ref, int which) {
    return R.limit(e, driverValue(e, governorOf(R, *ref), *ref), ref, which);
}

// Folds the limit over the governing values: the smallest minimum or the largest maximum. For
// kGeqGain it tries 1, 2, 3 and 4, giving minimums -120, -60, -240 and -150 and maximums 120, 60,
// 0 and 150. The result is -240 to 150, a span that no single limit type has.
template <const TGovernedRange& R> int widestGovernedRange(CElement** e, TParamRef* ref, int which) {
    const TDriverAddress g = addressOf(governorOf(R, *ref), *ref);
    int widest = R.limit(e, R.growing ? staticLimitOf(e, g, 0) : R.first, ref, which);
    const auto widen = [&](int governing) {
        const int limit = R.limit(e, governing, ref, which);
        widest = which == 0 ? std::min(widest, limit) : std::max(widest, limit);
    };
    // A growing range needs just its two ends, which spares a call for each possible count. This
    // holds only while the limit function is monotonic; one that falls and rises again needs first
    // and last instead. The loop runs one past last to take in the value that stands for all
    // others.
    if (R.growing)
        widen(staticLimitOf(e, g, 1));
    else
        for (int v = R.first + 1; v <= R.last + 1; v++)
            widen(v);
    return widest;
}

// The governing parameter on the channel of the parameter whose range it governs, in the module
// named or in the parameter's own; or on one channel.
constexpr TRangeDrivers onChannel(int module, int element) {
    // The count of 1 makes the empty second slot unused. The casts are needed because function
    // parameters are not constant expressions, and braces refuse to narrow them from int to a
    // 16-bit field.
    return {1, {{std::int16_t(module), std::int16_t(element), kRangeOwnChannel}, {}}};
}

constexpr TRangeDrivers onOwnModule(int element) {
    return {1, {{kRangeOwnModule, std::int16_t(element), kRangeOwnChannel}, {}}};
}

// The arguments come as channel, then element, while the driver stores the element before the
// channel. Both are plain integers, so a swap here or in a call would compile.
constexpr TRangeDrivers at(int module, int channel, int element) {
    return {1, {{std::int16_t(module), std::int16_t(element), std::int16_t(channel)}, {}}};
}

// Both limits move with the source. Source 0 allows 0 to 4, source 3 allows 2 to 4, source 4
// allows just 1, and other sources allow just 0.
int cascadeInPortLimit(CElement**, int from, TParamRef*, int which) { // 2
    if (which == 0)
        return from == 3 ? 2 : from == 4 ? 1 : 0;
    return (from == 0 || from == 3) ? 4 : from == 4 ? 1 : 0;
}
constexpr TGovernedRange kCascadeInPort{onChannel(M::kSetupDIOCascade, P::kSetupDIOCascade::kDIOCascadeFrom),
                                        cascadeInPortLimit, 0, 4};

int cascadeToLimit(CElement**, int source, TParamRef*, int which) { // 3
    return upTo(which, source == 0 ? 1 : 0);
}
// With first and last both 0 the fold tries 0 and 1, where 1 stands for every nonzero source; the
// widest maximum is therefore 1.
constexpr TGovernedRange kCascadeTo{onChannel(M::kSetupDIOCascade, P::kSetupDIOCascade::kDIOCascadeOutSrcSel),
                                    cascadeToLimit, 0, 0};

// The handler only narrows the row's limits.
int compLimit(CElement**, int type, TParamRef* ref, int which) { // 5
    if (which == 0)
        return ref->value;
    if (ref->element == P::kInputComp::kCompRatio)
        return (type == 2 || type == 3) ? 14 : ref->value;
    if (ref->element == P::kInputComp::kCompKnee)
        return (type == 0 || type == 1) ? 5 : ref->value;
    return ref->value;
}
// Type 4 is tried too, as the "every other" value, and returns the row's limit. The widest ratio
// maximum is thus the larger of 14 and the row's own.
constexpr TGovernedRange kComp{onOwnModule(P::kInputComp::kCompType), compLimit, 0, 3};

// Turns a count into the highest zero-based number: a count of 8 allows 0 to 7, and counts of 0
// and 1 both allow just 0.
int belowCountLimit(CElement**, int count, TParamRef*, int which) { // 6, 9, 11
    return upTo(which, belowCount(count));
}
constexpr TGovernedRange kQrxCueNumber{.drivers = onChannel(M::kQRXSetup, P::kQRXSetup::kQRXCueMaxNo),
                                       .limit = belowCountLimit,
                                       .growing = true};
constexpr TGovernedRange kQrxMonList{.drivers = onChannel(M::kQRXMonSetup, P::kQRXMonSetup::kQRXMonListMax),
                                     .limit = belowCountLimit,
                                     .growing = true};
constexpr TGovernedRange kQrxNumber{
    .drivers = onOwnModule(P::kQRXScene::kQRXMaxNo), .limit = belowCountLimit, .growing = true};

// The maximum is the smaller of the stored bound and the row's own. With a row maximum of 63, a
// bound of 40 gives 40 and a bound of 70 gives 63.
int qrxMatrixSelLimit(CElement**, int bound, TParamRef* ref, int which) { // 8
    if (which == 0)
        return 0;
    return bound < ref->value ? bound : ref->value;
}
// Channels in and out have bounds of their own.
int qrxMatrixSelBound(const TParamRef& ref) {
    // The choice rests on the row's limit held in ref.value, not on the element. When the minimum
    // is asked for, ref.value holds the row's minimum and may pick the other bound, which does no
    // harm since the limit function then returns 0 whatever the bound.
    return ref.value <= 63 ? 0 : 1;
}
constexpr TGovernedRange kQrxMatrixSel{
    .drivers = {2,
                {{M::kQRXSetup2, P::kQRXSetup2::kQRXMatrixSelChInMax, kRangeOwnChannel},
                 {M::kQRXSetup2, P::kQRXSetup2::kQRXMatrixSelChOutMax, kRangeOwnChannel}}},
    .limit = qrxMatrixSelLimit,
    .growing = true,
    .pick = qrxMatrixSelBound};

int qrxMonitorPortLimit(CElement**, int inPort, TParamRef*, int which) { // 10
    switch (inPort) {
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
// Input ports outside 1 to 6 allow just 0, so trying 7 covers them all; the widest maximum is 48.
constexpr TGovernedRange kQrxMonitorPort{at(M::kQRXSetup, 0, P::kQRXSetup::kQRXInPort), qrxMonitorPortLimit,
                                         1, 6};

// The day is governed by the month; the year only moves February, never the longest month.
constexpr TRangeDriver kDateTimeYear{M::kSceneDateTime, 0, 0};
// The channel chooses the field, and the month passed in matters for channel 2 alone. Months and
// days are zero-based, hence maximums of 11 and the last day's index.
int dateTimeLimit(CElement** e, int month, TParamRef* ref, int which) { // 15
    if (which == 0)
        return 0;
    switch (ref->channel) {
    case 0:
        return 255;
    case 1:
        return 11;
    case 2: {
        // The year is read from its present setting even while the widest limit is sought. That is
        // enough, since a 31-day month gives 30 in every year. A month outside the calendar leaves
        // the row's limit in force.
        const int last = lastDayIndex(driverValue(e, kDateTimeYear, *ref), month);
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
// The month has to stand first: with no pick function, governorOf takes the first driver. The year
// is listed so that a change of year also marks the day's range as changed.
constexpr TGovernedRange kDateTime{{2, {{M::kSceneDateTime, 0, 1}, kDateTimeYear}}, dateTimeLimit, 0, 11};

int effectParamLimit(CElement**, int type, TParamRef* ref, int which) { // 17
    if (which == 0)
        return 0;
    const int index = ref->element - P::kEffect::kEffectParam1;
    // A type or word outside the effect table keeps the parameter's own maximum.
    if (type < 0 || type >= NSEffect::kStorableTypes || index < 0 || index >= NSEffect::kSlotCount)
        return ref->value;
    return ::effectParamMaximum(type, index);
}
// Trying kStorableTypes itself reaches the branch that returns the row's maximum, so the widest
// limit is at least that maximum.
constexpr TGovernedRange kEffectParam{onChannel(M::kEffect, P::kEffect::kEffectType), effectParamLimit, 0,
                                      NSEffect::kStorableTypes - 1};

// The minimum stays the row's own. Type 1 gives both parameters a maximum of 12; type 2 leaves the
// first at its row's maximum and holds the second to 0; type 3 lets the first reach 1.
int faderStartParamLimit(CElement**, int type, TParamRef* ref, int which) { // 19
    if (which == 0)
        return ref->value;
    if (ref->element == P::kSetupFaderStart::kFaderStartParam1)
        return type == 1 ? 12 : type == 2 ? ref->value : type == 3 ? 1 : 0;
    if (ref->element == P::kSetupFaderStart::kFaderStartParam2)
        return type == 1 ? 12 : 0;
    return ref->value;
}
constexpr TGovernedRange kFaderStartParam{
    onChannel(M::kSetupFaderStart, P::kSetupFaderStart::kFaderStartType), faderStartParamLimit, 1, 3};

// The enable value narrows the formats 0 to 2 to those a slot may take: 3 leaves 0 to 1, 4 leaves
// just 2, and 6 leaves 1 to 2. The value 5 and values outside 1 to 6 leave the whole span.
int slotFormatLimit(CElement**, int enable, TParamRef*, int which) { // 20, 21
    int lo = 0, hi = 2;
    switch (enable) {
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
constexpr TGovernedRange kSlotFormatIn{onChannel(M::kBackupDIOSlot, P::kBackupDIOSlot::kSlotCardInFormEnable),
                                       slotFormatLimit, 1, 6};
constexpr TGovernedRange kSlotFormatOut{
    onChannel(M::kBackupDIOSlot, P::kBackupDIOSlot::kSlotCardOutFormEnable), slotFormatLimit, 1, 6};

int geqGainLimit(CElement**, int limitType, TParamRef*, int which) { // 22
    switch (limitType) {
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
constexpr TGovernedRange kGeqGain{onChannel(M::kGEQ, P::kGEQ::kGEQLimitType), geqGainLimit, 1, 3};

int gpiParamLimit(CElement**, int function, TParamRef* ref, int which) { // 23
    if (which == 0)
        return ref->value;
    return function >= 0 && function <= 11 ? gGpiFunctionLimitTable[function] : 0;
}
constexpr TGovernedRange kGpiParam{onChannel(M::kSetupGPIInput, P::kSetupGPIInput::kGPIFunc), gpiParamLimit,
                                   0, 11};

int gateThresholdLimit(CElement**, int type, TParamRef*, int which) { // 24
    if (which != 0)
        return 0;
    return type == 0 ? -720 : -540;
}
// Type 0 reaches down to -720 and other types to -540, so trying 0 and 1 gives the widest range of
// -720 to 0.
constexpr TGovernedRange kGateThreshold{onChannel(M::kInputGate, P::kInputGate::kGateType),
                                        gateThresholdLimit, 0, 0};

// Remote function 0 leaves the row's limits alone; any other sets the minimum to 0 and caps hour
// and minute at 99 and frame at 74. Since nonzero functions all act alike, first and last of 0 are
// enough for the fold.
int locateTimeLimit(CElement**, int remoteFunction, TParamRef* ref, int which) { // 28
    if (remoteFunction == 0)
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
constexpr TGovernedRange kLocateTime{at(M::kSetupRemoteFunc, 0, P::kSetupRemoteFunc::kRemoteFunction),
                                     locateTimeLimit, 0, 0};

bool keepsRecallUndo(CElement** e, int kind) {
    const CLibraryBase* l = library(e, kind);
    return l != nullptr && (l->undoKinds() & 2) != 0;
}

// Finds the module whose channels the undone recall could have gone to, and returns its channel
// count. Kinds 3 and 5 use the input faders whatever the variant, while for kinds 4, 6 and 8 the
// variant picks the module: kind 8 with variant 2 counts the matrix faders. A kind with no such
// module, an unknown variant or a library without recall undo gives 0.
int recallUndoChannelLimit(CElement** e, int variant, TParamRef* ref, int which) { // 31
    const int kind = ref->channel;
    if (which == 0 || kind < 0 || kind > 11 || !keepsRecallUndo(e, kind))
        return 0;
    int counted = -1;
    switch (kind) {
    case 3:
    case 5:
        counted = M::kInputFader;
        break;
    case 4:
    case 6:
        counted = variant == 0   ? M::kMixFader
                  : variant == 1 ? M::kMatrixFader
                  : variant == 2 ? M::kStereoFader
                                 : -1;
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
// The channel of the library kind's recall undo, by the variant it was taken from.
constexpr TGovernedRange kRecallUndoChannel{
    onChannel(M::kBackupLibrary, P::kBackupLibrary::kLibRecallUndoVariant), recallUndoChannelLimit, 0, 3};

int timecodeTimeLimit(CElement**, int rate, TParamRef* ref, int which) { // 35
    if (which == 0)
        return 0;
    const int fps = framesPerSecond(rate);
    if (fps == 0)
        return ref->value;
    // The low byte of the base is 0xFF, so adding the frame rate carries into the next byte and
    // leaves the rate minus one at the bottom. At 30 frames the sum is 0x173B3B1D, whose low byte
    // is 29, the highest zero-based frame. Unsigned arithmetic keeps the carry well defined.
    return std::int32_t(0x173B3AFFu + std::uint32_t(fps));
}
constexpr TGovernedRange kTimecodeTime{
    onChannel(M::kSetupTCEventParams, P::kSetupTCEventParams::kTCEventFrameRate), timecodeTimeLimit, 0, 5};

// ---- ranges of their own: they depend on the channel, the library descriptors or nothing, and
// are their own widest limit.

int activeCountRange(CElement**, TParamRef* ref, int which) { // 1
    return upTo(which, ref->channel == 10 ? 120 : 64);
}

int clearUndoRange(CElement** e, TParamRef* ref, int which) { // 4
    return libraryUndoEntryRange(e, 4, ref->channel, which);
}

int qrxPortRange(CElement**, TParamRef*, int which) { // 7, 12
    return upTo(which, 6);
}

int zeroRange(CElement**, TParamRef*, int) { // 13, 14
    return 0;
}

int editUndoRange(CElement** e, TParamRef* ref, int which) { // 16
    return libraryUndoEntryRange(e, 8, ref->channel, which);
}

// The trigger's kind is its own channel number, and the maximum follows the channel count of the
// module that kind points to. Kinds beyond 3 have no target and allow just 0.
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

int libraryExtraRange(CElement**, TParamRef* ref, int which) { // 25
    return upTo(which, ref->channel == 4 ? 2 : (ref->channel == 6 || ref->channel == 8) ? 3 : 0);
}

// Some library kinds number their entries from 1 and the others from 0: kind 0 allows 0 to 500,
// kind 5 allows 1 to 199. A kind outside 0 to 11 allows just 0.
int libraryNumberRange(CElement**, TParamRef* ref, int which) { // 26
    const int kind = ref->channel;
    if (kind < 0 || kind > 11)
        return 0;
    const bool fromOne = kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 10;
    if (which == 0)
        return fromOne ? 1 : 0;
    return kind == 0 ? 500 : (kind == 1 || kind == 2) ? 99 : 199;
}

// The version is asked of whichever module is found first, by the channel of ref; with no module
// at all the range is 0 to 0.
int recordVersionRange(CElement** e, TParamRef* ref, int which) { // 27
    const CElement* any = anyModule(e);
    return upTo(which, any != nullptr ? any->recordVersion(ref->channel) : 0);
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

int recallUndoNumberRange(CElement** e, TParamRef* ref, int which) { // 32
    return libraryUndoEntryRange(e, 2, ref->channel, which);
}

// The maximums match the variants recallUndoChannelLimit can resolve: 0 to 3 for kind 8 and 0 to 2
// for kinds 4 and 6. A change to one of the two functions needs the same change in the other.
int recallUndoVariantRange(CElement** e, TParamRef* ref, int which) { // 33
    const int kind = ref->channel;
    if (which == 0 || !(kind == 4 || kind == 6 || kind == 8) || !keepsRecallUndo(e, kind))
        return 0;
    return kind == 8 ? 3 : 2;
}

int storeUndoNumberRange(CElement** e, TParamRef* ref, int which) { // 34
    return libraryUndoEntryRange(e, 1, ref->channel, which);
}

int timecodeStatusRange(CElement**, TParamRef*, int which) { // 36
    return upTo(which, 1);
}

// The first parameter decides whether the second has any choice. For function 1 a first parameter
// of 2 allows up to 500 and any other allows just 0, while function 3 falls to the default and
// allows 200 whatever the first parameter holds.
int userDefineParam2Max(int function, int p1) {
    // Indexes without a check: the caller has to make sure that function lies within 0 to 34, as
    // userDefineRange does.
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

constexpr TRangeDriver kUserDefineFunction{kRangeOwnModule, P::kSetupUserDefine::kUdefFunc, kRangeOwnChannel};
constexpr TRangeDriver kUserDefineParam1{kRangeOwnModule, P::kSetupUserDefine::kUdefParam1, kRangeOwnChannel};
// Both parameters are declared because the second parameter's range reads both; a control bound to
// it has to be told when either changes.
constexpr TRangeDrivers kUserDefineDrivers{2, {kUserDefineFunction, kUserDefineParam1}};

// Not built as a governed range, since the second parameter depends on two values at once and the
// fold runs over one.
int userDefineRange(CElement** e, TParamRef* ref, int which) { // 37
    const int function = driverValue(e, kUserDefineFunction, *ref);
    // A function code beyond the table has no limits of its own: the row's apply.
    if (function < 0 || function > 34)
        return ref->value;
    const TUserDefineLimit& row = gUserDefineLimitTable[function];
    if (ref->element == P::kSetupUserDefine::kUdefParam1)
        return upTo(which, row.param1Max);
    if (ref->element == P::kSetupUserDefine::kUdefParam2) {
        if (which == 0)
            return row.param2Min;
        return userDefineParam2Max(function, driverValue(e, kUserDefineParam1, *ref));
    }
    return ref->value;
}

int noRange(CElement**, TParamRef*, int) {
    return 0;
}

// The which argument can be ignored because ref->value already holds the limit asked for.
int rowLimits(CElement**, TParamRef* ref, int) {
    return ref->value;
}

// ---- defaults

int staticDefaultOf(CElement** e, int module, int element) {
    const CElement* m = NSRules::module(e, module);
    return m != nullptr ? m->staticDefault(element) : 0;
}

// Reads the type set on the same channel and returns that type's value for the element. Type 1 in
// column 5, for example, gives -230. An element outside the six columns gives 0.
int compDefault(CElement** e, CLibraryBase**, int module, int element, int channel) { // 1
    const int column = element - P::kInputComp::kCompAttack;
    if (column < 0 || column > 5)
        return 0;
    int type = readValue(e, module, channel, P::kInputComp::kCompType);
    // An unexpected stored type falls back to row 0, which also keeps the index inside the table.
    if (type < 0 || type >= 4)
        type = 0;
    return gCompTypeDefaults[type][column];
}

// Takes the default from the library's fixed entries: the first one stored with the channel's
// present effect type supplies the value of the element. With no library or no matching entry, the
// module's static default is used.
int effectPresetDefault(CElement** e, CLibraryBase**, int module, int element, int channel) { // 2
    const int type = readValue(e, M::kEffect, channel, P::kEffect::kEffectType);
    if (CLibraryBase* l = library(e, kLibEffect)) {
        for (int n = l->firstEntryNumber(); n <= l->fixedReadOnlyMax(); n++) {
            int stored = 0;
            // The read has to succeed before stored is compared. On a failed read stored may still
            // be 0, which would pass for a match with type 0.
            if (l->readEntryValue(std::uint16_t(n), M::kEffect, P::kEffect::kEffectType, 0, &stored) !=
                    kErrNone ||
                stored != type)
                continue;
            int value = 0;
            if (l->readEntryValue(std::uint16_t(n), M::kEffect, element, 0, &value) == kErrNone)
                return value;
            // The search ends at the first entry of the right type even if reading its value
            // failed; later entries of that type are not tried, and the static default is
            // returned.
            break;
        }
    }
    return staticDefaultOf(e, module, element);
}

// Works like compDefault, with two types and five columns: type 1 in column 4 gives -190.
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

namespace {

// A range's handler, the widest limit it can give and the parameters it reads.
struct TRangeRule {
    // The functions are plain pointers with no state of their own, which lets the whole rule table
    // be a compile-time constant.
    TDynamicRangeFn range, widest;
    TRangeDrivers drivers;
};

// For ranges without drivers: the same function serves as present and widest range, so it must not
// depend on another parameter's value.
constexpr TRangeRule own(TDynamicRangeFn range) {
    return {range, range, {}};
}

// Takes all three parts from one description, so the present range, the widest range and the
// declared drivers cannot drift apart.
template <const TGovernedRange& R> constexpr TRangeRule governed() {
    return {governedRange<R>, widestGovernedRange<R>, R.drivers};
}

// The position in this list is the rule number, and the trailing numbers are just comments.
// Leaving out a row shifts the later ones and fills the end with null functions without a compile
// error, so new rules belong at the end, together with a larger count.
constexpr TRangeRule kRangeRules[kDynamicRangeCount] = {
    own(noRange),                   // 0
    own(activeCountRange),          // 1
    governed<kCascadeInPort>(),     // 2
    governed<kCascadeTo>(),         // 3
    own(clearUndoRange),            // 4
    governed<kComp>(),              // 5
    governed<kQrxCueNumber>(),      // 6
    own(qrxPortRange),              // 7
    governed<kQrxMatrixSel>(),      // 8
    governed<kQrxMonList>(),        // 9
    governed<kQrxMonitorPort>(),    // 10
    governed<kQrxNumber>(),         // 11
    own(qrxPortRange),              // 12
    own(zeroRange),                 // 13
    own(zeroRange),                 // 14
    governed<kDateTime>(),          // 15
    own(editUndoRange),             // 16
    governed<kEffectParam>(),       // 17
    own(triggerChannelRange),       // 18
    governed<kFaderStartParam>(),   // 19
    governed<kSlotFormatIn>(),      // 20
    governed<kSlotFormatOut>(),     // 21
    governed<kGeqGain>(),           // 22
    governed<kGpiParam>(),          // 23
    governed<kGateThreshold>(),     // 24
    own(libraryExtraRange),         // 25
    own(libraryNumberRange),        // 26
    own(recordVersionRange),        // 27
    governed<kLocateTime>(),        // 28
    own(preferenceByteRange),       // 29
    own(preferenceBitRange),        // 30
    governed<kRecallUndoChannel>(), // 31
    own(recallUndoNumberRange),     // 32
    own(recallUndoVariantRange),    // 33
    own(storeUndoNumberRange),      // 34
    governed<kTimecodeTime>(),      // 35
    own(timecodeStatusRange),       // 36
    // The user-defined keys' values are never checked against a range (their function decides
    // what they mean): their rows' limits stand as the widest.
    {userDefineRange, rowLimits, kUserDefineDrivers}, // 37
};

// Copies one member of each rule into an array of its own, so the three public tables share the
// numbering of kRangeRules.
template <typename T, T TRangeRule::*Column> constexpr std::array<T, kDynamicRangeCount> columnOf() {
    std::array<T, kDynamicRangeCount> column{};
    for (std::size_t id = 0; id < column.size(); id++)
        column[id] = kRangeRules[id].*Column;
    return column;
}

} // namespace

// constinit makes the compiler refuse a table that would need code to run at startup, so other
// static initialisers can use it whatever order they run in.
constinit const std::array<TDynamicRangeFn, kDynamicRangeCount> gDynamicRangeTable =
    columnOf<TDynamicRangeFn, &TRangeRule::range>();
constinit const std::array<TDynamicRangeFn, kDynamicRangeCount> gWidestRangeTable =
    columnOf<TDynamicRangeFn, &TRangeRule::widest>();
// Rules made with own() have an empty driver list here, so no parameter change marks their ranges
// as changed.
constinit const std::array<TRangeDrivers, kDynamicRangeCount> gRangeDriverTable =
    columnOf<TRangeDrivers, &TRangeRule::drivers>();

// The position is the default rule's number, with 0 for a parameter that has no dynamic default.
// These functions read the type directly and have no driver table.
const TDynamicDefaultFn gDynamicDefaultTable[kDynamicDefaultCount] = {
    noDefault, compDefault, effectPresetDefault, gateDefault, attGangDefault, midiMessageDefault};
