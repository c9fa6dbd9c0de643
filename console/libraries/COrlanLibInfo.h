// The library slot objects: one QObject per library entry a window shows, made and kept by the
// memory API (MAPI_libraryInfo). A window reads and writes the entry only through the objects'
// lib_ properties (by name) and the matching set_ slots; each object forwards to its accessor
// (ILibAccessor, live or file) and keeps an undo list of its own. COrlanLibInfoBase serves
// libraries 1-11, COrlanLibInfo the scene library with the scene's fields.
//
// GUI thread only. The memory API's mutex is held around every accessor call, taken through its
// own type so that a library command may release every level of it while it waits for the console.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class ILibAccessor;
class IMemAPI;
class TMemoryMutex;

class COrlanLibInfoBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lib_title READ lib_title WRITE set_lib_title)
    Q_PROPERTY(bool lib_protect READ lib_protect WRITE set_lib_protect)
    Q_PROPERTY(bool lib_read_only READ lib_read_only)
    Q_PROPERTY(bool lib_user_read_only READ lib_user_read_only)
    Q_PROPERTY(int lib_index_buffer READ lib_index_buffer WRITE set_lib_index_buffer)
    Q_PROPERTY(QByteArray lib_buffer READ lib_buffer WRITE set_lib_buffer)
    Q_PROPERTY(bool lib_clear READ lib_clear WRITE set_lib_clear)
    Q_PROPERTY(bool lib_undo READ lib_undo WRITE set_lib_undo)
    Q_PROPERTY(bool lib_clear_undo READ lib_clear_undo WRITE set_lib_clear_undo)
    Q_PROPERTY(bool lib_valid READ lib_valid)
    Q_PROPERTY(bool lib_has_undo READ lib_has_undo)
    Q_PROPERTY(bool lib_recall_lib READ lib_recall_lib WRITE set_lib_recall_lib)
    Q_PROPERTY(bool lib_store READ lib_store WRITE set_lib_store)
    // The channel or rack the library's store and recall act on now (ILibAccessor::selectedTarget),
    // and the store and the recall on such a target read when the user began them.
    Q_PROPERTY(int lib_target READ lib_target)
    Q_PROPERTY(int lib_store_from READ lib_store_from WRITE set_lib_store_from)
    Q_PROPERTY(int lib_recall_to READ lib_recall_to WRITE set_lib_recall_to)
    Q_PROPERTY(QDateTime lib_data_time READ lib_data_time WRITE set_lib_data_time)
    Q_PROPERTY(bool lib_recallorsafe READ lib_recallorsafe)
    Q_PROPERTY(bool lib_recallsafeonoff READ lib_recallsafeonoff WRITE set_lib_recallsafeonoff)
    Q_PROPERTY(QString lib_recallstoreerr READ lib_recallstoreerr)
    Q_PROPERTY(QByteArray lib_buffer_all READ lib_buffer_all WRITE set_lib_buffer_all)
    Q_PROPERTY(QByteArray lib_buffer_plugin1 READ lib_buffer_plugin1 WRITE set_lib_buffer_plugin1)
    Q_PROPERTY(QByteArray lib_buffer_plugin2 READ lib_buffer_plugin2 WRITE set_lib_buffer_plugin2)
    Q_PROPERTY(QByteArray lib_buffer_plugin3 READ lib_buffer_plugin3 WRITE set_lib_buffer_plugin3)
    Q_PROPERTY(QByteArray lib_buffer_plugin4 READ lib_buffer_plugin4 WRITE set_lib_buffer_plugin4)

public:
    // One step of an object's undo list.
    class CUndoData;
    enum TStepKind {
        kStepImage = 0,      // saved entry image
        kStepStoreUndo = 1,  // store, undo side
        kStepStoreRedo = 2,  // store, redo side
        kStepRecall = 3,     // recall (and 4)
        kStepRecallDone = 4, //
        kStepClearUndo = 5,  // clear, undo side
        kStepClearRedo = 6,  // clear, redo side
        kStepTitle = 7,      // title
        kStepNoData = 8      // the entry held no data
    };

    // Takes the accessor (deleted with the object); api and mutex are not owned, mutex may be null.
    COrlanLibInfoBase(IMemAPI* api, ILibAccessor* accessor, int entry, TMemoryMutex* mutex);
    ~COrlanLibInfoBase() override;

    QString lib_title();
    bool lib_protect();
    bool lib_read_only();
    bool lib_user_read_only();
    int lib_index_buffer() const { return m_entry; }
    QByteArray lib_buffer();
    bool lib_clear() const { return false; }
    bool lib_undo() const;
    bool lib_clear_undo() const { return false; }
    bool lib_valid();
    bool lib_has_undo() const { return !m_undo.isEmpty(); }
    bool lib_recall_lib() const { return false; }
    bool lib_store() const { return false; }
    int lib_target();
    int lib_store_from() const { return -1; }
    int lib_recall_to() const { return -1; }
    QDateTime lib_data_time();
    bool lib_recallorsafe();
    bool lib_recallsafeonoff();
    QString lib_recallstoreerr() const;
    QByteArray lib_buffer_all();
    QByteArray lib_buffer_plugin1() { return pluginBuffer(0); }
    QByteArray lib_buffer_plugin2() { return pluginBuffer(1); }
    QByteArray lib_buffer_plugin3() { return pluginBuffer(2); }
    QByteArray lib_buffer_plugin4() { return pluginBuffer(3); }

    ILibAccessor* accessor() const { return m_accessor; }
    // 0 when lib_buffer would take the record whole (an empty one clears), kMAPI_Failed when it
    // would refuse it; nothing changes.
    Q_INVOKABLE int lib_check_buffer(const QByteArray& record);
    IMemAPI* memAPI() const { return m_api; }
    int undoStepCount() const { return int(m_undo.size()); }
    // Whether the object holds nothing a fresh one for its entry would not: no undo steps, no
    // announcement on its way, no row of an open list following it, and an accessor that holds
    // no entry image nor a target of its own. Such an object may go; the next ask makes it anew.
    bool holdsNothingOfItsOwn() const;

public slots:
    void set_lib_recallsafeonoff(const bool on);
    void set_lib_title(const QString& title);
    void set_lib_protect(const bool& on);
    void set_lib_index_buffer(const int entry);
    void set_lib_buffer(const QByteArray& record);
    void set_lib_recall_lib(const bool);
    void set_lib_clear(const bool);
    void set_lib_undo(const bool);
    void set_lib_clear_undo(const bool);
    void set_lib_store(const bool);
    void set_lib_store_from(const int target);
    void set_lib_recall_to(const int target);
    void set_lib_data_time(const QDateTime& stamp);
    void set_lib_buffer_all(const QByteArray& image);
    void set_lib_buffer_plugin1(const QByteArray& record) { setPluginBuffer(0, record); }
    void set_lib_buffer_plugin2(const QByteArray& record) { setPluginBuffer(1, record); }
    void set_lib_buffer_plugin3(const QByteArray& record) { setPluginBuffer(2, record); }
    void set_lib_buffer_plugin4(const QByteArray& record) { setPluginBuffer(3, record); }
    TMemoryMutex* mutex() { return m_mutex; }

signals:
    // The entry's undo list became non-empty or empty (also when the object goes while it held
    // steps): lists keep their undo button's answer from it instead of asking every entry.
    void undoHeldChanged(bool held);
    // An entry of a library file (a file-side object) changed: its image or its undo steps. Sent
    // once the operation is done, from the event loop, however many steps it took.
    void fileEntryChanged(int entry);

protected:
    // Announces a change of a file-side entry (fileEntryChanged); nothing for a console entry.
    void announceFileChange();
    // Appends an undo step of the kind for the present entry, unless the list is running.
    void recordUndo(int kind);
    // The store of lib_store: the current memory stamped with the present date and time, then
    // the accessor's store of the entry.
    long storeEntryNow(int entry);
    // Writes the present date and time into the entry (every edit of a scene's fields renews it).
    void stampEntry();
    QByteArray pluginBuffer(int slot);
    void setPluginBuffer(int slot, const QByteArray& record);
    void lock();
    void unlock();

    ILibAccessor* m_accessor;
    int m_entry;
    TMemoryMutex* m_mutex;
    IMemAPI* m_api;
    QList<CUndoData*> m_undo;
    bool m_recallSafeOn = false;
    bool m_recallOrSafe = false;
    bool m_undoRunning = false;
    bool m_undoBackwards = true;
    bool m_announcing = false;

    friend class CUndoData;
};

// The scene entries: the scene fields on top of the base.
class COrlanLibInfo : public COrlanLibInfoBase {
    Q_OBJECT
    Q_PROPERTY(int lib_in_patch_num READ lib_in_patch_num WRITE set_lib_in_patch_num)
    Q_PROPERTY(QString lib_in_patch_string READ lib_in_patch_string)
    Q_PROPERTY(int lib_out_patch_num READ lib_out_patch_num WRITE set_lib_out_patch_num)
    Q_PROPERTY(QString lib_out_patch_string READ lib_out_patch_string)
    Q_PROPERTY(int lib_ha_patch_num READ lib_ha_patch_num WRITE set_lib_ha_patch_num)
    Q_PROPERTY(QString lib_ha_patch_string READ lib_ha_patch_string)
    Q_PROPERTY(bool lib_in_patch_on READ lib_in_patch_on WRITE set_lib_in_patch_on)
    Q_PROPERTY(bool lib_out_patch_on READ lib_out_patch_on WRITE set_lib_out_patch_on)
    Q_PROPERTY(bool lib_ha_patch_on READ lib_ha_patch_on WRITE set_lib_ha_patch_on)
    Q_PROPERTY(QString lib_comment READ lib_comment WRITE set_lib_comment)
    Q_PROPERTY(QByteArray lib_midi_msg READ lib_midi_msg WRITE set_lib_midi_msg)
    Q_PROPERTY(bool lib_tx_on READ lib_tx_on WRITE set_lib_tx_on)
    Q_PROPERTY(int lib_gpi_0 READ lib_gpi_0 WRITE set_lib_gpi_0)
    Q_PROPERTY(int lib_gpi_1 READ lib_gpi_1 WRITE set_lib_gpi_1)
    Q_PROPERTY(int lib_gpi_2 READ lib_gpi_2 WRITE set_lib_gpi_2)
    Q_PROPERTY(int lib_gpi_3 READ lib_gpi_3 WRITE set_lib_gpi_3)
    Q_PROPERTY(int lib_gpi_4 READ lib_gpi_4 WRITE set_lib_gpi_4)
    Q_PROPERTY(int lib_gpi_5 READ lib_gpi_5 WRITE set_lib_gpi_5)
    Q_PROPERTY(int lib_gpi_6 READ lib_gpi_6 WRITE set_lib_gpi_6)
    Q_PROPERTY(int lib_gpi_7 READ lib_gpi_7 WRITE set_lib_gpi_7)
    Q_PROPERTY(int lib_gpi_8 READ lib_gpi_8 WRITE set_lib_gpi_8)
    Q_PROPERTY(int lib_gpi_9 READ lib_gpi_9 WRITE set_lib_gpi_9)
    Q_PROPERTY(int lib_gpi_10 READ lib_gpi_10 WRITE set_lib_gpi_10)
    Q_PROPERTY(int lib_gpi_11 READ lib_gpi_11 WRITE set_lib_gpi_11)
    Q_PROPERTY(int lib_transport READ lib_transport WRITE set_lib_transport)
    Q_PROPERTY(QString lib_transport_string READ lib_transport_string)
    Q_PROPERTY(int lib_remote READ lib_remote WRITE set_lib_remote)
    Q_PROPERTY(QString lib_remote_string READ lib_remote_string)
    Q_PROPERTY(int lib_midi_delay READ lib_midi_delay WRITE set_lib_midi_delay)
    Q_PROPERTY(bool lib_midi_delay_enable READ lib_midi_delay_enable WRITE set_lib_midi_delay_enable)

public:
    COrlanLibInfo(IMemAPI* api, ILibAccessor* accessor, int entry, TMemoryMutex* mutex);

    int lib_in_patch_num() { return linkNumber(0); }
    QString lib_in_patch_string() { return linkTitle(0); }
    int lib_out_patch_num() { return linkNumber(1); }
    QString lib_out_patch_string() { return linkTitle(1); }
    int lib_ha_patch_num() { return linkNumber(2); }
    QString lib_ha_patch_string() { return linkTitle(2); }
    bool lib_in_patch_on() { return linkOn(0); }
    bool lib_out_patch_on() { return linkOn(1); }
    bool lib_ha_patch_on() { return linkOn(2); }
    QString lib_comment();
    QByteArray lib_midi_msg();
    bool lib_tx_on();
    int lib_gpi_0() { return gpi(0); }
    int lib_gpi_1() { return gpi(1); }
    int lib_gpi_2() { return gpi(2); }
    int lib_gpi_3() { return gpi(3); }
    int lib_gpi_4() { return gpi(4); }
    int lib_gpi_5() { return gpi(5); }
    int lib_gpi_6() { return gpi(6); }
    int lib_gpi_7() { return gpi(7); }
    int lib_gpi_8() { return gpi(8); }
    int lib_gpi_9() { return gpi(9); }
    int lib_gpi_10() { return gpi(10); }
    int lib_gpi_11() { return gpi(11); }
    int lib_transport();
    QString lib_transport_string();
    int lib_remote();
    QString lib_remote_string();
    int lib_midi_delay();
    bool lib_midi_delay_enable();

public slots:
    void set_lib_in_patch_num(const int number) { setLinkNumber(0, number); }
    void set_lib_out_patch_num(const int number) { setLinkNumber(1, number); }
    void set_lib_ha_patch_num(const int number) { setLinkNumber(2, number); }
    void set_lib_comment(const QString& comment);
    void set_lib_midi_msg(const QByteArray& message);
    void set_lib_tx_on(const bool on);
    void set_lib_gpi_0(const int value) { setGpi(0, value); }
    void set_lib_gpi_1(const int value) { setGpi(1, value); }
    void set_lib_gpi_2(const int value) { setGpi(2, value); }
    void set_lib_gpi_3(const int value) { setGpi(3, value); }
    void set_lib_gpi_4(const int value) { setGpi(4, value); }
    void set_lib_gpi_5(const int value) { setGpi(5, value); }
    void set_lib_gpi_6(const int value) { setGpi(6, value); }
    void set_lib_gpi_7(const int value) { setGpi(7, value); }
    void set_lib_gpi_8(const int value) { setGpi(8, value); }
    void set_lib_gpi_9(const int value) { setGpi(9, value); }
    void set_lib_gpi_10(const int value) { setGpi(10, value); }
    void set_lib_gpi_11(const int value) { setGpi(11, value); }
    void set_lib_remote(const int remote);
    void set_lib_transport(const int transport);
    void set_lib_in_patch_on(const bool on) { setLinkOn(0, on); }
    void set_lib_out_patch_on(const bool on) { setLinkOn(1, on); }
    void set_lib_ha_patch_on(const bool on) { setLinkOn(2, on); }
    void set_lib_midi_delay(const int delay);
    void set_lib_midi_delay_enable(const bool enable);

private:
    // Link 0 input patch, 1 output patch, 2 head amplifier.
    long readLink(int link, int* number, bool* on);
    long writeLink(int link, int number, bool on);
    int linkNumber(int link);
    bool linkOn(int link);
    QString linkTitle(int link);
    void setLinkNumber(int link, int number);
    void setLinkOn(int link, bool on);
    int gpi(int output);
    void setGpi(int output, int value);
    // The scene's present message and flag (a zeroed message when it cannot be read).
    QByteArray presentMessage(bool* transmit);
    void writeMessage(const QByteArray& message, bool transmit);

    bool m_transmit = false;
    bool m_transmitKnown = false;
    QByteArray m_message;
    int m_transport = 0;
    int m_remote = 0;
};
