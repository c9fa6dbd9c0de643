// Change handlers of insert patching, output sources, converters, slots and virtual soundcheck:
// an effect output or a GEQ rack is patched to one place at a time, inserting a GEQ switches the
// channel's insert on and taking it away switches it off, OMNI and slot outputs take their source
// from one patch side, the patch use counts are rebuilt afterwards. Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

// The destination code (kBackupEffectDst) of a patch point: 1-64 input patch, 65-120 input insert
// (channels 0-55), 121-156 output insert, 157-159 monitor insert. Input insert channels 56-63
// (effect returns) have no code: theirs would read as output inserts. 0 for no code.
int effectDestinationCode(int patchModule, int channel);

// The rack of a GEQ insert source code (137-148, 159-166); -1 for any other code.
int geqRackOfInsertSource(int code);

bool modelNameChange(CElement** elements, TParamRef* ref, int clientMask);     // 81
bool omniOutSourceChange(CElement** elements, TParamRef* ref, int clientMask); // 85
bool insertPatchChange(CElement** elements, TParamRef* ref, int clientMask);   // 95
bool phantomMasterChange(CElement** elements, TParamRef* ref, int clientMask); // 96
bool plugInChange(CElement** elements, TParamRef* ref, int clientMask);        // 97
bool hx716SetupChange(CElement** elements, TParamRef* ref, int clientMask);    // 107
bool hx716TypeChange(CElement** elements, TParamRef* ref, int clientMask);     // 108
bool slotOutSourceChange(CElement** elements, TParamRef* ref, int clientMask); // 133
bool vscOnChange(CElement** elements, TParamRef* ref, int clientMask);         // 152
bool vscTableChange(CElement** elements, TParamRef* ref, int clientMask);      // 153

} // namespace NSRules
