/*
 * Copies a channel's settings into two buffers, pastes them onto another channel of the same kind,
 * and moves input channels by shifting those in between. copyChannel stores the library record and
 * gathers what lies outside it; pasteChannel recalls the record through a paste filter and then
 * writes the rest. Buffer positions follow channel parity: even channels use position 0, odd ones
 * position 1. copyToPair keeps the moved channel in this object while a second CChCopy carries the
 * others one step at a time. The libraries must be set before init, and a paste needs a valid
 * copy.
 */
#include "console/model/CChCopy.h"

#include "console/model/CCollectionBase.h"
#include "console/model/CElement.h"
#include "console/model/CMixerMemory.h"
#include "console/model/MemoryEvents.h"
#include "console/model/map/MapNumbers.h"

#include <algorithm>
#include <cstring>

namespace M = NSMapModule;
namespace P = NSMapParam;

namespace {

enum : int { kEventChannelCopied = 24, kEventChannelPasted = 25, kEventChannelMoved = 55 };

// Source numbers an input channel c has as the source of other outputs.
constexpr int kOutputSourceBase = 93;  // OMNI, slot and two-track outputs
constexpr int kOutputSourceBase2 = 37; // the second number of slot and two-track outputs
constexpr int kEffectSourceBase = 25;
constexpr int kGeqSourceBase = 1;

// Lets every module through but the pair and link modules.
int refusePairAndLinkModules(CElement**, int module, int, int, int) {
    return isPastePairOrLinkModule(module) ? 0 : 1;
}

bool category(CElement** elements, int filterModule, int n) {
    const CElement* filter = elements[filterModule];
    return filter != nullptr && filter->validAddress(n, P::kSetupPasteFilterIn::kPasteFilter) &&
           filter->readRaw(n, P::kSetupPasteFilterIn::kPasteFilter, 2) != 0;
}

int readValue(CElement** elements, int module, int channel, int element) {
    const CElement* m = elements[module];
    return m != nullptr && m->validAddress(channel, element) ? m->readRaw(channel, element, 2) : 0;
}

} // namespace

// The columns are kind, number of channels, library, library variant, pair module, name module and
// paste filter. Library 3 selects the input library and any other number the output library, where
// mix, matrix and stereo records are told apart by variants 0, 1 and 2.
const TChannelKindRow gChannelKindTable[kChannelKindCount] = {
    {0, 64, 3, 0, M::kInputPair, M::kNameInputChannel, inputPasteFilter},
    {1, 24, 4, 0, M::kMixPair, M::kNameMixModule, outputPasteFilter},
    {2, 8, 4, 1, M::kMatrixPair, M::kNameMatrixModule, outputPasteFilter},
    {3, 4, 4, 2, M::kStereoPair, M::kNameStereoOutModule, outputPasteFilter},
};

// The last two columns are a value and how it is compared. Mode 1 blocks a single-channel move
// when the setting equals the value, mode 0 when it differs, so kPanMode blocks at anything but 0
// and the others block at 1.
const TMoveBlockRow gMoveBlockTable[kMoveBlockCount] = {
    {M::kInputPair, P::kInputPair::kPair, 1, 1},
    {M::kInputGatePair, P::kInputGatePair::kPair, 1, 1},
    {M::kInputCompPair, P::kInputCompPair::kPair, 1, 1},
    {M::kInputPan, P::kInputPan::kPanMode, 0, 0},
    {M::kInputAttenuator, P::kInputAttenuator::kAttGang, 1, 1},
    {M::kInputDelay, P::kInputDelay::kDelayGang, 1, 1},
    {M::kInputMS, P::kInputMS::kMSDecodeOn, 1, 1},
    {M::kInputSurround, P::kInputSurround::kSurroundLink, 1, 1},
};

// ---- paste filters

bool isPastePairOrLinkModule(int module) {
    switch (module) {
    case M::kMixPair:
    case M::kInputPair:
    case M::kInputCompLink:
    case M::kInputEQLink:
    case M::kMixCompLink:
    case M::kMixEQLink:
    case M::kMatrixPair:
    case M::kMatrixCompLink:
    case M::kMatrixEQLink:
    case M::kStereoPair:
    case M::kStereoCompLink:
    case M::kStereoEQLink:
        return true;
    default:
        return false;
    }
}

// Maps a module to the paste categories held in filterModule. Category 0 lets everything through
// except pair and link modules, which are refused before it is looked at; a module without a case
// is refused unless category 0 is on.
bool pasteFilterPasses(CElement** elements, int module, int element, int filterModule, int channel) {
    if (elements == nullptr || isPastePairOrLinkModule(module))
        return false;
    auto cat = [&](int n) { return category(elements, filterModule, n); };
    if (cat(0))
        return true;
    switch (module) {
    case M::kInputAttenuator:
        return cat(1);
    case M::kInputHPF:
    case M::kInputEQ:
    case M::kMixEQ:
    case M::kMatrixEQ:
    case M::kStereoEQ:
        return cat(2);
    case M::kInputGatePair:
    case M::kInputGate:
        return cat(3);
    case M::kInputCompPair:
    case M::kInputComp:
    case M::kMixCompPair:
    case M::kMixComp:
    case M::kMatrixCompPair:
    case M::kMatrixComp:
    case M::kStereoCompPair:
    case M::kStereoComp:
        return cat(4);
    case M::kInputDelay:
    case M::kMixDelay:
    case M::kMatrixDelay:
    case M::kStereoDelay:
        return cat(5);
    case M::kInputFader:
    case M::kMixFader:
    case M::kMatrixFader:
    case M::kStereoFader:
        return cat(6);
    case M::kInputOn:
    case M::kMixOn:
    case M::kMatrixOn:
    case M::kStereoOn:
        return cat(7);
    case M::kInputPan:
    case M::kMixBalance:
    case M::kMatrixBalance:
    case M::kStereoBalance:
        return cat(8);
    case M::kInputInsert:
    case M::kMixInsert:
    case M::kMatrixInsert:
    case M::kStereoInsert:
        return cat(9);
    case M::kMixToMatrixOn:
    case M::kMixToMatrixPre:
    case M::kStereoToMatrixOn:
    case M::kStereoToMatrixPre:
        return cat(10);
    case M::kMixToMatrixLevel:
    case M::kStereoToMatrixLevel:
        // Categories from 24 up stand for single destinations. A level has one element per matrix,
        // so element 3 needs category 27 as well as category 10. The pan elements below serve two
        // matrices each, so element 1 is content with category 26 or 27.
        return cat(10) && cat(24 + element);
    case M::kMixToMatrixPan:
    case M::kStereoToMatrixPan:
        return cat(10) && (cat(24 + 2 * element) || cat(25 + 2 * element));
    case M::kInputDCA:
    case M::kMixDCA:
    case M::kMatrixDCA:
    case M::kStereoDCA:
        return cat(11);
    case M::kInputMute:
    case M::kMixGroup:
    case M::kMatrixGroup:
    case M::kStereoGroup:
        return element == 0 && cat(12);
    case M::kInputLCR:
    case M::kMixLCR:
        return cat(13);
    case M::kInputToMix:
        // Elements 0 to 2 belong to no single mix and are refused here. From 3 on each mix has
        // three elements: element 10 gives (10 - 3) / 3 = 2, the third mix, and needs category 26.
        return element >= 3 && cat(10) && cat(24 + (element - 3) / 3);
    case M::kInputToMixPan: {
        if (!cat(10) || !(cat(24 + 2 * element) || cat(25 + 2 * element)))
            return false;
        // With category 8, which also covers kInputPan, the send pan passes. Without it the pan is
        // refused when kFollowPan is on and the mix is not of fixed type, or when kFixedMixPan is
        // on and it is. With kFollowPan alone on, a fixed-type mix still gets its pan.
        if (cat(8))
            return true;
        const int mix = 2 * element;
        const bool fixedType = readValue(elements, M::kMixType, mix, P::kMixType::kMixTypeFix) != 0;
        const bool follow = readValue(elements, M::kInputToMix, channel, P::kInputToMix::kFollowPan) != 0;
        const bool fixedPan = readValue(elements, M::kInputToMix, channel, P::kInputToMix::kFixedMixPan) != 0;
        return !(follow && !fixedType) && !(fixedPan && fixedType);
    }
    default:
        return false;
    }
}

int inputPasteFilter(CElement** elements, int module, int element, int channel, int) {
    constexpr int filter = M::kSetupPasteFilterIn;
    // The first three modules have categories of their own and are decided before
    // pasteFilterPasses, so category 0 does not switch them on.
    switch (module) {
    case M::kPatchInInput:
        return category(elements, filter, 17) ? 1 : 0;
    case M::kNameInputChannel:
        return category(elements, filter, 14) ? 1 : 0;
    case M::kHX716:
        return category(elements, filter, 16) ? 1 : 0;
    default:
        return pasteFilterPasses(elements, module, element, filter, channel) ? 1 : 0;
    }
}

// Sends and send pans into a bus hang on category 15 alone, whatever the element. pasteChannel
// relies on this when it asks once, with element 3, for all sends of a mix.
int outputPasteFilter(CElement** elements, int module, int element, int channel, int) {
    constexpr int filter = M::kSetupPasteFilterOut;
    if (module == M::kInputToMix || module == M::kInputToMixPan)
        return category(elements, filter, 15) ? 1 : 0;
    return pasteFilterPasses(elements, module, element, filter, channel) ? 1 : 0;
}

// ---- life cycle

CChCopy::CChCopy() = default;

CChCopy::~CChCopy() {
    if (m_memory == nullptr)
        return;
    for (int p = 0; p < 2; p++) {
        m_memory->releaseBlock(m_buffers[p]);
        m_memory->releaseBlock(m_sends[p]);
        m_memory->releaseBlock(m_pans[p]);
        m_buffers[p] = nullptr;
        m_sends[p] = nullptr;
        m_pans[p] = nullptr;
    }
}

void CChCopy::setLibraries(CCollectionBase* inputChannels, CCollectionBase* outputChannels) {
    m_libraries[0] = inputChannels;
    m_libraries[1] = outputChannels;
}

// Takes the buffers from the memory, each large enough for the longest record of either library,
// so one pair of buffers serves every channel kind. setLibraries must have run before, or the size
// comes out as 0. With a null memory nothing is allocated, and copyChannel then answers
// kErrNotAvailable.
void CChCopy::init(CMixerMemory* memory, std::uint8_t) {
    m_memory = memory;
    m_pairCopyActive = 0;
    if (memory == nullptr)
        return;
    m_bufferSize = 0;
    for (CCollectionBase* library : m_libraries)
        if (library != nullptr)
            m_bufferSize = std::max(m_bufferSize, library->recordSize());
    const std::uint32_t units = (m_bufferSize + 3) / 4;
    for (int p = 0; p < 2; p++) {
        m_buffers[p] =
            static_cast<std::uint8_t*>(memory->allocate(std::max<std::uint32_t>(units, 1), 4, kBufferTag));
        m_sends[p] = static_cast<TMixSend*>(memory->allocate(kInputs, sizeof(TMixSend), kBufferTag));
        m_pans[p] = static_cast<std::int16_t*>(memory->allocate(kInputs, sizeof(std::int16_t), kBufferTag));
        if (m_sends[p] != nullptr)
            std::memset(m_sends[p], 0, kInputs * sizeof(TMixSend));
        if (m_pans[p] != nullptr)
            std::memset(m_pans[p], 0, kInputs * sizeof(std::int16_t));
    }
}

// ---- helpers

const TChannelKindRow* CChCopy::findKind(int kind, int channel) const {
    for (int i = 0; i < kChannelKindCount; i++)
        if (m_kinds[i].kind == kind)
            return channel >= 0 && channel < m_kinds[i].channels ? &m_kinds[i] : nullptr;
    return nullptr;
}

CCollectionBase* CChCopy::library(const TChannelKindRow& row) const {
    return m_libraries[row.library == 3 ? 0 : 1];
}

// While a scene is previewed the settings go to the preview copy, but the safes, tracking and
// patch points a paste or move carries are live: a channel would end half moved, so neither runs.
bool CChCopy::scenePreviewed() const {
    return m_memory != nullptr && m_memory->elements()[0] != nullptr &&
           m_memory->elements()[0]->previewActive();
}

int CChCopy::read(int module, int channel, int element) const {
    return readValue(m_memory->elements(), module, channel, element);
}

// The element number of the input pair module is used for each kind, so the four pair modules must
// hold their pair setting at the same element.
bool CChCopy::isPaired(const TChannelKindRow& row, int channel) const {
    return read(row.pairModule, channel, P::kInputPair::kPair) != 0;
}

// Makes both positions alike after a copy of one channel, so a paste finds the settings whatever
// the parity of its target. Copied from channel 4, they start in position 0; a paste onto channel
// 7 reads position 1.
void CChCopy::copyPosition(int from, int to) {
    if (m_buffers[from] != nullptr && m_buffers[to] != nullptr)
        std::memcpy(m_buffers[to], m_buffers[from], m_bufferSize);
    std::memcpy(m_sends[to], m_sends[from], kInputs * sizeof(TMixSend));
    std::memcpy(m_pans[to], m_pans[from], kInputs * sizeof(std::int16_t));
    m_patch[to] = m_patch[from];
    m_headAmp[to] = m_headAmp[from];
    m_headAmpFound[to] = m_headAmpFound[from];
    m_names[to] = m_names[from];
    m_extras[to] = m_extras[from];
}

// What goes with a channel besides its record: sends and pans of a bus, patch and head amplifier
// of an input, the name, and during a move the extras.
void CChCopy::gatherChannel(const TChannelKindRow& row, int channel, int position) {
    CElement** elements = m_memory->elements();
    // A mix owns three elements in each input's send module, starting at 3 * channel + 3: mix 2
    // has on, pre/post and level at 9, 10 and 11. The pan is shared by two mixes, so mixes 2 and 3
    // both read pan element 1.
    if (row.kind == 1) {
        for (int j = 0; j < kInputs; j++) {
            m_sends[position][j] = {std::uint8_t(read(M::kInputToMix, j, 3 * channel + 3) != 0 ? 1 : 0),
                                    std::uint8_t(read(M::kInputToMix, j, 3 * channel + 4) != 0 ? 1 : 0),
                                    std::uint16_t(read(M::kInputToMix, j, 3 * channel + 5))};
            m_pans[position][j] = std::int16_t(read(M::kInputToMixPan, j, channel / 2));
        }
    }
    if (row.kind == 0) {
        m_patch[position] = std::uint16_t(read(M::kPatchInInput, channel, P::kPatchInInput::kPatchIn));
        // Looks up the head amplifier behind the input patch. The stored settings are reset first
        // and the found flag is kept, so a source without one leaves nothing for writeMoveExtras
        // to write.
        bool found = false;
        m_headAmp[position] = {};
        hx716InfoForPatchSource(elements, m_patch[position], &m_headAmp[position], &found);
        m_headAmpFound[position] = found ? 1 : 0;
    }
    m_names[position] = std::uint32_t(read(row.nameModule, channel, P::kNameInputChannel::kNameShort));
    if (row.kind == 0 && m_pairCopyActive)
        gatherMoveExtras(channel, &m_extras[position]);
}

// Remembers, besides the safes, tracking and key inputs, which outputs, effects and GEQs take this
// channel as their source, as one bit each. writeMoveExtras later points exactly those at the
// channel's new number.
void CChCopy::gatherMoveExtras(int channel, TMoveExtras* x) const {
    auto bit = [](int v) { return std::uint8_t(v != 0 ? 1 : 0); };
    *x = {};
    x->sceneSafeOn = bit(read(M::kSceneRecallSafeIn, channel, P::kSceneRecallSafeIn::kRecallSafeOn));
    x->sceneSafeMode =
        std::uint16_t(read(M::kSceneRecallSafeIn, channel, P::kSceneRecallSafeIn::kRecallSafeMode));
    x->setupSafeOn = bit(read(M::kSetupRecallSafeIn, channel, P::kSetupRecallSafeIn::kRecallSafeOn));
    x->setupSafeMode =
        std::uint16_t(read(M::kSetupRecallSafeIn, channel, P::kSetupRecallSafeIn::kRecallSafeMode));
    x->trackingOn = bit(read(M::kSetupTrackingRecallIn, channel, P::kSetupTrackingRecallIn::kTrackingOn));
    x->trackingOffset =
        std::int16_t(read(M::kSetupTrackingRecallIn, channel, P::kSetupTrackingRecallIn::kTrackingOffset));
    x->soloSafe = bit(read(M::kSetupSoloSafeInput, channel, P::kSetupSoloSafeInput::kSoloSafe));
    x->muteSafe = bit(read(M::kMuteSafeInput, channel, P::kMuteSafeInput::kMuteSafeOn));
    x->gateKeyIn = std::uint16_t(read(M::kInputGate, channel, P::kInputGate::kGateKeyIn));
    x->compKeyIn = std::uint16_t(read(M::kInputComp, channel, P::kInputComp::kCompKeyIn));
    x->insertPatch = std::uint16_t(read(M::kPatchInInsertInput, channel, P::kPatchInInsertInput::kPatchIn));

    const int source = channel + kOutputSourceBase, source2 = channel + kOutputSourceBase2;
    CElement** elements = m_memory->elements();
    // The counts are cut to the width of the bit masks, so the shifts below stay in range, and a
    // missing module counts 0 and skips its loop.
    auto channelsOf = [&](int module, int limit) {
        return elements[module] != nullptr ? std::min(elements[module]->channelCount(), limit) : 0;
    };
    auto paramsOf = [&](int module, int limit) {
        return elements[module] != nullptr ? std::min(elements[module]->paramCount(), limit) : 0;
    };
    for (int j = 0; j < channelsOf(M::kPatchInOMNIOutSrc, 32); j++)
        if (read(M::kPatchInOMNIOutSrc, j, 0) == source)
            x->omniOutputs |= 1u << j;
    for (int s = 0; s < channelsOf(M::kPatchInSlotOutSrc, 4); s++)
        for (int l = 0; l < paramsOf(M::kPatchInSlotOutSrc, 16); l++) {
            const int v = read(M::kPatchInSlotOutSrc, s, l);
            if (v == source)
                x->slotOutputs[s] = std::uint16_t(x->slotOutputs[s] | (1u << l));
            if (v == source2)
                x->slotOutputs2[s] = std::uint16_t(x->slotOutputs2[s] | (1u << l));
        }
    // Two inputs per effect share one 16-bit mask: effect 3, input 1 becomes bit 2 * 3 + 1 = 7,
    // which writeMoveExtras splits again with b / 2 and b % 2.
    for (int e = 0; e < channelsOf(M::kPatchInEffectSrc, 8); e++)
        for (int i = 0; i < paramsOf(M::kPatchInEffectSrc, 2); i++)
            if (read(M::kPatchInEffectSrc, e, i) == channel + kEffectSourceBase)
                x->effectInputs = std::uint16_t(x->effectInputs | (1u << (2 * e + i)));
    for (int g = 0; g < channelsOf(M::kPatchInGEQSrc, 32); g++)
        if (read(M::kPatchInGEQSrc, g, 0) == channel + kGeqSourceBase)
            x->geqInputs |= 1u << g;
    for (int d = 0; d < channelsOf(M::kPatchInD2trSrc, 8); d++) {
        const int v = read(M::kPatchInD2trSrc, d, 0);
        if (v == source)
            x->twoTrackOutputs = std::uint8_t(x->twoTrackOutputs | (1u << d));
        if (v == source2)
            x->twoTrackOutputs2 = std::uint8_t(x->twoTrackOutputs2 | (1u << d));
    }
}

// ---- copy

TMemResult CChCopy::copyChannel(int kind, int channel, bool withPartner) {
    if (m_memory == nullptr)
        return kErrNotAvailable;
    const TChannelKindRow* row = findKind(kind, channel);
    if (row == nullptr)
        return kErrOutOfRange;
    CCollectionBase* lib = library(*row);
    const bool paired = isPaired(*row, channel);
    // From here on an earlier copy is gone. m_valid goes back to 1 after the records are stored,
    // so an early return cannot leave a half-filled copy that pasteChannel would accept. A wrong
    // kind or channel has returned above and leaves the earlier copy usable.
    m_valid = 0;
    for (std::uint8_t* b : m_buffers)
        if (b != nullptr)
            std::memset(b, 0, m_bufferSize);
    if (lib == nullptr || m_buffers[0] == nullptr || m_buffers[1] == nullptr)
        return kErrNotAvailable;

    // The lowest bit of the channel picks its position and its partner: channel 5 goes to p = 1,
    // with partner 4 in q = 0.
    const int p = channel & 1, q = p ^ 1, partner = channel ^ 1;
    const bool both = paired || withPartner;

    const std::uint16_t savedVariant = lib->currentVariantIndex();
    lib->selectVariant(row->variant);
    // The first failure is the answer: a later success must not hide it.
    TMemResult r = lib->storeRecord(row->variant, std::uint16_t(channel), m_buffers[p], false);
    if (both) {
        const TMemResult r2 = lib->storeRecord(row->variant, std::uint16_t(partner), m_buffers[q], false);
        if (r == kErrNone)
            r = r2;
    }
    lib->selectVariant(savedVariant);

    gatherChannel(*row, channel, p);
    if (both)
        gatherChannel(*row, partner, q);
    else
        copyPosition(p, q);

    m_panMode = 0;
    m_linkFlags = 0;
    m_msGain = 0;
    m_pattLink = 0;
    // Link settings go into m_linkFlags one bit each, by the same bit numbers that pasteChannel
    // reads with flagBit. A paired input with compressor pair and delay gang on gives 0x08 | 0x40,
    // and with bit 0 added below 0x49. A copy of one channel leaves them 0.
    if (both) {
        auto flag = [&](int module, int element, int bitNo) {
            if (read(module, channel, element) != 0)
                m_linkFlags = std::uint8_t(m_linkFlags | (1u << bitNo));
        };
        switch (row->kind) {
        case 0:
            m_panMode = std::uint8_t(read(M::kInputPan, channel, P::kInputPan::kPanMode));
            flag(M::kInputAttenuator, P::kInputAttenuator::kAttGang, 1);
            flag(M::kInputGatePair, P::kInputGatePair::kPair, 2);
            flag(M::kInputCompPair, P::kInputCompPair::kPair, 3);
            flag(M::kInputSurround, P::kInputSurround::kSurroundLink, 4);
            flag(M::kInputDelay, P::kInputDelay::kDelayGang, 6);
            flag(M::kInputMS, P::kInputMS::kMSDecodeOn, 7);
            m_msGain = std::uint8_t(read(M::kInputMS, channel, P::kInputMS::kSGain));
            m_pattLink = std::uint8_t(read(M::kInputSurround, channel, P::kInputSurround::kSurroundPattLink));
            break;
        case 1:
            flag(M::kMixCompPair, P::kMixCompPair::kPair, 3);
            flag(M::kMixType, P::kMixType::kMixTypeFix, 5);
            flag(M::kMixDelay, P::kMixDelay::kDelayGang, 6);
            break;
        case 2:
            flag(M::kMatrixCompPair, P::kMatrixCompPair::kPair, 3);
            flag(M::kMatrixDelay, P::kMatrixDelay::kDelayGang, 6);
            break;
        default:
            flag(M::kStereoCompPair, P::kStereoCompPair::kPair, 3);
            flag(M::kStereoDelay, P::kStereoDelay::kDelayGang, 6);
            break;
        }
    }

    if (r != kErrNone)
        return r; // a failed store leaves no copy
    m_valid = 1;
    // Bit 0 records true pairing, not withPartner; pasteChannel and copyInfo read it as the sign
    // of a paired copy.
    if (paired)
        m_linkFlags = std::uint8_t(m_linkFlags | 1u);
    m_kind = std::uint16_t(kind);
    m_bufferChannel[p] = std::uint16_t(channel);
    m_bufferChannel[q] = std::uint16_t(partner);
    m_channel = std::uint16_t(channel);
    m_compact = std::uint16_t(m_memory->compactFlag());
    if (m_memory->notificationsOn() && !m_pairCopyActive)
        m_memory->notifier()->notify(kClientAll, kEventChannelCopied, m_memory, kind, channel, 0, 0, 0);
    return kErrNone;
}

// ---- paste

void CChCopy::writeMixSends(int bus, int position, std::uint32_t clientMask) {
    CElement** elements = m_memory->elements();
    CElement* toMix = elements[M::kInputToMix];
    CElement* toMixPan = elements[M::kInputToMixPan];
    if (toMix == nullptr || toMixPan == nullptr)
        return;
    // The type of the target mix decides, not that of the copied one. A pan is held back where
    // kFollowPan is on and the type is 0, or kFixedMixPan is on and the type is 1, the same rule
    // as in pasteFilterPasses.
    const int t = read(M::kMixType, bus, P::kMixType::kMixTypeFix);
    auto panAllowed = [&](int j) {
        return (read(M::kInputToMix, j, P::kInputToMix::kFollowPan) == 0 || t == 1) &&
               (read(M::kInputToMix, j, P::kInputToMix::kFixedMixPan) == 0 || t == 0);
    };
    for (int j = 0; j < kInputs && j < toMix->channelCount(); j++) {
        const TMixSend& s = m_sends[position][j];
        toMix->setValue(j, 3 * bus + 3, s.on, clientMask, 2);
        toMix->setValue(j, 3 * bus + 4, s.prePost, clientMask, 2);
        toMix->setValue(j, 3 * bus + 5, s.level, clientMask, 2);
        // In pan mode 3 the input's pan is written when both channels of its pair allow it; for
        // input 6, j ^ 1 is input 7.
        const bool allowed = read(M::kInputPan, j, P::kInputPan::kPanMode) == 3
                                 ? panAllowed(j) && panAllowed(j ^ 1)
                                 : panAllowed(j);
        if (allowed)
            toMixPan->setValue(j, bus / 2, m_pans[position][j], clientMask, 2);
    }
}

// Writes what a moved channel carries to its new place. Patch, head amplifier and name go through
// the paste filter unless unfiltered is set; the safes, tracking, key inputs, insert patch and
// output patches are written without asking it.
void CChCopy::writeMoveExtras(const TChannelKindRow& row, int channel, int position, std::uint32_t clientMask,
                              bool unfiltered) {
    CElement** elements = m_memory->elements();
    auto write = [&](int module, int ch, int element, int value) {
        if (CElement* m = elements[module]; m != nullptr && m->validAddress(ch, element))
            m->setValue(ch, element, value, clientMask, 2);
    };
    auto passes = [&](int module, int element) {
        return unfiltered || row.pasteFilter(elements, module, element, channel, 0) != 0;
    };
    const TMoveExtras& x = m_extras[position];

    // The patch comes first because the head amplifier is looked up below from the patch the
    // channel has by then. If the filter holds the patch back, the stored gain goes to the
    // amplifier already patched there.
    if (passes(M::kPatchInInput, P::kPatchInInput::kPatchIn))
        write(M::kPatchInInput, channel, P::kPatchInInput::kPatchIn, m_patch[position]);
    if (passes(M::kHX716, 0) && m_headAmpFound[position]) {
        THX716InputInfo target{};
        bool found = false;
        hx716InfoForPatchSource(elements, read(M::kPatchInInput, channel, P::kPatchInInput::kPatchIn),
                                &target, &found);
        if (found) {
            const THX716InputInfo& stored = m_headAmp[position];
            const int e = target.input, u = target.unit;
            // Neighbouring inputs share a gain gang: input 5 uses gang 5 / 2 = 2. The gang is
            // opened while the gain is written and then gets its former value back, so the order
            // of these three writes matters.
            const int gang = e / 2 + P::kHX716::kHX716GainGang12;
            const int savedGang = read(M::kHX716, u, gang);
            write(M::kHX716, u, gang, 0);
            write(M::kHX716, u, e + P::kHX716::kHX716Gain1, stored.gain);
            write(M::kHX716, u, gang, savedGang);
            write(M::kHX716, u, e + P::kHX716::kHX716HPF1, stored.hpfOn);
            write(M::kHX716, u, e + P::kHX716::kHX716HPFFreq1, stored.hpfFrequency);
            write(M::kHX716, u, e + P::kHX716::kHX716Phantom1, stored.phantom);
        }
    }
    if (passes(M::kNameInputChannel, P::kNameInputChannel::kNameShort))
        write(M::kNameInputChannel, channel, P::kNameInputChannel::kNameShort, int(m_names[position]));

    write(M::kSceneRecallSafeIn, channel, P::kSceneRecallSafeIn::kRecallSafeOn, x.sceneSafeOn);
    write(M::kSceneRecallSafeIn, channel, P::kSceneRecallSafeIn::kRecallSafeMode, x.sceneSafeMode);
    write(M::kSetupRecallSafeIn, channel, P::kSetupRecallSafeIn::kRecallSafeOn, x.setupSafeOn);
    write(M::kSetupRecallSafeIn, channel, P::kSetupRecallSafeIn::kRecallSafeMode, x.setupSafeMode);
    write(M::kSetupTrackingRecallIn, channel, P::kSetupTrackingRecallIn::kTrackingOn, x.trackingOn);
    write(M::kSetupTrackingRecallIn, channel, P::kSetupTrackingRecallIn::kTrackingOffset, x.trackingOffset);
    write(M::kSetupSoloSafeInput, channel, P::kSetupSoloSafeInput::kSoloSafe, x.soloSafe);
    write(M::kMuteSafeInput, channel, P::kMuteSafeInput::kMuteSafeOn, x.muteSafe);
    write(M::kInputGate, channel, P::kInputGate::kGateKeyIn, x.gateKeyIn > 5 ? 0 : x.gateKeyIn);
    write(M::kInputComp, channel, P::kInputComp::kCompKeyIn, x.compKeyIn > 5 ? 0 : x.compKeyIn);
    write(M::kPatchInInsertInput, channel, P::kPatchInInsertInput::kPatchIn, x.insertPatch);

    // An output is repointed if its bit is set, and it gets the new channel's number in the same
    // form, first or second, that it had before. Outputs that had another source when the channel
    // was gathered are left alone.
    const int source = channel + kOutputSourceBase, source2 = channel + kOutputSourceBase2;
    for (int j = 0; j < 32; j++)
        if (x.omniOutputs & (1u << j))
            write(M::kPatchInOMNIOutSrc, j, 0, source);
    for (int s = 0; s < 4; s++)
        for (int l = 0; l < 16; l++)
            if (x.slotOutputs[s] & (1u << l))
                write(M::kPatchInSlotOutSrc, s, l, source);
    for (int b = 0; b < 16; b++)
        if (x.effectInputs & (1u << b))
            write(M::kPatchInEffectSrc, b / 2, b % 2, channel + kEffectSourceBase);
    for (int g = 0; g < 32; g++)
        if (x.geqInputs & (1u << g))
            write(M::kPatchInGEQSrc, g, 0, channel + kGeqSourceBase);
    for (int d = 0; d < 8; d++)
        if (x.twoTrackOutputs & (1u << d))
            write(M::kPatchInD2trSrc, d, 0, source);
    for (int s = 0; s < 4; s++)
        for (int l = 0; l < 16; l++)
            if (x.slotOutputs2[s] & (1u << l))
                write(M::kPatchInSlotOutSrc, s, l, source2);
    for (int d = 0; d < 8; d++)
        if (x.twoTrackOutputs2 & (1u << d))
            write(M::kPatchInD2trSrc, d, 0, source2);
}

// Pastes position p onto the channel and, for a pair, position q onto its partner, in three
// stages: open the gangs, recall the records, close the gangs again. A copy of another kind is
// refused, and nothing is written while a scene is previewed. On a paired target the whole paste
// runs a second time from the partner's side. The first failed recall is the answer, but the later
// stages still run.
TMemResult CChCopy::pasteChannel(int kind, int channel, std::uint32_t clientMask, bool unfiltered,
                                 bool withPartner) {
    if (!m_valid)
        return kErrNotAvailable;
    if (kind != m_kind)
        return kErrDifferentKind;
    const TChannelKindRow* row = findKind(kind, channel);
    if (row == nullptr || m_memory == nullptr)
        return kErrOutOfRange;
    CCollectionBase* lib = library(*row);
    if (lib == nullptr)
        return kErrNotAvailable;
    CElement** elements = m_memory->elements();
    CElement* first = elements[0];
    if (scenePreviewed())
        return kErrNotAvailable;
    const bool paired = isPaired(*row, channel);
    const int p = channel & 1, q = p ^ 1, partner = channel ^ 1;
    const bool both = paired || withPartner;
    // linked means the pair settings are taken from the copy, which needs a paired copy on a
    // paired target, or withPartner. Otherwise the target keeps its own: a single channel pasted
    // onto a pair gives both true and linked false, and the two channels are recalled from the
    // same duplicated record.
    const bool linked = ((m_linkFlags & 1u) != 0 && paired) || withPartner;
    auto flagBit = [&](int bitNo) { return int((m_linkFlags >> bitNo) & 1u); };

    const std::uint16_t savedVariant = lib->currentVariantIndex();
    lib->selectVariant(row->variant);

    // A write of the pair's link state to both channels, where the filter lets it through.
    auto linkWrite = [&](int module, int element, int value) {
        if (!unfiltered && row->pasteFilter(elements, module, element, channel, 0) == 0)
            return;
        first->setModuleValueAndDirty(module, channel, element, value, clientMask);
        first->setModuleValueAndDirty(module, partner, element, value, clientMask);
    };
    auto direct = [&](int module, int ch, int element, int value) {
        first->setModuleValueAndDirty(module, ch, element, value, clientMask);
    };
    // Reads the current pan modes back instead of taking the written value, since the filter may
    // have held that write back.
    auto backupPanModes = [&] {
        for (int c : {channel, partner})
            direct(M::kBackupInputPan, c, P::kBackupInputPan::kPanMode,
                   read(M::kInputPan, c, P::kInputPan::kPanMode));
    };
    int delayModule = M::kMixDelay;
    if (row->kind == 2)
        delayModule = M::kMatrixDelay;
    else if (row->kind == 3)
        delayModule = M::kStereoDelay;
    // The element numbers of the mix delay are used for the matrix and stereo delays too, so the
    // three modules must agree on them.
    constexpr int kDelayGang = P::kMixDelay::kDelayGang, kDelayTime = P::kMixDelay::kDelayTime;

    // Before the recall.
    int keptGang = 0, keptDelayTime = 0, keptPanMode = 0, keptAttGang = 0, keptAtt = 0;
    // Gangs and the pan mode are switched off before the records are recalled, and the copied
    // states follow afterwards. The gate, compressor, surround and MS settings of the pair are set
    // here already and are not written again in the last stage.
    if (linked) {
        switch (row->kind) {
        case 0:
            linkWrite(M::kInputPan, P::kInputPan::kPanMode, 0);
            backupPanModes();
            linkWrite(M::kInputAttenuator, P::kInputAttenuator::kAttGang, 0);
            linkWrite(M::kInputDelay, P::kInputDelay::kDelayGang, 0);
            linkWrite(M::kInputSurround, P::kInputSurround::kSurroundLink, flagBit(4));
            linkWrite(M::kInputGatePair, P::kInputGatePair::kPair, flagBit(2));
            linkWrite(M::kInputCompPair, P::kInputCompPair::kPair, flagBit(3));
            linkWrite(M::kInputMS, P::kInputMS::kMSDecodeOn, flagBit(7));
            linkWrite(M::kInputMS, P::kInputMS::kSGain, m_msGain);
            linkWrite(M::kInputSurround, P::kInputSurround::kSurroundPattLink, m_pattLink);
            break;
        case 1:
            linkWrite(M::kMixDelay, kDelayGang, 0);
            linkWrite(M::kMixCompPair, P::kMixCompPair::kPair, flagBit(3));
            linkWrite(M::kMixType, P::kMixType::kMixTypeFix, flagBit(5));
            break;
        case 2:
            linkWrite(M::kMatrixDelay, kDelayGang, 0);
            linkWrite(M::kMatrixCompPair, P::kMatrixCompPair::kPair, flagBit(3));
            break;
        default:
            linkWrite(M::kStereoDelay, kDelayGang, 0);
            linkWrite(M::kStereoCompPair, P::kStereoCompPair::kPair, flagBit(3));
            break;
        }
    } else if (row->kind == 0) {
        // The target keeps its own pan mode and gangs, and its partner its own attenuation and
        // delay time, so they are saved before the gangs are opened on both channels. Pan mode 3
        // is not set to 0 here; it stays in force for the recall.
        keptPanMode = read(M::kInputPan, channel, P::kInputPan::kPanMode);
        keptAttGang = read(M::kInputAttenuator, channel, P::kInputAttenuator::kAttGang);
        keptGang = read(M::kInputDelay, channel, P::kInputDelay::kDelayGang);
        keptAtt = read(M::kInputAttenuator, partner, P::kInputAttenuator::kAtt);
        keptDelayTime = read(M::kInputDelay, partner, P::kInputDelay::kDelayTime);
        for (int c : {channel, partner}) {
            if (keptPanMode != 3)
                direct(M::kInputPan, c, P::kInputPan::kPanMode, 0);
            direct(M::kInputAttenuator, c, P::kInputAttenuator::kAttGang, 0);
            direct(M::kInputDelay, c, P::kInputDelay::kDelayGang, 0);
        }
    } else {
        keptGang = read(delayModule, channel, kDelayGang);
        keptDelayTime = read(delayModule, partner, kDelayTime);
        direct(delayModule, channel, kDelayGang, 0);
        direct(delayModule, partner, kDelayGang, 0);
    }

    // The recall of the record(s).
    TCollectionApplyFn savedHandler = nullptr;
    // The paste filter takes the place of the library's own handler while the records are
    // recalled. A return between here and the two restores below would leave the library with the
    // wrong handler and variant.
    lib->applicability(&savedHandler);
    // An unfiltered paste still refuses pair and link modules. During a move no handler is set,
    // and shiftPair and copyToPair see to the pairing.
    if (!unfiltered)
        lib->setApplicability(row->pasteFilter);
    else
        lib->setApplicability(m_pairCopyActive ? nullptr : refusePairAndLinkModules);
    TMemResult r = lib->recallChannel(row->variant, std::uint16_t(channel), clientMask, m_buffers[p]);
    if (both) {
        const TMemResult r2 =
            lib->recallChannel(row->variant, std::uint16_t(partner), clientMask, m_buffers[q]);
        if (r == kErrNone)
            r = r2;
    }
    lib->setApplicability(savedHandler);
    lib->selectVariant(savedVariant);

    // After the recall.
    if (linked) {
        if (row->kind == 0) {
            linkWrite(M::kInputPan, P::kInputPan::kPanMode, m_panMode);
            backupPanModes();
            linkWrite(M::kInputAttenuator, P::kInputAttenuator::kAttGang, flagBit(1));
            linkWrite(M::kInputDelay, P::kInputDelay::kDelayGang, flagBit(6));
        } else {
            linkWrite(delayModule, kDelayGang, flagBit(6));
        }
    } else if (row->kind == 0) {
        // With pan mode 3 the partner takes over the channel's pan. Then the partner's own
        // attenuation and delay time go back while the gangs are still open, so the gangs must be
        // restored after the values.
        if (keptPanMode == 3)
            direct(M::kInputPan, partner, P::kInputPan::kChannelPan,
                   read(M::kInputPan, channel, P::kInputPan::kChannelPan));
        direct(M::kInputPan, channel, P::kInputPan::kPanMode, keptPanMode);
        direct(M::kInputPan, partner, P::kInputPan::kPanMode, keptPanMode);
        direct(M::kInputAttenuator, partner, P::kInputAttenuator::kAtt, keptAtt);
        direct(M::kInputAttenuator, channel, P::kInputAttenuator::kAttGang, keptAttGang);
        direct(M::kInputAttenuator, partner, P::kInputAttenuator::kAttGang, keptAttGang);
        direct(M::kInputDelay, partner, P::kInputDelay::kDelayTime, keptDelayTime);
        direct(M::kInputDelay, channel, P::kInputDelay::kDelayGang, keptGang);
        direct(M::kInputDelay, partner, P::kInputDelay::kDelayGang, keptGang);
    } else {
        direct(delayModule, partner, kDelayTime, keptDelayTime);
        direct(delayModule, channel, kDelayGang, keptGang);
        direct(delayModule, partner, kDelayGang, keptGang);
    }

    if (row->kind == 0 && m_pairCopyActive) {
        writeMoveExtras(*row, channel, p, clientMask, unfiltered);
        if (both)
            writeMoveExtras(*row, partner, q, clientMask, unfiltered);
    }

    if (row->kind == 1 && (unfiltered || row->pasteFilter(elements, M::kInputToMix, 3, channel, 0) != 0)) {
        writeMixSends(channel, p, clientMask);
        if (both)
            writeMixSends(partner, q, clientMask);
    }

    if (!first->previewActive()) {
        static constexpr int kActiveOn[kChannelKindCount][2] = {{M::kBackupActiveInputOn, M::kInputOn},
                                                                {M::kBackupActiveMixOn, M::kMixOn},
                                                                {M::kBackupActiveMatrixOn, M::kMatrixOn},
                                                                {M::kBackupActiveStereoOn, M::kStereoOn}};
        const auto& mirror = kActiveOn[row->kind];
        direct(mirror[0], channel, 0, channelActive(elements, mirror[1], channel) ? 1 : 0);
        if (both)
            direct(mirror[0], partner, 0, channelActive(elements, mirror[1], partner) ? 1 : 0);
    }

    if (m_memory->notificationsOn() && !m_pairCopyActive)
        m_memory->notifier()->notify(clientMask, kEventChannelPasted, m_memory, kind, channel, 0, 0, 0);

    // On a paired target the paste is repeated from the partner's side, and the guard stops it
    // after one repeat. Where the pair is not linked this matters: the first pass put the
    // partner's own attenuation and delay time back, and the second recalls them for the partner
    // while keeping those of the channel.
    if (!m_repasteGuard && r == kErrNone && paired) {
        m_repasteGuard = 1;
        r = pasteChannel(kind, partner, clientMask, unfiltered, withPartner);
        m_repasteGuard = 0;
    }
    return r;
}

// ---- state

std::uint8_t CChCopy::copyInfo(TCopyInfo* info) const {
    // Reports a paired copy by its even channel and a single one by the channel copied: channel 5
    // comes out as 4 if it was paired, otherwise as 5. info is filled even without a valid copy,
    // so the return value must be checked.
    if (info != nullptr) {
        const bool paired = (m_linkFlags & 1u) != 0;
        info->kind = m_kind;
        info->channel = paired ? m_bufferChannel[0] : m_channel;
        info->oddChannel = m_bufferChannel[1];
        info->compact = m_compact;
        info->paired = paired ? 1 : 0;
    }
    return m_valid;
}

std::uint8_t CChCopy::addCallback(std::uint32_t mask, TMemoryChangeCallback callback) {
    if (m_memory == nullptr || m_memory->notifier() == nullptr)
        return 0;
    return std::uint8_t(m_memory->notifier()->add(mask, callback));
}

// Takes over the description of the copy, its patch, head amplifiers and names. The record
// buffers, sends, pans and move extras are not transferred and stay this object's own.
void CChCopy::copyStateFrom(const CChCopy& other) {
    m_valid = other.m_valid;
    m_kind = other.m_kind;
    m_bufferChannel[0] = other.m_bufferChannel[0];
    m_bufferChannel[1] = other.m_bufferChannel[1];
    m_channel = other.m_channel;
    m_panMode = other.m_panMode;
    m_linkFlags = other.m_linkFlags;
    m_msGain = other.m_msGain;
    m_pattLink = other.m_pattLink;
    for (int p = 0; p < 2; p++) {
        m_patch[p] = other.m_patch[p];
        m_headAmp[p] = other.m_headAmp[p];
        m_headAmpFound[p] = other.m_headAmpFound[p];
        m_names[p] = other.m_names[p];
    }
    m_compact = other.m_compact;
}

// While this is set, input copies also gather the move extras, input pastes write them, the events
// of single steps are held back, and an unfiltered paste works without the handler that refuses
// pair and link modules.
void CChCopy::setPairCopyActive(std::uint8_t on) {
    m_pairCopyActive = on;
}

std::uint8_t CChCopy::pairCopyActive() const {
    return m_pairCopyActive;
}

void CChCopy::sourceNames(char even[5], char odd[5]) const {
    char* out[2] = {even, odd};
    for (int p = 0; p < 2; p++) {
        if (out[p] == nullptr)
            continue;
        // The name is four characters with the first in the highest byte: 0x43483031 gives "CH01".
        // Without a valid copy it is four spaces. Each array needs five bytes because of the
        // closing zero.
        const std::uint32_t name = m_valid ? m_names[p] : 0x20202020u;
        for (int i = 0; i < 4; i++)
            out[p][i] = char((name >> (24 - 8 * i)) & 0xFFu);
        out[p][4] = 0;
    }
}

// ---- move

int CChCopy::checkPair(int a, int b) const {
    // Answers 0 for a refused move, 1 for a move by single channels and 2 for a move by whole
    // pairs. One linked channel from one end to the other, both included, rules out single steps:
    // 2 to 7 with channel 4 paired gives 2, while 2 to 3 within a pair gives 0.
    if (m_memory == nullptr || a < 0 || b < 0 || a > 63 || b > 63 || a == b)
        return 0;
    bool blocked = false;
    for (int c = std::min(a, b); c <= std::max(a, b) && !blocked; c++)
        for (const TMoveBlockRow& row : gMoveBlockTable) {
            const std::uint32_t v = std::uint32_t(read(int(row.module), c, int(row.element)));
            if ((row.mode == 1 && v == row.value) || (row.mode == 0 && v != row.value)) {
                blocked = true;
                break;
            }
        }
    if (!blocked)
        return 1;
    return (a & ~1) != (b & ~1) ? 2 : 0;
}

void CChCopy::writePair(int channel, int value, std::uint32_t clientMask) {
    CElement* first = m_memory->elements()[0];
    first->setModuleValueAndDirty(M::kInputPair, channel, P::kInputPair::kPair, value, clientMask);
    first->setModuleValueAndDirty(M::kInputPair, channel + 1, P::kInputPair::kPair, value, clientMask);
}

// Pair `source` (even channel) moves onto pair `target` through the pair-copy object.
TMemResult CChCopy::shiftPair(CChCopy& pairCopy, int source, int target, std::uint32_t clientMask) {
    const bool sourcePaired = read(M::kInputPair, source, P::kInputPair::kPair) != 0;
    TMemResult r = pairCopy.copyChannel(0, source, true);
    if (r != kErrNone)
        return r;
    // The target is unpaired before the paste, so pasteChannel does not repeat itself from the
    // partner's side; withPartner still brings both channels over. Afterwards the target is paired
    // if the source was.
    if (read(M::kInputPair, target, P::kInputPair::kPair) != 0)
        writePair(target, 0, clientMask);
    r = pairCopy.pasteChannel(0, target, clientMask, true, true);
    if (sourcePaired)
        writePair(target, 1, clientMask);
    return r;
}

TMemResult CChCopy::copyToPair(int from, int to, std::uint32_t clientMask) {
    const int mode = checkPair(from, to);
    if (mode == 0)
        return kErrOutOfRange;
    // This object holds the moved channel until the end, so the shifted ones need a second object;
    // with the same one they would overwrite it.
    CChCopy* pairCopy = m_memory->pairCopy();
    if (pairCopy == nullptr || pairCopy == this || scenePreviewed())
        return kErrNotAvailable;
    CElement* first = m_memory->elements()[0];
    const bool savedInternal = first->internalAccess();
    // Internal access and both move flags are undone at the end, so failures below set r and fall
    // through instead of returning.
    first->setInternalAccess(true);
    setPairCopyActive(1);
    pairCopy->setPairCopyActive(1);

    // Every step is checked: on a failure the move stops where it is, and the moved channel's
    // settings stay held here as a copy that can still be pasted.
    TMemResult r = kErrNone;
    if (mode == 2) {
        const int f = from & ~1, t = to & ~1;
        const bool fromPaired = read(M::kInputPair, f, P::kInputPair::kPair) != 0;
        r = copyChannel(0, f, true);
        // Each pair moves one place towards the gap. From 2 to 7 gives f = 2 and t = 6: 2/3 is
        // held, 4/5 goes to 2, 6/7 to 4, and the held pair to 6. The second loop does the same for
        // a move downwards.
        for (int i = f; r == kErrNone && i < t; i += 2)
            r = shiftPair(*pairCopy, i + 2, i, clientMask);
        for (int i = f; r == kErrNone && i > t; i -= 2)
            r = shiftPair(*pairCopy, i - 2, i, clientMask);
        if (r == kErrNone) {
            if (read(M::kInputPair, t, P::kInputPair::kPair) != 0)
                writePair(t, 0, clientMask);
            r = pasteChannel(0, t, clientMask, true, true);
            if (fromPaired)
                writePair(t, 1, clientMask);
        }
    } else {
        r = copyChannel(0, from, false);
        // From 3 to 5, channel 4 goes to 3 and 5 to 4, then the held channel to 5. In this
        // direction each channel is copied before its place is overwritten.
        for (int i = from; r == kErrNone && i < to; i++) {
            r = pairCopy->copyChannel(0, i + 1, false);
            if (r == kErrNone)
                r = pairCopy->pasteChannel(0, i, clientMask, true, false);
        }
        for (int i = from; r == kErrNone && i > to; i--) {
            r = pairCopy->copyChannel(0, i - 1, false);
            if (r == kErrNone)
                r = pairCopy->pasteChannel(0, i, clientMask, true, false);
        }
        if (r == kErrNone)
            r = pasteChannel(0, to, clientMask, true, false);
    }

    if (r == kErrNone)
        m_valid = 0; // a finished move leaves nothing to paste
    pairCopy->setPairCopyActive(0);
    setPairCopyActive(0);
    // The fixups run after a failed move too, when some channels may already have been shifted,
    // and with internal access still on.
    if (m_memory->tables().rerunCascadeFixups != nullptr)
        m_memory->tables().rerunCascadeFixups(m_memory->elements());
    first->setInternalAccess(savedInternal);
    if (r == kErrNone && m_memory->notificationsOn())
        m_memory->notifier()->notify(clientMask, kEventChannelMoved, m_memory, from, to, 0, 0, 0);
    return r;
}
