/*
 * Gives the rules their access to the memory: reads and dependent writes of parameters, questions
 * about running recalls and the preview, and memory-wide services. Limit queries and single reads
 * pick the target from the element array by number, while memory-wide flags, libraries and the
 * notifier are reached through module 0. A missing module yields a neutral answer (0, false, null
 * or an error code), so callers need no null check of their own. A rule that wants the target's
 * side effects runs its handler first and stores afterwards, as switchPreviewByRule does. The two
 * scoped classes change a flag shared by the whole memory and put it back on destruction.
 */
#include "console/rules/RuleFrame.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/CElementVSC.h"
#include "console/model/CMixerMemory.h"
#include "console/model/CStackedCallback.h"
#include "console/model/MemoryEvents.h"
#include "console/model/ModuleNumbers.h"

#include <array>

namespace NSRules {

int readValue(CElement** elements, int moduleNumber, int channel, int element) {
    const CElement* m = module(elements, moduleNumber);
    return m != nullptr ? m->readRaw(channel, element, 2) : 0;
}

int writeAndMark(CElement** elements, int moduleNumber, int channel, int element, int value,
                 std::uint32_t clientMask) {
    // The call names its target by number, so module 0 can carry a write to another module.
    CElement* any = anyModule(elements);
    return any != nullptr ? any->setModuleValueAndDirty(moduleNumber, channel, element, value, clientMask)
                          : kErrOutOfRange;
}

int readColumn(CElement** elements, int moduleNumber, int element, int* out, int capacity) {
    const CElement* m = module(elements, moduleNumber);
    // When the module is missing, out stays untouched; only the returned count tells which entries
    // may be read.
    return m != nullptr ? m->readColumn(element, 2, out, capacity) : 0;
}

void writeColumnAndMark(CElement** elements, int moduleNumber, int element, const int* values, int count,
                        std::uint32_t clientMask) {
    constexpr int kRoom = 512;
    std::array<int, kRoom> held{};
    // A substituted module compares and stores elsewhere than it reads in bulk mode: every channel
    // takes the write there.
    const CElement* m = module(elements, moduleNumber);
    // A count of 0 means nothing can be compared, which sends each channel through the full write
    // below.
    const int known = (m == nullptr || dynamic_cast<const CElementVSC*>(m) != nullptr)
                          ? 0
                          : m->readColumn(element, 2, held.data(), kRoom);
    // The bound is tested before held is indexed, so a channel beyond the column read is written
    // without comparison. With 32 channels read and count 40, channel 5 is skipped if it already
    // holds values[5], while channels 32 to 39 go to writeAndMark, whose result is ignored. values
    // must hold at least count entries.
    for (int c = 0; c < count; c++)
        if (c >= known || held[std::size_t(c)] != values[c])
            writeAndMark(elements, moduleNumber, c, element, values[c], clientMask);
}

int runRuleOf(CElement** elements, int moduleNumber, int channel, int element, int value,
              std::uint32_t clientMask) {
    CElement* any = anyModule(elements);
    // Without a memory the value comes back as given, the same answer as for a target without a
    // handler.
    return any != nullptr ? any->runChangeHandler(moduleNumber, channel, element, value, clientMask) : value;
}

int checkedWrite(CElement** elements, int moduleNumber, int channel, int element, int value,
                 std::uint32_t clientMask) {
    CElement* m = module(elements, moduleNumber);
    return m != nullptr ? m->setValue(channel, element, value, clientMask, 2) : kErrOutOfRange;
}

int channelCount(CElement** elements, int moduleNumber) {
    const CElement* m = module(elements, moduleNumber);
    return m != nullptr ? m->channelCount() : 0;
}

int minimumOf(CElement** elements, int moduleNumber, int element, int channel) {
    const CElement* m = module(elements, moduleNumber);
    return m != nullptr ? m->minValue(element, channel) : 0;
}

int maximumOf(CElement** elements, int moduleNumber, int element, int channel) {
    const CElement* m = module(elements, moduleNumber);
    return m != nullptr ? m->maxValue(element, channel) : 0;
}

bool rulesActive(CElement** elements) {
    const CElement* any = anyModule(elements);
    return any != nullptr && any->globalFlag2();
}

bool internalAccess(CElement** elements) {
    const CElement* any = anyModule(elements);
    return any != nullptr && any->internalAccess();
}

bool previewKeyOn(CElement** elements) {
    return readValue(elements, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectPreview) != 0;
}

bool previewActive(CElement** elements) {
    const CElement* any = anyModule(elements);
    // Image access wins over the key: inside a ScopedImageAccess that turns it on, this is false
    // even while previewKeyOn is true.
    return any != nullptr && !any->imageAccess() && previewKeyOn(elements);
}

CLibraryBase* library(CElement** elements, int kind) {
    const CElement* any = anyModule(elements);
    // kind must fit both the enum here and the number of libraries the memory reports; the
    // negative test comes before the unsigned cast.
    if (any == nullptr || kind < 0 || kind >= kLibKindCount || any->memory() == nullptr ||
        std::uint32_t(kind) >= any->memory()->libraryCount())
        return nullptr;
    CLibraryBase** libraries = any->libraries();
    return libraries != nullptr ? libraries[kind] : nullptr;
}

bool entryRecallActive(CElement** elements, int kind) {
    const CLibraryBase* l = library(elements, kind);
    return l != nullptr && l->recallingState(nullptr);
}

bool recallRunning(CElement** elements) {
    // A library that is absent counts as idle, and the first busy one ends the search.
    for (int kind : {kLibScene, kLibInputPatch, kLibOutputPatch})
        if (const CLibraryBase* l = library(elements, kind))
            if (l->recallingState(nullptr) || l->isRecalling())
                return true;
    return false;
}

bool recallUndoRunning(CElement** elements) {
    for (int kind : {kLibScene, kLibInputPatch, kLibOutputPatch})
        if (const CLibraryBase* l = library(elements, kind))
            if (l->recallUndoRunning())
                return true;
    return false;
}

bool pairCopyActive(CElement** elements) {
    const CElement* any = anyModule(elements);
    return any != nullptr && any->memory() != nullptr && any->memory()->pairCopyActive();
}

void notifyRuleChange(CElement** elements, const TParamRef* ref, std::uint32_t clientMask) {
    CElement* any = anyModule(elements);
    if (any == nullptr || ref == nullptr)
        return;
    CMixerMemory* memory = any->memory();
    if (memory == nullptr || !memory->notificationsOn() || memory->notifier() == nullptr)
        return;
    // The event carries both the pending value and the stored one, so it has to be raised before
    // the new value is written; afterwards both would be the same.
    const int now = readValue(elements, ref->module, ref->channel, ref->element);
    memory->notifier()->notify(clientMask, kEventRuleChange, memory, ref->value, ref->module, ref->element,
                               ref->channel, now);
}

void switchPreviewByRule(CElement** elements, bool on, std::uint32_t clientMask) {
    // As the write path does it: the key's rule sees the old value, then the value is stored.
    const int value = on ? 1 : 0;
    const int element = P::kBackupKeySelect::kKeySelectPreview;
    // A key already in the wanted state ends here, so its rule does not run a second time.
    if (readValue(elements, M::kBackupKeySelect, 0, element) == value)
        return;
    runRuleOf(elements, M::kBackupKeySelect, 0, element, value, clientMask);
    writeAndMark(elements, M::kBackupKeySelect, 0, element, value, clientMask);
}

// m_saved is initialised from m_element, so the members must stay declared in that order. The flag
// is memory-wide: nested scopes must end in reverse order, or an older state is restored too
// early.
ScopedImageAccess::ScopedImageAccess(CElement** elements, bool on)
    : m_element(anyModule(elements)), m_saved(m_element != nullptr && m_element->imageAccess()) {
    if (m_element != nullptr)
        m_element->setImageAccess(on);
}

ScopedImageAccess::~ScopedImageAccess() {
    if (m_element != nullptr)
        m_element->setImageAccess(m_saved);
}

// Follows the same pattern for internal access, and does nothing when the memory has no module 0.
ScopedUnlockedSilentWritesSwitch::ScopedUnlockedSilentWritesSwitch(CElement** elements, bool on)
    : m_element(anyModule(elements)), m_saved(m_element != nullptr && m_element->internalAccess()) {
    if (m_element != nullptr)
        m_element->setInternalAccess(on);
}

ScopedUnlockedSilentWritesSwitch::~ScopedUnlockedSilentWritesSwitch() {
    if (m_element != nullptr)
        m_element->setInternalAccess(m_saved);
}

std::uint32_t wholeValueMask(CElement** elements, int clientMask) {
    const CElement* any = anyModule(elements);
    const CMixerMemory* memory = any != nullptr ? any->memory() : nullptr;
    // The console's bit survives only if both client sets contain it; if either lacks it, this is
    // 0 and the handler's mask is returned unchanged.
    const std::uint32_t console =
        memory != nullptr ? memory->editMarkClients() & memory->wholeValueClients() & kClientConsole : 0;
    return maskOf(clientMask) | console;
}

} // namespace NSRules
