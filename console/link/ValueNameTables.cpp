#include "console/link/ValueNameTables.h"

#include "console/rules/EffectTypes.h"

#include <QHash>
#include <QMutex>
#include <QVarLengthArray>
#include <QVector>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>
#include <vector>

// Where a table's texts follow a rule (the fader law, the sample-count times,
// number scales, channel and port names) they are derived from it here; the
// rest is marked "chosen" where it is built.

namespace NSValueNames {

namespace {

constexpr int kSampleRates[] = {44100, 48000, 88200, 96000};

// A text written in place from its pieces. The tables hold thousands of short texts, made as a
// window first opens; QString::arg parses its pattern and makes a new string for every piece.
class TText {
public:
    TText& operator<<(QStringView text) {
        m_text.append(text.utf16(), text.size());
        return *this;
    }
    TText& operator<<(const char* latin1) {
        while (*latin1)
            m_text.append(char16_t(uchar(*latin1++)));
        return *this;
    }
    // A value (not negative) in base 10 or 16 (upper-case digits), right-aligned in width with fill.
    struct Digits {
        qint64 value;
        int width = 0;
        char16_t fill = u' ';
        int base = 10;
    };
    TText& operator<<(const Digits& number) {
        Q_ASSERT(number.value >= 0 && (number.base == 10 || number.base == 16));
        char16_t digits[24];
        int count = 0;
        auto rest = quint64(number.value);
        const auto base = unsigned(number.base);
        do {
            digits[count++] = u"0123456789ABCDEF"[rest % base];
            rest /= base;
        } while (rest != 0);
        for (int pad = number.width - count; pad > 0; --pad)
            m_text.append(number.fill);
        while (count > 0)
            m_text.append(digits[--count]);
        return *this;
    }
    operator QString() const {
        return QString(reinterpret_cast<const QChar*>(m_text.constData()), m_text.size());
    }

private:
    QVarLengthArray<char16_t, 48> m_text;
};
using TDigits = TText::Digits;

// Segments of a level law in hundredths of a dB: from position `from` the
// level rises by `step` per position up to position `to`.
struct TLawSegment {
    int from, to, step;
};

std::array<qint16, kFaderPositions> levelLaw(int firstLevel, std::initializer_list<TLawSegment> segments) {
    std::array<qint16, kFaderPositions> law{};
    law[0] = -32768;
    law[1] = qint16(firstLevel);
    for (const TLawSegment& s : segments) {
        for (int p = s.from + 1; p <= s.to; ++p)
            law[std::size_t(p)] = qint16(law[std::size_t(p - 1)] + s.step);
    }
    return law;
}

// The level law of the second fader scale (type 13), which ends at 0 dB.
// chosen: its segments between the stated ends (-138 dB at position 1 in
// 2 dB steps, -0.05 dB and 0 dB at the top).
const std::array<qint16, kFaderPositions>& secondLevelTable() {
    static const auto law = levelLaw(-13800, {{1, 22, 200}, {22, 231, 20}, {231, 523, 10}, {523, 1023, 5}});
    return law;
}

// A value in hundredths as text with the given number of decimals (1 or 2), then suffix.
QString hundredths(int value, int decimals, const char* suffix = "") {
    // Written digit by digit: the level tables hold a thousand of these, made as a window first
    // opens, and a formatted print costs several times what the table is otherwise.
    char text[32];
    char* end = text + 12;
    char* p = end;
    const unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    const unsigned fraction = magnitude % 100;
    if (decimals == 1) {
        *--p = char('0' + fraction / 10);
    } else {
        *--p = char('0' + fraction % 10);
        *--p = char('0' + fraction / 10);
    }
    *--p = '.';
    unsigned whole = magnitude / 100;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (value < 0)
        *--p = '-';
    while (*suffix && end < text + sizeof text)
        *end++ = *suffix++;
    return QString::fromLatin1(p, end - p);
}

// Texts of a level law: positions up to coarseEnd move in whole dB and show
// one decimal, the finer ones two. chosen: that boundary.
QStringList levelTexts(const std::array<qint16, kFaderPositions>& law, int coarseEnd) {
    QStringList out;
    out.reserve(kFaderPositions);
    out << QStringLiteral("-InfdB");
    for (int p = 1; p < kFaderPositions; ++p)
        out << hundredths(law[std::size_t(p)], p <= coarseEnd ? 1 : 2, "dB");
    return out;
}

// Tenths of a dB as "-18.0dB" / "+0.1dB" (plus sign when asked).
QString tenthsDb(int tenths, bool plusSign) {
    const char* sign = tenths < 0 ? "-" : (plusSign && tenths > 0 ? "+" : "");
    const int magnitude = tenths < 0 ? -tenths : tenths;
    return TText() << sign << TDigits{magnitude / 10} << "." << TDigits{magnitude % 10} << "dB";
}

// Samples of the hold and decay scales: one per step up to 32, then the step
// doubles every 16 values.
int scaleSamples(int a) {
    if (a <= 32)
        return a + 1;
    const int k = (a - 33) / 16;
    const int j = (a - 33) % 16 + 1;
    return (1 << (k + 5)) + 1 + j * (1 << (k + 1));
}

// Hold times (type 4): in 0.01 ms, rounded (from 180 on to 0.1 ms); the text
// cuts digits.
QStringList holdTimes(int sampleRate) {
    QStringList out;
    for (int a = 0; a < 216; ++a) {
        const qint64 samples = scaleSamples(a);
        qint64 t = (samples * 100000 + sampleRate / 2) / sampleRate;
        if (a >= 180)
            t = (samples * 10000 + sampleRate / 2) / sampleRate * 10;
        if (t < 1000)
            out << (TText() << TDigits{t / 100} << "." << TDigits{t % 100, 2, u'0'} << "ms");
        else if (t < 10000)
            out << (TText() << TDigits{t / 100} << "." << TDigits{(t % 100) / 10} << "ms");
        else if (t < 100000)
            out << (TText() << TDigits{t / 100} << "ms");
        else
            out << (TText() << TDigits{t / 100000} << "." << TDigits{(t % 100000) / 1000, 2, u'0'} << " s");
    }
    return out;
}

// Decay times (type 5): 256 samples a step, in ms. chosen: the seconds are
// rounded to the digits shown.
QStringList decayTimes(int sampleRate) {
    QStringList out;
    for (int a = 0; a < 160; ++a) {
        const qint64 samples = 256 * qint64(scaleSamples(a));
        const qint64 ms = (samples * 1000 + sampleRate / 2) / sampleRate;
        if (ms < 1000) {
            out << (TText() << TDigits{ms} << "ms");
        } else if (ms < 10000) {
            const qint64 centi = (ms + 5) / 10;
            out << (TText() << TDigits{centi / 100} << "." << TDigits{centi % 100, 2, u'0'} << " s");
        } else {
            const qint64 deci = (ms + 50) / 100;
            out << (TText() << TDigits{deci / 10} << "." << TDigits{deci % 10} << " s");
        }
    }
    return out;
}

// The preferred-number series of forty steps a decade, as mantissas x 100.
constexpr int kSeries40[] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180, 190, 200, 212,
                             224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475,
                             500, 530, 560, 600, 630, 670, 710, 750, 800, 850, 900, 950};

// EQ frequencies (type 10) in 0.1 Hz: 128 steps of the series from 16 Hz.
int eqFrequencyTenths(int i) {
    const int position = 8 + i;
    int scale = 1;
    for (int d = 0; d < position / 40; ++d)
        scale *= 10;
    return kSeries40[position % 40] * scale;
}

// chosen: one decimal below 100 Hz, whole hertz below 1 kHz, then kHz with
// two decimals, and one from 10 kHz.
QString frequencyText(int tenths) {
    if (tenths < 1000)
        return TText() << TDigits{tenths / 10} << "." << TDigits{tenths % 10} << "Hz";
    if (tenths < 10000)
        return TText() << TDigits{tenths / 10} << "Hz";
    if (tenths < 100000)
        return TText() << TDigits{tenths / 10000} << "." << TDigits{(tenths % 10000) / 100, 2, u'0'} << "kHz";
    return TText() << TDigits{tenths / 10000} << "." << TDigits{(tenths % 10000) / 1000} << "kHz";
}

// chosen: the Q scale between the stated ends, in hundredths. The short
// scale (type 109) is the long one (type 9) without its four widest values.
constexpr int kQShort[] = {1000, 900, 800, 700, 630, 560, 500, 450, 400, 350, 320, 280, 250, 220,
                           200,  180, 160, 140, 120, 110, 100, 90,  80,  70,  63,  56,  50,  45,
                           40,   35,  32,  28,  25,  22,  20,  18,  16,  14,  12,  11,  10};
constexpr int kQWide[] = {1600, 1400, 1250, 1100};

QString qText(int hundredthsValue) {
    return hundredthsValue >= 100 ? hundredths(hundredthsValue, 1) : hundredths(hundredthsValue, 2);
}

// chosen: the steps of the level scale of type 30 between -90 dB and +10 dB
// (5 dB, then 2 dB, then 1 dB); its first entry is off.
std::vector<int> coarseLevelScale() {
    std::vector<int> db;
    for (int v = -90; v <= -40; v += 5)
        db.push_back(v);
    for (int v = -38; v <= -12; v += 2)
        db.push_back(v);
    for (int v = -11; v <= 10; ++v)
        db.push_back(v);
    return db;
}

// The effect types of the effect-type list, by type number.
// Builds lists of port and channel names.
class Names {
public:
    Names& add(const QString& text) {
        m_out << text;
        return *this;
    }
    Names& add(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            m_out << QString::fromLatin1(t);
        return *this;
    }
    // prefix + n for n = 1..count (n right-aligned in width when given).
    Names& numbered(const QString& prefix, int count, int width = 0, const QString& suffix = QString()) {
        for (int n = 1; n <= count; ++n)
            m_out << (TText() << prefix << TDigits{n, width} << suffix);
        return *this;
    }
    // The 48 mono input channels; in pair order each channel is followed by
    // its partner 24 channels on.
    Names& inputChannels(const QString& prefix, bool pairOrder, int width = 0) {
        for (int i = 0; i < 48; ++i) {
            const int n = pairOrder ? (i % 2 == 0 ? i / 2 + 1 : i / 2 + 25) : i + 1;
            m_out << (TText() << prefix << TDigits{n, width});
        }
        return *this;
    }
    // prefix + 1L, 1R ... countL, countR.
    Names& stereoPairs(const QString& prefix, int count) {
        for (int n = 1; n <= count; ++n)
            m_out << (TText() << prefix << TDigits{n} << "L") << (TText() << prefix << TDigits{n} << "R");
        return *this;
    }
    Names& slotPorts(const QString& prefix) {
        for (int s = 1; s <= 4; ++s)
            for (int c = 1; c <= 16; ++c)
                m_out << (TText() << prefix << "S" << TDigits{s} << "-" << TDigits{c});
        return *this;
    }
    Names& empties(int count) {
        for (int i = 0; i < count; ++i)
            m_out << QString();
        return *this;
    }
    Names& remove(const QString& text) {
        m_out.removeOne(text);
        return *this;
    }
    QStringList list() const { return m_out; }

private:
    QStringList m_out;
};

QStringList stripLabels(bool pairOrder, const QString& prefix = QString()) {
    return Names()
        .inputChannels(prefix + QStringLiteral("CH"), pairOrder, 2)
        .stereoPairs(prefix + QStringLiteral("STIN"), 4)
        .stereoPairs(prefix + QStringLiteral("FXRTN"), 4)
        .numbered(prefix + QStringLiteral("MIX"), 24)
        .numbered(prefix + QStringLiteral("MATRIX"), 8)
        .add(prefix + QStringLiteral("ST AL"))
        .add(prefix + QStringLiteral("ST AR"))
        .add(prefix + QStringLiteral("ST BL"))
        .add(prefix + QStringLiteral("ST BR"))
        .list();
}

Names& outputInserts(Names& names) {
    return names.numbered(QStringLiteral("INS MIX"), 24)
        .numbered(QStringLiteral("INS MTRX"), 8)
        .add({"INS STAL", "INS STAR", "INS STBL", "INS STBR", "INS MON L", "INS MON R", "INS MON C"});
}

QStringList effectInputSources(bool pairOrder) {
    Names n;
    n.add("NONE").numbered(QStringLiteral("MIX"), 24).inputChannels(QStringLiteral("INS CH"), pairOrder);
    n.stereoPairs(QStringLiteral("INS STIN"), 4);
    return outputInserts(n).list();
}

QStringList outputSources(bool pairOrder) {
    Names n;
    n.add("NONE").numbered(QStringLiteral("MIX"), 24).numbered(QStringLiteral("MATRIX"), 8);
    n.add({"ST AL", "ST AR", "ST BL", "ST BR"});
    n.inputChannels(QStringLiteral("DIR CH"), pairOrder).stereoPairs(QStringLiteral("DIR STIN"), 4);
    n.inputChannels(QStringLiteral("INS CH"), pairOrder).stereoPairs(QStringLiteral("INS STIN"), 4);
    outputInserts(n).add({"MONITOR L", "MONITOR R", "MONITOR C", "OSC", "TALKBACK", "CUE L", "CUE R"});
    // chosen: in pair order the two centre entries are left out.
    if (pairOrder)
        n.remove(QStringLiteral("INS MON C")).remove(QStringLiteral("MONITOR C"));
    return n.list();
}

QStringList insertPoints(bool pairOrder) {
    Names n;
    n.add("NONE")
        .inputChannels(QStringLiteral("INS CH"), pairOrder)
        .stereoPairs(QStringLiteral("INS STIN"), 4);
    return outputInserts(n).list();
}

// chosen: the order of the channel-and-source list (type 37) between its
// stated ends.
QStringList channelSources(bool pairOrder) {
    Names n;
    n.add("NONE").inputChannels(QStringLiteral("CH"), pairOrder);
    n.stereoPairs(QStringLiteral("STIN"), 4).stereoPairs(QStringLiteral("FXRTN"), 4);
    n.numbered(QStringLiteral("MIX"), 24).numbered(QStringLiteral("MATRIX"), 8);
    n.add({"ST AL", "ST AR", "ST BL", "ST BR"}).numbered(QStringLiteral("GEQOUT"), 20);
    return outputInserts(n).list();
}

// chosen: the order of the insert-source list (type 40) between its stated
// ends.
QStringList insertSources(bool pairOrder) {
    Names n;
    n.add("NONE")
        .inputChannels(QStringLiteral("INS CH"), pairOrder)
        .stereoPairs(QStringLiteral("INS STIN"), 4);
    outputInserts(n).stereoPairs(QStringLiteral("FX"), 8).numbered(QStringLiteral("GEQOUT"), 20);
    return n.add({"OSC", "TB"}).list();
}

// chosen: the selection targets (type 29): the console's own strips and
// sections, then those of the three cascaded consoles.
QStringList selectionTargets(bool pairOrder) {
    QStringList out{QStringLiteral("STAY"), QStringLiteral("----")};
    for (int console = 0; console <= 3; ++console) {
        const QString prefix = console == 0 ? QString() : QStringLiteral("#%1 ").arg(console);
        out << stripLabels(pairOrder, prefix);
        for (const char* section : {"GEQ", "EFFECT", "PATCH", "SETUP", "MONITOR", "CUE"})
            out << prefix + QString::fromLatin1(section);
    }
    return out;
}

// Input sources (type 15) as the console numbers them.
QStringList inputSources() {
    Names n;
    n.add("NONE").numbered(QStringLiteral("AD"), 48).stereoPairs(QStringLiteral("AD"), 4);
    n.slotPorts(QString()).stereoPairs(QStringLiteral("FX"), 8).numbered(QStringLiteral("GEQOUT"), 12);
    n.add({"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L", "2TR D3R", "2TR A1L", "2TR A1R", "2TR A2L",
           "2TR A2R"});
    for (int g = 13; g <= 20; ++g)
        n.add(TText() << "GEQOUT" << TDigits{g});
    return n.list();
}

// chosen: the insert-return sources (type 151) list the graphic-EQ outputs
// together, the two-track inputs last.
QStringList insertReturnSources() {
    Names n;
    n.add("NONE").numbered(QStringLiteral("AD"), 48).stereoPairs(QStringLiteral("AD"), 4);
    n.slotPorts(QString()).stereoPairs(QStringLiteral("FX"), 8).numbered(QStringLiteral("GEQOUT"), 20);
    return n
        .add({"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L", "2TR D3R", "2TR A1L", "2TR A1R",
              "2TR A2L", "2TR A2R"})
        .list();
}

QStringList twoTrackShort() {
    return {QStringLiteral("2TD1L"), QStringLiteral("2TD1R"), QStringLiteral("2TD2L"),
            QStringLiteral("2TD2R"), QStringLiteral("2TD3L"), QStringLiteral("2TD3R")};
}

using TVariants = QVector<QStringList>;

TVariants one(const QStringList& texts) {
    return TVariants{texts};
}

TVariants paired(QStringList (*make)(bool)) {
    return TVariants{make(false), make(true)};
}

QStringList levels256() {
    // chosen: the steps of the 256-step level scale (1 dB, 0.5 dB, then
    // 0.25 dB from -20 dB).
    QStringList levels{QStringLiteral("-InfdB"), QStringLiteral("-InfdB")};
    int level = -9600;
    levels << hundredths(level, 2) + QStringLiteral("dB");
    for (int i = 3; i <= 255; ++i) {
        level += i <= 21 ? 100 : (i <= 135 ? 50 : 25);
        levels << hundredths(level, 2) + QStringLiteral("dB");
    }
    return levels + Names().empties(2).list();
}

QStringList numbersWithZeros(int count, int width) {
    QStringList out;
    for (int v = 0; v < count; ++v)
        out << (TText() << TDigits{v, width, u'0'});
    return out;
}

// Choice s is effect selection s: the type the effect library's preset s + 1
// loads, named as the console names it.
QStringList effectSelections() {
    QStringList effects;
    int number = 1;
    for (std::uint8_t type : gEffectSelectionTypes) {
        char name[17] = {};
        effectTypeName(type, name);
        effects << QStringLiteral("%1 %2")
                       .arg(number++, 3, 10, QChar(u'0'))
                       .arg(QString::fromLatin1(name).trimmed());
    }
    return effects;
}

// What the insert destinations (type 14) and type 25 begin with: none, the
// omni outputs, the slots' ports and the effect inputs.
Names outputPorts() {
    Names n;
    n.add("NONE")
        .numbered(QStringLiteral("OMNIOUT"), 24)
        .slotPorts(QString())
        .stereoPairs(QStringLiteral("FX"), 8);
    return n;
}

using TBuilder = TVariants (*)();

// How each display type's texts are made. A window asks for a few types; each
// is made when first asked for, not every one at the first ask.
const QHash<int, TBuilder>& textBuilders() {
    static const QHash<int, TBuilder> builders{
        {1,
         [] {
             return one({QStringLiteral("STEREO"), QStringLiteral("3-1ch"), QStringLiteral("5.1ch"),
                         QStringLiteral("6.1ch")});
         }},
        {2,
         [] {
             QStringList pan;
             for (int n = 63; n >= 1; --n)
                 pan << (TText() << "L" << TDigits{n});
             pan << QStringLiteral("Center");
             for (int n = 1; n <= 63; ++n)
                 pan << (TText() << "R" << TDigits{n});
             return one(pan);
         }},
        {3, [] { return one(levelTexts(faderLevelTable(), 33)); }},
        {4,
         [] {
             TVariants hold;
             for (int rate : kSampleRates)
                 hold << holdTimes(rate);
             return hold;
         }},
        {5,
         [] {
             TVariants decay;
             for (int rate : kSampleRates)
                 decay << decayTimes(rate);
             return decay;
         }},
        {6,
         [] {
             return one(Names()
                            .add({"1:1", "1.1:1", "1.3:1", "1.5:1", "1.7:1", "2:1", "2.5:1", "3:1", "3.5:1",
                                  "4:1", "5:1", "6:1", "8:1", "10:1", "20:1", "Inf:1"})
                            .list());
         }},
        {7,
         [] {
             QStringList gain;
             for (int tenths = -180; tenths <= 0; ++tenths)
                 gain << tenthsDb(tenths, false);
             return one(gain);
         }},
        {8,
         [] {
             return one(Names().add({"HARD", "1", "2", "3", "4", "5"}).list());
         }},
        {9,
         [] {
             QStringList wide;
             for (int q : kQWide)
                 wide << qText(q);
             for (int q : kQShort)
                 wide << qText(q);
             return one(wide);
         }},
        {109,
         [] {
             QStringList narrow;
             for (int q : kQShort)
                 narrow << qText(q);
             return one(narrow + Names().empties(4).list());
         }},
        {10,
         [] {
             QStringList freq;
             for (int i = 0; i < 128; ++i)
                 freq << frequencyText(eqFrequencyTenths(i));
             return one(freq + Names().empties(4).list());
         }},
        {13, [] { return one(levelTexts(secondLevelTable(), 22)); }},
        // Insert destinations.
        {14,
         [] {
             return one(outputPorts()
                            .numbered(QStringLiteral("GEQIN"), 20)
                            .add({"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L", "2TR D3R"})
                            .list());
         }},
        {15, [] { return one(inputSources()); }},
        {16, [] { return paired(effectInputSources); }},
        {17, [] { return paired(outputSources); }},
        {18, [] { return paired(insertPoints); }},
        {20,
         [] {
             QStringList midi;
             for (int v = 0; v < 256; ++v)
                 midi << (TText() << TDigits{v, 2, u'0', 16});
             return one(midi + Names().add({"SW", "ENC/FAD", "NOP", "END"}).list());
         }},
        {23, [] { return paired([](bool pairOrder) { return stripLabels(pairOrder); }); }},
        {24, [] { return one(Names().add("NONE").slotPorts(QString()).list() + twoTrackShort()); }},
        {25, [] { return one(outputPorts().list() + twoTrackShort()); }},
        {29, [] { return paired(selectionTargets); }},
        {30,
         [] {
             QStringList levels{QStringLiteral("-InfdB")};
             for (int db : coarseLevelScale())
                 levels << (TText() << (db > 0 ? "+" : db < 0 ? "-" : "") << TDigits{std::abs(db)} << "dB");
             return one(levels);
         }},
        {31, [] { return one(levels256()); }},
        {37, [] { return paired(channelSources); }},
        {40, [] { return paired(insertSources); }},
        {123,
         [] {
             return paired([](bool pairOrder) {
                 // chosen: the short stereo labels of this list.
                 QStringList labels = stripLabels(pairOrder);
                 labels.replace(96, QStringLiteral("ST A"));
                 labels.replace(98, QStringLiteral("ST B"));
                 return labels;
             });
         }},
        {151, [] { return one(insertReturnSources()); }},
        {256, [] { return one(numbersWithZeros(100, 2)); }},
        {257, [] { return one(numbersWithZeros(200, 3)); }},
        {258,
         [] {
             return one({QStringLiteral(" - "), QStringLiteral("MMC"), QStringLiteral("RS422")});
         }},
        {259,
         [] {
             return one(Names()
                            .add({"PLAY", "STOP"})
                            .numbered(QStringLiteral("PLAY(LOCATE"), 20, 2, QStringLiteral(")"))
                            .list());
         }},
        {260, [] { return one(effectSelections()); }},
        {1000,
         [] {
             QStringList gain;
             for (int tenths = 0; tenths <= 180; ++tenths)
                 gain << tenthsDb(tenths, true);
             return one(gain);
         }},
        {1001,
         [] {
             QStringList knee;
             for (int db = 1; db <= 90; ++db)
                 knee << (TText() << TDigits{db} << "dB");
             return one(knee);
         }},
    };
    return builders;
}

// The texts of a type, made on the first ask (any thread); null when it has
// none. A table once made stays where it is for the process's life.
const TVariants* textTable(int displayType) {
    const TBuilder build = textBuilders().value(displayType);
    if (!build)
        return nullptr;
    static QMutex mutex;
    static std::unordered_map<int, TVariants> made;
    QMutexLocker lock(&mutex);
    auto it = made.find(displayType);
    if (it == made.end())
        it = made.emplace(displayType, build()).first;
    return &it->second;
}

struct TNumberTables {
    std::vector<float> fader, q, qNarrow, frequency, level;
};

TNumberTables buildNumbers() {
    TNumberTables n;
    const auto& law = faderLevelTable();
    n.fader.push_back(-141.0f);
    for (int p = 1; p < kFaderPositions; ++p)
        n.fader.push_back(float(law[std::size_t(p)]) / 100.0f);
    for (int q : kQWide)
        n.q.push_back(float(q) / 100.0f);
    for (int q : kQShort) {
        n.q.push_back(float(q) / 100.0f);
        n.qNarrow.push_back(float(q) / 100.0f);
    }
    for (int i = 0; i < 128; ++i)
        n.frequency.push_back(float(eqFrequencyTenths(i)) / 10.0f);
    n.level.push_back(-95.0f);
    for (int db : coarseLevelScale())
        n.level.push_back(float(db));
    return n;
}

const TNumberTables& numberTables() {
    static const TNumberTables tables = buildNumbers();
    return tables;
}

} // namespace

const std::array<qint16, kFaderPositions>& faderLevelTable() {
    static const auto law =
        levelLaw(-13800, {{1, 15, 300}, {15, 33, 100}, {33, 223, 20}, {223, 423, 10}, {423, 1023, 5}});
    return law;
}

bool variantFollowsPairMode(int displayType) {
    switch (displayType) {
    case 15:
    case 16:
    case 17:
    case 18:
    case 23:
    case 29:
    case 37:
    case 40:
    case 123:
        return true;
    default:
        return false;
    }
}

const QStringList* texts(int displayType, int variant) {
    const TVariants* table = textTable(displayType);
    if (!table || table->isEmpty())
        return nullptr;
    if (variant < 0 || variant >= table->size())
        variant = 0;
    return &(*table)[variant];
}

std::span<const float> numbers(int displayType) {
    const TNumberTables& n = numberTables();
    switch (displayType) {
    case 3:
        return n.fader;
    case 9:
        return n.q;
    case 10:
        return n.frequency;
    case 30:
        return n.level;
    case 109:
        return n.qNarrow;
    default:
        return {};
    }
}

QList<int> displayTypes() {
    QList<int> types = textBuilders().keys();
    std::sort(types.begin(), types.end());
    return types;
}

int variantCount(int displayType) {
    const TVariants* table = textTable(displayType);
    return table ? int(table->size()) : 0;
}

} // namespace NSValueNames
