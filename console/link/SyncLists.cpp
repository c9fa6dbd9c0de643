#include "console/link/SyncLists.h"

#include "console/model/map/MapNumbers.h"

namespace {
constexpr std::int16_t A = kAllParameters;
constexpr std::int16_t C = kAllChannels;
constexpr int kFirstNonSecret = NSMapParam::kBackupOperationLock::kParameterLock;
} // namespace

// clang-format off
const std::array<RequestTriple, 4> gConsoleInfoList{{
    {398, 0, 0}, // kCodec / kCodecType
    {398, 1, 0}, // kCodec / kCodecActive
    {399, 2, 0}, // kConsoleInfo / kStartupSyncStatus
    {399, 3, 0}, // kConsoleInfo / kLoadingStatus
}};

const std::array<RequestTriple, 67> gPrologueList{{
    {143, 0, 0},                                     // kHX716Host
    {307, A, C},                                     // kBackupDIOSlot
    {308, 0, C}, {309, 0, C}, {310, 0, C},           // kBackupIntClock, kBackupWCIn, kBackupCascadeIn
    {321, A, C}, {322, A, C}, {371, A, C}, {372, A, C}, // out trims, HX5 parameters
    {332, 0, C},                                     // kBackupPhantomMaster
    {354, 0, 0},                                     // kQRXSetup
    {318, 2, C}, {318, 3, C}, {318, 4, C}, {318, 6, C}, {318, 0, C}, // kBackupEffect
    {328, A, 0},                                     // kBackupOperationLock (no passwords: see syncRequestAllowed)
    {206, A, 0},                                     // kSetupCue
    {207, 0, C}, {208, 0, C}, {209, 0, C}, {210, 0, C}, {211, 0, C}, {212, 0, C}, {213, 0, C},
    {214, 0, C}, {215, 0, C}, {216, 0, C}, {217, 0, C}, {218, 0, C}, {219, 0, C}, {220, 0, C},
    {233, 0, 0}, {233, 1, 0}, {233, 2, 0},           // kSetupKestrinePort
    {230, 0, 0}, {230, 1, 0}, {230, 2, 0},           // kSetupMIDIRx
    {231, 0, 0}, {231, 1, 0}, {231, 2, 0},           // kSetupMIDITx
    {232, 0, C}, {232, 1, C},                        // kSetupMIDIThruPort
    {179, 7, C}, {179, 8, C},                        // kSetupRemote
    {177, 0, C}, {177, 1, C}, {177, 2, C}, {177, 3, C}, {177, 4, C}, {177, 5, C}, {177, 6, C}, // kSetupMachineConfig
    {197, 0, 0}, {197, 1, 0}, {197, 2, 0}, {197, 3, 0}, {197, 4, 0}, {197, 5, 0}, {197, 7, 0},
    {197, 8, 0}, {197, 6, 0},                        // kSetupDIOCascade
    {266, 0, 0},                                     // kSetupOscSetting
    {273, A, C},                                     // kSetupNetwork
    {274, 0, 0},                                     // kSetupOutputIsolate
    {275, A, C}, {276, A, C}, {277, A, C},           // kSetupOutputIsolateMix, Matrix, Stereo
}};

const std::array<RequestTriple, 49> gEpilogueList{{
    {202, 0, C}, {203, 0, C}, {204, 0, C}, {205, 0, C}, // kSetupSoloSafe...
    {225, 0, C}, {226, 0, C}, {227, 0, C}, {228, 0, C}, // kMuteSafe...
    {291, 0, C}, {291, 1, C}, {291, 2, C}, {291, 3, C}, // kBackupLibraryTitle
    {302, A, 0}, {302, A, 1}, {302, A, 2}, {302, A, 3}, {302, A, 4}, {302, A, 5},
    {302, A, 6}, {302, A, 7}, {302, A, 8}, {302, A, 9}, {302, A, 10}, {302, A, 11}, // kBackupLibrary
    {318, 44, C}, {318, 45, C},                      // kBackupEffect
    {287, 15, 0}, {287, 16, 0}, {287, 17, 0}, {287, 18, 0}, {287, 19, 0}, {287, 20, 0},
    {287, 21, 0}, {287, 22, 0}, {287, 23, 0}, {287, 24, 0}, {287, 25, 0}, {287, 26, 0},
    {287, 27, 0}, {287, 28, 0}, {287, 29, 0}, {287, 30, 0}, {287, 31, 0}, {287, 32, 0},
    {287, 33, 0}, {287, 34, 0}, {287, 35, 0}, {287, 36, 0}, {287, 37, 0}, // kBackupKeySelect
}};
// clang-format on

bool syncRequestAllowed(const ParamAddress& address) {
    return !(address.module == NSMapModule::kBackupOperationLock && address.parameter < kFirstNonSecret);
}
