// The store and recall hooks: the side effects a store or recall of a library entry or a
// collection record has beyond the record itself (gang and link switches saved and put back, the
// effect title, the head-amp port assignment, the linked patch and head-amp recalls of a scene,
// tracking recall, recall safe). CCollectionBase and CLibraryBase run them around every store and
// recall, selected by the ids of the collection's or library variant's descriptor.
//
// Hooks keep no state of their own: between a pre-recall and its post-recall hook the state lives
// in the library's save area (its extra buffer) and in the scene library's 108 tracking words.
// They run under the memory-API mutex on the recalling thread and never send or wait.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

// Pre-store 1-9.
void inputPatchPreStore(CElement** elements, THookArgs* args, int clientMask);
void outputPatchPreStore(CElement** elements, THookArgs* args, int clientMask);
void inputChannelPreStore(CElement** elements, THookArgs* args, int clientMask);
void outputChannelPreStore(CElement** elements, THookArgs* args, int clientMask);
void outputEqPreStore(CElement** elements, THookArgs* args, int clientMask);
void compPreStore(CElement** elements, THookArgs* args, int clientMask);
void effectPreStore(CElement** elements, THookArgs* args, int clientMask);
void haPreStore(CElement** elements, THookArgs* args, int clientMask);
void midiRemotePreStore(CElement** elements, THookArgs* args, int clientMask);
// Post-store 1-3.
void scenePostStore(CElement** elements, THookArgs* args, int clientMask);
void inputPatchPostStore(CElement** elements, THookArgs* args, int clientMask);
void outputPatchPostStore(CElement** elements, THookArgs* args, int clientMask);
// Pre-recall 1-7.
void scenePreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void inputPatchPreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void outputPatchPreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void inputChannelPreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void outputChannelPreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void haPreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void setupPreRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
// Post-recall 1-15.
void scenePostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void inputPatchPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void outputPatchPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void inputChannelPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void outputChannelPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void outputEqPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void effectPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void haPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void setupPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void eventListPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void inputEqCollectionPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void mixEqCollectionPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void matrixEqCollectionPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void stereoEqCollectionPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);
void effectCollectionPostRecall(CElement** elements, THookArgs* args, int clientMask, int undo, int flag);

// The steps of the scene recall.
// The fader kinds tracking recall walks, in order: input, mix, matrix, stereo, DCA.
struct TTrackingKind {
    int trackingModule;
    int faderModule;
    int backupModule;
};
extern const TTrackingKind gTrackingKinds[5];
// Moves the recalled faders of one kind by their tracking offsets over the fader law in the
// memory's user data (none: nothing).
void applyTrackingRecall(CElement** elements, const TTrackingKind& kind, std::uint32_t clientMask);
// The fader step of a level (hundredths of a dB) over a 1024-step law.
int faderStepForLevel(const std::int16_t* law, int level);
void releaseFaderCues(CElement** elements, int faderModule, int cueModule, int fadeTimeModule,
                      std::uint32_t clientMask);
void cueFollowsPair(CElement** elements, int cueModule, int pairModule, std::uint32_t clientMask);
// The active-on backups of inputs, mixes, matrices and stereo channels.
void syncActiveOnBackup(CElement** elements, int clientMask);
// The backup effect destinations from the four insert and input patch modules.
void updateEffectDestinations(CElement** elements);
void mergePatchSources(CElement** elements, int first, int second, int target, std::uint32_t clientMask);

} // namespace NSRules
