/*
 * Builds the console memory for one memory API and passes its changes on to that API. It also lets
 * an operation be interrupted: setOperationAside() records the switches the operation has set and
 * puts the memory into its idle state, and putOperationBack() applies the record again. The idle
 * state is a snapshot taken at the end of construction, and operationMark() compares the live
 * memory with it to tell whether an operation is still in progress.
 */
#include "console/link/OrlanCMixerMemory.h"

#include "console/libraries/CLibraryBase.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/link/ValueNameTables.h"
#include "console/model/CChCopy.h"
#include "console/model/CElement.h"
#include "console/model/CPlugin.h"
#include "console/model/MemoryEvents.h"
#include "console/rules/CEffectDisp.h"
#include "console/rules/EffectTypes.h"

namespace {

// The notifier hands over a plain CMixerMemory, so both casts are checked: an event from another
// kind of memory, or for another kind of API, is dropped.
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

// Given tables count when they carry element descriptors; otherwise the answer depends on the
// built-in set.
bool OrlanCMixerMemory::tablesUsable(const TMemoryTables* tables) {
    if (tables && tables->elementDescriptors)
        return true;
    return builtinMemoryTables().elementDescriptors != nullptr;
}

// The order matters: the buffers must exist before initialise() builds on them, and the effect
// rules and display take the elements and libraries that it makes.
OrlanCMixerMemory::OrlanCMixerMemory(IMemAPI* api, const TMemoryTables* tables) : m_api(api) {
    m_buffers.create(*this, tables, 1);
    initialise(true);
    initEffectRules(elements(), libraries());
    CEffectDisp* display = nullptr;
    createEffectDisp(&display, elements());
    m_effectDisp.reset(display);
    // The rules read the fader law back from the memory's user data.
    setUserData(reinterpret_cast<std::uintptr_t>(NSValueNames::faderLevelTable().data()));
    // Added after the build, so nothing up to here reaches the memory API through this callback.
    if (notifier())
        notifier()->add(kClientAllButConsole, memoryChangeCallback);
    m_plugin = std::make_unique<CPlugin>(this);
    m_plugin->clearAll();
    // Taken last, so that it describes the finished memory. Any switch left on at this point would
    // count as idle from then on.
    m_idle = currentMarks();
}

OrlanCMixerMemory::TOperationMarks OrlanCMixerMemory::currentMarks() {
    TOperationMarks m;
    for (std::uint32_t i = 0; i < viewCount(); ++i)
        m.views.push_back(view(int(i)));
    m.bulkMode = bulkMode();
    m.editMarkClients = editMarkClients();
    m.notificationsOn = notificationsOn();
    m.collectionNotificationsOn = collectionNotificationsOn();
    m.recallClientMask = recallClientMask();
    // Reading the pending move also removes it, so it is put straight back and taking the marks
    // leaves the memory unchanged.
    m.hasPendingMove = takePendingMove(&m.pendingMove);
    if (m.hasPendingMove)
        setPendingMove(m.pendingMove);
    m.geqNesting = geqNestingCount();
    for (std::uint32_t i = 0; i < collectionCount(); ++i)
        m.collections.push_back(collections()[i]->operationMarks());
    for (std::uint32_t i = 0; i < libraryCount(); ++i)
        m.libraries.push_back(libraries()[i]->operationMarks());
    m.channelCopyActive = channelCopy() ? channelCopy()->pairCopyActive() : 0;
    m.pairCopyActive = pairCopy() ? pairCopy()->pairCopyActive() : 0;
    // Kept as a list of module indices, so modules with checking on take no space.
    for (std::uint32_t i = 0; i < elementCount(); ++i)
        if (element(int(i))->unchecked())
            m.uncheckedModules.push_back(i);
    return m;
}

// Used for both directions, idle and restore. The loops stop at the shorter of the live count and
// the recorded one.
void OrlanCMixerMemory::applyMarks(const TOperationMarks& m) {
    for (std::uint32_t i = 0; i < viewCount() && i < m.views.size(); ++i) {
        // Where the views point stays: only the state of the writes goes.
        TMemoryView& v = view(int(i));
        v.currentClientMask = m.views[i].currentClientMask;
        v.previewClientMask = m.views[i].previewClientMask;
        v.flags = m.views[i].flags;
    }
    setBulkMode(m.bulkMode);
    setEditMarkClients(m.editMarkClients);
    setNotificationsOn(m.notificationsOn);
    setCollectionNotificationsOn(m.collectionNotificationsOn);
    setRecallClientMask(m.recallClientMask);
    // Clears any pending move first, since a record without one must leave none behind.
    takePendingMove(nullptr);
    if (m.hasPendingMove)
        setPendingMove(m.pendingMove);
    geqNestingCount() = m.geqNesting;
    for (std::uint32_t i = 0; i < collectionCount() && i < m.collections.size(); ++i)
        collections()[i]->setOperationMarks(m.collections[i]);
    for (std::uint32_t i = 0; i < libraryCount() && i < m.libraries.size(); ++i)
        libraries()[i]->setOperationMarks(m.libraries[i]);
    if (channelCopy())
        channelCopy()->setPairCopyActive(m.channelCopyActive);
    if (pairCopy())
        pairCopy()->setPairCopyActive(m.pairCopyActive);
    // Every module is set back to checked before the recorded ones are marked, so a module
    // unchecked since the record was taken does not stay so.
    for (std::uint32_t i = 0; i < elementCount(); ++i)
        element(int(i))->setUnchecked(false);
    for (std::uint32_t i : m.uncheckedModules)
        element(int(i))->setUnchecked(true);
}

OrlanCMixerMemory::TOperationMarks OrlanCMixerMemory::setOperationAside() {
    TOperationMarks taken = currentMarks();
    // Works on a copy, because the collection and library marks are replaced below and m_idle must
    // stay as built.
    TOperationMarks idle = m_idle;
    // Each collection stays on the variant it works on, with that variant's own handler.
    idle.collections.clear();
    for (std::uint32_t i = 0; i < collectionCount(); ++i)
        idle.collections.push_back(collections()[i]->idleOperationMarks());
    idle.libraries.clear();
    for (std::uint32_t i = 0; i < libraryCount(); ++i)
        idle.libraries.push_back(libraries()[i]->idleOperationMarks());
    applyMarks(idle);
    return taken;
}

void OrlanCMixerMemory::putOperationBack(const TOperationMarks& marks) {
    applyMarks(marks);
}

// The tests run in order and the first that differs names the answer, so with several marks set
// only one is reported.
const char* OrlanCMixerMemory::operationMark() {
    for (std::uint32_t i = 0; i < viewCount() && i < m_idle.views.size(); ++i) {
        // The exclusive or leaves the bits that differ from idle, so a flag switched off counts as
        // much as one switched on. Flags equal to the idle ones give 0.
        const std::uint32_t changed = view(int(i)).flags ^ m_idle.views[i].flags;
        if (changed & kViewRulesActive)
            return "the rules switched";
        if (changed & kViewInternalAccess)
            return "internal access switched";
        if (changed & kViewImageAccess)
            return "image access switched";
        // Catches the flags that have no text of their own.
        if (changed != 0)
            return "a view flag switched";
    }
    if (bulkMode() != m_idle.bulkMode)
        return "bulk mode switched";
    if (editMarkClients() != m_idle.editMarkClients)
        return "the edit mark clients narrowed";
    for (std::uint32_t i = 0; i < collectionCount(); ++i)
        if (collections()[i]->operationMarks().recallRunning())
            return "a collection recall running";
    for (std::uint32_t i = 0; i < libraryCount(); ++i)
        if (libraries()[i]->operationMarks().recallRunning())
            return "a library recall running";
    // Either copy object may be absent, and an absent one counts as not running.
    if ((channelCopy() && channelCopy()->pairCopyActive()) || (pairCopy() && pairCopy()->pairCopyActive()))
        return "a pair move running";
    return nullptr;
}

// Members are destroyed after this body but before the base class, so leaving the emptying to
// CMixerMemory would come too late.
OrlanCMixerMemory::~OrlanCMixerMemory() {
    // The memory goes before the stores and buffers it points into.
    destroyContents();
}
