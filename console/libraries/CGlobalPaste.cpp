/*
 * Copies the current scene into a private record and pastes chosen parts of it into a stored
 * scene. copy() fills the record and also keeps each input's patch, name and head-amp settings,
 * because paste() writes those to the library entries that the scene links to and not to the
 * scene. For the scene, paste() makes the stored entry the active image, installs one of three
 * filters as the scene library's applicability handler and recalls the record through it. The
 * filters read the user's selection from the steering modules and may also unlink pairs in the
 * target. init() has to allocate the buffers before copy() can succeed, and paste() needs a held
 * copy.
 */
#include "console/libraries/CGlobalPaste.h"

#include "console/libraries/CLibraryBase.h"
#include "console/model/CChCopy.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/map/MapNumbers.h"

#include <algorithm>
#include <cstring>

namespace M = NSMapModule;
namespace P = NSMapParam;

namespace {

enum : int { kEventGlobalCopied = 24, kEventGlobalPasted = 25 };
constexpr std::uint32_t kGlobalCopyClients = 8183;
constexpr int kProtectionPreference = 14; // kSetupPreference channel: protected entries refuse writes
// These numbers serve both as indexes into libraries() and as the library kind handed to the link
// and protection checks, so the two numberings must stay the same.
constexpr int kSceneLibrary = 0, kInputPatchLibrary = 1, kHeadAmpLibrary = 11;

// A missing array, module or address reads as 0. For the steering bits this means "not selected",
// so a gap in the map leads to nothing being pasted.
int readValue(CElement** elements, int module, int channel, int element) {
    const CElement* m = elements != nullptr ? elements[module] : nullptr;
    return m != nullptr && m->validAddress(channel, element) ? m->readRaw(channel, element, 2) : 0;
}

// One bit of a steering module (element 0).
int steer(CElement** elements, int module, int n) {
    return readValue(elements, module, n, 0);
}
int catIn(CElement** e, int n) {
    return steer(e, M::kSetupGlobalPasteFilterIn, n);
}
int catOut(CElement** e, int n) {
    return steer(e, M::kSetupGlobalPasteFilterOut, n);
}
int selIn(CElement** e, int n) {
    return steer(e, M::kSetupGlobalPasteChSelIn, n);
}
int selOut(CElement** e, int n) {
    return steer(e, M::kSetupGlobalPasteChSelOut, n);
}
int selOth(CElement** e, int n) {
    return steer(e, M::kSetupGlobalPasteChSelOthers, n);
}

// A write into the target scene (the active image while a paste applies its record).
void write(CElement** elements, int module, int channel, int element, int value) {
    // Needs a valid module array; only a missing module or an invalid address is skipped silently.
    if (CElement* m = elements[module]; m != nullptr && m->validAddress(channel, element))
        m->setValue(channel, element, value, kClientAll, 2);
}

// Reads of the live scene while the active image is a stored one.
class LiveImageReads {
public:
    // The base is switched through the first module, yet reads of the other modules follow it.
    // Keep the scope to reads: a write() made while this object lives would land in the live scene
    // and not in the target.
    explicit LiveImageReads(CElement* first) : m_first(first), m_saved(first->activeImageBase()) {
        m_first->setActiveImageBase(m_first->liveImageBase());
    }
    ~LiveImageReads() { m_first->setActiveImageBase(m_saved); }
    // A copy would restore the saved base a second time, possibly in the middle of another switch.
    LiveImageReads(const LiveImageReads&) = delete;
    LiveImageReads& operator=(const LiveImageReads&) = delete;

private:
    CElement* m_first;
    std::uint8_t* m_saved;
};

// Picks out the settings that two neighbouring channels share. The input filter lets them through
// only when both channels are selected, since one half alone would leave the pair inconsistent.
bool isPairLinkedInput(int module, int element) {
    switch (module) {
    case M::kInputPair:
    case M::kInputMS:
    case M::kInputGatePair:
    case M::kInputCompPair:
        return true;
    case M::kInputPan:
        return element == P::kInputPan::kPanMode;
    case M::kInputAttenuator:
        return element == P::kInputAttenuator::kAttGang;
    case M::kInputDelay:
        return element == P::kInputDelay::kDelayGang;
    case M::kInputSurround:
        return element == P::kInputSurround::kSurroundLink || element == P::kInputSurround::kSurroundPattLink;
    default:
        return false;
    }
}

// Maps an equalizer channel to its rack's selection bit: 0 to 11 become 8 to 19, and 12 onwards
// becomes 28 onwards. The gap from 20 is where the effects' bits start. Both offsets are even, so
// linked partners stay neighbours: 12 and 13 give 28 and 29.
int eqRack(int channel) {
    return channel < 12 ? channel + 8 : channel + 16;
}

} // namespace

// ---- applicability handlers

void enableRulesForLevels(CElement** elements, int module, int element, bool inputSide) {
    if (elements == nullptr || elements[0] == nullptr)
        return;
    // The two sides test in opposite senses: the input side stops when its category 0 is on, the
    // output side stops when its category 15 is off.
    if (inputSide ? catIn(elements, 0) == 1 : catOut(elements, 15) == 0)
        return;
    const CElement* m = elements[module];
    if (m == nullptr)
        return;
    // Elements are recognised by their value range and not by their number: a pan element by
    // sharing the limits of kChannelPan, a send element by sharing the maximum of element 5. The
    // paramCount test makes sure that element 5 exists.
    bool on = false;
    if (module == M::kInputPan) {
        on = m->maxValue(element, 0) == m->maxValue(P::kInputPan::kChannelPan, 0) &&
             m->minValue(element, 0) == m->minValue(P::kInputPan::kChannelPan, 0);
    } else if (module == M::kInputToMix || module == M::kInputToMixPan || module == M::kMixToMatrixLevel ||
               module == M::kStereoToMatrixLevel) {
        on = m->paramCount() > 5 && m->maxValue(element, 0) == m->maxValue(5, 0);
    }
    // This only ever switches the rules on; an element that does not match leaves them as they
    // are.
    if (on)
        elements[0]->setRulesActiveWithEvent(true);
}

// Answers 1 to let a value into the target scene and 0 to keep it out. The tests run from coarse
// to fine: category, module range, channel selection, pair, then the general filter. Some branches
// also write to the target, so calling this is not a pure query.
int globalPasteInFilter(CElement** elements, int module, int element, int channel, int) {
    constexpr int filter = M::kSetupGlobalPasteFilterIn;
    // These three are decided by their category bit alone, without the channel. writeLinkedEntries
    // therefore checks the channel selection itself before it asks.
    switch (module) {
    case M::kNameInputChannel:
        return catIn(elements, 14) != 0 ? 1 : 0;
    case M::kHX716:
        return catIn(elements, 16) != 0 ? 1 : 0;
    case M::kPatchInInput:
        return catIn(elements, 17) != 0 ? 1 : 0;
    default:
        break;
    }
    // Relies on the input modules being numbered without a break from kInputPair to
    // kInputToMixPan; a module numbered outside that range is refused.
    if (module < M::kInputPair || module > M::kInputToMixPan)
        return 0;
    if (selIn(elements, channel) == 0)
        return 0;
    // Flipping the lowest bit gives the other half of a pair: 6 and 7 are partners, as are 0 and
    // 1.
    const int partner = channel ^ 1;
    if (isPairLinkedInput(module, element)) {
        if (selIn(elements, partner) == 0)
            return 0;
        // The pair switch itself depends on category 0 alone. The other shared settings go on to
        // the general filter at the end.
        if (module == M::kInputPair)
            return catIn(elements, 0) != 0 ? 1 : 0;
    }
    const bool halfSelected = selIn(elements, channel) == 1 && selIn(elements, partner) == 0;
    if (halfSelected) {
        switch (module) {
        case M::kInputGate:
            // Pasting a gate onto one half would leave a linked pair with two different gates, so
            // the link is cleared on both channels of the target. The compressor below follows the
            // same rule with category 4 in place of 3.
            if (catIn(elements, 0) == 1 || catIn(elements, 3) == 1) {
                write(elements, M::kInputGatePair, channel, P::kInputGatePair::kPair, 0);
                write(elements, M::kInputGatePair, partner, P::kInputGatePair::kPair, 0);
            }
            break;
        case M::kInputComp:
            if (catIn(elements, 0) == 1 || catIn(elements, 4) == 1) {
                write(elements, M::kInputCompPair, channel, P::kInputCompPair::kPair, 0);
                write(elements, M::kInputCompPair, partner, P::kInputCompPair::kPair, 0);
            }
            break;
        case M::kInputPan:
            if (element != P::kInputPan::kPanMode) {
                // m and v come from the live scene, while t further down is the target's own pan
                // mode.
                int m = 0, v = 0;
                {
                    LiveImageReads live(elements[0]);
                    m = readValue(elements, M::kInputPan, channel, P::kInputPan::kPanMode);
                    v = readValue(elements, M::kInputPan, channel, P::kInputPan::kChannelPan);
                }
                // Read after the block above has closed, so the active image is the target again.
                // Moving this line into the block would compare the live mode with itself.
                const int t = readValue(elements, M::kInputPan, channel, P::kInputPan::kPanMode);
                // Mode 3 must be on in both scenes or in neither. A live mode of 3 against a
                // target mode of 0 refuses the value.
                if ((m == 3) != (t == 3))
                    return 0;
                const bool passes = pasteFilterPasses(elements, M::kInputPan, element, filter, channel);
                // In mode 3 the unselected partner is written as well, with the live channel's
                // kChannelPan.
                if (m == 3 && passes)
                    write(elements, M::kInputPan, partner, element, v);
                return passes ? 1 : 0;
            }
            break;
        case M::kInputToMixPan: {
            int m = 0, v = 0;
            {
                LiveImageReads live(elements[0]);
                v = readValue(elements, M::kInputPan, channel, P::kInputPan::kChannelPan);
                m = readValue(elements, M::kInputPan, channel, P::kInputPan::kPanMode);
            }
            const int t = readValue(elements, M::kInputPan, channel, P::kInputPan::kPanMode);
            // Either channel following pan is enough. Both flags are read from the target, since
            // the live reads have ended by now.
            const bool follow =
                readValue(elements, M::kInputToMix, channel, P::kInputToMix::kFollowPan) == 1 ||
                readValue(elements, M::kInputToMix, partner, P::kInputToMix::kFollowPan) == 1;
            if (follow) {
                if ((m == 3) != (t == 3))
                    return 0;
                // Unlike the pan case this does not return: the channel's own value is still
                // decided by the general filter below.
                if (m == 3 && pasteFilterPasses(elements, M::kInputToMixPan, element, filter, channel))
                    write(elements, M::kInputToMixPan, partner, element, v);
            }
            break;
        }
        default:
            break;
        }
    }
    enableRulesForLevels(elements, module, element, true);
    return pasteFilterPasses(elements, module, element, filter, channel) ? 1 : 0;
}

// Output counterpart of globalPasteInFilter, with the same answers. The channel selection covers
// mixes, matrices and stereo buses in one row of bits, so most of the work is finding the right
// bit.
int globalPasteOutFilter(CElement** elements, int module, int element, int channel, int) {
    if (module == M::kInputToMix) {
        // From element 3 on, each mix owns three elements: 3 to 5 belong to mix 0, and element 8
        // gives (8 - 3) / 3 = 1. Elements 0 to 2 belong to no mix and are refused.
        if (catOut(elements, 15) == 0 || element <= 2 || selOut(elements, (element - 3) / 3) == 0)
            return 0;
        enableRulesForLevels(elements, M::kInputToMix, element, false);
        return 1;
    }
    if (module == M::kInputToMixPan) {
        if (readValue(elements, M::kInputToMix, channel, P::kInputToMix::kFollowPan) != 0 ||
            catOut(elements, 15) == 0)
            return 0;
        // One pan element serves two mixes, so both have to be selected: element 5 needs bits 10
        // and 11.
        return selOut(elements, 2 * element) != 0 && selOut(elements, 2 * element + 1) != 0 ? 1 : 0;
    }
    if (module == M::kSceneCenterBusControl) {
        if (selOut(elements, 34) == 0)
            return 0;
    } else {
        // Mixes use the bits from 0, matrices from 24 and stereo buses from 32, so matrix channel
        // 2 reads bit 26. The offsets are even, which keeps i ^ 1 inside the same pair.
        int i = 0;
        if (module == M::kMixPair || module == M::kMixType ||
            (module >= M::kMixPostToStereo && module <= M::kMixDCA))
            i = channel;
        else if (module >= M::kMatrixPair && module <= M::kMatrixDCA)
            i = channel + 24;
        else if (module >= M::kStereoPair && module <= M::kStereoDCA)
            i = channel + 32;
        else
            return 0;
        // A balance belongs to both halves of a pair, so one selected half is enough. Other
        // settings need their own channel selected.
        const bool balance =
            module == M::kMixBalance || module == M::kMatrixBalance || module == M::kStereoBalance;
        if (selOut(elements, i) == 0 && (!balance || selOut(elements, i ^ 1) == 0))
            return 0;
        const bool pairModule = module == M::kMixPair || module == M::kMatrixPair || module == M::kStereoPair;
        const bool compPair =
            module == M::kMixCompPair || module == M::kMatrixCompPair || module == M::kStereoCompPair;
        const bool delayGang =
            (module == M::kMixDelay || module == M::kMatrixDelay || module == M::kStereoDelay) &&
            element == P::kMixDelay::kDelayGang;
        // Settings shared by the pair need both halves selected. Compressor link and delay gang
        // then still pass through the general filter, while pair and type are settled here by one
        // category each.
        if (pairModule || module == M::kMixType || compPair || delayGang) {
            if (selOut(elements, i ^ 1) == 0)
                return 0;
            if (pairModule)
                return catOut(elements, 0) != 0 ? 1 : 0;
            if (module == M::kMixType)
                return catOut(elements, 15) != 0 ? 1 : 0;
        }
        // As on the input side, a compressor pasted onto one half breaks the link on both. The mix
        // module's kPair number is used for all three bus kinds, so their element numbers have to
        // agree.
        if (selOut(elements, i) == 1 && selOut(elements, i ^ 1) == 0 &&
            (catOut(elements, 0) == 1 || catOut(elements, 4) == 1)) {
            int compPairModule = -1;
            if (module == M::kMixComp)
                compPairModule = M::kMixCompPair;
            else if (module == M::kMatrixComp)
                compPairModule = M::kMatrixCompPair;
            else if (module == M::kStereoComp)
                compPairModule = M::kStereoCompPair;
            if (compPairModule >= 0) {
                write(elements, compPairModule, channel, P::kMixCompPair::kPair, 0);
                write(elements, compPairModule, channel ^ 1, P::kMixCompPair::kPair, 0);
            }
        }
    }
    enableRulesForLevels(elements, module, element, false);
    return pasteFilterPasses(elements, module, element, M::kSetupGlobalPasteFilterOut, channel) ? 1 : 0;
}

// Here the selection bit of the DCA, effect or rack decides; no category is consulted. DCAs use
// the bits from 0, effects those from 20, and racks those given by eqRack.
int globalPasteOthersFilter(CElement** elements, int module, int element, int channel, int) {
    switch (module) {
    case M::kDCAMute:
    case M::kDCAFadeTime:
    case M::kDCAFader:
    case M::kDCAAssignNum:
    case M::kDCAName:
        return selOth(elements, channel) != 0 ? 1 : 0;
    case M::kEffect:
        // These three elements are never pasted, whatever the selection.
        if (element == P::kEffect::kEffectMode || element == P::kEffect::kEffectUtility ||
            element == P::kEffect::kEffectReserved)
            return 0;
        return selOth(elements, channel + 20) != 0 ? 1 : 0;
    case M::kGEQ:
        // The link is shared by two racks and is taken over only when both are selected.
        if (element == P::kGEQ::kGEQLink)
            return selOth(elements, eqRack(channel)) != 0 && selOth(elements, eqRack(channel ^ 1)) != 0 ? 1
                                                                                                        : 0;
        break;
    case M::kPEQ:
        if (element == P::kPEQ::kEQFlat)
            return 0;
        break;
    case M::kGeqPeq:
        break;
    default:
        return 0;
    }
    // The rack's own settings; a rack pasted without its linked partner loses the link.
    if (selOth(elements, eqRack(channel)) != 1)
        return 0;
    if (selOth(elements, eqRack(channel ^ 1)) == 0) {
        write(elements, M::kGEQ, channel, P::kGEQ::kGEQLink, 0);
        write(elements, M::kGEQ, channel ^ 1, P::kGEQ::kGEQLink, 0);
    }
    return 1;
}

// ---- CGlobalPaste

CGlobalPaste::CGlobalPaste() = default;

// The blocks go back to the memory that allocated them, so that object must outlive this one.
CGlobalPaste::~CGlobalPaste() {
    if (m_memory != nullptr) {
        m_memory->releaseBlock(m_record);
        m_memory->releaseBlock(m_inputs);
    }
    m_record = nullptr;
    m_inputs = nullptr;
}

void CGlobalPaste::init(CMixerMemory* memory) {
    m_memory = memory;
    // m_memory is already set when this returns early, but no buffers exist then, so copy()
    // answers kErrNotAvailable.
    if (memory == nullptr || memory->compactFlag() != 0 || memory->libraries() == nullptr)
        return;
    CLibraryBase* scenes = memory->libraries()[kSceneLibrary];
    if (scenes == nullptr)
        return;
    m_recordSize = scenes->recordSize();
    // allocate() is asked for units of 4 bytes, rounded up: a record of 10 bytes takes (10 + 3) /
    // 4 = 3 units.
    m_record = static_cast<std::uint8_t*>(memory->allocate((m_recordSize + 3) / 4, 4, kBufferTag));
    const std::uint32_t inputUnits = std::uint32_t((kInputs * sizeof(TGlobalPasteInput) + 3) / 4);
    m_inputs = static_cast<TGlobalPasteInput*>(memory->allocate(inputUnits, 4, kBufferTag));
    if (m_inputs != nullptr)
        for (int c = 0; c < kInputs; c++)
            m_inputs[c] = {{}, 0, 0x20202020u, 0};
}

std::uint8_t CGlobalPaste::hasCopy() const {
    return m_held;
}

// Answers 0 when there is no notifier to register with.
std::uint8_t CGlobalPaste::addCallback(std::uint32_t mask, TMemoryChangeCallback callback) {
    if (m_memory == nullptr || m_memory->notifier() == nullptr)
        return 0;
    return std::uint8_t(m_memory->notifier()->add(mask, callback));
}

TMemResult CGlobalPaste::copy() {
    if (m_memory == nullptr || m_record == nullptr || m_inputs == nullptr)
        return kErrNotAvailable;
    CLibraryBase* scenes = m_memory->libraries()[kSceneLibrary];
    const TMemResult r = scenes->store(0, 0, m_record, m_recordSize, false);
    if (r != kErrNone)
        return r;
    CElement** elements = m_memory->elements();
    for (int c = 0; c < kInputs; c++) {
        TGlobalPasteInput& in = m_inputs[c];
        in.patch = std::uint16_t(readValue(elements, M::kPatchInInput, c, P::kPatchInInput::kPatchIn));
        in.name =
            std::uint32_t(readValue(elements, M::kNameInputChannel, c, P::kNameInputChannel::kNameShort));
        bool found = false;
        // Cleared first, so that nothing from an earlier copy remains for an input without a head
        // amp. Such an input keeps found at 0 and is passed over when the linked entries are
        // written.
        in.headAmp = {};
        hx716InfoForPatchSource(elements, in.patch, &in.headAmp, &found);
        in.found = found ? 1 : 0;
    }
    // Set only once the record and all inputs are complete, and before the event goes out, so that
    // a listener calling hasCopy() already gets 1.
    m_held = 1;
    if (m_memory->notificationsOn())
        m_memory->notifier()->notify(kGlobalCopyClients, kEventGlobalCopied, m_memory, 0, 0, 1, 0, 0);
    return kErrNone;
}

// Several scenes may link the same library entry, so every scene from 1 up is searched, and the
// first protected or read-only one that links it decides. With the protection preference off the
// answer is 0 without a search.
std::uint8_t CGlobalPaste::linkedEntryTest(CElement** elements, int libraryKind, int link,
                                           bool readOnly) const {
    if (readValue(elements, M::kSetupPreference, kProtectionPreference, 0) != 1)
        return 0;
    if (libraryKind != 1 && libraryKind != 2 && libraryKind != 11)
        return 0;
    CLibraryBase* scenes = m_memory != nullptr ? m_memory->libraries()[kSceneLibrary] : nullptr;
    if (scenes == nullptr)
        return 0;
    for (std::uint16_t s = 1; s < scenes->entryCount(); s++) {
        int number = 0;
        bool on = false;
        // The on flag is not looked at: a link that is switched off still protects its entry.
        if (scenes->getPatchLink(libraryKind, s, &number, &on) != kErrNone || number != link)
            continue;
        if (readOnly ? scenes->isUserReadOnlyEntry(s) : scenes->isProtected(s))
            return 1;
    }
    return 0;
}

std::uint8_t CGlobalPaste::linkedEntryProtected(CElement** elements, int libraryKind, int link) const {
    return linkedEntryTest(elements, libraryKind, link, false);
}

std::uint8_t CGlobalPaste::linkedEntryReadOnly(CElement** elements, int libraryKind, int link) const {
    return linkedEntryTest(elements, libraryKind, link, true);
}

// The input patch and head-amp entries the scene links to get the copied patch, names and
// head-amplifier settings of the selected channels.
bool CGlobalPaste::writeLinkedEntries(std::uint16_t entry, std::uint16_t* patchEntry,
                                      std::uint16_t* headAmpEntry, bool* patchWritten, bool* headAmpWritten) {
    CElement** elements = m_memory->elements();
    CLibraryBase* scenes = m_memory->libraries()[kSceneLibrary];
    // Resolves the scene's link to a library entry that may be written. Null means that this
    // library is left alone; out is set only on success.
    auto linkedEntry = [&](int libraryKind, std::uint16_t* out) -> CLibraryBase* {
        int number = 0;
        bool on = false;
        const TMemResult r = libraryKind == kInputPatchLibrary ? scenes->getInPatchLink(entry, &number, &on)
                                                               : scenes->getHaPatchLink(entry, &number, &on);
        if (r != kErrNone || linkedEntryProtected(elements, libraryKind, number))
            return nullptr;
        CLibraryBase* library = m_memory->libraries()[libraryKind];
        // Links count from 1 and entries from 0, so link 5 is entry 4. The protection check above
        // takes the link number as it is.
        const std::uint16_t e = std::uint16_t(number - 1);
        if (library == nullptr || !library->isValidEntry(e, false) || library->isReadOnlyEntry(e))
            return nullptr;
        *out = e;
        return library;
    };
    const CElement* patchModule = elements[M::kPatchInInput];
    // Bounded by the size of m_inputs as well as by the module. Without the module it is 0, and
    // neither loop below writes anything.
    const int channels = patchModule != nullptr ? std::min(patchModule->channelCount(), int(kInputs)) : 0;

    if (CLibraryBase* patches = linkedEntry(kInputPatchLibrary, patchEntry)) {
        for (int c = 0; c < channels; c++) {
            if (selIn(elements, c) == 0)
                continue;
            if (globalPasteInFilter(elements, M::kPatchInInput, 0, c, 0)) {
                // writeEntryValue takes the element before the channel, the reverse of readValue
                // and write.
                patches->writeEntryValue(*patchEntry, M::kPatchInInput, P::kPatchInInput::kPatchIn, c,
                                         m_inputs[c].patch);
                *patchWritten = true;
            }
            if (globalPasteInFilter(elements, M::kNameInputChannel, 0, c, 0)) {
                patches->writeEntryValue(*patchEntry, M::kNameInputChannel, P::kNameInputChannel::kNameShort,
                                         c, int(m_inputs[c].name));
                *patchWritten = true;
            }
        }
    }
    if (CLibraryBase* headAmps = linkedEntry(kHeadAmpLibrary, headAmpEntry)) {
        for (int c = 0; c < channels; c++) {
            const TGlobalPasteInput& in = m_inputs[c];
            // The filter ignores the element for this module, so one call with the phantom element
            // answers for all four settings.
            if (selIn(elements, c) == 0 ||
                !globalPasteInFilter(elements, M::kHX716, P::kHX716::kHX716Phantom1, c, 0) || !in.found)
                continue;
            // The unit is used as the channel and the input as an offset from the first input's
            // element, so input 2 writes its gain to kHX716Gain1 + 2. Each setting's elements must
            // be numbered in input order.
            const int u = in.headAmp.unit, i = in.headAmp.input;
            headAmps->writeEntryValue(*headAmpEntry, M::kHX716, i + P::kHX716::kHX716Gain1, u,
                                      in.headAmp.gain);
            headAmps->writeEntryValue(*headAmpEntry, M::kHX716, i + P::kHX716::kHX716HPF1, u,
                                      in.headAmp.hpfOn);
            headAmps->writeEntryValue(*headAmpEntry, M::kHX716, i + P::kHX716::kHX716HPFFreq1, u,
                                      in.headAmp.hpfFrequency);
            headAmps->writeEntryValue(*headAmpEntry, M::kHX716, i + P::kHX716::kHX716Phantom1, u,
                                      in.headAmp.phantom);
            *headAmpWritten = true;
        }
    }
    return *patchWritten || *headAmpWritten;
}

// The order matters: refuse what cannot be written, switch to the stored scene, recall through the
// filter, return to the live data, then write the linked entries, and send the events last.
TMemResult CGlobalPaste::paste(std::uint16_t kind, std::uint16_t entry, std::uint32_t clientMask) {
    if (!m_held || m_memory == nullptr)
        return kErrNotAvailable;
    // Only the three kinds exist: anything else is refused before an entry is looked at.
    if (kind > 2)
        return kErrOutOfRange;
    CLibraryBase* scenes = m_memory->libraries()[kSceneLibrary];
    CElement** elements = m_memory->elements();
    CElement* first = elements[0];
    if (entry <= scenes->fixedReadOnlyMax())
        return kErrReadOnly;
    if (entry >= scenes->entryCount())
        return kErrOutOfRange;

    TMemResult r = kErrNone;
    bool sceneWritten = false;
    if (scenes->isProtected(entry)) {
        // A protected scene is never written. With protection switched off the linked entries
        // are still written, and the answer says the scene itself was not.
        if (readValue(elements, M::kSetupPreference, kProtectionPreference, 0) != 0)
            return kErrProtected;
        // For kinds 1 and 2 this means that nothing is written and no event is sent.
        r = kErrProtected;
    } else {
        if (!scenes->isValidEntry(entry, false))
            return kErrNotAvailable;
        if (scenes->isReadOnlyEntry(entry))
            return kErrReadOnly;
        // Indexed by kind: 0 inputs, 1 outputs, 2 the rest. A new kind needs a handler here and a
        // wider bound in the check above.
        static constexpr TCollectionApplyFn kHandlers[3] = {globalPasteInFilter, globalPasteOutFilter,
                                                            globalPasteOthersFilter};
        const bool preview = first->previewActive();
        // From here until the base is set back, reads and writes go to the stored entry. A failed
        // selection leaves before the filter is installed.
        const TMemResult selected =
            preview ? first->selectSceneEntryPreview(entry) : first->selectSceneEntryImage(entry);
        if (selected != kErrNone)
            return selected;
        // The library's own handler is kept and put back right after the recall; otherwise later
        // recalls would be filtered by this paste's selection.
        TCollectionApplyFn saved = nullptr;
        scenes->applicability(&saved);
        scenes->setApplicability(kHandlers[kind]);
        r = scenes->recallChannel(0, 0, clientMask, m_record);
        scenes->setApplicability(saved);
        // Undo data kept for this entry predates the paste, and the checksum has to match the new
        // contents. All three calls run before r is examined, so they also cover a recall that
        // failed.
        scenes->dropStoreUndoOf(entry);
        scenes->dropEditUndoOf(entry);
        scenes->rechecksumEntry(entry);
        // Back to the live data on every way out.
        if (preview)
            first->setActivePreviewBase(first->livePreviewBase());
        else
            first->setActiveImageBase(first->liveImageBase());
        // A failed recall ends here, with no linked entry written and no event sent.
        if (r != kErrNone)
            return r;
        sceneWritten = true;
    }

    std::uint16_t patchEntry = 0, headAmpEntry = 0;
    bool patchWritten = false, headAmpWritten = false;
    // Only the input kind touches linked entries. The flags it fills, and not its return value,
    // decide which events follow.
    if (kind == 0)
        writeLinkedEntries(entry, &patchEntry, &headAmpEntry, &patchWritten, &headAmpWritten);

    // One event for each thing written, told apart by the sixth argument: 1 for the scene, 2 for
    // the input patch entry, 3 for the head-amp entry, followed by the entry's index.
    if (m_memory->notificationsOn()) {
        CStackedCallback* notifier = m_memory->notifier();
        if (sceneWritten)
            notifier->notify(clientMask, kEventGlobalPasted, m_memory, kind, 0, 1, entry, 0);
        if (patchWritten)
            notifier->notify(clientMask, kEventGlobalPasted, m_memory, kind, 0, 2, patchEntry, 0);
        if (headAmpWritten)
            notifier->notify(clientMask, kEventGlobalPasted, m_memory, kind, 0, 3, headAmpEntry, 0);
    }
    return r;
}
