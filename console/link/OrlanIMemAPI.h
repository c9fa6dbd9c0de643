// The memory API of the console library: IMemAPI and IMemAPIxtnd over the
// console memory model. The host gets one from the factory (MemAPI_Factory,
// OrlanMemAPIFactory_zel7a); every window reads and writes the console
// memory through it, and it keeps the memory in step with the console.
//
// Life cycle: the constructor initialises everything (name dictionary,
// memory mutex, companion QObject, warning window, timers, memory model) and
// leaves the online state at 1; the last Release tears it down on the GUI
// thread: the worker is asked to end and waited for (never killed), then the
// memory model goes, then the mutex and the companion.
//
// Threads: value operations may be called from any thread and hold the
// recursive memory mutex for their body; whatever touches widgets, timers or
// the companion's signals runs on the GUI thread, carried there when called
// elsewhere.
#pragma once

#include "console/link/NamedAddressCache.h"
#include "console/link/SendPacer.h"
#include "console/link/SysexCodec.h"
#include "memapi/StdIMemAPI_zel7a.h"
#include "memapi/TObserverProxy_zel7a.h"

#include <QBitArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The online state's bits (MAPI_online): the link is wanted; the console
// answers and is idle. Both together: fully online.
namespace NSOnlineState {
constexpr unsigned kLinkWanted = 1;
constexpr unsigned kConsoleAnswers = 2;
constexpr unsigned kFullyOnline = kLinkWanted | kConsoleAnswers;
} // namespace NSOnlineState

class CAppServer_zel7a;
class CChCopy;
class CCollectionBase;
class CElement;
class CLibraryBase;
class CMixerMemory;
class CSimpleNotifier_zel7a;
class CEffectDisp;
class OrlanCMixerMemory;
class OrlanIMemAPIQObject;
class QRecursiveMutex;
class QThread;
class TMeterObserverProxy;
class WarningStatus;
struct TMemoryTables;
struct __CFUUID;

class OrlanIMemAPI : public StdIMemAPI_zel7a {
public:
    // Entries of one library owner (a data type of the console) by number.
    using TSelectiveList = QMap<int, QBitArray>;
    enum TSelectiveListKind { kSelectiveReceive = 0, kSelectiveSend = 1 };

    // outer: the aggregating object, null when made by the factory;
    // factoryID: registered as a plug-in instance when registerFactory is
    // true. The times (the worker's, the console-alive period ...) come from
    // timing.
    OrlanIMemAPI(IUnknown* outer, const CFUUIDBytes& factoryID, bool registerFactory,
                 const TimingPolicy& timing = TimingPolicy());
    // The result of the initialisation (0).
    long initResult() const { return m_initResult; }

    // IUnknown
    long QueryInterface(CFUUIDBytes interfaceID, void** out) override;
    long AddRef() override;
    long Release() override;

    // Texts, undo, window controls.
    long MAPI_stringList(int tableId, QStringList* list) override;
    long MAPI_translateErrorCode(long code, QString* text) override;
    long MAPI_forceRecursiveUpdate(QWidget* root) override;
    long MAPI_registerWindowControl(const char* name, const QUuid& editor, int index) override;
    long MAPI_performUndoRedo(bool undo) override;
    long MAPI_save4undo(TMemProxy_zel7a* proxy) override;
    long MAPI_pushUndoObject(QBuffer* buffer) override;
    long MAPI_flushUndoBuffers() override;
    void MAPI_cancelRecall() override;

    // Online state.
    unsigned MAPI_online() override;
    long MAPI_setOnline(unsigned state) override;

    // Parameter access.
    int MAPI_numElements(long* status) override;
    int MAPI_numParams(short element, long* status) override;
    int MAPI_numChannels(short element, long* status) override;
    int MAPI_defaultValue(short element, short parameter, short channel, int kind, long* status) override;
    int MAPI_minValue(short element, short parameter, short channel, long* status) override;
    int MAPI_maxValue(short element, short parameter, short channel, long* status) override;
    int MAPI_getValue(short element, short parameter, short channel, bool raw, long* status) override;
    long MAPI_setValue(short element, short parameter, short channel, int value, unsigned mask,
                       int send) override;
    long MAPI_getValueForConsole(long* value, short element, short parameter, short channel) override;
    long MAPI_elementDirty(short element, unsigned mask) override;
    long MAPI_testAndClearDirty(short element, short parameter, short channel, unsigned mask,
                                bool clear) override;
    long MAPI_valueText(short channel, int displayType, QString* text, QPixmap* picture, int value, bool flag,
                        short element, short parameter) override;
    int MAPI_totalChannelCount(long* status) override;
    int MAPI_isSameParamGroup(short element, short parameterA, short parameterB, long* status) override;
    long MAPI_sendsWholeElement(short element) override;
    long MAPI_editValue(short element, short parameter, short channel, int value, unsigned mask) override;

    // Named addresses.
    long MAPI_resolveNamedAddress(TAddressList* list, const QString& name) override;
    long MAPI_resolveAddressTable(TAddressTableRow* table) override;

    // Messages to and from the console. A send may wait (pacing): never call
    // MAPI_sendMIDI or the two parameter senders while holding the memory
    // mutex. The dispatch always answers 0; what it cannot read it drops.
    long MAPI_sendMIDI(const void* data, int length) override;
    long MAPI_processMIDI(const void* data, int length, bool statusStripped, bool ignore) override;
    long MAPI_sendParamValue(short element, short parameter, short channel, unsigned value) override;
    long MAPI_sendParamValues(short element, short parameter, short channel) override;

    // Host hooks.
    long MAPI_serviceFrequentTasks() override;
    long MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic_zel7a* proxy) override;
    QObject* MAPI_fsNotifier(long* status) override;
    // module, point, channel: a meter module (378 to 392), its point and
    // channel.
    long MAPI_reqMeterData(bool on, TMemProxyBasic_zel7a* proxy, short module, short point,
                           short channel) override;
    long MAPI_setMetersActive(bool on) override;
    // A meter scale: its ascending level codes closed by 65535, with size
    // the number of codes before the end mark.
    const unsigned short* MAPI_meterTable(int kind, int& size, long* status) override;
    long MAPI_uiEvent(unsigned code) override;
    long MAPI_requestStartupData() override;
    bool MAPI_isLoadLocked() override;

    // Library file state and the console's library names.
    long MAPI_setLibraryFileDirty(unsigned kind, bool dirty) override;
    bool MAPI_libraryFileDirty(unsigned kind, long* status) override;
    long MAPI_setLibraryFileName(unsigned kind, const QString& name) override;
    QString MAPI_libraryFileName(unsigned kind, long* status) override;
    long MAPI_setReceiveReadOnlyEntries(bool receive) override;
    int MAPI_outEQLibraryFlag() override;
    long MAPI_setOutEQLibraryFlag(int flag) override;
    long MAPI_libraryName(int kind, QString* name) override;
    // Raw records of library entries (0-11; entries above the last name a channel's current
    // settings), collections (-1 to -7) and the plug-in card store (1965, slot x 512 + scene).
    long MAPI_readLibraryEntry(bool keepTitles, int library, unsigned short entry, int reserved, void* buffer,
                               int size, long* recordSize) override;
    // flag true writes without the recall flag. The model's code: 0, -2, -3, -5, -6, -11 ...
    long MAPI_writeLibraryEntry(int library, unsigned short entry, int reserved, const void* data, int size,
                                bool flag) override;

    // Name-list sections 0-20 as CSV text (21: the largest size); every failure is 0x80000008.
    long MAPI_nameListSize(short section, unsigned* size) override;
    long MAPI_exportNameList(short section, char* buffer, unsigned* length) override;
    long MAPI_importNameList(short section, const char* text, int length) override;

    // The editor document in a host's stream (editor-file layout), under the memory mutex. A load
    // reads the stream whole on trial first: a stream that does not read whole changes nothing, is
    // left where it was and gives a negative code. A stream that does is read into a cleared
    // memory, as File > Open reads a file (the mutex is let go while the memory is cleared); the
    // document's path, name and modified mark stay as they were. Library files with unsaved
    // changes are asked about first, as at File > Open (No: DSL_cancelled, nothing changed).
    long MAPI_saveViaStream(QDataStream& stream) override;
    long MAPI_loadViaStream(QDataStream& stream) override;

    bool MAPI_canUndo() override;
    bool MAPI_canRedo() override;
    bool releaseUnheldLibraryInfo(int atMost = std::numeric_limits<int>::max(),
                                  int* looked = nullptr) override;
    int libraryInfoCount() override;

    // Services whose console side is not in this library yet: they answer
    // kMAPI_NotImplemented (or 0 / false / null) and change nothing.
    long MAPI_pairChannels(short element, short channelA, short channelB, bool resetBoth) override;
    long MAPI_unpairChannels(short element, short channelA, short channelB) override;
    long MAPI_libraryInfo(int library, int entry, COrlanLibInfoBase** info, TLibraryGeometry* geometry,
                          unsigned accessorKind, qint8 slotCode) override;
    int MAPI_effectTypeFromName(const char* name, int* typeInOut, long* status) override;
    long MAPI_effectTitle(int rack, QString* title) override;
    long MAPI_effectTypeName(QString* name, int type) override;
    long MAPI_effectTypeIOText(QString* text, int type) override;
    int MAPI_selectedEffectRack(long* status) override;
    long MAPI_selectEffectRack(int rack, bool send) override;
    long MAPI_changeEffectType(unsigned effectEntry, int rack) override;
    long MAPI_effectControlInfo(int* address, int* control, QString* label, short* element, short* parameter,
                                int rack, char* visible) override;
    int MAPI_getHX716FromPatchSource(unsigned source, short element, short parameter, short channel,
                                     bool* notFound, TSingleBaseAddress* address, long* status) override;
    long MAPI_setHX716FromPatchSource(int source, short element, short parameter, short channel,
                                      int value) override;
    long MAPI_runSync(void* selection, bool upload, unsigned options, IMPClientProgressHandler* progress,
                      long* status, QProgressDialog* dialog) override;
    // MAPI_runSync without a progress dialog.
    long MAPI_totalRecall(void* selection, bool upload, unsigned options, IMPClientProgressHandler* progress,
                          long* cancelFlag) override;
    int MAPI_sceneReadOnlyMax() override;
    bool MAPI_sceneReadOnlyMaxRaised() override;
    bool MAPI_canPasteChannel(unsigned stripChannel) override;
    long MAPI_copyChannelSettings(unsigned stripChannel) override;
    long MAPI_pasteChannelSettings(int stripChannel) override;
    long MAPI_moveChannel(int from, int to) override;
    int MAPI_canMoveChannel(int from, int to) override;
    bool MAPI_channelMovable(unsigned channel) override;
    long MAPI_sendEffectTrigger(const char* command, int rack, unsigned value) override;
    int MAPI_getHX716FromInpatch(short element, short parameter, short channel, bool* notFound,
                                 TSingleBaseAddress* address, long* status) override;
    long MAPI_setHX716FromInpatch(short element, short parameter, short channel, int value) override;

    // ---- outside the table

    // The memory model and its parts; null while no model exists.
    OrlanCMixerMemory* memoryModel() const { return m_model; }
    CElement** elements() const;
    CLibraryBase** libraries() const;
    CCollectionBase** collections() const;
    CEffectDisp* effectDisp() const;
    CChCopy* channelCopy() const;
    OrlanIMemAPIQObject* companion() const { return m_companion; }
    WarningStatus* warningStatus() const { return m_warningStatus; }

    // Replaces the memory model: stops the worker, empties the undo lists
    // and the library bookkeeping, destroys the model and, with create,
    // builds a fresh one in which nothing is marked for the console or the
    // observers.
    void rebuildMemory(bool create);
    // The same without stopping the worker, for a caller that holds the
    // memory mutex (and so must not wait for the worker). The worker reaches
    // the model only through locked operations, so it carries on with the
    // new one. A synchronisation still running must have been ended first
    // (endSyncBeforeRebuild), unless the caller does not hold the mutex.
    void replaceModel(bool create);
    // Cancels a synchronisation still running and waits until its thread has
    // ended, completing its reply waits at once; called without the memory
    // mutex, which the cancelled run takes on its way out. A finished task is
    // deleted unless MAPI_runSync is still running it.
    void endSyncBeforeRebuild();

    // A message came from the console (any thread).
    void consoleAlive();
    // The console-alive period passed without a message (GUI thread).
    void consoleNotResponding();
    // Under the memory mutex, as the console comes back: takes the console marks still waiting
    // for the worker (edits made while the console was away) and leaves their observers' marks;
    // answers whether there were any.
    bool takeUnsentConsoleMarks();
    // Under the memory mutex: an edit the console did not get, kept for the user's notice of
    // the kind its moment calls for (before any console answered, or while one was away).
    void noteEditNotSent();
    // A show was loaded into the memory (it is never sent): before any console answered, the
    // first that does is told it never had it.
    void noteShowLoaded();
    // Queues the re-synchronise check once; confirmSync runs it.
    void postConfirmSync();
    void confirmSync();
    // Whether a console message arrived while the console was busy, and no
    // warning has told the user since.
    bool consoleWasBusy() const { return m_consoleWasBusy.load(); }
    // Whether the console's markers say it is busy with a cascade synchronisation or a file
    // access; and how many of its messages found it so, since this memory API was made.
    bool consoleBusy();
    quint64 busyMessages() const { return m_busyMessages.load(); }
    // Whether edits were made while a console that had answered was away
    // (they are never sent later), and no warning has told the user since.
    bool editsWereNotSent() const { return m_editsNotSent.load(); }
    // Whether edits were made or a show was opened before any console
    // answered, and the first connection has not told the user yet that the
    // two differ.
    bool editsBeforeFirstAnswer() const { return m_editsBeforeFirstAnswer.load(); }
    // Whether a console has answered (the link was fully online) since this
    // memory API was made.
    bool consoleHasAnswered() const { return m_consoleHasAnswered.load(); }

    // Selective reception: entries the console changed on its own wait in
    // two lists until the host's synchronisation window takes them.
    void markSelectiveEntry(int owner, int entry, TSelectiveListKind list);
    void startSelectiveTimer();
    void startSelectiveBulkReception();

    // Asks about modified library files before the session closes; true
    // when closing may go on. Off the GUI thread, with a file modified: false.
    bool libraryFileCloseQuery(QWidget* parent);
    // The library files' modified marks, with the count of memory rebuilds
    // they were taken at.
    struct TLibraryFileMarks {
        QMap<int, bool> dirty;
        quint64 rebuilds = 0;
    };
    TLibraryFileMarks libraryFileMarks() const;
    // Gives back the marks the close question let go when the memory was not
    // rebuilt since: the session stayed, and its files are still unsaved.
    void restoreLibraryFileMarks(const TLibraryFileMarks& marks);
    // Tells the windows of library files that the files went with the
    // rebuilt memory (libAttrChanged with kLibAttrFilesReset for every
    // library). GUI thread, without the memory mutex: the windows read the
    // memory API again as they hear it.
    void announceLibraryFilesReset();

    // Opens (or, with an index above 16,383, toggles) window `index` of the
    // add-on with that class through the host.
    void openEditorWindow(const CFUUIDBytes& classId, int index);
    // Opens the effect editor of a rack (negative: the selected rack), or
    // closes it when it is the active window. From any thread.
    void toggleEffectEditor(bool flag, int rack);

    // The common road of every undo push: 1 when added, 0 when it replaced
    // an identical last undo step. The list takes the buffer.
    int pushUndoStep(QBuffer* buffer, bool toUndo, bool clearRedo);
    int undoCount() const;
    int redoCount() const;

    // The libraries' read-only maxima: set one (libraries 0-11; quiet announces nothing), put the
    // scene library's aside at 0 around a document load, and set back every maximum put aside.
    void setLibraryReadOnlyMax(int library, int number, bool quiet);
    void saveSceneReadOnlyMax(bool quiet);
    void restoreReadOnlyMaxima(bool quiet);
    // Every library slot object drops its undo list (after a full download).
    void clearLibraryInfoUndo();
    // Unlocks once the mutex the entry's slot object holds. Only for a caller on the thread that
    // holds it through the slot object's library operation, before it waits for the console.
    void releaseLibraryInfoLock(int library, int entry);
    // 1 when the entry (entry & 511; the scene library's for 1965) holds a valid record, else 0.
    int isEntryValid(int library, int entry);
    // A memory built as a document load starts from (the one a cleared document gets), tied to no
    // memory API, window or console: the load's trial read writes every record into it as the
    // load writes it, so that the trial answers what the load will do whatever show is open.
    // Null when no memory can be built.
    struct TFreshMemory {
        TFreshMemory();
        ~TFreshMemory();
        std::unique_ptr<TMemoryTables> tables; // outlives the model built over it
        std::unique_ptr<OrlanCMixerMemory> model;
    };
    std::unique_ptr<TFreshMemory> makeFreshMemory() const;
    // MAPI_writeLibraryEntry(library, entry, 0, data, size, true) into such a memory.
    static long writeFreshEntry(TFreshMemory& fresh, int library, unsigned short entry, const void* data,
                                int size);
    // Whether incoming read-only maxima are ignored (set around the synchronisation's bulk steps),
    // and whether entries in the console's read-only range are received.
    bool ignoreReadOnlyMaxima() const;
    void setIgnoreReadOnlyMaxima(bool ignore);
    bool receiveReadOnlyEntries() const;

    // The console's name of library n (0 to 11); false for another index.
    bool setLibraryName(int index, const QString& name);
    // The meter scale range of a selector; false for an unknown one.
    bool meterScale(int selector, int* first, int* count) const;
    // The meter distributor, made by the first meter request.
    TMeterObserverProxy* meterProxy() const;
    // The named addresses parsed over the current memory model.
    const TNamedAddressCache& namedAddresses() const { return m_namedAddresses; }

    // The pacing of messages to the console. Tests replace its clock and the
    // wait (both in milliseconds, null for the real ones) before anything is
    // sent: the two are not guarded against senders on other threads.
    void setPacingClock(SendPacer::Clock now, std::function<void(int)> wait);
    const SendPacer& pacer() const { return m_pacer; }
    // The pacing's limits follow the times too.
    void setTiming(const TimingPolicy& timing) override;

    // Signals of the companion, emitted on the GUI thread (carried there
    // when called elsewhere).
    void emitSynchronized();
    void emitSoftVersionChanged();
    void emitEditMenuChanged();
    void emitFrequentServiceEvent();
    void emitOnlineChanged();
    void emitLibAttrChanged(int library, int entry, int kind);

    // ---- library commands and synchronisation

    // The memory mutex for a caller outside the memory API that must hold it
    // (the library commands, tests): locked through it, its depth is kept.
    TMemoryMutex* lockableMemoryMutex() const { return m_mutex; }
    // A full synchronisation brought editor and console in line: no re-synchronise warning is owed.
    void clearResynchroniseWarnings() {
        m_consoleWasBusy = false;
        m_editsNotSent = false;
        m_editsBeforeFirstAnswer = false;
    }
    // Runs a send for the console at once on the calling thread, with every
    // level of the memory mutex this thread holds given up around it (the
    // console's reply is dispatched under that mutex) and taken again
    // afterwards; its code is kept as the last library send's.
    void sendLibraryCommand(const std::function<long()>& send);
    // The code of the last library command sent: 0, a console code, 1460
    // without a reply; 1 before any.
    long lastLibrarySendResult() const { return m_lastLibrarySend.load(); }
    // After a local store: the library's last-entry mark for every set but
    // the console's, the document modified, the undo lists flushed.
    void libraryStoredLocally();
    // After a local recall: the document modified, the undo lists flushed.
    void documentChangedByLibrary();
    void wakeWorker();
    // The synchronisation in progress or last run, null when none.
    QThread* syncTask() const { return m_syncTask; }
    // Cancels the synchronisation with code (marked cancelled first) and completes the reply
    // waiter in progress with 0x80000007; returns at once.
    void cancelSync(long code);
    // Waits up to ms for a cancelled synchronisation's thread to end, completing at once every
    // reply waiter it installs meanwhile; true when it ended (or none runs).
    bool waitForCancelledSync(int ms);

    // ---- where the protocol plugs in

    // Sends the start-up requests in order, stopping at the first that
    // fails; the last result, or 0x80000008 without a memory model.
    virtual long sendStartupRequests();
    // Asks the console for one parameter of the memory (global module, parameter, channel)
    // without waiting: the send's code, 0x80000008 for an address outside the memory. Without
    // the memory mutex: the send may wait.
    long requestConsoleParam(int element, int parameter, int channel);
    // Every event of the memory model for the dirty sets other than the
    // console's, under the memory mutex on the raising thread.
    virtual void memoryChanged(int event, qint32 value1, qint32 value2, qint32 value3, qint32 value4,
                               qint32 value5, quint32 clientMask);
    // A library command (or reply) from the console, body from its kind
    // byte 0x00 with its length, under the memory mutex; the installed
    // waiter has seen it already.
    virtual void libraryCommandReceived(ByteView body);

protected:
    ~OrlanIMemAPI() override;

    bool memoryModelReady() const override;
    // Fully online: edits go to the console. Under the memory mutex.
    bool consoleTakesEdits() override;
    void editsNotSent() override;
    std::span<const float> valueNumberTable(int displayType, short variant) const override;

private:
    // The raw entry write into a memory (the caller holds what guards it).
    static long writeEntryInto(OrlanCMixerMemory* model, int library, unsigned short entry,
                               const std::uint8_t* record, int size, bool flag);
    struct TWindowControl {
        QUuid editor;
        int index = 0;
    };
    friend class OrlanIMemAPIQObject;

    // The memory model's operation marks, which the memory mutex sets aside while a thread lets it
    // go in the middle of an operation, and checks whenever it becomes free.
    class TModelOperationMarks : public IMemoryOperationMarks {
    public:
        explicit TModelOperationMarks(OrlanIMemAPI& api) : m_api(api) {}
        std::any setAside() override;
        void putBack(std::any& marks) override;
        const char* markSet() const override;

    private:
        OrlanIMemAPI& m_api;
    };
    TModelOperationMarks m_operationMarks{*this};

    long initialise();
    void teardown();
    void detachCompanion();
    // Completes the installed reply waiter with code and uninstalls it; with onlyOf, only a waiter
    // made on that thread.
    void completeReplyWaiter(const QThread* onlyOf, long code);
    CElement* module(int element) const;
    bool addressValid(int element, int parameter, int channel) const;
    void announce(short element, short parameter, short channel);
    void alertObservers(int element, int parameter, int channel);
    // The effect type of rack c and its route, when kEffect parameter p of
    // rack c goes through the effect display.
    bool effectRouteFor(int parameter, int channel, int* displayIndex) const;
    // The controls behind kEffect parameter p of rack c under its type, and
    // the parameter behind the main control (-1 none).
    struct TEffectMapping {
        int type = 0;
        int mainIndex = 255;
        int secondIndex = 255;
        int behindMain = -1;
    };
    bool effectMappingFor(int parameter, int channel, TEffectMapping* mapping) const;
    int effectInfo(int parameter, int channel, int request, bool* routed) const;
    int displayVariant(int displayType);
    void setBusyMarkersIdle();
    void resetSceneReadOnlyMax();
    void setDocumentModified();
    // Runs work on the GUI thread: at once there, else posted (dropped when
    // this memory API is gone by then).
    void onGuiThread(std::function<void()> work);
    void post(std::function<void()> work);
    void refreshTree(QObject* root);
    // Every window of the workspace reads memory again, now (GUI thread).
    void refreshWorkspace();
    template <typename... Args>
    void emitFromCompanion(void (OrlanIMemAPIQObject::*signal)(Args...), Args... args);
    // The address of a limits query, whose channel may come as its
    // complement; false when it names nothing.
    bool limitsAddress(short element, short parameter, short* channel, long* status) const;

    // The incoming dispatch, under the memory mutex; each takes the body
    // from the kind byte on, with its length, and answers whether it
    // accepted the message.
    void dispatchChange(std::uint8_t kind, ByteView body);
    bool onParamChange(ByteView body);
    bool onWarningMessage(ByteView body);
    bool onLibraryName(ByteView body);
    bool onTimeCode(ByteView body);
    void deleteMeterProxy();

    long m_refCount = 1;
    IUnknown* m_outer;
    const __CFUUID* m_factoryID = nullptr;
    long m_initResult = 0;

    OrlanCMixerMemory* m_model = nullptr;
    // Emptied whenever m_model changes: the parses read its channel counts and maxima.
    TNamedAddressCache m_namedAddresses;
    std::unique_ptr<TMemoryTables> m_modelTables;
    TSelectiveList* m_pendingSelective[2] = {nullptr, nullptr};
    QTimer m_selectiveTimer;
    CSimpleNotifier_zel7a* m_fsNotifier = nullptr;
    QMap<int, bool> m_libraryFileDirty;
    QMap<int, QString> m_libraryFileName;
    quint64 m_rebuilds = 0;
    QMap<int, int> m_savedReadOnlyMax;
    // The library slot objects by library x 65,536 + entry x 4 + accessor kind; they go with the
    // memory model they reach.
    QMap<qint64, COrlanLibInfoBase*> m_libraryInfo;
    // Where the next releaseUnheldLibraryInfo goes on: the key it stopped before.
    qint64 m_releaseFrom = std::numeric_limits<qint64>::min();
    void deleteLibraryInfo();
    quint8 m_ignoreReadOnlyMaxima = 0;
    quint8 m_receiveReadOnlyEntries = 0;
    quint8 m_outEQLibraryFlag = 0;
    QMap<int, QPair<int, int>> m_meterScale;
    QThread* m_syncTask = nullptr;
    // MAPI_runSync calls still running their task: the task they run is not deleted under them.
    std::atomic<int> m_syncRuns{0};
    void deleteFinishedSyncTask();
    QRecursiveMutex* m_syncMutex = nullptr;
    QList<QBuffer*> m_undo;
    QList<QBuffer*> m_redo;
    QMap<QString, TWindowControl> m_windowControls;
    long m_pendingForcedUpdate = 0;
    WarningStatus* m_warningStatus = nullptr;
    std::atomic<bool> m_consoleWasBusy{false};
    std::atomic<quint64> m_busyMessages{0};
    std::atomic<bool> m_editsNotSent{false};
    std::atomic<bool> m_editsBeforeFirstAnswer{false};
    std::atomic<bool> m_consoleHasAnswered{false};
    std::atomic<bool> m_confirmationPosted{false};
    std::atomic<long> m_lastLibrarySend{1};

    SendPacer m_pacer;
    std::function<void(int)> m_pacingWait;
    TMeterObserverProxy* m_meterProxy = nullptr;
    // The time-code counter's observer, found on first use.
    QPointer<TObserverProxy_zel7a> m_timeCodeObserver;

    OrlanIMemAPIQObject* m_companion = nullptr;
    CAppServer_zel7a* m_appServer = nullptr;
};
