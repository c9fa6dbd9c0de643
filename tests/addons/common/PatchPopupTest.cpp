// The searchable pop-up and the patch confirmations on the console link's
// memory API over the real map, with the host's preferences and the user's
// answers of the tests' own.

#include "addons/common/CSearchablePopup.h"
#include "addons/common/PatchConfirmations.h"
#include "memapi/host/IPrefsQuery.h"
#include "platform/utilities/UserPrompts.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace link_test;
using test_support::processUntil;

namespace {

constexpr short kOmniOutSrc = 127; // kPatchInOMNIOutSrc, one source per OMNI output
// Sources the input side of the patch holds (the others move to the output side).
constexpr int kInputSide = 93;
constexpr short kSlotOutSrc = 128; // kPatchInSlotOutSrc, 16 per slot
constexpr short kPatchInInput = 125;
constexpr int kKeep = int(0x80000008u);

class Prefs : public IPrefsQuery {
public:
    QMap<int, QVariant> values;
    QList<int> asked;
    QVariant value(int key) override {
        asked.append(key);
        return values.value(key);
    }
    long setValue(int key, const QVariant& v) override {
        values[key] = v;
        return 0;
    }
    long save(QDataStream*, int) override { return 0; }
    long load(QDataStream*, int) override { return 0; }
};

using Answers = test_support::PromptAnswers;

class PatchPopupTest : public ::testing::Test {
protected:
    void SetUp() override { api->MAPI_associate(nullptr, &prefs, 0, nullptr); }
    void TearDown() override { api->MAPI_associate(nullptr, nullptr, 0, nullptr); }

    int omni(int output) { return api->MAPI_getValue(kOmniOutSrc, 0, short(output), false, nullptr); }
    void setOmni(int output, int source) {
        ASSERT_EQ(
            api->MAPI_setValue(kOmniOutSrc, 0, short(output), source, api->MAPI_dirtyMaskAll(nullptr), 0),
            kMAPI_OK);
    }
    QString text(int type, int value, int channel) {
        QString out;
        api->MAPI_valueText(short(channel), type, &out, nullptr, value, false, 0, 0);
        return out;
    }

    // A pop-up over the 24 OMNI outputs (choice k: output k) for source value.
    struct Omni {
        QWidget window;
        CPopup_zel7a* popup;
        CSearchablePopup searchable{nullptr};
    };
    std::unique_ptr<Omni> omniPopup(int value) {
        auto o = std::make_unique<Omni>();
        o->popup = new CPopup_zel7a(&o->window, "outPatch");
        QStringList labels{QStringLiteral("NONE")};
        for (int i = 1; i <= 24; ++i)
            labels << QStringLiteral("OMNI%1").arg(i);
        o->popup->setLabels(labels.join(u';'));
        o->searchable.setPopup(o->popup, false);
        o->searchable.addGroup(kOmniOutSrc, 0, 1, 24, 0, 0, 0);
        o->searchable.setCurrentValue(value);
        o->searchable.setMemAPI(api.get());
        return o;
    }

    MemAPIPtr api = makeMemAPI();
    Prefs prefs;
};

TEST_F(PatchPopupTest, ShowsAndMovesTheDestinationHoldingTheSource) {
    constexpr int kSource = kInputSide + 5;
    auto o = omniPopup(kSource);
    EXPECT_EQ(o->popup->currentSelection(), 0) << "no output holds the source";

    // A change in memory moves the selection, and is not taken as a choice.
    setOmni(3, kSource);
    ASSERT_TRUE(processUntil([&] { return o->popup->currentSelection() == 4; }));
    EXPECT_EQ(omni(3), kSource);

    // The user's choice moves the source to output 9.
    o->popup->setSelection(10);
    EXPECT_EQ(omni(3), 0);
    EXPECT_EQ(omni(9), kSource);
    EXPECT_EQ(o->popup->currentSelection(), 10);

    // Two outputs holding it: the first is shown; a choice clears both.
    setOmni(1, kSource);
    ASSERT_TRUE(processUntil([&] { return o->popup->currentSelection() == 2; }));
    o->popup->setSelection(6);
    EXPECT_EQ(omni(1), 0);
    EXPECT_EQ(omni(9), 0);
    EXPECT_EQ(omni(5), kSource);

    // "None" clears and writes nothing.
    o->searchable.setValue(0);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(omni(i), 0) << i;
}

TEST_F(PatchPopupTest, AChoiceBeyondTheLastChangesNothing) {
    constexpr int kSource = kInputSide + 7;
    auto o = omniPopup(kSource);
    setOmni(2, kSource);
    setOmni(4, kInputSide + 9);
    EXPECT_FALSE(o->searchable.applySelection(25, kSource));
    EXPECT_EQ(omni(2), kSource) << "the patch is kept";
    EXPECT_EQ(omni(4), kInputSide + 9);
    EXPECT_TRUE(o->searchable.applySelection(24, kSource));
    EXPECT_EQ(omni(23), kSource);
    EXPECT_EQ(omni(2), 0);
}

TEST_F(PatchPopupTest, ValuesAreStoredWithTheOffsetOfTheirSide) {
    // Two groups: slot 0's outputs, then OMNI outputs 1 to 24 with an offset
    // of 1 above the threshold 110.
    QWidget window;
    auto* popup = new CPopup_zel7a(&window, "slotPatch");
    QStringList labels{QStringLiteral("NONE")};
    for (int i = 1; i <= 40; ++i)
        labels << QString::number(i);
    popup->setLabels(labels.join(u';'));
    CSearchablePopup searchable(nullptr);
    searchable.setPopup(popup, false);
    searchable.addGroup(kSlotOutSrc, 0, 16, 1, 0, 0, 0);
    searchable.addGroup(kOmniOutSrc, 0, 1, 24, 0, 110, 1);
    searchable.setMemAPI(api.get());
    const struct {
        int current, choice;
        short element, parameter, channel;
        int stored;
    } cases[] = {
        {120, 3, kSlotOutSrc, 2, 0, 120},  // slot output 3: no threshold
        {120, 17, kOmniOutSrc, 0, 0, 121}, // OMNI 1: 120 is above 110
        {100, 18, kOmniOutSrc, 0, 1, 100}, // OMNI 2: 100 is below
    };
    for (const auto& c : cases) {
        searchable.setCurrentValue(c.current);
        ASSERT_TRUE(searchable.applySelection(c.choice, c.current));
        EXPECT_EQ(api->MAPI_getValue(c.element, c.parameter, c.channel, false, nullptr), c.stored)
            << c.choice;
        searchable.updateSelection(c.current);
        EXPECT_EQ(popup->currentSelection(), c.choice) << "found again with the same offset";
    }
}

TEST_F(PatchPopupTest, InputPatchAsksOnlyAsThePreferencesSay) {
    QWidget window;
    auto* popup = new CPopup_zel7a(&window, "patchinput_popup");
    popup->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
    api->MAPI_bindChildProxies(popup, 0);
    NSPatchCommon::InPatchIConfirmUserAction confirm(api.get(), &window, popup);
    Answers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);

    // Neither preference: applied at once, nothing read.
    EXPECT_EQ(confirm.confirm(popup, 1, 2), 0);
    EXPECT_TRUE(answers.questions.isEmpty());

    // Always ask: "No" keeps the old choice, "Yes" applies.
    prefs.values[kPrefConfirmPatchChange] = true;
    EXPECT_EQ(confirm.confirm(popup, 1, 2), kKeep);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0],
              QStringLiteral("Change Patch?\n[CH 1] : %1 -> %2").arg(text(15, 1, 0), text(15, 2, 0)));
    EXPECT_EQ(answers.captions[0], QStringLiteral("Confirmation"));
    EXPECT_EQ(text(23, 0, 0), QStringLiteral("CH 1"));
    answers.answer = QMessageBox::Yes;
    EXPECT_EQ(confirm.confirm(popup, 1, 2), 0);

    // Only on replacing: asks when the channel has a patch.
    prefs.values[kPrefConfirmPatchChange] = false;
    prefs.values[kPrefConfirmPatchReplace] = true;
    answers.questions.clear();
    ASSERT_EQ(api->MAPI_setValue(kPatchInInput, 0, 0, 0, api->MAPI_dirtyMaskAll(nullptr), 0), kMAPI_OK);
    EXPECT_EQ(confirm.confirm(popup, 0, 3), 0);
    EXPECT_TRUE(answers.questions.isEmpty()) << "an unpatched channel";
    ASSERT_EQ(api->MAPI_setValue(kPatchInInput, 0, 0, 4, api->MAPI_dirtyMaskAll(nullptr), 0), kMAPI_OK);
    answers.answer = QMessageBox::No;
    EXPECT_EQ(confirm.confirm(popup, 4, 3), kKeep);
    EXPECT_EQ(answers.questions.size(), 1);
}

TEST_F(PatchPopupTest, OutputPatchNamesThePatchItWouldCancel) {
    constexpr int kSource = 1;
    auto o = omniPopup(kSource);
    NSPatchCommon::OutPatchIConfirmUserAction confirm(api.get(), &o->window, &o->searchable);
    Answers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    prefs.values[kPrefConfirmPatchReplace] = true;
    // The initial setup feeds OMNI outputs 1-22 from the output side; this test starts from
    // unpatched outputs.
    constexpr short kOutputSideOmniSrc = 135; // kPatchOutOMNIOutSrc
    for (short output = 0; output < 24; output++)
        ASSERT_EQ(api->MAPI_setValue(kOutputSideOmniSrc, 0, output, 0, api->MAPI_dirtyMaskAll(nullptr), 0),
                  kMAPI_OK);

    // An unpatched source to a free port: applied at once.
    EXPECT_EQ(confirm.confirm(nullptr, 0, 1), 0);
    EXPECT_TRUE(answers.questions.isEmpty());

    // A port another source feeds: asks, naming that source.
    setOmni(0, 7);
    EXPECT_EQ(confirm.confirm(nullptr, 0, 1), kKeep);
    ASSERT_EQ(answers.questions.size(), 1);
    const QString name = text(23, kSource, kSource);
    const QString port = text(25, 1, kSource);
    EXPECT_EQ(answers.questions[0],
              QStringLiteral("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to "
                             "%3.\n\nYes to cancel the current %1 output patches.")
                  .arg(name, text(25, 0, kSource), port, text(17, 7, kSource)));

    // The fixed sources have names of their own.
    EXPECT_EQ(NSPatchCommon::fixedSourceName(103), QStringLiteral("OSC"));
    EXPECT_EQ(NSPatchCommon::fixedSourceName(106), QStringLiteral("CUE R"));
    EXPECT_TRUE(NSPatchCommon::fixedSourceName(107).isEmpty());
    o->searchable.setCurrentValue(103);
    answers.questions.clear();
    confirm.confirm(nullptr, 2, 1);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].startsWith(QStringLiteral("Change patch?\n[OSC] : ")));
}

// Channel names taken from the user may hold "%1": they are put into the
// question as they stand.
class PercentNamesMemAPI : public OrlanIMemAPI {
public:
    PercentNamesMemAPI() : OrlanIMemAPI(nullptr, kIMemAPIInterfaceID, false, shortTiming()) {}
    long MAPI_valueText(short channel, int displayType, QString* text, QPixmap* picture, int value, bool raw,
                        short element, short parameter) override {
        if (displayType == 23 && text) {
            *text = QStringLiteral("Vox %1 %2");
            return kMAPI_OK;
        }
        return OrlanIMemAPI::MAPI_valueText(channel, displayType, text, picture, value, raw, element,
                                            parameter);
    }
};

TEST_F(PatchPopupTest, NamesHoldingPlaceholdersAreNotFilledAgain) {
    MemAPIPtr percent(new PercentNamesMemAPI);
    Prefs always;
    always.values[kPrefConfirmPatchChange] = true;
    percent->MAPI_associate(nullptr, &always, 0, nullptr);
    QWidget window;
    auto* popup = new CPopup_zel7a(&window, "patchinput_popup");
    NSPatchCommon::InPatchIConfirmUserAction confirm(percent.get(), &window, popup);
    Answers answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    confirm.confirm(popup, 0, 1);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].startsWith(QStringLiteral("Change Patch?\n[Vox %1 %2] : ")))
        << answers.questions[0].toStdString();
    percent->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

} // namespace
