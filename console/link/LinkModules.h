// Module and element numbers of the module-name table that the memory API
// itself refers to (beyond those the memory model names).
#pragma once

#include "console/model/ModuleNumbers.h"

namespace NSLinkModule {

enum : short {
    kInputFader = 39,
    kInputComp = 45,
    kInputEQ = 48,
    kMixFader = 62,
    kMixEQ = 67,
    kMatrixFader = 81,
    kMatrixComp = 84,
    kMatrixEQ = 86,
    kStereoFader = 95,
    kStereoComp = 98,
    kStereoEQ = 100,
    kDCAFader = 111,
    kPEQ = 116,
    kSetupPairMode = 148,
    kSetupUserDefine = 166,
    kSetupDIOCascade = 197,
    kBackupCurrentFs = 312,
    kBackupEffect = 318,
    kBackupOutTrimParam = 321,
    kBackupOperationLock = 328,
    kBackupFileAccess = 366,
    kCodec = 398,
    kConsoleInfo = 399,
};

enum : short {
    kFader = 0,             // the fader modules
    kEQFlat = 0,            // the EQ modules
    kCompType = 3,          // the compressor modules
    kCompKnee = 8,          // the compressor modules
    kEffectType = 10,       // kEffect
    kEffectParam1 = 11,     // kEffect
    kEffectParam32 = 42,    // kEffect
    kEffectPlayFlag = 2,    // kBackupEffect
    kEffectRecFlag = 3,     // kBackupEffect
    kPairMode = 0,          // kSetupPairMode
    kCurrentFs = 0,         // kBackupCurrentFs
    kOutPortTrimInit = 1,   // kBackupOutTrimParam
    kDIOCascadeOn = 6,      // kSetupDIOCascade
    kDIOMemSyncStatus = 10, // kSetupDIOCascade
    kAccess = 0,            // kBackupFileAccess
    kLoadLock = 16,         // kBackupOperationLock
    kCueDigitalLevel = 14,  // kSetupCue
};

} // namespace NSLinkModule
