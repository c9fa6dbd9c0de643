// Name-list text export and import over the built-in memory.
#include "tests/console/model/CollectionsTestSupport.h"

#include "console/model/NameLists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace NSCollectionsTest;

namespace {

constexpr int kInputNames = 132, kDCANames = 113, kMixNames = 140, kStereoNames = 142;
constexpr int kPatchInInput = 125, kPatchOutGEQSrc = 138, kPatchOutOMNIOutSrc = 135;

// Packs four characters into one number with the first in the highest byte, so "Kick" becomes
// 0x4B69636B, the form in which the name modules hold a name. The casts to unsigned bytes keep a
// character above 0x7F from spreading its sign into the others. The argument must have four bytes;
// a zero among them is kept.
std::uint32_t word(const char* four) {
    return std::uint32_t(std::uint8_t(four[0])) << 24 | std::uint32_t(std::uint8_t(four[1])) << 16 |
           std::uint32_t(std::uint8_t(four[2])) << 8 | std::uint8_t(four[3]);
}

class NameLists : public ::testing::Test {
protected:
    // Declared before the memory, which is given its address: members are built in this order and
    // destroyed in reverse, so the libraries outlive the memory that refers to them.
    FakeLibraryEntries libraries;
    BuiltinMemory b{&libraries, &ruleFreeTables()};

    std::string exported(int section) {
        // Larger than the biggest section, 11536 bytes. The length goes in as the room available
        // and comes back as the bytes written, to which the text is then cut.
        std::string text(20000, '\0');
        unsigned length = unsigned(text.size());
        EXPECT_EQ(exportNameListSection(&b.memory(), section, text.data(), &length), kErrNone);
        text.resize(length);
        return text;
    }
    int import(int section, const std::string& text) {
        return importNameListSection(&b.memory(), section, text.data(), int(text.size()));
    }
    std::uint32_t name(int module, int channel) { return std::uint32_t(b.e(module).readRaw(channel, 0, 2)); }
};

} // namespace

TEST_F(NameLists, EverySectionHasItsHeaderLinesAndSize) {
    // A size is the header, its two end bytes and the lines: section 0 is 7 + 2 + 48 * 10 = 489,
    // the scenes are 11 + 2 + 501 * 23 = 11536, and the input patch is 15 + 2 + 234 * 11 = 2591.
    struct Section {
        const char* header;
        unsigned size;
        unsigned lineLength;
    } sections[kNameListSections] = {{"IN,NAME", 489, 10},
                                     {"ST,NAME", 89, 10},
                                     {"FX,NAME", 89, 10},
                                     {"DCA,NAME", 90, 10},
                                     {"IN PATCH,SOURCE", 2591, 11},
                                     {"OUT PATCH,SOURCE", 1877, 11},
                                     {"SCENE,TITLE", 11536, 23},
                                     {"IN PATCH LIB,TITLE", 2320, 23},
                                     {"OUT PATCH LIB,TITLE", 2321, 23},
                                     {"IN CH LIB,TITLE", 4617, 23},
                                     {"OUT CH LIB,TITLE", 4618, 23},
                                     {"IN EQ LIB,TITLE", 4594, 23},
                                     {"OUT EQ LIB,TITLE", 4595, 23},
                                     {"GATE LIB,TITLE", 4593, 23},
                                     {"COMP LIB,TITLE", 4593, 23},
                                     {"GEQ LIB,TITLE", 4615, 23},
                                     {"FX LIB,TITLE", 4591, 23},
                                     {"HA LIB,TITLE", 4614, 23},
                                     {"MIX,NAME", 250, 10},
                                     {"MATRIX,NAME", 93, 10},
                                     {"STEREO,NAME", 53, 10}};
    for (int s = 0; s < kNameListSections; s++) {
        SCOPED_TRACE(sections[s].header);
        unsigned size = 0;
        EXPECT_EQ(nameListSectionSize(&b.memory(), s, &size), kErrNone);
        EXPECT_EQ(size, sections[s].size);
        const std::string text = exported(s);
        ASSERT_EQ(text.size(), sections[s].size);
        const std::string header = std::string(sections[s].header) + "\r\n";
        ASSERT_EQ(text.compare(0, header.size(), header), 0);
        for (std::size_t at = header.size(); at < text.size(); at += sections[s].lineLength) {
            EXPECT_EQ(text.substr(at + sections[s].lineLength - 2, 2), "\r\n") << "line at " << at;
            // The comma follows the label, which has three characters in the name sections, as in
            // "_01,", and four in the patch and library sections, as in "CH 1," and "_000,".
            EXPECT_EQ(text[at + (sections[s].lineLength == 11   ? 4
                                 : sections[s].lineLength == 10 ? 3
                                                                : 4)],
                      ',');
        }
    }
    b.e(kInputNames).writeRaw(0, 0, int(word("Kick")), 0);
    b.e(kPatchInInput).writeRaw(0, 0, 1, 0);
    EXPECT_EQ(exported(0).substr(9, 10), "_01,Kick\r\n");
    EXPECT_EQ(exported(4).substr(17, 11), "CH 1,AD 1\r\n");
    // The title is padded to 16 characters, so each line with data has 5 + 16 + 2 = 23 bytes;
    // "Entry 0" gets nine spaces.
    EXPECT_EQ(exported(6).substr(13, 23), "_000,Entry 0" + std::string(9, ' ') + "\r\n");

    unsigned size = 0;
    // This number asks for the size of the largest section, here the scenes, so a caller can make
    // one buffer that holds whichever section it exports.
    EXPECT_EQ(nameListSectionSize(&b.memory(), kNameListLargest, &size), kErrNone);
    EXPECT_EQ(size, 11536u);
    EXPECT_EQ(nameListSectionSize(&b.memory(), 22, &size), kErrOutOfRange);
    EXPECT_EQ(size, 0u);
}

TEST_F(NameLists, AnEntryWithoutDataHasAShortLine) {
    // Section 13 covers library 7, and entry 2 of it is marked as having no data. Its line keeps
    // the label and the line end, 7 bytes instead of 23, so the section shrinks by the 16 title
    // bytes.
    libraries.invalid = {{7, 2}};
    unsigned size = 0;
    ASSERT_EQ(nameListSectionSize(&b.memory(), 13, &size), kErrNone);
    EXPECT_EQ(size, 4593u - 16);
    const std::string text = exported(13);
    EXPECT_EQ(text.size(), size);
    EXPECT_EQ(text.substr(16 + 23, 7 + 23), "_002,\r\n_003,Entry 3" + std::string(9, ' ') + "\r\n");
}

TEST_F(NameLists, ExportNeedsTheWholeSizeAndWritesNothingOtherwise) {
    std::string buffer(60, '#');
    // The stereo section needs 11 + 2 + 4 * 10 = 53 bytes. One byte less is refused before
    // anything is written, and the length stays as the caller set it.
    unsigned length = 52;
    EXPECT_EQ(exportNameListSection(&b.memory(), 20, buffer.data(), &length), kErrBufferTooSmall);
    EXPECT_EQ(buffer, std::string(60, '#'));
    EXPECT_EQ(length, 52u);
    length = 53;
    EXPECT_EQ(exportNameListSection(&b.memory(), 20, buffer.data(), &length), kErrNone);
    EXPECT_EQ(length, 53u);
    // The bytes after the text are untouched, so no terminating zero is added and the caller has
    // to go by the returned length.
    EXPECT_EQ(buffer.substr(53), "#######");
    EXPECT_EQ(exportNameListSection(&b.memory(), 21, buffer.data(), &length), kErrOutOfRange);
}

TEST_F(NameLists, StoredControlBytesAndCommasAreExportedAsSpaces) {
    // The zero byte, the carriage return and the comma each become a space. Left as they are, a
    // comma or a line end inside a name would break up the line when the section is read back.
    b.e(kStereoNames).writeRaw(1, 0, int(word("A\0\r,")), 0);
    b.e(kStereoNames).writeRaw(2, 0, int(word("\n\tB,")), 0);
    const std::string text = exported(20);
    EXPECT_EQ(text.substr(13 + 10, 10), "_02,A   \r\n");
    EXPECT_EQ(text.substr(13 + 20, 10), "_03,  B \r\n");
    ASSERT_EQ(import(20, text), kErrNone) << "the section reads back";
    EXPECT_EQ(name(kStereoNames, 1), word("A   "));
}

TEST_F(NameLists, ImportAppliesTheGoodLinesOnly) {
    // Kept to show that the line for item 49 is dropped and not written to the last item instead.
    const std::uint32_t before48 = name(kInputNames, 47);
    const std::string text = "IN,NAME\r\n"
                             "_01,Kick\r\n"
                             "_49,Nope\r\n"      // beyond the 48 items
                             "_02 ,Sn\r\n"       // spaces before the comma, two characters
                             "_03,Toms12\r\n"    // six characters: the first four
                             "_4,Bad\r\n"        // one digit
                             "x_05,Bad\r\n"      // not an item
                             "\t_06,\tV\nox\r\n" // tabs are ignored; a lone line feed ends the line
                             "_07,\x01"
                             "ab"; // no CR at the end; a control character
    // One good line is enough for success; bad lines are skipped without a report.
    ASSERT_EQ(import(0, text), kErrNone);
    EXPECT_EQ(name(kInputNames, 0), word("Kick"));
    EXPECT_EQ(name(kInputNames, 1), word("Sn  "));
    EXPECT_EQ(name(kInputNames, 2), word("Toms"));
    // The line feed inside "V", "ox" ends the item after one character, which is padded with
    // spaces; "ox" then forms a line of its own that is not an item.
    EXPECT_EQ(name(kInputNames, 5), word("V   "));
    // The control character turns into a leading space. The literal is split after \x01 because
    // the compiler would read the letters a and b as further hexadecimal digits.
    EXPECT_EQ(name(kInputNames, 6), word(" ab "));
    EXPECT_EQ(name(kInputNames, 47), before48);

    // The mix section runs from 1 to 24, so 0 and 25 are both outside it. A right header with no
    // usable line gives the same error as a wrong header.
    EXPECT_EQ(import(18, "MIX,NAME\r\n_00,Zero\r\n_25,Over\r\nGarbage"), kErrHeaderMismatch)
        << "no good line";
    EXPECT_EQ(import(18, "MIX,NAMF\r\n_01,Drum\r\n"), kErrHeaderMismatch);
    EXPECT_EQ(import(18, "MIX"), kErrHeaderMismatch);
    EXPECT_NE(name(kMixNames, 0), word("Drum"));
    EXPECT_EQ(import(21, "x"), kErrOutOfRange);
}

TEST_F(NameLists, TitlesGoThroughTheLibrary) {
    // Section 16 writes to library 10, whose entries run from 1 to 199. Entries 0 and 200 are
    // skipped while the import still succeeds for entry 56.
    ASSERT_EQ(import(16, "FX LIB,TITLE\r\n_000,Zero\r\n_056,Hall\x02\r\n_200,Over\r\n"), kErrNone);
    EXPECT_EQ(libraries.titles.count(std::make_pair(10, 0)), 0u) << "the effect library starts at 1";
    // In a title a control character becomes 0x7F, unlike in a name, where it becomes a space. The
    // title is padded to 16 characters.
    EXPECT_EQ(libraries.titles[std::make_pair(10, 56)], std::string("Hall\x7F") + std::string(11, ' '));
    EXPECT_EQ(libraries.titles.count(std::make_pair(10, 200)), 0u);
}

TEST_F(NameLists, APatchSectionIsCheckedWholeBeforeAnythingIsWritten) {
    b.e(kPatchInInput).writeRaw(0, 0, 3, 0);
    b.e(kPatchInInput).writeRaw(1, 0, 2, 0);
    std::string text = exported(4);
    const std::string original = text;
    // Input 1 from AD 5, and a source name the table does not hold for input 2.
    text.replace(text.find("CH 1,") + 5, 4, "AD 5");
    text.replace(text.find("CH 2,") + 5, 4, "XXXX");
    // An unknown source name is no error of form: its line is passed over and the other lines are
    // applied.
    ASSERT_EQ(import(4, text), kErrNone);
    EXPECT_EQ(b.e(kPatchInInput).readRaw(0, 0, 2), 5);
    EXPECT_EQ(b.e(kPatchInInput).readRaw(1, 0, 2), 2) << "an unknown source leaves the patch";

    // A source name over 32 characters on the last line refuses the section before any write.
    std::string tooLong = original;
    const std::size_t last = tooLong.rfind("2D3R,");
    tooLong.replace(last + 5, 4, std::string(33, 'Z'));
    // The fault is on the last line, yet the first one must not take effect either: this text
    // holds AD 3 for input 1, so reading 5 afterwards shows that the form is checked before any
    // write.
    EXPECT_EQ(import(4, tooLong), kErrHeaderMismatch);
    EXPECT_EQ(b.e(kPatchInInput).readRaw(0, 0, 2), 5) << "nothing written";
    std::string wrongLabel = original;
    // The label "CH 8" now appears where "CH 9" belongs. Patch lines must carry the expected
    // labels in the expected order, while name lines are matched by their item number.
    wrongLabel.replace(wrongLabel.find("CH 9,"), 4, "CH 8");
    EXPECT_EQ(import(4, wrongLabel), kErrHeaderMismatch);
    // A patch section needs the end of its last line, whereas a name section accepts a last line
    // that simply stops.
    EXPECT_EQ(import(4, original.substr(0, original.size() - 2)), kErrHeaderMismatch)
        << "the last CR missing";
}

TEST_F(NameLists, ThePreviousPatchLayoutIsAccepted) {
    b.e(kPatchOutGEQSrc).writeRaw(11, 0, 7, 0);
    b.e(kPatchOutOMNIOutSrc).writeRaw(0, 0, 9, 0);
    std::string text = exported(5);
    const std::string omni = text.substr(text.find("OM 1,"));
    text.erase(text.find("OM 1,")); // no OMNI lines
    // The export has twenty GEQ lines, numbered 1 to 9 and then A to K. Removing D to K, 11 bytes
    // each, leaves twelve, and channel 11, which is GEQC, is the last one kept.
    for (char c : std::string("DEFGHIJK")) {
        const std::size_t line = text.find(std::string("GEQ") + c + ",");
        text.erase(line, 11); // twelve GEQ lines
    }
    // Both values are cleared so that a 7 read afterwards can only come from the imported text,
    // and a 0 shows that the OMNI patch was not touched.
    b.e(kPatchOutGEQSrc).writeRaw(11, 0, 0, 0);
    b.e(kPatchOutOMNIOutSrc).writeRaw(0, 0, 0, 0);
    ASSERT_EQ(import(5, text), kErrNone);
    EXPECT_EQ(b.e(kPatchOutGEQSrc).readRaw(11, 0, 2), 7);
    EXPECT_EQ(b.e(kPatchOutOMNIOutSrc).readRaw(0, 0, 2), 0) << "the previous layout has no OMNI lines";
}

TEST_F(NameLists, ExportThenImportGivesBackTheSameMemory) {
    FakeLibraryEntries otherLibraries;
    BuiltinMemory other{&otherLibraries, &ruleFreeTables()};
    const char* names[] = {"Kick", "Snr1", "OH L", "Bass", "Gtr "};
    for (int module : {kInputNames, kDCANames, kMixNames, 141, kStereoNames})
        for (int c = 0; c < b.e(module).channelCount(); c++)
            b.e(module).writeRaw(c, 0, int(word(names[(c + module) % 5])), 0);
    const int patchModules[] = {125, 126, 128, 129, 130, 131, 133, 134, 135, 136, 137, 138, 139};
    for (int module : patchModules) {
        CElement& m = b.e(module);
        // The remainder by the largest value plus 1 keeps each number within the parameter's range
        // from 0, while the factors vary it between channels and parameters.
        for (int c = 0; c < m.channelCount(); c++)
            for (int p = 0; p < m.paramCount(); p++)
                m.writeRaw(c, p, (c * 5 + p * 3 + module) % (m.maxValue(p, 0) + 1), 0);
    }
    libraries.titles[{0, 12}] = "Act 2, Scene 1  ";
    libraries.invalid = {{3, 4}};

    for (int s = 0; s < kNameListSections; s++) {
        SCOPED_TRACE(s);
        const std::string text = exported(s);
        ASSERT_EQ(importNameListSection(&other.memory(), s, text.data(), int(text.size())), kErrNone);
    }
    for (int module : {kInputNames, kDCANames, kMixNames, 141, kStereoNames})
        for (int c = 0; c < b.e(module).channelCount(); c++)
            EXPECT_EQ(other.e(module).readRaw(c, 0, 2), b.e(module).readRaw(c, 0, 2)) << module << "/" << c;
    for (int module : patchModules) {
        CElement& m = b.e(module);
        for (int c = 0; c < m.channelCount(); c++)
            for (int p = 0; p < m.paramCount(); p++)
                EXPECT_EQ(other.e(module).readRaw(c, p, 2), m.readRaw(c, p, 2))
                    << module << "/" << c << "/" << p;
    }
    EXPECT_EQ(otherLibraries.titles[std::make_pair(0, 12)], "Act 2  Scene 1  ")
        << "the comma went out as a space";
    EXPECT_EQ(otherLibraries.titles.count(std::make_pair(3, 4)), 0u) << "an entry without data gets no title";
    EXPECT_EQ(otherLibraries.titles[std::make_pair(11, 199)], "Entry 199       ");
}

// Spreadsheet programs end lines in LF alone and may start with a UTF-8
// byte-order mark: both import as the exported text does.
TEST_F(NameLists, LineFeedOnlyAndMarkedTextsImportWhole) {
    const char* names[] = {"Kick", "Snr1", "OH L", "Bass", "Gtr "};
    for (int module : {kInputNames, kMixNames})
        for (int c = 0; c < b.e(module).channelCount(); c++)
            b.e(module).writeRaw(c, 0, int(word(names[(c + module) % 5])), 0);
    CElement& inPatch = b.e(125);
    for (int c = 0; c < inPatch.channelCount(); c++)
        inPatch.writeRaw(c, 0, (c * 7) % (inPatch.maxValue(0, 0) + 1), 0);

    const struct {
        const char* what;
        bool lfOnly, marked;
    } forms[] = {{"LF only", true, false}, {"marked", false, true}, {"marked, LF only", true, true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        // A new memory for each form, so that values imported in one form cannot hide a failure in
        // the next.
        FakeLibraryEntries otherLibraries;
        BuiltinMemory other{&otherLibraries, &ruleFreeTables()};
        for (int s = 0; s < kNameListSections; s++) {
            std::string text = exported(s);
            // Every carriage return goes, including those after the header and the last line, so
            // the patch sections too must accept a lone line feed as the line end.
            if (form.lfOnly)
                text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            // The three bytes of the UTF-8 mark stand before the header, which still has to be
            // recognised.
            if (form.marked)
                text.insert(0, "\xEF\xBB\xBF");
            ASSERT_EQ(importNameListSection(&other.memory(), s, text.data(), int(text.size())), kErrNone)
                << s;
        }
        for (int module : {kInputNames, kMixNames})
            for (int c = 0; c < b.e(module).channelCount(); c++)
                EXPECT_EQ(other.e(module).readRaw(c, 0, 2), b.e(module).readRaw(c, 0, 2))
                    << module << "/" << c;
        for (int c = 0; c < inPatch.channelCount(); c++)
            EXPECT_EQ(other.e(125).readRaw(c, 0, 2), inPatch.readRaw(c, 0, 2)) << c;
    }
}

TEST(PatchSources, TheFourTablesInValueOrder) {
    EXPECT_EQ(patchSourceCount(kInputSources), 167);
    EXPECT_EQ(patchSourceCount(kOutputSources), 195);
    EXPECT_EQ(patchSourceCount(kEffectSources), 120);
    EXPECT_EQ(patchSourceCount(kGeqSources), 96);
    // Values follow the order of the table, and names are four characters, padded where needed as
    // in "TB  ". Numbers above 9 go on with letters: GEQ1 is 137, so the twelfth, GEQC, is 137 +
    // 11 = 148.
    struct Case {
        TPatchSources table;
        int value;
        const char* name;
    } cases[] = {{kInputSources, 0, "NONE"},    {kInputSources, 1, "AD 1"},    {kInputSources, 49, "AD1L"},
                 {kInputSources, 57, "S1 1"},   {kInputSources, 72, "S116"},   {kInputSources, 137, "GEQ1"},
                 {kInputSources, 148, "GEQC"},  {kInputSources, 155, "2A1L"},  {kInputSources, 166, "GEQK"},
                 {kOutputSources, 33, "STAL"},  {kOutputSources, 180, "IMT8"}, {kOutputSources, 191, "OSC "},
                 {kOutputSources, 192, "TB  "}, {kOutputSources, 194, "CUER"}, {kEffectSources, 119, "ISMC"},
                 {kGeqSources, 1, "IC 1"},      {kGeqSources, 95, "ISMC"}};
    for (const Case& c : cases)
        EXPECT_EQ(patchSourceName(c.table, c.value), c.name) << c.value;
    // The table has 96 values, 0 to 95, so 96 is the first one past its end and gives an empty
    // name.
    EXPECT_TRUE(patchSourceName(kGeqSources, 96).empty());
}
