// Channel pairing, copy, paste and move through the memory API, on a memory API made as the host
// makes it.

#include "console/link/OrlanIMemAPIQObject.h"
#include "console/model/CChCopy.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/TParamInfo.h"
#include "console/rules/RuleFrame.h"
#include "tests/console/libraries/MemAPITestSupport.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

using namespace NSLibraryAccessTest;
namespace M = NSMapModule;
namespace P = NSMapParam;

namespace {

// Builds an undo step as a closed in-memory buffer holding one serialised TParamInfo; value tells
// the steps apart. The buffer is allocated without a parent and is not deleted here, so it belongs
// to whoever takes the pointer.
QBuffer* undoStep(int value) {
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    QDataStream out(buffer);
    TParamInfoWriter_zel7a(TParamInfo{39, 2, 0, value}, &out);
    buffer->close();
    return buffer;
}

class ChannelCopyApi : public MemAPIFixture {
protected:
    void SetUp() override {
        MemAPIFixture::SetUp();
        // Installed after the base set-up, so prompts.asked is still empty when the test body
        // starts and its counts stand for boxes the test itself raised.
        scoped = std::make_unique<NS_Utilities::ScopedUserPrompts>(&prompts);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the recorder stops answering prompts before
        // the base fixture is torn down.
        scoped.reset();
        MemAPIFixture::TearDown();
    }
    // Puts one step on the undo list and one on the redo list; the second argument of pushUndoStep
    // picks the list. Both lists must be empty beforehand for the counts to be 1. A failed ASSERT
    // leaves just this helper, and the calling test runs on.
    void fillUndoLists() {
        api->pushUndoStep(undoStep(1), true, false);
        api->pushUndoStep(undoStep(2), false, false);
        ASSERT_EQ(api->undoCount(), 1);
        ASSERT_EQ(api->redoCount(), 1);
    }
    // Writes the three locks straight into their element. The last two take effect only together
    // with the parameter lock, as ALockedConsoleMovesNoInput checks.
    void setLocks(int parameterLock, int inPatch, int inChOn) {
        namespace L = P::kBackupOperationLock;
        e(M::kBackupOperationLock).writeRaw(0, L::kParameterLock, parameterLock, 0);
        e(M::kBackupOperationLock).writeRaw(0, L::kLockInPatch, inPatch, 0);
        e(M::kBackupOperationLock).writeRaw(0, L::kLockInChOn, inChOn, 0);
    }

    // Must stay declared before scoped, which points to it: members are destroyed in reverse
    // order, so the recorder outlives the scope that uses it.
    link_test::RecordingPrompts prompts;
    std::unique_ptr<NS_Utilities::ScopedUserPrompts> scoped;
};

// The same on a memory API made through the console library's factory, as the host makes it.
class HostChannelCopyApi : public ChannelCopyApi {
protected:
    link_test::MemAPIPtr makeAPI() override { return makeHostMemAPI(); }
};

} // namespace

// The kind of the copied strip decides the targets: after copying 64, strips 70 and 87 accept a
// paste, while 10, 88 and 120 do not.
TEST_F(ChannelCopyApi, ACopyOfAStripPastesOntoStripsOfItsKindOnly) {
    int menuChanges = 0;
    // Owns the connection below. It is declared after menuChanges and so destroyed first, which
    // ends the connection before the counter the lambda writes to is gone.
    QObject context;
    QObject::connect(api->companion(), &OrlanIMemAPIQObject::editMenuChanged, &context,
                     [&] { ++menuChanges; });
    EXPECT_FALSE(api->MAPI_canPasteChannel(70));
    EXPECT_EQ(api->MAPI_copyChannelSettings(64), kMAPI_OK);
    // Lets a queued notification arrive before the count is checked. The test asks for at least
    // one change, not for an exact number.
    QCoreApplication::processEvents();
    EXPECT_GE(menuChanges, 1);
    EXPECT_TRUE(api->MAPI_canPasteChannel(70));
    EXPECT_TRUE(api->MAPI_canPasteChannel(87));
    EXPECT_FALSE(api->MAPI_canPasteChannel(10));
    EXPECT_FALSE(api->MAPI_canPasteChannel(88));
    EXPECT_FALSE(api->MAPI_canPasteChannel(120));

    // Onto another kind: refused without a word.
    EXPECT_EQ(api->MAPI_pasteChannelSettings(10), kMAPI_Failed);
    EXPECT_TRUE(prompts.asked.isEmpty());

    // A strip number of 100 or more is input 0.
    e(M::kInputFader).writeRaw(0, 0, 321, 0);
    // The copy comes from input 0, whose fader was just set to 321, so input 9 must show 321 after
    // the paste.
    EXPECT_EQ(api->MAPI_copyChannelSettings(120), kMAPI_OK);
    EXPECT_TRUE(api->MAPI_canPasteChannel(120));
    EXPECT_TRUE(api->MAPI_canPasteChannel(10));
    EXPECT_EQ(api->MAPI_pasteChannelSettings(9), kMAPI_OK);
    EXPECT_EQ(e(M::kInputFader).readRaw(9, 0, 0), 321);
    // 99 is the last number before the fold to input 0, and it still copies as a strip of its own,
    // of the kind of 96.
    EXPECT_EQ(api->MAPI_copyChannelSettings(100 - 1), kMAPI_OK);
    EXPECT_TRUE(api->MAPI_canPasteChannel(96));
}

TEST_F(ChannelCopyApi, ASuccessfulPasteEmptiesTheUndoListsAndAFailedMoveShowsItsCode) {
    e(M::kInputFader).writeRaw(3, 0, 222, 0);
    ASSERT_EQ(api->MAPI_copyChannelSettings(3), kMAPI_OK);
    // Filled after the copy, so that the empty lists found below are the work of the paste alone.
    fillUndoLists();
    EXPECT_EQ(api->MAPI_pasteChannelSettings(7), kMAPI_OK);
    EXPECT_EQ(e(M::kInputFader).readRaw(7, 0, 0), 222);
    EXPECT_EQ(api->undoCount(), 0);
    EXPECT_EQ(api->redoCount(), 0);
    EXPECT_TRUE(prompts.asked.isEmpty());

    // A move inside a pair is refused by the model: its code in a box captioned "Error".
    e(M::kInputPair).writeRaw(4, 0, 1, 0);
    e(M::kInputPair).writeRaw(5, 0, 1, 0);
    // The answer is a number: 0 for this refused move inside the pair, and further down 1 for 10
    // to 12 and 2 for 2 to 6, which has the pair 4 and 5 in between.
    EXPECT_EQ(api->MAPI_canMoveChannel(4, 5), 0);
    fillUndoLists();
    EXPECT_EQ(api->MAPI_moveChannel(4, 5), kMAPI_Failed);
    ASSERT_EQ(prompts.asked.size(), 1);
    QString expected;
    // The expected wording comes from the API itself, so the test does not depend on the text. The
    // isEmpty check below keeps two empty strings from passing as a match.
    api->MAPI_translateErrorCode(kErrOutOfRange, &expected);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.asked[0].text, expected);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(prompts.asked[0].icon, QMessageBox::Warning);
    EXPECT_EQ(api->undoCount(), 1) << "a failure keeps the undo lists";
    EXPECT_EQ(api->redoCount(), 1);

    // A move that works.
    e(M::kInputFader).writeRaw(10, 0, 111, 0);
    EXPECT_EQ(api->MAPI_canMoveChannel(10, 12), 1);
    EXPECT_EQ(api->MAPI_canMoveChannel(2, 6), 2);
    EXPECT_EQ(api->MAPI_moveChannel(10, 12), kMAPI_OK);
    EXPECT_EQ(e(M::kInputFader).readRaw(12, 0, 0), 111);
    EXPECT_EQ(api->undoCount(), 0);
    // Input 3 was copied at the start and could have been pasted until now; the move has dropped
    // that copy.
    EXPECT_FALSE(api->MAPI_canPasteChannel(3)) << "a move leaves no copy";
    EXPECT_EQ(prompts.asked.size(), 1);
}

TEST_F(ChannelCopyApi, ALockedConsoleMovesNoInput) {
    EXPECT_TRUE(api->MAPI_channelMovable(0));
    EXPECT_TRUE(api->MAPI_channelMovable(63));
    EXPECT_FALSE(api->MAPI_channelMovable(64));
    setLocks(1, 0, 1);
    for (unsigned c : {0u, 17u, 63u})
        EXPECT_FALSE(api->MAPI_channelMovable(c)) << c;
    // Unlike the refused move inside a pair, which shows its code in a box, a move stopped by the
    // locks fails silently.
    EXPECT_EQ(api->MAPI_moveChannel(0, 3), kMAPI_Failed);
    EXPECT_TRUE(prompts.asked.isEmpty()) << "a refused move asks nothing";
    setLocks(1, 1, 0);
    EXPECT_FALSE(api->MAPI_channelMovable(5));
    // The parameter lock alone does not hold an input, and neither do the other two without it: of
    // the combinations tried, just 1,0,1 and 1,1,0 block.
    setLocks(1, 0, 0);
    EXPECT_TRUE(api->MAPI_channelMovable(5));
    setLocks(0, 1, 1);
    EXPECT_TRUE(api->MAPI_channelMovable(5));
}

TEST_F(ChannelCopyApi, PairAndUnpairThroughTheModel) {
    EXPECT_EQ(api->MAPI_pairChannels(M::kInputPair, 20, 21, false), kMAPI_OK);
    EXPECT_EQ(e(M::kInputPair).readRaw(20, 0, 0), 1);
    // 20 and 23 are not neighbours. The model's code comes back as the result itself here, not as
    // the kMAPI_Failed that a refused move gives.
    EXPECT_EQ(api->MAPI_pairChannels(M::kInputPair, 20, 23, false), long(kErrOutOfRange));
    // Set by hand, so that the 0 read from channel 21 afterwards can only come from the unpairing.
    e(M::kInputPair).writeRaw(21, 0, 1, 0);
    EXPECT_EQ(api->MAPI_unpairChannels(M::kInputPair, 20, 21), kMAPI_OK);
    EXPECT_EQ(e(M::kInputPair).readRaw(20, 0, 0), 0);
    EXPECT_EQ(e(M::kInputPair).readRaw(21, 0, 0), 0);
    EXPECT_EQ(api->MAPI_unpairChannels(M::kInputPair, 20, 25), long(kErrOutOfRange));
}

// Pairing by copy gives the second channel every setting a pair shares: fader, on, mute group and
// DCA assignment, and, for the output buses, the balance.
TEST_F(HostChannelCopyApi, PairingByCopyGivesTheSecondChannelTheSharedSettings) {
    // One row per kind of channel: a is the first channel of the pair and a + 1 the second. A
    // balance of -1 marks a family without one, which skips the balance step.
    struct Family {
        const char* name;
        int pair, a, fader, on, mute, dca, balance;
        int dcaBits; // DCAs the family's channels can be assigned to
    };
    const Family families[] = {
        {"inputs", M::kInputPair, 6, M::kInputFader, M::kInputOn, M::kInputMute, M::kInputDCA, -1, 0x22},
        {"mixes", M::kMixPair, 4, M::kMixFader, M::kMixOn, M::kMixGroup, M::kMixDCA, M::kMixBalance, 0x40},
        {"matrices", M::kMatrixPair, 2, M::kMatrixFader, M::kMatrixOn, M::kMatrixGroup, M::kMatrixDCA,
         M::kMatrixBalance, 0x80},
        {"stereo", M::kStereoPair, 0, M::kStereoFader, M::kStereoOn, M::kStereoGroup, M::kStereoDCA,
         M::kStereoBalance, 0xC0},
    };
    for (const Family& f : families) {
        const int b = f.a + 1;
        const struct {
            // The two channels start with different values, so equal ones afterwards prove a copy:
            // faders of 600 and 100 must both read 600.
            int module, a, b;
        } values[] = {{f.fader, 600, 100}, {f.on, 1, 0}, {f.mute, 0x05, 0}, {f.dca, f.dcaBits, 0}};
        for (const auto& v : values) {
            e(v.module).writeRaw(f.a, 0, v.a, 0);
            e(v.module).writeRaw(b, 0, v.b, 0);
        }
        ASSERT_EQ(api->MAPI_pairChannels(short(f.pair), short(f.a), short(b), false), kMAPI_OK) << f.name;
        for (const auto& v : values) {
            EXPECT_EQ(e(v.module).readRaw(b, 0, 2), v.a) << f.name << " module " << v.module;
            // The first channel must keep its own value, which shows that the copy runs from first
            // to second and not back.
            EXPECT_EQ(e(v.module).readRaw(f.a, 0, 2), v.a) << f.name << " module " << v.module;
        }
        if (f.balance < 0)
            continue;
        // A balance is only held by a pair: set on the paired first channel, the second takes it
        // when the pair is made again by copy.
        e(f.balance).writeRaw(f.a, 0, 20, 0);
        ASSERT_EQ(api->MAPI_pairChannels(short(f.pair), short(f.a), short(b), false), kMAPI_OK) << f.name;
        EXPECT_EQ(e(f.balance).readRaw(b, 0, 2), 20) << f.name;
    }
}

// While a scene is previewed a paste or move would put the settings into the preview copy and move
// the safes and tracking live: neither runs.
TEST_F(HostChannelCopyApi, NoPasteOrMoveWhilePreviewing) {
    namespace T = P::kSetupTrackingRecallIn;
    // Three different fader values, so that a paste (7 would turn 222) or a move (12 would turn
    // 111) can be told from no change.
    e(M::kInputFader).writeRaw(3, 0, 222, 0);
    e(M::kInputFader).writeRaw(7, 0, 333, 0);
    e(M::kInputFader).writeRaw(10, 0, 111, 0);
    e(M::kSetupTrackingRecallIn).writeRaw(10, T::kTrackingOn, 1, 0);
    // Copied before the preview starts; the same copy is still there for the paste after it ends.
    ASSERT_EQ(api->MAPI_copyChannelSettings(3), kMAPI_OK);
    NSRules::switchPreviewByRule(memory().elements(), true, kClientAll);
    // Without an active preview the refusals below would have another cause and prove nothing
    // about it.
    ASSERT_TRUE(e(M::kInputFader).previewActive());

    EXPECT_EQ(api->MAPI_pasteChannelSettings(7), kMAPI_Failed);
    EXPECT_EQ(api->MAPI_moveChannel(10, 12), kMAPI_Failed);
    EXPECT_EQ(e(M::kInputFader).readRaw(7, 0, 2), 333) << "preview copy";
    EXPECT_EQ(e(M::kInputFader).readRaw(12, 0, 2), 0) << "preview copy";
    NSRules::switchPreviewByRule(memory().elements(), false, kClientAll);
    // The same reads again, now from the live values, since the reads above saw the preview copy.
    EXPECT_EQ(e(M::kInputFader).readRaw(7, 0, 2), 333);
    EXPECT_EQ(e(M::kInputFader).readRaw(10, 0, 2), 111);
    EXPECT_EQ(e(M::kSetupTrackingRecallIn).readRaw(10, T::kTrackingOn, 2), 1);
    EXPECT_EQ(e(M::kSetupTrackingRecallIn).readRaw(12, T::kTrackingOn, 2), 0);
    QString notReady;
    api->MAPI_translateErrorCode(kErrNotAvailable, &notReady);
    // One box for the paste and one for the move; the text is compared for the first.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].text, notReady);

    // After the preview both work again.
    EXPECT_EQ(api->MAPI_pasteChannelSettings(7), kMAPI_OK);
    EXPECT_EQ(e(M::kInputFader).readRaw(7, 0, 2), 222);
    EXPECT_EQ(api->MAPI_moveChannel(10, 12), kMAPI_OK);
    // The tracking flag set on input 10 has travelled with the move to input 12.
    EXPECT_EQ(e(M::kSetupTrackingRecallIn).readRaw(12, T::kTrackingOn, 2), 1);
}
