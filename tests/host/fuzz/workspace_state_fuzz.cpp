// The workspace block as read from the settings or an editor file.
#include "host/WorkspaceState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<WindowRecord> windows;
    if (NSWorkspaceState::decode(bytes, &windows)) {
        // What was read must be written back to the same bytes' meaning.
        QList<WindowRecord> again;
        if (!NSWorkspaceState::decode(NSWorkspaceState::encode(windows), &again) ||
            again.size() != windows.size())
            __builtin_trap();
    }
    return 0;
}
