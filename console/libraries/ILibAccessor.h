// The one road from a library slot object (COrlanLibInfoBase) to one library entry: store, recall,
// clear and their undo, whole records and entry images, plug-in records, title, protection and the
// scene fields. CLibAccessMapi works on the console's live memory, CLibAccessFile on an entry
// image held for a library file.
//
// Every operation answers kMAPI_OK or kMAPI_Failed and leaves the message of a failure in
// errorText() (null after a success); a library's refusal keeps its code's message, a selected
// channel that does not fit the library "Different Kinds of Data". The caller holds the memory
// API's mutex (the live recall takes it itself).
#pragma once

#include "console/libraries/EntryImage.h"
#include "memapi/LibraryTarget.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

class CLibraryBase;
class CPlugin;
class IMemAPI;

// The operations each accessor implements, declared in its class body. isFileAccessor stays with
// each class: it is the one answer that differs.
#define ZEL7A_LIB_ACCESSOR_OVERRIDES                                                                         \
    long store(int entry, unsigned mask) override;                                                           \
    long recall(int entry, unsigned mask) override;                                                          \
    long clear(int entry) override;                                                                          \
    long undoStore(unsigned mask) override;                                                                  \
    long undoRecall(unsigned mask, int flag) override;                                                       \
    long undoClear(unsigned mask) override;                                                                  \
    long saveRecallUndoImage() override;                                                                     \
    long getEntryData(int entry, QByteArray* out) override;                                                  \
    long setEntryData(int entry, const quint8* data, int length, unsigned mask, int flag) override;          \
    long isValid(int entry, bool* out) override;                                                             \
    long getEntryImage(int entry, QByteArray* out) override;                                                 \
    long setEntryImage(int entry, const quint8* data, int length, unsigned mask, int flag) override;         \
    long getPluginData(int entry, int slot, QByteArray* out) override;                                       \
    long setPluginData(int entry, int slot, const quint8* data, int length, unsigned mask, int flag)         \
        override;                                                                                            \
    long setTitle(int entry, const char* title) override;                                                    \
    long getTitle(int entry, char* out) override;                                                            \
    long setProtect(int entry, bool on) override;                                                            \
    long getProtect(int entry, quint16* out) override;                                                       \
    long isReadOnly(int entry, bool* out) override;                                                          \
    long isUserReadOnly(int entry, bool* out) override;                                                      \
    long setInPatchLink(int entry, int number, bool on, unsigned mask) override;                             \
    long getInPatchLink(int entry, int* number, bool* on) override;                                          \
    long setOutPatchLink(int entry, int number, bool on, unsigned mask) override;                            \
    long getOutPatchLink(int entry, int* number, bool* on) override;                                         \
    long setHaPatchLink(int entry, int number, bool on, unsigned mask) override;                             \
    long getHaPatchLink(int entry, int* number, bool* on) override;                                          \
    long setComment(int entry, const char* text, int length, unsigned mask) override;                        \
    long getComment(int entry, char* out) override;                                                          \
    long setMidiMessage(int entry, const quint8* message, bool transmit, unsigned mask) override;            \
    long getMidiMessage(int entry, quint8* message, bool* transmit) override;                                \
    long setDateTime(int entry, const QDate& date, const QTime& time, unsigned mask) override;               \
    long getDateTime(int entry, QDate* date, QTime* time) override;                                          \
    long setGpiOut(int entry, int output, int value, unsigned mask) override;                                \
    long getGpiOut(int entry, int output, int* value) override;                                              \
    long setRemoteTransport(int entry, int remote, int transport, unsigned mask) override;                   \
    long getRemoteTransport(int entry, int* remote, int* transport) override;                                \
    long setRecallSafe(int entry, bool on, unsigned mask) override;                                          \
    long getRecallSafe(int entry, bool* on, bool* mode) override;                                            \
    long setProgramDelay(int entry, int delay, bool enable, unsigned mask) override;                         \
    long getProgramDelay(int entry, int* delay, bool* enable) override;                                      \
    long entrySize(int entry, int* out) override;                                                            \
    long checkEntryData(int entry, const quint8* data, int length, int flag) override;

class ILibAccessor {
public:
    // The texts of the library codes the accessors report.
    static QString errorTextFor(int code);
    static const char* const kDifferentKinds;

    ILibAccessor(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore);
    virtual ~ILibAccessor();

    virtual long store(int entry, unsigned mask) = 0;
    virtual long recall(int entry, unsigned mask) = 0;
    virtual long clear(int entry) = 0;
    virtual long undoStore(unsigned mask) = 0;
    virtual long undoRecall(unsigned mask, int flag) = 0;
    virtual long undoClear(unsigned mask) = 0;
    virtual long saveRecallUndoImage() = 0;
    // The entry's record, entrySize() bytes.
    virtual long getEntryData(int entry, QByteArray* out) = 0;
    // flag 1 writes past the entry's protection (an undo step putting back what was there);
    // a user's write passes 0.
    virtual long setEntryData(int entry, const quint8* data, int length, unsigned mask, int flag) = 0;
    virtual long isValid(int entry, bool* out) = 0;
    // The entry image (EntryImage.h).
    virtual long getEntryImage(int entry, QByteArray* out) = 0;
    virtual long setEntryImage(int entry, const quint8* data, int length, unsigned mask, int flag) = 0;
    // Plug-in card slot 0-3 of a scene: 1,272 bytes.
    virtual long getPluginData(int entry, int slot, QByteArray* out) = 0;
    virtual long setPluginData(int entry, int slot, const quint8* data, int length, unsigned mask,
                               int flag) = 0;
    // 16 characters.
    virtual long setTitle(int entry, const char* title) = 0;
    // 16 characters and a 0.
    virtual long getTitle(int entry, char* out) = 0;
    virtual long setProtect(int entry, bool on) = 0;
    virtual long getProtect(int entry, quint16* out) = 0;
    virtual long isReadOnly(int entry, bool* out) = 0;
    virtual long isUserReadOnly(int entry, bool* out) = 0;
    // Link numbers are 1-based, 0 for none.
    virtual long setInPatchLink(int entry, int number, bool on, unsigned mask) = 0;
    virtual long getInPatchLink(int entry, int* number, bool* on) = 0;
    virtual long setOutPatchLink(int entry, int number, bool on, unsigned mask) = 0;
    virtual long getOutPatchLink(int entry, int* number, bool* on) = 0;
    virtual long setHaPatchLink(int entry, int number, bool on, unsigned mask) = 0;
    virtual long getHaPatchLink(int entry, int* number, bool* on) = 0;
    // 32 characters; out: 33 bytes.
    virtual long setComment(int entry, const char* text, int length, unsigned mask) = 0;
    virtual long getComment(int entry, char* out) = 0;
    // 40 bytes.
    virtual long setMidiMessage(int entry, const quint8* message, bool transmit, unsigned mask) = 0;
    virtual long getMidiMessage(int entry, quint8* message, bool* transmit) = 0;
    virtual long setDateTime(int entry, const QDate& date, const QTime& time, unsigned mask) = 0;
    virtual long getDateTime(int entry, QDate* date, QTime* time) = 0;
    // GPI output 0-11.
    virtual long setGpiOut(int entry, int output, int value, unsigned mask) = 0;
    virtual long getGpiOut(int entry, int output, int* value) = 0;
    virtual long setRemoteTransport(int entry, int remote, int transport, unsigned mask) = 0;
    virtual long getRemoteTransport(int entry, int* remote, int* transport) = 0;
    virtual long setRecallSafe(int entry, bool on, unsigned mask) = 0;
    virtual long getRecallSafe(int entry, bool* on, bool* mode) = 0;
    // Two places without a function: both always fail.
    virtual long reserved1();
    virtual long reserved2();
    virtual long setProgramDelay(int entry, int delay, bool enable, unsigned mask) = 0;
    virtual long getProgramDelay(int entry, int* delay, bool* enable) = 0;
    virtual int isFileAccessor() = 0;
    virtual long entrySize(int entry, int* out) = 0;
    // What setEntryData would refuse of the record, with nothing stored: a file is read so before
    // anything of the open one goes.
    virtual long checkEntryData(int entry, const quint8* data, int length, int flag) = 0;

    CLibraryBase* library() const { return m_library; }
    CPlugin* pluginStore() const { return m_pluginStore; }
    IMemAPI* memAPI() const { return m_api; }
    int kind() const { return m_kind; }
    QString errorText() const { return m_errorText; }

    // The variant and channel of the library that the selected strip channel stands for, or of
    // the target held (holdTarget); false (and the "Different Kinds of Data" text) when it does
    // not fit the library.
    bool selectedChannel(int* variant, int* channel);
    // The selected channel as one number (NSLibraryTarget); NSLibraryTarget::kNone when the
    // selection does not fit the library. Read when a user begins a store or recall.
    int selectedTarget();
    // Until released, store and recall act on target (a selectedTarget read before) whatever the
    // console selects meanwhile: a user's store or recall lands on the channel or rack it began
    // on, or (NSLibraryTarget::kNone) nowhere.
    void holdTarget(int target) { m_held = target; }
    void releaseTarget() { m_held = kNotHeld; }
    // Whether the accessor holds anything of its own beyond what it reads from the library: a
    // held target, or (a file's entry) an entry image or the channel's settings kept for an undo.
    virtual bool holdsState() const { return m_held != kNotHeld; }
    // Six bytes of a scene's date and time, and back.
    static void packDateTime(const QDate& date, const QTime& time, quint8* six);
    static void unpackDateTime(const quint8* six, QDate* date, QTime* time);

    ILibAccessor(const ILibAccessor&) = delete;
    ILibAccessor& operator=(const ILibAccessor&) = delete;

protected:
    // The result of a library code: kMAPI_OK for 0, else kMAPI_Failed; the text follows the code.
    long report(int code);
    long fail(const QString& text);
    long succeed();
    // Re-reads every window's widgets, and wakes the worker.
    void refreshWindows();
    void wakeWorker();

    CLibraryBase* m_library;
    CPlugin* m_pluginStore;
    IMemAPI* m_api;
    int m_kind;
    QString m_errorText;

private:
    static constexpr int kNotHeld = -2;
    // The console's selection now, as selectedChannel answers without a held target.
    bool selectionNow(int* variant, int* channel);

    int m_held = kNotHeld;
};
