#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/LargePages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <limits>
#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
// The C library's allocator, whose heap the give-back trims, also where a memory checker serves
// malloc itself.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);
#endif

namespace {

// A window showing a picture of the test collection, deleted as it closes.
QPointer<QWidget> shownWindow() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(window);
    label->setPixmap(NS_Utilities::loadPixmap(QStringLiteral("only_first.png")));
    window->show();
    return window;
}

// The ways a give-back comes: idle after a window's close, at once, and the editor's at once.
struct WayOfGivingBack {
    const char* way;
    std::function<bool()> giveBack;
};
const WayOfGivingBack kWaysOfGivingBack[] = {
    {"idle",
     [] {
         NS_Utilities::CIdleGiveBack giveBack(0);
         shownWindow()->close();
         return test_support::processUntil([&] { return giveBack.givenBack() == 1; }, 60000);
     }},
    {"at once",
     [] {
         NS_Utilities::giveBackUnusedMemory();
         return true;
     }},
    {"the editor's at once",
     [] {
         NS_Utilities::CIdleGiveBack giveBack(std::numeric_limits<int>::max());
         giveBack.giveBackNow();
         return giveBack.givenBack() == 1;
     }},
};

// Counts the give-backs that happen while a window closes.
class DuringTheClose : public QObject {
public:
    DuringTheClose(const NS_Utilities::CIdleGiveBack& giveBack, QWidget* window) : m_giveBack(giveBack) {
        window->installEventFilter(this);
        m_before = giveBack.givenBack();
    }
    int givenBack() const { return m_during - m_before; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            m_during = m_giveBack.givenBack();
        return false;
    }

private:
    const NS_Utilities::CIdleGiveBack& m_giveBack;
    int m_before = 0;
    int m_during = 0;
};

#ifdef __GLIBC__
// What closing windows leaves in the heap: many free ranges of some pages, written to, each
// between blocks that live on.
class FreedRanges {
public:
    // freed: at once; else by letGo, once other ranges were made (whose blocks would otherwise
    // take the pages of these).
    explicit FreedRanges(int ranges = 600, size_t rangeBytes = 48 << 10, bool freed = true)
        : m_rangeBytes(rangeBytes) {
        for (int i = 0; i < ranges; ++i) {
            void* range = __libc_malloc(m_rangeBytes);
            std::memset(range, 1, m_rangeBytes);
            m_ranges.push_back(static_cast<char*>(range));
            // A block right after it, so that the range stays one of its own once freed (the
            // first few blocks of that size come from where others were freed before).
            for (int tries = 0; tries < kLiveTries; ++tries) {
                m_live.push_back(__libc_malloc(kLiveBytes));
                const auto at = quintptr(m_live.back());
                if (at > quintptr(range) && at - quintptr(range) <= m_rangeBytes + kHeaderBytes)
                    break;
            }
        }
        if (freed)
            letGo();
    }
    void letGo() {
        for (char* range : m_ranges)
            __libc_free(range);
    }
    ~FreedRanges() {
        for (void* block : m_live)
            __libc_free(block);
    }
    FreedRanges(const FreedRanges&) = delete;
    FreedRanges& operator=(const FreedRanges&) = delete;

    // The resident pages among the ranges' inner pages (those a trim can give back), and their
    // number.
    size_t residentPages() const { return countPages(true); }
    size_t pages() const { return countPages(false); }

private:
    static constexpr size_t kLiveBytes = 256;
    static constexpr int kLiveTries = 64;
    // The allocator's own words before a block.
    static constexpr size_t kHeaderBytes = 32;

    size_t countPages(bool residentOnly) const {
        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        size_t count = 0;
        std::vector<unsigned char> in(m_rangeBytes / page);
        for (char* range : m_ranges) {
            const quintptr from = (quintptr(range) + 2 * page - 1) & ~(page - 1);
            const quintptr to = ((quintptr(range) + m_rangeBytes) & ~(page - 1)) - page;
            const size_t n = (to - from) / page;
            if (!residentOnly) {
                count += n;
                continue;
            }
            // Unmapped: the heap's end came down over it.
            if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0)
                continue;
            for (size_t i = 0; i < n; ++i)
                count += in[i] & 1;
        }
        return count;
    }

    const size_t m_rangeBytes;
    std::vector<char*> m_ranges;
    std::vector<void*> m_live;
};

// The heap's bytes in use: what the give-back holds of it while it trims shows here.
size_t heapInUse() {
    return mallinfo2().uordblks;
}

// chosen: what else the GUI thread may allocate while a test watches the heap.
constexpr size_t kOtherUse = 1 << 20;

// The pages a give-back keeps resident for the next window, at most.
size_t keptPages() {
    return NS_Utilities::kFreeRangesKeptForTheNextWindow / size_t(sysconf(_SC_PAGESIZE));
}

long faultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// What a window builds: blocks of a widget's size, each written. Written without a memory
// checker's look at its own records, whose first touches would count as the window's faults.
class BuiltWindow {
public:
    explicit BuiltWindow(size_t bytes) {
        m_blocks.reserve(bytes / kBlockBytes + 1);
        for (size_t made = 0; made < bytes; made += kBlockBytes) {
            m_blocks.push_back(__libc_malloc(kBlockBytes));
            touch(static_cast<char*>(m_blocks.back()));
        }
    }
    ~BuiltWindow() {
        for (void* block : m_blocks)
            __libc_free(block);
    }
    BuiltWindow(const BuiltWindow&) = delete;
    BuiltWindow& operator=(const BuiltWindow&) = delete;

private:
    static constexpr size_t kBlockBytes = 256;
    __attribute__((no_sanitize("address", "thread"))) static void touch(char* block) {
        for (size_t i = 0; i < kBlockBytes; i += 64)
            static_cast<volatile char*>(block)[i] = 1;
    }
    std::vector<void*> m_blocks;
};

// Every free range inside the heap that a block of bytes fits, taken by blocks of that size while it
// lives (the allocator puts each in the smallest that holds it, until one comes from the heap's top):
// ranges made after it are the only ones such a block fits.
class FitsTaken {
public:
    explicit FitsTaken(size_t bytes) {
        for (;;) {
            const auto top = quintptr(sbrk(0)) - mallinfo2().keepcost;
            void* block = __libc_malloc(bytes);
            if (!block || quintptr(block) >= top) {
                __libc_free(block);
                break;
            }
            m_blocks.push_back(block);
        }
    }
    ~FitsTaken() {
        for (void* block : m_blocks)
            __libc_free(block);
    }
    FitsTaken(const FitsTaken&) = delete;
    FitsTaken& operator=(const FitsTaken&) = delete;

private:
    std::vector<void*> m_blocks;
};

// A block of bytes made and written whole, as a picture read is uncompressed, and let go: the faults
// its writing took.
__attribute__((no_sanitize("address", "thread"))) long faultsWritingABlock(size_t bytes) {
    auto* block = static_cast<char*>(__libc_malloc(bytes));
    if (!block)
        return std::numeric_limits<long>::max();
    const long before = faultsOfThisThread();
    for (size_t i = 0; i < bytes; i += 64)
        static_cast<volatile char*>(block)[i] = 1;
    const long faults = faultsOfThisThread() - before;
    __libc_free(block);
    return faults;
}

// Calls what each turn of the event loop, from its making until its end.
class EachTurn {
public:
    explicit EachTurn(std::function<void()> what) {
        QObject::connect(&m_timer, &QTimer::timeout, std::move(what));
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};
#endif

class IdleGiveBack : public ::testing::Test {
protected:
    void SetUp() override {
        NS_Utilities::registerImageCollection(QStringLiteral("first"), QStringLiteral(":/test-images/first"));
        NS_Utilities::letGoOfUnusedPictures();
    }
    void TearDown() override { NS_Utilities::unregisterImageCollection(QStringLiteral("first")); }
};

// The give-back comes once the event loop turns after the close, with no wait at all: never
// inside the close, with its deletion, and then the closed window's picture is let go.
TEST_F(IdleGiveBack, ComesAfterAWindowClosedNeverInsideTheClose) {
    NS_Utilities::CIdleGiveBack giveBack(0);
    const QPointer<QWidget> window = shownWindow();
    test_support::deliverPosted();
    EXPECT_EQ(giveBack.givenBack(), 0) << "nothing closed";
    ASSERT_GT(NS_Utilities::pictureStoreSize().held, 0);

    // A cut of the window's picture as a control keeps it: under the picture's own key.
    const QString cut = QStringLiteral("cut-%1").arg(window->findChild<QLabel*>()->pixmap().cacheKey());
    QPixmapCache::insert(cut, QPixmap(4, 4));

    DuringTheClose during(giveBack, window);
    ASSERT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(during.givenBack(), 0);
    EXPECT_EQ(giveBack.givenBack(), 0);
    EXPECT_GT(NS_Utilities::pictureStoreSize().unused, 0);

    EXPECT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() == 1; }));
    EXPECT_EQ(NS_Utilities::pictureStoreSize().held, 0);
    QPixmap found;
    EXPECT_FALSE(QPixmapCache::find(cut, &found)) << "a cut of a picture let go stays in the cache for good";
    test_support::deliverPosted();
    EXPECT_EQ(giveBack.givenBack(), 1) << "once for a close";
}

// While a nested event loop runs (a dialog the user answers), nothing is given back; it comes
// once the loop has ended.
TEST_F(IdleGiveBack, WaitsForANestedEventLoopToEnd) {
    NS_Utilities::CIdleGiveBack giveBack(0);
    int givenInside = -1;
    bool givenAfter = false;
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        QEventLoop inner;
        QTimer::singleShot(0, &inner, [&] {
            shownWindow()->close();
            // Turns of the inner loop in which the give-back is due.
            for (int turn = 0; turn < 5; ++turn)
                test_support::deliverPosted();
            givenInside = giveBack.givenBack();
            inner.quit();
        });
        inner.exec();
        givenAfter = test_support::processUntil([&] { return giveBack.givenBack() == 1; });
        outer.quit();
    });
    outer.exec();
    EXPECT_EQ(givenInside, 0);
    EXPECT_TRUE(givenAfter);
}

#ifdef __GLIBC__
// A large page a give-back handed back in part stays whole and all of it taken until it is split:
// the give-back splits the large pages the heap was readied in once it has handed back its ranges,
// in a turn after the close, never inside it; what is still in use stays, with its contents. Alike
// for the idle give-back and those at once.
TEST_F(IdleGiveBack, SplitsTheLargePagesItHandedBackInPartAfterTheCloseKeepingWhatIsInUse) {
    const std::size_t large = test_support::largePagesOnRequest();
    if (large == 0)
        GTEST_SKIP() << "the kernel makes no large pages on request";
    const struct {
        const char* way;
        std::function<bool(std::function<void()>)> giveBack;
    } ways[] = {
        {"idle",
         [](const std::function<void()>& afterTheClose) {
             NS_Utilities::CIdleGiveBack giveBack(0);
             shownWindow()->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             afterTheClose();
             return test_support::processUntil([&] { return giveBack.givenBack() == 1; }, 60000);
         }},
        {"at once",
         [](const std::function<void()>&) {
             NS_Utilities::giveBackUnusedMemory();
             return true;
         }},
        {"the editor's at once",
         [](const std::function<void()>&) {
             NS_Utilities::CIdleGiveBack giveBack(std::numeric_limits<int>::max());
             giveBack.giveBackNow();
             return giveBack.givenBack() == 1;
         }},
    };
    // What earlier tests brought in as large pages is not this test's to count.
    while (!NS_Utilities::splitLargePagesHandedBack(std::numeric_limits<qint64>::max())) {
    }
    constexpr std::size_t kLive = 64 << 10;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        void* mapped = mmap(nullptr, 2 * large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        auto* start = reinterpret_cast<char*>((quintptr(mapped) + large - 1) & ~quintptr(large - 1));
        const auto from = quintptr(start);
        NS_Utilities::makeResidentInLargePages(start, large);
        if (test_support::largePagesIn(from, from + large).kilobytes != long(large / 1024)) {
            munmap(mapped, 2 * large);
            GTEST_SKIP() << "no large page made here";
        }
        for (std::size_t at = 0; at < kLive; ++at)
            start[at] = char(at * 7 + 1);
        ASSERT_EQ(madvise(start + kLive, large - kLive, MADV_DONTNEED), 0);

        const long splitBefore = test_support::largePagesSplit();
        long splitInTheClose = -1;
        ASSERT_TRUE(way.giveBack([&] { splitInTheClose = test_support::largePagesSplit() - splitBefore; }));
        EXPECT_GE(test_support::largePagesSplit() - splitBefore, 1);
        if (splitInTheClose >= 0)
            EXPECT_EQ(splitInTheClose, 0);
        EXPECT_EQ(test_support::largePagesIn(from, from + large).resident, long(kLive / 1024));
        std::size_t changed = 0;
        for (std::size_t at = 0; at < kLive; ++at)
            changed += start[at] != char(at * 7 + 1);
        EXPECT_EQ(changed, 0u);
        munmap(mapped, 2 * large);
    }
}

// After Close All the heap held some 70 MB in 2,000 free ranges, and one trim kept the event loop
// for up to seconds. The ranges go back over turns of the event loop, and what arrives meanwhile
// (here a timer of each turn) is handled while part of them is given back.
TEST_F(IdleGiveBack, GivesTheHeapsFreeRangesBackOverTurnsThatLetWhatArrivesBeHandled) {
    FreedRanges freed;
    const size_t before = freed.residentPages();
    ASSERT_GT(before, freed.pages() * 9 / 10);
    NS_Utilities::CIdleGiveBack giveBack(0);
    bool handledWhilePartGiven = false;
    const EachTurn watch([&] {
        const size_t resident = freed.residentPages();
        if (giveBack.givenBack() == 0 && resident < before && resident > before / 10)
            handledWhilePartGiven = true;
    });
    shownWindow()->close();
    ASSERT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() == 1; }, 60000));
    EXPECT_LT(freed.residentPages(), before / 20 + keptPages());
    EXPECT_TRUE(handledWhilePartGiven);
    EXPECT_EQ(giveBack.putOffs(), 0);
}

// The heap's free ranges go back in turns that each do a counted piece of work, within their step's
// budget whatever the clock: holding them, letting them go and trimming (neighbours held from one
// range count once), splitting large pages; the ranges not kept for the next window take many
// turns.
TEST_F(IdleGiveBack, EachTurnOfTheTrimKeepsWithinItsStepsBudget) {
    using Heap = NS_Utilities::CHeapSlices;
    const struct {
        const char* step;
        int budget;
        int leastTurns;
    } steps[] = {
        {Heap::kHoldStep, 1024, 2},
        {Heap::kHandBackStep, 16, 16},
        {Heap::kSplitStep, 4, 0},
    };
    FreedRanges freed;
    NS_Utilities::CIdleGiveBack giveBack(0);
    shownWindow()->close();
    ASSERT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() == 1; }, 60000));
    EXPECT_LT(freed.residentPages(), freed.pages() / 20 + keptPages());
    std::map<std::string, int> turns;
    for (const NS_Utilities::CIdleGiveBack::TurnTaken& turn : giveBack.lastTurnsTaken()) {
        const auto row = std::find_if(std::begin(steps), std::end(steps),
                                      [&](const auto& s) { return turn.step == QLatin1String(s.step); });
        if (row == std::end(steps))
            continue;
        EXPECT_EQ(turn.budget, row->budget) << row->step;
        EXPECT_LE(turn.work, row->budget) << row->step;
        ++turns[row->step];
    }
    for (const auto& s : steps)
        EXPECT_GE(turns[s.step], s.leastTurns) << s.step;
}

// A key pressed while the ranges go back: what the give-back held of the heap goes back to it
// before anything else happens, and once the editor is left alone again the rest is given back,
// with nothing left held.
TEST_F(IdleGiveBack, InputPutsTheRestOffAndItComesOnceTheEditorIsLeftAlone) {
    FreedRanges freed;
    const size_t before = freed.residentPages();
    const size_t inUse = heapInUse();
    NS_Utilities::CIdleGiveBack giveBack(0);
    QWidget target;
    bool pressed = false;
    bool heldBeforePress = false;
    bool letGoAfterPress = false;
    const EachTurn watch([&] {
        if (giveBack.givenBack() != 0)
            return;
        if (!pressed) {
            heldBeforePress = heldBeforePress || heapInUse() > inUse + kOtherUse;
            if (freed.residentPages() < before) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
                QCoreApplication::sendEvent(&target, &press);
                pressed = true;
            }
        } else if (heapInUse() <= inUse + kOtherUse) {
            letGoAfterPress = true;
        }
    });
    shownWindow()->close();
    ASSERT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() == 1; }, 60000));
    EXPECT_TRUE(heldBeforePress);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(giveBack.putOffs(), 1);
    EXPECT_TRUE(letGoAfterPress) << "what the give-back held stayed held after the press";
    EXPECT_LT(freed.residentPages(), before / 20 + keptPages());
    EXPECT_LE(heapInUse(), inUse + kOtherUse);
}

// The editor quits while its ranges go back: the event loop ends at the turn, and the give-back,
// deleted with the editor, leaves nothing of the heap held.
TEST_F(IdleGiveBack, QuittingWhileTheRangesGoBackEndsAndLeavesNothingHeld) {
    FreedRanges freed;
    const size_t before = freed.residentPages();
    const size_t inUse = heapInUse();
    auto giveBack = std::make_unique<NS_Utilities::CIdleGiveBack>(0);
    QEventLoop loop;
    bool quitWhileHeld = false;
    const EachTurn watch([&] {
        if (freed.residentPages() < before && giveBack->givenBack() == 0) {
            quitWhileHeld = heapInUse() > inUse + kOtherUse;
            loop.quit();
        }
    });
    // chosen: a bound for a test that fails, never reached by one that passes.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, [] { shownWindow()->close(); });
    loop.exec();
    EXPECT_TRUE(quitWhileHeld);
    giveBack.reset();
    EXPECT_LE(heapInUse(), inUse + kOtherUse);
}

// The editor's give-back at once (what a reopening after the idle one is measured against) is
// the idle one whole, within the call: each step of the editor's to its end, however many calls
// it asks for, in their order, then the pictures no window holds, and the heap's free ranges given
// back; with nothing of it left to come when the editor is left alone.
TEST_F(IdleGiveBack, AtOnceTakesEveryStepToItsEndThenThePicturesAndTheHeap) {
    NS_Utilities::CIdleGiveBack giveBack(std::numeric_limits<int>::max());
    std::vector<QString> taken;
    int sharesLeft = 3;
    giveBack.addStep(QStringLiteral("shares"), 1, [&](int, int& work) {
        taken.push_back(QStringLiteral("share"));
        work = 1;
        return --sharesLeft == 0;
    });
    giveBack.addStep(QStringLiteral("look"), 1, [&](int, int& work) {
        work = 1;
        // The pictures go after every step: what a step lets go of may hold the last copy.
        taken.push_back(NS_Utilities::pictureStoreSize().unused > 0 ? QStringLiteral("pictures held")
                                                                    : QStringLiteral("pictures gone"));
        return true;
    });
    NS_Utilities::loadPixmap(QStringLiteral("only_first.png"));
    ASSERT_GT(NS_Utilities::pictureStoreSize().unused, 0);
    QPixmapCache::insert(QStringLiteral("cut"), QPixmap(8, 8));
    const FreedRanges freed;
    const size_t before = freed.residentPages();

    giveBack.giveBackNow();

    EXPECT_EQ(taken, (std::vector<QString>{QStringLiteral("share"), QStringLiteral("share"),
                                           QStringLiteral("share"), QStringLiteral("pictures held")}));
    EXPECT_EQ(NS_Utilities::pictureStoreSize().unused, 0);
    QPixmap cut;
    EXPECT_FALSE(QPixmapCache::find(QStringLiteral("cut"), &cut));
    EXPECT_LE(freed.residentPages(), keptPages());
    EXPECT_LT(freed.residentPages(), before);
    EXPECT_EQ(giveBack.givenBack(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(taken.size(), 4u) << "nothing left to come";
}

// After a give-back the next window builds first on the smallest free ranges of the heap, where
// the allocator puts a block before it splits a larger one: their pages stay resident, up to the
// amount kept, so that the window finds them without a fault each; the larger ranges go back.
// Alike for the idle give-back and the one at once.
TEST_F(IdleGiveBack, KeepsTheSmallestFreeRangesForTheNextWindowAndGivesTheRestBack) {
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    for (const auto& way : kWaysOfGivingBack) {
        SCOPED_TRACE(way.way);
        // chosen: a window's worth of small ranges, and larger ones beyond what is kept, each
        // below the size the allocator maps on its own.
        FreedRanges small(256, 24 << 10, false);
        FreedRanges large(1000, 40 << 10, false);
        small.letGo();
        large.letGo();
        ASSERT_GT(large.pages() * page, NS_Utilities::kFreeRangesKeptForTheNextWindow * 2);
        ASSERT_TRUE(way.giveBack());
        EXPECT_GT(small.residentPages(), small.pages() * 9 / 10);
        EXPECT_LE(large.residentPages(), keptPages());

        const long before = faultsOfThisThread();
        const BuiltWindow window(small.pages() * page);
        EXPECT_LT(faultsOfThisThread() - before, long(small.pages() / 10)) << "of " << small.pages();
    }
}

// What the smallest free ranges leave of the amount kept for the next window stays at the heap's
// free end: a block that no kept range holds (a large picture uncompressed again) goes there, and
// finds its pages resident. The rest of the end goes back.
TEST_F(IdleGiveBack, WhatTheSmallestRangesLeaveOfTheAmountKeptStaysAtTheHeapsEnd) {
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    // chosen: a few free ranges inside the heap, far less than the amount kept.
    const FreedRanges small(64, 24 << 10);
    // What a closed window leaves at the heap's end: written, then freed.
    constexpr size_t kEndBytes = 96 << 10;
    void* end = __libc_malloc(kEndBytes);
    ASSERT_NE(end, nullptr);
    std::memset(end, 1, kEndBytes);
    __libc_free(end);
    const struct mallinfo2 before = mallinfo2();
    // Where what the tests before left free inside the heap fills the amount kept (the C library's
    // heap serves the whole process, not only these blocks, unless a memory checker serves it),
    // nothing of the end is to stay.
    if (before.fordblks - before.keepcost > NS_Utilities::kFreeRangesKeptForTheNextWindow - (1 << 20))
        GTEST_SKIP() << "the heap holds " << (before.fordblks - before.keepcost) << " bytes free inside";
    ASSERT_GE(before.keepcost, kEndBytes);

    // The end's pages the window wrote.
    const quintptr from = (quintptr(end) + 2 * page - 1) & ~quintptr(page - 1);
    const quintptr to = (quintptr(end) + kEndBytes) & ~quintptr(page - 1);
    if (from < quintptr(sbrk(0)) - before.keepcost)
        GTEST_SKIP() << "a free range inside the heap took the block";
    const auto residentOfTheEnd = [&] {
        std::vector<unsigned char> in((to - from) / page);
        if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0)
            return size_t(0); // unmapped: the end came down over it
        size_t resident = 0;
        for (unsigned char flags : in)
            resident += flags & 1;
        return resident;
    };
    ASSERT_EQ(residentOfTheEnd(), (to - from) / page);

    NS_Utilities::giveBackUnusedMemory();

    EXPECT_GE(mallinfo2().keepcost + page, before.keepcost);
    EXPECT_EQ(residentOfTheEnd(), (to - from) / page);
}

// A large picture a window showed is let go at the give-back and read again, uncompressed into a
// block of its uncompressed size, when a window shows it next: where the allocator puts that block
// (the smallest free range that holds it) stays resident through the give-back, within the amount
// kept, though the smallest free ranges alone would fill that amount. Alike for the idle
// give-back and the ones at once.
TEST_F(IdleGiveBack, KeepsWhereALargePictureLetGoIsReadAgain) {
    const QString collection = QStringLiteral("large");
    NS_Utilities::registerImageCollection(collection, QStringLiteral(":/test-large"));
    const QString name = QStringLiteral("flat.ppm");
    const auto page = size_t(sysconf(_SC_PAGESIZE));
    for (const auto& way : kWaysOfGivingBack) {
        SCOPED_TRACE(way.way);
        // Shown, then no longer: what the give-back lets go tells the block it is read into.
        {
            const QPixmap shown = NS_Utilities::loadPixmap(name);
            ASSERT_FALSE(shown.isNull());
            NS_Utilities::letGoOfUnusedPictures();
            EXPECT_TRUE(NS_Utilities::blocksOfPicturesLetGo(0).empty()) << "a picture still shown";
        }
        NS_Utilities::letGoOfUnusedPictures();
        const std::vector<size_t> blocks = NS_Utilities::blocksOfPicturesLetGo(0);
        ASSERT_EQ(blocks.size(), 1u);
        const size_t bytes = blocks.front();
        ASSERT_GT(bytes, size_t(80 * 80 * 11)) << "its text, uncompressed";
        EXPECT_EQ(NS_Utilities::blocksOfPicturesLetGo(bytes + 1).size(), 0u);

        // What closing windows left: a range a little larger than the block among more small
        // ranges than the amount kept holds, all written, then freed; no other free range inside the
        // heap holds the block.
        const FitsTaken others(bytes);
        FreedRanges small(1200, 24 << 10, false);
        FreedRanges itsRange(1, bytes + 8 * page, false);
        small.letGo();
        itsRange.letGo();
        ASSERT_GT(small.pages() * page, NS_Utilities::kFreeRangesKeptForTheNextWindow);

        ASSERT_TRUE(way.giveBack());
        EXPECT_TRUE(NS_Utilities::blocksOfPicturesLetGo(0).empty())
            << "told to the give-back that kept its place";
        EXPECT_LE(small.residentPages() + itsRange.residentPages(), keptPages());

        // Read again: its block is written where it lands, on pages that stayed.
        EXPECT_LT(faultsWritingABlock(bytes), long(bytes / page / 4)) << "of " << bytes / page << " pages";
    }
    NS_Utilities::unregisterImageCollection(collection);
}
#endif

} // namespace
