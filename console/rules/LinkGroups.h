// Pair and link-group operations: a value just written also reaches the partner channel of a pair
// (channel xor 1), or every channel sharing a link number with the written one; a channel that
// joins a link group takes over the group's settings. All writes are dependent writes with the
// handler's client mask, except copyModuleChannel, which uses the full checked write.
#pragma once

#include "console/model/MemoryTables.h"

#include <cstdint>

namespace NSRules {

// One kind of link group, 13 words: the enable word's module and element, the number of
// families (1 or 3), the link module of each family, the link element, the target module and
// the pair module of each family. With one family, entries 1 and 2 repeat entry 0; the first
// family is that of the module being written.
struct TLinkGroupDesc {
    std::uint32_t enableModule;
    std::uint32_t enableElement;
    std::uint32_t familyCount;
    std::uint32_t linkModule[3];
    std::uint32_t linkElement;
    std::uint32_t targetModule[3];
    std::uint32_t pairModule[3];
};
static_assert(sizeof(TLinkGroupDesc) == 13 * sizeof(std::uint32_t), "13 words a descriptor");

enum : int {
    kLinkInputDynamics = 0,
    kLinkInputHPF,
    kLinkInputEQ,
    kLinkMixDynamics,
    kLinkMixEQ,
    kLinkMatrixDynamics,
    kLinkMatrixEQ,
    kLinkStereoDynamics,
    kLinkStereoEQ,
    kLinkGEQRack,
    kLinkPEQRack,
    kLinkGroupCount
};
extern const TLinkGroupDesc gLinkGroupTable[kLinkGroupCount];

bool copyToPartnerIfLinked(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                           int flagModule, int flagElement);
void copyToPartnerIfPaired(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                           int pairModule, int pairElement);
void copyToMatrixPair(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                      int sourcePairModule);
void linkOrPair(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                const TLinkGroupDesc& desc, int pairModule, int pairElement);
// visited: bit g set once link number g was reached.
void propagateLinkGroup(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                        const TLinkGroupDesc& desc, int linkNumber, int family, std::uint32_t* visited);
void copyToLinkGroup(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                     const TLinkGroupDesc& desc);
void joinLinkGroup(CElement** elements, const TParamRef* ref, std::uint32_t clientMask,
                   const TLinkGroupDesc& desc);
void copyModuleChannel(CElement** elements, int module, int fromChannel, int toChannel,
                       std::uint32_t clientMask);

} // namespace NSRules
