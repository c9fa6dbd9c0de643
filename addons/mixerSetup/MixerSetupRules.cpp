/*
 * Translates between list entries and stored parameter values for the setup dialog, and judges its
 * network settings. The functions keep no state, so each answer depends on the arguments and the
 * constant tables alone. Entry and value conversions come in pairs that must be changed together.
 * The network verdict is built from per-address fault bits, then from checks that compare address,
 * mask and gateway.
 */
#include "addons/mixerSetup/MixerSetupRules.h"

namespace NSMixerSetup {

namespace {

constexpr int kHeadAmpEntries = 5;

// QRX port entries: input text, output text, value.
struct QrxPortRow {
    const char* in;
    const char* out;
    int value;
};
constexpr QrxPortRow kQrxPorts[] = {
    {"----", "----", 0},
    {"SLOT1", "SLOT1", 1},
    {"SLOT2", "SLOT2", 2},
    {"CASCADE IN D-SUB", "CASCADE OUT D-SUB", 5},
    {"CASCADE OUT RJ-45", "CASCADE OUT RJ-45", 6},
};
constexpr int kQrxPortCount = int(std::size(kQrxPorts));
// The entry of each stored value 0 to 6: 3 and 4 have none.
constexpr int kQrxIndexOfValue[] = {0, 1, 2, 0, 0, 3, 4};

// Monitor pairs of a card slot and of the cascade. The cascade's seventh
// pair is spelled as the console spells it.
constexpr const char* kSlotPairs[] = {"1/2", "3/4", "5/6", "7/8", "9/10", "11/12", "13/14", "15/16"};
constexpr const char* kCascadePairs[] = {"1/2",   "3/4",   "5/6",   "7/8",   "9/10",  "11/12",
                                         "I3/14", "15/16", "17/18", "19/20", "21/22", "23/24",
                                         "25/26", "27/28", "29/30", "31/32"};
constexpr int kSlotMonitorPairs = 8;
constexpr int kCascadeMonitorBase = 32;
constexpr int kCascadeMonitorPairs = 16;

constexpr int kMaxEffects = 8;

} // namespace

QStringList headAmpPortItems() {
    QStringList items{QStringLiteral("  -----   ")};
    for (int slot = 1; slot <= 2; ++slot) {
        items << QString::asprintf("SLOT%d 1-8", slot);
        items << QString::asprintf("SLOT%d 9-16", slot);
    }
    return items;
}

int headAmpPortIndex(int value) {
    return value >= 0 && value < kHeadAmpEntries ? value : 0;
}

QStringList qrxPortItems(bool isOut) {
    QStringList items;
    for (const QrxPortRow& row : kQrxPorts)
        items << QString::fromLatin1(isOut ? row.out : row.in);
    return items;
}

int qrxPortValue(int index) {
    return index >= 0 && index < kQrxPortCount ? kQrxPorts[index].value : 0;
}

// Goes through a table because the values have a gap: value 5 is entry 3 and value 6 is entry 4,
// while 3 and 4 fall back to entry 0. Extending kQrxPorts means extending that table too.
int qrxPortIndex(int value) {
    return value >= 0 && value < int(std::size(kQrxIndexOfValue)) ? kQrxIndexOfValue[value] : 0;
}

// Only port values 1, 2 and 5 can clash. The refused selections differ by direction: with a slot
// value, selections 3 and 4 clash on the input but 2 and 3 on the output. Value 5 clashes with
// selection 0 in both directions.
bool cascadeSelectionCompatible(int portValue, int cascadeSelection, bool isOut) {
    const bool slot = portValue == 1 || portValue == 2;
    if (portValue == 5 && cascadeSelection == 0)
        return false;
    if (!slot)
        return true;
    return isOut ? !(cascadeSelection == 2 || cascadeSelection == 3)
                 : !(cascadeSelection == 3 || cascadeSelection == 4);
}

QStringList monitorPortItems(int inIndex) {
    QStringList items;
    if (inIndex == 1 || inIndex == 2) {
        for (const char* pair : kSlotPairs)
            items << QStringLiteral("SLOT%1-%2").arg(inIndex).arg(QLatin1String(pair));
    } else if (inIndex == 3 || inIndex == 4) {
        for (const char* pair : kCascadePairs)
            items << QStringLiteral("CASCADE %1").arg(QLatin1String(pair));
    }
    return items;
}

// Entry 0 stands for no monitor and writes 0 for any input. Otherwise the input picks the range:
// entry 3 writes 3 for input 1, 11 for input 2 and 35 for inputs 3 and 4, which share one range.
int monitorPortValue(int inIndex, int m) {
    if (inIndex == 1)
        return m;
    if (m == 0)
        return 0;
    if (inIndex == 2)
        return m + kSlotMonitorPairs;
    if (inIndex == 3 || inIndex == 4)
        return m + kCascadeMonitorBase;
    return 0;
}

// Gives only the position within a range, not which input it belongs to: 3, 11 and 35 all return
// 3. Values up to 32 wrap in eights, higher ones in sixteens.
int monitorPortIndex(int value) {
    if (value <= 0)
        return 0;
    if (value <= kCascadeMonitorBase)
        return (value - 1) % kSlotMonitorPairs + 1;
    return (value - kCascadeMonitorBase - 1) % kCascadeMonitorPairs + 1;
}

// Channels count from 0. A nonzero group starts at channel 8, so mode 2 with its 6 buses covers
// channels 8 to 13 there and 0 to 5 otherwise. Mode 0 has no surround buses, and an unlisted mode
// counts as 10.
bool mixPairInSurround(int surroundBusGroup, int surroundMode, int mixChannel) {
    const int start = surroundBusGroup != 0 ? 8 : 0;
    int buses = 10;
    switch (surroundMode) {
    case 0:
        return false;
    case 1:
        buses = 4;
        break;
    case 2:
        buses = 6;
        break;
    case 3:
        buses = 8;
        break;
    default:
        break;
    }
    return mixChannel >= start && mixChannel <= start + buses - 1;
}

QStringList effectCountItems() {
    QStringList items;
    for (int n = 0; n <= kMaxEffects; ++n)
        items << QString::number(n);
    return items;
}

// Bits 1, 2, 4 and 8 mark the first to fourth address byte. The first byte selects the range whose
// reserved networks and hosts are tested; anything above 223 is a fault. Of the mask only the last
// byte matters here, as the caller has already required 255 in the others.
unsigned networkAddressFaults(int a1, int a2, int a3, int a4, int, int, int, int m4) {
    unsigned faults = 0;
    if (a1 <= 127) {
        if (a1 == 0 || a1 == 127)
            faults |= 1;
        if ((a2 == 0 && a3 == 0 && a4 == 0) || (a2 == 255 && a3 == 255 && a4 == 255))
            faults |= 2 | 4 | 8;
    } else if (a1 <= 191) {
        if ((a1 == 128 && a2 == 0) || (a1 == 191 && a2 == 255))
            faults |= 1 | 2;
        if ((a3 == 0 && a4 == 0) || (a3 == 255 && a4 == 255))
            faults |= 4 | 8;
    } else if (a1 <= 223) {
        if ((a1 == 192 && a2 == 0 && a3 == 0) || (a1 == 223 && a2 == 255 && a3 == 255))
            faults |= 1 | 2 | 4;
        if (a4 == 0 || a4 == 255)
            faults |= 8;
    } else {
        faults |= 1;
    }
    // The host bits of the last byte may be neither all set nor all clear.
    const int hostBits = (a4 | m4) & 0xFF;
    // With mask byte 240, address byte 31 gives 255 and 16 gives 240, both faults; 17 gives 241
    // and passes.
    if (hostBits == 255 || hostBits == (m4 & 0xFF))
        faults |= 8;
    return faults;
}

// The mask is judged first because the later checks rely on its leading bytes being 255. The final
// subnet test then needs only the last byte: under mask 192, address byte 10 and gateway byte 100
// reduce to 0 and 64, so they are refused.
bool networkSettingsRefused(const NetworkBytes& bytes) {
    int a[4], m[4], g[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = bytes[i] & 0xFF;
        m[i] = bytes[4 + i] & 0xFF;
        g[i] = bytes[8 + i] & 0xFF;
    }
    if (m[0] != 255 || m[1] != 255 || m[2] != 255)
        return true;
    // Accepts only unbroken runs of leading ones. 254 and 255 are left out, since neither leaves a
    // host number that is not all clear or all set.
    switch (m[3]) {
    case 0:
    case 128:
    case 192:
    case 224:
    case 240:
    case 248:
    case 252:
        break;
    default:
        return true;
    }
    if (networkAddressFaults(a[0], a[1], a[2], a[3], m[0], m[1], m[2], m[3]) != 0 ||
        networkAddressFaults(g[0], g[1], g[2], g[3], m[0], m[1], m[2], m[3]) != 0)
        return true;
    if (g[0] != a[0] || g[1] != a[1] || g[2] != a[2])
        return true;
    if (g[3] == a[3])
        return true;
    if (a[0] >= 192 && a[0] <= 223 && (g[3] == 0 || g[3] == 255))
        return true;
    // chosen: the gateway must lie in the address's subnet, the last byte
    // under the mask included.
    return (g[3] & m[3]) != (a[3] & m[3]);
}

} // namespace NSMixerSetup
