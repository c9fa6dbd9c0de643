// The stock part of the memory API: everything that needs no memory model.
//
// An implementation derives from StdIMemAPI_zel7a, calls initialize() first
// in its own initialisation and then stores its companion QObject in
// m_qself; it implements the operations left pure here (IUnknown's, the
// value, dirty and send operations, named-address resolution, library, undo,
// effect and synchronisation services). Its teardown stops the worker
// (stopWorker, without holding the memory mutex) and calls terminate() last.
//
// Operations given here either carry their final behaviour or a default the
// implementation may replace (stringList, translateErrorCode,
// forceRecursiveUpdate, registerWindowControl, undo, totalRecall,
// cancelRecall, setOnline, serviceFrequentTasks, stream documents, HX716,
// meters, fsNotifier, uiEvent).
#pragma once

#include "memapi/IMemAPI.h"
#include "memapi/MemoryMutex.h"
#include "memapi/TimingPolicy.h"
#include "memapi/memapi_export.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QUuid>
#include <atomic>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

class QTimer;

class ZEL7A_MEMAPI_EXPORT StdIMemAPI_zel7a : public IMemAPIxtnd {
public:
    StdIMemAPI_zel7a();
    ~StdIMemAPI_zel7a() override;

    long MAPI_stringList(int tableId, QStringList* list) override;
    long MAPI_translateErrorCode(long code, QString* text) override;
    long MAPI_forceRecursiveUpdate(QWidget* root) override;
    long MAPI_associateEditor(short element, short parameter, short channel, int kind, const QUuid& editor,
                              int index) override;
    long MAPI_getAssociatedEditor(short element, short parameter, short channel, int kind, QUuid& editor,
                                  int& index) override;
    long MAPI_registerWindowControl(const char* name, const QUuid& editor, int index) override;
    long MAPI_sendWindowControl(const char* name, unsigned short value) override;
    long MAPI_performUndoRedo(bool undo) override;
    long MAPI_save4undo(TMemProxy_zel7a* proxy) override;
    // The default refuses the buffer: the caller keeps it.
    long MAPI_pushUndoObject(QBuffer* buffer) override;
    long MAPI_flushUndoBuffers() override;
    QBuffer* MAPI_createUndoObject() override;
    long MAPI_totalRecall(void* selection, bool upload, unsigned options, IMPClientProgressHandler* progress,
                          long* status) override;
    long MAPI_recallFeatureSet(unsigned long* a, unsigned short** b, unsigned long* c, bool* d,
                               unsigned long* e) override;
    void MAPI_cancelRecall() override;
    long MAPI_ignoreIntermediateChanges() override;
    long MAPI_setIgnoreIntermediateChanges(bool ignore) override;
    long MAPI_closingDown(bool set) override;
    QObject* MAPI_qself() override;
    unsigned MAPI_online() override;
    long MAPI_setOnline(unsigned state) override;
    // The key's observer is made (or the given one entered, then owned by the
    // dictionary) only when the key has none; the binder's process slot is
    // connected directly, once per call.
    long MAPI_registerObserver(TMemProxyBasic_zel7a* binder, quint32 key,
                               TObserverProxy_zel7a* observer) override;
    long MAPI_unregisterObserver(TMemProxyBasic_zel7a* binder, quint32 key) override;
    TObserverProxy_zel7a* MAPI_findObserver(quint32 key, long* status) override;
    // Deletes the observers it made that no bound object is connected to any more (their windows
    // closed), so that what a window's binding made goes with the window; the next bind to the key
    // makes one afresh. The meter's and the time code's observers stay: the console link holds
    // them. Answers how many went: at most atMost, so that a caller can spread many over turns of
    // the event loop (fewer than atMost: none is left). On the GUI thread, outside any bind.
    int releaseUnwatchedObservers(int atMost = std::numeric_limits<int>::max());
    // How many observers the dictionary holds; unwatchedOnly: those no bound object is connected to.
    int observerCount(bool unwatchedOnly = false);
    // Deletes the library slot objects that hold nothing a fresh one would not (no undo steps, no
    // entry image, no row of an open list following them), so that what a closed window's rows
    // asked for goes with the window; the next ask makes one afresh. Looks at atMost of them at
    // most, going on from where the last call stopped, so that a caller can spread them over turns
    // of the event loop; looked, if given, is set to how many it looked at. True once it reached
    // the last (the next call starts over at the first). On the GUI thread, outside any library
    // operation. This memory API makes no slot objects.
    virtual bool releaseUnheldLibraryInfo(int atMost = std::numeric_limits<int>::max(),
                                          int* looked = nullptr) {
        (void)atMost;
        if (looked)
            *looked = 0;
        return true;
    }
    // How many library slot objects the memory API holds.
    virtual int libraryInfoCount() { return 0; }
    unsigned MAPI_dirtyMaskAll(long* status) override;
    unsigned MAPI_dirtyMaskObservers(long* status) override;
    unsigned MAPI_dirtyMaskConsole(long* status) override;
    // Binding as it acts on a proxy; resolution of the text stays with the
    // implementation (MAPI_resolveNamedAddress), and memoryModelReady says
    // whether it can resolve now.
    long MAPI_bindProxy(TMemProxy_zel7a* proxy, int channel) override;
    long MAPI_bindChildProxies(QObject* root, int channel) override;
    // Without a mutex (before initialize, after terminate) lock answers
    // kMAPI_Failed and does nothing.
    long MAPI_lock(bool lock) override;
    long MAPI_tryLock() override;
    long MAPI_suspendNotifications(bool suspend) override;
    // The one reply waiter that sees incoming replies (null removes it). A
    // waiter is taken only from inside its wait(); any other is refused
    // (kMAPI_Failed) and nothing changes.
    long MAPI_setResponseHandler(TResponseHandler_zel7a* handler) override;
    // Creates and starts the worker on the first call.
    MemAPITask_zel7a* MAPI_task(long* status) override;
    long MAPI_blocked() override;
    long MAPI_associate(TMIDIProxyInOut_zel7a* proxy, IPrefsQuery* prefs, int portIndex,
                        IClientServices* services) override;
    long MAPI_setWorkspace(QMdiArea* workspace) override;
    QMdiArea* MAPI_workspace(long* status) override;
    TMIDIProxyInOut_zel7a* MAPI_ioProxy(int index) override;
    int MAPI_proxiesNeeded() override;
    IClientServices* MAPI_cs() override;
    IPrefsQuery* MAPI_prefs() override;
    int MAPI_valueFromFloat(int displayType, float number, short element) override;
    int MAPI_sampleRate(long* status) override;
    long MAPI_faderValueFromStep(int* inOut, short element, short parameter, int step) override;
    long MAPI_faderStepFromValue(int* inOut, short element, short parameter, int value) override;
    IMemAPIxtnd* MAPI_extension(long* status) override;
    QObject* MAPI_blinkingTimer(bool* state, long* status) override;
    long MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) override;
    long MAPI_slotSignal(const char* slot, QObject* sender, const char* signal, bool connect) override;
    long MAPI_serviceFrequentTasks() override;
    int MAPI_MPNotify(const tagMPMSG& message) override;
    long MAPI_saveViaStream(QDataStream& stream) override;
    long MAPI_loadViaStream(QDataStream& stream) override;
    long MAPI_getIndParamEditState(short element, short parameter, short channel, bool& shown,
                                   bool& enabled) override;
    long MAPI_saveIStream(IStream* stream) override;
    long MAPI_loadIStream(IStream* stream) override;
    long MAPI_readMIDIFromPort(int port, const void* data, int length, bool statusStripped,
                               bool ignore) override;
    long MAPI_setPortsFromPreferences() override;
    int MAPI_getHX716FromInpatch(short element, short parameter, short channel, bool* notFound,
                                 TSingleBaseAddress* address, long* status) override;
    long MAPI_setHX716FromInpatch(short element, short parameter, short channel, int value) override;
    long MAPI_reqMeterData(bool on, TMemProxyBasic_zel7a* proxy, short a, short b, short c) override;
    const unsigned short* MAPI_meterTable(int kind, int& size, long* status) override;
    long MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic_zel7a* proxy) override;
    QObject* MAPI_fsNotifier(long* status) override;
    long MAPI_uiEvent(unsigned code) override;
    long MAPI_suspended() override;
    long initialize() override;
    long terminate() override;

    // Outside the table.

    // The times this memory API and its worker use. Every time read as the
    // memory API goes takes a new setting at once; the worker and the blink
    // timer keep those of their making, so set them before either is made.
    const TimingPolicy& timing() const { return m_timing; }
    virtual void setTiming(const TimingPolicy& timing) { m_timing = timing; }

    // The installed reply waiter, read under the memory mutex.
    TResponseHandler_zel7a* responseHandler();
    // Removes the waiter only while it is still the installed one; a waiter
    // installed after it stays. Answers whether it was removed.
    bool clearResponseHandler(TResponseHandler_zel7a* expected);

    // Flips the blink phase (the companion's toggleBlinkOnOffState slot
    // calls it).
    void toggleBlinkState();
    bool blinkState() const { return m_blinkState; }
    // Read without the memory mutex by whoever sends (the worker too).
    quint8 deviceNumber() const { return m_deviceNumber.load(std::memory_order_relaxed); }

    // A QObject that lives from initialize() to terminate(): work queued for
    // later watches it to learn that this memory API is gone (MemAPIRef).
    QObject* lifetimeAnchor() const { return m_anchor; }

    // Asks the worker to end, waits for it without ever terminating it, and
    // deletes it. Never call it while holding the memory mutex: the worker
    // may need it to finish.
    void stopWorker();
    // The memory mutex, for the holder checks of code that must not run under it.
    const TMemoryMutex* memoryMutex() const { return m_mutex; }
    // Deletes the stopped workers nobody can be using any more (the memory mutex is free).
    void deleteRetiredWorkers(bool force = false);

    // Whether an edit marked for the console may go there now. The worker asks it under the
    // memory mutex as it takes the edit's console mark, so that an answer of no and the
    // console's return can never fall between taking the mark and sending it. Answering no,
    // the memory API has counted the edit as one the console did not get. Yes by default.
    virtual bool consoleTakesEdits();
    // The worker took edits' console marks that the console accepted but did not get (the send
    // was refused, or the worker was stopping): they are not sent again. Any thread, without
    // the memory mutex. The default does nothing.
    virtual void editsNotSent();

protected:
    // A proxy bound to another memory API lets go of it (TMemProxy_zel7a::leaveMemAPI); called
    // before a bind takes this one's mutex.
    void leaveOtherMemAPI(TMemProxy_zel7a* proxy);
    // Whether named addresses can be resolved now (the memory model exists).
    virtual bool memoryModelReady() const;
    // The number table of a display type, for MAPI_valueFromFloat (the third
    // argument of that operation is handed through). None by default.
    virtual std::span<const float> valueNumberTable(int displayType, short variant) const;

    struct TEditorAssociation {
        QUuid editor;
        int index = 0;
    };

    // The state below is shared with the implementation; the dictionary,
    // the editor map, the suspend counter and the closing-down flag are only
    // touched under the memory mutex.
    TMemoryMutex* m_mutex = nullptr;
    QObject* m_qself = nullptr;
    QTimer* m_blinkTimer = nullptr;
    MemAPITask_zel7a* m_task = nullptr;
    // Stopped workers not yet deleted: a caller that fetched one with MAPI_task may still use it
    // while it holds the memory mutex, so one is deleted only once that mutex is free.
    std::vector<MemAPITask_zel7a*> m_retiredWorkers;
    std::mutex m_retiredGuard;
    TMIDIProxyInOut_zel7a* m_midiProxy = nullptr;
    IPrefsQuery* m_prefs = nullptr;
    IClientServices* m_clientServices = nullptr;
    // Owns its observers, except one the meter key's removal takes out.
    QHash<quint32, TObserverProxy_zel7a*> m_observers;
    QPointer<QMdiArea> m_workspace;
    QMap<QString, TEditorAssociation> m_editors;
    // Written once with its final value, under the memory mutex: a message
    // built meanwhile carries the old number or the new one, never another.
    std::atomic<quint8> m_deviceNumber{0};
    bool m_closingDown = false;
    bool m_ignoreIntermediate = false;
    unsigned m_online = 1;
    bool m_blinkState = false;
    qint32 m_suspendCount = 0;
    TResponseHandler_zel7a* m_responseHandler = nullptr;
    TimingPolicy m_timing;

private:
    QObject* m_anchor = nullptr;

    StdIMemAPI_zel7a(const StdIMemAPI_zel7a&) = delete;
    StdIMemAPI_zel7a& operator=(const StdIMemAPI_zel7a&) = delete;
};
