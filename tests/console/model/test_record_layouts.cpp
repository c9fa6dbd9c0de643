// Record lengths recomputed from the layouts and the storage kinds records hold the map's values in,
// against the lengths the record formats are known by.

#include <gtest/gtest.h>

#include "console/model/DescriptorTables.h"
#include "console/model/RecordLayouts.h"

namespace {

// The length of one record (one slice of a slice collection): rows in order, parameters in order;
// bit runs start on a fresh byte, other values on a multiple of their size; rounded up to even.
std::uint32_t recordLength(const std::uint32_t* layout, unsigned slices) {
    static const CElementDescParser elements;
    std::uint32_t pos = 0;
    bool partial = false;
    for (std::uint32_t r = 0; r < layoutRowCount(layout); r++) {
        const TRecordLayoutRow row = layoutRow(layout, r);
        const TElementDesc d = elements.descriptor(row.module);
        const unsigned n =
            (row.flags & kRowSelectMask) == kRowSlice ? d.channelCount() / slices : row.channelCount;
        for (unsigned p = row.firstParam; p <= row.lastParam; p++) {
            if (partial)
                pos++, partial = false;
            const std::uint8_t kind = gParamRecordKindTable[d.paramTypeRow(p)];
            if (kind == kStorageBit) {
                pos += n / 8;
                partial = n % 8 != 0;
            } else {
                const unsigned size = kind & 0x7Fu;
                pos = (pos + size - 1) / size * size + size * n;
            }
        }
        if (partial)
            pos++, partial = false;
    }
    return (pos + 1) & ~1u;
}

unsigned slicesOfKind(unsigned kind) {
    if (kind < 20)
        return 1;
    return CCollectionDescParser().descriptor(kind - 20).sliceCount;
}

struct KindLength {
    unsigned kind, version;
    std::uint32_t bytes;
};

const KindLength kStatedLengths[] = {
    {0, 0, 14480}, {0, 1, 15776}, {0, 2, 15776}, {1, 0, 508},   {1, 1, 540},   {2, 0, 308},   {2, 1, 340},
    {3, 0, 276},   {4, 0, 144},   {5, 0, 92},    {6, 0, 144},   {7, 0, 56},    {8, 0, 84},    {9, 0, 56},
    {10, 0, 84},   {11, 0, 84},   {12, 0, 32},   {13, 0, 32},   {14, 0, 32},   {15, 0, 32},   {16, 0, 32},
    {17, 0, 88},   {18, 0, 92},   {19, 0, 356},  {20, 0, 1482}, {20, 1, 1484}, {20, 2, 1720}, {21, 0, 176},
    {21, 1, 304},  {22, 0, 3736}, {23, 0, 44},   {23, 1, 60},
};

} // namespace

TEST(RecordLayouts, LengthsOfEveryKindAndVersion) {
    unsigned versions = 0;
    for (const KindLength& k : kStatedLengths) {
        const TRecordFormat* f = recordFormat(k.kind, k.version);
        ASSERT_NE(f, nullptr) << k.kind << " v" << k.version;
        ASSERT_NE(f->layout, nullptr);
        EXPECT_EQ(recordLength(f->layout, slicesOfKind(k.kind)), k.bytes)
            << "kind " << k.kind << " v" << k.version;
    }
    for (unsigned kind = 0; kind < kRecordKindTotal; kind++)
        versions += gRecordVersionCount[kind];
    EXPECT_EQ(versions, 48u); // kinds 0, 20: three versions; 1, 2, 21, 23: two; the others one
    EXPECT_EQ(recordFormat(0, 3), nullptr);
    EXPECT_EQ(recordFormat(40, 0), nullptr);
}

// The current record of each collection has the collection's stated size.
TEST(RecordLayouts, CollectionSizes) {
    const std::uint32_t sizes[20] = {1720, 304, 3736, 60, 4120, 5784, 12320, 56,  84, 56,
                                     84,   32,  32,   32, 32,   32,   88,    108, 40, 84};
    const CCollectionDescParser collections;
    for (unsigned i = 0; i < 20; i++) {
        const TCollectionDesc d = collections.descriptor(i);
        const TRecordFormat* f = recordFormat(d.recordKind, d.currentVersion);
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(recordLength(f->layout, d.sliceCount), sizes[i]) << "collection " << i;
        EXPECT_EQ(f->convert, nullptr);
    }
    // With every slice in one record, the fader-mode collection holds its six memories.
    EXPECT_EQ(recordLength(recordFormat(23, 1)->layout, 1), 156u);
}

// Every layout begins with the 20-byte header rows and, but for the oldest setup record, ends
// with the checksum row.
TEST(RecordLayouts, HeaderAndChecksumRows) {
    for (unsigned kind = 0; kind < kRecordKindTotal; kind++)
        for (unsigned v = 0; v < gRecordVersionCount[kind]; v++) {
            const std::uint32_t* l = recordFormat(kind, v)->layout;
            SCOPED_TRACE(std::to_string(kind) + " v" + std::to_string(v));
            const TRecordLayoutRow title = layoutRow(l, 0), version = layoutRow(l, 1),
                                   attribute = layoutRow(l, 2), variant = layoutRow(l, 3);
            EXPECT_EQ(title.module, 291);
            EXPECT_EQ(title.lastParam, 3);
            EXPECT_EQ(title.flags, 0xD800);
            EXPECT_EQ(version.module, 292);
            EXPECT_EQ(version.flags, 0x9800);
            EXPECT_EQ(attribute.module, 293);
            EXPECT_EQ(variant.module, 294);
            EXPECT_EQ(variant.flags, 0xD800);
            const TRecordLayoutRow last = layoutRow(l, layoutRowCount(l) - 1);
            if (kind == 20 && v == 0) {
                EXPECT_EQ(last.module, 354);
                EXPECT_EQ(last.flags, 0);
            } else {
                EXPECT_EQ(last.module, 301);
                EXPECT_EQ(last.flags, 0x1800);
            }
        }
    EXPECT_EQ(layoutRowCount(recordFormat(0, 0)->layout), 126u);
    EXPECT_EQ(layoutRowCount(recordFormat(0, 2)->layout), 130u);
    EXPECT_EQ(layoutRowCount(recordFormat(20, 2)->layout), 104u);
}

// The fader-mode record as its collection's documentation draws it: header 0-19, the DCA
// assignments of one memory at 20-35, three bytes at 36-38, the current assignments at 40-55 and
// the checksum at 56-59.
TEST(RecordLayouts, FaderModeRecordOffsets) {
    const std::uint32_t* l = recordFormat(23, 1)->layout;
    ASSERT_EQ(layoutRowCount(l), 7u);
    const TRecordLayoutRow memory = layoutRow(l, 4), current = layoutRow(l, 5);
    EXPECT_EQ(memory.module, 157);
    EXPECT_EQ(memory.flags & kRowSelectMask, kRowSlice);
    EXPECT_EQ(current.module, 158);
    EXPECT_EQ(current.flags, 0x8800);
    static const CElementDescParser elements;
    const TElementDesc dca = elements.descriptor(157);
    for (unsigned p = 0; p < 8; p++)
        EXPECT_EQ(gParamTypeTable[dca.paramTypeRow(p)].storageKind, kStorageI16);
    for (unsigned p = 8; p < 11; p++)
        EXPECT_EQ(gParamTypeTable[dca.paramTypeRow(p)].storageKind, kStorageU8);
}
