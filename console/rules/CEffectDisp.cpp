/*
 * Presents effect units, stored as raw parameter words, as numbered display controls with values,
 * ranges, names and texts, and writes edits back. Controls below 64 go through the type's display
 * map to a slot; 64 to 91 are looked up in kSpecials. An ordinary edit reads the unit into a
 * TEffectUnitState, changes it there with setSlotValue, which also adjusts linked slots, and
 * stores the result with writeUnitState. Special controls write their own element directly, and
 * BPM recalculates synced slots as well. The dirty-flag methods follow the same two routes. attach
 * has to supply the element array first, or unit lookups fail.
 */
#include "console/rules/CEffectDisp.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryTypes.h"
#include "console/model/CElement.h"
#include "console/model/MemoryResult.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/EffectFormat.h"
#include "console/rules/EffectTypes.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace NSEffect;
using namespace NSEffectDisp;
namespace P = NSMapParam;

constexpr int kEffectModule = NSMapModule::kEffect;
constexpr int kBackupModule = NSMapModule::kBackupEffect;
constexpr int kKeySelectModule = NSMapModule::kBackupKeySelect;
// Slot s of a unit is element kFirstParam + s. Slots and elements are both plain ints here, so the
// compiler will not notice when one is passed for the other.
constexpr int kFirstParam = P::kEffect::kEffectParam1;

// Which types have a special control.
enum TTypes {
    kAll,
    kTempo,
    kFreeze,
    kSurround,
    kAutoPan51,
    kBands,
    kGrSelect,
    kVeq,
    kSingleMeter,
    kDualMeter
};
// How a special control's value reads as text.
enum TText { kTextNone, kTextPercent, kTextOnOff, kTextNumber, kTextEmpty, kTextGrSelect, kTextSlot };

// module and element locate the stored value, text picks its formatting and types decides which
// effect types show the control. Joystick rows need kFirstParam added to element before it
// addresses anything: control 73 has element 9, the tenth parameter word.
struct TSpecial {
    int control;
    const char* name;
    TTypes types;
    int module;  // 0: no parameter
    int element; // for the joystick: the slot
    bool global; // channel 0 rather than the unit
    int kind;
    TText text;
};

// clang-format off
constexpr TSpecial kSpecials[] = {
    {64, "MIX BAL.", kAll, kEffectModule, P::kEffect::kEffectMix, false, kKindValue, kTextPercent},
    {65, "BYPASS", kAll, kEffectModule, P::kEffect::kEffectBypass, false, kKindValue, kTextOnOff},
    {66, "BPM", kTempo, kEffectModule, P::kEffect::kEffectBPM, false, kKindValue, kTextNumber},
    {67, "MIDI CLK", kTempo, kBackupModule, P::kBackupEffect::kEffectMidiClkFlag, false, kKindValue, kTextOnOff},
    {68, "TAPTEMPO", kTempo, 0, 0, false, kKindTapTempo, kTextNone},
    {69, "PLAY", kFreeze, kBackupModule, P::kBackupEffect::kEffectPlayFlag, false, kKindFreezePlay, kTextOnOff},
    {70, "REC", kFreeze, kBackupModule, P::kBackupEffect::kEffectRecFlag, false, kKindFreezeRecord, kTextOnOff},
    {71, "PROGRESS", kFreeze, kBackupModule, P::kBackupEffect::kEffectRecTimer, false, kKindValue, kTextEmpty},
    {72, "JOY CTRL", kSurround, kKeySelectModule, P::kBackupKeySelect::kKeySelectEffLink, true, kKindValue,
     kTextOnOff},
    {73, "POS", kSurround, kEffectModule, 9, false, kKindJoystickPos, kTextSlot},
    {74, "POS", kSurround, kEffectModule, 10, false, kKindJoystickPos, kTextSlot},
    {75, "ER", kSurround, kEffectModule, 12, false, kKindJoystickEr, kTextSlot},
    {76, "ER", kSurround, kEffectModule, 13, false, kKindJoystickEr, kTextSlot},
    {77, "REV", kSurround, kEffectModule, 16, false, kKindJoystickRev, kTextSlot},
    {78, "REV", kSurround, kEffectModule, 17, false, kKindJoystickRev, kTextSlot},
    {79, "TRIGGER", kAutoPan51, kBackupModule, P::kBackupEffect::kEffectPanTrig, false, kKindValue, kTextOnOff},
    {80, "RESET", kAutoPan51, 0, 0, false, kKindPanReset, kTextNone},
    {81, "LOW", kBands, kEffectModule, P::kEffect::kEffectParam30, false, kKindValue, kTextOnOff},
    {82, "MID", kBands, kEffectModule, P::kEffect::kEffectParam31, false, kKindValue, kTextOnOff},
    {83, "HIGH", kBands, kEffectModule, P::kEffect::kEffectParam32, false, kKindValue, kTextOnOff},
    {84, "GR METER", kBands, 0, 0, false, kKindBandMeter, kTextNone},
    {85, "GR SEL", kGrSelect, kBackupModule, P::kBackupEffect::kEffectGRSelect, false, kKindValue, kTextGrSelect},
    {86, "FLAT", kVeq, 0, 0, false, kKindFlat, kTextNone},
    {87, "CLEAN", kVeq, kEffectModule, P::kEffect::kEffectParam27, false, kKindValue, kTextNone},
    {88, "DRIVE", kVeq, kEffectModule, P::kEffect::kEffectParam27, false, kKindValue, kTextNone},
    {89, "", kVeq, 0, 0, false, kKindVeqPanel, kTextNone},
    {90, "GR METER", kSingleMeter, 0, 0, false, kKindSingleMeter, kTextNone},
    {91, "GR METER", kDualMeter, 0, 0, false, kKindDualMeter, kTextNone},
};
// clang-format on
static_assert(sizeof(kSpecials) / sizeof(kSpecials[0]) == kLastSpecial - kFirstSpecial + 1);

// The table is indexed by position, not searched, so kSpecials must list its controls in ascending
// order without gaps: control 72 reads row 8. The static assert above checks the number of rows
// but not their order.
const TSpecial* specialRow(int control) {
    if (control < kFirstSpecial || control > kLastSpecial)
        return nullptr;
    return &kSpecials[control - kFirstSpecial];
}

// A range test, so the joystick kinds must keep consecutive values with kKindJoystickPos first and
// kKindJoystickRev last. A new kind placed between them would have its element read as a slot.
bool isJoystick(const TSpecial& s) {
    return s.kind >= kKindJoystickPos && s.kind <= kKindJoystickRev;
}

// effectParamFromAddress repeats the type numbers 43, 45, 50 and 51 for its own lookups. A type
// added here for one of those controls must be added there too, or the control is shown but its
// address does not lead back to it.
bool typeHas(TTypes types, int type) {
    // clang-format off
    switch (types) {
    case kAll: return true;
    case kTempo: return effectTypeHasTempo(type);
    case kFreeze: return type == 41;
    case kSurround: return type == 43;
    case kAutoPan51: return type == 45;
    case kBands: return type == 49 || type == 50 || type == 51 || type == 61;
    case kGrSelect: return type == 50 || type == 51;
    case kVeq: return type == 56;
    case kSingleMeter: return type == 53 || type == 55;
    case kDualMeter: return type == 52 || type == 54;
    }
    // clang-format on
    return false;
}

// Either kind marks a slot as the low word of a value that starts in the slot before it. Callers
// also check that the slot is above 0, since slot 0 has nothing before it.
bool isSecondWordKind(std::uint16_t k) {
    return k == kNoKind || k == kSampleKind;
}

// A kind whose maximum reaches kTwoWordMaximum spreads its value over two slots, the high 14 bits
// first: 20000 is stored as 1 and 3616. A kind without a table entry counts as a single word.
bool pairKind(int kind) {
    const TEffectParamKind* k = effectParamKind(kind);
    return k && k->rawMaximum >= kTwoWordMaximum;
}

// Two codes besides kErrNone count as success, so writing a value that is already there is no
// failure. Code that must know whether something changed has to compare with kErrNone itself, as
// writeUnitState does.
bool stored(int code) {
    return code == kErrNone || code == kErrSameParam || code == kErrEditFlagIsSet;
}

// Pads with spaces to eight characters and keeps the ninth byte as the terminator; a longer name
// is cut at eight.
void copyName(char out[9], const char* name) {
    std::memset(out, 0, 9);
    std::snprintf(out, 9, "%-8s", name);
}

// The tempo arithmetic below passes its BPM through here, which also keeps the divisions by BPM
// away from zero: a stored 0 counts as 25.
int clampBpm(int bpm) {
    return bpm < 25 ? 25 : (bpm > 300 ? 300 : bpm);
}

} // namespace

// ---- note arithmetic

namespace {

// The note index whose length (in 48ths of a quarter) is nearest below n, on
// the console's rounding; frequencies use the same scale two notes down.
int noteIndexOfLength(long long n) {
    // Bounds ascend and the first one that holds n gives the index, counted from 1. Some include
    // their bound and some do not: 7 fails the first step and gives 2, 10 still gives 2, 15 gives
    // 4. A quarter, 48, gives 9, and 383 or more falls through to 14.
    struct Step {
        long long bound;
        bool inclusive;
    };
    static constexpr Step steps[] = {{7, false},   {10, true},  {15, false}, {16, true}, {23, false},
                                     {30, true},   {35, false}, {47, false}, {70, true}, {95, false},
                                     {143, false}, {190, true}, {383, false}};
    int index = 1;
    for (const Step& s : steps) {
        if (s.inclusive ? n <= s.bound : n < s.bound)
            return index;
        ++index;
    }
    return index;
}

} // namespace

// Times are in tenths of a millisecond: at 120 BPM a quarter note lasts 5000, and 5000 * 120 /
// 12500 = 48, which is index 9. The product is taken in 64 bits because a two-word time multiplied
// by the BPM can overflow an int.
int noteStepFromTime(int time, int bpm) {
    if (time <= 0)
        return 0;
    return noteIndexOfLength(static_cast<long long>(time) * clampBpm(bpm) / 12500);
}

// Zero or less gives 12, the same answer as the longest length, 14 less 2. At 120 BPM a frequency
// value of 40 gives 115200 / 2400 = 48, index 9, so note 7.
int noteStepFromFrequency(int frequency, int bpm) {
    if (frequency <= 0)
        return 12;
    const long long n =
        static_cast<long long>(clampBpm(bpm)) * 960 / (static_cast<long long>(frequency) * 60);
    // Lengths up to 10 have index 1 or 2. Returning 0 for both keeps the shift by two from
    // producing -1.
    return n <= 10 ? 0 : noteIndexOfLength(n) - 2;
}

// Inverse of noteStepFromTime. Multiplying before dividing leaves a single truncation: length 48
// at 120 BPM is 48 * 600000 / 5760 = 5000.
int timeFromNote(int note, int bpm) {
    return int(static_cast<long long>(noteLength(note)) * 600000 / (clampBpm(bpm) * 48));
}

// Slow tempos and long notes can exceed what the target parameter holds, so the result is cut to
// maximum. The BPM comes before the note here, the reverse of timeFromNote, and swapped arguments
// would still compile.
int limitedTimeFromNote(int bpm, int note, int maximum) {
    const int t = timeFromNote(note, bpm);
    return t > maximum ? maximum : t;
}

// Uses the length two notes up, matching the shift in noteStepFromFrequency, so a note whose
// shifted index leaves the table gives 0. The result is one less than the quotient but not below
// 0: length 48 at 120 BPM gives 115200 / 2880 = 40, returned as 39.
int frequencyFromNote(int note, int bpm) {
    const int length = note >= 0 && note + 2 < kNoteCount ? noteLength(note + 2) : 0;
    if (length == 0)
        return 0;
    const int f = clampBpm(bpm) * 960 / (length * 60);
    return f != 0 ? f - 1 : 0;
}

// Same cap and same argument order as limitedTimeFromNote, for slots that hold a frequency.
int limitedFrequencyFromNote(int bpm, int note, int maximum) {
    const int f = frequencyFromNote(note, bpm);
    return f > maximum ? maximum : f;
}

// ---- addresses

int effectParamSlot(int type, int control) {
    // kNone stands for an unknown type, a control outside the map and a control the type leaves
    // blank. Callers reject it with the single test slot >= effectParamCount(type), which relies
    // on kNone being larger than the parameter counts.
    if (!effectTypeRow(type) || control < 0 || control >= kSlotCount)
        return kNone;
    return gEffectDisplayMap[std::size_t(type)][std::size_t(control)];
}

// An unknown type returns 2 and leaves out untouched. Otherwise out, which may be null, is filled
// whatever the code says: when nothing maps it names kEffectReserved, so a caller must look at the
// code before using the address.
int effectParamAddresses(int type, int control, TEffectAddress* out) {
    if (!effectTypeRow(type))
        return 2;
    TEffectAddress a{kEffectModule, P::kEffect::kEffectReserved};
    int code = kAddressNone;
    if (control >= 0 && control < kSlotCount) {
        const int slot = effectParamSlot(type, control);
        if (slot != kNone) {
            a.element = kFirstParam + slot;
            code = kAddressMapped;
        }
    } else if (const TSpecial* s = specialRow(control); s && typeHas(s->types, type)) {
        // Joystick controls and PLAY, REC and PROGRESS do have stored values, but they are
        // reported as control only and their address stays at kEffectReserved.
        if (s->module != 0 && !isJoystick(*s) && s->control != 69 && s->control != 70 && s->control != 71) {
            a = {s->module, s->element};
            code = kAddressMapped;
        } else {
            code = kAddressControlOnly;
        }
    }
    if (out)
        *out = a;
    return code;
}

// Reverse of effectParamAddresses: returns 2 for an unknown type, 1 when a control shows the
// address and 0 when none does. One word can be shown by two controls, hence the two outputs;
// unused ones hold kNone.
int effectParamFromAddress(int type, const TEffectAddress& address, std::uint8_t out[2]) {
    out[0] = out[1] = kNone;
    if (!effectTypeRow(type))
        return 2;
    const int m = address.module;
    const int e = address.element;
    if (m == kEffectModule && e >= kFirstParam && e < kFirstParam + kSlotCount) {
        const std::uint8_t p = gEffectSlotPositionMap[std::size_t(type)][std::size_t(e - kFirstParam)];
        out[0] = p;
        // In type 41 the controls at positions 5 to 7 come with a second one eight places on, so
        // position 5 also reports control 13.
        if (type == 41 && p >= 5 && p <= 7)
            out[1] = std::uint8_t(p + 8);
        return p == kNone && out[1] == kNone ? 0 : 1;
    }
    // Outside the slot range an address belongs to a special control, and it counts only when the
    // type shows that control: the BPM element of a type without tempo gives 0.
    int control = -1;
    if (m == kEffectModule && e == P::kEffect::kEffectMix)
        control = 64;
    else if (m == kEffectModule && e == P::kEffect::kEffectBypass)
        control = 65;
    else if (m == kEffectModule && e == P::kEffect::kEffectBPM && effectTypeHasTempo(type))
        control = 66;
    else if (m == kBackupModule && e == P::kBackupEffect::kEffectMidiClkFlag && effectTypeHasTempo(type))
        control = 67;
    else if (m == kBackupModule && e == P::kBackupEffect::kEffectPanTrig && type == 45)
        control = 79;
    else if (m == kBackupModule && e == P::kBackupEffect::kEffectGRSelect && (type == 50 || type == 51))
        control = 85;
    else if (m == kKeySelectModule && e == P::kBackupKeySelect::kKeySelectEffLink && type == 43)
        control = 72;
    if (control < 0)
        return 0;
    out[0] = std::uint8_t(control);
    return 1;
}

// The caller receives a raw pointer and nothing here releases it. A null out creates nothing.
void createEffectDisp(CEffectDisp** out, CElement** elements) {
    if (!out)
        return;
    *out = new CEffectDisp;
    (*out)->attach(elements);
}

// ---- the display

CEffectDisp::~CEffectDisp() = default;

// Keeps the pointer, not a copy, so the array must outlive the display or be replaced by another
// call.
void CEffectDisp::attach(CElement** elements) {
    m_elements = elements;
}

// -1 means no elements or a bad unit. Other results come straight from the stored word and may be
// a number without a type row, which is why callers test for a negative value first and for
// effectTypeRow next.
int CEffectDisp::unitType(int unit) const {
    if (!m_elements || !validUnit(unit))
        return -1;
    return m_elements[kEffectModule]->readRaw(unit, P::kEffect::kEffectType, kLiveMode);
}

int CEffectDisp::sampleRate() const {
    return effectSampleRateIndex(m_elements);
}

// kWrongControl leaves state untouched, while kNoType is returned after it has been filled.
// Callers that have already checked the type can therefore ignore the result.
int CEffectDisp::readUnitState(int unit, TEffectUnitState* state) {
    if (!m_elements || !validUnit(unit) || !state)
        return kWrongControl;
    CElement* e = m_elements[kEffectModule];
    const int type = e->readRaw(unit, P::kEffect::kEffectType, kLiveMode);
    state->type = std::uint8_t(type);
    state->bypass = std::uint8_t(e->readRaw(unit, P::kEffect::kEffectBypass, kLiveMode));
    state->bpm = std::uint16_t(e->readRaw(unit, P::kEffect::kEffectBPM, kLiveMode));
    state->mix = std::uint8_t(e->readRaw(unit, P::kEffect::kEffectMix, kLiveMode));
    state->utility = std::uint8_t(e->readRaw(unit, P::kEffect::kEffectUtility, kLiveMode));
    // Reads all slots and not just the type's parameters, because some words serve the couplings
    // in setSlotValue, such as 11 and 12 of type 57, and have to survive the trip through the
    // state.
    for (int s = 0; s < kSlotCount; ++s)
        state->slotWords[s] = std::uint16_t(e->readRaw(unit, kFirstParam + s, kLiveMode));
    return effectTypeRow(type) ? kOk : kNoType;
}

// Asking for either slot of a pair gives the same joined value: words 1 and 3616 read as 20000
// from both. A joined value has at most 28 bits and cannot be negative, so -1 clearly means a slot
// the type does not have.
int CEffectDisp::slotValue(int slot, const TEffectUnitState& state) {
    if (slot < 0 || slot >= effectParamCount(state.type))
        return -1;
    const std::uint16_t k = effectSlotKind(state.type, slot);
    if (isSecondWordKind(k) && slot > 0)
        return (state.slotWords[slot - 1] & 0x3FFF) << 14 | (state.slotWords[slot] & 0x3FFF);
    // A pair that would start in the last slot has no room for a low word and is read as a single
    // one.
    if (!pairKind(k) || slot + 1 >= kSlotCount)
        return state.slotWords[slot] & 0x3FFF;
    return (state.slotWords[slot] & 0x3FFF) << 14 | (state.slotWords[slot + 1] & 0x3FFF);
}

// A second word reports the maximum of the pair it belongs to, in line with slotValue, which gives
// the joined value for it. An unknown kind has maximum 0.
int CEffectDisp::paramMaximum(int type, int slot) {
    std::uint16_t k = effectSlotKind(type, slot);
    if (isSecondWordKind(k) && slot > 0 && slot < effectParamCount(type))
        k = effectSlotKind(type, slot - 1);
    const TEffectParamKind* kind = effectParamKind(k);
    return kind ? kind->rawMaximum : 0;
}

int CEffectDisp::paramName(int type, int slot, char out[9]) {
    std::memset(out, 0, 9);
    std::uint16_t k = effectSlotKind(type, slot);
    // Only kNoKind borrows the name of the slot before. A kSampleKind slot is a second word too,
    // but it keeps the name of its own kind.
    if (k == kNoKind && slot > 0 && slot < effectParamCount(type))
        k = effectSlotKind(type, slot - 1);
    const TEffectParamKind* kind = effectParamKind(k);
    if (!kind)
        return kNotApplicable;
    std::memcpy(out, kind->name, 8);
    return kOk;
}

int CEffectDisp::formatParam(int slot, const TEffectUnitState& state, char out[9]) {
    std::memset(out, 0, 9);
    if (!effectTypeRow(state.type))
        return kNoType;
    const int value = slotValue(slot, state);
    if (value < 0)
        return kNotApplicable;
    // slotValue has already joined a pair, so a second word must be formatted with the kind of the
    // slot before it; its own kind does not describe the joined number.
    std::uint16_t k = effectSlotKind(state.type, slot);
    if (isSecondWordKind(k) && slot > 0)
        k = effectSlotKind(state.type, slot - 1);
    TEffectFormatContext context;
    context.sampleRate = sampleRate();
    context.type = state.type;
    context.roomSize = state.slotWords[5];
    return formatEffectKind(k, value, context, out);
}

// Defaults come from the type's preset entry in the effect library. Without elements or a library
// it returns before touching value, so callers that ignore the result start from 0.
int CEffectDisp::presetValue(int type, int element, int* value) {
    if (!m_elements)
        return kErrNotAvailable;
    CLibraryBase** libraries = m_elements[kEffectModule]->libraries();
    CLibraryBase* library = libraries ? libraries[kLibraryEffect] : nullptr;
    if (!library)
        return kErrNotAvailable;
    return library->readEntryValue(std::uint16_t(effectPresetEntry(type)), kEffectModule, element, 0, value);
}

// flags selects the fields to fill, and fields not asked for keep what the caller had in them.
// With kInfoResult the code is stored on failure as well, so info then records why the rest is
// missing.
int CEffectDisp::paramInfo(int unit, int control, TEffectControlInfo* info, unsigned flags) {
    if (!info)
        return kWrongControl;
    const int result = control >= kFirstSpecial ? specialInfo(unit, control, info, flags)
                                                : effectParamInfo(unit, control, info, flags);
    if (flags & kInfoResult)
        info->result = result;
    return result;
}

int CEffectDisp::effectParamInfo(int unit, int control, TEffectControlInfo* info, unsigned flags) {
    const int type = unitType(unit);
    if (type < 0)
        return kWrongControl;
    if (!effectTypeRow(type))
        return kNoType;
    if (flags & kInfoType)
        info->type = std::uint8_t(type);
    if (control < 0 || control >= kSlotCount)
        return kNotApplicable;
    const int slot = effectParamSlot(type, control);
    if (slot >= effectParamCount(type)) {
        // Asking for visibility turns a blank control into a successful answer with visible 0.
        // Without that flag the same control is kNotApplicable.
        if (slot == kNone && (flags & kInfoVisible)) {
            info->visible = 0;
            return kOk;
        }
        return kNotApplicable;
    }
    // The unit's words only where a value or a text is asked for: a range
    // or a name needs none of them.
    TEffectUnitState state{};
    if (flags & (kInfoValue | kInfoText | kInfoMaximumText | kInfoMinimumText))
        readUnitState(unit, &state);
    int result = kOk;
    const int maximum = paramMaximum(type, slot);
    if (flags & kInfoValue)
        info->value = slotValue(slot, state);
    if (flags & kInfoMaximum)
        info->maximum = maximum;
    if (flags & kInfoMinimum)
        info->minimum = 0;
    if (flags & kInfoName)
        paramName(type, slot, info->name);
    // Only bits 5 to 7 of the formatter's code are added to the result. A lower code such as
    // kNotApplicable, 4, is dropped, and the other fields stay usable. The return value can
    // therefore differ from kOk although info has been filled.
    if (flags & kInfoText)
        result |= formatParam(slot, state, info->text) & ~kOk & 0xE0;
    if (flags & kInfoModule)
        info->module = kEffectModule;
    if (flags & kInfoChannel)
        info->channel = unit;
    if (flags & kInfoElement)
        info->element = kFirstParam + slot;
    if (flags & kInfoVisible)
        info->visible = 1;
    if (flags & kInfoKind)
        info->kind = kKindValue;
    if (flags & kInfoGroup)
        info->group = effectControlGroup(type, control);
    // Limits and defaults of a second word are those of its pair, so kind and default are looked
    // up one slot earlier.
    const bool second = isSecondWordKind(effectSlotKind(type, slot)) && slot > 0;
    std::uint16_t kind = effectSlotKind(type, second ? slot - 1 : slot);
    if (flags & (kInfoMaximumText | kInfoMinimumText)) {
        TEffectFormatContext context;
        context.sampleRate = sampleRate();
        context.type = type;
        // The state holds the unit's words here because the earlier flag test includes both
        // limit-text flags. Another use of state needs its flag in that test as well, or it will
        // see zeros.
        context.roomSize = state.slotWords[5];
        if (flags & kInfoMaximumText)
            info->maximumText = effectLimitText(kind, true, context);
        if (flags & kInfoMinimumText)
            info->minimumText = effectLimitText(kind, false, context);
    }
    // The preset stores a pair as two words, which are joined in the same way as live ones.
    // presetValue's result is ignored: with no library the zeros remain and the default is 0.
    if (flags & kInfoDefault) {
        const int first = kFirstParam + (second ? slot - 1 : slot);
        int high = 0, low = 0;
        presetValue(type, first, &high);
        if (second || pairKind(kind)) {
            presetValue(type, first + 1, &low);
            info->defaultValue = (high & 0x3FFF) << 14 | (low & 0x3FFF);
        } else {
            info->defaultValue = high & 0x3FFF;
        }
    }
    return result;
}

// An unknown number ends as kWrongControl. A number known here whose type lacks the control is
// sorted out later, in infoSpecialRow.
int CEffectDisp::specialInfo(int unit, int control, TEffectControlInfo* info, unsigned flags) {
    // clang-format off
    switch (control) {
    case 64: return infoMix(unit, control, info, flags);
    case 65: return infoBypass(unit, control, info, flags);
    case 66: return infoBpm(unit, control, info, flags);
    case 67: return infoMidiClock(unit, control, info, flags);
    case 68: return infoTapTempo(unit, control, info, flags);
    case 69:
    case 70:
    case 71: return infoFreeze(unit, control, info, flags);
    case 72: return infoJoystick(unit, control, info, flags);
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78: return infoSurroundPosition(unit, control, info, flags);
    case 79: return infoPanTrigger(unit, control, info, flags);
    case 80: return infoPanReset(unit, control, info, flags);
    case 81:
    case 82:
    case 83: return infoBandSolo(unit, control, info, flags);
    case 84: return infoBandMeter(unit, control, info, flags);
    case 85: return infoGrSelect(unit, control, info, flags);
    case 86: return infoVeqFlat(unit, control, info, flags);
    case 87:
    case 88: return infoVeqDrive(unit, control, info, flags);
    case 89: return infoVeqPanel(unit, control, info, flags);
    case 90: return infoSingleCompMeter(unit, control, info, flags);
    case 91: return infoDualCompMeter(unit, control, info, flags);
    default: return kWrongControl;
    }
    // clang-format on
}

// This handler and the ones after it pass their arguments on unchanged, so differences between
// special controls come from their kSpecials rows and the conditions in infoSpecialRow.
int CEffectDisp::infoMix(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoBypass(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoBpm(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoMidiClock(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoTapTempo(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoFreeze(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoJoystick(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoSurroundPosition(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoPanTrigger(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoPanReset(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoBandSolo(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoBandMeter(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoSingleCompMeter(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoDualCompMeter(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoGrSelect(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoVeqFlat(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoVeqDrive(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}
int CEffectDisp::infoVeqPanel(int u, int c, TEffectControlInfo* i, unsigned f) {
    return infoSpecialRow(u, c, i, f);
}

// Checks come in a fixed order: unit and row, then type, then whether the type has the control.
// Only after that are name, value and address filled.
int CEffectDisp::infoSpecialRow(int unit, int control, TEffectControlInfo* info, unsigned flags) {
    const TSpecial* s = specialRow(control);
    const int type = unitType(unit);
    if (!s || type < 0)
        return kWrongControl;
    if (!effectTypeRow(type))
        return kNoType;
    if (flags & kInfoType)
        info->type = std::uint8_t(type);
    // specialAvailable depends on this: with kInfoVisible a missing control is kOk with visible 0,
    // otherwise it is kNoType.
    if (!typeHas(s->types, type)) {
        if (flags & kInfoVisible) {
            info->visible = 0;
            return kOk;
        }
        return kNoType;
    }
    if (flags & kInfoName)
        copyName(info->name, s->name);
    if (flags & kInfoVisible)
        info->visible = 1;
    if (flags & kInfoKind)
        info->kind = s->kind;
    // Buttons, meters and panels have nothing stored. They return kOk here even when a value,
    // range, text or address was asked for, and those fields keep their old contents.
    if (s->module == 0)
        return kOk;

    // JOY CTRL is shared by the units and lives in channel 0 of its module, whichever unit is
    // asked about.
    const int channel = s->global ? 0 : unit;
    CElement* e = m_elements[s->module];
    const bool joystick = isJoystick(*s);
    const bool veq = s->types == kVeq;
    const bool band = s->types == kBands;
    // Filled for joystick rows alone, which are also the rows with kTextSlot. Giving another row
    // that text would format a state that was never read.
    TEffectUnitState state;
    if (joystick)
        readUnitState(unit, &state);
    const int element = joystick ? kFirstParam + s->element : s->element;
    const int value =
        joystick ? slotValue(s->element, state) : e->getValue(channel, element, false, kLiveMode);
    if (flags & kInfoValue)
        info->value = value;
    // Band and VEQ switches sit in general parameter words, so their maximum is fixed at 1 instead
    // of being asked of the element. Joystick limits are looked up under type 43, the one type
    // that shows these controls.
    if (flags & kInfoMaximum)
        info->maximum =
            (band || veq) ? 1 : (joystick ? paramMaximum(43, s->element) : e->maxValue(element, channel));
    // The BPM minimum must agree with clampBpm, which raises anything lower to 25.
    if (flags & kInfoMinimum)
        info->minimum = control == 66 ? 25 : 0;
    if (flags & kInfoText) {
        std::memset(info->text, 0, sizeof info->text);
        switch (s->text) {
        case kTextPercent:
            std::snprintf(info->text, sizeof info->text, "%3d%%", value);
            break;
        case kTextOnOff:
            std::snprintf(info->text, sizeof info->text, "%s", value ? "ON" : "OFF");
            break;
        case kTextNumber:
            std::snprintf(info->text, sizeof info->text, "%3d", value);
            break;
        case kTextGrSelect: {
            static const char* const texts[4] = {"L + R", "LS+RS", "  C  ", " LFE "};
            // A stored value outside the four texts leaves the text empty instead of reading past
            // the array.
            if (value >= 0 && value < 4)
                std::snprintf(info->text, sizeof info->text, "%s", texts[value]);
            break;
        }
        case kTextSlot:
            formatParam(s->element, state, info->text);
            break;
        default:
            break;
        }
    }
    if (flags & kInfoModule)
        info->module = s->module;
    if (flags & kInfoChannel)
        info->channel = channel;
    if (flags & kInfoElement)
        info->element = element;
    // Band and VEQ defaults depend on the type and come from its preset; other plain controls use
    // the element's static default. Joystick and freeze controls have no default here, and
    // defaultValue stays as it was.
    if (flags & kInfoDefault) {
        if (band || veq) {
            int preset = 0;
            presetValue(type, element, &preset);
            info->defaultValue = preset;
        } else if (!joystick && s->types != kFreeze) {
            info->defaultValue = e->staticDefault(element);
        }
    }
    return kOk;
}

// Inverse of slotValue. It cuts to 14 bits per word and does not limit, so callers hold the value
// to its range first: 16385 stored as a single word would become 1. A slot outside the state is
// ignored.
void CEffectDisp::storeSlot(TEffectUnitState* state, int slot, int value, bool pair) const {
    if (slot < 0 || slot >= kSlotCount)
        return;
    if (pair && slot + 1 < kSlotCount) {
        state->slotWords[slot] = std::uint16_t(value >> 14 & 0x3FFF);
        state->slotWords[slot + 1] = std::uint16_t(value & 0x3FFF);
    } else {
        state->slotWords[slot] = std::uint16_t(value & 0x3FFF);
    }
}

// Stores slot words only; type, BPM, mix and bypass in the state are not written. A refused word
// does not stop the loop, so kWriteFailed can mean that the other words were stored.
int CEffectDisp::writeUnitState(int unit, const TEffectUnitState& state, std::uint32_t clientMask) {
    if (!m_elements || !validUnit(unit))
        return kWrongControl;
    CElement* e = m_elements[kEffectModule];
    const int type = state.type;
    const int count = effectParamCount(type);
    int result = kOk;
    for (int s = 0; s < count; ++s) {
        const std::uint16_t k = effectSlotKind(type, s);
        const bool pair = !isSecondWordKind(k) && pairKind(k) && s + 1 < count;
        const int element = kFirstParam + s;
        if (!pair) {
            // The word is marked for clientMask only when the write returned kErrNone; the other
            // accepted codes mark nothing more.
            const int r = e->writeValue(unit, element, state.slotWords[s], kAllClients, kLiveMode);
            if (!stored(r))
                result = kWriteFailed;
            else if (r == kErrNone)
                e->markDirty(unit, element, clientMask);
            continue;
        }
        // Both words of a pair or neither: a refused second word puts the
        // first back.
        const int oldHigh = e->readRaw(unit, element, kLiveMode);
        const int high = e->writeValue(unit, element, state.slotWords[s], kAllClients, kLiveMode);
        // Moves on to the low word, and the loop's own step then leaves the pair. The continue
        // statements below rely on this having happened.
        ++s;
        if (!stored(high)) {
            result = kWriteFailed;
            continue;
        }
        const int low = e->writeValue(unit, element + 1, state.slotWords[s], kAllClients, kLiveMode);
        if (!stored(low)) {
            // There is something to undo only if the high word was really written. The old word
            // goes back under internal access, and the former setting is restored afterwards, so a
            // caller already using internal access keeps it.
            if (high == kErrNone) {
                const bool internal = e->internalAccess();
                e->setInternalAccess(true);
                e->writeValue(unit, element, oldHigh, kAllClients, kLiveMode);
                e->setInternalAccess(internal);
            }
            result = kWriteFailed;
            continue;
        }
        // One changed word marks both. Going from 20000 to 20001 changes just the low word, 3616
        // to 3617, yet the high word is marked and announced too, since the two form one value.
        if (high == kErrNone || low == kErrNone) {
            for (int w = element; w <= element + 1; ++w) {
                e->markDirty(unit, w, clientMask);
                e->announceDirty(unit, w, clientMask);
            }
        }
    }
    // Stores words that certain types need besides the loop above, this time through setValue.
    const auto setWord = [&](int slot) {
        const int r = e->setValue(unit, kFirstParam + slot, state.slotWords[slot], clientMask, kLiveMode);
        if (r != kErrNone && r != kErrSameParam && r != kErrEditFlagIsSet)
            result = kWriteFailed;
    };
    if (type == 49 || type == 61)
        for (int s = 29; s <= 31; ++s)
            setWord(s);
    // setSlotValue keeps the last value of slot 1 in word 11 and a sum in word 12. Both must be
    // stored, or the next edit would compare with stale numbers.
    if (type == 57) {
        setWord(11);
        setWord(12);
    }
    return result;
}

// The leading :: selects the free function; without it the member's own name would hide that one.
void CEffectDisp::storeTempoBase(int unit) {
    ::storeTempoBase(m_elements, unit);
}

// Shared first step of the ordinary edits. slot and state are both usable only on kOk: with
// kNotApplicable the slot has been written but the state has not been read.
int CEffectDisp::readControl(int unit, int control, int* slot, TEffectUnitState* state) {
    const int type = unitType(unit);
    if (type < 0)
        return kWrongControl;
    if (!effectTypeRow(type))
        return kNoType;
    *slot = effectParamSlot(type, control);
    if (*slot >= effectParamCount(type))
        return kNotApplicable;
    readUnitState(unit, state);
    return kOk;
}

int CEffectDisp::setParam(int unit, int control, int value, std::uint32_t clientMask) {
    return control > 63 ? setSpecial(unit, control, value, clientMask)
                        : setEffectParam(unit, control, value, clientMask);
}

// Read, change, write back. setSlotValue may alter other slots than the one asked for, and storing
// the whole state carries those changes along with the edit.
int CEffectDisp::setEffectParam(int unit, int control, int value, std::uint32_t clientMask) {
    int slot = 0;
    TEffectUnitState state;
    if (const int r = readControl(unit, control, &slot, &state); r != kOk)
        return r;
    const int r = setSlotValue(unit, slot, value, &state);
    if (r != kOk)
        return r;
    return writeUnitState(unit, state, clientMask);
}

int CEffectDisp::setSpecial(int unit, int control, int value, std::uint32_t clientMask) {
    // Besides checking the type, this proves that the element array is attached and the unit
    // valid, so the cases below index m_elements without testing again.
    if (const int r = specialAvailable(unit, control); r != kOk)
        return r;
    switch (control) {
    case 66:
        return setBpm(unit, value, clientMask);
    case 81:
    case 82:
    case 83:
        return setBandSolo(unit, control - 81, value, clientMask);
    case 87:
    case 88:
        return setVeqDrive(unit, control, value, clientMask);
    case 64:
    case 65:
    case 67:
    case 72:
    case 79:
    case 85: {
        const TSpecial* s = specialRow(control);
        const int w =
            m_elements[s->module]->setValue(s->global ? 0 : unit, s->element, value, clientMask, kLiveMode);
        return stored(w) ? kOk : kWriteFailed;
    }
    // Meters, freeze and joystick controls and the buttons can be shown but not set through here.
    default:
        return kNotApplicable;
    }
}

// Works in two steps, because writeUnitState does not store the BPM: first the slots that follow
// the tempo, then the BPM element. A failure in the first step is still reported when the second
// succeeds.
int CEffectDisp::setBpm(int unit, int bpm, std::uint32_t clientMask) {
    TEffectUnitState state;
    if (readUnitState(unit, &state) != kOk)
        return kNoType;
    const int b = clampBpm(bpm);
    int result = kOk;
    // With sync off applyBpm also returns kOk, and the slot words are written back unchanged. A
    // type without tempo skips this write.
    if (applyBpm(unit, b, &state) == kOk)
        result = writeUnitState(unit, state, clientMask);
    const int r = m_elements[kEffectModule]->setValue(unit, P::kEffect::kEffectBPM, b, clientMask, kLiveMode);
    if (r != kErrNone && r != kErrSameParam && r != kErrEditFlagIsSet)
        result = kWriteFailed;
    return result;
}

// stepParam can ask for 2 when a band is already on, so anything above 1 is cut to 1. Adding band
// to kEffectParam30 needs the three band parameters to stay consecutive.
int CEffectDisp::setBandSolo(int unit, int band, int on, std::uint32_t clientMask) {
    if (band < 0 || band > 2 || !validUnit(unit))
        return kWrongControl;
    const int r = m_elements[kEffectModule]->setValue(unit, P::kEffect::kEffectParam30 + band,
                                                      on < 2 ? on : 1, clientMask, kLiveMode);
    return stored(r) ? kOk : kWriteFailed;
}

// CLEAN and DRIVE share one parameter. The control number is merely checked; value alone decides
// what is stored, so the caller must pass the one that belongs to the button pressed.
int CEffectDisp::setVeqDrive(int unit, int control, int value, std::uint32_t clientMask) {
    if ((control != 87 && control != 88) || !validUnit(unit))
        return kWrongControl;
    const int r = m_elements[kEffectModule]->setValue(unit, P::kEffect::kEffectParam27, value < 2 ? value : 1,
                                                      clientMask, kLiveMode);
    return stored(r) ? kOk : kWriteFailed;
}

// Ordinary controls are held at 0 here and at their maximum by setSlotValue. Special ones pass the
// sum on and leave the limits to the setter: BPM 299 stepped by 5 asks for 304 and gets 300.
int CEffectDisp::stepParam(int unit, int control, int delta, std::uint32_t clientMask) {
    if (control > 63) {
        const TSpecial* s = specialRow(control);
        const bool steppable = control == 64 || control == 65 || control == 66 || control == 67 ||
                               control == 72 || control == 79 || (control >= 81 && control <= 83) ||
                               control == 85;
        // The row test must come first, since s is used below, and a valid unit type proves that
        // the element array is attached. Whether the type shows the control is left to setSpecial.
        if (!s || !steppable || unitType(unit) < 0)
            return kNotApplicable;
        const int value = m_elements[s->module]->getValue(s->global ? 0 : unit, s->element, false, kLiveMode);
        return setSpecial(unit, control, value + delta, clientMask);
    }
    int slot = 0;
    TEffectUnitState state;
    if (const int r = readControl(unit, control, &slot, &state); r != kOk)
        return r;
    const int value = slotValue(slot, state) + delta;
    return setEffectParam(unit, control, value < 0 ? 0 : value, clientMask);
}

// Moves a value between 0 and 1 and does nothing else. GR SEL at 2 stays at 2 for on and off
// alike, and an on that is neither 0 nor 1 writes the current value back.
int CEffectDisp::setParamSwitch(int unit, int control, int on, std::uint32_t clientMask) {
    int value = 0;
    if (control > 63) {
        const TSpecial* s = specialRow(control);
        const bool switchable = control == 65 || control == 67 || control == 72 || control == 79 ||
                                (control >= 81 && control <= 83) || control == 85;
        if (!s || !switchable || unitType(unit) < 0)
            return kNotApplicable;
        value = m_elements[s->module]->getValue(s->global ? 0 : unit, s->element, false, kLiveMode);
    } else {
        int slot = 0;
        TEffectUnitState state;
        if (const int r = readControl(unit, control, &slot, &state); r != kOk)
            return r;
        value = slotValue(slot, state);
    }
    if (on == 1 && value == 0)
        value = 1;
    else if (on == 0 && value == 1)
        value = 0;
    return setParam(unit, control, value, clientMask);
}

// The words (elements) behind an ordinary control; 0 when none.
int CEffectDisp::dirtyWords(int unit, int control, int* words) const {
    // words needs room for two entries.
    const int type = unitType(unit);
    if (!effectTypeRow(type))
        return 0;
    const int slot = effectParamSlot(type, control);
    if (slot >= effectParamCount(type))
        return 0;
    const std::uint16_t k = effectSlotKind(type, slot);
    // A control on the low word covers the high word as well, so a change to either is noticed
    // from both slots of the pair.
    if (isSecondWordKind(k) && slot > 0) {
        words[0] = kFirstParam + slot - 1;
        words[1] = kFirstParam + slot;
        return 2;
    }
    words[0] = kFirstParam + slot;
    if (pairKind(k) && slot + 1 < kSlotCount) {
        words[1] = kFirstParam + slot + 1;
        return 2;
    }
    return 1;
}

// The int carries both answer and status: 1 for dirty, 0 for not dirty, otherwise a failure code
// such as 4 for a control the type lacks. Compare with 1 instead of testing for non-zero.
int CEffectDisp::testParamDirty(int unit, int control, std::uint32_t clientMask, bool clear) {
    return control > 63 ? testSpecialDirty(unit, control, clientMask, clear)
                        : testEffectParamDirty(unit, control, clientMask, clear);
}

int CEffectDisp::markParamDirty(int unit, int control, std::uint32_t clientMask) {
    return control > 63 ? markSpecialDirty(unit, control, clientMask)
                        : markEffectParamDirty(unit, control, clientMask);
}

int CEffectDisp::clearParamDirty(int unit, int control, std::uint32_t clientMask) {
    return control > 63 ? clearSpecialDirty(unit, control, clientMask)
                        : clearEffectParamDirty(unit, control, clientMask);
}

int CEffectDisp::testEffectParamDirty(int unit, int control, std::uint32_t clientMask, bool clear) {
    int words[2];
    const int n = dirtyWords(unit, control, words);
    // dirtyWords gives 0 for several causes. Type numbers above 70 are reported as kNoType; a bad
    // unit has type -1 and ends as kNotApplicable with the blank controls.
    if (n == 0)
        return unitType(unit) > 70 ? kNoType : kNotApplicable;
    const int type = unitType(unit);
    const std::uint16_t k = effectSlotKind(type, words[0] - kFirstParam);
    // Kinds 139 to 141, the start, end and loop points of type 41, keep their flags even when
    // clear is asked for. clearEffectParamDirty is the way to reset them.
    const bool keep = k >= 139 && k <= 141;
    bool dirty = false;
    // The element is tested before the || looks at the earlier result. The other way round, a
    // dirty first word would skip the second and leave its flag set.
    for (int i = 0; i < n; ++i)
        dirty = m_elements[kEffectModule]->testDirty(unit, words[i], clientMask, clear && !keep) || dirty;
    return dirty ? 1 : 0;
}

int CEffectDisp::markEffectParamDirty(int unit, int control, std::uint32_t clientMask) {
    int words[2];
    const int n = dirtyWords(unit, control, words);
    if (n == 0)
        return unitType(unit) > 70 ? kNoType : kNotApplicable;
    CElement* e = m_elements[kEffectModule];
    // Suppression counts as success, so a caller cannot tell from kOk that a flag was set.
    if (e->effectMarkSuppressed())
        return kOk;
    int result = kOk;
    for (int i = 0; i < n; ++i)
        if (e->markDirty(unit, words[i], clientMask) < 0)
            result = kWriteFailed;
    return result;
}

// Clears both words of a pair and goes on after a failure. Unlike the clearing test it makes no
// exception for kinds 139 to 141.
int CEffectDisp::clearEffectParamDirty(int unit, int control, std::uint32_t clientMask) {
    int words[2];
    const int n = dirtyWords(unit, control, words);
    if (n == 0)
        return unitType(unit) > 70 ? kNoType : kNotApplicable;
    int result = kOk;
    for (int i = 0; i < n; ++i)
        if (m_elements[kEffectModule]->clearDirty(unit, words[i], clientMask) < 0)
            result = kWriteFailed;
    return result;
}

namespace {

// Lists the special controls whose rows name a real element, which the callers index without
// further checks. Buttons, meters and joystick rows must stay out: the former have module 0 and
// the latter hold a slot number. PLAY, REC and PROGRESS can be tested and cleared but not marked.
bool dirtyParameter(int control, bool testOrClear) {
    switch (control) {
    case 64:
    case 65:
    case 66:
    case 67:
    case 72:
    case 79:
    case 81:
    case 82:
    case 83:
    case 85:
    case 87:
    case 88:
        return true;
    case 69:
    case 70:
    case 71:
        return testOrClear;
    default:
        return false;
    }
}

} // namespace

// 1 when the unit's type has the special control, 4 when it lacks it, or the
// failure of the lookup.
int CEffectDisp::specialAvailable(int unit, int control) {
    TEffectControlInfo info;
    // Asking for kInfoVisible alone turns a missing control into kOk with visible 0, which becomes
    // kNotApplicable below; without the flag it would be kNoType.
    const int r = specialInfo(unit, control, &info, kInfoVisible);
    if (r != kOk)
        return r;
    return info.visible ? kOk : kNotApplicable;
}

int CEffectDisp::testSpecialDirty(int unit, int control, std::uint32_t clientMask, bool clear) {
    if (const int r = specialAvailable(unit, control); r != kOk)
        return r;
    // The VEQ panel has no module in its row, so it must branch off before dirtyParameter rejects
    // it.
    if (control == 89)
        return testVeqDirty(unit, clientMask, clear);
    if (!dirtyParameter(control, true))
        return kNotApplicable;
    const TSpecial* s = specialRow(control);
    return m_elements[s->module]->testDirty(s->global ? 0 : unit, s->element, clientMask, clear) ? 1 : 0;
}

int CEffectDisp::markSpecialDirty(int unit, int control, std::uint32_t clientMask) {
    if (const int r = specialAvailable(unit, control); r != kOk)
        return r;
    if (!dirtyParameter(control, false))
        return kNotApplicable;
    const TSpecial* s = specialRow(control);
    return m_elements[s->module]->markDirty(s->global ? 0 : unit, s->element, clientMask) < 0 ? kWriteFailed
                                                                                              : kOk;
}

int CEffectDisp::clearSpecialDirty(int unit, int control, std::uint32_t clientMask) {
    if (const int r = specialAvailable(unit, control); r != kOk)
        return r;
    if (!dirtyParameter(control, true))
        return kNotApplicable;
    const TSpecial* s = specialRow(control);
    return m_elements[s->module]->clearDirty(s->global ? 0 : unit, s->element, clientMask) < 0 ? kWriteFailed
                                                                                               : kOk;
}

// Treats the first 24 parameters as one flag for the panel. These are the same flags the
// individual controls use, so clearing here also clears those controls for the given clients. The
// test stands before the || so that no word is skipped.
int CEffectDisp::testVeqDirty(int unit, std::uint32_t clientMask, bool clear) {
    if (!validUnit(unit) || !m_elements)
        return kWrongControl;
    bool dirty = false;
    for (int s = 0; s < 24; ++s)
        dirty = m_elements[kEffectModule]->testDirty(unit, kFirstParam + s, clientMask, clear) || dirty;
    return dirty ? 1 : 0;
}

// ---- linking and tempo

void CEffectDisp::writeTempoBase(int unit, const TEffectUnitState& state) {
    // Copies the slot words and the BPM to the backup module, slot s to kEffectTempoBasePrm1 + s,
    // as the base that belongs to this tempo. Without a backup element or a valid unit it quietly
    // does nothing, and write results are ignored.
    CElement* backup = m_elements ? m_elements[kBackupModule] : nullptr;
    if (!backup || !validUnit(unit))
        return;
    const int count = effectParamCount(state.type);
    for (int s = 0; s < count; ++s)
        backup->setValue(unit, P::kBackupEffect::kEffectTempoBasePrm1 + s, state.slotWords[s], kAllClients,
                         kLiveMode);
    backup->setValue(unit, P::kBackupEffect::kEffectTempoBaseBPM, state.bpm, kAllClients, kLiveMode);
}

// Carries an edit over to its tempo partner. A new note recalculates the linked time or frequency
// while sync is on; a new time or frequency is stored in its own slot. The returned value is the
// one passed in.
int CEffectDisp::applyTempoLink(int unit, int slot, int value, TEffectUnitState* state) {
    // An entry holds the link code in its high byte and the partner slot in its low byte: 0x0206
    // would be code 2 with slot 6.
    const std::uint16_t entry = effectTempoEntry(state->type, slot);
    const int code = entry >> 8;
    const int related = entry & 0xFF;
    const int sync = effectSyncSlot(state->type);
    const bool syncOn = sync >= 0 && state->slotWords[sync] == 1;
    const auto relatedMaximum = [&] { return paramMaximum(state->type, related); };
    switch (code) {
    case kTempoNoteOfTime:
    case kTempoNoteOfTime2:
        // The synced time is held to what its kind can store.
        if (syncOn)
            storeSlot(state, related, limitedTimeFromNote(state->bpm, value, relatedMaximum()),
                      code == kTempoNoteOfTime2);
        break;
    case kTempoNoteOfFreq:
    case kTempoNoteOfFreq2:
        if (syncOn)
            storeSlot(state, related, limitedFrequencyFromNote(state->bpm, value, relatedMaximum()),
                      code == kTempoNoteOfFreq2);
        break;
    case kTempoTime:
    case kTempoFreq:
        // Stored already here, ahead of setSlotValue's own store, so that writeTempoBase below
        // copies the new value and not the old one.
        storeSlot(state, slot, value, false);
        break;
    case kTempoTime2:
    case kTempoFreq2:
        storeSlot(state, slot, value, true);
        break;
    // These codes, like a slot without a link, return before writeTempoBase, so the saved base
    // stays as it was.
    case kTempoTimeLow:
    case kTempoFreqLow:
        return value;
    default:
        return value;
    }
    writeTempoBase(unit, *state);
    return value;
}

int CEffectDisp::applyBpm(int unit, int bpm, TEffectUnitState* state) {
    (void)unit;
    if (!effectTypeHasTempo(state->type))
        return kNoType;
    const int b = clampBpm(bpm);
    const int sync = effectSyncSlot(state->type);
    // With sync switched off the BPM changes and the times stay. A tempo type that has no sync
    // slot goes on to the recalculation.
    if (sync >= 0 && state->slotWords[sync] != 1) {
        state->bpm = std::uint16_t(b);
        return kOk;
    }
    const int count = effectParamCount(state->type);
    for (int s = 0; s < count; ++s) {
        const std::uint16_t entry = effectTempoEntry(state->type, s);
        const int code = entry >> 8;
        const int related = entry & 0xFF;
        // A partner outside the slots means no link, and the test must precede the read from
        // slotWords.
        if (related >= kSlotCount)
            continue;
        // Runs the opposite way to a note edit: s is the time or frequency and the partner holds
        // its note. Going from 120 to 60 BPM, a note of length 48 takes its time from 5000 to
        // 10000, or to the kind's maximum if that is lower.
        const int note = state->slotWords[related];
        const int maximum = paramMaximum(state->type, s);
        if (code == kTempoTime || code == kTempoTime2)
            storeSlot(state, s, limitedTimeFromNote(b, note, maximum), code == kTempoTime2);
        else if (code == kTempoFreq || code == kTempoFreq2)
            storeSlot(state, s, limitedFrequencyFromNote(b, note, maximum), code == kTempoFreq2);
    }
    state->bpm = std::uint16_t(b);
    return kOk;
}

// Leaves times and frequencies alone and picks the nearest note for each: a time of 5000 at 120
// BPM sets note 9. The times and the BPM then go to the backup module as the new base.
void CEffectDisp::notesFromTimes(int unit, TEffectUnitState* state) {
    CElement* backup = m_elements ? m_elements[kBackupModule] : nullptr;
    const int count = effectParamCount(state->type);
    for (int s = 0; s < count; ++s) {
        const std::uint16_t entry = effectTempoEntry(state->type, s);
        const int code = entry >> 8;
        const int related = entry & 0xFF;
        const bool time = code == kTempoTime || code == kTempoTime2;
        const bool freq = code == kTempoFreq || code == kTempoFreq2;
        if (!time && !freq)
            continue;
        const int value = slotValue(s, *state);
        // storeSlot ignores a partner outside the slots, so no separate test is needed here.
        storeSlot(state, related,
                  time ? noteStepFromTime(value, state->bpm) : noteStepFromFrequency(value, state->bpm),
                  false);
        if (!backup || !validUnit(unit))
            continue;
        const bool pair = code == kTempoTime2 || code == kTempoFreq2;
        for (int w = s; w <= s + (pair ? 1 : 0) && w < kSlotCount; ++w)
            backup->setValue(unit, P::kBackupEffect::kEffectTempoBasePrm1 + w, state->slotWords[w],
                             kAllClients, kLiveMode);
    }
    if (backup && validUnit(unit))
        backup->setValue(unit, P::kBackupEffect::kEffectTempoBaseBPM, state->bpm, kAllClients, kLiveMode);
}

// Changes the state and leaves storing the unit to the caller, although tempo links do write to
// the backup module. Order matters: limit the value, follow tempo links, adjust neighbours, store
// the value, then apply the couplings that need it in place.
int CEffectDisp::setSlotValue(int unit, int slot, int value, TEffectUnitState* state) {
    const int type = state->type;
    if (!effectTypeRow(type))
        return kNoType;
    if (slot < 0 || slot >= effectParamCount(type))
        return kNotApplicable;
    int s = slot;
    // An edit aimed at a low word is moved to the start of its pair, because value and maximum
    // belong to the pair as a whole.
    if (isSecondWordKind(effectSlotKind(type, s)) && s > 0)
        --s;
    const int k = effectSlotKind(type, s);
    const TEffectParamKind* kind = effectParamKind(k);
    if (!kind)
        return kNotApplicable;
    const bool pair = kind->rawMaximum >= kTwoWordMaximum;
    int v = value < 0 ? 0 : (value > kind->rawMaximum ? kind->rawMaximum : value);
    // An unchanged value ends here, before any link or coupling runs, so sending the current value
    // again does not recalculate its partners.
    if (v == slotValue(s, *state))
        return kOk;
    // The sync switch itself bypasses the links: turning it on does not alter a time until a note
    // or the BPM is set.
    if (effectTypeHasTempo(type) && k != kSyncKind)
        v = applyTempoLink(unit, s, v, state);

    auto& w = state->slotWords;
    if (type == 41 && k >= 139 && k <= 141) {
        // The new value replaces start, end or loop, and the loop point is then held between the
        // other two, whichever is larger: with start 1000 and end 500, a loop of 2000 becomes
        // 1000.
        int start = slotValue(5, *state), end = slotValue(7, *state), loop = slotValue(9, *state);
        (k == 139 ? start : (k == 140 ? end : loop)) = v;
        const int low = start < end ? start : end;
        const int high = start < end ? end : start;
        loop = loop < low ? low : (loop > high ? high : loop);
        storeSlot(state, 5, start, true);
        storeSlot(state, 7, end, true);
        storeSlot(state, 9, loop, true);
        // Taken back from the limited numbers. Otherwise the general store further down would put
        // an out-of-range loop point back.
        v = k == 139 ? start : (k == 140 ? end : loop);
    }
    if (type == 49 || type == 61) {
        // Two neighbouring slots that may not cross, and the one being edited pushes the other:
        // with the upper one at 50, setting the lower to 60 moves the upper to 60.
        const int lm = type == 49 ? 20 : 11;
        const int mh = lm + 1;
        if (k == 185 && w[mh] < v)
            w[mh] = std::uint16_t(v);
        if (k == 186 && w[lm] > v)
            w[lm] = std::uint16_t(v);
    }
    if (type == 49) {
        // Keeps slot 8 at most 120 above slot 14 by moving the slot that is not being edited: with
        // slot 14 at 50, a value of 200 for slot 8 lifts slot 14 to 80.
        if (k == 169 && v >= w[14] + 120)
            w[14] = std::uint16_t(v - 120);
        if (k == 170 && w[8] >= v + 120)
            w[8] = std::uint16_t(v + 120);
    }
    storeSlot(state, s, v, pair);
    // Slot 5 is handed to the formatter as the room size, so another parameter's text may change
    // while its word does not. The first parameter is therefore marked here.
    if (type >= 58 && type <= 60 && s == 5 && m_elements)
        m_elements[kEffectModule]->markDirty(unit, kFirstParam, 2);
    if (type == 54) {
        // Switching slot 12 on copies slots 0 to 4 over 6 to 10. While it stays on, an edit in
        // either group is copied to the other; switching it off leaves both as they are.
        if (s == 12 && v == 1) {
            for (int i = 0; i <= 4; ++i)
                w[i + 6] = w[i];
        } else if (w[12] == 1) {
            if (s <= 4)
                w[s + 6] = std::uint16_t(v);
            else if (s >= 6 && s <= 10)
                w[s - 6] = std::uint16_t(v);
        }
    }
    // Word 12 holds the sum of slots 1 and 5, and word 11 the slot 1 value of the previous pass.
    // While slot 10 is 1, changing slot 1 keeps that sum: with 100 and 50, raising slot 1 to 120
    // brings slot 5 to 30.
    if (type == 57 && (s == 1 || s == 5 || s == 10)) {
        const int rec = w[1];
        if (w[10] == 1) {
            int f = int(w[12]) - rec;
            f = f < 0 ? 0 : (f > 1140 ? 1140 : f);
            // A different slot 1 means that slot was edited, so slot 5 follows. Otherwise slot 5
            // or 10 was, and if slot 5 no longer fits the sum, slot 10 is switched off and a new
            // sum is taken: 100 with 40 gives 140.
            if (rec != w[11]) {
                w[5] = std::uint16_t(f);
            } else {
                if (w[5] != f)
                    w[10] = 0;
                w[12] = std::uint16_t(w[5] + rec);
            }
        } else {
            w[12] = std::uint16_t(w[5] + rec);
        }
        // Must come last, since the comparison above needs the value from the pass before.
        w[11] = std::uint16_t(rec);
    }
    if (type == 56) {
        // Modes 2 and 3 in slot 20 need at least 72 in slot 21. Both slots are checked, so the
        // floor holds whether the mode or the value is set last.
        if ((s == 20 || s == 21) && (w[20] == 2 || w[20] == 3) && w[21] <= 71)
            w[21] = 72;
        if (s == 1 || s == 5 || s == 9 || s == 13 || s == 17 || s == 21) {
            const int f = sampleRate();
            // The ceiling depends on the sample rate index: at index 0 a value of 130 is cut to
            // 124, at index 2 it stays. It applies when a slot is edited; a later rate change does
            // not revisit stored words here.
            const int cap = (f == 0 || f == 1) ? 124 : ((f == 2 || f == 3) ? 136 : 0x3FFF);
            if (w[s] > cap)
                w[s] = std::uint16_t(cap);
        }
    }
    return kOk;
}
