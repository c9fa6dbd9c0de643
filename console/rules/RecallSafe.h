// Recall safe and selective recall: the tests that decide whether a stored value of a scene is
// recalled (1) or the live value kept (0), the recall-exclusion marks a scene recall sets before
// its record is applied (CElement value marks, one per channel and parameter of a scene module),
// and the applicability functions by which a collection or library filters the items of a record.
//
// Flags live twice: in the scene (modules 5-14, stored with every scene, taking part only while
// the scene master is on) and in the setup (modules 250-259, always protecting). Rules without
// state; they run under the memory-API mutex the caller holds.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>
#include <vector>

namespace NSRules {

// One rule behind moduleRecallAllowed: the modules it covers and the flags that govern them.
struct TRecallGroupRule {
    int setupModule;
    int sceneModule;
    bool useMode;
    int modeMask;
    const int* modules; // ends with -1
};
extern const TRecallGroupRule gRecallGroupRules[];
extern const int gRecallGroupRuleCount;

// A group the scene pre-recall marks: its flag modules, the channels of the flag modules that
// govern (a module channel is clamped to [firstSafe, lastSafe]) and whether a clear flag protects.
struct TRecallSafeGroup {
    int setupModule;
    int sceneModule;
    int firstSafe;
    int lastSafe;
    bool invert;
    const int* modules; // ends with -1
};
extern const TRecallSafeGroup gRecallSafeGroups[10];

// Parameters that must agree between the two channels of a pair (condition module 0: always).
struct TPairExclusionRow {
    int module;
    int firstParam;
    int lastParam;
    int conditionModule;
};

int recallAllowed(CElement** elements, int channel, int setupModule, int sceneModule, bool useMode,
                  int modeMask);
int recallAllowedForPair(CElement** elements, int channel, int setupModule, int sceneModule, bool useMode,
                         int modeMask);
// recallAllowedForPair of the even channels 0, 2, ... below channels, all against one reading of
// the recall-safe flags (which must not change meanwhile): the answer of channel c in allowed[c / 2].
std::vector<int> recallAllowedForPairs(CElement** elements, int channels, int setupModule, int sceneModule,
                                       bool useMode, int modeMask);
int mixSendRecallAllowed(CElement** elements, int bus, int inputAllowed);
int sceneDcaNameRecallAllowed(CElement** elements, int dca);
int dcaNameRecallAllowed(CElement** elements, int dca);
int moduleRecallAllowed(CElement** elements, int module, int channel, int flag);
int itemRecallAllowed(CElement** elements, int module, int parameter, int channel, int flag);

// The applicability functions (gCollectionApplyTable rows 0-6).
int alwaysApply(CElement** elements, int module, int parameter, int channel, int flag);
int sceneApply(CElement** elements, int module, int parameter, int channel, int flag);
int inputChannelApply(CElement** elements, int module, int parameter, int channel, int flag);
int mixApply(CElement** elements, int module, int parameter, int channel, int flag);
int matrixApply(CElement** elements, int module, int parameter, int channel, int flag);
int stereoApply(CElement** elements, int module, int parameter, int channel, int flag);
int haApply(CElement** elements, int module, int parameter, int unit, int flag);

// The exclusion marks of a scene recall.
void markGroupRecallExclusions(CElement** elements, const TRecallSafeGroup& group);
void markSceneRecallExclusions(CElement** elements);
void alignPairRecallExclusions(CElement** elements, std::uint32_t clientMask, const THookArgs* args);
void clearSceneRecallExclusions(CElement** elements);

// Copies the scene's recall-safe settings (modules 6-14) into the setup's (251-259): 1 when
// copied, 0 in selective recall (nothing changes).
int copySceneRecallSafeToSetup(CElement** elements);

// Installs the DCA and mute-master tests the scene library asks before its partial recalls.
void installLibraryRecallSafeRules();

// Reads of a stored scene: the record the hook arguments carry, or else the stored entry. The
// values are read while the active image points at the stored scene; the live image is back when
// the call returns.
class StoredSceneView {
public:
    StoredSceneView(CElement** elements, const THookArgs* args);
    ~StoredSceneView();
    StoredSceneView(const StoredSceneView&) = delete;
    StoredSceneView& operator=(const StoredSceneView&) = delete;
    bool valid() const { return m_valid; }
    int read(int module, int channel, int parameter) const;

private:
    CElement** m_elements;
    std::uint8_t* m_saved = nullptr;
    bool m_valid = false;
};

} // namespace NSRules
