/*
 * Carries out the follow-up writes that one parameter change needs elsewhere in the console
 * memory, and holds the table that picks the handler by id. A row's position in the table is its
 * id, so rows must keep their order. The handlers defined here all return true, so the pending
 * store goes ahead whatever else they did. Until then memory holds the old value, so a handler
 * takes the new one from ref->value, or stores it early when a later step has to read it back.
 * Follow-ups go through writeAndMark, which does not run the target's own rule, so handlers that
 * write to each other's modules do not loop.
 */
#include "console/rules/ChangeHandlers.h"

#include "console/model/RuleTables.h"
#include "console/rules/ChannelState.h"
#include "console/rules/CueHandlers.h"
#include "console/rules/DynamicRanges.h"
#include "console/rules/InputSurround.h"
#include "console/rules/OutputHandlers.h"
#include "console/rules/PanelHandlers.h"
#include "console/rules/RuleFrame.h"
#include "console/rules/InsertHandlers.h"
#include "console/rules/SafeHandlers.h"
#include "console/rules/SetupHandlers.h"
#include "console/rules/PatchHandlers.h"
#include "console/rules/StripHandlers.h"
#include "console/rules/SurroundHandlers.h"

namespace NSRules {

namespace {

// Every other word of the text in the same channel is marked dirty, so the whole text is sent.
void markTextDirty(CElement** e, const TParamRef* ref, std::uint32_t mask) {
    CElement* m = module(e, ref->module);
    if (m == nullptr)
        return;
    // The word being changed is left out because its own store follows once the handler returns.
    // The other words keep their values and are only flagged for the clients in the mask.
    for (int w = 0; w < m->paramCount(); w++)
        if (w != ref->element)
            m->markDirty(ref->channel, w, mask);
}

} // namespace

// Returning true lets the store proceed; false would block it. Rows without side effects therefore
// need this function and cannot simply refuse.
bool noChangeRule(CElement**, TParamRef*, int) {
    return true;
}

bool indicatorChange(CElement** e, TParamRef* ref, int clientMask) {
    // The key select is read before the scope below is opened, so the test does not depend on the
    // image access that the scope sets up.
    if (readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectPreview) == 1 &&
        ref->channel >= 2 && ref->channel <= 9) {
        // The scope ends with this block, so the caller's own store of the same value runs after
        // it has closed. The value is thus written once inside the scope and once outside it.
        ScopedImageAccess live(e, true);
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, maskOf(clientMask));
    }
    return true;
}

// With the preview key off there is nothing extra to do. With it on, the listed elements are also
// written under the image access held until the function returns; other elements get only the
// normal store.
bool libraryStateChange(CElement** e, TParamRef* ref, int clientMask) {
    if (!previewKeyOn(e))
        return true;
    namespace L = P::kBackupLibrary;
    ScopedImageAccess live(e, true);
    switch (ref->element) {
    case L::kLibUndoStatus:
        // The new bits are merged into the value read inside the scope, so this write can set bits
        // but not clear them: a stored 1 and a new 4 give 5. The caller's normal store still uses
        // the plain ref->value, here 4.
        writeAndMark(e, ref->module, ref->channel, ref->element,
                     readValue(e, ref->module, ref->channel, ref->element) | ref->value, maskOf(clientMask));
        break;
    case L::kLibStoreUndoNum:
    case L::kLibClearUndoNum:
    case L::kLibEditCopyStatus:
    case L::kLibEditUndoStatus:
    case L::kLibEditUndoNum:
        writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, maskOf(clientMask));
        break;
    default:
        break;
    }
    return true;
}

// The value is stored before updateAllActiveOn runs, so that anything it reads from this module is
// already the new setting. The caller's later store repeats the same value.
bool soloSetupChange(CElement** e, TParamRef* ref, int clientMask) {
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, maskOf(clientMask));
    updateAllActiveOn(e, maskOf(clientMask));
    return true;
}

// Uses wholeValueMask where most handlers use maskOf, because the other words of the text go out
// along with the changed one.
bool textWordChange(CElement** e, TParamRef* ref, int clientMask) {
    markTextDirty(e, ref, wholeValueMask(e, clientMask));
    return true;
}

bool currentFsChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element != P::kBackupCurrentFs::kCurrentFs)
        return true;
    // Stored ahead of the loop so that limits depending on the current rate are computed from the
    // new rate and not the old one.
    writeAndMark(e, ref->module, ref->channel, ref->element, ref->value, maskOf(clientMask));
    for (int slot = 0; slot < 4; slot++) {
        // Both the input and the output form of each slot are pulled back into their current
        // range. With limits 0 to 2, a stored 3 becomes 2, while a value already in range is not
        // written and not marked dirty.
        for (int element :
             {int(P::kSetupSlotParam::kSlotHighFsFormIn), int(P::kSetupSlotParam::kSlotHighFsFormOut)}) {
            const int v = readValue(e, M::kSetupSlotParam, slot, element);
            const int hi = maximumOf(e, M::kSetupSlotParam, element, slot);
            const int lo = minimumOf(e, M::kSetupSlotParam, element, slot);
            if (v > hi)
                writeAndMark(e, M::kSetupSlotParam, slot, element, hi, maskOf(clientMask));
            else if (v < lo)
                writeAndMark(e, M::kSetupSlotParam, slot, element, lo, maskOf(clientMask));
        }
    }
    return true;
}

// The type is copied to the page of the same channel unless that page is -1, which is kept.
// qrxSetupChange copies the other way, so the two values stay in step.
bool qrxComponentChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element == P::kQRXComponent::kQRXType &&
        readValue(e, M::kQRXSetup, ref->channel, P::kQRXSetup::kQRXPage) != -1)
        writeAndMark(e, M::kQRXSetup, ref->channel, P::kQRXSetup::kQRXPage, ref->value, maskOf(clientMask));
    return true;
}

// A new last entry also becomes the current one. A new maximum sets both the current and the last
// entry to 0, so neither can be left pointing past a shorter list.
bool qrxMonitorSetupChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace Q = P::kQRXMonSetup;
    if (ref->element == Q::kQRXMonListLast) {
        writeAndMark(e, ref->module, ref->channel, Q::kQRXMonListNow, ref->value, maskOf(clientMask));
    } else if (ref->element == Q::kQRXMonListMax) {
        writeAndMark(e, ref->module, ref->channel, Q::kQRXMonListNow, 0, maskOf(clientMask));
        writeAndMark(e, ref->module, ref->channel, Q::kQRXMonListLast, 0, maskOf(clientMask));
    }
    return true;
}

// Same pattern as the monitor list: a change of the last number moves the current number to it,
// and other elements have no follow-up.
bool qrxSceneChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element == P::kQRXScene::kQRXLastNo)
        writeAndMark(e, ref->module, ref->channel, P::kQRXScene::kQRXNowNo, ref->value, maskOf(clientMask));
    return true;
}

// The tests run in order of priority and the first match wins. Ports are numbered from 1 with 0
// for none, while the card slots are numbered from 0, hence port - 1. The result is 0 when no rule
// applies.
int qrxPortFromPorts(CElement** e, int in, int out) {
    const auto cardOf = [e](int port) {
        return readValue(e, M::kBackupDIOSlot, port - 1, P::kBackupDIOSlot::kSlotCardID);
    };
    // Comes before the test of the in port, so in 5 with out 5 gives 6, and in 5 with out 6 gives
    // 5, not 7.
    if (out == 5)
        return 6;
    if (in == 5)
        return 5;
    if (in == 6 || out == 6)
        return 7;
    // The out port takes precedence when both slots hold card 19: in 1 and out 3 give 3. If only
    // slot 1 has that card the result is 1. The test for 0 keeps the slot index from becoming -1.
    if (out != 0 && cardOf(out) == 19)
        return out;
    if (in != 0 && cardOf(in) == 19)
        return in;
    return 0;
}

// Handles three elements: the page updates the component type, and either port change derives
// kQRXPort again. Since memory still holds the old value, the changed port comes from ref->value
// and the other one is read.
bool qrxSetupChange(CElement** e, TParamRef* ref, int clientMask) {
    namespace Q = P::kQRXSetup;
    const std::uint32_t mask = maskOf(clientMask);
    const int ch = ref->channel;
    switch (ref->element) {
    case Q::kQRXPage:
        // A page of -1 leaves the component type as it was, matching qrxComponentChange, which
        // does not overwrite such a page.
        if (ref->value != -1)
            writeAndMark(e, M::kQRXComponent, ch, P::kQRXComponent::kQRXType, ref->value, mask);
        break;
    case Q::kQRXOutPort:
        writeAndMark(e, ref->module, ch, Q::kQRXPort,
                     qrxPortFromPorts(e, readValue(e, ref->module, ch, Q::kQRXInPort), ref->value), mask);
        break;
    case Q::kQRXInPort:
        // Stored first so that the maximum of the monitor port, read next, already reflects the
        // new in port if it depends on it.
        writeAndMark(e, ref->module, ch, Q::kQRXInPort, ref->value, mask);
        // The monitor port is kept on channel 0 whichever channel changed. If it now lies above
        // its maximum it falls back to 0 rather than to the maximum.
        if (readValue(e, ref->module, 0, Q::kQRXMonitorPort) >
            maximumOf(e, ref->module, Q::kQRXMonitorPort, 0))
            checkedWrite(e, ref->module, 0, Q::kQRXMonitorPort, 0, mask);
        writeAndMark(e, ref->module, ch, Q::kQRXPort,
                     qrxPortFromPorts(e, ref->value, readValue(e, ref->module, ch, Q::kQRXOutPort)), mask);
        break;
    default:
        break;
    }
    return true;
}

// Channels 0, 1 and 2 hold year, month and day. Only a change of year or month can make the stored
// day invalid, so other channels return at once.
bool sceneDateTimeChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->channel != 0 && ref->channel != 1)
        return true;
    // One of the two values is the pending one from ref and the other comes from memory, so the
    // month length is worked out for the date as it will be after the store.
    const int year = ref->channel == 0 ? ref->value : readValue(e, M::kSceneDateTime, 0, 0);
    const int month = ref->channel == 1 ? ref->value : readValue(e, M::kSceneDateTime, 1, 0);
    // A stored month beyond December changes nothing.
    const int last = lastDayIndex(year, month);
    // The day is only ever lowered: with a last index of 29, a stored 30 becomes 29 and a stored
    // 12 stays.
    if (last >= 0 && readValue(e, M::kSceneDateTime, 2, 0) > last)
        writeAndMark(e, M::kSceneDateTime, 2, 0, last, maskOf(clientMask));
    return true;
}

bool libraryTitleChange(CElement** e, TParamRef* ref, int clientMask) {
    // The title's channel is checked against the library module's channel count, so a title
    // without a matching library channel sets no edit flag. Its words are still marked dirty
    // below.
    if (ref->channel < channelCount(e, M::kBackupLibrary))
        writeAndMark(e, M::kBackupLibrary, ref->channel, P::kBackupLibrary::kLibEditTitleFlag, 1,
                     maskOf(clientMask));
    markTextDirty(e, ref, maskOf(clientMask));
    return true;
}

// A parameter chosen for the old function may mean nothing for the new one, so a change of
// function resets it to 0 on the same channel.
bool gpiInputChange(CElement** e, TParamRef* ref, int clientMask) {
    if (ref->element == P::kSetupGPIInput::kGPIFunc)
        writeAndMark(e, ref->module, ref->channel, P::kSetupGPIInput::kGPIParam, 0, maskOf(clientMask));
    return true;
}

bool pasteSelectInChange(CElement** e, TParamRef* ref, int clientMask) {
    // A nonzero pair value means the channel is linked. The exclusive or with 1 gives the partner
    // in either direction: 6 leads to 7 and 7 to 6.
    if (readValue(e, M::kInputPair, ref->channel, 0) != 0)
        writeAndMark(e, ref->module, ref->channel ^ 1, ref->element, ref->value, maskOf(clientMask));
    return true;
}

bool pasteSelectOthersChange(CElement**, TParamRef*, int) {
    return true;
}

// One channel range covers three kinds of output, each with its own pair module counted from 0.
// Channel 26 is matrix channel 2, so matrix pair 2 decides whether 27 is written too. Channels
// outside 0 to 35 find no pair module and get no partner write.
bool pasteSelectOutChange(CElement** e, TParamRef* ref, int clientMask) {
    const int ch = ref->channel;
    int pairModule = -1, pairChannel = 0;
    if (ch >= 0 && ch <= 23)
        pairModule = M::kMixPair, pairChannel = ch;
    else if (ch >= 24 && ch <= 31)
        pairModule = M::kMatrixPair, pairChannel = ch - 24;
    else if (ch >= 32 && ch <= 35)
        pairModule = M::kStereoPair, pairChannel = ch - 32;
    // Each range starts on an even number and has an even length, so the partner stays in the same
    // range: 24 goes with 25 and 35 with 34.
    if (pairModule >= 0 && readValue(e, pairModule, pairChannel, 0) != 0)
        writeAndMark(e, ref->module, ch ^ 1, ref->element, ref->value, maskOf(clientMask));
    return true;
}

namespace {

// Names one holder of a MIDI port by module and channel, so that the handlers can list which
// others must give way.
struct TMidiFunction {
    int module;
    int channel;
};

// Works out the terminal and port that the pending change results in, then clears every listed
// holder that has the same pair. If midiPortOfChange yields none, nothing is cleared. The count
// must match the list's length, as the loop has no other bound.
void clearSameMidiPorts(CElement** e, const TParamRef* ref, int clientMask, const TMidiFunction* others,
                        int count) {
    int terminal = 0, port = 0;
    if (!midiPortOfChange(e, ref, &terminal, &port))
        return;
    for (int i = 0; i < count; i++)
        clearMidiPortIfSame(e, others[i].module, others[i].channel, terminal, port, maskOf(clientMask));
}

} // namespace

// The changed function wins over the second thru channel and the Kestrine port. Thru channel 0 is
// not in the list, so this rule leaves it alone even if it uses the same port.
bool midiPortChange(CElement** e, TParamRef* ref, int clientMask) {
    static const TMidiFunction kOthers[] = {{M::kSetupMIDIThruPort, 1}, {M::kSetupKestrinePort, 0}};
    clearSameMidiPorts(e, ref, clientMask, kOthers, 2);
    return true;
}

// The two thru channels have different reach: channel 0 displaces only channel 1, while channel 1
// displaces channel 0, receive, transmit and the Kestrine port. Any other channel clears nothing.
bool midiThruPortChange(CElement** e, TParamRef* ref, int clientMask) {
    static const TMidiFunction kFromFirst[] = {{M::kSetupMIDIThruPort, 1}};
    static const TMidiFunction kFromSecond[] = {
        {M::kSetupMIDIThruPort, 0}, {M::kSetupMIDIRx, 0}, {M::kSetupMIDITx, 0}, {M::kSetupKestrinePort, 0}};
    if (ref->channel == 0)
        clearSameMidiPorts(e, ref, clientMask, kFromFirst, 1);
    else if (ref->channel == 1)
        clearSameMidiPorts(e, ref, clientMask, kFromSecond, 4);
    return true;
}

} // namespace NSRules

using namespace NSRules;

// Every row names its rule; rows without side effects name noChangeRule.
const TChangeHandlerFn gChangeHandlerTable[kChangeHandlerCount] = {
    noChangeRule,                // 0
    hx716Change,                 // 1
    effectDestinationChange,     // 2
    indicatorChange,             // 3
    lcdPageChange,               // 4
    libraryStateChange,          // 5
    noChangeRule,                // 6
    soloSetupChange,             // 7
    toMatrixShortcutChange,      // 8
    toMixShortcutChange,         // 9
    balanceChange,               // 10
    textWordChange,              // 11
    currentFsChange,             // 12
    twoTrackSourceChange,        // 13
    dcaAssignSetupChange,        // 14
    dcaFaderChange,              // 15
    qrxComponentChange,          // 16
    qrxMonitorSetupChange,       // 17
    qrxSceneChange,              // 18
    qrxSetupChange,              // 19
    sceneDateTimeChange,         // 20
    delayChange,                 // 21
    libraryTitleChange,          // 22
    effectChange,                // 23
    effectSourceChange,          // 24
    excludeTriggerChange,        // 25
    noChangeRule,                // 26
    geqPeqChange,                // 27
    geqChange,                   // 28
    geqSourceChange,             // 29
    gpiInputChange,              // 30
    pasteSelectInChange,         // 31
    pasteSelectOthersChange,     // 32
    pasteSelectOutChange,        // 33
    attenuatorChange,            // 34
    inputCompLinkChange,         // 35
    inputCompPairChange,         // 36
    inputCompChange,             // 37
    inputDcaChange,              // 38
    inputEqLinkChange,           // 39
    inputEqChange,               // 40
    inputFaderChange,            // 41
    inputGatePairChange,         // 42
    inputGateChange,             // 43
    inputHpfChange,              // 44
    inputLcrChange,              // 45
    inputMuteChange,             // 46
    inputOnChange,               // 47
    inputPairCopyChange,         // 48
    inputPanChange,              // 49
    inputSurroundChange,         // 50
    inputToMixPanChange,         // 51
    inputToMixChange,            // 52
    keySelectChange,             // 53
    midiPortChange,              // 54
    midiThruPortChange,          // 55
    matrixCompLinkChange,        // 56
    matrixCompPairChange,        // 57
    matrixCompChange,            // 58
    matrixDcaChange,             // 59
    matrixEqLinkChange,          // 60
    matrixEqChange,              // 61
    matrixFaderChange,           // 62
    matrixGroupChange,           // 63
    matrixOnChange,              // 64
    matrixPairCopyChange,        // 65
    mixCompLinkChange,           // 66
    mixCompPairChange,           // 67
    mixCompChange,               // 68
    mixDcaChange,                // 69
    mixEqLinkChange,             // 70
    mixEqChange,                 // 71
    mixFaderChange,              // 72
    mixGroupChange,              // 73
    mixLcrChange,                // 74
    mixMinusChange,              // 75
    mixOnChange,                 // 76
    mixPairCopyChange,           // 77
    mixNameChange,               // 78
    mixToMatrixLevelChange,      // 79
    mixTypeChange,               // 80
    modelNameChange,             // 81
    monitorDelayChange,          // 82
    monitorSelectChange,         // 83
    muteMasterChange,            // 84
    omniOutSourceChange,         // 85
    operationLockChange,         // 86
    outTrimChange,               // 87
    matrixIsolateChange,         // 88
    mixIsolateChange,            // 89
    stereoIsolateChange,         // 90
    peqChange,                   // 91
    pairChange,                  // 92
    pasteFilterInChange,         // 93
    pasteFilterOutChange,        // 94
    insertPatchChange,           // 95
    phantomMasterChange,         // 96
    plugInChange,                // 97
    preferenceByteChange,        // 98
    preferenceChange,            // 99
    noChangeRule,                // 100
    effectRecallSafeChange,      // 101
    geqRecallSafeChange,         // 102
    sceneRecallSafeInChange,     // 103
    sceneRecallSafeMasterChange, // 104
    sceneRecallSafeOutChange,    // 105
    remoteFunctionChange,        // 106
    hx716SetupChange,            // 107
    hx716TypeChange,             // 108
    effectCueChange,             // 109
    externalCueChange,           // 110
    keyInCueChange,              // 111
    cueChange,                   // 112
    cueSetupChange,              // 113
    cascadeIoChange,             // 114
    cascadeParamLinkChange,      // 115
    cascadeChange,               // 116
    noChangeRule,                // 117
    meterSetupChange,            // 118
    oscillatorChange,            // 119
    haRecallSafeChange,          // 120
    setupRecallSafeInChange,     // 121
    setupRecallSafeOutChange,    // 122
    remoteLearnChange,           // 123
    soloSafeChange,              // 124
    surroundBusAssignChange,     // 125
    surroundBusGroupChange,      // 126
    surroundMonitorBusChange,    // 127
    surroundMonitorChange,       // 128
    timecodeEventParamsChange,   // 129
    timecodeEventChange,         // 130
    talkbackChange,              // 131
    userDefineChange,            // 132
    slotOutSourceChange,         // 133
    stereoCompLinkChange,        // 134
    stereoCompPairChange,        // 135
    stereoCompChange,            // 136
    stereoDcaChange,             // 137
    stereoEqLinkChange,          // 138
    stereoEqChange,              // 139
    stereoFaderChange,           // 140
    stereoGroupChange,           // 141
    stereoOnChange,              // 142
    stereoPairCopyChange,        // 143
    stereoNameChange,            // 144
    stereoToMatrixLevelChange,   // 145
    kestrinePortChange,          // 146
    surroundModeChange,          // 147
    talkbackDimmerChange,        // 148
    trackingRecallChange,        // 149
    useCueChange,                // 150
    noChangeRule,                // 151
    vscOnChange,                 // 152
    vscTableChange,              // 153
};
