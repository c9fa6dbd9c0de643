// Change handlers: the console's side effects of one parameter write (gChangeHandlerTable, 154
// entries, selected by the change-handler id of the written module).
//
// Frame: the write path calls the handler after the range check, the clamp and the edit check
// and before anything is stored, only while rulesActive is on; ref.value is the clamped new value
// and the stored value is still the old one. The handler may rewrite ref; true stores ref.value at
// (ref.module, ref.channel, ref.element), false stores nothing and the write reports -4.
// Conventions (RuleFrame.h): store first before reading for a follow-up; partner writes go to
// channel xor 1 of the same module; a follow-up that needs the target's own side effects pairs
// runRuleOf with writeAndMark of the same value; a write made by a library recall leaves out what
// the recall applies itself. Handlers keep no state of their own.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

bool noChangeRule(CElement** elements, TParamRef* ref, int clientMask);            // 0, 6, 26
bool indicatorChange(CElement** elements, TParamRef* ref, int clientMask);         // 3
bool libraryStateChange(CElement** elements, TParamRef* ref, int clientMask);      // 5
bool soloSetupChange(CElement** elements, TParamRef* ref, int clientMask);         // 7
bool textWordChange(CElement** elements, TParamRef* ref, int clientMask);          // 11
bool currentFsChange(CElement** elements, TParamRef* ref, int clientMask);         // 12
bool qrxComponentChange(CElement** elements, TParamRef* ref, int clientMask);      // 16
bool qrxMonitorSetupChange(CElement** elements, TParamRef* ref, int clientMask);   // 17
bool qrxSceneChange(CElement** elements, TParamRef* ref, int clientMask);          // 18
bool qrxSetupChange(CElement** elements, TParamRef* ref, int clientMask);          // 19
bool sceneDateTimeChange(CElement** elements, TParamRef* ref, int clientMask);     // 20
bool libraryTitleChange(CElement** elements, TParamRef* ref, int clientMask);      // 22
bool gpiInputChange(CElement** elements, TParamRef* ref, int clientMask);          // 30
bool pasteSelectInChange(CElement** elements, TParamRef* ref, int clientMask);     // 31
bool pasteSelectOthersChange(CElement** elements, TParamRef* ref, int clientMask); // 32
bool pasteSelectOutChange(CElement** elements, TParamRef* ref, int clientMask);    // 33
bool midiPortChange(CElement** elements, TParamRef* ref, int clientMask);          // 54
bool midiThruPortChange(CElement** elements, TParamRef* ref, int clientMask);      // 55

// The QRX port derived from the in and out ports.
int qrxPortFromPorts(CElement** elements, int inPort, int outPort);

} // namespace NSRules
