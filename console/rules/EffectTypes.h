// The effect-type model of the console's 8 effect units: the catalogue of
// 71 types, which parameter kind sits in each of a unit's 32 parameter
// words, where the effect editor shows them, each kind's name, unit, range
// and display format, the tempo relations and the maxima per type.
//
// Every lookup here is bounded: a type, slot, kind or note index out of its
// table answers "no entry" (255, 0xFFFF, a result of 2 or 4) and never reads
// past a table, because the indexes come from stored values (dumps, files).
#pragma once

#include "console/console_export.h"

#include <array>
#include <cstdint>

class CElement;
class CMixerMemory;
class CLibraryBase;

namespace NSEffect {

constexpr int kTypeCount = 71;     // rows of the type, display and position tables
constexpr int kStorableTypes = 63; // kEffectType runs 0..62
constexpr int kSlotCount = 32;     // parameter words per unit
constexpr int kKindCount = 303;
constexpr int kMapRowCount = 65;
constexpr int kTempoRowCount = 25;
constexpr int kNoteCount = 15;
constexpr int kSelectionCount = 55; // the effect library's factory types
constexpr int kUnitCount = 8;
constexpr std::uint8_t kNone = 255;
constexpr std::uint16_t kNoKind = 0xFFFF; // unused slot or second word of a pair
constexpr std::uint16_t kNoRelation = 0x00FF;
constexpr int kSampleKind = 142; // companion word of a FREEZE position
constexpr int kSyncKind = 39;
constexpr int kTwoWordMaximum = 0x4000;     // kinds at or above it use two words
constexpr int kLiveMode = 2;                // the memory mode the effect rules read and write
constexpr std::uint32_t kAllClients = 8191; // every client of a change

// Tempo relation codes (high byte of a tempo-map entry).
enum TTempoCode : int {
    kTempoTime = 0x01,
    kTempoTime2 = 0x02,
    kTempoTimeLow = 0x03,
    kTempoNoteOfTime = 0x04,
    kTempoNoteOfTime2 = 0x05,
    kTempoFreq = 0x06,
    kTempoFreq2 = 0x07,
    kTempoFreqLow = 0x08,
    kTempoNoteOfFreq = 0x09,
    kTempoNoteOfFreq2 = 0x0A,
};

// Format codes (low 3 bits of a kind's format byte).
enum TFormatCode : int {
    kFormatNumber = 0,
    kFormatSigned = 1,
    kFormatList = 2,
    kFormatTable = 3,
    kFormatNote = 4,
    kFormatPicture = 5,
    kFormatSpecial = 6,
    kFormatNothing = 7,
};
constexpr std::uint8_t kFormatLookupFlag = 0x08;

// Whether unit names one of the effect units.
constexpr bool validUnit(int unit) {
    return unit >= 0 && unit < kUnitCount;
}

} // namespace NSEffect

// One row of the type catalogue (23 bytes as the console holds it).
struct TEffectTypeRow {
    char name[16]; // space padded, no terminator
    std::uint8_t reserved;
    std::uint8_t mapRow; // row of gEffectParamMap, 255 none
    std::uint8_t paramCount;
    std::uint8_t tempoRow; // row of gEffectTempoMap, 255 none
    std::uint8_t inputs;   // low 4 bits the count, bit 4 a flag
    std::uint8_t outputs;
    std::uint8_t countByte;
};
static_assert(sizeof(TEffectTypeRow) == 23);

// One parameter kind. The two limit texts are what a control shows at its
// ends; a few kinds change them with the sample rate or the room size (see
// CEffectDisp).
struct TEffectParamKind {
    char name[9]; // 8 characters, space padded, and a 0
    char unit[3]; // 2 characters and a 0
    std::int32_t rawMaximum;
    std::int16_t offset;
    std::uint8_t format;    // high 4 bits the field width, bit 3 lookup, low 3 bits the code
    std::uint8_t decimals;  // low 4 bits
    std::uint8_t textTable; // 255 none
    const char* maximumText;
    const char* minimumText;
};

using TEffectTypeTable = std::array<TEffectTypeRow, NSEffect::kTypeCount>;
using TEffectParamMap = std::array<std::array<std::uint16_t, NSEffect::kSlotCount>, NSEffect::kMapRowCount>;
using TEffectParamKindTable = std::array<TEffectParamKind, NSEffect::kKindCount>;
using TEffectByteMap = std::array<std::array<std::uint8_t, NSEffect::kSlotCount>, NSEffect::kTypeCount>;
using TEffectParamMaxTable =
    std::array<std::array<std::uint16_t, NSEffect::kSlotCount>, NSEffect::kStorableTypes>;
using TEffectTempoMap = std::array<std::array<std::uint16_t, NSEffect::kSlotCount>, NSEffect::kTempoRowCount>;

ZEL7A_CONSOLE_EXPORT extern const TEffectTypeTable gEffectTypeTable;
ZEL7A_CONSOLE_EXPORT extern const TEffectParamMap gEffectParamMap;
ZEL7A_CONSOLE_EXPORT extern const TEffectParamKindTable gEffectParamKindTable;
ZEL7A_CONSOLE_EXPORT extern const TEffectByteMap gEffectDisplayMap;
ZEL7A_CONSOLE_EXPORT extern const TEffectByteMap gEffectSlotPositionMap;
ZEL7A_CONSOLE_EXPORT extern const TEffectByteMap gEffectControlGroupTable;
ZEL7A_CONSOLE_EXPORT extern const TEffectParamMaxTable gEffectParamMaxTable;
ZEL7A_CONSOLE_EXPORT extern const TEffectTempoMap gEffectTempoMap;
ZEL7A_CONSOLE_EXPORT extern const std::array<std::uint16_t, NSEffect::kNoteCount> gNoteLengthTable;
ZEL7A_CONSOLE_EXPORT extern const std::array<std::uint16_t, NSEffect::kTypeCount> gEffectPresetEntryTable;
// The effect library's factory types by selection number (0..54): the order
// the effect windows list them in; preset entry = selection + 1.
ZEL7A_CONSOLE_EXPORT extern const std::array<std::uint8_t, NSEffect::kSelectionCount> gEffectSelectionTypes;

// Bounded accessors. Out of range: the "none" value of the table.
ZEL7A_CONSOLE_EXPORT const TEffectTypeRow* effectTypeRow(int type);     // null above 70
ZEL7A_CONSOLE_EXPORT const TEffectParamKind* effectParamKind(int kind); // null out of range
ZEL7A_CONSOLE_EXPORT int effectParamCount(int type);                    // 0 out of range
ZEL7A_CONSOLE_EXPORT std::uint16_t effectSlotKind(int type, int slot);  // 0xFFFF none
// The raw maximum of a parameter word under a type (the dynamic maximum of
// kEffectParam1..32); 0 for a type above 62 or a word beyond 31.
ZEL7A_CONSOLE_EXPORT int effectParamMaximum(int type, int word);
ZEL7A_CONSOLE_EXPORT std::uint16_t effectTempoEntry(int type, int slot);     // 0x00FF none
ZEL7A_CONSOLE_EXPORT std::uint8_t effectControlGroup(int type, int control); // 255 none
ZEL7A_CONSOLE_EXPORT int noteLength(int note);                               // 0 out of range
ZEL7A_CONSOLE_EXPORT int effectPresetEntry(int type);                        // 0 none
// The selection number of a type row, or 55 for a row without one.
ZEL7A_CONSOLE_EXPORT int effectSelectionOfType(int type);
ZEL7A_CONSOLE_EXPORT bool effectTypeHasTempo(int type);
// The slot of kind SYNC under a type, -1 when it has none.
ZEL7A_CONSOLE_EXPORT int effectSyncSlot(int type);
// The word a type's factory preset holds (0 beyond the type's count).
ZEL7A_CONSOLE_EXPORT int effectPresetWord(int type, int word);
// Kind word of a kind (offset, format code, lookup flag, width, decimals).
ZEL7A_CONSOLE_EXPORT std::uint32_t effectKindWord(int kind);

// Type functions. Results: 1 done, 2 type out of range (outputs untouched).
ZEL7A_CONSOLE_EXPORT int effectTypeName(int type, char out[17]);
ZEL7A_CONSOLE_EXPORT int effectTypeTitle(CElement** elements, int unit, char out[13]);
ZEL7A_CONSOLE_EXPORT int formatEffectInOut(int type, char out[9]);
// With a name (16 characters, space padded): the first type from 0 up whose
// name matches byte for byte; *index = the type, *mapRow its map row, 1; no
// match: *index = -1, 2. Without a name: the map row of *index, 1, or 2.
ZEL7A_CONSOLE_EXPORT int findEffectType(const char* name, int* index, int* mapRow);

// The rules that keep the units consistent in the memory.
ZEL7A_CONSOLE_EXPORT void resetEffectUtility(CElement** elements);
ZEL7A_CONSOLE_EXPORT void storeTempoBase(CElement** elements, int unit);
ZEL7A_CONSOLE_EXPORT void updateDeckLinkedParams(CElement** elements, int unit);
ZEL7A_CONSOLE_EXPORT void limitVeqFrequencies(CElement** elements, int unit);
ZEL7A_CONSOLE_EXPORT void effectRecallCallback(int event, CMixerMemory* memory, std::int32_t value1,
                                               std::int32_t value2, std::int32_t value3, std::int32_t value4,
                                               std::int32_t value5, std::uint32_t clientMask,
                                               std::uint32_t compact);
// Runs once when a memory has been created and initialised.
ZEL7A_CONSOLE_EXPORT void initEffectRules(CElement** elements, CLibraryBase** libraries);
// The sample-rate index of the memory (0 44.1, 1 48, 2 88.2, 3 96 kHz).
ZEL7A_CONSOLE_EXPORT int effectSampleRateIndex(CElement** elements);
