// Channel pairing, and copy, paste and move of whole channel strips through the channel-copy
// object of the memory model. Every operation holds the memory mutex for its model work; the
// error box of a failed paste or move is shown after the mutex is given back.

#include "console/link/OrlanIMemAPI.h"
#include "console/model/CChCopy.h"
#include "console/model/CElement.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/MemAPITask_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"

#include <QMdiArea>
#include <QMutexLocker>

namespace {

constexpr std::uint32_t kAllClients = 8191;

struct TStripChannel {
    int kind;
    int index;
};

// Strip numbering: 0-63 inputs, 64-87 mix buses, 88-95 matrices, 96-99 stereo channels; any
// higher number is input 0.
TStripChannel splitStrip(unsigned strip) {
    if (strip < 64)
        return {0, int(strip)};
    if (strip < 88)
        return {1, int(strip) - 64};
    if (strip < 96)
        return {2, int(strip) - 88};
    if (strip < 100)
        return {3, int(strip) - 96};
    return {0, 0};
}

// The end of a paste or move: a failure shown (on the GUI thread only), a success empties both
// undo lists. Called without the memory mutex.
long finishChannelEdit(IMemAPI& api, TMemResult code) {
    if (code != kErrNone) {
        if (NS_Utilities::mainThreadRunning()) {
            QString text;
            api.MAPI_translateErrorCode(code, &text);
            NS_Utilities::userPrompts().message(QMessageBox::Warning, api.MAPI_workspace(nullptr),
                                                QStringLiteral("Error"), text, QMessageBox::Ok,
                                                QMessageBox::Ok);
        }
        return kMAPI_Failed;
    }
    api.MAPI_flushUndoBuffers();
    return kMAPI_OK;
}

} // namespace

long OrlanIMemAPI::MAPI_pairChannels(short element, short channelA, short channelB, bool resetBoth) {
    long result = kMAPI_Failed;
    {
        QMutexLocker lock(m_mutex);
        CElement* pairModule = module(element);
        if (!pairModule)
            return kMAPI_Failed;
        result = pairModule->pairChannels(element, channelA, channelB, resetBoth ? 1 : 0, kAllClients);
        wakeWorker();
    }
    return result;
}

long OrlanIMemAPI::MAPI_unpairChannels(short element, short channelA, short channelB) {
    QMutexLocker lock(m_mutex);
    CElement* pairModule = module(element);
    if (!pairModule)
        return kMAPI_Failed;
    const long result = pairModule->unpairChannels(element, channelA, channelB, kAllClients);
    wakeWorker();
    return result;
}

bool OrlanIMemAPI::MAPI_canPasteChannel(unsigned stripChannel) {
    QMutexLocker lock(m_mutex);
    CChCopy* copy = channelCopy();
    TCopyInfo info{};
    return copy && copy->copyInfo(&info) && info.kind == splitStrip(stripChannel).kind;
}

long OrlanIMemAPI::MAPI_copyChannelSettings(unsigned stripChannel) {
    long result = kMAPI_Failed;
    {
        QMutexLocker lock(m_mutex);
        const TStripChannel strip = splitStrip(stripChannel);
        if (CChCopy* copy = channelCopy())
            result = copy->copyChannel(strip.kind, strip.index, false) == kErrNone ? kMAPI_OK : kMAPI_Failed;
    }
    if (!codeSaysYes(MAPI_closingDown(false)))
        emitEditMenuChanged();
    return result;
}

long OrlanIMemAPI::MAPI_pasteChannelSettings(int stripChannel) {
    TMemResult code = kErrNone;
    {
        QMutexLocker lock(m_mutex);
        if (!MAPI_canPasteChannel(unsigned(stripChannel)))
            return kMAPI_Failed;
        const TStripChannel strip = splitStrip(unsigned(stripChannel));
        code = channelCopy()->pasteChannel(strip.kind, strip.index, kAllClients, true, false);
        wakeWorker();
    }
    return finishChannelEdit(*this, code);
}

long OrlanIMemAPI::MAPI_moveChannel(int from, int to) {
    TMemResult code = kErrNone;
    {
        QMutexLocker lock(m_mutex);
        if (from < 0 || !MAPI_channelMovable(unsigned(from)))
            return kMAPI_Failed;
        code = channelCopy()->copyToPair(from, to, kAllClients);
        wakeWorker();
    }
    return finishChannelEdit(*this, code);
}

int OrlanIMemAPI::MAPI_canMoveChannel(int from, int to) {
    QMutexLocker lock(m_mutex);
    CChCopy* copy = channelCopy();
    return copy ? copy->checkPair(from, to) : 0;
}

bool OrlanIMemAPI::MAPI_channelMovable(unsigned channel) {
    namespace Lock = NSMapParam::kBackupOperationLock;
    QMutexLocker lock(m_mutex);
    if (!channelCopy() || channel >= 64)
        return false;
    const CElement* locks = module(NSMapModule::kBackupOperationLock);
    if (!locks)
        return true;
    const bool locked =
        locks->readRaw(0, Lock::kParameterLock, 2) != 0 &&
        (locks->readRaw(0, Lock::kLockInPatch, 2) != 0 || locks->readRaw(0, Lock::kLockInChOn, 2) != 0);
    return !locked;
}
