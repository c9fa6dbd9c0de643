// The MIX window and its strips on the console link's memory API over the
// real map: the strip's form and sections, its layers in the window, the
// bus type labels after the surround settings and mix types, the coalesced
// relabelling, the notifiers on a second memory API, and the add-on's
// descriptor.

#include "addons/mixer/MixerAddOn.h"
#include "memapi/MemAPITask_zel7a.h"
#include "platform/utilities/CLayerHandler.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QMenu>
#include <cstring>
#include <QTest>
#include <gtest/gtest.h>

using namespace NSMixerAddOn;
using test_support::processUntil;

extern "C" IUnknown* zel7a_factory();

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QColor kWhite(255, 255, 255);
const QColor kOrange(255, 128, 0);

// The module and element numbers a named address resolves to.
QPair<int, int> resolved(IMemAPI& api, const QString& address) {
    IMemAPI::TAddressList list;
    api.MAPI_resolveNamedAddress(&list, address);
    QPair<int, int> out(-1, -1);
    if (list.count > 0)
        out = {list.addresses[0].element, list.addresses[0].parameter};
    delete[] list.addresses;
    return out;
}

class MixerWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TimingPolicy fast = NSControls::timing();
        // Short enough for a test, long enough to gather a burst.
        fast.mixRelabelMs = 40;
        fast.auxLayoutMs = 5;
        NSControls::setTiming(fast);
    }

    void set(int module, int element, int channel, int value) {
        ASSERT_EQ(api->MAPI_setValue(short(module), short(element), short(channel), value,
                                     api->MAPI_dirtyMaskAll(nullptr), 0),
                  kMAPI_OK)
            << module << "/" << element << "/" << channel << " = " << value;
        ASSERT_EQ(api->MAPI_getValue(short(module), short(element), short(channel), false, nullptr), value)
            << module << "/" << element << "/" << channel;
    }
    void setFormat(int format) { set(23, 0, 0, format); }
    void setGroup(int group) { set(246, 0, 0, group); }
    void setMixType(int bus, int type) { set(29, 0, bus, type); }
    void assign(int format, int channel, int value) { set(247, format - 1, channel, value); }

    // Every strip's bus type label as "text/colour".
    static QStringList labels(MixerIEditorExtensions& window) {
        QStringList out;
        for (MixerChannelStrip* strip : window.stripGroup()->strips())
            out << strip->VariFix->text() + QLatin1Char('/') +
                       strip->VariFix->palette().color(QPalette::WindowText).name();
        return out;
    }
    static QString label(const QString& text, const QColor& colour) {
        return text + QLatin1Char('/') + colour.name();
    }

    // A window bound to api whose first relabelling has run.
    std::unique_ptr<MixerIEditorExtensions> boundWindow() {
        auto window = std::make_unique<MixerIEditorExtensions>(nullptr, nullptr, nullptr, 0, 24,
                                                               QStringLiteral("MIX"), 1);
        window->SetMemAPI(api.get());
        EXPECT_TRUE(processUntil([&] { return window->relabelCount() > 0 && window->pending() == 0; }));
        return window;
    }
    // A write tells its own parameter's watchers at once; what the console's
    // rules changed with it (a bus's pair partner, the buses a surround
    // format makes fixed) the memory API's worker tells on its next scan,
    // which on a busy machine may come after the relabelling's wait. This
    // takes those marks here, as the worker would, and delivers what the
    // worker posted already, so that a burst reaches the window whole.
    void tellWhatTheRulesChanged() {
        MemAPITask_zel7a* worker = api->MAPI_task(nullptr);
        ASSERT_NE(worker, nullptr);
        for (int module : {23, 29, 246, 247})
            worker->processSingleElement(module);
        QCoreApplication::sendPostedEvents();
    }
    void relabelNow(MixerIEditorExtensions& window) {
        const int before = window.relabelCount();
        ASSERT_TRUE(processUntil([&] { return window.relabelCount() > before && window.pending() == 0; }));
    }

    link_test::MemAPIPtr api = link_test::makeMemAPI();
};

TEST_F(MixerWindowTest, TheRelabellingReadsTheParametersTheMapNames) {
    EXPECT_EQ(resolved(*api, QStringLiteral("00kSceneSurroundMode/kSurroundMode")), qMakePair(23, 0));
    EXPECT_EQ(resolved(*api, QStringLiteral("00kMixType/kMixTypeFix")), qMakePair(29, 0));
    EXPECT_EQ(resolved(*api, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup")), qMakePair(246, 0));
    EXPECT_EQ(resolved(*api, QStringLiteral("00kSetupSurrBusAssign/kSurr31BusAssign")), qMakePair(247, 0));
    EXPECT_EQ(resolved(*api, QStringLiteral("00kSetupSurrBusAssign/kSurr61BusAssign")), qMakePair(247, 2));
}

TEST_F(MixerWindowTest, TheStripStacksItsSectionsTo536) {
    MixerChannelStrip strip(nullptr, nullptr);
    EXPECT_EQ(strip.objectName(), QStringLiteral("MixerChannelStrip"));
    EXPECT_EQ(strip.size(), QSize(39, 536));
    EXPECT_EQ(strip.wholeStrip->size(), QSize(39, 536));
    EXPECT_EQ(strip.windowTitle(), QStringLiteral("ChannelStrip"));

    CLayerData_zel7a* data = strip.layerData();
    ASSERT_EQ(data->sectionCount(), 11);
    // Sections in order, each under the one before, 38 wide.
    const struct {
        const char* object;
        int height;
        bool layer;
        const char* name;
    } sections[] = {{"EQ", 45, true, nullptr},
                    {"Comp", 24, true, nullptr},
                    {"Insert", 13, true, nullptr},
                    {"Delay", 24, true, nullptr},
                    {"ChannelNumber", 14, false, nullptr},
                    {"CompositeAux", 77, true, "Matrix 1-4"},
                    {"CompositeAux", 77, true, "Matrix 5-8"},
                    {"ToSt", 14, true, "To ST"},
                    {"MixPan", 52, true, "Mix Pan"},
                    {"VariFix", 14, true, "Vari/Fix"},
                    {"MixFader", 259, false, nullptr}};
    int y = 0;
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        QWidget* section = data->section(i);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->objectName(), QLatin1String(sections[i].object));
        EXPECT_EQ(bool(data->validMask() & (1u << i)), sections[i].layer);
        EXPECT_STREQ(data->name(i), sections[i].name);
        if (i == 6)
            continue; // the send block's second listing
        EXPECT_EQ(section->geometry(), QRect(0, y, 38, sections[i].height));
        y += sections[i].height;
    }
    EXPECT_EQ(y, 536);

    strip.setLayerNumber(24);
    EXPECT_EQ(strip.hotChannel->text(), QStringLiteral("MIX24"));
    EXPECT_EQ(strip.hotChannel->font().pointSize(), 8);

    strip.setVariText(QStringLiteral("FIXED"), kWhite);
    EXPECT_EQ(strip.VariFix->text(), QStringLiteral("FIXED"));
    EXPECT_EQ(strip.VariFix->palette().color(QPalette::WindowText), kWhite);
    strip.setVariText(QStringLiteral("Ls"), kOrange);
    EXPECT_EQ(strip.VariFix->text(), QStringLiteral("Ls"));
    EXPECT_EQ(strip.VariFix->palette().color(QPalette::WindowText), kOrange);
}

TEST_F(MixerWindowTest, TheStripsValueLabelsFollowTheirControls) {
    MixerChannelStrip strip(nullptr, nullptr);
    emit strip.fader->textualValueChange(QStringLiteral("-12.50"));
    EXPECT_EQ(strip.fader_display->text(), QStringLiteral("-12.50"));
    emit strip.Pan->textualValueChange(QStringLiteral("L12"));
    EXPECT_EQ(strip.mix_status->text(), QStringLiteral("L12"));

    // While a matrix send is dragged the pan label shows the send's value.
    emit strip.CompositeAux->alternativeDisplayBegin();
    EXPECT_EQ(strip.mix_status->altDisplayCount(), 1);
    emit strip.CompositeAux->textualValueChange(QStringLiteral("-3.0"));
    EXPECT_EQ(strip.mix_status->text(), QStringLiteral("-3.0"));
    emit strip.CompositeAux->alternativeDisplayEnd();
    EXPECT_TRUE(processUntil([&] { return strip.mix_status->text() == QStringLiteral("L12"); }));
}

// Bound to bus 3 (channel 2), the strip's controls address that bus, the
// typed fader value is written and the select key selects strip channel 66.
TEST_F(MixerWindowTest, ABoundStripAddressesItsBus) {
    MixerChannelStrip strip(nullptr, "ChannelStrip3");
    strip.show();
    api->MAPI_bindChildProxies(&strip, 2);
    const QPair<int, int> fader = resolved(*api, QStringLiteral("00kMixFader/kFader"));
    EXPECT_EQ(qMakePair(int(strip.fader->element), int(strip.fader->parameter)), fader);
    EXPECT_EQ(strip.fader->channel, 2);
    // Bound, the fader's value label shows its level.
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip.fader_display->text().isEmpty());

    // A typed fader value is written to the bus's fader.
    emit strip.fader_display->valueChanged(-20.0);
    const int written = api->MAPI_getValue(short(fader.first), short(fader.second), 2, false, nullptr);
    EXPECT_EQ(written, strip.fader->value());
    QString text;
    api->MAPI_valueText(2, 3, &text, nullptr, written, false, short(fader.first), short(fader.second));
    EXPECT_TRUE(text.startsWith(QLatin1String("-20"))) << text.toStdString();

    const QPair<int, int> selected = resolved(*api, QStringLiteral("00kBackupKeySelect/kKeySelectSelCh"));
    set(selected.first, selected.second, 0, 0);
    QTest::mouseClick(strip.selectButton, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] {
        return api->MAPI_getValue(short(selected.first), short(selected.second), 0, false, nullptr) == 66;
    }));
}

TEST_F(MixerWindowTest, TheWindowHoldsTwentyFourNumberedStripsAndNineLayers) {
    MixerIEditorExtensions window(nullptr, nullptr, nullptr, 0x10000, 24, QStringLiteral("MIX"), 1);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(window.maximumSize(), QSize(938, 538));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MIX"));
    const QList<MixerChannelStrip*> strips = window.stripGroup()->strips();
    ASSERT_EQ(strips.size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(strips[i]->hotChannel->text(), QStringLiteral("MIX%1").arg(i + 1));
    EXPECT_EQ(strips[2]->objectName(), QStringLiteral("ChannelStrip3"));

    // The layer menu lists the five named layers under their layer numbers;
    // the four unnamed ones keep layers 0 to 3.
    QMenu menu;
    EXPECT_EQ(CLayerHandler::fillLayerMenu(&window, menu), 9);
    QStringList entries;
    for (QAction* a : menu.actions())
        entries << QStringLiteral("%1=%2").arg(a->text()).arg(a->data().toInt());
    EXPECT_EQ(entries, QStringList({"Matrix 1-4=4", "Matrix 5-8=5", "To ST=6", "Mix Pan=7", "Vari/Fix=8"}));

    // Without "Mix Pan" the type label and the fader area move up under
    // "To ST" in every strip, and the window loses the pan's 52 pixels.
    MixerChannelStrip* last = strips.last();
    const auto under = [](QWidget* above) { return above->y() + above->height(); };
    window.setLayerCollapsed(7, true);
    EXPECT_TRUE(last->MixPan->isHidden());
    EXPECT_EQ(last->VariFix->y(), under(last->ToSt));
    EXPECT_EQ(strips.first()->MixFader->y(), under(strips.first()->VariFix));
    EXPECT_EQ(window.maximumHeight(), under(last->MixFader) + 2);
    // The send block measures its header and layers (10 + 33 + 35) once the
    // window lays it out: one pixel more than the form's 77.
    EXPECT_EQ(window.maximumHeight(), 538 - 52 + last->CompositeAux->height() - 77);

    // Without "Matrix 1-4" the send block keeps its header and second layer.
    window.setLayerCollapsed(4, true);
    EXPECT_EQ(last->CompositeAux->height(), 10 + 35);
    EXPECT_TRUE(last->CompositeAux->layerCollapsed(0));
    EXPECT_FALSE(last->CompositeAux->layerCollapsed(1));
    EXPECT_EQ(last->ToSt->y(), under(last->CompositeAux));

    // The mask as private data restores the same layout.
    QVariant saved;
    ASSERT_EQ(window.GetPrivateData(&saved), 0);
    EXPECT_EQ(saved.toUInt(), ~((1u << 4) | (1u << 7)));
    const int variY = last->VariFix->y();
    window.setLayerMask(0xffffffffu);
    EXPECT_FALSE(last->MixPan->isHidden());
    ASSERT_EQ(window.SetPrivateData(&saved), 0);
    EXPECT_EQ(last->VariFix->y(), variY);
    EXPECT_TRUE(last->MixPan->isHidden());
    EXPECT_EQ(window.SetPrivateData(nullptr), long(0x80000008));
}

TEST_F(MixerWindowTest, BusTypeLabelsFollowTheSurroundFormatGroupAndMixTypes) {
    // Mix types are free while no surround format holds buses. The buses of
    // a pair share their mix type.
    setFormat(0);
    setGroup(0);
    const auto fixed = [](int bus) { return (bus / 2) % 3 == 0; };
    for (int bus = 0; bus < 24; ++bus)
        setMixType(bus, fixed(bus) ? 1 : 0);
    // Each format's buses carry the channels in order.
    for (int format = 1; format <= 3; ++format)
        for (int channel = 0; channel < surroundBusCount(format); ++channel)
            assign(format, channel, channel);
    auto window = boundWindow();

    QStringList expected;
    for (int bus = 0; bus < 24; ++bus)
        expected << label(fixed(bus) ? QStringLiteral("FIXED") : QStringLiteral("VARI"), kWhite);
    EXPECT_EQ(labels(*window), expected) << "no surround: every bus shows its mix type";

    // The other buses show the mix type the memory holds for them (the
    // console's rules may have changed those that became surround buses).
    const auto typeLabel = [&](int bus) {
        return label(api->MAPI_getValue(29, 0, short(bus), false, nullptr) == 1 ? QStringLiteral("FIXED")
                                                                                : QStringLiteral("VARI"),
                     kWhite);
    };

    // 5.1 on the second group: buses 9 to 14 carry L R Ls Rs C LFE.
    setGroup(1);
    setFormat(2);
    relabelNow(*window);
    const char* fiveOne[] = {"L", "R", "Ls", "Rs", "C", "LFE"};
    for (int bus = 0; bus < 24; ++bus)
        expected[bus] =
            bus >= 8 && bus < 14 ? label(QLatin1String(fiveOne[bus - 8]), kOrange) : typeLabel(bus);
    EXPECT_EQ(labels(*window), expected);
    EXPECT_EQ(expected[0], label(QStringLiteral("FIXED"), kWhite));
    EXPECT_EQ(expected[2], label(QStringLiteral("VARI"), kWhite));
    EXPECT_EQ(expected[18], label(QStringLiteral("FIXED"), kWhite));

    // 6.1 on the first group: buses 1 to 7 are surround buses, the others
    // show their type again.
    setFormat(3);
    setGroup(0);
    relabelNow(*window);
    const char* sixOne[] = {"L", "R", "Ls", "Rs", "C", "Bs", "LFE"};
    for (int bus = 0; bus < 24; ++bus)
        expected[bus] = bus < 7 ? label(QLatin1String(sixOne[bus]), kOrange) : typeLabel(bus);
    EXPECT_EQ(labels(*window), expected);
    EXPECT_EQ(expected[18], label(QStringLiteral("FIXED"), kWhite));
    EXPECT_EQ(expected[20], label(QStringLiteral("VARI"), kWhite));
}

TEST_F(MixerWindowTest, TheLabelsAreWrittenAsTheWindowIsBoundForItsFirstFrame) {
    // The host shows the window at once after binding it: its first frame
    // shows what the bind wrote, whatever the wait that gathers later
    // changes.
    const TimingPolicy before = NSControls::timing();
    TimingPolicy endless = before;
    endless.mixRelabelMs = 24 * 60 * 60 * 1000;
    NSControls::setTiming(endless);
    // Mix types first, while no surround format holds buses; then 5.1 on
    // the second group.
    setFormat(0);
    setGroup(0);
    const auto fixed = [](int bus) { return (bus / 2) % 3 == 0; };
    for (int bus = 0; bus < 24; ++bus)
        setMixType(bus, fixed(bus) ? 1 : 0);
    for (int channel = 0; channel < surroundBusCount(2); ++channel)
        assign(2, channel, channel);
    setGroup(1);
    setFormat(2);

    MixerIEditorExtensions window(nullptr, nullptr, nullptr, 0, 24, QStringLiteral("MIX"), 1);
    window.SetMemAPI(api.get());
    NSControls::setTiming(before);

    const char* fiveOne[] = {"L", "R", "Ls", "Rs", "C", "LFE"};
    QStringList expected;
    for (int bus = 0; bus < 24; ++bus)
        expected << (bus >= 8 && bus < 14 ? label(QLatin1String(fiveOne[bus - 8]), kOrange)
                                          : label(api->MAPI_getValue(29, 0, short(bus), false, nullptr) == 1
                                                      ? QStringLiteral("FIXED")
                                                      : QStringLiteral("VARI"),
                                                  kWhite));
    EXPECT_EQ(labels(window), expected);
    EXPECT_EQ(window.relabelCount(), 1);
    EXPECT_EQ(window.pending(), 0) << "no relabelling waits behind the bind";
}

TEST_F(MixerWindowTest, OneAssignmentReadsAfterTheFormat) {
    setGroup(0);
    assign(1, 2, 2);
    assign(2, 2, 2);
    setFormat(1);
    auto window = boundWindow();
    EXPECT_EQ(labels(*window)[2], label(QStringLiteral("C"), kOrange)) << "3.1";
    setFormat(2);
    relabelNow(*window);
    EXPECT_EQ(labels(*window)[2], label(QStringLiteral("Ls"), kOrange)) << "5.1";
}

TEST_F(MixerWindowTest, ABurstOfChangesRelabelsOnce) {
    setFormat(0);
    setGroup(0);
    auto window = boundWindow();
    const int before = window->relabelCount();

    // Ten watched parameters change at once: the mix types of eight pairs
    // of buses, the bus group and the surround format.
    const auto toggleType = [&](int bus) {
        setMixType(bus, 1 - api->MAPI_getValue(29, 0, short(bus), false, nullptr));
    };
    for (int pair = 0; pair < 8; ++pair)
        toggleType(2 * pair);
    setGroup(1);
    setFormat(1);
    tellWhatTheRulesChanged();
    EXPECT_GE(window->pending(), 10);
    ASSERT_TRUE(processUntil([&] { return window->relabelCount() > before && window->pending() == 0; }));
    EXPECT_EQ(window->relabelCount(), before + 1);
    const QStringList shown = labels(*window);
    for (int bus = 8; bus < 12; ++bus)
        EXPECT_TRUE(shown[bus].endsWith(kOrange.name())) << bus;
    EXPECT_TRUE(shown[12].endsWith(kWhite.name()));

    // A change after the relabelling waits for a relabelling of its own.
    toggleType(20);
    tellWhatTheRulesChanged();
    EXPECT_GE(window->pending(), 1);
    ASSERT_TRUE(processUntil([&] { return window->relabelCount() == before + 2 && window->pending() == 0; }));
    EXPECT_EQ(labels(*window)[20],
              label(api->MAPI_getValue(29, 0, 20, false, nullptr) == 1 ? QStringLiteral("FIXED")
                                                                       : QStringLiteral("VARI"),
                    kWhite));
}

TEST_F(MixerWindowTest, AnotherMemoryAPIReplacesTheNotifiers) {
    auto window = boundWindow();
    // Format, group, 24 mix types, 3 x 8 assignments.
    EXPECT_EQ(window->notifierCount(), 2 + 24 + 24);
    window->SetMemAPI(api.get());
    EXPECT_EQ(window->notifierCount(), 50) << "the same memory API again creates nothing";
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size(), 50);

    link_test::MemAPIPtr other = link_test::makeMemAPI();
    window->SetMemAPI(other.get());
    EXPECT_TRUE(processUntil([&] { return window->pending() == 0 && window->relabelCount() > 1; }));
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size(), 50);
    EXPECT_EQ(window->GetMemAPI(), other.get());
    EXPECT_EQ(window->stripGroup()->strips()[0]->fader->m_memAPI, other.get());

    // The first memory API's changes no longer reach the window.
    const int count = window->relabelCount();
    set(23, 0, 0, api->MAPI_getValue(23, 0, 0, false, nullptr) == 0 ? 1 : 0);
    QTest::qWait(120);
    EXPECT_EQ(window->relabelCount(), count);
    EXPECT_EQ(window->pending(), 0);

    window->SetMemAPI(nullptr);
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly).size(), 0);
}

TEST_F(MixerWindowTest, TheAddOnOffersOneMixWindow) {
    auto* addOn = static_cast<MixerAddOn*>(zel7a_factory());
    int status = -1;
    EXPECT_EQ(addOn->GetWindowCount(&status), 1);
    EXPECT_EQ(status, 0);

    EditorWindowDescriptor* d = addOn->GetWindowDescriptor(1, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    const CFUUIDBytes guid = {0x62, 0x5E, 0x5D, 0x9D, 0x92, 0xB3, 0x40, 0x3F,
                              0x95, 0xA6, 0xB1, 0x15, 0xEE, 0xE0, 0xC5, 0x40};
    EXPECT_EQ(std::memcmp(&d->classGuid, &guid, sizeof guid), 0);
    EXPECT_EQ(*d->title, QStringLiteral("MIX"));
    EXPECT_EQ(d->shortcut, nullptr);
    EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]MIX"));
    EXPECT_EQ(d->order, 300);
    EXPECT_EQ(d->id, 206);
    EXPECT_EQ(d->flags, 0x101);
    EXPECT_STREQ(d->tag, "MIX_____");
    EXPECT_EQ(addOn->FreeWindowDescriptor(d), 0);
    for (int index : {0, 2}) {
        EXPECT_EQ(addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }

    EXPECT_EQ(addOn->CreateWindow(2, &status), nullptr);
    EXPECT_EQ(status, kAddOnStatusFailed);
    QWidget* window = addOn->CreateWindow(1, &status);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->parent(), nullptr);
    IEditorExtensions_zel7a* extensions = addOn->GetEditorExtensions(window, &status);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(extensions->GetAddOn(&owner), 0);
    EXPECT_EQ(owner, addOn);
    EXPECT_EQ(extensions->RunModal(), long(0x80000001));
    QWidget other;
    EXPECT_EQ(addOn->GetEditorExtensions(&other, &status), nullptr);
    EXPECT_EQ(status, 0);
    delete window;
    EXPECT_EQ(addOn->Release(), 0);
}

TEST_F(MixerWindowTest, SurroundNamesByFormat) {
    const char* expected[3][8] = {{"L", "R", "C", "S", "C", "Bs", "LFE", nullptr},
                                  {"L", "R", "Ls", "Rs", "C", "LFE", "LFE", nullptr},
                                  {"L", "R", "Ls", "Rs", "C", "Bs", "LFE", nullptr}};
    for (int format = 1; format <= 3; ++format)
        for (int value = 0; value < 8; ++value)
            EXPECT_STREQ(surroundChannelName(format, value), expected[format - 1][value])
                << format << "/" << value;
    EXPECT_EQ(surroundChannelName(0, 0), nullptr);
    EXPECT_EQ(surroundChannelName(4, 0), nullptr);
    EXPECT_EQ(surroundChannelName(1, 255), nullptr);
    EXPECT_EQ(surroundBusCount(1) + surroundBusCount(2) + surroundBusCount(3), 17);
}

} // namespace
