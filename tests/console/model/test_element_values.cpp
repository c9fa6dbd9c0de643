// Module values: the checked write path, the read path and the value layout.
#include "TestMap.h"

#include "console/model/CElementVSC.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

using namespace NSTestMap;

namespace {

// Elements of the kValues module, one per row.
constexpr int kU8 = kRowU8, kClamp = kRowU8Clamp, kU16 = kRowU16, kI16 = kRowI16, kU32 = kRowU32,
              kChecked = kRowChecked, kOverride = kRowOverride, kNarrow = kRowNarrow, kI32 = kRowI32,
              kDynamic = kRowDynamic, kStepped = kRowStepped;

// One row of the write table. setup runs on a fresh memory before the events and dirty marks are
// cleared, so what it stores does not count as an effect of the write under test. stored and
// observersDirty are compared where the address is valid.
struct WriteCase {
    const char* name;
    int module, channel, element, value;
    std::function<void(Memory&)> setup;
    TMemResult code;
    int stored;          // value read back raw from (channel, element); ignored when the address is bad
    bool valueEvent;     // event 28 raised
    bool observersDirty; // the parameter is dirty for observers afterwards
};

} // namespace

TEST(ElementWritePath, Cases) {
    // The edit check's return code decides what the caller sees: 0 lets the write go on, -19 ends
    // it as a success with nothing stored, -18 becomes kErrParamLocked, and -3 comes back as
    // kErrNotAvailable. A declining change handler is reported as kErrSameParam. Limits are
    // applied before the comparison with the stored value, so 150 against a maximum of 100 is
    // unchanged when 100 is already there. An unchecked module skips the limits but still refuses
    // channel 12.
    const WriteCase cases[] = {
        {"new value stored, marked and announced", kValues, 2, kU8, 77, {}, kErrNone, 77, true, true},
        {"equal value", kValues, 2, kU8, 0, {}, kErrSameParam, 0, false, false},
        {"above the maximum is stored as the maximum",
         kValues,
         1,
         kClamp,
         150,
         {},
         kErrNone,
         100,
         true,
         true},
        {"below the minimum is stored as the minimum", kValues, 1, kNarrow, 3, {}, kErrNone, 10, true, true},
        {"clamped value equal to the stored one", kValues, 1, kClamp, 150,
         [](Memory& m) { m.e(kValues).setValue(1, kClamp, 100, 0, 2); }, kErrSameParam, 100, false, false},
        {"edit check -19: success, nothing stored or marked", kValues, 0, kChecked, 70,
         [](Memory&) { rules().editCheck = [](CElement**, TParamRef*, int) -> std::int16_t { return -19; }; },
         kErrNone, 50, false, false},
        {"edit check -18: refused", kValues, 0, kChecked, 70,
         [](Memory&) { rules().editCheck = [](CElement**, TParamRef*, int) -> std::int16_t { return -18; }; },
         kErrParamLocked, 50, false, false},
        {"edit check other code: refused with it", kValues, 0, kChecked, 70,
         [](Memory&) { rules().editCheck = [](CElement**, TParamRef*, int) -> std::int16_t { return -3; }; },
         kErrNotAvailable, 50, false, false},
        {"edit check rewrites the value", kValues, 0, kChecked, 70,
         [](Memory&) {
             rules().editCheck = [](CElement**, TParamRef* r, int) -> std::int16_t {
                 // The check works on the record that will be stored, so 60 replaces 70 when it
                 // returns 0.
                 r->value = 60;
                 return 0;
             };
         },
         kErrNone, 60, true, true},
        {"change handler declines", kHandled, 1, 0, 9,
         [](Memory&) { rules().changeHandler = [](CElement**, TParamRef*, int) { return false; }; },
         kErrSameParam, 0, false, false},
        {"change handler accepts", kHandled, 1, 0, 9,
         [](Memory&) { rules().changeHandler = [](CElement**, TParamRef*, int) { return true; }; }, kErrNone,
         9, true, true},
        {"rules off: stored without the handler", kHandled, 1, 0, 9,
         [](Memory& m) {
             // This handler would decline, so a stored 9 proves that it was not asked once the
             // rules are off.
             rules().changeHandler = [](CElement**, TParamRef*, int) { return false; };
             m.memory().setRulesActive(false);
         },
         kErrNone, 9, true, true},
        {"edit-locked", kLocked, 1, 0, 5, [](Memory& m) { m.e(kLocked).setEditLock(1, 0, true); },
         kErrEditFlagIsSet, 0, false, false},
        {"edit-locked but internal access", kLocked, 1, 0, 5,
         [](Memory& m) {
             m.e(kLocked).setEditLock(1, 0, true);
             // Internal access lets the write pass the lock, and it still marks the parameter; it
             // is the value event that is held back.
             m.e(kLocked).setInternalAccess(true);
         },
         kErrNone, 5, false, true},
        {"channel out of range", kValues, 12, kU8, 5, {}, kErrOutOfRange, 0, false, false},
        {"negative channel", kValues, -1, kU8, 5, {}, kErrOutOfRange, 0, false, false},
        {"element out of range", kValues, 0, 13, 5, {}, kErrOutOfRange, 0, false, false},
        {"unchecked module, channel out of range", kValues, 12, kU8, 5,
         [](Memory& m) { m.e(kValues).setUnchecked(true); }, kErrOutOfRange, 0, false, false},
        {"unchecked module skips the clamp", kValues, 0, kClamp, 150,
         [](Memory& m) { m.e(kValues).setUnchecked(true); }, kErrNone, 150, true, true},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        if (c.setup)
            c.setup(m);
        m.clearEvents();
        CElement& e = m.e(c.module);
        e.clearAllDirty(8191);
        EXPECT_EQ(e.setValue(c.channel, c.element, c.value, 8191, 2), c.code);
        if (e.validAddress(c.channel, c.element)) {
            EXPECT_EQ(e.readRaw(c.channel, c.element, 2), c.stored);
            EXPECT_EQ(e.testDirty(c.channel, c.element, kClientObservers, false), c.observersDirty);
        }
        EXPECT_EQ(m.count(kEventValueStored) > 0, c.valueEvent);
        EXPECT_EQ(e.currentClientMask(), 8191u);
    }
}

TEST(ElementWritePath, RefusedEditRaisesEvent44WithTheAddress) {
    Memory m;
    rules().editCheck = [](CElement**, TParamRef*, int) -> std::int16_t { return -18; };
    m.clearEvents();
    // The limits come before the check, so 120 is refused as 100. The event goes out with mask
    // 8191 although the write named 34, so subscribers outside the write's own mask hear of the
    // refusal too.
    ASSERT_EQ(m.e(kValues).setValue(3, kChecked, 120, 34, 2), kErrParamLocked);
    ASSERT_EQ(m.count(kEventEditRefused), 1);
    const Event& ev = m.events().back();
    EXPECT_EQ(ev.v1, 100) << "the clamped value the check refused";
    EXPECT_EQ(ev.v2, kValues);
    EXPECT_EQ(ev.v3, kChecked);
    EXPECT_EQ(ev.v4, 3);
    EXPECT_EQ(ev.clientMask, 8191u);
}

TEST(ElementWritePath, EditCheckSeesTheClampedValueAndTheWritesClientMask) {
    Memory m;
    TParamRef seen{};
    int seenMask = 0;
    // The record is copied inside the call and the mask kept beside it. 999 arrives as 100, the
    // maximum of this row, and the mask is the write's own 34, not the 8191 that the refusal event
    // carries.
    rules().editCheck = [&](CElement**, TParamRef* r, int mask) -> std::int16_t {
        seen = *r;
        seenMask = mask;
        return 0;
    };
    m.e(kValues).setValue(5, kChecked, 999, 34, 2);
    EXPECT_EQ(seen.module, kValues);
    EXPECT_EQ(seen.channel, 5);
    EXPECT_EQ(seen.element, kChecked);
    EXPECT_EQ(seen.value, 100);
    EXPECT_EQ(seenMask, 34);
}

TEST(ElementWritePath, HandlerRunsWithTheWritesMaskAndMayRedirectTheStore) {
    Memory m;
    std::uint32_t maskDuring = 0;
    // The handler may change the address in the record. The store and its dirty mark both follow
    // it to channel 3, element 1, and the address the caller named keeps its 0. While it runs,
    // currentClientMask() gives the write's mask, here 2.
    rules().changeHandler = [&](CElement** elements, TParamRef* r, int) {
        maskDuring = elements[0]->currentClientMask();
        r->element = 1;
        r->channel = 3;
        return true;
    };
    EXPECT_EQ(m.e(kHandled).setValue(0, 0, 42, 2, 2), kErrNone);
    EXPECT_EQ(maskDuring, 2u);
    EXPECT_EQ(m.e(kHandled).readRaw(0, 0, 2), 0);
    EXPECT_EQ(m.e(kHandled).readRaw(3, 1, 2), 42);
    EXPECT_TRUE(m.e(kHandled).testDirty(3, 1, 2, false));
}

TEST(ElementWritePath, HandlerRedirectingOutsideTheMemoryIsRefused) {
    Memory m;
    rules().changeHandler = [](CElement**, TParamRef* r, int) {
        // The address is checked again after the handler has run, so a module number outside the
        // memory ends in kErrOutOfRange instead of a store.
        r->module = 9999;
        return true;
    };
    EXPECT_EQ(m.e(kHandled).setValue(0, 0, 42, 2, 2), kErrOutOfRange);
}

TEST(ElementWritePath, BareWriteValueMarksNothingButSetValueDoes) {
    Memory m;
    CElement& e = m.e(kValues);
    e.clearAllDirty(8191);
    ASSERT_EQ(e.writeValue(0, kU8, 9, 8191, 2), kErrNone);
    EXPECT_FALSE(e.isDirtyAny(2));
    // This write uses 10 because 9 is already stored: a repeat would return kErrSameParam and mark
    // nothing, which would hide the difference between the two methods.
    ASSERT_EQ(e.setValue(0, kU8, 10, 8191, 2), kErrNone);
    EXPECT_TRUE(e.isDirtyAny(2));
}

TEST(ElementWritePath, SetValueOrMarkDirtyMarksAnUnchangedValue) {
    Memory m;
    CElement& e = m.e(kValues);
    e.clearAllDirty(8191);
    m.clearEvents();
    // The value is 0 already, so the code is still kErrSameParam and no value event is raised, but
    // the mark is set. A caller cannot take kErrSameParam here to mean that nothing happened.
    EXPECT_EQ(e.setValueOrMarkDirty(4, kU8, 0, 2), kErrSameParam);
    EXPECT_TRUE(e.testDirty(4, kU8, 2, false));
    EXPECT_EQ(m.count(kEventValueStored), 0);
}

TEST(ElementWritePath, StepValueMovesOneUnitAtATimeForSteppedChecks) {
    Memory m;
    int calls = 0;
    rules().editCheck = [&](CElement**, TParamRef*, int) -> std::int16_t {
        calls++;
        return 0;
    };
    CElement& e = m.e(kValues);
    // Five steps of 1 from 0, each passing the edit check, hence five calls. A step of -3 on kU8
    // from 0 is clamped back to 0 and so is unchanged, as is a step of 0.
    EXPECT_EQ(e.stepValue(0, kStepped, 5, 2), kErrNone);
    EXPECT_EQ(e.readRaw(0, kStepped, 2), 5);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(e.stepValue(0, kU8, -3, 2), kErrSameParam) << "clamped back to the stored minimum";
    EXPECT_EQ(e.stepValue(0, kU8, 3, 2), kErrNone);
    EXPECT_EQ(e.readRaw(0, kU8, 2), 3);
    EXPECT_EQ(e.stepValue(0, kU8, 0, 2), kErrSameParam);
    EXPECT_EQ(e.stepValue(0, 99, 1, 2), kErrOutOfRange);
}

TEST(ElementWritePath, SetModuleValuesStoresPastUnchangedRecordsThenRunsEveryHandler) {
    Memory m;
    int handled = 0;
    rules().changeHandler = [&](CElement**, TParamRef*, int) {
        handled++;
        return true;
    };
    // A record is module, channel, element, value. The first one repeats the stored 0, yet it does
    // not stop the list and its handler still runs, which makes three calls for two changed
    // values.
    const TParamRef list[] = {{kHandled, 0, 0, 0}, {kHandled, 1, 0, 5}, {kHandled, 2, 1, 6}};
    EXPECT_EQ(m.e(0).setModuleValues(list, 3, 2), kErrNone);
    EXPECT_EQ(m.e(kHandled).readRaw(1, 0, 2), 5);
    EXPECT_EQ(m.e(kHandled).readRaw(2, 1, 2), 6);
    EXPECT_EQ(handled, 3);
    // Channel 99 is a real failure: the list ends there with kErrOutOfRange and the record after
    // it is not stored, so channel 3 keeps its 0.
    const TParamRef bad[] = {{kHandled, 0, 0, 1}, {kHandled, 99, 0, 5}, {kHandled, 3, 0, 7}};
    EXPECT_EQ(m.e(0).setModuleValues(bad, 3, 2), kErrOutOfRange);
    EXPECT_EQ(m.e(kHandled).readRaw(3, 0, 2), 0) << "the list stops at a real failure";
}

TEST(ElementReadPath, ChannelEqualToTheCountReadsTheStaticDefault) {
    Memory m;
    // The module has channels 0 to 11, so 12 is one past the end. It is answered with the row's
    // default, raw or not, whereas an element past the end has no row to take a default from and
    // gives 0.
    EXPECT_EQ(m.e(kValues).getValue(12, kU16, false, 2), 7);
    EXPECT_EQ(m.e(kValues).getValue(12, kNarrow, true, 2), 15);
    EXPECT_EQ(m.e(kValues).getValue(0, 13, false, 2), 0) << "element out of range";
}

TEST(ElementReadPath, StoredValueOutsideItsLimitsReadsAsTheDefaultOutsideBulkMode) {
    Memory m;
    CElement& e = m.e(kValues);
    // writeRaw skips the limits, which is how 99 gets into a row that allows 10 to 20. The checked
    // read then gives the default 15 without storing it: the raw read still finds 99.
    e.writeRaw(2, kNarrow, 99, 0);
    EXPECT_EQ(e.getValue(2, kNarrow, false, 2), 15);
    EXPECT_EQ(e.getValue(2, kNarrow, true, 2), 99);
    m.memory().setBulkMode(true);
    EXPECT_EQ(e.getValue(2, kNarrow, false, 2), 99);
}

TEST(ElementReadPath, SignedAndUnsignedWidths) {
    Memory m;
    CElement& e = m.e(kValues);
    // The same bits 0xFFFF read as 65535 from the unsigned row and as -1 from the signed one. For
    // the u32 row the returned int carries the bit pattern, so it is cast back before the
    // comparison.
    e.writeRaw(0, kU16, 0xFFFF, 0);
    e.writeRaw(0, kI16, 0xFFFF, 0);
    e.writeRaw(0, kU32, -1, 0);
    e.writeRaw(0, kI32, INT32_MIN, 0);
    e.writeRaw(0, kRowI8, -100, 0);
    EXPECT_EQ(e.getValue(0, kU16, false, 2), 65535);
    EXPECT_EQ(e.getValue(0, kI16, false, 2), -1);
    EXPECT_EQ(std::uint32_t(e.getValue(0, kU32, false, 2)), 0xFFFFFFFFu) << "u32 limits compare unsigned";
    EXPECT_EQ(e.getValue(0, kI32, false, 2), INT32_MIN);
    EXPECT_EQ(e.getValue(0, kRowI8, false, 2), -100);
}

TEST(ElementReadPath, ReadOverrideDecides) {
    Memory m;
    CElement& e = m.e(kValues);
    e.setValue(1, kOverride, 40, 2, 2);
    // A return of 0 means the changed record value is the answer: 40 becomes 41. The raw read does
    // not ask the override.
    rules().readOverride = [](CElement**, TParamRef* r) -> std::int16_t {
        r->value = r->value + 1;
        return 0;
    };
    EXPECT_EQ(e.getValue(1, kOverride, false, 2), 41);
    EXPECT_EQ(e.getValue(1, kOverride, true, 2), 40);
    rules().readOverride = [](CElement**, TParamRef* r) -> std::int16_t {
        // The 0 written here must not come through: a nonzero return turns the override down and
        // the stored 40 is given.
        r->value = 0;
        return 1;
    };
    EXPECT_EQ(e.getValue(1, kOverride, false, 2), 40);
}

TEST(ElementReadPath, DynamicRangeAndDefault) {
    Memory m;
    rules().dynamicRange = [](CElement**, TParamRef* r, int which) {
        // which is 0 for the lower bound and 1 for the upper one, so channel 4 gets 20 to 34.
        return which == 0 ? 20 : r->channel + 30;
    };
    rules().dynamicDefault = [](CElement**, CLibraryBase**, int, int, int channel) { return 25 + channel; };
    CElement& e = m.e(kValues);
    EXPECT_EQ(e.minValue(kDynamic, 4), 20);
    EXPECT_EQ(e.maxValue(kDynamic, 4), 34);
    // 90 is clamped to the channel's 34. A raw 5 then lies below 20, and the read answers with the
    // dynamic default 25 + 4 = 29, while staticDefault() keeps giving the row's own 50.
    EXPECT_EQ(e.setValue(4, kDynamic, 90, 2, 2), kErrNone);
    EXPECT_EQ(e.readRaw(4, kDynamic, 2), 34);
    e.writeRaw(4, kDynamic, 5, 0);
    EXPECT_EQ(e.getValue(4, kDynamic, false, 2), 29);
    EXPECT_EQ(e.staticDefault(kDynamic), 50);
}

TEST(ElementLayout, BigEndianValuesAndEightChannelsToABitByte) {
    Memory m;
    CElement& values = m.e(kValues);
    values.setValue(1, kU16, 0x1234, 2, 2);
    std::uint8_t* at = nullptr;
    std::uint32_t bytes = 0, bit = 0;
    ASSERT_EQ(values.valueAddress(1, kU16, &at, &bytes, &bit), kErrNone);
    EXPECT_EQ(bytes, 2u);
    EXPECT_EQ(at[0], 0x12);
    EXPECT_EQ(at[1], 0x34);

    CElement& bits = m.e(kBits);
    // Channel c sits in byte c / 8 at bit c % 8. Channel 9 is byte 1, bit 1 and channel 11 is byte
    // 1, bit 3, together 2 + 8 = 0x0A.
    for (int c : {0, 9, 11, 19})
        ASSERT_EQ(bits.setValue(c, 0, 1, 2, 2), kErrNone);
    std::uint8_t raw[3];
    ASSERT_EQ(bits.copyParamValues(0, sizeof raw, raw), kErrNone);
    EXPECT_EQ(raw[0], 0x01);
    EXPECT_EQ(raw[1], 0x0A) << "channels 9 and 11: bits 1 and 3 of byte 1";
    EXPECT_EQ(raw[2], 0x08) << "channel 19: bit 3 of byte 2";
    // The packed column takes 3 bytes for 20 channels, while a single bit has no byte of its own
    // and so a storage size of 0. Copying the column needs room for the 3 bytes; 2 are refused.
    EXPECT_EQ(bits.byteSize(0), 3);
    EXPECT_EQ(bits.storageSize(0), 0);
    EXPECT_EQ(bits.copyParamValues(0, 2, raw), kErrBufferTooSmall);
}

TEST(ElementLayout, ConstructionWritesTheInitialValueSelectorsChoice) {
    Memory m(8191, 1, false);
    std::uint8_t raw[3];
    // A bit parameter set to its maximum has no bits beyond the last channel.
    ASSERT_EQ(m.e(kBits).copyParamValues(2, sizeof raw, raw), kErrNone);
    // Twenty channels fill two whole bytes and the low four bits of the third, so the last byte is
    // 0x0F and not 0xFF.
    EXPECT_EQ(raw[0], 0xFF);
    EXPECT_EQ(raw[2], 0x0F);
    EXPECT_EQ(m.e(kValues).readRaw(11, kU16, 0), 7) << "default selector";
    EXPECT_EQ(m.e(kValues).readRaw(11, kI32, 0), -1);
}

TEST(ElementLayout, SceneModulesFormOneImageInPoolZero) {
    Memory m;
    std::uint32_t offset = 0, bytes = 0, bit = 0;
    // Module 0 starts the image, so its first value is at offset 0. imageOffset counts from the
    // image base, which is why the offsets below index straight into liveImageBase().
    ASSERT_EQ(m.e(0).imageOffset(0, 0, &offset, &bytes, &bit), kErrNone);
    EXPECT_EQ(offset, 0u);
    m.e(kValues).setValue(3, kU16, 0xABCD, 2, 2);
    ASSERT_EQ(m.e(kValues).imageOffset(3, kU16, &offset, &bytes, &bit), kErrNone);
    const std::uint8_t* image = m.memory().liveImageBase();
    EXPECT_EQ(image[offset], 0xAB);
    EXPECT_EQ(image[offset + 1], 0xCD);
    EXPECT_EQ(m.e(kSetup).imageOffset(0, 0, &offset, &bytes, &bit), kErrOutOfRange) << "not a scene module";
}

TEST(ElementParamRange, ReadNeedsRoomForTheBytesAndTheClosingZero) {
    Memory m;
    CElement& e = m.e(kValues);
    e.setValue(2, kU8, 0x11, 2, 2);
    e.setValue(2, kClamp, 0x22, 2, 2);
    e.setValue(2, kU16, 0x3344, 2, 2);
    std::uint8_t buffer[5];
    // The range takes 1 + 1 + 2 = 4 bytes plus the closing zero, so 4 is one too few and 5 just
    // fits. The 0xEE fill shows both that the refused call wrote nothing and that the last zero
    // was really written.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(e.readParamRange(2, kU8, kU16, buffer, 4), kErrBufferTooSmall);
    EXPECT_EQ(buffer[0], 0xEE) << "nothing written into a buffer too small";
    ASSERT_EQ(e.readParamRange(2, kU8, kU16, buffer, 5), kErrNone);
    const std::uint8_t expected[5] = {0x11, 0x22, 0x33, 0x44, 0x00};
    EXPECT_EQ(std::memcmp(buffer, expected, 5), 0);
    EXPECT_EQ(e.readParamRange(2, kU16, kU8, buffer, 5), kErrOutOfRange);
    EXPECT_EQ(e.readParamRange(12, kU8, kU8, buffer, 5), kErrOutOfRange);
}

TEST(ElementParamRange, WriteAsksEditChecksWithTheValuesBeingWritten) {
    Memory m;
    CElement& e = m.e(kValues);
    std::vector<int> asked;
    // Of the two rows just kChecked has an edit check, so asked gets one entry, 0x30. Both rows
    // take one byte of the source.
    rules().editCheck = [&](CElement**, TParamRef* r, int) -> std::int16_t {
        asked.push_back(r->value);
        return r->value > 80 ? std::int16_t(-18) : std::int16_t(0);
    };
    const std::uint8_t ok[] = {0x30, 0x40};
    ASSERT_EQ(e.writeParamRange(1, kChecked, kOverride, ok, sizeof ok, 2), kErrNone);
    EXPECT_EQ(asked, std::vector<int>{0x30});
    EXPECT_EQ(e.readRaw(1, kChecked, 2), 0x30);
    EXPECT_EQ(e.readRaw(1, kOverride, 2), 0x40);
    EXPECT_TRUE(e.testDirty(1, kOverride, 2, false));

    // 90 is above the 80 that the check allows. kOverride keeps 0x40 although it has no check of
    // its own: a refusal stops the range before its values are stored.
    const std::uint8_t refused[] = {90, 0x41};
    EXPECT_EQ(e.writeParamRange(1, kChecked, kOverride, refused, sizeof refused, 2), kErrParamLocked);
    EXPECT_EQ(e.readRaw(1, kOverride, 2), 0x40) << "a refused range changes nothing";
    EXPECT_EQ(e.writeParamRange(1, kChecked, kOverride, ok, 1, 2), kErrWrongDataSize);
}

TEST(ElementParamRange, BitParametersCopyNothing) {
    Memory m;
    EXPECT_EQ(m.e(kBits).writeParamRange(0, 0, 1, nullptr, 0, 2), kErrNone);
}

// A bit parameter takes no byte of the source: its edit check sees its own value, not the next
// parameter's byte, and a range of bits alone needs no source at all.
TEST(ElementParamRange, ABitParameterIsCheckedWithItsOwnValue) {
    Memory m;
    CElement& e = m.e(kCheckedBits);
    // The bit is set to 1 beforehand so that its check can be told apart from one that sees 77,
    // the single source byte, which belongs to element 1.
    e.writeRaw(1, 0, 1, 2);
    std::vector<std::pair<int, int>> asked;
    rules().editCheck = [&](CElement**, TParamRef* r, int) -> std::int16_t {
        asked.push_back({r->element, r->value});
        return 0;
    };
    const std::uint8_t source[] = {77};
    ASSERT_EQ(e.writeParamRange(1, 0, 1, source, sizeof source, 2), kErrNone);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}, {1, 77}}));
    asked.clear();
    EXPECT_EQ(e.writeParamRange(1, 0, 0, nullptr, 0, 2), kErrNone);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST(LibraryEditMarks, AStoreMarksTheOwningLibraryEdited) {
    using namespace NSModule;
    const struct {
        const char* name;
        int module, element;
        int library; // -1: none marked
        std::function<void(Memory&)> setup;
    } cases[] = {
        {"scene module", kValues, kRowU8, 0, {}},
        {"scene date and time is exempt", kSceneDateTime, 0, -1, {}},
        {"effect titles are exempt", kEffect, 0, -1, {}},
        {"input patch", kPatchInSlotOutSrc, 0, 1, {}},
        {"output patch", kPatchOutSlotOutSrc, 0, 2, {}},
        {"head amplifier", 144, 0, 11, {}},
        {"head-amplifier host id is exempt", kHX716Host, 0, -1, {}},
        {"setup modules belong to no library", kSetup, 1, -1, {}},
        {"suppressed", kValues, kRowU8, -1, [](Memory& m) { m.memory().setEditMarkSuppressed(true); }},
        {"bulk mode", kValues, kRowU8, -1, [](Memory& m) { m.memory().setBulkMode(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        if (c.setup)
            c.setup(m);
        // The edit flags are one element of this module with the library number as the channel.
        // Their marks are cleared first, so a mark found later comes from the store below.
        CElement& state = m.e(kBackupLibrary);
        state.clearAllDirty(8191);
        ASSERT_EQ(m.e(c.module).setValue(0, c.element, 1, 2, 2), kErrNone);
        // Four flags are read after each store, so marking a second one of these libraries as well
        // would fail. With -1 none of them matches and all four must stay 0.
        for (int library : {0, 1, 2, 11}) {
            EXPECT_EQ(state.readRaw(library, kLibEditFlag, 0), library == c.library ? 1 : 0) << library;
            EXPECT_EQ(state.testDirty(library, kLibEditFlag, 2, false), library == c.library) << library;
        }
    }
}

namespace {

// readRaw of every channel of an element, the reference a column read must give.
std::vector<int> channelByChannel(const CElement& e, int element, int mode, int count) {
    std::vector<int> out;
    for (int c = 0; c < count; c++)
        out.push_back(e.readRaw(c, element, mode));
    return out;
}

// Distinct values in the live copy and others in the preview copy of every element of a module.
void fillLiveAndPreview(CElement& e) {
    for (int p = 0; p < e.paramCount(); p++)
        for (int c = 0; c < e.channelCount(); c++)
            e.writeRaw(c, p, 3 * c + p + 1, 0);
    // In a module with a preview copy, the preview starts equal to the live copy and then the even
    // channels are overwritten; the odd ones keep the live value. For channel 2, element 1 the
    // live write is 6 + 1 + 1 = 8 and the preview write -(2 + 2 + 7) = -11, so reading from the
    // wrong copy shows at the even channels.
    e.copyLiveToPreview();
    for (int p = 0; p < e.paramCount(); p++)
        for (int c = 0; c < e.channelCount(); c += 2)
            e.writeRaw(c, p, -(c + 2 * p + 7), 1);
}

} // namespace

TEST(ElementReadPath, AColumnReadGivesWhatEachChannelsReadGives) {
    struct Situation {
        const char* name;
        std::function<void(Memory&)> setup;
    } situations[] = {
        {"live", [](Memory&) {}},
        {"preview key on",
         [](Memory& m) {
             m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
         }},
        {"preview key on, bulk mode",
         [](Memory& m) {
             m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
             m.memory().setBulkMode(true);
         }},
        {"preview key on, image access",
         [](Memory& m) {
             m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
             m.e(0).setImageAccess(true);
         }},
        {"preview key stored raw",
         [](Memory& m) { m.e(NSModule::kBackupKeySelect).writeRaw(0, NSModule::kKeySelectPreview, 1, 0); }},
    };
    for (const Situation& s : situations) {
        for (int module : {kValues, kBits, kSetup}) {
            Memory m;
            CElement& e = m.e(module);
            // Both copies are filled before the situation is set up, so its switches act on the
            // reads alone.
            fillLiveAndPreview(e);
            s.setup(m);
            const int channels = e.channelCount();
            // Elements run from -1 to paramCount(), one past each end, because a column read must
            // match readRaw for bad elements too and still report the full channel count.
            for (int element = -1; element <= e.paramCount(); element++)
                for (int mode : {0, 1, 2}) {
                    SCOPED_TRACE(testing::Message() << s.name << ", module " << module << ", element "
                                                    << element << ", mode " << mode);
                    // One spare entry holds 12345. The call is told of channels + 1 places but
                    // must fill and return just channels; the spare is checked and then cut off
                    // before the comparison.
                    std::vector<int> column(std::size_t(channels) + 1, 12345);
                    ASSERT_EQ(e.readColumn(element, mode, column.data(), channels + 1), channels);
                    EXPECT_EQ(column[std::size_t(channels)], 12345) << "nothing past the channels";
                    column.resize(std::size_t(channels));
                    EXPECT_EQ(column, channelByChannel(e, element, mode, channels));
                    // A short buffer takes the first channels only.
                    std::vector<int> part(3, 12345);
                    ASSERT_EQ(e.readColumn(element, mode, part.data(), 2), std::min(2, channels));
                    EXPECT_EQ(part[0], e.readRaw(0, element, mode));
                    EXPECT_EQ(part[2], 12345);
                }
        }
    }
}

TEST(ElementReadPath, ThePreviewTestFollowsTheKeyAndTheImageAccess) {
    Memory m;
    CElement& values = m.e(kValues); // has a preview copy
    CElement& key = m.e(NSModule::kBackupKeySelect);
    EXPECT_FALSE(values.previewActive());
    key.setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
    EXPECT_TRUE(values.previewActive());
    // The switch is set through module 0 yet acts on kValues. It is turned off again before the
    // key is stored raw, since with it on previewActive() is false even though the key is on.
    m.e(0).setImageAccess(true);
    EXPECT_FALSE(values.previewActive()) << "image access reads the images, never the preview";
    m.e(0).setImageAccess(false);
    key.writeRaw(0, NSModule::kKeySelectPreview, 0, 0);
    EXPECT_FALSE(values.previewActive()) << "a raw store of the key counts at once";
    key.writeRaw(0, NSModule::kKeySelectPreview, 1, 0);
    EXPECT_TRUE(values.previewActive());
    EXPECT_FALSE(m.e(kSetup).previewActive()) << "a module without a preview copy";
}

namespace {

// A stored value of (channel, element) of kValues, in the live (mode 0) or the preview copy (1).
std::function<void(Memory&)> stored(int channel, int element, int value, int mode = 0) {
    // The arguments are captured by value because the returned function runs later, in the loop
    // over the cases. writeRaw skips the limits, so a row can place a value that setValue would
    // clamp.
    return [=](Memory& m) { m.e(kValues).writeRaw(channel, element, value, mode); };
}

std::function<void(Memory&)> both(std::function<void(Memory&)> a, std::function<void(Memory&)> b) {
    // a runs before b, and both are copied into the returned function. Nested calls chain more
    // than two steps, such as two stored values followed by the preview key.
    return [=](Memory& m) {
        a(m);
        b(m);
    };
}

void previewKeyOn(Memory& m) {
    m.e(NSModule::kBackupKeySelect).setValue(0, NSModule::kKeySelectPreview, 1, 0, 2);
}
void bulkMode(Memory& m) {
    m.memory().setBulkMode(true);
}
void imageAccess(Memory& m) {
    m.e(0).setImageAccess(true);
}
void dynamicRules(Memory&) {
    rules().dynamicRange = [](CElement**, TParamRef* r, int which) {
        return which == 0 ? 20 : r->channel + 30;
    };
    rules().dynamicDefault = [](CElement**, CLibraryBase**, int, int, int channel) { return 25 + channel; };
}
void overridePlusOne(Memory&) {
    rules().readOverride = [](CElement**, TParamRef* r) -> std::int16_t {
        r->value = r->value + 1;
        return 0;
    };
}
void overrideDeclines(Memory&) {
    rules().readOverride = [](CElement**, TParamRef* r) -> std::int16_t {
        // -7 is a marker that no case expects: if it came out of a read, a declined override would
        // have been used.
        r->value = -7;
        return 1;
    };
}

} // namespace

// The checked read in every situation that decides its answer: address, storage kind, limits,
// rules, bulk mode, preview copy, image access, the active scene image and a substituted patch.
TEST(ElementReadPath, CheckedReadsInEverySituation) {
    // One checked read: raw and mode are handed on to getValue, and an empty setup leaves the
    // memory as built. Limits are inclusive, so on kNarrow 10 and 20 read as stored while 9 and 21
    // give the default 15. A dynamic row whose case sets no rules keeps its own bounds: 100 is
    // read as it is, and 101 gives 0, not the static default 50.
    struct Case {
        const char* name;
        std::function<void(Memory&)> setup;
        int module, channel, element;
        bool raw;
        int mode, expected;
    } cases[] = {
        {"within the limits", stored(2, kClamp, 70), kValues, 2, kClamp, false, 2, 70},
        {"at the lower limit", stored(2, kNarrow, 10), kValues, 2, kNarrow, false, 2, 10},
        {"at the upper limit", stored(2, kNarrow, 20), kValues, 2, kNarrow, false, 2, 20},
        {"below the lower limit: the default", stored(2, kNarrow, 9), kValues, 2, kNarrow, false, 2, 15},
        {"above the upper limit: the default", stored(2, kNarrow, 21), kValues, 2, kNarrow, false, 2, 15},
        {"raw: no limits", stored(2, kNarrow, 21), kValues, 2, kNarrow, true, 2, 21},
        {"bulk mode: no limits", both(stored(2, kNarrow, 21), bulkMode), kValues, 2, kNarrow, false, 2, 21},
        {"channel below the range: the static default", stored(0, kNarrow, 12), kValues, -1, kNarrow, false,
         2, 15},
        {"channel at the count: the static default, raw too", nullptr, kValues, 12, kClamp, true, 2, 50},
        {"element below the range", nullptr, kValues, 0, -1, false, 2, 0},
        {"element at the count", nullptr, kValues, 0, 13, false, 2, 0},
        {"a module without storage", nullptr, NSMapModule::kMeterInputRaw, 0, 0, false, 2, 0},
        {"u32 limits compare unsigned", stored(1, kU32, -1), kValues, 1, kU32, false, 2, -1},
        {"i32 minimum", stored(1, kI32, INT32_MIN), kValues, 1, kI32, false, 2, INT32_MIN},
        {"i8 at its lower limit", stored(1, kRowI8, -100), kValues, 1, kRowI8, false, 2, -100},
        {"i8 below its lower limit: the default", stored(1, kRowI8, -101), kValues, 1, kRowI8, false, 2, -5},
        {"i16 negative", stored(1, kI16, -1), kValues, 1, kI16, false, 2, -1},
        {"u16 top", stored(1, kU16, 0xFFFF), kValues, 1, kU16, false, 2, 65535},
        {"bit", stored(9, kRowBit, 1), kValues, 9, kRowBit, false, 2, 1},
        {"dynamic range: within", both(stored(4, kDynamic, 34), dynamicRules), kValues, 4, kDynamic, false, 2,
         34},
        {"dynamic range: above, the dynamic default", both(stored(4, kDynamic, 35), dynamicRules), kValues, 4,
         kDynamic, false, 2, 29},
        {"dynamic range: below, the dynamic default", both(stored(4, kDynamic, 19), dynamicRules), kValues, 4,
         kDynamic, false, 2, 29},
        {"dynamic range: the row's own bounds when the rule keeps them", stored(4, kDynamic, 100), kValues, 4,
         kDynamic, false, 2, 100},
        {"dynamic default outside the row's own bounds", stored(4, kDynamic, 101), kValues, 4, kDynamic,
         false, 2, 0},
        {"read override replaces", both(stored(1, kOverride, 40), overridePlusOne), kValues, 1, kOverride,
         false, 2, 41},
        {"read override in bulk mode", both(both(stored(1, kOverride, 40), overridePlusOne), bulkMode),
         kValues, 1, kOverride, false, 2, 41},
        {"read override declines: the stored value, unchecked",
         both(stored(1, kOverride, 200), overrideDeclines), kValues, 1, kOverride, false, 2, 200},
        {"raw: no read override", both(stored(1, kOverride, 40), overridePlusOne), kValues, 1, kOverride,
         true, 2, 40},
        {"mode 2, key off: live", both(stored(2, kClamp, 30), stored(2, kClamp, 60, 1)), kValues, 2, kClamp,
         false, 2, 30},
        {"mode 1: preview", both(stored(2, kClamp, 30), stored(2, kClamp, 60, 1)), kValues, 2, kClamp, false,
         1, 60},
        {"mode 0, key on: live", both(both(stored(2, kClamp, 30), stored(2, kClamp, 60, 1)), previewKeyOn),
         kValues, 2, kClamp, false, 0, 30},
        {"mode 2, key on: preview", both(both(stored(2, kClamp, 30), stored(2, kClamp, 60, 1)), previewKeyOn),
         kValues, 2, kClamp, false, 2, 60},
        {"mode 2, key on, bulk mode: live",
         both(both(stored(2, kClamp, 30), stored(2, kClamp, 60, 1)), both(previewKeyOn, bulkMode)), kValues,
         2, kClamp, false, 2, 30},
        {"preview value outside the limits: the default",
         both(both(stored(2, kNarrow, 12), stored(2, kNarrow, 25, 1)), previewKeyOn), kValues, 2, kNarrow,
         false, 2, 15},
        {"image access, mode 1: the live image",
         both(both(stored(2, kClamp, 30), stored(2, kClamp, 60, 1)), both(previewKeyOn, imageAccess)),
         kValues, 2, kClamp, false, 1, 30},
        {"image access keeps the limits", both(stored(2, kNarrow, 21), imageAccess), kValues, 2, kNarrow,
         false, 2, 15},
        {"image access, raw", both(stored(2, kNarrow, 21), imageAccess), kValues, 2, kNarrow, true, 2, 21},
        {"image access, bulk mode", both(stored(2, kNarrow, 21), both(imageAccess, bulkMode)), kValues, 2,
         kNarrow, false, 2, 21},
        {"no preview copy: mode 1 reads live",
         [](Memory& m) {
             m.e(kSetup).writeRaw(1, 0, 12, 0);
             previewKeyOn(m);
         },
         kSetup, 1, 0, false, 1, 12},
        {"a scene module reads the active image",
         [](Memory& m) {
             // The image is static because the view still points into it when the read happens,
             // after this function has returned.
             static std::vector<std::uint8_t> image;
             image.assign(m.memory().pool(0).size, 0);
             std::uint32_t offset = 0, bytes = 0, bit = 0;
             ASSERT_EQ(m.e(kValues).imageOffset(5, kClamp, &offset, &bytes, &bit), kErrNone);
             // 77 goes into the image and 30 into the live copy at the same address, so the result
             // tells which of the two was read.
             image[offset] = 77;
             m.e(kValues).writeRaw(5, kClamp, 30, 0);
             m.e(kValues).setActiveImageBase(image.data());
         },
         kValues, 5, kClamp, false, 2, 77},
        {"a substituted patch reads its substitute",
         [](Memory& m) {
             auto& patch = static_cast<CElementVSC&>(m.e(NSModule::kPatchInInput));
             // The patch stores 5, entry 5 of the table holds 9, and the switch is on, so the read
             // gives 9 instead of 5. syncVSCTable comes last, once the table and the switch are in
             // place.
             patch.setValue(0, 0, 5, 0, 2);
             m.e(NSModule::kSetupVSCTable).setValue(5, NSModule::kVSCTable, 9, 0, 2);
             m.e(NSModule::kSetupVSCOn).setValue(0, NSModule::kVSCOn, 1, 0, 2);
             patch.syncVSCTable(2);
         },
         NSModule::kPatchInInput, 0, 0, false, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory m;
        if (c.setup)
            c.setup(m);
        EXPECT_EQ(m.e(c.module).getValue(c.channel, c.element, c.raw, c.mode), c.expected);
    }
}

TEST(ElementReadPath, ADynamicRangeIsAskedOncePerBoundAndOnlyForItsRow) {
    Memory m;
    std::vector<std::vector<int>> asked;
    rules().dynamicRange = [&asked](CElement**, TParamRef* r, int which) {
        asked.push_back({r->module, r->channel, r->element, r->value, which});
        // Returning the record's value unchanged keeps the row's own bounds, since it arrives with
        // 0 when which is 0 and with 100 when which is 1. 60 lies between them, so it is read as
        // stored.
        return r->value;
    };
    m.e(kValues).writeRaw(4, kDynamic, 60, 0);
    EXPECT_EQ(m.e(kValues).getValue(4, kDynamic, false, 2), 60);
    EXPECT_EQ(asked,
              (std::vector<std::vector<int>>{{kValues, 4, kDynamic, 0, 0}, {kValues, 4, kDynamic, 100, 1}}));
    asked.clear();
    EXPECT_EQ(m.e(kValues).getValue(4, kClamp, false, 2), 50);
    EXPECT_TRUE(asked.empty());
}

TEST(ValueMarks, AChannelsMarksGoTogetherAndTouchNoOtherChannel) {
    Memory m;
    for (int module : {kValues, kBits}) {
        SCOPED_TRACE(module);
        CElement& e = m.e(module);
        const int channels = e.channelCount();
        // Three kinds of mark are set: a single value on channel 0, one on the last channel, and
        // the whole of channel 1. Channel numbers at the count or below 0 are ignored, so the
        // check over all addresses finds just these.
        e.setValueMark(0, 1, true);
        e.setValueMark(channels - 1, 0, true);
        e.setChannelValueMarks(1, true);
        e.setChannelValueMarks(channels, true); // no such channel: nothing
        e.setChannelValueMarks(-1, true);
        for (int c = 0; c < channels; c++)
            for (int p = 0; p < e.paramCount(); p++)
                EXPECT_EQ(e.valueMark(c, p), c == 1 || (c == 0 && p == 1) || (c == channels - 1 && p == 0))
                    << c << " " << p;
        e.setChannelValueMarks(1, false);
        // Channel 0 had one mark, set by setValueMark; clearing by channel removes that too, and
        // the last channel's mark is left.
        e.setChannelValueMarks(0, false);
        for (int p = 0; p < e.paramCount(); p++) {
            EXPECT_FALSE(e.valueMark(0, p));
            EXPECT_FALSE(e.valueMark(1, p));
        }
        EXPECT_TRUE(e.valueMark(channels - 1, 0));
        e.clearValueMarks();
    }
}
