// Turns the readable memory map (console/model/map/) into the C++ tables of the console library:
// the element descriptors, the parameter-type rows, the collection and library descriptors, the
// record layouts and the module-name table. Every cross reference is checked here, so a map that
// contradicts itself fails the build instead of the console.
//
//   zel7a_mapgen <map folder> <output folder> <numbers header>
//
// writes MapTables.cpp and ModuleNameData.cpp into the output folder and the header of module and
// parameter numbers (see writeNumbers).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Carries a message that names the place in the map. main catches std::exception, so errors thrown
// by the standard library end the run the same way.
struct MapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Functions such as Table::column end in a call to this with no return after it, so it must not
// return.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw MapError(where + ": " + what);
}

// Keeps empty cells, so n separators give n + 1 cells. Carriage returns are dropped, which lets
// files with Windows line ends give the same cells.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

long long parseNumber(const std::string& s, const std::string& where) {
    if (s.empty())
        fail(where, "empty number");
    char* end = nullptr;
    // Base 0 accepts decimal and 0x hexadecimal figures, but it also reads a leading zero as
    // octal: "010" is 8.
    const long long v = std::strtoll(s.c_str(), &end, 0);
    // strtoll stops at the first character it cannot use, so anything left over, as in "12a", is
    // an error.
    if (end == nullptr || *end != '\0')
        fail(where, "not a number: '" + s + "'");
    return v;
}

// A tab-separated table: '#' lines are comments, the first other line names the columns.
struct Table {
    std::string file;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    // Runs parallel to rows: the line in the file each row came from, for messages.
    std::vector<int> lines;

    // Columns are found by name, so their order in a file does not matter, and a missing one stops
    // the run at its first use.
    int column(const std::string& name) const {
        for (size_t i = 0; i < columns.size(); i++)
            if (columns[i] == name)
                return int(i);
        fail(file, "no column '" + name + "'");
    }
    const std::string& at(size_t row, const std::string& name) const {
        return rows[row][size_t(column(name))];
    }
    long long num(size_t row, const std::string& name) const {
        return parseNumber(at(row, name), where(row) + " column " + name);
    }
    std::string where(size_t row) const { return file + ":" + std::to_string(lines[row]); }
};

Table readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail(path, "cannot open");
    Table t;
    t.file = path;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Comment and blank lines are counted too, so that the number in a message is the one an
        // editor shows.
        n++;
        if (line.empty() || line[0] == '#')
            continue;
        auto cells = split(line, '\t');
        if (t.columns.empty()) {
            t.columns = cells;
            continue;
        }
        // A row with a missing or extra tab stops here. Table::at relies on equal cell counts, as
        // it indexes the row without checking.
        if (cells.size() != t.columns.size())
            fail(path + ":" + std::to_string(n), "expected " + std::to_string(t.columns.size()) + " cells");
        t.rows.push_back(cells);
        t.lines.push_back(n);
    }
    return t;
}

// ---- the map in memory

struct TypeRow {
    std::string label;
    // A code from storageCode, not a size.
    int storage = 0;
    // Held in 64 bits so that u32 limits up to 4294967295 and negative limits compare correctly.
    // writeTables folds them into 32 bits.
    long long minimum = 0, maximum = 0, defaultValue = 0;
    int editCheck = 0, dynamicRange = 0, dynamicDefault = 0, readOverride = 0;
    int pairKind = 0, pairAction = 0, initialValue = 0;
    // Chosen limits and where they come from (empty source: both limits are stated).
    bool chosenMin = false, chosenMax = false;
    std::string limitSource, limitWhy;
};

// A parameter's number is its index in Module::params. element is a separate number, and the two
// need not agree.
struct Param {
    int element = 0;
    std::string name;
    // Index into Map::types.
    int typeRow = 0;
    int group = 0;
};

// A module's number is its index in Map::modules. The params start empty and are filled by
// readBlock.
struct Module {
    std::string name;
    int channels = 0, pool = 0, preview = 0;
    unsigned dirtyMask = 0;
    int handler = 0, groups = 0;
    std::vector<Param> params;
};

// last stands before first, the order in which writeTables emits them; the brace initializers in
// readLayouts depend on it.
struct LayoutRow {
    int channels, module, last, first, flags;
};

struct Layout {
    int kind, version;
    std::string converter;
    std::vector<LayoutRow> rows;
};

// Shared by collections and library variants. For a variant, libraryNumber holds the column
// "state" and slices the column "enable" (see readCollectionRow).
struct CollectionRow {
    int recordVersion, kind, currentVersion, applicability, initialData, postStore, preStore, postRecall,
        preRecall, libraryNumber, slices, flags;
    long long extraLength;
};

// first and last apply to the library as a whole, while each variant has a descriptor row of its
// own.
struct Library {
    int first, last, readOnly;
    std::vector<CollectionRow> variants;
};

// Entries 1 to 6 are the first module numbers of the six block files. They are fixed here, so
// adding or removing a module means changing them, along with the module count in readModules.
const int kBlockOffsets[8] = {0, 0, 125, 133, 143, 146, 279, 400};

// In the byte kinds the low seven bits are the size in bytes and 0x80 marks a signed kind; "bit"
// is 0. recordBits depends on this form.
int storageCode(const std::string& s, const std::string& where) {
    static const std::map<std::string, int> codes = {{"bit", 0x00}, {"u8", 0x01}, {"u16", 0x02},
                                                     {"u32", 0x04}, {"i8", 0x81}, {"i16", 0x82},
                                                     {"i32", 0x84}};
    auto it = codes.find(s);
    if (it == codes.end())
        fail(where, "unknown storage kind '" + s + "'");
    return it->second;
}

// The default branch stands for i32 (0x84), the one code of storageCode without a case.
void storageRange(int code, long long* lo, long long* hi) {
    switch (code) {
    case 0x00:
        *lo = 0, *hi = 1;
        break;
    case 0x01:
        *lo = 0, *hi = 255;
        break;
    case 0x02:
        *lo = 0, *hi = 65535;
        break;
    case 0x04:
        *lo = 0, *hi = 4294967295LL;
        break;
    case 0x81:
        *lo = -128, *hi = 127;
        break;
    case 0x82:
        *lo = -32768, *hi = 32767;
        break;
    default:
        *lo = -2147483648LL, *hi = 2147483647LL;
        break;
    }
}

// A value the console's rules, fix-ups or the console itself write into a parameter (written.tsv).
struct Written {
    int module, param, channel;
    long long lowest, highest;
    std::string by;
};

// A value-name table the windows show a parameter through (displays.tsv).
struct Display {
    int module, param, display;
    // -1 means the table is shown without a condition, and whenFirst and whenLast are then unused.
    int whenParam = -1;
    long long whenFirst = 0, whenLast = 0;
    std::string where;
};

// Filled by the read functions in the order main calls them. Rows refer to each other by index
// into these vectors, so no reader may reorder or remove what an earlier one added.
struct Map {
    std::vector<TypeRow> types;
    std::vector<Display> displays;
    std::vector<Module> modules;
    std::map<std::string, int> moduleByName;
    std::vector<Layout> layouts;
    std::vector<CollectionRow> collections;
    std::vector<Library> libraries;
    std::vector<Written> written;
    // Per parameter-type row: the storage kind records hold its values in (record_forms.tsv; the
    // row's own storage kind where the file names no other).
    std::vector<int> recordKinds;
};

// A note of the map must fit a C++ string as it stands.
void checkNote(const std::string& where, const std::string& note) {
    // writeTables puts notes between quotes without escaping them, so either character would break
    // the generated source.
    if (note.find('"') != std::string::npos || note.find('\\') != std::string::npos)
        fail(where, "the note may hold no quote or backslash");
}

// A limit no stated figure fixes says where it comes from (so a limit at its storage kind's own
// limit, no range a console holds by itself, is stated or says where it comes from). limits is
// "<source>: <why>", the source display (the display the windows show it through ends there),
// console (what a console of this kind holds) or stated (it follows from a stated figure); "-"
// where both limits are stated.
void readLimitNote(const Table& t, size_t i, TypeRow& r) {
    const std::string w = t.where(i);
    // The cell is a comma-separated list: "min", "max" or "min,max". Other words set neither flag.
    for (const std::string& field : split(t.at(i, "chosen"), ',')) {
        r.chosenMin = r.chosenMin || field == "min";
        r.chosenMax = r.chosenMax || field == "max";
    }
    const std::string note = t.at(i, "limits");
    if (note != "-") {
        const auto colon = note.find(": ");
        // Without ": " both parts stay empty and the source check below refuses the note.
        // "display: list ends at 9" gives "display" and "list ends at 9".
        r.limitSource = colon == std::string::npos ? std::string() : note.substr(0, colon);
        r.limitWhy = colon == std::string::npos ? std::string() : note.substr(colon + 2);
        if (r.limitSource != "display" && r.limitSource != "console" && r.limitSource != "stated")
            fail(w, "limits: say \"display: ...\", \"console: ...\" or \"stated: ...\"");
        if (r.limitWhy.empty())
            fail(w, "limits: say why");
        checkNote(w, note);
    }
    // Together with the next test this makes limitSource non-empty exactly when a limit is chosen,
    // so writeTables can decide on limitSource alone whether to print a note.
    if ((r.chosenMin || r.chosenMax) && r.limitSource.empty())
        fail(w, "a chosen limit says where it comes from (column limits)");
    if (!r.chosenMin && !r.chosenMax && !r.limitSource.empty())
        fail(w, "limits of a row whose limits are stated");
}

void readTypes(Map& map, const std::string& dir) {
    Table t = readTable(dir + "/param_types.tsv");
    for (size_t i = 0; i < t.rows.size(); i++) {
        const std::string w = t.where(i);
        // Parameters refer to a type by its position in the table, so a row that was moved or left
        // out would silently change their types.
        if (t.num(i, "row") != static_cast<long long>(i))
            fail(w, "rows must be numbered 0, 1, 2 ... in order");
        TypeRow r;
        r.label = t.at(i, "label");
        r.storage = storageCode(t.at(i, "storage"), w);
        r.minimum = t.num(i, "min");
        r.maximum = t.num(i, "max");
        r.defaultValue = t.num(i, "default");
        long long lo, hi;
        storageRange(r.storage, &lo, &hi);
        // An i8 row may reach from -128 to 127; a maximum of 128 fails. Equal limits are allowed.
        if (r.minimum < lo || r.maximum > hi || r.minimum > r.maximum)
            fail(w, "limits outside the storage kind or reversed");
        if (r.defaultValue < r.minimum || r.defaultValue > r.maximum)
            fail(w, "default outside the limits");
        // Reads a column of selector numbers; top is the highest number allowed, itself included.
        auto id = [&](const char* col, int top) {
            const long long v = t.num(i, col);
            if (v < 0 || v > top)
                fail(w, std::string(col) + " out of range");
            return int(v);
        };
        r.editCheck = id("editcheck", 95);
        r.dynamicRange = id("dynrange", 37);
        r.dynamicDefault = id("dyndefault", 5);
        r.readOverride = id("readoverride", 14);
        r.pairKind = id("pairkind", 12);
        r.pairAction = id("pairaction", 24);
        r.initialValue = id("init", 3);
        readLimitNote(t, i, r);
        map.types.push_back(r);
    }
}

void readModules(Map& map, const std::string& dir) {
    Table t = readTable(dir + "/modules.tsv");
    for (size_t i = 0; i < t.rows.size(); i++) {
        const std::string w = t.where(i);
        // The row position becomes the module number, which the block files, the module ranges in
        // the layouts and the generated constants all use.
        if (t.num(i, "module") != static_cast<long long>(i))
            fail(w, "modules must be numbered 0, 1, 2 ... in order");
        Module m;
        m.name = t.at(i, "name");
        m.channels = int(t.num(i, "channels"));
        m.pool = int(t.num(i, "pool"));
        m.preview = int(t.num(i, "preview"));
        m.dirtyMask = unsigned(t.num(i, "dirtymask"));
        m.handler = int(t.num(i, "handler"));
        m.groups = int(t.num(i, "groups"));
        // The limits follow from the packing in writeTables: the channel count goes into half a
        // word, and the dirty mask must stay in the low 13 bits of the flags word, clear of the
        // preview bit.
        if (m.channels < 1 || m.channels > 0xFFFF || m.handler < 0 || m.handler > 153 || m.dirtyMask > 0x1FFF)
            fail(w, "channel count, handler or dirty mask out of range");
        if (!(m.pool <= 17 || m.pool == 31) || m.preview < 0 || m.preview > 1)
            fail(w, "bad pool or preview flag");
        // emplace leaves the map unchanged and returns false for a name already present. Later
        // files name modules by name, so a second use would be ambiguous.
        if (!map.moduleByName.emplace(m.name, int(i)).second)
            fail(w, "module name '" + m.name + "' used twice");
        map.modules.push_back(m);
    }
    // kBlockOffsets is written for this number of modules, so another count must not get through
    // unnoticed.
    if (map.modules.size() != 402)
        fail(t.file, "expected 402 modules");
}

// Adds the parameters of one block file to modules that readModules has already created, and
// checks their type rows, so types and modules must both be loaded first.
void readBlock(Map& map, const std::string& path) {
    Table t = readTable(path);
    for (size_t i = 0; i < t.rows.size(); i++) {
        const std::string w = t.where(i);
        const long long m = t.num(i, "module");
        if (m < 0 || m >= static_cast<long long>(map.modules.size()))
            fail(w, "no such module");
        Module& mod = map.modules[size_t(m)];
        // The file gives both number and name. Comparing them catches rows left behind after
        // modules were renumbered.
        if (t.at(i, "module_name") != mod.name)
            fail(w, "module name differs from modules.tsv");
        // The next number expected is the count read so far. Rows of different modules may be
        // mixed, but those of one module must come in order.
        if (t.num(i, "param") != static_cast<long long>(mod.params.size()))
            fail(w, "parameters of a module must be numbered 0, 1, 2 ... in order");
        Param p;
        p.element = int(t.num(i, "element"));
        p.name = t.at(i, "element_name");
        p.typeRow = int(t.num(i, "typerow"));
        p.group = int(t.num(i, "group"));
        if (p.name.empty() || p.element < 0 || p.element > 255)
            fail(w, "bad element name or number");
        if (p.typeRow < 0 || p.typeRow >= int(map.types.size()))
            fail(w, "no such type row");
        // A module with a group count of 0 can therefore take no parameters.
        if (p.group < 0 || p.group >= mod.groups)
            fail(w, "group not below the module's group count");
        mod.params.push_back(p);
    }
}

// The index of a parameter of a module by its name, -1 for none.
int paramIndex(const Module& m, const std::string& name) {
    // Returns the first match. Names used twice in a module are refused later, by writeNumbers.
    for (size_t p = 0; p < m.params.size(); p++)
        if (m.params[p].name == name)
            return int(p);
    return -1;
}

// The module a row of a table names in its column module_name, and its number.
const Module& moduleNamed(const Map& map, const Table& t, size_t i, int* number) {
    // Fails when the name is unknown, so callers may use both the reference and the number without
    // a test. The reference points into map.modules.
    const auto mod = map.moduleByName.find(t.at(i, "module_name"));
    if (mod == map.moduleByName.end())
        fail(t.where(i), "no such module");
    *number = mod->second;
    return map.modules[size_t(mod->second)];
}

// The values written into a parameter must fit its storage kind and its static limits, or a write
// would be cut or clamped and the setting silently changed.
void readWritten(Map& map, const std::string& dir) {
    Table t = readTable(dir + "/written.tsv");
    for (size_t i = 0; i < t.rows.size(); i++) {
        const std::string w = t.where(i);
        int number = 0;
        const Module& m = moduleNamed(map, t, i, &number);
        // The parameter index is set to -1 until the lookup below replaces it.
        Written v{number,       -1, int(t.num(i, "channel")), t.num(i, "lowest"), t.num(i, "highest"),
                  t.at(i, "by")};
        v.param = paramIndex(m, t.at(i, "element_name"));
        if (v.param < 0)
            fail(w, "no parameter '" + t.at(i, "element_name") + "' in " + m.name);
        // Channels count from 0, so a module with 8 channels takes 0 to 7.
        if (v.channel < 0 || v.channel >= m.channels || v.lowest > v.highest)
            fail(w, "channel outside the module or values reversed");
        checkNote(w, v.by);
        const TypeRow& r = map.types[size_t(m.params[size_t(v.param)].typeRow)];
        long long lo, hi;
        storageRange(r.storage, &lo, &hi);
        // readTypes keeps the limits inside the storage kind, so the test after this one would
        // catch these values as well. Testing storage first gives the message that names the real
        // obstacle: 300 in a u8 row needs another storage kind, not wider limits.
        if (v.lowest < lo || v.highest > hi)
            fail(w, m.name + "/" + m.params[size_t(v.param)].name + " cannot hold " +
                        std::to_string(v.lowest) + ".." + std::to_string(v.highest) + " in its storage kind");
        if (v.lowest < r.minimum || v.highest > r.maximum)
            fail(w, m.name + "/" + m.params[size_t(v.param)].name + ": " + std::to_string(v.lowest) + ".." +
                        std::to_string(v.highest) + " lies outside the limits of its type row");
        map.written.push_back(v);
    }
}

// The parameters names stands for in a module: "a..b" those from a to b in parameter order,
// "x{n..m}y" the names xny for the numbers n to m, "a" a alone.
std::vector<int> paramRun(const Module& m, const std::string& names, const std::string& where) {
    std::vector<int> out;
    const auto brace = names.find('{');
    if (brace != std::string::npos) {
        // For "x{2..4}y" the brace is at 1, the dots at 3 and the closing brace at 6. The
        // substrings give 2 and 4, and the loop looks up x2y, x3y and x4y.
        const auto close = names.find('}', brace);
        const auto dots = names.find("..", brace);
        if (close == std::string::npos || dots == std::string::npos || dots > close)
            fail(where, "numbered names: \"x{n..m}y\"");
        const long long first = parseNumber(names.substr(brace + 1, dots - brace - 1), where);
        const long long last = parseNumber(names.substr(dots + 2, close - dots - 2), where);
        for (long long n = first; n <= last; n++) {
            const std::string name = names.substr(0, brace) + std::to_string(n) + names.substr(close + 1);
            const int p = paramIndex(m, name);
            if (p < 0)
                fail(where, "no parameter '" + name + "' in " + m.name);
            out.push_back(p);
        }
        // Reversed numbers such as {4..2} leave the loop without a turn and end here.
        if (out.empty())
            fail(where, "numbered names: none");
        return out;
    }
    const auto dots = names.find("..");
    // Without dots, substr takes the whole string, so a single name becomes a run from itself to
    // itself.
    const int first = paramIndex(m, names.substr(0, dots));
    const int last = dots == std::string::npos ? first : paramIndex(m, names.substr(dots + 2));
    // An unknown last name gives -1, which is below any valid first index, so this one comparison
    // catches both unknown and reversed ends.
    if (first < 0 || last < first)
        fail(where, "no parameters '" + names + "' in " + m.name);
    for (int p = first; p <= last; p++)
        out.push_back(p);
    return out;
}

// The value-name tables the windows show parameters through. when: "-" or "<element>=a..b" (or
// "=a"), another parameter of the module on the same channel that decides whether the table is
// shown.
void readDisplays(Map& map, const std::string& dir) {
    Table t = readTable(dir + "/displays.tsv");
    for (size_t i = 0; i < t.rows.size(); i++) {
        const std::string w = t.where(i);
        int number = 0;
        const Module& m = moduleNamed(map, t, i, &number);
        // Holds what the parameters of the row share. The loop at the end fills in param and
        // stores one copy for each of them.
        Display d{number, -1, int(t.num(i, "display")), -1, 0, 0, std::string()};
        if (d.display < 0)
            fail(w, "a value-name table has a number from 0");
        d.where = t.at(i, "where");
        if (d.where.empty())
            fail(w, "say which windows show it");
        checkNote(w, d.where);
        const std::string when = t.at(i, "when");
        if (when != "-") {
            const auto eq = when.find('=');
            if (eq == std::string::npos)
                fail(w, "when: \"<element>=a..b\"");
            // The condition is looked up in the same module as the shown parameter, so it cannot
            // refer to another module.
            d.whenParam = paramIndex(m, when.substr(0, eq));
            if (d.whenParam < 0)
                fail(w, "no parameter '" + when.substr(0, eq) + "' in " + m.name);
            const std::string values = when.substr(eq + 1);
            const auto dots = values.find("..");
            d.whenFirst = parseNumber(values.substr(0, dots), w);
            // "kMode=2..5" gives 2 and 5, while "kMode=3" gives 3 for both ends.
            d.whenLast = dots == std::string::npos ? d.whenFirst : parseNumber(values.substr(dots + 2), w);
            if (d.whenLast < d.whenFirst)
                fail(w, "when: values reversed");
        }
        for (int p : paramRun(m, t.at(i, "element_name"), w)) {
            d.param = p;
            map.displays.push_back(d);
        }
    }
}

// Bits a value of a storage kind takes in a record (a bit: 1).
int recordBits(int code) {
    // Masking off the sign flag leaves the byte count: i16 is 0x82, so 2 bytes and 16 bits.
    return code == 0x00 ? 1 : 8 * (code & 0x7F);
}

// Rows that records hold narrower than the memory. A record form must be narrower than the row's
// storage (a wider one would hold nothing the memory has), and no scene module may use the row:
// the scene library's records hold the scene modules at their image positions, which the memory's
// storage kinds make.
void readRecordForms(Map& map, const std::string& dir) {
    // Starts from each row's own storage kind, so the vector has one entry per type row and the
    // file needs to list just the exceptions.
    map.recordKinds.clear();
    for (const TypeRow& r : map.types)
        map.recordKinds.push_back(r.storage);
    Table t = readTable(dir + "/record_forms.tsv");
    std::set<long long> seen;
    for (size_t i = 0; i < t.rows.size(); i++) {
        const std::string w = t.where(i);
        const long long row = t.num(i, "typerow");
        // insert returns false for a row already seen, so a second entry cannot quietly replace
        // the first.
        if (row < 0 || row >= static_cast<long long>(map.types.size()) || !seen.insert(row).second)
            fail(w, "no such type row, or the row is listed twice");
        const TypeRow& r = map.types[size_t(row)];
        if (t.at(i, "label") != r.label)
            fail(w, "label differs from param_types.tsv");
        const int kind = storageCode(t.at(i, "record"), w);
        // An equal width is refused too: u8 to i8 is an error, while u16 to u8 or u8 to bit
        // passes.
        if (recordBits(kind) >= recordBits(r.storage))
            fail(w, "the record form is not narrower than the row's storage kind");
        if (t.at(i, "lost").empty() || t.at(i, "lost").find('"') != std::string::npos)
            fail(w, "say what the record cannot carry (no quotes)");
        // Looks through the parameters of every module for users of this row in pool 0, so the
        // block files must have been read before.
        for (size_t m = 0; m < map.modules.size(); m++)
            for (const Param& p : map.modules[m].params)
                if (p.typeRow == int(row) && map.modules[m].pool == 0)
                    fail(w, map.modules[m].name + " is a scene module: its records follow the image");
        map.recordKinds[size_t(row)] = kind;
    }
}

// "3-9" or "5": a parameter range.
bool parseRange(const std::string& s, int* first, int* last) {
    // Numbers here are decimal, unlike in parseNumber, and the dash is always a separator, so a
    // negative number is refused. The outputs may have been changed even when the result is false.
    const auto dash = s.find('-');
    char* end = nullptr;
    if (dash == std::string::npos) {
        *first = *last = int(std::strtol(s.c_str(), &end, 10));
        return end != nullptr && *end == '\0' && !s.empty();
    }
    const std::string a = s.substr(0, dash), b = s.substr(dash + 1);
    *first = int(std::strtol(a.c_str(), &end, 10));
    if (a.empty() || *end != '\0')
        return false;
    *last = int(std::strtol(b.c_str(), &end, 10));
    return !b.empty() && *end == '\0';
}

void readLayouts(Map& map, const std::string& dir) {
    const std::string path = dir + "/record_layouts.txt";
    std::ifstream in(path);
    if (!in)
        fail(path, "cannot open");
    std::string line;
    int n = 0;
    // Points at the last element of map.layouts. Adding a layout may move the vector's storage, so
    // the pointer is set again right after each push_back.
    Layout* cur = nullptr;
    // The flags of the latest kind line; rows that give no flags of their own take these.
    int common = 0;
    bool explicitChecksum = false;
    // at throws when a name is missing, and main reports that like any other error.
    const int title = map.moduleByName.at("kBackupLibraryTitle");
    const int checksum = map.moduleByName.at("kBackupLibraryCheckSum");
    // Closes the current layout with a checksum row unless the text placed one itself. It has to
    // run before the next layout starts and once more after the last line.
    auto finish = [&]() {
        if (cur != nullptr && !explicitChecksum)
            cur->rows.push_back({1, checksum, 0, 0, 0x1800});
    };
    while (std::getline(in, line)) {
        n++;
        const std::string w = path + ":" + std::to_string(n);
        // Unlike in the tables, a comment may also follow text on the same line.
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tok;
        for (std::string s; words >> s;)
            tok.push_back(s);
        if (tok.empty())
            continue;
        if (tok[0] == "kind") {
            finish();
            // Six words without a converter, eight with one: the values stand at the odd positions
            // 1, 3, 5 and 7.
            if (tok.size() != 6 && tok.size() != 8)
                fail(w, "expected: kind <k> version <v> flags <f> [converter <name>]");
            map.layouts.push_back({int(parseNumber(tok[1], w)), int(parseNumber(tok[3], w)), "", {}});
            cur = &map.layouts.back();
            common = int(parseNumber(tok[5], w));
            if (tok.size() == 8)
                cur->converter = tok[7];
            explicitChecksum = false;
            // Every layout opens with the same four rows: parameters 0 to 3 of the title module,
            // then one parameter from each of the three modules numbered after it. The map must
            // keep those four modules together in this order.
            cur->rows.push_back({1, title, 3, 0, 0xD800});
            cur->rows.push_back({1, title + 1, 0, 0, 0x9800});
            cur->rows.push_back({1, title + 2, 0, 0, 0x9800});
            cur->rows.push_back({1, title + 3, 0, 0, 0xD800});
            continue;
        }
        if (cur == nullptr)
            fail(w, "row before the first kind line");
        if (tok[0] == "checksum") {
            cur->rows.push_back({1, checksum, 0, 0, 0x1800});
            explicitChecksum = true;
            continue;
        }
        // "modules a-b [flags]" adds whole modules: their full channel count and parameters 0 to
        // the last. Both ends of the range are included.
        if (tok[0] == "modules") {
            int a, b;
            if (tok.size() < 2 || !parseRange(tok[1], &a, &b) || a > b || b >= int(map.modules.size()))
                fail(w, "bad module range");
            const int flags = tok.size() > 2 ? int(parseNumber(tok[2], w)) : common;
            for (int m = a; m <= b; m++)
                cur->rows.push_back({map.modules[size_t(m)].channels, m,
                                     int(map.modules[size_t(m)].params.size()) - 1, 0, flags});
            continue;
        }
        auto it = map.moduleByName.find(tok[0]);
        if (it == map.moduleByName.end())
            fail(w, "unknown module '" + tok[0] + "'");
        const Module& mod = map.modules[size_t(it->second)];
        // A bare name stands for the whole module; the words after it narrow the row and may come
        // in any order.
        LayoutRow r{mod.channels, it->second, int(mod.params.size()) - 1, 0, common};
        for (size_t k = 1; k < tok.size(); k++) {
            const std::string& s = tok[k];
            // Told apart by their start: "x8" sets the channels, "0x1800" the flags, and "3-9" or
            // "5" the parameters. With several words of one form, the last one counts.
            if (s[0] == 'x')
                r.channels = int(parseNumber(s.substr(1), w));
            else if (s.rfind("0x", 0) == 0)
                r.flags = int(parseNumber(s, w));
            else if (!parseRange(s, &r.first, &r.last))
                fail(w, "bad parameter range '" + s + "'");
        }
        // Checked after the whole line is read, since a default and a given value have to fit
        // together.
        if (r.first < 0 || r.first > r.last || r.last >= int(mod.params.size()))
            fail(w, "parameters outside the module");
        if (r.channels < 1 || r.channels > mod.channels)
            fail(w, "more channels than the module has");
        cur->rows.push_back(r);
    }
    // The last layout has no kind line after it, so its checksum row is added here.
    finish();
    std::set<std::pair<int, int>> seen;
    for (const Layout& l : map.layouts) {
        // A second layout for the same kind and version would give two arrays of the same name in
        // the generated source.
        if (l.kind < 0 || l.kind >= 40 || l.version < 0 || !seen.insert({l.kind, l.version}).second)
            fail(path, "kind " + std::to_string(l.kind) + " version " + std::to_string(l.version) +
                           " is bad or twice");
    }
    // Ensures that each of the 40 format arrays written by writeTables has at least one entry and
    // that its first entry is a real layout.
    for (int k = 0; k < 40; k++)
        if (!seen.count({k, 0}))
            fail(path, "kind " + std::to_string(k) + " has no version 0");
}

CollectionRow readCollectionRow(const Table& t, size_t i, bool library) {
    CollectionRow c;
    c.kind = int(t.num(i, "kind"));
    c.currentVersion = int(t.num(i, "version"));
    // The table has no column for this one; it follows the current version.
    c.recordVersion = c.currentVersion;
    c.applicability = int(t.num(i, "applicability"));
    c.initialData = int(t.num(i, "initialdata"));
    c.postStore = int(t.num(i, "poststore"));
    c.preStore = int(t.num(i, "prestore"));
    c.postRecall = int(t.num(i, "postrecall"));
    c.preRecall = int(t.num(i, "prerecall"));
    // The two tables name these columns differently, but both values go into the same places of
    // the generated row.
    c.libraryNumber = int(t.num(i, library ? "state" : "library"));
    c.slices = int(t.num(i, library ? "enable" : "slices"));
    c.flags = int(t.num(i, "flags"));
    c.extraLength = t.num(i, "extralength");
    // kind must index the 40 record kinds, and slices and flags are each written as a single byte.
    if (c.kind < 0 || c.kind >= 40 || c.initialData < 0 || c.initialData >= 27 || c.applicability > 6 ||
        c.preStore > 9 || c.postStore > 3 || c.preRecall > 7 || c.postRecall > 15 || c.slices < 0 ||
        c.slices > 255 || c.flags < 0 || c.flags > 255)
        fail(t.where(i), "descriptor value out of range");
    return c;
}

void readCollections(Map& map, const std::string& dir) {
    Table t = readTable(dir + "/collections.tsv");
    for (size_t i = 0; i < t.rows.size(); i++) {
        // The index column is checked and then dropped: the position in the vector is the
        // collection's number.
        if (t.num(i, "index") != static_cast<long long>(i))
            fail(t.where(i), "collections must be numbered 0, 1, 2 ... in order");
        map.collections.push_back(readCollectionRow(t, i, false));
    }
}

void readLibraries(Map& map, const std::string& dir) {
    Table t = readTable(dir + "/libraries.tsv");
    for (size_t i = 0; i < t.rows.size(); i++) {
        const long long lib = t.num(i, "library");
        const long long variant = t.num(i, "variant");
        // The next library number with variant 0 opens a new library. Any other row must continue
        // the last one: (0,0), (0,1), (1,0) is accepted, while (0,0), (0,2) fails.
        if (lib == static_cast<long long>(map.libraries.size()) && variant == 0) {
            map.libraries.push_back(
                {int(t.num(i, "first")), int(t.num(i, "last")), int(t.num(i, "readonly")), {}});
        } else if (lib != static_cast<long long>(map.libraries.size()) - 1 ||
                   variant != static_cast<long long>(map.libraries.back().variants.size())) {
            fail(t.where(i), "libraries and their variants must be listed in order");
        }
        // The row that opens a library also carries its first variant, so every library ends up
        // with at least one.
        map.libraries.back().variants.push_back(readCollectionRow(t, i, true));
    }
}

void checkRecordKinds(const Map& map) {
    // One more than the highest version of a kind. Gaps do not matter here: layouts for versions 0
    // and 2 give 3, so the current version must be 2.
    auto versions = [&](int kind) {
        int n = 0;
        for (const Layout& l : map.layouts)
            if (l.kind == kind)
                n = std::max(n, l.version + 1);
        return n;
    };
    // Without this, a layout added for a new version would go unused until someone also raised the
    // version in the collection or library table, or a row could name a version that has no
    // layout.
    auto check = [&](const CollectionRow& c, const std::string& what) {
        if (c.currentVersion + 1 != versions(c.kind))
            fail(what, "current version is not the highest version with a layout");
    };
    for (size_t i = 0; i < map.collections.size(); i++)
        check(map.collections[i], "collection " + std::to_string(i));
    for (size_t i = 0; i < map.libraries.size(); i++)
        for (const CollectionRow& c : map.libraries[i].variants)
            check(c, "library " + std::to_string(i));
}

// ---- output

const char kGeneratedNote[] =
    "// Generated by tools/mapgen from console/model/map/: edit the map, not this file.\n";

// In C++ the minus sign is not part of the number, and 2147483648 does not fit an int. The lowest
// value is therefore written as an expression that stays within int.
std::string cInt(long long v) {
    if (v == -2147483648LL)
        return "(-2147483647 - 1)";
    return std::to_string(v);
}

// Limits of u32 rows are kept as the bit pattern of the unsigned value.
long long asInt32(long long v) {
    // 4294967295 becomes -1 and 2147483648 becomes -2147483648; values up to 2147483647 pass
    // unchanged.
    return v > 2147483647LL ? v - 4294967296LL : v;
}

std::string hex(unsigned v) {
    // The text takes 11 characters and the closing zero, so 16 is enough.
    char b[16];
    std::snprintf(b, sizeof b, "0x%08Xu", v);
    return b;
}

// Writes seven words, the same for collections and library variants. In the store and recall pairs
// the post value comes before the pre value, so keep this order in step with the code that reads
// the tables.
void collectionWords(std::ostream& o, const CollectionRow& c) {
    o << "    halves(" << c.recordVersion << ", 0), halves(" << c.kind << ", " << c.currentVersion
      << "), halves(" << c.applicability << ", " << c.initialData << "), halves(" << c.postStore << ", "
      << c.preStore << "), halves(" << c.postRecall << ", " << c.preRecall << "), halfAndBytes("
      << c.libraryNumber << ", " << c.slices << ", " << c.flags << "), " << c.extraLength << "u,\n";
}

void writeTables(const Map& map, const std::string& path) {
    std::ofstream o(path);
    o << kGeneratedNote
      << "#include \"console/model/DescriptorTables.h\"\n"
         "#include \"console/model/RecordLayouts.h\"\n\n"
         "using NSTableWords::halfAndBytes;\nusing NSTableWords::halves;\n\n";

    // The table starts with the module count. Each module then takes three words and one more per
    // parameter, so the entries differ in length and have no fixed stride.
    o << "const std::uint32_t gElementDescTable[] = {\n    " << map.modules.size() << "u,\n";
    for (size_t m = 0; m < map.modules.size(); m++) {
        const Module& mod = map.modules[m];
        // Pool from bit 27, preview at bit 24, dirty mask in the low bits. Pool 2 with preview 1
        // and mask 5 gives 0x11000005.
        const unsigned flags = unsigned(mod.pool) << 27 | (mod.preview ? 1u << 24 : 0u) | mod.dirtyMask;
        o << "    // " << m << " " << mod.name << "\n    " << hex(flags) << ", halves(" << mod.channels
          << ", " << mod.handler << "), halves(" << mod.params.size() << ", " << mod.groups << "),";
        for (const Param& p : mod.params)
            o << " halves(" << p.typeRow << ", " << p.group << "),";
        o << "\n";
    }
    o << "};\n\n";

    o << "const TParamTypeDesc gParamTypeTable[] = {\n";
    for (size_t i = 0; i < map.types.size(); i++) {
        const TypeRow& r = map.types[i];
        char kind[8];
        std::snprintf(kind, sizeof kind, "0x%02X", r.storage);
        // The values follow the order of the fields in TParamTypeDesc, as the initializer names
        // none of them. The limits and the default pass through asInt32 because a u32 figure may
        // not fit a signed 32-bit field.
        o << "    {" << cInt(asInt32(r.minimum)) << ", " << cInt(asInt32(r.maximum)) << ", "
          << cInt(asInt32(r.defaultValue)) << ", " << kind << ", " << r.editCheck << ", " << r.dynamicRange
          << ", " << r.dynamicDefault << ", " << r.readOverride << ", " << r.pairKind << ", " << r.pairAction
          << ", " << r.initialValue << "}, // " << i << " " << r.label << "\n";
    }
    o << "};\n\n";

    o << "const std::uint32_t gCollectionDescTable[] = {\n    " << map.collections.size() << "u,\n";
    for (const CollectionRow& c : map.collections)
        collectionWords(o, c);
    o << "};\n\n";

    o << "const std::uint32_t gLibraryDescTable[] = {\n    " << map.libraries.size() << "u,\n";
    for (const Library& l : map.libraries) {
        // Two header words precede the variants, with last before first. The variant count in the
        // second word tells how many seven-word rows follow.
        o << "    halves(" << l.last << ", " << l.first << "), halves(" << l.variants.size() << ", "
          << l.readOnly << "),\n";
        for (const CollectionRow& c : l.variants)
            collectionWords(o, c);
    }
    o << "};\n\n";

    // One byte per type row in the order of gParamTypeTable, so the same index serves both.
    o << "const std::uint8_t gParamRecordKindTable[] = {";
    for (size_t i = 0; i < map.recordKinds.size(); i++) {
        char kind[8];
        std::snprintf(kind, sizeof kind, "0x%02X", map.recordKinds[i]);
        o << (i % 16 == 0 ? "\n    " : " ") << kind << ",";
    }
    o << "\n};\n\n";

    o << "const TMapWrittenValue gMapWrittenValues[] = {\n";
    for (const Written& v : map.written)
        o << "    {" << v.module << ", " << v.param << ", " << v.channel << ", " << cInt(v.lowest) << ", "
          << cInt(v.highest) << ", \"" << v.by << "\"},\n";
    o << "};\nconst unsigned gMapWrittenValueCount = " << map.written.size() << ";\n\n";

    // Also parallel to gParamTypeTable: rows whose limits are both stated get null pointers
    // instead of being left out, which would shift the rows after them.
    o << "const TParamTypeLimitNote gParamTypeLimitNotes[] = {\n";
    for (const TypeRow& r : map.types) {
        o << "    {" << (r.chosenMin ? "true" : "false") << ", " << (r.chosenMax ? "true" : "false") << ", ";
        if (r.limitSource.empty())
            o << "nullptr, nullptr},\n";
        else
            o << "\"" << r.limitSource << "\", \"" << r.limitWhy << "\"},\n";
    }
    o << "};\n\n";

    o << "const TMapDisplay gMapDisplays[] = {\n";
    for (const Display& d : map.displays)
        o << "    {" << d.module << ", " << d.param << ", " << d.display << ", " << d.whenParam << ", "
          << cInt(d.whenFirst) << ", " << cInt(d.whenLast) << ", \"" << d.where << "\"},\n";
    // A C++ array cannot be empty, so an empty list gets one filler row, while the count below
    // stays 0.
    if (map.displays.empty())
        o << "    {0, 0, 0, -1, 0, 0, nullptr},\n";
    o << "};\nconst unsigned gMapDisplayCount = " << map.displays.size() << ";\n\n";

    // Several layouts may name the same converter; the set lets its declaration out once. The
    // declarations stand before the unnamed namespace opens, so that they refer to functions
    // defined in another source file.
    std::set<std::string> converters;
    for (const Layout& l : map.layouts)
        if (!l.converter.empty() && converters.insert(l.converter).second)
            o << "int " << l.converter
              << "(const std::uint8_t* source, std::uint32_t sourceLength, std::uint8_t* destination, "
                 "std::uint32_t destinationLength);\n";
    o << "\nnamespace {\n\n";
    int versions[40] = {};
    for (const Layout& l : map.layouts) {
        // Highest version plus one, as in checkRecordKinds. It sets the length of each format
        // array below and is written out as the version count.
        versions[l.kind] = std::max(versions[l.kind], l.version + 1);
        o << "const std::uint32_t kLayout" << l.kind << "v" << l.version << "[] = {\n    " << l.rows.size()
          << "u,\n";
        // std::hex stays in force on the stream, so std::dec must follow the flags at once or the
        // numbers after them would come out in hexadecimal.
        for (const LayoutRow& r : l.rows)
            o << "    halves(" << r.channels << ", " << r.module << "), halves(" << r.last << ", " << r.first
              << "), halves(0x" << std::hex << r.flags << std::dec << ", 0),\n";
        o << "};\n";
    }
    o << "\n";
    for (int k = 0; k < 40; k++) {
        o << "const TRecordFormat kFormats" << k << "[] = {";
        // The arrays are indexed by version, so a missing one keeps its place with null pointers.
        // Versions 0 and 2 give three entries, the middle one null.
        for (int v = 0; v < versions[k]; v++) {
            const Layout* found = nullptr;
            for (const Layout& l : map.layouts)
                if (l.kind == k && l.version == v)
                    found = &l;
            if (found == nullptr)
                o << "{nullptr, nullptr}, ";
            else
                o << "{kLayout" << k << "v" << v << ", "
                  << (found->converter.empty() ? std::string("nullptr") : found->converter) << "}, ";
        }
        o << "};\n";
    }
    o << "\n} // namespace\n\nconst TRecordFormat* const gRecordFormatTable[kRecordKindTotal] = {\n";
    for (int k = 0; k < 40; k++)
        o << "    kFormats" << k << ",\n";
    // The format arrays do not carry their own length; this table gives it for each kind.
    o << "};\n\nconst std::uint16_t gRecordVersionCount[kRecordKindTotal] = {";
    for (int k = 0; k < 40; k++)
        o << versions[k] << (k < 39 ? ", " : "");
    o << "};\n";
    // Error bits stay set on a stream, so a failed open or an earlier failed write still shows
    // here.
    if (!o)
        fail(path, "cannot write");
}

int blockOf(int module) {
    int block = 1;
    // The offsets ascend, so the last one not above the module wins. For module 130 that is 125,
    // so block 2. Modules 400 and 401 belong to block 6, since entry 7 is not looked at.
    for (int b = 1; b <= 6; b++)
        if (kBlockOffsets[b] <= module)
            block = b;
    return block;
}

void writeNames(const Map& map, const std::string& path) {
    std::ofstream o(path);
    o << kGeneratedNote << "#include \"console/link/ModuleNameTable.h\"\n\nnamespace {\n\n";
    for (size_t m = 0; m < map.modules.size(); m++) {
        const Module& mod = map.modules[m];
        const int block = blockOf(int(m));
        // Numbers inside a block start again at 0: module 130 is 130 - 125 = 5 in block 2.
        const int inBlock = int(m) - kBlockOffsets[block];
        o << "const TModuleElementRecord kElements" << m << "[] = {\n";
        for (size_t i = 0; i < mod.params.size(); i++)
            o << "    {\"" << mod.params[i].name << "\", " << inBlock << ", " << mod.params[i].element << ", "
              << block << ", " << i << "},\n";
        // Each element list ends with a row whose name is null. The last module's closing row
        // holds zeros, the others 0xFFFF and 0xFF, so the end of the whole table can be told from
        // the end of one module.
        if (m + 1 == map.modules.size())
            o << "    {nullptr, 0, 0, 0, 0},\n";
        else
            o << "    {nullptr, 0xFFFF, 0xFFFF, 0xFF, 0},\n";
        o << "};\n";
    }
    o << "\n} // namespace\n\nconst TModuleNameEntry gModuleNameTable[kModuleNameCount] = {\n";
    for (size_t m = 0; m < map.modules.size(); m++)
        o << "    {\"" << map.modules[m].name << "\", kElements" << m << ", " << map.modules[m].params.size()
          << "},\n";
    o << "};\n\nconst int kModuleBlockOffsets[8] = {";
    for (int b = 0; b < 8; b++)
        o << kBlockOffsets[b] << (b < 7 ? ", " : "");
    o << "};\n";
    if (!o)
        fail(path, "cannot write");
}

// A map name becomes a constant as it stands, so it must be a plain C++ name: letters, digits and
// underscores, starting with 'k' as every map name does (which also keeps it clear of keywords and
// reserved forms).
void checkConstantName(const std::string& where, const std::string& name) {
    // isalnum is undefined for negative values, and char may be signed, hence the cast. A bare "k"
    // is refused by the size test.
    const bool plain = name.size() > 1 && name[0] == 'k' && std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    if (!plain)
        fail(where, "'" + name + "' cannot name a constant");
}

// The numbers the rest of the code names modules and parameters by, so that they are written once,
// in the map:
//   NSMapModule::<module name>                 the global module number;
//   NSMapParam::<module name>::<element name>  the parameter's index in its module's descriptor
//                                              (its name record, as in gElementDescTable; this
//                                              differs from the element number in 196, 315, 360).
// Module names are unique (readModules refuses a second use); an element name used twice in one
// module is refused here.
void writeNumbers(const Map& map, const std::string& path) {
    // The text is built in memory because the name checks may fail halfway. The header file is
    // opened after they have passed, so a bad name leaves the previous header as it was.
    std::ostringstream o;
    o << kGeneratedNote
      << "// The memory map's module numbers and, per module, its parameter numbers (the index of the\n"
         "// parameter's name record, as the descriptor tables count).\n"
         "#pragma once\n\nnamespace NSMapModule {\n\nenum : int {\n";
    for (size_t m = 0; m < map.modules.size(); m++) {
        checkConstantName("module " + std::to_string(m), map.modules[m].name);
        o << "    " << map.modules[m].name << " = " << m << ",\n";
    }
    o << "};\n\n} // namespace NSMapModule\n\nnamespace NSMapParam {\n";
    for (size_t m = 0; m < map.modules.size(); m++) {
        const Module& mod = map.modules[m];
        o << "\nnamespace " << mod.name << " { // module " << m << "\nenum : int {\n";
        // Starts empty for each module: two modules may share element names, since each has its
        // own namespace.
        std::set<std::string> used;
        for (size_t i = 0; i < mod.params.size(); i++) {
            const std::string where = mod.name + " parameter " + std::to_string(i);
            checkConstantName(where, mod.params[i].name);
            if (!used.insert(mod.params[i].name).second)
                fail(where, "'" + mod.params[i].name + "' is used twice in its module");
            o << "    " << mod.params[i].name << " = " << i << ",\n";
        }
        o << "};\n} // namespace " << mod.name << "\n";
    }
    o << "\n} // namespace NSMapParam\n";
    std::ofstream file(path);
    file << o.str();
    if (!file)
        fail(path, "cannot write");
}

} // namespace

int main(int argc, char** argv) {
    // Wrong usage returns 2 and a bad map or a failed write returns 1, so a build script can tell
    // them apart.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <map folder> <output folder> <numbers header>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1], out = argv[2];
    try {
        Map map;
        // The order matters: the block files need types and modules, the three readers after them
        // need the parameters, and checkRecordKinds compares layouts with collections and
        // libraries.
        readTypes(map, dir);
        readModules(map, dir);
        for (const char* block : {"block1_scene", "block2_input_patch", "block3_output_patch",
                                  "block4_head_amp", "block5_setup", "block6_backup_system"})
            readBlock(map, dir + "/" + block + ".tsv");
        // Layout rows take the parameter count minus 1 as their last parameter, which would be -1
        // for a module without any.
        for (size_t m = 0; m < map.modules.size(); m++)
            if (map.modules[m].params.empty())
                fail(dir, "module " + std::to_string(m) + " has no parameters");
        readWritten(map, dir);
        readDisplays(map, dir);
        readRecordForms(map, dir);
        readLayouts(map, dir);
        readCollections(map, dir);
        readLibraries(map, dir);
        checkRecordKinds(map);
        // Writing starts after the readers and cross checks have passed. The name checks are the
        // exception: they run inside writeNumbers, when the two source files are already written.
        writeTables(map, out + "/MapTables.cpp");
        writeNames(map, out + "/ModuleNameData.cpp");
        writeNumbers(map, argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel7a_mapgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
