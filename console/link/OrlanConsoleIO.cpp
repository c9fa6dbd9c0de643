// The memory API's side of the messages to and from the console: the gate
// every outgoing message passes, the start-up requests, the parameter
// messages the worker sends, and the entry of incoming messages.

#include "console/link/OrlanIMemAPI.h"

#include "console/link/SysexDecoders.h"
#include "console/link/SysexMessages.h"
#include "memapi/host/TMIDIProxyInOut_zel7a.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMutexLocker>
#include <vector>

namespace {

class Dimensions final : public ModuleDimensions {
public:
    explicit Dimensions(IMemAPI& api) : m_api(api) {}
    int numParams(int globalModule) const override {
        return m_api.MAPI_numParams(short(globalModule), nullptr);
    }
    int numChannels(int globalModule) const override {
        return m_api.MAPI_numChannels(short(globalModule), nullptr);
    }

private:
    IMemAPI& m_api;
};

long sendBytes(IMemAPI& api, const SysexBytes& bytes) {
    // A module that never travels gives nothing to send, which is success.
    if (bytes.empty())
        return kMAPI_OK;
    return api.MAPI_sendMIDI(bytes.data(), int(bytes.size()));
}

} // namespace

long OrlanIMemAPI::MAPI_sendMIDI(const void* data, int length) {
    if (!data || length <= 0)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    if ((m_online & 3) != 3 || !m_midiProxy)
        return kMAPI_Failed;
    return codeStyle(m_midiProxy->send(length, data));
}

long OrlanIMemAPI::sendStartupRequests() {
    QMutexLocker lock(m_mutex);
    if (!m_model)
        return kMAPI_Failed;
    QMdiArea* workspace = m_workspace.data();
    const bool withStatus = workspace && qobject_cast<QMainWindow*>(workspace->parentWidget());
    const StartupRequests requests = buildStartupRequests(deviceNumber(), Dimensions(*this), withStatus);
    long result = kMAPI_OK;
    for (const SysexBytes& message : requests.inOrder()) {
        // Codes of failure are negative as 32-bit numbers.
        result = sendBytes(*this, message);
        if (qint32(result) < 0)
            break;
    }
    return result;
}

long OrlanIMemAPI::MAPI_sendParamValue(short element, short parameter, short channel, unsigned value) {
    const auto message = buildParamChange(deviceNumber(), element, parameter, channel, qint32(value));
    return message.ok() ? sendBytes(*this, message.value) : kMAPI_Failed;
}

long OrlanIMemAPI::MAPI_sendParamValues(short element, short parameter, short channel) {
    std::vector<qint32> values;
    if (parameter == kAllParameters) {
        const int count = MAPI_numParams(element, nullptr);
        for (short p = 0; p < count; ++p) {
            long value = 0;
            MAPI_getValueForConsole(&value, element, p, channel);
            values.push_back(qint32(value));
        }
    } else {
        long value = 0;
        MAPI_getValueForConsole(&value, element, parameter, channel);
        values.push_back(qint32(value));
    }
    const auto message = buildWholeElement(deviceNumber(), element, parameter, channel, values);
    return message.ok() ? sendBytes(*this, message.value) : kMAPI_Failed;
}

long OrlanIMemAPI::MAPI_processMIDI(const void* data, int length, bool statusStripped, bool) {
    if (!data || length <= 0)
        return kMAPI_Failed;
    const auto frame = decodeFrame(ByteView(static_cast<const quint8*>(data), std::size_t(length)),
                                   statusStripped, deviceNumber());
    if (!frame.ok())
        return kMAPI_Failed;
    // Any well-formed message of this console shows that it is there; the
    // alive message counts also while the link is not wanted.
    const IncomingFrame& f = frame.value;
    const bool showsConsole = f.type == FrameType::Change || (f.type == FrameType::Bulk && f.bulkBlock);
    if (f.type == FrameType::Alive || (showsConsole && (MAPI_online() & 1)))
        consoleAlive();
    return kMAPI_OK;
}
