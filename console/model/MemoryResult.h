// Result codes of the memory model: 0 success, a negative code otherwise, compared as signed
// 16-bit values. The memory API turns them into the user's messages with its own table.
#pragma once

#include <cstdint>

using TMemResult = std::int16_t;

inline constexpr TMemResult kErrNone = 0;
// module, channel, element, entry, variant or kind; an empty client mask
inline constexpr TMemResult kErrOutOfRange = -1;
// a stored or received record fails its checksum
inline constexpr TMemResult kErrInvalidCheckSum = -2;
// no storage, no preview copy, nothing copied, not ready, not a pair module
inline constexpr TMemResult kErrNotAvailable = -3;
// unchanged, nothing stored (also: a change handler declined the write)
inline constexpr TMemResult kErrSameParam = -4;
// read-only library entry
inline constexpr TMemResult kErrReadOnly = -5;
// record length does not match
inline constexpr TMemResult kErrWrongDataSize = -6;
// record or copy of another kind
inline constexpr TMemResult kErrDifferentKind = -7;
// produced outside the model
inline constexpr TMemResult kErrCancelled = -8;
// record version with no converter
inline constexpr TMemResult kErrWrongVersion = -9;
// locked by the module's edit-lock bitmap
inline constexpr TMemResult kErrEditFlagIsSet = -10;
// protected library entry
inline constexpr TMemResult kErrProtected = -11;
// the caller's buffer is too small
inline constexpr TMemResult kErrBufferTooSmall = -16;
// a name-list section header does not match
inline constexpr TMemResult kErrHeaderMismatch = -17;
// an edit check refused the write (event 44), or a load lock
inline constexpr TMemResult kErrParamLocked = -18;
// an edit check carried the change out itself; reported as success
inline constexpr TMemResult kErrProcessedByException = -19;

// True for the codes a caller reports as success: 0, and -19 (the change was made by the rule).
constexpr bool memSucceeded(int code) {
    return code == kErrNone || code == kErrProcessedByException;
}
