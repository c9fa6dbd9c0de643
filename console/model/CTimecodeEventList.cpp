/*
 * Edits, undoes and recalls a list of scene events kept as parameters of the memory's modules. An
 * event is a 32-bit time word, whose top two bits give its kind, and a scene number; the list
 * fills the slots from 0 up and its undo copy lies from slot 1000. Channel 0 of the setting module
 * holds the list's length and its current, last and next positions, and channel 1 the same for the
 * undo copy. The public edits check their input, call saveEventUndo and then change the list. That
 * order matters, because storeEvent reads the old list back from the undo copy.
 */
#include "console/model/CTimecodeEventList.h"

#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/LibraryEntries.h"
#include "console/model/MemoryEvents.h"
#include "console/model/MemoryResult.h"
#include "console/model/map/MapNumbers.h"

#include <algorithm>

namespace {

constexpr int kParamsModule = NSMapModule::kSetupTCEventParams,
              kSettingModule = NSMapModule::kSetupTCEventSetting,
              kValidModule = NSMapModule::kSetupTCEventValid, kEventModule = NSMapModule::kSetupTCEvent;
constexpr int kListEnable = NSMapParam::kSetupTCEventParams::kTCEventListEnable;
enum {
    // Elements of the setting module; kSettingParams is how many of them, counted from 0, go to
    // the undo copy and back.
    kNow = NSMapParam::kSetupTCEventSetting::kTCEventNow,
    kLast = NSMapParam::kSetupTCEventSetting::kTCEventLast,
    kNextEvent = NSMapParam::kSetupTCEventSetting::kTCEventNext,
    kNumValid = NSMapParam::kSetupTCEventSetting::kTCEventNumValid,
    kCanUndo = NSMapParam::kSetupTCEventSetting::kTCEventCanUndo,
    kSettingParams = 7
};
enum {
    kTime = NSMapParam::kSetupTCEvent::kTCEventTime,
    kScene = NSMapParam::kSetupTCEvent::kTCEventSceneNumber
};
constexpr int kUndoBase = 1000;
// Equal to kUndoBase in value only: here it is the first number that cannot be a slot of the list.
constexpr int kNone = 1000; // kTCEventLast / kTCEventNext: no event
// A valid hour is at most 23 (0x17), so a packed time code leaves the top two bits zero. A delay
// of 25 is stored as 0x80000019.
constexpr std::uint32_t kKindBits = 0xC0000000u, kDelayBits = 0x80000000u, kManualBits = 0xC0000000u;
constexpr std::uint32_t kDelayValueMask = 0x3FFFFFFFu;
constexpr int kFramesPerSecond = 30;
// 8191 with bit 2, worth 4, taken out.
constexpr std::uint32_t kRecallClientMask = 8187; // every client but set 2
constexpr std::uint16_t kRecallLinked = 0x8000;
constexpr int kMaxDelay = 9999;

// 0, 1 or 2; -1 for the 01 pattern.
int kindOf(std::uint32_t time) {
    switch (time & kKindBits) {
    case 0:
        return kTimecodeEvent;
    case kDelayBits:
        return kDelayEvent;
    case kManualBits:
        return kManualEvent;
    default:
        return -1;
    }
}

// Packs the clock fields whatever the event's kind; the callers replace the result for delay and
// manual events.
std::uint32_t packedTime(const TTimecodeEvent& e) {
    return packTimecode(e.hours, e.minutes, e.seconds, e.frames);
}

} // namespace

// One byte per field with the hours on top: 01:02:03:04 becomes 0x01020304.
std::uint32_t packTimecode(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                           std::uint8_t frames) {
    return std::uint32_t(hours) << 24 | std::uint32_t(minutes) << 16 | std::uint32_t(seconds) << 8 | frames;
}

// At 30 frames a second an hour is 108,000 frames and a minute 1,800, so 01:02:03:04 is 108,000 +
// 3,600 + 90 + 4 = 111,694.
int timecodeFrames(std::uint32_t packed) {
    return int((packed >> 24) & 0xFF) * 108000 + int((packed >> 16) & 0xFF) * 1800 +
           int((packed >> 8) & 0xFF) * kFramesPerSecond + int(packed & 0xFF);
}

// Negative when the second time is the earlier one; there is no wrap at midnight.
int timecodeDiffFrames(std::uint32_t from, std::uint32_t to) {
    return timecodeFrames(to) - timecodeFrames(from);
}

// A result code and not a truth value: 0 means valid, -1 invalid.
int isValidTimecode(const std::uint8_t time[4]) {
    return (time[0] <= 23 && time[1] < 60 && time[2] < 60 && time[3] < kFramesPerSecond) ? 0 : -1;
}

// The modules are looked up once, so the memory must have built them before the list is
// constructed; otherwise the pointers are null and usable() fails.
CTimecodeEventList::CTimecodeEventList(CMixerMemory& memory)
    : m_memory(memory), m_params(memory.element(kParamsModule)), m_setting(memory.element(kSettingModule)),
      m_valid(memory.element(kValidModule)), m_events(memory.element(kEventModule)) {}

// ---- access

bool CTimecodeEventList::usable() const {
    // The channel counts ensure room for the list and its undo copy. Code that dereferences the
    // module pointers relies on this test having passed.
    return m_params != nullptr && m_setting != nullptr && m_valid != nullptr && m_events != nullptr &&
           m_setting->channelCount() >= 2 && m_valid->channelCount() >= 2 * kSlots &&
           m_events->channelCount() >= 2 * kSlots;
}

// A missing module reads as 0.
int CTimecodeEventList::read(int module, int channel, int element) const {
    const CElement* m = m_memory.element(module);
    return m != nullptr ? m->readRaw(channel, element, 2) : 0;
}

// The write carries m_clientMask, so the narrower mask that recallEvent sets for its duration
// applies here too.
void CTimecodeEventList::set(int module, int channel, int element, int value) {
    if (CElement* m = m_memory.element(module))
        m->setValue(channel, element, value, m_clientMask, 2);
}

// Converted to unsigned so that the kind bits can be masked: delay and manual words have bit 31
// set and are negative as int. Slots from 1000 read the undo copy.
std::uint32_t CTimecodeEventList::timeAt(int slot) const {
    return std::uint32_t(read(kEventModule, slot, kTime));
}

int CTimecodeEventList::sceneAt(int slot) const {
    return read(kEventModule, slot, kScene);
}

// A slot out of range is dropped without a result, so callers that have to report a full list test
// for that themselves.
void CTimecodeEventList::writeSlot(int slot, std::uint32_t time, int scene) {
    // Only slots of the list itself are written; 1000-1999 belong to the undo copy.
    if (slot < 0 || slot >= kSlots)
        return;
    m_events->setValueOrMarkDirty(slot, kTime, int(time), m_clientMask);
    m_events->setValueOrMarkDirty(slot, kScene, scene, m_clientMask);
}

void CTimecodeEventList::copySlot(int from, int to) {
    writeSlot(to, timeAt(from), sceneAt(from));
}

void CTimecodeEventList::copyFromUndo(int from, int to) {
    writeSlot(to, timeAt(kUndoBase + from), sceneAt(kUndoBase + from));
}

// This stored length decides where the list ends. Slots behind it may still hold the words of
// removed events.
int CTimecodeEventList::count() const {
    return usable() ? read(kSettingModule, 0, kNumValid) : 0;
}

// Gives a slot or a negative error. The slot may lie behind the last event, so callers that need
// an existing event compare it with count() as well.
int CTimecodeEventList::resolve(std::uint16_t index) const {
    const int i = index == kCurrent ? read(kSettingModule, 0, kNow) : int(index);
    return i >= kSlots ? kErrOutOfRange : i;
}

// Takes a library entry number. Events store that number plus one, which leaves scene 0 free to
// mean that nothing is recalled.
bool CTimecodeEventList::validScene(int entry) const {
    ILibraryEntries* libraries = libraryEntries(m_memory);
    return libraries != nullptr && libraries->isValidEntry(m_memory, 0, std::uint16_t(entry), false);
}

// Looks just at the fields that the kind uses; the scene number is not tested here.
int CTimecodeEventList::checkEvent(const TTimecodeEvent& e) const {
    switch (e.kind) {
    case kDelayEvent:
        return (e.delay >= 1 && e.delay <= kMaxDelay) ? kErrNone : kErrOutOfRange;
    case kTimecodeEvent: {
        const std::uint8_t t[4] = {e.hours, e.minutes, e.seconds, e.frames};
        return isValidTimecode(t) == 0 ? kErrNone : kErrOutOfRange;
    }
    case kManualEvent:
        return kErrNone;
    default:
        return kErrOutOfRange;
    }
}

// ---- reading

int CTimecodeEventList::eventKind(std::uint16_t index, std::uint8_t* kind) const {
    if (!usable())
        return kErrNotAvailable;
    const int i = resolve(index);
    if (i < 0)
        return kErrOutOfRange;
    if (i >= count())
        return kErrNotAvailable;
    // For the 01 pattern the result is still kErrNone but *kind is not written, so a caller must
    // preset it, as moveEvent does.
    const int k = kindOf(timeAt(i));
    if (k >= 0 && kind != nullptr)
        *kind = std::uint8_t(k);
    return kErrNone;
}

// The event is reset first, so after a failure the caller holds default values and no leftovers.
// The slot directly behind the last event gives kErrNotAvailable, which assignScenes takes as the
// sign to insert.
int CTimecodeEventList::readEvent(std::uint16_t index, TTimecodeEvent* event, bool checkFit) const {
    if (event == nullptr)
        return kErrOutOfRange;
    *event = TTimecodeEvent{};
    if (!usable())
        return kErrNotAvailable;
    const int i = resolve(index);
    if (i < 0)
        return kErrOutOfRange;
    const int n = count();
    if (i >= n)
        return kErrNotAvailable;
    const std::uint32_t t = timeAt(i);
    switch (kindOf(t)) {
    case kDelayEvent: {
        event->kind = kDelayEvent;
        event->delay = std::uint16_t(t & 0xFFFF);
        event->fits = 1;
        // The first event has no time code before it, so no interval limits its delay.
        if (!checkFit || i == 0)
            break;
        // The delays since the previous time-code event must end before the next one.
        // In 64 bits: a recalled record may carry delays up to 30 bits wide.
        std::int64_t sum = 0;
        int previous = -1, next = -1;
        // Walks back to the nearest time code and adds up the delays on the way; manual events are
        // passed over and add nothing.
        for (int k = i - 1; k >= 0; k--) {
            const std::uint32_t tk = timeAt(k);
            if (kindOf(tk) == kTimecodeEvent) {
                previous = k;
                break;
            }
            if (kindOf(tk) == kDelayEvent)
                sum += std::int64_t(tk & kDelayValueMask);
        }
        for (int k = i + 1; k < n; k++)
            if (kindOf(timeAt(k)) == kTimecodeEvent) {
                next = k;
                break;
            }
        // A delay unit is a tenth of a second, or 3 frames. Between 00:00:10:00 and 00:00:12:00
        // lie 60 frames: delays of 12 and 7 take 57 and fit, while 12 and 8 take 60 and do not, as
        // the end must come strictly earlier. Without a time code on both sides the event counts
        // as fitting.
        if (previous >= 0 && next >= 0)
            event->fits = (event->delay + sum) * kFramesPerSecond / 10 <
                                  std::int64_t(timecodeDiffFrames(timeAt(previous), timeAt(next)))
                              ? 1
                              : 0;
        break;
    }
    case kManualEvent:
        event->kind = kManualEvent;
        event->fits = 1;
        break;
    case kTimecodeEvent:
        event->hours = std::uint8_t(t >> 24);
        event->minutes = std::uint8_t(t >> 16);
        event->seconds = std::uint8_t(t >> 8);
        event->frames = std::uint8_t(t);
        event->time = t;
        event->fits = 1;
        break;
    // A word of the 01 pattern reports success but leaves the event at its defaults, without its
    // scene.
    default:
        return kErrNone;
    }
    event->scene = std::uint16_t(sceneAt(i));
    return kErrNone;
}

// Finds the slot where a time code belongs, relying on the list's time codes being in ascending
// order. With 10 s, a delay and 20 s in slots 0 to 2, a new 15 s gets slot 2, so the delay stays
// behind the time code it follows. An equal time sets *exact and gives the slot to replace.
int CTimecodeEventList::findEventPosition(const TTimecodeEvent& event, bool* exact) const {
    bool same = false;
    const int t = timecodeFrames(packedTime(event));
    const int n = count();
    int pos = 0;
    bool anyTimecode = false;
    for (int k = 0; k < n && !anyTimecode; k++)
        anyTimecode = kindOf(timeAt(k)) == kTimecodeEvent;
    if (n == 0) {
        pos = 0;
    } else if (!anyTimecode) {
        pos = n;
    } else {
        for (int k = 0; k < n; k++) {
            const std::uint32_t tk = timeAt(k);
            if (kindOf(tk) == kTimecodeEvent) {
                const int f = timecodeFrames(tk);
                if (f == t) {
                    same = true;
                    pos = k;
                    break;
                }
                if (f > t) {
                    pos = k;
                    break;
                }
            }
            // Moves past earlier time codes and past events of other kinds; if nothing later turns
            // up, the result is n, the end of the list.
            pos = k + 1;
        }
    }
    if (exact != nullptr)
        *exact = same;
    return pos;
}

// ---- undo

void CTimecodeEventList::saveEventUndo() {
    if (!usable())
        return;
    // Both lengths are read before the setting elements of channel 0 are copied over those of
    // channel 1.
    const int undoCount = read(kSettingModule, 1, kNumValid);
    const int n = count();
    for (int e = 0; e < kSettingParams; e++)
        m_setting->writeValue(1, e, read(kSettingModule, 0, e), m_clientMask, 2);
    // Flags the copied slots and clears those that just the older copy used. With an old copy of 5
    // events and a list of 3, slots 0 to 2 are set and 3 and 4 cleared; higher flags need no
    // write.
    for (int i = 0; i < kSlots; i++) {
        if (i < n)
            m_valid->writeValue(kUndoBase + i, 0, 1, m_clientMask, 2);
        else if (i < undoCount)
            m_valid->writeValue(kUndoBase + i, 0, 0, m_clientMask, 2);
    }
    for (int i = 0; i < n && i < kSlots; i++) {
        m_events->writeValue(kUndoBase + i, kTime, int(timeAt(i)), m_clientMask, 2);
        m_events->writeValue(kUndoBase + i, kScene, sceneAt(i), m_clientMask, 2);
    }
    set(kSettingModule, 0, kCanUndo, 1);
    set(kSettingModule, 1, kCanUndo, 0);
}

void CTimecodeEventList::restoreEventUndo() {
    if (!usable())
        return;
    // The list's present length is needed further down to clear its surplus flags, and the setting
    // copy that follows replaces it.
    const int n = count();
    const int undoCount = read(kSettingModule, 1, kNumValid);
    for (int e = 0; e < kSettingParams; e++)
        set(kSettingModule, 0, e, read(kSettingModule, 1, e));
    // If the list grew from 3 events to 5, undoing sets flags 0 to 2 and clears 3 and 4.
    for (int i = 0; i < kSlots; i++) {
        if (i < undoCount)
            set(kValidModule, i, 0, 1);
        else if (i < n)
            set(kValidModule, i, 0, 0);
    }
    for (int i = 0; i < undoCount && i < kSlots; i++)
        copyFromUndo(i, i);
}

// Restores only while the can-undo flag of channel 0 is set, which saveEventUndo does after taking
// its copy.
int CTimecodeEventList::undoEventEdit() {
    if (!usable() || read(kSettingModule, 0, kCanUndo) == 0)
        return kErrNotAvailable;
    restoreEventUndo();
    return kErrNone;
}

// ---- inserting and editing

int CTimecodeEventList::insertTarget(int index, const TTimecodeEvent& event, bool* exact) const {
    *exact = false;
    const int n = count();
    switch (event.kind) {
    case kDelayEvent:
    case kManualEvent:
        return index <= n ? index : n;
    case kTimecodeEvent:
        return findEventPosition(event, exact);
    default:
        return kErrOutOfRange;
    }
}

// Neither checks the event nor saves an undo copy; both are left to the caller.
int CTimecodeEventList::insertEvent(std::uint16_t index, const TTimecodeEvent& event) {
    if (!usable())
        return kErrNotAvailable;
    const int n = count();
    bool exact = false;
    const int at =
        insertTarget(index == kCurrent ? read(kSettingModule, 0, kNow) : int(index), event, &exact);
    if (at < 0)
        return kErrOutOfRange;
    // A full list has no slot behind its last event: slot 1000 is the undo copy's.
    if (at >= kSlots)
        return kErrEventListFull;
    // Opens a gap from the top down, so that each slot is read before it is overwritten. In a full
    // list the last event has nowhere to go and is lost.
    if (!exact && at < n) {
        const int top = n == kSlots ? kSlots - 1 : n;
        for (int k = top - 1; k >= at; k--)
            copySlot(k, k + 1);
    }
    // A manual event consists of its kind bits alone, and a delay of its kind bits and its value.
    std::uint32_t time = packedTime(event);
    if (event.kind == kDelayEvent)
        time = kDelayBits | event.delay;
    else if (event.kind == kManualEvent)
        time = kManualBits;
    writeSlot(at, time, event.scene);
    set(kValidModule, at, 0, 1);
    // An exact match was overwritten in place, so the length stays as it was.
    const int grown = exact ? n : n + 1;
    set(kSettingModule, 0, kNumValid, grown);
    set(kValidModule, count() - 1, 0, 1);
    set(kSettingModule, 0, kNow, at);
    // The event has been stored; the code tells the caller that it took the place of one with the
    // same time.
    if (exact)
        return kErrTimecodeReplaced;
    // Here the full-list result comes after the insertion and means that the last event was pushed
    // out, whereas the earlier return has written nothing.
    return (n == kSlots && grown >= kSlots) ? kErrEventListFull : kErrNone;
}

int CTimecodeEventList::addEvent(std::uint16_t index, const TTimecodeEvent& event) {
    if (!usable())
        return kErrNotAvailable;
    const int i = resolve(index);
    if (i < 0)
        return kErrOutOfRange;
    ILibraryEntries* libraries = libraryEntries(m_memory);
    // chosen: without libraries the scene number's own range bounds it.
    const int lastScene =
        libraries != nullptr ? libraries->lastEntryNumber(m_memory, 0) : m_events->staticMax(kScene) - 1;
    // Event scenes count from 1 and library entries from 0: if the last entry is 499, scene 500 is
    // still accepted. Scene 0 passes as well.
    if (event.scene > lastScene + 1)
        return kErrOutOfRange;
    if (const int r = checkEvent(event))
        return r;
    bool exact = false;
    if (insertTarget(i, event, &exact) >= kSlots)
        return kErrEventListFull; // nothing written, the undo copy kept
    saveEventUndo();
    return insertEvent(std::uint16_t(i), event);
}

// Takes a plain slot number and saves no undo copy, so that storeEvent can use it in the middle of
// an edit.
int CTimecodeEventList::removeEvent(std::uint16_t index) {
    if (!usable())
        return kErrNotAvailable;
    const int n = count();
    if (index >= n)
        return kErrOutOfRange;
    // Runs upwards, so each slot is read before its successor replaces it.
    for (int k = index + 1; k < n; k++)
        copySlot(k, k - 1);
    set(kSettingModule, 0, kNumValid, n - 1);
    set(kValidModule, n - 1, 0, 0);
    return kErrNone;
}

// Must follow saveEventUndo with no other change to the slots it moves, because the moves copy
// from the undo slots.
int CTimecodeEventList::storeEvent(std::uint16_t index, const TTimecodeEvent& event) {
    if (!usable())
        return kErrNotAvailable;
    const int i = resolve(index);
    if (i < 0)
        return kErrOutOfRange;
    if (event.kind == kDelayEvent || event.kind == kManualEvent) {
        writeSlot(i, event.kind == kDelayEvent ? (kDelayBits | event.delay) : kManualBits, event.scene);
        set(kSettingModule, 0, kNow, i);
        return kErrNone;
    }
    if (event.kind != kTimecodeEvent)
        return kErrOutOfRange;

    // A time-code event moves together with the delay events directly after it; the moves read
    // the list as it was before the edit, from the undo copy.
    const int n = count();
    // Counts the event itself, so a time code followed by two delays makes a group of 3.
    int group = 1;
    while (i + group < n && kindOf(timeAt(i + group)) == kDelayEvent)
        group++;
    bool exact = false;
    const int pos = findEventPosition(event, &exact);
    const std::uint32_t t = packedTime(event);
    // The event already stands where its time belongs, so nothing has to move.
    if (pos == i) {
        writeSlot(i, t, event.scene);
        set(kSettingModule, 0, kNow, i);
        return kErrNone;
    }
    // Moving later: with i = 2, a group of 2 and pos = 6, old slots 4 and 5 go to 2 and 3, the
    // group goes to 4 and 5, and the new time is written to slot 4. Here pos was found with the
    // old event still in the list, hence pos - group.
    if (i < pos) {
        for (int k = i + group; k < pos; k++)
            copyFromUndo(k, k - group);
        for (int j = 0; j < group; j++)
            copyFromUndo(i + j, pos - group + j);
        writeSlot(pos - group, t, event.scene);
        int r = kErrNone;
        // The event with the same time still stands at pos, directly behind the moved group, and
        // is taken out so that the time occurs once.
        if (exact) {
            removeEvent(std::uint16_t(pos));
            r = kErrTimecodeReplaced;
        }
        set(kSettingModule, 0, kNow, pos - 1);
        return r;
    }
    // The match is overwritten first; removing slot i afterwards cannot shift it, because i lies
    // above pos.
    if (exact) {
        writeSlot(pos, t, event.scene);
        removeEvent(std::uint16_t(i));
        set(kSettingModule, 0, kNow, pos);
        return kErrTimecodeReplaced;
    }
    // Moving earlier: with i = 6, a group of 2 and pos = 3, old slots 6 and 7 go to 3 and 4, and
    // old slots 3 to 5 go to 5 to 7. Reading from the undo copy makes the order of the two loops
    // irrelevant.
    for (int j = 0; j < group; j++)
        copyFromUndo(i + j, pos + j);
    for (int k = pos; k < i; k++)
        copyFromUndo(k, k + group);
    writeSlot(pos, t, event.scene);
    set(kSettingModule, 0, kNow, pos);
    return kErrNone;
}

int CTimecodeEventList::editEvent(std::uint16_t index, const TTimecodeEvent& event) {
    if (!usable())
        return kErrNotAvailable;
    const int i = resolve(index);
    if (i < 0 || i >= count())
        return kErrOutOfRange;
    // Checked before the save, so a refused edit does not cost the user the previous undo copy.
    if (const int r = checkEvent(event))
        return r;
    saveEventUndo();
    return storeEvent(std::uint16_t(i), event);
}

// ---- scenes

int CTimecodeEventList::insertSceneRange(std::uint16_t index, std::uint16_t firstScene,
                                         std::uint16_t lastScene) {
    if (!usable())
        return kErrNotAvailable;
    int at = resolve(index);
    if (at < 0)
        return kErrOutOfRange;
    saveEventUndo();
    // The valid entries are counted first so that the later events can be moved once, by the full
    // distance.
    int m = 0;
    for (int s = firstScene; s <= lastScene; s++)
        m += validScene(s) ? 1 : 0;
    if (m == 0)
        return kErrNone;
    const int n = count();
    // An insertion point behind the end is pulled back, so that no unused slots are left in
    // between.
    if (at > n)
        at = n;
    // The events from the insertion point move up by m; those pushed beyond the last slot are lost.
    for (int src = n - 1; src >= at; src--) {
        const int dst = src + m;
        if (dst >= kSlots)
            continue;
        copySlot(src, dst);
        set(kValidModule, dst, 0, 1);
    }
    int scene = firstScene;
    for (int k = at; k < kSlots && k < at + m; k++) {
        // Skips entries without a valid scene. The m counted above are enough to supply every slot
        // of this loop.
        while (scene <= lastScene && !validScene(scene))
            scene++;
        writeSlot(k, kManualBits, scene + 1);
        set(kValidModule, k, 0, 1);
        scene++;
    }
    set(kSettingModule, 0, kNumValid, n + m);
    set(kSettingModule, 0, kNow, std::min(at + m - 1, kSlots - 1));
    // The full-list result does not mean that nothing was done: what fitted has been inserted.
    return n + m > kSlots ? kErrEventListFull : kErrNone;
}

// Gives the valid scenes of the range to successive events, which keep their kind and time, and
// appends manual events once the list runs out.
int CTimecodeEventList::assignScenes(std::uint16_t index, std::uint16_t firstScene, std::uint16_t lastScene) {
    if (!usable())
        return kErrNotAvailable;
    int at = resolve(index);
    if (at < 0)
        return kErrOutOfRange;
    // Scenes that run past the end of a full list would need slot 1000, the undo copy's: refuse
    // before anything is written.
    {
        int n = count();
        int i = at;
        // A dry run of the loop below. With 998 events and at = 997, the first scene replaces one,
        // the next two are appended in slots 998 and 999, and a fourth would need slot 1000, so
        // the call is refused.
        for (int s = firstScene; s <= lastScene; s++) {
            if (!validScene(s))
                continue;
            if (i >= n) {
                if ((i <= n ? i : n) >= kSlots)
                    return kErrEventListFull;
                n++;
            }
            i++;
        }
    }
    saveEventUndo();
    int result = kErrNone;
    for (int s = firstScene; s <= lastScene; s++) {
        if (!validScene(s))
            continue;
        TTimecodeEvent event;
        // With its time unchanged, a time-code event is found in its own slot as long as the times
        // ascend without repeats, and is then rewritten in place.
        if (readEvent(std::uint16_t(at), &event, false) == kErrNone) {
            event.scene = std::uint16_t(s + 1);
            storeEvent(std::uint16_t(at), event);
        } else {
            TTimecodeEvent manual;
            manual.kind = kManualEvent;
            manual.fits = 1;
            manual.scene = std::uint16_t(s + 1);
            if (insertEvent(std::uint16_t(at), manual) == kErrTimecodeReplaced)
                result = kErrTimecodeReplaced;
        }
        at++;
    }
    return result;
}

// ---- moving, deleting, clearing

int CTimecodeEventList::moveEvent(std::uint16_t index, bool up) {
    if (!usable())
        return kErrNotAvailable;
    const int i = resolve(index);
    const int n = count();
    if (i < 0 || i > n)
        return kErrOutOfRange;
    if ((up && i == 0) || (!up && i == n - 1))
        return kErrNotAvailable;
    // Time codes stay put because their time fixes their place. The preset makes an event of the
    // 01 pattern, for which eventKind writes no kind, refused as well.
    std::uint8_t kind = kTimecodeEvent;
    if (eventKind(std::uint16_t(i), &kind) != kErrNone || kind == kTimecodeEvent)
        return kErrNotAvailable;
    saveEventUndo();
    const int other = up ? i - 1 : i + 1;
    // Slot i is saved before its neighbour is copied over it; the neighbour itself may be a time
    // code.
    const std::uint32_t time = timeAt(i);
    const int scene = sceneAt(i);
    copySlot(other, i);
    writeSlot(other, time, scene);
    set(kSettingModule, 0, kNow, other);
    return kErrNone;
}

int CTimecodeEventList::deleteEvent(std::uint16_t index) {
    if (!usable())
        return kErrNotAvailable;
    // Resolved here because removeEvent does not translate kCurrent.
    const int i = resolve(index);
    if (i < 0 || i >= count())
        return kErrOutOfRange;
    saveEventUndo();
    return removeEvent(std::uint16_t(i));
}

// The event words stay in their slots; the zero length and the cleared flags are what make them
// unused. An empty list is refused, so that its clearing does not replace the undo copy.
int CTimecodeEventList::clearEventList() {
    if (!usable() || count() == 0)
        return kErrNotAvailable;
    saveEventUndo();
    set(kSettingModule, 0, kNow, 0);
    set(kSettingModule, 0, kLast, kNone);
    set(kSettingModule, 0, kNumValid, 0);
    for (int i = 0; i < kSlots; i++)
        set(kValidModule, i, 0, 0);
    return kErrNone;
}

// ---- recall

int CTimecodeEventList::recallEvent(std::uint16_t which, bool flag) {
    if (!usable())
        return kErrNotAvailable;
    const int enable = read(kParamsModule, 0, kListEnable);
    if (enable == 0)
        return kErrNotAvailable;
    const int n = count();
    const int next = read(kSettingModule, 0, kNextEvent);
    int target;
    // The next position is normally one past the event recalled last, so the one before that event
    // is next - 2: after event 4 next is 5 and the target is 3. After the final event next is
    // kNone, and the target comes from the last position instead.
    if (which == kPrevious) {
        if (n == 0)
            return kErrOutOfRange;
        if (next == kNone) {
            const int last = read(kSettingModule, 0, kLast);
            if (last == kNone || last == 0)
                return kErrOutOfRange;
            target = last - 1;
        } else {
            if (next < 2)
                return kErrOutOfRange;
            target = next - 2;
        }
    } else if (which == kCurrent) {
        target = read(kSettingModule, 0, kNow);
        // The current position is tested by its valid flag and not against the length.
        if (read(kValidModule, target, 0) == 0)
            return kErrNotAvailable;
    } else if (which == kNext) {
        if (n == 0 || next == kNone)
            return kErrOutOfRange;
        target = next;
    } else {
        if (which >= kSlots || which >= n)
            return kErrOutOfRange;
        target = which;
    }

    // Narrowed for the writes below and reset at the end; an early return in between would leave
    // later edits with the narrow mask.
    m_clientMask = kRecallClientMask;
    int result = kErrNone;
    // Mode 2 recalls in either case, mode 1 only when flag is false. Otherwise just the current
    // position moves, and last and next stay.
    if (enable == 2 || (enable == 1 && !flag)) {
        const int scene = sceneAt(target);
        // An event without a scene recalls nothing but still advances last and next, as does a
        // recall that fails.
        if (scene != 0) {
            ILibraryEntries* libraries = libraryEntries(m_memory);
            // Scene 5 is entry 4 and is passed as 0x8004, with the linked bit above the entry
            // number.
            result = libraries != nullptr ? libraries->recallEntry(m_memory, 0, 0, 0,
                                                                   std::uint16_t((scene - 1) | kRecallLinked),
                                                                   kRecallClientMask, 0, 1)
                                          : kErrNotAvailable;
        }
        set(kSettingModule, 0, kLast, target);
        set(kSettingModule, 0, kNextEvent, target + 1 == n ? kNone : target + 1);
    }
    set(kSettingModule, 0, kNow, target);
    m_clientMask = kClientAll;
    return result;
}
