// Module and element numbers of the module-name table that the memory API
// itself refers to (beyond those the memory model names), taken from the
// memory map; an element shared by several modules names one of them.
#pragma once

#include "console/model/ModuleNumbers.h"
#include "console/model/map/MapNumbers.h"

namespace NSLinkModule {

enum : short {
    kInputFader = NSMapModule::kInputFader,
    kInputComp = NSMapModule::kInputComp,
    kInputEQ = NSMapModule::kInputEQ,
    kMixFader = NSMapModule::kMixFader,
    kMixEQ = NSMapModule::kMixEQ,
    kMatrixFader = NSMapModule::kMatrixFader,
    kMatrixComp = NSMapModule::kMatrixComp,
    kMatrixEQ = NSMapModule::kMatrixEQ,
    kStereoFader = NSMapModule::kStereoFader,
    kStereoComp = NSMapModule::kStereoComp,
    kStereoEQ = NSMapModule::kStereoEQ,
    kDCAFader = NSMapModule::kDCAFader,
    kPEQ = NSMapModule::kPEQ,
    kSetupPairMode = NSMapModule::kSetupPairMode,
    kSetupUserDefine = NSMapModule::kSetupUserDefine,
    kSetupDIOCascade = NSMapModule::kSetupDIOCascade,
    kBackupCurrentFs = NSMapModule::kBackupCurrentFs,
    kBackupEffect = NSMapModule::kBackupEffect,
    kBackupOutTrimParam = NSMapModule::kBackupOutTrimParam,
    kBackupOperationLock = NSMapModule::kBackupOperationLock,
    kBackupFileAccess = NSMapModule::kBackupFileAccess,
    kCodec = NSMapModule::kCodec,
    kConsoleInfo = NSMapModule::kConsoleInfo,
};

enum : short {
    kFader = NSMapParam::kInputFader::kFader,      // the fader modules
    kEQFlat = NSMapParam::kInputEQ::kEQFlat,       // the EQ modules
    kCompType = NSMapParam::kInputComp::kCompType, // the compressor modules
    kCompKnee = NSMapParam::kInputComp::kCompKnee, // the compressor modules
    kEffectType = NSMapParam::kEffect::kEffectType,
    kEffectParam1 = NSMapParam::kEffect::kEffectParam1,
    kEffectParam32 = NSMapParam::kEffect::kEffectParam32,
    kEffectPlayFlag = NSMapParam::kBackupEffect::kEffectPlayFlag,
    kEffectRecFlag = NSMapParam::kBackupEffect::kEffectRecFlag,
    kPairMode = NSMapParam::kSetupPairMode::kPairMode,
    kCurrentFs = NSMapParam::kBackupCurrentFs::kCurrentFs,
    kOutPortTrimInit = NSMapParam::kBackupOutTrimParam::kOutPortTrimInit,
    kDIOCascadeOn = NSMapParam::kSetupDIOCascade::kDIOCascadeOn,
    kDIOMemSyncStatus = NSMapParam::kSetupDIOCascade::kDIOMemSyncStatus,
    kAccess = NSMapParam::kBackupFileAccess::kAccess,
    kLoadLock = NSMapParam::kBackupOperationLock::kLoadLock,
    kCueDigitalLevel = NSMapParam::kSetupCue::kCueDigitalLevel,
};

} // namespace NSLinkModule
