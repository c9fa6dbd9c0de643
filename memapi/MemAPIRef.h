// A reference to a memory API that work queued for later can hold: it reads
// null once that memory API has been terminated or destroyed, so the work can
// skip it instead of calling into a dead object. Read it on the GUI thread,
// where memory APIs are torn down.
#pragma once

#include "memapi/StdIMemAPI_zel7a.h"

#include <QPointer>

class MemAPIRef {
public:
    MemAPIRef() = default;
    explicit MemAPIRef(IMemAPI* api) : MemAPIRef(api, dynamic_cast<StdIMemAPI_zel7a*>(api)) {}
    // Known to be one: binding makes a reference for each of a window's
    // thousands of controls, and the cross cast above costs more than the
    // rest of the reference.
    explicit MemAPIRef(StdIMemAPI_zel7a* api) : MemAPIRef(api, api) {}

    IMemAPI* get() const {
        if (m_tracked && m_anchor.isNull())
            return nullptr;
        return m_api;
    }
    bool isNull() const { return get() == nullptr; }
    // The pointer as it was given, alive or not: only for comparing.
    IMemAPI* raw() const { return m_api; }

private:
    MemAPIRef(IMemAPI* api, StdIMemAPI_zel7a* std) : m_api(api) {
        if (std) {
            m_anchor = std->lifetimeAnchor();
            // An implementation of its own (or one not initialised) gives no
            // way to tell; it is trusted as it stands.
            m_tracked = !m_anchor.isNull();
        }
    }

    IMemAPI* m_api = nullptr;
    QPointer<QObject> m_anchor;
    bool m_tracked = false;
};
