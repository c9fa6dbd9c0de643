// The effect rack windows as the user meets them: the host with the console
// library, the built add-on and the console peer on the MIDI service's
// loopback; a recorder stands in for the library manager and the host's stub
// add-on for a dedicated effect editor.

#include "console/model/map/MapNumbers.h"
#include "host/AddOnLoader.h"
#include "host/ClientServices.h"
#include "host/EditorHost.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "memapi/host/IPrefsQuery.h"
#include "tests/addons/support/OpenerRecorder.h"
#include "tests/addons/support/PromptAnswers.h"
#include "tests/addons/support/QueuedPrompts.h"
#include "tests/host/AddOnHostFixture.h"
#include "tests/support/ShownFrames.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QProgressBar>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using console_host::runFor;

namespace {

namespace M = NSMapModule;
namespace PE = NSMapParam::kEffect;

const QUuid kEffectClass(QStringLiteral("{BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD}"));
constexpr int kSelectedRackParameter = NSMapParam::kBackupKeySelect::kKeySelectEff;
constexpr long kFailed = 0x80000008L;
// Table rows of effect types.
constexpr int kReverbHallRow = 0;
constexpr int kMonoDelayRow = 7;
constexpr int kCompQ5MRow = 52;
constexpr int kEqualizerK9TRow = 56;
constexpr int kDeEsserRow = 62;
constexpr int kMBandDynaRow = 49;
constexpr int kComp51Row = 50;
constexpr int kCompand51Row = 51;
constexpr int kCompT4XRow = 54;
constexpr int kCompT4XSRow = 55;
constexpr int kMBandCompRow = 61;
constexpr int kCompQ5MSelection = 48;

class EffectHost : public console_host::AddOnHostFixture {
protected:
    EffectHost()
        : AddOnHostFixture(
              {.builtAddOns = {QStringLiteral("zel7a_effect_addon")}, .mainWindowSize = {1100, 700}}) {}

    void SetUp() override {
        TimingPolicy quick = NSControls::timing();
        quick.effectRebuildMs = 20;
        NSControls::setTiming(quick);
        AddOnHostFixture::SetUp();
    }

    void addOtherLibraries() override {
        m_recorder = m_folder.add(QStringLiteral(ZEL7A_LIBRARY_RECORDER_ADDON));
        m_stub = m_folder.add(QStringLiteral(ZEL7A_STUB_ADDON));
    }

    void TearDown() override {
        AddOnHostFixture::TearDown();
        NSControls::setTiming(TimingPolicy());
    }

    IMemAPI* api() const { return host->memAPI(); }
    QMenu* effectMenu() const { return host->menus()->findMenu(QStringLiteral("Effect Editor")); }

    IGenericEditorPluginInterface_zel7a* addOn() const {
        IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
        host->services()->GetPlugIn(kEffectClass, &plugIn);
        return plugIn;
    }

    // The effect windows open now.
    QList<CWindowManager::OpenWindow> effectWindows() const {
        QList<CWindowManager::OpenWindow> out;
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget && w.widget->inherits("EFFECT"))
                out.append(w);
        return out;
    }

    // Triggers the entry at a position of the "Effect Editor" menu and answers the window it opened.
    QWidget* openAt(int position) {
        QMenu* menu = effectMenu();
        EXPECT_NE(menu, nullptr);
        if (!menu || position >= menu->actions().size())
            return nullptr;
        const auto before = effectWindows();
        menu->actions().at(position)->trigger();
        for (const CWindowManager::OpenWindow& w : effectWindows()) {
            bool known = false;
            for (const CWindowManager::OpenWindow& b : before)
                known = known || b.widget == w.widget;
            if (!known)
                return w.widget;
        }
        return effectWindows().isEmpty() ? nullptr : effectWindows().last().widget.data();
    }

    // The last value the editor sent the console for an effect parameter of
    // a rack since a point of the peer's log.
    std::optional<int> lastSent(std::size_t from, int parameter, int rack) const {
        const std::vector<console_peer::ParamWrite> all = peer->changesFromEditor();
        std::optional<int> last;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].module == M::kEffect && all[i].parameter == parameter && all[i].channel == rack)
                last = all[i].value;
        return last;
    }

    static int rackOf(QWidget* window) { return window->property("rack").toInt(); }
    static int rebuilds(QWidget* window) { return window->property("rebuildCount").toInt(); }
    // Waits for the rebuild that follows a change.
    static bool rebuiltAfter(QWidget* window, int count) {
        return waitUntil([&] { return rebuilds(window) > count; }, 3000);
    }
    // Waits for the rebuild that shows an effect type. A rebuild asked for
    // before the change may still run first, so a higher count alone does
    // not tell that the window shows the type; the type list does, as only
    // a rebuild (or the user) sets it.
    bool rebuiltFor(QWidget* window, int row) const {
        int selection = row;
        api()->MAPI_extension(nullptr)->MAPI_effectTypeFromName(nullptr, &selection, nullptr);
        auto* type = child<CPopup_zel7a>(window, QStringLiteral("effect_type"));
        return type && waitUntil([&] { return type->currentSelection() == selection; });
    }
    template <class T> static T* child(QWidget* window, const QString& name) {
        return window->findChild<T*>(name);
    }

    QString m_recorder;
    QString m_stub;
};

} // namespace

namespace {

using test_support::AnswerAfter;

TEST_F(EffectHost, TheMainWindowFollowsTheConsoleAndALockedWindowStays) {
    goOnline();
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Effect Editor"));
    EXPECT_EQ(main->size(), QSize(861, 420));
    EXPECT_TRUE(main->testAttribute(Qt::WA_DeleteOnClose));

    // The console selects rack 4: the main window moves there and lights its key.
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 3);
    EXPECT_TRUE(waitUntil([&] { return rackOf(main) == 3; })) << rackOf(main);
    auto* key4 = child<COnOffButton_zel7a>(main, QStringLiteral("effect_no_4"));
    ASSERT_NE(key4, nullptr);
    EXPECT_TRUE(waitUntil([&] { return key4->isChecked(); }));
    // Rack key 6 selects rack 6 on the console.
    std::size_t mark = peer->changesFromEditor().size();
    QTest::mouseClick(child<COnOffButton_zel7a>(main, QStringLiteral("effect_no_6")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return console_host::sentValues(*peer, mark, M::kBackupKeySelect, kSelectedRackParameter) ==
               std::vector<int>{5};
    })) << testing::PrintToString(console_host::sentValues(*peer, mark, M::kBackupKeySelect,
                                                           kSelectedRackParameter));
    EXPECT_TRUE(waitUntil([&] { return rackOf(main) == 5; }));

    // The library key opens the effect library's page.
    clearOpenerRecords(m_recorder);
    QTest::mouseClick(child<COnOffButton_zel7a>(main, QStringLiteral("library_button")), Qt::LeftButton);
    EXPECT_EQ(openerRecords(m_recorder), QStringLiteral("window 9"));

    // "Effect Editor > 3": a locked window on rack 3 that stays there.
    QWidget* locked = openAt(4);
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(locked, main);
    EXPECT_EQ(locked->windowTitle(), QStringLiteral("Effect Editor [Locked]"));
    EXPECT_TRUE(waitUntil([&] { return rackOf(locked) == 2; })) << rackOf(locked);
    EXPECT_FALSE(child<COnOffButton_zel7a>(locked, QStringLiteral("library_button"))->isEnabled());
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 6);
    EXPECT_TRUE(waitUntil([&] { return rackOf(main) == 6; }));
    EXPECT_EQ(rackOf(locked), 2);
    // Its own rack key moves only the locked window: the console hears nothing.
    mark = peer->changesFromEditor().size();
    QTest::mouseClick(child<COnOffButton_zel7a>(locked, QStringLiteral("effect_no_2")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return rackOf(locked) == 1; }));
    EXPECT_EQ(api()->MAPI_getValue(M::kBackupKeySelect, kSelectedRackParameter, 0, false, nullptr), 6);
    QTest::mouseClick(child<COnOffButton_zel7a>(locked, QStringLiteral("effect_no_3")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return rackOf(locked) == 2; }));
    runFor(50);
    EXPECT_TRUE(console_host::sentValues(*peer, mark, M::kBackupKeySelect, kSelectedRackParameter).empty());

    // Private data and units: the rack index; a rack outside 0-7 is not
    // taken (the answer is 0 all the same), a unit outside 1-8 refused.
    IEditorExtensions_zel7a* ext = extensionsOf(locked);
    ASSERT_NE(ext, nullptr);
    QVariant data;
    EXPECT_EQ(ext->GetPrivateData(&data), 0);
    EXPECT_EQ(data, QVariant(2));
    const QVariant eight(8), minusOne(-1);
    EXPECT_EQ(ext->SetPrivateData(&eight), 0);
    EXPECT_EQ(ext->SetPrivateData(&minusOne), 0);
    EXPECT_EQ(ext->SetPrivateData(nullptr), kFailed);
    EXPECT_EQ(ext->GetPrivateData(nullptr), kFailed);
    EXPECT_EQ(addOn()->SetWindowUnit(locked, 9), kFailed);
    EXPECT_EQ(addOn()->SetWindowUnit(locked, 0), kFailed);
    EXPECT_EQ(addOn()->SetWindowUnit(nullptr, 3), kFailed);
    runFor(50);
    EXPECT_EQ(rackOf(locked), 2);
    EXPECT_EQ(addOn()->SetWindowUnit(locked, 8), 0);
    EXPECT_TRUE(waitUntil([&] { return rackOf(locked) == 7; }));
    // A restored value that is no number reads as rack 1.
    const QVariant text(QStringLiteral("rack"));
    EXPECT_EQ(ext->SetPrivateData(&text), 0);
    EXPECT_TRUE(waitUntil([&] { return rackOf(locked) == 0; }));
    // The main window keeps no state.
    QVariant untouched(QStringLiteral("x"));
    EXPECT_EQ(extensionsOf(main)->GetPrivateData(&untouched), 0);
    EXPECT_EQ(untouched, QVariant(QStringLiteral("x")));
    IGenericEditorPluginInterface_zel7a* owner = nullptr;
    EXPECT_EQ(ext->GetAddOn(&owner), 0);
    EXPECT_EQ(owner, addOn());
    EXPECT_EQ(ext->GetAddOn(nullptr), kFailed);
    EXPECT_EQ(ext->RunModal(), 0x80000001L);

    // The menu as the user opens it: "Effect Editor", a separator, the eight
    // racks with their effects' titles, trimmed.
    QMenu* menu = effectMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Effect Editor"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+8")));
    EXPECT_TRUE(items[1]->isSeparator());
    IMemAPIxtnd* x = api()->MAPI_extension(nullptr);
    for (int r = 0; r < 8; ++r) {
        QString title;
        x->MAPI_effectTitle(r, &title);
        EXPECT_EQ(items[r + 2]->text(), QStringLiteral("%1 - %2").arg(r + 1).arg(title.simplified())) << r;
        EXPECT_FALSE(items[r + 2]->text().endsWith(QLatin1Char(' '))) << r;
    }
    menu->popup(host->mainWindow()->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    savePictures(menu, QStringLiteral("effect_menu"));
    menu->hide();

    // A second hook replaces the helper, and the last phase drops it: once
    // dropped, nothing relabels the menu any more (no helper was left behind).
    EXPECT_EQ(addOn()->HookHostMenus(0), 0);
    items[2]->setText(QStringLiteral("x"));
    emit menu->aboutToShow();
    EXPECT_TRUE(items[2]->text().startsWith(QLatin1String("1 - ")));
    EXPECT_EQ(addOn()->HookHostMenus(1), 0);
    items[2]->setText(QStringLiteral("x"));
    emit menu->aboutToShow();
    EXPECT_EQ(items[2]->text(), QStringLiteral("x"));
    EXPECT_EQ(addOn()->HookHostMenus(7), 0);
    EXPECT_EQ(addOn()->HookHostMenus(0), 0);
}

// The descriptors the add-on gives, and a rack handed to a dedicated editor
// (the host's stub add-on, registered for COMPQ5M on rack 1).
TEST_F(EffectHost, DescriptorsAndTheDedicatedEditorOfARack) {
    goOnline();
    IGenericEditorPluginInterface_zel7a* stub = nullptr;
    ASSERT_EQ(host->services()->GetPlugIn(stubClass(0), &stub), 0);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(api()->MAPI_associateEditor(118, 10, 0, kCompQ5MSelection, stubClass(0), 1), 0);
    consoleSets(M::kEffect, PE::kEffectType, 0, kCompQ5MRow);

    // A second add-on object made without host services.
    QLibrary library(
        QDir(m_folder.path()).filePath(QFileInfo(QStringLiteral(ZEL7A_EFFECT_ADDON)).fileName()));
    auto factory = reinterpret_cast<zel7a_factory_fn>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    IUnknown* unknown = factory();
    IGenericEditorPluginInterface_zel7a* hostless = nullptr;
    ASSERT_EQ(unknown->QueryInterface(kEditorPluginInterfaceID, reinterpret_cast<void**>(&hostless)), 0);
    unknown->Release();
    EXPECT_EQ(hostless->Initialize(api(), nullptr), kFailed);
    // Without host services no locked window; the main window all the same.
    int status = 0;
    EXPECT_EQ(hostless->CreateWindow(5, &status), nullptr);
    EXPECT_EQ(status, int(kFailed));
    QWidget* bare = hostless->CreateWindow(9, &status);
    EXPECT_NE(bare, nullptr);
    delete bare;

    enum Expect { Own, Stub, Null, Main };
    const struct {
        int index;
        bool plain;
        int activeFx;
        bool withHost;
        Expect expect;
        quint16 flags;
    } cases[] = {
        {1, false, 8, true, Stub, 0},      {1, true, 8, true, Own, 3},   {1, false, 0, true, Own, 3},
        {1, false, 8, false, Own, 3},      {2, false, 8, true, Own, 1},  {0x4001, false, 8, true, Stub, 0},
        {0x4003, false, 8, true, Null, 0}, {9, false, 8, true, Main, 1}, {0x4009, false, 8, true, Main, 1},
        {10, false, 8, true, Null, 0},     {0, true, 8, true, Null, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << (c.plain ? " plain" : "") << " active "
                                        << c.activeFx << (c.withHost ? "" : " no host"));
        consoleSets(M::kNumActiveFx, 0, 0, c.activeFx);
        IGenericEditorPluginInterface_zel7a* plugIn = c.withHost ? addOn() : hostless;
        status = 0;
        EditorWindowDescriptor* d = c.plain ? plugIn->GetPlainWindowDescriptor(c.index, &status)
                                            : plugIn->GetWindowDescriptor(c.index, &status);
        if (c.expect == Null) {
            EXPECT_EQ(d, nullptr);
            EXPECT_EQ(status, int(kFailed));
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(status, 0);
        if (c.expect == Stub) {
            EXPECT_EQ(d->plugIn, stub);
            EXPECT_EQ(d->plugInIndex, 1);
            EXPECT_EQ(*d->title, QStringLiteral("Stub Window"));
            stub->FreeWindowDescriptor(d);
            continue;
        }
        const int n = c.index & 0x3FFF;
        EXPECT_EQ(d->plugIn, nullptr);
        EXPECT_EQ(NSHostIds::toUuid(d->classGuid), kEffectClass);
        EXPECT_EQ(*d->title, QStringLiteral("Effect Editor - %1").arg(n));
        EXPECT_EQ(d->order, 300);
        EXPECT_EQ(d->flags, c.flags);
        if (c.expect == Main) {
            EXPECT_EQ(d->id, 800);
            EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Effect Editor[/]Effect Editor"));
            ASSERT_NE(d->shortcut, nullptr);
            EXPECT_EQ(*d->shortcut, QKeySequence(QStringLiteral("Ctrl+8")));
            EXPECT_EQ(QByteArray(d->tag), QByteArray());
        } else {
            EXPECT_EQ(d->id, 800 + n);
            EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Effect Editor[/]%1").arg(n));
            EXPECT_EQ(d->shortcut, nullptr);
            EXPECT_EQ(QByteArray(d->tag), QByteArray("FX__EDIT"));
        }
        plugIn->FreeWindowDescriptor(d);
    }
    hostless->Release();

    // A rack given before the window is bound applies once it is.
    status = 0;
    QWidget* early = addOn()->CreateWindow(3, &status);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(rackOf(early), -1);
    EXPECT_EQ(addOn()->SetWindowUnit(early, 5), 0);
    QVariant unset;
    EXPECT_EQ(addOn()->GetEditorExtensions(early, &status)->GetPrivateData(&unset), 0);
    EXPECT_FALSE(unset.isValid());
    addOn()->GetEditorExtensions(early, &status)->SetMemAPI(api());
    EXPECT_TRUE(waitUntil([&] { return rackOf(early) == 4; })) << rackOf(early);
    delete early;
    // Foreign or no widgets have no extensions; the status is 0 all the same.
    QWidget foreign;
    status = 1;
    EXPECT_EQ(addOn()->GetEditorExtensions(&foreign, &status), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(addOn()->GetEditorExtensions(nullptr, &status), nullptr);

    // "Effect Editor > 1" opens the stub's window, made for window 1 and
    // pointed at rack 1.
    consoleSets(M::kNumActiveFx, 0, 0, 8);
    const qsizetype mark = stubCalls(m_stub).split(QLatin1Char(';')).size();
    effectMenu()->actions().at(2)->trigger();
    QWidget* editor = nullptr;
    for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
        editor = w.classGuid == stubClass(0) ? w.widget.data() : editor;
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(effectWindows().isEmpty());
    EXPECT_EQ(editor->property("calls").toStringList(), (QStringList{"SetMemAPI", "SetWindowUnit 1"}));
    const QStringList since = stubCalls(m_stub).split(QLatin1Char(';')).mid(mark);
    EXPECT_TRUE(since.contains(QStringLiteral("CreateWindow 1"))) << since.join(u';').toStdString();
    ASSERT_TRUE(host->windows()->closeWindow(editor));
    runFor(50);

    // The console's toggle of rack 1 (index 1 | 0x4000, not activated) opens it as well, inactive.
    const CFUUIDBytes effects = NSHostIds::toBytes(kEffectClass);
    QWidget* toggled = nullptr;
    EXPECT_EQ(host->services()->OpenEditor(&effects, 0x4001, &toggled, 0, 0), 0);
    ASSERT_NE(toggled, nullptr);
    EXPECT_EQ(toggled->property("calls").toStringList(), (QStringList{"SetMemAPI", "SetWindowUnit 1"}));
    ASSERT_TRUE(host->windows()->closeWindow(toggled));
    runFor(50);

    // Recalling the effect from the library toggles the rack's editor: it
    // opens, inactive; recalled again while it is the active window, it closes.
    IMemAPIxtnd* x = api()->MAPI_extension(nullptr);
    const auto stubWindow = [&]() -> QWidget* {
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.classGuid == stubClass(0))
                return w.widget;
        return nullptr;
    };
    x->MAPI_changeEffectType(kCompQ5MSelection + 1, 0);
    ASSERT_TRUE(waitUntil([&] { return stubWindow() != nullptr; }));
    QPointer<QWidget> recalled = stubWindow();
    for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
        if (w.widget == recalled && w.holder)
            host->mainWindow()->workspace()->setActiveSubWindow(w.holder);
    x->MAPI_changeEffectType(kCompQ5MSelection + 1, 0);
    EXPECT_TRUE(waitUntil([&] { return stubWindow() == nullptr; }));

    // A rack without a dedicated editor opens nothing, silently.
    const qsizetype messages = host->mainWindow()->messageHistory().size();
    QWidget* none = nullptr;
    EXPECT_NE(host->services()->OpenEditor(&effects, 0x4002, &none, 0, 0), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(host->mainWindow()->messageHistory().size(), messages);
}

TEST_F(EffectHost, TheWindowRebuildsForTheRackAndItsType) {
    goOnline();
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 0);
    consoleSets(M::kEffect, PE::kEffectType, 0, kReverbHallRow);
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rebuilds(main) >= 1; }));
    runFor(60);

    // A burst of requests comes to one rebuild.
    int count = rebuilds(main);
    for (int i = 0; i < 20; ++i)
        QMetaObject::invokeMethod(main, "updateUnitChange", Q_ARG(int, -1));
    EXPECT_TRUE(waitUntil([&] { return rebuilds(main) > count; }));
    runFor(150);
    EXPECT_EQ(rebuilds(main), count + 1);

    // A reverb: its dials bound to the rack's parameters; the pictures.
    auto* type = child<CPopup_zel7a>(main, QStringLiteral("effect_type"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentSelection(), 0);
    EXPECT_EQ(type->text(), QStringLiteral("REVERB HALL"));
    EXPECT_FALSE(child<QLabel>(main, QStringLiteral("effect_ioType"))->text().isEmpty());
    savePictures(main, QStringLiteral("effect_reverb_rack"));

    // The de-esser shows the second page of the gain-reduction meters.
    consoleSets(M::kEffect, PE::kEffectType, 0, kDeEsserRow);
    ASSERT_TRUE(rebuiltFor(main, kDeEsserRow));
    auto* stack = child<QStackedWidget>(main, QStringLiteral("wstackGR"));
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("pageDeEsserGR"));
    EXPECT_TRUE(child<QWidget>(main, QStringLiteral("dial_group_GR"))->isVisibleTo(main));

    // A type without parameters behind some dials: those are unbound, the others follow the type.
    consoleSets(M::kEffect, PE::kEffectType, 0, kMonoDelayRow);
    ASSERT_TRUE(rebuiltFor(main, kMonoDelayRow));
    IMemAPIxtnd* x = api()->MAPI_extension(nullptr);
    int unbound = 0;
    for (int k = 1; k <= 32; ++k) {
        auto* dial = child<CDial_zel7a>(main, QStringLiteral("dial_group_%1").arg(k));
        ASSERT_NE(dial, nullptr);
        int kind = 0, slot = k - 1;
        short element = 118, parameter = short(k + 10);
        char visible = 0;
        const long answer =
            x->MAPI_effectControlInfo(&kind, &slot, nullptr, &element, &parameter, 0, &visible);
        if (answer != 0) {
            ++unbound;
            EXPECT_TRUE(dial->namedAddress().isEmpty()) << k;
        } else {
            EXPECT_EQ(dial->namedAddress(), QStringLiteral("FEkEffect/kEffectParam%1").arg(parameter - 10))
                << k;
        }
        EXPECT_EQ(dial->isVisibleTo(main), visible != 0) << k;
        EXPECT_EQ(child<QLabel>(main, QStringLiteral("parm_name_%1").arg(k))->isVisibleTo(main), visible != 0)
            << k;
    }
    EXPECT_GT(unbound, 0);
    EXPECT_FALSE(stack->parentWidget()->parentWidget()->isVisibleTo(main) &&
                 child<QWidget>(main, QStringLiteral("dial_group_GR"))->isVisibleTo(main) &&
                 child<QWidget>(main, QStringLiteral("dial_group_tempo"))->isVisibleTo(main));

    // Four racks run effects: rack 5 shows the notice, a fifth brings its dials back at once.
    // The notice comes with the rebuild for the rack, which a rebuild asked
    // for before may precede.
    consoleSets(M::kNumActiveFx, 0, 0, 4);
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 4);
    auto* notice = child<QLabel>(main, QStringLiteral("labelNotAvailable"));
    auto* dials = child<QWidget>(main, QStringLiteral("dial_group_generic"));
    EXPECT_TRUE(waitUntil([&] { return notice->isVisibleTo(main); }));
    EXPECT_FALSE(dials->isVisibleTo(main));
    EXPECT_EQ(notice->text(), QStringLiteral("This Effect is not available.\nBecause GEQ is used."));
    savePictures(main, QStringLiteral("effect_not_available"));
    consoleSets(M::kNumActiveFx, 0, 0, 5);
    EXPECT_TRUE(waitUntil([&] { return dials->isVisibleTo(main); }));
    EXPECT_FALSE(notice->isVisibleTo(main));

    // The type list: choice 43 names the type it loads; choosing it asks the
    // console to recall that type's preset, the current type asks nothing.
    ASSERT_GT(type->labelList().size(), 43);
    EXPECT_EQ(type->labelList().at(43), QStringLiteral("044 M.BAND DYNA."));
    peer->clearLog();
    const auto recalls = [&] {
        int n = 0;
        for (const console_peer::LibraryCommandRecord& r : peer->libraryCommands())
            n += r.name == "LibRcl__" && r.entry == 44 ? 1 : 0;
        return n;
    };
    const int before = recalls();
    type->setSelection(43);
    EXPECT_TRUE(waitUntil([&] { return recalls() == before + 1; }));
    count = rebuilds(main);
    const std::size_t commands = peer->libraryCommands().size();
    QMetaObject::invokeMethod(main, "handle_popupTypeChange", Q_ARG(int, type->currentSelection()));
    EXPECT_TRUE(rebuiltAfter(main, count));
    EXPECT_EQ(peer->libraryCommands().size(), commands);
}

// What an effect rack window showed when the host first painted it.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->inherits("EFFECT") || frames.contains(watched))
            return false;
        auto* window = static_cast<QWidget*>(watched);
        frames.insert(watched, stateOf(window));
        // Taken once the paint is on the screen.
        QTimer::singleShot(0, window, [this, window] { pictures.insert(window, shown(window)); });
        return false;
    }
    // Whether each widget shows, and its text or value.
    static QStringList stateOf(QWidget* window) {
        QStringList out;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            else if (auto* popup = qobject_cast<CPopup_zel7a*>(w))
                text = QString::number(popup->currentSelection()) + QLatin1Char(' ') + popup->text();
            else if (auto* dial = qobject_cast<CDial_zel7a*>(w))
                text = dial->namedAddress() + QLatin1Char(' ') + QString::number(dial->value());
            out << QStringLiteral("%1 %2 %3")
                       .arg(w->objectName(), QLatin1String(w->isVisibleTo(window) ? "s" : "-"), text);
        }
        return out;
    }
    static QImage shown(QWidget* window) { return test_support::screenPicture(window); }
    QHash<QObject*, QStringList> frames;
    QHash<QObject*, QImage> pictures;
};

// The first frame the host paints of a rack window is the window built for its rack and the
// type that rack holds: every dial named, bound and shown as the type says, the type chosen.
// The wait that gathers a burst of console changes is made endless here: the first build may
// not wait for it. Main window and locked window alike, the locked one also as File > Open
// gives it back from a show saved with it open (its rack is its saved state). Each is built once.
TEST_F(EffectHost, TheFirstFrameShowsTheRackBuiltForItsEffect) {
    TimingPolicy endless = NSControls::timing();
    endless.effectRebuildMs = 24 * 3600 * 1000;
    NSControls::setTiming(endless);
    goOnline();
    consoleSets(M::kEffect, PE::kEffectType, 0, kMonoDelayRow);
    consoleSets(M::kEffect, PE::kEffectType, 2, kCompQ5MRow);
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 0);
    IMemAPIxtnd* x = api()->MAPI_extension(nullptr);
    test_support::QueuedPrompts files;
    // An opened show reads as modified at once: the question before the next one is let go.
    files.fallback = QMessageBox::Discard;
    files.savePath = QDir(m_folder.path()).filePath(QStringLiteral("show"));
    files.openPath = files.savePath + QStringLiteral(".QNE");
    NS_Utilities::ScopedUserPrompts scopedFiles(&files);
    const struct {
        int position, rack, row;
        bool restored;
        const char* picture;
    } windows[] = {{0, 0, kMonoDelayRow, false, "effect_first_frame_main"},
                   {4, 2, kCompQ5MRow, false, "effect_first_frame_locked"},
                   {4, 2, kCompQ5MRow, true, "effect_first_frame_locked_restored"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.picture);
        if (w.restored) {
            // Saved with the locked rack alone, which is closed before the show is opened.
            ASSERT_TRUE(host->windows()->closeAll());
            ASSERT_NE(openAt(w.position), nullptr);
            console_host::fileEntry(*host, QStringLiteral("Save As..."))->trigger();
            ASSERT_TRUE(QFileInfo::exists(files.openPath));
            ASSERT_TRUE(host->windows()->closeAll());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(effectWindows().isEmpty());
        }
        FirstFrame first;
        qApp->installEventFilter(&first);
        QWidget* window = nullptr;
        if (w.restored) {
            console_host::fileEntry(*host, QStringLiteral("Open..."))->trigger();
            ASSERT_TRUE(waitUntil([&] { return !effectWindows().isEmpty(); }));
            window = effectWindows().first().widget;
        } else {
            window = openAt(w.position);
        }
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return first.pictures.contains(window); }));
        qApp->removeEventFilter(&first);
        const QStringList firstState = first.frames.value(window);
        // Built once, for the rack it shows: a locked window is not built first for the rack the
        // console has selected.
        EXPECT_EQ(rebuilds(window), 1);
        first.pictures.value(window).save(artefact(QLatin1String(w.picture) + QStringLiteral(".png")));

        // Shown as the type says, with the type's names on its dials.
        EXPECT_EQ(rackOf(window), w.rack);
        int selection = w.row;
        x->MAPI_effectTypeFromName(nullptr, &selection, nullptr);
        EXPECT_EQ(child<CPopup_zel7a>(window, QStringLiteral("effect_type"))->currentSelection(), selection);
        int named = 0;
        for (int k = 1; k <= 32; ++k) {
            int kind = 0, slot = k - 1;
            QString label;
            short element = 118, parameter = short(k + 10);
            char visible = 0;
            x->MAPI_effectControlInfo(&kind, &slot, &label, &element, &parameter, w.rack, &visible);
            auto* name = child<QLabel>(window, QStringLiteral("parm_name_%1").arg(k));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->isVisibleTo(window), visible != 0) << k;
            if (visible != 0) {
                EXPECT_EQ(name->text(), label) << k;
                named += label.isEmpty() ? 0 : 1;
            }
        }
        EXPECT_GT(named, 0);

        // Built again for the same rack, it shows what its first frame showed.
        QMetaObject::invokeMethod(window, "updateUnitChange", Q_ARG(int, -1));
        QMetaObject::invokeMethod(window, "performUnitChange");
        QCoreApplication::processEvents();
        const QStringList settled = FirstFrame::stateOf(window);
        ASSERT_EQ(firstState.size(), settled.size());
        for (qsizetype i = 0; i < settled.size(); ++i)
            EXPECT_EQ(firstState.at(i), settled.at(i));
        savePictures(window, QLatin1String(w.picture) + QStringLiteral("_settled"));
    }
}

// Building a rack shows its type in the type pop-up: that is no choice of the user's and no change
// to build for again once the wait that gathers changes has passed. A window opened and left alone
// stays built once, the main window and a locked one alike.
TEST_F(EffectHost, AWindowLeftAloneAfterItsFirstBuildIsNotBuiltAgain) {
    TimingPolicy brief = NSControls::timing();
    brief.effectRebuildMs = 1;
    NSControls::setTiming(brief);
    goOnline();
    consoleSets(M::kEffect, PE::kEffectType, 0, kMonoDelayRow);
    consoleSets(M::kEffect, PE::kEffectType, 2, kCompQ5MRow);
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 0);
    for (int position : {0, 4}) {
        SCOPED_TRACE(position);
        QWidget* window = openAt(position);
        ASSERT_NE(window, nullptr);
        // Far longer than the wait: a rebuild it asked for has run by then.
        QTest::qWait(100);
        EXPECT_EQ(rebuilds(window), 1);
    }
}

TEST_F(EffectHost, PatchChangesAskAsThePreferencesSay) {
    goOnline();
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 1);
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rebuilds(main) >= 1 && rackOf(main) == 1; }));
    auto* input = child<CPopup_zel7a>(main, QStringLiteral("leftInputChMenu"));
    auto* output = child<CPopup_zel7a>(main, QStringLiteral("leftOutputChMenu"));
    ASSERT_TRUE(input && output);
    AnswerAfter answers;
    NS_Utilities::ScopedUserPrompts scoped(&answers);
    IPrefsQuery* prefs = api()->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);

    const QString no;
    const struct {
        bool always, replace;
        bool output;
        int old, wanted, occupant;
        QString question; // empty: not asked
    } cases[] = {
        {true, false, false, 30, 0, 0, QStringLiteral("Change Patch?\n[FXIN 2L] : INS CH6 -> NONE")},
        {false, true, false, 0, 30, 0, no},
        {false, true, false, 30, 31, 0, QStringLiteral("Change Patch?\n[FXIN 2L] : INS CH6 -> INS CH7")},
        {false, true, false, 30, 0, 0, no},
        {false, false, false, 30, 31, 0, no},
        {false, true, true, 0, 1, 0, no},
        {false, true, true, 0, 1, 5,
         QStringLiteral(
             "Change patch?\n[FXOUT 2L] : NONE -> CH1\n\nAD5 is already patched to CH1.\n\nYes to cancel "
             "the current FXOUT 2L patches.")},
        {false, true, true, 1, 2, 0,
         QStringLiteral(
             "Change patch?\n[FXOUT 2L] : CH1 -> CH2\n\nYes to cancel the current FXOUT 2L patches.")},
        {false, true, true, 1, 0, 0, no},
        {true, false, true, 0, 1, 0,
         QStringLiteral(
             "Change patch?\n[FXOUT 2L] : NONE -> CH1\n\nYes to cancel the current FXOUT 2L patches.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.output ? "out " : "in ") << c.old << " -> " << c.wanted
                                        << " prefs " << c.always << c.replace << " occupant " << c.occupant);
        const int module = c.output ? M::kBackupEffectDst : M::kBackupEffectSrc;
        CPopup_zel7a* popup = c.output ? output : input;
        consoleSets(M::kPatchInInput, 0, short(c.wanted > 0 ? c.wanted - 1 : 0), c.occupant);
        // The old patch, made by the user without a question.
        prefs->setValue(kPrefConfirmPatchChange, false);
        prefs->setValue(kPrefConfirmPatchReplace, false);
        popup->setSelectionConfirm(c.old);
        ASSERT_TRUE(waitUntil([&] { return peer->value(module, 0, 1) == c.old; }));
        prefs->setValue(kPrefConfirmPatchChange, c.always);
        prefs->setValue(kPrefConfirmPatchReplace, c.replace);
        answers.questions.clear();
        answers.answer = QMessageBox::Yes;
        popup->setSelectionConfirm(c.wanted);
        EXPECT_TRUE(waitUntil([&] { return peer->value(module, 0, 1) == c.wanted; }));
        if (c.question.isEmpty()) {
            EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join(u'|').toStdString();
        } else {
            ASSERT_EQ(answers.questions.size(), 1);
            EXPECT_EQ(answers.questions[0], c.question);
            EXPECT_EQ(answers.captions.last(), QStringLiteral("Confirmation"));
            EXPECT_EQ(answers.defaults.back(), QMessageBox::No);
            EXPECT_EQ(answers.buttons.back(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(answers.parents.back(), popup);
        }
    }

    // No (or Escape): the old choice stays, the console hears nothing.
    prefs->setValue(kPrefConfirmPatchChange, false);
    input->setSelectionConfirm(30);
    ASSERT_TRUE(waitUntil([&] { return peer->value(M::kBackupEffectSrc, 0, 1) == 30; }));
    prefs->setValue(kPrefConfirmPatchChange, true);
    answers.questions.clear();
    answers.answer = QMessageBox::No;
    std::size_t mark = peer->changesFromEditor().size();
    input->setSelectionConfirm(0);
    runFor(100);
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(console_host::sentValues(*peer, mark, M::kBackupEffectSrc, 0).empty());
    EXPECT_EQ(input->currentRawSelection(), 30);

    // Yes after the console moved the window to another rack: nothing is written.
    answers.answer = QMessageBox::Yes;
    answers.during = [&] { consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 2); };
    mark = peer->changesFromEditor().size();
    input->setSelectionConfirm(0);
    answers.during = nullptr;
    runFor(150);
    EXPECT_TRUE(console_host::sentValues(*peer, mark, M::kBackupEffectSrc, 0).empty());
    EXPECT_EQ(peer->value(M::kBackupEffectSrc, 0, 1), 30);
    EXPECT_EQ(peer->value(M::kBackupEffectSrc, 0, 2), 0);

    // A window closed while its question is open goes cleanly.
    QPointer<QWidget> closing = main;
    answers.during = [&] {
        host->windows()->closeWindow(closing);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto* right = child<CPopup_zel7a>(main, QStringLiteral("rightInputChMenu"));
    right->setSelectionConfirm(40);
    answers.during = nullptr;
    runFor(50);
    EXPECT_TRUE(closing.isNull());
}

// The tempo dial takes the range of the tempo's row (25 to 300 BPM) under every effect type, the
// types without a tempo among them, as a window opened on that type does.
TEST_F(EffectHost, TheTempoDialTakesTheRangeOfItsRowUnderEveryType) {
    goOnline();
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 0);
    consoleSets(M::kEffect, PE::kEffectType, 0, kMonoDelayRow);
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(rebuiltFor(main, kMonoDelayRow));
    for (const int row : {kReverbHallRow, kDeEsserRow, kMonoDelayRow}) {
        SCOPED_TRACE(row);
        consoleSets(M::kEffect, PE::kEffectType, 0, row);
        ASSERT_TRUE(rebuiltFor(main, row));
        auto* tempo = child<CDial_zel7a>(main, QStringLiteral("tempo_dial"));
        ASSERT_NE(tempo, nullptr);
        EXPECT_TRUE(waitUntil([&] { return tempo->minimum() == 25; })) << tempo->minimum();
        EXPECT_EQ(tempo->maximum(), 300);
    }
}

TEST_F(EffectHost, TempoFreezeFlatAndPatchNames) {
    goOnline();
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 0);
    consoleSets(M::kEffect, PE::kEffectType, 0, kMonoDelayRow);
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rebuilds(main) >= 1; }));

    // Two taps half a second apart: the tempo reaches the console.
    consoleSets(M::kEffect, PE::kEffectBPM, 0, 60);
    std::size_t mark = peer->changesFromEditor().size();
    auto* tap = child<COnOffButton_zel7a>(main, QStringLiteral("tap_tempo"));
    auto* tempo = child<CDial_zel7a>(main, QStringLiteral("tempo_dial"));
    ASSERT_TRUE(tap && tempo);
    // The window times the taps by the clock: the test brackets the interval it can have measured
    // (a loaded machine stretches it) instead of expecting 120 BPM.
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(tap, Qt::LeftButton);
    const qint64 firstTapEnded = clock.elapsed();
    QTest::mouseRelease(tap, Qt::LeftButton);
    QTest::qWait(500);
    const qint64 secondTapBegan = clock.elapsed();
    QTest::mousePress(tap, Qt::LeftButton);
    const qint64 longest = clock.elapsed() + 1;
    const qint64 shortest = std::max<qint64>(1, secondTapBegan - firstTapEnded - 1);
    QTest::mouseRelease(tap, Qt::LeftButton);
    // Effect parameters travel to the console as the rack's whole block:
    // the last block for rack 1 carries the tapped tempo.
    EXPECT_TRUE(waitUntil([&] { return lastSent(mark, PE::kEffectBPM, 0) == tempo->value(); }))
        << lastSent(mark, PE::kEffectBPM, 0).value_or(-1) << " " << tempo->value();
    EXPECT_FALSE(peer->fromEditor(console_peer::MessageKind::WholeElement).empty());
    EXPECT_GE(tempo->value(), int(60000 / longest));
    EXPECT_LE(tempo->value(), int(60000 / shortest));

    // Freeze record: the trigger command with the rack and 1.
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 3);
    ASSERT_TRUE(waitUntil([&] { return rackOf(main) == 3; }));
    peer->clearLog();
    QMetaObject::invokeMethod(main, "FreezeRecEvent");
    const QByteArray expected =
        QByteArray::fromHex("F07D103E0F00") + "ModFxTrg" + "FRZREC__" + QByteArray::fromHex("0301F7");
    const auto sentTrigger = [&] {
        for (const auto& m : peer->fromEditor())
            if (QByteArray(reinterpret_cast<const char*>(m.data()), int(m.size())) == expected)
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(sentTrigger));
    // The recording's progress out of 262143 steps.
    consoleSets(M::kBackupEffect, NSMapParam::kBackupEffect::kEffectRecTimer, 3, 131072);
    auto* progress = child<QProgressBar>(main, QStringLiteral("FrzprogressBar"));
    EXPECT_EQ(progress->maximum(), 262143);
    EXPECT_TRUE(waitUntil([&] { return progress->value() == 131072; }));

    // Flat on EQUALIZERK9T: parameter 4 cleared (parameter 1 at most 1), parameter 24 kept
    // (parameter 21 above 1), then the six defaults, in this order; on any other type nothing.
    consoleSets(M::kEffect, PE::kEffectType, 3, kEqualizerK9TRow);
    ASSERT_TRUE(waitUntil(
        [&] { return child<QWidget>(main, QStringLiteral("dial_group_EQK9T"))->isVisibleTo(main); }));
    savePictures(main, QStringLiteral("effect_equalizer_rack"));
    consoleSets(M::kEffect, PE::kEffectParam1, 3, 1);
    consoleSets(M::kEffect, PE::kEffectParam21, 3, 2);
    for (int p : {PE::kEffectParam3, PE::kEffectParam4, PE::kEffectParam7, PE::kEffectParam11,
                  PE::kEffectParam15, PE::kEffectParam19, PE::kEffectParam23, PE::kEffectParam24})
        consoleSets(M::kEffect, p, 3, api()->MAPI_defaultValue(118, short(p), 3, 0, nullptr) + 1);
    // The writes change the rack's block, which goes to the console whole:
    // the console gets the flat's end state in one message per rack, not the
    // writes one by one.
    peer->clearLog();
    mark = peer->changesFromEditor().size();
    QMetaObject::invokeMethod(main, "handle_EQK9TdoFlat");
    const auto value = [&](int p) { return api()->MAPI_getValue(118, short(p), 3, false, nullptr); };
    const auto defaultOf = [&](int p) { return api()->MAPI_defaultValue(118, short(p), 3, 0, nullptr); };
    EXPECT_EQ(value(PE::kEffectParam4), 0);
    EXPECT_EQ(value(PE::kEffectParam24), defaultOf(PE::kEffectParam24) + 1);
    const int flattened[] = {PE::kEffectParam3,  PE::kEffectParam7,  PE::kEffectParam11,
                             PE::kEffectParam15, PE::kEffectParam19, PE::kEffectParam23};
    for (int p : flattened)
        EXPECT_EQ(value(p), defaultOf(p)) << p;
    EXPECT_TRUE(waitUntil([&] {
        bool all = lastSent(mark, PE::kEffectParam4, 3) == 0;
        for (int p : flattened)
            all = all && lastSent(mark, p, 3) == defaultOf(p);
        return all;
    })) << lastSent(mark, PE::kEffectParam4, 3).value_or(-1);
    EXPECT_EQ(lastSent(mark, PE::kEffectParam24, 3), defaultOf(PE::kEffectParam24) + 1);
    EXPECT_EQ(lastSent(mark, PE::kEffectParam1, 3), 1);
    EXPECT_EQ(lastSent(mark, PE::kEffectType, 3), kEqualizerK9TRow);
    const std::vector<console_peer::ParamWrite> flatWrites = peer->changesFromEditor();
    for (std::size_t i = mark; i < flatWrites.size(); ++i)
        if (flatWrites[i].module == M::kEffect) {
            EXPECT_EQ(flatWrites[i].channel, 3) << "parameter " << flatWrites[i].parameter;
        }
    consoleSets(M::kEffect, PE::kEffectType, 3, kReverbHallRow);
    constexpr int moved = 2;
    consoleSets(M::kEffect, PE::kEffectParam3, 3, moved);
    peer->clearLog();
    mark = peer->changesFromEditor().size();
    QMetaObject::invokeMethod(main, "handle_EQK9TdoFlat");
    runFor(100);
    EXPECT_EQ(value(PE::kEffectParam3), moved);
    EXPECT_TRUE(peer->fromEditor(console_peer::MessageKind::WholeElement).empty());
    EXPECT_EQ(peer->changesFromEditor().size(), mark);

    // Patch names: the channel behind a patch, in its colours.
    consoleSets(M::kNameInputChannel, NSMapParam::kNameInputChannel::kNameShort, 5,
                TNameObserver_zel7a::packWord(QStringLiteral("VOX6"), 0));
    consoleSets(M::kNameMixModule, NSMapParam::kNameMixModule::kNameShort, 9,
                TNameObserver_zel7a::packWord(QStringLiteral("MX10"), 0));
    consoleSets(M::kNameInputChannel, NSMapParam::kNameInputChannel::kNameShort, 59,
                TNameObserver_zel7a::packWord(QStringLiteral("FX2R"), 0));
    auto* inputL = child<CNameEditor_zel7a>(main, QStringLiteral("inputLName"));
    auto* outputR = child<CNameEditor_zel7a>(main, QStringLiteral("outputRName"));
    auto* inputPopup = child<CPopup_zel7a>(main, QStringLiteral("leftInputChMenu"));
    const struct {
        int module, parameter, value;
        CNameEditor_zel7a* label;
        const char* name; // null: hidden
        QColor colour;
    } labels[] = {
        {M::kBackupEffectSrc, 0, 30, inputL, "VOX6", QColor(0, 255, 0)},
        {M::kBackupEffectSrc, 0, 90, inputL, "MX10", QColor(255, 165, 165)},
        {M::kBackupEffectSrc, 0, 0, inputL, nullptr, QColor()},
        {M::kBackupEffectDst, 1, 6, outputR, "VOX6", QColor(0, 255, 0)},
        {M::kBackupEffectDst, 1, 60, outputR, "FX2R", QColor(0, 255, 0)},
        {M::kBackupEffectDst, 1, 158, outputR, nullptr, QColor()},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(testing::Message() << l.module << "/" << l.parameter << " = " << l.value);
        consoleSets(l.module, l.parameter, 3, l.value);
        if (!l.name) {
            EXPECT_TRUE(waitUntil([&] { return !l.label->isVisibleTo(main); }));
            continue;
        }
        EXPECT_TRUE(waitUntil([&] {
            return l.label->isVisibleTo(main) && l.label->text() == QLatin1String(l.name);
        })) << l.label->text().toStdString();
        EXPECT_EQ(l.label->palette().color(QPalette::Text), l.colour);
    }
    consoleSets(M::kBackupEffectSrc, 0, 3, 90);
    EXPECT_TRUE(waitUntil([&] { return inputPopup->buttonTextColor() == QColor(255, 150, 0); }));
    consoleSets(M::kBackupEffectSrc, 0, 3, 30);
    EXPECT_TRUE(waitUntil([&] { return inputPopup->buttonTextColor() == QColor(165, 207, 211); }));

    // After a pair-mode change no pop-up offers the monitor inserts.
    consoleSets(M::kSetupPairMode, NSMapParam::kSetupPairMode::kPairMode, 0, 1);
    for (const char* name :
         {"leftInputChMenu", "rightInputChMenu", "leftOutputChMenu", "rightOutputChMenu"}) {
        auto* popup = child<CPopup_zel7a>(main, QLatin1String(name));
        EXPECT_TRUE(waitUntil([&] { return !popup->labelList().isEmpty(); })) << name;
        for (const QString& text : popup->labelList())
            EXPECT_FALSE(text.startsWith(QLatin1String("INS MON"))) << name << " " << text.toStdString();
    }
}

} // namespace

namespace {

// Every dial of the rack turned to its top, for the types whose values reach infinity: each value
// label reads as the dial's own text does, the console's sign (U+20AC in its texts) shown as the
// infinity sign.
TEST_F(EffectHost, InfiniteValuesReadAsTheInfinitySignInEveryValueLabel) {
    goOnline();
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, 0);
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rebuilds(main) >= 1; }));
    const QChar stored(0x20AC), infinity(0x221E);
    IMemAPIxtnd* x = api()->MAPI_extension(nullptr);
    const struct {
        int row;
        const char* name;
    } types[] = {
        {kMBandDynaRow, "M.BAND DYNA."}, {kComp51Row, "COMP 5.1"},   {kCompand51Row, "COMPAND 5.1"},
        {kCompT4XRow, "COMPT4X"},        {kCompT4XSRow, "COMPT4XS"}, {kMBandCompRow, "M.BAND COMP"},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.name);
        const int before = rebuilds(main);
        consoleSets(M::kEffect, PE::kEffectType, 0, t.row);
        ASSERT_TRUE(rebuiltAfter(main, before));
        runFor(60);
        int infinite = 0;
        for (int k = 1; k <= 32; ++k) {
            int kind = 0, slot = k - 1;
            short element = M::kEffect, parameter = short(k + 10);
            char visible = 0;
            if (x->MAPI_effectControlInfo(&kind, &slot, nullptr, &element, &parameter, 0, &visible) != 0 ||
                !visible)
                continue;
            const int top = api()->MAPI_maxValue(element, parameter, 0, nullptr);
            consoleSets(element, parameter, 0, top);
            auto* label = child<QLabel>(main, QStringLiteral("parm_disp_%1").arg(k));
            ASSERT_NE(label, nullptr);
            auto* dial = child<CDial_zel7a>(main, QStringLiteral("dial_group_%1").arg(k));
            // The label follows the dial's value: it reads the top's text once the dial has it.
            EXPECT_TRUE(waitUntil([&] { return dial->value() == top; })) << k;
            runFor(10);
            EXPECT_FALSE(label->text().contains(stored)) << k << " " << label->text().toStdString();
            if (label->text().contains(infinity))
                ++infinite;
        }
        EXPECT_GT(infinite, 0);
    }
    savePictures(main, QStringLiteral("effect_infinite_ratio"));
}

// The locked window's library key, which has no disabled picture of its own, reads as disabled:
// darker than the same key at rest in the main window, at 1x and 2x.
TEST_F(EffectHost, ADisabledKeyWithoutItsOwnPictureIsDarkerThanAtRest) {
    goOnline();
    QWidget* main = openAt(0);
    QWidget* locked = openAt(4);
    ASSERT_TRUE(main && locked);
    auto* atRest = child<COnOffButton_zel7a>(main, QStringLiteral("library_button"));
    auto* disabled = child<COnOffButton_zel7a>(locked, QStringLiteral("library_button"));
    ASSERT_TRUE(atRest && disabled);
    ASSERT_TRUE(atRest->isEnabled());
    ASSERT_FALSE(disabled->isEnabled());
    ASSERT_FALSE(atRest->isChecked());
    ASSERT_FALSE(disabled->isChecked());
    for (qreal ratio : {1.0, 2.0}) {
        const double rest = meanGrey(atRest, ratio), greyed = meanGrey(disabled, ratio);
        EXPECT_LT(greyed, rest * 0.8) << ratio << "x: disabled " << greyed << ", at rest " << rest;
    }
    savePictures(locked, QStringLiteral("effect_locked_library_disabled"));
}

// The console changes a parameter that another value label's text depends on: every value label
// of the rack window reads as the same rack opened afresh does. The VRB-Q reverb time (Hall, Room,
// Plate) reads in seconds scaled by the room size; with the multiband dynamics' threshold and
// crossover and the K9T equaliser's band, the console moves another parameter too.
TEST_F(EffectHost, EveryValueLabelFollowsTheParametersItsTextDependsOn) {
    goOnline();
    // Rack 3, selected on the console.
    constexpr int kRack = 2;
    consoleSets(M::kBackupKeySelect, kSelectedRackParameter, 0, kRack);
    QWidget* main = openAt(0);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rackOf(main) == kRack; }));
    // The value labels shown, by name.
    const auto labels = [](QWidget* window) {
        QMap<QString, QString> out;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->objectName().startsWith(QLatin1String("parm_disp_")) && label->isVisibleTo(window))
                out.insert(label->objectName(), label->text());
        return out;
    };
    // Effect type (its table row) and the parameter the console changes.
    const struct {
        int row, changed;
    } cases[] = {
        {58, 6}, {59, 6}, {60, 6}, {kMBandDynaRow, 9}, {kMBandDynaRow, 21}, {kEqualizerK9TRow, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.row << ", parameter " << c.changed);
        consoleSets(M::kEffect, PE::kEffectType, kRack, c.row);
        ASSERT_TRUE(rebuiltFor(main, c.row));
        const int parameter = PE::kEffectParam1 + c.changed - 1;
        const int lo = api()->MAPI_minValue(M::kEffect, short(parameter), kRack, nullptr);
        const int hi = api()->MAPI_maxValue(M::kEffect, short(parameter), kRack, nullptr);
        for (const int value : {hi, lo + (hi - lo) / 3, lo}) {
            SCOPED_TRACE(value);
            if (stored(M::kEffect, parameter, kRack) == value)
                continue;
            consoleSets(M::kEffect, parameter, kRack, value);
            // "Effect Editor > 3": the rack's own window.
            QWidget* fresh = openAt(kRack + 2);
            ASSERT_NE(fresh, nullptr);
            ASSERT_NE(fresh, main);
            ASSERT_TRUE(waitUntil([&] { return rackOf(fresh) == kRack; }));
            ASSERT_TRUE(rebuiltFor(fresh, c.row));
            runFor(60);
            EXPECT_TRUE(waitUntil([&] { return labels(main) == labels(fresh); }, 2000))
                << "shown:  " << QStringList(labels(main).values()).join(QLatin1Char('|')).toStdString()
                << "\nafresh: " << QStringList(labels(fresh).values()).join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(host->windows()->closeWindow(fresh));
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
