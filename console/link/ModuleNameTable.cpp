/*
 * Translates module and element names to numbers and back over the constant table. Name lookups
 * share one hash dictionary, built by the first acquire and deleted by the last release. The mutex
 * orders those two calls only: lookups read the atomic pointer without it, so a caller must keep
 * its own reference until its lookup has returned. The number-based helpers index the constant
 * arrays directly after their range checks.
 */
#include "console/link/ModuleNameTable.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/utilities/NS_Utilities.h"

namespace {

// Module names with their global numbers, hashed: a window resolves
// hundreds of addresses as it opens, and a binary search over the names
// compared several scattered strings for each.
struct TNameDictionary {
    // The keys view the table's own strings instead of copying them, so those strings must outlive
    // the dictionary.
    std::unordered_map<std::string_view, int> byName;
};

std::mutex gDictionaryMutex;
long gDictionaryRefs = 0;
std::atomic<const TNameDictionary*> gDictionary{nullptr};

int findInDictionary(const TNameDictionary* d, std::string_view name) {
    const auto it = d->byName.find(name);
    return it == d->byName.end() ? -1 : it->second;
}

} // namespace

int acquireModuleNames() {
    std::lock_guard<std::mutex> lock(gDictionaryMutex);
    const long count = InterlockedExchangeAdd(&gDictionaryRefs, 1) + 1;
    if (gDictionary.load() == nullptr) {
        auto* d = new TNameDictionary;
        d->byName.reserve(kModuleNameCount);
        // A name given twice finds its first module.
        for (int m = 0; m < kModuleNameCount; m++)
            d->byName.emplace(gModuleNameTable[m].name, m);
        // Published only once filled: a lookup that takes no lock sees either null or the complete
        // map.
        gDictionary.store(d);
    }
    return int(count);
}

int releaseModuleNames() {
    std::lock_guard<std::mutex> lock(gDictionaryMutex);
    // A release without a matching acquire answers 0 and leaves the count at 0, so the next
    // acquire still starts from 1.
    if (gDictionaryRefs <= 0)
        return 0;
    const long count = InterlockedExchangeAdd(&gDictionaryRefs, -1) - 1;
    if (count == 0)
        delete gDictionary.exchange(nullptr);
    return int(count);
}

int findModule(std::string_view moduleName) {
    // Loaded once, so the null test and the search use the same pointer.
    const TNameDictionary* d = gDictionary.load();
    if (d == nullptr || moduleName.empty() || moduleName.size() > 63)
        return -1;
    return findInDictionary(d, moduleName);
}

bool lookupModuleElement(TModuleElementRef* out, const char* moduleName, const char* elementName) {
    const TNameDictionary* d = gDictionary.load();
    if (out == nullptr || moduleName == nullptr || d == nullptr)
        return false;
    const int module = findInDictionary(d, moduleName);
    if (module < 0)
        return false;
    // Without an element name, e stays on this first record.
    const TModuleElementRecord* e = gModuleNameTable[module].elements;
    if (elementName != nullptr) {
        // The null test must come first, since strcmp cannot take the null name that ends the
        // list.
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
    // The mask keeps the index inside the eight offsets, whatever the block byte holds.
    return kModuleBlockOffsets[ref.block & 7] + ref.moduleInBlock;
}

bool blockAddress(int globalModule, int parameter, TBlockAddress* out) {
    if (out == nullptr || globalModule < 0 || globalModule >= kModuleBlockOffsets[7])
        return false;
    // The offsets ascend, so the last block that starts at or before the module wins.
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
    // The parameter is checked against the module's own element count before it is used as an
    // index.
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
    // elementName() does the range checks for both numbers, so the record is read only when they
    // hold.
    return elementName(globalModule, parameter) == nullptr
               ? -1
               : gModuleNameTable[globalModule].elements[parameter].element;
}
