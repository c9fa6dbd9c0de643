// The effect display over a memory made as the host makes it, and the
// memory API's effect services end to end.
#include "tests/console/link/LinkTestSupport.h"

#include "console/link/OrlanCMixerMemory.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryTables.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectTypes.h"

#include "platform/utilities/X_GUID_zel7a.h"

#include <QMdiArea>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace link_test;

namespace {

namespace P = NSMapParam::kEffect;
// 8191 is 2^13 - 1, so the thirteen low bits are all set. Tests that look at a single dirty set
// use kSet instead.
constexpr std::uint32_t kMask = 8191;

// Each test gets its own memory API and works on its display and modules while holding the memory
// mutex from construction to destruction. Values go in through the API, the display or a module's
// raw writes, and are checked through one of the others, so that a test compares two paths to the
// same word.
struct EffectFixture : ::testing::Test {
    // Must be declared before held: the lock's initialiser reads api, and since members are
    // destroyed in reverse order, the mutex is unlocked before this pointer goes.
    MemAPIPtr api = makeMemAPI();
    // The tests reach the display and the modules directly: under the memory mutex, as every
    // caller of the memory, since the memory API's worker runs meanwhile.
    QMutexLocker<TMemoryMutex> held{api->lockableMemoryMutex()};
    CEffectDisp* disp() { return api->memoryModel()->effectDisplay(); }
    CElement* effect() { return api->elements()[NSMapModule::kEffect]; }
    CElement* backup() { return api->elements()[NSMapModule::kBackupEffect]; }
    // Reads a stored word as it is, without joining two-word values. It relies on consecutive
    // parameter numbers: slot 0 is kEffectParam1, slot 1 is kEffectParam2. A slot number is not a
    // control number: in MONO DELAY the note is control 11 but slot 7.
    int word(int unit, int slot) { return effect()->readRaw(unit, P::kEffectParam1 + slot, 2); }
    // Sets the type as a parameter through the memory API. The assertion inside returns only from
    // this helper, so after a failure the test still runs on with the old type.
    void setType(int unit, int type) {
        ASSERT_EQ(api->MAPI_setValue(kEffect, P::kEffectType, short(unit), type, kMask, 0), kMAPI_OK);
    }
    // Returns the value in the control's own unit, with two-word values already joined. The result
    // code of paramInfo is dropped, so tests that expect a refusal call paramInfo themselves.
    int control(int unit, int c, unsigned flag = NSEffectDisp::kInfoValue) {
        TEffectControlInfo info;
        disp()->paramInfo(unit, c, &info, flag);
        return info.value;
    }
};

} // namespace

TEST_F(EffectFixture, TheHostsMemoryHasADisplayAndRulesRun) {
    ASSERT_NE(disp(), nullptr);
    EXPECT_EQ(api->effectDisp(), disp());
    // Racks start with the utility at 1. At 0 the title of a rack is replaced, as
    // TitlesShowInactiveRacks checks.
    for (int u = 0; u < 8; ++u)
        EXPECT_EQ(effect()->readRaw(u, P::kEffectUtility, 2), 1) << u;
    // An unknown control answers nothing rather than reading past the map.
    for (int c : {-1, 32, 63, 92, 1000}) {
        TEffectControlInfo info;
        const int r = disp()->paramInfo(0, c, &info, NSEffectDisp::kInfoAll);
        // Either code will do, since the numbers miss in different ways: below the first control,
        // between the slot controls and the special ones such as 64 and 66, or far above them.
        EXPECT_TRUE(r == NSEffectDisp::kNotApplicable || r == NSEffectDisp::kWrongControl) << c;
        EXPECT_STREQ(info.text, "") << c;
    }
}

TEST_F(EffectFixture, MonoDelayStoresATwoWordTime) {
    setType(1, 7);
    EXPECT_EQ(disp()->setParam(1, 0, 27300, kMask), NSEffectDisp::kOk);
    // A delay counts tenths of a millisecond and can exceed one 14-bit word, so the high word
    // comes first and counts 16384 each: 27300 = 1 * 16384 + 10916.
    EXPECT_EQ(word(1, 0), 1);
    EXPECT_EQ(word(1, 1), 10916);
    EXPECT_EQ(control(1, 0), 27300);
    TEffectControlInfo info;
    disp()->paramInfo(1, 0, &info, NSEffectDisp::kInfoAll);
    // The display pads its names to eight characters. MAPI_effectControlInfo gives the same label
    // without the blanks.
    EXPECT_STREQ(info.name, "DELAY   ");
    EXPECT_STREQ(info.text, "2730.0ms");
    EXPECT_EQ(info.maximum, 27300);
    // A two-word control reports the parameter of its high word.
    EXPECT_EQ(info.element, P::kEffectParam1);
    EXPECT_EQ(info.visible, 1);
    EXPECT_EQ(info.result, NSEffectDisp::kOk);
    // Through the memory API the two words read and write as one value.
    EXPECT_EQ(api->MAPI_getValue(kEffect, P::kEffectParam1, 1, false, nullptr), 27300);
    EXPECT_EQ(api->MAPI_maxValue(kEffect, P::kEffectParam1, 1, nullptr), 27300);
    EXPECT_EQ(api->MAPI_setValue(kEffect, P::kEffectParam1, 1, 5000, kMask, 0), kMAPI_OK);
    // A value below 16384 must also reset the high word. If the old 1 stayed, the pair would read
    // 16384 + 5000 = 21384.
    EXPECT_EQ(word(1, 0), 0);
    EXPECT_EQ(word(1, 1), 5000);
    QString text;
    api->MAPI_valueText(1, 0, &text, nullptr, 5000, false, kEffect, P::kEffectParam1);
    // Unlike the display's fixed-width text, this one has no leading blank.
    EXPECT_EQ(text, QStringLiteral("500.0ms"));
}

TEST_F(EffectFixture, TheDelayFollowsItsNoteOnlyWithSync) {
    setType(0, 7);
    ASSERT_EQ(disp()->setParam(0, 66, 120, kMask), NSEffectDisp::kOk) << "BPM";
    // MONO DELAY: SYNC at control 10, the note at 11.
    EXPECT_EQ(disp()->setParam(0, 11, 9, kMask), NSEffectDisp::kOk);
    // The delay still reads 0 although a note is stored. Its default would be 13650, so the 0
    // shows that neither the note nor the preset has reached it.
    EXPECT_EQ(control(0, 0), 0) << "SYNC off: nothing follows";
    ASSERT_EQ(disp()->setParam(0, 10, 1, kMask), NSEffectDisp::kOk);
    // Note 9 is already stored from the step before SYNC was on. Going to 10 and back makes the
    // last write a real change of the note.
    EXPECT_EQ(disp()->setParam(0, 11, 10, kMask), NSEffectDisp::kOk);
    EXPECT_EQ(disp()->setParam(0, 11, 9, kMask), NSEffectDisp::kOk);
    // Note 9 is a quarter: at 120 BPM it lasts 60000 / 120 = 500 ms, which is 5000 in tenths of a
    // millisecond.
    EXPECT_EQ(control(0, 0), 5000);
    // The tempo is also kept in the backup module, as the base for this rack.
    EXPECT_EQ(backup()->readRaw(0, NSMapParam::kBackupEffect::kEffectTempoBaseBPM, 2), 120);
    // The BPM follows through the delay; its range holds.
    ASSERT_EQ(disp()->setParam(0, 66, 60, kMask), NSEffectDisp::kOk);
    // Here only the BPM was written. With SYNC on, the delay is derived again from the stored
    // note: 60000 / 60 = 1000 ms, or 10000.
    EXPECT_EQ(control(0, 0), 10000);
    disp()->setParam(0, 66, 10, kMask);
    // A tempo outside 25 to 300 is moved to the nearer end: 10 is stored as 25 and, below, 400 as
    // 300.
    EXPECT_EQ(effect()->readRaw(0, P::kEffectBPM, 2), 25);
    disp()->setParam(0, 66, 400, kMask);
    EXPECT_EQ(effect()->readRaw(0, P::kEffectBPM, 2), 300);
    // The longest note at the slowest tempo is held to the delay's maximum.
    disp()->setParam(0, 66, 25, kMask);
    // A quarter at 25 BPM is 2400 ms, or 24000, which still fits under 27300. The longer note 14
    // is needed to reach the limit.
    disp()->setParam(0, 11, 14, kMask);
    EXPECT_EQ(control(0, 0), 27300);
}

TEST_F(EffectFixture, ARawBpmOfZeroTakesANoteChange) {
    // MONO DELAY again, with SYNC switched on next, so that the note change below has to compute a
    // time from the stored tempo.
    setType(2, 7);
    disp()->setParam(2, 10, 1, kMask);
    // As a dump or a file can leave it.
    ASSERT_EQ(effect()->writeRaw(2, P::kEffectBPM, 0, 2), 0);
    EXPECT_EQ(disp()->setParam(2, 11, 9, kMask), NSEffectDisp::kOk);
    // A tempo of 0 cannot be divided by, so the lowest tempo stands in for it. A quarter at 25 BPM
    // is 2400 ms.
    EXPECT_EQ(control(2, 0), timeFromNote(9, 25));
    // A stored note index beyond the table has no length.
    ASSERT_EQ(effect()->writeRaw(2, P::kEffectParam1 + 7, 16383, 2), 0);
    TEffectControlInfo info;
    EXPECT_EQ(disp()->paramInfo(2, 11, &info, NSEffectDisp::kInfoText), 0x21) << "held to the longest note";
    // A tempo change reads the stored note too, so it must also cope with the index 16383 written
    // above.
    EXPECT_EQ(disp()->setParam(2, 66, 100, kMask), NSEffectDisp::kOk);
}

TEST_F(EffectFixture, AStereoLinkedCompressorCopiesTheThresholdButNotTheOutput) {
    setType(3, 54);
    ASSERT_EQ(disp()->setParam(3, 12, 1, kMask), NSEffectDisp::kOk) << "ST LINK";
    // Read after ST LINK is switched on, so that the comparison below sees only what the write to
    // the first output does.
    const int output2 = word(3, 11);
    EXPECT_EQ(disp()->setParam(3, 0, 100, kMask), NSEffectDisp::kOk);
    // The two channels lie six slots apart, so the threshold in slot 0 has its twin in slot 6.
    EXPECT_EQ(word(3, 6), 100);
    EXPECT_EQ(disp()->setParam(3, 5, 33, kMask), NSEffectDisp::kOk);
    // The output of channel 1 is slot 5 and its twin is slot 11, but this pair is left out of the
    // link.
    EXPECT_EQ(word(3, 11), output2);
    EXPECT_EQ(disp()->setParam(3, 7, 2, kMask), NSEffectDisp::kOk);
    // The link works in both directions: slot 7 belongs to channel 2 and is copied down to slot 1.
    EXPECT_EQ(word(3, 1), 2) << "KNEE 2 back to KNEE 1";
}

TEST_F(EffectFixture, FreezeKeepsTheLoopBetweenStartAndEnd) {
    setType(4, 41);
    // The slot calls below work on this copy of the rack's state. It is filled once and then
    // passed to each call, so later calls see the effect of earlier ones.
    TEffectUnitState s;
    ASSERT_EQ(disp()->readUnitState(4, &s), 1);
    disp()->setSlotValue(4, 5, 2000, &s);
    disp()->setSlotValue(4, 7, 1000, &s);
    disp()->setSlotValue(4, 9, 5000, &s);
    // Slots 5 and 7 bound slot 9 even when they are in reverse order. With 2000 and 1000 stored,
    // the larger is the upper bound, so 5000 is held to 2000.
    EXPECT_EQ(disp()->slotValue(9, s), 2000);
    disp()->setSlotValue(4, 5, 500, &s);
    // Moving slot 5 to 500 makes 1000 the upper bound. Slot 9 held 2000 and must come down
    // although it was not written itself.
    EXPECT_GE(disp()->slotValue(9, s), 500);
    EXPECT_LE(disp()->slotValue(9, s), 1000);
}

TEST_F(EffectFixture, MultibandCrossoversStayOrdered) {
    setType(5, 61);
    TEffectUnitState s;
    disp()->readUnitState(5, &s);
    disp()->setSlotValue(5, 12, 40, &s);
    disp()->setSlotValue(5, 11, 60, &s);
    // Slot 11 may not exceed slot 12. The slot just written keeps its value and pushes the other:
    // 60 in slot 11 lifts slot 12 from 40 to 60.
    EXPECT_EQ(s.slotWords[12], 60);
    disp()->setSlotValue(5, 12, 30, &s);
    // The push works downwards too: 30 in slot 12 pulls slot 11 down from 60.
    EXPECT_EQ(s.slotWords[11], 30);
}

TEST_F(EffectFixture, VintageEqFrequenciesStayInTheSampleRatesRange) {
    setType(6, 56);
    // The limit checked below depends on the sample rate, so the test first makes sure that the
    // memory starts at one of the two lowest rates, 0 for 44.1 kHz or 1.
    ASSERT_EQ(api->elements()[NSMapModule::kBackupCurrentFs]->readRaw(0, 0, 2) <= 1, true);
    EXPECT_EQ(disp()->setParam(6, 8, 136, kMask), NSEffectDisp::kOk) << "LO F is slot 1 at control 8";
    // The write succeeds with a limited value instead of being refused, so a caller has to read
    // back what was stored.
    EXPECT_EQ(word(6, 1), 124);
}

TEST_F(EffectFixture, SpecialControlsExistOnlyForTheirTypes) {
    setType(0, 0);
    TEffectControlInfo info;
    // REVERB HALL has no tempo, so asking for the value of BPM fails. Asking only whether it is
    // visible succeeds and answers 0, which lets an editor decide whether to show the control.
    EXPECT_EQ(disp()->paramInfo(0, 66, &info, NSEffectDisp::kInfoValue), NSEffectDisp::kNoType);
    EXPECT_EQ(disp()->paramInfo(0, 66, &info, NSEffectDisp::kInfoVisible), NSEffectDisp::kOk);
    EXPECT_EQ(info.visible, 0);
    // Controls 64 and 65, mix and bypass, are there even for a type without a tempo.
    EXPECT_EQ(disp()->paramInfo(0, 64, &info, NSEffectDisp::kInfoAll), NSEffectDisp::kOk);
    EXPECT_STREQ(info.name, "MIX BAL.");
    EXPECT_STREQ(info.text, "100%");
    EXPECT_EQ(disp()->setParam(0, 65, 1, kMask), NSEffectDisp::kOk);
    EXPECT_EQ(effect()->readRaw(0, P::kEffectBypass, 2), 1);
    EXPECT_EQ(disp()->setParam(0, 68, 1, kMask), NSEffectDisp::kNotApplicable);
}

TEST_F(EffectFixture, TitlesShowInactiveRacks) {
    setType(0, 7);
    QString title;
    // A rack number below 0 is held to rack 0, whose type was just set.
    EXPECT_EQ(api->MAPI_effectTitle(-3, &title), kMAPI_OK);
    EXPECT_EQ(title, QStringLiteral("MONO DELAY  "));
    ASSERT_EQ(api->MAPI_setValue(kEffect, P::kEffectUtility, 0, 0, kMask, 0), kMAPI_OK);
    api->MAPI_effectTitle(0, &title);
    EXPECT_EQ(title, QStringLiteral("Not Work !! "));
}

TEST_F(EffectFixture, TypeServices) {
    QString text;
    EXPECT_EQ(api->MAPI_effectTypeIOText(&text, 44), kMAPI_OK);
    // Type 44 serves here as a type with eight inputs and outputs.
    EXPECT_EQ(text, QStringLiteral("8IN/8OUT"));
    EXPECT_EQ(api->MAPI_effectTypeIOText(nullptr, 44), kMAPI_Failed);
    api->MAPI_effectTypeName(&text, 8);
    // Type names are padded to 16 characters, while rack titles above have 12.
    EXPECT_EQ(text, QStringLiteral("STEREO DELAY    "));
    int index = 61;
    // Without a name, the number passed in through index is translated, and the row comes back
    // both as the result and in index: 61 becomes 44.
    EXPECT_EQ(api->MAPI_effectTypeFromName(nullptr, &index, nullptr), 44);
    EXPECT_EQ(index, 44);
    index = 63;
    EXPECT_EQ(api->MAPI_effectTypeFromName(nullptr, &index, nullptr), 55);
    index = 0;
    // With a name, the 0 in index does not matter. The name is given without the padding that
    // MAPI_effectTypeName returns.
    EXPECT_EQ(api->MAPI_effectTypeFromName("MONO DELAY", &index, nullptr), 7);
    // A name alone, as the effect editors ask: the row, or -1 for no row's name.
    const struct {
        const char* name;
        int row;
    } byName[] = {{"COMPQ5M", 52},     {"COMPT4XS", 55},   {"VRB-Q HALL", 58},
                  {"VRB-Q PLATE", 60}, {"REVERB HALL", 0}, {"NO SUCH EFFECT", -1}};
    for (const auto& c : byName)
        EXPECT_EQ(api->MAPI_effectTypeFromName(c.name, nullptr, nullptr), c.row) << c.name;
    // With neither a name nor a number there is nothing to look up, so the answer is the same as
    // for an unknown name.
    EXPECT_EQ(api->MAPI_effectTypeFromName(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(api->MAPI_selectEffectRack(12, true), kMAPI_OK);
    // Rack 12 was held to the last rack, 7.
    EXPECT_EQ(api->MAPI_selectedEffectRack(nullptr), 7);
}

TEST_F(EffectFixture, ChangingTheTypeLoadsItsPreset) {
    for (int s = 0; s < NSEffect::kSelectionCount; ++s) {
        // Going round the eight racks makes the loop cover all of them as well as all selections.
        const int rack = s % 8;
        ASSERT_EQ(api->MAPI_changeEffectType(unsigned(s + 1), rack), kMAPI_OK) << s;
        // Selections are numbered from 1 in the call. What is stored is the type that the
        // selection table gives for that position, not the selection number.
        EXPECT_EQ(effect()->readRaw(rack, P::kEffectType, 2), gEffectSelectionTypes[std::size_t(s)]) << s;
    }
    // The preset is the default of the type's controls.
    setType(0, 7);
    TEffectControlInfo info;
    disp()->paramInfo(0, 0, &info, NSEffectDisp::kInfoDefault);
    // 13650, which is 1365.0 ms: half of the longest delay.
    EXPECT_EQ(info.defaultValue, 27300 / 2);
}

TEST_F(EffectFixture, ControlInfoNamesTheParameterBehindAControl) {
    setType(0, 7);
    int pairing = -1, index = 0;
    QString label;
    short module = 0, parameter = 0;
    char visible = 0;
    // The control asked for goes in through index, here 0 for the delay of rack 0. The other
    // pointers only receive answers.
    EXPECT_EQ(api->MAPI_effectControlInfo(&pairing, &index, &label, &module, &parameter, 0, &visible),
              kMAPI_OK);
    EXPECT_EQ(label, QStringLiteral("DELAY"));
    EXPECT_EQ(module, kEffect);
    EXPECT_EQ(parameter, P::kEffectParam1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(pairing, 1) << "the delay's low word maps to the same control";
    EXPECT_EQ(visible, 1);
    index = 68;
    // TAPTEMPO has no parameter behind it, so the call fails, yet it still fills in visible. A
    // caller must not skip visible because of the failure. Outputs that are not wanted may be
    // null.
    EXPECT_EQ(api->MAPI_effectControlInfo(nullptr, &index, &label, nullptr, nullptr, 0, &visible),
              kMAPI_Failed);
    EXPECT_EQ(index, 68);
    EXPECT_EQ(visible, 1) << "TAPTEMPO exists for a tempo type";
}

TEST_F(EffectFixture, ATriggerOfAnotherLengthSendsNothing) {
    // The name has seven characters and is refused for its length.
    EXPECT_EQ(api->MAPI_sendEffectTrigger("FRZREC_", 2, 1), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_sendEffectTrigger(nullptr, 2, 1), kMAPI_Failed);
}

// ---- a refused second word, on a memory whose edit check refuses it

namespace {

// The edit check is a plain function pointer and cannot carry state, so the switch is global. It
// stays off while the memory is set up.
std::atomic<bool> gRefuseLowWord{false};

// Refuses kEffectParam2 alone, with -1. The high word in kEffectParam1 still passes, so a two-word
// write fails halfway.
std::int16_t refuseLowDelayWord(CElement**, TParamRef* ref, int) {
    return gRefuseLowWord && ref->element == P::kEffectParam2 ? std::int16_t(-1) : std::int16_t(0);
}

// A memory without the memory API, built on changed copies of the built-in tables. The member
// order matters: tables points into types and checks, and memory uses tables, so these come first
// and are destroyed last. A copy of this object would keep pointers into the original's vectors.
struct RefusingMemory {
    std::vector<TParamTypeDesc> types;
    // Starts with no checks at all. Only entry 1 is filled in, so rows that name another check
    // find null.
    std::vector<TEditCheckFn> checks = std::vector<TEditCheckFn>(kEditCheckCount, nullptr);
    TMemoryTables tables = builtinMemoryTables();
    CMemoryBuffers buffers;
    CMixerMemory memory;
    CEffectDisp disp;

    RefusingMemory() {
        // The built-in rows are shared and constant, so one can be changed only in a copy.
        types.assign(tables.paramTypes, tables.paramTypes + kMapParamTypeCount);
        const int row = memoryTypeRowOfEffectParam();
        // The row was looked up for kEffectParam1, while the check refuses kEffectParam2. The test
        // relies on both parameters sharing this row.
        types[std::size_t(row)].editCheck = 1;
        checks[1] = refuseLowDelayWord;
        tables.paramTypes = types.data();
        tables.editCheck = checks.data();
        // The tables must point at the changed copies before the memory is created over them. Then
        // the order is: initialise, install the effect rules, attach the display.
        buffers.create(memory, &tables);
        memory.initialise(true);
        initEffectRules(memory.elements(), memory.libraries());
        disp.attach(memory.elements());
    }
    // Finds the row with a second memory made over the built-in tables, since the memory under
    // test does not exist yet. The index is the distance between two pointers into the same
    // built-in array.
    int memoryTypeRowOfEffectParam() {
        CMemoryBuffers probeBuffers;
        CMixerMemory probe;
        probeBuffers.create(probe, nullptr);
        const TParamTypeDesc* row = probe.element(NSMapModule::kEffect)->paramTypeRow(P::kEffectParam1);
        return int(row - builtinMemoryTables().paramTypes);
    }
    CElement* effect() { return memory.element(NSMapModule::kEffect); }
};

} // namespace

TEST(EffectWrite, ARefusedSecondWordLeavesBothWordsAsTheyWere) {
    RefusingMemory m;
    // There is no memory API here, so the type is set on the module itself.
    ASSERT_EQ(m.effect()->setValue(0, P::kEffectType, 7, kMask, 2), 0);
    ASSERT_EQ(m.disp.setParam(0, 0, 20000, kMask), NSEffectDisp::kOk);
    // 20000 is stored as 1 and 3616. The refused 27300 would be 1 and 10916, so 3616 must still be
    // in the low word afterwards.
    const int high = m.effect()->readRaw(0, P::kEffectParam1, 2);
    const int low = m.effect()->readRaw(0, P::kEffectParam2, 2);
    gRefuseLowWord = true;
    EXPECT_EQ(m.disp.setParam(0, 0, 27300, kMask), NSEffectDisp::kWriteFailed);
    // Switched off before the checks, because the flag is global and would outlive this test.
    gRefuseLowWord = false;
    EXPECT_EQ(m.effect()->readRaw(0, P::kEffectParam1, 2), high);
    EXPECT_EQ(m.effect()->readRaw(0, P::kEffectParam2, 2), low);
}

TEST_F(EffectFixture, RecallsCapTheVintageEqAndRederiveTheTapeDeck) {
    // The limit of 124 expected below depends on the sample rate, so it is fixed first.
    ASSERT_EQ(api->MAPI_setValue(kBackupCurrentFs, 0, 0, 0, kMask, 0), kMAPI_OK) << "44.1 kHz";
    const auto prepare = [&] {
        setType(2, 56);
        // Written on the module itself, 136 is stored as it stands. Through the display's setParam
        // it would be held to 124 at once, and the recall would have nothing to do.
        effect()->setValue(2, P::kEffectParam2, 136, kMask, 2);
        setType(3, 57);
        effect()->setValue(3, P::kEffectParam2, 100, kMask, 2);
        effect()->setValue(3, P::kEffectParam6, 50, kMask, 2);
    };
    prepare();
    CMixerMemory* memory = api->memoryModel();
    effectRecallCallback(1, memory, 0, 0, 0, 0, 0, 2, 0);
    EXPECT_EQ(word(2, 1), 124);
    // The tape deck's slot 12 is the sum of the two values set in prepare, 100 + 50, and slot 11
    // repeats the first.
    EXPECT_EQ(word(3, 12), 150);
    EXPECT_EQ(word(3, 11), 100);

    // An effect recall treats only its rack.
    prepare();
    // Slot 12 may still hold 150 from the first recall. With 70 the sum is 170, which only a new
    // derivation can give.
    effect()->setValue(3, P::kEffectParam6, 70, kMask, 2);
    effectRecallCallback(39, memory, 10, 0, 0, 3, 0, 2, 0);
    // This recall names rack 3, so the 136 in rack 2 stays although it is above the limit.
    EXPECT_EQ(word(2, 1), 136);
    EXPECT_EQ(word(3, 12), 170);
    // Other events and a compact memory do nothing.
    effectRecallCallback(2, memory, 0, 0, 0, 0, 0, 2, 0);
    effectRecallCallback(1, memory, 0, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(word(2, 1), 136);
}

TEST_F(EffectFixture, TheEditorOfARackTogglesThroughTheHost) {
    // Only through the memory API, which opens an editor with the memory free.
    held.unlock();
    // Stands in for the host and records each request to open an editor. It lives on the stack, so
    // it is taken away from the API again before the test ends.
    RecordingServices services;
    api->MAPI_associate(nullptr, nullptr, 0, &services);
    QMdiArea workspace;
    workspace.show();
    api->MAPI_setWorkspace(&workspace);
    auto* window = new QWidget;
    services.windowToReturn = window;
    api->MAPI_selectEffectRack(5, false);
    // -1 means the selected rack, here 5.
    api->toggleEffectEditor(false, -1);
    ASSERT_EQ(services.opened.size(), 1);
    // The index of an editor is 16384 plus the rack counted from 1.
    EXPECT_EQ(services.opened[0].index, 16384 + 6);
    const CFUUIDBytes effectWindows =
        X_GUID_zel7a(0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD)
            .toCFUUIDBytes();
    EXPECT_TRUE(services.opened[0].classId == effectWindows);
    api->toggleEffectEditor(false, 40);
    EXPECT_EQ(services.opened.last().index, 16384 + 8) << "the rack is held to 0..7";
    // From another thread the call goes to the GUI thread.
    std::thread([&] { api->toggleEffectEditor(false, 0); }).join();
    // The thread has ended, but its request is only queued: this thread is the GUI thread and has
    // not processed events yet.
    EXPECT_EQ(services.opened.size(), 2);
    EXPECT_TRUE(processUntil([&] { return services.opened.size() == 3; }));
    EXPECT_EQ(services.opened.last().index, 16384 + 1);
    // The API must drop its pointer before services goes out of scope.
    api->MAPI_associate(nullptr, nullptr, 0, nullptr);
    delete window;
}

TEST_F(EffectFixture, ConvertersBehindAPatchSource) {
    constexpr short kHX716Host = 143, kHX716 = 145, kPatchInInput = 125;
    const short gain1 = NSMapParam::kHX716::kHX716Gain1;
    ASSERT_EQ(api->MAPI_setValue(kHX716Host, 0, 0, 1, kMask, 0), kMAPI_OK);
    ASSERT_EQ(api->MAPI_setValue(kHX716, gain1 + 1, 10, 33, kMask, 0), kMAPI_OK);
    // notFound and code start with the opposite of the expected answers, so the checks below show
    // that the call wrote them.
    bool notFound = true;
    IMemAPI::TSingleBaseAddress a;
    long code = 1;
    EXPECT_EQ(api->MAPI_getHX716FromPatchSource(10, kHX716, gain1, 0, &notFound, &a, &code), 33);
    EXPECT_FALSE(notFound);
    EXPECT_EQ(a.element, kHX716);
    EXPECT_EQ(a.channel, 10);
    // The parameter passed in is a base. For source 10 the value is found one parameter further
    // on, and the address reports where it really is.
    EXPECT_EQ(a.parameter, gain1 + 1);
    EXPECT_EQ(code, kMAPI_OK);
    // Patch source 200 has no converter.
    EXPECT_EQ(api->MAPI_getHX716FromPatchSource(200, kHX716, gain1, 0, &notFound, &a, &code), 0);
    // A result of 0 could also be a real gain, so notFound is what tells the two cases apart. The
    // address is set to -1 throughout.
    EXPECT_TRUE(notFound);
    EXPECT_EQ(a.element, -1);
    EXPECT_EQ(a.channel, -1);
    EXPECT_EQ(a.parameter, -1);
    // Writing to a source without a converter changes nothing and still counts as success.
    EXPECT_EQ(api->MAPI_setHX716FromPatchSource(200, kHX716, gain1, 0, 5), kMAPI_OK);
    // Through an input channel's patch.
    ASSERT_EQ(api->MAPI_setValue(kPatchInInput, 0, 4, 10, kMask, 0), kMAPI_OK);
    // Input channel 4 is patched to source 10, so this leads to the same parameter as the direct
    // call above.
    EXPECT_EQ(api->MAPI_getHX716FromInpatch(kHX716, gain1, 4, &notFound, &a, &code), 33);
    EXPECT_EQ(api->MAPI_setHX716FromInpatch(kHX716, gain1, 4, 40), kMAPI_OK);
    EXPECT_EQ(api->MAPI_getValue(kHX716, gain1 + 1, 10, false, nullptr), 40);
}

TEST_F(EffectFixture, StepsSwitchesAndDirtyMarksFollowTheControls) {
    setType(1, 7);
    // FB.GAIN (control 1) steps from its raw value; SYNC (control 10) switches.
    EXPECT_EQ(disp()->stepParam(1, 1, 5, kMask), NSEffectDisp::kOk);
    // The step is added to the raw value, which was 0 after setType.
    EXPECT_EQ(control(1, 1), 5);
    EXPECT_EQ(disp()->setParamSwitch(1, 10, 1, kMask), NSEffectDisp::kOk);
    EXPECT_EQ(control(1, 10), 1);
    EXPECT_EQ(disp()->setParamSwitch(1, 10, 0, kMask), NSEffectDisp::kOk);
    EXPECT_EQ(control(1, 10), 0);
    EXPECT_EQ(disp()->stepParam(1, 64, -10, kMask), NSEffectDisp::kOk) << "MIX BAL.";
    // The mix starts at 100, so a step of -10 gives 90.
    EXPECT_EQ(effect()->readRaw(1, P::kEffectMix, 2), 90);

    // The delay's two words are marked, tested and cleared together.
    constexpr std::uint32_t kSet = 2; // one of the sets kEffect keeps
    // The writes above used kMask, which includes this bit, so the test starts by clearing the
    // mark.
    disp()->clearParamDirty(1, 0, kSet);
    EXPECT_EQ(disp()->testParamDirty(1, 0, kSet, false), 0);
    EXPECT_EQ(disp()->markParamDirty(1, 0, kSet), NSEffectDisp::kOk);
    EXPECT_TRUE(effect()->testDirty(1, P::kEffectParam1, kSet, false));
    EXPECT_TRUE(effect()->testDirty(1, P::kEffectParam2, kSet, false));
    // The last argument asks for the mark to be cleared once it has been read.
    EXPECT_EQ(disp()->testParamDirty(1, 0, kSet, true), 1);
    EXPECT_EQ(disp()->testParamDirty(1, 0, kSet, false), 0) << "cleared by the test";
    // Special controls are marked through their own parameter, here the bypass.
    EXPECT_EQ(disp()->markParamDirty(1, 65, kSet), NSEffectDisp::kOk);
    EXPECT_EQ(disp()->testParamDirty(1, 65, kSet, true), 1);
    EXPECT_EQ(disp()->markParamDirty(1, 68, kSet), NSEffectDisp::kNotApplicable)
        << "TAPTEMPO has no parameter";
}

TEST_F(EffectFixture, LimitTextsFollowTheSampleRate) {
    setType(0, 0);
    ASSERT_EQ(api->MAPI_setValue(kBackupCurrentFs, 0, 0, 3, kMask, 0), kMAPI_OK) << "96 kHz";
    TEffectControlInfo info;
    // REVERB HALL: HOLD is slot 12 at control 12.
    ASSERT_EQ(
        disp()->paramInfo(0, 12, &info, NSEffectDisp::kInfoMaximumText | NSEffectDisp::kInfoMinimumText),
        NSEffectDisp::kOk);
    // At 44.1 kHz the same limits would read 2.13 and 0.02m: the same raw ends mean shorter times
    // at a higher rate.
    EXPECT_STREQ(info.maximumText, "981m");
    EXPECT_STREQ(info.minimumText, "0.01m");
    disp()->paramInfo(0, 1, &info, NSEffectDisp::kInfoMaximumText | NSEffectDisp::kInfoMinimumText);
    EXPECT_STREQ(info.maximumText, "500m") << "INI.DLY";
    EXPECT_STREQ(info.minimumText, "0.0m");
}
