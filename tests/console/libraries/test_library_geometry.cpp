// The twelve libraries as the memory builds them: ranges, variants, sizes, storage, validity,
// checksums, entry number texts and the module numbers the libraries use.
#include "tests/console/libraries/LibraryTestSupport.h"

#include "console/link/ModuleNameTable.h"
#include "console/model/DescriptorTables.h"

#include <gtest/gtest.h>

using namespace NSLibraryTest;

namespace {

// Compares what a freshly built Memory reports about its libraries with figures written out here
// by hand. kKinds holds the expected values, one row per library, and the first test walks those
// rows through the CLibraryBase calls. The tests after it follow single concerns: pool use, where
// an entry's bytes live, the scene order table, sealing a record, and number texts. The last two
// need no Memory, since they read the static descriptor table and the module name table directly.
// Tests that do need one build their own, so nothing carries over between them.
struct KindRow {
    int kind;
    // The range is inclusive at both ends. fixedMax is the last entry that is read-only from the
    // start: input EQ has 40, so 41 is its first free entry.
    int first, last, fixedMax;
    std::vector<std::uint32_t> sizes; // per variant
    // A bit mask. Where it is 0, undoStore and undoRecall answer kErrNotAvailable, which the undo
    // tests check for each such library.
    int undoKinds;
    bool orderTable;
};

// The length of each size list is itself an expected value, the variant count, so equal sizes are
// still written out: comp has four variants of 32 bytes, gate has one.
const std::vector<KindRow> kKinds = {
    {kLibraryScene, 0, 500, 0, {15776}, 1 | 2 | 8, true},
    {kLibraryInputPatch, 0, 99, 0, {540}, 2, false},
    {kLibraryOutputPatch, 0, 99, 0, {340}, 2, false},
    {kLibraryInputChannel, 0, 199, 0, {276}, 0, false},
    {kLibraryOutputChannel, 0, 199, 0, {144, 92, 144}, 0, false},
    {kLibraryInputEq, 1, 199, 40, {56}, 0, false},
    {kLibraryOutputEq, 1, 199, 3, {84, 56, 84, 84}, 0, false},
    {kLibraryGate, 1, 199, 4, {32}, 0, false},
    {kLibraryComp, 1, 199, 36, {32, 32, 32, 32}, 0, false},
    {kLibraryGeq, 0, 199, 0, {88}, 0, false},
    {kLibraryEffect, 1, 199, 55, {92}, 0, false},
    {kLibraryHa, 0, 199, 0, {356}, 2, false},
};

TEST(LibraryGeometry, EveryKindHasItsRangesVariantsAndSizes) {
    Memory m;
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.kind);
        CLibraryBase& lib = m.lib(row.kind);
        EXPECT_TRUE(lib.ready());
        EXPECT_EQ(lib.firstEntryNumber(), row.first);
        EXPECT_EQ(lib.lastEntryNumber(), row.last);
        EXPECT_EQ(lib.fixedReadOnlyMax(), row.fixedMax);
        // Both ends count, so scenes 0 to 500 make 501 entries and a library running from 1 to 199
        // has 199.
        EXPECT_EQ(lib.entryCount(), row.last - row.first + 1);
        // Stops on a mismatch, because the loop below pairs variant numbers with the listed sizes
        // and would compare the wrong things.
        ASSERT_EQ(lib.variantCount(), row.sizes.size());
        std::uint32_t largest = 0;
        for (std::size_t v = 0; v < row.sizes.size(); v++) {
            EXPECT_EQ(lib.variantRecordSize(std::uint16_t(v)), row.sizes[v]);
            largest = std::max(largest, row.sizes[v]);
        }
        // The record size of a library is that of its largest variant, wherever it stands in the
        // list. Output channel, with 144, 92 and 144, answers 144, so a buffer of recordSize()
        // bytes holds whichever variant is selected.
        EXPECT_EQ(lib.recordSize(), largest);
        // The variant count is one past the last valid variant number. Asking for its size gives 0
        // and not an error code, so callers must treat 0 as "no such variant".
        EXPECT_EQ(lib.variantRecordSize(lib.variantCount()), 0u);
        EXPECT_EQ(lib.undoKinds(), row.undoKinds);
        EXPECT_EQ(lib.hasOrderTable(), row.orderTable);
        // The kind number doubles as the channel of the library's state values, so the two
        // numberings must not drift apart.
        EXPECT_EQ(lib.stateChannel(), row.kind);
        // On a fresh memory the adjustable maximum equals the fixed one. setReadOnlyMax can raise
        // it later, as the paste test for scenes does.
        EXPECT_EQ(lib.readOnlyMax(), row.fixedMax);

        // Presets and the entries around them.
        EXPECT_TRUE(lib.isValidEntry(0, false));
        EXPECT_TRUE(lib.isValidEntry(std::uint16_t(row.fixedMax), true));
        EXPECT_FALSE(lib.isValidEntry(std::uint16_t(row.last + 1), false));
        // A number past the range answers as protected, so a caller that asks about protection
        // alone is also kept from writing there.
        EXPECT_TRUE(lib.isProtected(std::uint16_t(row.last + 1)));
        EXPECT_FALSE(lib.isReadOnlyEntry(std::uint16_t(row.fixedMax + 1)));
        // Entry 0 is valid in every library, but it is read-only only where the numbering starts
        // at 0. A library that starts at 1 answers it as valid and not read-only.
        EXPECT_EQ(lib.isReadOnlyEntry(0), row.first == 0);
        EXPECT_EQ(lib.firstFreeEntry(), row.fixedMax + 1);

        // A variant beyond the last is refused and the current one kept.
        lib.selectVariant(std::uint16_t(row.sizes.size() - 1));
        EXPECT_EQ(lib.selectVariant(std::uint16_t(row.sizes.size())), kErrOutOfRange);
        // The last variant was selected first, not variant 0, so that a silent fall back to 0
        // would show. Output EQ stands on 3, refuses 4 and must still be on 3.
        EXPECT_EQ(lib.currentVariant(), row.sizes.size() - 1);
        lib.selectVariant(0);
    }
    // Output EQ has variants 0 to 3. The literal 4 checks the limit without going through the
    // table row.
    EXPECT_EQ(m.lib(kLibraryOutputEq).selectVariant(4), kErrOutOfRange);
}

TEST(LibraryGeometry, TheLibrariesFitTheirPools) {
    Memory m;
    // Building the libraries must take no block from the heap; their storage comes out of the
    // tagged pools measured below.
    EXPECT_EQ(m.memory().heapBlockCount(), 0u);
    // As many records as there are scene numbers from 0 to 500: 501 times 15776 is 7903776 bytes,
    // with nothing added for headers or padding.
    EXPECT_EQ(m.memory().poolUsed(CLibraryBase::kSceneStoreTag), 501u * 15776u);
    // 501 entry words of two bytes are 1002 bytes, and one extra word at the end brings the table
    // to 1004.
    EXPECT_EQ(m.memory().poolUsed(CLibraryBase::kOrderTableTag), 1004u);
}

TEST(LibraryGeometry, StorageOfEntriesAndPresets) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    // Scene 1 lives in store slot 0, scene 500 in slot 499.
    EXPECT_EQ(scenes.storeSlotOf(scenes.storageIndex(1)), 0);
    // Slot equals scene number minus one here because the order table of a fresh memory is the
    // identity. Edits such as cut and insert change that table.
    EXPECT_EQ(scenes.storeSlotOf(scenes.storageIndex(500)), 499);
    // Neighbouring scenes lie exactly one record apart on a fresh memory.
    EXPECT_EQ(scenes.entryRecordPointer(2) - scenes.entryRecordPointer(1), 15776);

    // Input EQ 41 lives in slot 1; 1 to 40 are records of the preset block.
    CLibraryBase& eq = m.lib(kLibraryInputEq);
    // The 40 presets are subtracted from the entry number, so 41 lands in slot 1 and not in slot
    // 0, unlike the first scene.
    EXPECT_EQ(eq.storeSlotOf(41), 1);
    const TInitialDataBlock block = m.memory().initialDataBlock(8);
    // Must stop on null, because the loop below computes addresses from this pointer.
    ASSERT_NE(block.data, nullptr);
    // The offset is the entry number times the record size with no minus one, so a record's worth
    // of bytes lies before preset 1. Preset 17 starts at byte 952 and preset 40 at byte 2240.
    for (int e : {1, 17, 40})
        EXPECT_EQ(eq.entryRecordPointer(std::uint16_t(e)), block.data + e * 56);
    // The last input EQ entry is 199, so 200 has no record and yields null, which callers have to
    // check for.
    EXPECT_EQ(eq.entryRecordPointer(200), nullptr);
    // Presets can be read through entryRecordPointer but have no writable storage. The first entry
    // that has some is 41.
    EXPECT_EQ(eq.writableStorage(40), nullptr);
    EXPECT_NE(eq.writableStorage(41), nullptr);
}

TEST(LibraryGeometry, TheSceneOrderTableAfterReset) {
    Memory m;
    CLibraryBase& scenes = m.lib(kLibraryScene);
    ASSERT_EQ(scenes.orderTableSize(), 1004u);
    std::vector<std::uint8_t> table(1004);
    // A buffer one byte short is refused outright; the table is not cut to fit.
    EXPECT_EQ(scenes.getOrderTable(table.data(), 1003), kErrBufferTooSmall);
    ASSERT_EQ(scenes.getOrderTable(table.data(), 1004), kErrNone);
    // Entry e has its word at byte 2 * e, high byte first, and after a reset it names itself.
    // Entry 300, for example, is stored at byte 600 as 0x01 0x2C.
    for (int e = 0; e <= 500; e++)
        EXPECT_EQ(NSRecord::readBE16(table.data() + 2 * e), e);
    // The extra word follows the 501 entry words at byte 1002. It is 0 here, the same as the
    // read-only maximum of the scene library.
    EXPECT_EQ(NSRecord::readBE16(table.data() + 1002), 0);

    // A put wants the exact size. 1002 bytes would cover the entry words but not the extra word,
    // and is refused.
    EXPECT_EQ(scenes.putOrderTable(table.data(), 1002), kErrWrongDataSize);
    // The size is right this time, so the refusal comes from the gate library having no order
    // table.
    EXPECT_EQ(m.lib(kLibraryGate).putOrderTable(table.data(), 1004), kErrNotAvailable);
    m.recorder.clear();
    // Writing back the table just read changes no order, yet it is still announced with one event.
    EXPECT_EQ(scenes.putOrderTable(table.data(), 1004), kErrNone);
    ASSERT_EQ(m.recorder.libraryEvents(kLibEventOrderTable).size(), 1u);
    EXPECT_EQ(m.recorder.libraryEvents(kLibEventOrderTable)[0],
              (Event{kLibEventOrderTable, {0, 0, 0, 0, 0}, 8191}));
}

TEST(LibraryGeometry, ChecksumWordAndItsExample) {
    Memory m;
    CLibraryBase& gate = m.lib(kLibraryGate);
    std::vector<std::uint8_t> record(32, 0);
    // A record of zeros does not count as sealed, so blank storage cannot pass for a stored entry.
    EXPECT_FALSE(gate.recordChecksumValid(record.data()));
    record[0] = 0x01;
    ASSERT_EQ(gate.rechecksumRecord(record.data()), kErrNone);
    // The checksum sits in the last four bytes of the 32-byte record, high byte first. With the
    // first byte as the only content, the leading word is 0x01000000 and the seal is its bitwise
    // complement, 0xFEFFFFFF.
    EXPECT_EQ(NSRecord::readBE32(record.data() + 28), 0xFEFFFFFFu);
    EXPECT_TRUE(gate.recordChecksumValid(record.data()));
    // A variant the library does not have has no size: nothing is sealed, nothing valid.
    record[19] = 9;
    // Copied after byte 19 was changed, so the comparison below shows that the refused call wrote
    // nothing, not even a new checksum.
    const std::vector<std::uint8_t> before = record;
    EXPECT_EQ(gate.rechecksumRecord(record.data()), kErrOutOfRange);
    EXPECT_EQ(record, before);
    EXPECT_FALSE(gate.recordChecksumValid(record.data()));
}

// The text is three right-aligned digits and a dot. Scenes print their number minus one, so scene
// 11 reads " 10.", while input EQ 41 prints as itself. Scene 0 shows no digit at all, and a number
// past the range gives an error.
TEST(LibraryGeometry, EntryNumberTexts) {
    Memory m;
    struct Case {
        int kind, entry;
        const char* text;
        int result;
    };
    const Case cases[] = {{kLibraryScene, 1, "  0.", 0},           {kLibraryScene, 10, "  9.", 0},
                          {kLibraryScene, 11, " 10.", 0},          {kLibraryScene, 101, "100.", 0},
                          {kLibraryScene, 301, "300.", 0},         {kLibraryInputEq, 41, " 41.", 0},
                          {kLibraryInputEq, 1, "  1.", 0},         {kLibraryScene, 0, "   .", 0},
                          {kLibraryScene, 501, "", kErrOutOfRange}};
    for (const Case& c : cases) {
        // Four characters and the terminator; the caller has to supply all five bytes.
        char out[5] = {};
        EXPECT_EQ(m.lib(c.kind).entryNumberText(std::uint16_t(c.entry), out), c.result) << c.entry;
        // After a refusal the buffer is not looked at, so nothing is promised about its content
        // then.
        if (c.result == 0) {
            EXPECT_STREQ(out, c.text) << c.entry;
            EXPECT_EQ(out[4], 0);
        }
    }
}

TEST(LibraryGeometry, DescriptorParser) {
    const CLibraryDescParser parser(gLibraryDescTable);
    EXPECT_EQ(parser.count(), 12u);
    // The sum of the variant counts over the twelve libraries: output channel has 3, output EQ and
    // comp have 4 each, and the other nine have 1, which makes 20.
    EXPECT_EQ(parser.total(), 20u);
    // An index past the last library falls back to the first descriptor, so a bad index has to be
    // caught by comparing it with count().
    EXPECT_EQ(parser.descriptor(12), parser.descriptor(0));
    // Descriptors stand in the same order as the rows of kKinds: 6 is output EQ with its four
    // variants and 10 is effect with its 55 presets.
    EXPECT_EQ(decodeLibraryDescHeader(parser.descriptor(6)).variantCount, 4);
    EXPECT_EQ(decodeLibraryDescHeader(parser.descriptor(10)).fixedReadOnlyMax, 55);
}

// Each row pairs a constant with its own spelling. If a number in NSLibModule or an entry of the
// name table moves, the lookup returns a neighbour's name and the row fails.
TEST(LibraryGeometry, ModuleNumbersMatchTheNameTable) {
    using namespace NSLibModule;
    struct Row {
        int module;
        const char* name;
        int element;
        const char* elementName;
    };
    // Element numbers are looked up within their module, so the same element, such as kFader, is
    // checked again under each module that uses it.
    const Row rows[] = {
        {kSceneComment, "kSceneComment", kComment1, "kComment1"},
        {kSceneDateTime, "kSceneDateTime", kDateTime, "kDateTime"},
        {kScenePGMDelay, "kScenePGMDelay", kPGMDelayEnable, "kPGMDelayEnable"},
        {kSceneRecallSafeMaster, "kSceneRecallSafeMaster", kRecallSafeMode, "kRecallSafeMode"},
        {kSceneInPatchLink, "kSceneInPatchLink", kLinkNo, "kLinkNo"},
        {kSceneOutPatchLink, "kSceneOutPatchLink", kLinkOn, "kLinkOn"},
        {kSceneHALink, "kSceneHALink", kLinkNo, "kLinkNo"},
        {kSceneMIDITx, "kSceneMIDITx", kMIDITxOn, "kMIDITxOn"},
        {kSceneMIDIMessage, "kSceneMIDIMessage", kMIDIMessage, "kMIDIMessage"},
        {kSceneGPIOut, "kSceneGPIOut", kGPIOut, "kGPIOut"},
        {kSceneRemoteTransport, "kSceneRemoteTransport", kRemoteTransport, "kRemoteTransport"},
        {kSceneMuteMaster, "kSceneMuteMaster", kMuteMaster, "kMuteMaster"},
        {kInputLCR, "kInputLCR", kLCROn, "kLCROn"},
        {kMixLCR, "kMixLCR", kLCROn, "kLCROn"},
        {kInputFader, "kInputFader", kFader, "kFader"},
        {kMixFader, "kMixFader", kFader, "kFader"},
        {kMatrixFader, "kMatrixFader", kFader, "kFader"},
        {kStereoFader, "kStereoFader", kFader, "kFader"},
        {kDCAMute, "kDCAMute", kDCAMuteOn, "kDCAMuteOn"},
        {kDCAFader, "kDCAFader", kFader, "kFader"},
        {kDCAName, "kDCAName", kNameShort, "kNameShort"},
        {kSetupPreference, "kSetupPreference", kPreference, "kPreference"},
        {kSetupDIOCascade, "kSetupDIOCascade", kDIOCascadeType, "kDIOCascadeType"},
        {kSetupDIOCascade, "kSetupDIOCascade", kDIOCascadeOn, "kDIOCascadeOn"},
        {kSetupRecallSafeDCA, "kSetupRecallSafeDCA", kRecallSafeOn, "kRecallSafeOn"},
        {kSetupRecallSafeMuteMaster, "kSetupRecallSafeMuteMaster", kRecallSafeOn, "kRecallSafeOn"},
        {kSetupTrackingRecallIn, "kSetupTrackingRecallIn", kTrackingOffset, "kTrackingOffset"},
        {kSetupTrackingRecallMix, "kSetupTrackingRecallMix", kTrackingOn, "kTrackingOn"},
        {kSetupTrackingRecallMatrix, "kSetupTrackingRecallMatrix", kTrackingOn, "kTrackingOn"},
        {kSetupTrackingRecallStereo, "kSetupTrackingRecallStereo", kTrackingOn, "kTrackingOn"},
        {kSetupTrackingRecallDCA, "kSetupTrackingRecallDCA", kTrackingOffset, "kTrackingOffset"},
        {kSetupTrackingRecallMaster, "kSetupTrackingRecallMaster", kTrackingOn, "kTrackingOn"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectSelCh, "kKeySelectSelCh"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectIn, "kKeySelectIn"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectMix, "kKeySelectMix"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectMatrix, "kKeySelectMatrix"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectStereo, "kKeySelectStereo"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectEff, "kKeySelectEff"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectGEQ, "kKeySelectGEQ"},
        {kBackupKeySelect, "kBackupKeySelect", kKeySelectPreview, "kKeySelectPreview"},
        {kBackupLibraryTitle, "kBackupLibraryTitle", kTitle4, "kTitle4"},
        {kBackupLibraryVersion, "kBackupLibraryVersion", 0, "kVersion"},
        {kBackupLibraryAttribute, "kBackupLibraryAttribute", 0, "kAttribute"},
        {kBackupLibraryExtra, "kBackupLibraryExtra", 0, "kExtra"},
        {kBackupLibraryCheckSum, "kBackupLibraryCheckSum", 0, "kCheckSum"},
        {kBackupLibrary, "kBackupLibrary", kLibNow, "kLibNow"},
        {kBackupLibrary, "kBackupLibrary", kLibEditFlagAll, "kLibEditFlagAll"},
        {kBackupLibrary, "kBackupLibrary", kLibEditCopyStatus, "kLibEditCopyStatus"},
        {kBackupEffectLibrary, "kBackupEffectLibrary", kEffectLibLast, "kEffectLibLast"},
        {kBackupOperationLock, "kBackupOperationLock", kParameterLock, "kParameterLock"},
        {kBackupOperationLock, "kBackupOperationLock", kLockInPatch, "kLockInPatch"},
        {kBackupOperationLock, "kBackupOperationLock", kLockOutPatch, "kLockOutPatch"},
        {kBackupOperationLock, "kBackupOperationLock", kLockDCAMuteOn, "kLockDCAMuteOn"},
        {kBackupOperationLock, "kBackupOperationLock", kRecallLock, "kRecallLock"},
        {kBackupDCAFader, "kBackupDCAFader", kFader, "kFader"},
        {kBackupIndicator, "kBackupIndicator", kIndicator, "kIndicator"},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(moduleName(r.module), r.name);
        EXPECT_STREQ(elementName(r.module, r.element), r.elementName) << r.name;
    }
}

} // namespace
