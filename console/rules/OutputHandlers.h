// Change handlers of the output strips: mixes, matrices and stereo channels with their pair
// switches, link groups of dynamics and EQ, the EQ flat commands, faders, on and mute-group
// switches, DCA counts, the mix LCR indicator, the to-matrix sends, the output isolation pairs and
// the PEQ racks. The three families share one body each; the family table names their modules.
// Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

// These handlers get the pending change with its new value already in ref. The result tells the
// caller whether that value is to be stored.
bool matrixCompLinkChange(CElement** elements, TParamRef* ref, int clientMask);      // 56
// Switching on overwrites the partner's dynamics and link number with those of ref->channel, so it
// matters which of the two channels is written.
bool matrixCompPairChange(CElement** elements, TParamRef* ref, int clientMask);      // 57
bool matrixCompChange(CElement** elements, TParamRef* ref, int clientMask);          // 58
// The value is a bit field over the DCAs, and one edit recounts them all across the three
// families.
bool matrixDcaChange(CElement** elements, TParamRef* ref, int clientMask);           // 59
bool matrixEqLinkChange(CElement** elements, TParamRef* ref, int clientMask);        // 60
// False is returned only for the flat command; ordinary EQ edits give true.
bool matrixEqChange(CElement** elements, TParamRef* ref, int clientMask);            // 61
bool matrixFaderChange(CElement** elements, TParamRef* ref, int clientMask);         // 62
// Has the same body as matrixOnChange, since both kinds of edit need the active-on states
// refreshed.
bool matrixGroupChange(CElement** elements, TParamRef* ref, int clientMask);         // 63
bool matrixOnChange(CElement** elements, TParamRef* ref, int clientMask);            // 64
// Copies the value to the partner while the strip is paired, and does nothing more.
bool matrixPairCopyChange(CElement** elements, TParamRef* ref, int clientMask);      // 65
bool mixCompLinkChange(CElement** elements, TParamRef* ref, int clientMask);         // 66
bool mixCompPairChange(CElement** elements, TParamRef* ref, int clientMask);         // 67
bool mixCompChange(CElement** elements, TParamRef* ref, int clientMask);             // 68
bool mixDcaChange(CElement** elements, TParamRef* ref, int clientMask);              // 69
bool mixEqLinkChange(CElement** elements, TParamRef* ref, int clientMask);           // 70
// Flattens thirteen entries, against six for a matrix.
bool mixEqChange(CElement** elements, TParamRef* ref, int clientMask);               // 71
bool mixFaderChange(CElement** elements, TParamRef* ref, int clientMask);            // 72
bool mixGroupChange(CElement** elements, TParamRef* ref, int clientMask);            // 73
bool mixLcrChange(CElement** elements, TParamRef* ref, int clientMask);              // 74
bool mixOnChange(CElement** elements, TParamRef* ref, int clientMask);               // 76
bool mixPairCopyChange(CElement** elements, TParamRef* ref, int clientMask);         // 77
// Paired channels keep separate names, as no copy is made.
bool mixNameChange(CElement** elements, TParamRef* ref, int clientMask);             // 78
bool mixToMatrixLevelChange(CElement** elements, TParamRef* ref, int clientMask);    // 79
// The three isolation handlers go by the pair switch of their own family.
bool matrixIsolateChange(CElement** elements, TParamRef* ref, int clientMask);       // 88
bool mixIsolateChange(CElement** elements, TParamRef* ref, int clientMask);          // 89
bool stereoIsolateChange(CElement** elements, TParamRef* ref, int clientMask);       // 90
// Like the EQ handlers, gives false for the flat command, but it follows rack links and no
// pairing.
bool peqChange(CElement** elements, TParamRef* ref, int clientMask);                 // 91
// Serves the input pairs as well as the three output families and tells them apart by ref->module.
bool pairChange(CElement** elements, TParamRef* ref, int clientMask);                // 92
bool stereoCompLinkChange(CElement** elements, TParamRef* ref, int clientMask);      // 134
bool stereoCompPairChange(CElement** elements, TParamRef* ref, int clientMask);      // 135
bool stereoCompChange(CElement** elements, TParamRef* ref, int clientMask);          // 136
bool stereoDcaChange(CElement** elements, TParamRef* ref, int clientMask);           // 137
bool stereoEqLinkChange(CElement** elements, TParamRef* ref, int clientMask);        // 138
// Uses the thirteen-entry list of the mixes.
bool stereoEqChange(CElement** elements, TParamRef* ref, int clientMask);            // 139
bool stereoFaderChange(CElement** elements, TParamRef* ref, int clientMask);         // 140
bool stereoGroupChange(CElement** elements, TParamRef* ref, int clientMask);         // 141
bool stereoOnChange(CElement** elements, TParamRef* ref, int clientMask);            // 142
// Follows the strip's pair switch, not that of the dynamics.
bool stereoPairCopyChange(CElement** elements, TParamRef* ref, int clientMask);      // 143
bool stereoNameChange(CElement** elements, TParamRef* ref, int clientMask);          // 144
bool stereoToMatrixLevelChange(CElement** elements, TParamRef* ref, int clientMask); // 145

} // namespace NSRules
