// The memory's change notifier: subscribers registered with a client mask are called, in
// registration order and synchronously, for every event whose client mask shares a bit with
// theirs. Callers hold the memory API's mutex; the notifier takes no lock.
#pragma once

#include <cstdint>
#include <vector>

class CMixerMemory;

// (event, memory, values 1-5, client mask of the event, the memory's compact flag)
using TMemoryChangeCallback = void (*)(int event, CMixerMemory* memory, std::int32_t value1,
                                       std::int32_t value2, std::int32_t value3, std::int32_t value4,
                                       std::int32_t value5, std::uint32_t clientMask,
                                       std::uint32_t compactFlag);

class CStackedCallback {
public:
    explicit CStackedCallback(CMixerMemory* memory);
    virtual ~CStackedCallback();

    virtual void clear();
    // 1 when the subscriber was added, 0 for a null callback.
    virtual int add(std::uint32_t mask, TMemoryChangeCallback callback);
    virtual void notify(std::uint32_t clientMask, int event, CMixerMemory* memory, std::int32_t value1 = 0,
                        std::int32_t value2 = 0, std::int32_t value3 = 0, std::int32_t value4 = 0,
                        std::int32_t value5 = 0);
    virtual int count() const;

    CStackedCallback(const CStackedCallback&) = delete;
    CStackedCallback& operator=(const CStackedCallback&) = delete;

private:
    struct Node {
        std::uint32_t mask;
        TMemoryChangeCallback callback;
    };
    CMixerMemory* m_memory;
    std::vector<Node> m_nodes;
};
