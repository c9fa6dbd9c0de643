// Change handlers of the channel strips: balance, delay, DCA fader and the input channel modules.
// A pair of channels (channel xor 1) behaves as one stereo channel, ganged controls carry over to
// the partner, link groups of dynamics and EQ stay in step, pan reaches the mix sends that follow
// it, DCA assignments are counted and active-on states stay current. Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

// The partner follows ref's channel according to the gang mode stored in gangElement of the same
// module: 0 no gang, 1 same direction (the written channel moves only as far as the partner can
// follow), 2 mirrored (a move that would push the partner out of range is cancelled), 3 both take
// the value. ref->value becomes what the channel stores.
void applyGangRule(CElement** elements, TParamRef* ref, std::uint32_t clientMask, int gangElement);

bool balanceChange(CElement** elements, TParamRef* ref, int clientMask);       // 10
bool dcaFaderChange(CElement** elements, TParamRef* ref, int clientMask);      // 15
bool delayChange(CElement** elements, TParamRef* ref, int clientMask);         // 21
bool attenuatorChange(CElement** elements, TParamRef* ref, int clientMask);    // 34
bool inputCompLinkChange(CElement** elements, TParamRef* ref, int clientMask); // 35
bool inputCompPairChange(CElement** elements, TParamRef* ref, int clientMask); // 36
bool inputCompChange(CElement** elements, TParamRef* ref, int clientMask);     // 37
bool inputDcaChange(CElement** elements, TParamRef* ref, int clientMask);      // 38
bool inputEqLinkChange(CElement** elements, TParamRef* ref, int clientMask);   // 39
bool inputEqChange(CElement** elements, TParamRef* ref, int clientMask);       // 40
bool inputFaderChange(CElement** elements, TParamRef* ref, int clientMask);    // 41
bool inputGatePairChange(CElement** elements, TParamRef* ref, int clientMask); // 42
bool inputGateChange(CElement** elements, TParamRef* ref, int clientMask);     // 43
bool inputHpfChange(CElement** elements, TParamRef* ref, int clientMask);      // 44
bool inputLcrChange(CElement** elements, TParamRef* ref, int clientMask);      // 45
bool inputMuteChange(CElement** elements, TParamRef* ref, int clientMask);     // 46
bool inputOnChange(CElement** elements, TParamRef* ref, int clientMask);       // 47
bool inputPairCopyChange(CElement** elements, TParamRef* ref, int clientMask); // 48
bool inputPanChange(CElement** elements, TParamRef* ref, int clientMask);      // 49
bool inputToMixPanChange(CElement** elements, TParamRef* ref, int clientMask); // 51
bool inputToMixChange(CElement** elements, TParamRef* ref, int clientMask);    // 52

} // namespace NSRules
