// Module and element numbers of the module-name table that the libraries read and write.
#pragma once

namespace NSLibModule {

// Modules.
enum : int {
    kSceneComment = 1,
    kSceneDateTime = 2,
    kScenePGMDelay = 3,
    kSceneRecallSafeMaster = 5,
    kSceneInPatchLink = 15,
    kSceneOutPatchLink = 16,
    kSceneHALink = 17,
    kSceneMIDITx = 19,
    kSceneMIDIMessage = 20,
    kSceneGPIOut = 21,
    kSceneRemoteTransport = 22,
    kSceneMuteMaster = 27,
    kInputLCR = 32,
    kInputFader = 39,
    kMixLCR = 57,
    kMixFader = 62,
    kMatrixFader = 81,
    kStereoFader = 95,
    kDCAMute = 109,
    kDCAFader = 111,
    kDCAName = 113,
    kSetupPreference = 146,
    kSetupDIOCascade = 197,
    kSetupRecallSafeDCA = 257,
    kSetupRecallSafeMuteMaster = 258,
    kSetupTrackingRecallIn = 260,
    kSetupTrackingRecallMix = 261,
    kSetupTrackingRecallMatrix = 262,
    kSetupTrackingRecallStereo = 263,
    kSetupTrackingRecallDCA = 264,
    kSetupTrackingRecallMaster = 265,
    kBackupKeySelect = 287,
    kBackupLibraryTitle = 291,
    kBackupLibraryVersion = 292,
    kBackupLibraryAttribute = 293,
    kBackupLibraryExtra = 294,
    kBackupLibraryCheckSum = 301,
    kBackupLibrary = 302,
    kBackupEffectLibrary = 303,
    kBackupOperationLock = 328,
    kBackupDCAFader = 337,
    kBackupIndicator = 350
};

// Elements of kBackupLibrary.
enum : int {
    kLibNow = 0,
    kLibLast = 1,
    kLibEditFlag = 2,
    kLibEditTitleFlag = 3,
    kLibUndoStatus = 4,
    kLibStoreUndoNum = 5,
    kLibRecallUndoNum = 6,
    kLibRecallUndoCh = 7,
    kLibRecallUndoVariant = 8,
    kLibClearUndoNum = 9,
    kLibEditCopyStatus = 10,
    kLibEditUndoStatus = 11,
    kLibEditUndoNum = 12,
    kLibEditFlagAll = 13
};

// Elements of the other modules.
enum : int {
    kTitle1 = 0, // kBackupLibraryTitle, four 32-bit words
    kTitle2 = 1,
    kTitle3 = 2,
    kTitle4 = 3,
    kEffectLibLast = 0,  // kBackupEffectLibrary
    kParameterLock = 4,  // kBackupOperationLock
    kLockInPatch = 8,    //
    kLockOutPatch = 9,   //
    kLockDCAMuteOn = 13, //
    kRecallLock = 17,    //
    kDIOCascadeOn = 6,   // kSetupDIOCascade
    kDIOCascadeType = 7, //
    kPreference = 0,     // kSetupPreference
    kIndicator = 0,      // kBackupIndicator
    kLCROn = 0,          // kInputLCR, kMixLCR
    kTrackingOn = 0,     // the tracking recall modules
    kTrackingOffset = 1, //
    kLinkOn = 0,         // the scene link modules
    kLinkNo = 1,         //
    kComment1 = 0,       // kSceneComment, eight 32-bit words
    kDateTime = 0,       // kSceneDateTime, channels 0-5
    kPGMDelay = 0,       // kScenePGMDelay
    kPGMDelayEnable = 1, //
    kRecallSafeOn = 0,   // kSceneRecallSafeMaster and the setup recall-safe modules
    kRecallSafeMode = 1, //
    kMIDITxOn = 0,       // kSceneMIDITx
    kMIDIMessage = 0,    // kSceneMIDIMessage, one value per channel
    kGPIOut = 0,         // kSceneGPIOut, one channel per output
    kRemoteAssign = 0,   // kSceneRemoteTransport
    kRemoteTransport = 1,
    kFader = 0,      // the fader modules
    kDCAMuteOn = 0,  // kDCAMute
    kNameShort = 0,  // kDCAName
    kMuteMaster = 0, // kSceneMuteMaster
    // kBackupKeySelect
    kKeySelectSelCh = 15,
    kKeySelectIn = 16,
    kKeySelectMix = 18,
    kKeySelectMatrix = 19,
    kKeySelectStereo = 20,
    kKeySelectEff = 35,
    kKeySelectGEQ = 36,
    kKeySelectPreview = 42
};

} // namespace NSLibModule
