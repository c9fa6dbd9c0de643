// The messages the editor sends the console, as bytes: parameter requests and
// changes, whole-element changes, status, library-name, clock, time-code and
// meter requests, the head of library commands, the request lists and the
// requests sent when the console comes online.
//
// Builders answer the finished message, or an empty one with no error when
// the module has no memory block (400, 401: there is nothing to send, and
// that is success), or a refusal when a number does not fit its field. The
// device number is masked to 0-7 here, whatever the caller passes. Sending,
// pacing and waiting for replies belong to the memory API on top.
#pragma once

#include "console/link/BulkTypeTable.h"
#include "console/link/SysexCodec.h"
#include "console/model/map/MapNumbers.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// A parameter number that stands for every parameter of a module, and a
// channel number that stands for every channel, in request lists and in the
// whole-element message.
constexpr int kAllParameters = 127;
constexpr int kAllChannels = 127;

// kSetupCueInput: "all channels" reaches four channels beyond its count.
constexpr int kModuleSetupCueInput = NSMapModule::kSetupCueInput;
constexpr int kCueInputExtraChannels = 4;

// Channels "all channels" stands for in a request list or an incoming change.
int allChannelsOf(int globalModule, const ModuleDimensions& dims);

SysexResult<SysexBytes> buildParamRequest(int device, int globalModule, int parameter, int channel);
SysexResult<SysexBytes> buildParamChange(int device, int globalModule, int parameter, int channel,
                                         std::int32_t value);
// One message for one module channel: with parameter kAllParameters, values
// holds every parameter from 0 on; otherwise exactly one value for that
// parameter.
SysexResult<SysexBytes> buildWholeElement(int device, int globalModule, int parameter, int channel,
                                          std::span<const std::int32_t> values);

SysexBytes buildStatusRequest(int device);
// Library names are numbered 0 to 11.
constexpr int kLibraryNameCount = 12;
SysexResult<SysexBytes> buildLibraryNameRequest(int device, int index);

struct ConsoleClock {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// Refused for years outside 2000 to 2099.
SysexResult<SysexBytes> buildConsoleClock(int device, const ConsoleClock& time);

// Start (on) or stop the console's time-code counter messages.
SysexBytes buildTimeCodeRequest(int device, bool on);
// Ask the console for all meters, or stop them.
SysexBytes buildMeterRequest(int device);
SysexBytes buildMeterStop(int device);

// The 22-byte head of a library command: F0 7D sub-status 3E 0F 00, the
// 8-character command name and the 8-character data-type name (or pairing
// word), copied as they are. A request uses sub-status 0x3n, otherwise 0x1n.
// Refuses names that are not exactly 8 seven-bit characters.
bool libraryCommandHeader(SysexBytes& out, std::string_view command, std::string_view typeName, int device,
                          bool request);
// "LibRdMax" as a request for the library of a data-type row (23 bytes).
SysexResult<SysexBytes> buildLibReadOnlyMaxRequest(int device, const TBulkTypeDesc& type);

// ---- request lists

struct RequestTriple {
    std::int16_t module;
    std::int16_t parameter; // or kAllParameters
    std::int16_t channel;   // or kAllChannels
};

struct ParamAddress {
    int module = 0;
    int parameter = 0;
    int channel = 0;

    friend bool operator==(const ParamAddress&, const ParamAddress&) = default;
};

// Asked for when the console comes online and at the start of a
// synchronisation.
extern const std::array<RequestTriple, 6> gInitialPrologueList;

// Every (parameter, channel) a list stands for: triples in order,
// parameters in the outer loop, channels in the inner one. A triple with a
// negative module ends the list.
std::vector<ParamAddress> expandRequestList(std::span<const RequestTriple> list,
                                            const ModuleDimensions& dims);
// One request message per address, in the same order; addresses of modules
// without a block are left out.
std::vector<SysexBytes> buildRequestList(int device, std::span<const RequestTriple> list,
                                         const ModuleDimensions& dims);

// What the editor sends when the console comes fully online, step by step.
// The sender sends them in order and stops at the first message that fails:
// a step only follows when everything before it went out.
struct StartupRequests {
    std::vector<SysexBytes> prologue;     // gInitialPrologueList
    SysexBytes sceneReadOnlyMax;          // "LibRdMax" for the scene library, not waited for
    std::vector<SysexBytes> libraryNames; // names 0 to 11
    SysexBytes status;                    // empty unless asked for (a main window exists)

    // All of them in sending order.
    std::vector<SysexBytes> inOrder() const;
};
StartupRequests buildStartupRequests(int device, const ModuleDimensions& dims, bool withStatus);

// ---- values in the console's sense

// The flat switches of the EQs and the GEQ and the output-trim initialise
// flag go to the console negated: the editor's 0 is sent as 1, any other
// value as 0. They are commands, never stored (they read 0), so the editor's
// command goes out as 1; the console's own 1 is its command, which the
// editor carries out in turn.
bool consoleInvertsValue(int globalModule, int parameter);
// The value as it is sent to the console (the negation for those parameters).
std::int32_t consoleSenseValue(int globalModule, int parameter, std::int32_t value);
