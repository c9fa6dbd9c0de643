// Channel-state operations the change handlers, edit checks and recall hooks share: derived
// active-on states and indicators, fader follow-ups, recall-safe counters, MIDI port
// exclusivity, head-amplifier gain steps, patch-recall tests, cascade fix-up re-runs and the
// insert points of the patch modules. Reads are raw reads of the current view; writes are
// dependent writes with the caller's client mask unless stated.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

// Active-on state of one channel: (activeModule, channel, 0) := whether the on module's channel is
// effectively on, read through the live image.
void updateActiveOn(CElement** elements, int onModule, int activeModule, int channel,
                    std::uint32_t clientMask);
// Every channel of inputs, mixes, matrices and stereo channels, in that order.
void updateAllActiveOn(CElement** elements, std::uint32_t clientMask);

// Stores an indicator (kBackupIndicator channel) and runs the indicator's rule.
int setIndicator(CElement** elements, int channel, int value, std::uint32_t clientMask);
// An LCR switch of an input or mix (element 0 of ref's module): the paired partner follows
// (pairModule); the indicator is on while any channel of the module has LCR on.
void lcrChange(CElement** elements, const TParamRef* ref, std::uint32_t clientMask, int pairModule,
               int indicatorChannel);

void faderFollowUp(CElement** elements, const TParamRef* ref, std::uint32_t clientMask, int pairModule,
                   int cueModule, int backupFaderModule);
void trackingRecallOffset(CElement** elements, const TParamRef* ref, std::uint32_t clientMask, int pairModule,
                          int trackingModule, int trackingFaderModule);

struct TRecallSafeBit {
    int bit;
    int counterChannel;
};
extern const TRecallSafeBit gInputRecallSafeBits[9];
extern const TRecallSafeBit gOutputRecallSafeBits[8];
void countRecallSafeChange(CElement** elements, const TParamRef* ref, std::uint32_t clientMask, int step,
                           int counterModule, int counterElement, int rowCount, const TRecallSafeBit* bits);

// The (terminal, port) pair a MIDI function holds after the write; false for another element.
bool midiPortOfChange(CElement** elements, const TParamRef* ref, int* terminal, int* port);
void clearMidiPortIfSame(CElement** elements, int module, int channel, int terminal, int port,
                         std::uint32_t clientMask);

// Converter type 2: the unit's gains move to the gain step (roundGainToStep6).
void roundHx716Gains(CElement** elements, const TParamRef* ref, std::uint32_t clientMask);

bool patchLibraryRecalling(CElement** elements);
bool patchRecallActive(CElement** elements);
bool sceneRecallWithPatchLinks(CElement** elements);

// The use counts of the patch (input patch uses, then output source uses), unless a bulk load,
// a cascade memory sync, a patch recall or a channel move is under way. Always 1.
int rerunCascadeFixups(CElement** elements);
int rerunCascadeFixupsUnlessInternal(CElement** elements);

struct TInsertPointInfo {
    int insertModule;
    int insertChannel;
    int geqSourceModule;
    int geqSourceCode;
    int otherGeqSourceModule;
};
void insertPointOfPatch(int patchModule, int channel, TInsertPointInfo* info);

void clearGeqSourceEverywhere(CElement** elements, int code, std::uint32_t clientMask);
bool anyChannelHolds(CElement** elements, int module, int element, int excludedTail, int value);
bool effectFeedsLinkedBus(CElement** elements, const TParamRef* ref);
// Whether GEQ rack `rack` is inserted on a mix or stereo bus whose cascade parameter link is on.
bool geqFeedsLinkedBus(CElement** elements, int rack);

// Consistency fix-ups the memory's build and the patch rules run: use counts of the input patch
// (kBackupPatchAssignIn) and of the output sources (kBackupPatchAssignOut), and the recall-safe
// counts of the setup (kBackupNumRecallSafe) and scene (kBackupNumSelectiveRecall) modules.
void fixupInputPatchUseCounts(CElement** elements);
void fixupOutputSourceUseCounts(CElement** elements);
void fixupSetupRecallSafeCounts(CElement** elements);
void fixupSceneRecallSafeCounts(CElement** elements);

} // namespace NSRules
