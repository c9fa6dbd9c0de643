/*
 * Turns level codes into the lit part of a meter picture. process looks up the index of a code in
 * the current level table; on the GUI thread a changed level or held peak goes through valueChange
 * to updateErasePixmap, which draws the picture from litRect and peakRect and installs it as the
 * widget's background. The control's value, the level index and the peak indices all count entries
 * of that one table, so setupMeterTable puts them back to rest whenever it runs. It also reads the
 * widget's size for the scale, so it has to run after a resize by setMeterImage.
 */
#include "widgets/graphs/CMeter_zel7a.h"

#include "memapi/TObserverProxy_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"

#include "widgets/graphs/GraphsCommon.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace {

// The twelve level tables as the console's meters light them: (code, pixels
// lit once the level reaches the code), ascending, each ending with the over
// and end entries.
// 1 Normal: 64 entries, extent 121
// clang-format off
constexpr TMeterLevel kNormal[] = {
    {0, 0}, {1099, 1}, {1185, 0}, {1286, 1}, {1354, 1}, {1440, 1}, {1542, 1}, {1610, 1},
    {1695, 1}, {1797, 1}, {1865, 1}, {1950, 1}, {2001, 2}, {2052, 1}, {2084, 1}, {2120, 1},
    {2160, 1}, {2205, 1}, {2255, 1}, {2308, 1}, {2340, 1}, {2375, 1}, {2415, 1}, {2460, 1},
    {2510, 1}, {2563, 1}, {2595, 1}, {2630, 1}, {2670, 1}, {2715, 1}, {2765, 1}, {2819, 1},
    {2850, 3}, {2886, 3}, {2925, 3}, {2970, 3}, {3020, 3}, {3074, 3}, {3105, 2}, {3141, 2},
    {3181, 3}, {3225, 3}, {3275, 4}, {3329, 4}, {3361, 3}, {3396, 3}, {3436, 3}, {3480, 3},
    {3530, 3}, {3585, 3}, {3616, 2}, {3651, 2}, {3691, 2}, {3735, 3}, {3785, 4}, {3840, 4},
    {3871, 4}, {3907, 3}, {3946, 3}, {3990, 3}, {4040, 3}, {4095, 0}, {8191, 3}, {65535, 0},
};
// 2 Sigma: 4 entries, extent 3
constexpr TMeterLevel kSigma[] = {
    {0, 0}, {4095, 3}, {8191, 0}, {65535, 0},
};
// 3 Layer: 74 entries, extent 160
constexpr TMeterLevel kLayer[] = {
    {0, 0}, {1099, 1}, {1140, 1}, {1185, 1}, {1236, 1}, {1286, 1}, {1318, 1}, {1354, 1},
    {1395, 1}, {1440, 1}, {1491, 1}, {1542, 1}, {1574, 1}, {1610, 1}, {1650, 1}, {1695, 1},
    {1746, 1}, {1797, 1}, {1829, 1}, {1865, 1}, {1905, 1}, {1950, 2}, {2001, 2}, {2052, 2},
    {2084, 2}, {2120, 2}, {2160, 2}, {2205, 2}, {2255, 2}, {2308, 2}, {2340, 2}, {2375, 2},
    {2415, 2}, {2460, 2}, {2510, 2}, {2563, 2}, {2595, 2}, {2630, 2}, {2670, 2}, {2715, 2},
    {2765, 2}, {2819, 2}, {2850, 2}, {2886, 2}, {2925, 2}, {2970, 2}, {3020, 2}, {3074, 2},
    {3105, 2}, {3141, 2}, {3181, 2}, {3225, 2}, {3275, 2}, {3329, 4}, {3361, 4}, {3396, 4},
    {3436, 4}, {3480, 4}, {3530, 4}, {3585, 4}, {3616, 4}, {3651, 4}, {3691, 4}, {3735, 4},
    {3785, 4}, {3840, 4}, {3871, 4}, {3907, 4}, {3946, 4}, {3990, 4}, {4040, 4}, {4095, 0},
    {8191, 4}, {65535, 0},
};
// 4 SelCh: 74 entries, extent 202
constexpr TMeterLevel kSelCh[] = {
    {0, 0}, {1099, 2}, {1140, 2}, {1185, 2}, {1236, 2}, {1286, 2}, {1318, 2}, {1354, 2},
    {1395, 2}, {1440, 2}, {1491, 2}, {1542, 2}, {1574, 2}, {1610, 2}, {1650, 2}, {1695, 2},
    {1746, 2}, {1797, 2}, {1829, 2}, {1865, 2}, {1905, 2}, {1950, 2}, {2001, 2}, {2052, 2},
    {2084, 2}, {2120, 2}, {2160, 2}, {2205, 2}, {2255, 2}, {2308, 2}, {2340, 2}, {2375, 2},
    {2415, 2}, {2460, 2}, {2510, 2}, {2563, 2}, {2595, 2}, {2630, 2}, {2670, 2}, {2715, 2},
    {2765, 2}, {2819, 2}, {2850, 2}, {2886, 2}, {2925, 2}, {2970, 2}, {3020, 2}, {3074, 2},
    {3105, 2}, {3141, 2}, {3181, 2}, {3225, 2}, {3275, 2}, {3329, 5}, {3361, 5}, {3396, 5},
    {3436, 5}, {3480, 5}, {3530, 5}, {3585, 5}, {3616, 5}, {3651, 5}, {3691, 5}, {3735, 5},
    {3785, 5}, {3840, 5}, {3871, 5}, {3907, 5}, {3946, 5}, {3990, 5}, {4040, 5}, {4095, 0},
    {8191, 8}, {65535, 0},
};
// 5 CompOut: 64 entries, extent 82
constexpr TMeterLevel kCompOut[] = {
    {0, 0}, {1542, 1}, {1574, 1}, {1610, 1}, {1650, 1}, {1695, 1}, {1746, 1}, {1797, 1},
    {1829, 1}, {1865, 1}, {1905, 1}, {1950, 1}, {2001, 1}, {2052, 1}, {2084, 1}, {2120, 1},
    {2160, 1}, {2205, 1}, {2255, 1}, {2308, 1}, {2340, 1}, {2375, 1}, {2415, 1}, {2460, 1},
    {2510, 1}, {2563, 1}, {2595, 1}, {2630, 1}, {2670, 1}, {2715, 1}, {2765, 1}, {2819, 1},
    {2850, 1}, {2886, 1}, {2925, 1}, {2970, 1}, {3020, 1}, {3074, 1}, {3105, 1}, {3141, 1},
    {3181, 1}, {3225, 1}, {3275, 1}, {3329, 2}, {3361, 2}, {3396, 2}, {3436, 2}, {3480, 2},
    {3530, 2}, {3585, 2}, {3616, 2}, {3651, 2}, {3691, 2}, {3735, 2}, {3785, 2}, {3840, 2},
    {3871, 2}, {3907, 2}, {3946, 2}, {3990, 2}, {4040, 2}, {4095, 0}, {8191, 4}, {65535, 0},
};
// 6 Effect: 74 entries, extent 110
constexpr TMeterLevel kEffect[] = {
    {0, 0}, {1099, 1}, {1140, 1}, {1185, 1}, {1236, 1}, {1286, 1}, {1318, 1}, {1354, 1},
    {1395, 1}, {1440, 1}, {1491, 1}, {1542, 1}, {1574, 1}, {1610, 1}, {1650, 1}, {1695, 1},
    {1746, 1}, {1797, 1}, {1829, 1}, {1865, 1}, {1905, 1}, {1950, 1}, {2001, 1}, {2052, 1},
    {2084, 1}, {2120, 1}, {2160, 1}, {2205, 1}, {2255, 1}, {2308, 1}, {2340, 1}, {2375, 1},
    {2415, 1}, {2460, 1}, {2510, 1}, {2563, 1}, {2595, 1}, {2630, 1}, {2670, 1}, {2715, 2},
    {2765, 2}, {2819, 2}, {2850, 2}, {2886, 2}, {2925, 2}, {2970, 2}, {3020, 2}, {3074, 2},
    {3105, 2}, {3141, 2}, {3181, 2}, {3225, 2}, {3275, 2}, {3329, 2}, {3361, 2}, {3396, 2},
    {3436, 2}, {3480, 2}, {3530, 2}, {3585, 2}, {3616, 2}, {3651, 2}, {3691, 2}, {3735, 2},
    {3785, 2}, {3840, 2}, {3871, 2}, {3907, 2}, {3946, 2}, {3990, 2}, {4040, 2}, {4095, 0},
    {8191, 8}, {65535, 0},
};
// 7 Oscillator: 74 entries, extent 110
constexpr TMeterLevel kOscillator[] = {
    {0, 0}, {1099, 1}, {1140, 1}, {1185, 1}, {1236, 0}, {1286, 1}, {1318, 0}, {1354, 1},
    {1395, 0}, {1440, 1}, {1491, 1}, {1542, 0}, {1574, 1}, {1610, 0}, {1650, 1}, {1695, 1},
    {1746, 0}, {1797, 1}, {1829, 0}, {1865, 1}, {1905, 0}, {1950, 1}, {2001, 1}, {2052, 1},
    {2084, 1}, {2120, 1}, {2160, 1}, {2205, 1}, {2255, 1}, {2308, 1}, {2340, 2}, {2375, 2},
    {2415, 1}, {2460, 1}, {2510, 1}, {2563, 1}, {2595, 0}, {2630, 1}, {2670, 0}, {2715, 1},
    {2765, 1}, {2819, 0}, {2850, 1}, {2886, 0}, {2925, 1}, {2970, 1}, {3020, 1}, {3074, 1},
    {3105, 2}, {3141, 3}, {3181, 4}, {3225, 3}, {3275, 3}, {3329, 3}, {3361, 3}, {3396, 3},
    {3436, 3}, {3480, 3}, {3530, 3}, {3585, 3}, {3616, 3}, {3651, 3}, {3691, 3}, {3735, 3},
    {3785, 3}, {3840, 3}, {3871, 3}, {3907, 3}, {3946, 2}, {3990, 2}, {4040, 1}, {4095, 0},
    {8191, 8}, {65535, 0},
};
// 8 CueSolo: 74 entries, extent 110
constexpr TMeterLevel kCueSolo[] = {
    {0, 0}, {1099, 1}, {1140, 1}, {1185, 1}, {1236, 0}, {1286, 1}, {1318, 0}, {1354, 1},
    {1395, 0}, {1440, 1}, {1491, 1}, {1542, 0}, {1574, 1}, {1610, 0}, {1650, 1}, {1695, 1},
    {1746, 0}, {1797, 1}, {1829, 0}, {1865, 1}, {1905, 0}, {1950, 1}, {2001, 1}, {2052, 1},
    {2084, 1}, {2120, 1}, {2160, 1}, {2205, 1}, {2255, 1}, {2308, 1}, {2340, 1}, {2375, 1},
    {2415, 1}, {2460, 1}, {2510, 1}, {2563, 1}, {2595, 0}, {2630, 1}, {2670, 0}, {2715, 1},
    {2765, 1}, {2819, 0}, {2850, 1}, {2886, 0}, {2925, 1}, {2970, 1}, {3020, 0}, {3074, 1},
    {3105, 4}, {3141, 4}, {3181, 4}, {3225, 3}, {3275, 3}, {3329, 3}, {3361, 3}, {3396, 3},
    {3436, 3}, {3480, 3}, {3530, 3}, {3585, 3}, {3616, 3}, {3651, 3}, {3691, 3}, {3735, 3},
    {3785, 3}, {3840, 3}, {3871, 3}, {3907, 3}, {3946, 2}, {3990, 2}, {4040, 1}, {4095, 0},
    {8191, 8}, {65535, 0},
};
// 101 GR: 45 entries, extent 111
constexpr TMeterLevel kGR[] = {
    {0, 0}, {2375, 1}, {2415, 1}, {2460, 1}, {2510, 1}, {2563, 1}, {2595, 1}, {2630, 1},
    {2670, 1}, {2715, 1}, {2765, 1}, {2819, 1}, {2850, 1}, {2886, 3}, {2925, 3}, {2970, 3},
    {3020, 3}, {3074, 1}, {3105, 1}, {3141, 1}, {3181, 1}, {3225, 2}, {3275, 2}, {3329, 2},
    {3361, 2}, {3396, 3}, {3436, 3}, {3480, 3}, {3530, 3}, {3585, 3}, {3616, 3}, {3651, 3},
    {3691, 3}, {3735, 6}, {3785, 6}, {3840, 6}, {3871, 6}, {3907, 6}, {3946, 6}, {3990, 6},
    {4015, 6}, {4040, 3}, {4095, 0}, {8191, 0}, {65535, 0},
};
// 102 CompGR: 8 entries, extent 30
constexpr TMeterLevel kCompGR[] = {
    {2819, 5}, {3225, 5}, {3651, 5}, {3840, 5}, {3946, 5}, {4095, 5}, {8191, 0}, {65535, 0},
};
// 103 GR_SelCh: 35 entries, extent 69
constexpr TMeterLevel kGR_SelCh[] = {
    {0, 0}, {2819, 1}, {2850, 1}, {2886, 1}, {2925, 1}, {2970, 1}, {3020, 1}, {3074, 1},
    {3105, 1}, {3141, 1}, {3181, 1}, {3225, 1}, {3275, 1}, {3329, 3}, {3361, 3}, {3396, 3},
    {3436, 3}, {3480, 3}, {3530, 3}, {3585, 3}, {3616, 3}, {3651, 3}, {3691, 3}, {3735, 3},
    {3785, 3}, {3840, 3}, {3871, 3}, {3907, 3}, {3946, 3}, {3990, 3}, {4015, 3}, {4040, 3},
    {4095, 0}, {8191, 0}, {65535, 0},
};
// 104 GR_Effect: 35 entries, extent 88
constexpr TMeterLevel kGR_Effect[] = {
    {0, 0}, {2819, 1}, {2850, 1}, {2886, 1}, {2925, 1}, {2970, 1}, {3020, 1}, {3074, 1},
    {3105, 1}, {3141, 1}, {3181, 1}, {3225, 1}, {3275, 1}, {3329, 2}, {3361, 2}, {3396, 2},
    {3436, 2}, {3480, 2}, {3530, 2}, {3585, 2}, {3616, 2}, {3651, 2}, {3691, 2}, {3735, 4},
    {3785, 4}, {3840, 4}, {3871, 4}, {3907, 8}, {3946, 8}, {3990, 8}, {4015, 8}, {4040, 8},
    {4095, 0}, {8191, 0}, {65535, 0},
};
// clang-format on

struct TTable {
    int selector;
    const TMeterLevel* levels;
    int entries;
};

// Takes the entry count from the array's own type, so adding or removing a level needs no second
// edit here.
template <std::size_t N> constexpr TTable table(int selector, const TMeterLevel (&levels)[N]) {
    return {selector, levels, int(N)};
}

// A table's position here is its slot, which also picks its row in kOffsets and in the
// static_assert below. Reordering the list means reordering those checks; lookups by selector are
// unaffected.
constexpr std::array<TTable, 12> kTables = {
    table(1, kNormal),  table(2, kSigma),    table(3, kLayer),      table(4, kSelCh),
    table(5, kCompOut), table(6, kEffect),   table(7, kOscillator), table(8, kCueSolo),
    table(101, kGR),    table(102, kCompGR), table(103, kGR_SelCh), table(104, kGR_Effect),
};

// The pixel offsets of every table, worked out once: entry i's offset is the
// sum of the heights of entries 0 … i − 1.
struct TOffsets {
    // Has room for 80 entries a table, the longest having 74. The object is built at compile time,
    // so a table that outgrew its row would stop the build instead of writing past it.
    std::array<std::array<quint16, 80>, 12> offsets{};
    constexpr TOffsets() {
        for (std::size_t t = 0; t < kTables.size(); ++t) {
            int sum = 0;
            for (int i = 0; i < kTables[t].entries; ++i) {
                // Stored before the entry's own height is added. In kNormal the heights start 0,
                // 1, 0, 1, so the offsets of entries 0 to 4 are 0, 0, 1, 1, 2.
                offsets[t][std::size_t(i)] = quint16(sum);
                sum += kTables[t].levels[i].height;
            }
        }
    }
};
constexpr TOffsets kOffsets;

int tableSlot(int selector) {
    for (std::size_t t = 0; t < kTables.size(); ++t)
        if (kTables[t].selector == selector)
            return int(t);
    return -1;
}

} // namespace

// The last entry's offset is the full length of a bar, since it sums the heights of all entries
// before it. A mistyped height or a lost entry changes that sum and fails the build here.
static_assert(kOffsets.offsets[0][63] == 121 && kOffsets.offsets[1][3] == 3 &&
                  kOffsets.offsets[2][73] == 160 && kOffsets.offsets[3][73] == 202 &&
                  kOffsets.offsets[4][63] == 82 && kOffsets.offsets[5][73] == 110 &&
                  kOffsets.offsets[6][73] == 110 && kOffsets.offsets[7][73] == 110 &&
                  kOffsets.offsets[8][44] == 111 && kOffsets.offsets[9][7] == 30 &&
                  kOffsets.offsets[10][34] == 69 && kOffsets.offsets[11][34] == 88,
              "the level tables' extents");

// An unknown selector gives a null table and a count of 0, which setupMeterTable takes as a sign
// to keep the table it has.
const TMeterLevel* CMeter_zel7a::levelTable(int selector, int* entries) {
    const int slot = tableSlot(selector);
    if (entries)
        *entries = slot < 0 ? 0 : kTables[std::size_t(slot)].entries;
    return slot < 0 ? nullptr : kTables[std::size_t(slot)].levels;
}

// Pixels lit, before scaling, when the level index is index. An unknown selector or an index
// outside the table gives 0, an empty bar, so callers need no range check.
int CMeter_zel7a::tableOffset(int selector, int index) {
    const int slot = tableSlot(selector);
    if (slot < 0 || index < 0 || index >= kTables[std::size_t(slot)].entries)
        return 0;
    return kOffsets.offsets[std::size_t(slot)][std::size_t(index)];
}

CMeter_zel7a::CMeter_zel7a(QWidget* parent, const char* name)
    : QWidget(parent), CRangeControl_zel7a(0, 0, 1, 1, 0) {
    if (name)
        setObjectName(QLatin1String(name));
    element = parameter = channel = -1;
    setupMeterTable();
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CMeter_zel7a::~CMeter_zel7a() {
    // Stops the meter data at once (a destructor never runs under the memory mutex).
    m_meterRequest.stopNow(*this);
    // releaseBinding stops the meter data under the memory mutex.
    releaseBinding();
}

ZEL7A_CONTROL_FORWARDS_BINDING(CMeter_zel7a)

void CMeter_zel7a::setMeterImage(const QPixmap& image) {
    m_meterImage = image;
    // An empty image is stored but leaves size, orientation and scale as they were; the drawing
    // methods test for it themselves.
    if (image.width() == 0)
        return;
    const QSize size = NSControls::logicalSize(image);
    // The size is fixed before setupMeterTable runs, because the scale is worked out from width()
    // and height().
    setFixedSize(size);
    // The longer side decides the direction, the other way round for Sigma. The selector is read
    // at this point, so it should be set before the image.
    m_vertical = m_selector == eMtr_Sigma ? size.width() > size.height() : size.height() > size.width();
    setupMeterTable();
}

void CMeter_zel7a::setMeterBgndImage(const QPixmap& image) {
    m_bgndImage = image;
}

void CMeter_zel7a::setMeterSelector(EMeterSelector selector) {
    if (selector == m_selector)
        return;
    m_selector = selector;
    setupMeterTable();
}

void CMeter_zel7a::setPeakHoldEnabled(bool enable) {
    if (enable == m_peakHold)
        return;
    m_peakHold = enable;
    // The existing picture was drawn under the old flag, and peakRect depends on it, so the
    // picture has to be drawn again.
    valueChange();
}

// The index at which a meter shows no signal. An ordinary bar is empty at entry 0, while a
// vertical gain-reduction bar shrinks as the offset grows and is empty at the last entry, where
// the offset is the whole extent.
int CMeter_zel7a::restIndex() const {
    return isGainReduction() ? maxValue() - 1 : 0;
}

void CMeter_zel7a::setupMeterTable() {
    m_scaleActive = false;
    int entries = 0;
    // For a selector without a table, the old levels, range and m_tableSelector stay together.
    // This is why drawing goes by m_tableSelector and not by m_selector.
    if (const TMeterLevel* levels = levelTable(m_selector, &entries)) {
        m_table = levels;
        m_tableSelector = m_selector;
        setRange(0, entries);
    }
    const int extent = tableOffset(m_tableSelector, maxValue() - 1);
    // chosen: a horizontal meter scales by its width (its bar runs along it).
    const int length = m_vertical || m_tableSelector == eMtr_Sigma ? height() : width();
    // Stretches the table's extent over the bar's length: kNormal, extent 121, on a meter 242
    // pixels high gives 2.0. An extent of 0 falls back to a scale of 1, which avoids dividing by
    // zero here and in scaled.
    m_pixelScale = extent > 0 ? double(length) / extent : 1.0;
    m_scaleLength = extent > 0 ? length : 1;
    m_scaleExtent = extent > 0 ? extent : 1;
    m_scaleActive = m_pixelScale != 1.0;
    // Indices into the previous table mean nothing in the new one, so level and peak start again
    // from rest.
    m_peakCode = 0;
    m_peakIndex = 0;
    m_shownPeakIndex = 0;
    m_levelIndex = restIndex();
    setMinValue(0);
    directSetValue(m_levelIndex);
}

// Counts the entries whose code has been reached, which is the index whose offset covers their
// heights. In kNormal, code 1200 has passed 0, 1099 and 1185, so the index is 3 and the offset 1.
// The end entry is left out of the search, so the result is at most the last index: code 8191
// gives 63 and the full 121 pixels.
int CMeter_zel7a::meterLevelIndex(unsigned code) const {
    const int last = maxValue() - 1;
    if (!m_table || last <= 0)
        return 0;
    const TMeterLevel* end = m_table + last;
    const TMeterLevel* found =
        std::upper_bound(m_table, end, code, [](unsigned c, const TMeterLevel& e) { return c < e.code; });
    return int(found - m_table);
}

void CMeter_zel7a::process(const quint8* data, int op, quint32) {
    if (op != kProcessRefresh)
        return;
    if (data) {
        // Level and peak each arrive as two bytes, the high one worth 128: 31 and 127 make 4095.
        // When data is given, it must hold at least four bytes.
        m_levelIndex = meterLevelIndex(unsigned(data[0]) * 128 + data[1]);
        const int peak = int(data[2]) * 128 + data[3];
        // Gain-reduction meters show no held peak, and an unchanged code would only repeat the
        // same table search.
        if (!isGainReduction() && m_peakHold && peak != m_peakCode) {
            m_peakCode = peak;
            m_peakIndex = meterLevelIndex(unsigned(peak));
        }
    }
    if (!NS_Utilities::mainThreadRunning()) {
        // m_shownPeakIndex and value() belong to the GUI thread: post and let it compare.
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // Copied once, because another thread may run the block above in the meantime; the comparison
    // and the values stored then agree.
    const int level = m_levelIndex;
    const int peakIndex = m_peakIndex;
    if (value() == level && m_shownPeakIndex == peakIndex)
        return;
    m_shownPeakIndex = peakIndex;
    // valueChange clears this flag. If setValue has already led to it, the picture is not drawn
    // twice; if only the peak moved and the value stayed the same, the flag still stands and the
    // redraw is made here.
    m_repaintPending = true;
    setValue(level);
    if (m_repaintPending)
        valueChange();
}

// Off the GUI thread this does nothing, since pixmaps and update() belong to that thread. The new
// erase picture is installed before update(), so the repaint shows the current state.
void CMeter_zel7a::valueChange() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    m_repaintPending = false;
    updateErasePixmap(nullptr);
    update();
}

// Draws again even when the meter is already at rest, so a meter that has just been connected gets
// its erase picture without waiting for a first level.
void CMeter_zel7a::resetMeter() {
    if (!NS_Utilities::mainThreadRunning())
        return;
    m_peakCode = 0;
    m_peakIndex = 0;
    m_shownPeakIndex = 0;
    m_levelIndex = restIndex();
    directSetValue(m_levelIndex);
    updateErasePixmap(nullptr);
    update();
}

void CMeter_zel7a::onlineChange(bool on) {
    if (on == m_online)
        return;
    m_online = on;
    // With no more data coming, the last level and peak would otherwise stay lit. Going online
    // changes nothing on screen until the next level arrives.
    if (!on)
        resetMeter();
}

void CMeter_zel7a::connectMemAPI() {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (m_bound) {
        m_meterRequest.post(this, *this, true);
        // The leading 2 and 1 are the codes that Qt's SIGNAL and SLOT macros put before a
        // signature. The names are matched as text at run time, so renaming onlineChange or
        // changing its parameter calls for the same edit here and in disconnectMemAPI.
        m_memAPI->MAPI_signalSlot("2onlineChanged(bool)", this, "1onlineChange(bool)", true);
    }
    resetMeter();
}

void CMeter_zel7a::disconnectMemAPI() {
    if (memAPIReady() && m_memAPI && m_bound) {
        m_meterRequest.post(this, *this, false);
        m_memAPI->MAPI_signalSlot("2onlineChanged(bool)", this, "1onlineChange(bool)", false);
    }
    // Cleared even when the memory API is not ready, so a second call withdraws nothing twice. The
    // test above needs the old value, so this comes last.
    m_bound = false;
}

int CMeter_zel7a::scaled(int pixels) const {
    // pixels x the scale, truncated, worked out in whole numbers: in floating point the product can
    // fall a hair short of the whole number it is (110 x 120/110), and truncation would leave the
    // top row of a meter at full unlit.
    return m_scaleActive ? int(qint64(pixels) * m_scaleLength / m_scaleExtent) : pixels;
}

QRect CMeter_zel7a::litRect() const {
    const int v = value();
    if (m_meterImage.width() == 0 || v < 0)
        return QRect();
    const int w = width();
    const int hgt = height();
    // For an ordinary vertical meter 242 pixels high with kNormal, index 3 has offset 1, scaled to
    // 2, and the lit part is the bottom two rows, starting at y = 240.
    int h = tableOffset(m_tableSelector, v);
    // Sigma works as a lamp: from code 4095 on its offset is 3 and the top three rows are lit,
    // unscaled; below that the rectangle is empty.
    if (m_tableSelector == eMtr_Sigma)
        return QRect(0, 0, w, h);
    h = scaled(h);
    if (isGainReduction()) {
        // In the vertical case this 1 is taken back by the + 1 in the height. With kGR at 111
        // pixels, the last index gives 111 - 112 + 1 = 0 rows, and index 41, offset 108, gives
        // three rows hanging from the top.
        h += 1;
        return m_vertical ? QRect(0, 0, w, qMax(0, hgt - h + 1)) : QRect(w - h, 0, h, hgt);
    }
    // chosen: a horizontal ordinary bar grows from the right edge, where its held peak sits.
    return m_vertical ? QRect(0, hgt - h, w, h) : QRect(w - h, 0, h, hgt);
}

// The held peak is the single table segment that ends at the peak's offset, cut from the same
// meter image as the bar. An empty rectangle means that nothing is held or that the bar hides it.
QRect CMeter_zel7a::peakRect() const {
    if (isGainReduction() || !m_peakHold || m_shownPeakIndex < 1 || m_meterImage.width() == 0)
        return QRect();
    const int p = scaled(tableOffset(m_tableSelector, m_shownPeakIndex));
    int h = tableOffset(m_tableSelector, value());
    if (m_tableSelector != eMtr_Sigma)
        h = scaled(h);
    // A bar that has risen past the peak already covers the segment.
    if (h > p)
        return QRect();
    const int own = tableOffset(m_tableSelector, m_shownPeakIndex);
    // Entries of height 0 share an offset with their successor, so the entry just before may not
    // mark the segment's lower edge. In kNormal, indices 2 and 3 are both at 1, and the search
    // goes on to index 1, at 0, for a thickness of 1.
    int lower = -1;
    for (int i = m_shownPeakIndex - 1; i >= 0; --i) {
        if (tableOffset(m_tableSelector, i) < own) {
            lower = tableOffset(m_tableSelector, i);
            break;
        }
    }
    if (lower < 0)
        return QRect();
    int t = own - lower;
    // A scale below 1 can truncate a thin segment to nothing: one pixel of kLayer's 160 on a 100
    // pixel meter gives 0. At least one row is kept so that the peak stays visible.
    if (m_scaleActive)
        t = qMax(1, scaled(t));
    if (m_tableSelector == eMtr_Sigma)
        return QRect(0, 0, width(), p);
    return m_vertical ? QRect(0, height() - p, width(), t) : QRect(width() - p, 0, t, height());
}

void CMeter_zel7a::repaintScreenPrimitive(QPainter& painter) const {
    if (m_meterImage.width() == 0 || value() < 0)
        return;
    if (m_bgndImage.width() > 0)
        painter.drawPixmap(0, 0, m_bgndImage);
    else
        painter.fillRect(rect(), palette().color(backgroundRole()));
    const QRect lit = litRect();
    if (!lit.isEmpty()) {
        // The meter image shows the whole meter lit, and the clip lets only the reached part
        // through. Saving and restoring hands the painter back without the clip.
        painter.save();
        painter.setClipRect(lit);
        painter.drawPixmap(0, 0, m_meterImage);
        painter.restore();
    }
    const QRect peak = peakRect();
    if (!peak.isEmpty()) {
        painter.save();
        painter.setClipRect(peak);
        painter.drawPixmap(0, 0, m_meterImage);
        painter.restore();
    }
}

void CMeter_zel7a::updateErasePixmap(QPixmap* pixmap) {
    ++m_renders;
    if (pixmap) {
        m_look.fix(*pixmap);
    } else {
        if (m_look.isFixed())
            m_look.markStale();
        // Everything the picture is drawn from: the images, the background colour, and the bar and
        // peak segment the state lights. The meters of a window's strips bound at rest look alike.
        NSControls::LookKey key;
        // Whatever repaintScreenPrimitive reads must be reflected in this key; otherwise a picture
        // drawn for another state could be taken for this one.
        key.kind = "CMeter_zel7a";
        key.size = size();
        key.ratio = devicePixelRatioF();
        key.picture = m_meterImage.cacheKey();
        key.colours[0] = palette().color(backgroundRole()).rgba();
        key.flags = (m_meterImage.width() == 0 ? 1 : 0) | (value() < 0 ? 2 : 0);
        const QRect lit = litRect();
        const QRect peak = peakRect();
        // The rectangles stand in for the level and peak indices, so states that light the same
        // pixels share a key, such as kNormal indices 2 and 3. All nine values are qint64 and
        // leave no padding, so the bytes taken below depend on the values alone.
        const std::array<qint64, 9> drawn = {m_bgndImage.cacheKey(), lit.x(),  lit.y(),  lit.width(),
                                             lit.height(),           peak.x(), peak.y(), peak.width(),
                                             peak.height()};
        key.values = QByteArray(reinterpret_cast<const char*>(drawn.data()), qsizetype(sizeof(drawn)));
        // chosen: without a meter image the erase picture is the widget's background colour.
        m_look.picture(this, key, [this](QPainter& painter) {
            // repaintScreenPrimitive returns without drawing when there is no meter image, so the
            // picture has to be filled first.
            if (m_meterImage.width() == 0)
                painter.fillRect(rect(), palette().color(backgroundRole()));
            repaintScreenPrimitive(painter);
        });
    }
    NS_Utilities::setBackgroundPixmap(this, m_look.kept());
}

void CMeter_zel7a::paintEvent(QPaintEvent*) {
    // The erase picture, drawn under this, already shows the meter.
    if (!NS_Utilities::backgroundPixmap(this).isNull())
        return;
    // Reached while no erase picture has been installed, when the meter has to be drawn directly.
    QPainter painter(this);
    repaintScreenPrimitive(painter);
}
