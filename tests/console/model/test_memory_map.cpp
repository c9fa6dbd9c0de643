// The memory map against every figure the console's documentation states: totals, lists, channel
// counts, pools, record lengths and collection sizes, all recomputed from the generated tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "console/model/CMixerMemory.h"
#include "console/model/DescriptorTables.h"
#include "console/model/RecordLayouts.h"

namespace {

// The parser is built on the first call and then shared by the tests. Being a local static, it is
// not built while this file's globals initialise, so the order in which the generated tables are
// set up does not matter here.
const CElementDescParser& elements() {
    static const CElementDescParser parser;
    return parser;
}

// Parameters do not carry their own limits: the module's descriptor gives a row number, and
// several parameters may share that row. The reference points into the global table, so it stays
// valid after the descriptor is gone. The row number is not checked here;
// EveryTypeRowIsUsedAndConsistent does that.
const TParamTypeDesc& typeOf(const TElementDesc& d, unsigned param) {
    return gParamTypeTable[d.paramTypeRow(param)];
}

// "0-145, 148-156, 225" -> the numbers it names.
std::set<int> numbers(const std::string& list) {
    std::set<int> out;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        // For " 148-156" the dash is at 4, which gives 148 and 156; stoi skips the leading space.
        // Without a dash find returns npos, substr then takes the whole part, and the number is a
        // range of one. An empty part would make stoi throw.
        const auto dash = part.find('-');
        const int a = std::stoi(part.substr(0, dash));
        const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
        for (int i = a; i <= b; i++)
            out.insert(i);
    }
    return out;
}

// Collects the numbers of the modules that satisfy the predicate, as a set that compares directly
// with the result of numbers(), so a failed check prints both lists.
template <typename Pred> std::set<int> modulesWhere(Pred pred) {
    std::set<int> out;
    for (unsigned m = 0; m < elements().count(); m++)
        if (pred(elements().descriptor(m)))
            out.insert(int(m));
    return out;
}

} // namespace

TEST(MemoryMap, StatedTotals) {
    ASSERT_EQ(elements().count(), 402u);
    unsigned params = 0, preview = 0, withHandler = 0, onHandler100 = 0;
    std::set<int> handlers;
    std::map<int, unsigned> storage;
    std::map<const char*, std::set<int>> ids;
    std::map<const char*, unsigned> uses;
    for (unsigned m = 0; m < 402; m++) {
        const TElementDesc d = elements().descriptor(m);
        params += d.paramCount();
        preview += d.hasPreview();
        EXPECT_FALSE(d.hasShadow()) << m;
        EXPECT_FALSE(d.hasEditLock()) << m;
        // Handler number 0 means that the module has none, so it must stay out of both the count
        // and the set of numbers.
        if (d.changeHandler() != 0) {
            withHandler++;
            handlers.insert(d.changeHandler());
            onHandler100 += d.changeHandler() == 100;
        }
        for (unsigned p = 0; p < d.paramCount(); p++) {
            const TParamTypeDesc& t = typeOf(d, p);
            // Counted for each parameter and not for each table row: a row shared by ten
            // parameters adds ten, which is what makes the counts add up to the parameter total.
            storage[t.storageKind]++;
            const std::pair<const char*, int> rules[] = {{"edit check", t.editCheck},
                                                         {"dynamic range", t.dynamicRange},
                                                         {"dynamic default", t.dynamicDefault},
                                                         {"read override", t.readOverride}};
            // As with the handlers, id 0 stands for no rule. The number of uses and the set of
            // distinct ids are kept apart because one rule can serve many parameters.
            for (const auto& [name, id] : rules)
                if (id != 0) {
                    uses[name]++;
                    ids[name].insert(id);
                }
        }
    }
    EXPECT_EQ(params, 2069u);
    EXPECT_EQ(preview, 207u);
    EXPECT_EQ(withHandler, 256u);
    EXPECT_EQ(handlers.size(), 153u);
    // Zero was skipped, so 153 distinct positive numbers whose greatest is 153 can only be 1 to
    // 153 without a gap.
    EXPECT_EQ(*handlers.rbegin(), 153);
    EXPECT_EQ(onHandler100, 47u);

    const struct {
        const char* rule;
        unsigned parameters, distinct;
    } rules[] = {{"edit check", 730, 95},
                 {"dynamic range", 116, 37},
                 {"dynamic default", 63, 5},
                 {"read override", 42, 14}};
    for (const auto& r : rules) {
        EXPECT_EQ(uses[r.rule], r.parameters) << r.rule;
        EXPECT_EQ(ids[r.rule].size(), r.distinct) << r.rule;
    }

    // The documented breakdown is 653 bits, 621 u8, 372 u16, 161 u32, 124 i8, 124 i16 and 14 i32. 36
    // parameters the console's rules or the console write values above 1 into are no longer bits (26
    // are u8, among them the three clock statuses and the eight slot emphasis flags, 2 i8, 7 u16 and
    // 1 u32, see map/written.tsv; the
    // preference bytes stay bits inside records, see map/record_forms.tsv), and the MIDI thru port
    // numbers are u8 instead of u16, which keeps every position of the setup record after the
    // widened thru terminals.
    const std::map<int, unsigned> storageCounts = {{kStorageBit, 653 - 36},    {kStorageU8, 621 + 26 + 1},
                                                   {kStorageU16, 372 + 7 - 1}, {kStorageU32, 161 + 1},
                                                   {kStorageI8, 124 + 2},      {kStorageI16, 124},
                                                   {kStorageI32, 14}};
    // The 36 former bits are spread as 26 + 2 + 7 + 1, and the thru port change moves one more
    // parameter from u16 to u8. The sum stays 617 + 648 + 378 + 162 + 126 + 124 + 14 = 2069, so a
    // parameter that changes its storage must be taken off one count and added to another.
    EXPECT_EQ(storage, storageCounts);
}

TEST(MemoryMap, EveryTypeRowIsUsedAndConsistent) {
    std::set<unsigned> used;
    for (unsigned m = 0; m < 402; m++) {
        const TElementDesc d = elements().descriptor(m);
        for (unsigned p = 0; p < d.paramCount(); p++) {
            // This has to stop the test, since the row number is used as an index into the type
            // table elsewhere in these tests. A parameter's group must likewise exist in its
            // module.
            ASSERT_LT(d.paramTypeRow(p), kMapParamTypeCount) << m << "/" << p;
            ASSERT_LT(d.paramGroup(p), d.groupCount()) << m << "/" << p;
            used.insert(d.paramTypeRow(p));
        }
    }
    // Each row number was found to be below the count, so a set as large as the count cannot miss
    // a row. A row left in the table after its last parameter is gone fails here.
    EXPECT_EQ(used.size(), kMapParamTypeCount);
    for (unsigned r = 0; r < kMapParamTypeCount; r++) {
        const TParamTypeDesc& t = gParamTypeTable[r];
        // The limits are held in signed fields. An unsigned maximum of 0xFFFFFFFF would read as -1
        // and seem to lie below a minimum of 0, so both sides are compared as unsigned.
        if (t.storageKind == kStorageU32) {
            EXPECT_LE(std::uint32_t(t.minimum), std::uint32_t(t.maximum)) << r;
            EXPECT_LE(std::uint32_t(t.minimum), std::uint32_t(t.defaultValue)) << r;
            EXPECT_LE(std::uint32_t(t.defaultValue), std::uint32_t(t.maximum)) << r;
        } else {
            EXPECT_LE(t.minimum, t.defaultValue) << r;
            EXPECT_LE(t.defaultValue, t.maximum) << r;
        }
        if (t.isBit()) {
            EXPECT_TRUE(t.minimum >= 0 && t.maximum <= 1) << r;
        }
        // Pair actions come in groups of six per pair module and follow its pair kind.
        if (t.pairKind >= 1 && t.pairKind <= 4 && t.pairAction != 0) {
            // Kind 1 owns actions 1 to 6, kind 2 owns 7 to 12 and kind 4 owns 19 to 24. Action 7
            // gives (7 - 1) / 6 = 1, which is kind 2 less 1; taking 1 off first keeps action 6
            // with kind 1.
            EXPECT_EQ((t.pairAction - 1) / 6, t.pairKind - 1) << r;
        }
    }
}

// A value outside its storage kind is cut when it is written, so a setting would silently change.
// Every parameter's limits and default must fit its storage, and the values the console and its
// rules store must fit the limits.
TEST(MemoryMap, EveryRangeFitsItsStorage) {
    // Unsigned 32-bit storage is left out because its limits cannot be compared as signed numbers;
    // both loops below deal with it first and then continue. The bounds are 64 bits wide so that
    // the comparisons cannot overflow.
    const std::map<int, std::pair<std::int64_t, std::int64_t>> kinds = {
        {kStorageBit, {0, 1}},     {kStorageU8, {0, 255}},         {kStorageI8, {-128, 127}},
        {kStorageU16, {0, 65535}}, {kStorageI16, {-32768, 32767}}, {kStorageI32, {INT32_MIN, INT32_MAX}}};
    for (unsigned m = 0; m < 402; m++) {
        const TElementDesc d = elements().descriptor(m);
        for (unsigned p = 0; p < d.paramCount(); p++) {
            const TParamTypeDesc& t = typeOf(d, p);
            SCOPED_TRACE(testing::Message()
                         << "module " << m << " parameter " << p << " row " << d.paramTypeRow(p));
            if (t.storageKind == kStorageU32) { // limits held as unsigned bit patterns
                EXPECT_LE(std::uint32_t(t.minimum), std::uint32_t(t.defaultValue));
                EXPECT_LE(std::uint32_t(t.defaultValue), std::uint32_t(t.maximum));
                continue;
            }
            const auto kind = kinds.find(t.storageKind);
            // Stops the test before the iterator is dereferenced: a storage kind missing from the
            // map would otherwise be read through end().
            ASSERT_NE(kind, kinds.end()) << "unknown storage kind " << int(t.storageKind);
            const auto [lo, hi] = kind->second;
            EXPECT_GE(t.minimum, lo);
            EXPECT_LE(t.maximum, hi);
            EXPECT_LE(t.minimum, t.defaultValue);
            EXPECT_LE(t.defaultValue, t.maximum);
        }
    }

    // Every value the console's rules, fix-ups or the console write fits the storage and the limits
    // (the generator refuses a map where it does not; this keeps the generated table honest).
    ASSERT_GT(gMapWrittenValueCount, 0u);
    // Each entry gives the lowest and highest value that one writer stores in one parameter.
    // Checking both ends against the limits and the storage covers every value between them.
    for (unsigned i = 0; i < gMapWrittenValueCount; i++) {
        const TMapWrittenValue& w = gMapWrittenValues[i];
        const TElementDesc d = elements().descriptor(unsigned(w.module));
        // The parameter number is used to look up the type row on the next step, so a number
        // outside the module has to end the test here.
        ASSERT_LT(unsigned(w.param), d.paramCount()) << w.writer;
        const TParamTypeDesc& t = typeOf(d, unsigned(w.param));
        SCOPED_TRACE(testing::Message()
                     << "module " << w.module << " parameter " << w.param << ": " << w.writer);
        if (t.storageKind == kStorageU32) {
            EXPECT_LE(std::uint32_t(t.minimum), std::uint32_t(w.lowest));
            EXPECT_GE(std::uint32_t(t.maximum), std::uint32_t(w.highest));
            continue;
        }
        EXPECT_LE(t.minimum, w.lowest);
        EXPECT_GE(t.maximum, w.highest);
        const auto kind = kinds.find(t.storageKind);
        // The loop above has already insisted that each parameter's kind is either unsigned 32-bit
        // or in the map, so no entry slips past this condition unchecked.
        if (kind != kinds.end()) {
            EXPECT_GE(w.lowest, kind->second.first);
            EXPECT_LE(w.highest, kind->second.second);
        }
    }
}

TEST(MemoryMap, ChannelCountsAndLists) {
    // Items have the form "modules:channels;", where modules is a number or a range. The literals
    // join into one string, so a range cut at a line end, such as "125-" and "126:64;", is read as
    // 125-126.
    const char* channels =
        "0-1:1;2:6;3-5:1;6:64;7:24;8:8;9:4;10:8;11:20;12:8;13:2;14:8;15-17:1;18:4;19:1;20:20;21:12;22-26:1;"
        "27:8;"
        "28-29:24;30-55:64;56-75:24;76-89:8;90-108:4;109-113:8;114-116:20;117:1;118:8;119-123:4;124:33;125-"
        "126:64;"
        "127:24;128:4;129:8;130:20;131:6;132:64;133:36;134:3;135:24;136:4;137:8;138:20;139:6;140:24;141:8;"
        "142:4;"
        "143:1;144-145:16;146:43;147:8;148-149:1;150-153:48;154:64;155-156:36;157:6;158-159:1;160:4;161:12;"
        "162:1;"
        "163:4;164:56;165:1;166:100;167-168:16;169-170:1;171:5;172-173:36;174:1;175-176:20;177-178:1;179-180:"
        "4;"
        "181-185:112;186:56;187:64;188:6;189:4;190:64;191:6;192:1;193-194:4;195-197:1;198:32;199:24;200-201:"
        "4;"
        "202:64;203:24;204:8;205:4;206:1;207:68;208:28;209:12;210:8;211:12;212:68;213:12;214:5;215:4;216:68;"
        "217:28;"
        "218:12;219:8;220:12;221:1;222:4;223:8;224:4;225:64;226:24;227:8;228:4;229-231:1;232:2;233-239:1;240:"
        "128;"
        "241:120;242:1;243:2;244-245:2000;246:1;247:8;248-249:111;250:128;251:64;252:24;253:8;254:4;255:8;"
        "256:20;"
        "257:8;258:2;259:8;260:64;261:24;262:8;263:4;264:8;265-267:1;268-269:3;270:2;271:1;272:121;273-274:1;"
        "275:24;276:8;277:4;278:128;279:1;280:25;281:400;282:6;283-285:8;286-290:1;291-294:32;295:1;296-297:"
        "24;"
        "298:1;299-300:8;301-302:19;303:8;304-305:1;306:39;307-308:4;309:1;310:2;311:3;312-317:1;318:8;319-"
        "321:1;"
        "322:111;323-329:1;330:4;331:12;332:16;333:64;334:24;335:8;336:4;337:8;338-339:64;340:24;341:8;342:4;"
        "343:167;344:195;345-346:64;347-348:12;349:11;350:10;351-355:1;356:7;357:1;358:501;359:2;360:1;361:"
        "64;"
        "362:24;363:8;364:4;365:8;366:3;367:4;368-369:8;370:20;371-372:7;373-374:2;375:1;376:3;377:7;378:64;"
        "379:24;380:8;381:4;382:2;383:3;384:2;385-386:3;387-388:1;389:20;390:31;391:8;392-395:1;396:9;397-"
        "399:1;"
        "400:3;401:1";
    std::stringstream in(channels);
    int checked = 0;
    for (std::string item; std::getline(in, item, ';');) {
        const auto colon = item.find(':');
        const unsigned count = unsigned(std::stoi(item.substr(colon + 1)));
        // An item such as "2:6" checks module 2 alone for 6 channels, while "30-55:64" checks 26
        // modules for 64 channels each.
        for (int m : numbers(item.substr(0, colon))) {
            EXPECT_EQ(elements().descriptor(unsigned(m)).channelCount(), count) << "module " << m;
            checked++;
        }
    }
    // Counts the modules that were looked at, because a range dropped from the text would
    // otherwise go unnoticed.
    EXPECT_EQ(checked, 402);

    EXPECT_EQ(
        modulesWhere([](const TElementDesc& d) { return d.hasPreview(); }),
        numbers("0-145, 148-156, 225-228, 246-247, 250-265, 271-272, 274-278, 291, 302-303, 318, 333-344, "
                "347-350, 368-370"));
    // Bit k of the mask says whether the module keeps dirty set k. This list is for set 1 and the
    // next one for set 5: module 1, with mask 0x22, is in both, and module 0, with mask 0, is in
    // neither.
    EXPECT_EQ(
        modulesWhere([](const TElementDesc& d) { return (d.dirtySetMask() & 0x2) != 0; }),
        numbers("1-111, 113-123, 125-214, 221-293, 301-302, 304-318, 320-351, 353-366, 368-377, 393-397, "
                "399-401"));
    EXPECT_EQ(
        modulesWhere([](const TElementDesc& d) { return (d.dirtySetMask() & 0x20) != 0; }),
        numbers(
            "1-111, 113-123, 125-142, 144-277, 287-293, 301-302, 307-310, 312, 318-319, 321-322, 324-342, "
            "345-346, 350, 352, 354, 361-373"));
    // These are the same modules that PoolsByBlock expects in pool 31, a number that has no
    // layout. Code that allocates for a module must test hasStorage first.
    EXPECT_EQ(modulesWhere([](const TElementDesc& d) { return !d.hasStorage(); }), numbers("378-392"));
}

TEST(MemoryMap, TellingRows) {
    // A few modules checked in full, among them ones with no dirty set, with several parameters in
    // one group (module 287 has 53 parameters in 50 groups) and without a preview. The masks must
    // agree with the two lists above: 0x2a has bits 1, 3 and 5, so module 271 appears in both.
    const struct {
        unsigned module, channels, pool;
        bool preview;
        unsigned mask, handler, params, groups;
    } rows[] = {
        {0, 1, 0, true, 0x0, 0, 13, 13},        {1, 1, 0, true, 0x22, 11, 8, 1},
        {30, 64, 0, true, 0x3b, 92, 1, 1},      {28, 24, 0, true, 0x3b, 92, 2, 2},
        {76, 8, 0, true, 0x3b, 92, 1, 1},       {90, 4, 0, true, 0x3b, 92, 1, 1},
        {125, 64, 1, true, 0x2b, 95, 1, 1},     {271, 1, 4, true, 0x2a, 152, 1, 1},
        {287, 1, 5, false, 0x1c7f, 53, 53, 50}, {302, 19, 5, true, 0x1c7e, 5, 14, 14},
    };
    for (const auto& r : rows) {
        const TElementDesc d = elements().descriptor(r.module);
        SCOPED_TRACE(r.module);
        EXPECT_EQ(d.channelCount(), r.channels);
        EXPECT_EQ(d.poolNumber(), r.pool);
        EXPECT_EQ(d.hasPreview(), r.preview);
        EXPECT_EQ(d.changeHandler(), r.handler);
        EXPECT_EQ(d.paramCount(), r.params);
        EXPECT_EQ(d.groupCount(), r.groups);
        EXPECT_EQ(d.dirtySetMask(), r.mask);
    }
    // The console's channel counts as constants: kInputModuleNum is 64 for minimum, maximum and default.
    const TParamTypeDesc& inputs = typeOf(elements().descriptor(0), 0);
    EXPECT_EQ(inputs.minimum, 64);
    EXPECT_EQ(inputs.maximum, 64);
    EXPECT_EQ(inputs.defaultValue, 64);
}

TEST(MemoryMap, PoolsByBlock) {
    for (unsigned m = 0; m < 402; m++) {
        const unsigned pool = elements().descriptor(m).poolNumber();
        // The conditions are tried in order and the first match decides, so each upper bound
        // relies on the ones before it. Pool 5 takes what is left: modules 279 to 377, 393 and 397
        // to 401.
        const unsigned expected = m <= 124                 ? 0
                                  : m <= 132               ? 1
                                  : m <= 142               ? 2
                                  : m <= 145               ? 3
                                  : m <= 278               ? 4
                                  : (m >= 378 && m <= 392) ? 31
                                  : (m >= 394 && m <= 396) ? 7
                                                           : 5;
        EXPECT_EQ(pool, expected) << m;
    }
}

// Allocates every module's values as the memory build does (module and parameter order, each
// array aligned to its unit) and checks that each pool takes them without falling back to the
// heap, for the console's own 4-byte pointer layout.
TEST(MemoryMap, ValuesFitTheirPools) {
    std::map<unsigned, std::size_t> used;
    // A pool's cursor starts at 0 because the map creates a missing entry with that value. Modules
    // and parameters must be visited in build order, since the padding depends on what was placed
    // before.
    auto allocate = [&](unsigned pool, std::size_t count, unsigned unit) {
        std::size_t& cursor = used[pool];
        // Pads to at most 4 bytes: from cursor 5 a 4-byte unit moves on to 8, a 2-byte unit to 6,
        // and a 1-byte unit stays. The mask test needs units that are powers of two.
        while (cursor & (unit - 1) & 3)
            cursor++;
        cursor += count * unit;
    };
    for (unsigned m = 0; m < 402; m++) {
        const TElementDesc d = elements().descriptor(m);
        if (!d.hasStorage())
            continue;
        for (unsigned p = 0; p < d.paramCount(); p++) {
            const TParamTypeDesc& t = typeOf(d, p);
            const unsigned unit = t.isBit() ? 1 : t.bytesPerValue();
            // Bit parameters pack eight channels into a byte, rounded up: 20 channels take (20 +
            // 7) / 8 = 3 bytes and 64 take 8. Other kinds take one unit for each channel.
            const std::size_t count = t.isBit() ? (d.channelCount() + 7u) / 8 : d.channelCount();
            allocate(d.poolNumber(), count, unit);
            // The preview copy has the same size as the live values but lies in pool 11, whichever
            // pool the module itself uses. Pool 11 therefore fills up from the modules of several
            // pools.
            if (d.hasPreview())
                allocate(11, count, unit);
        }
    }
    for (const auto& [pool, bytes] : used) {
        const TPoolLayout layout = CMixerMemory::poolLayout(int(pool), 4);
        EXPECT_LT(bytes, layout.size) << "pool " << pool; // the pool refuses a block ending at its end
    }
    EXPECT_LT(used[0], 15808u);
    EXPECT_EQ(CMixerMemory::bufferBytes(0, 4), 68096u);
    EXPECT_EQ(CMixerMemory::bufferBytes(1, 4), 8215304u);
    EXPECT_EQ(CMixerMemory::bufferBytes(2, 4), 249476u);
}

// The dirty sets, their preview twins and the value marks of the scene modules share pool 17.
TEST(MemoryMap, DirtySetsFitTheirPool) {
    std::size_t bytes = 0;
    for (unsigned m = 0; m < 402; m++) {
        const TElementDesc d = elements().descriptor(m);
        if (!d.hasStorage())
            continue;
        // Set 0 keeps one bit per group and channel, the other sets one bit per parameter and
        // channel. Module 30 has one of each, 64 channels and mask 0x3b, so five sets of 8 bytes,
        // doubled for the preview, take 80 bytes; the value marks add 8, as it lives in pool 0.
        const std::size_t set0 = (std::size_t(d.groupCount()) * d.channelCount() + 7) / 8;
        const std::size_t set = (std::size_t(d.paramCount()) * d.channelCount() + 7) / 8;
        for (unsigned k = 0; k < 13; k++)
            if (d.dirtySetMask() & (1u << k))
                bytes += (k == 0 ? set0 : set) * (d.hasPreview() ? 2 : 1);
        if (d.poolNumber() == 0)
            bytes += set;
    }
    EXPECT_LT(bytes, CMixerMemory::poolLayout(17, 4).size);
}

TEST(MemoryMap, ParserWalksRecordsAndFallsBackToTheFirst) {
    const CElementDescParser& p = elements();
    // The first record starts at word 1, behind one leading word. Records differ in length, so
    // each position is the sum of the word counts before it, and one wrong length shifts every
    // later module.
    std::size_t words = 1;
    for (unsigned m = 0; m < p.count(); m++) {
        EXPECT_EQ(p.descriptor(m).record(), gElementDescTable + words) << m;
        words += p.descriptor(m).wordCount();
    }
    // A module number past the end gives the record of module 0 and no error, so a caller that
    // needs to notice a bad number must compare it with count() first.
    EXPECT_EQ(p.descriptor(402).record(), p.descriptor(0).record());
    EXPECT_EQ(p.descriptor(100000).record(), p.descriptor(0).record());

    const CCollectionDescParser c;
    EXPECT_EQ(c.count(), 20u);
    // 20 is the first index past the end and falls back to record 0 in the same way.
    EXPECT_EQ(c.record(20), c.record(0));
    EXPECT_EQ(c.descriptor(3).recordKind, 23);
}

TEST(MemoryMap, CollectionDescriptorsAsTabled) {
    const CCollectionDescParser c;
    // index: kind, version, initial data, post-store, pre-store, post-recall, pre-recall, library, slices
    const int rows[20][9] = {
        {20, 2, 21, 0, 0, 9, 7, 12, 1}, {21, 1, 22, 0, 0, 0, 0, 13, 4}, {22, 0, 23, 0, 9, 0, 0, 14, 4},
        {23, 1, 24, 0, 0, 0, 0, 15, 6}, {24, 0, 25, 0, 0, 0, 0, 16, 1}, {25, 0, 26, 0, 0, 0, 0, 17, 1},
        {26, 0, 0, 0, 0, 10, 0, 18, 1}, {27, 0, 0, 0, 0, 11, 0, 19, 1}, {28, 0, 0, 0, 0, 12, 0, 20, 1},
        {29, 0, 0, 0, 0, 13, 0, 21, 1}, {30, 0, 0, 0, 0, 14, 0, 22, 1}, {31, 0, 0, 0, 0, 0, 0, 23, 1},
        {32, 0, 0, 0, 0, 0, 0, 24, 1},  {33, 0, 0, 0, 0, 0, 0, 25, 1},  {34, 0, 0, 0, 0, 0, 0, 26, 1},
        {35, 0, 0, 0, 0, 0, 0, 27, 1},  {36, 0, 0, 0, 0, 0, 0, 28, 1},  {37, 0, 0, 0, 0, 15, 0, 29, 1},
        {38, 0, 0, 0, 0, 0, 0, 30, 1},  {39, 0, 0, 0, 0, 0, 0, 31, 1},
    };
    for (unsigned i = 0; i < 20; i++) {
        const TCollectionDesc d = c.descriptor(i);
        SCOPED_TRACE(i);
        // The order must match the columns of the table above, since the two are compared by
        // position and a failure reports only the field's index.
        const int got[9] = {d.recordKind,    d.currentVersion, d.initialData,
                            d.postStoreHook, d.preStoreHook,   d.postRecallHook,
                            d.preRecallHook, d.libraryNumber,  d.sliceCount};
        for (int f = 0; f < 9; f++)
            EXPECT_EQ(got[f], rows[i][f]) << "field " << f;
        EXPECT_EQ(d.recordVersion, d.currentVersion);
        EXPECT_EQ(d.applicability, 0);
        EXPECT_EQ(d.flags, 0);
        EXPECT_EQ(d.extraLength, 0u);
    }
}

TEST(MemoryMap, LibraryDescriptorsWalkToTheEnd) {
    const std::uint32_t* w = gLibraryDescTable;
    ASSERT_EQ(w[0], 12u);
    const std::uint32_t* at = w + 1;
    unsigned variants = 0;
    // The first record kind of each library. A jump to the next library's kind leaves room for
    // further variants: 4 to 7 is three, 8 to 12 and 13 to 17 are four each, and with the nine
    // single ones that makes the 20 counted below.
    const int kinds[12] = {0, 1, 2, 3, 4, 7, 8, 12, 13, 17, 18, 19};
    for (int lib = 0; lib < 12; lib++) {
        const TLibraryDescHeader h = decodeLibraryDescHeader(at);
        const TCollectionDesc first = decodeCollectionDesc(at + 2);
        EXPECT_EQ(first.recordKind, kinds[lib]) << lib;
        EXPECT_EQ(first.libraryNumber, lib);
        EXPECT_EQ(first.initialData, first.recordKind + 1);
        EXPECT_EQ(first.sliceCount, 1); // record enable
        variants += h.variantCount;
        // A library takes 2 header words and 7 words for each variant, so one with three variants
        // is 23 words long. The step depends on the header just decoded; a wrong variant count
        // would put the next library's header in the wrong place.
        at += 2 + 7 * h.variantCount;
    }
    EXPECT_EQ(variants, 20u); // one per record kind 0-19
    // The first library starts behind the count word, and its first variant 2 words later, at w +
    // 3. Entries 0 to 500 are 501 scenes.
    const TLibraryDescHeader scene = decodeLibraryDescHeader(w + 1);
    EXPECT_EQ(scene.firstEntry, 0);
    EXPECT_EQ(scene.lastEntry, 500);
    EXPECT_EQ(decodeCollectionDesc(w + 3).flags, 0x5D);
}
