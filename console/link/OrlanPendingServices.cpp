// Operations whose console services (channel pairing and copy, effect
// racks, name lists) are not in this
// library yet. Each answers "not implemented" (or nothing) and changes
// nothing, so a caller can tell.

#include "console/link/OrlanIMemAPI.h"

long OrlanIMemAPI::MAPI_pairChannels(short, short, short, bool) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_unpairChannels(short, short, short) {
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
bool OrlanIMemAPI::MAPI_canPasteChannel(unsigned) {
    return false;
}
long OrlanIMemAPI::MAPI_copyChannelSettings(unsigned) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_pasteChannelSettings(int) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_moveChannel(int, int) {
    return kMAPI_NotImplemented;
}
int OrlanIMemAPI::MAPI_canMoveChannel(int, int) {
    return 0;
}
bool OrlanIMemAPI::MAPI_channelMovable(unsigned) {
    return false;
}
long OrlanIMemAPI::MAPI_sendEffectTrigger(const char*, int, unsigned) {
    return kMAPI_NotImplemented;
}
