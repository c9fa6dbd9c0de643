// The questions the editor asks the console and the clock it sets, sent
// through IMemAPI::MAPI_sendMIDI (which refuses unless the console is fully
// online, and paces bursts). None of these waits for an answer: the answers
// come back through the incoming dispatch like any console message.
//
// Call them without holding the memory mutex: a send may have to wait.
#pragma once

#include "console/link/SysexCodec.h"
#include "console/link/SysexMessages.h"

#include <QDateTime>
#include <span>

class IMemAPI;
class StdIMemAPI_zel7a;

// The sizes of the memory API's modules, for building and checking messages.
class MemAPIDimensions final : public ModuleDimensions {
public:
    explicit MemAPIDimensions(IMemAPI& api) : m_api(api) {}
    int numParams(int globalModule) const override;
    int numChannels(int globalModule) const override;

private:
    IMemAPI& m_api;
};

// Hands a built message to the memory API's send; an empty message (a
// module that never travels) is success with nothing sent.
long sendConsoleMessage(IMemAPI& api, const SysexBytes& message);

// One parameter request: the send's code, 0 without sending for a module
// without a memory block, 0x80000008 for a null memory API.
long requestParam(StdIMemAPI_zel7a* api, int globalModule, int parameter, int channel);
// Every request a list stands for, in order; stops at the first non-zero
// code and answers it. 0 for an empty list.
long requestParamList(StdIMemAPI_zel7a* api, std::span<const RequestTriple> list);
long requestStatus(StdIMemAPI_zel7a* api);
// index 0 to 11; 0x80000008 for another.
long requestLibraryName(StdIMemAPI_zel7a* api, int index);
// Names 0 to 11 in order, stopping at the first non-zero code.
long requestLibraryNames(StdIMemAPI_zel7a* api);
// Sets the console's clock to `now` (local time); 0x80000008 with nothing
// sent for a year outside 2000 to 2099.
long sendConsoleClock(StdIMemAPI_zel7a* api, const QDateTime& now = QDateTime::currentDateTime());
