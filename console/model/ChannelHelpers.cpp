/*
 * Works out derived answers from the memory's module array: whether a channel is effectively on,
 * what converter input sits behind a patch source, and how often a source is patched. Nothing is
 * cached, so an answer holds only until the memory next changes. The channel check picks a row of
 * a table by the on module, then tests mute and solo in turn, passing to a separate rule when DCA
 * cues decide. The strip split and the byte helpers at the end use no module data.
 */
#include "console/model/ChannelHelpers.h"

#include "console/model/CElement.h"
#include "console/model/ModuleNumbers.h"

#include <cstring>
#include <utility>

namespace {

struct ChannelKind {
    int on, muteSafe, muteAssign, soloSafe, cue, dcaAssign;
    bool input;
};

// Rows are found by their on module, so their order is free. Within a row the order must follow
// the fields of ChannelKind: they are nearly all plain ints, and two swapped entries would still
// compile.
constexpr ChannelKind kKinds[] = {
    {NSModule::kInputOn, NSModule::kMuteSafeInput, NSModule::kInputMute, NSModule::kSetupSoloSafeInput,
     NSModule::kSetupCueInput, NSModule::kInputDCA, true},
    {NSModule::kMixOn, NSModule::kMuteSafeMix, NSModule::kMixGroup, NSModule::kSetupSoloSafeMix,
     NSModule::kSetupCueMix, NSModule::kMixDCA, false},
    {NSModule::kMatrixOn, NSModule::kMuteSafeMatrix, NSModule::kMatrixGroup, NSModule::kSetupSoloSafeMatrix,
     NSModule::kSetupCueMatrix, NSModule::kMatrixDCA, false},
    {NSModule::kStereoOn, NSModule::kMuteSafeStereo, NSModule::kStereoGroup, NSModule::kSetupSoloSafeStereo,
     NSModule::kSetupCueStereo, NSModule::kStereoDCA, false}};

// A module without an element reads as 0, which the rules below take as off, unassigned or not
// cued. The module number itself is not range checked.
int read(CElement** elements, int module, int channel, int element) {
    CElement* e = elements[module];
    return e != nullptr ? e->readRaw(channel, element, 2) : 0;
}

// A cued DCA from 0-7 that the channel is assigned to keeps it on at once. Otherwise the channel's
// own number no longer matters, only whether it is an input or an output.
bool dcaCueRule(CElement** elements, const ChannelKind& kind, int channel) {
    using namespace NSModule;
    const int assigned = read(elements, kind.dcaAssign, channel, 0);
    for (int i = 0; i < 8; i++)
        if (((assigned >> i) & 1) && read(elements, kSetupCueDCA, i, kCueOn) != 0)
            return true;
    bool inputCued = false, outputCued = false;
    for (int i = 0; i < 8; i++) {
        if (read(elements, kSetupCueDCA, i, kCueOn) == 0)
            continue;
        if (read(elements, kDCAAssignNum, i, kDCAAssignIn) != 0)
            inputCued = true;
        if (read(elements, kDCAAssignNum, i, kDCAAssignOut) != 0)
            outputCued = true;
        // A cued DCA with no assignments counts as an input cue, but only while no cued DCA so far
        // has set either flag.
        if (!inputCued && !outputCued)
            inputCued = true;
    }
    if (!inputCued && !outputCued && read(elements, kBackupSolo, 0, kSoloLocal) != 0)
        return true;
    switch (read(elements, kBackupSolo, 0, kSoloGlobal)) {
    case 2:
        return kind.input;
    case 3:
        return false;
    case 1:
        return !kind.input;
    default:
        // With only outputs cued, or nothing cued, inputs stay on and outputs are silenced; with
        // only inputs cued it is the reverse. With both cued, a channel outside the cued DCAs is
        // silent.
        if (!inputCued)
            return kind.input;
        if (outputCued)
            return false;
        return !kind.input;
    }
}

} // namespace

// The order of the tests sets the precedence: the channel's own switch, then mute groups, then
// solo. A muted channel therefore stays off even if it is solo safe or cued. An on module outside
// the table gives false.
bool channelActive(CElement** elements, int onModule, int channel) {
    using namespace NSModule;
    const ChannelKind* kind = nullptr;
    for (const ChannelKind& k : kKinds)
        if (k.on == onModule)
            kind = &k;
    if (kind == nullptr || read(elements, onModule, channel, kChannelOn) == 0)
        return false;
    if (read(elements, kind->muteSafe, channel, 0) == 0) {
        const int groups = read(elements, kind->muteAssign, channel, 0);
        // Bit i of the assignment is mute group i, and only a master value of exactly 1 mutes. An
        // assignment of 5 makes masters 0 and 2 count.
        for (int i = 0; i < 8; i++)
            if (((groups >> i) & 1) && read(elements, kSceneMuteMaster, i, 0) == 1)
                return false;
    }
    if (read(elements, kSetupCue, 0, kSoloOn) == 0)
        return true;
    const bool soloSafe = read(elements, kind->soloSafe, channel, 0) != 0;
    // While this value is set, one cued DCA among 8-11 hands the decision to the DCA rule,
    // whatever kCueActive holds. With none cued, the ordinary switch below still decides.
    if (read(elements, kBackupSolo, 0, kSoloGlobal) != 0) {
        if (soloSafe)
            return true;
        for (int i = 8; i <= 11; i++)
            if (read(elements, kSetupCueDCA, i, kCueOn) != 0)
                return dcaCueRule(elements, *kind, channel);
    }
    if (soloSafe)
        return true;
    // Cases 4 and 2 each silence one side only: under 4 inputs pass and outputs need their own
    // cue, under 2 the reverse.
    switch (read(elements, kSetupCue, 0, kCueActive)) {
    case 3:
        return dcaCueRule(elements, *kind, channel);
    case 4:
        return kind->input || read(elements, kind->cue, channel, kCueOn) != 0;
    case 2:
        return !kind->input || read(elements, kind->cue, channel, kCueOn) != 0;
    default:
        return true;
    }
}

void hx716InfoForPatchSource(CElement** elements, int source, THX716InputInfo* info, bool* found) {
    using namespace NSModule;
    int unit = -1, input = 0;
    if (source >= 1 && source <= 56) {
        if (read(elements, kHX716Host, 0, kHX716HostID) == 1) {
            // Sources 1-56 map straight to units 9-15, eight inputs each: source 20 gives unit 11,
            // input 3.
            unit = 9 + (source - 1) / 8;
            input = (source - 1) % 8;
        }
    } else if (source >= 57 && source <= 120) {
        const int cascade = read(elements, kBackupSlotCascade, source - 57, kSlotCascade);
        // This return leaves info unwritten, so callers must test found before reading it.
        if (cascade >= 1 && cascade <= 32) {
            *found = false;
            return;
        }
        // Source 70 gives slot 2, input 5. The first unit whose port equals that slot is taken.
        const int slot = 1 + (source - 57) / 8;
        input = (source - 57) % 8;
        for (int u = 0; u < 16; u++)
            if (read(elements, kSetupHX716, u, kHX716Port) == slot) {
                unit = u;
                break;
            }
    }
    if (unit < 0) {
        *info = {};
        info->hpfFrequency = elements[kHX716] != nullptr
                                 ? std::uint8_t(elements[kHX716]->staticDefault(kHX716HPFFreq1))
                                 : std::uint8_t(0);
        *found = false;
        return;
    }
    info->unit = std::uint16_t(unit);
    info->input = std::uint16_t(input);
    info->gain = std::uint16_t(read(elements, kHX716, unit, kHX716Gain1 + input));
    info->type = std::uint8_t(read(elements, kHX716, unit, kHX716Type));
    info->hpfFrequency = std::uint8_t(read(elements, kHX716, unit, kHX716HPFFreq1 + input));
    info->hpfOn = read(elements, kHX716, unit, kHX716HPF1 + input) != 0 ? 1 : 0;
    info->phantom = read(elements, kHX716, unit, kHX716Phantom1 + input) != 0 ? 1 : 0;
    *found = true;
}

int countSourceUse(CElement** elements, bool outputSide, int source) {
    using namespace NSModule;
    if (source == 0)
        return 0;
    int uses = 0;
    if (!outputSide) {
        for (int m : {kPatchInInput, kPatchInInsertInput, kPatchOutInsertInput, kPatchMonitorInsertInput})
            if (CElement* e = elements[m])
                for (int c = 0; c < e->channelCount(); c++)
                    if (e->readRaw(c, 0, 2) == source)
                        uses++;
        return uses;
    }
    enum Mapping { kPlain, kEffectSource, kGEQSource };
    const std::pair<int, Mapping> rows[] = {
        {kPatchInSlotOutSrc, kPlain},  {kPatchInEffectSrc, kEffectSource}, {kPatchInGEQSrc, kGEQSource},
        {kPatchInD2trSrc, kPlain},     {kPatchInOMNIOutSrc, kPlain},       {kPatchOutOMNIOutSrc, kPlain},
        {kPatchOutSlotOutSrc, kPlain}, {kPatchOutEffectSrc, kEffectSource}};
    for (const auto& [module, mapping] : rows) {
        CElement* e = elements[module];
        if (e == nullptr)
            continue;
        for (int p = 0; p < e->paramCount(); p++)
            for (int c = 0; c < e->channelCount(); c++) {
                // Effect and GEQ rows store their own numbering, so values are shifted to the
                // common one before comparing: effect 25 and GEQ 1 both become 93. Effect values
                // up to 24 stay as they are.
                int v = e->readRaw(c, p, 2);
                if (mapping == kEffectSource && v > 24)
                    v += 68;
                else if (mapping == kGEQSource && v != 0)
                    v += 92;
                if (v == source)
                    uses++;
            }
    }
    return uses;
}

int selectedChannelSplit(int number, int* kind, int* channel) {
    static constexpr int kBlocks[] = {64, 24, 8, 4};
    if (number < 0 || number >= 100)
        return -1;
    // The blocks add up to 100, so the range check above also keeps k inside the table. Strip 97
    // leaves 33, 9, then 1: kind 3, channel 1.
    int k = 0;
    while (number >= kBlocks[k]) {
        number -= kBlocks[k];
        k++;
    }
    *kind = k;
    *channel = number;
    return 0;
}

// The length is in bytes, and an odd last byte stays untouched. Copying with memcpy lets the array
// start at any alignment.
void fill16(void* array, std::size_t lengthBytes, std::uint16_t value) {
    auto* p = static_cast<std::uint8_t*>(array);
    for (std::size_t i = 0; i + 2 <= lengthBytes; i += 2)
        std::memcpy(p + i, &value, 2);
}

void fill32(void* array, std::size_t lengthBytes, std::uint32_t value) {
    auto* p = static_cast<std::uint8_t*>(array);
    for (std::size_t i = 0; i + 4 <= lengthBytes; i += 4)
        std::memcpy(p + i, &value, 4);
}

void swapMemory(void* a, void* b, std::size_t length) {
    auto* x = static_cast<std::uint8_t*>(a);
    auto* y = static_cast<std::uint8_t*>(b);
    for (std::size_t i = 0; i < length; i++)
        std::swap(x[i], y[i]);
}
