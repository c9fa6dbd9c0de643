// Change handlers of the patch sources, effects, GEQ racks and the converter: where an effect
// output or a GEQ is inserted, which side (input or output patch) feeds an effect, a GEQ or the
// digital 2-track output, what an effect type change does to its parameters, GEQ link groups
// with their flat and limit commands, and the converter's gain gang. Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

// An effect destination code (kBackupEffectDst): 1-64 input patch, 65-120 input insert, 121-156
// output insert, 157-159 monitor insert. False for 0 and codes beyond 159.
bool splitEffectDestination(int code, int* channel, int* moduleNumber);
// The patch source code of output o (0, 1) of effect unit u (0..7).
inline int effectOutputSource(int unit, int output) {
    return 121 + 2 * unit + output;
}
// The insert-patch code of GEQ g.
inline int geqInsertSource(int geq) {
    return geq < 12 ? 137 + geq : 147 + geq;
}
// The codes the patch-assignment count uses for effect and GEQ sources.
inline int effectSourceCountCode(int value) {
    return value > 24 ? value + 68 : value;
}
inline int geqSourceCountCode(int value) {
    return value == 0 ? 0 : value + 92;
}

// Nested GEQ and insert patch changes (a change clears other points, whose rules change sources
// again): the use counts are rebuilt once, when the outermost change ends. The memory's own
// counter, changed only under the memory mutex.
int& geqNestingCount(CElement** elements);

bool hx716Change(CElement** elements, TParamRef* ref, int clientMask);             // 1
bool effectDestinationChange(CElement** elements, TParamRef* ref, int clientMask); // 2
bool twoTrackSourceChange(CElement** elements, TParamRef* ref, int clientMask);    // 13
bool effectChange(CElement** elements, TParamRef* ref, int clientMask);            // 23
bool effectSourceChange(CElement** elements, TParamRef* ref, int clientMask);      // 24
bool geqPeqChange(CElement** elements, TParamRef* ref, int clientMask);            // 27
bool geqChange(CElement** elements, TParamRef* ref, int clientMask);               // 28
bool geqSourceChange(CElement** elements, TParamRef* ref, int clientMask);         // 29

} // namespace NSRules
