// The host's preferences, as the memory API, the console library and the
// add-ons read them (IMemAPI::MAPI_prefs). Preferences are numbered; a key
// the host does not know answers a null QVariant.
//
// Operations keep their table positions: callers reach them by slot.
#pragma once

#include <QVariant>

class QDataStream;

// The keys the editor reads.
enum HostPrefKey : int {
    kPrefMidiDeviceNumber = 0,     // the console's MIDI device number, 0 to 7
    kPrefConfirmPatchChange = 5,   // bool: ask before every patch change
    kPrefConfirmLibraryStore = 6,  // bool: ask before storing into a library entry
    kPrefConfirmLibraryRecall = 7, // bool: ask before recalling a library entry
    kPrefConfirmPatchReplace = 13, // bool: ask before a patch change that replaces a patch
    kPrefCompressedSync = 14,      // with 15: both non-zero ask for compressed synchronisation
    kPrefCompressedSyncConsole = 15,
    kPrefSyncSlot1 = 18, // zero leaves plug-in slot 1 out of synchronisations (19 to 21: slots 2 to 4)
    kPrefSyncSlot2 = 19,
    kPrefSyncSlot3 = 20,
    kPrefSyncSlot4 = 21,
    kPrefMeterRequests = 22,   // meter requests active
    kPrefLibraryFolder = 1025, // text: folder of library files
};

class IPrefsQuery {
public:
    // Slot 0: the preference, or a null QVariant for an unknown key.
    virtual QVariant value(int key) = 0;
    // Slot 1: not used by the editor.
    virtual long reserved1() { return 0x80000001L; }
    // Slot 2: stores a preference; 0, or 0x80000008 for an unknown key or a
    // value of the wrong kind.
    virtual long setValue(int key, const QVariant& value) = 0;
    // Slot 3: not used by the editor.
    virtual long reserved3() { return 0x80000001L; }
    // Slots 4 and 5: the preferences inside an editor file (flag 0) or a
    // memory stream (flag 1). Load refuses a damaged block with 0x80000008
    // and then changes no preference.
    virtual long save(QDataStream* stream, int flag) = 0;
    virtual long load(QDataStream* stream, int flag) = 0;
    // Slot 6: reads the block as load does and changes no preference: 0 when
    // load would take it, 0x80000008 when it would refuse it, 0x80000001
    // from a host that cannot tell (the stream is then left where it was).
    virtual long check(QDataStream*, int) { return 0x80000001L; }

protected:
    ~IPrefsQuery() = default;
};
