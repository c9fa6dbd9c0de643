// The factory, the memory API's life, its online state and its host hooks,
// without a memory map.

#include "LinkTestSupport.h"

#include "console/link/OrlanIMemAPIQObject.h"
#include "console/link/OrlanMemAPIFactory_zel7a.h"
#include "memapi/MemAPITask_zel7a.h"
#include "memapi/TMemProxy_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"
#include "memapi/TResponseHandler_zel7a.h"

#include <QBuffer>
#include <QDir>
#include <QSet>
#include <QMainWindow>
#include <QMdiArea>
#include <gtest/gtest.h>
#include <thread>

using namespace link_test;

namespace {

// An identifier the memory API does not answer.
constexpr CFUUIDBytes kOtherID = {0x6E, 0x5C, 0xB2, 0x4E, 0xA0, 0xBB, 0x40, 0x0D,
                                  0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A};

// The process's threads by their kernel ids. A thread another test ended may still be listed for
// a while after its QThread reported it finished, so threads are told apart by id, not counted.
QSet<QString> threadIds() {
    // On Linux /proc/self/task holds one directory per thread, named by its kernel id. The filters
    // drop "." and "..", so every name left is a thread.
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

// MemAPI_Factory hands out one shared object and adds a reference per call, so each call needs its
// own Release. Creating memory APIs works the other way round: each query for kIMemAPIInterfaceID
// makes a new object that the caller must release.
TEST(Factory, OneFactoryManyMemoryAPIs) {
    OrlanMemAPIFactory_zel7a* factory = MemAPI_Factory();
    OrlanMemAPIFactory_zel7a* again = MemAPI_Factory();
    ASSERT_EQ(factory, again);
    EXPECT_EQ(factory->referenceCount(), 2);

    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(factory->QueryInterface(kIMemAPIInterfaceID, &first), kMAPI_OK);
    EXPECT_EQ(factory->QueryInterface(kIMemAPIInterfaceID, &second), kMAPI_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);

    // Starts out non-null, so the null check after the refused query proves that the factory
    // cleared it.
    void* other = &first;
    EXPECT_EQ(factory->QueryInterface(kIUnknownInterfaceID, &other), kMAPI_NoInterface);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(factory->QueryInterface(kIMemAPIInterfaceID, nullptr), kMAPI_NoInterface);

    // Both memory APIs go first. The factory's count then runs from 2 to 1 to 0, which shows that
    // they left no reference behind on it, and current() turns null only at 0.
    static_cast<IMemAPI*>(first)->Release();
    static_cast<IMemAPI*>(second)->Release();
    EXPECT_EQ(factory->Release(), 1);
    EXPECT_EQ(OrlanMemAPIFactory_zel7a::current(), factory);
    EXPECT_EQ(factory->Release(), 0);
    EXPECT_EQ(OrlanMemAPIFactory_zel7a::current(), nullptr);
}

TEST(MemAPI, QueryInterfaceAnswersItsTwoIdentifiers) {
    MemAPIPtr api = makeMemAPI();
    void* out = nullptr;
    EXPECT_EQ(api->QueryInterface(kIUnknownInterfaceID, &out), kMAPI_OK);
    // The cast matters: out is an untyped pointer, so it has to be compared with the address of
    // the IMemAPI part of the object.
    EXPECT_EQ(out, static_cast<IMemAPI*>(api.get()));
    // Three is the smart pointer's own reference, the one the successful query added and the one
    // added here. The two releases below give back the last two and leave the first to the
    // pointer.
    EXPECT_EQ(api->AddRef(), 3);
    api->Release();
    api->Release();
    // Here out still holds the address from the first query, so finding it null afterwards shows
    // that a refused query overwrites it.
    EXPECT_EQ(api->QueryInterface(kOtherID, &out), kMAPI_NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(api->MAPI_extension(nullptr), api.get());
}

// Works with a plain pointer instead of MemAPIPtr, since the test itself has to make the last
// Release and see it return 0.
TEST(MemAPI, LastReleaseLeavesNoThreadRunning) {
    const QSet<QString> before = threadIds();
    // The threads that were not there before the memory API.
    const auto itsThreads = [&before] { return threadIds() - before; };
    IMemAPI* api = new OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, shortTiming());
    MemAPITask_zel7a* worker = api->MAPI_task(nullptr);
    ASSERT_NE(worker, nullptr);
    // Waits until the worker really runs. Releasing earlier could end the test before there was a
    // thread to stop, and the empty set at the end would prove nothing.
    EXPECT_TRUE(processUntil([worker] { return worker->isRunning(); }));
    EXPECT_FALSE(itsThreads().isEmpty());
    EXPECT_EQ(api->Release(), 0);
    // A finished thread leaves the process list a moment after it returned.
    EXPECT_TRUE(processUntil([&] { return itsThreads().isEmpty(); })) << itsThreads().size();
}

TEST(OnlineState, OneAfterConstructionThreeWhenTheConsoleSpeaks) {
    MemAPIPtr api = makeMemAPI();
    EXPECT_EQ(api->MAPI_online(), 1u);
    QList<bool> online;
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::onlineChanged, &context,
                     [&](bool on) { online.append(on); });
    // The alive message of device 0.
    const quint8 alive[] = {0xF0, 0x7D, 0x10, 0x3E, 0x0F, 0x7F, 0xF7};
    // Read on the thread that owns the companion, so the state is already 3 and the signal already
    // delivered when the call returns; no event loop turn is needed.
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, alive, int(sizeof alive), false, false), kMAPI_OK);
    EXPECT_EQ(api->MAPI_online(), 3u);
    EXPECT_EQ(online, QList<bool>{true});
    // Another device's message is not this console: dropped (the dispatch
    // answers 0 whatever it does with a message).
    api->consoleNotResponding();
    // Differs from the alive message above only in its third byte, 0x13 instead of 0x10. The state
    // was put back to 1 just before, because a state still at 3 could not show whether this
    // message had been dropped.
    const quint8 otherDevice[] = {0xF0, 0x7D, 0x13, 0x3E, 0x0F, 0x7F, 0xF7};
    EXPECT_EQ(api->MAPI_processMIDI(otherDevice, int(sizeof otherDevice), false, false), kMAPI_OK);
    EXPECT_EQ(api->MAPI_online(), 1u);
}

TEST(OnlineState, SilenceForTheAlivePeriodDropsTheConsole) {
    MemAPIPtr api = makeMemAPI();
    QList<bool> online;
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::onlineChanged, &context,
                     [&](bool on) { online.append(on); });
    // One sign of life and no more: the state is 3 at once, and falls back to 1 while processUntil
    // runs the event loop.
    api->consoleAlive();
    ASSERT_EQ(api->MAPI_online(), 3u);
    EXPECT_TRUE(processUntil([&] { return api->MAPI_online() == 1u; }));
    ASSERT_GE(online.size(), 2);
    EXPECT_FALSE(online.last());
}

TEST(OnlineState, AliveFromAnotherThreadIsCarriedToTheGuiThread) {
    MemAPIPtr api = makeMemAPI(consoleStays(shortTiming()));
    // The thread is joined before the state is read, so consoleAlive has returned by then. The
    // state is still 1 because the change waits for this thread's event loop, which first runs in
    // processUntil.
    std::thread([&] { api->consoleAlive(); }).join();
    EXPECT_EQ(api->MAPI_online(), 1u);
    EXPECT_TRUE(processUntil([&] { return api->MAPI_online() == 3u; }));
}

// A message leaves only if the console is online, an output is attached, the bytes are not null
// and the length is not 0. Each refused call lacks one of these, except the first, which lacks
// both of the first two.
TEST(ConsoleGate, MessagesLeaveOnlyWhenFullyOnline) {
    // Made first, so that it outlives the memory API that sends through it.
    RecordingProxy recorder;
    MemAPIPtr api = makeMemAPI();
    const quint8 bytes[] = {0xF0, 0xF7};
    EXPECT_EQ(api->MAPI_sendMIDI(bytes, 2), kMAPI_Failed);
    api->consoleAlive();
    EXPECT_EQ(api->MAPI_sendMIDI(bytes, 2), kMAPI_Failed) << "no output yet";
    recorder.attachTo(*api);
    EXPECT_EQ(api->MAPI_sendMIDI(bytes, 2), kMAPI_OK);
    EXPECT_EQ(api->MAPI_sendMIDI(nullptr, 2), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_sendMIDI(bytes, 0), kMAPI_Failed);
    // Of the five calls, only the one that returned kMAPI_OK reached the output.
    EXPECT_EQ(recorder.sent().size(), 1);
}

TEST(ConsoleGate, TimeCodeStopMessageAndObserver) {
    // Made first, so that it outlives the memory API that sends through it.
    RecordingProxy recorder;
    MemAPIPtr api = makeMemAPI();
    recorder.attachTo(*api);
    api->consoleAlive();
    ObserverCounter proxy;
    EXPECT_EQ(api->MAPI_reqTimeCodeCounter(true, &proxy), kMAPI_OK);
    TObserverProxy_zel7a* observer = api->MAPI_findObserver(kTimeCodeObserverKey, nullptr);
    ASSERT_NE(observer, nullptr);
    // Activating the registered observer is what calls the proxy, so the count rises without a
    // time code message from the console.
    observer->activate(nullptr);
    EXPECT_EQ(proxy.calls, 1);

    // Forgets whatever was sent so far, so that the stop message must be the only one recorded.
    recorder.clear();
    EXPECT_EQ(api->MAPI_reqTimeCodeCounter(false, &proxy), kMAPI_OK);
    ASSERT_EQ(recorder.sent().size(), 1);
    EXPECT_EQ(recorder.sent().first(), QByteArray::fromHex("f07d303e0f2b7ff7"));
    // The same observer is activated again after the stop. The count stays at 1, so stopping cuts
    // the proxy off from the observer.
    observer->activate(nullptr);
    EXPECT_EQ(proxy.calls, 1);
}

TEST(HostHooks, WindowControlNamesAreEightCharacters) {
    MemAPIPtr api = makeMemAPI();
    const QUuid editor = QUuid::createUuid();
    // Seven characters, one short, so it is refused just like a null name.
    EXPECT_EQ(api->MAPI_registerWindowControl("SCENE01", editor, 1), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_registerWindowControl(nullptr, editor, 1), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_registerWindowControl("SCENELIB", editor, 1), kMAPI_OK);
    // Sending is not implemented even for the name registered just above; registering and sending
    // succeed or fail apart.
    EXPECT_EQ(api->MAPI_sendWindowControl("SCENELIB", 1), kMAPI_NotImplemented);
}

TEST(HostHooks, LibraryNamesAndFileFlags) {
    MemAPIPtr api = makeMemAPI();
    QString name;
    // Index 11 is the last valid one, and 12 is refused below by setter and getter alike. A name
    // not yet set reads as eight dashes.
    EXPECT_EQ(api->MAPI_libraryName(11, &name), kMAPI_OK);
    EXPECT_EQ(name, QStringLiteral("--------"));
    int changed = 0;
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::softVersionChanged, &context,
                     [&] { ++changed; });
    // The name keeps its trailing spaces when read back. Only this accepted call emits
    // softVersionChanged; the refused index 12 does not, so the count ends at 1.
    EXPECT_TRUE(api->setLibraryName(3, QStringLiteral("IN CH   ")));
    EXPECT_FALSE(api->setLibraryName(12, QStringLiteral("x")));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(api->MAPI_libraryName(3, &name), kMAPI_OK);
    EXPECT_EQ(name, QStringLiteral("IN CH   "));
    EXPECT_EQ(api->MAPI_libraryName(12, &name), kMAPI_Failed);

    EXPECT_EQ(api->MAPI_setLibraryFileDirty(12, true), kMAPI_Failed);
    EXPECT_FALSE(api->MAPI_libraryFileDirty(5, nullptr));
    EXPECT_EQ(api->MAPI_setLibraryFileDirty(5, true), kMAPI_OK);
    EXPECT_TRUE(api->MAPI_libraryFileDirty(5, nullptr));
    EXPECT_EQ(api->MAPI_setLibraryFileName(2, QStringLiteral("out.lib")), kMAPI_OK);
    EXPECT_EQ(api->MAPI_libraryFileName(2, nullptr), QStringLiteral("out.lib"));
    // A file name that was never set is a null string, which QString tells apart from an empty
    // one.
    EXPECT_TRUE(api->MAPI_libraryFileName(3, nullptr).isNull());
}

TEST(HostHooks, CloseQueryNamesTheModifiedLibraries) {
    MemAPIPtr api = makeMemAPI();
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped(&prompts);
    EXPECT_TRUE(api->libraryFileCloseQuery(nullptr));
    EXPECT_TRUE(prompts.asked.isEmpty());

    // The flags are raised out of index order, and a single question names all three libraries,
    // joined by slashes.
    api->MAPI_setLibraryFileDirty(9, true);
    api->MAPI_setLibraryFileDirty(0, true);
    api->MAPI_setLibraryFileDirty(5, true);
    // No refuses the close and keeps the flags, so the next query asks again. Yes allows it and
    // clears them. With no flag raised, the query agrees without asking.
    prompts.answer = QMessageBox::No;
    EXPECT_FALSE(api->libraryFileCloseQuery(nullptr));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Current Session"));
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral(
                  "Library file has been modified. Close Current Session anyway?\n\n(Scene/Input EQ/GEQ)"));
    EXPECT_TRUE(api->MAPI_libraryFileDirty(9, nullptr));

    prompts.answer = QMessageBox::Yes;
    EXPECT_TRUE(api->libraryFileCloseQuery(nullptr));
    EXPECT_FALSE(api->MAPI_libraryFileDirty(9, nullptr));
}

TEST(Document, ClearingTellsTheHostBeforeButNotAfterForKindZero) {
    MemAPIPtr api = makeMemAPI();
    RecordingServices services;
    api->MAPI_associate(nullptr, nullptr, 0, &services);
    OrlanIMemAPIQObject* document = api->companion();
    document->DSL_setDocumentPath(QStringLiteral("/tmp/show.QNE"));
    document->DSL_setDocumentDirty(true);
    document->DSL_clearDocument(0);
    // The host hears of the close once, with a null widget. Kind 0 stops there, while kind 1 below
    // also reports the rebuilt memory.
    EXPECT_EQ(services.closeCalls, QList<QWidget*>{nullptr});
    EXPECT_EQ(services.rebuiltCalls, 0);
    EXPECT_FALSE(document->DSL_documentNamed());
    EXPECT_FALSE(document->DSL_documentDirty());
    EXPECT_TRUE(document->DSL_documentPath().isNull());
    document->DSL_clearDocument(1);
    EXPECT_EQ(services.rebuiltCalls, 1);
    EXPECT_EQ(document->DSL_documentTitle(), QStringLiteral("ZEL7A Editor"));
    EXPECT_EQ(document->DSL_extension(0), QStringLiteral(".QNE"));
    EXPECT_EQ(document->DSL_extensionDescription(1), QStringLiteral("Console File"));
}

TEST(Document, ClearingRebuildsTheMemoryWithNothingQueued) {
    MemAPIPtr api = makeMemAPI();
    // Set with send 1, so element 39 has changes pending when the document is cleared. They must
    // go with the old value, or they would outlive the memory they describe.
    api->MAPI_setValue(39, 0, 3, 700, kDirtyMaskAll, 1);
    api->pushUndoStep(new QBuffer, true, false);
    api->companion()->DSL_clearDocument(0);
    EXPECT_EQ(api->MAPI_getValue(39, 0, 3, false, nullptr), 0);
    // kMAPI_Failed is the "no" of this question: neither the console flag nor the observer flag is
    // left on the element.
    EXPECT_EQ(api->MAPI_elementDirty(39, kDirtyMaskConsole | kDirtyMaskObservers), kMAPI_Failed);
    EXPECT_FALSE(api->MAPI_canUndo());
    EXPECT_EQ(api->MAPI_numElements(nullptr), 402);
}

TEST(Document, ClosingAsksAboutLibraryFilesAndAsksTheConsoleAgain) {
    // Made first, so that it outlives the memory API that sends through it.
    RecordingProxy recorder;
    // The console stays for the whole test: the questions go out on a later turn of the event loop.
    MemAPIPtr api = makeMemAPI(consoleStays(shortTiming()));
    recorder.attachTo(*api);
    api->consoleAlive();
    // Drops the messages sent on coming online, so whatever is recorded later follows from the
    // close.
    recorder.clear();
    RecordingPrompts prompts;
    NS_Utilities::ScopedUserPrompts scoped(&prompts);
    api->MAPI_setValue(39, 0, 3, 700, kDirtyMaskAll, 0);
    // With the document itself clean, the modified library file is what is left to ask about.
    api->companion()->DSL_setDocumentDirty(false);
    api->MAPI_setLibraryFileDirty(0, true);

    prompts.answer = QMessageBox::No;
    // Answering No makes the close fail and keeps the value at 700, yet the console is still asked
    // again afterwards.
    EXPECT_TRUE(NS_Utilities::TDocuSaveLoad_zel7a::DSL_failed(api->companion()->DSL_closeDocument()));
    EXPECT_EQ(api->MAPI_getValue(39, 0, 3, false, nullptr), 700);
    EXPECT_TRUE(processUntil([&] { return !recorder.sent().isEmpty(); }));

    prompts.answer = QMessageBox::Yes;
    EXPECT_EQ(api->companion()->DSL_closeDocument(), 0);
    EXPECT_EQ(api->MAPI_getValue(39, 0, 3, false, nullptr), 0);
    // After the successful close, intermediate changes must no longer be ignored, or the flag
    // would carry over into the next document.
    EXPECT_EQ(codeSaysYes(api->MAPI_ignoreIntermediateChanges()), false);
}

TEST(Document, ANewSamplingRateEmptiesTheUndoLists) {
    MemAPIPtr api = makeMemAPI();
    api->pushUndoStep(new QBuffer, true, false);
    // The undo lists need not be empty when this call returns, so the test waits for that through
    // the event loop.
    api->MAPI_setValue(312, 0, 0, 2, kDirtyMaskAll, 0);
    EXPECT_TRUE(processUntil([&] { return !api->MAPI_canUndo(); }));
}

TEST(Document, OnlyTheThreeDocumentKindsAreWritten) {
    MemAPIPtr api = makeMemAPI();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Kind 3 is refused before a byte reaches the stream, so a failed write leaves the caller's
    // data as it was.
    EXPECT_TRUE(
        NS_Utilities::TDocuSaveLoad_zel7a::DSL_failed(api->companion()->DSL_writeDocument(stream, 3)));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(ReplyWaiter, CancellingEndsTheWaitWithItsCode) {
    MemAPIPtr api = makeMemAPI();
    auto* waiter = new TResponseHandler_zel7a(*api);
    std::thread canceller([&] {
        // Cancelling before the waiter is registered would not reach it, and the wait would then
        // run its full 600000 ms, ten minutes. So this thread spins until the memory API names
        // this waiter as its current one.
        while (api->responseHandler() != waiter)
            std::this_thread::yield();
        api->MAPI_cancelRecall();
    });
    // The waiter deletes itself later.
    EXPECT_EQ(waiter->wait(nullptr, 0, 600000), kMAPI_Cancelled);
    canceller.join();
    // The ended wait must also have unregistered the waiter. It deletes itself later, and a
    // pointer left here would dangle.
    EXPECT_EQ(api->responseHandler(), nullptr);
}

TEST(MeterScales, StatedRanges) {
    MemAPIPtr api = makeMemAPI();
    int first = 0;
    int count = 0;
    // On success the call fills in where the scale starts and how many entries it has: 60 from 256
    // on, so the last is 315. For a meter without a scale, such as 7, it returns false.
    ASSERT_TRUE(api->meterScale(1121, &first, &count));
    EXPECT_EQ(first, 256);
    EXPECT_EQ(count, 60);
    ASSERT_TRUE(api->meterScale(6, &first, &count));
    EXPECT_EQ(first, 88);
    EXPECT_FALSE(api->meterScale(7, &first, &count));
}

} // namespace
