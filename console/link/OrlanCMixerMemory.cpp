#include "console/link/OrlanCMixerMemory.h"

#include "console/link/OrlanIMemAPI.h"
#include "console/link/ValueNameTables.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "console/model/MemoryEvents.h"
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectTypes.h"

namespace {

void memoryChangeCallback(int event, CMixerMemory* memory, std::int32_t value1, std::int32_t value2,
                          std::int32_t value3, std::int32_t value4, std::int32_t value5,
                          std::uint32_t clientMask, std::uint32_t) {
    auto* own = dynamic_cast<OrlanCMixerMemory*>(memory);
    if (!own)
        return;
    if (auto* api = dynamic_cast<OrlanIMemAPI*>(own->memAPI()))
        api->memoryChanged(event, value1, value2, value3, value4, value5, clientMask);
}

} // namespace

bool OrlanCMixerMemory::tablesUsable(const TMemoryTables* tables) {
    if (tables && tables->elementDescriptors)
        return true;
    return builtinMemoryTables().elementDescriptors != nullptr;
}

OrlanCMixerMemory::OrlanCMixerMemory(IMemAPI* api, const TMemoryTables* tables) : m_api(api) {
    m_buffers.create(*this, tables, 1);
    initialise(true);
    initEffectRules(elements(), libraries());
    CEffectDisp* display = nullptr;
    createEffectDisp(&display, elements());
    m_effectDisp.reset(display);
    // The rules read the fader law back from the memory's user data.
    setUserData(reinterpret_cast<std::uintptr_t>(NSValueNames::faderLevelTable().data()));
    if (notifier())
        notifier()->add(kClientAllButConsole, memoryChangeCallback);
    m_plugin = std::make_unique<CPlugin>(this);
    m_plugin->clearAll();
}

OrlanCMixerMemory::~OrlanCMixerMemory() {
    // The memory goes before the stores and buffers it points into.
    destroyContents();
}
