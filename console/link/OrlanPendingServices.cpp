// Operations whose console services (channel pairing and copy, library
// entries, effect racks, synchronisation, name lists) are not in this
// library yet. Each answers "not implemented" (or nothing) and changes
// nothing, so a caller can tell.

#include "console/link/OrlanIMemAPI.h"

long OrlanIMemAPI::MAPI_readLibraryEntry(bool, int, unsigned short, int, void*, int, long*) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_writeLibraryEntry(int, unsigned short, int, const void*, int, bool) {
    return kMAPI_NotImplemented;
}
int OrlanIMemAPI::MAPI_effectTypeFromName(const char*, int*, long* status) {
    if (status)
        *status = kMAPI_NotImplemented;
    return 0;
}
long OrlanIMemAPI::MAPI_effectTitle(int, QString*) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_effectTypeName(QString*, int) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_effectTypeIOText(QString*, int) {
    return kMAPI_NotImplemented;
}
int OrlanIMemAPI::MAPI_selectedEffectRack(long* status) {
    if (status)
        *status = kMAPI_NotImplemented;
    return 0;
}
long OrlanIMemAPI::MAPI_selectEffectRack(int, bool) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_changeEffectType(unsigned, int) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_effectControlInfo(int*, int*, QString*, short*, short*, int, char*) {
    return kMAPI_NotImplemented;
}
int OrlanIMemAPI::MAPI_getHX716FromPatchSource(unsigned, short, short, short, bool* notFound,
                                               TSingleBaseAddress*, long* status) {
    if (notFound)
        *notFound = true;
    if (status)
        *status = kMAPI_NotImplemented;
    return 0;
}
long OrlanIMemAPI::MAPI_setHX716FromPatchSource(int, short, short, short, int) {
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
long OrlanIMemAPI::MAPI_sendEffectTrigger(const char*, int, unsigned) {
    return kMAPI_NotImplemented;
}
