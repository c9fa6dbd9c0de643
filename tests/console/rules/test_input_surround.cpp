// The surround panner of the input channels, written through the checked write path of the built
// memory: link patterns, the partner's shape, the LFE level, divergence, and the stereo pan that
// follows the selected channel.
#include "RulesTestSupport.h"

#include "console/model/MemoryResult.h"
#include "console/rules/InputSurround.h"

using namespace rules_test;

namespace {

namespace S = P::kInputSurround;

int surround(Console& c, int channel, int element) {
    return c.value(M::kInputSurround, channel, element);
}

// x and y are where the written channel starts. partnerX and partnerY are where linking must put
// the other one.
struct LinkCase {
    const char* name;
    int pattern, channel, x, y;
    int partnerX, partnerY;
};

} // namespace

TEST(SurroundHandler, LinkingDerivesThePartnersPosition) {
    // Patterns 0 to 5 undo themselves when applied twice, so one case each is enough. The quarter
    // turns do not, so the two channels turn opposite ways: under pattern 6, (10, 30) on channel 8
    // gives (30, -10) on channel 9, and turning that back from channel 9 gives (10, 30) again.
    const LinkCase cases[] = {
        {"copy", 0, 2, 20, -10, 20, -10},
        {"mirror front/back", 1, 2, 20, -10, 20, 10},
        {"mirror left/right", 2, 4, 20, -10, -20, -10},
        {"swap", 3, 4, 20, -10, -10, 20},
        {"swap mirrored", 4, 4, 20, -10, 10, -20},
        {"opposite", 5, 4, 20, -10, -20, 10},
        {"quarter turn from the even channel", 6, 8, 10, 30, 30, -10},
        {"quarter turn from the odd channel", 6, 9, 10, 30, -30, 10},
        {"other quarter turn from the even channel", 7, 8, 10, 30, -30, 10},
        {"other quarter turn from the odd channel", 7, 9, 10, 30, 30, -10},
    };
    for (const LinkCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A new console for each case, so that no link or position is carried over from the last
        // one.
        Console c;
        c.set(M::kInputSurround, k.channel, S::kSurroundPattLink, k.pattern);
        c.set(M::kInputSurround, k.channel, S::kSurroundX, k.x);
        c.set(M::kInputSurround, k.channel, S::kSurroundY, k.y);
        // Pattern and position are in place before the link is written, because it is the link
        // write that derives the partner from them.
        EXPECT_EQ(c.write(M::kInputSurround, k.channel, S::kSurroundLink, 1), 0);
        // Flipping the lowest bit finds the partner from either side: 2 gives 3, and 9 gives 8.
        const int partner = k.channel ^ 1;
        EXPECT_EQ(surround(c, partner, S::kSurroundLink), 1);
        EXPECT_EQ(surround(c, partner, S::kSurroundX), k.partnerX);
        EXPECT_EQ(surround(c, partner, S::kSurroundY), k.partnerY);
        // Moving the linked channel moves the partner by the same pattern.
        EXPECT_EQ(c.write(M::kInputSurround, k.channel, S::kSurroundX, k.y), 0);
        // X and Y are exchanged in two writes. The partner is compared only after the second,
        // since in between it follows a half-moved position.
        EXPECT_EQ(c.write(M::kInputSurround, k.channel, S::kSurroundY, k.x), 0);
        NSRules::TSurroundXY xy{};
        // The expected position now comes from the function itself. The fixed numbers in the table
        // above keep this from being a mere comparison of the code with itself.
        ASSERT_TRUE(NSRules::surroundPartnerXY(k.channel, k.pattern, k.y, k.x, &xy));
        EXPECT_EQ(surround(c, partner, S::kSurroundX), xy.x);
        EXPECT_EQ(surround(c, partner, S::kSurroundY), xy.y);
    }
}

TEST(SurroundHandler, DirectionSetsTheShapeOfBothChannels) {
    Console c;
    c.set(M::kInputSurround, 4, S::kSurroundPattLink, 2);
    // The link is set on channel 4 alone, which is also the channel that is written. That is
    // enough for the writes to reach channel 5.
    c.set(M::kInputSurround, 4, S::kSurroundLink, 1);
    c.set(M::kInputSurround, 4, S::kSurroundOffsetX, 12);
    // A direction replaces the whole shape: width and depth take the values that belong to it, and
    // the offset of 12 goes back to 0.
    EXPECT_EQ(c.write(M::kInputSurround, 4, S::kSurroundDirection, 5), 0);
    EXPECT_EQ(surround(c, 4, S::kSurroundWidth), -63);
    EXPECT_EQ(surround(c, 4, S::kSurroundDepth), 63);
    EXPECT_EQ(surround(c, 4, S::kSurroundOffsetX), 0);
    EXPECT_EQ(surround(c, 5, S::kSurroundDirection), 5);
    EXPECT_EQ(surround(c, 5, S::kSurroundWidth), 63) << "mirrored left/right";
    // Swapped directions: pattern 3 turns direction 2 into 3, width and depth trade places.
    c.set(M::kInputSurround, 4, S::kSurroundPattLink, 3);
    // The direction itself is translated for the partner, 0 into 1, where pattern 2 above passed 5
    // on unchanged.
    EXPECT_EQ(c.write(M::kInputSurround, 4, S::kSurroundDirection, 0), 0);
    EXPECT_EQ(surround(c, 5, S::kSurroundDirection), 1);
    EXPECT_EQ(c.write(M::kInputSurround, 4, S::kSurroundWidth, 20), 0);
    EXPECT_EQ(surround(c, 5, S::kSurroundDepth), 20);
    // The width of channel 5 follows the depth of channel 4, which this write did not touch, so it
    // stays at 63.
    EXPECT_EQ(surround(c, 5, S::kSurroundWidth), 63);
    EXPECT_EQ(c.write(M::kInputSurround, 4, S::kSurroundOffsetY, -7), 0);
    // The offsets trade places too, and the sign stays: Y of -7 becomes X of -7.
    EXPECT_EQ(surround(c, 5, S::kSurroundOffsetX), -7);
}

TEST(SurroundHandler, UnlinkingKeepsThePartnersPosition) {
    Console c;
    c.set(M::kInputSurround, 6, S::kSurroundX, 25);
    EXPECT_EQ(c.write(M::kInputSurround, 6, S::kSurroundLink, 1), 0);
    // Asserted because the rest is about what remains after unlinking, which needs a partner that
    // was moved first.
    ASSERT_EQ(surround(c, 7, S::kSurroundX), 25);
    // Unlinked from the other channel on purpose: either side can end the link, and it is cleared
    // on both.
    EXPECT_EQ(c.write(M::kInputSurround, 7, S::kSurroundLink, 0), 0);
    EXPECT_EQ(surround(c, 6, S::kSurroundLink), 0);
    EXPECT_EQ(surround(c, 6, S::kSurroundX), 25);
    // Once the link is gone a move stays on its own channel, and channel 7 keeps the 25 it got
    // while linked.
    EXPECT_EQ(c.write(M::kInputSurround, 6, S::kSurroundX, 40), 0);
    EXPECT_EQ(surround(c, 7, S::kSurroundX), 25);
    // The pattern reaches the partner linked or not.
    EXPECT_EQ(c.write(M::kInputSurround, 6, S::kSurroundPattLink, 4), 0);
    EXPECT_EQ(surround(c, 7, S::kSurroundPattLink), 4);
}

TEST(SurroundHandler, PatternsAndDirectionsNoTableHoldsChangeNothing) {
    struct Case {
        const char* name;
        int element, stored;
    };
    const Case cases[] = {
        {"pattern 9", S::kSurroundPattLink, 9},
        {"pattern 255", S::kSurroundPattLink, 255},
        {"direction 7", S::kSurroundDirection, 7},
        {"direction -1", S::kSurroundDirection, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        // Stored with set, so the bad number is already in memory when the link write meets it.
        // The handler must cope with what it reads there, not only with what it is asked to write.
        c.set(M::kInputSurround, 10, k.element, k.stored); // as a console may send it
        c.set(M::kInputSurround, 10, S::kSurroundX, 30);
        const int before = surround(c, 11, S::kSurroundX);
        EXPECT_EQ(c.write(M::kInputSurround, 10, S::kSurroundLink, 1), 0);
        // The link itself still goes through and reaches the partner. Only the values that would
        // need a table entry are left alone.
        EXPECT_EQ(surround(c, 11, S::kSurroundLink), 1);
        EXPECT_EQ(surround(c, 11, S::kSurroundX), before);
        // The partner holds direction 6 in every case, so a 7 or -1 on channel 10 is not passed
        // on.
        EXPECT_EQ(surround(c, 11, S::kSurroundDirection), 6);
    }
    NSRules::TSurroundXY xy{};
    NSRules::TSurroundShape shape{};
    int direction = 0;
    // 8 is the first pattern past the last valid one, 7. The functions report a number outside
    // their tables by returning false, so callers have to test the result before they use the
    // output.
    EXPECT_FALSE(NSRules::surroundPartnerXY(0, 8, 1, 1, &xy));
    EXPECT_FALSE(NSRules::surroundPartnerShape(0, 0, -1, 1, 1, 1, 1, &shape));
    EXPECT_FALSE(NSRules::surroundPartnerDirection(0, 7, &direction));
}

TEST(SurroundHandler, LfeOnlyInModesWithAnLfe) {
    for (int mode : {0, 1}) {
        Console c;
        c.set(M::kSceneSurroundMode, 0, 0, mode);
        // A mode without an LFE answers kErrSameParam, and the level stays 0.
        EXPECT_EQ(c.write(M::kInputSurround, 3, S::kSurroundLFE, 500), kErrSameParam) << mode;
        EXPECT_EQ(surround(c, 3, S::kSurroundLFE), 0);
    }
    Console c;
    c.set(M::kSceneSurroundMode, 0, 0, 2);
    // Only channel 2 has its pair switch on. The level is written to channel 3, and it is the
    // switch of the written channel that decides.
    c.set(M::kInputPair, 2, 0, 1);
    EXPECT_EQ(c.write(M::kInputSurround, 3, S::kSurroundLFE, 500), 0);
    EXPECT_EQ(surround(c, 3, S::kSurroundLFE), 500);
    EXPECT_EQ(surround(c, 2, S::kSurroundLFE), 0) << "channel 3's pair switch is off";
    c.set(M::kInputPair, 3, 0, 1);
    EXPECT_EQ(c.write(M::kInputSurround, 3, S::kSurroundLFE, 600), 0);
    EXPECT_EQ(surround(c, 2, S::kSurroundLFE), 600);
}

TEST(SurroundHandler, DivergenceLinkMovesBothValues) {
    Console c;
    c.set(M::kInputPair, 0, 0, 1);
    c.set(M::kInputPair, 1, 0, 1);
    c.set(M::kInputSurround, 0, S::kSurroundDiv, 40);
    c.set(M::kInputSurround, 1, S::kSurroundDiv, 40);
    // Switching the link on already moves values: the rear divergence takes over the 40 of the
    // other one, on both channels of the pair.
    EXPECT_EQ(c.write(M::kInputSurround, 0, S::kSurroundDivLink, 1), 0);
    EXPECT_EQ(surround(c, 0, S::kSurroundDivRear), 40);
    EXPECT_EQ(surround(c, 1, S::kSurroundDivRear), 40);
    EXPECT_EQ(surround(c, 1, S::kSurroundDivLink), 1);
    // Written from the other channel and on the rear value, to show that the link works from any
    // of the four places: all of them end at 70.
    EXPECT_EQ(c.write(M::kInputSurround, 1, S::kSurroundDivRear, 70), 0);
    for (int ch : {0, 1}) {
        EXPECT_EQ(surround(c, ch, S::kSurroundDiv), 70) << ch;
        EXPECT_EQ(surround(c, ch, S::kSurroundDivRear), 70) << ch;
    }
}

TEST(SurroundHandler, PanFollowsTheSelectedChannelsX) {
    namespace K = P::kBackupKeySelect;
    Console c;
    // The pan follows only when several settings agree. This mode, the pan link and the selected
    // channel are set here, and the end of the test takes the effect link as the counterexample.
    c.set(M::kSceneSurroundMode, 0, 0, 1);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectPanLink, 1);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectSelCh, 12);
    EXPECT_EQ(c.write(M::kInputSurround, 12, S::kSurroundX, -22), 0);
    EXPECT_EQ(c.value(M::kInputPan, 12, P::kInputPan::kChannelPan), -22);
    EXPECT_EQ(c.write(M::kInputSurround, 14, S::kSurroundX, 9), 0);
    EXPECT_EQ(c.value(M::kInputPan, 14, P::kInputPan::kChannelPan), 0) << "not selected";
    // Linked with pattern 3 (swap): the Y of the selected channel is the partner's X and pan.
    c.set(M::kInputSurround, 12, S::kSurroundPattLink, 3);
    EXPECT_EQ(c.write(M::kInputSurround, 12, S::kSurroundLink, 1), 0);
    // Compared with the X of channel 13 and not with a fixed number, because linking has just
    // derived that X from the Y of channel 12.
    EXPECT_EQ(c.value(M::kInputPan, 13, P::kInputPan::kChannelPan), surround(c, 13, S::kSurroundX));
    // Channel 13 is not selected itself. Its pan moves because it is the partner of channel 12: Y
    // of 17 becomes X of 17 on channel 13, and the pan takes that X.
    EXPECT_EQ(c.write(M::kInputSurround, 12, S::kSurroundY, 17), 0);
    EXPECT_EQ(surround(c, 13, S::kSurroundX), 17);
    EXPECT_EQ(c.value(M::kInputPan, 13, P::kInputPan::kChannelPan), 17);
    // With the effect link on the pan does not follow.
    c.set(M::kBackupKeySelect, 0, K::kKeySelectEffLink, 1);
    // The surround write is still accepted. Only the step that carries X on to the pan is left
    // out, so the pan keeps 17.
    EXPECT_EQ(c.write(M::kInputSurround, 12, S::kSurroundY, -3), 0);
    EXPECT_EQ(c.value(M::kInputPan, 13, P::kInputPan::kChannelPan), 17);
}
