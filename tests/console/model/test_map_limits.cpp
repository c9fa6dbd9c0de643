// The limits of every parameter of the map against what a console of this kind holds and what its
// displays can show: a value shown through a value-name table has a text for every value of its
// range, no limit rests at its storage kind's own limit without a source, every chosen limit says
// why, and the ranges the console would not hold are gone from writes and records alike.

#include "tests/console/rules/RulesTestSupport.h"

#include "console/link/ValueNameTables.h"
#include "console/model/DescriptorTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace rules_test;

namespace {

// The storage kind's own limits of a type row, as the rows keep them (unsigned 32-bit ones as the
// bit pattern of their value).
void storageLimits(std::uint8_t kind, std::int32_t* lo, std::int32_t* hi) {
    switch (kind) {
    case kStorageBit:
        *lo = 0, *hi = 1;
        break;
    case kStorageU8:
        *lo = 0, *hi = 255;
        break;
    case kStorageU16:
        *lo = 0, *hi = 65535;
        break;
    case kStorageU32:
        *lo = 0, *hi = -1;
        break;
    case kStorageI8:
        *lo = -128, *hi = 127;
        break;
    case kStorageI16:
        *lo = -32768, *hi = 32767;
        break;
    default:
        *lo = INT32_MIN, *hi = INT32_MAX;
        break;
    }
}

bool namedSource(const TParamTypeLimitNote& note) {
    return note.source != nullptr &&
           (std::strcmp(note.source, "display") == 0 || std::strcmp(note.source, "console") == 0 ||
            std::strcmp(note.source, "stated") == 0) &&
           note.why != nullptr && std::strlen(note.why) > 0;
}

} // namespace

// (b) A storage kind's reach is no range a console holds: a limit that rests there is stated, or
// the map says where the figure comes from.
TEST(MapLimits, NoLimitRestsAtItsStorageLimitWithoutASource) {
    for (unsigned r = 0; r < kMapParamTypeCount; r++) {
        const TParamTypeDesc& row = gParamTypeTable[r];
        const TParamTypeLimitNote& note = gParamTypeLimitNotes[r];
        std::int32_t lo = 0, hi = 0;
        storageLimits(row.storageKind, &lo, &hi);
        if (row.minimum == lo && note.chosenMin) {
            EXPECT_TRUE(namedSource(note)) << "row " << r << ": minimum " << row.minimum;
        }
        if (row.maximum == hi && note.chosenMax) {
            EXPECT_TRUE(namedSource(note)) << "row " << r << ": maximum " << row.maximum;
        }
    }
}

// (c) Every limit no stated figure fixes says why, and a stated one carries no reason of its own.
TEST(MapLimits, EveryChosenLimitSaysWhy) {
    unsigned chosen = 0;
    for (unsigned r = 0; r < kMapParamTypeCount; r++) {
        const TParamTypeLimitNote& note = gParamTypeLimitNotes[r];
        if (note.chosenMin || note.chosenMax) {
            chosen++;
            EXPECT_TRUE(namedSource(note)) << "row " << r;
        } else {
            EXPECT_EQ(note.source, nullptr) << "row " << r;
        }
    }
    EXPECT_GT(chosen, 0u);
}

// (a) A control shows value v of a parameter as text v - minimum of its table (v where the minimum
// is 0 or more): every value of the parameter's range, on every channel, in every variant of the
// table (sampling rates, pair order), while the table is the one shown, has a text.
TEST(MapLimits, EveryValueShownThroughATableHasItsText) {
    Console c;
    ASSERT_GT(gMapDisplayCount, 0u);
    for (unsigned i = 0; i < gMapDisplayCount; i++) {
        const TMapDisplay& d = gMapDisplays[i];
        CElement& m = c.e(d.module);
        SCOPED_TRACE(testing::Message() << "module " << d.module << " parameter " << d.param << ", table "
                                        << d.display << " (" << d.where << ")");
        const int variants = NSValueNames::variantCount(d.display);
        ASSERT_GT(variants, 0) << "no such table";
        const TParamTypeDesc* row = m.paramTypeRow(d.param);
        ASSERT_NE(row, nullptr);
        const bool governed = d.whenParam >= 0;
        const std::int32_t first = governed ? d.whenFirst : 0, last = governed ? d.whenLast : 0;
        for (std::int32_t when = first; when <= last; when++) {
            for (int ch = 0; ch < m.channelCount(); ch++) {
                if (governed)
                    c.set(d.module, ch, d.whenParam, when);
                int lo = m.minValue(d.param, ch), hi = m.maxValue(d.param, ch);
                // A range other parameters govern, with no table of its own for each of them, is
                // shown whole with the one table.
                if (!governed && row->dynamicRange != 0)
                    m.widestRange(&lo, &hi, d.param, ch);
                ASSERT_LE(std::int64_t(hi) - lo, 4096) << "not a range a table holds";
                int missing = 0;
                for (int v = lo; v <= hi && missing < 3; v++) {
                    const int index = lo < 0 ? v - lo : v;
                    for (int variant = 0; variant < variants; variant++) {
                        const QStringList* texts = NSValueNames::texts(d.display, variant);
                        ASSERT_NE(texts, nullptr);
                        if (index >= texts->size() || texts->at(index).isEmpty()) {
                            ADD_FAILURE()
                                << "channel " << ch << (governed ? " while the governing value is " : "")
                                << (governed ? std::to_string(when) : std::string()) << ": value " << v
                                << " (range " << lo << ".." << hi << ") has no text in variant " << variant;
                            missing++;
                            break;
                        }
                    }
                }
                if (missing > 0)
                    break;
            }
        }
    }
}

namespace {

struct WriteCase {
    const char* what;
    int module, channel, element, written, stored;
};

struct WidestCase {
    const char* what;
    int module, channel, element;
    std::int64_t lowest, highest;
};

} // namespace

// A value the console would not hold is not stored: a checked write beyond the limit stops at it.
TEST(MapLimits, WritesStopWhereTheConsoleStops) {
    const WriteCase cases[] = {
        {"input compressor threshold above 0 dB", M::kInputComp, 3, P::kInputComp::kCompThreshold, 100, 0},
        {"mix compressor threshold above 0 dB", M::kMixComp, 3, P::kMixComp::kCompThreshold, 100, 0},
        {"mix compressor threshold below -54 dB", M::kMixComp, 3, P::kMixComp::kCompThreshold, -1000, -540},
        {"matrix compressor threshold above 0 dB", M::kMatrixComp, 1, P::kMatrixComp::kCompThreshold, 300, 0},
        {"matrix compressor threshold below -54 dB", M::kMatrixComp, 1, P::kMatrixComp::kCompThreshold, -5000,
         -540},
        {"stereo compressor threshold above 0 dB", M::kStereoComp, 2, P::kStereoComp::kCompThreshold, 70, 0},
        {"stereo compressor threshold below -54 dB", M::kStereoComp, 2, P::kStereoComp::kCompThreshold,
         -32768, -540},
        {"gate range above 0 dB", M::kInputGate, 4, P::kInputGate::kGateRange, 20, 0},
        {"gate key-in filter beyond its table", M::kInputGate, 4, P::kInputGate::kInputFilterFreq, 200, 127},
        {"oscillator frequency beyond its table", M::kSetupOscSetting, 0,
         P::kSetupOscSetting::kOscSettingFreq2, 255, 127},
        {"oscillator low-pass beyond its table", M::kSetupOscSetting, 0,
         P::kSetupOscSetting::kOscSettingLPFFreq, 128, 127},
        {"gate attack beyond 120 ms", M::kInputGate, 4, P::kInputGate::kGateAttack, 200, 120},
        {"input compressor attack beyond 120 ms", M::kInputComp, 4, P::kInputComp::kCompAttack, 255, 120},
        {"mix compressor attack beyond 120 ms", M::kMixComp, 4, P::kMixComp::kCompAttack, 121, 120},
        {"matrix compressor attack beyond 120 ms", M::kMatrixComp, 4, P::kMatrixComp::kCompAttack, 200, 120},
        {"stereo compressor attack beyond 120 ms", M::kStereoComp, 3, P::kStereoComp::kCompAttack, 200, 120},
        {"input CSR above 100 %", M::kInputLCR, 2, P::kInputLCR::kLCRControl, 127, 100},
        {"input CSR below 0 %", M::kInputLCR, 2, P::kInputLCR::kLCRControl, -20, 0},
        {"mix CSR above 100 %", M::kMixLCR, 2, P::kMixLCR::kLCRControl, 101, 100},
    };
    for (const WriteCase& k : cases) {
        SCOPED_TRACE(k.what);
        Console c;
        c.write(k.module, k.channel, k.element, k.written);
        EXPECT_EQ(c.value(k.module, k.channel, k.element), k.stored);
    }
}

// Records from files and from the console are held to the widest range a parameter can have,
// whatever its governing parameters hold: none reaches past what those parameters can give.
TEST(MapLimits, RecordsAreHeldToTheWidestRangeTheRulesGive) {
    const WidestCase cases[] = {
        {"gate threshold", M::kInputGate, 0, P::kInputGate::kGateThreshold, -720, 0},
        {"graphic EQ gain", M::kGEQ, 5, P::kGEQ::kGEQGain1 + 9, -240, 150},
        {"GPI parameter", M::kSetupGPIInput, 2, P::kSetupGPIInput::kGPIParam, 0, 99},
        {"fader start parameter 2", M::kSetupFaderStart, 3, P::kSetupFaderStart::kFaderStartParam2, 0, 12},
        {"cascade input port", M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeInPortSel, 0, 4},
        {"time-code status", M::kSetupTCEventParams, 0, P::kSetupTCEventParams::kTCEventTCStatus, 0, 1},
        {"user key parameter 2", M::kSetupUserDefine, 9, P::kSetupUserDefine::kUdefParam2, 0, 0xC5E7D1B3},
        {"scene number", M::kBackupLibrary, 0, P::kBackupLibrary::kLibNow, 0, 500},
        {"last effect entry", M::kBackupLibrary, 10, P::kBackupLibrary::kLibLast, 0, 500},
        {"store undo entry", M::kBackupLibrary, 0, P::kBackupLibrary::kLibStoreUndoNum, 0, 500},
        {"recall undo entry", M::kBackupLibrary, 3, P::kBackupLibrary::kLibRecallUndoNum, 0, 500},
        {"clear undo entry", M::kBackupLibrary, 4, P::kBackupLibrary::kLibClearUndoNum, 0, 500},
        {"edit undo entry", M::kBackupLibrary, 5, P::kBackupLibrary::kLibEditUndoNum, 0, 500},
        {"recall undo channel", M::kBackupLibrary, 3, P::kBackupLibrary::kLibRecallUndoCh, 0, 64},
        {"recall undo variant", M::kBackupLibrary, 8, P::kBackupLibrary::kLibRecallUndoVariant, 0, 3},
        {"library extra", M::kBackupLibraryExtra, 6, 0, 0, 3},
        {"active recall-safe count", M::kBackupNumRecallSafe, 10, 0, 0, 120},
        {"current DCA assignment", M::kSetupDCAAssignCurrent, 0, P::kSetupDCAAssignCurrent::kDCAAssign3, -1,
         424},
    };
    Console c;
    for (const WidestCase& k : cases) {
        SCOPED_TRACE(k.what);
        int lo = 0, hi = 0;
        c.e(k.module).widestRange(&lo, &hi, k.element, k.channel);
        const bool u32 = c.e(k.module).storageKind(k.element) == kStorageU32;
        EXPECT_EQ(u32 ? std::int64_t(std::uint32_t(lo)) : std::int64_t(lo), k.lowest);
        EXPECT_EQ(u32 ? std::int64_t(std::uint32_t(hi)) : std::int64_t(hi), k.highest);
    }
}
