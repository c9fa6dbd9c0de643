// Store, recall, clear, whole records and values inside entries.
#include "console/libraries/CLibraryBase.h"

#include "console/libraries/LibraryModules.h"
#include "console/libraries/LibraryScopes.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/RecordFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace NSLibModule;

namespace {

// The title words of the initial scene ("Initial " ...) and what replaces an entry number there.
constexpr std::uint32_t kInitWord = 0x496E6974;  // "Init"
constexpr std::uint32_t kIalWord = 0x69616C20;   // "ial "
constexpr std::uint32_t kDataWord = 0x44617461;  // "Data"
constexpr std::uint32_t kBlankWord = 0x20202020; // four blanks
// A title word up to this value is read as an entry number. Four characters of text packed into
// one word give far larger values, four blanks being 0x20202020, so title text is not mistaken for
// a number.
constexpr std::uint32_t kNumberInTitleMax = 500;
constexpr std::uint32_t kClientNeverRecalled = 4; // never marked by an entry recall

} // namespace

// ---- helpers

bool CLibraryBase::loadLocked() const {
    const CElement* lock = module(kBackupOperationLock);
    // Both the parameter lock and the recall lock must be on before the patch locks count; a
    // missing lock module means nothing is locked.
    if (lock == nullptr || lock->readRaw(0, kParameterLock, 2) != 1 || lock->readRaw(0, kRecallLock, 2) != 1)
        return false;
    // Only the two patch libraries can be locked, each by its own switch. For every other library
    // the answer is false even with both general locks on.
    return (m_index == kLibraryInputPatch && lock->readRaw(0, kLockInPatch, 2) == 1) ||
           (m_index == kLibraryOutputPatch && lock->readRaw(0, kLockOutPatch, 2) == 1);
}

// Decides whether a record stored as one variant may be applied as another. The output channel
// library wants the same variant, the output EQ library takes 0 to 3 on both sides, and the others
// accept any pair. The conversion flag is only ever raised here, so callers clear it before asking
// and again when they are done. For EQ, asked 1 with stored 2 raises it, while asked 0 with stored
// 3 does not.
TMemResult CLibraryBase::checkStoredVariant(std::uint16_t asked, std::uint8_t stored) {
    if (m_index == kLibraryOutputChannel && stored != asked)
        return kErrDifferentKind;
    if (m_index == kLibraryOutputEq) {
        if (asked > 3)
            return kErrOutOfRange;
        if (stored > 3)
            return kErrDifferentKind;
        // Mix, stereo and rack PEQ share one layout; the matrix EQ is applied by the asked layout
        // without the checksum test.
        if ((asked == 1) != (stored == 1))
            m_variantConversion = true;
    }
    return kErrNone;
}

// On success the checked record lies in m_scratch and the record's own variant stays selected.
// checkRecall and putEntryRecord depend on both, so neither may be changed without looking at
// them.
TMemResult CLibraryBase::validateLibraryRecord(const std::uint8_t* record, std::uint32_t length) {
    if (!m_ready || m_scratch == nullptr)
        return kErrNotAvailable;
    // The length is tested before the variant byte is read, so nothing is taken from a record
    // shorter than the minimum.
    if (record == nullptr || length < NSRecord::kMinimumBytes || length % 4 != 0)
        return kErrWrongDataSize;
    const std::uint8_t variant = record[NSRecord::kVariantOffset];
    if (variant >= variantCount())
        return kErrOutOfRange;
    if (length > std::max<std::uint32_t>(m_largestSize, m_libraryRecordSize))
        return kErrWrongDataSize;
    // The variant comes from the record, not from the caller. A caller that wants another layout
    // has to select it afterwards, as recall does.
    selectVariant(variant);
    // A record of a smaller variant applied by a larger layout must read zeros, not stale bytes.
    std::memset(m_scratch, 0, m_largestSize);
    const TMemResult r = validateRecord(record, ownRecordLength(record, length), m_scratch, m_largestSize);
    if (r != kErrNone)
        return r;
    // What an entry keeps and what a recall applies is what the record check lets in: a value
    // beyond a chosen limit at that limit; one beyond a stated limit refuses the record, as the
    // show and the console's transfers refuse it.
    return checkScratchValues(true);
}

void CLibraryBase::syncPreviewPatchModules(std::uint32_t clientMask) {
    if (!previewOn())
        return;
    for (std::uint32_t m = 0; m < m_memory->elementCount(); m++) {
        CElement* e = m_memory->element(int(m));
        // The pool number starts at bit 27 of the tag: 0x08000000 gives 1 and 0x10000000 gives 2,
        // the two pools handled here.
        const std::uint32_t pool = e->poolTag() >> 27;
        if ((pool == 1 || pool == 2) && e->hasPreview()) {
            // The differences are marked before the copy, because once the preview equals the live
            // values there is nothing left to tell apart.
            e->markPreviewDifferences(clientMask);
            e->copyLiveToPreview();
        }
    }
}

void CLibraryBase::trackingRecall() {
    const CElement* master = module(kSetupTrackingRecallMaster);
    if (master == nullptr || master->getValue(0, kTrackingOn, false, 2) != 1)
        return;
    // Each pair joins a tracking module to the fader module it acts on, channel by channel. A pair
    // with either module missing is skipped and the rest still run.
    static constexpr int kPairs[][2] = {{kSetupTrackingRecallIn, kInputFader},
                                        {kSetupTrackingRecallMix, kMixFader},
                                        {kSetupTrackingRecallMatrix, kMatrixFader},
                                        {kSetupTrackingRecallStereo, kStereoFader},
                                        {kSetupTrackingRecallDCA, kDCAFader}};
    for (const auto& pair : kPairs) {
        CElement* tracking = module(pair[0]);
        CElement* fader = module(pair[1]);
        if (tracking == nullptr || fader == nullptr)
            continue;
        for (int c = 0; c < tracking->channelCount(); c++) {
            if (tracking->readRaw(c, kTrackingOn, 2) != 1)
                continue;
            // For the console client the offset is marked as changed and the fader's own mark is
            // taken away. This has to run after the recall has applied its values, or the apply
            // could set the fader mark again.
            tracking->markDirty(c, kTrackingOffset, kClientConsole);
            // The loop counts the tracking module's channels, so the fader module may have fewer
            // and needs its own bound.
            if (c < fader->channelCount())
                fader->clearDirty(c, kFader, kClientConsole);
        }
    }
}

// ---- store

TMemResult CLibraryBase::serialiseToStorage(std::uint16_t variant, std::uint16_t channel,
                                            std::uint16_t storage) {
    // The storage is looked up first, so a bad target is refused before the variant selection
    // changes. A preset slot reports read-only; any other slot that cannot be written reports out
    // of range.
    std::uint8_t* record = writableStorage(storage);
    if (record == nullptr)
        return isPresetStorage(storage) ? kErrReadOnly : kErrOutOfRange;
    const TMemResult r = selectVariant(variant);
    return r != kErrNone ? r : serialise(channel, record, true);
}

// Gathers the refusals that depend on the entry alone and changes nothing, so storeEntry can call
// it before its first write. The range is tested before the entry is used to look up storage or
// flags.
TMemResult CLibraryBase::storeRefusal(std::uint16_t entryArgument) const {
    if (!m_ready)
        return kErrNotAvailable;
    // The console marker is accepted only for the input patch, output patch and HA libraries. The
    // marker bits are masked off below, so the later tests see the bare number.
    if ((entryArgument & kEntryMarkerMask) == kEntryFromConsole && m_index != kLibraryInputPatch &&
        m_index != kLibraryOutputPatch && m_index != kLibraryHa)
        return kErrOutOfRange;
    const auto entry = std::uint16_t(entryArgument & kEntryNumberMask);
    // Below the first entry lie only presets of libraries counting from 1.
    if (entry > lastEntryNumber() || entry < firstEntryNumber())
        return kErrOutOfRange;
    if (isReadOnlyEntry(entry) || isPresetStorage(storageIndex(entry)))
        return kErrReadOnly;
    // Protection counts only for an entry that holds something; an empty one can be stored to even
    // if its protect flag is set.
    if (validBit(entry) && isProtected(entry))
        return kErrProtected;
    return kErrNone;
}

// Works in a fixed order: refusals, undo copy, clearing, serialising, sealing, and only then the
// valid bit. A refused store returns before the entry or the library state is touched.
TMemResult CLibraryBase::storeEntry(std::uint16_t variant, std::uint16_t channel, std::uint16_t entryArgument,
                                    std::uint32_t clientMask, int flag) {
    TMemResult r = storeRefusal(entryArgument);
    if (r != kErrNone)
        return r;
    const auto entry = std::uint16_t(entryArgument & kEntryNumberMask);
    r = selectVariant(variant);
    if (r != kErrNone)
        return r;
    // A channel the variant does not have stores nothing, and the entry keeps what it holds.
    if (!channelExists(channel))
        return kErrOutOfRange;

    // The guard lives until the function returns, so the state writes, both hooks and the
    // serialising all run under it.
    ScopedUnlockedSilentWrites internal(module(0));
    CElement* state = module(kBackupLibrary);
    // writeState takes no client mask, so the new number is marked for the clients by hand, and
    // only if the write succeeded.
    if (writeState(kLibNow, entry) == kErrNone && state != nullptr)
        state->markDirty(stateChannel(), kLibNow, clientMask);
    // The effect library keeps a last entry for each channel; resolveEntry starts from it when a
    // recall steps to the next or previous entry.
    if (m_index == kLibraryEffect)
        if (CElement* effect = module(kBackupEffectLibrary))
            effect->writeValue(channel, kEffectLibLast, entry, kClientAll, 2);
    if (libraryFlags() & kLibFlagStoreUndo) {
        // The old record is copied out before it is cleared further down. The undo bit is added
        // with an OR so that the other undo states stay as they are. An entry that was empty has
        // nothing to bring back, so an older store undo is dropped instead.
        if (validBit(entry)) {
            m_storedOver = true;
            copyStorageOut(storageIndex(entry), m_storeUndo.record[0], m_libraryRecordSize);
            setState(kLibStoreUndoNum, entry, clientMask);
            writeState(kLibUndoStatus, readState(kLibUndoStatus) | kUndoStore);
            raise(kLibEventUndoState, entry, 0, kUndoStore, 0, clientMask);
            dropEditUndo();
        } else {
            dropStoreUndo();
        }
    }
    // A clear or paste of this entry can no longer be undone: its undo would destroy this store.
    dropEditUndoOf(entry);
    THookArgs args{variant, channel, entry, 0, nullptr};
    // The first hook argument is false for a store and true for a recall; the second is false
    // before the work and true after it. A store passes no record pointer in the arguments,
    // whereas the recalls pass the record they are about to apply.
    runHook(false, false, &args, clientMask, 0, 0);
    clearEntryRecord(entry);
    r = serialiseToStorage(variant, channel, storageIndex(entry));
    if (r != kErrNone)
        return r;
    // Sealing comes after the last byte is written, since recallEntry tests the checksum over this
    // same variant size. The valid bit follows, so a store whose serialising failed never gets
    // this far.
    NSRecord::sealRecord(writableStorage(storageIndex(entry)), variantRecordSize(variant));
    setValidBit(entry, true);
    runHook(false, true, &args, clientMask, 0, 0);
    if (readState(kLibLast) != entry)
        setState(kLibLast, entry, clientMask);
    // The entry now matches the console, so both edit flags go to 0. updateEditFlagAll has to come
    // after them because it reads the edit flag.
    setState(kLibEditFlag, 0, clientMask);
    setState(kLibEditTitleFlag, 0, clientMask);
    updateEditFlagAll(clientMask);
    // The event carries the argument as it was given, marker bits included, while the undo event
    // above carries the bare entry number.
    raise(kLibEventStored, entryArgument, variant, channel, flag, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::storeEntryWithTitle(std::uint16_t variant, std::uint16_t channel,
                                             std::uint16_t entry, const char* title,
                                             std::uint32_t clientMask) {
    const TMemResult r = storeEntry(variant, channel, entry, clientMask);
    // The title goes with the stored entry, so only a store that happened takes it.
    if (r == kErrNone && title != nullptr) {
        // The argument may still carry marker bits that storeEntry masked for itself, so they are
        // removed here too before the title is set.
        setTitle(std::uint16_t(entry & kEntryNumberMask), title, clientMask);
        writeCurrentTitle(title, clientMask);
    }
    return r;
}

TMemResult CLibraryBase::storeEntryByNumber(std::uint16_t variant, std::uint16_t channel,
                                            std::uint16_t number, std::uint32_t clientMask) {
    // Turns a number counted from firstEntryNumber() into an entry counted from 1. Where the first
    // number is 1 nothing changes: 5 stays 5, and 0 stays 0 and is refused by storeEntry as out of
    // range.
    return storeEntry(variant, channel, std::uint16_t(number - firstEntryNumber() + 1), clientMask);
}

TMemResult CLibraryBase::recallEntryByNumber(std::uint16_t variant, std::uint16_t channel,
                                             std::uint16_t number, std::uint32_t clientMask) {
    return recallEntry(variant, channel, std::uint16_t(number - firstEntryNumber() + 1), clientMask);
}

TMemResult CLibraryBase::setTitleByNumber(std::uint16_t number, const char* title, std::uint32_t clientMask) {
    return setTitle(std::uint16_t(number - firstEntryNumber() + 1), title, clientMask);
}

TMemResult CLibraryBase::store(std::uint16_t variant, std::uint16_t channel, std::uint8_t* buffer,
                               std::uint32_t length, bool keepNumbers) {
    // The variant is compared with the count before it is used as an index. One beyond the count
    // passes this test and is refused further down as out of range.
    if (!m_ready || m_scratch == nullptr || (variant < variantCount() && m_variants[variant].sliceCount == 0))
        return kErrNotAvailable;
    if (buffer == nullptr)
        return kErrOutOfRange;
    // The whole buffer is cleared before its size is judged, so a caller whose buffer is too small
    // gets zeros back and not its old bytes.
    std::memset(buffer, 0, length);
    if (length < recordSize())
        return kErrBufferTooSmall;
    if (variant >= variantCount())
        return kErrOutOfRange;
    CElement* title = module(kBackupLibraryTitle);
    // With keepNumbers the current and last entry numbers travel inside the record, in title words
    // 3 and 4. takeNumbersFromTitle reads them back when such a record is recalled.
    const bool numbers = keepNumbers && isSceneClass() && title != nullptr;
    int saved3 = 0, saved4 = 0;
    if (numbers) {
        const CElement* state = module(kBackupLibrary);
        saved3 = title->readRaw(0, kTitle3, 2);
        saved4 = title->readRaw(0, kTitle4, 2);
        title->writeRaw(0, kTitle3, state->readRaw(0, kLibNow, 2), 2);
        title->writeRaw(0, kTitle4, state->readRaw(0, kLibLast, 2), 2);
    }
    const TMemResult r = storeRecord(variant, channel, buffer, true);
    // The borrowed title words are put back whatever storeRecord returned; otherwise the console's
    // title would keep two numbers in place of its text.
    if (numbers) {
        title->writeRaw(0, kTitle3, saved3, 2);
        title->writeRaw(0, kTitle4, saved4, 2);
    }
    return r;
}

TMemResult CLibraryBase::buildRecord(std::uint16_t variant, std::uint16_t slice) {
    if (!m_ready)
        return kErrNotAvailable;
    const TMemResult r = selectVariant(variant);
    if (r != kErrNone)
        return r;
    // The record is built in the shared work buffer, so it lasts only until the next call that
    // uses m_scratch. It is sealed only if the serialising succeeded.
    const TMemResult s = serialise(slice, m_scratch, false);
    if (s == kErrNone)
        NSRecord::sealRecord(m_scratch, variantRecordSize(variant));
    return s;
}

TMemResult CLibraryBase::recallScratch(std::uint16_t variant, std::uint16_t channel, std::uint16_t entry,
                                       std::uint32_t clientMask) {
    const TMemResult r = selectVariant(variant);
    // Expects m_scratch to hold a record in this variant's layout already, as buildRecord leaves
    // it; no checksum is tested on this path.
    return r != kErrNone ? r : applyScratch(channel, entry, clientMask, true);
}

TMemResult CLibraryBase::applyScratch(std::uint16_t channel, std::uint16_t, std::uint32_t clientMask,
                                      bool apply) {
    return deserialise(channel, clientMask, apply, m_scratch);
}

// ---- recall

TMemResult CLibraryBase::resolveEntry(std::uint16_t channel, std::uint16_t entry, std::uint16_t* out,
                                      int mode) const {
    const auto low = std::uint16_t(entry & kEntryNumberMask);
    // Only the scene and effect libraries can step. The others accept a plain number or the
    // console marker and refuse any other marker bit.
    const bool stepping = m_index == kLibraryScene || m_index == kLibraryEffect;
    if (!stepping) {
        const std::uint16_t markers = entry & kEntryMarkerMask;
        if (markers != 0 && markers != kEntryFromConsole)
            return kErrOutOfRange;
        *out = low;
        return kErrNone;
    }
    if ((entry & (kEntryNext | kEntryPrevious)) == 0) {
        *out = low;
        return kErrNone;
    }
    int start = 0;
    // Scenes step from the library's last entry, effects from the last entry of the channel asked.
    // If the module that holds it is missing, the start is 0.
    if (m_index == kLibraryScene) {
        const CElement* state = module(kBackupLibrary);
        start = state != nullptr ? state->readRaw(stateChannel(), kLibLast, mode) : 0;
    } else if (const CElement* effect = module(kBackupEffectLibrary)) {
        start = effect->readRaw(channel, kEffectLibLast, 0);
    }
    const int last = lastEntryNumber();
    // Empty entries are passed over: from 3, with 7 the next valid one, the result is 7. If
    // nothing follows, the result is one past the last entry and still counts as resolved;
    // recallEntry then refuses it as out of range. With both step bits set, next wins.
    if (entry & kEntryNext) {
        int candidate = start + 1;
        while (candidate <= last && (candidate == 0 || !validBit(std::uint16_t(candidate))))
            candidate++;
        *out = std::uint16_t(std::min(candidate, 0xFFFF));
        return kErrNone;
    }
    if (start <= 0)
        return kErrNotAvailable;
    // The start is brought down to the last entry first, so a stale high number still finds
    // something. From 5, with 2 and 4 valid, the result is 4; reaching 0 means nothing valid lies
    // below.
    int candidate = std::min(start - 1, last);
    while (candidate > 0 && !validBit(std::uint16_t(candidate)))
        candidate--;
    if (candidate == 0)
        return kErrNotAvailable;
    if (m_index == kLibraryScene && candidate < int(fixedReadOnlyMax()) - int(firstEntryNumber()) + 1)
        return kErrNotAvailable;
    *out = std::uint16_t(candidate);
    return kErrNone;
}

TMemResult CLibraryBase::applyStorage(std::uint16_t variant, std::uint16_t channel, std::uint16_t storage,
                                      std::uint32_t clientMask) {
    const TMemResult r = selectVariant(variant);
    return r != kErrNone ? r : applyStorageChecked(channel, storage, clientMask, true);
}

// The caller must have selected the variant already, because both the checksum size and the layout
// come from the selected one. applyStorage does that; applyInitialRecord uses whatever is
// selected.
TMemResult CLibraryBase::applyStorageChecked(std::uint16_t channel, std::uint16_t storage,
                                             std::uint32_t clientMask, bool apply) {
    if (storage > lastEntryNumber())
        return kErrOutOfRange;
    const std::uint8_t* record = storageRecord(storage);
    if (record == nullptr)
        return kErrInvalidCheckSum;
    // A converted record was sealed over its own variant's size, so a checksum over the selected
    // size proves nothing about it and is skipped.
    if (!m_variantConversion && !NSRecord::checksumMatches(record, variantRecordSize(m_variant)))
        return kErrInvalidCheckSum;
    return deserialise(channel, clientMask, apply, record);
}

TMemResult CLibraryBase::applyInitialRecord(std::uint16_t channel, std::uint32_t clientMask) {
    return applyStorageChecked(channel, 0, clientMask, false);
}

// Runs in three stages: every check, then the apply under the write guard between the two hooks,
// then putting back the saved flags. The undo copy, the numbers and the titles belong to the
// middle stage.
TMemResult CLibraryBase::recallEntry(std::uint16_t variant, std::uint16_t channel,
                                     std::uint16_t entryArgument, std::uint32_t clientMask, int flag) {
    if (!m_ready)
        return kErrNotAvailable;
    // Cleared at the start and on every way out below, since a flag left standing would let a
    // later applyStorageChecked skip its checksum test.
    m_variantConversion = false;
    const auto low = std::uint16_t(entryArgument & kEntryNumberMask);
    TMemResult r;
    // Entries up to the fixed read-only limit are not compared by variant, neither here nor after
    // stepping.
    if (low > fixedReadOnlyMax()) {
        std::uint8_t stored = 0;
        r = entryVariant(low, &stored);
        if (r == kErrNone)
            r = checkStoredVariant(variant, stored);
        if (r != kErrNone) {
            m_variantConversion = false;
            return r;
        }
    }
    std::uint16_t target = 0;
    r = resolveEntry(channel, entryArgument, &target, 2);
    // Also catches a step to the next entry that ran past the end, which resolveEntry hands back
    // as last plus one.
    if (r == kErrNone && (target > lastEntryNumber() || target < firstEntryNumber()))
        r = kErrOutOfRange;
    if (r == kErrNone)
        r = selectVariant(variant);
    if (r == kErrNone && !validBit(target))
        r = kErrInvalidCheckSum;
    // A stepped recall lands on another entry than the one asked: its variant is checked too.
    std::uint8_t storedVariant = std::uint8_t(variant);
    if (r == kErrNone && target > fixedReadOnlyMax()) {
        const std::uint8_t* record = entryRecordPointer(target);
        storedVariant = record != nullptr ? record[NSRecord::kVariantOffset] : storedVariant;
        if (target != low)
            r = checkStoredVariant(variant, storedVariant);
    }
    // Everything the apply could refuse is checked before anything changes, so a recall that
    // cannot happen leaves the numbers, the flags and the console alone.
    if (r == kErrNone) {
        const std::uint8_t* record = entryRecordPointer(target);
        if (record == nullptr ||
            (!m_variantConversion && !NSRecord::checksumMatches(record, variantRecordSize(variant))))
            r = kErrInvalidCheckSum;
        else if (layoutOf(NSRecord::recordVersion(record)) == nullptr)
            r = kErrWrongVersion;
    }
    if (r != kErrNone) {
        m_variantConversion = false;
        return r;
    }

    CElement* first = module(0);
    const bool preview = previewOn();
    raise(preview ? kLibEventRecallStartingPreview : kLibEventRecallStarting, target, variant, channel, 0,
          clientMask);
    const bool savedImage = first->imageAccess();
    if (flag)
        first->setImageAccess(true);
    // The old values are saved and put back, not simply cleared, so a recall running inside
    // another leaves the outer one's marks intact. The entry is kept as asked, with its marker
    // bits, not as resolved.
    const bool savedRecalling = m_recallingEntry;
    const std::uint16_t savedRecalled = m_entryBeingRecalled;
    m_recallingEntry = true;
    m_entryBeingRecalled = entryArgument;
    const bool scene = m_index == kLibraryScene;
    const bool savedViewFlag = m_memory->viewFlag4();
    if (scene)
        m_memory->setViewFlag4(true);
    // The recall applies a private copy of the stored record, which the hooks may change: the
    // stored entry itself is never written, whatever happens between the hooks.
    std::vector<std::uint8_t> copy(m_libraryRecordSize);
    copyStorageOut(storageIndex(target), copy.data(), m_libraryRecordSize);
    THookArgs args{variant, channel, target, storedVariant, copy.data()};
    // Hooks and values go out under this narrower mask, while numbers, flags and events use the
    // full one. With a client mask of 7 and every client enabled for recall, 7 without bit 4
    // leaves 3.
    const std::uint32_t effective = clientMask & m_memory->recallClientMask() & ~kClientNeverRecalled;

    TMemResult result;
    {
        ScopedUnlockedSilentWrites internal(first);
        // The load lock is tested after the starting event but before any number, undo copy or
        // value changes, so a locked recall leaves those as they were.
        if (loadLocked()) {
            m_loadLockHit = true;
            // The guard is released before the event is raised, so whatever the event sets off
            // does not run under it. The successful path does the same.
            internal.restore();
            // The refused attempt is announced, so windows and the console link see it.
            raise(preview ? kLibEventRecalledPreview : kLibEventRecalled, target, variant, channel, 0,
                  clientMask);
            result = kErrParamLocked;
        } else {
            // The current number changes before the hooks run, so they see the new entry. The old
            // one is kept to be put back if the apply fails.
            const int previousNow = readState(kLibNow);
            setState(kLibNow, target, clientMask);
            if (m_index == kLibraryEffect)
                if (CElement* effect = module(kBackupEffectLibrary))
                    effect->writeValue(channel, kEffectLibLast, target, kClientAll, 2);
            // The console's present state is saved before the first hook can change it. The undo
            // number is the last entry, the one the console came from, and the variant and channel
            // are kept with it. A preview recall saves nothing unless the flag is set.
            if ((libraryFlags() & kLibFlagRecallUndo) && (!preview || flag)) {
                storeRecord(variant, channel, m_recallUndo.record[m_recallUndo.current], true);
                setState(kLibRecallUndoNum, readState(kLibLast), clientMask);
                writeState(kLibUndoStatus, readState(kLibUndoStatus) | kUndoRecall);
                setState(kLibRecallUndoVariant, variant, clientMask);
                setState(kLibRecallUndoCh, channel, clientMask);
            }
            runHook(true, false, &args, effective, 0, 1);
            // Selected again because the undo copy and the hook have run since the first selection
            // and may have left another layout active.
            result = selectVariant(variant);
            if (result == kErrNone)
                result = deserialise(channel, effective, true, copy.data());
            runHook(true, true, &args, effective, 0, 1);
            if (result == kErrNone) {
                char title[kTitleBytes + 1];
                getTitle(target, title);
                writeCurrentTitle(title, clientMask);
                setState(kLibNow, target, clientMask);
                setState(kLibLast, target, clientMask);
                setState(kLibEditFlag, 0, clientMask);
                setState(kLibEditTitleFlag, 0, clientMask);
                updateEditFlagAll(clientMask);
                internal.restore();
                raise(preview ? kLibEventRecalledPreview : kLibEventRecalled, target, variant, channel, 0,
                      clientMask);
            } else {
                setState(kLibNow, previousNow, clientMask);
            }
        }
    }
    // Reached after success, failure and a load lock alike, so each flag changed above is put back
    // on all three paths.
    if (scene)
        m_memory->setViewFlag4(savedViewFlag);
    m_variantConversion = false;
    m_recallingEntry = savedRecalling;
    m_entryBeingRecalled = savedRecalled;
    if (flag)
        first->setImageAccess(savedImage);
    // Tracking comes last because it removes fader marks that the apply has set; before the apply
    // it would have no effect.
    if (scene && result == kErrNone)
        trackingRecall();
    return result;
}

// Tests a caller's record without applying it. On success it leaves the limited values in
// m_scratch and the conversion flag set as needed, and recall goes on from both.
TMemResult CLibraryBase::checkRecall(std::uint16_t variant, const std::uint8_t* record,
                                     std::uint32_t length) {
    if (!m_ready || m_scratch == nullptr)
        return kErrNotAvailable;
    if (variant >= variantCount())
        return kErrOutOfRange;
    if (m_variants[variant].sliceCount == 0)
        return kErrNotAvailable;
    const TMemResult r = validateLibraryRecord(record, length);
    if (r != kErrNone)
        return r;
    m_variantConversion = false;
    return checkStoredVariant(variant, m_scratch[NSRecord::kVariantOffset]);
}

TMemResult CLibraryBase::recall(std::uint16_t variant, std::uint16_t channel, std::uint32_t clientMask,
                                const std::uint8_t* record, std::uint32_t length, bool useApplicability) {
    TMemResult r = checkRecall(variant, record, length);
    if (r != kErrNone) {
        m_variantConversion = false;
        return r;
    }
    const std::uint8_t stored = m_scratch[NSRecord::kVariantOffset];
    // checkRecall leaves the record's own variant selected, while the apply has to use the one
    // asked for.
    selectVariant(variant);

    m_recalling = true;
    const TCollectionApplyFn savedApply = m_apply;
    // Without applicability the collection callback is taken away for the length of the recall and
    // put back after the second hook, whether or not the recall succeeded.
    if (!useApplicability)
        m_apply = nullptr;
    // The hooks get the work buffer itself, so what they change in it is what recallChannel then
    // applies. kCallerRecord stands in place of an entry number, as no entry is involved.
    THookArgs args{variant, channel, kCallerRecord, stored, m_scratch};
    {
        ScopedUnlockedSilentWrites internal(module(0));
        runHook(true, false, &args, clientMask, 0, useApplicability ? 1 : 0);
        r = recallChannel(variant, channel, clientMask & m_memory->recallClientMask(), m_scratch);
        runHook(true, true, &args, clientMask, 0, useApplicability ? 1 : 0);
    }
    m_apply = savedApply;
    m_variantConversion = false;
    if (r == kErrNone) {
        syncPreviewPatchModules(clientMask);
        // Indicator channel 0 stands for the inputs and 1 for the mixes. Each becomes 1 as soon as
        // one channel has LCR on, and 0 if none has or the module is missing.
        if (CElement* indicator = module(kBackupIndicator)) {
            const int lcr[2] = {kInputLCR, kMixLCR};
            for (int i = 0; i < 2; i++) {
                const CElement* m = module(lcr[i]);
                bool any = false;
                for (int c = 0; m != nullptr && c < m->channelCount() && !any; c++)
                    any = m->readRaw(c, kLCROn, 2) != 0;
                indicator->setValue(i, kIndicator, any ? 1 : 0, clientMask, 2);
            }
        }
        // The numbers are taken over before the event, so whoever handles it already reads the
        // right current and last entries.
        if (isSceneClass())
            takeNumbersFromTitle(clientMask);
        raise(kLibEventRecalledFromBuffer, kCallerRecord, variant, channel, 0, clientMask);
    }
    m_recalling = false;
    return r;
}

void CLibraryBase::takeNumbersFromTitle(std::uint32_t clientMask) {
    CElement* title = module(kBackupLibraryTitle);
    CElement* state = module(kBackupLibrary);
    if (title == nullptr || state == nullptr)
        return;
    // Read as unsigned, a negative word becomes a very large one and so does not pass for a
    // number.
    const auto word3 = std::uint32_t(title->readRaw(0, kTitle3, 2));
    // A word of 12 makes 12 the current entry, and the word is then replaced by text: "Data" if
    // the title starts with "Initial ", blanks otherwise. Either text is above the limit, so a
    // second call changes nothing.
    if (word3 <= kNumberInTitleMax) {
        state->setValue(0, kLibNow, int(word3), clientMask, 2);
        const bool initial = std::uint32_t(title->readRaw(0, kTitle1, 2)) == kInitWord &&
                             std::uint32_t(title->readRaw(0, kTitle2, 2)) == kIalWord;
        title->setValue(0, kTitle3, int(initial ? kDataWord : kBlankWord), clientMask, 2);
    }
    const auto word4 = std::uint32_t(title->readRaw(0, kTitle4, 2));
    if (word4 <= kNumberInTitleMax) {
        state->setValue(0, kLibLast, int(word4), clientMask, 2);
        title->setValue(0, kTitle4, int(kBlankWord), clientMask, 2);
    }
}

// ---- clearing and whole records

TMemResult CLibraryBase::checkClearEntry(std::uint16_t entry) const {
    // Nothing can be cleared while m_order is set. An empty entry is reported as such before the
    // read-only and protection tests are reached.
    if (m_order != nullptr || !m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber() || entry < firstEntryNumber())
        return kErrOutOfRange;
    if (!validBit(entry))
        return kErrInvalidCheckSum;
    if (isReadOnlyEntry(entry) || isPresetStorage(storageIndex(entry)))
        return kErrReadOnly;
    if (isProtected(entry))
        return kErrProtected;
    return kErrNone;
}

TMemResult CLibraryBase::clearEntry(std::uint16_t entry, std::uint32_t clientMask) {
    const TMemResult refused = checkClearEntry(entry);
    if (refused != kErrNone)
        return refused;
    const std::uint16_t storage = storageIndex(entry);
    if (libraryFlags() & kLibFlagClearUndo) {
        ScopedUnlockedSilentWrites internal(module(0));
        // The copy is taken before the storage is zeroed below, and the guard ends with this
        // block, so the cleared event is raised outside it.
        copyStorageOut(storage, m_clearUndo.record[0], m_libraryRecordSize);
        setState(kLibClearUndoNum, entry, clientMask);
        writeState(kLibUndoStatus, readState(kLibUndoStatus) | kUndoClear);
        raise(kLibEventUndoState, entry, 0, kUndoClear, 0, clientMask);
    }
    const TMemResult r = zeroStorage(storage);
    setValidBit(entry, false);
    raise(kLibEventCleared, entry, 0, 0, 0, clientMask);
    return r;
}

TMemResult CLibraryBase::clearUserEntries() {
    if (!m_ready)
        return kErrNotAvailable;
    for (int e = readOnlyMax() + 1; e <= lastEntryNumber(); e++) {
        // Calls clearEntryRecord directly and not clearEntry, so the protection test, the undo
        // copy and the cleared event of that method play no part. The first failure ends the loop
        // and leaves the later entries as they are.
        const TMemResult r = clearEntryRecord(std::uint16_t(e));
        if (r != kErrNone)
            return r;
    }
    return kErrNone;
}

TMemResult CLibraryBase::getEntryRecord(std::uint16_t entry, std::uint8_t* out, std::uint32_t length) const {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber() || out == nullptr)
        return kErrOutOfRange;
    if (length < m_libraryRecordSize)
        return kErrBufferTooSmall;
    // Copies the slot as it stands, without asking for the valid bit, and always at full slot
    // size, whatever variant it holds.
    copyStorageOut(storageIndex(entry), out, m_libraryRecordSize);
    return kErrNone;
}

TMemResult CLibraryBase::getEntryRecordForVariant(std::uint16_t variant, std::uint16_t entry,
                                                  std::uint8_t* out, std::uint32_t length) {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber() || variant >= variantCount() || out == nullptr)
        return kErrOutOfRange;
    if (length < m_libraryRecordSize)
        return kErrBufferTooSmall;
    selectVariant(variant);
    copyStorageOut(storageIndex(entry), out, variantRecordSize(variant));
    // The rest of the slot size is zeroed, which is why the buffer must hold a full slot even for
    // a small variant. With a slot of 1000 bytes and a variant of 600, the last 400 become zeros.
    std::memset(out + variantRecordSize(variant), 0, m_libraryRecordSize - variantRecordSize(variant));
    return kErrNone;
}

TMemResult CLibraryBase::checkPutEntryRecord(std::uint16_t entry, const std::uint8_t* record,
                                             std::uint32_t length, bool force) {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber() || entry < firstEntryNumber())
        return kErrOutOfRange;
    // This limit holds even with force, which lifts only the wider read-only range and the
    // protection.
    if (entry <= fixedReadOnlyMax())
        return kErrReadOnly;
    if (!force) {
        if (entry <= readOnlyMax())
            return kErrReadOnly;
        if (validBit(entry) && isProtected(entry))
            return kErrProtected;
    }
    const std::uint16_t storage = storageIndex(entry);
    if (writableStorage(storage) == nullptr)
        return isPresetStorage(storage) ? kErrReadOnly : kErrOutOfRange;
    // Checked in the work buffer: a refused record leaves the entry as it was.
    return validateLibraryRecord(record, length);
}

TMemResult CLibraryBase::putEntryRecord(std::uint16_t entry, const std::uint8_t* record, std::uint32_t length,
                                        std::uint32_t clientMask, bool force, bool dropUndo) {
    const TMemResult r = checkPutEntryRecord(entry, record, length, force);
    if (r != kErrNone)
        return r;
    std::uint8_t* destination = writableStorage(storageIndex(entry));
    // The size is that of the record's own variant, which the check has just selected. The bytes
    // come from m_scratch and not from the caller, so values brought to their limits are what the
    // entry keeps.
    const std::uint32_t size = variantRecordSize(m_variant);
    std::memcpy(destination, m_scratch, size);
    std::memset(destination + size, 0, m_libraryRecordSize - size);
    setValidBit(entry, true);
    // The undo copies describe the state before this replacement, so the caller can have them
    // dropped to keep an undo from bringing old contents back.
    if (dropUndo) {
        dropStoreUndoOf(entry);
        dropRecallUndo();
        dropEditUndo();
    }
    raise(kLibEventRecordReplaced, entry, kCallerRecord, 0, 0, clientMask);
    return kErrNone;
}

TMemResult CLibraryBase::readEntryValue(std::uint16_t entry, int module, int element, int channel,
                                        int* value) {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    const std::uint8_t* record = entryRecordPointer(entry);
    if (!validBit(entry) || record == nullptr || record[NSRecord::kVariantOffset] >= variantCount())
        return kErrInvalidCheckSum;
    // The entry is read in its own layout, which stays selected after the call.
    selectVariant(record[NSRecord::kVariantOffset]);
    int v = 0;
    const TMemResult r = readRecordValue(module, element, channel, &v, record);
    // The caller's value is written only on success, and a null pointer is allowed for a caller
    // that only wants the result code.
    if (r == kErrNone && value != nullptr)
        *value = v;
    return r;
}

TMemResult CLibraryBase::writeEntryValue(std::uint16_t entry, int module, int element, int channel,
                                         int value) {
    if (!m_ready)
        return kErrNotAvailable;
    if (entry > lastEntryNumber())
        return kErrOutOfRange;
    if (!validBit(entry))
        return kErrInvalidCheckSum;
    std::uint8_t* record = writableStorage(storageIndex(entry));
    if (record == nullptr)
        return kErrReadOnly;
    if (record[NSRecord::kVariantOffset] >= variantCount())
        return kErrInvalidCheckSum;
    selectVariant(record[NSRecord::kVariantOffset]);
    const TMemResult r = writeRecordValue(module, element, channel, value, record);
    // One changed value makes the old checksum wrong, and recallEntry would then refuse the entry,
    // so it is renewed. A refused write leaves it alone.
    if (r == kErrNone)
        rechecksumEntry(entry);
    return r;
}

// ---- edit flags

void CLibraryBase::updateEditFlagAll(std::uint32_t clientMask) {
    const CElement* cascade = module(kSetupDIOCascade);
    const bool cascaded = cascade != nullptr && cascade->readRaw(0, kDIOCascadeOn, 2) == 1 &&
                          cascade->readRaw(0, kDIOCascadeType, 2) > 1;
    const int edited = readState(kLibEditFlag);
    // With the cascade on and its type above 1, the overall flag can only be raised here, never
    // lowered: an edit flag of 0 leaves an overall 1 standing. Without the cascade it simply
    // follows the library's own flag, so the same 0 clears it.
    if (cascaded) {
        if (edited == 1 && readState(kLibEditFlagAll) != 1)
            setState(kLibEditFlagAll, 1, clientMask);
    } else {
        setState(kLibEditFlagAll, edited, clientMask);
    }
}
