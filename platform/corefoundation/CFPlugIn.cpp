/*
 * Keeps one table of live instance counts, keyed by the sixteen bytes of the factory's UUID, so
 * separate UUID objects with equal bytes share a count. Adding, removing and querying hold the
 * table's mutex, and a null factory leaves the table untouched.
 */
#include "platform/corefoundation/CFPlugIn.h"

#include <QMutex>
#include <array>
#include <cstring>
#include <map>

namespace {

struct InstanceTable {
    QMutex mutex;
    std::map<std::array<quint8, 16>, long> counts;
};

InstanceTable& instances() {
    static InstanceTable table;
    return table;
}

// CFUUIDBytes has no ordering, so its bytes go into an array that std::map can compare.
std::array<quint8, 16> keyOf(CFUUIDRef factory) {
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(factory);
    std::array<quint8, 16> key;
    std::memcpy(key.data(), &bytes, sizeof bytes);
    return key;
}

} // namespace

extern "C" {

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
    if (!factoryID)
        return;
    InstanceTable& table = instances();
    QMutexLocker lock(&table.mutex);
    ++table.counts[keyOf(factoryID)];
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
    if (!factoryID)
        return;
    InstanceTable& table = instances();
    QMutexLocker lock(&table.mutex);
    auto it = table.counts.find(keyOf(factoryID));
    // A remove without its add must not drive the count below zero and
    // unload the library under an instance that is still alive.
    if (it == table.counts.end())
        return;
    // After two adds, the second remove brings the count to 0 and drops the entry.
    if (--it->second <= 0)
        table.counts.erase(it);
}

long CFPlugInInstanceCount(CFUUIDRef factoryID) {
    if (!factoryID)
        return 0;
    InstanceTable& table = instances();
    QMutexLocker lock(&table.mutex);
    auto it = table.counts.find(keyOf(factoryID));
    return it == table.counts.end() ? 0 : it->second;
}

} // extern "C"
