#include "console/model/CStackedCallback.h"

#include "console/model/CMixerMemory.h"

CStackedCallback::CStackedCallback(CMixerMemory* memory) : m_memory(memory) {}

CStackedCallback::~CStackedCallback() = default;

void CStackedCallback::clear() {
    m_nodes.clear();
}

int CStackedCallback::add(std::uint32_t mask, TMemoryChangeCallback callback) {
    if (callback == nullptr)
        return 0;
    m_nodes.push_back({mask, callback});
    return 1;
}

void CStackedCallback::notify(std::uint32_t clientMask, int event, CMixerMemory* memory, std::int32_t value1,
                              std::int32_t value2, std::int32_t value3, std::int32_t value4,
                              std::int32_t value5) {
    const std::uint32_t compact = m_memory != nullptr ? m_memory->compactFlag() : 0;
    // Indexed, so that a subscriber registering another one while being called is safe; the new
    // one is reached in the same pass, as it would be at the end of a linked list.
    for (std::size_t i = 0; i < m_nodes.size(); i++) {
        const Node node = m_nodes[i];
        if ((node.mask & clientMask) != 0)
            node.callback(event, memory, value1, value2, value3, value4, value5, clientMask, compact);
    }
}

int CStackedCallback::count() const {
    return int(m_nodes.size());
}
