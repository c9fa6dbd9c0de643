// The memory API's memory model: the console memory over its own four
// buffers, with the plug-in card store, the effect rules and display and the
// fader law installed, and the memory API's change callback registered for every dirty
// set but the console's.
#pragma once

#include "console/model/CMixerMemory.h"

#include <memory>

class CPlugin;
class CEffectDisp;
class IMemAPI;

class OrlanCMixerMemory : public CMixerMemory {
public:
    // Builds and initialises the whole memory from tables (the built-in set
    // when null). Throws what the build throws.
    OrlanCMixerMemory(IMemAPI* api, const TMemoryTables* tables);
    ~OrlanCMixerMemory() override;

    IMemAPI* memAPI() const { return m_api; }
    CPlugin* plugin() const { return m_plugin.get(); }
    // The effect display of this memory (made with it, destroyed with it).
    CEffectDisp* effectDisplay() const { return m_effectDisp.get(); }

    // Whether the built-in tables hold a memory map to build from.
    static bool tablesUsable(const TMemoryTables* tables);

private:
    IMemAPI* m_api;
    // Destroyed after the memory (the destructor empties it first): the
    // plug-in store, then the effect display, then the buffers.
    CMemoryBuffers m_buffers;
    std::unique_ptr<CEffectDisp> m_effectDisp;
    std::unique_ptr<CPlugin> m_plugin;
};
