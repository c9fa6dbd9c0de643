// Values every user of the memory API shares: result codes, code-style
// answers, dirty masks, observer keys and process operations.
#pragma once

#include <QtGlobal>

// Result codes. Codes travel as long everywhere (return values and the
// long* status out-parameters), so 0x80000008 compares equal however a
// caller spells the constant.
constexpr long kMAPI_OK = 0;
constexpr long kMAPI_NotImplemented = 0x80000001L;
constexpr long kMAPI_Partial = 0x80000003L;
constexpr long kMAPI_NoInterface = 0x80000004L;
constexpr long kMAPI_Cancelled = 0x80000007L;
constexpr long kMAPI_Failed = 0x80000008L;
// A reply the console did not send in time.
constexpr long kMAPI_NoReply = 1460;

// Yes/no operations of the memory API answer 0 for yes and kMAPI_Failed for
// no; reading their answer as a C++ truth value inverts it.
constexpr long codeStyle(bool yes) {
    return yes ? kMAPI_OK : kMAPI_Failed;
}
constexpr bool codeSaysYes(long code) {
    return code == kMAPI_OK;
}

// Dirty-set masks: every set, the observers' set and the console's set.
constexpr unsigned kDirtyMaskAll = 8191;
constexpr unsigned kDirtyMaskObservers = 2;
constexpr unsigned kDirtyMaskConsole = 32;

// The observer key of one parameter address.
constexpr quint32 observerKey(int element, int parameter, int channel) {
    return quint32(element) << 22 | quint32(parameter) << 11 | quint32(channel);
}
// Keys that carry data streams; no address forms them.
constexpr quint32 kMeterObserverKey = 0xBEAFDEADu;
constexpr quint32 kTimeCodeObserverKey = 0xDEADBEEFu;

// The second argument of TMemProxyBasic_zel7a::process.
enum TProcessOp : int {
    kProcessRefresh = 0,
    kProcessReset = 1,
    kProcessPaste = 2,
    kProcessCopy = 3,
    kProcessResetAlt = 4,
};
// The third argument of process on a refresh: 0 when an observer fired, 1 on
// the refresh pass of a window bind; copy, paste and reset pass a dirty mask.
constexpr quint32 kProcessKeyObserver = 0;
constexpr quint32 kProcessKeyBind = 1;

// The event type an observer proxy turns into a trigger with a 16-bit value.
constexpr int kObserverEventType = 1000;

// The event argument of the signal libAttrChanged(library, entry, event) when the library's file
// changed: it was opened, saved under a name or closed in one window of the library, or it went
// with the memory (a new or opened document). Every window showing that library's file reads its
// name and rows again. The library commands' events are 0 or above.
constexpr int kLibAttrFilesReset = -1;
// The event when an entry of a library's file changed in one window (its record, title or
// protection by a drop, a store, a clear, an edit or an undo, or its undo steps): every window
// showing that file repaints its rows and weighs its buttons again. The entry is the file's.
constexpr int kLibAttrFileEntryChanged = -2;
