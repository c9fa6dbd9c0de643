/*
 * Decides which parameters a scene recall may overwrite, from the recall-safe flags held in the
 * setup and in the scene. Two tables tie modules to flag categories; the tests look modules up
 * there, and the marking functions record refusals on the modules as value marks, which sceneApply
 * reads back per parameter. Marking comes first, then alignPairRecallExclusions settles the marks
 * of partner channels that disagree, and clearSceneRecallExclusions removes them. TFlags is the
 * common view of the flags, while StoredSceneView lets the pair alignment read the stored scene.
 */
#include "console/rules/RecallSafe.h"

#include "console/libraries/CLibraryBase.h"
#include "console/libraries/LibraryRuleHooks.h"
#include "console/rules/EditChecks.h"
#include "console/rules/RuleFrame.h"

#include <algorithm>
#include <array>
#include <vector>

namespace NSRules {

namespace {

constexpr int kOn = 0;   // kRecallSafeOn
constexpr int kMode = 1; // kRecallSafeMode
// Closes the module lists below. The loops over them run until they meet it, so a list without it
// would be read past its end.
constexpr int kEnd = -1;

// ---- the modules each rule covers, by category bit

const int kInAtt[] = {M::kInputAttenuator, kEnd};
// The modules of one list share one category bit, so the EQ link, the filter and the EQ are kept
// or recalled together.
const int kInEq[] = {M::kInputEQLink, M::kInputHPF, M::kInputEQ, kEnd};
const int kInGate[] = {M::kInputGatePair, M::kInputGate, kEnd};
const int kInComp[] = {M::kInputCompPair, M::kInputCompLink, M::kInputComp, kEnd};
const int kInFader[] = {M::kInputFadeTime, M::kInputFader, kEnd};
const int kInDelay[] = {M::kInputDelay, kEnd};
const int kInSends[] = {M::kInputToMix, M::kInputToMixPan, kEnd};
const int kInOn[] = {M::kInputOn, kEnd};
// Modules that no other input bit reaches. They go with bit 0x1, which recallAllowedBy also takes
// as protecting the other input categories, so those need not be repeated here.
const int kInWhole[] = {M::kInputPair,      M::kInputMS,    M::kInputLCR,      M::kInputInsert,
                        M::kInputDirectOut, M::kInputPhase, M::kInputPan,      M::kInputSurround,
                        M::kInputMute,      M::kInputDCA,   M::kInputToStereo, kEnd};
const int kMixEq[] = {M::kMixEQLink, M::kMixEQ, kEnd};
const int kMixComp[] = {M::kMixCompPair, M::kMixCompLink, M::kMixComp, kEnd};
const int kMixFader[] = {M::kMixFadeTime, M::kMixFader, kEnd};
const int kMixDelay[] = {M::kMixDelay, kEnd};
// The pan of these sends is not in this list: it stands in kMixWhole and so goes with bit 0x1
// instead of 0x20. The stereo lists are split the same way.
const int kMixToMatrix[] = {M::kMixToMatrixOn, M::kMixToMatrixPre, M::kMixToMatrixLevel, kEnd};
const int kMixOn[] = {M::kMixOn, kEnd};
const int kMixWhole[] = {
    M::kMixPair,        M::kMixType,     M::kMixPostToStereo, M::kMixLCR, M::kMixInsert, M::kMixBalance,
    M::kMixToMatrixPan, M::kMixToStereo, M::kMixGroup,        M::kMixDCA, kEnd};
const int kMatrixEq[] = {M::kMatrixEQLink, M::kMatrixEQ, kEnd};
const int kMatrixComp[] = {M::kMatrixCompPair, M::kMatrixCompLink, M::kMatrixComp, kEnd};
const int kMatrixFader[] = {M::kMatrixFadeTime, M::kMatrixFader, kEnd};
const int kMatrixDelay[] = {M::kMatrixDelay, kEnd};
const int kMatrixOn[] = {M::kMatrixOn, kEnd};
const int kMatrixWhole[] = {M::kMatrixPair,  M::kMatrixInsert, M::kMatrixBalance,
                            M::kMatrixGroup, M::kMatrixDCA,    kEnd};
const int kStereoEq[] = {M::kStereoEQLink, M::kStereoEQ, kEnd};
const int kStereoComp[] = {M::kStereoCompPair, M::kStereoCompLink, M::kStereoComp, kEnd};
const int kStereoFader[] = {M::kStereoFadeTime, M::kStereoFader, kEnd};
const int kStereoDelay[] = {M::kStereoDelay, kEnd};
const int kStereoToMatrix[] = {M::kStereoToMatrixOn, M::kStereoToMatrixPre, M::kStereoToMatrixLevel, kEnd};
const int kStereoOn[] = {M::kStereoOn, kEnd};
const int kStereoWhole[] = {M::kStereoPair, M::kStereoInsert, M::kStereoBalance, M::kStereoToMatrixPan,
                            M::kStereoMono, M::kStereoGroup,  M::kStereoDCA,     kEnd};
const int kEffects[] = {M::kEffect, kEnd};
const int kGeqs[] = {M::kGeqPeq, M::kGEQ, M::kPEQ, kEnd};
// The assign number and the name are left out because moduleRecallAllowedBy answers for them
// without looking up a rule.
const int kDcas[] = {M::kDCAMute, M::kDCAFadeTime, M::kDCAFader, kEnd};
const int kRemotes[] = {M::kRemoteOn, M::kRemoteFader, M::kRemoteEncoderOn, M::kRemoteEncoder, kEnd};

// ---- the groups the scene pre-recall marks

// clang-format off
const int kGroupInput[] = {M::kInputAttenuator, M::kInputEQLink,  M::kInputHPF,     M::kInputEQ,
                           M::kInputGate,       M::kInputCompLink, M::kInputComp,   M::kInputDelay,
                           M::kInputFadeTime,   M::kInputFader,   M::kInputToMix,   M::kInputPair,
                           M::kInputMS,         M::kInputGatePair, M::kInputCompPair, M::kInputPan,
                           M::kInputSurround,   M::kInputLCR,     M::kInputInsert,  M::kInputDirectOut,
                           M::kInputOn,         M::kInputMute,    M::kInputDCA,     M::kInputToStereo,
                           M::kInputPhase,      M::kInputToMixPan, kEnd};
// A group lists what markGroupBy walks; whether a channel is kept is still decided by the rules. A
// module added here with neither a rule nor a test of its own would come out as allowed and stay
// unmarked.
const int kGroupMix[] = {M::kMixEQLink,      M::kMixEQ,       M::kMixCompLink,      M::kMixComp,
                         M::kMixFadeTime,    M::kMixFader,    M::kMixDelay,         M::kMixToMatrixOn,
                         M::kMixToMatrixPre, M::kMixToMatrixLevel, M::kMixPair,     M::kMixCompPair,
                         M::kMixType,        M::kMixPostToStereo, M::kMixLCR,       M::kMixInsert,
                         M::kMixOn,          M::kMixBalance,  M::kMixToStereo,      M::kMixGroup,
                         M::kMixDCA,         M::kMixToMatrixPan, kEnd};
const int kGroupMatrix[] = {M::kMatrixEQLink, M::kMatrixEQ,     M::kMatrixCompLink, M::kMatrixComp,
                            M::kMatrixFadeTime, M::kMatrixFader, M::kMatrixDelay,  M::kMatrixPair,
                            M::kMatrixCompPair, M::kMatrixInsert, M::kMatrixOn,    M::kMatrixBalance,
                            M::kMatrixGroup,  M::kMatrixDCA,    kEnd};
const int kGroupStereo[] = {M::kStereoEQLink,      M::kStereoEQ,         M::kStereoCompLink, M::kStereoComp,
                            M::kStereoFadeTime,    M::kStereoFader,      M::kStereoDelay,    M::kStereoToMatrixOn,
                            M::kStereoToMatrixPre, M::kStereoToMatrixLevel, M::kStereoPair,  M::kStereoCompPair,
                            M::kStereoMono,        M::kStereoInsert,     M::kStereoOn,       M::kStereoBalance,
                            M::kStereoGroup,       M::kStereoDCA,        M::kStereoToMatrixPan,
                            M::kSceneCenterBusControl, kEnd};
// clang-format on
const int kGroupDca[] = {M::kDCAFader, M::kDCAMute, M::kDCAFadeTime, M::kDCAAssignNum, kEnd};
// Names form a group apart from the other DCA modules because another flag governs them: channel 1
// of the mute master flags, with its sense reversed.
const int kGroupDcaName[] = {M::kDCAName, kEnd};
const int kGroupMuteMaster[] = {M::kSceneMuteMaster, kEnd};

// ---- the rows that must agree between the channels of a pair

// clang-format off
const TPairExclusionRow kInputPairRows[16] = {
    {M::kInputEQLink, 0, 0, M::kInputPair},   {M::kInputHPF, 0, 1, M::kInputPair},
    {M::kInputEQ, 0, 22, M::kInputPair},      {M::kInputFadeTime, 0, 2, M::kInputPair},
    {M::kInputFader, 0, 0, M::kInputPair},    {M::kInputToMix, 0, 74, M::kInputPair},
    {M::kInputPair, 0, 0, 0},                 {M::kInputMS, 0, 1, 0},
    {M::kInputSurround, 1, 2, 0},             {M::kInputLCR, 0, 1, M::kInputPair},
    {M::kInputInsert, 0, 1, M::kInputPair},   {M::kInputDirectOut, 0, 1, M::kInputPair},
    {M::kInputOn, 0, 0, M::kInputPair},       {M::kInputMute, 0, 0, M::kInputPair},
    {M::kInputDCA, 0, 0, M::kInputPair},      {M::kInputToStereo, 0, 0, M::kInputPair}};
// A row gives a module, its first and last parameter, and the pair switch that must be on for the
// row to count. {M::kMixEQ, 0, 42, M::kMixPair} compares parameters 0 to 42 of both channels, but
// only while the mixes are paired.
const TPairExclusionRow kMixPairRows[16] = {
    {M::kMixEQLink, 0, 0, M::kMixPair},       {M::kMixEQ, 0, 42, M::kMixPair},
    {M::kMixFadeTime, 0, 2, M::kMixPair},     {M::kMixFader, 0, 0, M::kMixPair},
    {M::kMixToMatrixOn, 0, 0, M::kMixPair},   {M::kMixToMatrixPre, 0, 0, M::kMixPair},
    {M::kMixPair, 0, 1, 0},                   {M::kMixType, 0, 0, 0},
    {M::kMixPostToStereo, 0, 0, M::kMixPair}, {M::kMixLCR, 0, 1, M::kMixPair},
    {M::kMixInsert, 0, 1, M::kMixPair},       {M::kMixOn, 0, 0, M::kMixPair},
    {M::kMixBalance, 0, 0, M::kMixPair},      {M::kMixToStereo, 0, 2, M::kMixPair},
    {M::kMixGroup, 0, 0, M::kMixPair},        {M::kMixDCA, 0, 0, M::kMixPair}};
// Condition 0 means the row counts whether or not the channels are paired. The pair switch's own
// row needs that: both sides must agree on it even while it is off.
const TPairExclusionRow kMatrixPairRows[10] = {
    {M::kMatrixEQLink, 0, 0, M::kMatrixPair}, {M::kMatrixEQ, 0, 22, M::kMatrixPair},
    {M::kMatrixFadeTime, 0, 2, M::kMatrixPair}, {M::kMatrixFader, 0, 0, M::kMatrixPair},
    {M::kMatrixPair, 0, 0, 0},                {M::kMatrixInsert, 0, 1, M::kMatrixPair},
    {M::kMatrixOn, 0, 0, M::kMatrixPair},     {M::kMatrixBalance, 0, 0, M::kMatrixPair},
    {M::kMatrixGroup, 0, 0, M::kMatrixPair},  {M::kMatrixDCA, 0, 0, M::kMatrixPair}};
const TPairExclusionRow kStereoPairRows[13] = {
    {M::kStereoEQLink, 0, 0, M::kStereoPair},     {M::kStereoEQ, 0, 42, M::kStereoPair},
    {M::kStereoFadeTime, 0, 2, M::kStereoPair},   {M::kStereoFader, 0, 0, M::kStereoPair},
    {M::kStereoToMatrixOn, 0, 0, M::kStereoPair}, {M::kStereoToMatrixPre, 0, 0, M::kStereoPair},
    {M::kStereoPair, 0, 0, 0},                    {M::kStereoMono, 0, 0, 0},
    {M::kStereoInsert, 0, 1, M::kStereoPair},     {M::kStereoOn, 0, 0, M::kStereoPair},
    {M::kStereoBalance, 0, 0, M::kStereoPair},    {M::kStereoGroup, 0, 0, M::kStereoPair},
    {M::kStereoDCA, 0, 0, M::kStereoPair}};
// clang-format on

bool mark(CElement** e, int m, int channel, int parameter) {
    // A set mark means the recall leaves the parameter as it is. A module that is not there counts
    // as unmarked.
    const CElement* x = module(e, m);
    return x != nullptr && x->valueMark(channel, parameter);
}
void setMark(CElement** e, int m, int channel, int parameter, bool on) {
    if (CElement* x = module(e, m))
        x->setValueMark(channel, parameter, on);
}
void markChannel(CElement** e, int m, int channel) {
    if (CElement* x = module(e, m))
        x->setChannelValueMarks(channel, true);
}

// Where the tests read the recall-safe flags (modules 5-14 and 250-259): the memory, or a copy
// of them taken for the many tests of one scene recall. The copy reads a flag's column the first
// time a test asks for it; the flags must not change while it is in use.
class TFlags {
public:
    // Until snapshot() is called, reads go straight to the memory. That suits a single test, which
    // would gain nothing from copying whole columns.
    explicit TFlags(CElement** e) : m_elements(e) {}
    // Starts the copy.
    void snapshot() {
        // Forgets the columns loaded so far, so a second call makes the next reads fetch the flags
        // again.
        m_loaded.fill(false);
        m_copied = true;
    }
    // Fills the copy although it is const, so one object must not be read from two threads at
    // once. A module, channel or parameter outside the copy's range falls back to a direct read.
    int read(int m, int c, int p) const {
        const int i = indexOf(m);
        if (!m_copied || i < 0 || c < 0 || c >= kChannels || p < 0 || p > 1)
            return readValue(m_elements, m, c, p);
        // Each module has two columns of 128 channels, on then mode. Index 3 with parameter 1 is
        // column 7 and starts at value 896.
        int* column = m_values.data() + std::size_t((i * 2 + p) * kChannels);
        if (!m_loaded[std::size_t(i * 2 + p)]) {
            const int n = readColumn(m_elements, m, p, column, kChannels);
            // Channels the module does not have read as 0, which is a flag that is off.
            std::fill(column + n, column + kChannels, 0);
            m_loaded[std::size_t(i * 2 + p)] = true;
        }
        return column[c];
    }
    CElement** elements() const { return m_elements; }

private:
    static constexpr int kModules = 20;
    static constexpr int kChannels = 128;
    static int indexOf(int m) {
        // Scene flags take indexes 0 to 9 and setup flags 10 to 19. Both module ranges must stay
        // contiguous for this subtraction to hold.
        if (m >= M::kSceneRecallSafeMaster && m <= M::kSceneRecallSafeMIDIRemote)
            return m - M::kSceneRecallSafeMaster;
        if (m >= M::kSetupRecallSafeHA && m <= M::kSetupRecallSafeMIDIRemote)
            return 10 + m - M::kSetupRecallSafeHA;
        return -1;
    }
    CElement** m_elements;
    bool m_copied = false;
    mutable std::array<int, std::size_t(kModules * 2 * kChannels)> m_values; // read as loaded
    // m_values starts out uninitialised, so a column holds nothing usable until its entry here is
    // true.
    mutable std::array<bool, kModules * 2> m_loaded{};
};

bool masterOn(const TFlags& f) {
    return f.read(M::kSceneRecallSafeMaster, 0, kOn) == 1;
}
bool selectiveRecall(const TFlags& f) {
    // A mode other than 0 reverses the sense of the scene flags: they then name what is recalled
    // instead of what is kept. The setup flags mean the same in both modes.
    return f.read(M::kSceneRecallSafeMaster, 0, kMode) != 0;
}

// The rule of each module, found once.
const std::array<const TRecallGroupRule*, CMixerMemory::kModuleCount>& ruleOfModule() {
    // Built on the first call and constant afterwards. A module that no rule lists stays null, and
    // one listed by two rules would take the later rule.
    static const auto table = [] {
        std::array<const TRecallGroupRule*, CMixerMemory::kModuleCount> t{};
        for (int i = 0; i < gRecallGroupRuleCount; i++)
            for (const int* m = gRecallGroupRules[i].modules; *m != kEnd; m++)
                t[std::size_t(*m)] = &gRecallGroupRules[i];
        return t;
    }();
    return table;
}

// Modules whose recall test is their own, not only their rule's.
bool hasOwnTest(int m) {
    // markGroupBy must not share a rule's cached answer with these. The DCA mute and fader have
    // the same rule as the fade time, yet a cascade link can refuse them on a channel where the
    // fade time is allowed.
    return m == M::kSceneCenterBusControl || m == M::kSceneMuteMaster || m == M::kDCAMute ||
           m == M::kDCAFader || m == M::kDCAAssignNum || m == M::kDCAName;
}

// The cascade link of a DCA or mute master takes it out of the scene recall.
bool cascadeHolds(CElement** e, int linkParameter) {
    // The links count only outside a preview, while a scene entry recall is active, with the
    // cascade on and its type 0 or 1. Callers pass the DCA number plus 12 or the mute master
    // number plus 20 as the link parameter.
    return !previewActive(e) && entryRecallActive(e, kLibScene) &&
           readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeOn) == 1 &&
           readValue(e, M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType) <= 1 &&
           readValue(e, M::kSetupDIOCascadeLink, 0, linkParameter) == 1;
}

// pairModule and paired: the pair switch of channel c as the caller read it, for the rows it
// conditions.
void alignPairRangeExclusion(CElement** e, int c, const TPairExclusionRow& row, int pairModule, int paired) {
    // The pair switch the caller has already read is used where the row names it; another
    // condition module is read here. The row is skipped when the switch is 0, since unpaired
    // channels may differ.
    if (row.conditionModule != 0 &&
        (row.conditionModule == pairModule ? paired : readValue(e, row.conditionModule, c, 0)) == 0)
        return;
    CElement* x = module(e, row.module);
    if (x == nullptr)
        return;
    // Exclusion wins: if one channel keeps a parameter, its partner keeps it too. Recalling just
    // one side would leave a pair with two different values. Parameters whose marks already agree
    // are not touched.
    for (int p = row.firstParam; p <= row.lastParam; p++)
        if (x->valueMark(c, p) != x->valueMark(c + 1, p)) {
            x->setValueMark(c, p, true);
            x->setValueMark(c + 1, p, true);
        }
}

// The isolation category of a switch the pair alignment writes: the compressor pair switches go
// with the compressor, the delay gangs with the delay.
int alignedIsolationBits(int m) {
    // These bits must fit the category of the module written, because recallIsolationKeeps is
    // asked with them whether an isolated bus holds on to the switch.
    switch (m) {
    case M::kMixCompPair:
    case M::kMatrixCompPair:
    case M::kStereoCompPair:
        return kIsolateComp;
    case M::kMixDelay:
    case M::kMatrixDelay:
    case M::kStereoDelay:
        return kIsolateDelay;
    default:
        return kIsolateBase;
    }
}

void alignPairFlagExclusion(CElement** e, int m, int p, int c, std::uint32_t clientMask) {
    // Equal marks need nothing: both switches are recalled together or both stay.
    if (mark(e, m, c, p) == mark(e, m, c + 1, p))
        return;
    // With one side excluded and the other not, recalling half of the link would leave the two
    // switches contradicting each other. Both are excluded and then written to 0, so the link ends
    // up open on both channels.
    setMark(e, m, c, p, true);
    setMark(e, m, c + 1, p, true);
    // An isolated bus keeps its switch, and so its partner keeps its own: the recall leaves both.
    const int bits = alignedIsolationBits(m);
    // Checked after the marks are set, so that with an isolated channel both switches still escape
    // the recall; only the write of 0 is dropped.
    if (recallIsolationKeeps(e, m, c, p, bits) || recallIsolationKeeps(e, m, c + 1, p, bits))
        return;
    writeAndMark(e, m, c, p, 0, clientMask);
    writeAndMark(e, m, c + 1, p, 0, clientMask);
}

void alignGangExclusion(CElement** e, int m, int p, int c, std::uint32_t clientMask, const THookArgs* args) {
    // Unlike a pair flag, a gang is not opened on a mismatch. The excluded channel is given the
    // value its partner will get from the stored scene, so both agree after the recall.
    const bool a = mark(e, m, c, p);
    if (a == mark(e, m, c + 1, p))
        return;
    const int excluded = a ? c : c + 1;
    if (recallIsolationKeeps(e, m, excluded, p, alignedIsolationBits(m)))
        return;
    int stored = 0;
    {
        // The inner scope ends the view before the write below, so the active image base is back
        // where it was by then.
        const StoredSceneView scene(e, args);
        if (!scene.valid())
            return;
        // The partner is found by flipping the lowest bit, which needs c to be even: 6 and 7 lead
        // to each other, while 7 and 8 would not.
        stored = scene.read(m, excluded ^ 1, p);
    }
    writeAndMark(e, m, excluded, p, stored, clientMask);
}

void alignMixPairSendExclusion(CElement** e, int mix, int firstSend) {
    // Unpaired mixes may have their sends excluded independently.
    if (readValue(e, M::kMixPair, mix, 0) == 0)
        return;
    const int inputs = channelCount(e, M::kInputToMix);
    for (int j = 0; j < inputs; j++)
        for (int k = 0; k < 3; k++) {
            // A mix has three consecutive send parameters, and those of its partner follow
            // directly. For mix 2 firstSend is 9, so 9, 10 and 11 are compared with 12, 13 and 14
            // on each input.
            const int p = firstSend + k;
            if (mark(e, M::kInputToMix, j, p) != mark(e, M::kInputToMix, j, p + 3)) {
                setMark(e, M::kInputToMix, j, p, true);
                setMark(e, M::kInputToMix, j, p + 3, true);
            }
        }
}

void alignInputPair(CElement** e, int c, std::uint32_t clientMask, const THookArgs* args) {
    constexpr int kPanMode = P::kInputPan::kPanMode;
    constexpr int kChannelPan = P::kInputPan::kChannelPan;
    bool bothPanKept = false;
    if (mark(e, M::kInputPan, c, kPanMode) != mark(e, M::kInputPan, c + 1, kPanMode)) {
        // k is the channel whose pan mode would be recalled and j the one that keeps its own. c is
        // even, so flipping the lowest bit gives the partner.
        const int k = mark(e, M::kInputPan, c, kPanMode) ? c + 1 : c;
        const int j = k ^ 1;
        int s = 0;
        {
            const StoredSceneView scene(e, args);
            s = scene.read(M::kInputPan, k, kPanMode);
        }
        const int v = readValue(e, M::kInputPan, k, kPanMode);
        // The recall would not change the mode of k. In mode 3 both channels then keep their mode
        // and channel pan; in another mode j is simply given the same value as k.
        if (s == v) {
            if (s == 3) {
                for (int x : {c, c + 1})
                    for (int p : {kPanMode, kChannelPan})
                        setMark(e, M::kInputPan, x, p, true);
                bothPanKept = true;
            } else {
                writeAndMark(e, M::kInputPan, j, kPanMode, s, clientMask);
            }
        } else if ((s == 3) != (v == 3)) {
            // k would move into or out of mode 3 while j stays put. Its mode and channel pan are
            // therefore held back as well.
            setMark(e, M::kInputPan, k, kPanMode, true);
            setMark(e, M::kInputPan, k, kChannelPan, true);
        } else {
            // Neither the stored nor the current mode of k is 3, but they differ. With stored 1
            // and current 2 the exclusion of j is dropped, so both channels take their stored
            // modes.
            setMark(e, M::kInputPan, j, kPanMode, false);
        }
    }
    // Follow pan: the send pans go with the channel pan's exclusion.
    constexpr int kFollowPan = P::kInputToMix::kFollowPan;
    // Both stored switches are read in one view, closed again before the marks are worked on.
    int stored[2] = {0, 0};
    {
        const StoredSceneView scene(e, args);
        stored[0] = scene.read(M::kInputToMix, c, kFollowPan);
        stored[1] = scene.read(M::kInputToMix, c + 1, kFollowPan);
    }
    auto follow = [&](int x) {
        // Works out whether the channel will follow pan after the recall: an excluded switch
        // counts with its current value, a recalled one with its stored value.
        const bool kept = mark(e, M::kInputToMix, x, kFollowPan);
        return (stored[x - c] == 1 && !kept) || (readValue(e, M::kInputToMix, x, kFollowPan) == 1 && kept);
    };
    const bool followC = follow(c);
    const bool followD = follow(c + 1);
    // The number of send pans comes from the module, and a missing module gives 0, so the loop
    // below then does nothing.
    const int pans = [&] {
        const CElement* m = module(e, M::kInputToMixPan);
        return m != nullptr ? m->paramCount() : 0;
    }();
    for (int x : {c, c + 1}) {
        const bool own = x == c ? followC : followD;
        const bool other = x == c ? followD : followC;
        // A channel that will not follow pan is normally left alone. If both channels were just
        // held in mode 3, one that follows is enough to bring in the other.
        if (!(own || (bothPanKept && other)))
            continue;
        // This can clear marks as well as set them: send pans that follow the channel pan are
        // recalled if it is recalled and kept if it is kept, whatever the send flags had asked
        // for.
        const bool kept = mark(e, M::kInputPan, x, kChannelPan);
        for (int p = 0; p < pans; p++)
            setMark(e, M::kInputToMixPan, x, p, kept);
    }
    // Read once for the whole table. The rows change marks and not values, so the switch stays
    // valid from the first row to the last.
    const int paired = readValue(e, M::kInputPair, c, 0);
    for (const TPairExclusionRow& row : kInputPairRows)
        alignPairRangeExclusion(e, c, row, M::kInputPair, paired);
    // Gate and compressor pair switches are opened on a mismatch, while the delay and attenuator
    // gangs below copy the stored value of the partner.
    alignPairFlagExclusion(e, M::kInputGatePair, 0, c, clientMask);
    alignPairFlagExclusion(e, M::kInputCompPair, 0, c, clientMask);
    alignGangExclusion(e, M::kInputDelay, P::kInputDelay::kDelayGang, c, clientMask, args);
    alignGangExclusion(e, M::kInputAttenuator, P::kInputAttenuator::kAttGang, c, clientMask, args);
}

} // namespace

// Bits are counted per channel type, so 0x4 is the EQ for inputs but the compressor for the buses.
// Mix bit 0x40 has no row because it covers the sends of the inputs, which mixSendRecallAllowed
// and markGroupBy treat themselves. The last four rows have no mode, so their on flag alone
// decides.
const TRecallGroupRule gRecallGroupRules[] = {
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x1, kInWhole},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x2, kInAtt},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x4, kInEq},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x8, kInGate},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x10, kInComp},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x20, kInFader},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x40, kInDelay},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x80, kInSends},
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x200, kInOn},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x1, kMixWhole},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x2, kMixEq},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x4, kMixComp},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x8, kMixFader},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x10, kMixDelay},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x20, kMixToMatrix},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 0x80, kMixOn},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, true, 0x1, kMatrixWhole},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, true, 0x2, kMatrixEq},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, true, 0x4, kMatrixComp},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, true, 0x8, kMatrixFader},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, true, 0x10, kMatrixDelay},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, true, 0x80, kMatrixOn},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x1, kStereoWhole},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x2, kStereoEq},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x4, kStereoComp},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x8, kStereoFader},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x10, kStereoDelay},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x20, kStereoToMatrix},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 0x80, kStereoOn},
    {M::kSetupRecallSafeEffect, M::kSceneRecallSafeEffect, false, 0, kEffects},
    {M::kSetupRecallSafeGEQ, M::kSceneRecallSafeGEQ, false, 0, kGeqs},
    {M::kSetupRecallSafeDCA, M::kSceneRecallSafeDCA, false, 0, kDcas},
    {M::kSetupRecallSafeMIDIRemote, M::kSceneRecallSafeMIDIRemote, false, 0, kRemotes},
};
const int gRecallGroupRuleCount = int(sizeof(gRecallGroupRules) / sizeof(gRecallGroupRules[0]));

// The numbers are the first and last flag channel that govern a group, and the boolean reverses
// the flag. Inputs must stay ahead of mixes: the mix pass takes back send marks that the input
// pass has set. In the name row, channel 1 governs every name and protects while it is off.
const TRecallSafeGroup gRecallSafeGroups[10] = {
    {M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, 0, 63, false, kGroupInput},
    {M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, 0, 23, false, kGroupMix},
    {M::kSetupRecallSafeMatrix, M::kSceneRecallSafeMatrix, 0, 7, false, kGroupMatrix},
    {M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, 0, 3, false, kGroupStereo},
    {M::kSetupRecallSafeEffect, M::kSceneRecallSafeEffect, 0, 7, false, kEffects},
    {M::kSetupRecallSafeGEQ, M::kSceneRecallSafeGEQ, 0, 19, false, kGeqs},
    {M::kSetupRecallSafeDCA, M::kSceneRecallSafeDCA, 0, 7, false, kGroupDca},
    {M::kSetupRecallSafeMuteMaster, M::kSceneRecallSafeMuteMaster, 1, 1, true, kGroupDcaName},
    {M::kSetupRecallSafeMIDIRemote, M::kSceneRecallSafeMIDIRemote, 0, 7, false, kRemotes},
    {M::kSetupRecallSafeMuteMaster, M::kSceneRecallSafeMuteMaster, 0, 0, false, kGroupMuteMaster},
};

// ---- the stored scene

StoredSceneView::StoredSceneView(CElement** elements, const THookArgs* args) : m_elements(elements) {
    // Without a module or arguments there is nothing to select. The view stays invalid and read()
    // gives 0.
    CElement* any = anyModule(elements);
    if (any == nullptr || args == nullptr)
        return;
    // Saved before the selection moves the base, since the destructor has to put back exactly this
    // value. The base is set through one module but serves reads on the others, so a view should
    // live no longer than its reads.
    m_saved = any->activeImageBase();
    // A record handed over by the caller takes precedence over the entry number.
    if (args->record != nullptr)
        m_valid = any->selectSceneRecordImage(static_cast<std::uint8_t*>(args->record)) == kErrNone;
    else
        m_valid = any->selectSceneEntryImage(args->entry) == kErrNone;
    // A failed selection is undone at once, and because m_valid is false the destructor leaves the
    // base alone.
    if (!m_valid)
        any->setActiveImageBase(m_saved);
}

StoredSceneView::~StoredSceneView() {
    if (m_valid)
        anyModule(m_elements)->setActiveImageBase(m_saved);
}

int StoredSceneView::read(int m, int channel, int parameter) const {
    // An invalid view or a missing module reads as 0, which a caller cannot tell from a stored 0.
    // Where the difference matters, valid() has to be asked first.
    const CElement* x = module(m_elements, m);
    return (m_valid && x != nullptr) ? x->readRaw(channel, parameter, 0) : 0;
}

// ---- the tests

namespace {

int recallAllowedBy(const TFlags& f, int c, int setupModule, int sceneModule, bool useMode, int modeMask) {
    // Mode bit 0x1 stands for the whole channel and protects each category, with one exception:
    // the mix sends, mask 64, need their own bit.
    const bool whole = !(sceneModule == M::kSceneRecallSafeMix && modeMask == 64);
    auto protects = [&](int mode) { return (whole && (mode & 1) != 0) || (mode & modeMask) != 0; };
    // The setup flags come first and a refusal here is final, whatever the scene flags say, in
    // selective recall too.
    if (f.read(setupModule, c, kOn) != 0) {
        if (!useMode || protects(f.read(setupModule, c, kMode)))
            return 0;
    }
    if (!masterOn(f))
        return 1;
    const bool sceneOn = f.read(sceneModule, c, kOn) != 0;
    // In selective recall the scene flags name what is recalled. A channel switched on with mode
    // 0x4 lets the input EQ (mask 0x4) through and refuses the gate (mask 0x8); a channel switched
    // off is refused entirely.
    if (selectiveRecall(f)) {
        if (!sceneOn)
            return 0;
        if (!useMode)
            return 1;
        return protects(f.read(sceneModule, c, kMode)) ? 1 : 0;
    }
    // Otherwise the same flags name what is kept. With mode 0x4 the input EQ is refused and the
    // gate allowed, the exact opposite of the selective case.
    if (!sceneOn)
        return 1;
    if (!useMode)
        return 0;
    return protects(f.read(sceneModule, c, kMode)) ? 0 : 1;
}

int sceneDcaNameRecallAllowedBy(const TFlags& f, int dca) {
    if (!masterOn(f))
        return 1;
    const bool selective = selectiveRecall(f);
    if (f.read(M::kSceneRecallSafeDCA, dca, kOn) == 1) {
        // Channel 1 of the mute master flags detaches the names from their DCA. While it is on,
        // the name gets the opposite of what the DCA's own flag asks: not recalled in selective
        // recall, recalled otherwise.
        const bool names = f.read(M::kSceneRecallSafeMuteMaster, 1, kOn) == 1;
        return selective ? (names ? 0 : 1) : (names ? 1 : 0);
    }
    return selective ? 0 : 1;
}

int dcaNameRecallAllowedBy(const TFlags& f, int dca) {
    // The setup holds a name only if its DCA is flagged and names are not detached there. In the
    // other cases the scene flags decide.
    if (f.read(M::kSetupRecallSafeDCA, dca, kOn) == 1 && f.read(M::kSetupRecallSafeMuteMaster, 1, kOn) != 1)
        return 0;
    return sceneDcaNameRecallAllowedBy(f, dca);
}

int moduleRecallAllowedBy(const TFlags& f, int m, int c, int flag) {
    CElement** e = f.elements();
    const CElement* x = module(e, m);
    // Modules that are not part of a scene have no recall safe, so they are allowed.
    if (x == nullptr || !x->isSceneModule())
        return 1;
    switch (m) {
    case M::kSceneCenterBusControl:
        // Has no flag of its own and goes with channel 2 of the stereo flags, whatever c is. Mask
        // 1 means that just the whole-channel bit protects it.
        return recallAllowedBy(f, 2, M::kSetupRecallSafeStereo, M::kSceneRecallSafeStereo, true, 1);
    case M::kSceneMuteMaster:
        // Links of the mute masters start at parameter 20. This check ignores flag, unlike the DCA
        // cases below. All mute masters then share flag channel 0.
        if (cascadeHolds(e, c + 20))
            return 0;
        return recallAllowedBy(f, 0, M::kSetupRecallSafeMuteMaster, M::kSceneRecallSafeMuteMaster, false, 0);
    case M::kDCAMute:
    case M::kDCAFader:
        // Bit 0 of flag skips the cascade check. If no link holds the DCA, the break leads on to
        // the ordinary rule.
        if ((flag & 1) == 0 && cascadeHolds(e, c + 12))
            return 0;
        break;
    case M::kDCAAssignNum:
        // No recall-safe flag is consulted here: just the DCA's cascade link during a scene entry
        // recall refuses the assign number.
        return (entryRecallActive(e, kLibScene) && readValue(e, M::kSetupDIOCascadeLink, 0, c + 12) == 1) ? 0
                                                                                                          : 1;
    case M::kDCAName:
        if ((flag & 1) == 0 && cascadeHolds(e, c + 12))
            return 0;
        return dcaNameRecallAllowedBy(f, c);
    default:
        break;
    }
    const TRecallGroupRule* rule = ruleOfModule()[std::size_t(m)];
    if (rule == nullptr)
        return 1;
    return recallAllowedBy(f, c, rule->setupModule, rule->sceneModule, rule->useMode, rule->modeMask);
}

} // namespace

int recallAllowed(CElement** e, int c, int setupModule, int sceneModule, bool useMode, int modeMask) {
    return recallAllowedBy(TFlags(e), c, setupModule, sceneModule, useMode, modeMask);
}

int recallAllowedForPair(CElement** e, int c, int setupModule, int sceneModule, bool useMode, int modeMask) {
    // One protected channel is enough to hold the pair. Flipping the lowest bit finds the partner
    // from either side.
    if (recallAllowed(e, c, setupModule, sceneModule, useMode, modeMask) == 0)
        return 0;
    return recallAllowed(e, c ^ 1, setupModule, sceneModule, useMode, modeMask);
}

std::vector<int> recallAllowedForPairs(CElement** e, int channels, int setupModule, int sceneModule,
                                       bool useMode, int modeMask) {
    // One copy of the flags serves the whole loop, where separate calls to recallAllowedForPair
    // would read the memory again for each channel.
    TFlags f(e);
    f.snapshot();
    std::vector<int> allowed;
    // Gives one answer per pair, so element 3 belongs to channels 6 and 7. A last channel without
    // a partner gets no element.
    for (int c = 0; c + 1 < channels; c += 2)
        allowed.push_back(recallAllowedBy(f, c, setupModule, sceneModule, useMode, modeMask) == 0
                              ? 0
                              : recallAllowedBy(f, c ^ 1, setupModule, sceneModule, useMode, modeMask));
    return allowed;
}

int mixSendRecallAllowed(CElement** e, int bus, int inputAllowed) {
    const TFlags f(e);
    const int m = recallAllowedBy(f, bus, M::kSetupRecallSafeMix, M::kSceneRecallSafeMix, true, 64);
    // A send has two ends, the input and the bus. In selective recall the flags name what to
    // recall, so one willing end is enough; otherwise they name what to keep, and both ends must
    // allow it.
    if (selectiveRecall(f) && masterOn(f))
        return (inputAllowed != 0 || m != 0) ? 1 : 0;
    return (inputAllowed != 0 && m != 0) ? 1 : 0;
}

int sceneDcaNameRecallAllowed(CElement** e, int dca) {
    return sceneDcaNameRecallAllowedBy(TFlags(e), dca);
}

int dcaNameRecallAllowed(CElement** e, int dca) {
    return dcaNameRecallAllowedBy(TFlags(e), dca);
}

int moduleRecallAllowed(CElement** e, int m, int c, int flag) {
    return moduleRecallAllowedBy(TFlags(e), m, c, flag);
}

int itemRecallAllowed(CElement** e, int m, int p, int c, int flag) {
    const CElement* x = module(e, m);
    if (x == nullptr || !x->isSceneModule())
        return 1;
    if (m == M::kInputToMix) {
        const int d = recallAllowed(e, c, M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x80);
        // Parameters 0 to 2 belong to the input itself and from 3 on each bus has three. Parameter
        // 10 gives (10 - 3) / 3 = 2, so it is tested with bus 2.
        return p <= 2 ? d : mixSendRecallAllowed(e, (p - 3) / 3, d);
    }
    // One pan parameter serves two neighbouring buses and is tested with the even one: parameter 5
    // with bus 10.
    if (m == M::kInputToMixPan)
        return mixSendRecallAllowed(
            e, 2 * p, recallAllowed(e, c, M::kSetupRecallSafeIn, M::kSceneRecallSafeIn, true, 0x80));
    return moduleRecallAllowed(e, m, c, flag);
}

// ---- applicability

int alwaysApply(CElement**, int, int, int, int) {
    return 1;
}

int sceneApply(CElement** e, int m, int p, int c, int flag) {
    // With a flag the answer is worked out afresh from the recall-safe flags. Without one the
    // marks are trusted, so they must have been set and aligned beforehand.
    if (flag != 0)
        return itemRecallAllowed(e, m, p, c, flag);
    return mark(e, m, c, p) ? 0 : 1;
}

int inputChannelApply(CElement**, int m, int, int, int) {
    // The pair switch is held back so that recalling a channel entry cannot pair or unpair
    // channels. The three functions after this do the same for their buses.
    return m == M::kInputPair ? 0 : 1;
}
int mixApply(CElement**, int m, int, int, int) {
    return m == M::kMixPair ? 0 : 1;
}
int matrixApply(CElement**, int m, int, int, int) {
    return m == M::kMatrixPair ? 0 : 1;
}
int stereoApply(CElement**, int m, int, int, int) {
    return m == M::kStereoPair ? 0 : 1;
}

int haApply(CElement** e, int m, int p, int u, int) {
    if (m != M::kHX716)
        return 1;
    // Each unit has 8 inputs in one flag list, so input 3 of unit 2 is flag channel 19.
    auto flag = [&](int input) { return readValue(e, M::kSetupRecallSafeHA, 8 * u + input, kOn) != 0; };
    // A gang switch belongs to two inputs and is kept only if both are flagged; with one of them
    // flagged it is still recalled. The second gang covers inputs 2 and 3 of the unit, counted
    // from 0.
    if (within(p, P::kHX716::kHX716GainGang12, P::kHX716::kHX716GainGang78)) {
        const int first = 2 * (p - P::kHX716::kHX716GainGang12);
        return (flag(first) && flag(first + 1)) ? 0 : 1;
    }
    int input = -1;
    if (within(p, P::kHX716::kHX716Gain1, P::kHX716::kHX716Gain8))
        input = p - P::kHX716::kHX716Gain1;
    else if (within(p, P::kHX716::kHX716HPF1, P::kHX716::kHX716HPF8))
        input = p - P::kHX716::kHX716HPF1;
    else if (within(p, P::kHX716::kHX716HPFFreq1, P::kHX716::kHX716HPFFreq8))
        input = p - P::kHX716::kHX716HPFFreq1;
    else if (within(p, P::kHX716::kHX716Phantom1, P::kHX716::kHX716Phantom8))
        input = p - P::kHX716::kHX716Phantom1;
    // Parameters that belong to no single input are not covered by the flags.
    if (input < 0)
        return 1;
    return flag(input) ? 0 : 1;
}

// ---- marking

namespace {

void markGroupBy(const TFlags& f, const TRecallSafeGroup& g) {
    CElement** e = f.elements();
    const bool a = masterOn(f);
    const bool b = f.read(M::kSceneRecallSafeMaster, 0, kMode) != 0;
    const bool mixGroup = g.sceneModule == M::kSceneRecallSafeMix;
    const CElement* setup = module(e, g.setupModule);
    const bool hasMode = setup != nullptr && setup->paramCount() > kMode;
    // Whether the flags of a governing channel ask for anything to be kept, found once per channel.
    constexpr int kMaxSafe = 64;
    std::array<bool, kMaxSafe> asks{};
    for (int k = g.firstSafe; k <= g.lastSafe && k < kMaxSafe; k++) {
        // Comparing with invert turns both kinds of flag into one meaning. For the names a flag
        // that is off counts as protecting.
        const bool setupProtects = (f.read(g.setupModule, k, kOn) != 0) != g.invert;
        if (!setupProtects && !a)
            continue;
        const bool sceneProtects = (f.read(g.sceneModule, k, kOn) != 0) != g.invert;
        // Groups without a mode parameter keep these values of 1, so that the on flag alone
        // decides below.
        int setupMode = 1, sceneMode = 1;
        if (hasMode) {
            setupMode = f.read(g.setupModule, k, kMode);
            sceneMode = f.read(g.sceneModule, k, kMode);
            // The send bit protects nothing on the bus itself. Without removing it, a mix flagged
            // for its sends alone would be tested here for nothing; the sends follow at the end.
            if (mixGroup) {
                setupMode &= ~0x40;
                sceneMode &= ~0x40;
            }
        }
        // This is a coarse filter and sets no marks yet. In selective recall each channel asks,
        // because there the channels that are not flagged are the ones to be kept.
        asks[std::size_t(k)] =
            (setupProtects && setupMode != 0) || (a && (b || (sceneProtects && sceneMode != 0)));
    }
    const bool anyAsks = std::find(asks.begin(), asks.end(), true) != asks.end();
    // The modules of one rule share their answer per channel.
    // A rule's row of answers is cleared when a module of the rule first needs it.
    constexpr int kMaxChannels = 128;
    constexpr int kMaxRules = 64;
    // Left uninitialised on purpose of the row flags beside it: a row is filled with -1, meaning
    // not yet known, when its rule first comes up.
    std::array<std::int8_t, std::size_t(kMaxRules) * kMaxChannels> answers;
    std::array<bool, kMaxRules> rowReady{};
    // The channels whose governing channel asks, in order, for the widest module of the group.
    int widest = 0;
    for (const int* m = g.modules; anyAsks && *m != kEnd; m++)
        widest = std::max(widest, channelCount(e, *m));
    std::vector<int> asked;
    for (int j = 0; j < widest; j++) {
        // Channels beyond the governing range take the nearest flag. In the name group the range
        // is 1 to 1, so flag 1 speaks for each DCA.
        const int k = clampTo(j, g.firstSafe, g.lastSafe);
        if (k < kMaxSafe && asks[std::size_t(k)])
            asked.push_back(j);
    }
    for (const int* m = g.modules; anyAsks && *m != kEnd; m++) {
        const TRecallGroupRule* rule = ruleOfModule()[std::size_t(*m)];
        const int channels = channelCount(e, *m);
        const long ruleIndex = rule != nullptr ? long(rule - gRecallGroupRules) : -1;
        // The row may be shared only if the answer depends on nothing but the rule and the
        // channel, which is not so for modules with their own test.
        const bool cached = ruleIndex >= 0 && ruleIndex < kMaxRules && !hasOwnTest(*m);
        if (cached && !rowReady[std::size_t(ruleIndex)]) {
            std::fill_n(answers.begin() + ruleIndex * kMaxChannels, kMaxChannels, std::int8_t(-1));
            rowReady[std::size_t(ruleIndex)] = true;
        }
        for (const int j : asked) {
            // The asked channels are in rising order, so the first one beyond this module ends the
            // walk.
            if (j >= channels)
                break;
            int allowed;
            if (cached && j < kMaxChannels) {
                std::int8_t& known = answers[std::size_t(ruleIndex) * kMaxChannels + std::size_t(j)];
                if (known < 0)
                    known = std::int8_t(moduleRecallAllowedBy(f, *m, j, 0));
                allowed = known;
            } else {
                allowed = moduleRecallAllowedBy(f, *m, j, 0);
            }
            // Marks are added here and not cleared, so those of an earlier recall would remain
            // unless clearSceneRecallExclusions has run.
            if (allowed == 0)
                markChannel(e, *m, j);
        }
    }
    if (!mixGroup)
        return;
    const int inputs = channelCount(e, M::kInputToMix);
    // The 24 buses' sends sit in input modules that the input pass may already have marked. This
    // pass corrects them per bus and must therefore come after it.
    for (int i = 0; i < 24; i++) {
        const bool setupSends = f.read(M::kSetupRecallSafeMix, i, kOn) != 0 &&
                                (f.read(M::kSetupRecallSafeMix, i, kMode) & 0x40) != 0;
        bool sceneKeep = false, sceneSelect = false;
        if (a && f.read(M::kSceneRecallSafeMix, i, kOn) != 0 &&
            (f.read(M::kSceneRecallSafeMix, i, kMode) & 0x40) != 0) {
            sceneKeep = !b;
            sceneSelect = b;
        }
        if (!setupSends && !sceneKeep && !sceneSelect)
            continue;
        // Setup protection outranks the scene's selection: if both apply to a bus, its sends are
        // kept.
        const bool on = setupSends || sceneKeep;
        for (int j = 0; j < inputs; j++) {
            // The scene selects this bus, so the marks on its sends are about to be cleared. An
            // input protected in the setup as a whole (0x1) or for its sends (0x80) is passed over
            // and keeps its marks.
            if (!on) {
                const int mode = f.read(M::kSetupRecallSafeIn, j, kMode);
                if (f.read(M::kSetupRecallSafeIn, j, kOn) != 0 && (mode & (0x1 | 0x80)) != 0)
                    continue;
            }
            // Bus 4 has parameters 15 to 17, and its pan is parameter 2, shared with bus 5.
            for (int p = 3 + 3 * i; p <= 5 + 3 * i; p++)
                setMark(e, M::kInputToMix, j, p, on);
            setMark(e, M::kInputToMixPan, j, i / 2, on);
        }
    }
}

} // namespace

void markGroupRecallExclusions(CElement** e, const TRecallSafeGroup& g) {
    TFlags f(e);
    f.snapshot();
    markGroupBy(f, g);
}

void markSceneRecallExclusions(CElement** e) {
    // One copy of the flags is used for all groups, so nothing may change a recall-safe flag
    // before the loop ends.
    TFlags f(e);
    f.snapshot();
    for (const TRecallSafeGroup& g : gRecallSafeGroups)
        markGroupBy(f, g);
}

void alignPairRecallExclusions(CElement** e, std::uint32_t clientMask, const THookArgs* args) {
    // Needs the marks already set, since it works on their differences. Channels are taken in
    // steps of two from 0, which the partner arithmetic of the helpers relies on.
    for (int c = 0; c + 1 < channelCount(e, M::kInputPair); c += 2)
        alignInputPair(e, c, clientMask, args);
    for (int c = 0; c + 1 < channelCount(e, M::kMixPair); c += 2) {
        const int paired = readValue(e, M::kMixPair, c, 0);
        for (const TPairExclusionRow& row : kMixPairRows)
            alignPairRangeExclusion(e, c, row, M::kMixPair, paired);
        alignMixPairSendExclusion(e, c, 3 + 3 * c);
        alignPairFlagExclusion(e, M::kMixCompPair, 0, c, clientMask);
        alignGangExclusion(e, M::kMixDelay, 1, c, clientMask, args);
    }
    int s = 0;
    {
        const StoredSceneView scene(e, args);
        s = scene.read(M::kSceneSurroundMode, 0, 0);
    }
    // The stored surround mode decides how many buses it takes: 4, 6 or 8 for modes 1, 2 and 3,
    // and none for others. Mode 2 with the bus group switch set gives buses 8 to 13. Their type is
    // always recalled, even if recall safe had excluded it, so that it fits the recalled mode.
    const int n = s == 1 ? 4 : s == 2 ? 6 : s == 3 ? 8 : 0;
    const int first = readValue(e, M::kSetupSurrBusGroup, 0, 0) != 0 ? 8 : 0;
    for (int c = first; c < first + n; c++)
        setMark(e, M::kMixType, c, 0, false);
    for (int c = 0; c + 1 < channelCount(e, M::kMatrixPair); c += 2) {
        const int paired = readValue(e, M::kMatrixPair, c, 0);
        for (const TPairExclusionRow& row : kMatrixPairRows)
            alignPairRangeExclusion(e, c, row, M::kMatrixPair, paired);
        alignPairFlagExclusion(e, M::kMatrixCompPair, 0, c, clientMask);
        alignGangExclusion(e, M::kMatrixDelay, 1, c, clientMask, args);
    }
    // Only channels 0 and 1 are aligned as a stereo pair, so there is no loop here.
    const int stereoPaired = readValue(e, M::kStereoPair, 0, 0);
    for (const TPairExclusionRow& row : kStereoPairRows)
        alignPairRangeExclusion(e, 0, row, M::kStereoPair, stereoPaired);
    alignPairFlagExclusion(e, M::kStereoCompPair, 0, 0, clientMask);
    alignGangExclusion(e, M::kStereoDelay, 1, 0, clientMask, args);
    // A GEQ link excluded on one side only is opened on both, as with the compressor pairs.
    for (int c = 0; c + 1 < channelCount(e, M::kGEQ); c += 2)
        alignPairFlagExclusion(e, M::kGEQ, P::kGEQ::kGEQLink, c, clientMask);
}

void clearSceneRecallExclusions(CElement** e) {
    // Walks the same group lists the marking uses, so a module added to a group is cleared as
    // well. Marks on modules outside the groups are not touched.
    for (const TRecallSafeGroup& g : gRecallSafeGroups)
        for (const int* m = g.modules; *m != kEnd; m++)
            if (CElement* x = module(e, *m))
                x->clearValueMarks();
}

int copySceneRecallSafeToSetup(CElement** e) {
    // Refused in selective mode, where the scene flags name what to recall. Copied into the setup,
    // they would protect exactly those items instead.
    if (readValue(e, M::kSceneRecallSafeMaster, 0, kMode) != 0)
        return 0;
    for (int m = M::kSceneRecallSafeIn; m <= M::kSceneRecallSafeMIDIRemote; m++) {
        const CElement* scene = module(e, m);
        // The setup modules must follow the same order as the scene modules, since the target is
        // found by its distance from the first one. The master is left out because the walk starts
        // at the input flags.
        const int target = m - M::kSceneRecallSafeIn + M::kSetupRecallSafeIn;
        if (scene == nullptr)
            continue;
        for (int p = 0; p < scene->paramCount(); p++)
            for (int c = 0; c < scene->channelCount(); c++)
                checkedWrite(e, target, c, p, scene->readRaw(c, p, 2), kClientAll);
    }
    return 1;
}

// ---- the scene library's partial recalls

namespace {
bool dcaOrMuteMasterRecalled(CElement** e, int channel, int setupModule, int sceneModule, int,
                             std::uint32_t) {
    // True means that the item may be recalled, not that it is held back. Mode is not used, so the
    // on flags alone decide.
    return recallAllowed(e, channel, setupModule, sceneModule, false, 0) != 0;
}
bool dcaNameRecalled(CElement** e, int dca) {
    return dcaNameRecallAllowed(e, dca) != 0;
}
} // namespace

void installLibraryRecallSafeRules() {
    TLibraryRecallSafeRules rules;
    // The library gets these as callbacks. Until this has run, its partial recalls do not have the
    // tests of this module to go by.
    rules.isRecallSafe = dcaOrMuteMasterRecalled;
    rules.isSetupRecallSafe = dcaNameRecalled;
    setLibraryRecallSafeRules(rules);
}

} // namespace NSRules
