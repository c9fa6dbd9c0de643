/*
 * Exports and imports names, patch assignments and library titles as CSV text, one section of the
 * kSections table at a time. An export works out the exact length first and then writes through
 * TWriter, which relies on that check. An import evens out the line ends, matches the header and
 * reads through TReader; name and title lines are stored one by one as they parse, while a patch
 * section is checked whole before its first value is stored. The source tables turn stored numbers
 * into four-character names and back, so the order of their entries is part of the data's meaning.
 */
#include "console/model/NameLists.h"

#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/LibraryEntries.h"
#include "console/model/MemoryEvents.h"
#include "console/model/MemoryResult.h"
#include "console/model/map/MapNumbers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace M = NSMapModule;

using TName = std::string; // always 4 characters

// Line lengths with CR LF: "_07," + 4 + 2 = 10 for a name, "_007," + 16 + 2 = 23 for a title, 5 +
// 2 = 7 for a title line without data, and label 4 + comma + source 4 + 2 = 11 for a patch line.
// exportLength adds these up before the export writes, so a change to a line's form must change
// its constant too.
constexpr std::uint32_t kNameLine = 10, kTitleLine = 23, kEmptyTitleLine = 7, kPatchLine = 11;
constexpr std::uint32_t kTitleBytes = 16;
constexpr int kLongestSourceName = 32;

// ---- the names of labels and sources

// prefix and number, the number right-aligned in what the prefix leaves of four characters.
void numbered(std::vector<TName>& out, const char* prefix, int first, int last) {
    // A two-character prefix leaves room for two digits and a three-character one for a single
    // digit: "AD" with 7 gives "AD 7", "GEQ" with 9 gives "GEQ9". A number too long for its room
    // is not cut, so the caller's range must fit, as GEQ 1-9 does.
    const std::size_t width = 4 - std::min<std::size_t>(4, std::strlen(prefix));
    for (int i = first; i <= last; i++) {
        std::string digits = std::to_string(i);
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), ' ');
        out.push_back(std::string(prefix) + digits);
    }
}

// prefix 1L, prefix 1R, ... prefix nR.
void stereoPairs(std::vector<TName>& out, const char* prefix, int pairs) {
    // The number is the one character '0' + i, so pairs must not exceed 9. With a two-character
    // prefix the names have four characters, as "AD1L".
    for (int i = 1; i <= pairs; i++)
        for (char side : {'L', 'R'})
            out.push_back(std::string(prefix) + char('0' + i) + side);
}

// Carries a series on where numbered() runs out of single digits: GEQ9 is followed by GEQA.
void lettered(std::vector<TName>& out, const char* prefix, char first, char last) {
    for (char c = first; c <= last; c++)
        out.push_back(std::string(prefix) + c);
}

// Names are taken without padding, so the caller must write out all four characters, as in "TB  ".
void listed(std::vector<TName>& out, std::initializer_list<const char*> names) {
    for (const char* n : names)
        out.push_back(n);
}

void slotOutputs(std::vector<TName>& out) {
    for (const char* slot : {"S1", "S2", "S3", "S4"})
        numbered(out, slot, 1, 16);
}

void insertReturns(std::vector<TName>& out) {
    numbered(out, "IC", 1, 48);
    stereoPairs(out, "IS", 4);
}

void busInserts(std::vector<TName>& out) {
    numbered(out, "IM", 1, 24);
    numbered(out, "IMT", 1, 8);
    listed(out, {"ISAL", "ISAR", "ISBL", "ISBR", "ISML", "ISMR", "ISMC"});
}

// A stored source value is the index into its table, so an entry inserted or moved would change
// what every later value means. The tables are built once, on first use, and not changed
// afterwards, so the views patchSourceName returns keep pointing at live strings.
const std::array<std::vector<TName>, 4>& sourceTables() {
    static const std::array<std::vector<TName>, 4> tables = [] {
        std::array<std::vector<TName>, 4> t;
        std::vector<TName>& in = t[kInputSources];
        in.push_back("NONE");
        numbered(in, "AD", 1, 48);
        stereoPairs(in, "AD", 4);
        slotOutputs(in);
        stereoPairs(in, "FX", 8);
        numbered(in, "GEQ", 1, 9);
        lettered(in, "GEQ", 'A', 'C');
        stereoPairs(in, "2D", 3);
        stereoPairs(in, "2A", 2);
        // GEQD-GEQK stand apart from GEQA-GEQC because the position is the value: GEQC is 148, the
        // 2D and 2A names take 149-158, and GEQD follows at 159. The table ends at 166.
        lettered(in, "GEQ", 'D', 'K');

        std::vector<TName>& out = t[kOutputSources];
        out.push_back("NONE");
        numbered(out, "MX", 1, 24);
        numbered(out, "MT", 1, 8);
        listed(out, {"STAL", "STAR", "STBL", "STBR"});
        numbered(out, "DI", 1, 48);
        stereoPairs(out, "DS", 4);
        // The insert names start at a different value in each table: "IC 1" is 93 here, 25 in the
        // effect table and 1 in the GEQ table. A value therefore has to be read with the table its
        // own row names.
        insertReturns(out);
        busInserts(out);
        listed(out, {"MONL", "MONR", "MONC", "OSC ", "TB  ", "CUEL", "CUER"});

        std::vector<TName>& fx = t[kEffectSources];
        fx.push_back("NONE");
        numbered(fx, "MX", 1, 24);
        insertReturns(fx);
        busInserts(fx);

        std::vector<TName>& geq = t[kGeqSources];
        geq.push_back("NONE");
        insertReturns(geq);
        busInserts(geq);
        return t;
    }();
    return tables;
}

// ---- the patch rows

struct TPatchRow {
    int module;
    int channels;
    int previousChannels; // the row in the previous layout
    int firstParam, lastParam;
    TPatchSources sources;
    std::vector<TName> labels; // channels outer, parameters inner
};

// A row needs channels times parameters labels, because the line index runs through them without a
// bounds check: 4 channels of parameters 0-15 use the 64 names in cardSlots. kSections refers to
// the rows by position, 0-5 for the input patch and 6-12 for the output patch, so a new row shifts
// those numbers.
const std::vector<TPatchRow>& patchRows() {
    static const std::vector<TPatchRow> rows = [] {
        std::vector<TName> inputs, inserts, cardSlots, effects, geqs, twoTracks, outInserts, monitor, omni;
        numbered(inputs, "CH", 1, 48);
        stereoPairs(inputs, "ST", 4);
        stereoPairs(inputs, "FX", 4);
        numbered(inserts, "IC", 1, 48);
        stereoPairs(inserts, "IS", 4);
        stereoPairs(inserts, "IF", 4);
        slotOutputs(cardSlots);
        stereoPairs(effects, "FX", 8);
        numbered(geqs, "GEQ", 1, 9);
        lettered(geqs, "GEQ", 'A', 'K');
        stereoPairs(twoTracks, "2D", 3);
        numbered(outInserts, "MX", 1, 24);
        numbered(outInserts, "MT", 1, 8);
        listed(outInserts, {"STAL", "STAR", "STBL", "STBR"});
        listed(monitor, {"MONL", "MONR", "MONC"});
        numbered(omni, "OM", 1, 24);
        return std::vector<TPatchRow>{{M::kPatchInInput, 64, 64, 0, 0, kInputSources, inputs},
                                      {M::kPatchInInsertInput, 64, 64, 0, 0, kInputSources, inserts},
                                      {M::kPatchInSlotOutSrc, 4, 4, 0, 15, kOutputSources, cardSlots},
                                      {M::kPatchInEffectSrc, 8, 8, 0, 1, kEffectSources, effects},
                                      {M::kPatchInGEQSrc, 20, 12, 0, 0, kGeqSources, geqs},
                                      {M::kPatchInD2trSrc, 6, 6, 0, 0, kOutputSources, twoTracks},
                                      {M::kPatchOutInsertInput, 36, 36, 0, 0, kInputSources, outInserts},
                                      {M::kPatchMonitorInsertInput, 3, 3, 0, 0, kInputSources, monitor},
                                      {M::kPatchOutSlotOutSrc, 4, 4, 0, 15, kOutputSources, cardSlots},
                                      {M::kPatchOutEffectSrc, 8, 8, 0, 1, kEffectSources, effects},
                                      {M::kPatchOutGEQSrc, 20, 12, 0, 0, kGeqSources, geqs},
                                      {M::kPatchOutD2trSrc, 6, 6, 0, 0, kOutputSources, twoTracks},
                                      {M::kPatchOutOMNIOutSrc, 24, 0, 0, 0, kOutputSources, omni}};
    }();
    return rows;
}

// ---- the sections

enum TSectionKind { kNames, kPatches, kTitles };

struct TSection {
    const char* header;
    TSectionKind kind;
    int module;            // names
    int firstChannel;      // names
    int items;             // names
    int firstRow, lastRow; // patches: rows of the current layout; titles: firstRow is the library
    std::uint32_t size;    // with every item present
};

// The position in this table is the section number callers pass, and kPatchInSection and
// kPatchOutSection rely on it. A size is the header, its CR LF and all lines: the input patch has
// 64 + 64 + 64 + 16 + 20 + 6 = 234 lines, so 15 + 2 + 234 * 11 = 2591.
constexpr TSection kSections[kNameListSections] = {
    {"IN,NAME", kNames, M::kNameInputChannel, 0, 48, 0, 0, 489},
    {"ST,NAME", kNames, M::kNameInputChannel, 48, 8, 0, 0, 89},
    {"FX,NAME", kNames, M::kNameInputChannel, 56, 8, 0, 0, 89},
    {"DCA,NAME", kNames, M::kDCAName, 0, 8, 0, 0, 90},
    {"IN PATCH,SOURCE", kPatches, 0, 0, 0, 0, 5, 2591},
    {"OUT PATCH,SOURCE", kPatches, 0, 0, 0, 6, 12, 1877},
    {"SCENE,TITLE", kTitles, 0, 0, 0, 0, 0, 11536},
    {"IN PATCH LIB,TITLE", kTitles, 0, 0, 0, 1, 0, 2320},
    {"OUT PATCH LIB,TITLE", kTitles, 0, 0, 0, 2, 0, 2321},
    {"IN CH LIB,TITLE", kTitles, 0, 0, 0, 3, 0, 4617},
    {"OUT CH LIB,TITLE", kTitles, 0, 0, 0, 4, 0, 4618},
    {"IN EQ LIB,TITLE", kTitles, 0, 0, 0, 5, 0, 4594},
    {"OUT EQ LIB,TITLE", kTitles, 0, 0, 0, 6, 0, 4595},
    {"GATE LIB,TITLE", kTitles, 0, 0, 0, 7, 0, 4593},
    {"COMP LIB,TITLE", kTitles, 0, 0, 0, 8, 0, 4593},
    {"GEQ LIB,TITLE", kTitles, 0, 0, 0, 9, 0, 4615},
    {"FX LIB,TITLE", kTitles, 0, 0, 0, 10, 0, 4591},
    {"HA LIB,TITLE", kTitles, 0, 0, 0, 11, 0, 4614},
    {"MIX,NAME", kNames, M::kNameMixModule, 0, 24, 0, 0, 250},
    {"MATRIX,NAME", kNames, M::kNameMatrixModule, 0, 8, 0, 0, 93},
    {"STEREO,NAME", kNames, M::kNameStereoOutModule, 0, 4, 0, 0, 53}};

// The previous layout ends section 5 at row 11 and has no sections above 17.
constexpr int kPreviousLastRow = 11;
constexpr int kPreviousLastSection = 17;
constexpr int kPatchInSection = 4, kPatchOutSection = 5;

// Stored bytes that would break a line or a CSV field are written as spaces.
char textByte(std::uint8_t c) {
    return (c < 32 || c == ',') ? ' ' : char(c);
}

std::uint32_t headerLength(const TSection& s) {
    return std::uint32_t(std::strlen(s.header)) + 2;
}

// ---- writing

class TWriter {
public:
    // Writes without a bounds check and adds no terminating 0; the export compares the buffer with
    // exportLength before it makes a writer.
    explicit TWriter(char* out) : m_out(out) {}
    void text(const char* s, std::size_t n) {
        std::memcpy(m_out + m_pos, s, n);
        m_pos += std::uint32_t(n);
    }
    void byte(char c) { m_out[m_pos++] = c; }
    void endLine() {
        byte('\r');
        byte('\n');
    }
    std::uint32_t length() const { return m_pos; }

private:
    char* m_out;
    std::uint32_t m_pos = 0;
};

// ---- reading: tabs and line feeds are ignored wherever they occur (a lone line feed has become a
// CR before); the text ends after its length

class TReader {
public:
    TReader(const char* text, int length, int pos) : m_text(text), m_length(length), m_pos(pos) {}
    // The next character that counts, or -1 at the end.
    int peek() {
        while (m_pos < m_length && (m_text[m_pos] == '\t' || m_text[m_pos] == '\n'))
            m_pos++;
        // The cast keeps bytes of 0x80 and above positive: 0xFF reads as 255 and cannot be taken
        // for the end marker -1.
        return m_pos < m_length ? std::uint8_t(m_text[m_pos]) : -1;
    }
    void next() {
        if (peek() >= 0)
            m_pos++;
    }
    bool atEnd() { return peek() < 0; }
    void skipLine() {
        for (int c = peek(); c >= 0; c = peek()) {
            next();
            // The CR is consumed with its line; the LF of a CR LF pair is passed over by the next
            // peek.
            if (c == '\r')
                return;
        }
    }

private:
    const char* m_text;
    int m_length;
    int m_pos;
};

// Parses name or title lines: "_", `digits` digits, spaces, ",", up to `width` characters up to
// the CR. write(number, value) gets each good line's number and its padded value.
template <typename Write>
int parseItemLines(TReader r, int digits, int lowest, int highest, std::size_t width, char control,
                   Write write) {
    // Each good line is stored as soon as it is read, and a bad one is passed over without undoing
    // those before it.
    int written = 0;
    while (!r.atEnd()) {
        const int c = r.peek();
        if (c == '\r' || c == ' ') {
            r.next();
            continue;
        }
        if (c != '_') {
            r.skipLine();
            continue;
        }
        r.next();
        int number = 0;
        bool good = true;
        // Exactly `digits` digits are needed. With 2, "_7,Vox" fails at the comma, and "_007,Vox"
        // fails below because a 7 stands where the comma should be.
        for (int d = 0; d < digits && good; d++) {
            const int digit = r.peek();
            good = digit >= '0' && digit <= '9';
            if (good) {
                number = number * 10 + (digit - '0');
                r.next();
            }
        }
        while (good && r.peek() == ' ')
            r.next();
        if (!good || r.peek() != ',' || number < lowest || number > highest) {
            r.skipLine();
            continue;
        }
        r.next();
        std::string value(width, ' ');
        std::size_t got = 0;
        for (int v = r.peek(); v >= 0 && v != '\r'; v = r.peek()) {
            // Characters past the width are read and dropped, so the reader still reaches the CR.
            // With width 4, "Vox" gives "Vox " and "Vocals" gives "Voca". Control characters
            // become the caller's `control`: a space in names, 0x7F in titles.
            if (got < width)
                value[got++] = v < 32 ? control : char(v);
            r.next();
        }
        r.next(); // the CR, if any
        // A line with nothing after the comma, such as "_005,", is left out, so the empty title
        // lines of an export do not overwrite entries when they come back in. A value of spaces
        // counts as text and is stored.
        if (got > 0) {
            write(number, value);
            written++;
        }
    }
    // Success means that at least one line reached write; a text with only bad or empty lines
    // reports a mismatch.
    return written > 0 ? kErrNone : kErrHeaderMismatch;
}

// The rows of a patch section in the current or the previous layout.
std::vector<std::pair<const TPatchRow*, int>> sectionRows(int section, bool previous) {
    const TSection& s = kSections[section];
    const int last = previous && section == kPatchOutSection ? kPreviousLastRow : s.lastRow;
    std::vector<std::pair<const TPatchRow*, int>> rows;
    for (int i = s.firstRow; i <= last; i++) {
        const TPatchRow& row = patchRows()[std::size_t(i)];
        // A smaller channel count uses the same labels from the front: 12 channels of a GEQ row
        // are GEQ1-GEQ9 and GEQA-GEQC.
        rows.emplace_back(&row, previous ? row.previousChannels : row.channels);
    }
    return rows;
}

// Checks that every line of every row stands in the text, then (apply) writes the sources. The
// check covers everything the apply pass refuses, so a refused text changes nothing.
int parsePatchLines(CMixerMemory& memory, int section, bool previous, const char* text, int length, int start,
                    bool apply) {
    TReader r(text, length, start);
    for (const auto& [row, channels] : sectionRows(section, previous)) {
        CElement* module = memory.element(row->module);
        const std::vector<TName>& table = sourceTables()[row->sources];
        std::size_t line = 0;
        for (int ch = 0; ch < channels; ch++)
            for (int p = row->firstParam; p <= row->lastParam; p++, line++) {
                const TName& label = row->labels[line];
                for (char expected : label) {
                    // The lines must follow the rows without gaps. A line that is missing, or a
                    // blank or foreign one between two others, puts the wrong character here and
                    // ends the pass.
                    if (r.peek() != std::uint8_t(expected))
                        return kErrHeaderMismatch;
                    r.next();
                }
                if (r.peek() != ',')
                    return kErrHeaderMismatch;
                r.next();
                std::string name;
                for (int c = r.peek(); c >= 0 && c != '\r'; c = r.peek()) {
                    name.push_back(char(c));
                    r.next();
                }
                // Reaching the end here means the line has no CR, so the last line of the text
                // needs one too. An empty name is accepted and matches no source below.
                if (r.atEnd() || name.size() > std::size_t(kLongestSourceName))
                    return kErrHeaderMismatch;
                r.next();
                // A row whose module is null is still read through, which keeps the reader in step
                // with the rows after it.
                if (!apply || module == nullptr)
                    continue;
                // Only the first four characters are compared, so "AD 1" and "AD 1 Kick" choose
                // the same source. A shorter name is padded, so "TB" still matches "TB  " when its
                // trailing spaces were lost.
                name.resize(std::max<std::size_t>(name.size(), 4), ' ');
                // The search ends at the lower of the module's maximum and the last table entry,
                // so a source beyond the parameter's range is not found. A name without a match,
                // such as the four spaces an export may write, leaves the setting as it is, while
                // "NONE" is found at 0 and stored.
                const int highest = std::min(module->maxValue(p, 0), int(table.size()) - 1);
                for (int v = 0; v <= highest; v++)
                    if (name.compare(0, 4, table[std::size_t(v)]) == 0) {
                        module->setValue(ch, p, v, kClientAll, 2);
                        break;
                    }
            }
    }
    return kErrNone;
}

int importPatches(CMixerMemory& memory, int section, bool previous, const char* text, int length, int start) {
    // The first pass only checks, from the same start, so a mismatch in the last line is known
    // before the second pass stores the first value.
    const int r = parsePatchLines(memory, section, previous, text, length, start, false);
    if (r != kErrNone)
        return r;
    return parsePatchLines(memory, section, previous, text, length, start, true);
}

// The number of title lines without data, or -1 without library entries.
int emptyTitles(CMixerMemory& memory, int library) {
    ILibraryEntries* entries = libraryEntries(memory);
    if (entries == nullptr)
        return -1;
    int empty = 0;
    // The bounds and the counter are int, so the loop ends even if the last entry is 65535, where
    // a 16-bit counter would wrap to 0. With first 1 and last 0, as for an unknown kind, nothing
    // is counted.
    const int first = entries->firstEntryNumber(memory, library),
              last = entries->lastEntryNumber(memory, library);
    for (int e = first; e <= last; e++)
        empty += entries->isValidEntry(memory, library, std::uint16_t(e), false) ? 0 : 1;
    return empty;
}

// The exact length of a section's export; 0 for a title section without library entries.
std::uint32_t exportLength(CMixerMemory& memory, int section) {
    const TSection& s = kSections[section];
    if (s.kind == kNames)
        return headerLength(s) + kNameLine * std::uint32_t(s.items);
    if (s.kind == kPatches) {
        std::uint32_t lines = 0;
        for (const auto& [row, channels] : sectionRows(section, false))
            lines += std::uint32_t(channels * (row->lastParam - row->firstParam + 1));
        return headerLength(s) + kPatchLine * lines;
    }
    ILibraryEntries* entries = libraryEntries(memory);
    // 0 can stand for "not available" because a real length includes at least the header and its
    // CR LF.
    if (entries == nullptr)
        return 0;
    const int first = entries->firstEntryNumber(memory, s.firstRow),
              last = entries->lastEntryNumber(memory, s.firstRow);
    const int empty = emptyTitles(memory, s.firstRow);
    // A range whose last number lies below its first has no lines. In the scene section, 3 entries
    // of which 1 is empty come to 13 + 2 * 23 + 7 = 66 bytes.
    const int all = std::max(0, last - first + 1);
    return headerLength(s) + kTitleLine * std::uint32_t(all - empty) + kEmptyTitleLine * std::uint32_t(empty);
}

} // namespace

const char* nameListSectionHeader(int section) {
    return (section >= 0 && section < kNameListSections) ? kSections[section].header : nullptr;
}

std::uint32_t nameListSectionFixedSize(int section) {
    return (section >= 0 && section < kNameListSections) ? kSections[section].size : 0;
}

int patchSourceCount(TPatchSources table) {
    return (table >= kInputSources && table <= kGeqSources) ? int(sourceTables()[table].size()) : 0;
}

std::string_view patchSourceName(TPatchSources table, int value) {
    // A table number out of range has count 0, so the value fails here before the tables are
    // indexed.
    if (value < 0 || value >= patchSourceCount(table))
        return {};
    return sourceTables()[table][std::size_t(value)];
}

int nameListSectionSize(CMixerMemory* memory, int section, unsigned* size) {
    // Cleared before the other checks, so a refused call leaves 0 behind.
    if (size != nullptr)
        *size = 0;
    if (size == nullptr || section < 0 || section > kNameListLargest)
        return kErrOutOfRange;
    // Gives the size that meets the fixed size of every section; the scene titles set it, at
    // 11536.
    if (section == kNameListLargest) {
        for (const TSection& s : kSections)
            *size = std::max<unsigned>(*size, s.size);
        return kErrNone;
    }
    const TSection& s = kSections[section];
    *size = s.size;
    if (s.kind == kTitles && memory != nullptr) {
        // An empty title line saves the 16 title characters, 23 - 7, and keeps its number, comma
        // and line end. Without library entries the count is -1, which fails the test below, and
        // the full size stands.
        const int empty = emptyTitles(*memory, s.firstRow);
        if (empty > 0)
            *size = s.size - kTitleBytes * unsigned(empty);
    }
    return kErrNone;
}

int exportNameListSection(CMixerMemory* memory, int section, char* buffer, unsigned* length) {
    if (memory == nullptr || buffer == nullptr || length == nullptr || section < 0 ||
        section >= kNameListSections)
        return kErrOutOfRange;
    const TSection& s = kSections[section];
    // *length comes in as the buffer's capacity and goes out as the number of bytes written. The
    // capacity must reach the section's full size even when empty titles make the text shorter. A
    // refused call leaves *length as it was.
    if (*length < s.size)
        return kErrBufferTooSmall;
    const std::uint32_t needed = exportLength(*memory, section);
    // The title branch further down uses the entries pointer without a test of its own; a title
    // section without library entries gives 0 and leaves here.
    if (needed == 0)
        return kErrNotAvailable;
    // A library with more entries than the section's fixed size allows must not overrun the buffer.
    if (*length < needed)
        return kErrBufferTooSmall;

    TWriter w(buffer);
    w.text(s.header, std::strlen(s.header));
    w.endLine();
    char number[8];
    if (s.kind == kNames) {
        const CElement* module = memory->element(s.module);
        for (int n = 1; n <= s.items; n++) {
            // The remainder holds the number to two digits, so the four bytes copied next are "_",
            // the digits and the comma.
            std::snprintf(number, sizeof number, "_%02d,", n % 100);
            w.text(number, 4);
            // A name is one 32-bit value with its first character in the top byte, so the shifts
            // run down from 24: 0x566F7820 comes out as "Vox ". A null module gives 0, which
            // textByte turns into four spaces, and the line keeps its length.
            const auto value =
                std::uint32_t(module != nullptr ? module->readRaw(s.firstChannel + n - 1, 0, 2) : 0);
            for (int shift = 24; shift >= 0; shift -= 8)
                w.byte(textByte(std::uint8_t(value >> shift)));
            w.endLine();
        }
    } else if (s.kind == kPatches) {
        for (const auto& [row, channels] : sectionRows(section, false)) {
            const CElement* module = memory->element(row->module);
            std::size_t line = 0;
            for (int ch = 0; ch < channels; ch++)
                for (int p = row->firstParam; p <= row->lastParam; p++, line++) {
                    w.text(row->labels[line].data(), 4);
                    w.byte(',');
                    const std::string_view name =
                        patchSourceName(row->sources, module != nullptr ? module->readRaw(ch, p, 2) : 0);
                    // chosen: a value beyond the source table is written as four spaces, which an
                    // import leaves alone.
                    w.text(name.empty() ? "    " : name.data(), 4);
                    w.endLine();
                }
        }
    } else {
        ILibraryEntries* entries = libraryEntries(*memory);
        const int library = s.firstRow;
        const int first = entries->firstEntryNumber(*memory, library);
        const int last = entries->lastEntryNumber(*memory, library);
        for (int e = first; e <= last; e++) {
            std::snprintf(number, sizeof number, "_%03d,", e % 1000);
            w.text(number, 5);
            // An invalid entry still gets its number and line end, the 7 bytes exportLength
            // counted for it.
            if (entries->isValidEntry(*memory, library, std::uint16_t(e), false)) {
                char title[kTitleBytes];
                entries->getTitle(*memory, library, std::uint16_t(e), title);
                // The title has no terminating 0, so the loop goes by the array's 16 characters.
                for (char c : title)
                    w.byte(textByte(std::uint8_t(c)));
            }
            w.endLine();
        }
    }
    *length = w.length();
    return kErrNone;
}

int importNameListSection(CMixerMemory* memory, int section, const char* text, int length) {
    if (memory == nullptr || section < 0 || section >= kNameListSections)
        return kErrOutOfRange;
    const TSection& s = kSections[section];
    // Spreadsheet programs write a UTF-8 byte-order mark and end lines in LF
    // alone: the mark is skipped and a lone LF ends a line as CR LF does.
    std::string normalized;
    if (text != nullptr && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    if (text != nullptr && length > 0) {
        normalized.assign(text, std::size_t(length));
        // The test looks at bytes already changed: in two LFs running, the first becomes a CR and
        // the second, now behind a CR, stays an LF the reader ignores, so the blank line
        // disappears. One byte replaces one byte, so length still holds.
        for (std::size_t i = 0; i < normalized.size(); i++)
            if (normalized[i] == '\n' && (i == 0 || normalized[i - 1] != '\r'))
                normalized[i] = '\r';
        // From here text points into `normalized`, which has to live until the parsing is done.
        text = normalized.data();
    }
    const int headerBytes = int(std::strlen(s.header));
    if (text == nullptr || length < headerBytes || std::memcmp(text, s.header, std::size_t(headerBytes)) != 0)
        return kErrHeaderMismatch;
    int start = headerBytes;
    if (start < length)
        start++; // the CR
    if (start < length && text[start] == '\n')
        start++;

    if (s.kind == kNames) {
        CElement* module = memory->element(s.module);
        if (module == nullptr)
            return kErrNotAvailable;
        // Line n goes to channel firstChannel + n - 1, so "_01" of ST,NAME is channel 48. Numbers
        // above the section's item count are passed over.
        return parseItemLines(TReader(text, length, start), 2, 1, s.items, 4, ' ',
                              [&](int n, const std::string& value) {
                                  // Packs the first character into the top byte, the reverse of
                                  // the export: "Vox " becomes 0x566F7820. The casts to uint8_t
                                  // keep a negative char from spreading its sign bits over the
                                  // other characters.
                                  const std::uint32_t word = std::uint32_t(std::uint8_t(value[0])) << 24 |
                                                             std::uint32_t(std::uint8_t(value[1])) << 16 |
                                                             std::uint32_t(std::uint8_t(value[2])) << 8 |
                                                             std::uint8_t(value[3]);
                                  module->setValue(s.firstChannel + n - 1, 0, int(word), kClientAll, 2);
                              });
    }
    if (s.kind == kTitles) {
        ILibraryEntries* entries = libraryEntries(*memory);
        if (entries == nullptr)
            return kErrNotAvailable;
        const int library = s.firstRow;
        // The library's own entry range bounds the accepted numbers. setTitle gets 16 characters,
        // a shorter title being filled up with spaces.
        return parseItemLines(TReader(text, length, start), 3, entries->firstEntryNumber(*memory, library),
                              entries->lastEntryNumber(*memory, library), kTitleBytes, char(0x7F),
                              [&](int entry, const std::string& title) {
                                  entries->setTitle(*memory, library, std::uint16_t(entry), title.data(),
                                                    kClientAll);
                              });
    }
    const int r = importPatches(*memory, section, false, text, length, start);
    // The second attempt starts from unchanged settings because a refused check stores nothing. A
    // text in the previous layout goes from GEQC to 2D1L where the current one expects GEQD, so it
    // fails there and is read again with 12 GEQ channels; for the output patch the second attempt
    // also ends before the OM row.
    if (r == kErrHeaderMismatch && section <= kPreviousLastSection &&
        (section == kPatchInSection || section == kPatchOutSection))
        return importPatches(*memory, section, true, text, length, start);
    return r;
}
