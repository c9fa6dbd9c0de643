/*
 * Spreads a written value to the channels tied to it, by pair or by link group. linkOrPair makes
 * the choice: an enabled group is served by propagateLinkGroup, and without one the value goes to
 * the pair partner at most. A descriptor from gLinkGroupTable tells the group functions where link
 * numbers, enable bits, targets and pairs are stored. Family 0 has to be that of the written
 * module, because the channel's own link number is read there.
 */
#include "console/rules/LinkGroups.h"

#include "console/rules/RuleFrame.h"

namespace NSRules {

namespace {

// The result is passed back because copyToPartnerIfLinked takes 0 as a successful write.
int write(CElement** e, int module, int channel, int element, int value, std::uint32_t mask) {
    return writeAndMark(e, module, channel, element, value, mask);
}

// Group g is bit g - 1 of the enable word, so group 1 is bit 0 and group 32 is bit 31. The range
// test also keeps the shift within the word.
bool enabled(CElement** e, const TLinkGroupDesc& d, int g) {
    if (g < 1 || g > 32)
        return false;
    const auto word = std::uint32_t(readValue(e, int(d.enableModule), 0, int(d.enableElement)));
    return (word >> (g - 1)) & 1u;
}

// A count outside 1 to 3 is treated as 1, which keeps the callers' loops inside the three-entry
// arrays.
int families(const TLinkGroupDesc& d) {
    return d.familyCount >= 1 && d.familyCount <= 3 ? int(d.familyCount) : 1;
}

} // namespace

// clang-format off
const TLinkGroupDesc gLinkGroupTable[kLinkGroupCount] = {
    {M::kSceneInputLink, P::kSceneInputLink::kLinkEnableComp, 1,
     {M::kInputCompLink, M::kInputCompLink, M::kInputCompLink}, 0,
     {M::kInputComp, M::kInputComp, M::kInputComp},
     {M::kInputCompPair, M::kInputCompPair, M::kInputCompPair}},
    {M::kSceneInputLink, P::kSceneInputLink::kLinkEnableEQ, 1,
     {M::kInputEQLink, M::kInputEQLink, M::kInputEQLink}, 0,
     {M::kInputHPF, M::kInputHPF, M::kInputHPF},
     {M::kInputPair, M::kInputPair, M::kInputPair}},
    {M::kSceneInputLink, P::kSceneInputLink::kLinkEnableEQ, 1,
     {M::kInputEQLink, M::kInputEQLink, M::kInputEQLink}, 0,
     {M::kInputEQ, M::kInputEQ, M::kInputEQ},
     {M::kInputPair, M::kInputPair, M::kInputPair}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableComp, 3,
     {M::kMixCompLink, M::kMatrixCompLink, M::kStereoCompLink}, 0,
     {M::kMixComp, M::kMatrixComp, M::kStereoComp},
     {M::kMixCompPair, M::kMatrixCompPair, M::kStereoCompPair}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableEQ, 3,
     {M::kMixEQLink, M::kMatrixEQLink, M::kStereoEQLink}, 0,
     {M::kMixEQ, M::kMatrixEQ, M::kStereoEQ},
     {M::kMixPair, M::kMatrixPair, M::kStereoPair}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableComp, 3,
     {M::kMatrixCompLink, M::kMixCompLink, M::kStereoCompLink}, 0,
     {M::kMatrixComp, M::kMixComp, M::kStereoComp},
     {M::kMatrixCompPair, M::kMixCompPair, M::kStereoCompPair}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableEQ, 3,
     {M::kMatrixEQLink, M::kMixEQLink, M::kStereoEQLink}, 0,
     {M::kMatrixEQ, M::kMixEQ, M::kStereoEQ},
     {M::kMatrixPair, M::kMixPair, M::kStereoPair}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableComp, 3,
     {M::kStereoCompLink, M::kMixCompLink, M::kMatrixCompLink}, 0,
     {M::kStereoComp, M::kMixComp, M::kMatrixComp},
     {M::kStereoCompPair, M::kMixCompPair, M::kMatrixCompPair}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableEQ, 3,
     {M::kStereoEQLink, M::kMixEQLink, M::kMatrixEQLink}, 0,
     {M::kStereoEQ, M::kMixEQ, M::kMatrixEQ},
     {M::kStereoPair, M::kMixPair, M::kMatrixPair}},
    // The racks have no pairs: their pair entries are never read.
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableGEQ, 1, {M::kGEQ, M::kGEQ, M::kGEQ},
     P::kGEQ::kGEQLink, {M::kGEQ, M::kGEQ, M::kGEQ}, {0, 0, 0}},
    {M::kSceneOutputLink, P::kSceneOutputLink::kLinkEnableGEQ, 1, {M::kGEQ, M::kGEQ, M::kGEQ},
     P::kGEQ::kGEQLink, {M::kPEQ, M::kPEQ, M::kPEQ}, {0, 0, 0}},
};
// clang-format on

bool copyToPartnerIfLinked(CElement** e, const TParamRef* ref, std::uint32_t mask, int flagModule,
                           int flagElement) {
    // An element whose pair kind is 0 is not shared between partners and is never copied here. The
    // partner is the channel with its lowest bit flipped, so 4 and 5 belong together. True means
    // that the partner was written and the write returned 0.
    const CElement* written = module(e, ref->module);
    if (written == nullptr || written->pairKindOf(ref->element) == 0)
        return false;
    if (readValue(e, flagModule, ref->channel, flagElement) == 0)
        return false;
    return write(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask) == 0;
}

void copyToPartnerIfPaired(CElement** e, const TParamRef* ref, std::uint32_t mask, int pairModule,
                           int pairElement) {
    // Unlike copyToPartnerIfLinked, this does not look at the element's pair kind: the caller must
    // pass only elements that partners share.
    const CElement* pair = module(e, pairModule);
    if (pair != nullptr && pair->readImage(ref->channel, pairElement, false) != 0)
        write(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask);
}

// Here ref->element is the matrix number, so it serves as the channel of kMatrixPair. With channel
// 6, element 2 and both pairs on, the value also goes to 6/3, 7/2 and 7/3. Without a matrix pair
// nothing is written, even if the source channels are paired.
void copyToMatrixPair(CElement** e, const TParamRef* ref, std::uint32_t mask, int sourcePairModule) {
    if (readValue(e, M::kMatrixPair, ref->element, 0) == 0)
        return;
    write(e, ref->module, ref->channel, ref->element ^ 1, ref->value, mask);
    if (readValue(e, sourcePairModule, ref->channel, 0) != 0) {
        write(e, ref->module, ref->channel ^ 1, ref->element, ref->value, mask);
        write(e, ref->module, ref->channel ^ 1, ref->element ^ 1, ref->value, mask);
    }
}

void linkOrPair(CElement** e, const TParamRef* ref, std::uint32_t mask, const TLinkGroupDesc& d,
                int pairModule, int pairElement) {
    const int g = readValue(e, int(d.linkModule[0]), ref->channel, int(d.linkElement));
    // A channel in no group, or in a disabled one, falls back to its pair. In an enabled group the
    // pair copy is left out.
    if (g == 0 || !enabled(e, d, g)) {
        copyToPartnerIfLinked(e, ref, mask, pairModule, pairElement);
        return;
    }
    // The set is shared by the families and stops recursion into a group already reached. The
    // starting group is not tested against it, so its members are written in every family.
    std::uint32_t visited = 0;
    for (int i = 0; i < families(d); i++)
        propagateLinkGroup(e, ref, mask, d, g, i, &visited);
}

void propagateLinkGroup(CElement** e, const TParamRef* ref, std::uint32_t mask, const TLinkGroupDesc& d,
                        int g, int i, std::uint32_t* visited) {
    // Link numbers are bits of the visited set: a stored number beyond them joins no group.
    if (g <= 0 || g >= 32 || i < 0 || i >= 3)
        return;
    const int link = int(d.linkModule[i]);
    const int channels = channelCount(e, link);
    for (int c = 0; c < channels; c++) {
        if (readValue(e, link, c, int(d.linkElement)) != g)
            continue;
        *visited |= 1u << g;
        // Every member is written, including the channel the change came from when its family is
        // handled.
        write(e, int(d.targetModule[i]), c, ref->element, ref->value, mask);
        const int partnerGroup = readValue(e, link, c ^ 1, int(d.linkElement));
        // A paired member carries the value on into its partner's group: with channel 4 in group 1
        // and channel 5 in group 2, all of group 2 is written as well. A group is marked at its
        // first member, before going deeper, so two groups that lead to each other cannot recurse
        // for ever.
        if (partnerGroup > 0 && partnerGroup < 32 && !(*visited & (1u << partnerGroup)) &&
            readValue(e, int(d.pairModule[i]), c, 0) != 0 && partnerGroup != g)
            propagateLinkGroup(e, ref, mask, d, partnerGroup, i, visited);
    }
}

// Covers the group alone: there is no fallback to the pair and no step into a partner's group,
// unlike linkOrPair.
void copyToLinkGroup(CElement** e, const TParamRef* ref, std::uint32_t mask, const TLinkGroupDesc& d) {
    const int g = readValue(e, int(d.linkModule[0]), ref->channel, int(d.linkElement));
    if (g == 0 || !enabled(e, d, g))
        return;
    for (int i = 0; i < families(d); i++) {
        const int link = int(d.linkModule[i]);
        const int channels = channelCount(e, link);
        for (int c = 0; c < channels; c++)
            if (readValue(e, link, c, int(d.linkElement)) == g)
                write(e, int(d.targetModule[i]), c, ref->element, ref->value, mask);
    }
}

// ref->value is the link number being joined, and 0 means leaving, which keeps the channel's
// settings. The number should not be stored for this channel yet, or the search could find the
// channel itself and copy it onto itself.
void joinLinkGroup(CElement** e, const TParamRef* ref, std::uint32_t mask, const TLinkGroupDesc& d) {
    if (ref->value == 0)
        return;
    int family = -1, first = -1;
    // Families are searched in order, so a member of the channel's own family is preferred as the
    // source. The first match ends both loops.
    for (int i = 0; i < families(d) && family < 0; i++) {
        const int link = int(d.linkModule[i]);
        const int channels = channelCount(e, link);
        for (int c = 0; c < channels; c++)
            if (readValue(e, link, c, int(d.linkElement)) == ref->value) {
                family = i, first = c;
                break;
            }
    }
    // The first channel to use a number has nobody to copy from and keeps its settings.
    if (family < 0)
        return;
    const CElement* target = module(e, int(d.targetModule[0]));
    const int params = target != nullptr ? target->paramCount() : 0;
    // The parameter count comes from the channel's own module while the values may come from
    // another family, so the target modules of a descriptor must number their parameters alike. A
    // mix channel joining a group found only on matrix channel 2 reads that channel's values index
    // by index.
    for (int p = 0; p < params; p++)
        write(e, int(d.targetModule[0]), ref->channel, p, readValue(e, int(d.targetModule[family]), first, p),
              mask);
    // For the racks, the kGeqPeq value is kept in a separate module and the parameter loop does
    // not reach it, so it is copied on its own.
    if (ref->module == M::kGEQ)
        write(e, M::kGeqPeq, ref->channel, 0, readValue(e, M::kGeqPeq, first, 0), mask);
}

// Copies parameter by parameter in ascending order within one module. A module that does not exist
// counts as having no parameters, so nothing is written.
void copyModuleChannel(CElement** e, int moduleNumber, int fromChannel, int toChannel, std::uint32_t mask) {
    const CElement* m = module(e, moduleNumber);
    const int params = m != nullptr ? m->paramCount() : 0;
    for (int p = 0; p < params; p++)
        checkedWrite(e, moduleNumber, toChannel, p, readValue(e, moduleNumber, fromChannel, p), mask);
}

} // namespace NSRules
