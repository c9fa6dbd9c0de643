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

    ZEL7A_LIB_ACCESSOR_OVERRIDES
    int isFileAccessor() override { return 0; }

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
