// The effect data: the type catalogue, the parameter map and the parameter
// kinds, and the tables derived from them. The console states the names, the
// map and a few rows of each table; what it leaves open is marked "chosen"
// where it is set, and the tables with a rule (parameter counts, maxima,
// positions, tempo relations) are built from the map by that rule below.
#include "console/rules/EffectTypes.h"

#include <cstring>
#include <initializer_list>

namespace {

using namespace NSEffect;

constexpr std::uint16_t P2 = kNoKind; // second word of a two-word value

struct TMapRow {
    int row;
    std::initializer_list<std::uint16_t> kinds;
};

// The kinds of the 32 words, by map row; "P2" is the second word of the pair
// before it. Rows 57..61 and 64 are unused, 62 and 63 hold no kinds.

// clang-format off
constexpr TMapRow kMapRows[] = {
    {0, {1, 0, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 12, 13}},
    {1, {14, 16, 17, 1, 4, 5, 18, 19, 2, 8, 9}},
    {2, {15, 16, 17, 1, 4, 5, 18, 19, 2, 8, 9}},
    {3, {24, P2, 19, 2, 8, 9, 39, 37}},
    {4, {30, 31, 20, 21, 2, 8, 9, 39, 197, 198}},
    {5, {25, P2, 19, 2, 48, 53, 54, 8, 9, 39, 43, 44}},
    {6, {26, P2, 27, P2, 28, P2, 29, P2, 56, 57, 58, 19, 2, 8, 9, 39, 40, 41, 42, 45}},
    {7, {30, 31, 32, 33, 20, 21, 22, 23, 2, 8, 9, 39, 197, 198, 46, 47}},
    {8, {48, 67, 68, 59, 54, 60, 61, 62, 63, 64, 65, 66, 39, 38}},
    {9, {48, 53, 59, 19, 54, 60, 61, 62, 63, 64, 65, 66, 39, 38}},
    {10, {48, 53, 59, 54, 60, 61, 62, 63, 64, 65, 66, 39, 38}},
    {11, {48, 53, 19, 69, 70, 71, 60, 61, 65, 66, 39, 38}},
    {12, {48, 53, 72, 55, 60, 61, 62, 63, 64, 65, 66, 39, 38}},
    {13, {48, 53, 55, 60, 61, 62, 63, 64, 65, 66, 39, 38}},
    {14, {74, 77, 87, 19, 86, 39, 200}},
    {15, {75, 78, 80, 90, 88, 82, 76, 79, 81, 91, 89, 83, 86, 39, 84, 85}},
    {16, {92, 93, 49, 50, 97, 96, 94, 95}},
    {17, {98, 52, P2, 51, 100, 39, 101}},
    {18, {48, 53, 70, 102, 69, 103, 104, 39, 38}},
    {19, {105, 97, 107, 108, 109}},
    {20, {106, 105, 97, 107, 110, 111, 112, 113, 62, 63, 64, 109}},
    {21, {99, 114, 73, 13, 102, 69, 103, 104}},
    {22, {99, 114, 73, 13, 69, 19, 60, 61, 62, 63, 64, 65, 66}},
    {23, {99, 114, 73, 13, 69, 19, 71, 60, 61, 65, 66}},
    {24, {1, 0, 2, 4, 5, 8, 9, 116, 48, 67, 68, 59, 54, 39, 38}},
    {25, {1, 0, 2, 4, 5, 8, 9, 115, 48, 67, 68, 59, 54, 39, 38}},
    {26, {1, 0, 2, 4, 5, 8, 9, 117, 48, 53, 59, 19, 54, 39, 38}},
    {27, {1, 0, 2, 4, 5, 8, 9, 115, 48, 53, 59, 19, 54, 39, 38}},
    {28, {1, 0, 2, 4, 5, 8, 9, 118, 48, 53, 59, 54, 39, 38}},
    {29, {1, 0, 2, 4, 5, 8, 9, 115, 48, 53, 59, 54, 39, 38}},
    {30, {1, 0, 2, 4, 5, 8, 9, 115, 48, 53, 72, 55, 39, 38}},
    {31, {34, 35, 36, 19, 2, 8, 9, 120, 14, 16, 17, 1, 4, 5, 18, 39, 197, 198, 199}},
    {32, {34, 35, 36, 19, 2, 8, 9, 119, 14, 16, 17, 1, 4, 5, 18, 39, 197, 198, 199}},
    {33, {34, 35, 36, 19, 201, 8, 9, 121, 1, 0, 202, 4, 5, 39, 197, 198, 199}},
    {34, {34, 35, 36, 19, 201, 8, 9, 119, 1, 0, 202, 4, 5, 39, 197, 198, 199}},
    {35, {105, 97, 107, 108, 109, 25, P2, 19, 2, 48, 53, 119, 39, 43, 44}},
    {36, {122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133}},
    {37, {134, 135, 136, 137, 138, 139, 142, 140, 142, 141, 142, 143, 74, 77, 144}},
    {38, {0, 146, 145, 2, 3, 4, 5, 8, 9, 7}},
    {39, {0, 146, 2, 4, 5, 8, 9, 147, 16, 148, 149, 156, 150, 151, 154, 157, 152, 153, 155, 158, 203, 204, 205}},
    {40, {0, 146, 145, 2, 3, 4, 5, 8, 9, 7}},
    {41, {159, 136, 137, 160, 161, 162, 163, 8, 9}},
    {42, {48, 67, 68, 195, 54, 8, 9, 39, 38}},
    {43, {48, 53, 195, 19, 54, 8, 9, 39, 38}},
    {44, {48, 53, 195, 54, 8, 9, 39, 38}},
    {45, {164, 165, 166, 167, 168, 171, 173, 180, 169, 172, 174, 176, 178, 181, 170, 175, 177, 179, 182, 183, 185,
          186, 187, 188}},
    {46, {164, 165, 166, 167, 189, 192, 11, 190, 191, 183, 188, 185, 186, 187, 184}},
    {47, {164, 165, 166, 167, 189, 193, 11, 190, 196, 194, 183, 188, 185, 186, 187, 184}},
    {48, {221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234}},
    {49, {214, 215, 216, 217, 218, 219, 220}},
    {50, {278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290}},
    {51, {272, 273, 274, 275, 276, 277}},
    {52, {245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265,
          266, 267, 268, 269, 270, 271}},
    {53, {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 219}},
    {54, {206, 208, 2, 209, 4, 207, 210, 213, 211, 212}},
    {55, {164, 165, 166, 291, 292, 293, 294, 295, 296, 297, 298, 185, 186, 187, 188, 183}},
    {56, {299, 300, 301, 302}},
};
// clang-format on

constexpr TEffectParamMap buildParamMap() {
    TEffectParamMap map{};
    for (auto& row : map)
        for (auto& k : row)
            k = P2;
    for (const TMapRow& r : kMapRows) {
        int s = 0;
        for (std::uint16_t k : r.kinds)
            map[std::size_t(r.row)][std::size_t(s++)] = k;
    }
    return map;
}

constexpr int mapRowLength(int row) {
    for (const TMapRow& r : kMapRows)
        if (r.row == row)
            return int(r.kinds.size());
    return 0;
}

// name, map row, tempo row, inputs, outputs, count byte; the parameter count
// is the length of the map row (31 for the graphic equalisers, whose rows
// hold no kinds).
constexpr TEffectTypeRow row(const char (&name)[17], int mapRow, int tempoRow, int inputs, int outputs,
                             int countByte) {
    TEffectTypeRow r{};
    for (int i = 0; i < 16; ++i)
        r.name[i] = name[i];
    r.reserved = 0;
    r.mapRow = std::uint8_t(mapRow);
    r.paramCount = std::uint8_t(mapRow == 62 || mapRow == 63 ? 31 : mapRowLength(mapRow));
    r.tempoRow = std::uint8_t(tempoRow);
    r.inputs = std::uint8_t(inputs);
    r.outputs = std::uint8_t(outputs);
    r.countByte = std::uint8_t(countByte);
    return r;
}

} // namespace

constexpr TEffectParamMap gEffectParamMap = buildParamMap();

constexpr TEffectTypeTable gEffectTypeTable = {{
    row("REVERB HALL     ", 0, 255, 17, 2, 1),
    row("REVERB ROOM     ", 0, 255, 17, 2, 1), // chosen: inputs and outputs
    row("REVERB STAGE    ", 0, 255, 17, 2, 1), // chosen: inputs and outputs
    row("REVERB PLATE    ", 0, 255, 17, 2, 1), // chosen: inputs and outputs
    row("EARLY REF.      ", 1, 255, 17, 2, 1), // chosen: inputs and outputs
    row("GATE REVERB     ", 2, 255, 17, 2, 1), // chosen: inputs and outputs
    row("REVERSE GATE    ", 2, 255, 17, 2, 1), // chosen: inputs and outputs
    row("MONO DELAY      ", 3, 0, 17, 2, 1),
    row("STEREO DELAY    ", 4, 1, 2, 2, 1),
    row("MOD.DELAY       ", 5, 2, 17, 2, 1),   // chosen: inputs and outputs
    row("DELAY LCR       ", 6, 3, 17, 2, 1),   // chosen: inputs and outputs
    row("ECHO            ", 7, 4, 2, 2, 1),    // chosen: inputs and outputs
    row("CHORUS          ", 8, 5, 2, 2, 1),    // chosen: inputs and outputs
    row("FLANGE          ", 9, 6, 2, 2, 1),    // chosen: inputs and outputs
    row("SYMPHONIC       ", 10, 7, 2, 2, 1),   // chosen: inputs and outputs
    row("PHASER          ", 11, 8, 2, 2, 1),   // chosen: inputs and outputs
    row("AUTO PAN        ", 12, 9, 2, 2, 1),   // chosen: inputs and outputs
    row("TREMOLO         ", 13, 10, 2, 2, 1),  // chosen: inputs and outputs
    row("HQ.PITCH        ", 14, 11, 2, 2, 1),  // chosen: inputs and outputs
    row("DUAL PITCH      ", 15, 12, 2, 2, 1),  // chosen: inputs and outputs
    row("ROTARY          ", 16, 255, 2, 2, 1), // chosen: inputs and outputs
    row("RING MOD.       ", 17, 13, 2, 2, 1),  // chosen: inputs and outputs
    row("MOD.FILTER      ", 18, 14, 2, 2, 1),  // chosen: inputs and outputs
    row("DISTORTION      ", 19, 255, 2, 2, 1), // chosen: inputs and outputs
    row("AMP SIMULATE    ", 20, 255, 2, 2, 1), // chosen: inputs and outputs
    row("DYNA.FILTER     ", 21, 255, 2, 2, 1), // chosen: inputs and outputs
    row("DYNA.FLANGE     ", 22, 255, 2, 2, 1), // chosen: inputs and outputs
    row("DYNA.PHASER     ", 23, 255, 2, 2, 1), // chosen: inputs and outputs
    row("REV+CHORUS      ", 24, 15, 2, 2, 1),  // chosen: inputs and outputs
    row("REV->CHORUS     ", 25, 15, 2, 2, 1),  // chosen: inputs and outputs
    row("REV+FLANGE      ", 26, 16, 2, 2, 1),  // chosen: inputs and outputs
    row("REV->FLANGE     ", 27, 16, 2, 2, 1),  // chosen: inputs and outputs
    row("REV+SYMPHO.     ", 28, 17, 2, 2, 1),  // chosen: inputs and outputs
    row("REV->SYMPHO.    ", 29, 17, 2, 2, 1),  // chosen: inputs and outputs
    row("REV->PAN        ", 30, 18, 2, 2, 1),  // chosen: inputs and outputs
    row("DELAY+ER.       ", 31, 19, 2, 2, 1),  // chosen: inputs and outputs
    row("DELAY->ER.      ", 32, 19, 2, 2, 1),  // chosen: inputs and outputs
    row("DELAY+REV       ", 33, 20, 2, 2, 1),  // chosen: inputs and outputs
    row("DELAY->REV      ", 34, 20, 2, 2, 1),  // chosen: inputs and outputs
    row("DIST->DELAY     ", 35, 21, 2, 2, 1),  // chosen: inputs and outputs
    row("MULTI FILTER    ", 36, 255, 2, 2, 1), // chosen: inputs and outputs
    row("FREEZE          ", 37, 255, 17, 2, 1),
    row("ST REVERB       ", 38, 255, 2, 2, 1), // chosen: inputs and outputs
    row("REVERB 5.1      ", 39, 255, 17, 6, 4),
    row("OCTA REVERB     ", 40, 255, 24, 24, 4),
    row("AUTO PAN 5.1    ", 41, 255, 17, 6, 1), // chosen: inputs and outputs
    row("CHORUS 5.1      ", 42, 22, 6, 6, 1),   // chosen: inputs and outputs
    row("FLANGE 5.1      ", 43, 23, 6, 6, 1),   // chosen: inputs and outputs
    row("SYMPHO. 5.1     ", 44, 24, 6, 6, 1),   // chosen: inputs and outputs
    row("M.BAND DYNA.    ", 45, 255, 2, 2, 1),  // chosen: inputs and outputs
    row("COMP 5.1        ", 46, 255, 6, 6, 4),  // chosen: inputs and outputs
    row("COMPAND 5.1     ", 47, 255, 6, 6, 4),  // chosen: inputs and outputs
    row("COMPQ5M         ", 48, 255, 18, 18, 1),
    row("COMPQ5MS        ", 49, 255, 17, 17, 1), // chosen: inputs and outputs
    row("COMPT4X         ", 50, 255, 18, 18, 1), // chosen: inputs and outputs
    row("COMPT4XS        ", 51, 255, 17, 17, 1), // chosen: inputs and outputs
    row("EQUALIZERK9T    ", 52, 255, 2, 2, 1),
    row("CARVELTA        ", 53, 255, 2, 2, 1), // chosen: inputs and outputs
    row("VRB-Q HALL      ", 54, 255, 2, 2, 1),
    row("VRB-Q ROOM      ", 54, 255, 2, 2, 1),
    row("VRB-Q PLATE     ", 54, 255, 2, 2, 1),
    row("M.BAND COMP     ", 55, 255, 2, 2, 1), // chosen: inputs and outputs
    row("DE-ESSER        ", 56, 255, 2, 2, 1), // chosen: inputs and outputs
    row("                ", 255, 255, 0, 0, 0),
    row("                ", 255, 255, 0, 0, 0),
    row("                ", 255, 255, 0, 0, 0),
    row("                ", 255, 255, 0, 0, 0),
    row("                ", 255, 255, 0, 0, 0),
    row("31BAND GEQ      ", 62, 255, 17, 17, 1),
    row("15BAND GEQ      ", 63, 255, 18, 18, 1),
    row("8BAND PEQ       ", 63, 255, 18, 18, 1),
}};

// name, unit, raw maximum, offset, format byte, decimals, text table, maximum
// text, minimum text (null: made from the format, see effectLimitText).
constexpr TEffectParamKindTable gEffectParamKindTable = {{
    {"REV TIME", "s ", 83, 0, 0x68, 1, 0, "99.0", "0.3"},
    {"INI.DLY ", "ms", 5000, 0, 0x60, 1, 255, "500m", "0.0m"},
    {"HI.RATIO", "  ", 9, 1, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"LO.RATIO", "  ", 23, 1, 0x60, 1, 255, nullptr, nullptr},   // chosen
    {"DIFF.   ", "  ", 10, 0, 0x60, 0, 255, nullptr, nullptr},   // chosen
    {"DENSITY ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},  // chosen
    {"E/R DLY ", "ms", 1000, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"E/R BAL.", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},  // chosen
    {"HPF     ", "Hz", 104, 0, 0x6b, 0, 3, nullptr, nullptr},    // chosen
    {"LPF     ", "Hz", 101, 0, 0x6b, 0, 2, nullptr, nullptr},    // chosen
    {"GATE LVL", "dB", 61, 0, 0x6b, 0, 1, nullptr, nullptr},     // chosen
    {"ATTACK  ", "ms", 120, 0, 0x60, 0, 255, nullptr, nullptr},  // chosen
    {"HOLD    ", "s ", 215, 0, 0x6b, 0, 4, nullptr, nullptr},    // chosen
    {"DECAY   ", "s ", 159, 0, 0x6b, 0, 5, nullptr, nullptr},    // chosen
    {"TYPE    ", "  ", 5, 0, 0x6a, 0, 6, nullptr, nullptr},      // chosen
    {"TYPE    ", "  ", 1, 6, 0x6a, 0, 6, nullptr, nullptr},      // chosen
    {"ROOMSIZE", "  ", 199, 1, 0x60, 1, 255, nullptr, nullptr},
    {"LIVENESS", "  ", 10, 0, 0x60, 0, 255, nullptr, nullptr}, // chosen
    {"ER NUM. ", "  ", 19, 1, 0x60, 0, 255, nullptr, nullptr}, // chosen
    {"FB.GAIN ", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr},
    {"FB.G L  ", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr}, // chosen
    {"FB.G R  ", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr}, // chosen
    {"L->R FBG", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr}, // chosen
    {"R->L FBG", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr}, // chosen
    {"DELAY   ", "ms", 27300, 0, 0x60, 1, 255, nullptr, nullptr},
    {"DELAY   ", "ms", 27300, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY L ", "ms", 27300, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY C ", "ms", 27300, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY R ", "ms", 27300, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"FB.DLY  ", "ms", 27300, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY L ", "ms", 13500, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY R ", "ms", 13500, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"FB.DLY L", "ms", 13500, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"FB.DLY R", "ms", 13500, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY L ", "ms", 10000, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"DELAY R ", "ms", 10000, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"FB.DLY  ", "ms", 10000, 0, 0x60, 1, 255, nullptr, nullptr}, // chosen
    {"NOTE    ", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr},
    {"NOTE    ", "  ", 12, 2, 0x6c, 0, 66, nullptr, nullptr},
    {"SYNC    ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},
    {"NOTE L  ", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"NOTE C  ", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"NOTE R  ", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"DLY.NOTE", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"MOD.NOTE", "  ", 12, 2, 0x6c, 0, 66, nullptr, nullptr}, // chosen
    {"NOTE FB ", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"NOTE FBL", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"NOTE FBR", "  ", 14, 0, 0x6c, 0, 64, nullptr, nullptr}, // chosen
    {"FREQ.   ", "Hz", 799, 1, 0x6b, 2, 8, nullptr, nullptr},
    {"SLOW    ", "Hz", 199, 1, 0x6b, 2, 8, nullptr, nullptr},        // chosen
    {"FAST    ", "Hz", 799, 1, 0x6b, 2, 8, nullptr, nullptr},        // chosen
    {"FM FREQ.", "Hz", 799, 1, 0x6b, 2, 8, nullptr, nullptr},        // chosen
    {"OSC FREQ", "Hz", 30000, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"DEPTH   ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"WAVE    ", "  ", 2, 0, 0x6a, 0, 9, nullptr, nullptr},          // chosen
    {"WAVE    ", "  ", 1, 0, 0x6a, 0, 9, nullptr, nullptr},          // chosen
    {"LEVEL L ", "% ", 200, -100, 0x61, 0, 255, nullptr, nullptr},   // chosen
    {"LEVEL C ", "% ", 200, -100, 0x61, 0, 255, nullptr, nullptr},   // chosen
    {"LEVEL R ", "% ", 200, -100, 0x61, 0, 255, nullptr, nullptr},   // chosen
    {"MOD.DLY ", "ms", 500, 0, 0x60, 1, 255, nullptr, nullptr},      // chosen
    {"LSH F   ", "Hz", 79, 0, 0x6b, 0, 13, nullptr, nullptr},        // chosen
    {"LSH G   ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},      // chosen
    {"EQ F    ", "Hz", 76, 0, 0x6b, 0, 10, nullptr, nullptr},        // chosen
    {"EQ G    ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},      // chosen
    {"EQ Q    ", "  ", 40, 0, 0x6b, 0, 12, nullptr, nullptr},        // chosen
    {"HSH F   ", "Hz", 100, 0, 0x6b, 0, 14, nullptr, nullptr},       // chosen
    {"HSH G   ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},      // chosen
    {"AM DEPTH", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"PM DEPTH", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"OFFSET  ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"PHASE   ", "dg", 32, 0, 0x6b, 2, 15, nullptr, nullptr},        // chosen
    {"STAGE   ", "  ", 7, 0, 0x6a, 0, 16, nullptr, nullptr},         // chosen
    {"DIR.    ", "  ", 1, 0, 0x6a, 0, 18, nullptr, nullptr},         // chosen
    {"DIR.    ", "  ", 1, 0, 0x6a, 0, 18, nullptr, nullptr},         // chosen
    {"PITCH   ", "  ", 24, -12, 0x61, 0, 255, nullptr, nullptr},     // chosen
    {"PITCH 1 ", "  ", 24, -12, 0x61, 0, 255, nullptr, nullptr},     // chosen
    {"PITCH 2 ", "  ", 24, -12, 0x61, 0, 255, nullptr, nullptr},     // chosen
    {"FINE    ", "  ", 100, -50, 0x61, 0, 255, nullptr, nullptr},    // chosen
    {"FINE 1  ", "  ", 100, -50, 0x61, 0, 255, nullptr, nullptr},    // chosen
    {"FINE 2  ", "  ", 100, -50, 0x61, 0, 255, nullptr, nullptr},    // chosen
    {"LEVEL 1 ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"LEVEL 2 ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"FB.G 1  ", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr},    // chosen
    {"FB.G 2  ", "% ", 198, -99, 0x61, 0, 255, nullptr, nullptr},    // chosen
    {"NOTE 1  ", "  ", 13, 0, 0x6c, 0, 64, nullptr, nullptr},        // chosen
    {"NOTE 2  ", "  ", 13, 0, 0x6c, 0, 64, nullptr, nullptr},        // chosen
    {"MODE    ", "  ", 9, 1, 0x60, 0, 255, nullptr, nullptr},        // chosen
    {"DELAY   ", "ms", 10000, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"DELAY 1 ", "ms", 10000, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"DELAY 2 ", "ms", 10000, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"PAN 1   ", "  ", 126, 0, 0x6a, 0, 19, nullptr, nullptr},       // chosen
    {"PAN 2   ", "  ", 126, 0, 0x6a, 0, 19, nullptr, nullptr},       // chosen
    {"ROTATE  ", "  ", 1, 0, 0x6a, 0, 20, nullptr, nullptr},         // chosen
    {"SPEED   ", "  ", 1, 0, 0x6a, 0, 21, nullptr, nullptr},         // chosen
    {"LOW     ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"HIGH    ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"ACCEL   ", "  ", 9, 1, 0x60, 0, 255, nullptr, nullptr},        // chosen
    {"DRIVE   ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"SOURCE  ", "  ", 1, 0, 0x6a, 0, 22, nullptr, nullptr},         // chosen
    {"SOURCE  ", "  ", 1, 0, 0x6a, 0, 23, nullptr, nullptr},         // chosen
    {"FM DEPTH", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"FM NOTE ", "  ", 12, 2, 0x6c, 0, 66, nullptr, nullptr},        // chosen
    {"TYPE    ", "  ", 2, 0, 0x6a, 0, 24, nullptr, nullptr},         // chosen
    {"RESO.   ", "  ", 20, 0, 0x60, 0, 255, nullptr, nullptr},       // chosen
    {"LEVEL   ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"DST TYPE", "  ", 4, 0, 0x6a, 0, 25, nullptr, nullptr},         // chosen
    {"AMP TYPE", "  ", 9, 0, 0x6a, 0, 26, nullptr, nullptr},         // chosen
    {"MASTER  ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"TONE    ", "  ", 20, -10, 0x61, 0, 255, nullptr, nullptr},     // chosen
    {"N.GATE  ", "  ", 20, 0, 0x60, 0, 255, nullptr, nullptr},       // chosen
    {"BASS    ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"MIDDLE  ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"TREBLE  ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"CAB DEP ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"SENSE   ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"REV.BAL ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"REV/CHO ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"REV/FLG ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"REV/SYM ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"DLY.BAL ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"DLY/ER  ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"DLY/REV ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"TYPE 1  ", "  ", 2, 0, 0x6a, 0, 24, nullptr, nullptr},         // chosen
    {"TYPE 2  ", "  ", 2, 0, 0x6a, 0, 24, nullptr, nullptr},         // chosen
    {"TYPE 3  ", "  ", 2, 0, 0x6a, 0, 24, nullptr, nullptr},         // chosen
    {"FREQ. 1 ", "Hz", 110, 0, 0x6b, 0, 27, nullptr, nullptr},       // chosen
    {"FREQ. 2 ", "Hz", 110, 0, 0x6b, 0, 27, nullptr, nullptr},       // chosen
    {"FREQ. 3 ", "Hz", 110, 0, 0x6b, 0, 27, nullptr, nullptr},       // chosen
    {"LEVEL 1 ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"LEVEL 2 ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"LEVEL 3 ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"RESO. 1 ", "  ", 20, 0, 0x60, 0, 255, nullptr, nullptr},       // chosen
    {"RESO. 2 ", "  ", 20, 0, 0x60, 0, 255, nullptr, nullptr},       // chosen
    {"RESO. 3 ", "  ", 20, 0, 0x60, 0, 255, nullptr, nullptr},       // chosen
    {"REC MODE", "  ", 1, 0, 0x6a, 0, 29, nullptr, nullptr},         // chosen
    {"REC DLY ", "ms", 2000, -1000, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"TRG LVL ", "dB", 60, -60, 0x61, 0, 255, nullptr, nullptr},     // chosen
    {"TRG MASK", "ms", 1000, 0, 0x60, 0, 255, nullptr, nullptr},     // chosen
    {"PLY MODE", "  ", 2, 0, 0x6a, 0, 30, nullptr, nullptr},         // chosen
    {"START   ", "ms", 262000, 0, 0x6b, 1, 28, nullptr, nullptr},
    {"END     ", "ms", 262000, 0, 0x6b, 1, 28, nullptr, nullptr},
    {"LOOP    ", "ms", 262000, 0, 0x6b, 1, 28, nullptr, nullptr},
    {"[SAMPLE]", "  ", 0, 0, 0x67, 0, 255, nullptr, nullptr},      // chosen
    {"LOOP NUM", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"MIDI TRG", "  ", 62, 0, 0x6a, 0, 31, nullptr, nullptr},      // chosen
    {"INI.DLY ", "ms", 2000, 0, 0x60, 1, 255, nullptr, nullptr},   // chosen
    {"REV TYPE", "  ", 3, 0, 0x6a, 0, 32, nullptr, nullptr},       // chosen
    {"DIV.    ", "  ", 3, 0, 0x6a, 0, 37, nullptr, nullptr},       // chosen
    {"POS L/R ", "  ", 126, 0, 0x6a, 0, 19, nullptr, nullptr},     // chosen
    {"POS F/R ", "  ", 126, 0, 0x6a, 0, 33, nullptr, nullptr},     // chosen
    {"ER L/R  ", "  ", 126, 0, 0x6a, 0, 19, nullptr, nullptr},     // chosen
    {"ER F/R  ", "  ", 126, 0, 0x6a, 0, 33, nullptr, nullptr},     // chosen
    {"REV L/R ", "  ", 126, 0, 0x6a, 0, 19, nullptr, nullptr},     // chosen
    {"REV F/R ", "  ", 126, 0, 0x6a, 0, 33, nullptr, nullptr},     // chosen
    {"ER LVL  ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"REV LVL ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"POS CTRL", "  ", 2, 0, 0x6a, 0, 34, nullptr, nullptr},       // chosen
    {"ER CTRL ", "  ", 2, 0, 0x6a, 0, 34, nullptr, nullptr},       // chosen
    {"REV CTRL", "  ", 2, 0, 0x6a, 0, 34, nullptr, nullptr},       // chosen
    {"SOURCE  ", "  ", 8, 0, 0x6a, 0, 35, nullptr, nullptr},       // chosen
    {"TIME    ", "ms", 10000, 0, 0x60, 0, 255, nullptr, nullptr},  // chosen
    {"SPEED   ", "Hz", 799, 1, 0x6b, 2, 8, nullptr, nullptr},      // chosen
    {"DIR.    ", "  ", 1, 3, 0x6a, 0, 17, nullptr, nullptr},       // chosen
    {"OFFSET  ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"LOW GAIN", "dB", 360, -180, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"MID GAIN", "dB", 360, -180, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"HI. GAIN", "dB", 360, -180, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"PRESENCE", "  ", 20, -10, 0x61, 0, 255, nullptr, nullptr},   // chosen
    {"EXP.THRE", "dB", 300, -540, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"CMP.THRE", "dB", 240, -240, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"LIM.THRE", "dB", 120, -120, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"EXP.RAT ", "  ", 4, 0, 0x6a, 0, 47, nullptr, nullptr},       // chosen
    {"CMP.RAT ", "  ", 15, 0, 0x6a, 0, 36, nullptr, nullptr},      // chosen
    {"EXP.REL ", "s ", 159, 0, 0x6b, 0, 5, nullptr, nullptr},      // chosen
    {"CMP.REL ", "s ", 159, 0, 0x6b, 0, 5, nullptr, nullptr},      // chosen
    {"LIM.REL ", "s ", 159, 0, 0x6b, 0, 5, nullptr, nullptr},      // chosen
    {"CMP.ATK ", "ms", 120, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"LIM.ATK ", "ms", 120, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"CMP.KNEE", "  ", 1, 0, 0x6a, 0, 40, nullptr, nullptr},       // chosen
    {"LIM.KNEE", "  ", 1, 0, 0x6a, 0, 40, nullptr, nullptr},       // chosen
    {"EXP.BYP ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},        // chosen
    {"CMP.BYP ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},        // chosen
    {"LIM.BYP ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},        // chosen
    {"LOOKUP  ", "ms", 100, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"KEY LINK", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},        // chosen
    {"L-M XOVR", "Hz", 109, 0, 0x6b, 0, 39, nullptr, nullptr},     // chosen
    {"M-H XOVR", "Hz", 109, 0, 0x6b, 0, 39, nullptr, nullptr},     // chosen
    {"SLOPE   ", "  ", 1, 0, 0x6a, 0, 38, nullptr, nullptr},       // chosen
    {"CEILING ", "dB", 61, -60, 0x6b, 1, 41, nullptr, nullptr},    // chosen
    {"THRE.   ", "dB", 540, -540, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"RELEASE ", "s ", 159, 0, 0x6b, 0, 5, nullptr, nullptr},      // chosen
    {"KNEE    ", "  ", 1, 0, 0x6a, 0, 40, nullptr, nullptr},       // chosen
    {"RATIO   ", "  ", 15, 0, 0x6a, 0, 36, nullptr, nullptr},      // chosen
    {"RATIO   ", "  ", 15, 0, 0x6a, 0, 36, nullptr, nullptr},      // chosen
    {"TYPE    ", "  ", 2, 0, 0x6a, 0, 59, nullptr, nullptr},       // chosen
    {"MOD.DLY ", "ms", 500, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"WIDTH   ", "% ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"NOTE L  ", "  ", 13, 0, 0x6c, 0, 64, nullptr, nullptr},      // chosen
    {"NOTE R  ", "  ", 13, 0, 0x6c, 0, 64, nullptr, nullptr},      // chosen
    {"NOTE FB ", "  ", 13, 0, 0x6c, 0, 64, nullptr, nullptr},      // chosen
    {"NOTE    ", "  ", 13, 0, 0x6c, 0, 64, nullptr, nullptr},      // chosen
    {"DELAY HI", "  ", 9, 1, 0x60, 1, 255, nullptr, nullptr},      // chosen
    {"REV HI  ", "  ", 9, 1, 0x60, 1, 255, nullptr, nullptr},      // chosen
    {"POS RAD.", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"ER RAD. ", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"REV RAD.", "  ", 100, 0, 0x60, 0, 255, nullptr, nullptr},    // chosen
    {"REV TIME", "s ", 69, 0, 0x6e, 2, 45, nullptr, nullptr},
    {"ROOMSIZE", "  ", 28, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"INI.DLY ", "ms", 2000, 0, 0x60, 1, 255, nullptr, nullptr},    // chosen
    {"LO.RATIO", "  ", 23, 1, 0x60, 1, 255, nullptr, nullptr},      // chosen
    {"DECAY   ", "  ", 40, 0, 0x60, 0, 255, nullptr, nullptr},      // chosen
    {"HPF     ", "Hz", 40, 0, 0x6b, 0, 42, nullptr, nullptr},       // chosen
    {"LPF     ", "Hz", 60, 0, 0x6b, 0, 43, nullptr, nullptr},       // chosen
    {"LO.FREQ.", "Hz", 30, 0, 0x6b, 0, 44, nullptr, nullptr},       // chosen
    {"INPUT   ", "dB", 200, 0, 0x6b, 0, 46, nullptr, nullptr},      // chosen
    {"RATIO   ", "  ", 4, 0, 0x6a, 0, 47, nullptr, nullptr},        // chosen
    {"ATTACK  ", "ms", 200, 0, 0x6b, 0, 48, nullptr, nullptr},      // chosen
    {"RELEASE ", "ms", 200, 0, 0x68, 2, 49, nullptr, nullptr},      // chosen
    {"OUTPUT  ", "dB", 200, 0, 0x6b, 0, 46, nullptr, nullptr},      // chosen
    {"MAKE UP ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"SIDE HPF", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"INPUT 1 ", "dB", 200, 0, 0x6b, 0, 46, nullptr, nullptr},      // chosen
    {"RATIO 1 ", "  ", 4, 0, 0x6a, 0, 47, nullptr, nullptr},        // chosen
    {"ATTACK 1", "ms", 200, 0, 0x6b, 0, 48, nullptr, nullptr},      // chosen
    {"RELEASE1", "ms", 200, 0, 0x68, 2, 49, nullptr, nullptr},      // chosen
    {"OUTPUT 1", "dB", 200, 0, 0x6b, 0, 46, nullptr, nullptr},      // chosen
    {"MAKE UP1", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"SIDEHPF1", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"INPUT 2 ", "dB", 200, 0, 0x6b, 0, 46, nullptr, nullptr},      // chosen
    {"RATIO 2 ", "  ", 4, 0, 0x6a, 0, 47, nullptr, nullptr},        // chosen
    {"ATTACK 2", "ms", 200, 0, 0x6b, 0, 48, nullptr, nullptr},      // chosen
    {"RELEASE2", "ms", 200, 0, 0x68, 2, 49, nullptr, nullptr},      // chosen
    {"OUTPUT 2", "dB", 200, 0, 0x6b, 0, 46, nullptr, nullptr},      // chosen
    {"MAKE UP2", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"SIDEHPF2", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"REC DEC ", "  ", 1, 0, 0x6a, 0, 53, nullptr, nullptr},        // chosen
    {"REC LVL ", "dB", 1140, -900, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"REC HI  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"REC BIAS", "  ", 40, -20, 0x6b, 2, 51, nullptr, nullptr},     // chosen
    {"REPR DEC", "  ", 1, 0, 0x6a, 0, 53, nullptr, nullptr},        // chosen
    {"REPR LVL", "dB", 1140, -900, 0x61, 1, 255, nullptr, nullptr}, // chosen
    {"REPR HI ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"REPR LO ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"TP SPEED", "  ", 1, 0, 0x6a, 0, 52, nullptr, nullptr},        // chosen
    {"TP KIND ", "  ", 3, 0, 0x6a, 0, 50, nullptr, nullptr},        // chosen
    {"LO  TYPE", "  ", 3, 0, 0x6a, 0, 54, nullptr, nullptr},        // chosen
    {"LO   F  ", "Hz", 136, 0, 0x6b, 0, 56, nullptr, nullptr},      // chosen
    {"LO   G  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"LO   SW ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"MID1 Q  ", "  ", 60, 0, 0x6b, 0, 57, nullptr, nullptr},       // chosen
    {"MID1 F  ", "Hz", 136, 0, 0x6b, 0, 56, nullptr, nullptr},      // chosen
    {"MID1 G  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"MID1 SW ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"MID2 Q  ", "  ", 60, 0, 0x6b, 0, 57, nullptr, nullptr},       // chosen
    {"MID2 F  ", "Hz", 136, 0, 0x6b, 0, 56, nullptr, nullptr},      // chosen
    {"MID2 G  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"MID2 SW ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"MID3 Q  ", "  ", 60, 0, 0x6b, 0, 57, nullptr, nullptr},       // chosen
    {"MID3 F  ", "Hz", 136, 0, 0x6b, 0, 56, nullptr, nullptr},      // chosen
    {"MID3 G  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"MID3 SW ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"MID4 Q  ", "  ", 60, 0, 0x6b, 0, 57, nullptr, nullptr},       // chosen
    {"MID4 F  ", "Hz", 136, 0, 0x6b, 0, 56, nullptr, nullptr},      // chosen
    {"MID4 G  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"MID4 SW ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"HI  TYPE", "  ", 3, 0, 0x6a, 0, 55, nullptr, nullptr},        // chosen
    {"HI   F  ", "Hz", 136, 0, 0x6b, 0, 56, nullptr, nullptr},      // chosen
    {"HI   G  ", "dB", 48, -24, 0x6b, 0, 11, nullptr, nullptr},     // chosen
    {"HI   SW ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"INPUT   ", "dB", 360, -180, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"OUTPUT  ", "dB", 360, -180, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"ALGOTYPE", "  ", 1, 0, 0x6a, 0, 53, nullptr, nullptr},        // chosen
    {"THRE.   ", "dB", 300, 0, 0x6b, 0, 58, nullptr, nullptr},      // chosen
    {"KNEE    ", "  ", 2, 0, 0x6a, 0, 59, nullptr, nullptr},        // chosen
    {"ATTACK  ", "ms", 283, 0, 0x6b, 0, 60, nullptr, nullptr},      // chosen
    {"RELEASE ", "ms", 300, 0, 0x68, 1, 61, nullptr, nullptr},      // chosen
    {"RATIO   ", "  ", 120, 0, 0x6b, 0, 62, nullptr, nullptr},      // chosen
    {"OUTPUT  ", "dB", 200, 0, 0x6b, 0, 63, nullptr, nullptr},      // chosen
    {"THRE. 1 ", "dB", 300, 0, 0x6b, 0, 58, nullptr, nullptr},      // chosen
    {"KNEE 1  ", "  ", 2, 0, 0x6a, 0, 59, nullptr, nullptr},        // chosen
    {"ATTACK 1", "ms", 283, 0, 0x6b, 0, 60, nullptr, nullptr},      // chosen
    {"RELEASE1", "ms", 300, 0, 0x68, 1, 61, nullptr, nullptr},      // chosen
    {"RATIO 1 ", "  ", 120, 0, 0x6b, 0, 62, nullptr, nullptr},      // chosen
    {"OUTPUT 1", "dB", 200, 0, 0x6b, 0, 63, nullptr, nullptr},      // chosen
    {"THRE. 2 ", "dB", 300, 0, 0x6b, 0, 58, nullptr, nullptr},      // chosen
    {"KNEE 2  ", "  ", 2, 0, 0x6a, 0, 59, nullptr, nullptr},        // chosen
    {"ATTACK 2", "ms", 283, 0, 0x6b, 0, 60, nullptr, nullptr},      // chosen
    {"RELEASE2", "ms", 300, 0, 0x68, 1, 61, nullptr, nullptr},      // chosen
    {"RATIO 2 ", "  ", 120, 0, 0x6b, 0, 62, nullptr, nullptr},      // chosen
    {"OUTPUT 2", "dB", 200, 0, 0x6b, 0, 63, nullptr, nullptr},      // chosen
    {"ST LINK ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"LOW THRE", "dB", 540, -540, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"MID THRE", "dB", 540, -540, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"HI. THRE", "dB", 540, -540, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"RATIO   ", "  ", 15, 0, 0x6a, 0, 36, nullptr, nullptr},       // chosen
    {"ATTACK  ", "ms", 120, 0, 0x60, 0, 255, nullptr, nullptr},     // chosen
    {"RELEASE ", "s ", 159, 0, 0x6b, 0, 5, nullptr, nullptr},       // chosen
    {"KNEE    ", "  ", 1, 0, 0x6a, 0, 40, nullptr, nullptr},        // chosen
    {"BYPASS  ", "  ", 1, 0, 0x6a, 0, 7, nullptr, nullptr},         // chosen
    {"THRE. 1 ", "dB", 540, -540, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"FREQ. 1 ", "Hz", 136, 0, 0x6b, 0, 67, nullptr, nullptr},      // chosen
    {"THRE. 2 ", "dB", 540, -540, 0x61, 1, 255, nullptr, nullptr},  // chosen
    {"FREQ. 2 ", "Hz", 136, 0, 0x6b, 0, 67, nullptr, nullptr},      // chosen
}};

constexpr std::array<std::uint16_t, kNoteCount> gNoteLengthTable = {0,  4,  8,  12, 16,  18,  24, 32,
                                                                    36, 48, 72, 96, 144, 192, 384};

constexpr std::array<std::uint8_t, kSelectionCount> gEffectSelectionTypes = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 49, 61, 58, 59, 60, 52, 53, 54, 55, 56, 57, 62};

namespace {

constexpr std::array<std::uint16_t, kTypeCount> buildPresetEntries() {
    std::array<std::uint16_t, kTypeCount> t{};
    for (int s = 0; s < kSelectionCount; ++s)
        t[gEffectSelectionTypes[std::size_t(s)]] = std::uint16_t(s + 1);
    return t;
}

} // namespace

constexpr std::array<std::uint16_t, kTypeCount> gEffectPresetEntryTable = buildPresetEntries();

namespace {

constexpr std::uint16_t kindAt(int type, int slot) {
    const TEffectTypeRow& r = gEffectTypeTable[std::size_t(type)];
    if (r.mapRow >= kMapRowCount || slot < 0 || slot >= kSlotCount)
        return kNoKind;
    return gEffectParamMap[r.mapRow][std::size_t(slot)];
}

constexpr bool isSecondWord(int type, int slot) {
    const std::uint16_t k = kindAt(type, slot);
    return slot > 0 && slot < gEffectTypeTable[std::size_t(type)].paramCount &&
           (k == kNoKind || k == kSampleKind);
}

// Editor layouts the console states, by map row (types sharing a map row
// share the layout). Every other layout is chosen: the shown slots in slot
// order, eight to a row of controls.
struct TLayout {
    int mapRow;
    std::array<std::uint8_t, kSlotCount> positions;
};
constexpr std::uint8_t N = kNone;
// clang-format off
constexpr TLayout kLayouts[] = {
    {0, {1, 0, 2, 3, 4, 5, 8, 9, 6, 7, 10, 11, 12, 13, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}},
    {3, {0, 2, 3, N, N, N, N, N, 4, 5, 6, 7, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}},
    {4, {0, 1, N, N, N, N, N, N, 2, 3, 4, N, N, N, N, N, 8, 9, 7, 5, 6, N, N, N, N, N, N, N, N, N, N, N}},
    {52, {0, 4, 8, 12, 16, 20, 24, 25, 1, 5, 9, 13, 17, 21, N, N, 2, 6, 10, 14, 18, 22, N, N, 3, 7, 11, 15, 19, 23, N, N}},
    // chosen: FREEZE's three times in the first row, their sample counts eight places further on.
    {37, {0, 1, 2, 3, 4, 5, 7, 9, 11, 12, 13, 14, N, 6, 8, 10, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}},
};
// clang-format on

constexpr TEffectByteMap buildDisplayMap() {
    TEffectByteMap map{};
    for (auto& r : map)
        for (auto& p : r)
            p = kNone;
    for (int t = 0; t < kStorableTypes; ++t) {
        const int mapRow = gEffectTypeTable[std::size_t(t)].mapRow;
        bool stated = false;
        for (const TLayout& l : kLayouts)
            if (l.mapRow == mapRow) {
                map[std::size_t(t)] = l.positions;
                stated = true;
            }
        if (stated)
            continue;
        int p = 0;
        for (int s = 0; s < gEffectTypeTable[std::size_t(t)].paramCount; ++s)
            if (kindAt(t, s) != kNoKind && kindAt(t, s) != kSampleKind)
                map[std::size_t(t)][std::size_t(p++)] = std::uint8_t(s);
    }
    return map;
}

} // namespace

constexpr TEffectByteMap gEffectDisplayMap = buildDisplayMap();

namespace {

constexpr TEffectByteMap buildSlotPositions() {
    TEffectByteMap map{};
    for (auto& r : map)
        for (auto& p : r)
            p = kNone;
    for (int t = 0; t < kTypeCount; ++t) {
        for (int p = 0; p < kSlotCount; ++p) {
            const std::uint8_t s = gEffectDisplayMap[std::size_t(t)][std::size_t(p)];
            if (s < kSlotCount && map[std::size_t(t)][s] == kNone)
                map[std::size_t(t)][s] = std::uint8_t(p);
        }
        // A second word sits where its value is shown (FREEZE's sample
        // counts included).
        for (int s = 1; s < kSlotCount; ++s)
            if (isSecondWord(t, s))
                map[std::size_t(t)][std::size_t(s)] = map[std::size_t(t)][std::size_t(s - 1)];
    }
    map[56][26] = 87; // the drive selector of EQUALIZERK9T
    // chosen: the band solos of the multiband types sit on their special controls.
    for (int t : {49, 61})
        for (int b = 0; b < 3; ++b)
            map[std::size_t(t)][std::size_t(29 + b)] = std::uint8_t(81 + b);
    return map;
}

constexpr bool isTempoKind(int k) {
    return k == kSyncKind || k == 37 || k == 38 || (k >= 40 && k <= 47) || k == 84 || k == 85 || k == 101 ||
           (k >= 197 && k <= 200);
}
constexpr bool isFilterKind(int k) {
    return k == 8 || k == 9 || k == 211 || k == 212;
}

constexpr TEffectByteMap buildControlGroups() {
    TEffectByteMap map{};
    for (int t = 0; t < kTypeCount; ++t)
        for (int p = 0; p < kSlotCount; ++p) {
            const std::uint8_t s = gEffectDisplayMap[std::size_t(t)][std::size_t(p)];
            std::uint8_t g = kNone;
            if (s < kSlotCount) {
                const int k = kindAt(t, s);
                // chosen: tempo and filter controls by kind, the knobs grouped by their row.
                g = isTempoKind(k) ? 33 : (isFilterKind(k) ? 32 : std::uint8_t(p / 8));
            }
            map[std::size_t(t)][std::size_t(p)] = g;
        }
    constexpr std::uint8_t monoDelay[kSlotCount] = {0, 1, 1, N, N, N, N, N, 32, 32, 33, 33, N, N, N, N,
                                                    N, N, N, N, N, N, N, N, N,  N,  N,  N,  N, N, N, N};
    for (int p = 0; p < kSlotCount; ++p)
        map[7][std::size_t(p)] = monoDelay[p];
    return map;
}

constexpr TEffectParamMaxTable buildMaxima() {
    TEffectParamMaxTable table{};
    for (int t = 0; t < kStorableTypes; ++t)
        for (int s = 0; s < gEffectTypeTable[std::size_t(t)].paramCount; ++s) {
            int k = kindAt(t, s);
            if (isSecondWord(t, s))
                k = kindAt(t, s - 1);
            if (k >= kKindCount)
                continue;
            // chosen: a pair maximum beyond 16 bits (FREEZE's positions) is held as 0xFFFF,
            // which no 14-bit word reaches anyway.
            const std::int32_t m = gEffectParamKindTable[std::size_t(k)].rawMaximum;
            table[std::size_t(t)][std::size_t(s)] = std::uint16_t(m > 0xFFFF ? 0xFFFF : m);
        }
    // The words the effect rules keep beyond a type's parameters must hold what the rules write
    // there. chosen: CARVELTA's last REC LVL takes REC LVL's maximum and the sum of REC LVL and
    // REPR LVL the sum of their maxima; the band solos of types 49 and 61 are switches.
    table[57][11] = table[57][1];
    table[57][12] =
        std::uint16_t(table[57][1] + table[57][5] > 0xFFFF ? 0xFFFF : table[57][1] + table[57][5]);
    for (int type : {49, 61})
        for (int s = 29; s < kSlotCount; ++s)
            if (table[std::size_t(type)][std::size_t(s)] == 0)
                table[std::size_t(type)][std::size_t(s)] = 1;
    return table;
}

// Times and modulation frequencies that follow a note, and the notes, by kind.
constexpr bool isTimeKind(int k) {
    return (k >= 24 && k <= 36) || (k >= 87 && k <= 89);
}
constexpr bool isFreqKind(int k) {
    return k == 48 || k == 51;
}
constexpr bool isTimeNoteKind(int k) {
    return k == 37 || (k >= 40 && k <= 43) || (k >= 45 && k <= 47) || k == 84 || k == 85 ||
           (k >= 197 && k <= 200);
}
constexpr bool isFreqNoteKind(int k) {
    return k == 38 || k == 44 || k == 101;
}

// The k-th time of a type follows its k-th time note, the k-th frequency its
// k-th frequency note.
constexpr TEffectTempoMap buildTempoMap() {
    TEffectTempoMap map{};
    for (auto& r : map)
        for (auto& e : r)
            e = kNoRelation;
    for (int t = 0; t < kStorableTypes; ++t) {
        const TEffectTypeRow& r = gEffectTypeTable[std::size_t(t)];
        if (r.tempoRow >= kTempoRowCount)
            continue;
        auto& row = map[r.tempoRow];
        int times[kSlotCount] = {}, timeNotes[kSlotCount] = {}, freqs[kSlotCount] = {},
            freqNotes[kSlotCount] = {};
        int nt = 0, ntn = 0, nf = 0, nfn = 0;
        for (int s = 0; s < r.paramCount; ++s) {
            const int k = kindAt(t, s);
            if (isSecondWord(t, s))
                continue;
            if (isTimeKind(k))
                times[nt++] = s;
            else if (isFreqKind(k))
                freqs[nf++] = s;
            else if (isTimeNoteKind(k))
                timeNotes[ntn++] = s;
            else if (isFreqNoteKind(k))
                freqNotes[nfn++] = s;
        }
        auto relate = [&](int valueSlot, int noteSlot, int one, int two, int low, int noteOne, int noteTwo) {
            const bool pair = gEffectParamKindTable[kindAt(t, valueSlot)].rawMaximum >= kTwoWordMaximum;
            row[std::size_t(valueSlot)] = std::uint16_t((pair ? two : one) << 8 | noteSlot);
            if (pair)
                row[std::size_t(valueSlot + 1)] = std::uint16_t(low << 8 | noteSlot);
            row[std::size_t(noteSlot)] = std::uint16_t((pair ? noteTwo : noteOne) << 8 | valueSlot);
        };
        for (int i = 0; i < nt && i < ntn; ++i)
            relate(times[i], timeNotes[i], kTempoTime, kTempoTime2, kTempoTimeLow, kTempoNoteOfTime,
                   kTempoNoteOfTime2);
        for (int i = 0; i < nf && i < nfn; ++i)
            relate(freqs[i], freqNotes[i], kTempoFreq, kTempoFreq2, kTempoFreqLow, kTempoNoteOfFreq,
                   kTempoNoteOfFreq2);
    }
    return map;
}

} // namespace

constexpr TEffectByteMap gEffectSlotPositionMap = buildSlotPositions();
constexpr TEffectByteMap gEffectControlGroupTable = buildControlGroups();
constexpr TEffectParamMaxTable gEffectParamMaxTable = buildMaxima();
constexpr TEffectTempoMap gEffectTempoMap = buildTempoMap();

// ---- bounded accessors

const TEffectTypeRow* effectTypeRow(int type) {
    return type >= 0 && type < kTypeCount ? &gEffectTypeTable[std::size_t(type)] : nullptr;
}

const TEffectParamKind* effectParamKind(int kind) {
    return kind >= 0 && kind < kKindCount ? &gEffectParamKindTable[std::size_t(kind)] : nullptr;
}

int effectParamCount(int type) {
    const TEffectTypeRow* r = effectTypeRow(type);
    return r ? r->paramCount : 0;
}

std::uint16_t effectSlotKind(int type, int slot) {
    return effectTypeRow(type) ? kindAt(type, slot) : kNoKind;
}

int effectParamMaximum(int type, int word) {
    if (type < 0 || type >= kStorableTypes || word < 0 || word >= kSlotCount)
        return 0;
    return gEffectParamMaxTable[std::size_t(type)][std::size_t(word)];
}

std::uint16_t effectTempoEntry(int type, int slot) {
    const TEffectTypeRow* r = effectTypeRow(type);
    if (!r || r->tempoRow >= kTempoRowCount || slot < 0 || slot >= kSlotCount)
        return kNoRelation;
    return gEffectTempoMap[r->tempoRow][std::size_t(slot)];
}

std::uint8_t effectControlGroup(int type, int control) {
    if (!effectTypeRow(type) || control < 0 || control >= kSlotCount)
        return kNone;
    return gEffectControlGroupTable[std::size_t(type)][std::size_t(control)];
}

int noteLength(int note) {
    return note >= 0 && note < kNoteCount ? gNoteLengthTable[std::size_t(note)] : 0;
}

int effectPresetEntry(int type) {
    return effectTypeRow(type) ? gEffectPresetEntryTable[std::size_t(type)] : 0;
}

int effectSelectionOfType(int type) {
    for (int s = 0; s < kSelectionCount; ++s)
        if (gEffectSelectionTypes[std::size_t(s)] == type)
            return s;
    return kSelectionCount;
}

bool effectTypeHasTempo(int type) {
    const TEffectTypeRow* r = effectTypeRow(type);
    return r && r->tempoRow < kTempoRowCount;
}

int effectSyncSlot(int type) {
    const int count = effectParamCount(type);
    for (int s = 0; s < count; ++s)
        if (kindAt(type, s) == kSyncKind)
            return s;
    return -1;
}

std::uint32_t effectKindWord(int kind) {
    const TEffectParamKind* k = effectParamKind(kind);
    if (!k)
        return 0;
    return std::uint32_t(std::uint16_t(k->offset)) | std::uint32_t(k->format & 0x0F) << 16 |
           std::uint32_t(k->format >> 4) << 20 | std::uint32_t(k->decimals & 0x0F) << 24;
}

// chosen: the factory preset of a type holds every value in the middle of its
// range, signed values at 0 and texts, notes and switches at their first
// entry; the words of a pair hold the two halves of the value.
int effectPresetWord(int type, int word) {
    const int count = effectParamCount(type);
    if (type < 0 || type >= kStorableTypes || word < 0 || word >= count)
        return 0;
    const bool second = word > 0 && (kindAt(type, word) == kNoKind || kindAt(type, word) == kSampleKind);
    const TEffectParamKind* k = effectParamKind(kindAt(type, second ? word - 1 : word));
    if (!k)
        return 0;
    int value = 0;
    switch (k->format & 0x07) {
    case kFormatSigned:
        value = -k->offset;
        break;
    case kFormatNumber:
    case kFormatTable:
    case kFormatSpecial:
        value = k->rawMaximum / 2;
        break;
    default:
        break;
    }
    value = value < 0 ? 0 : (value > k->rawMaximum ? k->rawMaximum : value);
    if (k->rawMaximum < kTwoWordMaximum)
        return value;
    return second ? value & 0x3FFF : value >> 14 & 0x3FFF;
}
