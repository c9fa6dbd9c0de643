// The accessor of an entry of the console's live memory: the library object of the memory model,
// its plug-in card store and the memory API. After a change it re-reads every window's widgets
// and wakes the worker.
//
// Writes made for a user (clear, a record or an image written with flag 0) honour the entry's
// protection and the user's read-only range; flag 1 (an undo step) writes past protection.
#pragma once

#include "console/libraries/ILibAccessor.h"

class CLibAccessMapi : public ILibAccessor {
public:
    // The flag the accessor adds to the client mask of its record writes.
    static constexpr unsigned kLibraryAccessFlag = 0x2000;

    CLibAccessMapi(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore);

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
    int isFileAccessor() override { return 0; }
    long entrySize(int entry, int* out) override;

private:
    // Before a store of a scene: each patch or head-amplifier library the scene links to stores
    // its edited settings (or an entry that holds none) and the link follows.
    struct SceneLink {
        int kind = 0, linkModule = 0;
        int target = 0;
        bool store = false, on = false;
    };
    // Decides every link and checks every linked store, changing nothing: kMAPI_Failed, with the
    // linked library's text, when one of them would be refused.
    long planSceneLinks(SceneLink (&links)[3]);
    // Carries out a checked plan; kMAPI_Failed when a linked store failed after all.
    long applySceneLinks(const SceneLink (&links)[3], unsigned mask);
    // A user's write may not touch a protected entry, nor one in the user's read-only range.
    long checkUserWrite(int entry);
    long putImage(int entry, const TEntryImage& image, unsigned mask, bool force);
};
