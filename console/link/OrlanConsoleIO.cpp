// The memory API's side of the messages to and from the console: the gate
// and pacing every outgoing message passes, the start-up requests, the
// parameter messages the worker sends, and the dispatch of incoming
// messages.
//
// Nothing here sends while holding the memory mutex: a send may wait for the
// pacing, and the incoming dispatch needs the mutex meanwhile.

#include "console/link/OrlanIMemAPI.h"

#include "console/link/ConsoleRequests.h"
#include "console/link/MeterObserver.h"
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/SysexDecoders.h"
#include "console/link/SysexMessages.h"
#include "console/link/WarningStatus.h"
#include "console/model/CElement.h"
#include "console/model/ModuleNumbers.h"
#include "memapi/TResponseHandler_zel7a.h"
#include "memapi/host/TMIDIProxyInOut_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMutexLocker>
#include <vector>

namespace {

using namespace NSOnlineState;

constexpr int kMillisecondsPerSecond = 1000;

} // namespace

void OrlanIMemAPI::setTiming(const TimingPolicy& timing) {
    StdIMemAPI_zel7a::setTiming(timing);
    m_pacer.setLimits({timing.pacingWindowMs, timing.pacingBurst, timing.pacingPauseMs});
}

void OrlanIMemAPI::setPacingClock(SendPacer::Clock now, std::function<void(int)> wait) {
    m_pacer.setClock(std::move(now));
    m_pacingWait = wait ? std::move(wait) : [](int ms) { NS_Utilities::milisecondDelay(ms); };
}

long OrlanIMemAPI::MAPI_sendMIDI(const void* data, int length) {
    if (!data || length <= 0)
        return kMAPI_Failed;
    TMIDIProxyInOut_zel7a* proxy = nullptr;
    {
        QMutexLocker lock(m_mutex);
        if ((m_online & kFullyOnline) != kFullyOnline || !m_midiProxy)
            return kMAPI_Failed;
        proxy = m_midiProxy;
    }
    checkMemoryMutexNotHeld(memoryMutex(), "sending to the console");
    // The pacer has a lock of its own; the wait happens with no lock held.
    if (const int waitMs = m_pacer.admit(); waitMs > 0)
        m_pacingWait(waitMs);
    return codeStyle(proxy->send(length, data));
}

long OrlanIMemAPI::requestConsoleParam(int element, int parameter, int channel) {
    if (element < 0 || parameter < 0 || channel < 0 || element >= MAPI_numElements(nullptr) ||
        parameter >= MAPI_numParams(short(element), nullptr) ||
        channel >= MAPI_numChannels(short(element), nullptr))
        return kMAPI_Failed;
    return requestParam(this, element, parameter, channel);
}

long OrlanIMemAPI::sendStartupRequests() {
    std::vector<SysexBytes> messages;
    {
        QMutexLocker lock(m_mutex);
        if (!m_model)
            return kMAPI_Failed;
        QMdiArea* workspace = m_workspace.data();
        const bool withStatus = workspace && qobject_cast<QMainWindow*>(workspace->parentWidget());
        messages = buildStartupRequests(deviceNumber(), MemAPIDimensions(*this), withStatus).inOrder();
    }
    long result = kMAPI_OK;
    for (const SysexBytes& message : messages) {
        // Codes of failure are negative as 32-bit numbers.
        result = sendConsoleMessage(*this, message);
        if (qint32(result) < 0)
            break;
    }
    return result;
}

long OrlanIMemAPI::MAPI_sendParamValue(short element, short parameter, short channel, unsigned value) {
    const auto message = buildParamChange(deviceNumber(), element, parameter, channel, qint32(value));
    return message.ok() ? sendConsoleMessage(*this, message.value) : kMAPI_Failed;
}

long OrlanIMemAPI::MAPI_sendParamValues(short element, short parameter, short channel) {
    std::vector<qint32> values;
    {
        // One reading of the whole channel.
        QMutexLocker lock(m_mutex);
        const int first = parameter == kAllParameters ? 0 : parameter;
        const int end = parameter == kAllParameters ? MAPI_numParams(element, nullptr) : parameter + 1;
        for (int p = first; p < end; ++p) {
            long value = 0;
            MAPI_getValueForConsole(&value, element, short(p), channel);
            values.push_back(qint32(value));
        }
    }
    const auto message = buildWholeElement(deviceNumber(), element, parameter, channel, values);
    return message.ok() ? sendConsoleMessage(*this, message.value) : kMAPI_Failed;
}

long OrlanIMemAPI::MAPI_processMIDI(const void* data, int length, bool statusStripped, bool ignore) {
    if (ignore || !data || length <= 0)
        return kMAPI_OK;
    bool alive = false;
    {
        QMutexLocker lock(m_mutex);
        const auto frame = decodeFrame(ByteView(static_cast<const quint8*>(data), std::size_t(length)),
                                       statusStripped, deviceNumber());
        if (!frame.ok())
            return kMAPI_OK;
        const IncomingFrame& f = frame.value;
        // The alive message counts in every state; everything else only
        // while the link is wanted.
        if (f.type == FrameType::Alive) {
            alive = true;
        } else if (!(m_online & kLinkWanted)) {
            return kMAPI_OK;
        } else if (f.type == FrameType::Bulk) {
            // Bulk data reaches nothing but the waiter.
            // A block goes from its count on; an acknowledgement from its kind byte.
            const ByteView bytes = f.bulkBlock ? f.block : f.body;
            if (m_responseHandler)
                m_responseHandler->match(bytes.data(), int(bytes.size()));
            alive = f.bulkBlock;
        } else {
            dispatchChange(f.kind, f.body);
            alive = true;
        }
    }
    // Told after the mutex is let go: on the GUI thread coming online sends
    // the start-up requests at once.
    if (alive)
        consoleAlive();
    return kMAPI_OK;
}

void OrlanIMemAPI::dispatchChange(std::uint8_t kind, ByteView body) {
    switch (kind) {
    case kKindLibraryCommand:
        if (m_responseHandler)
            m_responseHandler->match(body.data(), int(body.size()));
        libraryCommandReceived(body);
        break;
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
        onParamChange(body);
        break;
    case kKindMeter:
        if (m_meterProxy)
            m_meterProxy->takeMeterData(body);
        break;
    case kKindTimeCode:
        onTimeCode(body);
        break;
    case kKindStatus:
        onWarningMessage(body);
        break;
    case kKindLibraryName:
        onLibraryName(body);
        break;
    default:
        break;
    }
}

bool OrlanIMemAPI::onParamChange(ByteView body) {
    const auto decoded = decodeParamChange(body, MemAPIDimensions(*this));
    if (!decoded.ok())
        return false;
    const ParamChange& change = decoded.value;
    const auto g = short(change.globalModule);
    const auto p = short(change.parameter);
    if (change.writesModel) {
        // Leaving out the console's set keeps the value from being sent back;
        // the complemented channel marks the write as the console's.
        const unsigned console = MAPI_dirtyMaskConsole(nullptr);
        const unsigned mask = MAPI_dirtyMaskAll(nullptr) & ~console;
        // The libraries' edit flags this change raises stay here: the console
        // keeps its own.
        if (m_model)
            m_model->setEditMarkClients(kClientAll & ~console);
        // Only the writes of kSetupVSCOn / kVSCOn wake the worker one by one.
        CElement* element = module(g);
        const bool vsc = g == NSModule::kSetupVSCOn && p == NSModule::kVSCOn;
        // The flat and trim-reset switches are commands: the console's 1 runs the command here
        // as well (its rule flattens or resets, and the switch itself is never stored).
        const bool command = consoleInvertsValue(g, p);
        for (int i = 0; i < change.count(); ++i) {
            if (element)
                element->setGlobalFlag2(vsc || (command && change.value(i) != 0));
            MAPI_editValue(g, p, short(~(change.firstChannel + i)), change.value(i), mask);
        }
        if (element)
            element->setGlobalFlag2(true);
        if (m_model)
            m_model->setEditMarkClients(kClientAll);
    }
    if (m_responseHandler)
        m_responseHandler->match(g, p, short(change.replyChannel()));
    return true;
}

bool OrlanIMemAPI::onWarningMessage(ByteView body) {
    const auto decoded = decodeConsoleText(body);
    if (!decoded.ok() || !m_warningStatus)
        return false;
    const ConsoleText& text = decoded.value;
    // Shown as plain text by the warning window.
    m_warningStatus->pushMessage(QString::fromLatin1(text.text.data(), qsizetype(text.text.size())),
                                 quint16(text.id), quint8(text.kind), text.seconds * kMillisecondsPerSecond);
    return true;
}

bool OrlanIMemAPI::onLibraryName(ByteView body) {
    const auto decoded = decodeLibraryName(body);
    if (!decoded.ok())
        return false;
    const LibraryName& name = decoded.value;
    return setLibraryName(name.index, QString::fromLatin1(name.name.data(), qsizetype(name.name.size())));
}

bool OrlanIMemAPI::onTimeCode(ByteView body) {
    const auto decoded = decodeTimeCode(body);
    if (!decoded.ok())
        return false;
    if (!m_timeCodeObserver)
        m_timeCodeObserver = MAPI_findObserver(kTimeCodeObserverKey, nullptr);
    if (m_timeCodeObserver)
        m_timeCodeObserver->activate(decoded.value.bytes.data());
    return true;
}
