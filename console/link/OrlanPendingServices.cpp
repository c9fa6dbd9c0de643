// Operations whose console services (library entries, synchronisation,
// name lists) are not in this library yet. Each answers "not implemented" (or nothing) and changes
// nothing, so a caller can tell.

#include "console/link/OrlanIMemAPI.h"

long OrlanIMemAPI::MAPI_readLibraryEntry(bool, int, unsigned short, int, void*, int, long*) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_writeLibraryEntry(int, unsigned short, int, const void*, int, bool) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_runSync(void*, bool, unsigned, IMPClientProgressHandler*, long* status,
                                QProgressDialog*) {
    if (status)
        *status = kMAPI_NotImplemented;
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_nameListSize(short, unsigned*) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_exportNameList(short, char*, unsigned*) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_importNameList(short, const char*, int) {
    return kMAPI_NotImplemented;
}
