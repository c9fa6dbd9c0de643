/*
 * Keeps one module of the console's memory as one run of values per parameter, one value per
 * channel, packed by the parameter's storage kind, in blocks init takes from the memory's pools. A
 * checked write goes from setValue to writeValue, which limits the value, lets the edit check and
 * then the change handler alter or refuse it, and stores through writeRaw, which reports the store
 * and marks what depends on it. Reads pick the live or the preview run, shift it to the image the
 * view selects, and replace a value outside its limits by the default. The view, bulk mode,
 * internal access and the rule switch belong to the memory, so changing them through one module
 * changes them for the others too, and callers put them back afterwards. init must come first,
 * since the other methods use the counts and pointers it sets.
 */
#include "console/model/CElement.h"

#include "console/model/MemoryEvents.h"
#include "console/model/MemoryParts.h"
#include "console/model/ModuleNumbers.h"
#include "console/model/RecordFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// A scene module's arrays move with the view: by the distance between the active and the live base.
std::uint8_t* relocate(std::uint8_t* p, const std::uint8_t* to, const std::uint8_t* from) {
    // The sum is done on integers because the two bases may lie in different blocks, where
    // subtracting pointers is undefined. An array 0x40 bytes behind the live base ends up 0x40
    // bytes behind the active one; with equal bases the pointer comes back unchanged.
    return reinterpret_cast<std::uint8_t*>(
        reinterpret_cast<std::uintptr_t>(p) +
        (reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from)));
}

// Edit checks of the EQ band gains and the input attenuator move one unit at a time.
bool stepsSingly(unsigned editCheck) {
    return editCheck == 31 || editCheck == 48 || editCheck == 62;
}

} // namespace

CElement::CElement() = default;

// The arrays came from the memory's allocate and are not given back here.
CElement::~CElement() = default;

// Copies the descriptor's figures, then reserves storage and writes the initial values. It is
// meant to run once per module: m_totalBytes is added to and not reset, and a second call would
// ask the pools for new blocks.
void CElement::init(TElementDesc descriptor, CMixerMemory* memory, std::uint32_t module) {
    m_desc = descriptor;
    m_memory = memory;
    m_module = module;
    m_flags = descriptor.flags();
    m_channels = descriptor.channelCount();
    m_changeHandler = descriptor.changeHandler();
    m_paramCount = descriptor.paramCount();
    m_groupCount = descriptor.groupCount();
    // The low 24 bits of the flags say which dirty sets exist, bits 24 to 26 stand for preview,
    // edit lock and shadow. Flags of 0x05000003 give sets 0 and 1, a preview and a shadow, but no
    // edit lock.
    m_dirtyMask = m_flags & 0xFFFFFFu;
    m_hasEditLock = (m_flags >> 25) & 1u;
    m_hasShadow = (m_flags >> 26) & 1u;
    m_hasPreview = (m_flags >> 24) & 1u;

    // A module without storage keeps its channel and parameter counts but gets no arrays, so the
    // reads and stores below test the pool tag or m_live before they touch a run.
    if (poolTag() == kNoStorageTag) {
        m_dirtyMask = 0;
        m_hasPreview = m_hasShadow = m_hasEditLock = false;
        return;
    }

    const std::uint16_t ptr = sizeof(void*);
    // The pool number sits in the bits from 27 up, which is where markLibraryEdited shifts it down
    // from when it looks at poolTag().
    constexpr std::uint32_t kPointerPool = 10u << 27, kPreviewPool = 11u << 27, kShadowPool = 12u << 27,
                            kSetPool = 17u << 27;
    m_live = static_cast<std::uint8_t**>(memory->allocate(std::uint32_t(m_paramCount), ptr, kPointerPool));
    if (m_hasShadow)
        m_shadow =
            static_cast<std::uint8_t**>(memory->allocate(std::uint32_t(m_paramCount), ptr, kPointerPool));
    if (m_hasPreview)
        m_preview =
            static_cast<std::uint8_t**>(memory->allocate(std::uint32_t(m_paramCount), ptr, kPointerPool));

    for (int e = 0; e < m_paramCount; e++) {
        const std::uint8_t kind = storageKind(e);
        const bool bits = kind == kStorageBit;
        // Bit parameters pack eight channels into a byte, rounded up: 10 channels take (10 + 7) /
        // 8 = 2 bytes. Other kinds take one unit per channel, the unit being the byte size in the
        // low seven bits of the kind.
        const std::uint32_t count = bits ? std::uint32_t(m_channels + 7) / 8 : std::uint32_t(m_channels);
        const auto unit = std::uint16_t(bits ? 1 : (kind & 0x7F));
        m_live[e] = static_cast<std::uint8_t*>(memory->allocate(count, unit, poolTag()));
        if (m_hasShadow)
            m_shadow[e] = static_cast<std::uint8_t*>(memory->allocate(count, unit, kShadowPool));
        if (m_hasPreview)
            m_preview[e] = static_cast<std::uint8_t*>(memory->allocate(count, unit, kPreviewPool));
        // sceneHeaderBytes later divides this sum by the channel count to get the bytes of one
        // entry, so it counts the live runs alone and leaves out shadow and preview.
        m_totalBytes += count * unit;

        const int kind2 = pairKindOf(e);
        // The memory keeps the lowest and highest module number that uses a pair kind. A negative
        // lower end means none was entered yet; after that both ends only widen, so the order in
        // which modules are set up does not matter.
        auto& range = memory->kindRange(kind2);
        if (range[0] < 0 || std::int32_t(module) < range[0])
            range[0] = std::int32_t(module);
        if (std::int32_t(module) > range[1])
            range[1] = std::int32_t(module);
        if (kind2 != 0)
            m_hasPairKind = true;

        // 0 leaves the run as the pool delivered it, 1 fills it with the minimum, 2 with the
        // maximum and another number with the default. The live run alone is filled, not shadow or
        // preview.
        const std::uint8_t initial = row(e).initialValue;
        if (initial == 0)
            continue;
        const int v = initial == 1 ? staticMin(e) : initial == 2 ? staticMax(e) : staticDefault(e);
        NSRecord::fillValues(m_live[e], kind, m_channels, v);
    }

    // Set 0 has one bit per parameter group and channel, the other sets one per parameter and
    // channel. With 10 parameters and 3 channels that makes 30 bits, rounded up to 4 bytes.
    m_set0Size = std::uint32_t(m_groupCount * m_channels + 7) / 8;
    m_setSize = std::uint32_t(m_paramCount * m_channels + 7) / 8;
    // Sets the descriptor does not ask for get no block, and the summary loop below tells them by
    // their null pointer.
    for (int k = 0; k < kSetCount; k++) {
        if (!(m_dirtyMask & (1u << k)))
            continue;
        m_sets[k] = static_cast<std::uint8_t*>(memory->allocate(setBytes(k), 1, kSetPool));
        if (m_hasPreview)
            m_previewSets[k] = static_cast<std::uint8_t*>(memory->allocate(setBytes(k), 1, kSetPool));
    }
    // Other modules have no marks: valueMark answers false for them and the setters do nothing.
    if (isSceneModule())
        m_valueMarks = static_cast<std::uint8_t*>(memory->allocate(m_setSize, 1, kSetPool));
    // A summary has one bit per group or parameter without regard to the channel. With a single
    // channel the set itself already has that form, so no summary is reserved.
    if (m_channels > 1) {
        m_summaries = static_cast<std::uint8_t**>(memory->allocate(kSetCount, ptr, kPointerPool));
        for (int k = 0; k < kSetCount; k++)
            if (m_sets[k] != nullptr)
                m_summaries[k] = static_cast<std::uint8_t*>(memory->allocate(
                    std::uint32_t(((k == 0 ? m_groupCount : m_paramCount) + 7) / 8), 1, kSetPool));
    }
    if (m_hasEditLock)
        m_editLock = static_cast<std::uint8_t*>(memory->allocate(m_setSize, 1, kSetPool));

    m_dirtyFlags = 0;
    m_unchecked = false;
}

// ---- descriptor rows

const TParamTypeDesc& CElement::row(int element) const {
    // There is no range check here: callers must have tested the element against m_paramCount, as
    // an index beyond it would read past the module's rows.
    return m_memory->tables().paramTypes[m_desc.paramTypeRow(unsigned(element))];
}

const TParamTypeDesc* CElement::paramTypeRow(int element) const {
    if (element < 0 || element >= m_paramCount)
        return nullptr;
    return &row(element);
}

// An element out of range gives 0 here and in the other static readers below, which cannot be told
// from a real 0. paramTypeRow answers null instead and suits a caller that needs the difference.
int CElement::staticMin(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : row(element).minimum;
}

int CElement::staticMax(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : row(element).maximum;
}

void CElement::staticRange(int* minimum, int* maximum, int element) const {
    *minimum = staticMin(element);
    *maximum = staticMax(element);
}

int CElement::staticDefault(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : row(element).defaultValue;
}

std::uint8_t CElement::storageKind(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : row(element).storageKind;
}

// Bytes per value, with 0 standing for a bit parameter. The address and copy methods below rely on
// that 0 to switch to bit arithmetic.
int CElement::storageSize(int element) const {
    return storageKind(element) & 0x7F;
}

int CElement::paramGroup(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : m_desc.paramGroup(unsigned(element));
}

// Length of the whole run. With 12 channels a bit parameter takes 2 bytes and a two-byte one 24.
int CElement::byteSize(int element) const {
    if (element < 0 || element >= m_paramCount)
        return 0;
    const int size = storageSize(element);
    return size == 0 ? (m_channels + 7) / 8 : size * m_channels;
}

// A row number that finds no function in the rule table counts as no dynamic default, which agrees
// with defaultValue falling back to the row's own figure.
bool CElement::hasDynamicDefault(int element) const {
    return element >= 0 && element < m_paramCount &&
           ruleAt(m_memory->tables().dynamicDefault, row(element).dynamicDefault, kDynamicDefaultCount) !=
               nullptr;
}

int CElement::pairKindOf(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : row(element).pairKind;
}

int CElement::pairActionOf(int element) const {
    return (element < 0 || element >= m_paramCount) ? 0 : row(element).pairAction;
}

// ---- limits and defaults

// which 0 the minimum, 1 the maximum: the row's, or the dynamic range's answer to it.
int CElement::limit(int element, int channel, int which) const {
    if (element < 0 || element >= m_paramCount)
        return 0;
    return limitOf(row(element), element, channel, which);
}

// r must be the row of element. It is handed in so that a caller needing both limits, such as
// withinLimitsOrDefault, looks the row up once.
int CElement::limitOf(const TParamTypeDesc& r, int element, int channel, int which) const {
    const int value = which == 0 ? r.minimum : r.maximum;
    // Most rows have no dynamic range: their own bound, without a look at the rule table.
    return r.dynamicRange == 0 ? value : dynamicLimit(r, element, channel, which, value);
}

int CElement::dynamicLimit(const TParamTypeDesc& r, int element, int channel, int which, int value) const {
    // The rule receives the row's own bound as the value in ref and answers with the bound that
    // holds at the moment. A row number without a function leaves the static bound in force.
    if (auto fn = ruleAt(m_memory->tables().dynamicRange, r.dynamicRange, kDynamicRangeCount)) {
        TParamRef ref{std::int32_t(m_module), channel, element, value};
        return withinStorage(fn(elements(), &ref, which), r.storageKind);
    }
    return value;
}

// A dynamic limit never passes what the parameter's storage can hold: a value beyond it would
// wrap when stored.
int CElement::withinStorage(int value, std::uint8_t kind) {
    // A rule that answers 300 for a kStorageU8 parameter is held at 255; stored as it stands, 300
    // would wrap to 44.
    switch (kind) {
    case kStorageBit:
        return value < 0 ? 0 : value > 1 ? 1 : value;
    case kStorageU8:
        return value < 0 ? 0 : value > 0xFF ? 0xFF : value;
    case kStorageI8:
        return value < -128 ? -128 : value > 127 ? 127 : value;
    case kStorageU16:
        return value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value;
    case kStorageI16:
        return value < -32768 ? -32768 : value > 32767 ? 32767 : value;
    // The 32-bit kinds fill an int completely, so there is nothing to cut. Callers compare
    // kStorageU32 limits as unsigned numbers.
    default:
        return value;
    }
}

// Starts from the row's bounds and stretches them by what the widest-range rule answers, so the
// result is never narrower than the static range. A row of 0 to 100 with answers -20 and 80 gives
// -20 to 100.
void CElement::widestRange(int* minimum, int* maximum, int element, int channel) const {
    *minimum = staticMin(element);
    *maximum = staticMax(element);
    if (element < 0 || element >= m_paramCount)
        return;
    const TParamTypeDesc& r = row(element);
    // The row's dynamicRange number indexes this table as well as the dynamicRange table used by
    // dynamicLimit, so the entries of both have to stay in step.
    const auto fn = ruleAt(m_memory->tables().widestRange, r.dynamicRange, kDynamicRangeCount);
    if (fn == nullptr)
        return;
    TParamRef low{std::int32_t(m_module), channel, element, r.minimum};
    TParamRef high{std::int32_t(m_module), channel, element, r.maximum};
    const int lo = withinStorage(fn(elements(), &low, 0), r.storageKind);
    const int hi = withinStorage(fn(elements(), &high, 1), r.storageKind);
    // As signed numbers 0xFFFFFFFF would be -1 and win as the minimum, so unsigned parameters are
    // compared unsigned and converted back to int.
    if (r.storageKind == kStorageU32) {
        *minimum = int(std::min(std::uint32_t(*minimum), std::uint32_t(lo)));
        *maximum = int(std::max(std::uint32_t(*maximum), std::uint32_t(hi)));
    } else {
        *minimum = std::min(*minimum, lo);
        *maximum = std::max(*maximum, hi);
    }
}

int CElement::minValue(int element, int channel) const {
    return limit(element, channel, 0);
}

int CElement::maxValue(int element, int channel) const {
    return limit(element, channel, 1);
}

void CElement::valueRange(int* minimum, int* maximum, int element, int channel) const {
    *minimum = minValue(element, channel);
    *maximum = maxValue(element, channel);
}

// Takes the channel before the element, the reverse of minValue and maxValue; both are int, so
// swapped arguments still compile. A dynamic default is returned as the rule gives it, without
// being held to the limits.
int CElement::defaultValue(int channel, int element) const {
    if (element < 0 || element >= m_paramCount)
        return 0;
    if (auto fn =
            ruleAt(m_memory->tables().dynamicDefault, row(element).dynamicDefault, kDynamicDefaultCount))
        return fn(elements(), libraries(), int(m_module), element, channel);
    return staticDefault(element);
}

// ---- modes and views

namespace {

// The preview key through the key-select module, for a memory that did not find its stored value.
[[gnu::noinline]] bool previewKeyThroughModule(const CMixerMemory& memory) {
    // Mode 0 matters here: it reads the live run without asking whether the preview is active.
    // With mode 2 the answer could depend on this very question and recurse.
    const CElement* keySelect = memory.element(NSModule::kBackupKeySelect);
    return keySelect != nullptr && keySelect->readRaw(0, NSModule::kKeySelectPreview, 0) != 0;
}

} // namespace

// Every read of a mode-2 value asks this: the key's stored value is read straight where the
// memory found it once, else through the key-select module.
[[gnu::always_inline]] inline bool CElement::previewActiveInline() const {
    // Image access wins over the preview key, so while it is on, mode 2 reads stay with the image
    // the view selects.
    if (!m_hasPreview || (m_memory->view().flags & kViewImageAccess))
        return false;
    if (const std::uint8_t* key = m_memory->previewKeyRun())
        return NSRecord::decodeValue(key, m_memory->previewKeyKind(), 0) != 0;
    return previewKeyThroughModule(*m_memory);
}

// Mode 0 takes the live run, mode 1 the preview run, and mode 2 the preview while its key is on
// and bulk mode is off. A module without preview storage uses its live run in each of these modes.
[[gnu::always_inline]] inline bool CElement::usesPreviewInline(int mode) const {
    if (!m_hasPreview)
        return false;
    return mode == 1 || (mode == 2 && !m_memory->bulkMode() && previewActiveInline());
}

[[gnu::always_inline]] inline std::uint8_t* CElement::runOf(int element, int mode) const {
    return runIn(element, usesPreviewInline(mode));
}

// The tables hold addresses inside the live images. For a scene module the address is shifted by
// the distance to the view's base, so the same table serves a stored entry; other modules are not
// part of the image and stay in place. preview may be true only for a module that has a preview
// table.
[[gnu::always_inline]] inline std::uint8_t* CElement::runIn(int element, bool preview) const {
    const TMemoryView& v = m_memory->view();
    if (preview)
        return isSceneModule() ? relocate(m_preview[element], v.previewBase, m_memory->livePreviewBase())
                               : m_preview[element];
    return isSceneModule() ? relocate(m_live[element], v.imageBase, m_memory->liveImageBase())
                           : m_live[element];
}

bool CElement::previewActive() const {
    return previewActiveInline();
}

bool CElement::usesPreview(int mode) const {
    return usesPreviewInline(mode);
}

std::uint8_t* CElement::valuePointer(int element, int mode) const {
    // Null for an element out of range or a module without arrays. The pointer holds for the view
    // and preview key of this moment, so fetch it again after either has changed.
    if (m_live == nullptr || element < 0 || element >= m_paramCount)
        return nullptr;
    return runOf(element, mode);
}

// Tells whether an access in this mode reaches the live image and not an entry selected through
// the view. markLibraryEdited depends on it to leave the edit flag alone while a stored scene is
// written.
bool CElement::isLiveView(int mode) const {
    const TMemoryView& v = m_memory->view();
    if (usesPreviewInline(mode))
        return v.previewBase == m_memory->livePreviewBase();
    return v.imageBase == m_memory->liveImageBase();
}

// ---- reads

int CElement::readRaw(int channel, int element, int mode) const {
    // Gives the stored value without limits, default or read override. A module without storage
    // and an address out of range both read as 0.
    if (poolTag() == kNoStorageTag || !validAddress(channel, element))
        return 0;
    return NSRecord::decodeValue(runOf(element, mode), row(element).storageKind, channel);
}

// Reads the first channels of one parameter and returns how many it wrote: capacity 5 with 16
// channels gives 5, a negative capacity 0. The run is picked once for the whole column, and
// limits, read overrides and a subclass's readRaw are not applied. A bad element still fills the
// output with zeros.
int CElement::readColumn(int element, int mode, int* out, int capacity) const {
    const int n = capacity < m_channels ? (capacity < 0 ? 0 : capacity) : m_channels;
    if (poolTag() == kNoStorageTag || element < 0 || element >= m_paramCount) {
        std::fill(out, out + n, 0);
        return n;
    }
    const std::uint8_t* run = runOf(element, mode);
    const std::uint8_t kind = row(element).storageKind;
    for (int c = 0; c < n; c++)
        out[c] = NSRecord::decodeValue(run, kind, c);
    return n;
}

int CElement::getValue(int channel, int element, bool raw, int mode) const {
    if (poolTag() == kNoStorageTag)
        return 0;
    // Out-of-range addresses never reach storage, even for an unchecked module.
    if (element < 0 || element >= m_paramCount)
        return 0;
    const TParamTypeDesc& r = row(element);
    // An unknown channel of a known parameter reads as the static default, while an unknown
    // parameter reads as 0.
    if (channel < 0 || channel >= m_channels)
        return r.defaultValue;
    // With image access on, a module that has a preview is read from the selected image whatever
    // mode was asked for, and its read override is skipped.
    if (m_hasPreview && (m_memory->view().flags & kViewImageAccess))
        return readImage(channel, element, raw);
    // The address is checked: the value comes straight from its run, unless a subclass reads
    // its own way.
    const int value = m_readRawOverridden
                          ? readRaw(channel, element, mode)
                          : NSRecord::decodeValue(runOf(element, mode), r.storageKind, channel);
    if (raw)
        return value;
    if (r.readOverride != 0) {
        // The override takes effect when it answers 0: the value it left in ref is returned.
        // Another answer returns the stored value. Both ways out skip the limit check below.
        if (auto fn = ruleAt(m_memory->tables().readOverride, r.readOverride, kReadOverrideCount)) {
            TParamRef ref{std::int32_t(m_module), channel, element, value};
            return fn(elements(), &ref) == 0 ? ref.value : value;
        }
    }
    // Bulk mode returns the stored value even outside its limits, so a limit rule is not run for
    // each value.
    return m_memory->bulkMode() ? value : withinLimitsOrDefault(value, channel, element, r);
}

// A value outside its limits is replaced by the default, not moved to the nearest limit: with
// limits 0 to 10 and default 5, a stored 12 reads as 5. The stored byte stays as it is, so the 12
// shows again once the limits allow it.
[[gnu::always_inline]] inline int CElement::withinLimitsOrDefault(int value, int channel, int element,
                                                                  const TParamTypeDesc& r) const {
    const int lo = limitOf(r, element, channel, 0), hi = limitOf(r, element, channel, 1);
    const bool outside = r.storageKind == kStorageU32 ? (std::uint32_t(value) < std::uint32_t(lo) ||
                                                         std::uint32_t(value) > std::uint32_t(hi))
                                                      : (value < lo || value > hi);
    return outside ? defaultValue(channel, element) : value;
}

// Like getValue, but the caller names the image or the preview, so neither the preview key nor the
// read override has a say. Limits still apply unless the read is raw or bulk mode is on.
int CElement::readActiveImage(int channel, int element, bool raw, bool preview) const {
    if (poolTag() == kNoStorageTag || element < 0 || element >= m_paramCount)
        return 0;
    if (channel < 0 || channel >= m_channels)
        return staticDefault(element);
    const TParamTypeDesc& r = row(element);
    const int value = NSRecord::decodeValue(runIn(element, preview && m_hasPreview), r.storageKind, channel);
    return (raw || m_memory->bulkMode()) ? value : withinLimitsOrDefault(value, channel, element, r);
}

int CElement::readImage(int channel, int element, bool raw) const {
    return readActiveImage(channel, element, raw, false);
}

// For a module without preview storage this falls back to the image.
int CElement::readPreviewImage(int channel, int element, bool raw) const {
    return readActiveImage(channel, element, raw, true);
}

// ---- raw stores

void CElement::raiseStored(int value, int element, int channel) {
    // Internal access keeps the event back even with notifications on. The arguments run value,
    // element, channel, unlike the stores, which take the channel first.
    if (m_memory->notificationsOn() && !internalAccess())
        m_memory->notifier()->notify(kClientAll, kEventValueStored, m_memory, value, std::int32_t(m_module),
                                     element, channel);
}

bool CElement::drivesRanges(int element) const {
    const auto [first, last] = m_memory->rangeDependentsOf(int(m_module));
    for (const CMixerMemory::TRangeDependent* d = first; d != last; ++d)
        if (d->driverElement == element)
            return true;
    return false;
}

// The limits of some parameters follow the value of another one. When such a driver is stored,
// what getValue returns for the dependents can change though their bytes do not, so they are
// marked dirty for the observers.
void CElement::markRangeDependents(int channel, int element) {
    const auto [first, last] = m_memory->rangeDependentsOf(int(m_module));
    // The early stop relies on the memory keeping a module's dependents sorted by rising
    // driverElement. In an unsorted list, entries behind a larger number would be missed.
    for (const CMixerMemory::TRangeDependent* d = first; d != last && d->driverElement <= element; ++d) {
        if (d->driverElement != element)
            continue;
        CElement* ranged = m_memory->element(d->module);
        if (ranged == nullptr)
            continue;
        // The dependent of the same channel number is marked, and skipped if its module has no
        // such channel.
        if (!d->everyChannel) {
            if (ranged->validAddress(channel, d->element))
                ranged->markDirtyAt(channel, d->element, kClientObservers, 2);
            continue;
        }
        // Here one driver value governs the whole parameter, so each channel of the dependent is
        // marked.
        for (int c = 0; c < ranged->channelCount(); c++)
            ranged->markDirtyAt(c, d->element, kClientObservers, 2);
    }
}

// Stores without limits, lock, edit check or change handler, even when the value is unchanged, and
// leaves marking the written value dirty to its caller. The store comes before the event, so a
// listener that reads back finds the new value.
TMemResult CElement::writeRaw(int channel, int element, int value, int mode) {
    if (poolTag() == kNoStorageTag)
        return kErrNotAvailable;
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    NSRecord::encodeValue(valuePointer(element, mode), storageKind(element), channel, value);
    if (!m_memory->bulkMode())
        markLibraryEdited(channel, element);
    raiseStored(value, element, channel);
    markRangeDependents(channel, element);
    return kErrNone;
}

// Unlike writeRaw, an equal value ends in kErrSameParam with no event and no marks. Callers use
// that answer to decide whether to mark the value dirty.
TMemResult CElement::writeRawIfChanged(int channel, int element, int value) {
    if (poolTag() == kNoStorageTag)
        return kErrNotAvailable;
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    std::uint8_t* p = valuePointer(element, 2);
    const std::uint8_t kind = storageKind(element);
    if (NSRecord::valueEquals(p, kind, channel, value))
        return kErrSameParam;
    NSRecord::encodeValue(p, kind, channel, value);
    if (!m_memory->bulkMode())
        markLibraryEdited(channel, element);
    raiseStored(value, element, channel);
    markRangeDependents(channel, element);
    return kErrNone;
}

// ---- checked writes

TMemResult CElement::writeValue(int channel, int element, int value, std::uint32_t clientMask, int mode) {
    // The address is checked before anything is read, whatever the unchecked flag says.
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    if (poolTag() == kNoStorageTag)
        return kErrNotAvailable;
    // Read in the mode of the write, so that a preview value is compared with the preview and not
    // with the live run.
    const int current = readRaw(channel, element, mode);
    // An unchecked module skips lock and limits, but the edit check and the change handler further
    // down still run.
    if (m_unchecked) {
        if (value == current)
            return kErrSameParam;
    } else {
        // Internal access passes the edit lock; the limits below hold for it as well.
        if (!internalAccess() && isEditLocked(channel, element))
            return kErrEditFlagIsSet;
        const int lo = minValue(element, channel);
        const int hi = maxValue(element, channel);
        // Values beyond a limit are moved to it and not refused. The unsigned comparison keeps a
        // kStorageU32 value above 0x7FFFFFFF from looking negative.
        if (storageKind(element) == kStorageU32) {
            if (std::uint32_t(value) > std::uint32_t(hi))
                value = hi;
            else if (std::uint32_t(value) < std::uint32_t(lo))
                value = lo;
        } else if (value > hi) {
            value = hi;
        } else if (value < lo) {
            value = lo;
        }
        // Compared after limiting: with a maximum of 100 already stored, a request for 120 becomes
        // 100 and ends here as unchanged.
        if (value == current)
            return kErrSameParam;
    }

    // From here on the write is described by ref and not by the arguments, because the edit check
    // and the change handler may both change its address and its value.
    TParamRef ref{std::int32_t(m_module), channel, element, value};
    const TMemoryTables& t = m_memory->tables();
    // A patch-source move the check makes: the point it emptied, put back when the target
    // declines the source.
    TParamRef moved{};
    bool hasMove = false;
    if (auto check = ruleAt(t.editCheck, row(element).editCheck, kEditCheckCount)) {
        // Empties the pending slot first, so that the move taken after the check can only be one
        // this check has made.
        m_memory->takePendingMove(nullptr);
        const std::int16_t r = check(elements(), &ref, int(clientMask));
        hasMove = m_memory->takePendingMove(&moved);
        if (r == kErrParamLocked) {
            if (m_memory->notificationsOn() && !internalAccess())
                m_memory->notifier()->notify(kClientAll, kEventEditRefused, m_memory, value,
                                             std::int32_t(m_module), element, channel);
            return kErrParamLocked;
        }
        // The check has dealt with the request itself, so it counts as done and nothing is stored
        // here.
        if (r == kErrProcessedByException)
            return kErrNone;
        if (r != 0)
            return r;
    }

    TMemoryView& v = m_memory->view();
    // Handlers can learn from this mask who is writing. Each way out below sets it back to
    // kClientAll, and a new return added in between has to do so too.
    v.currentClientMask = clientMask;
    // The check may have sent the write to another channel or module; an address it made up is
    // refused.
    CElement* target = m_memory->element(ref.module);
    if (target == nullptr || !target->validAddress(ref.channel, ref.element)) {
        m_memory->view().currentClientMask = kClientAll;
        return kErrOutOfRange;
    }
    // The handler is that of the module the write now goes to, which need not be this one. With
    // the rules switched off the value is stored without a handler.
    auto handler = (v.flags & kViewRulesActive)
                       ? ruleAt(t.changeHandler, unsigned(target->m_changeHandler), kChangeHandlerCount)
                       : nullptr;
    if (handler != nullptr) {
        // A false answer means the handler declines the write, which the caller sees as
        // kErrSameParam.
        if (!handler(elements(), &ref, int(clientMask))) {
            // The check had already emptied the source's former point. Its value goes back through
            // the handler and a raw store, so a declined move leaves the patch as it was.
            if (hasMove) {
                runChangeHandler(moved.module, moved.channel, moved.element, moved.value, clientMask);
                setModuleValueAndDirty(moved.module, moved.channel, moved.element, moved.value, clientMask);
            }
            m_memory->view().currentClientMask = kClientAll;
            return kErrSameParam;
        }
        // The handler may have redirected the store anywhere; an address it made up is refused.
        target = m_memory->element(ref.module);
        if (target == nullptr || !target->validAddress(ref.channel, ref.element)) {
            m_memory->view().currentClientMask = kClientAll;
            return kErrOutOfRange;
        }
    }
    // The value the check and handler left in ref is stored as it is; the limits are not applied a
    // second time.
    const TMemResult result = target->writeRaw(ref.channel, ref.element, ref.value, mode);
    // The value is marked dirty only while the nested-write flag is up, which setValue takes care
    // of. A direct call to writeValue with the flag down, as writeStaticDefaults may make, stores
    // without marking.
    if (result == kErrNone && nestedWrite())
        target->markDirtyAt(ref.channel, ref.element, clientMask, target == this ? mode : 2);
    m_memory->view().currentClientMask = kClientAll;
    return result;
}

// The usual entry for an edit: writeValue with the nested-write flag raised, so that what is
// stored also becomes dirty.
TMemResult CElement::setValue(int channel, int element, int value, std::uint32_t clientMask, int mode) {
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    // A change handler may itself call setValue. Restoring the saved flag, not clearing it, keeps
    // the outer write marking after the inner one returns.
    const bool saved = nestedWrite();
    setNestedWrite(true);
    const TMemResult r = writeValue(channel, element, value, clientMask, mode);
    setNestedWrite(saved);
    return r;
}

// Marks the value dirty even when nothing was stored, so a client whose request was cut to the
// present value or declined by a handler is still sent what holds.
TMemResult CElement::setValueOrMarkDirty(int channel, int element, int value, std::uint32_t clientMask) {
    const TMemResult r = setValue(channel, element, value, clientMask, 2);
    if (r == kErrSameParam)
        markDirtyAt(channel, element, clientMask, 2);
    return r;
}

// Moves the value by delta starting from what getValue shows, so a stored value outside its limits
// steps from the default. A delta of 0 answers kErrSameParam even before the address is checked.
TMemResult CElement::stepValue(int channel, int element, int delta, std::uint32_t clientMask) {
    if (delta == 0)
        return kErrSameParam;
    if (!validAddress(channel, element))
        return kErrOutOfRange;
    // Elsewhere a delta of 3 from 10 is one write of 13. The listed edit checks get 11, 12 and 13
    // one after the other, so each step can be refused by itself.
    if (!stepsSingly(row(element).editCheck))
        return setValue(channel, element, getValue(channel, element, false, 2) + delta, clientMask, 2);
    const int unit = delta > 0 ? 1 : -1;
    TMemResult r = kErrNone;
    for (int i = 0; i < (delta > 0 ? delta : -delta); i++) {
        // Read afresh for each step, since a check or handler may have stored something other than
        // what was asked. With a maximum of 12, a delta of 3 from 11 reaches 12 and then returns
        // kErrSameParam, although the value has moved.
        r = setValue(channel, element, getValue(channel, element, false, 2) + unit, clientMask, 2);
        if (r != kErrNone)
            break;
    }
    return r;
}

// Stores into another module without lock, limits, edit check or handler, and marks dirty only on
// a real change. The value has to be in range already.
TMemResult CElement::setModuleValueAndDirty(int module, int channel, int element, int value,
                                            std::uint32_t clientMask) {
    CElement* target = m_memory->element(module);
    if (target == nullptr || !target->validAddress(channel, element))
        return kErrOutOfRange;
    const TMemResult r = target->writeRawIfChanged(channel, element, value);
    if (r != kErrNone)
        return r;
    target->markDirtyAt(channel, element, clientMask, 2);
    return kErrNone;
}

// Runs the handler of a module without storing anything and returns the value the handler left, or
// the given one if there is no such module or handler. It ignores the handler's yes or no and does
// not look at the rule switch, unlike writeValue.
int CElement::runChangeHandler(int module, int channel, int element, int value, std::uint32_t clientMask) {
    TParamRef ref{module, channel, element, value};
    const CElement* target = m_memory->element(module);
    if (target == nullptr)
        return value;
    if (auto fn =
            ruleAt(m_memory->tables().changeHandler, unsigned(target->m_changeHandler), kChangeHandlerCount))
        fn(elements(), &ref, int(clientMask));
    return ref.value;
}

// Stores the records first and runs the handlers in a second pass, so a handler sees the complete
// group and not half of it. A failing store ends the first pass, and the records stored before it
// stay.
TMemResult CElement::setModuleValues(const TParamRef* records, std::uint32_t count,
                                     std::uint32_t clientMask) {
    if (records == nullptr && count != 0)
        return kErrOutOfRange;
    TMemResult result = kErrNone;
    bool changed = false;
    for (std::uint32_t i = 0; i < count; i++) {
        const TParamRef& r = records[i];
        const TMemResult w = setModuleValueAndDirty(r.module, r.channel, r.element, r.value, clientMask);
        if (w == kErrNone) {
            changed = true;
        } else if (w != kErrSameParam) {
            result = w;
            break;
        }
    }
    // This pass covers the whole list, whichever records changed. The value a handler leaves is
    // not stored.
    for (std::uint32_t i = 0; i < count; i++)
        runChangeHandler(records[i].module, records[i].channel, records[i].element, records[i].value,
                         clientMask);
    // kErrSameParam means that not one record changed; a single change makes the call a success.
    // An empty list is a success as well.
    if (result == kErrNone && !changed && count != 0)
        return kErrSameParam;
    return result;
}

// ---- copies

TMemResult CElement::copyParamBytes(int element, void* destination, std::uint32_t destinationLength,
                                    int mode) const {
    if (m_live == nullptr || element < 0 || element >= m_paramCount)
        return kErrOutOfRange;
    // The caller's buffer has to take the run of all channels, so a two-byte parameter with 16
    // channels needs 32 bytes. The bytes go out as stored, with bits still packed.
    const auto n = std::uint32_t(byteSize(element));
    if (destination == nullptr || n > destinationLength)
        return kErrBufferTooSmall;
    std::memcpy(destination, valuePointer(element, mode), n);
    return kErrNone;
}

TMemResult CElement::copyParamValues(int element, std::uint32_t destinationLength, void* destination) const {
    return copyParamBytes(element, destination, destinationLength, 2);
}

// Copies the stored bytes unconverted, so both parameters must have the same storage kind and
// channel count. It raises no event and marks nothing dirty or edited; that is left to the caller.
TMemResult CElement::copyParamBetweenModules(int sourceModule, int sourceElement, int targetModule,
                                             int targetElement) {
    CElement* s = m_memory->element(sourceModule);
    CElement* t = m_memory->element(targetModule);
    if (s == nullptr || t == nullptr || s->m_live == nullptr || t->m_live == nullptr || sourceElement < 0 ||
        sourceElement >= s->m_paramCount || targetElement < 0 || targetElement >= t->m_paramCount ||
        s->storageKind(sourceElement) != t->storageKind(targetElement) || s->m_channels != t->m_channels)
        return kErrNotAvailable;
    // memmove is used because source and target may be the same run. Mode 0 keeps the preview out
    // on both sides.
    std::memmove(t->valuePointer(targetElement, 0), s->valuePointer(sourceElement, 0),
                 std::size_t(s->byteSize(sourceElement)));
    return kErrNone;
}

TMemResult CElement::readParamRange(int channel, int first, int last, void* buffer,
                                    std::uint32_t bufferLength) const {
    if (channel < 0 || channel >= m_channels || last < first || first < 0 || last >= m_paramCount ||
        m_live == nullptr)
        return kErrOutOfRange;
    // The 1 is for the zero byte written after the last value. Parameters of 1, 2 and 4 bytes need
    // a buffer of 8. Bit parameters add nothing and are left out of the output.
    std::uint32_t need = 1;
    for (int e = first; e <= last; e++)
        need += std::uint32_t(storageSize(e));
    if (buffer == nullptr || bufferLength < need)
        return kErrBufferTooSmall;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (int e = first; e <= last; e++) {
        const int size = storageSize(e);
        std::memcpy(out, valuePointer(e, 2) + std::size_t(size) * std::size_t(channel), std::size_t(size));
        out += size;
    }
    *out = 0;
    return kErrNone;
}

// Takes the packed form readParamRange produces, without its closing zero. Neither limits nor the
// edit lock are applied, so the values must be valid beforehand.
TMemResult CElement::writeParamRange(int channel, int first, int last, const void* source,
                                     std::uint32_t sourceLength, std::uint32_t clientMask) {
    if (channel < 0 || channel >= m_channels || last < first || first < 0 || last >= m_paramCount ||
        m_live == nullptr)
        return kErrOutOfRange;
    std::uint32_t need = 0;
    for (int e = first; e <= last; e++)
        need += std::uint32_t(storageSize(e));
    // A null source is accepted when the range holds nothing but bit parameters, which need no
    // bytes. A longer source is accepted and its tail ignored.
    if (source == nullptr ? need != 0 : sourceLength < need)
        return kErrWrongDataSize;
    const auto* in = static_cast<const std::uint8_t*>(source);

    // The edit checks run over the whole range before the first byte is written, so a refusal at
    // the last parameter leaves the earlier ones untouched.
    if (globalFlag2()) {
        const std::uint8_t* at = in;
        for (int e = first; e <= last; e++) {
            const int size = storageSize(e);
            if (auto check = ruleAt(m_memory->tables().editCheck, row(e).editCheck, kEditCheckCount)) {
                // The check sees the value about to be written; a bit parameter takes no byte of
                // the source and keeps its own value.
                const int value =
                    size == 0 ? readRaw(channel, e, 2) : NSRecord::decodeValue(at, storageKind(e), 0);
                TParamRef ref{std::int32_t(m_module), channel, e, value};
                // Only the answer of the check counts here: an address or value it changes in ref
                // is not used, and the second pass stores the bytes of the source.
                const std::int16_t r = check(elements(), &ref, int(clientMask));
                // A move left pending is dropped before the answer is looked at, so that it is
                // gone on the refusal path too.
                m_memory->takePendingMove(nullptr);
                if (r != 0)
                    return r;
            }
            at += size;
        }
    }

    const std::uint8_t* at = in;
    for (int e = first; e <= last; e++) {
        const int size = storageSize(e);
        std::uint8_t* stored = valuePointer(e, 2) + std::size_t(size) * std::size_t(channel);
        // Equal values are passed over, so writing the same block again raises no events and marks
        // nothing. Bit parameters have size 0 and are skipped.
        if (size != 0 && std::memcmp(stored, at, std::size_t(size)) != 0) {
            std::memcpy(stored, at, std::size_t(size));
            // stored already points at this channel's value, hence index 0 in the decoding and not
            // the channel.
            raiseStored(NSRecord::decodeValue(stored, storageKind(e), 0), e, channel);
            markDirtyAt(channel, e, clientMask, 2);
            markLibraryEdited(channel, e);
            markRangeDependents(channel, e);
        }
        at += size;
    }
    return kErrNone;
}

// ---- edit lock, shadow, value marks

TMemResult CElement::setEditLock(int channel, int element, bool on) {
    if (m_editLock == nullptr || !validAddress(channel, element))
        return kErrOutOfRange;
    // Bits run through the parameters of channel 0, then those of channel 1, and so on. Parameter
    // 3 of channel 2 in a module with 10 parameters is bit 23: byte 2, bit 7. isEditLocked and the
    // value marks use the same numbering.
    const int bit = element + channel * m_paramCount;
    if (on)
        m_editLock[bit / 8] = std::uint8_t(m_editLock[bit / 8] | (1u << (bit % 8)));
    else
        m_editLock[bit / 8] = std::uint8_t(m_editLock[bit / 8] & ~(1u << (bit % 8)));
    return kErrNone;
}

// An address out of range counts as locked, so a caller asking first will not write there. A
// module without lock storage is unlocked throughout.
bool CElement::isEditLocked(int channel, int element) const {
    if (!validAddress(channel, element))
        return true;
    if (m_editLock == nullptr)
        return false;
    const int bit = element + channel * m_paramCount;
    return (m_editLock[bit / 8] >> (bit % 8)) & 1;
}

// The shadow is a second copy outside the view and the rules: no edit check, handler, event or
// dirty mark, and the live values stay as they are.
TMemResult CElement::writeShadow(int channel, int element, int value) {
    if (m_shadow == nullptr || !validAddress(channel, element))
        return kErrOutOfRange;
    const std::uint8_t kind = storageKind(element);
    // Other kinds are held to the limits that apply now. kStorageU32 is stored as given, since
    // this signed comparison would misjudge values above 0x7FFFFFFF.
    if (kind != kStorageU32) {
        const int lo = minValue(element, channel), hi = maxValue(element, channel);
        value = value > hi ? hi : value < lo ? lo : value;
    }
    if (readShadow(channel, element) == value)
        return kErrSameParam;
    std::uint8_t* p = m_shadow[element];
    const int size = kind & 0x7F;
    if (size == 0) {
        NSRecord::encodeValue(p, kind, channel, value);
    } else if (size == 1) {
        p[channel] = std::uint8_t(value);
    } else if (size == 2) {
        // memcpy writes the value without asking for an aligned address or breaking the aliasing
        // rules.
        const auto v = std::uint16_t(value);
        std::memcpy(p + 2 * channel, &v, 2);
    } else {
        std::memcpy(p + 4 * channel, &value, 4);
    }
    return kErrNone;
}

int CElement::readShadow(int channel, int element) const {
    if (m_shadow == nullptr || !validAddress(channel, element))
        return 0;
    const std::uint8_t kind = storageKind(element);
    const std::uint8_t* p = m_shadow[element];
    switch (kind) {
    case kStorageBit:
        return NSRecord::decodeValue(p, kind, channel);
    case kStorageU8:
        return p[channel];
    case kStorageI8:
        // The cast restores the sign: a stored byte 0xFE reads as -2 for kStorageI8 but as 254 for
        // kStorageU8.
        return std::int8_t(p[channel]);
    case kStorageU16:
    case kStorageI16: {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * channel, 2);
        return kind == kStorageI16 ? std::int16_t(v) : int(v);
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, p + 4 * channel, 4);
        return v;
    }
    }
}

// Copies from m_live itself and not through valuePointer, so the live image is taken even while
// the view shows a stored entry. Modules outside the scene answer kErrOutOfRange.
TMemResult CElement::copyLiveToShadow() {
    if (m_shadow == nullptr || !isSceneModule() || m_channels == 0 || m_paramCount == 0)
        return kErrOutOfRange;
    for (int e = 0; e < m_paramCount; e++)
        std::memcpy(m_shadow[e], m_live[e], std::size_t(byteSize(e)));
    return kErrNone;
}

bool CElement::valueMark(int channel, int element) const {
    if (m_valueMarks == nullptr || !validAddress(channel, element))
        return false;
    const int bit = element + channel * m_paramCount;
    return (m_valueMarks[bit / 8] >> (bit % 8)) & 1;
}

void CElement::setValueMark(int channel, int element, bool on) {
    if (m_valueMarks == nullptr || !validAddress(channel, element))
        return;
    const int bit = element + channel * m_paramCount;
    if (on)
        m_valueMarks[bit / 8] = std::uint8_t(m_valueMarks[bit / 8] | (1u << (bit % 8)));
    else
        m_valueMarks[bit / 8] = std::uint8_t(m_valueMarks[bit / 8] & ~(1u << (bit % 8)));
}

// Channel 2 of a module with 10 parameters owns bits 20 to 29. Its first and last bytes are shared
// with neighbouring channels, so the bits are changed one by one and not by filling bytes.
void CElement::setChannelValueMarks(int channel, bool on) {
    if (m_valueMarks == nullptr || !validAddress(channel, 0))
        return;
    // The marks of one channel are consecutive bits.
    const int first = channel * m_paramCount;
    for (int bit = first; bit < first + m_paramCount; bit++) {
        if (on)
            m_valueMarks[bit / 8] = std::uint8_t(m_valueMarks[bit / 8] | (1u << (bit % 8)));
        else
            m_valueMarks[bit / 8] = std::uint8_t(m_valueMarks[bit / 8] & ~(1u << (bit % 8)));
    }
}

void CElement::clearValueMarks() {
    if (m_valueMarks != nullptr)
        std::memset(m_valueMarks, 0, m_setSize);
}

// ---- addresses

TMemResult CElement::imageOffset(int channel, int element, std::uint32_t* offset, std::uint32_t* bytes,
                                 std::uint32_t* bit) const {
    if (!isSceneModule() || m_live == nullptr || !validAddress(channel, element))
        return kErrOutOfRange;
    // The offset is taken against the live base whatever the view shows, and so fits another image
    // of the same layout. For a run at offset 100, channel 5 of a two-byte parameter lies at 110;
    // channel 10 of a bit parameter is bit 2 of byte 101, with 0 reported as its size.
    const int size = storageSize(element);
    *offset = std::uint32_t(m_live[element] - m_memory->liveImageBase()) +
              std::uint32_t(size == 0 ? channel / 8 : size * channel);
    *bytes = std::uint32_t(size);
    *bit = std::uint32_t(size == 0 ? channel % 8 : 0);
    return kErrNone;
}

TMemResult CElement::valueAddress(int channel, int element, std::uint8_t** address, std::uint32_t* bytes,
                                  std::uint32_t* bit) const {
    if (m_live == nullptr || !validAddress(channel, element))
        return kErrOutOfRange;
    // The address follows the view and the preview key, as a mode 2 read does, so it is good only
    // until either changes. A size of 0 tells the caller to use the bit number.
    const int size = storageSize(element);
    *address = valuePointer(element, 2) + (size == 0 ? channel / 8 : size * channel);
    *bytes = std::uint32_t(size);
    *bit = std::uint32_t(size == 0 ? channel % 8 : 0);
    return kErrNone;
}

TMemResult CElement::shadowOffset(int channel, int element, std::uint32_t* offset, std::uint32_t* bytes,
                                  std::uint32_t* bit) const {
    // The offset counts from the memory's shadow base, so besides the module's own shadow that
    // base has to be set.
    if (m_shadow == nullptr || !validAddress(channel, element) || m_memory->shadowBase() == nullptr)
        return kErrOutOfRange;
    const int size = storageSize(element);
    *offset = std::uint32_t(m_shadow[element] - m_memory->shadowBase()) +
              std::uint32_t(size == 0 ? channel / 8 : size * channel);
    *bytes = std::uint32_t(size);
    *bit = std::uint32_t(size == 0 ? channel % 8 : 0);
    return kErrNone;
}

// ---- library edit marking

bool CElement::isEditMarkExempt(int module, int element) {
    using namespace NSModule;
    switch (module) {
    case kSceneDateTime:
    case kSceneInPatchLink:
    case kSceneOutPatchLink:
    case kSceneHALink:
    case kSceneReserved:
        return true;
    case kGEQ:
        return element == kGEQFlat;
    case kEffect:
        return element >= 0 && element <= 3;
    default:
        return false;
    }
}

// Raises the edit flag of the library whose data the written value belongs to. Callers come here
// after a store; most of them skip it in bulk mode.
void CElement::markLibraryEdited(int channel, int element) {
    using namespace NSModule;
    if (editMarkSuppressed())
        return;
    int library;
    // The pool number picks the library: 1 and 2 give libraries 1 and 2, 3 gives 11 and 0 gives 0.
    // Values in other pools belong to no library and end here.
    switch (poolTag() >> 27) {
    case 1:
        library = 1;
        break;
    case 2:
        library = 2;
        break;
    case 3:
        // These three parameters lie in the same pool, but storing them does not count as an edit
        // of library 11.
        if ((m_module == kHX716Host && element == NSMapParam::kHX716Host::kHX716HostID) ||
            (m_module == kHX716 && element == NSMapParam::kHX716::kHX716Type) ||
            (m_module == NSMapModule::kHX716Setup && element == NSMapParam::kHX716Setup::kHX716PortValidity))
            return;
        library = 11;
        break;
    case 0:
        // Pool 0 is the scene image, which the view can point at a stored entry. Writing into such
        // an entry is no edit of the current scene.
        if (!isLiveView(2) || isEditMarkExempt(int(m_module), element))
            return;
        library = 0;
        break;
    default:
        return;
    }
    (void)channel;
    CElement* state = m_memory->element(kBackupLibrary);
    if (state == nullptr)
        return;
    const std::uint32_t clients = m_memory->editMarkClients();
    // The flag becomes dirty on the first edit alone; while it is up, writeRawIfChanged answers
    // kErrSameParam.
    if (state->writeRawIfChanged(library, kLibEditFlag, 1) == kErrNone)
        state->markDirtyAt(library, kLibEditFlag, clients, 2);
    // This runs for each marked edit, also when the flag was up already.
    if (IMemoryLibraries* libs = m_memory->parts().libraries)
        libs->syncEditFlagAll(*m_memory, library, clients);
}

// ---- view and memory accessors

void CElement::setLiveImageBase(std::uint8_t* base) {
    m_memory->setLiveImageBase(base);
}
std::uint8_t* CElement::liveImageBase() const {
    return m_memory->liveImageBase();
}
// Moves the reads and writes of the scene modules to another image of the same layout, through the
// shift in runIn. It acts on the whole memory, so the caller has to set the live base again when
// done.
void CElement::setActiveImageBase(std::uint8_t* base) {
    m_memory->setImageBase(base);
}
std::uint8_t* CElement::activeImageBase() const {
    return m_memory->imageBase();
}
void CElement::setLivePreviewBase(std::uint8_t* base) {
    m_memory->setLivePreviewBase(base);
}
std::uint8_t* CElement::livePreviewBase() const {
    return m_memory->livePreviewBase();
}
void CElement::setActivePreviewBase(std::uint8_t* base) {
    m_memory->setPreviewBase(base);
}
std::uint8_t* CElement::activeImageBaseOfView() const {
    return m_memory->view().imageBase;
}
void CElement::setShadowBase(std::uint8_t* base) {
    m_memory->setShadowBase(base);
}
std::uint8_t* CElement::shadowBase() const {
    return m_memory->shadowBase();
}

namespace {
// The scene record's header: title, version, attribute and variant, ahead of the scene image.
std::uint32_t sceneHeaderBytes(const CMixerMemory& memory) {
    const CElement* title = memory.element(NSModule::kBackupLibraryTitle);
    // Without a title module, or before it has channels, a header of 20 bytes is assumed. This
    // also keeps the division below from dividing by zero.
    if (title == nullptr || title->channelCount() == 0)
        return 20;
    std::uint32_t total = 0;
    for (int m = NSModule::kBackupLibraryTitle; m <= NSModule::kBackupLibraryExtra; m++)
        if (const CElement* e = memory.element(m))
            total += e->totalValueBytes();
    // Each header module holds one channel per entry, so the sum over the modules divided by the
    // entry count is the header of one record. Sums adding up to 2000 bytes over 100 channels give
    // 20.
    return total / std::uint32_t(title->channelCount());
}
} // namespace

// Points the view at the image inside a stored scene. If the entry has no record, the error is
// passed on and the view stays where it was.
TMemResult CElement::selectSceneEntryImage(std::uint16_t entry) {
    std::uint8_t* record = nullptr;
    const int r = m_memory->sceneEntryRecord(entry, &record);
    if (r != 0)
        return TMemResult(r);
    setActiveImageBase(record + sceneHeaderBytes(*m_memory));
    return kErrNone;
}

TMemResult CElement::selectSceneRecordImage(std::uint8_t* record) {
    if (record == nullptr)
        return kErrOutOfRange;
    // The record remains the caller's and must outlive its use as the active image, since the view
    // keeps only a pointer into it.
    setActiveImageBase(record + sceneHeaderBytes(*m_memory));
    return kErrNone;
}

TMemResult CElement::selectSceneEntryPreview(std::uint16_t entry) {
    std::uint8_t* record = nullptr;
    const int r = m_memory->sceneEntryRecord(entry, &record);
    if (r != 0)
        return TMemResult(r);
    // Only the preview base moves: reads that go to the preview then show the stored scene, while
    // the live image stays selected for the others.
    setActivePreviewBase(record + sceneHeaderBytes(*m_memory));
    return kErrNone;
}

// A switch of the whole memory: while on, edit locks are passed and the stored and refused events
// are held back. Save the old state and restore it, as markPreviewDifferences does.
void CElement::setInternalAccess(bool on) {
    m_memory->setInternalAccessFlag(on);
}
bool CElement::internalAccess() const {
    return m_memory->internalAccessFlag();
}
void CElement::setEditMarkSuppressed(bool on) {
    m_memory->setEditMarkSuppressed(on);
}
bool CElement::editMarkSuppressed() const {
    return m_memory->editMarkSuppressed();
}

void CElement::setNestedWrite(bool on) {
    m_memory->view().setFlag(kViewNestedWrite, on);
}
bool CElement::nestedWrite() const {
    return m_memory->view().flags & kViewNestedWrite;
}
void CElement::setNotificationsOn(bool on) {
    m_memory->setNotificationsOn(on);
}
bool CElement::notificationsOn() const {
    return m_memory->notificationsOn();
}
int CElement::addCallback(std::uint32_t mask, TMemoryChangeCallback callback) {
    return m_memory->notifier() != nullptr ? m_memory->notifier()->add(mask, callback) : 0;
}
// While on, reads skip limits, mode 2 keeps to the live run and raw stores leave the library edit
// flags alone.
void CElement::setBulkMode(bool on) {
    m_memory->setBulkMode(on);
}
bool CElement::bulkMode() const {
    return m_memory->bulkMode();
}
void CElement::setCurrentClientMask(std::uint32_t mask) {
    m_memory->view().currentClientMask = mask;
}
std::uint32_t CElement::currentClientMask() const {
    return m_memory->view().currentClientMask;
}
void CElement::setPreviewClientMask(std::uint32_t mask) {
    m_memory->view().previewClientMask = mask;
}
std::uint32_t CElement::previewClientMask() const {
    return m_memory->view().previewClientMask;
}
void CElement::setUserData(std::uintptr_t value) {
    m_memory->setUserData(value);
}
std::uintptr_t CElement::userData() const {
    return m_memory->userData();
}
void CElement::setEffectMarkSuppressed(bool on) {
    m_memory->view().setFlag(kViewEffectMarkSuppressed, on);
}
bool CElement::effectMarkSuppressed() const {
    return m_memory->view().flags & kViewEffectMarkSuppressed;
}
void CElement::setImageAccess(bool on) {
    m_memory->view().setFlag(kViewImageAccess, on);
}
bool CElement::imageAccess() const {
    return m_memory->view().flags & kViewImageAccess;
}
void CElement::setSpareViewFlag(bool on) {
    m_memory->view().setFlag(kViewSpare, on);
}
bool CElement::spareViewFlag() const {
    return m_memory->view().flags & kViewSpare;
}
// This is the rule switch under another name: writeParamRange asks it before running the edit
// checks, and writeValue tests the same bit for the change handlers.
bool CElement::globalFlag2() const {
    return m_memory->view().flags & kViewRulesActive;
}

void CElement::setRulesActiveWithEvent(bool on) {
    // Switched before the event goes out, so a listener that asks finds the new state.
    m_memory->setRulesActive(on);
    // Internal access does not hold this event back.
    if (m_memory->notificationsOn())
        m_memory->notifier()->notify(kClientAll, kEventRulesSwitched, m_memory, on ? 1 : 0);
}

CLibraryBase** CElement::libraries() const {
    return m_memory->libraries();
}
CCollectionBase** CElement::collections() const {
    return m_memory->collections();
}
CElement** CElement::elements() const {
    return m_memory->elements();
}
std::uint16_t CElement::recordVersion(int index) const {
    return m_memory->recordVersion(index);
}

// ---- preview

TMemResult CElement::copyLiveToPreview() {
    // Both sides follow the view, so for a scene module the copy goes from the selected image to
    // the selected preview. Nothing is marked dirty here.
    if (!m_hasPreview)
        return kErrNotAvailable;
    for (int e = 0; e < m_paramCount; e++)
        std::memcpy(valuePointer(e, 1), valuePointer(e, 0), std::size_t(byteSize(e)));
    return kErrNone;
}

// Marks the values that differ between live and preview, which are those a client sees change when
// the preview is switched. Values that agree are left alone, so nothing is sent twice without
// need.
TMemResult CElement::markPreviewDifferences(std::uint32_t clientMask) {
    if (!m_hasPreview)
        return kErrNotAvailable;
    const bool saved = internalAccess();
    setInternalAccess(true);
    // Clients outside the preview mask are left out, even when the caller names them.
    const std::uint32_t mask = clientMask & previewClientMask();
    for (int e = 0; e < m_paramCount; e++) {
        const std::uint8_t kind = storageKind(e);
        const std::uint8_t* live = valuePointer(e, 0);
        const std::uint8_t* preview = valuePointer(e, 1);
        // Compared value by value and not byte by byte, because a byte of a bit parameter covers
        // eight channels and each needs its own mark.
        for (int c = 0; c < m_channels; c++)
            if (NSRecord::decodeValue(live, kind, c) != NSRecord::decodeValue(preview, kind, c))
                markDirtyAt(c, e, mask, 2);
    }
    setInternalAccess(saved);
    return kErrNone;
}

void CElement::writeStaticDefaults() {
    const TMemoryView& v = m_memory->view();
    // A direct store is allowed only where writeValue would apply no lock, limits, change handler,
    // library mark or dirty mark, and no subclass reads in its own way. If one of these conditions
    // fails, each value takes the full path.
    const bool plainStores = m_unchecked && !m_readRawOverridden && m_live != nullptr &&
                             poolTag() != kNoStorageTag && m_memory->bulkMode() &&
                             !(v.flags & (kViewRulesActive | kViewNestedWrite));
    bool stored = false;
    for (int e = 0; e < m_paramCount; e++) {
        const int value = staticDefault(e);
        // A parameter with an edit check goes through writeValue even on the direct path, because
        // the check may redirect or refuse the value.
        if (!plainStores ||
            ruleAt(m_memory->tables().editCheck, row(e).editCheck, kEditCheckCount) != nullptr) {
            for (int c = 0; c < m_channels; c++)
                writeValue(c, e, value, 0, 2);
            continue;
        }
        std::uint8_t* run = valuePointer(e, 2);
        const std::uint8_t kind = storageKind(e);
        for (int c = 0; c < m_channels; c++) {
            // Values that already equal the default are passed over, so they raise no event.
            if (NSRecord::decodeValue(run, kind, c) == value)
                continue;
            NSRecord::encodeValue(run, kind, c, value);
            raiseStored(value, e, c);
            stored = true;
        }
    }
    // As writeValue leaves the view after a store.
    if (stored)
        m_memory->view().currentClientMask = kClientAll;
}

// Fills the live arrays whatever the view shows, with no event, dirty mark or rule. Unlike
// writeStaticDefaults it also skips the edit checks, and it leaves shadow and preview alone.
void CElement::fillStaticDefaults() {
    if (m_live == nullptr)
        return;
    for (int e = 0; e < m_paramCount; e++) {
        const std::uint8_t kind = storageKind(e);
        const int v = staticDefault(e);
        switch (kind) {
        case kStorageBit:
        case kStorageU8:
        case kStorageI8:
        case kStorageU16:
        case kStorageI16:
        case kStorageU32:
        case kStorageI32:
            NSRecord::fillValues(m_live[e], kind, m_channels, v);
            break;
        default:
            // An unknown storage kind ends the whole fill, so the parameters after it keep their
            // values.
            return;
        }
    }
}
