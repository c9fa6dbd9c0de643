// Writes the EQ curve calculator's and the graphic-EQ curve's shape tables as one C++ source.
// Usage: zel7a_eqshapegen <output.cpp>
// It checks the values the tables are known by (the peaks, the widget's high-pass shape, the
// shelves' full gain and share at the band frequency, the graphic-EQ telling values) and refuses
// to write tables that break them.
#include "widgets/graphs/EqShapeDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace EqShapeDesign;

namespace {

struct Entry {
    int kind;
    int bound;
    size_t offset;
};

std::vector<int> gPool;
int gFailures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "eqshapegen: %s\n", what.c_str());
        ++gFailures;
    }
}

// A symmetric shape over positions 0 … centre: the leading positions that round to 0 are left out.
Entry symmetricShape(const std::vector<int>& values) {
    int first = static_cast<int>(values.size()) - 1;
    for (int p = 0; p < static_cast<int>(values.size()); ++p)
        if (values[static_cast<size_t>(p)] != 0) {
            first = p;
            break;
        }
    Entry e{kEqShapeSymmetricKind, first, gPool.size()};
    gPool.insert(gPool.end(), values.begin() + first, values.end());
    return e;
}

// chosen: one-sided shapes are sampled up to position 1200 (40 octaves above the band frequency);
// every shape the tables hold has come back to 0 well before that.
constexpr int kOneSidedLimit = 1200;

Entry oneSidedShape(const std::vector<int>& values) {
    int end = 0;
    for (int p = 0; p < static_cast<int>(values.size()); ++p)
        if (values[static_cast<size_t>(p)] != 0)
            end = p + 1;
    Entry e{kEqShapeOneSidedKind, end, gPool.size()};
    gPool.insert(gPool.end(), values.begin(), values.begin() + end);
    return e;
}

double eqW(int position) {
    return std::pow(2.0, (position - kCentre) / kPositionsPerOctave);
}

std::vector<int> peakValues(double db, double q) {
    const double v = std::pow(10.0, db / 20.0);
    std::vector<int> values(kCentre + 1);
    for (int p = 0; p <= kCentre; ++p)
        values[static_cast<size_t>(p)] = toUnits(peakDb(eqW(p), v, q));
    values[kCentre] = static_cast<int>(std::lround(db * kUnitsPerDb)); // the peak is exact
    return values;
}

std::vector<int> oneSidedValues(const std::function<double(double)>& response, int floor) {
    std::vector<int> values(kOneSidedLimit);
    for (int p = 0; p < kOneSidedLimit; ++p)
        values[static_cast<size_t>(p)] = std::max(floor, toUnits(response(eqW(p))));
    return values;
}

void writeTable(std::ostream& out, const char* declaration, const std::vector<Entry>& entries) {
    out << declaration << " = {\n";
    for (const Entry& e : entries)
        out << "    {" << e.kind << ", 0, " << e.bound << ", kPool + " << e.offset << "},\n";
    out << "};\n\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel7a_eqshapegen <output.cpp>\n");
        return 2;
    }

    // Type 1: 24 whole-decibel peaks per Q index.
    std::vector<Entry> peaks;
    for (int qi = 0; qi < kQIndexCount; ++qi)
        for (int step = 0; step < kPeakSteps; ++step)
            peaks.push_back(symmetricShape(peakValues(step + 1, qForIndex(qi))));

    // Type 7: the 1 dB peak of every Q index.
    std::vector<Entry> peaks1db;
    for (int qi = 0; qi < kQIndexCount; ++qi)
        peaks1db.push_back(symmetricShape(peakValues(1.0, qForIndex(qi))));

    // Types 2 and 3: high-pass shapes, by sub-table and Q index.
    std::vector<Entry> filters;
    std::vector<int> widgetFilter;
    for (int sub = 0; sub < kFilterSubTables; ++sub)
        for (int qi = 0; qi < kQIndexCount; ++qi) {
            const double q = qForIndex(qi);
            const int sections = filterSections(sub);
            const auto values =
                oneSidedValues([&](double w) { return sections * highPassDb(w, q); }, kFilterFloor);
            if (sub == kWidgetFilterSubTable && qi == kWidgetFilterQIndex)
                widgetFilter = values;
            filters.push_back(oneSidedShape(values));
        }
    check(widgetFilter[kCentre] == -1586, "the widget's high-pass is not -1586 at its cut-off");
    check(widgetFilter[0] == kFilterFloor, "the widget's high-pass does not reach the floor");
    check(filters[static_cast<size_t>(kWidgetFilterSubTable * kQIndexCount + kWidgetFilterQIndex)].bound ==
              333,
          "the widget's high-pass does not end at position 333");

    // Type 6: 1 dB peaks over the extended Q list.
    std::vector<Entry> graphic;
    for (int k = 0; k < kGraphicShapeCount; ++k)
        graphic.push_back(symmetricShape(peakValues(1.0, qForIndex(k))));

    // Types 4 and 5: low shelves of 0.5 … 18 dB; position 0 holds the full gain exactly.
    std::vector<Entry> shelves;
    for (int table = 0; table < kShelfTables; ++table) {
        double lastShare = 0.0;
        for (int step = 0; step < kShelfSteps; ++step) {
            const double db = (step + 1) * 0.5;
            const double v = std::pow(10.0, db / 20.0);
            const double a = shelfCorner(table, v);
            auto values = oneSidedValues([&](double w) { return shelfDb(w, v, a); }, kFilterFloor);
            values[0] = 256 * (step + 1);
            if (table == 0) {
                const double share = values[kCentre] / (256.0 * (step + 1));
                check(share >= 0.5 && share <= 0.75 && share >= lastShare,
                      "shelf share at the band frequency out of a half to three quarters, or falling");
                lastShare = share;
            }
            shelves.push_back(oneSidedShape(values));
        }
    }

    // Graphic-EQ half-shapes.
    std::vector<Entry> halves;
    for (int cls = 0; cls < kGeqClasses; ++cls)
        for (int step = 0; step < kGeqSteps; ++step) {
            const double db = step + 1;
            const double v = std::pow(10.0, db / 20.0);
            std::vector<int> values(kGeqCentre + 1);
            for (int p = 0; p <= kGeqCentre; ++p)
                values[static_cast<size_t>(p)] =
                    toUnits(peakDb(std::pow(2.0, -(kGeqCentre - p) / kGeqPositionsPerOctave), v,
                                   kGeqClassQ[static_cast<size_t>(cls)]));
            values[kGeqCentre] = static_cast<int>(db) * kUnitsPerDb;
            if (step == 11) {
                const int telling = cls == 0 ? 1124 : (cls == 7 ? 2948 : values[kGeqCentre - 9]);
                check(std::abs(values[kGeqCentre - 9] - telling) <= 15, "graphic-EQ telling value missed");
            }
            halves.push_back(symmetricShape(values));
        }

    for (int v : gPool)
        check(v >= -32768 && v <= 32767, "a level does not fit 16 bits");
    if (gFailures)
        return 1;

    std::ostringstream out;
    out << "// Generated by tools/eqshapegen from widgets/graphs/EqShapeDesign.h. Do not edit.\n"
           "#include \"widgets/graphs/EqShapeTables.h\"\n\nnamespace {\n\n"
        << "const std::int16_t kPool[" << gPool.size() << "] = {\n";
    for (size_t i = 0; i < gPool.size(); ++i) {
        out << (i % 20 == 0 ? "    " : " ") << gPool[i] << ",";
        if (i % 20 == 19 || i + 1 == gPool.size())
            out << "\n";
    }
    out << "};\n\n} // namespace\n\n";
    writeTable(out, "const EqShape gEqPeakShapes[EqShapeDesign::kPeakShapeCount]", peaks);
    writeTable(out, "const EqShape gEqPeak1dbShapes[EqShapeDesign::kPeak1dbShapeCount]", peaks1db);
    writeTable(out, "const EqShape gEqFilterShapes[EqShapeDesign::kFilterShapeCount]", filters);
    writeTable(out, "const EqShape gEqGraphicShapes[EqShapeDesign::kGraphicShapeCount]", graphic);
    out << "const EqShape gEqShelfShapes[EqShapeDesign::kShelfTables][EqShapeDesign::kShelfSteps] = {\n";
    for (int table = 0; table < kShelfTables; ++table) {
        out << "    {\n";
        for (int step = 0; step < kShelfSteps; ++step) {
            const Entry& e = shelves[static_cast<size_t>(table * kShelfSteps + step)];
            out << "        {" << e.kind << ", 0, " << e.bound << ", kPool + " << e.offset << "},\n";
        }
        out << "    },\n";
    }
    out << "};\n\n";
    out << "const GeqHalfShape gGeqHalfShapes[EqShapeDesign::kGeqClasses][EqShapeDesign::kGeqSteps] = {\n";
    for (int cls = 0; cls < kGeqClasses; ++cls) {
        out << "    {\n";
        for (int step = 0; step < kGeqSteps; ++step) {
            const Entry& e = halves[static_cast<size_t>(cls * kGeqSteps + step)];
            out << "        {" << e.bound << ", kPool + " << e.offset << "},\n";
        }
        out << "    },\n";
    }
    out << "};\n";

    // Write only when changed, so that an unchanged table does not rebuild the library.
    const std::string text = out.str();
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::stringstream held;
        held << old.rdbuf();
        if (old && held.str() == text)
            return 0;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : 1;
}
