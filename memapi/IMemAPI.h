// The memory API: the only road from the host, the windows and the widgets to
// the console memory.
//
// Every deliverable calls it through its table, so the order of the virtual
// operations below is fixed: slots 0-2 are IUnknown's, 3-99 IMemAPI's (95 and
// 96 the destructor), 100-136 IMemAPIxtnd's, reached with MAPI_extension.
// Never insert, remove or reorder an operation.
//
// Conventions: a parameter address is three signed 16-bit numbers passed as
// element, parameter, channel; a negative number is refused. Yes/no
// operations answer code-style (0 yes, kMAPI_Failed no). A trailing long*
// status receives 0 or an error code when it is not null.
#pragma once

#include "memapi/MemAPITypes.h"
#include "memapi/host/IUnknown.h"
#include "memapi/memapi_export.h"

#include <QString>
#include <QtCore/qcontainerfwd.h>
#include <QtGlobal>

class QBuffer;
class QDataStream;
class QMdiArea;
class QObject;
class QPixmap;
class QProgressDialog;
class QUuid;
class QWidget;

class IMemAPIxtnd;
class MemAPITask_zel7a;
class TMemProxyBasic_zel7a;
class TMemProxy_zel7a;
class TObserverProxy_zel7a;
class TResponseHandler_zel7a;

// Host and console types the interface only passes along.
class COrlanLibInfoBase;
class IClientServices;
class IMPClientProgressHandler;
class IPrefsQuery;
class IStream;
class TMIDIProxyInOut_zel7a;
struct tagMPMSG;

// 276D36C7-A738-442A-A2E4-A54D6C41E304: the identifier the host asks the
// console library's factory for.
inline constexpr CFUUIDBytes kIMemAPIInterfaceID = {0x27, 0x6D, 0x36, 0xC7, 0xA7, 0x38, 0x44, 0x2A,
                                                    0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04};

class ZEL7A_MEMAPI_EXPORT IMemAPI : public IUnknown {
public:
    // One parameter: element, channel, parameter (this field order).
    struct TSingleBaseAddress {
        qint16 element = -1;
        qint16 channel = -1;
        qint16 parameter = -1;
    };
    // One resolved range of a named address. Until a proxy is bound the
    // channel holds a channel code and the parameter may be coded.
    struct TSingleAddress : TSingleBaseAddress {
        qint16 firstChannel = 0;
        qint16 channelCount = 0;
    };
    // The ranges of a resolved named address; the array is made with new[]
    // and freed with delete[] by whoever holds the list.
    struct TAddressList {
        quint32 count = 0;
        TSingleAddress* addresses = nullptr;
    };
    // One row of a name table for MAPI_resolveAddressTable; a row with a
    // null name ends the table.
    struct TAddressTableRow {
        const char* name;
        qint16 element;
        qint16 parameter;
    };
    // What MAPI_libraryInfo reports of a library.
    struct TLibraryGeometry {
        quint16 firstEntry = 0;
        quint16 lastEntry = 0;
        quint16 fixedReadOnlyMax = 0;
        qint32 recordSize = 0; // bytes of one record
        quint16 readOnlyMax = 0;
    };

    // slot 3: value names of a string table.
    virtual long MAPI_stringList(int tableId, QStringList* list) = 0;
    // 4: the message shown to the user for a code.
    virtual long MAPI_translateErrorCode(long code, QString* text) = 0;
    // 5: one refresh of every proxy under root (every workspace window when null).
    virtual long MAPI_forceRecursiveUpdate(QWidget* root) = 0;
    // 6, 7: which editor window belongs to an address and kind.
    virtual long MAPI_associateEditor(short element, short parameter, short channel, int kind,
                                      const QUuid& editor, int index) = 0;
    virtual long MAPI_getAssociatedEditor(short element, short parameter, short channel, int kind,
                                          QUuid& editor, int& index) = 0;
    // 8, 9: window-control names.
    virtual long MAPI_registerWindowControl(const char* name, const QUuid& editor, int index) = 0;
    virtual long MAPI_sendWindowControl(const char* name, unsigned short value) = 0;
    // 10-14: undo and redo.
    virtual long MAPI_performUndoRedo(bool undo) = 0;
    virtual long MAPI_save4undo(TMemProxy_zel7a* proxy) = 0;
    virtual long MAPI_pushUndoObject(QBuffer* buffer) = 0;
    virtual long MAPI_flushUndoBuffers() = 0;
    virtual QBuffer* MAPI_createUndoObject() = 0;
    // 15-17: synchronisation with the console.
    virtual long MAPI_totalRecall(void* selection, bool upload, unsigned options,
                                  IMPClientProgressHandler* progress, long* status) = 0;
    virtual long MAPI_recallFeatureSet(unsigned long* a, unsigned short** b, unsigned long* c, bool* d,
                                       unsigned long* e) = 0;
    virtual void MAPI_cancelRecall() = 0;
    // 18-23: flags and state.
    virtual long MAPI_ignoreIntermediateChanges() = 0;
    virtual long MAPI_setIgnoreIntermediateChanges(bool ignore) = 0;
    virtual long MAPI_closingDown(bool set) = 0;
    virtual QObject* MAPI_qself() = 0;
    virtual unsigned MAPI_online() = 0;
    virtual long MAPI_setOnline(unsigned state) = 0;
    // 24, 25: channel pairs.
    virtual long MAPI_pairChannels(short element, short channelA, short channelB, bool resetBoth) = 0;
    virtual long MAPI_unpairChannels(short element, short channelA, short channelB) = 0;
    // 26-28: counts.
    virtual int MAPI_numElements(long* status) = 0;
    virtual int MAPI_numParams(short element, long* status) = 0;
    virtual int MAPI_numChannels(short element, long* status) = 0;
    // 29-31: library entries and collections.
    virtual long MAPI_readLibraryEntry(bool flag, int library, unsigned short entry, int reserved,
                                       void* buffer, int size, long* recordSize) = 0;
    virtual long MAPI_writeLibraryEntry(int library, unsigned short entry, int reserved, const void* data,
                                        int size, bool flag) = 0;
    // The last two arguments are the console library's accessor kind and
    // plug-in slot code (a signed byte: -14 to -12 for card slots 1 to 3).
    virtual long MAPI_libraryInfo(int library, int entry, COrlanLibInfoBase** info,
                                  TLibraryGeometry* geometry, unsigned accessorKind, qint8 slotCode) = 0;
    // 32-34: the observer dictionary.
    virtual long MAPI_registerObserver(TMemProxyBasic_zel7a* binder, quint32 key,
                                       TObserverProxy_zel7a* observer) = 0;
    virtual long MAPI_unregisterObserver(TMemProxyBasic_zel7a* binder, quint32 key) = 0;
    virtual TObserverProxy_zel7a* MAPI_findObserver(quint32 key, long* status) = 0;
    // 35-39: parameter values.
    virtual int MAPI_defaultValue(short element, short parameter, short channel, int kind, long* status) = 0;
    virtual int MAPI_minValue(short element, short parameter, short channel, long* status) = 0;
    virtual int MAPI_maxValue(short element, short parameter, short channel, long* status) = 0;
    virtual int MAPI_getValue(short element, short parameter, short channel, bool raw, long* status) = 0;
    // send 1 queues the value for the console; 0 (and any other value, such
    // as 2) writes and announces without queuing it.
    virtual long MAPI_setValue(short element, short parameter, short channel, int value, unsigned mask,
                               int send) = 0;
    // 40-42: the dirty masks (8191, 2, 32).
    virtual unsigned MAPI_dirtyMaskAll(long* status) = 0;
    virtual unsigned MAPI_dirtyMaskObservers(long* status) = 0;
    virtual unsigned MAPI_dirtyMaskConsole(long* status) = 0;
    // 43-45: named addresses and binding.
    virtual long MAPI_resolveNamedAddress(TAddressList* list, const QString& name) = 0;
    virtual long MAPI_bindProxy(TMemProxy_zel7a* proxy, int channel) = 0;
    virtual long MAPI_bindChildProxies(QObject* root, int channel) = 0;
    // 46-51: the memory mutex, notifications, reply waiter and worker.
    virtual long MAPI_lock(bool lock) = 0;
    virtual long MAPI_tryLock() = 0;
    virtual long MAPI_suspendNotifications(bool suspend) = 0;
    virtual long MAPI_setResponseHandler(TResponseHandler_zel7a* handler) = 0;
    virtual MemAPITask_zel7a* MAPI_task(long* status) = 0;
    virtual long MAPI_blocked() = 0;
    // 52, 53: MIDI bytes to and from the console.
    virtual long MAPI_sendMIDI(const void* data, int length) = 0;
    virtual long MAPI_processMIDI(const void* data, int length, bool statusStripped, bool ignore) = 0;
    // 54-60: what the host hands over.
    virtual long MAPI_associate(TMIDIProxyInOut_zel7a* proxy, IPrefsQuery* prefs, int portIndex,
                                IClientServices* services) = 0;
    virtual long MAPI_setWorkspace(QMdiArea* workspace) = 0;
    virtual QMdiArea* MAPI_workspace(long* status) = 0;
    virtual TMIDIProxyInOut_zel7a* MAPI_ioProxy(int index) = 0;
    virtual int MAPI_proxiesNeeded() = 0;
    virtual IClientServices* MAPI_cs() = 0;
    virtual IPrefsQuery* MAPI_prefs() = 0;
    // 61-63: what the worker reads.
    virtual long MAPI_getValueForConsole(long* value, short element, short parameter, short channel) = 0;
    virtual long MAPI_elementDirty(short element, unsigned mask) = 0;
    virtual long MAPI_testAndClearDirty(short element, short parameter, short channel, unsigned mask,
                                        bool clear) = 0;
    // 64-68: value conversions.
    virtual int MAPI_valueFromFloat(int displayType, float number, short element) = 0;
    virtual long MAPI_valueText(short channel, int displayType, QString* text, QPixmap* picture, int value,
                                bool flag, short element, short parameter) = 0;
    virtual int MAPI_sampleRate(long* status) = 0;
    virtual long MAPI_faderValueFromStep(int* inOut, short element, short parameter, int step) = 0;
    virtual long MAPI_faderStepFromValue(int* inOut, short element, short parameter, int value) = 0;
    // 69: this object through the extension table.
    virtual IMemAPIxtnd* MAPI_extension(long* status) = 0;
    // 70-74
    virtual long MAPI_resolveAddressTable(TAddressTableRow* table) = 0;
    virtual int MAPI_totalChannelCount(long* status) = 0;
    virtual QObject* MAPI_blinkingTimer(bool* state, long* status) = 0;
    virtual long MAPI_sendParamValue(short element, short parameter, short channel, unsigned value) = 0;
    // A plain truth value: 1 or 0.
    virtual int MAPI_isSameParamGroup(short element, short parameterA, short parameterB, long* status) = 0;
    // 75-77: the companion QObject's signals and slots.
    virtual long MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) = 0;
    virtual long MAPI_slotSignal(const char* slot, QObject* sender, const char* signal, bool connect) = 0;
    virtual long MAPI_serviceFrequentTasks() = 0;
    // 78-85: host plumbing and documents.
    virtual int MAPI_MPNotify(const tagMPMSG& message) = 0;
    virtual long MAPI_saveViaStream(QDataStream& stream) = 0;
    virtual long MAPI_loadViaStream(QDataStream& stream) = 0;
    virtual long MAPI_getIndParamEditState(short element, short parameter, short channel, bool& shown,
                                           bool& enabled) = 0;
    virtual long MAPI_saveIStream(IStream* stream) = 0;
    virtual long MAPI_loadIStream(IStream* stream) = 0;
    virtual long MAPI_readMIDIFromPort(int port, const void* data, int length, bool statusStripped,
                                       bool ignore) = 0;
    virtual long MAPI_setPortsFromPreferences() = 0;
    // 86-94
    virtual int MAPI_getHX716FromInpatch(short element, short parameter, short channel, bool* notFound,
                                         TSingleBaseAddress* address, long* status) = 0;
    virtual long MAPI_setHX716FromInpatch(short element, short parameter, short channel, int value) = 0;
    virtual long MAPI_reqMeterData(bool on, TMemProxyBasic_zel7a* proxy, short a, short b, short c) = 0;
    virtual const unsigned short* MAPI_meterTable(int kind, int& size, long* status) = 0;
    virtual long MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic_zel7a* proxy) = 0;
    virtual QObject* MAPI_fsNotifier(long* status) = 0;
    virtual long MAPI_uiEvent(unsigned code) = 0;
    virtual long MAPI_sendsWholeElement(short element) = 0;
    virtual long MAPI_sendParamValues(short element, short parameter, short channel) = 0;
    // 95, 96
    virtual ~IMemAPI();
    // 97-99
    virtual long MAPI_suspended() = 0;
    virtual long initialize() = 0;
    virtual long terminate() = 0;
};

class ZEL7A_MEMAPI_EXPORT IMemAPIxtnd : public IMemAPI {
public:
    // 100-103: effect types.
    virtual int MAPI_effectTypeFromName(const char* name, int* typeInOut, long* status) = 0;
    virtual long MAPI_effectTitle(int rack, QString* title) = 0;
    virtual long MAPI_effectTypeName(QString* name, int type) = 0;
    virtual long MAPI_effectTypeIOText(QString* text, int type) = 0;
    // 104: a write made as a user edit.
    virtual long MAPI_editValue(short element, short parameter, short channel, int value, unsigned mask) = 0;
    // 105-108: effect racks.
    virtual int MAPI_selectedEffectRack(long* status) = 0;
    virtual long MAPI_selectEffectRack(int rack, bool send) = 0;
    virtual long MAPI_changeEffectType(unsigned effectEntry, int rack) = 0;
    virtual long MAPI_effectControlInfo(int* address, int* control, QString* label, short* element,
                                        short* parameter, int rack, char* visible) = 0;
    // 109, 110: head-amplifier converters behind patch sources.
    virtual int MAPI_getHX716FromPatchSource(unsigned source, short element, short parameter, short channel,
                                             bool* notFound, TSingleBaseAddress* address, long* status) = 0;
    virtual long MAPI_setHX716FromPatchSource(int source, short element, short parameter, short channel,
                                              int value) = 0;
    // 111
    virtual long MAPI_setMetersActive(bool on) = 0;
    // 112-115: library files.
    virtual long MAPI_setLibraryFileDirty(unsigned kind, bool dirty) = 0;
    virtual bool MAPI_libraryFileDirty(unsigned kind, long* status) = 0;
    // Also tells every window of the kind (libAttrChanged with kLibAttrFilesReset).
    virtual long MAPI_setLibraryFileName(unsigned kind, const QString& name) = 0;
    virtual QString MAPI_libraryFileName(unsigned kind, long* status) = 0;
    // 116
    virtual long MAPI_runSync(void* selection, bool upload, unsigned options,
                              IMPClientProgressHandler* progress, long* status, QProgressDialog* dialog) = 0;
    // 117-122
    virtual int MAPI_sceneReadOnlyMax() = 0;
    virtual bool MAPI_sceneReadOnlyMaxRaised() = 0;
    virtual long MAPI_setReceiveReadOnlyEntries(bool receive) = 0;
    virtual int MAPI_outEQLibraryFlag() = 0;
    virtual long MAPI_setOutEQLibraryFlag(int flag) = 0;
    virtual long MAPI_requestStartupData() = 0;
    // 123-127: channel copy, paste and move.
    virtual bool MAPI_canPasteChannel(unsigned stripChannel) = 0;
    virtual long MAPI_copyChannelSettings(unsigned stripChannel) = 0;
    virtual long MAPI_pasteChannelSettings(int stripChannel) = 0;
    virtual long MAPI_moveChannel(int from, int to) = 0;
    virtual int MAPI_canMoveChannel(int from, int to) = 0;
    // 128-130
    virtual long MAPI_libraryName(int kind, QString* name) = 0;
    virtual bool MAPI_canUndo() = 0;
    virtual bool MAPI_canRedo() = 0;
    // 131-133: name lists.
    virtual long MAPI_nameListSize(short section, unsigned* size) = 0;
    virtual long MAPI_exportNameList(short section, char* buffer, unsigned* length) = 0;
    virtual long MAPI_importNameList(short section, const char* text, int length) = 0;
    // 134-136
    virtual bool MAPI_isLoadLocked() = 0;
    virtual bool MAPI_channelMovable(unsigned channel) = 0;
    virtual long MAPI_sendEffectTrigger(const char* command, int rack, unsigned value) = 0;
};

// A resolved range is five 16-bit numbers, as the resolver and the proxies share it.
static_assert(sizeof(IMemAPI::TSingleAddress) == 10);
