/*
 * Keeps the surround settings of two neighbouring input channels in step when one of them changes.
 * inputSurroundChange copies the channel's values, lays the new one over them, and lets
 * updatePartner derive the partner's direction, position and shape through the three
 * surroundPartner functions. A pattern from 0 to 7 picks the mirroring or quarter turn between the
 * two. The partner is the channel number with its lowest bit flipped, so 4 and 5 belong together.
 * Where the pan link allows it, the input pan then follows the surround X position.
 */
#include "console/rules/InputSurround.h"

#include "console/rules/LinkGroups.h"
#include "console/rules/RuleFrame.h"

#include <cstdint>

namespace NSRules {

namespace {

namespace S = P::kInputSurround;

constexpr int kPatterns = 8;
constexpr int kDirections = 7;

// Partner direction by link pattern (rows) and the channel's direction (columns).
constexpr int kPartnerDirection[kPatterns][kDirections] = {
    {0, 1, 2, 3, 4, 5, 6}, {0, 1, 3, 2, 4, 5, 6}, {0, 1, 3, 2, 4, 5, 6}, {1, 0, 2, 3, 5, 4, 6},
    {1, 0, 2, 3, 5, 4, 6}, {0, 1, 2, 3, 4, 5, 6}, {1, 0, 3, 2, 5, 4, 6}, {1, 0, 3, 2, 5, 4, 6},
};

// Positions are signed bytes.
int byteValue(int v) {
    // Keeps the low eight bits and reads them as signed, so a result outside -128 to 127 wraps:
    // negating -128 gives 128, which comes back as -128.
    return std::int8_t(std::uint8_t(v & 0xFF));
}

bool validPattern(int pattern) {
    return pattern >= 0 && pattern < kPatterns;
}

// A pattern of 6 and 7 turns the other way for the odd channel of the pair: 6 odd is 7 even.
int rotation(int channel, int pattern) {
    // Patterns 1 to 5 undo themselves, but a quarter turn does not, so the odd channel needs the
    // opposite one. With pattern 6, even channel (10, 20) puts its partner at (20, -10); the odd
    // channel then uses case 7, which leads back to (10, 20).
    if (pattern == 6 || pattern == 7)
        return (channel & 1) != 0 ? 13 - pattern : pattern;
    return pattern;
}

// Indexed directly by element number, without a bounds check, so the element numbers used here
// must stay below 13.
struct TSurroundValues {
    int v[13];
    int& operator[](int element) { return v[element]; }
};

TSurroundValues surroundOf(CElement** e, int channel) {
    TSurroundValues s{};
    for (int el = 0; el <= S::kSurroundDivLink; el++)
        s[el] = readValue(e, M::kInputSurround, channel, el);
    return s;
}

void setSurround(CElement** e, int channel, int element, int value, std::uint32_t mask) {
    writeAndMark(e, M::kInputSurround, channel, element, value, mask);
}

// Direction is written only with kUpdateAll; the other two limit the writes to position or to
// shape.
enum TUpdate { kUpdateAll, kUpdateXY, kUpdateShape };

// Step U: the partner's position derived from the channel's values s under pattern p.
void updatePartner(CElement** e, int channel, TSurroundValues& s, int pattern, TUpdate what,
                   std::uint32_t mask) {
    const int partner = channel ^ 1;
    TSurroundXY xy{};
    TSurroundShape shape{};
    int direction = 0;
    // Everything is worked out before the first write, so an invalid pattern or direction leaves
    // the partner untouched instead of half updated. The shape depends on the channel's own
    // direction, not the partner's.
    if (!surroundPartnerXY(channel, pattern, s[S::kSurroundX], s[S::kSurroundY], &xy) ||
        !surroundPartnerShape(channel, s[S::kSurroundDirection], pattern, s[S::kSurroundWidth],
                              s[S::kSurroundDepth], s[S::kSurroundOffsetX], s[S::kSurroundOffsetY], &shape))
        return;
    if (what == kUpdateAll) {
        if (!surroundPartnerDirection(pattern, s[S::kSurroundDirection], &direction))
            return;
        setSurround(e, partner, S::kSurroundDirection, direction, mask);
    }
    if (what != kUpdateShape) {
        setSurround(e, partner, S::kSurroundX, xy.x, mask);
        setSurround(e, partner, S::kSurroundY, xy.y, mask);
    }
    if (what != kUpdateXY) {
        setSurround(e, partner, S::kSurroundWidth, shape.width, mask);
        setSurround(e, partner, S::kSurroundDepth, shape.depth, mask);
        setSurround(e, partner, S::kSurroundOffsetX, shape.offsetX, mask);
        setSurround(e, partner, S::kSurroundOffsetY, shape.offsetY, mask);
    }
}

bool linked(CElement** e, int channel) {
    return readValue(e, M::kInputSurround, channel, S::kSurroundLink) == 1;
}

// Whether the stereo pan follows the surround X position of this channel's pair.
bool panFollows(CElement** e, int channel) {
    const int selected = readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectSelCh);
    // The selected channel may be either half of the pair, but the other half counts only while
    // this channel's surround link is on.
    const bool selectedHere = selected == channel || (linked(e, channel) && selected == (channel ^ 1));
    return selectedHere && readValue(e, M::kSceneSurroundMode, 0, 0) != 0 &&
           readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectPanLink) == 1;
}

// Step P: the pan of channel t, through the pan's own write path, marked in the change's mask.
void followPan(CElement** e, int t, int pan, std::uint32_t mask) {
    CElement* panModule = module(e, M::kInputPan);
    if (panModule == nullptr)
        return;
    // The mark in the change's mask is set only if the write succeeded, so a refused pan is not
    // reported as changed.
    if (panModule->writeValue(t, P::kInputPan::kChannelPan, pan, kClientAll, 2) == kErrNone)
        panModule->markDirty(t, P::kInputPan::kChannelPan, mask);
}

// Reads the partner's X back from the module, so updatePartner must have written it first.
void partnerPanStep(CElement** e, int channel, std::uint32_t mask) {
    if (panFollows(e, channel))
        followPan(e, channel ^ 1, readValue(e, M::kInputSurround, channel ^ 1, S::kSurroundX), mask);
}

bool panLocked(CElement** e, int channel) {
    const CElement* pan = module(e, M::kInputPan);
    return pan != nullptr && pan->isEditLocked(channel, P::kInputPan::kChannelPan);
}

bool inputPaired(CElement** e, int channel) {
    return readValue(e, M::kInputPair, channel, 0) != 0;
}

} // namespace

// Each row of kPartnerDirection is its own inverse: looking up the partner's direction again gives
// the first one back. Direction 6 maps to itself in all patterns. On a false result the output is
// not written.
bool surroundPartnerDirection(int pattern, int direction, int* partnerDirection) {
    if (!validPattern(pattern) || direction < 0 || direction >= kDirections)
        return false;
    *partnerDirection = kPartnerDirection[pattern][direction];
    return true;
}

// Pattern 0 copies the position unchanged. Results pass through byteValue, since negation can
// leave the signed byte range.
bool surroundPartnerXY(int channel, int pattern, int x, int y, TSurroundXY* out) {
    if (!validPattern(pattern))
        return false;
    int px = x, py = y;
    switch (rotation(channel, pattern)) {
    case 1:
        py = -y;
        break;
    case 2:
        px = -x;
        break;
    case 3:
        px = y, py = x;
        break;
    case 4:
        px = -y, py = -x;
        break;
    case 5:
        px = -x, py = -y;
        break;
    case 6:
        px = y, py = -x;
        break;
    case 7:
        px = -y, py = x;
        break;
    default:
        break;
    }
    *out = TSurroundXY{byteValue(px), byteValue(py)};
    return true;
}

// Follows the same turns as surroundPartnerXY: where the axes swap, width trades with depth and
// the two offsets trade places. Depth under direction 4 and width under direction 5 carry a sign,
// which some turns reverse. Pattern 4, direction 4, width 40, depth 20, offsets 5 and 7 gives
// width -20, depth 40, offsets -7 and -5.
bool surroundPartnerShape(int channel, int direction, int pattern, int w, int d, int ox, int oy,
                          TSurroundShape* out) {
    if (!validPattern(pattern))
        return false;
    TSurroundShape s{w, d, ox, oy};
    switch (rotation(channel, pattern)) {
    case 1:
        s.offsetY = -oy;
        if (direction == 4)
            s.depth = -d;
        break;
    case 2:
        s.offsetX = -ox;
        if (direction == 5)
            s.width = -w;
        break;
    case 3:
        s = {d, w, oy, ox};
        break;
    case 4:
        s = {d, w, -oy, -ox};
        if (direction == 4)
            s.width = -d;
        if (direction == 5)
            s.depth = -w;
        break;
    case 5:
        s.offsetX = -ox, s.offsetY = -oy;
        if (direction == 4)
            s.depth = -d;
        if (direction == 5)
            s.width = -w;
        break;
    case 6: // even channel of pattern 6, odd channel of pattern 7
        s = {d, w, oy, -ox};
        if (direction == 5)
            s.depth = -w;
        break;
    case 7: // even channel of pattern 7, odd channel of pattern 6
        s = {d, w, -oy, ox};
        if (direction == 4)
            s.width = -d;
        break;
    default:
        break;
    }
    *out = TSurroundShape{byteValue(s.width), byteValue(s.depth), byteValue(s.offsetX), byteValue(s.offsetY)};
    return true;
}

bool inputSurroundChange(CElement** e, TParamRef* ref, int clientMask) {
    const std::uint32_t mask = maskOf(clientMask);
    const int ch = ref->channel;
    const int partner = ch ^ 1;
    const int v = ref->value;
    // The new value is laid over this copy or passed on separately in the cases below, so the
    // results do not depend on whether the module holds it yet.
    TSurroundValues s = surroundOf(e, ch);
    switch (ref->element) {
    case S::kSurroundDirection: {
        s[S::kSurroundDirection] = v;
        // A new direction resets the shape: full width and depth, no offset, with the width
        // negative for direction 5. The copy is updated along with the module because the
        // partner's shape is derived from it.
        s[S::kSurroundWidth] = v == 5 ? -63 : 63;
        s[S::kSurroundDepth] = 63;
        s[S::kSurroundOffsetX] = 0;
        s[S::kSurroundOffsetY] = 0;
        for (int el : {int(S::kSurroundWidth), int(S::kSurroundDepth), int(S::kSurroundOffsetX),
                       int(S::kSurroundOffsetY)})
            setSurround(e, ch, el, s[el], mask);
        if (linked(e, ch)) {
            const int pattern = s[S::kSurroundPattLink];
            int direction = 0;
            if (surroundPartnerDirection(pattern, v, &direction)) {
                setSurround(e, partner, S::kSurroundDirection, direction, mask);
                // The direction was written just above and the position has not changed, so only
                // the shape is left to derive.
                updatePartner(e, ch, s, pattern, kUpdateShape, mask);
            }
        }
        break;
    }
    case S::kSurroundLink:
        // The channel's own flag is stored first because panFollows reads it back through linked.
        // The partner's flag is written for either value, so unlinking releases both.
        setSurround(e, ch, S::kSurroundLink, v, mask);
        if (v == 1) {
            updatePartner(e, ch, s, s[S::kSurroundPattLink], kUpdateAll, mask);
            partnerPanStep(e, ch, mask);
        }
        setSurround(e, partner, S::kSurroundLink, v, mask);
        break;
    case S::kSurroundLFE:
        // The only case that returns false: below surround mode 2 nothing is passed to the
        // partner.
        if (readValue(e, M::kSceneSurroundMode, 0, 0) < 2)
            return false;
        copyToPartnerIfLinked(e, ref, mask, M::kInputPair, 0);
        break;
    case S::kSurroundDiv:
    case S::kSurroundDivRear:
        // With the divergence link on, front and rear carry one value, so the other element is
        // written too. Here the input pair decides about the partner, not the surround link.
        if (s[S::kSurroundDivLink] == 1) {
            const int other = ref->element == S::kSurroundDiv ? S::kSurroundDivRear : S::kSurroundDiv;
            setSurround(e, ch, other, v, mask);
            if (inputPaired(e, ch))
                setSurround(e, partner, other, v, mask);
        }
        copyToPartnerIfLinked(e, ref, mask, M::kInputPair, 0);
        break;
    case S::kSurroundPattLink:
        if (linked(e, ch)) {
            updatePartner(e, ch, s, v, kUpdateAll, mask);
            partnerPanStep(e, ch, mask);
        }
        // Stored on the partner even while unlinked, so both channels hold the same pattern if
        // they are linked later.
        setSurround(e, partner, S::kSurroundPattLink, v, mask);
        break;
    case S::kSurroundX:
    case S::kSurroundY: {
        s[ref->element] = v;
        const bool isLinked = linked(e, ch);
        if (isLinked)
            updatePartner(e, ch, s, s[S::kSurroundPattLink], kUpdateXY, mask);
        if (readValue(e, M::kBackupKeySelect, 0, P::kBackupKeySelect::kKeySelectEffLink) != 0 ||
            !panFollows(e, ch))
            break;
        if (ref->element == S::kSurroundX) {
            // A changed Y matters to the pan only through the partner: where the pattern swaps the
            // axes, the partner's X comes from this channel's Y. Under pattern 3, Y = 20 gives the
            // partner X = 20, and its pan takes that value. The partner's edit lock is the one
            // checked then.
            if (!panLocked(e, ch))
                followPan(e, ch, v, mask);
        } else if (isLinked && !panLocked(e, partner)) {
            followPan(e, partner, readValue(e, M::kInputSurround, partner, S::kSurroundX), mask);
        }
        break;
    }
    case S::kSurroundWidth:
    case S::kSurroundDepth:
    case S::kSurroundOffsetX:
    case S::kSurroundOffsetY:
        s[ref->element] = v;
        if (linked(e, ch))
            updatePartner(e, ch, s, s[S::kSurroundPattLink], kUpdateShape, mask);
        break;
    case S::kSurroundDivLink:
        // Switching the link on makes the rear value take over the front one; a paired partner
        // does so from its own front value, not from this channel's.
        if (v == 1) {
            setSurround(e, ch, S::kSurroundDivRear, s[S::kSurroundDiv], mask);
            if (inputPaired(e, ch))
                setSurround(e, partner, S::kSurroundDivRear,
                            readValue(e, M::kInputSurround, partner, S::kSurroundDiv), mask);
            copyToPartnerIfLinked(e, ref, mask, M::kInputPair, 0);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace NSRules
