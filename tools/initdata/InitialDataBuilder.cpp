/*
 * Builds default records byte by byte from the console's layout tables, and lists the blocks such
 * records belong to. consoleBlocks gives each block a RecordSpec and a record count; buildRecord
 * turns a spec into big-endian bytes and closes them with recordChecksum. Where a block has a
 * perRecord function, it must run on the spec before buildRecord, because it installs the valueOf
 * hook that buildRecord asks for each parameter. No state is kept between calls.
 */
#include "tools/initdata/InitialDataBuilder.h"

#include "console/model/RecordLayouts.h"
#include "console/model/map/MapNumbers.h"
#include "console/rules/EffectTypes.h"

#include <cstring>
#include <stdexcept>

namespace NSInitData {

// Exactly 16 characters, padded with spaces, plus the terminator: buildRecord reads them as four
// words of four characters.
const char kInitialTitle[17] = "Initial Data    ";

namespace {

// Modules of the record header and the checksum word.
constexpr int kTitleModule = NSMapModule::kBackupLibraryTitle;
constexpr int kVersionModule = NSMapModule::kBackupLibraryVersion;
constexpr int kAttributeModule = NSMapModule::kBackupLibraryAttribute;
constexpr int kExtraModule = NSMapModule::kBackupLibraryExtra;
constexpr int kCheckSumModule = NSMapModule::kBackupLibraryCheckSum;

// Stores the low bytes of v, highest first: 0x1234 in 2 bytes gives 0x12, 0x34. The caller keeps
// bytes within 1 to 4 and the range inside r.
void putBE(std::vector<std::uint8_t>& r, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        r[at + std::size_t(i)] = std::uint8_t(v >> (8 * (bytes - 1 - i)));
}

} // namespace

// Adds the big-endian words modulo 2^32 and inverts the sum. The last whole word is left out
// because the checksum itself is stored there; bytes after it are not counted either. With fewer
// than two words the result is 0xFFFFFFFF.
std::uint32_t recordChecksum(const std::uint8_t* record, std::size_t length) {
    const std::size_t n = length / 4;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i++)
        sum += std::uint32_t(record[4 * i]) << 24 | std::uint32_t(record[4 * i + 1]) << 16 |
               std::uint32_t(record[4 * i + 2]) << 8 | record[4 * i + 3];
    return ~sum;
}

// Walks the layout rows in order, appending each parameter's value once per channel. An empty
// result means the map has no layout for this kind and version; a layout that doesn't match the
// descriptors throws.
std::vector<std::uint8_t> buildRecord(const MapTables& map, const RecordSpec& spec) {
    const std::uint32_t* layout = map.layout ? map.layout(spec.kind, spec.version) : nullptr;
    if (layout == nullptr)
        return {};
    const CElementDescParser parser(map.elementDescriptors);
    std::vector<std::uint8_t> r(1 << 16, 0);
    std::size_t pos = 0;
    // True while pos stands on a byte that is only partly filled with bits; the next parameter, or
    // the end of the row, must step past it first.
    bool partial = false;
    for (std::uint32_t i = 0; i < layoutRowCount(layout); i++) {
        const TRecordLayoutRow f = layoutRow(layout, i);
        const int module = f.module;
        if (unsigned(module) >= parser.count())
            throw std::runtime_error("layout names an unknown module");
        const TElementDesc m = parser.descriptor(unsigned(module));
        int n = f.channelCount;
        // A sliced row holds one slice's share of the module's channels, or all of them with
        // allSlices: 32 channels in 4 slices give 8. A slice count of 0 counts as 1.
        if ((f.flags & kRowSelectMask) == kRowSlice)
            n = spec.allSlices ? m.channelCount()
                               : m.channelCount() / (spec.sliceCount > 0 ? spec.sliceCount : 1);
        for (int p = f.firstParam; p <= f.lastParam; p++) {
            if (partial) {
                pos++;
                partial = false;
            }
            if (unsigned(p) >= m.paramCount())
                throw std::runtime_error("layout names an unknown parameter");
            const unsigned typeRow = m.paramTypeRow(unsigned(p));
            const TParamTypeDesc& row = map.paramTypes[typeRow];
            // Records hold some rows narrower than the memory does (the record kind's table).
            const std::uint8_t kind = map.recordKinds != nullptr ? map.recordKinds[typeRow] : row.storageKind;
            // The low seven bits are the width in bytes; 0 means one bit per channel.
            const int size = int(kind & 0x7Fu);
            // chosen: every initial value is its parameter's static default (the rules' dynamic
            // defaults are not known at build time).
            std::int32_t value = row.defaultValue;
            // Parameter p takes characters 4p to 4p + 3, so p must stay within 0 to 3. For p = 0,
            // "Init" becomes 0x496E6974.
            if (module == kTitleModule) {
                value = std::int32_t(std::uint32_t(std::uint8_t(kInitialTitle[4 * p])) << 24 |
                                     std::uint32_t(std::uint8_t(kInitialTitle[4 * p + 1])) << 16 |
                                     std::uint32_t(std::uint8_t(kInitialTitle[4 * p + 2])) << 8 |
                                     std::uint8_t(kInitialTitle[4 * p + 3]));
            } else if (module == kVersionModule) {
                value = spec.version;
            } else if (module == kAttributeModule || module == kCheckSumModule) {
                // chosen: presets carry no attribute bits (protection of presets is the library's).
                value = 0;
            } else if (module == kExtraModule) {
                value = spec.variant;
            }
            // Runs last, so it can replace any value chosen above. Its result is ignored: a hook
            // that declines leaves value as it was.
            if (spec.valueOf)
                spec.valueOf(module, p, &value);
            // Channel c goes to bit c % 8 of byte c / 8, lowest bit first. With 12 channels pos
            // moves on by 1 and partial marks the half-used second byte.
            if (size == 0) {
                for (int c = 0; c < n; c++)
                    if (value != 0)
                        r[pos + std::size_t(c / 8)] |= std::uint8_t(1u << (c % 8));
                pos += std::size_t(n / 8);
                partial = n % 8 != 0;
                continue;
            }
            // Aligns to a multiple of the value's own width: at pos 5 a 4-byte value starts at 8,
            // and the skipped bytes stay zero.
            pos = (pos + std::size_t(size) - 1) / std::size_t(size) * std::size_t(size);
            for (int c = 0; c < n; c++, pos += std::size_t(size))
                putBE(r, pos, std::uint32_t(value), size);
        }
        if (partial) {
            pos++;
            partial = false;
        }
        // Checked after each row: more than 64512 of the 65536 bytes in use ends the build.
        if (pos > r.size() - 1024)
            throw std::runtime_error("record too long");
    }
    pos = (pos + 1) & ~std::size_t(1);
    r.resize(pos);
    // Overwrites the last whole word, so the layout has to end with the checksum: 540 bytes put it
    // at 536. Records under 8 bytes get none.
    if (pos >= 8)
        putBE(r, (pos / 4 - 1) * 4, recordChecksum(r.data(), pos), 4);
    return r;
}

namespace {

// The effect library's presets: entry s + 1 holds the factory setting of
// selection s; entry 0 stays the default.
void effectPreset(int record, RecordSpec& spec) {
    if (record < 1 || record > NSEffect::kSelectionCount)
        return;
    const int type = gEffectSelectionTypes[std::size_t(record - 1)];
    // type is captured by value because the hook outlives this call.
    spec.valueOf = [type](int module, int parameter, std::int32_t* value) {
        namespace P = NSMapParam::kEffect;
        if (module == NSMapModule::kEffect && parameter == P::kEffectType) {
            *value = type;
        } else if (module == NSMapModule::kEffect && parameter >= P::kEffectParam1 &&
                   parameter <= P::kEffectParam32) {
            *value = effectPresetWord(type, parameter - P::kEffectParam1);
        } else {
            return false;
        }
        return true;
    };
}

} // namespace

std::vector<BlockSpec> consoleBlocks() {
    // Library presets: index = record kind + 1; records = the library's read-only entries 0..max.
    // chosen: every preset record of a block is the same default record, titled like the others.
    struct Preset {
        int kind, version, variant, records, library;
        std::uint32_t bytes;
    };
    static const Preset presets[] = {
        {0, 2, 0, 1, 0, 15776}, {1, 1, 0, 1, 1, 540}, {2, 1, 0, 1, 2, 0},       {3, 0, 0, 1, 3, 0},
        {4, 0, 0, 1, 4, 0},     {5, 0, 1, 1, 4, 0},   {6, 0, 2, 1, 4, 0},       {7, 0, 0, 41, 5, 2296},
        {8, 0, 0, 4, 6, 336},   {9, 0, 1, 4, 6, 0},   {10, 0, 2, 4, 6, 336},    {11, 0, 3, 4, 6, 336},
        {12, 0, 0, 5, 7, 0},    {13, 0, 0, 37, 8, 0}, {14, 0, 1, 37, 8, 0},     {15, 0, 2, 37, 8, 0},
        {16, 0, 3, 37, 8, 0},   {17, 0, 0, 1, 9, 88}, {18, 0, 0, 56, 10, 5152}, {19, 0, 0, 1, 11, 356}};
    // Collections 0-5: index = 21 + collection; the user-defined keys carry one bank, the MIDI
    // remote layers and DCA fader modes every slice.
    struct Initial {
        int kind, version, slices;
        bool allSlices;
        std::uint32_t bytes;
    };
    static const Initial initial[] = {{20, 2, 1, false, 1720}, {21, 1, 4, false, 304},
                                      {22, 0, 4, true, 14872}, {23, 1, 6, true, 156},
                                      {24, 0, 1, false, 4120}, {25, 0, 1, false, 5784}};
    // Block indices in the order the packed blocks must come out, which is not ascending.
    static const int packedOrder[] = {1, 2, 8, 18, 19, 20, 26, 23, 25, 9, 12, 11, 21, 22};

    std::vector<BlockSpec> all;
    for (int i = 0; i < 20; i++) {
        const Preset& p = presets[i];
        all.push_back(
            {i + 1, {p.kind, p.version, p.variant, 1, false, p.library, {}}, p.records, p.bytes, false, {}});
        // Only the row of kind 18, with 56 records, has library 10; its records differ by number,
        // the other blocks' do not.
        if (p.library == 10)
            all.back().perRecord = effectPreset;
    }
    for (int i = 0; i < 6; i++) {
        const Initial& c = initial[i];
        all.push_back(
            {21 + i, {c.kind, c.version, 0, c.slices, c.allSlices, 12 + i, {}}, 1, c.bytes, false, {}});
    }
    std::vector<BlockSpec> ordered;
    for (int index : packedOrder)
        for (BlockSpec& b : all)
            if (b.index == index) {
                // Set through the reference before copying, so the copy carries the flag and the
                // loop below skips this block. The remaining 12 of the 26 follow in index order.
                b.packed = true;
                ordered.push_back(b);
            }
    for (const BlockSpec& b : all)
        if (!b.packed)
            ordered.push_back(b);
    return ordered;
}

} // namespace NSInitData
