// The heap's rules, in one place: its set-up at the start (what it keeps freed for the next
// window), the readying of its pages before a window builds on them, and the give-back of its free
// pages a few ranges at a time once the editor is left alone (CIdleGiveBack runs it).
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QtGlobal>
#include <cstddef>
#include <memory>

namespace NS_Utilities {

// The heap keeps memory freed up to a large window's worth for what is made
// next, and hands more back: called first thing in main(). The allocator
// would otherwise hand back every few megabytes freed at its end (raising its
// own thresholds as it goes), and a window opened again would fault its pages
// in anew. Nothing trims the heap when windows close: a trim costs the close
// up to seconds of the kernel's time, and the next opening faulted the pages
// in again. The editor gives them back once it is left alone after closes
// (IdleGiveBack.h).
ZEL7A_UTILITIES_EXPORT void setUpHeap();
// The process's resident memory, in bytes (0 where the system does not say).
ZEL7A_UTILITIES_EXPORT qint64 residentBytes();

// Makes the whole pages within [start, start + bytes) resident and written, in one call to the
// kernel rather than one fault at the first touch of each (on a virtual machine a fault costs tens
// of microseconds, half of it in the fault's own way in and out). False where the kernel refuses
// (before Linux 5.14): the pages then come in as they are touched, as before; after one refusal
// it is not asked again.
ZEL7A_UTILITIES_EXPORT bool makeResident(void* start, std::size_t bytes);
// As makeResident, but the parts of the range that hold whole large pages (2 MB on x86-64) come in
// as large pages where the system offers them on request: one fault and one mapping each instead
// of 512. On a virtual machine each page's first touch costs some 15 microseconds even when it
// was brought in beforehand, a large page's a few. The request is withdrawn once they are in, so
// the kernel never gathers pages into large ones there later (not even what a give-back handed
// back). A large page a give-back hands back in part stays whole, off the process's resident
// count, until the system runs short and splits it, or the give-back does
// (splitLargePagesHandedBack). False as makeResident.
ZEL7A_UTILITIES_EXPORT bool makeResidentInLargePages(void* start, std::size_t bytes);
// After a give-back: the large pages makeResidentInLargePages brought in are split, so that what
// the give-back handed back of them is free for the system at once, then forgotten. A large page
// still whole in use stays as it is, and every page still in use keeps its contents. At most
// atMost large pages looked at (at least one each call; how many in looked); true once none is
// left.
ZEL7A_UTILITIES_EXPORT bool splitLargePagesHandedBack(qint64 atMost, int* looked = nullptr);
// The pages makeResident brought in so far (those already resident not counted): the system counts
// each as a fault, though none was taken where the page was touched (what the benchmarks tell
// apart).
ZEL7A_UTILITIES_EXPORT long pagesMadeResident();
// Before a window is made and again before it shows: the free part the heap keeps at its end for
// the next window (setUpHeap) is made resident at once, up to just below the size at which freeing
// would hand it back, since the opening is about to build on it. What the opening leaves of it
// stays resident (at most that size, within what the heap keeps after a close anyway) until the
// idle give-back trims it; after a give-back, only up to where the end stood before it, so that
// closing the same windows again leaves the memory as it was. The bytes made resident (0 where the
// heap is not the system's, as under a sanitizer, where the block came from a free stretch inside
// the heap, or the kernel refuses).
ZEL7A_UTILITIES_EXPORT std::size_t readyHeapForAWindow();
// Before a block of bytes is made and written whole at once (a picture uncompressed): the heap's
// pages where the allocator is about to put it (where it puts a block of that size made and freed
// just before) are made resident in one call, rather than one fault each as they are written.
// After a give-back such a block often lands on pages handed back: in a free stretch inside the
// heap, which readyHeapForAWindow leaves alone since which of them a window's blocks take cannot
// be known beforehand, or at the heap's end; this block's place is known, and every page of it is
// written. It costs no memory beyond the block's own pages. The bytes made resident: 0 for a
// block of a few pages, one the allocator maps on its own or that would bring the heap's free end
// to the trim threshold, where the heap is not the system's or the kernel refuses.
ZEL7A_UTILITIES_EXPORT std::size_t readyHeapForABlock(std::size_t bytes);

// chosen: how much of the heap's free ranges a give-back keeps resident for the next window, the
// smallest ranges first: the allocator puts a block in the smallest free range it fits before a
// larger one, so those are where the next window builds. A reopened pair of strip windows builds
// some 14 MB on pages a give-back handed back, each a fault of tens of microseconds on a virtual
// machine. The places where the large pictures let go are read again come first, up to half of
// it; what the smallest ranges leave of it stays at the heap's free end, where the blocks go that
// none of them holds. What is kept stays resident once every window closed and the give-back ran.
inline constexpr std::size_t kFreeRangesKeptForTheNextWindow = std::size_t(12) << 20;

// The heap's free pages handed back a few ranges at a time. malloc_trim hands back every free
// range at once, with a call to the kernel for each, while it holds the heap's lock: the event
// loop that runs it waits for all of them, and so would the GUI thread's next allocation if
// another thread ran it. Here the free ranges are held first, allocated without touching their
// pages, over turns of a few milliseconds; then each turn lets go of a few of them and trims,
// and the trim finds only those to hand back (and those handed back already, which cost it
// little). What is held is the allocator's free memory only, in blocks nothing reads or writes.
// The amount kept for the next window stays resident. GUI thread.
class ZEL7A_UTILITIES_EXPORT CHeapSlices {
public:
    CHeapSlices();
    ~CHeapSlices();
    CHeapSlices(const CHeapSlices&) = delete;
    CHeapSlices& operator=(const CHeapSlices&) = delete;

    // What one turn did: its step, the work it did and the most a turn of it does. Counted, never
    // timed: holds made, ranges let go and trimmed (neighbours joining count once), large pages
    // looked at.
    static constexpr const char* kHoldStep = "heap: hold free ranges";
    static constexpr const char* kHandBackStep = "heap: hand back";
    static constexpr const char* kSplitStep = "heap: split large pages";
    struct Turn {
        const char* step = nullptr;
        int work = 0;
        int budget = 0;
    };
    // One turn: holds some free ranges, or lets go of the next few held ones and trims, or splits
    // some large pages handed back (what it did in taken). True once everything held was let go
    // and trimmed and the large pages split.
    bool turn(Turn* taken = nullptr);
    // Every turn at once, the trim only once: what giveBackUnusedMemory does.
    void giveBackAll();
    // Lets go of what is still held, handing nothing back: the heap as it was.
    void letGo();

private:
    class State;
    std::unique_ptr<State> m_state;
};

} // namespace NS_Utilities
