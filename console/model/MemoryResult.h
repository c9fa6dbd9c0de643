// Result codes of the memory model: 0 success, a negative code otherwise, compared as signed
// 16-bit values. The memory API turns them into the user's messages with its own table.
#pragma once

#include <cstdint>

using TMemResult = std::int16_t;

enum : TMemResult {
    kErrNone = 0,
    kErrOutOfRange = -1,      // module, channel, element, entry, variant or kind; an empty client mask
    kErrInvalidCheckSum = -2, // a stored or received record fails its checksum
    kErrNotAvailable = -3,    // no storage, no preview copy, nothing copied, not ready, not a pair module
    kErrSameParam = -4,       // unchanged, nothing stored (also: a change handler declined the write)
    kErrReadOnly = -5,        // read-only library entry
    kErrWrongDataSize = -6,   // record length does not match
    kErrDifferentKind = -7,   // record or copy of another kind
    kErrCancelled = -8,       // produced outside the model
    kErrWrongVersion = -9,    // record version with no converter
    kErrEditFlagIsSet = -10,  // locked by the module's edit-lock bitmap
    kErrProtected = -11,      // protected library entry
    kErrBufferTooSmall = -16, // the caller's buffer is too small
    kErrHeaderMismatch = -17, // a name-list section header does not match
    kErrParamLocked = -18,    // an edit check refused the write (event 44), or a load lock
    kErrProcessedByException = -19 // an edit check carried the change out itself; reported as success
};

// True for the codes a caller reports as success: 0, and -19 (the change was made by the rule).
constexpr bool memSucceeded(int code) {
    return code == kErrNone || code == kErrProcessedByException;
}
