// Operations whose console services (channel pairing and copy,
// synchronisation) are not in this library yet. Each answers "not implemented" (or nothing) and changes
// nothing, so a caller can tell.

#include "console/link/OrlanIMemAPI.h"

long OrlanIMemAPI::MAPI_pairChannels(short, short, short, bool) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_unpairChannels(short, short, short) {
    return kMAPI_NotImplemented;
}
long OrlanIMemAPI::MAPI_runSync(void*, bool, unsigned, IMPClientProgressHandler*, long* status,
                                QProgressDialog*) {
    if (status)
        *status = kMAPI_NotImplemented;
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
