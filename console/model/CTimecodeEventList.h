// The timecode event list: up to 1000 events that recall scenes at a time code, after a delay
// following the previous event, or by hand. The list lives in four setup modules (242-245), so it
// is mirrored, stored and recalled like any other setting; this class edits it and keeps time-code
// events in time order at 30 frames a second, with one step of undo in the modules' undo copy
// (channel 1 of the settings, slots 1000-1999 of the events).
//
// A stateless view over the memory: every caller holds the memory API's mutex.
#pragma once

#include <cstdint>

class CElement;
class CMixerMemory;

// kTCEventTime: the top two bits give the kind (00 time code hh:mm:ss:ff in the four bytes,
// 10 delay in tenths of a second, 11 manual; 01 is no kind).
enum TTimecodeKind : std::uint8_t { kTimecodeEvent = 0, kDelayEvent = 1, kManualEvent = 2 };

// How an operation takes and gives one event.
struct TTimecodeEvent {
    std::uint8_t hours = 0, minutes = 0, seconds = 0, frames = 0; // time-code events
    std::uint32_t time = 0;  // the packed time as stored (filled by readEvent for time codes)
    std::uint16_t delay = 0; // delay events, tenths of a second
    std::uint8_t kind = 0;   // TTimecodeKind
    std::uint8_t fits = 0;   // the delay chain ends before the next time-code event
    std::uint16_t scene = 0; // 0 none, else scene entry + 1
};

constexpr int kErrTimecodeReplaced = -20; // an event with the same time code was replaced
constexpr int kErrEventListFull = -21;    // the list was full: its last event was dropped, or nothing fitted

std::uint32_t packTimecode(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds,
                           std::uint8_t frames);
// hours x 108,000 + minutes x 1,800 + seconds x 30 + frames of a packed time code.
int timecodeFrames(std::uint32_t packed);
int timecodeDiffFrames(std::uint32_t from, std::uint32_t to);
// 0 for hh <= 23, mm < 60, ss < 60, ff < 30 (hh, mm, ss, ff in that order), else -1.
int isValidTimecode(const std::uint8_t time[4]);

class CTimecodeEventList {
public:
    static constexpr int kSlots = 1000;
    // Index arguments: the current event (kTCEventNow); recallEvent also takes the previous and
    // the next event.
    static constexpr std::uint16_t kCurrent = 0xFFFF;
    static constexpr std::uint16_t kPrevious = 0x2000;
    static constexpr std::uint16_t kNext = 0x1000;

    explicit CTimecodeEventList(CMixerMemory& memory);

    // Results: 0 done; -1 bad index or event; -3 not possible now (also: the memory has no event
    // list); -20 an event with the same time code was replaced; -21 the list was full.
    int count() const;
    int eventKind(std::uint16_t index, std::uint8_t* kind) const;
    int readEvent(std::uint16_t index, TTimecodeEvent* event, bool checkFit) const;
    // Where a time-code event belongs; exact when an event has the same time.
    int findEventPosition(const TTimecodeEvent& event, bool* exact) const;

    void saveEventUndo();
    void restoreEventUndo();
    int undoEventEdit();

    int addEvent(std::uint16_t index, const TTimecodeEvent& event);
    int insertEvent(std::uint16_t index, const TTimecodeEvent& event);
    int editEvent(std::uint16_t index, const TTimecodeEvent& event);
    int storeEvent(std::uint16_t index, const TTimecodeEvent& event);
    int insertSceneRange(std::uint16_t index, std::uint16_t firstScene, std::uint16_t lastScene);
    int assignScenes(std::uint16_t index, std::uint16_t firstScene, std::uint16_t lastScene);
    int moveEvent(std::uint16_t index, bool up);
    int deleteEvent(std::uint16_t index);
    int removeEvent(std::uint16_t index);
    int clearEventList();
    // Recalls the scene of the previous (kPrevious), current (kCurrent), next (kNext) or a given
    // event while the list is enabled; the scene recall's result, else 0.
    int recallEvent(std::uint16_t which, bool flag);

private:
    bool usable() const;
    int read(int module, int channel, int element) const;
    void set(int module, int channel, int element, int value);
    std::uint32_t timeAt(int slot) const;
    int sceneAt(int slot) const;
    void writeSlot(int slot, std::uint32_t time, int scene);
    void copySlot(int from, int to);
    void copyFromUndo(int from, int to);
    int resolve(std::uint16_t index) const;
    int checkEvent(const TTimecodeEvent& event) const;
    // The slot an insert writes, or -1 for an event of no kind.
    int insertTarget(int index, const TTimecodeEvent& event, bool* exact) const;
    bool validScene(int entry) const;

    CMixerMemory& m_memory;
    CElement* m_params;
    CElement* m_setting;
    CElement* m_valid;
    CElement* m_events;
    std::uint32_t m_clientMask = 8191;
};
