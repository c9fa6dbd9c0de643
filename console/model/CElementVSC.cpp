/*
 * Redirects the raw reads and writes of a patch module to a substitute table while virtual
 * soundcheck is on. init allocates a live and a preview copy of that table; the accessors then
 * test the switch and the flags on each call and fall back to CElement when no redirect applies.
 * syncVSCTable refills the copy in use from the stored patches. Suspending affects reads only,
 * whereas bypass sends writes to the stored patches as well.
 */
#include "console/model/CElementVSC.h"

#include "console/model/ModuleNumbers.h"

#include <cstring>
#include <vector>

CElementVSC::CElementVSC() {
    m_readRawOverridden = true;
}
CElementVSC::~CElementVSC() = default;

void CElementVSC::init(TElementDesc descriptor, CMixerMemory* memory, std::uint32_t module) {
    CElement::init(descriptor, memory, module);
    // Without storage of its own the module gets no substitute table. m_substitute then stays
    // null, which the other methods test before they touch the table.
    if (poolTag() == kNoStorageTag)
        return;
    constexpr std::uint32_t kSubstitutePool = 16u << 27;
    const auto ptr = std::uint16_t(sizeof(void*));
    m_substitute =
        static_cast<std::uint8_t**>(memory->allocate(std::uint32_t(m_paramCount), ptr, kSubstitutePool));
    m_previewSubstitute =
        static_cast<std::uint8_t**>(memory->allocate(std::uint32_t(m_paramCount), ptr, kSubstitutePool));
    for (int e = 0; e < m_paramCount; e++) {
        m_substitute[e] =
            static_cast<std::uint8_t*>(memory->allocate(std::uint32_t(m_channels), 1, kSubstitutePool));
        m_previewSubstitute[e] =
            static_cast<std::uint8_t*>(memory->allocate(std::uint32_t(m_channels), 1, kSubstitutePool));
    }
}

bool CElementVSC::substitutionOn() const {
    // A missing switch module counts as off.
    const CElement* on = m_memory->element(NSModule::kSetupVSCOn);
    return on != nullptr && on->getValue(0, NSModule::kVSCOn, false, 2) != 0;
}

std::uint8_t* CElementVSC::substituteArray(int element, bool preview) const {
    return preview ? m_previewSubstitute[element] : m_substitute[element];
}

int CElementVSC::readRaw(int channel, int element, int mode) const {
    // A bad address goes to the base class too, which decides what such a read returns.
    if (m_substitute == nullptr || m_suspended || m_bypass || !validAddress(channel, element) ||
        !substitutionOn())
        return CElement::readRaw(channel, element, mode);
    // Mode 1 forces the preview copy. Mode 2 follows the active preview but stays on the live copy
    // in bulk mode; other modes read live.
    const bool preview = mode == 1 || (mode == 2 && !m_memory->bulkMode() && previewActive());
    return substituteArray(element, preview)[channel];
}

int CElementVSC::readColumn(int element, int mode, int* out, int capacity) const {
    if (m_substitute == nullptr || m_suspended || m_bypass || element < 0 || element >= m_paramCount ||
        !substitutionOn())
        return CElement::readColumn(element, mode, out, capacity);
    // A negative capacity counts as 0, so the loop writes nothing and 0 is returned.
    const int n = capacity < m_channels ? (capacity < 0 ? 0 : capacity) : m_channels;
    const bool preview = mode == 1 || (mode == 2 && !m_memory->bulkMode() && previewActive());
    const std::uint8_t* values = substituteArray(element, preview);
    for (int c = 0; c < n; c++)
        out[c] = values[c];
    return n;
}

TMemResult CElementVSC::writeRaw(int channel, int element, int value, int mode) {
    if (m_substitute == nullptr || m_bypass || !substitutionOn())
        return CElement::writeRaw(channel, element, value, mode);
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    const bool preview = mode == 1 || (mode == 2 && !m_memory->bulkMode() && previewActive());
    // The table holds one byte per channel, so values have to lie in 0 to 255 to read back
    // unchanged.
    substituteArray(element, preview)[channel] = std::uint8_t(value);
    raiseStored(value, element, channel);
    return kErrNone;
}

TMemResult CElementVSC::writeRawIfChanged(int channel, int element, int value) {
    if (m_substitute == nullptr || m_bypass || !substitutionOn())
        return CElement::writeRawIfChanged(channel, element, value);
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    std::uint8_t& slot = substituteArray(element, previewActive())[channel];
    // The comparison uses the byte that would be stored. An equal value returns early, so
    // raiseStored is not called for it.
    if (slot == std::uint8_t(value))
        return kErrSameParam;
    slot = std::uint8_t(value);
    raiseStored(value, element, channel);
    return kErrNone;
}

TMemResult CElementVSC::copyLiveToPreview() {
    const TMemResult r = CElement::copyLiveToPreview();
    // The substitute copy is made whether the switch is on or off, so the preview table matches
    // the live one when substitution starts later.
    if (m_substitute != nullptr)
        for (int e = 0; e < m_paramCount; e++)
            std::memcpy(m_previewSubstitute[e], m_substitute[e], std::size_t(m_channels));
    return r;
}

int CElementVSC::syncVSCTable(std::uint32_t clientMask) {
    if (m_substitute == nullptr)
        return m_paramCount;
    const bool on = substitutionOn();
    const bool preview = previewActive();
    const CElement* table = m_memory->element(NSModule::kSetupVSCTable);
    const int tableChannels = table != nullptr ? table->channelCount() : 0;
    // The stored patches of a parameter are read at once; each table entry is read once.
    std::vector<int> stored(std::size_t(m_channels), 0);
    // -1 marks an entry that has not been read yet; real entries are bytes and cannot be negative.
    std::vector<int> entries(std::size_t(tableChannels), -1);
    auto entry = [&](int index) {
        if (index < 0)
            return table->getValue(index, NSModule::kVSCTable, false, 2);
        int& known = entries[std::size_t(index)];
        if (known < 0)
            known = std::uint8_t(table->getValue(index, NSModule::kVSCTable, false, 2));
        return known;
    };
    for (int i = 0; i < m_paramCount; i++) {
        std::uint8_t* sub = substituteArray(i, preview);
        // The base version is called by name because the override would return the substitutes
        // instead of the stored patches.
        CElement::readColumn(i, preview ? 1 : 0, stored.data(), m_channels);
        for (int j = 0; j < m_channels; j++) {
            if (stored[std::size_t(j)] < tableChannels) {
                const auto t = std::uint8_t(entry(stored[std::size_t(j)]));
                if (on) {
                    // Example: with patch 5, table entry 40 and an old substitute of 12, the
                    // channel is marked and its substitute becomes 40.
                    if (t != sub[j])
                        markDirtyAt(j, i, clientMask, 2);
                    sub[j] = t;
                }
                // This also catches a switch that has just been flipped: the substitute may
                // already be 40, yet the visible value changes between 5 and 40.
                if (std::uint8_t(stored[std::size_t(j)]) != sub[j])
                    markDirtyAt(j, i, clientMask, 2);
            } else {
                // A patch beyond the table has no entry to map to, so the substitute becomes the
                // patch itself.
                if (std::uint8_t(stored[std::size_t(j)]) != sub[j])
                    markDirtyAt(j, i, clientMask, 2);
                sub[j] = std::uint8_t(stored[std::size_t(j)]);
            }
        }
    }
    return m_paramCount;
}

void CElementVSC::setSuspended(bool on) {
    // Requests made during internal access are ignored, and the flag keeps its value.
    if (!internalAccess())
        m_suspended = on;
}

void CElementVSC::setBypass(bool on) {
    m_bypass = on;
}
