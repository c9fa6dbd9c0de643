// The clients a write's marks beside its own value go to, for the length of one write.
#pragma once

#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"

#include <cstdint>

// The marks a write makes beside its own value (the library edit flags and edit states it
// raises, the other words of a whole value) go to the console's set only when the write itself
// goes to the console; given back at the end of the write.
class ScopedSideMarkClients {
public:
    ScopedSideMarkClients(CMixerMemory* memory, bool toConsole)
        : m_memory(memory), m_editMarks(memory ? memory->editMarkClients() : 0u),
          m_wholeValue(memory ? memory->wholeValueClients() : 0u) {
        if (!m_memory)
            return;
        const std::uint32_t console = toConsole ? std::uint32_t(kClientConsole) : 0u;
        m_memory->setEditMarkClients((m_editMarks & ~std::uint32_t(kClientConsole)) |
                                     (m_editMarks & console));
        m_memory->setWholeValueClients((std::uint32_t(kClientAll) & ~std::uint32_t(kClientConsole)) |
                                       console);
    }
    ~ScopedSideMarkClients() {
        if (!m_memory)
            return;
        m_memory->setEditMarkClients(m_editMarks);
        m_memory->setWholeValueClients(m_wholeValue);
    }
    ScopedSideMarkClients(const ScopedSideMarkClients&) = delete;
    ScopedSideMarkClients& operator=(const ScopedSideMarkClients&) = delete;

private:
    CMixerMemory* m_memory;
    std::uint32_t m_editMarks;
    std::uint32_t m_wholeValue;
};
