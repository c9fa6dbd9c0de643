// The parameter lists a synchronisation reads (or, uploading, sends) around
// its bulk pass: the console's information, the prologue and the epilogue.
#pragma once

#include "console/link/SysexMessages.h"

#include <array>

// The codec's type and state, the console's start-up synchronisation and
// loading status.
extern const std::array<RequestTriple, 4> gConsoleInfoList;
extern const std::array<RequestTriple, 67> gPrologueList;
extern const std::array<RequestTriple, 49> gEpilogueList;

// Whether a synchronisation may ask for (or send) this address: never the
// console's passwords (kBackupOperationLock parameters 0 to 3).
bool syncRequestAllowed(const ParamAddress& address);
