// The memory API's memory model: the console memory over its own four
// buffers, with the plug-in card store, the effect route and the fader law
// installed, and the memory API's change callback registered for every dirty
// set but the console's.
#pragma once

#include "console/model/CMixerMemory.h"

#include <memory>

class CPlugin;
class IEffectRoute;
class IMemAPI;

class OrlanCMixerMemory : public CMixerMemory {
public:
    // Builds and initialises the whole memory from tables (the built-in set
    // when null). Throws what the build throws.
    OrlanCMixerMemory(IMemAPI* api, const TMemoryTables* tables);
    ~OrlanCMixerMemory() override;

    IMemAPI* memAPI() const { return m_api; }
    CPlugin* plugin() const { return m_plugin.get(); }
    // Null while no effect display serves the route.
    IEffectRoute* effectRoute() const { return m_effectRoute.get(); }
    void setEffectRoute(std::unique_ptr<IEffectRoute> route);

    // Whether the built-in tables hold a memory map to build from.
    static bool tablesUsable(const TMemoryTables* tables);

private:
    IMemAPI* m_api;
    // Destroyed after the memory (the destructor empties it first): the
    // plug-in store, then the effect route, then the buffers.
    CMemoryBuffers m_buffers;
    std::unique_ptr<IEffectRoute> m_effectRoute;
    std::unique_ptr<CPlugin> m_plugin;
};
