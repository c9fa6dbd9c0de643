// Module and element numbers of the module-name table that the libraries read and write, taken
// from the memory map; an element shared by several modules names one of them.
#pragma once

#include "console/model/map/MapNumbers.h"

namespace NSLibModule {

// Modules.
enum : int {
    // The names are constant aliases of the map's own, so a module renumbered in the map is
    // renumbered here at the next build, and one removed there stops the build here instead of
    // leaving a stale number behind.
    kSceneComment = NSMapModule::kSceneComment,
    kSceneDateTime = NSMapModule::kSceneDateTime,
    kScenePGMDelay = NSMapModule::kScenePGMDelay,
    kSceneRecallSafeMaster = NSMapModule::kSceneRecallSafeMaster,
    kSceneInPatchLink = NSMapModule::kSceneInPatchLink,
    kSceneOutPatchLink = NSMapModule::kSceneOutPatchLink,
    kSceneHALink = NSMapModule::kSceneHALink,
    kSceneMIDITx = NSMapModule::kSceneMIDITx,
    kSceneMIDIMessage = NSMapModule::kSceneMIDIMessage,
    kSceneGPIOut = NSMapModule::kSceneGPIOut,
    kSceneRemoteTransport = NSMapModule::kSceneRemoteTransport,
    kSceneMuteMaster = NSMapModule::kSceneMuteMaster,
    kInputLCR = NSMapModule::kInputLCR,
    kInputFader = NSMapModule::kInputFader,
    kMixLCR = NSMapModule::kMixLCR,
    kMixFader = NSMapModule::kMixFader,
    kMatrixFader = NSMapModule::kMatrixFader,
    kStereoFader = NSMapModule::kStereoFader,
    kDCAMute = NSMapModule::kDCAMute,
    kDCAFader = NSMapModule::kDCAFader,
    kDCAName = NSMapModule::kDCAName,
    kSetupPreference = NSMapModule::kSetupPreference,
    kSetupDIOCascade = NSMapModule::kSetupDIOCascade,
    // Read and written with kRecallSafeOn, whose number is taken from kSceneRecallSafeMaster, so
    // it depends on the map giving that element the same number in the setup modules.
    kSetupRecallSafeDCA = NSMapModule::kSetupRecallSafeDCA,
    kSetupRecallSafeMuteMaster = NSMapModule::kSetupRecallSafeMuteMaster,
    // The six tracking modules, from here to kSetupTrackingRecallMaster, share kTrackingOn and
    // kTrackingOffset, both taken from this first one. A map change that moves the elements in
    // just one of the six would break that sharing without a build error.
    kSetupTrackingRecallIn = NSMapModule::kSetupTrackingRecallIn,
    kSetupTrackingRecallMix = NSMapModule::kSetupTrackingRecallMix,
    kSetupTrackingRecallMatrix = NSMapModule::kSetupTrackingRecallMatrix,
    kSetupTrackingRecallStereo = NSMapModule::kSetupTrackingRecallStereo,
    kSetupTrackingRecallDCA = NSMapModule::kSetupTrackingRecallDCA,
    kSetupTrackingRecallMaster = NSMapModule::kSetupTrackingRecallMaster,
    kBackupKeySelect = NSMapModule::kBackupKeySelect,
    kBackupLibraryTitle = NSMapModule::kBackupLibraryTitle,
    kBackupLibraryVersion = NSMapModule::kBackupLibraryVersion,
    kBackupLibraryAttribute = NSMapModule::kBackupLibraryAttribute,
    kBackupLibraryExtra = NSMapModule::kBackupLibraryExtra,
    kBackupLibraryCheckSum = NSMapModule::kBackupLibraryCheckSum,
    // A module number here, but in NSMapParam the same name is the scope that holds the module's
    // elements, so the element names below need their full NSMapParam:: path.
    kBackupLibrary = NSMapModule::kBackupLibrary,
    kBackupEffectLibrary = NSMapModule::kBackupEffectLibrary,
    kBackupOperationLock = NSMapModule::kBackupOperationLock,
    kBackupDCAFader = NSMapModule::kBackupDCAFader,
    kBackupIndicator = NSMapModule::kBackupIndicator
};

// Elements of kBackupLibrary.
enum : int {
    // An element number has a meaning only together with its module, and numbers of different
    // modules may coincide. Modules and elements both convert to int, so a wrong pair or swapped
    // arguments still compile.
    kLibNow = NSMapParam::kBackupLibrary::kLibNow,
    kLibLast = NSMapParam::kBackupLibrary::kLibLast,
    kLibEditFlag = NSMapParam::kBackupLibrary::kLibEditFlag,
    kLibEditTitleFlag = NSMapParam::kBackupLibrary::kLibEditTitleFlag,
    kLibUndoStatus = NSMapParam::kBackupLibrary::kLibUndoStatus,
    kLibStoreUndoNum = NSMapParam::kBackupLibrary::kLibStoreUndoNum,
    kLibRecallUndoNum = NSMapParam::kBackupLibrary::kLibRecallUndoNum,
    // A recall is aimed at a variant and channel as well as an entry, so its undo has elements for
    // both beside the entry number; the store and clear undos have only a number.
    kLibRecallUndoCh = NSMapParam::kBackupLibrary::kLibRecallUndoCh,
    kLibRecallUndoVariant = NSMapParam::kBackupLibrary::kLibRecallUndoVariant,
    kLibClearUndoNum = NSMapParam::kBackupLibrary::kLibClearUndoNum,
    // Holds one of the kClipboard values: 0 for nothing copied, 2 for a copied entry that was
    // itself empty. The two must stay apart, as only the second is something to paste.
    kLibEditCopyStatus = NSMapParam::kBackupLibrary::kLibEditCopyStatus,
    // Holds the kind of the last scene edit that can be undone, kEditNone to kEditPaste; after an
    // insert, for example, it is 3.
    kLibEditUndoStatus = NSMapParam::kBackupLibrary::kLibEditUndoStatus,
    kLibEditUndoNum = NSMapParam::kBackupLibrary::kLibEditUndoNum,
    kLibEditFlagAll = NSMapParam::kBackupLibrary::kLibEditFlagAll
};

// Elements of the other modules.
enum : int {
    // Four words of four bytes hold exactly the 16 characters of a title, with no room for an
    // ending 0; a reader that wants a C string has to add it.
    kTitle1 = NSMapParam::kBackupLibraryTitle::kTitle1, // four 32-bit words
    kTitle2 = NSMapParam::kBackupLibraryTitle::kTitle2,
    kTitle3 = NSMapParam::kBackupLibraryTitle::kTitle3,
    kTitle4 = NSMapParam::kBackupLibraryTitle::kTitle4,
    // Belongs to kBackupEffectLibrary, not to kBackupLibrary, so it is a different value from
    // kLibLast.
    kEffectLibLast = NSMapParam::kBackupEffectLibrary::kEffectLibLast,
    kParameterLock = NSMapParam::kBackupOperationLock::kParameterLock,
    kLockInPatch = NSMapParam::kBackupOperationLock::kLockInPatch,
    kLockOutPatch = NSMapParam::kBackupOperationLock::kLockOutPatch,
    kLockDCAMuteOn = NSMapParam::kBackupOperationLock::kLockDCAMuteOn,
    kRecallLock = NSMapParam::kBackupOperationLock::kRecallLock,
    kDIOCascadeOn = NSMapParam::kSetupDIOCascade::kDIOCascadeOn,
    kDIOCascadeType = NSMapParam::kSetupDIOCascade::kDIOCascadeType,
    kPreference = NSMapParam::kSetupPreference::kPreference,
    kIndicator = NSMapParam::kBackupIndicator::kIndicator,
    kLCROn = NSMapParam::kInputLCR::kLCROn,                        // and kMixLCR
    kTrackingOn = NSMapParam::kSetupTrackingRecallIn::kTrackingOn, // the tracking recall modules
    kTrackingOffset = NSMapParam::kSetupTrackingRecallIn::kTrackingOffset,
    kLinkOn = NSMapParam::kSceneInPatchLink::kLinkOn, // the scene link modules
    kLinkNo = NSMapParam::kSceneInPatchLink::kLinkNo,
    // Only the first of the eight words is named. Together they hold 8 x 4 = 32 characters without
    // an ending 0, which is why ILibAccessor::getComment asks for 33 bytes.
    kComment1 = NSMapParam::kSceneComment::kComment1,  // eight 32-bit words
    // The six channels match the six bytes that ILibAccessor::packDateTime produces.
    kDateTime = NSMapParam::kSceneDateTime::kDateTime, // channels 0-5
    kPGMDelay = NSMapParam::kScenePGMDelay::kPGMDelay,
    kPGMDelayEnable = NSMapParam::kScenePGMDelay::kPGMDelayEnable,
    kRecallSafeOn = NSMapParam::kSceneRecallSafeMaster::kRecallSafeOn, // and the setup recall-safe modules
    kRecallSafeMode = NSMapParam::kSceneRecallSafeMaster::kRecallSafeMode,
    kMIDITxOn = NSMapParam::kSceneMIDITx::kMIDITxOn,
    kMIDIMessage = NSMapParam::kSceneMIDIMessage::kMIDIMessage, // one value per channel
    kGPIOut = NSMapParam::kSceneGPIOut::kGPIOut,                // one channel per output
    kRemoteAssign = NSMapParam::kSceneRemoteTransport::kRemoteAssign,
    // The element; its module is kSceneRemoteTransport, which differs only by the prefix.
    kRemoteTransport = NSMapParam::kSceneRemoteTransport::kRemoteTransport,
    kFader = NSMapParam::kInputFader::kFader, // the fader modules
    kDCAMuteOn = NSMapParam::kDCAMute::kDCAMuteOn,
    kNameShort = NSMapParam::kDCAName::kNameShort,
    kMuteMaster = NSMapParam::kSceneMuteMaster::kMuteMaster,
    // kBackupKeySelect
    kKeySelectSelCh = NSMapParam::kBackupKeySelect::kKeySelectSelCh,
    kKeySelectIn = NSMapParam::kBackupKeySelect::kKeySelectIn,
    kKeySelectMix = NSMapParam::kBackupKeySelect::kKeySelectMix,
    kKeySelectMatrix = NSMapParam::kBackupKeySelect::kKeySelectMatrix,
    kKeySelectStereo = NSMapParam::kBackupKeySelect::kKeySelectStereo,
    kKeySelectEff = NSMapParam::kBackupKeySelect::kKeySelectEff,
    kKeySelectGEQ = NSMapParam::kBackupKeySelect::kKeySelectGEQ,
    kKeySelectPreview = NSMapParam::kBackupKeySelect::kKeySelectPreview
};

} // namespace NSLibModule
