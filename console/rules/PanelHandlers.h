// Change handlers of the console's control surface: the display page (leaving a page ends its
// modes), the layer shortcuts, the DCA assign sets of the fader banks, the exclusivity commands
// of GPI outputs, fader starts and user-defined keys, and the key-select state with the selected
// channel and the scene preview. Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

bool lcdPageChange(CElement** elements, TParamRef* ref, int clientMask);          // 4
bool toMatrixShortcutChange(CElement** elements, TParamRef* ref, int clientMask); // 8
bool toMixShortcutChange(CElement** elements, TParamRef* ref, int clientMask);    // 9
bool dcaAssignSetupChange(CElement** elements, TParamRef* ref, int clientMask);   // 14
bool excludeTriggerChange(CElement** elements, TParamRef* ref, int clientMask);   // 25
bool keySelectChange(CElement** elements, TParamRef* ref, int clientMask);        // 53

// Display pages: four characters, the first in the most significant byte.
constexpr std::uint32_t pageCode(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// The exclusivity commands of kBackupExcludeTrigger (channels 0-3), n the 1-based item just
// assigned. Each re-establishes that item's assignment and removes every one that conflicts with
// it; true when it removed an assignment of another item.
bool gpiFaderTrigger(CElement** elements, int n, std::uint32_t clientMask);
bool gpiKeyTrigger(CElement** elements, int n, std::uint32_t clientMask);
bool faderStartTrigger(CElement** elements, int n, std::uint32_t clientMask);
bool userKeyTrigger(CElement** elements, int n, std::uint32_t clientMask);

} // namespace NSRules
