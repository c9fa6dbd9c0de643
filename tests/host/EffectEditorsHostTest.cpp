// The dedicated effect editors in the host: the console library, the built
// editor add-ons and the effect rack stand-in (which hands the host a rack's
// dedicated editor as the rack's menu entry), with the console peer as the
// console on the MIDI service's loopback.
#include "EffectEditorsHostSupport.h"

#include "tests/addons/support/ArtCaptions.h"
#include "tests/addons/support/LabelFit.h"
#include "tests/addons/support/MeterReadings.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CRadioButton_zel7a.h"

#include <QDialog>
#include <QtMath>
#include <cmath>
#include <tuple>

using namespace effect_editors_host;

namespace {

// Walks all 8 racks by 55 selections and tallies which editor class each pair is registered with.
// One compressor type per rack gives 8 records for a class. The reverb class serves three types,
// so it gives 3 x 8 = 24, which is also the window count it reports at the end.
TEST_F(EffectEditorsHost, EveryRackAndTypeIsRegisteredAndNoWindowIsListed) {
    IMemAPI* api = host->memAPI();
    QMap<QUuid, int> records;
    for (int rack = 0; rack < 8; ++rack) {
        for (int s = 0; s < 55; ++s) {
            QUuid editor;
            int window = -1;
            // The call must answer kMAPI_OK even for a selection that has no editor. The null id
            // is therefore the only sign that nothing is registered, and the tally below depends
            // on that.
            ASSERT_EQ(api->MAPI_getAssociatedEditor(118, 10, short(rack), s, editor, window), kMAPI_OK);
            if (!editor.isNull())
                ++records[editor];
        }
    }
    EXPECT_EQ(records.value(kQ5MClass), 8);
    EXPECT_EQ(records.value(kT4XClass), 8);
    EXPECT_EQ(records.value(kT4XSClass), 8);
    EXPECT_EQ(records.value(kReverbClass), 24);
    QUuid editor;
    int window = 0;
    // The fourth argument is a selection, which is not the effect's row: COMPQ5MS below is row 53
    // but selection 49. Here selection 46 on rack index 2 leads to reverb window 11, the index
    // that the Room editor of rack 3 has in the later tests.
    api->MAPI_getAssociatedEditor(118, 10, 2, 46, editor, window);
    EXPECT_EQ(editor, kReverbClass);
    EXPECT_EQ(window, 11);
    // COMPQ5MS (row 53, selection 49) has no editor.
    api->MAPI_getAssociatedEditor(118, 10, 2, 49, editor, window);
    // Both variables still hold the answer of the call before, the reverb class and window 11. A
    // null id and 0 therefore show that the call clears them when there is no editor, so a caller
    // does not go on with an old answer.
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(window, 0);
    EXPECT_EQ(host->menus()->findMenu(QStringLiteral("Other Windows")), nullptr);

    IGenericEditorPluginInterface_zel7a* reverb = plugIn(kReverbClass);
    IGenericEditorPluginInterface_zel7a* q5m = plugIn(kQ5MClass);
    ASSERT_TRUE(reverb && q5m);
    int status = 0;
    EditorWindowDescriptor* d = reverb->GetWindowDescriptor(11, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d->title, QStringLiteral("VRB-Q COMPOSITE - 11"));
    EXPECT_EQ(d->unit, 11);
    // The descriptor names no menu path, which goes with the missing "Other Windows" menu checked
    // above: these editors are reached through their rack's entry and not through a list of
    // windows.
    EXPECT_EQ(d->menuPath, nullptr);
    EXPECT_EQ(d->order, 2900);
    EXPECT_EQ(NSHostIds::toUuid(d->classGuid), kReverbClass);
    // A descriptor goes back to the add-on that made it, and its fields are read before that,
    // since it must not be used once it is freed.
    reverb->FreeWindowDescriptor(d);
    // Window numbers count from 1, and this add-on reports 8 windows, so 0 and 9 are the nearest
    // numbers on either side of the valid range.
    for (int bad : {0, 9}) {
        // The status is put back to 0 before each call, so the failure code found afterwards comes
        // from this call and not from the one before.
        status = 0;
        EXPECT_EQ(q5m->GetWindowDescriptor(bad, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
    d = q5m->GetWindowDescriptor(5, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d->title, QStringLiteral("COMPQ5M"));
    // The compressor's descriptor carries unit 0 though window 5 was asked for, while the reverb's
    // descriptor above repeats its window number 11 as the unit. Code that reads the unit cannot
    // treat the two add-ons alike.
    EXPECT_EQ(d->unit, 0);
    q5m->FreeWindowDescriptor(d);
    EXPECT_EQ(q5m->GetWindowCount(nullptr), 8);
    EXPECT_EQ(reverb->GetWindowCount(nullptr), 24);
}

// Rack 3 holds COMPQ5M: its entry opens the editor locked to rack index 2, and the window
// closes, frame and all, as soon as rack 3 holds another effect.
TEST_F(EffectEditorsHost, TheRackEntryOpensTheQ5MEditorWhichClosesWhenItsRackChanges) {
    loadEffect(2, kQ5MRow);
    // A QPointer turns null when its widget is destroyed. The test relies on this later:
    // EXPECT_FALSE(editor) means that the window has really been deleted, not only hidden.
    QPointer<QWidget> editor = openRackEntry(3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CompQ5M [Unit 3] [Locked]"));
    EXPECT_EQ(editor->size(), QSize(530, 400));
    EXPECT_EQ(editor->objectName(), QStringLiteral("COMPQ5M"));
    const CWindowManager::OpenWindow* record = recordOf(editor);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classGuid, kQ5MClass);
    QVariant rack;
    ASSERT_EQ(record->extensions->GetPrivateData(&rack), kAddOnOK);
    // The private data is the rack counted from 0, while the menu entry and the title count from
    // 1: entry 3 and "[Unit 3]" stand for private data 2 and channel 2.
    EXPECT_EQ(rack.toInt(), 2);
    settle();
    // The rack already holds the effect this editor belongs to, so the check that runs after
    // opening has to leave the window alone. Without this line a window that closed itself at once
    // would only show up as a null widget further down.
    ASSERT_TRUE(editor);
    savePictures(editor, QStringLiteral("effect_editor_q5mcomp"));

    // The input dial reaches the console as rack 3's first parameter.
    auto* input = editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_1"));
    ASSERT_NE(input, nullptr);
    // The mark is the length of the peer's write list before the wheel turns. writesSince starts
    // reading there, so writes from the setup or from earlier steps cannot satisfy the wait.
    const std::size_t mark = peer->changesFromEditor().size();
    turnWheel(input, 1);
    ASSERT_TRUE(waitUntil([&] { return !writesSince(mark, P::kEffect::kEffectParam1).empty(); }));
    for (const console_peer::ParamWrite& w : writesSince(mark, P::kEffect::kEffectParam1))
        EXPECT_EQ(w.channel, 2);

    // Another rack's change and a change while hidden leave it open.
    loadEffect(3, kHallRow);
    settle();
    EXPECT_TRUE(editor);
    // The window is hidden before rack 3 gets COMPQ5MS, an effect that would not match the editor.
    // It gets COMPQ5M back before the window is shown, so the step covers a change that came and
    // went while nothing was visible.
    editor->hide();
    loadEffect(2, kQ5MSRow);
    settle();
    ASSERT_TRUE(editor);
    loadEffect(2, kQ5MRow);
    editor->show();
    settle();
    ASSERT_TRUE(editor);
    // Counted while the editor is still shown. One frame less afterwards proves that the MDI frame
    // went away with the editor and did not stay behind as an empty window.
    const int frames = shownFrames();
    loadEffect(2, kHallRow);
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(shownFrames(), frames - 1);
    // The host's own list of open windows is checked as well, and with a wait, because the widget
    // being gone does not by itself show that the host has dropped its record.
    EXPECT_TRUE(waitUntil([&] { return host->windows()->openWindows().isEmpty(); }));
}

// The effect type is not the only thing that closes an editor. Here the rack keeps COMPQ5M and
// only its kEffectUtility value goes from the 1 given in SetUp to 0. The same rack then serves for
// a reverb, whose window index depends on both the type and the rack.
TEST_F(EffectEditorsHost, UtilityZeroClosesAndAReverbRackOpensItsRoomWindow) {
    loadEffect(2, kQ5MRow);
    QPointer<QWidget> editor = openRackEntry(3);
    ASSERT_NE(editor, nullptr);
    settle();
    consoleSets(kEffectModule, P::kEffect::kEffectUtility, 2, 0);
    settle();
    EXPECT_FALSE(editor);
    // The value has to be 1 again before the Room editor is opened on this rack, as 0 has just
    // been shown to close a rack's editor.
    consoleSets(kEffectModule, P::kEffect::kEffectUtility, 2, 1);

    loadEffect(2, kRoomRow);
    QPointer<QWidget> room = openRackEntry(3);
    ASSERT_NE(room, nullptr);
    const CWindowManager::OpenWindow* record = recordOf(room);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classGuid, kReverbClass);
    // The Hall editor is opened as window 1 elsewhere in these tests, while the Room editor for
    // rack 3 is window 11. The index thus tells the reverb type as well as the rack, and all of
    // them share one class id.
    EXPECT_EQ(record->index, 11);
    EXPECT_EQ(room->windowTitle(), QStringLiteral("VRB-Q Room [Unit 3] [Locked]"));
    settle();
    EXPECT_TRUE(room);
}

// A Room editor saved on rack 3 comes back bound to rack 3 at once: its controls edit rack 3.
TEST_F(EffectEditorsHost, ARestoredRoomEditorIsBoundToItsRackAtOnce) {
    loadEffect(2, kRoomRow);
    // A record as the workspace would keep it. The index 11 and the private data 2 name the same
    // rack in two ways: the Room window of rack 3, and rack index 2.
    WindowRecord saved;
    saved.classGuid = NSHostIds::toBytes(kReverbClass);
    saved.index = 11;
    saved.privateData = 2;
    host->windows()->restoreState({saved});
    QList<CWindowManager::OpenWindow> open = host->windows()->openWindows();
    // Exactly one window may come back. The index below would also be out of range if the restore
    // had opened nothing, so this has to be an assertion that ends the test.
    ASSERT_EQ(open.size(), 1);
    QPointer<QWidget> room = open[0].widget;
    settle();
    ASSERT_TRUE(room);
    auto* time = room->findChild<CTextSlider_zel7a*>(QStringLiteral("warmRoomParamReverbTime"));
    ASSERT_NE(time, nullptr);
    // The observer key joins module, parameter and channel. Comparing it shows that the slider
    // already listens to rack index 2 although nobody has picked a rack since the restore. The
    // wheel turn below proves the same for the writing direction.
    EXPECT_EQ(time->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam1, 2));
    const std::size_t mark = peer->changesFromEditor().size();
    turnWheel(time, 1);
    ASSERT_TRUE(waitUntil([&] { return !writesSince(mark, P::kEffect::kEffectParam1).empty(); }));
    for (const console_peer::ParamWrite& w : writesSince(mark, P::kEffect::kEffectParam1))
        EXPECT_EQ(w.channel, 2);
}

// The window template: re-targeting, private data, bad input and the check from another thread.
// A Hall knob held while the host moves its editor to another rack (the
// console recalling a library entry opens the editor for its rack; a
// workspace restore hands the window its rack): the drag writes no more,
// neither on the rack it leaves nor on the one it shows now.
TEST_F(EffectEditorsHost, AHallKnobHeldAcrossARackMoveWritesNoMore) {
    IGenericEditorPluginInterface_zel7a* reverb = plugIn(kReverbClass);
    ASSERT_NE(reverb, nullptr);
    // Builds the move event by hand so that the left button is among the buttons held down. The
    // move itself is caused by no button, hence Qt::NoButton first and Qt::LeftButton second.
    // sendEvent delivers it at once, so the widget has handled the drag step when the call
    // returns.
    const auto moveTo = [](QWidget* widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    };
    const struct {
        const char* what;
        bool privateData; // else the add-on's SetWindowUnit
    } cases[] = {{"the add-on moves the window", false}, {"the workspace hands the window its rack", true}};
    for (const auto& c : cases) {
        // The trace names the way the window was moved, so a failure in the shared steps below can
        // be told apart for the two cases.
        SCOPED_TRACE(c.what);
        // Both the rack the editor leaves and the one it moves to hold a Hall. Otherwise the
        // editor could close because of a wrong effect, and the silence after the move would say
        // nothing about the held knob.
        for (int rack : {2, 4})
            loadEffect(rack, kHallRow);
        long code = 0;
        QPointer<QWidget> hall = host->windows()->openEditor(kReverbClass, 1, true, &code);
        ASSERT_NE(hall, nullptr);
        // Unit 3 is rack index 2, one of the two racks loaded above. It is set before settle lets
        // the window's first check run, so that check finds a rack with a Hall in it.
        ASSERT_EQ(reverb->SetWindowUnit(hall, 3), kAddOnOK);
        settle();
        auto* graph = hall->findChild<CReverbGraph_zel7a*>(QStringLiteral("largeHallReverbGraph"));
        ASSERT_NE(graph, nullptr);
        ReverbKnob* knob = graph->knobOfType(ReverbModel::kLpf);
        ASSERT_NE(knob, nullptr);
        ASSERT_EQ(knob->channel, 2);
        // The parameter number is kept from before the move. The writes before and after the move
        // are then filtered by the same number, whatever the move does to the knob.
        const int parameter = knob->parameter;
        const QPoint at = knob->knobRect().center();
        const std::size_t mark = peer->changesFromEditor().size();
        QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, at);
        moveTo(graph, at + QPoint(20, -20));
        // The drag must have written at least once before the window moves. If it had never
        // started, the quiet stretch after the move would pass without testing anything.
        ASSERT_TRUE(waitUntil([&] { return !writesSince(mark, parameter).empty(); }))
            << "the drag reached rack 3 before the move";

        // The two ways count differently. Private data takes the rack from 0 and SetWindowUnit
        // takes the unit from 1, so 4 here and 5 in the other branch both mean rack index 4, as
        // the knob's channel confirms below.
        if (c.privateData) {
            const QVariant rack(4);
            ASSERT_EQ(recordOf(hall)->extensions->SetPrivateData(&rack), kAddOnOK);
        } else {
            ASSERT_EQ(reverb->SetWindowUnit(hall, 5), kAddOnOK);
        }
        ASSERT_EQ(knob->channel, 4);
        // Taken after the move and before the next drag steps. Writes that rightly went to the
        // first rack lie before this point and are not counted against the test.
        const std::size_t cut = peer->changesFromEditor().size();
        moveTo(graph, at + QPoint(40, -40));
        moveTo(graph, at + QPoint(60, -60));
        QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, at + QPoint(60, -60));
        // Gives a late write time to reach the peer. Looking straight after the release could miss
        // one that is still on its way.
        runFor(150);
        // The filter looks at the module and the parameter but not at the channel, so a write to
        // the old rack (channel 2) is caught as well as one to the new rack (channel 4). Each one
        // found is reported with its rack and value.
        for (const console_peer::ParamWrite& w : writesSince(cut, parameter))
            ADD_FAILURE() << "rack " << w.channel + 1 << " parameter " << w.parameter << " = " << w.value;
        ASSERT_TRUE(host->windows()->closeWindow(hall));
        settle();
    }
}

// Takes one COMPQ5M window through the calls that can re-target it, then through input it must
// turn down, and reads the private data, the dial's key and the title in between. The order
// matters: the later checks expect the rack and title that the first two SetWindowUnit calls left.
TEST_F(EffectEditorsHost, TheTemplateMovesLocksAndRefuses) {
    for (int rack : {1, 6})
        loadEffect(rack, kQ5MRow);
    IGenericEditorPluginInterface_zel7a* q5m = plugIn(kQ5MClass);
    IGenericEditorPluginInterface_zel7a* reverb = plugIn(kReverbClass);
    ASSERT_TRUE(q5m && reverb);
    long code = 0;
    QPointer<QWidget> window = host->windows()->openEditor(kQ5MClass, 5, true, &code);
    ASSERT_NE(window, nullptr);
    // A window opened this way has no rack in its title yet. The unit and the "[Locked]" mark
    // appear only after SetWindowUnit below.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CompQ5M"));
    IEditorExtensions_zel7a* ext = recordOf(window)->extensions;
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(q5m->SetWindowUnit(window, 2), kAddOnOK);
    EXPECT_EQ(q5m->SetWindowUnit(window, 7), kAddOnOK);
    // After unit 2 and then unit 7 the title still names unit 2, while the dial's key and the
    // private data have gone on to rack index 6. The title is set by the first call only, so it
    // cannot be used to find out which rack a window edits.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CompQ5M [Unit 2] [Locked]"));
    auto* input = window->findChild<CDial_zel7a*>(QStringLiteral("sscmp_inputDial_2"));
    // The second panel's input dial sits on kEffectParam8, where the first panel's sits on
    // kEffectParam1. The channel in the key is 6, the index of unit 7.
    EXPECT_EQ(input->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam8, 6));
    QVariant data;
    ASSERT_EQ(ext->GetPrivateData(&data), kAddOnOK);
    EXPECT_EQ(data.toInt(), 6);
    EXPECT_EQ(ext->RunModal(), kAddOnNotImplemented);

    // Bad input: its code, nothing changed.
    QPointer<QWidget> hall = nullptr;
    loadEffect(0, kHallRow);
    hall = host->windows()->openEditor(kReverbClass, 1, true, &code);
    ASSERT_NE(hall, nullptr);
    // A widget that no add-on made. It serves further down to ask for editor extensions that
    // cannot exist.
    QWidget plain;
    const QVariant nine(9), minus(-1), text(QStringLiteral("rack"));
    const struct {
        const char* what;
        // Holds the answer of a call that is already over: the calls run while the array is
        // filled, in the order written, so all of them have happened before the loop compares the
        // first answer.
        long result;
        long expected;
    } cases[] = {
        {"SetWindowUnit 0", q5m->SetWindowUnit(window, 0), kAddOnFailed},
        {"SetWindowUnit 9", q5m->SetWindowUnit(window, 9), kAddOnFailed},
        {"SetWindowUnit null", q5m->SetWindowUnit(nullptr, 3), kAddOnFailed},
        {"SetWindowUnit another add-on's window", q5m->SetWindowUnit(hall, 3), kAddOnFailed},
        {"reverb SetWindowUnit of a Q5M window", reverb->SetWindowUnit(window, 3), kAddOnFailed},
        {"reverb SetWindowUnit 0", reverb->SetWindowUnit(hall, 0), kAddOnFailed},
        // A rack outside the eight is not taken; the answer is 0 all the same.
        {"SetPrivateData 9", ext->SetPrivateData(&nine), kAddOnOK},
        {"SetPrivateData -1", ext->SetPrivateData(&minus), kAddOnOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // A value that is no number reads as rack 1; the window moves there at
    // once (its controls never edit another rack than the one it keeps).
    loadEffect(0, kQ5MRow);
    // The text "rack" converts to the number 0, which is a valid rack index, so unlike 9 and -1 it
    // does move the window. That is why rack index 0 is given COMPQ5M just before.
    EXPECT_EQ(ext->SetPrivateData(&text), kAddOnOK);
    ASSERT_EQ(ext->GetPrivateData(&data), kAddOnOK);
    EXPECT_EQ(data.toInt(), 0);
    EXPECT_EQ(input->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam8, 0));
    const QVariant six(6);
    // Back to rack index 6, so that the checks after the refused calls below can tell an untouched
    // window (6) from one that was reset (0).
    EXPECT_EQ(ext->SetPrivateData(&six), kAddOnOK);
    int status = 0;
    // Both a foreign widget and a null one get no extensions, and each sets the status that says
    // so. The lines after them confirm that asking left the real window's rack, dial and title as
    // they were.
    EXPECT_EQ(q5m->GetEditorExtensions(&plain, &status), nullptr);
    EXPECT_EQ(status, NSEffectEditor::kNoExtensionsStatus);
    EXPECT_EQ(q5m->GetEditorExtensions(nullptr, &status), nullptr);
    EXPECT_EQ(status, NSEffectEditor::kNoExtensionsStatus);
    ASSERT_EQ(ext->GetPrivateData(&data), kAddOnOK);
    EXPECT_EQ(data.toInt(), 6);
    EXPECT_EQ(input->memAPIKey(), observerKey(kEffectModule, P::kEffect::kEffectParam8, 6));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CompQ5M [Unit 2] [Locked]"));

    // The same memory API again makes no second pair of notifiers.
    const int notifiers =
        window->findChildren<CSimpleNotifier_zel7a*>(QString(), Qt::FindDirectChildrenOnly).size();
    EXPECT_EQ(ext->SetMemAPI(host->memAPI()), kAddOnOK);
    EXPECT_EQ(window->findChildren<CSimpleNotifier_zel7a*>(QString(), Qt::FindDirectChildrenOnly).size(),
              notifiers);

    // A check posted from a worker for a window deleted meanwhile runs nothing.
    settle();
    ASSERT_TRUE(window);
    // The cast succeeds only if the window implements the editor interface, which shows that the
    // add-on's window is the kind the calls above were meant for.
    auto* form = dynamic_cast<NSEffectEditor::IEffectEditorWindow*>(window.data());
    ASSERT_NE(form, nullptr);
    QMetaObject::invokeMethod(window, "effectChanged", Qt::DirectConnection);
    // A direct connection runs the method in the thread that calls it, here the worker, although
    // the window belongs to the main thread. The call just before makes the same request from the
    // main thread.
    std::thread worker([&] { QMetaObject::invokeMethod(window, "effectChanged", Qt::DirectConnection); });
    worker.join();
    // The order is the point: join makes sure the worker's request has been made, the window is
    // deleted before the event loop runs again, and only then does settle deliver whatever is
    // still queued.
    delete window.data();
    settle();
    EXPECT_FALSE(window);
}

// Each panel has several meters of which one shows at a time, and its radio buttons choose which.
// The test follows visibility and observer keys on rack index 5, and then lowers the number of
// active racks until this rack drops out.
TEST_F(EffectEditorsHost, Q5MMetersFollowTheirButtonsAndTheActiveRacks) {
    loadEffect(5, kQ5MRow);
    QPointer<QWidget> editor = openRackEntry(6);
    ASSERT_NE(editor, nullptr);
    settle();
    // Looks the meter up by name on each call. The result is used without a null check, so a
    // misspelled name would crash the test rather than fail it.
    auto meter = [&](const char* name) {
        return editor->findChild<CPixmapMeter_zel7a*>(QLatin1String(name));
    };
    EXPECT_TRUE(meter("sscmp_GRMeter_1")->isVisible());
    EXPECT_TRUE(meter("sscmp_GRMeter_2")->isVisible());
    EXPECT_FALSE(meter("sscmp_VUMeter_2")->isVisible());
    EXPECT_EQ(meter("sscmp_GRMeter_1")->memAPIKey(),
              observerKey(kMeterModule, P::kMeterEffectRaw::kMeterGR1, 5));
    EXPECT_EQ(meter("sscmp_GRMeter_2")->memAPIKey(),
              observerKey(kMeterModule, P::kMeterEffectRaw::kMeterGR2, 5));

    auto* push16 = editor->findChild<QRadioButton*>(QStringLiteral("sscmp_Push_20Radio_2"));
    auto* push6 = editor->findChild<QRadioButton*>(QStringLiteral("sscmp_Push_10Radio_2"));
    auto* off = editor->findChild<QRadioButton*>(QStringLiteral("sscmp_OffRadio_1"));
    QTest::mouseClick(push16, Qt::LeftButton);
    EXPECT_TRUE(meter("sscmp_VUMeter_2")->isVisible());
    EXPECT_FALSE(meter("sscmp_GRMeter_2")->isVisible());
    // Both buttons of the second panel lead to the same VU meter widget, which is given another
    // address each time: kMeterVU4 after the first button and kMeterVU2 after the second.
    // Visibility alone could not tell the two apart, so the address and key are compared too.
    EXPECT_EQ(meter("sscmp_VUMeter_2")->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU4"));
    EXPECT_EQ(meter("sscmp_VUMeter_2")->memAPIKey(),
              observerKey(kMeterModule, P::kMeterEffectRaw::kMeterVU4, 5));
    QTest::mouseClick(push6, Qt::LeftButton);
    EXPECT_EQ(meter("sscmp_VUMeter_2")->memAPIKey(),
              observerKey(kMeterModule, P::kMeterEffectRaw::kMeterVU2, 5));
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_TRUE(meter("sscmp_OffMeter_1")->isVisible());
    EXPECT_FALSE(meter("sscmp_GRMeter_1")->isVisible());
    savePictures(editor, QStringLiteral("effect_editor_q5mcomp_meters"));
    // Bound anew (moved by its add-on), each panel still shows the meter chosen.
    ASSERT_EQ(plugIn(kQ5MClass)->SetWindowUnit(editor, 6), kAddOnOK);
    EXPECT_TRUE(meter("sscmp_OffMeter_1")->isVisible());
    EXPECT_FALSE(meter("sscmp_GRMeter_1")->isVisible());
    EXPECT_FALSE(meter("sscmp_VUMeter_1")->isVisible());
    EXPECT_TRUE(meter("sscmp_VUMeter_2")->isVisible());
    EXPECT_FALSE(meter("sscmp_GRMeter_2")->isVisible());

    // With 6 active racks the indices 0 to 5 are in use and this editor's rack, index 5, is the
    // last of them. With 5 active racks the indices end at 4, so the second change must close the
    // window.
    consoleSets(kActiveFxModule, 0, 0, 6);
    settle();
    EXPECT_TRUE(editor);
    consoleSets(kActiveFxModule, 0, 0, 5);
    settle();
    EXPECT_FALSE(editor);
}

// A COMPQ5M meter key held while a dialog comes up over the editor: the dialog takes the release,
// the key ends its press without a click and shows up, and once the dialog is closed the next single
// click chooses its meter.
TEST_F(EffectEditorsHost, AQ5MMeterKeyWhoseReleaseADialogTookTakesTheNextClick) {
    loadEffect(5, kQ5MRow);
    QPointer<QWidget> editor = openRackEntry(6);
    ASSERT_NE(editor, nullptr);
    settle();
    auto* push6 = editor->findChild<CRadioButton_zel7a*>(QStringLiteral("sscmp_Push_10Radio_1"));
    auto* vu = editor->findChild<CPixmapMeter_zel7a*>(QStringLiteral("sscmp_VUMeter_1"));
    ASSERT_TRUE(push6 && vu);
    ASSERT_FALSE(vu->isVisible());

    // Only the press is sent. The matching release goes to the dialog further down, so the key
    // itself never gets one.
    QTest::mousePress(push6, Qt::LeftButton);
    {
        QDialog dialog(editor);
        dialog.setModal(true);
        dialog.show();
        // The dialog has to be on the screen before the release is sent, since it is its coming up
        // that makes the key give up its press.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseRelease(&dialog, Qt::LeftButton);
        // Two things must be over: the key is not drawn pressed, and no click is waiting to be
        // carried out. A click still pending would switch the meter later, after the dialog has
        // closed.
        EXPECT_FALSE(push6->isDown() || push6->clickPending()) << "the key shows up";
    }
    settle();
    EXPECT_FALSE(vu->isVisible()) << "the press taken by the dialog chose nothing";
    // Waits longer than the control's own click delay, so that anything left of the interrupted
    // press would have run by now and the click that follows stands alone.
    runFor(NSControls::timing().controlClickDelayMs + 50);
    QTest::mouseClick(push6, Qt::LeftButton);
    EXPECT_TRUE(push6->isChecked());
    EXPECT_TRUE(vu->isVisible());
    // The same button on the second panel chooses kMeterVU2 in the test above. On the first panel
    // it is kMeterVU1, again on the channel of rack index 5.
    EXPECT_EQ(vu->memAPIKey(), observerKey(kMeterModule, P::kMeterEffectRaw::kMeterVU1, 5));
}

// The COMPQ5M panels name every dial next to it, and the ratio, which has no value label, reads on
// its marks: at each step the mark the knob points at is that step's ratio.
TEST_F(EffectEditorsHost, Q5MPanelsNameTheirDialsAndTheRatioReadsOnItsMarks) {
    loadEffect(0, kQ5MRow);
    QPointer<QWidget> editor = openRackEntry(1);
    ASSERT_NE(editor, nullptr);
    settle();
    ASSERT_TRUE(editor);
    const QList<NSArtGen::Caption> captions =
        art_captions::of(QStringLiteral("q5mcomp_addon"), QStringLiteral("orv3_sscs_Q5MCompback_mono.png"));
    // The knob's pointer sweeps the art's default 300 degrees unless its row says otherwise.
    const double sweep =
        art_captions::row(QStringLiteral("q5mcomp_addon"), QStringLiteral("orv3_sscs_Q5MCompVo_Ratio.png"))
            .param(QStringLiteral("sweep"), QStringLiteral("300"))
            .toDouble();
    for (int panel = 1; panel <= 2; ++panel) {
        SCOPED_TRACE(panel);
        // The captions come from the picture of a single panel. The second panel repeats it 200 px
        // lower, so its dials are shifted up by 200 before they are compared with the captions.
        const QPoint origin(0, (panel - 1) * 200);
        const struct {
            const char* dial;
            const char* caption;
        } dials[] = {{"inputDial", "INPUT"},
                     {"outputDial", "OUTPUT"},
                     {"ratioDial", "RATIO"},
                     {"attackDial", "ATTACK"},
                     {"releaseDial", "RELEASE"}};
        for (const auto& d : dials) {
            auto* dial =
                editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_%1_%2").arg(d.dial).arg(panel));
            ASSERT_NE(dial, nullptr) << d.dial;
            const QRectF place = QRectF(dial->geometry()).translated(-origin);
            bool named = false;
            for (const NSArtGen::Caption& c : captions) {
                if (c.text != QLatin1String(d.caption))
                    continue;
                // The distance between caption and dial, whether the caption stands above or
                // below. A caption ending at y 40 over a dial starting at y 50 gives 10. If the
                // two overlap, the result is negative, and the test below turns it down.
                const double gap = c.box.bottom() <= place.top() ? place.top() - c.box.bottom()
                                                                 : c.box.top() - place.bottom();
                // A caption counts if it is at most 16 px away and the middle of the dial lies
                // within its width. The second condition keeps a neighbouring dial's caption from
                // being accepted.
                named = named || (gap >= 0 && gap <= 16 && c.box.left() <= place.center().x() &&
                                  c.box.right() >= place.center().x());
            }
            EXPECT_TRUE(named) << d.dial;
        }

        auto* ratio = editor->findChild<CDial_zel7a*>(QStringLiteral("sscmp_ratioDial_%1").arg(panel));
        // The second panel's parameters lie seven further on than the first panel's: the ratio is
        // on kEffectParam2 and kEffectParam9, just as the input dial is on kEffectParam1 and
        // kEffectParam8.
        const int parameter = panel == 1 ? P::kEffect::kEffectParam2 : P::kEffect::kEffectParam9;
        // Five steps, 0 to 4, are spread over the knob's sweep. The division by 4 in the angle
        // below holds only for this range.
        ASSERT_EQ(ratio->maximum() - ratio->minimum(), 4);
        const QPointF centre = QRectF(ratio->geometry()).translated(-origin).center();
        for (int step = 0; step <= 4; ++step) {
            consoleSets(kEffectModule, parameter, 0, ratio->minimum() + step);
            // consoleSets returns as soon as the memory API has the value. The dial is a separate
            // observer and may follow a little later, so it gets its own wait before its text is
            // read.
            ASSERT_TRUE(waitUntil([&] { return ratio->value() == ratio->minimum() + step; }));
            runFor(10);
            // The dial's own text of the step, "8:1": the mark reads its first number.
            const QString text = ratio->toolTip().simplified();
            ASSERT_FALSE(text.isEmpty());
            // With a sweep of 300 degrees the steps 0 to 4 point to -150, -75, 0, 75 and 150
            // degrees, where 0 is straight up and positive angles turn clockwise.
            const double angle = qDegreesToRadians(-sweep / 2 + step * sweep / 4);
            // The y axis points down on the screen, hence the minus before the cosine. At step 2
            // the angle is 0, so the point lies 31 px straight above the middle of the dial.
            const QPointF mark = centre + QPointF(std::sin(angle), -std::cos(angle)) * 31;
            EXPECT_EQ(art_captions::at(captions, mark), text.section(QLatin1Char(':'), 0, 0))
                << "step " << step << ", " << text.toStdString();
        }
    }
    savePictures(editor, QStringLiteral("effect_editor_q5mcomp_captions"));
}

// Each reverb form, once bound: the panel open, its own zoom, the zoom limits, the panel dial.
TEST_F(EffectEditorsHost, EachReverbFormStartsOpenAtItsZoom) {
    // clang-format off
    const struct {
        int row;
        int rack;
        const char* prefix;
        // The zoom index the form starts with. The same number is expected as the menu's current
        // entry, the grid's picture and the graph's zoom, so the three cannot drift apart
        // unnoticed.
        int zoom;
        const char* item;
        // The time the graph covers at that zoom, in milliseconds: the Hall starts at index 4,
        // which is 4s or 4000.
        int span;
        int type;
        QSize size;
        const char* picture;
    } forms[] = {
        {kHallRow, 0, "largeHall", 4, "4s", 4000, CReverbGraph_zel7a::Large_Hall, {530, 450}, "effect_editor_hall"},
        {kRoomRow, 1, "warmRoom", 1, "1s", 1000, CReverbGraph_zel7a::Warm_Room, {529, 450}, "effect_editor_room"},
        {kPlateRow, 2, "plate1", 3, "3s", 3000, CReverbGraph_zel7a::Plate_1, {530, 451}, "effect_editor_plate"},
    };
    // clang-format on
    for (const auto& f : forms) {
        SCOPED_TRACE(f.prefix);
        loadEffect(f.rack, f.row);
        QPointer<QWidget> editor = openRackEntry(f.rack + 1);
        ASSERT_NE(editor, nullptr);
        settle();
        ASSERT_TRUE(editor);
        const QString prefix = QLatin1String(f.prefix);
        auto* panel = editor->findChild<CAnimMenu_zel7a*>(prefix + QStringLiteral("AnimMenu"));
        auto* strip = editor->findChild<CPixmapSwitcher_zel7a*>(prefix + QStringLiteral("OpenCloseLabel"));
        auto* params = editor->findChild<QFrame*>(prefix + QStringLiteral("Params"));
        auto* grid = editor->findChild<CPixmapSwitcher_zel7a*>(prefix + QStringLiteral("Graph"));
        auto* graph = editor->findChild<CReverbGraph_zel7a*>(prefix + QStringLiteral("ReverbGraph"));
        auto* menu = editor->findChild<CPullDownMenu_zel7a*>(prefix + QStringLiteral("ZoomPDMenu"));
        ASSERT_TRUE(panel && strip && params && grid && graph && menu);
        EXPECT_EQ(editor->size(), f.size);
        EXPECT_EQ(panel->animStatus(), CAnimMenu_zel7a::open);
        // The strip shows picture 1 while the panel is open and picture 0 once it has closed,
        // which is checked again at the end of this loop.
        EXPECT_EQ(strip->getCurrentImageID(), 1);
        EXPECT_TRUE(params->isVisible());
        EXPECT_EQ(menu->currentIndex(), f.zoom);
        EXPECT_EQ(grid->getCurrentImageID(), f.zoom);
        EXPECT_EQ(graph->zoom(), f.zoom);
        EXPECT_EQ(int(graph->span()), f.span);
        EXPECT_EQ(int(graph->reverbType()), f.type);
        for (ReverbKnob* knob : graph->knobs())
            EXPECT_FALSE(knob->image().isNull()) << knob->type();
        savePictures(editor, QLatin1String(f.picture));

        // The open panel names each slider left of it, as the graph's tags do.
        const QString panelPicture = QStringLiteral("orv3_revb_Reverb%1ParamsOpen.png")
                                         .arg(QLatin1String(f.row == kHallRow   ? "Hall"
                                                            : f.row == kRoomRow ? "Room"
                                                                                : "Plate"));
        const QList<NSArtGen::Caption> captions =
            art_captions::of(QStringLiteral("reverb_addon"), panelPicture);
        const struct {
            const char* slider;
            const char* caption;
        } named[] = {{"ReverbTime", "REV TIME"},
                     {"InitialDelay", "INI DLY"},
                     {"Decay", "DECAY"},
                     {"RoomSize", "ROOM SIZE"},
                     {"Diffusion", "DIFFUSION"},
                     {"HPF", "HPF"},
                     {"LPF", "LPF"},
                     {"HiRatio", "HI RATIO"},
                     {"LowRatio", "LO RATIO"},
                     {"LowFreq", "LO FREQ"}};
        for (const auto& n : named) {
            auto* slider = params->findChild<CTextSlider_zel7a*>(prefix + QStringLiteral("Param") +
                                                                 QLatin1String(n.slider));
            ASSERT_NE(slider, nullptr) << n.slider;
            const QRect at = slider->geometry();
            // Reads the caption 20 px left of the slider at half its height, where the slider's
            // own name must stand. The loop after it makes sure that no caption of the panel
            // reaches into the slider.
            EXPECT_EQ(art_captions::at(captions, QPointF(at.left() - 20, at.center().y())),
                      QLatin1String(n.caption));
            for (const NSArtGen::Caption& c : captions)
                EXPECT_FALSE(c.box.intersects(QRectF(at))) << c.text.toStdString();
        }

        // A room size from the console rebuilds the reverb time's text, its value unchanged.
        auto* time = editor->findChild<CTextSlider_zel7a*>(prefix + QStringLiteral("ParamReverbTime"));
        ASSERT_NE(time, nullptr);
        // The reverb time is set to a fixed 20 first and is not touched again. Any later change in
        // its text can then only come from the room size, which goes from 0 to 20.
        consoleSets(kEffectModule, P::kEffect::kEffectParam1, f.rack, 20);
        consoleSets(kEffectModule, P::kEffect::kEffectParam6, f.rack, 0);
        // Lets the slider rebuild its text for room size 0 before it is read. A text read too
        // early could belong to the earlier room size, and the comparison after the next change
        // would mean little.
        runFor(20);
        const QString shortRoom = time->valueText();
        consoleSets(kEffectModule, P::kEffect::kEffectParam6, f.rack, 20);
        EXPECT_TRUE(waitUntil([&] { return time->valueText() != shortRoom; })) << shortRoom.toStdString();

        // Zoom in at the shortest span and out at the longest emit nothing.
        COnOffButton_zel7a* in = nullptr;
        COnOffButton_zel7a* out =
            editor->findChild<COnOffButton_zel7a*>(prefix + QStringLiteral("IncZoomTgl"));
        // The zoom-in key is searched for by the part "DecZ" because its name differs between the
        // forms: the Room form spells it DecZomTgl and the other two DecZoomTgl. The prefix keeps
        // the search to this form's own buttons.
        for (auto* b : editor->findChildren<COnOffButton_zel7a*>())
            if (b->objectName().startsWith(prefix) && b->objectName().contains(QStringLiteral("DecZ")))
                in = b;
        ASSERT_TRUE(in && out);
        menu->indexChanged(0);
        // The spy is set up only after the menu has been put on index 0, so it counts what the
        // click causes and not the setting itself.
        QSignalSpy emitted(menu, &CPullDownMenu_zel7a::valueChanged);
        QTest::mouseClick(in, Qt::LeftButton);
        EXPECT_EQ(emitted.count(), 0);
        menu->indexChanged(8);
        // Going to index 8 may have made the menu emit. The count is cleared so that only the
        // click at the longest span is judged.
        emitted.clear();
        QTest::mouseClick(out, Qt::LeftButton);
        EXPECT_EQ(emitted.count(), 0);
        EXPECT_EQ(graph->zoom(), 8);

        // The panel dial closes the panel; its sliders go at once.
        auto* dial = editor->findChild<COnOffButton_zel7a*>(prefix + QStringLiteral("AnimDial"));
        QTest::mouseClick(dial, Qt::LeftButton);
        // The sliders must be hidden as soon as the click returns, before the panel has finished
        // moving. The end of the movement needs the wait that follows, which is short because
        // SetUp gives the animation steps of 1 ms.
        EXPECT_FALSE(params->isVisible());
        ASSERT_TRUE(waitUntil([&] { return panel->animStatus() == CAnimMenu_zel7a::closed; }));
        EXPECT_EQ(strip->getCurrentImageID(), 0);
        // The form is closed and its deletion carried out before the next form is opened, so
        // openRackEntry finds only the new window among those not seen before.
        editor->close();
        settle();
    }
}

// Each form's zoom keys show their state: the auto-zoom switch is lit while auto zoom is on and
// dark while it is off; the zoom-out and zoom-in keys are dark at rest and lit while held.
TEST_F(EffectEditorsHost, EachReverbZoomKeyIsLitWhileOnAndDarkWhileOff) {
    const struct {
        int row;
        const char* prefix;
        // Given in full and not built from the prefix, because the Room form's key is named
        // DecZomTgl while the other two have DecZoomTgl.
        const char* zoomIn;
    } forms[] = {
        {kHallRow, "largeHall", "largeHallDecZoomTgl"},
        {kRoomRow, "warmRoom", "warmRoomDecZomTgl"},
        {kPlateRow, "plate1", "plate1DecZoomTgl"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.prefix);
        loadEffect(0, f.row);
        QPointer<QWidget> editor = openRackEntry(1);
        ASSERT_NE(editor, nullptr);
        settle();
        ASSERT_TRUE(editor);
        const QString prefix = QLatin1String(f.prefix);
        auto* autoZoom = editor->findChild<COnOffButton_zel7a*>(prefix + QStringLiteral("AutoZoomButton"));
        auto* graph = editor->findChild<CReverbGraph_zel7a*>(prefix + QStringLiteral("ReverbGraph"));
        ASSERT_TRUE(autoZoom && graph);
        // Auto zoom has to be off at the start, as the first brightness reading is taken as the
        // dark one. Were it already on, the two readings would change places.
        ASSERT_FALSE(autoZoom->isChecked());
        const double off = meanGrey(autoZoom);
        // A plain second click soon after the first could be taken for a double click. clickAlone
        // waits for longer than that interval, which matters here because the same switch is
        // clicked twice.
        clickAlone(autoZoom);
        runFor(150);
        ASSERT_TRUE(autoZoom->isChecked());
        EXPECT_TRUE(graph->autoZoom());
        const double on = meanGrey(autoZoom);
        // The lit picture must be brighter by more than 40 grey levels. Mere inequality would also
        // accept a slight change, such as a focus frame, as a lamp that is on.
        EXPECT_GT(on, off + 40) << "on " << on << ", off " << off;
        if (f.row == kHallRow)
            savePictures(editor, QStringLiteral("effect_editor_hall_auto_zoom"));
        clickAlone(autoZoom);
        runFor(150);
        EXPECT_FALSE(graph->autoZoom());
        EXPECT_LT(meanGrey(autoZoom), on - 40);

        for (const QString& name : {prefix + QStringLiteral("IncZoomTgl"), QString::fromLatin1(f.zoomIn)}) {
            SCOPED_TRACE(name.toStdString());
            auto* key = editor->findChild<COnOffButton_zel7a*>(name);
            ASSERT_NE(key, nullptr);
            const double rest = meanGrey(key);
            QTest::mousePress(key, Qt::LeftButton);
            // Read between press and release, the only time these keys are meant to be lit. After
            // the release and a short wait the brightness must have dropped by more than 40 again.
            const double held = meanGrey(key);
            QTest::mouseRelease(key, Qt::LeftButton);
            runFor(150);
            EXPECT_GT(held, rest + 40) << "held " << held << ", at rest " << rest;
            EXPECT_LT(meanGrey(key), held - 40);
        }
        editor->close();
        settle();
    }
}

// The Hall editor with every reverb parameter at its lowest and at its highest: each knob's value
// reads whole in the text box the graph gives it, each of the panel's sliders shows its own, and at
// every zoom no knob's tag lies over a label of the time grid behind the graph.
TEST_F(EffectEditorsHost, TheHallEditorsValuesReadWholeAndLeaveTheGridLabelsFreeAtTheirExtremes) {
    loadEffect(0, kHallRow);
    QPointer<QWidget> editor = openRackEntry(1);
    ASSERT_NE(editor, nullptr);
    settle();
    auto* graph = editor->findChild<CReverbGraph_zel7a*>(QStringLiteral("largeHallReverbGraph"));
    auto* grid = editor->findChild<CPixmapSwitcher_zel7a*>(QStringLiteral("largeHallGraph"));
    auto* zoom = editor->findChild<CPullDownMenu_zel7a*>(QStringLiteral("largeHallZoomPDMenu"));
    ASSERT_TRUE(graph && grid && zoom);
    // The graph covers the grid from its top left; the grid's labels, one frame per zoom.
    ASSERT_EQ(graph->geometry(), grid->rect());
    const QList<NSArtGen::WrittenText> labels =
        art_captions::written(QStringLiteral("reverb_addon"), QStringLiteral("orv3_revb_ReverbGrid1.png"));
    // The graph's knob font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    const QFontMetrics metrics(font);
    const short element = short(kEffectModule);
    for (bool highest : {false, true}) {
        SCOPED_TRACE(highest ? "highest" : "lowest");
        for (int n = 1; n <= 10; ++n) {
            const short parameter = short(P::kEffect::kEffectParam1 + n - 1);
            IMemAPI* api = host->memAPI();
            // The limits are asked from the memory API for each parameter and not written down
            // here, because the ten reverb parameters have ranges of their own.
            consoleSets(kEffectModule, parameter, 0,
                        highest ? api->MAPI_maxValue(element, parameter, 0, 0)
                                : api->MAPI_minValue(element, parameter, 0, 0));
        }
        runFor(50);
        for (ReverbKnob* knob : graph->knobs()) {
            const QString text = knob->text();
            // Measures the text in the same font the graph draws with, so the width in pixels can
            // be compared directly with the width the knob's layout allows for it.
            EXPECT_LE(metrics.horizontalAdvance(text), knob->spec().textWidth)
                << "type " << knob->type() << " \"" << text.toStdString() << "\"";
        }
        const QStringList cut = label_fit::cutLabels(editor);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        // Remembers the form's own zoom, as the loop below goes through every one. It is put back
        // afterwards, so that the saved picture and the second pass begin from the zoom the user
        // would see.
        const int shown = graph->zoom();
        for (int z = 0; z < CReverbGraph_zel7a::kZoomCount; ++z) {
            zoom->indexChanged(z);
            ASSERT_EQ(graph->zoom(), z);
            ASSERT_EQ(grid->getCurrentImageID(), z);
            for (ReverbKnob* knob : graph->knobs()) {
                // The tag as the graph draws it: one row of its picture, its value written inside.
                const QSize picture = NSControls::logicalSize(knob->image());
                // The knob's picture holds its states as rows one above the other, and only one
                // row is drawn. A picture 60 px high with 3 rows gives a tag 60 / 3 - 1 = 19 px
                // high. Using the whole picture would report overlaps that are never on the
                // screen.
                const QRectF tag(knob->knobRect().topLeft(),
                                 QSizeF(picture.width(), picture.height() / knob->spec().rows - 1));
                for (const NSArtGen::WrittenText& label : labels) {
                    // Labels of the other zooms belong to frames that are not shown now, so a tag
                    // may cross their places without hiding anything.
                    if (label.frame != z)
                        continue;
                    EXPECT_FALSE(tag.intersects(art_captions::placeOf(label)))
                        << "zoom " << z << ": the tag of type " << knob->type() << " over \""
                        << label.text.toStdString() << "\"";
                }
            }
        }
        zoom->indexChanged(shown);
        savePictures(
            editor,
            QStringLiteral("effect_editor_hall_%1").arg(QLatin1String(highest ? "highest" : "lowest")));
    }
}

// The knee switch steps its display 0, 1, 2, 0; the link switches light and clear both lamps.
// The compressor editors with every parameter at its top: no value label shows the console's sign
// (U+20AC in its texts); the ratio's top reads as the infinity sign.
TEST_F(EffectEditorsHost, EveryEditorValueLabelShowsInfinityAsTheInfinitySign) {
    // The console's texts use U+20AC where infinity is meant. The editors have to show U+221E in
    // its place, so the first character must not appear in any label and the second must.
    const QChar stored(0x20AC), infinity(0x221E);
    const struct {
        int row;
        const char* name;
    } editors[] = {{kT4XRow, "COMPT4X"}, {kT4XSRow, "COMPT4XS"}};
    for (const auto& e : editors) {
        SCOPED_TRACE(e.name);
        loadEffect(0, e.row);
        QPointer<QWidget> editor = openRackEntry(1);
        ASSERT_NE(editor, nullptr);
        settle();
        ASSERT_TRUE(editor);
        // Every parameter of the rack at its top, as the console would send it.
        for (int n = 0; n < 32; ++n) {
            const int parameter = P::kEffect::kEffectParam1 + n;
            consoleSets(kEffectModule, parameter, 0,
                        host->memAPI()->MAPI_maxValue(kEffectModule, short(parameter), 0, nullptr));
        }
        runFor(30);
        int infinite = 0;
        // Goes through all value labels of the window and not just the ratio's, since with every
        // parameter at its top the stored sign could turn up in any of them.
        for (CLabelDisplay_zel7a* label : editor->findChildren<CLabelDisplay_zel7a*>()) {
            EXPECT_FALSE(label->text().contains(stored))
                << label->objectName().toStdString() << " " << label->text().toStdString();
            infinite += label->text().contains(infinity) ? 1 : 0;
        }
        // Guards the check above against passing for the wrong reason: if no label showed infinity
        // at all, the absence of the stored sign would prove nothing.
        EXPECT_GT(infinite, 0);
        editor->close();
        settle();
    }
}

// Every editor's meters at rest light no segment and at full (or at their deepest gain reduction)
// light all; the keys whose forms swap their images (the compressors' switches, the reverbs' zoom
// keys) are dark at rest. COMPQ5M's gain-reduction meters show its level meter's picture, whose
// steps are the level's: they are the one exception, read dark at rest only.
TEST_F(EffectEditorsHost, EveryEditorsMetersRestDarkAndItsSwappedKeysAreDarkAtRest) {
    const struct {
        int row;
        const char* picture;
        // Names of the meters that are only checked at rest. The list is empty for all editors but
        // COMPQ5M, whose two gain-reduction meters borrow the level meter's picture.
        QStringList shared;
    } editors[] = {
        {kQ5MRow, "q5mcomp", {QStringLiteral("sscmp_GRMeter_1"), QStringLiteral("sscmp_GRMeter_2")}},
        {kT4XRow, "t4x", {}},
        {kT4XSRow, "t4xs", {}},
        {kHallRow, "hall", {}},
        {kRoomRow, "room", {}},
        {kPlateRow, "plate", {}},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.picture);
        loadEffect(0, e.row);
        QPointer<QWidget> editor = openRackEntry(1);
        ASSERT_NE(editor, nullptr);
        settle();
        ASSERT_TRUE(editor);
        savePictures(editor, QStringLiteral("effect_editor_%1_at_rest").arg(QLatin1String(e.picture)));
        const QStringList meters = meter_readings::meterFaults(editor, e.shared);
        // The helper gives back a list of findings, so an empty list is the pass. The joined text
        // puts all findings of an editor into one message.
        EXPECT_TRUE(meters.isEmpty()) << meters.join(QLatin1Char('\n')).toStdString();
        const QStringList keys = meter_readings::swappedKeyFaults(editor);
        EXPECT_TRUE(keys.isEmpty()) << keys.join(QLatin1Char('\n')).toStdString();
        editor->close();
        settle();
    }
}

// The compressor editors' panels name every dial, the knee and link switches and each meter: a
// caption of the control's name stands just above it (above the lamp or display over a switch), or
// just left of it.
TEST_F(EffectEditorsHost, TheCompressorPanelsNameEveryControl) {
    // Looks for a caption with the given text near the control and accepts either of two places.
    // All captions with that text are tried, since the same word, such as KNEE, is looked up for
    // more than one control.
    const auto named = [](const QList<NSArtGen::Caption>& captions, const QString& text, const QRectF& place,
                          int reach) {
        for (const NSArtGen::Caption& c : captions) {
            if (c.text != text)
                continue;
            // Both distances are negative when the caption overlaps the control on that side,
            // which rules it out. A reach of 0, as given for the meters, leaves only a caption
            // that touches the control from above, so in practice those are found on the left,
            // within 8 px.
            const double above = place.top() - c.box.bottom();
            const double left = place.left() - c.box.right();
            if (above >= 0 && above <= reach && c.box.left() <= place.center().x() &&
                c.box.right() >= place.center().x())
                return true;
            if (left >= 0 && left <= 8 && c.box.top() <= place.center().y() &&
                c.box.bottom() >= place.center().y())
                return true;
        }
        return false;
    };
    const struct {
        int row;
        const char* addOn;
        const char* panel;
        int rows;
        // Object name (%1: the row), caption, and how far above the control it may stand.
        std::vector<std::tuple<QString, QString, int>> controls;
    } editors[] = {
        {kT4XRow,
         "t4x_addon",
         "orx_t4x_t4x_panel.png",
         2,
         {{"t4x_thresholdDial_%1", "THRESH", 16},
          {"t4x_attackDial_%1", "ATTACK", 16},
          {"t4x_releaseDial_%1", "RELEASE", 16},
          {"t4x_ratioDial_%1", "RATIO", 16},
          {"t4x_outputDial_%1", "OUTPUT", 16},
          {"stateDisplayWidget%1", "KNEE", 16},
          {"t4x_swKneeButton_%1", "KNEE", 40},
          {"t4x_swLinkButton_%1", "LINK", 40},
          {"t4xGRMeter_%1", "GR", 0},
          {"t4xLvlMeter_%1", "OUT", 0}}},
        {kT4XSRow,
         "t4xs_addon",
         "orx_t4x_T4X_background2.png",
         1,
         {{"t4x_thresholdDial", "THRESH", 16},
          {"t4x_attackDial", "ATTACK", 16},
          {"t4x_releaseDial", "RELEASE", 16},
          {"t4x_ratioDial", "RATIO", 16},
          {"t4x_outputDial", "OUTPUT", 16},
          {"stateDisplayWidget", "KNEE", 16},
          {"t4xGRMeter", "GR", 0},
          {"t4xLvlMeter_L", "L", 0},
          {"t4xLvlMeter_R", "R", 0}}},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.addOn);
        loadEffect(0, e.row);
        QPointer<QWidget> editor = openRackEntry(1);
        ASSERT_NE(editor, nullptr);
        settle();
        ASSERT_TRUE(editor);
        const QList<NSArtGen::Caption> captions =
            art_captions::of(QLatin1String(e.addOn), QLatin1String(e.panel));
        for (int row = 1; row <= e.rows; ++row) {
            for (const auto& [name, caption, reach] : e.controls) {
                // Only the COMPT4X names carry a row number. COMPT4XS has a single row and plain
                // names, and calling arg on a text without a place marker makes Qt print a
                // warning.
                const QString objectName = name.contains(QLatin1String("%1")) ? name.arg(row) : name;
                auto* control = editor->findChild<QWidget*>(objectName);
                ASSERT_NE(control, nullptr) << objectName.toStdString();
                // Each row's panel is the same picture, 60 px lower.
                const QRectF place = QRectF(control->geometry()).translated(0, -(row - 1) * 60);
                EXPECT_TRUE(named(captions, caption, place, reach)) << objectName.toStdString();
            }
        }
        editor->close();
        settle();
    }
}

// Clicks the knee and link switches and follows each click twice: as a write that reaches the
// console, and as the value the display or lamps show afterwards. Both parameters are set to 0
// before the editor opens, so the expected sequences have a known start.
TEST_F(EffectEditorsHost, T4XSwitchesWriteThroughTheirDisplays) {
    loadEffect(0, kT4XRow);
    consoleSets(kEffectModule, P::kEffect::kEffectParam2, 0, 0);
    consoleSets(kEffectModule, P::kEffect::kEffectParam13, 0, 0);
    QPointer<QWidget> editor = openRackEntry(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CompT4X [Unit 1] [Locked]"));
    EXPECT_EQ(editor->size(), QSize(530, 120));
    settle();
    ASSERT_TRUE(editor);
    savePictures(editor, QStringLiteral("effect_editor_t4x"));
    auto* knee = editor->findChild<StateDisplayWidget_zel7a*>(QStringLiteral("stateDisplayWidget1"));
    auto* kneeSwitch = editor->findChild<QAbstractButton*>(QStringLiteral("t4x_swKneeButton_1"));
    ASSERT_TRUE(knee && kneeSwitch);
    // From 0 the knee goes to 1, then 2, and the third click wraps round to 0. Three clicks are
    // therefore needed to see the whole cycle.
    for (int expected : {1, 2, 0}) {
        const std::size_t mark = peer->changesFromEditor().size();
        clickAlone(kneeSwitch);
        ASSERT_TRUE(waitUntil([&] { return !writesSince(mark, P::kEffect::kEffectParam2).empty(); }));
        const console_peer::ParamWrite w = writesSince(mark, P::kEffect::kEffectParam2).front();
        EXPECT_EQ(w.value, expected);
        EXPECT_EQ(w.channel, 0);
        // The display must show the new value before the next click is made, so that each pass
        // begins from a state both sides agree on.
        ASSERT_TRUE(waitUntil([&] { return knee->value() == expected; }));
    }
    auto* lamp1 = editor->findChild<StateDisplayWidget_zel7a*>(QStringLiteral("linkLED"));
    auto* lamp2 = editor->findChild<StateDisplayWidget_zel7a*>(QStringLiteral("linkLED_2"));
    // The switch of the second row is clicked, yet both lamps are watched: there is one link
    // value, kEffectParam13, and either row has to show it.
    auto* link = editor->findChild<QAbstractButton*>(QStringLiteral("t4x_swLinkButton_2"));
    ASSERT_TRUE(lamp1 && lamp2 && link);
    for (int expected : {1, 0}) {
        const std::size_t mark = peer->changesFromEditor().size();
        clickAlone(link);
        ASSERT_TRUE(waitUntil([&] { return !writesSince(mark, P::kEffect::kEffectParam13).empty(); }));
        for (const console_peer::ParamWrite& w : writesSince(mark, P::kEffect::kEffectParam13))
            EXPECT_EQ(w.value, expected);
        ASSERT_TRUE(waitUntil([&] { return lamp1->value() == expected && lamp2->value() == expected; }));
    }
}

// Two separate matters. First, windows taken straight from the add-ons, without a rack or the
// host, must not write when their buttons are clicked. Second, two editors on different racks must
// both close when the number of active racks drops to 0.
TEST_F(EffectEditorsHost, SwitchesOfAnUnboundWindowWriteNothingAndNoActiveRackClosesAll) {
    IGenericEditorPluginInterface_zel7a* t4x = plugIn(kT4XClass);
    IGenericEditorPluginInterface_zel7a* t4xs = plugIn(kT4XSClass);
    ASSERT_TRUE(t4x && t4xs);
    for (IGenericEditorPluginInterface_zel7a* addOn : {t4x, t4xs}) {
        int status = 0;
        // The window is created by calling the add-on directly, so the host neither lists nor owns
        // it. The unique_ptr deletes it at the end of each pass.
        std::unique_ptr<QWidget> unbound(addOn->CreateWindow(1, &status));
        ASSERT_NE(unbound, nullptr);
        const std::size_t mark = peer->changesFromEditor().size();
        for (QAbstractButton* b : unbound->findChildren<QAbstractButton*>())
            QTest::mouseClick(b, Qt::LeftButton);
        runFor(50);
        // Compares the length of the whole write list and not one parameter, so a write to any
        // address would be noticed.
        EXPECT_EQ(peer->changesFromEditor().size(), mark);
    }

    loadEffect(3, kT4XRow);
    loadEffect(4, kT4XSRow);
    QPointer<QWidget> compT4X = openRackEntry(4);
    QPointer<QWidget> compT4XS = openRackEntry(5);
    ASSERT_TRUE(compT4X && compT4XS);
    EXPECT_EQ(compT4XS->windowTitle(), QStringLiteral("CompT4Xs [Unit 5] [Locked]"));
    EXPECT_EQ(compT4XS->size(), QSize(530, 60));
    settle();
    ASSERT_TRUE(compT4X && compT4XS);
    savePictures(compT4XS, QStringLiteral("effect_editor_t4xs"));
    // Shown, the knee displays keep their sizes: 11 x 21 in COMPT4X, the
    // fixed 11 x 20 in COMPT4XS.
    for (const char* knee : {"stateDisplayWidget1", "stateDisplayWidget2"})
        EXPECT_EQ(compT4X->findChild<QWidget*>(QLatin1String(knee))->size(), QSize(11, 21)) << knee;
    EXPECT_EQ(compT4XS->findChild<QWidget*>(QStringLiteral("stateDisplayWidget"))->size(), QSize(11, 20));
    auto* level = compT4XS->findChild<CPixmapMeter_zel7a*>(QStringLiteral("t4xLvlMeter_R"));
    ASSERT_NE(level, nullptr);
    // The right-hand level meter listens to kMeterVU2 on channel 4, the index of rack 5 whose
    // entry opened this window.
    EXPECT_EQ(level->memAPIKey(), observerKey(kMeterModule, P::kMeterEffectRaw::kMeterVU2, 4));
    // With 0 active racks not even rack index 0 is in use, so the editors on indices 3 and 4 both
    // have to go, although their racks still hold the right effects.
    consoleSets(kActiveFxModule, 0, 0, 0);
    settle();
    EXPECT_FALSE(compT4X);
    EXPECT_FALSE(compT4XS);
}

} // namespace
