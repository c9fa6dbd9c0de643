#include "console/link/ModuleNameTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/utilities/NS_Utilities.h"

namespace {

// Module names in strcmp order with their global numbers: a binary search finds a module in at
// most nine comparisons.
struct TNameDictionary {
    std::vector<std::pair<const char*, int>> byName;
};

std::mutex gDictionaryMutex;
long gDictionaryRefs = 0;
std::atomic<const TNameDictionary*> gDictionary{nullptr};

bool nameLess(const std::pair<const char*, int>& a, const char* b) {
    return std::strcmp(a.first, b) < 0;
}

int findInDictionary(const TNameDictionary* d, const char* name) {
    auto it = std::lower_bound(d->byName.begin(), d->byName.end(), name, nameLess);
    if (it == d->byName.end() || std::strcmp(it->first, name) != 0)
        return -1;
    return it->second;
}

} // namespace

int acquireModuleNames() {
    std::lock_guard<std::mutex> lock(gDictionaryMutex);
    const long count = InterlockedExchangeAdd(&gDictionaryRefs, 1) + 1;
    if (gDictionary.load() == nullptr) {
        auto* d = new TNameDictionary;
        d->byName.reserve(kModuleNameCount);
        for (int m = 0; m < kModuleNameCount; m++)
            d->byName.emplace_back(gModuleNameTable[m].name, m);
        std::stable_sort(d->byName.begin(), d->byName.end(),
                         [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
        gDictionary.store(d);
    }
    return int(count);
}

int releaseModuleNames() {
    std::lock_guard<std::mutex> lock(gDictionaryMutex);
    if (gDictionaryRefs <= 0)
        return 0;
    const long count = InterlockedExchangeAdd(&gDictionaryRefs, -1) - 1;
    if (count == 0)
        delete gDictionary.exchange(nullptr);
    return int(count);
}

int findModule(std::string_view moduleName) {
    const TNameDictionary* d = gDictionary.load();
    if (d == nullptr || moduleName.empty() || moduleName.size() > 63)
        return -1;
    char name[64];
    std::memcpy(name, moduleName.data(), moduleName.size());
    name[moduleName.size()] = '\0';
    return findInDictionary(d, name);
}

bool lookupModuleElement(TModuleElementRef* out, const char* moduleName, const char* elementName) {
    const TNameDictionary* d = gDictionary.load();
    if (out == nullptr || moduleName == nullptr || d == nullptr)
        return false;
    const int module = findInDictionary(d, moduleName);
    if (module < 0)
        return false;
    const TModuleElementRecord* e = gModuleNameTable[module].elements;
    if (elementName != nullptr) {
        while (e->name != nullptr && std::strcmp(e->name, elementName) != 0)
            e++;
        if (e->name == nullptr)
            return false;
    }
    out->moduleInBlock = std::int16_t(e->moduleInBlock);
    out->element = std::uint8_t(e->element);
    out->block = std::uint8_t(e->block);
    return true;
}

int globalModuleNumber(const TModuleElementRef& ref) {
    return kModuleBlockOffsets[ref.block & 7] + ref.moduleInBlock;
}

bool blockAddress(int globalModule, int parameter, TBlockAddress* out) {
    if (out == nullptr || globalModule < 0 || globalModule >= kModuleBlockOffsets[7])
        return false;
    int block = 1;
    for (int b = 1; b <= kModuleBlockCount; b++)
        if (kModuleBlockOffsets[b] <= globalModule)
            block = b;
    out->moduleInBlock = std::int16_t(globalModule - kModuleBlockOffsets[block]);
    out->parameter = std::int16_t(parameter);
    out->block = std::uint8_t(block);
    return true;
}

const char* moduleName(int globalModule) {
    return (globalModule < 0 || globalModule >= kModuleNameCount) ? nullptr
                                                                  : gModuleNameTable[globalModule].name;
}

// The generator numbers each module's records by parameter, so a parameter indexes its record.
const char* elementName(int globalModule, int parameter) {
    if (globalModule < 0 || globalModule >= kModuleNameCount || parameter < 0 ||
        parameter >= gModuleNameTable[globalModule].elementCount)
        return nullptr;
    return gModuleNameTable[globalModule].elements[parameter].name;
}

int elementToParameter(int globalModule, int element) {
    if (globalModule < 0 || globalModule >= kModuleNameCount)
        return -1;
    const TModuleNameEntry& m = gModuleNameTable[globalModule];
    for (int i = 0; i < m.elementCount; i++)
        if (m.elements[i].element == element)
            return m.elements[i].parameter;
    return -1;
}

int parameterToElement(int globalModule, int parameter) {
    return elementName(globalModule, parameter) == nullptr
               ? -1
               : gModuleNameTable[globalModule].elements[parameter].element;
}
