// The recall-safe rules the scene library asks before it recalls a DCA or a mute master from a
// stored scene. They belong to the console's rules, which install them.
#pragma once

#include <cstdint>

class CElement;

// chosen: while none are installed, everything takes part in a recall.
struct TLibraryRecallSafeRules {
    // True when the item takes part in a recall.
    bool (*isRecallSafe)(CElement** elements, int channel, int module, int element, int flag,
                         std::uint32_t clientMask) = nullptr;
    // True when the setup's recall-safe modules let the DCA's name be recalled.
    bool (*isSetupRecallSafe)(CElement** elements, int channel) = nullptr;
};

void setLibraryRecallSafeRules(const TLibraryRecallSafeRules& rules);
const TLibraryRecallSafeRules& libraryRecallSafeRules();
