// Change handlers of cue, monitor and talkback: one kind of cue at a time (key-in, effect and
// external; inputs; DCAs; mixes, matrices and stereo channels), an interrupted kind kept on the cue
// stack with its cues and brought back when the interrupting kind ends, last-cue mode, fader cue
// release, the cue select link and the cue indicators; the exclusive monitor and talkback choices.
// Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

// The kinds of cue; a smaller number interrupts a larger one.
enum : int {
    kCueKindNone = 0,
    kCueKindSources = 1, // key-in, effect and external cues
    kCueKindInputs = 2,
    kCueKindDCAs = 3,
    kCueKindOutputs = 4, // mixes, matrices and stereo channels
};

// One cue module: its pair switch (-1 none), the stack copy keeping its saved cues (-1 none) and
// its kind.
struct TCueModuleRow {
    int cueModule;
    int pairModule;
    int stackModule;
    int kind;
};
constexpr int kCueModuleRows = 8;
extern const TCueModuleRow gCueModuleTable[kCueModuleRows];

// The row of a cue module; null for any other module.
const TCueModuleRow* cueModuleRow(int moduleNumber);

// Cue operations (ref is the cue write; writes carry the client mask given).
void applyLastCueMode(CElement** elements, const TParamRef* ref, std::uint32_t clientMask);
void applyCueSelectLink(CElement** elements, const TParamRef* ref, std::uint32_t clientMask);
void moveCueGroup(CElement** elements, int kind, bool restore, std::uint32_t clientMask);
void clearCueGroup(CElement** elements, int kind, std::uint32_t clientMask);
void pushCueStack(CElement** elements);
int popCueStack(CElement** elements);
void clearCueStack(CElement** elements);
// 1: the new kind interrupted the active one; 0: no stack change to follow up; -1: the active
// kind ended and the stack's top became active.
int updateCueStack(CElement** elements, const TParamRef* ref, int kind, std::uint32_t clientMask);
int updateCueState(CElement** elements, const TParamRef* ref, std::uint32_t clientMask);
void updateCueIndicators(CElement** elements, const TParamRef* ref, std::uint32_t clientMask);
// Every cue off, the stack emptied, no kind active, the cue indicators off.
void resetAllCues(CElement** elements, std::uint32_t clientMask);

bool monitorDelayChange(CElement** elements, TParamRef* ref, int clientMask);   // 82
bool monitorSelectChange(CElement** elements, TParamRef* ref, int clientMask);  // 83
bool effectCueChange(CElement** elements, TParamRef* ref, int clientMask);      // 109
bool externalCueChange(CElement** elements, TParamRef* ref, int clientMask);    // 110
bool keyInCueChange(CElement** elements, TParamRef* ref, int clientMask);       // 111
bool cueChange(CElement** elements, TParamRef* ref, int clientMask);            // 112
bool cueSetupChange(CElement** elements, TParamRef* ref, int clientMask);       // 113
bool talkbackChange(CElement** elements, TParamRef* ref, int clientMask);       // 131
bool talkbackDimmerChange(CElement** elements, TParamRef* ref, int clientMask); // 148
bool useCueChange(CElement** elements, TParamRef* ref, int clientMask);         // 150

} // namespace NSRules
