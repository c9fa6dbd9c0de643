// Writes over the cue system on arbitrary bytes: the cue switches, the cue setup, the cue stack and
// its saved cues, the faders whose cues a raised fader releases and the pair switches the cues
// follow, each written as the console sends it (a parameter change message through the memory
// API's console input) or as the editor writes it (through the memory API). Every input starts
// from the same cue state.
//
// An input is a list of five-byte writes: module selector, channel, element, value, origin (bit 0:
// from the console; bit 1: the value byte is scaled to a fader level).

#include "console/link/OrlanCMixerMemory.h"
#include "console/link/SysexMessages.h"
#include "console/model/CElement.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/MemAPITypes.h"
#include "tests/support/link/LinkMemAPI.h"

#include <QApplication>
#include <QMutexLocker>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

namespace M = NSMapModule;

// clang-format off
constexpr std::array<int, 26> kModules = {
    M::kSetupCue,           M::kSetupCueInput,      M::kSetupCueMix,         M::kSetupCueMatrix,
    M::kSetupCueStereo,     M::kSetupCueDCA,        M::kSetupCueKeyIn,       M::kSetupCueEffect,
    M::kSetupCueExternal,   M::kSetupCueStack,      M::kSetupCueStackInput,  M::kSetupCueStackMix,
    M::kSetupCueStackMatrix, M::kSetupCueStackStereo, M::kSetupCueStackDCA,  M::kInputFader,
    M::kMixFader,           M::kMatrixFader,        M::kStereoFader,         M::kDCAFader,
    M::kInputPair,          M::kMixPair,            M::kMatrixPair,          M::kStereoPair,
    M::kInputGatePair,      M::kSetupDIOCascade,
};
// clang-format on

struct Value {
    int module, channel, element, value;
};

struct World {
    link_test::MemAPIPtr api = link_test::makeMemAPI();
    std::vector<Value> start;

    World() {
        // The state every input starts from: the memory as made.
        CMixerMemory* memory = api->memoryModel();
        for (int m : kModules) {
            const CElement* e = memory->element(m);
            for (int c = 0; c < e->channelCount(); c++)
                for (int p = 0; p < e->paramCount(); p++)
                    start.push_back({m, c, p, e->readRaw(c, p, 2)});
        }
    }
    void restart() {
        // Under the memory mutex, as every writer of the memory: the worker runs meanwhile.
        QMutexLocker lock(api->lockableMemoryMutex());
        CMixerMemory* memory = api->memoryModel();
        CElement* first = memory->element(0);
        for (const Value& v : start)
            first->setModuleValueAndDirty(v.module, v.channel, v.element, v.value, 0);
    }
};

World* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    world->restart();
    OrlanIMemAPI& api = *world->api;
    CMixerMemory* memory = api.memoryModel();
    for (std::size_t i = 0; i + 5 <= size; i += 5) {
        const int m = kModules[data[i] % kModules.size()];
        const CElement* e = memory->element(m);
        const auto channel = short(data[i + 1] % e->channelCount());
        const auto element = short(data[i + 2] % e->paramCount());
        const bool fromConsole = (data[i + 4] & 1) != 0;
        const int value = (data[i + 4] & 2) != 0 ? data[i + 3] * 4 : data[i + 3] % 8;
        if (fromConsole) {
            // As the console's message arrives: its rules switch, its client sets and its marks.
            const auto message = buildParamChange(api.deviceNumber(), m, element, channel, value);
            if (message.ok())
                api.MAPI_processMIDI(message.value.data(), int(message.value.size()), false, false);
        } else {
            api.MAPI_setValue(short(m), element, channel, value, api.MAPI_dirtyMaskAll(nullptr), 0);
        }
    }
    QCoreApplication::processEvents();
    return 0;
}
