// A small memory API for tests: StdIMemAPI_zel7a over a plain parameter store
// that the test fills with modules of its own. Values, limits, defaults and
// the 13 dirty sets are kept per channel and parameter; writes are recorded,
// and so is everything sent to the console.
//
//     TestMemAPI api;
//     api.addModule(48, "kInputEQ", 64, {"kEQOn", "kEQ1F"});
//     auto* n = CSimpleNotifier_zel7a::Create(api, &receiver, "FEkInputEQ/kEQ1F", 3, SLOT(changed(int)));
//
// A write through MAPI_setValue stores the value, marks the dirty sets of its
// mask (the console's set only when sent) and alerts the parameter's
// observer at once, as the console library does; the worker is woken only
// after enableWorker(true). poke() changes memory as the console would,
// without any announcement. The application server for GUI-thread delivery
// is held for the object's life.
#pragma once

#include "memapi/StdIMemAPI_zel7a.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>

class CAppServer_zel7a;

// The companion QObject of a TestMemAPI.
class TestMemAPIQObject : public QObject {
    Q_OBJECT
public:
    explicit TestMemAPIQObject(StdIMemAPI_zel7a* api) : m_api(api) {}

public slots:
    void toggleBlinkOnOffState() { m_api->toggleBlinkState(); }

signals:
    void frequentServiceEvent();

private:
    StdIMemAPI_zel7a* m_api;
};

class TestMemAPI : public StdIMemAPI_zel7a {
public:
    struct Write {
        short element, parameter, channel;
        int value;
        unsigned mask;
        bool send;
    };
    struct Send {
        short element, parameter, channel;
        unsigned value;
    };

    explicit TestMemAPI(const TimingPolicy& timing = TimingPolicy());
    ~TestMemAPI() override;

    // The store. Every parameter starts at 0, limited only by its 32 bits.
    void addModule(short element, const QString& name, int channels, const QStringList& parameters);
    void setLimits(short element, short parameter, int minimum, int maximum);
    void setDefaults(short element, short parameter, int defaultValue, int altDefault);
    // Elements whose console changes go out as whole channels (118 already).
    void setSentWhole(short element, bool whole);
    // Writes the value and marks the sets of mask, announcing nothing.
    void poke(short element, short parameter, short channel, int value, unsigned mask);
    int value(short element, short parameter, short channel) const;
    unsigned dirtyBits(short element, short parameter, short channel) const;
    // Makes MAPI_setValue wake the worker (creating it) as well.
    void enableWorker(bool enable) { m_useWorker = enable; }

    // What happened.
    QList<Write> writes() const;
    QList<Send> sends() const;
    QList<QByteArray> midiSent() const;
    void clearRecords();
    int frequentServiceCalls() const;
    TestMemAPIQObject* companion() const { return m_companion; }

    // Answers MAPI_sendMIDI instead of recording (for reply tests).
    std::function<long(const void* data, int length)> onSendMIDI;
    // The converter parameter (of the base element and parameter) behind a
    // patch source: none unless a test answers one (true and the target).
    // Writes through a patch source go to onSetHX716.
    std::function<bool(unsigned source, short element, short parameter, TSingleBaseAddress* target)>
        hx716Target;
    std::function<long(int source, int value)> onSetHX716;

    // IUnknown
    long QueryInterface(CFUUIDBytes iid, void** object) override;
    long AddRef() override;
    long Release() override;

    long MAPI_pairChannels(short, short, short, bool) override { return kMAPI_NotImplemented; }
    long MAPI_unpairChannels(short, short, short) override { return kMAPI_NotImplemented; }
    int MAPI_numElements(long* status) override;
    int MAPI_numParams(short element, long* status) override;
    int MAPI_numChannels(short element, long* status) override;
    long MAPI_readLibraryEntry(bool, int, unsigned short, int, void*, int, long*) override {
        return kMAPI_NotImplemented;
    }
    long MAPI_writeLibraryEntry(int, unsigned short, int, const void*, int, bool) override {
        return kMAPI_NotImplemented;
    }
    long MAPI_libraryInfo(int, int, COrlanLibInfoBase**, TLibraryGeometry*, unsigned, qint8) override {
        return kMAPI_NotImplemented;
    }
    int MAPI_defaultValue(short element, short parameter, short channel, int kind, long* status) override;
    int MAPI_minValue(short element, short parameter, short channel, long* status) override;
    int MAPI_maxValue(short element, short parameter, short channel, long* status) override;
    int MAPI_getValue(short element, short parameter, short channel, bool raw, long* status) override;
    long MAPI_setValue(short element, short parameter, short channel, int value, unsigned mask,
                       int send) override;
    long MAPI_resolveNamedAddress(TAddressList* list, const QString& name) override;
    long MAPI_sendMIDI(const void* data, int length) override;
    long MAPI_processMIDI(const void*, int, bool, bool) override { return kMAPI_OK; }
    long MAPI_getValueForConsole(long* value, short element, short parameter, short channel) override;
    long MAPI_elementDirty(short element, unsigned mask) override;
    long MAPI_testAndClearDirty(short element, short parameter, short channel, unsigned mask,
                                bool clear) override;
    long MAPI_valueText(short, int, QString* text, QPixmap*, int value, bool, short, short) override;
    long MAPI_resolveAddressTable(TAddressTableRow* table) override;
    int MAPI_totalChannelCount(long* status) override;
    long MAPI_sendParamValue(short element, short parameter, short channel, unsigned value) override;
    int MAPI_isSameParamGroup(short element, short parameterA, short parameterB, long* status) override;
    long MAPI_serviceFrequentTasks() override;
    long MAPI_sendsWholeElement(short element) override;
    long MAPI_sendParamValues(short element, short parameter, short channel) override;
    // Reports a cancellation to the installed reply waiter and removes it.
    void MAPI_cancelRecall() override;

    int MAPI_effectTypeFromName(const char*, int*, long* status) override;
    long MAPI_effectTitle(int, QString*) override { return kMAPI_NotImplemented; }
    long MAPI_effectTypeName(QString*, int) override { return kMAPI_NotImplemented; }
    long MAPI_effectTypeIOText(QString*, int) override { return kMAPI_NotImplemented; }
    long MAPI_editValue(short element, short parameter, short channel, int value, unsigned mask) override {
        return MAPI_setValue(element, parameter, channel, value, mask, (mask & kDirtyMaskConsole) != 0);
    }
    int MAPI_selectedEffectRack(long* status) override;
    long MAPI_selectEffectRack(int, bool) override { return kMAPI_NotImplemented; }
    long MAPI_changeEffectType(unsigned, int) override { return kMAPI_NotImplemented; }
    long MAPI_effectControlInfo(int*, int*, QString*, short*, short*, int, char*) override {
        return kMAPI_NotImplemented;
    }
    int MAPI_getHX716FromPatchSource(unsigned, short, short, short, bool* notFound, TSingleBaseAddress*,
                                     long* status) override;
    long MAPI_setHX716FromPatchSource(int source, short, short, short, int value) override {
        return onSetHX716 ? onSetHX716(source, value) : kMAPI_NotImplemented;
    }
    long MAPI_setMetersActive(bool) override { return kMAPI_Failed; }
    long MAPI_setLibraryFileDirty(unsigned, bool) override { return kMAPI_NotImplemented; }
    bool MAPI_libraryFileDirty(unsigned, long* status) override;
    long MAPI_setLibraryFileName(unsigned, const QString&) override { return kMAPI_NotImplemented; }
    QString MAPI_libraryFileName(unsigned, long* status) override;
    long MAPI_runSync(void*, bool, unsigned, IMPClientProgressHandler*, long*, QProgressDialog*) override {
        return kMAPI_Failed;
    }
    int MAPI_sceneReadOnlyMax() override { return 0; }
    bool MAPI_sceneReadOnlyMaxRaised() override { return false; }
    long MAPI_setReceiveReadOnlyEntries(bool) override { return kMAPI_OK; }
    int MAPI_outEQLibraryFlag() override { return 0; }
    long MAPI_setOutEQLibraryFlag(int) override { return kMAPI_NotImplemented; }
    long MAPI_requestStartupData() override { return kMAPI_NotImplemented; }
    bool MAPI_canPasteChannel(unsigned) override { return false; }
    long MAPI_copyChannelSettings(unsigned) override { return kMAPI_Failed; }
    long MAPI_pasteChannelSettings(int) override { return kMAPI_Failed; }
    long MAPI_moveChannel(int, int) override { return kMAPI_Failed; }
    int MAPI_canMoveChannel(int, int) override { return 0; }
    long MAPI_libraryName(int, QString*) override { return kMAPI_NotImplemented; }
    bool MAPI_canUndo() override { return false; }
    bool MAPI_canRedo() override { return false; }
    long MAPI_nameListSize(short, unsigned*) override { return kMAPI_Failed; }
    long MAPI_exportNameList(short, char*, unsigned*) override { return kMAPI_Failed; }
    long MAPI_importNameList(short, const char*, int) override { return kMAPI_Failed; }
    bool MAPI_isLoadLocked() override { return false; }
    bool MAPI_channelMovable(unsigned) override { return false; }
    long MAPI_sendEffectTrigger(const char*, int, unsigned) override { return kMAPI_NotImplemented; }

private:
    struct Module {
        QString name;
        int channels = 0;
        QStringList parameters;
        QVector<int> values;
        QVector<quint16> dirty;
        QVector<int> minimum, maximum, defaults, altDefaults;
        int index(int parameter, int channel) const { return channel * parameters.size() + parameter; }
    };

    // The module and slot of an address, or null for a bad address.
    Module* slot(short element, short parameter, short channel, int* index);
    const Module* slot(short element, short parameter, short channel, int* index) const;
    bool lookup(const QString& module, const QString& parameter, short* element, short* parameterIndex) const;
    void announce(short element, short parameter, short channel);
    int limit(short element, short parameter, short channel, long* status, bool upper) const;

    QHash<short, Module> m_modules;
    QList<short> m_sentWhole;
    QList<Write> m_writes;
    QList<Send> m_sends;
    QList<QByteArray> m_midi;
    long m_refs = 1;
    long m_frequentCalls = 0;
    bool m_useWorker = false;
    TestMemAPIQObject* m_companion = nullptr;
    CAppServer_zel7a* m_server = nullptr;
};

// Runs the GUI thread's events until done() holds or timeoutMs passed;
// answers done().
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Runs the events already posted (marshalled calls, deferred deletes).
void processPostedEvents();
