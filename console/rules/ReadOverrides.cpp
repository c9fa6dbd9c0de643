// Read overrides: parameters a checked read presents differently from what they store, and
// parameters whose stored value is never replaced by the default on reading. Every row returns 0
// (the read yields ref.value).
#include "console/model/RuleTables.h"
#include "console/rules/RuleFrame.h"

namespace NSRules {
namespace {

// The four characters "GEQP", first in the most significant byte: the LCD page of the GEQ.
constexpr std::uint32_t kGeqPeqPage = 0x47455150u;

std::int16_t asStored(CElement**, TParamRef*) {
    return 0;
}

std::int16_t activeOnRead(CElement** e, TParamRef* ref) { // 1
    if (previewActive(e))
        if (const CElement* m = module(e, ref->module))
            ref->value = m->readImage(ref->channel, ref->element, false);
    return 0;
}

std::int16_t liveWhilePreview(CElement** e, TParamRef* ref, int liveModule) {
    if (previewActive(e))
        ref->value = readValue(e, liveModule, ref->channel, ref->element);
    return 0;
}

std::int16_t dcaFaderRead(CElement** e, TParamRef* ref) { // 2
    return liveWhilePreview(e, ref, M::kDCAFader);
}
std::int16_t inputFaderRead(CElement** e, TParamRef* ref) { // 3
    return liveWhilePreview(e, ref, M::kInputFader);
}
std::int16_t matrixFaderRead(CElement** e, TParamRef* ref) { // 7
    return liveWhilePreview(e, ref, M::kMatrixFader);
}
std::int16_t mixFaderRead(CElement** e, TParamRef* ref) { // 8
    return liveWhilePreview(e, ref, M::kMixFader);
}
std::int16_t stereoFaderRead(CElement** e, TParamRef* ref) { // 9
    return liveWhilePreview(e, ref, M::kStereoFader);
}

std::int16_t inputPanRead(CElement** e, TParamRef* ref) { // 4
    if (ref->element == P::kBackupInputPan::kPanMode)
        ref->value = readValue(e, M::kInputPan, ref->channel, P::kInputPan::kPanMode);
    else if (ref->element == P::kBackupInputPan::kChannelPan && previewActive(e))
        ref->value = readValue(e, M::kInputPan, ref->channel, P::kInputPan::kChannelPan);
    return 0;
}

std::int16_t geqAssignRead(CElement** e, TParamRef* ref) { // 10
    const auto page = std::uint32_t(readValue(e, M::kBackupLCD, 0, P::kBackupLCD::kLCDCurrentPage));
    if (page != kGeqPeqPage &&
        readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectGEQAutoRestore) == 1)
        ref->value = 0;
    return 0;
}

std::int16_t undoStatusRead(CElement** e, TParamRef* ref) { // 14
    if (ref->channel == kLibScene && previewKeyOn(e))
        ref->value &= ~2;
    return 0;
}

} // namespace
} // namespace NSRules

using namespace NSRules;

const TReadOverrideFn gReadOverrideTable[kReadOverrideCount] = {
    asStored,        // 0
    activeOnRead,    // 1
    dcaFaderRead,    // 2
    inputFaderRead,  // 3
    inputPanRead,    // 4
    asStored,        // 5: library undo numbers and states
    asStored,        // 6: library numbers and edit flags
    matrixFaderRead, // 7
    mixFaderRead,    // 8
    stereoFaderRead, // 9
    geqAssignRead,   // 10
    asStored,        // 11: send pans
    asStored,        // 12: time-code events
    asStored,        // 13: time-code status
    undoStatusRead,  // 14
};
