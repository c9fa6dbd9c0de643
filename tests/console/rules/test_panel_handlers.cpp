// The change handlers of the control surface, written through the checked write path of the built
// memory: display pages, layer shortcuts, DCA assign sets, the GPI exclusivity commands, the
// key-select state and the scene preview.
#include "RulesTestSupport.h"

#include "console/model/MemoryResult.h"
#include "console/rules/PanelHandlers.h"

using namespace rules_test;
using NSRules::pageCode;

namespace {

namespace K = P::kBackupKeySelect;
namespace C = P::kBackupUseCue;

// The key-select module is used with channel 0 throughout, so the element alone names a key.
int key(Console& c, int element) {
    return c.value(M::kBackupKeySelect, 0, element);
}

// A page code packs four characters into an unsigned 32-bit number, while memory values are passed
// as int. Codes are therefore cast to int when stored and back to unsigned before they are
// compared.
const std::uint32_t kMenu = pageCode('M', 'E', 'N', 'U');

// One page change and one value that the page being left may own. The value starts at 1, so an
// expected 0 means that leaving the page ended the mode and an expected 1 means that it was kept.
struct PageCase {
    const char* name;
    std::uint32_t from, to;
    int module, channel, element; // what the page owns, set to 1 beforehand
    int expected;
};

} // namespace

// What happens depends on both pages. IGRD and OGRD share the DCA cue use, IGRM and OGRM share the
// mute cue use, and EFFA and EFFP share the effect cue, so moving between such pages keeps the
// mode, while going to MENU ends it.
TEST(PanelHandlers, LeavingAPageEndsItsModes) {
    const std::uint32_t IGRD = pageCode('I', 'G', 'R', 'D'), OGRD = pageCode('O', 'G', 'R', 'D');
    const std::uint32_t IGRM = pageCode('I', 'G', 'R', 'M'), OGRM = pageCode('O', 'G', 'R', 'M');
    const PageCase cases[] = {
        {"IGRD to OGRD keeps the DCA cue use", IGRD, OGRD, M::kBackupUseCue, 0, C::kUseCueDCA, 1},
        {"IGRD to MENU clears it", IGRD, kMenu, M::kBackupUseCue, 0, C::kUseCueDCA, 0},
        {"OGRD to IGRD keeps it", OGRD, IGRD, M::kBackupUseCue, 0, C::kUseCueDCA, 1},
        {"IGRM to OGRM keeps the mute cue use", IGRM, OGRM, M::kBackupUseCue, 0, C::kUseCueMute, 1},
        {"OGRM to MENU clears it", OGRM, kMenu, M::kBackupUseCue, 0, C::kUseCueMute, 0},
        {"IGRC clears the input comp use", pageCode('I', 'G', 'R', 'C'), kMenu, M::kBackupUseCue, 0,
         C::kUseCueInComp, 0},
        {"IGRE clears the input EQ use", pageCode('I', 'G', 'R', 'E'), kMenu, M::kBackupUseCue, 0,
         C::kUseCueInEQ, 0},
        {"OGRC clears the output comp use", pageCode('O', 'G', 'R', 'C'), kMenu, M::kBackupUseCue, 0,
         C::kUseCueOutComp, 0},
        {"OGRE clears the output EQ use", pageCode('O', 'G', 'R', 'E'), kMenu, M::kBackupUseCue, 0,
         C::kUseCueOutEQ, 0},
        {"another page leaves the uses alone", kMenu, IGRD, M::kBackupUseCue, 0, C::kUseCueInEQ, 1},
        {"GEQP without auto restore clears the fader assign", pageCode('G', 'E', 'Q', 'P'), kMenu,
         M::kBackupKeySelect, 0, K::kKeySelectGEQFaderAssign, 0},
        {"MDGP ends the GPI calibration", pageCode('M', 'D', 'G', 'P'), kMenu, M::kSetupGPICalibration, 0,
         P::kSetupGPICalibration::kGPICalibOn, 0},
        {"MDRM ends every remote learn", pageCode('M', 'D', 'R', 'M'), kMenu, M::kSetupRemote, 3,
         P::kSetupRemote::kSetupRemoteEncLearn, 0},
        {"IGTP switches the key-in cues off", pageCode('I', 'G', 'T', 'P'), kMenu, M::kSetupCueKeyIn, 5, 0,
         0},
        {"MDME without a cascade switches the external cues off", pageCode('M', 'D', 'M', 'E'), kMenu,
         M::kSetupCueExternal, 2, 0, 0},
        {"EFFA to EFFP keeps the effect cue", pageCode('E', 'F', 'F', 'A'), pageCode('E', 'F', 'F', 'P'),
         M::kSetupCueEffect, 3, 0, 1},
        {"EFFL to MENU switches the effect cue off", pageCode('E', 'F', 'F', 'L'), kMenu, M::kSetupCueEffect,
         3, 0, 0},
    };
    for (const PageCase& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        // The starting page is put in place with set, so that the write below is the one page
        // change whose effects are measured.
        c.set(M::kBackupLCD, 0, P::kBackupLCD::kLCDCurrentPage, int(k.from));
        c.set(k.module, k.channel, k.element, 1);
        if (k.module == M::kBackupUseCue)
            c.set(M::kBackupUseCue, 0, C::kUseCueInEQ, 1);
        // Preparing the case may have logged events too. They are dropped here because the checks
        // below count the rule events exactly.
        events().clear();
        EXPECT_EQ(c.write(M::kBackupLCD, 0, P::kBackupLCD::kLCDCurrentPage, int(k.to)), 0);
        EXPECT_EQ(std::uint32_t(c.value(M::kBackupLCD, 0, P::kBackupLCD::kLCDCurrentPage)), k.to);
        EXPECT_EQ(c.value(k.module, k.channel, k.element), k.expected);
        // A cue switch the page ends is announced first.
        const bool cue = k.module == M::kSetupCueKeyIn || k.module == M::kSetupCueExternal ||
                         k.module == M::kSetupCueEffect;
        const auto forced = eventsOf(kEventRuleChange);
        // One event is expected for each cue switch that is ended, carrying the module in v[1],
        // the channel in v[3] and the value at that moment in v[4]. The 1 in v[4] proves the
        // order: the event is raised before the switch is cleared, so a listener can still see the
        // cue.
        if (cue && k.expected == 0) {
            ASSERT_EQ(forced.size(), 1u);
            EXPECT_EQ(forced[0].v[1], k.module);
            EXPECT_EQ(forced[0].v[3], k.channel);
            EXPECT_EQ(forced[0].v[4], 1) << "raised while the cue is still on";
        } else {
            // Cases that keep their cue and cases that end something other than a cue must stay
            // silent.
            EXPECT_TRUE(forced.empty());
        }
    }
}

TEST(PanelHandlers, GeqPageKeepsItsAssignWithAutoRestoreAndACascadeKeepsExternalCues) {
    Console c;
    c.set(M::kBackupLCD, 0, 0, int(pageCode('G', 'E', 'Q', 'P')));
    c.set(M::kBackupKeySelect, 0, K::kKeySelectGEQAutoRestore, 1);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectGEQFaderAssign, 3);
    // The marks left by the preparation are removed, so the one tested below must come from the
    // page change. The value stays at 3, yet it is marked for the console, which means the mark
    // does not depend on a difference.
    c.e(M::kBackupKeySelect).clearAllDirty(kClientAll);
    EXPECT_EQ(c.write(M::kBackupLCD, 0, 0, int(kMenu)), 0);
    EXPECT_EQ(key(c, K::kKeySelectGEQFaderAssign), 3);
    EXPECT_TRUE(c.e(M::kBackupKeySelect).testDirty(0, K::kKeySelectGEQFaderAssign, kClientConsole, false))
        << "sent again in any case";

    c.set(M::kBackupLCD, 0, 0, int(pageCode('M', 'D', 'M', 'E')));
    // The table in the test above leaves MDME without a cascade and expects the external cue to go
    // off. A cascade type of 3 is the one difference here, and the cue stays on.
    c.set(M::kSetupDIOCascade, 0, P::kSetupDIOCascade::kDIOCascadeType, 3);
    c.set(M::kSetupCueExternal, 1, 0, 1);
    EXPECT_EQ(c.write(M::kBackupLCD, 0, 0, int(kMenu)), 0);
    EXPECT_EQ(c.value(M::kSetupCueExternal, 1, 0), 1);
}

// A shortcut notes in its layer-changed flag whether it really moved the mix layer, and releasing
// it restores the layer by that flag. The matrix shortcut takes the layer from 0 to 1 and back,
// and the mix shortcut does the reverse.
TEST(PanelHandlers, LayerShortcutsRestoreOnlyWhatTheyChanged) {
    namespace X = P::kBackupToMatrix;
    namespace Y = P::kBackupToMix;
    Console c;
    EXPECT_EQ(c.write(M::kBackupToMatrix, 0, X::kToMatrixShortCut, 1), 0);
    EXPECT_EQ(key(c, K::kKeySelectMixLayer), 1);
    EXPECT_EQ(c.value(M::kBackupToMatrix, 0, X::kToMatrixLayerChanged), 1);
    EXPECT_EQ(c.write(M::kBackupToMatrix, 0, X::kToMatrixShortCut, 0), 0);
    EXPECT_EQ(key(c, K::kKeySelectMixLayer), 0);
    EXPECT_EQ(c.value(M::kBackupToMatrix, 0, X::kToMatrixLayerChanged), 0);

    // The mix shortcut works from the matrix layer.
    c.set(M::kBackupKeySelect, 0, K::kKeySelectMixLayer, 1);
    EXPECT_EQ(c.write(M::kBackupToMix, 0, Y::kToMixShortCut, 1), 0);
    EXPECT_EQ(key(c, K::kKeySelectMixLayer), 0);
    EXPECT_EQ(c.write(M::kBackupToMix, 0, Y::kToMixShortCut, 0), 0);
    EXPECT_EQ(key(c, K::kKeySelectMixLayer), 1);

    // A stereo channel selected: the matrix shortcut changes nothing else.
    Console s;
    // Channel 97 is stereo channel 1, as stereo channels are numbered from 96. The layer stays at
    // 0 and the flag stays clear, so a later release would have nothing to restore.
    s.set(M::kBackupKeySelect, 0, K::kKeySelectSelCh, 97);
    EXPECT_EQ(s.write(M::kBackupToMatrix, 0, X::kToMatrixShortCut, 1), 0);
    EXPECT_EQ(key(s, K::kKeySelectMixLayer), 0);
    EXPECT_EQ(s.value(M::kBackupToMatrix, 0, X::kToMatrixLayerChanged), 0);

    // A manual layer change overtakes the shortcut: it is forgotten, nothing restored.
    Console m;
    EXPECT_EQ(m.write(M::kBackupToMatrix, 0, X::kToMatrixShortCut, 1), 0);
    // The shortcut has moved the layer to 1, so writing 0 is a real change by hand. Shortcut and
    // flag are both cleared, and a later release can no longer override what the user chose.
    EXPECT_EQ(m.write(M::kBackupKeySelect, 0, K::kKeySelectMixLayer, 0), 0);
    EXPECT_EQ(m.value(M::kBackupToMatrix, 0, X::kToMatrixShortCut), 0);
    EXPECT_EQ(m.value(M::kBackupToMatrix, 0, X::kToMatrixLayerChanged), 0);
}

TEST(PanelHandlers, OnlyTheSelectedDcaAssignSetActs) {
    namespace D = P::kSetupDCAAssign;
    Console c;
    // The DCA key counts the assign sets from one and uses 0 for none, so a key value of 2 selects
    // the set stored at index 1. Edits to that set act at once, while an edit to index 0 is stored
    // without touching the current assignment.
    c.set(M::kBackupKeySelect, 0, K::kKeySelectDCA, 2); // set 1
    EXPECT_EQ(c.write(M::kSetupDCAAssign, 0, D::kDCAAssign3, 40), 0);
    EXPECT_EQ(c.value(M::kSetupDCAAssignCurrent, 0, 2), 0) << "not the selected set";
    EXPECT_EQ(c.write(M::kSetupDCAAssign, 1, D::kDCAAssign3, 40), 0);
    EXPECT_EQ(c.value(M::kSetupDCAAssignCurrent, 0, 2), 40);
    EXPECT_EQ(c.write(M::kSetupDCAAssign, 1, D::kDCAAssign3, -1), 0);
    EXPECT_EQ(c.value(M::kSetupDCAAssignCurrent, 0, 2), 40) << "-1 assigns nothing";
    // Layer and channel assignments are counted from one as well: an input assignment of 2 gives
    // layer 1, and a machine assignment of 5 gives selected channel 4.
    EXPECT_EQ(c.write(M::kSetupDCAAssign, 1, D::kInputChAssign, 2), 0);
    EXPECT_EQ(key(c, K::kKeySelectInLayer), 1);
    EXPECT_EQ(c.write(M::kSetupDCAAssign, 1, D::kMachineAssign, 5), 0);
    EXPECT_EQ(c.memory->selectedChannel(1), 4);
    // This single value sets two things, the selected channel of machine 2 and the stereo layer. A
    // 6 gives 1 for both here, and the 3 used in the next test gives 0 for both.
    EXPECT_EQ(c.write(M::kSetupDCAAssign, 1, D::kStinFxrtnAssign, 6), 0);
    EXPECT_EQ(c.memory->selectedChannel(2), 1);
    EXPECT_EQ(key(c, K::kKeySelectStLayer), 1);
}

TEST(PanelHandlers, SelectingADcaAssignSetAppliesIt) {
    namespace D = P::kSetupDCAAssign;
    Console c;
    // With this preference on, applying a set moves the meter layers together with the fader
    // layers. The right meter layer starts at 1 so that its return to 0 can be seen.
    c.set(M::kSetupPreferenceByte, 0, 0, 1); // meters follow the fader layers
    c.set(M::kBackupKeySelect, 0, K::kKeySelectRightMeterLayer, 1);
    c.set(M::kSetupDCAAssign, 3, D::kDCAAssign1, 12);
    c.set(M::kSetupDCAAssign, 3, D::kDCAAssign2, -1);
    c.set(M::kSetupDCAAssign, 3, D::kInputChAssign, 2);
    c.set(M::kSetupDCAAssign, 3, D::kStinFxrtnAssign, 3);
    // The second assignment holds 9 beforehand. The set has -1 in that place, so the 9 must
    // survive when the set is applied.
    c.set(M::kSetupDCAAssignCurrent, 0, 1, 9);
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectDCA, 4), 0);
    EXPECT_EQ(c.value(M::kSetupDCAAssignCurrent, 0, 0), 12);
    EXPECT_EQ(c.value(M::kSetupDCAAssignCurrent, 0, 1), 9);
    EXPECT_EQ(key(c, K::kKeySelectInLayer), 1);
    EXPECT_EQ(key(c, K::kKeySelectLeftMeterLayer), 1);
    EXPECT_EQ(key(c, K::kKeySelectStLayer), 0);
    EXPECT_EQ(key(c, K::kKeySelectRightMeterLayer), 0);
    EXPECT_EQ(c.memory->selectedChannel(2), 0);
    // Set 0 selects nothing.
    Console z;
    // The set at index 0 is given a value that would show up in the current assignments if key
    // value 0 were mistaken for that index. No module other than key-select may be stored.
    z.set(M::kSetupDCAAssign, 0, D::kDCAAssign1, 12);
    z.set(M::kBackupKeySelect, 0, K::kKeySelectDCA, 1);
    events().clear();
    EXPECT_EQ(z.write(M::kBackupKeySelect, 0, K::kKeySelectDCA, 0), 0);
    for (const Event& ev : eventsOf(kEventValueStored))
        EXPECT_EQ(ev.v[1], M::kBackupKeySelect) << "only the key itself";
}

// The trigger's channel picks the command: 0 for the fader side of a GPI output, 1 for its user
// key, 2 for a fader start channel and 3 for a user key. The value is the number of the item,
// counted from one. That item wins, rivals lose their assignment, the opposite table is updated to
// match, and the trigger returns to 0.
TEST(PanelHandlers, ExclusionCommandsLeaveOneAssignment) {
    namespace G = P::kSetupGPIOutput;
    namespace F = P::kSetupFaderStart;
    namespace U = P::kSetupUserDefine;
    // GPI output 3 (index 2) assigned to user key 7; output 6 held it before, key 10 pointed at
    // output 3.
    {
        Console c;
        c.set(M::kSetupGPIOutput, 2, G::kGPIUdefKey, 7);
        c.set(M::kSetupGPIOutput, 2, G::kGPIUdefMode, 1);
        c.set(M::kSetupGPIOutput, 5, G::kGPIUdefKey, 7);
        c.set(M::kSetupUserDefine, 9, U::kUdefFunc, 27);
        c.set(M::kSetupUserDefine, 9, U::kUdefParam1, 2);
        events().clear();
        // Output index 2 keeps key 7 and mode 1. Index 5 gives up the same key, key index 6
        // receives function 27 with the output index and the mode as its parameters, and key index
        // 9, which named the same output, is cleared.
        EXPECT_EQ(c.write(M::kBackupExcludeTrigger, 1, 0, 3), 0);
        EXPECT_EQ(c.value(M::kBackupExcludeTrigger, 1, 0), 0);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 5, G::kGPIUdefKey), 0);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 2, G::kGPIUdefKey), 7);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 2, G::kGPIUdefMode), 1);
        EXPECT_EQ(c.value(M::kSetupUserDefine, 6, U::kUdefFunc), 27);
        EXPECT_EQ(c.value(M::kSetupUserDefine, 6, U::kUdefParam1), 2);
        EXPECT_EQ(c.value(M::kSetupUserDefine, 6, U::kUdefParam2), 1);
        EXPECT_EQ(c.value(M::kSetupUserDefine, 9, U::kUdefFunc), 0);
        const auto forced = eventsOf(kEventRuleChange);
        ASSERT_EQ(forced.size(), 1u) << "output 6 lost its key";
        EXPECT_EQ(forced[0].v[1], M::kBackupExcludeTrigger);
    }
    // Fader start 5 (channel 4) on GPI output 3 for both parameters; channel 9 used output 3 too.
    {
        // The two tables count differently. A fader start parameter names its output from one, so
        // 3 is output index 2, while the output stores the fader channel from zero, so channel 4
        // stays 4.
        Console c;
        c.set(M::kSetupFaderStart, 4, F::kFaderStartType, 1);
        c.set(M::kSetupFaderStart, 4, F::kFaderStartParam1, 3);
        c.set(M::kSetupFaderStart, 4, F::kFaderStartParam2, 3);
        c.set(M::kSetupFaderStart, 9, F::kFaderStartType, 1);
        c.set(M::kSetupFaderStart, 9, F::kFaderStartParam1, 3);
        c.set(M::kSetupGPIOutput, 7, G::kGPIFaderMode, 1);
        c.set(M::kSetupGPIOutput, 7, G::kGPIFaderCh, 4);
        EXPECT_EQ(c.write(M::kBackupExcludeTrigger, 2, 0, 5), 0);
        EXPECT_EQ(c.value(M::kSetupFaderStart, 9, F::kFaderStartParam1), 0);
        EXPECT_EQ(c.value(M::kSetupFaderStart, 9, F::kFaderStartType), 0);
        // The fader mode is a sum of 1 for parameter 1 and 2 for parameter 2. Channel 4 uses this
        // output for both, hence 3. Output index 7 is released because channel 4 does not name it,
        // and channel 9 loses its type together with its last output.
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 2, G::kGPIFaderMode), 3);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 2, G::kGPIFaderCh), 4);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 7, G::kGPIFaderMode), 0);
        EXPECT_EQ(c.value(M::kSetupFaderStart, 4, F::kFaderStartParam2), 3);
        EXPECT_EQ(c.value(M::kBackupExcludeTrigger, 2, 0), 0);
    }
    // GPI output 1 starts fader 11 by parameter 1: output 2 served both parameters of it.
    {
        Console c;
        c.set(M::kSetupGPIOutput, 0, G::kGPIFaderMode, 1);
        c.set(M::kSetupGPIOutput, 0, G::kGPIFaderCh, 10);
        c.set(M::kSetupGPIOutput, 1, G::kGPIFaderMode, 3);
        c.set(M::kSetupGPIOutput, 1, G::kGPIFaderCh, 10);
        c.set(M::kSetupFaderStart, 20, F::kFaderStartType, 1);
        c.set(M::kSetupFaderStart, 20, F::kFaderStartParam2, 1);
        EXPECT_EQ(c.write(M::kBackupExcludeTrigger, 0, 0, 1), 0);
        // Output index 1 had mode 3 for fader channel 10. The command claims parameter 1, so just
        // that part is taken away and 3 becomes 2, which leaves parameter 2 where it was.
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 1, G::kGPIFaderMode), 2);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 0, G::kGPIFaderMode), 1);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 0, G::kGPIFaderCh), 10);
        EXPECT_EQ(c.value(M::kSetupFaderStart, 10, F::kFaderStartType), 1);
        EXPECT_EQ(c.value(M::kSetupFaderStart, 10, F::kFaderStartParam1), 1);
        EXPECT_EQ(c.value(M::kSetupFaderStart, 20, F::kFaderStartType), 0) << "lost its only output";
    }
    // User key 5 set to GPI output 4 in mode 1: key 9 held the output, output 7 the key.
    {
        // The counting is mixed here too: a user key names its output from zero, so 3 is index 3,
        // while an output names its key from one, so key index 4 is stored as 5.
        Console c;
        c.set(M::kSetupUserDefine, 4, U::kUdefFunc, 27);
        c.set(M::kSetupUserDefine, 4, U::kUdefParam1, 3);
        c.set(M::kSetupUserDefine, 4, U::kUdefParam2, 1);
        c.set(M::kSetupUserDefine, 8, U::kUdefFunc, 27);
        c.set(M::kSetupUserDefine, 8, U::kUdefParam1, 3);
        c.set(M::kSetupGPIOutput, 6, G::kGPIUdefKey, 5);
        EXPECT_EQ(c.write(M::kBackupExcludeTrigger, 3, 0, 5), 0);
        EXPECT_EQ(c.value(M::kSetupUserDefine, 8, U::kUdefFunc), 0);
        EXPECT_EQ(c.value(M::kSetupUserDefine, 4, U::kUdefFunc), 27);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 6, G::kGPIUdefKey), 0);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 3, G::kGPIUdefKey), 5);
        EXPECT_EQ(c.value(M::kSetupGPIOutput, 3, G::kGPIUdefMode), 1);
    }
    // A trigger of 0 changes nothing and stores 0.
    Console c;
    // The answer tells the two cases apart: the commands above return 0 although the trigger reads
    // 0 afterwards, while a written 0 returns kErrSameParam.
    EXPECT_EQ(c.write(M::kBackupExcludeTrigger, 1, 0, 0), kErrSameParam);
    EXPECT_EQ(c.value(M::kBackupExcludeTrigger, 1, 0), 0);
}

// One key press and the keys that must agree after it. Several expected pairs repeat a value from
// the setup, which proves that the press left that key alone.
struct SelectCase {
    const char* name;
    int element, value;
    std::vector<std::pair<int, int>> setup; // key-select elements set first
    std::vector<std::pair<int, int>> expected;
};

// A mix, matrix, output or input key moves the selected channel when the present selection is on
// the same side, input or output. Otherwise it just updates its own family, so matrix key 3 sets
// output 27 but leaves input 12 selected.
TEST(PanelHandlers, SelectionKeysStayConsistent) {
    // These markers send a check to the mix-minus module instead of key-select. They have to stay
    // clear of the real key-select element numbers, or a check of such a key would go to the wrong
    // module.
    const int kMixMinusMix = 1000; // marker: the mix-minus mix channel
    const int kMixMinusInput = 1001;
    // Channels from 64 on are outputs: mixes start at 64, matrices at 88 and stereo channels at
    // 96, and the output key is the channel less 64. Channel 91 is therefore matrix 3 and output
    // 27, and channel 99 is stereo 3 and output 35. Stereo inputs and effect returns go by twos:
    // 57 is 56 + 1, the second channel of effect return 1, and 59 is the second channel of return
    // 2.
    const SelectCase cases[] = {
        {"selecting channel 70 selects mix 7",
         K::kKeySelectSelCh,
         70,
         {{K::kKeySelectIn, 9}},
         {{K::kKeySelectMix, 6},
          {K::kKeySelectOut, 6},
          {kMixMinusMix, 6},
          {K::kKeySelectIn, 9},
          {K::kKeySelectSelCh, 70}}},
        {"selecting effect return channel 57",
         K::kKeySelectSelCh,
         57,
         {},
         {{K::kKeySelectIn, 57}, {K::kKeySelectFxRtn1, 1}, {kMixMinusInput, 57}}},
        {"selecting stereo input channel 51",
         K::kKeySelectSelCh,
         51,
         {},
         {{K::kKeySelectIn, 51}, {K::kKeySelectStereoIn2, 1}}},
        {"selecting stereo channel 99",
         K::kKeySelectSelCh,
         99,
         {},
         {{K::kKeySelectStereo, 3}, {K::kKeySelectStereoB, 1}, {K::kKeySelectOut, 35}}},
        {"stereo B key selects channel 99",
         K::kKeySelectStereoB,
         1,
         {},
         {{K::kKeySelectSelCh, 99}, {K::kKeySelectStereo, 3}}},
        {"matrix key while an input is selected",
         K::kKeySelectMatrix,
         3,
         {{K::kKeySelectSelCh, 12}},
         {{K::kKeySelectOut, 27}, {K::kKeySelectSelCh, 12}}},
        {"matrix key while an output is selected",
         K::kKeySelectMatrix,
         3,
         {{K::kKeySelectSelCh, 70}},
         {{K::kKeySelectOut, 27}, {K::kKeySelectSelCh, 91}}},
        {"output key 33 while an output is selected",
         K::kKeySelectOut,
         33,
         {{K::kKeySelectSelCh, 64}},
         {{K::kKeySelectStereo, 1}, {K::kKeySelectStereoA, 1}, {K::kKeySelectSelCh, 97}}},
        {"input key while an input is selected",
         K::kKeySelectIn,
         61,
         {{K::kKeySelectSelCh, 3}},
         {{K::kKeySelectSelCh, 61}, {K::kKeySelectFxRtn3, 1}}},
        {"input key while an output is selected",
         K::kKeySelectIn,
         5,
         {{K::kKeySelectSelCh, 80}},
         {{K::kKeySelectSelCh, 80}}},
        {"effect return 2, second channel",
         K::kKeySelectFxRtn2,
         1,
         {},
         {{K::kKeySelectSelCh, 59}, {K::kKeySelectIn, 59}, {kMixMinusInput, 59}}},
        {"mix key while an output is selected",
         K::kKeySelectMix,
         4,
         {{K::kKeySelectSelCh, 90}},
         {{K::kKeySelectSelCh, 68}, {K::kKeySelectOut, 4}}},
    };
    for (const SelectCase& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        for (const auto& s : k.setup)
            c.set(M::kBackupKeySelect, 0, s.first, s.second);
        EXPECT_EQ(c.write(M::kBackupKeySelect, 0, k.element, k.value), 0);
        for (const auto& x : k.expected) {
            if (x.first == kMixMinusMix) {
                EXPECT_EQ(c.value(M::kBackupMixMinus, 0, P::kBackupMixMinus::kMixChannel), x.second);
            } else if (x.first == kMixMinusInput) {
                EXPECT_EQ(c.value(M::kBackupMixMinus, 0, P::kBackupMixMinus::kInputChannel), x.second);
            } else {
                EXPECT_EQ(key(c, x.first), x.second) << "element " << x.first;
            }
        }
    }
}

TEST(PanelHandlers, SelectionMovesCancelShortcutsAndCarryTheKeyInCue) {
    namespace X = P::kBackupToMatrix;
    Console c;
    EXPECT_EQ(c.write(M::kBackupToMatrix, 0, X::kToMatrixShortCut, 1), 0);
    ASSERT_EQ(key(c, K::kKeySelectMixLayer), 1);
    // Moving the selection releases the shortcut like a normal release and puts the layer back to
    // 0. A layer change by hand, in contrast, drops the shortcut without restoring anything.
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectSelCh, 20), 0);
    EXPECT_EQ(c.value(M::kBackupToMatrix, 0, X::kToMatrixShortCut), 0);
    EXPECT_EQ(key(c, K::kKeySelectMixLayer), 0) << "the shortcut's layer change is undone";

    // With the key-in cue indicator on and a key-in cue active, selecting an effect return
    // switches every key-in cue off.
    Console k;
    k.set(M::kBackupIndicator, 7, 0, 1);
    k.set(M::kSetupCueKeyIn, 3, 0, 1);
    EXPECT_EQ(k.write(M::kBackupKeySelect, 0, K::kKeySelectSelCh, 57), 0);
    EXPECT_EQ(k.value(M::kSetupCueKeyIn, 3, 0), 0);
}

// The preference chooses what a meter layer follows. With 1 the left meter follows the input layer
// and the right meter the stereo layer, each on its own. With 0 the fader layers have no influence
// and the two meter layers follow each other.
TEST(PanelHandlers, MeterLayersFollowByPreference) {
    struct Case {
        int preference, element, value, meter, expected;
    };
    const Case cases[] = {
        {1, K::kKeySelectInLayer, 1, K::kKeySelectLeftMeterLayer, 1},
        {1, K::kKeySelectStLayer, 1, K::kKeySelectRightMeterLayer, 1},
        {0, K::kKeySelectInLayer, 1, K::kKeySelectLeftMeterLayer, 0},
        {0, K::kKeySelectLeftMeterLayer, 1, K::kKeySelectRightMeterLayer, 1},
        {1, K::kKeySelectLeftMeterLayer, 1, K::kKeySelectRightMeterLayer, 0},
        {0, K::kKeySelectRightMeterLayer, 1, K::kKeySelectLeftMeterLayer, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "preference " << k.preference << " element " << k.element);
        Console c;
        c.set(M::kSetupPreferenceByte, 0, 0, k.preference);
        if (k.value == 0)
            c.set(M::kBackupKeySelect, 0, k.element, 1);
        EXPECT_EQ(c.write(M::kBackupKeySelect, 0, k.element, k.value), 0);
        EXPECT_EQ(key(c, k.meter), k.expected);
    }
    // The rest of the test uses one console for keys that act on other modules. With preference 21
    // on, the meter layer follows the mix layer, and the peak hold key is copied into the meter
    // setup.
    Console c;
    c.set(M::kSetupPreference, 21, 0, 1);
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectMixLayer, 1), 0);
    EXPECT_EQ(key(c, K::kKeySelectMeterLayer), 1);
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectPeakHold, 1), 0);
    EXPECT_EQ(c.value(M::kSetupMeterSetup, 0, P::kSetupMeterSetup::kMeterSetupPeakHold), 1);
    // The remote keys are numbered from one and the remotes from zero, so key 3 ends the learn
    // mode of remote index 2.
    c.set(M::kSetupRemote, 2, P::kSetupRemote::kSetupRemoteFdLearn, 1);
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectSelRmt3, 1), 0);
    EXPECT_EQ(c.value(M::kSetupRemote, 2, P::kSetupRemote::kSetupRemoteFdLearn), 0);
    // Changing the mute and DCA group key ends an output EQ cue use that is still on and resets
    // the assign number from 5 to 0.
    c.set(M::kBackupUseCue, 0, C::kUseCueOutEQ, 1);
    c.set(M::kBackupMuteDCAAssignNum, 0, 0, 5);
    EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectMuteDCAGroup, 1), 0);
    EXPECT_EQ(c.value(M::kBackupUseCue, 0, C::kUseCueOutEQ), 0);
    EXPECT_EQ(c.value(M::kBackupMuteDCAAssignNum, 0, 0), 0);
}

// What the key-select rule writes is kept by the map: the encoder follows every mix.
TEST(PanelHandlers, TheEncoderMixHoldsEveryMix) {
    Console c;
    // An element stored as a bit can hold just 0 and 1, so mixes 6 and 23 would not survive in it.
    // The storage kind is asserted first because the loop depends on it.
    ASSERT_NE(c.e(M::kBackupKeySelect).storageKind(K::kKeySelectEncMix), kStorageBit);
    c.set(M::kSetupPreference, 42, 0, 1);
    // Mix 1 would fit into a single bit, while 6 and 23 need more room, and 23 is the last mix
    // before the matrices start at channel 88. Both value and the read path must return the full
    // number.
    for (int mix : {1, 6, 23}) {
        SCOPED_TRACE(mix);
        EXPECT_EQ(c.write(M::kBackupKeySelect, 0, K::kKeySelectSelCh, 64 + mix), 0);
        EXPECT_EQ(key(c, K::kKeySelectEncMix), mix);
        EXPECT_EQ(c.read(M::kBackupKeySelect, 0, K::kKeySelectEncMix), mix);
    }
}

// The last argument of readRaw selects the memory, 0 for the live one and 1 for the preview. The
// switch is called directly here, so the test controls when each of the four changes takes place
// and can look at the dirty marks in between.
TEST(PanelHandlers, PreviewResendsEveryDifferenceAndRaisesEvent41) {
    Console c;
    CElement& fader = c.e(M::kInputFader);
    c.set(M::kInputFader, 3, 0, 100);
    c.set(M::kBackupKeySelect, 0, K::kKeySelectFaderFlip, 1); // pending for the console
    events().clear();
    NSRules::switchPreviewByRule(c.elements(), true, kClientAll);
    ASSERT_EQ(key(c, K::kKeySelectPreview), 1);
    EXPECT_EQ(fader.readRaw(3, 0, 1), 100) << "the preview starts as a copy of the live memory";
    EXPECT_FALSE(fader.testDirty(3, 0, kClientConsole, false)) << "nothing of the preview copy is dirty";
    EXPECT_TRUE(c.e(M::kBackupKeySelect).testDirty(0, K::kKeySelectFaderFlip, kClientConsole, false))
        << "a module without a preview copy keeps what it has not sent";

    // While the preview is on, the checked write lands in the preview copy. The live fader must
    // still read 100, and the fader backup read through value shows the new 600.
    EXPECT_EQ(c.write(M::kInputFader, 3, 0, 600), 0);
    EXPECT_EQ(fader.readRaw(3, 0, 0), 100) << "the live memory is untouched";
    EXPECT_EQ(c.value(M::kBackupInputFader, 3, 0), 600);

    NSRules::switchPreviewByRule(c.elements(), false, kClientAll);
    ASSERT_EQ(key(c, K::kKeySelectPreview), 0);
    // Marks from the first round are removed before the second preview. After the write of 300
    // they are removed again, so a mark found at the end must have been set by leaving the
    // preview.
    fader.clearAllDirty(kClientAll);
    NSRules::switchPreviewByRule(c.elements(), true, kClientAll);
    EXPECT_EQ(c.write(M::kInputFader, 5, 0, 300), 0);
    fader.clearAllDirty(kClientAll); // preview's own marks
    NSRules::switchPreviewByRule(c.elements(), false, kClientAll);
    // Fader 5 was 300 in the preview and is 0 live, so observers have to be told the live value
    // again. Fader 4 is the same in both memories and gets no mark, which shows that the resend is
    // limited to differences.
    EXPECT_EQ(c.value(M::kInputFader, 5, 0), 0);
    EXPECT_TRUE(fader.testDirty(5, 0, kClientObservers, false)) << "the live value is observed again";
    EXPECT_FALSE(fader.testDirty(4, 0, kClientObservers, false));

    const auto switched = eventsOf(kEventPreviewSwitched);
    // The log was emptied before the first switch, so on, off, on and off give four events. The
    // first number of an event is the new preview state, followed by the module and element of the
    // preview key.
    ASSERT_EQ(switched.size(), 4u);
    const std::int32_t on[5] = {1, M::kBackupKeySelect, K::kKeySelectPreview, 0, 0};
    const std::int32_t off[5] = {0, M::kBackupKeySelect, K::kKeySelectPreview, 0, 0};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(switched[0].v[i], on[i]) << i;
        EXPECT_EQ(switched[1].v[i], off[i]) << i;
    }
    EXPECT_EQ(switched[0].clientMask, kClientAll);
}

TEST(PanelHandlers, EndingPreviewCarriesTheSceneBookkeepingIntoTheLiveMemory) {
    namespace L = P::kBackupLibrary;
    Console c;
    CElement& state = c.e(M::kBackupLibrary);
    NSRules::switchPreviewByRule(c.elements(), true, kClientAll);
    // What the scene library keeps while previewed (the library's own writes in the preview).
    c.set(M::kBackupLibrary, 0, L::kLibLast, 7);
    c.set(M::kBackupLibrary, 0, L::kLibStoreUndoNum, 7);
    c.set(M::kBackupLibrary, 0, L::kLibUndoStatus, 3);
    c.set(M::kBackupLibraryTitle, 7, 1, 0x41424344);
    // This confirms that the values set above went to the preview copy. Without it the checks
    // after the switch could pass on values that were in the live memory all along.
    ASSERT_EQ(state.readRaw(0, L::kLibLast, 0), 0);
    // The flag tells the switch that a scene was stored during the preview. It has to be set
    // before the preview ends, since that is when the bookkeeping is carried over.
    c.library(NSRules::kLibScene)->setStoredFlag(true); // a store made in the preview
    NSRules::switchPreviewByRule(c.elements(), false, kClientAll);
    // The last scene of the preview becomes the current scene of the live memory, so kLibLast 7
    // arrives as kLibNow 7. The undo status goes from 3 to 2 on the way, and the title of scene 7
    // is copied along so that number and name stay together.
    EXPECT_EQ(state.readRaw(0, L::kLibNow, 0), 7);
    EXPECT_EQ(state.readRaw(0, L::kLibStoreUndoNum, 0), 7);
    EXPECT_EQ(state.readRaw(0, L::kLibUndoStatus, 0), 2) << "the store's own undo is not carried";
    EXPECT_EQ(c.e(M::kBackupLibraryTitle).readRaw(7, 1, 0), 0x41424344);
    // The carried status must also reach the console's display, so writing it into the live memory
    // is not enough: it has to be marked as unsent.
    EXPECT_TRUE(state.testDirty(0, L::kLibUndoStatus, kClientConsole, false));
    // Starting a preview clears the scene library's marks.
    NSRules::switchPreviewByRule(c.elements(), true, kClientAll);
    EXPECT_FALSE(c.library(NSRules::kLibScene)->storedFlag());
}
