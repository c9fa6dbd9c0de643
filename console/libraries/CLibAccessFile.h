// The accessor of an entry of a library file: it holds the entry image itself (the record and,
// for scenes, the four plug-in card records). Title, protection and scene fields edit the record
// in the image; store and recall exchange it with the selected channel's current settings in the
// live memory. The entry number its operations get is not consulted (the object is the entry),
// except by entrySize, which takes it as a variant.
//
// What comes into the image is checked first: known block codes only, a record the library
// accepts (converted to the current version), card records of exactly 1,272 bytes; a refused
// image or record leaves the image as it was.
#pragma once

#include "console/libraries/ILibAccessor.h"

class CLibAccessFile : public ILibAccessor {
public:
    CLibAccessFile(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore);

    long store(int entry, unsigned mask) override;
    long recall(int entry, unsigned mask) override;
    long clear(int entry) override;
    long undoStore(unsigned mask) override;
    long undoRecall(unsigned mask, int flag) override;
    long undoClear(unsigned mask) override;
    long saveRecallUndoImage() override;
    long getEntryData(int entry, QByteArray* out) override;
    long setEntryData(int entry, const quint8* data, int length, unsigned mask, int flag) override;
    long isValid(int entry, bool* out) override;
    long getEntryImage(int entry, QByteArray* out) override;
    long setEntryImage(int entry, const quint8* data, int length, unsigned mask, int flag) override;
    long getPluginData(int entry, int slot, QByteArray* out) override;
    long setPluginData(int entry, int slot, const quint8* data, int length, unsigned mask, int flag) override;
    long setTitle(int entry, const char* title) override;
    long getTitle(int entry, char* out) override;
    long setProtect(int entry, bool on) override;
    long getProtect(int entry, quint16* out) override;
    long isReadOnly(int entry, bool* out) override;
    long isUserReadOnly(int entry, bool* out) override;
    long setInPatchLink(int entry, int number, bool on, unsigned mask) override;
    long getInPatchLink(int entry, int* number, bool* on) override;
    long setOutPatchLink(int entry, int number, bool on, unsigned mask) override;
    long getOutPatchLink(int entry, int* number, bool* on) override;
    long setHaPatchLink(int entry, int number, bool on, unsigned mask) override;
    long getHaPatchLink(int entry, int* number, bool* on) override;
    long setComment(int entry, const char* text, int length, unsigned mask) override;
    long getComment(int entry, char* out) override;
    long setMidiMessage(int entry, const quint8* message, bool transmit, unsigned mask) override;
    long getMidiMessage(int entry, quint8* message, bool* transmit) override;
    long setDateTime(int entry, const QDate& date, const QTime& time, unsigned mask) override;
    long getDateTime(int entry, QDate* date, QTime* time) override;
    long setGpiOut(int entry, int output, int value, unsigned mask) override;
    long getGpiOut(int entry, int output, int* value) override;
    long setRemoteTransport(int entry, int remote, int transport, unsigned mask) override;
    long getRemoteTransport(int entry, int* remote, int* transport) override;
    long setRecallSafe(int entry, bool on, unsigned mask) override;
    long getRecallSafe(int entry, bool* on, bool* mode) override;
    long setProgramDelay(int entry, int delay, bool enable, unsigned mask) override;
    long getProgramDelay(int entry, int* delay, bool* enable) override;
    int isFileAccessor() override { return 1; }
    long entrySize(int entry, int* out) override;

    const TEntryImage& image() const { return m_image; }

private:
    quint8 recordCode() const;
    bool hasRecord() const;
    const quint8* record() const;
    // The library's check of a record from outside, into a record of the library's size.
    int checkedRecord(const quint8* data, int length, QByteArray* out);
    long readChannel(QByteArray* into);
    long writeChannel(const QByteArray& from, int flag);

    TEntryImage m_image;
    TEntryImage m_channelCopy;
};
