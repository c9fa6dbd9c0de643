// The windows of the workspace as the host keeps them between runs (in its
// settings) and inside editor files: which add-on window, where, and the
// window's own state from IPersistPrivateData_zel7a.
#pragma once

#include "platform/corefoundation/CFUUID.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QVariant>

struct WindowRecord {
    enum Show : quint8 { Normal = 0, Minimized = 1, Maximized = 2 };

    CFUUIDBytes classGuid = {};
    qint32 index = 0;
    QRect geometry;
    quint8 show = Normal;
    QVariant privateData;
};

namespace NSWorkspaceState {

// chosen: more windows than any workspace holds; a larger count is damage.
inline constexpr quint16 kMaxWindows = 256;

// A private data value of a kind the format cannot keep is stored as null.
QByteArray encode(const QList<WindowRecord>& windows);
// All or nothing: false, and *windows untouched, for a damaged block.
bool decode(const QByteArray& bytes, QList<WindowRecord>* windows);

} // namespace NSWorkspaceState
