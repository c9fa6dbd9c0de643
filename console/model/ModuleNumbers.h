// Module and element numbers the memory model itself refers to (the numbering of the
// module-name table).
#pragma once

namespace NSModule {

// Each number is given outright, so the order of the lines carries no meaning and gaps are
// allowed. A new name needs its own value: without one it would take the previous number plus 1,
// which may be in use, as after kInputMute (51), where 52 is kInputDCA.
enum : int {
    // The value is 0, so it cannot bound a loop over the numbers below, which run up to 345.
    kNumModules = 0,
    kSceneDateTime = 2,
    kSceneInPatchLink = 15,
    kSceneOutPatchLink = 16,
    kSceneHALink = 17,
    kSceneMuteMaster = 27,
    kMixPair = 28,
    kMixType = 29,
    kInputPair = 30,
    kInputOn = 37,
    kInputPan = 38,
    kInputMute = 51,
    kInputDCA = 52,
    kInputToMix = 54,
    kInputToMixPan = 55,
    kMixOn = 60,
    kMixToMatrixLevel = 71,
    kMixToMatrixPan = 72,
    kMixGroup = 74,
    kMixDCA = 75,
    kMatrixPair = 76,
    kMatrixOn = 79,
    kMatrixGroup = 88,
    kMatrixDCA = 89,
    kStereoPair = 90,
    kStereoOn = 93,
    kStereoToMatrixLevel = 104,
    kStereoToMatrixPan = 105,
    kStereoGroup = 107,
    kStereoDCA = 108,
    kDCAAssignNum = 112,
    kGEQ = 115,
    kEffect = 118,
    kSceneReserved = 124,
    kPatchInInput = 125,
    kPatchInInsertInput = 126,
    kPatchInSlotOutSrc = 128,
    kPatchInEffectSrc = 129,
    kPatchInGEQSrc = 130,
    kPatchInD2trSrc = 131,
    kPatchOutInsertInput = 133,
    kPatchMonitorInsertInput = 134,
    // Listed out of numeric order, which changes nothing: 127 fills the gap between 126 and 128
    // above.
    kPatchInOMNIOutSrc = 127,
    kPatchOutOMNIOutSrc = 135,
    kPatchOutSlotOutSrc = 136,
    kPatchOutEffectSrc = 137,
    kHX716Host = 143,
    kHX716 = 145,
    kSetupPasteFilterIn = 150,
    kSetupPasteFilterOut = 151,
    kSetupGlobalPasteFilterIn = 152,
    kSetupGlobalPasteFilterOut = 153,
    kSetupGlobalPasteChSelOut = 155,
    kSetupHX716 = 167,
    // Input, mix, matrix and stereo follow one another in the same order here, from kSetupCueInput
    // and from kMuteSafeInput, so a fixed offset leads from one group to the next: mix is 203, 203
    // + 5 = 208 and 203 + 23 = 226.
    kSetupSoloSafeInput = 202,
    kSetupSoloSafeMix = 203,
    kSetupSoloSafeMatrix = 204,
    kSetupSoloSafeStereo = 205,
    kSetupCue = 206,
    kSetupCueInput = 207,
    kSetupCueMix = 208,
    kSetupCueMatrix = 209,
    kSetupCueStereo = 210,
    kSetupCueDCA = 211,
    kSetupCueKeyIn = 212,
    kMuteSafeInput = 225,
    kMuteSafeMix = 226,
    kMuteSafeMatrix = 227,
    kMuteSafeStereo = 228,
    kSetupTrackingRecallIn = 260,
    kSetupTrackingRecallStereo = 263,
    kSetupVSCOn = 271,
    kSetupVSCTable = 272,
    kBackupKeySelect = 287,
    kBackupLibraryTitle = 291,
    kBackupLibraryExtra = 294,
    kBackupLibrary = 302,
    kBackupSolo = 319,
    kBackupSlotCascade = 345
};

// Elements.
enum : int {
    // An element number has a meaning only together with its module. The same number comes back
    // under several names, 0 for kChannelOn, kPanMode and kPair among them, so two such names
    // cannot be cases of one switch.
    kChannelOn = 0,         // the on modules
    kPanMode = 0,           // kInputPan
    kChannelPan = 1,        // kInputPan
    kFollowPan = 2,         // kInputToMix
    kMixTypeFix = 0,        // kMixType
    kPair = 0,              // the pair modules
    kGEQFlat = 2,           // kGEQ
    kSoloOn = 1,            // kSetupCue
    kCueLast = 2,           // kSetupCue
    kCueActive = 4,         // kSetupCue
    kCueOn = 0,             // the cue modules
    kSoloLocal = 0,         // kBackupSolo
    kSoloGlobal = 1,        // kBackupSolo
    kDCAAssignIn = 0,       // kDCAAssignNum
    kDCAAssignOut = 1,      // kDCAAssignNum
    kHX716HostID = 0,       // kHX716Host
    kHX716Port = 0,         // kSetupHX716
    kHX716Type = 0,         // kHX716
    // This start and the three below are 8 apart, so offsets 0-7 from one stay clear of the next:
    // 5 + 7 = 12, while 5 + 8 is already kHX716HPF1.
    kHX716Gain1 = 5,        // kHX716
    kHX716HPF1 = 13,        // kHX716
    kHX716HPFFreq1 = 21,    // kHX716
    kHX716Phantom1 = 29,    // kHX716
    kSlotCascade = 0,       // kBackupSlotCascade
    kKeySelectSelCh = 15,   // kBackupKeySelect
    kKeySelectIn = 16,      // kBackupKeySelect
    kKeySelectPreview = 42, // kBackupKeySelect
    kLibEditFlag = 2,       // kBackupLibrary
    kLibUndoStatus = 4,     // kBackupLibrary
    kVSCOn = 0,             // kSetupVSCOn
    kVSCTable = 0           // kSetupVSCTable
};

} // namespace NSModule
