#include "console/libraries/LibraryRuleHooks.h"

namespace {
// Plain functions of the memory's modules, set once when the rules are linked in.
TLibraryRecallSafeRules gRecallSafeRules;
} // namespace

void setLibraryRecallSafeRules(const TLibraryRecallSafeRules& rules) {
    gRecallSafeRules = rules;
}

const TLibraryRecallSafeRules& libraryRecallSafeRules() {
    return gRecallSafeRules;
}
