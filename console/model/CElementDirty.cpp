// Dirty sets of a module: set 0 holds one bit per (channel, group), sets 1-12 one bit per
// (channel, parameter); a client mask names the sets. Live and preview markings share the
// dirty-set flags and the per-set summaries.
#include "console/model/CElement.h"

#include "console/model/MemoryEvents.h"

#include <bit>
#include <cstring>

namespace {

// Bits are numbered from the lowest of each byte: bit 13 is found in byte 1 under the mask 0x20.
// setBit and clearBit use the same numbering.
bool bitAt(const std::uint8_t* a, int bit) {
    return (a[bit / 8] >> (bit % 8)) & 1;
}
void setBit(std::uint8_t* a, int bit) {
    a[bit / 8] = std::uint8_t(a[bit / 8] | (1u << (bit % 8)));
}
void clearBit(std::uint8_t* a, int bit) {
    a[bit / 8] = std::uint8_t(a[bit / 8] & ~(1u << (bit % 8)));
}

bool anyBit(const std::uint8_t* a, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; i++)
        if (a[i] != 0)
            return true;
    return false;
}

} // namespace

// Picks sets by the same usesPreview test for a mode as markDirtyAt, so a marking and a later test
// under mode 2 meet in the same sets as long as the preview state has not changed between them.
std::uint8_t* const* CElement::dirtySets(int mode) const {
    return usesPreview(mode) ? m_previewSets : m_sets;
}

// Bits lie channel by channel: with 5 groups, group 3 on channel 2 is bit 2 * 5 + 3 = 13 of set 0.
// The summary drops the channel and keeps one bit per column. The caller makes sure that the set
// is allocated and the address is valid.
void CElement::setDirtyBit(std::uint8_t* const* sets, int set, int channel, int element) {
    if (set == 0) {
        const int group = paramGroup(element);
        setBit(sets[0], channel * m_groupCount + group);
        if (m_summaries != nullptr)
            setBit(m_summaries[0], group);
    } else {
        setBit(sets[set], element + channel * m_paramCount);
        if (m_summaries != nullptr)
            setBit(m_summaries[set], element);
    }
    m_dirtyFlags |= 1u << set;
}

// Clears one bit with the upkeep of the set's flag and summary.
void CElement::clearDirtyBit(std::uint8_t* const* sets, int set, int channel, int element) {
    std::uint8_t* bits = sets[set];
    const int index =
        set == 0 ? channel * m_groupCount + paramGroup(element) : element + channel * m_paramCount;
    clearBit(bits, index);
    // The flag speaks for the whole set, so it may fall only once no byte holds a bit. An empty
    // set also has no dirty column, which lets the whole summary be zeroed without looking at
    // columns.
    if (!anyBit(bits, setBytes(set))) {
        m_dirtyFlags &= ~(1u << set);
        if (m_summaries != nullptr)
            std::memset(m_summaries[set], 0, std::size_t(((set == 0 ? m_groupCount : m_paramCount) + 7) / 8));
        return;
    }
    if (m_summaries == nullptr)
        return;
    const int column = set == 0 ? paramGroup(element) : element;
    const int stride = set == 0 ? m_groupCount : m_paramCount;
    // A summary bit covers its column on all channels, so it stays while another channel still has
    // the column marked.
    for (int c = 0; c < m_channels; c++)
        if (bitAt(bits, c * stride + column))
            return;
    clearBit(m_summaries[set], column);
}

// An invalid address, or a mode that is not the live view, is dropped silently, as the method has
// no result; markDirty reports a bad address itself before it comes here.
void CElement::markDirtyAt(int channel, int element, std::uint32_t clientMask, int mode) {
    const bool preview = usesPreview(mode);
    // While the preview copy is in use, only clients in the preview mask are marked, and the
    // notification below carries the narrowed mask too.
    if (preview)
        clientMask &= previewClientMask();
    if (m_dirtyMask == 0 || !validAddress(channel, element) || !isLiveView(mode))
        return;
    std::uint8_t* const* sets = preview ? m_previewSets : m_sets;
    // setDirtyBit of every named set the module has (only those are allocated), with the bit
    // position found once.
    std::uint32_t named = clientMask & m_dirtyMask & ((1u << kSetCount) - 1);
    // Set 0 is indexed by group, not by parameter, so it is handled apart and its bit removed
    // before the loop, which uses one parameter position for the remaining sets.
    if (named & 1u) {
        if (sets[0] != nullptr)
            setDirtyBit(sets, 0, channel, element);
        named &= ~1u;
    }
    const int bit = element + channel * m_paramCount;
    // Each pass drops the lowest bit left: a mask of binary 10100 visits set 2, then set 4.
    for (; named != 0; named &= named - 1) {
        const int k = std::countr_zero(named);
        if (sets[k] == nullptr)
            continue;
        setBit(sets[k], bit);
        if (m_summaries != nullptr)
            setBit(m_summaries[k], element);
        m_dirtyFlags |= 1u << k;
    }
    // Sent whether or not a bit changed, so marking an already dirty parameter notifies again.
    if (m_memory->notificationsOn() && !internalAccess())
        m_memory->notifier()->notify(clientMask, kEventDirtyMarked, m_memory,
                                     std::int32_t(clientMask & m_dirtyMask), std::int32_t(m_module), element,
                                     channel);
}

// A module without dirty sets reports success before the mask and address are looked at. With
// sets, an empty mask or a bad address is an error, while a mask naming none of the module's sets
// succeeds and does nothing.
int CElement::markDirty(int channel, int element, std::uint32_t clientMask) {
    if (m_dirtyMask == 0)
        return kErrNone;
    // The address is checked even for an unchecked module: marking writes into the sets.
    if (clientMask == 0 || !validAddress(channel, element))
        return kErrOutOfRange;
    if ((clientMask & m_dirtyMask) == 0)
        return kErrNone;
    // A locked parameter is not marked in set 2 unless access is internal; the other named sets
    // are still marked and the result stays kErrNone.
    if (!internalAccess() && isEditLocked(channel, element))
        clientMask &= ~4u;
    markDirtyAt(channel, element, clientMask, 2);
    return kErrNone;
}

void CElement::setAllDirtyBits(std::uint32_t clientMask) {
    std::uint8_t* const* sets = dirtySets(2);
    for (int k = 0; k < kSetCount; k++) {
        if (!(clientMask & (1u << k)) || sets[k] == nullptr)
            continue;
        // Only bits in use are set: 19 bits give two bytes of 0xFF and a third of 0x07. Stray bits
        // in the tail would be seen by anyBit, and the set's flag would then stay up after its
        // last real bit was cleared.
        const int bits = (k == 0 ? m_groupCount : m_paramCount) * m_channels;
        std::memset(sets[k], 0, setBytes(k));
        std::memset(sets[k], 0xFF, std::size_t(bits / 8));
        if (bits % 8 != 0)
            sets[k][bits / 8] = std::uint8_t((1u << (bits % 8)) - 1);
        if (bits != 0)
            m_dirtyFlags |= 1u << k;
        if (m_summaries != nullptr) {
            const int columns = k == 0 ? m_groupCount : m_paramCount;
            std::memset(m_summaries[k], 0, std::size_t((columns + 7) / 8));
            std::memset(m_summaries[k], 0xFF, std::size_t(columns / 8));
            if (columns % 8 != 0)
                m_summaries[k][columns / 8] = std::uint8_t((1u << (columns % 8)) - 1);
        }
    }
}

// Marks without raising an event, unlike markDirty.
int CElement::markAllDirty(std::uint32_t clientMask) {
    if (m_dirtyMask == 0)
        return kErrNone;
    if (clientMask == 0)
        return kErrOutOfRange;
    if (clientMask & m_dirtyMask)
        setAllDirtyBits(clientMask);
    return kErrNone;
}

// Only one set is consulted: set 0 if named and allocated, else the lowest such set. A mask of
// binary 1100 with both sets allocated tests set 2 and leaves set 3 unread, and clear touches just
// the tested set.
bool CElement::testDirty(int channel, int element, std::uint32_t clientMask, bool clear) {
    if (m_dirtyMask == 0 || !validAddress(channel, element))
        return false;
    std::uint8_t* const* sets = dirtySets(2);
    int set = -1;
    if ((clientMask & 1u) && sets[0] != nullptr) {
        set = 0;
    } else {
        for (int k = 1; k < kSetCount; k++)
            if ((clientMask & (1u << k)) && sets[k] != nullptr) {
                set = k;
                break;
            }
    }
    if (set < 0)
        return false;
    const int index =
        set == 0 ? channel * m_groupCount + paramGroup(element) : element + channel * m_paramCount;
    if (!bitAt(sets[set], index))
        return false;
    if (clear)
        clearDirtyBit(sets, set, channel, element);
    return true;
}

// Goes through every named set, where testDirty stops at one. In set 0 the bit belongs to the
// group, so clearing one parameter clears its whole group on that channel.
int CElement::clearDirty(int channel, int element, std::uint32_t clientMask) {
    if (m_dirtyMask == 0)
        return kErrNone;
    if (clientMask == 0 || !validAddress(channel, element))
        return kErrOutOfRange;
    std::uint8_t* const* sets = dirtySets(2);
    for (int k = 0; k < kSetCount; k++) {
        if (!(clientMask & (1u << k)) || sets[k] == nullptr)
            continue;
        const int index =
            k == 0 ? channel * m_groupCount + paramGroup(element) : element + channel * m_paramCount;
        // Testing first spares clearDirtyBit's scan of the set when the bit is already down.
        if (bitAt(sets[k], index))
            clearDirtyBit(sets, k, channel, element);
    }
    return kErrNone;
}

int CElement::clearAllDirty(std::uint32_t clientMask) {
    if (m_dirtyMask == 0)
        return kErrNone;
    if (clientMask == 0)
        return kErrOutOfRange;
    std::uint8_t* const* sets = dirtySets(2);
    for (int k = 0; k < kSetCount; k++) {
        if (!(clientMask & (1u << k)) || sets[k] == nullptr)
            continue;
        std::memset(sets[k], 0, setBytes(k));
        m_dirtyFlags &= ~(1u << k);
        if (m_summaries != nullptr)
            std::memset(m_summaries[k], 0, std::size_t(((k == 0 ? m_groupCount : m_paramCount) + 7) / 8));
    }
    return kErrNone;
}

// Answers from the flag of the lowest named set that is allocated; higher sets in the mask do not
// count.
bool CElement::isDirtyAny(std::uint32_t clientMask) const {
    for (int k = 0; k < kSetCount; k++)
        if ((clientMask & (1u << k)) && m_sets[k] != nullptr)
            return (m_dirtyFlags >> k) & 1u;
    return false;
}

bool CElement::isParamDirty(int element, std::uint32_t clientMask) {
    if (element < 0 || element >= m_paramCount)
        return false;
    if (m_channels == 1)
        return testDirty(0, element, clientMask, false);
    // With several channels the answer covers the whole column. Without summaries it can't be
    // narrowed down, so any module with dirty sets answers true.
    if (m_summaries == nullptr)
        return m_dirtyMask != 0;
    for (int k = 0; k < kSetCount; k++)
        if ((clientMask & (1u << k)) && m_sets[k] != nullptr)
            return bitAt(m_summaries[k], k == 0 ? paramGroup(element) : element);
    return false;
}

// Raises its event without touching sets, flags or summaries.
void CElement::announceDirty(int channel, int element, std::uint32_t clientMask) {
    if (m_dirtyMask == 0 || !isLiveView(2) || !m_memory->notificationsOn() || internalAccess())
        return;
    m_memory->notifier()->notify(clientMask, kEventDirtyAnnounced, m_memory,
                                 std::int32_t(clientMask & m_dirtyMask), std::int32_t(m_module), element,
                                 channel);
}

int CElement::largestGroup() const {
    int best = 0;
    for (int g = 0; g < m_groupCount; g++) {
        int n = 0;
        for (int e = 0; e < m_paramCount; e++)
            if (paramGroup(e) == g)
                n++;
        if (n > best)
            best = n;
    }
    return best;
}

// For a group of parameters 3, 4 and 7, firstElement becomes 3 and values holds 3 followed by
// their three values. A bad group or channel zeroes largestGroup() + 1 entries, so the buffer
// needs that room even on failure; firstElement is then left unwritten, as it is for an empty
// group.
int CElement::readGroup(int group, int channel, int* firstElement, std::int32_t* values) const {
    if (group < 0 || group >= m_groupCount || channel < 0 || channel >= m_channels) {
        const int n = largestGroup() + 1;
        for (int i = 0; i < n; i++)
            values[i] = 0;
        return kErrOutOfRange;
    }
    int count = 0;
    for (int e = 0; e < m_paramCount; e++) {
        if (paramGroup(e) != group)
            continue;
        if (count == 0)
            *firstElement = e;
        // Mode 2 reads the preview copy whenever that is in use, matching the sets the dirty tests
        // look at.
        values[++count] = readRaw(channel, e, 2);
    }
    values[0] = count;
    return kErrNone;
}
