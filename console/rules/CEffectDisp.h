// The effect display: one type-independent view of the 8 effect units for
// the memory API. A control is addressed by unit and control number: 0..31
// are the positions of the generic effect editor (mapped per type onto the
// parameter slots), 64..91 the special controls some types have. Setting a
// parameter works on a copy of the unit's 32 words, changed with the type's
// linking and tempo rules, and written back through the checked write.
//
// Called with the memory mutex held; keeps no state besides the elements.
#pragma once

#include "console/console_export.h"

#include <cstdint>

class CElement;

// A working copy of one unit.
struct TEffectUnitState {
    std::uint16_t slotWords[32] = {};
    std::uint8_t type = 0;
    std::uint8_t bypass = 0;
    std::uint8_t mix = 0;
    std::uint8_t utility = 0;
    std::uint16_t bpm = 0;
};

// What paramInfo fills, field by field as the request flags ask.
struct TEffectControlInfo {
    std::int32_t value = 0;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    char name[9] = {};
    char text[9] = {};
    std::int32_t module = 0;
    std::int32_t channel = 0;
    std::int32_t element = 0;
    std::int32_t visible = 0;
    std::int32_t kind = 0;
    std::uint8_t type = 0;
    std::uint8_t group = 0;
    std::int32_t result = 0;
    std::int32_t defaultValue = 0;
    const char* maximumText = nullptr;
    const char* minimumText = nullptr;
};

namespace NSEffectDisp {
enum : unsigned {
    kInfoValue = 0x1,
    kInfoMaximum = 0x2,
    kInfoMinimum = 0x4,
    kInfoName = 0x8,
    kInfoText = 0x10,
    kInfoModule = 0x20,
    kInfoChannel = 0x40,
    kInfoElement = 0x80,
    kInfoVisible = 0x100,
    kInfoKind = 0x200,
    kInfoType = 0x400,
    kInfoGroup = 0x800,
    kInfoMaximumText = 0x1000,
    kInfoMinimumText = 0x2000,
    kInfoResult = 0x4000,
    kInfoDefault = 0x8000,
    kInfoAll = 0xFFFF
};
// Results (bits).
enum : int {
    kOk = 1,
    kNoType = 2,        // type above 70, or a control the type lacks
    kNotApplicable = 4, // slot beyond the count, not settable, no text
    kWrongControl = 8,
    kWriteFailed = 16
};
// Control kinds.
enum : int {
    kKindValue = 0,
    kKindTapTempo = 1,
    kKindFreezePlay = 2,
    kKindFreezeRecord = 3,
    kKindJoystickPos = 4,
    kKindJoystickEr = 5,
    kKindJoystickRev = 6,
    kKindPanReset = 7,
    kKindBandMeter = 8,
    kKindSingleMeter = 9,
    kKindDualMeter = 10,
    kKindFlat = 11,
    kKindVeqPanel = 12
};
constexpr int kFirstSpecial = 64;
constexpr int kLastSpecial = 91;
// effectParamAddresses codes.
constexpr int kAddressMapped = 1;
constexpr int kAddressNone = 0;
constexpr int kAddressControlOnly = 256;
} // namespace NSEffectDisp

struct TEffectAddress {
    std::int32_t module = 0;
    std::int32_t element = 0;
};

class ZEL7A_CONSOLE_EXPORT CEffectDisp {
public:
    CEffectDisp() = default;
    virtual ~CEffectDisp();
    CEffectDisp(const CEffectDisp&) = delete;
    CEffectDisp& operator=(const CEffectDisp&) = delete;

    virtual void attach(CElement** elements);
    virtual int paramInfo(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int setParam(int unit, int control, int value, std::uint32_t clientMask);
    virtual int stepParam(int unit, int control, int delta, std::uint32_t clientMask);
    virtual int setParamSwitch(int unit, int control, int on, std::uint32_t clientMask);
    virtual int testParamDirty(int unit, int control, std::uint32_t clientMask, bool clear);
    virtual int markParamDirty(int unit, int control, std::uint32_t clientMask);
    virtual int clearParamDirty(int unit, int control, std::uint32_t clientMask);
    virtual int writeUnitState(int unit, const TEffectUnitState& state, std::uint32_t clientMask);
    virtual void storeTempoBase(int unit);
    virtual int effectParamInfo(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int specialInfo(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int setEffectParam(int unit, int control, int value, std::uint32_t clientMask);
    virtual int setSpecial(int unit, int control, int value, std::uint32_t clientMask);
    virtual int testEffectParamDirty(int unit, int control, std::uint32_t clientMask, bool clear);
    virtual int testSpecialDirty(int unit, int control, std::uint32_t clientMask, bool clear);
    virtual int markEffectParamDirty(int unit, int control, std::uint32_t clientMask);
    virtual int markSpecialDirty(int unit, int control, std::uint32_t clientMask);
    virtual int clearEffectParamDirty(int unit, int control, std::uint32_t clientMask);
    virtual int clearSpecialDirty(int unit, int control, std::uint32_t clientMask);
    virtual int testVeqDirty(int unit, std::uint32_t clientMask, bool clear);
    // The special controls' information, one operation each.
    virtual int infoMix(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoBypass(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoBpm(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoMidiClock(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoTapTempo(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoFreeze(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoJoystick(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoSurroundPosition(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoPanTrigger(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoPanReset(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoBandSolo(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoBandMeter(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoSingleCompMeter(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoDualCompMeter(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoGrSelect(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoVeqFlat(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoVeqDrive(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int infoVeqPanel(int unit, int control, TEffectControlInfo* info, unsigned flags);
    virtual int setBpm(int unit, int bpm, std::uint32_t clientMask);
    virtual int setBandSolo(int unit, int band, int on, std::uint32_t clientMask);
    virtual int setVeqDrive(int unit, int control, int value, std::uint32_t clientMask);
    virtual int readUnitState(int unit, TEffectUnitState* state);
    virtual int paramName(int type, int slot, char out[9]);
    virtual int formatParam(int slot, const TEffectUnitState& state, char out[9]);
    virtual int paramMaximum(int type, int slot);
    // The value of a slot (two words joined), or -1 when the slot is beyond
    // the type's count.
    virtual int slotValue(int slot, const TEffectUnitState& state);
    virtual int setSlotValue(int unit, int slot, int value, TEffectUnitState* state);
    virtual void notesFromTimes(int unit, TEffectUnitState* state);
    virtual int applyTempoLink(int unit, int slot, int value, TEffectUnitState* state);
    virtual int applyBpm(int unit, int bpm, TEffectUnitState* state);
    virtual int presetValue(int type, int element, int* value);

    CElement** elements() const { return m_elements; }

private:
    int infoSpecialRow(int unit, int control, TEffectControlInfo* info, unsigned flags);
    int specialAvailable(int unit, int control);
    // The slot behind an ordinary control and the unit read; 1, or why not.
    int readControl(int unit, int control, int* slot, TEffectUnitState* state);
    int unitType(int unit) const;
    int sampleRate() const;
    void storeSlot(TEffectUnitState* state, int slot, int value, bool pair) const;
    void writeTempoBase(int unit, const TEffectUnitState& state);
    int dirtyWords(int unit, int control, int* words) const;

    CElement** m_elements = nullptr;
};

// Makes the display of a memory and attaches its elements.
ZEL7A_CONSOLE_EXPORT void createEffectDisp(CEffectDisp** out, CElement** elements);
// The slot behind a control of a type, 255 for none (control beyond 31,
// type beyond 70).
ZEL7A_CONSOLE_EXPORT int effectParamSlot(int type, int control);
// The memory address behind a control: 1 mapped, 256 a control without an
// address, 0 none, 2 type beyond 70.
ZEL7A_CONSOLE_EXPORT int effectParamAddresses(int type, int control, TEffectAddress* out);
// The controls behind a memory address: 1 found, 0 none, 2 type beyond 70;
// out[1] is 255 unless a second control shows the same word.
ZEL7A_CONSOLE_EXPORT int effectParamFromAddress(int type, const TEffectAddress& address, std::uint8_t out[2]);

// Note and tempo arithmetic (integer, truncating; BPM held to 25..300 and
// note indexes to the note table before any division).
ZEL7A_CONSOLE_EXPORT int noteStepFromTime(int time, int bpm);
ZEL7A_CONSOLE_EXPORT int noteStepFromFrequency(int frequency, int bpm);
ZEL7A_CONSOLE_EXPORT int timeFromNote(int note, int bpm);
ZEL7A_CONSOLE_EXPORT int limitedTimeFromNote(int bpm, int note, int maximum);
ZEL7A_CONSOLE_EXPORT int frequencyFromNote(int note, int bpm);
ZEL7A_CONSOLE_EXPORT int limitedFrequencyFromNote(int bpm, int note, int maximum);
