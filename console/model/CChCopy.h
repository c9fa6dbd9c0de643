// Copy, paste and move of whole channel strips.
//
// CChCopy copies every setting of one channel strip (an input channel, a mix bus, a matrix or a
// stereo channel) into a record buffer and pastes it onto another channel of the same kind,
// together with what belongs to the channel pair: the pairing and link state, the mix sends of a
// bus, the patch, head amplifier and name of an input. It also moves an input channel (or a pair)
// to another position, shifting the channels in between, so that everything attached to a
// position moves with it.
//
// The memory builds two objects: the channel-copy object the memory API uses, and the pair-copy
// object a move uses as its second buffer. The settings travel as records of the input channel
// library (kind 3) and of the output channel library (kind 4, variants 0 mix, 1 matrix, 2 stereo).
//
// No lock of its own: every caller holds the memory API's mutex. Buffers are allocated once, in
// init(), from the memory's pools; no copy or paste allocates.
#pragma once

#include "console/model/ChannelHelpers.h"
#include "console/model/CStackedCallback.h"
#include "console/model/MemoryResult.h"
#include "console/model/MemoryTables.h"

#include <cstdint>

class CCollectionBase;
class CElement;
class CMixerMemory;

// One row of the channel-kind table.
struct TChannelKindRow {
    std::uint16_t kind;     // 0 input, 1 mix, 2 matrix, 3 stereo
    std::uint16_t channels; // channels of the kind
    std::uint16_t library;  // library kind of its records: 3 input channel, 4 output channel
    std::uint16_t variant;  // the library's variant
    int pairModule;
    int nameModule;
    TCollectionApplyFn pasteFilter; // the console's paste filter for the kind
};

constexpr int kChannelKindCount = 4;
extern const TChannelKindRow gChannelKindTable[kChannelKindCount];

// A link of a channel that keeps it from moving alone: the channel's value of (module, element)
// equals `value` (mode 1) or differs from it (mode 0).
struct TMoveBlockRow {
    std::uint32_t module;
    std::uint32_t element;
    std::uint32_t value;
    std::uint8_t mode;
};
constexpr int kMoveBlockCount = 8;
extern const TMoveBlockRow gMoveBlockTable[kMoveBlockCount];

struct TCopyInfo {
    std::uint16_t kind;
    std::uint16_t
        channel; // the even buffer's channel when the copied channel was paired, else the copied one
    std::uint16_t oddChannel; // the odd buffer's channel
    std::uint16_t compact;
    std::uint8_t paired;
};

// Whether a paste filter lets a parameter through. The categories are channel n of the filter
// module (one bit each); `channel` is the target channel (only the send pans read it).
bool pasteFilterPasses(CElement** elements, int module, int element, int filterModule, int channel);
// The twelve pair and link modules no filtered paste ever writes.
bool isPastePairOrLinkModule(int module);
// The applicability handlers of the console's paste filters (modules 150 and 151).
int inputPasteFilter(CElement** elements, int module, int element, int channel, int flag);
int outputPasteFilter(CElement** elements, int module, int element, int channel, int flag);

class CChCopy {
public:
    // What a move carries for a channel besides its library record.
    struct TMoveExtras {
        std::uint8_t sceneSafeOn;
        std::uint16_t sceneSafeMode;
        std::uint8_t setupSafeOn;
        std::uint16_t setupSafeMode;
        std::uint8_t trackingOn;
        std::int16_t trackingOffset;
        std::uint8_t soloSafe;
        std::uint8_t muteSafe;
        std::uint16_t gateKeyIn;
        std::uint16_t compKeyIn;
        std::uint16_t insertPatch;
        // Outputs fed by the channel: bit j of output j.
        std::uint32_t omniOutputs;
        std::uint16_t slotOutputs[4];
        std::uint16_t effectInputs; // bit 2e + i: unit e, input i
        std::uint32_t geqInputs;
        std::uint8_t twoTrackOutputs;
        // The same for the channel's second source number (slots and two-track only).
        std::uint16_t slotOutputs2[4];
        std::uint8_t twoTrackOutputs2;
    };
    struct TMixSend {
        std::uint8_t on;
        std::uint8_t prePost;
        std::uint16_t level;
    };
    static constexpr int kInputs = 64;
    static constexpr std::uint32_t kBufferTag = 0x80000000u;

    CChCopy();
    virtual ~CChCopy();

    // The input and output channel libraries the records go through; set by the creator before init.
    void setLibraries(CCollectionBase* inputChannels, CCollectionBase* outputChannels);

    // Keeps the memory, sizes and allocates the buffers. mode 1: the channel-copy object, 0: the
    // pair-copy object (both allocate the same here).
    virtual void init(CMixerMemory* memory, std::uint8_t mode);
    virtual TMemResult copyChannel(int kind, int channel, bool withPartner);
    virtual TMemResult pasteChannel(int kind, int channel, std::uint32_t clientMask, bool unfiltered,
                                    bool withPartner);
    virtual std::uint8_t copyInfo(TCopyInfo* info) const;
    virtual std::uint8_t addCallback(std::uint32_t mask, TMemoryChangeCallback callback);
    virtual void copyStateFrom(const CChCopy& other);
    // 0 not possible, 1 possible, 2 possible for whole pairs only.
    virtual int checkPair(int a, int b) const;
    // Moves input channel `from` to position `to`; 0, or the code of the step that failed.
    virtual TMemResult copyToPair(int from, int to, std::uint32_t clientMask);
    virtual void setPairCopyActive(std::uint8_t on);
    virtual std::uint8_t pairCopyActive() const;
    virtual void sourceNames(char even[5], char odd[5]) const;

    // State tests and the memory API read.
    bool valid() const { return m_valid != 0; }
    std::uint16_t copiedKind() const { return m_kind; }
    std::uint32_t bufferSize() const { return m_bufferSize; }
    const std::uint8_t* buffer(int position) const { return m_buffers[position & 1]; }

    CChCopy(const CChCopy&) = delete;
    CChCopy& operator=(const CChCopy&) = delete;

private:
    const TChannelKindRow* findKind(int kind, int channel) const;
    CCollectionBase* library(const TChannelKindRow& row) const;
    bool scenePreviewed() const;
    int read(int module, int channel, int element) const;
    bool isPaired(const TChannelKindRow& row, int channel) const;
    void gatherChannel(const TChannelKindRow& row, int channel, int position);
    void copyPosition(int from, int to);
    void gatherMoveExtras(int channel, TMoveExtras* extras) const;
    void writeMoveExtras(const TChannelKindRow& row, int channel, int position, std::uint32_t clientMask,
                         bool unfiltered);
    void writeMixSends(int bus, int position, std::uint32_t clientMask);
    TMemResult shiftPair(CChCopy& pairCopy, int source, int target, std::uint32_t clientMask);
    void writePair(int channel, int value, std::uint32_t clientMask);

    CMixerMemory* m_memory = nullptr;
    const TChannelKindRow* m_kinds = gChannelKindTable;
    CCollectionBase* m_libraries[2] = {nullptr, nullptr}; // input channel, output channel
    std::uint32_t m_bufferSize = 0;
    std::uint8_t* m_buffers[2] = {nullptr, nullptr};
    std::uint8_t m_valid = 0;
    std::uint16_t m_kind = 0;
    std::uint16_t m_bufferChannel[2] = {0, 0};
    std::uint16_t m_channel = 0;
    // Link state of the copied pair.
    std::uint8_t m_panMode = 0;
    std::uint8_t m_linkFlags = 0; // bit 0 paired, 1 att gang, 2 gate pair, 3 comp pair, 4 surround link,
                                  // 5 mix type fixed, 6 delay gang, 7 M/S decode
    std::uint8_t m_msGain = 0;
    std::uint8_t m_pattLink = 0;
    TMoveExtras m_extras[2] = {};
    std::uint16_t m_patch[2] = {0, 0};
    THX716InputInfo m_headAmp[2] = {};
    std::uint8_t m_headAmpFound[2] = {0, 0};
    TMixSend* m_sends[2] = {nullptr, nullptr};
    std::int16_t* m_pans[2] = {nullptr, nullptr};
    std::uint32_t m_names[2] = {0x20202020u, 0x20202020u};
    std::uint16_t m_compact = 0;
    std::uint8_t m_pairCopyActive = 0;
    std::uint8_t m_repasteGuard = 0;
};
