// The patch helpers on the console link's memory API over the real map.

#include "addons/common/PatchHelpers.h"
#include "memapi/TNameObserver_zel7a.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace link_test;
using namespace NSPatchCommon;

namespace {

// Checks the patch helpers' bus names, channel-name binding, slot frame states, grid addresses and
// label colours against a memory API and real widgets. Tests turn an address name into an element
// and parameter through resolved(), and the slot frame test writes its inputs through set(), which
// resolves the name, stores the value and reads it back. Expected values come from literal tables
// or from asking the same memory API directly. googletest builds a new fixture for each test, so
// values written by one test do not reach the next. Widgets are deleted by the stack-allocated
// parent above them.
class PatchHelpersTest : public ::testing::Test {
protected:
    // The row goes in as -1/-1 and comes back holding the element and parameter found. EXPECT is
    // used because ASSERT cannot return from a function with a result, so a failed lookup is
    // reported and the row is still returned.
    IMemAPI::TAddressTableRow resolved(const char* name) {
        IMemAPI::TAddressTableRow table[] = {{name, -1, -1}, {nullptr, -1, -1}};
        EXPECT_EQ(api->MAPI_resolveAddressTable(table), kMAPI_OK) << name;
        return table[0];
    }
    // Writes channel 0 only. A failed ASSERT leaves this function, not the calling test, which
    // carries on with its next step.
    void set(const char* name, int value) {
        const auto a = resolved(name);
        ASSERT_EQ(api->MAPI_setValue(a.element, a.parameter, 0, value, api->MAPI_dirtyMaskAll(nullptr), 0),
                  kMAPI_OK)
            << name;
        ASSERT_EQ(api->MAPI_getValue(a.element, a.parameter, 0, false, nullptr), value) << name;
    }
    MemAPIPtr api = makeMemAPI();
};

TEST_F(PatchHelpersTest, BusNamesWithoutMemory) {
    const struct {
        int bus;
        // Single-digit numbers are padded with a space to keep the width: "MIX 9", then "MIX10".
        // Zero and negative buses still take the MIX form, while 44 and above give an empty name.
        const char* name;
    } cases[] = {{1, "MIX 1"},  {9, "MIX 9"},      {10, "MIX10"},    {24, "MIX24"}, {25, "MTRX 1"},
                 {33, "ST AL"}, {37, "MONITOR L"}, {40, "TALKBACK"}, {41, "OSC"},   {43, "CUE R"},
                 {0, "MIX 0"},  {-3, "MIX -3"},    {44, ""},         {200, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(busName(nullptr, false, c.bus), QString::fromLatin1(c.name)) << c.bus;
}

TEST_F(PatchHelpersTest, BusNamesFromMemory) {
    EXPECT_EQ(busName(nullptr, true, 5), QString()) << "no memory API, no name";
    for (int bus : {1, 10, 25, 43}) {
        QString expected;
        // Buses count from 1 but the value passed to memory counts from 0, so bus 10 asks for
        // value 9.
        api->MAPI_valueText(0, 23, &expected, nullptr, bus - 1, false, 0, 0);
        // Without this check, two empty strings would pass the comparison below.
        EXPECT_FALSE(expected.isEmpty()) << bus;
        EXPECT_EQ(busName(api.get(), true, bus), expected) << bus;
    }
    // The labels below a parent all show bus + 1's name.
    QWidget parent;
    auto* a = new CLabelDisplay_zel7a(&parent, "a");
    // The plain widget in between puts b two levels down, so the helper has to search the whole
    // tree and not just direct children.
    auto* inner = new QWidget(&parent);
    auto* b = new CLabelDisplay_zel7a(inner, "b");
    setBusNameLabels(api.get(), &parent, 4);
    EXPECT_EQ(a->text(), busName(api.get(), true, 5));
    EXPECT_EQ(b->text(), a->text());
}

TEST_F(PatchHelpersTest, ChannelNamesBindToTheirShortName) {
    const struct {
        int channel;
        // The address starts with the channel inside its own element as two hex digits: 74 is mix
        // channel 10, hence "0a", and 99 is stereo output 3, hence "03".
        const char* address;
        const char* name;
        int resolvedChannel;
        QColor colour;
    } cases[] = {{5, "05kNameInputChannel/kNameShort", "kNameInputChannel/kNameShort", 5, QColor(0, 255, 0)},
                 {74, "0akNameMixModule/kNameShort", "kNameMixModule/kNameShort", 10, QColor(255, 165, 165)},
                 {99, "03kNameStereoOutModule/kNameShort", "kNameStereoOutModule/kNameShort", 3,
                  QColor(255, 165, 165)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        QWidget window;
        auto* editor = new CNameEditor_zel7a(&window, "name");
        connectChannelName(editor, c.channel, api.get());
        auto* observer = editor->findChild<TNameObserver_zel7a*>();
        ASSERT_NE(observer, nullptr);
        EXPECT_EQ(observer->namedAddress(), QString::fromLatin1(c.address));
        EXPECT_EQ(editor->maxLength(), 4);
        EXPECT_EQ(editor->palette().color(QPalette::Text), c.colour);
        // The observer's element, parameter and channel are compared only after binding, which
        // resolves its named address.
        ASSERT_EQ(api->MAPI_bindChildProxies(&window, 0), kMAPI_OK);
        const auto expected = resolved(c.name);
        EXPECT_EQ(observer->element, expected.element);
        EXPECT_EQ(observer->parameter, expected.parameter);
        EXPECT_EQ(observer->channel, c.resolvedChannel);

        // A name typed in reaches memory; memory's name comes back.
        editor->setText(QStringLiteral("Ab1"));
        // Setting the text does not press Return, so the signal is emitted by hand to commit the
        // name.
        emit editor->returnPressed();
        EXPECT_EQ(api->MAPI_getValue(expected.element, expected.parameter, short(c.resolvedChannel), false,
                                     nullptr),
                  TNameObserver_zel7a::packWord(QStringLiteral("Ab1"), 0));
    }

    QWidget window;
    auto* readOnly = new CNameEditor_zel7a(&window, "osc");
    // Channel 100 has a fixed name: the editor becomes read-only and gets no observer, so typing
    // cannot reach memory.
    connectChannelName(readOnly, 100, api.get());
    EXPECT_TRUE(readOnly->isReadOnly());
    EXPECT_EQ(readOnly->findChild<TNameObserver_zel7a*>(), nullptr);

    auto* untouched = new CNameEditor_zel7a(&window, "none");
    const int maxLength = untouched->maxLength();
    // Channels outside the known range, on either side, must leave the editor exactly as it was
    // built.
    for (int channel : {107, -1}) {
        connectChannelName(untouched, channel, api.get());
        EXPECT_FALSE(untouched->isReadOnly());
        EXPECT_EQ(untouched->maxLength(), maxLength);
        EXPECT_EQ(untouched->findChild<TNameObserver_zel7a*>(), nullptr);
    }
    connectChannelName(nullptr, 5, api.get());
}

TEST_F(PatchHelpersTest, SlotFrameRows) {
    const struct {
        // Machine 0 takes its states from the two ports, input from inPort and output from
        // outPort: port 0 gives 2, port 5 gives 1, and ports 1, 2 and 6 give 0. So ports 0/5
        // expect 2/1. Other machines go by type, and the zeros in their port columns are never
        // written.
        int machine, type, inPort, outPort, input, output;
    } rows[] = {
        {1, 2, 0, 0, 0, 0}, {1, 3, 0, 0, 1, 1}, {1, 4, 0, 0, 2, 1}, {1, 5, 0, 0, 2, 1}, {1, 6, 0, 0, 2, 2},
        {2, 4, 0, 0, 2, 2}, {2, 5, 0, 0, 2, 2}, {2, 6, 0, 0, 1, 1}, {2, 2, 0, 0, 2, 2}, {0, 0, 1, 2, 0, 0},
        {0, 0, 5, 5, 1, 1}, {0, 0, 6, 6, 0, 0}, {0, 0, 0, 5, 2, 1}, {0, 0, 0, 0, 2, 2},
    };
    QWidget window;
    auto* frame = new StateDisplayWidget_zel7a(&window, "frame");
    frame->setnSubImages(3);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.machine << "/" << r.type << " ports " << r.inPort << "/" << r.outPort);
        set("kSetupDIOCascade/kDIOMachineID", r.machine);
        // Only the settings that matter to the machine are written; the rest keep the previous
        // row's values. Row 0/0 with ports 1/2 therefore runs with cascade type 2 left over from
        // the row before it.
        if (r.machine != 0)
            set("kSetupDIOCascade/kDIOCascadeType", r.type);
        else {
            set("kQRXSetup/kQRXInPort", r.inPort);
            set("kQRXSetup/kQRXOutPort", r.outPort);
        }
        showSlotFrameState(api.get(), frame, false);
        EXPECT_EQ(frame->value(), r.input);
        showSlotFrameState(api.get(), frame, true);
        EXPECT_EQ(frame->value(), r.output);
    }
    // A null API or frame must simply be survived; there is no result to compare.
    showSlotFrameState(nullptr, frame, true);
    showSlotFrameState(api.get(), nullptr, true);
}

TEST_F(PatchHelpersTest, GridAddressesChannelByChannel) {
    QWidget window;
    auto* grid = new CGrid_zel7a(&window, "grid");
    grid->setNamedAddress(QStringLiteral("kPatchInSlotOutSrc/kSlotOut1"));
    ASSERT_EQ(api->MAPI_bindChildProxies(&window, 0), kMAPI_OK);

    IMemAPI::TAddressTableRow rows[] = {resolved("kPatchInOMNIOutSrc/kPatchOut"),
                                        resolved("kPatchInSlotOutSrc/kSlotOut1")};
    // The number of addresses is the product of the first two fields: 24 x 1 = 24 for the OMNI
    // outputs and 4 x 16 = 64 for the slot outputs, 88 together.
    const TGridRange ranges[] = {{24, 1, 0, 0}, {4, 16, 0, 0}};
    EXPECT_EQ(appendGridAddresses(grid, rows, ranges, 1), 24);
    EXPECT_EQ(grid->appendedAddressCount(), 24);
    // Advancing both pointers by one appends just the second row with its own range, on top of the
    // 24 already there.
    EXPECT_EQ(appendGridAddresses(grid, rows + 1, ranges + 1, 1), 64);
    EXPECT_EQ(grid->appendedAddressCount(), 88);

    // With a count of 2, valid arguments would add another 88 addresses; any null argument adds
    // none.
    EXPECT_EQ(appendGridAddresses(nullptr, rows, ranges, 2), 0);
    EXPECT_EQ(appendGridAddresses(grid, nullptr, ranges, 2), 0);
    EXPECT_EQ(appendGridAddresses(grid, rows, nullptr, 2), 0);
    EXPECT_EQ(grid->appendedAddressCount(), 88);
}

TEST_F(PatchHelpersTest, LabelColours) {
    QWidget parent;
    auto* a = new CLabelDisplay_zel7a(&parent, "a");
    auto* inner = new QWidget(&parent);
    auto* b = new CLabelDisplay_zel7a(inner, "b");
    const QColor fg(1, 2, 3), bg(4, 5, 6);
    // With the last argument false only the given widget is considered, so the labels below this
    // plain parent keep their colours.
    setLabelColors(&parent, fg, bg, false); // not a label: nothing
    EXPECT_NE(a->palette().color(a->foregroundRole()), fg);
    setLabelColors(b, fg, bg, false);
    EXPECT_EQ(b->palette().color(b->foregroundRole()), fg);
    EXPECT_EQ(b->palette().color(b->backgroundRole()), bg);
    EXPECT_NE(a->palette().color(a->foregroundRole()), fg);
    // The colours are swapped here so that b's colours from the earlier call cannot satisfy the
    // checks that follow.
    setLabelColors(&parent, bg, fg, true);
    EXPECT_EQ(a->palette().color(a->foregroundRole()), bg);
    EXPECT_EQ(b->palette().color(b->backgroundRole()), fg);
    setLabelColors(nullptr, fg, bg, true);
}

} // namespace
