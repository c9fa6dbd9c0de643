// Switches of the memory that a library operation turns on for its duration and always puts back.
#pragma once

#include "console/model/CElement.h"

// Writes that bypass edit locks and raise no change notification (internal access on module 0),
// for as long as the scope lasts.
class ScopedUnlockedSilentWrites {
public:
    explicit ScopedUnlockedSilentWrites(CElement* first) : m_first(first) {
        if (m_first != nullptr) {
            m_saved = m_first->internalAccess();
            m_first->setInternalAccess(true);
        }
    }
    ~ScopedUnlockedSilentWrites() { restore(); }
    // Puts the saved state back early (an event that must be raised with it restored).
    void restore() {
        if (m_first != nullptr)
            m_first->setInternalAccess(m_saved);
    }
    ScopedUnlockedSilentWrites(const ScopedUnlockedSilentWrites&) = delete;
    ScopedUnlockedSilentWrites& operator=(const ScopedUnlockedSilentWrites&) = delete;

private:
    CElement* m_first;
    bool m_saved = false;
};

// Image access (reads and writes follow the active image, never the preview copy) on module 0.
class ScopedImageAccess {
public:
    ScopedImageAccess(CElement* first, bool on) : m_first(on ? first : nullptr) {
        if (m_first != nullptr) {
            m_saved = m_first->imageAccess();
            m_first->setImageAccess(true);
        }
    }
    ~ScopedImageAccess() {
        if (m_first != nullptr)
            m_first->setImageAccess(m_saved);
    }
    ScopedImageAccess(const ScopedImageAccess&) = delete;
    ScopedImageAccess& operator=(const ScopedImageAccess&) = delete;

private:
    CElement* m_first;
    bool m_saved = false;
};
