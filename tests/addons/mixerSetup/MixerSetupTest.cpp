// The mixer setup add-on on its own objects: its entry for the host, the
// form, the validator of the address bytes, and the rules behind the lists
// and the network check.

#include "addons/mixerSetup/MixerSetupAddOn.h"
#include "addons/mixerSetup/MixerSetupRules.h"
#include "memapi/host/IClientServices.h"
#include "tests/addons/AddOnTestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>

// Exercises an add-on at three levels: through the object its factory hands out, through its
// dialog built directly, and through free functions that turn stored values into list entries and
// judge IP settings. The fixture tests fetch the add-on and then work like a caller: descriptor or
// window first, then the extensions object that belongs to the window. The remaining tests need no
// add-on object and mostly run tables of inputs with expected results, so a change to a rule shows
// up as particular failing rows. The dialog tests create widgets, so a QApplication must exist
// before they run.
extern "C" IUnknown* zel7a_factory();

using namespace NSMixerSetup;

namespace {

class MixerSetupAddOnTest : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the bodies use m_addOn without
    // checking it for null.
    void SetUp() override { ASSERT_NE(m_addOn = addOnFromFactory<MixerSetupAddOn>(&zel7a_factory), nullptr); }
    void TearDown() override {
        // TearDown runs even after SetUp has failed, and the pointer is null then.
        if (m_addOn)
            m_addOn->Release();
    }
    MixerSetupAddOn* m_addOn = nullptr;
};

TEST_F(MixerSetupAddOnTest, OffersOneFileMenuDialog) {
    // Starts at a value that is neither success nor an expected result, so the check for 0 proves
    // that GetWindowCount wrote the status.
    int status = 12345;
    EXPECT_EQ(m_addOn->Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(m_addOn->HookHostMenus(0), 0);
    EXPECT_EQ(m_addOn->GetWindowCount(&status), 1);
    EXPECT_EQ(status, 0);
    // Windows are numbered from 1. With a count of 1, index 1 is valid, and the loop at the end
    // has its neighbours 0 and 2 refused.
    EditorWindowDescriptor* d = m_addOn->GetWindowDescriptor(1, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    // Compared as raw memory, so a different byte order inside the descriptor's GUID fails as well
    // as a different value.
    const quint8 guid[16] = {0x9D, 0x2D, 0x1E, 0x8B, 0xFB, 0xF8, 0x4B, 0x34,
                             0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D, 0xFA, 0xEF};
    EXPECT_EQ(0, std::memcmp(&d->classGuid, guid, 16));
    ASSERT_NE(d->title, nullptr);
    EXPECT_EQ(*d->title, QStringLiteral("Mixer Setup"));
    EXPECT_EQ(d->shortcut, nullptr);
    ASSERT_NE(d->menuPath, nullptr);
    EXPECT_EQ(*d->menuPath, QStringLiteral("&File[/]Mixer Setup..."));
    EXPECT_EQ(d->order, 100);
    EXPECT_EQ(d->id, 600);
    EXPECT_EQ(d->flags, 9);
    EXPECT_EQ(d->tag[0], '\0');
    // The descriptor goes back to the add-on after the last read through d; title and menuPath are
    // reached through it too.
    EXPECT_EQ(m_addOn->FreeWindowDescriptor(d), 0);
    for (int index : {0, 2}) {
        // Set again before each call, so both refusals have to write their own failure status
        // instead of inheriting an earlier one.
        status = 12345;
        EXPECT_EQ(m_addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
        status = 12345;
        EXPECT_EQ(m_addOn->CreateWindow(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
}

TEST_F(MixerSetupAddOnTest, MakesAFreshModalDialogWithoutMemoryApi) {
    int status = 12345;
    QWidget* window = m_addOn->CreateWindow(1, &status);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    // Masking with both hints and comparing with empty flags fails if either button hint is set.
    EXPECT_EQ(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
              Qt::WindowFlags());
    status = 12345;
    IEditorExtensions_zel7a* extensions = m_addOn->GetEditorExtensions(window, &status);
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(status, 0);
    // A null window yields no extensions but leaves status 0, so a caller has to test the returned
    // pointer and not the status.
    EXPECT_EQ(m_addOn->GetEditorExtensions(nullptr, &status), nullptr);
    EXPECT_EQ(status, 0);
    // A valid widget that did not come from CreateWindow gets no extensions either.
    QWidget plain;
    EXPECT_EQ(m_addOn->GetEditorExtensions(&plain, &status), nullptr);

    QVariant data(7);
    EXPECT_EQ(extensions->GetPrivateData(&data), 0);
    EXPECT_EQ(extensions->SetPrivateData(&data), 0);
    // Points at the add-on beforehand, so the null check below proves that GetAddOn clears the out
    // pointer even while it reports failure.
    IGenericEditorPluginInterface_zel7a* owner = m_addOn;
    EXPECT_EQ(extensions->GetAddOn(&owner), kAddOnFailed);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(extensions->SetMemAPI(nullptr), 0);

    // Without a memory API it is never shown and goes at once.
    QPointer<QWidget> guard(window);
    EXPECT_EQ(extensions->RunModal(), 0);
    // Deferred deletion waits for an event loop, and this test runs none. Naming the event type
    // makes Qt deliver pending deletes at once; the null receiver covers all objects. The guard
    // turns null when the widget is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(MixerSetupForm, HasThePartsAndTextsOfTheForm) {
    MixerSetupIEditorExtensions dialog(nullptr, nullptr, true, {});
    EXPECT_EQ(dialog.objectName(), QStringLiteral("MixerSetup"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mixer Setup"));
    EXPECT_FALSE(dialog.isSizeGripEnabled());
    // Group box, title, and the ids of its buttons by name.
    // clang-format off
    const struct {
        const char* group;
        const char* title;
        std::vector<std::pair<const char*, int>> buttons;
    } groups[] = {
        {"mono_nominal_pos_group", "Mono:", {{"pan_nominal_pos_mono_center", 0}, {"pan_nominal_pos_mono_lr", 1}}},
        {"pair_nominal_pos_group", "Pair:", {{"pan_nominal_pos_pair_center", 0}, {"pan_nominal_pos_pair_lr", 1}}},
        {"machineIdGroup", "Machine ID:", {{"machineId_rb1", 0}, {"machineId_rb2", 1}, {"machineId_rb3", 2}}},
        {"pair_mode_group", "Pair Mode:", {{"pair_mode_hor", 0}, {"pair_mode_ver", 1}}},
        {"surround_mode_group",
         "Surround Mode:",
         {{"surround_mode_rb1", 0}, {"surround_mode_rb2", 1}, {"surround_mode_rb3", 2}, {"surround_mode_rb4", 3}}},
        {"surround_bus_range_group", "Surround Bus Allocation:", {{"surround_bus_range_rb1", 0}, {"surround_bus_range_rb2", 1}}},
        {"stereob_group", "Stereo B Setup:", {{"stereo_b_rb1", 0}, {"stereo_b_rb2", 1}}},
    };
    // clang-format on
    for (const auto& g : groups) {
        SCOPED_TRACE(g.group);
        // The group box and the button group share one object name, and findChild tells them apart
        // by type.
        auto* box = dialog.findChild<QGroupBox*>(QLatin1String(g.group));
        auto* ids = dialog.findChild<QButtonGroup*>(QLatin1String(g.group));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(ids, nullptr);
        EXPECT_EQ(box->title(), QLatin1String(g.title));
        EXPECT_EQ(ids->buttons().size(), int(g.buttons.size()));
        // QButtonGroup::id returns -1 for a button outside the group, so a renamed or missing
        // button shows up as a wrong id. Together with the size check above, this pins the full
        // membership of the group.
        for (const auto& [name, id] : g.buttons)
            EXPECT_EQ(ids->id(dialog.findChild<QAbstractButton*>(QLatin1String(name))), id) << name;
        // -1 means that no button is checked: a new form preselects nothing in these groups.
        EXPECT_EQ(ids->checkedId(), -1);
    }
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"groupBox2", "Pan Nominal Position:"},
                 {"cascadeConnectionGroup", "Cascade Connection:"},
                 {"gbox_ExtHA", "External HA:"},
                 {"IPAddressGroup", "IP Address:"},
                 {"qrxConnectionGroup", "QRX Connection:"},
                 {"effectNumsGroup", "Number of Effects:"},
                 {"plus48V_master_group", "+48V Master:"},
                 {"groupBox3", "Bus Setup:"},
                 {"groupBox23", ""}};
    for (const auto& t : texts)
        EXPECT_EQ(dialog.findChild<QGroupBox*>(QLatin1String(t.name))->title(), QLatin1String(t.text))
            << t.name;
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_HA_port8"))->text(), QStringLiteral("ID #8"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_mix_23_24"))->text(),
              QStringLiteral("MIX 23/24"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("sdefaultGatewayLabel"))->text(),
              QStringLiteral("Default Gateway"));
    // Compares grandparents, since each combo box sits in a small container of its own. The pairs
    // 21/22 and 23/24 must end up in different outer containers.
    EXPECT_NE(dialog.findChild<QComboBox*>(QStringLiteral("cb_mix21_22"))->parentWidget()->parentWidget(),
              dialog.findChild<QComboBox*>(QStringLiteral("cb_mix23_24"))->parentWidget()->parentWidget());
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("cb_mix23_24"))->parentWidget()->objectName(),
              QStringLiteral("mix_1_2_6_2"));
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("qrxPgmChgEnable_chkbox"))->text(),
              QStringLiteral("MIDI Program Change"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("buttonOk"));
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(ok->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
    // An auto-default button becomes the default one when it gets the focus, which is why this
    // holds while isDefault is still false.
    EXPECT_TRUE(ok->autoDefault());
    EXPECT_FALSE(ok->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel"))->shortcut(),
              QKeySequence(QStringLiteral("Alt+C")));
    for (int i = 0; i < 12; ++i) {
        QLineEdit* field = dialog.addressFields[i];
        EXPECT_EQ(field->maxLength(), 3);
        EXPECT_EQ(field->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // Fields 4 to 6 are read-only while 7 can be edited. Read in the address, mask, gateway
        // order of the network rows below, they are the first three mask bytes, and a mask
        // starting 255.255.0 is refused there.
        EXPECT_EQ(field->isReadOnly(), i >= 4 && i < 7) << field->objectName().toStdString();
    }
    // Every combo box starts empty; the lists come with the first read.
    for (QComboBox* combo : dialog.findChildren<QComboBox*>())
        EXPECT_EQ(combo->count(), 0) << combo->objectName().toStdString();
}

TEST(MixerSetupForm, AddressTableHas24RowsAndAnEnd) {
    int rows = 0;
    // A null name marks the end of the table. Without that last row this loop would run past the
    // array.
    while (mixerSetupAddressTable[rows].name)
        ++rows;
    EXPECT_EQ(rows, 24);
    // The sampled rows pin positions as well as names, so moving one of them fails even if the
    // count stays 24.
    EXPECT_STREQ(mixerSetupAddressTable[0].name, "kSetupPairMode/kPairMode");
    EXPECT_STREQ(mixerSetupAddressTable[11].name, "kSetupNetwork/kIPAddressByte3");
    EXPECT_STREQ(mixerSetupAddressTable[21].name, "kQRXSetup/kQRXConnect");
    EXPECT_STREQ(mixerSetupAddressTable[23].name, "kBackupPhantomMaster/kPhantomMaster");
}

TEST(MixerSetupValidator, KeepsABytesRangeWhileTyping) {
    // The range 1 to 223 agrees with the network check below, which faults a first byte of 0 or
    // 224.
    IPAdrValidator first(1, 223, nullptr);
    IPAdrValidator byte(0, 255, nullptr);
    // A number outside the range is pulled to the nearer limit but still reported as Intermediate:
    // 300 becomes 255, and 0 becomes 1 where the range starts at 1. Empty or blank text is
    // Intermediate and stays as it is, so a field can be emptied while typing. Letters and minus
    // signs are Invalid, and the text is left alone.
    const struct {
        IPAdrValidator* validator;
        const char* input;
        QValidator::State state;
        const char* after;
    } cases[] = {
        {&byte, "", QValidator::Intermediate, ""},       {&byte, "  ", QValidator::Intermediate, "  "},
        {&byte, "12", QValidator::Acceptable, "12"},     {&byte, "255", QValidator::Acceptable, "255"},
        {&byte, "300", QValidator::Intermediate, "255"}, {&byte, "256", QValidator::Intermediate, "255"},
        {&first, "0", QValidator::Intermediate, "1"},    {&first, "224", QValidator::Intermediate, "223"},
        {&byte, "a", QValidator::Invalid, "a"},          {&byte, "1a", QValidator::Invalid, "1a"},
        {&byte, "-1", QValidator::Invalid, "-1"},        {&byte, "-", QValidator::Invalid, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        QString input = QLatin1String(c.input);
        // The cursor starts at the end of the text. validate may rewrite the text, so the cursor
        // has to be within the new one afterwards.
        int position = int(input.size());
        EXPECT_EQ(c.validator->validate(input, position), c.state);
        EXPECT_EQ(input, QLatin1String(c.after));
        EXPECT_LE(position, int(input.size()));
    }
    // metaObject names the nearest class that has Q_OBJECT, so this holds as long as
    // IPAdrValidator does not declare it.
    EXPECT_STREQ(byte.metaObject()->className(), "QIntValidator");
}

TEST(MixerSetupLists, HoldTheConsolesTexts) {
    // The comparison is exact, including the blanks around the dashes.
    EXPECT_EQ(headAmpPortItems(), (QStringList{QStringLiteral("  -----   "), QStringLiteral("SLOT1 1-8"),
                                               QStringLiteral("SLOT1 9-16"), QStringLiteral("SLOT2 1-8"),
                                               QStringLiteral("SLOT2 9-16")}));
    // The flag changes IN to OUT in the text, while the D-SUB entry keeps index 3.
    EXPECT_EQ(qrxPortItems(false).value(3), QStringLiteral("CASCADE IN D-SUB"));
    EXPECT_EQ(qrxPortItems(true).value(3), QStringLiteral("CASCADE OUT D-SUB"));
    EXPECT_EQ(qrxPortItems(true).value(4), QStringLiteral("CASCADE OUT RJ-45"));
    EXPECT_EQ(monitorPortItems(1).size(), 8);
    EXPECT_EQ(monitorPortItems(2).value(7), QStringLiteral("SLOT2-15/16"));
    EXPECT_EQ(monitorPortItems(4).size(), 16);
    EXPECT_EQ(monitorPortItems(3).value(6), QStringLiteral("CASCADE I3/14"));
    EXPECT_EQ(monitorPortItems(3).value(15), QStringLiteral("CASCADE 31/32"));
    EXPECT_TRUE(monitorPortItems(0).isEmpty());
    EXPECT_EQ(effectCountItems().join(QLatin1Char(',')), QStringLiteral("0,1,2,3,4,5,6,7,8"));
}

TEST(MixerSetupLists, MapEntriesAndValues) {
    // Stored QRX port value, the entry shown, the value that entry writes.
    const int ports[][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 0, 0},  {4, 0, 0},
                            {5, 3, 5}, {6, 4, 6}, {7, 0, 0}, {-1, 0, 0}, {255, 0, 0}};
    // Values 5 and 6 sit at entries 3 and 4, so value and index differ there. A value without an
    // entry selects entry 0, and the way back then gives 0 and not the stored number: 7 turns into
    // 0.
    for (const auto& p : ports) {
        EXPECT_EQ(qrxPortIndex(p[0]), p[1]) << p[0];
        EXPECT_EQ(qrxPortValue(qrxPortIndex(p[0])), p[2]) << p[0];
    }
    // headAmpPortItems has entries 0 to 4, so 5 is the first value past its end; it falls back to
    // 0, as a negative value does.
    for (int v : {5, 7, 8, -1})
        EXPECT_EQ(headAmpPortIndex(v), 0) << v;
    // Monitor: input entry, monitor entry, value written; and the entry a
    // stored value selects.
    const int monitors[][3] = {{1, 3, 3},  {2, 3, 11}, {2, 0, 0}, {3, 16, 48},
                               {4, 1, 33}, {0, 5, 0},  {1, 0, 0}};
    // A written value is the monitor entry plus an offset for the input: 0 for input 1, 8 for
    // input 2, and 32 for inputs 3 and 4. So entry 3 of input 2 gives 11, and entry 16 of input 3
    // gives 48. If either entry is 0, the result is 0.
    for (const auto& m : monitors)
        EXPECT_EQ(monitorPortValue(m[0], m[1]), m[2]) << m[0] << "/" << m[1];
    // The way back drops the offset. Values up to 32 count in blocks of eight, so 11 gives 3 and
    // 20 gives 4; above 32 the entry is the value less 32, so 48 gives 16. The input itself cannot
    // be told from the result: 1, 9 and 33 all give 1.
    const int indexes[][2] = {{0, 0}, {1, 1}, {8, 8}, {9, 1}, {11, 3}, {20, 4}, {32, 8}, {33, 1}, {48, 16}};
    for (const auto& i : indexes)
        EXPECT_EQ(monitorPortIndex(i[0]), i[1]) << i[0];
}

TEST(MixerSetupLists, CascadeSelectionsThatCollideWithAQrxPort) {
    // Port value, cascade selection, output?, compatible.
    const struct {
        int port;
        int selection;
        bool isOut;
        bool compatible;
    } cases[] = {{1, 3, false, false}, {2, 4, false, false}, {1, 2, false, true}, {5, 0, false, false},
                 {5, 2, false, true},  {6, 0, false, true},  {0, 3, false, true}, {2, 2, true, false},
                 {1, 3, true, false},  {1, 1, true, true},   {5, 0, true, false}, {6, 3, true, true}};
    // The direction matters: port 1 with selection 3 clashes for an input but not for an output.
    // Port 5, the D-SUB entry of qrxPortItems, clashes with selection 0 both ways, while port 6
    // accepts that selection for an input.
    for (const auto& c : cases)
        EXPECT_EQ(cascadeSelectionCompatible(c.port, c.selection, c.isOut), c.compatible)
            << c.port << "/" << c.selection << "/" << c.isOut;
}

TEST(MixerSetupLists, SurroundRangeOfTheMixPairs) {
    // Bus group, mode, mix channel, in surround.
    const int cases[][4] = {{0, 0, 0, 0},  {0, 1, 2, 1}, {0, 1, 4, 0},  {0, 2, 4, 1},  {0, 2, 6, 0},
                            {0, 3, 6, 1},  {0, 3, 8, 0}, {1, 3, 6, 0},  {1, 3, 8, 1},  {1, 3, 14, 1},
                            {1, 3, 16, 0}, {0, 7, 8, 1}, {0, 7, 10, 0}, {1, 2, 12, 1}, {1, 2, 14, 0}};
    // The surround channels start at 0 for bus group 0 and at 8 for group 1. Modes 1, 2 and 3
    // cover 4, 6 and 8 channels, and mode 0 covers none. Group 1 in mode 2 thus spans 8 to 13: 12
    // is inside, 14 is not. Mode 7 gives the same limit as mode 3.
    for (const auto& c : cases)
        EXPECT_EQ(mixPairInSurround(c[0], c[1], c[2]), c[3] != 0) << c[0] << "/" << c[1] << "/" << c[2];
}

TEST(MixerSetupNetwork, AddressFaultsByClass) {
    // a1..a4, m4, faults.
    const struct {
        int a[4];
        int m4;
        unsigned faults;
    } cases[] = {
        {{10, 0, 0, 1}, 0, 0},       {{0, 1, 2, 3}, 0, 1},         {{127, 0, 0, 1}, 0, 1},
        {{10, 0, 0, 0}, 0, 14},      {{10, 255, 255, 255}, 0, 14}, {{128, 0, 1, 1}, 0, 3},
        {{191, 255, 1, 1}, 0, 3},    {{172, 16, 0, 0}, 0, 12},     {{192, 0, 0, 5}, 0, 7},
        {{223, 255, 255, 5}, 0, 7},  {{192, 168, 0, 255}, 0, 8},   {{224, 0, 0, 1}, 0, 1},
        {{192, 168, 0, 64}, 192, 8}, {{192, 168, 0, 127}, 192, 8}, {{192, 168, 0, 65}, 192, 0},
        {{192, 168, 0, 1}, 252, 0},  {{192, 168, 0, 3}, 252, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(networkAddressFaults(c.a[0], c.a[1], c.a[2], c.a[3], 255, 255, 255, c.m4), c.faults)
            << c.a[0] << "." << c.a[1] << "." << c.a[2] << "." << c.a[3] << "/" << c.m4;
}

TEST(MixerSetupNetwork, OkRefusesInconsistentSettings) {
    const struct {
        const char* what;
        // Twelve bytes in the order address, mask, gateway, four for each.
        NetworkBytes bytes;
        bool refused;
    } cases[] = {
        {"a usual net", {192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1}, false},
        {"gateway equal to the address", {192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 10}, true},
        {"gateway in another net", {192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 1, 1}, true},
        {"loopback", {127, 0, 0, 1, 255, 255, 255, 0, 127, 0, 0, 2}, true},
        {"class A", {10, 0, 0, 1, 255, 255, 255, 0, 10, 0, 0, 2}, false},
        {"host bits all clear", {192, 168, 0, 64, 255, 255, 255, 192, 192, 168, 0, 66}, true},
        {"a /26", {192, 168, 0, 65, 255, 255, 255, 192, 192, 168, 0, 66}, false},
        {"mask byte 200", {192, 168, 0, 1, 255, 255, 255, 200, 192, 168, 0, 2}, true},
        {"a /30", {192, 168, 0, 1, 255, 255, 255, 252, 192, 168, 0, 2}, false},
        {"mask starting 255.255.0", {192, 168, 0, 1, 255, 255, 0, 0, 192, 168, 0, 2}, true},
        {"gateway .0 in class C", {192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 0}, true},
        {"gateway outside the /26", {192, 168, 0, 65, 255, 255, 255, 192, 192, 168, 0, 130}, true},
    };
    // Address and gateway must differ yet share a net: under mask byte 192, 65 falls in the block
    // from 64 and 130 in the block from 128, so that pair is refused. Mask byte 200 is 11001000 in
    // binary, and its set bits are not contiguous. Mask byte 252 leaves 1 and 2 as usable hosts,
    // which is just enough for an address and its gateway.
    for (const auto& c : cases)
        EXPECT_EQ(networkSettingsRefused(c.bytes), c.refused) << c.what;
}

} // namespace
