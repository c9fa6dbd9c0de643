// The initial setups and the consistency fix-ups of the memory. The setups put in place what a
// freshly reset console holds beyond the parameter defaults (port names, OMNI outputs,
// preferences, surround bus assignments, the virtual-soundcheck table); the fix-ups recompute the
// backup and summary modules that repeat or count values held elsewhere. The memory runs the
// setups when it is initialised and the fix-ups at the end of its build and of every
// initialisation; neither keeps state.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

constexpr int kInitSetupCount = 13;
constexpr int kInitFixupCount = 30;
extern const TInitRuleFn gInitSetupTable[kInitSetupCount];
extern const TInitRuleFn gInitFixupTable[kInitFixupCount];

// Every setup step in order, then every library's edit flag cleared.
void runInitSetups(CElement** elements);
// Every fix-up step in order; the libraries' edit flags end as they were found.
void runInitFixups(CElement** elements);

// The four-character port names of the console's connectors, first character in the most
// significant byte.
void writePortNames(CElement** elements);

} // namespace NSRules
