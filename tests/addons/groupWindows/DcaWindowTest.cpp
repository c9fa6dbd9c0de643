// The DCA window from the host's Windows menu: eight strips bound to DCA 0
// to 7, the nominal indicator lit only at the fader's nominal value, each
// strip's recall-safe indicator following its own DCA, and a layer mask
// restored from a workspace that leaves the window whole.
#include "GroupWindowsHost.h"

#include "widgets/controls/CFader_zel7a.h"
#include "memapi/TNameObserver_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QContextMenuEvent>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>
#include <QTest>
#include <thread>

namespace group_windows_test {
namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

// A list as the failure message prints it.
std::string shown(const QList<int>& values) {
    // The list {0, 1} gives "0 1 " with a trailing space, and an empty list gives an empty string.
    std::string text;
    for (int v : values)
        text += std::to_string(v) + ' ';
    return text;
}

// Fixture shared by the DCA window tests. The helpers below read window and strips, which
// openDca() fills, so a test calls it before any of them. Strips are indexed from 0 here, as the
// console's DCA channels are, while titles and object names count from 1: strips[4] is channel 4,
// titled DCA5.
class DcaWindow : public GroupWindowsHost {
protected:
    // Call once per test: strips are appended, not replaced, so a second call would leave sixteen
    // entries and break the whole-row comparisons.
    void openDca() {
        choose(QStringLiteral("&Windows"), QStringLiteral("DCA"));
        // openWindow() answers with an empty entry when no such window is open, so a menu entry
        // that opened nothing is caught by the null check.
        window = openWindow(kDcaClass).widget;
        ASSERT_NE(window, nullptr);
        for (int n = 1; n <= 8; ++n) {
            QWidget* strip = window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(n));
            ASSERT_NE(strip, nullptr) << n;
            strips.append(strip);
        }
    }
    // Null if the strip has no indicator of that name. The strip number is not checked and must be
    // 0 to 7 after openDca().
    StateDisplayWidget_zel7a* indicator(int strip, const char* name) const {
        return strips[strip]->findChild<StateDisplayWidget_zel7a*>(QLatin1String(name));
    }
    // The sub-image each strip's indicator of that name shows.
    QList<int> rows(const char* name) const {
        // Built in strip order, so a test can compare the whole row at once and notice a neighbour
        // that lit by mistake. A missing indicator gives -1, which shows up in the failure message
        // instead of crashing the test.
        QList<int> shown;
        for (int i = 0; i < strips.size(); ++i) {
            StateDisplayWidget_zel7a* d = indicator(i, name);
            shown.append(d ? d->pixmapId(d->value()) : -1);
        }
        return shown;
    }

    // Every strip in view at full height, nothing to scroll.
    void expectWholeRowShown() const {
        // The cast is unchecked: it relies on the add-on's top widget being a QScrollArea.
        auto* area = static_cast<QScrollArea*>(window.data());
        ASSERT_NE(area->widget(), nullptr);
        // Eight strips of 39 pixels make the 312, and the content is two pixels smaller than the
        // 314 by 265 window in each direction.
        EXPECT_EQ(area->widget()->size(), QSize(312, 263));
        // A scroll bar's maximum is how far the content exceeds the view, so 0 on both bars means
        // nothing is cut off.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        for (QWidget* strip : strips)
            EXPECT_TRUE(strip->findChild<QWidget*>(QStringLiteral("frmMain"))->isVisible());
    }

    // Turns null if the window is destroyed. The strips below are plain pointers to its children
    // and are valid only as long as it lives.
    QPointer<QWidget> window;
    QList<QWidget*> strips;
};

TEST_F(DcaWindow, OpensFromItsMenuEntryWithEightTitledStrips) {
    openDca();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DCA"));
    // The maximum equals the opening size, so the user cannot enlarge the window past its strips.
    EXPECT_EQ(window->maximumSize(), QSize(314, 265));
    EXPECT_EQ(window->size(), QSize(314, 265));
    expectWholeRowShown();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto* title = strips[i]->findChild<CHotspotLabel_zel7a*>(QStringLiteral("hotTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("DCA%1").arg(i + 1));
        // Each value label shows its fader's level from the start.
        auto* level = strips[i]->findChild<CLabelDisplay_zel7a*>(QStringLiteral("lblFader"));
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->text().endsWith(QLatin1String("dB"))) << level->text().toStdString();
        // Side by side, each as wide as its frame.
        EXPECT_EQ(strips[i]->x(), 39 * i);
    }
    // The strips have no layers: a right click offers no layer menu.
    bool menuShown = false;
    // Queued before the click because a menu run modally would block inside sendEvent(). The timer
    // then fires in the menu's own event loop, notes the popup and closes it, so the test cannot
    // hang.
    QTimer::singleShot(0, window, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 100),
                                 window->mapToGlobal(QPoint(20, 100)));
    QCoreApplication::sendEvent(window, &rightClick);
    // With no menu, the timer first gets its turn here. It must run before menuShown is read, and
    // before the captured local goes away.
    runFor(20);
    EXPECT_FALSE(menuShown);

    // Opening the entry again brings the same window forward.
    choose(QStringLiteral("&Windows"), QStringLiteral("DCA"));
    EXPECT_EQ(openWindows(kDcaClass).size(), 1);
}

TEST_F(DcaWindow, StripsAreBoundToTheirDcasBothWays) {
    goOnline();
    openDca();
    // The console moves DCA 5 to nominal level: only that strip's
    // indicator shows its second row; its value label follows.
    auto* fader = strips[4]->findChild<CFader_zel7a*>(QStringLiteral("fadFader"));
    ASSERT_NE(fader, nullptr);
    auto* level = strips[4]->findChild<CLabelDisplay_zel7a*>(QStringLiteral("lblFader"));
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(peer->sendParamChange(M::kDCAFader, P::kDCAFader::kFader, 4, 823));
    // Comparing all eight rows proves both that strip 5 lit and that no other did.
    ASSERT_TRUE(waitUntil([&] {
        return rows("NominalDisplay") == QList<int>({0, 0, 0, 0, 1, 0, 0, 0});
    })) << shown(rows("NominalDisplay"));
    // The indicator and the fader are told apart: the fader may hear of it a
    // moment later.
    EXPECT_TRUE(waitUntil([&] { return fader->value() == 823; })) << fader->value();
    EXPECT_TRUE(waitUntil([&] { return level->text() == QStringLiteral("0.00dB"); }))
        << level->text().toStdString();

    // Any other value shows the first row, whoever moves the fader: the
    // console, or the user on the strip (which the console then hears).
    ASSERT_TRUE(peer->sendParamChange(M::kDCAFader, P::kDCAFader::kFader, 4, 824));
    // 824 is one step above nominal, so an indicator that lit from nominal upwards would fail
    // here. The fader's value is put through the indicator's own mapping, and the second condition
    // makes sure that value is the new one.
    ASSERT_TRUE(waitUntil([&] {
        return indicator(4, "NominalDisplay")->pixmapId(fader->value()) == 0 && fader->value() == 824;
    }));
    // Back to nominal first, so that the key press below has a lit indicator to put out.
    ASSERT_TRUE(peer->sendParamChange(M::kDCAFader, P::kDCAFader::kFader, 4, 823));
    ASSERT_TRUE(waitUntil([&] { return rows("NominalDisplay")[4] == 1; }));
    fader->setFocus();
    QTest::keyClick(fader, Qt::Key_Down);
    // Only a change is required, as the size of a key step is not fixed here. The later checks use
    // whatever value the fader took.
    EXPECT_NE(fader->value(), 823);
    // Eight zeros: this constructor takes a count and a value.
    EXPECT_TRUE(waitUntil([&] { return rows("NominalDisplay") == QList<int>(8, 0); }));
    EXPECT_TRUE(waitUntil([&] {
        for (const console_peer::ParamWrite& w : peer->changesFromEditor())
            if (w.module == M::kDCAFader && w.channel == 4 && w.value == fader->value())
                return true;
        return false;
    }));
}

TEST_F(DcaWindow, EachStripFollowsItsOwnDca) {
    goOnline();
    openDca();
    // Every DCA of the console set apart from the others.
    const auto faderOf = [](int dca) { return 100 + 37 * dca; };
    const auto nameOf = [](int dca) { return QStringLiteral("GRP%1").arg(dca); };
    // Fader values run from 100 to 359 in steps of 37, so no two DCAs share one and none is the
    // nominal 823. Mute and cue follow different patterns (odd DCAs, multiples of three), so a
    // strip bound to the wrong DCA or control stands out.
    for (int dca = 0; dca < 8; ++dca) {
        ASSERT_TRUE(peer->sendParamChange(M::kDCAFader, P::kDCAFader::kFader, dca, faderOf(dca)));
        ASSERT_TRUE(peer->sendParamChange(M::kDCAMute, P::kDCAMute::kDCAMuteOn, dca, dca % 2));
        ASSERT_TRUE(
            peer->sendParamChange(M::kSetupCueDCA, P::kSetupCueDCA::kCueOn, dca, dca % 3 == 0 ? 1 : 0));
        ASSERT_TRUE(peer->sendParamChange(M::kDCAName, P::kDCAName::kNameShort, dca,
                                          TNameObserver_zel7a::packWord(nameOf(dca), 0)));
    }
    // True only when all four controls agree at the same moment. For i = 3 that means fader 211,
    // mute on, cue on and the name GRP3.
    const auto matches = [&](int i) {
        return strips[i]->findChild<CFader_zel7a*>(QStringLiteral("fadFader"))->value() == faderOf(i) &&
               strips[i]->findChild<COnOffButton_zel7a*>(QStringLiteral("onofMute"))->isChecked() ==
                   (i % 2 == 1) &&
               strips[i]->findChild<COnOffButton_zel7a*>(QStringLiteral("cOnOffButton14"))->isChecked() ==
                   (i % 3 == 0) &&
               strips[i]->findChild<CNameEditor_zel7a*>(QStringLiteral("edName"))->text() == nameOf(i);
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(waitUntil([&] { return matches(i); }))
            << "strip DCA" << i + 1 << " fader "
            << strips[i]->findChild<CFader_zel7a*>(QStringLiteral("fadFader"))->value() << " mute "
            << strips[i]->findChild<COnOffButton_zel7a*>(QStringLiteral("onofMute"))->isChecked() << " cue "
            << strips[i]->findChild<COnOffButton_zel7a*>(QStringLiteral("cOnOffButton14"))->isChecked()
            << " name "
            << strips[i]->findChild<CNameEditor_zel7a*>(QStringLiteral("edName"))->text().toStdString();

    // A click on DCA 7's mute reaches the console for DCA 7 alone.
    auto* mute = strips[6]->findChild<COnOffButton_zel7a*>(QStringLiteral("onofMute"));
    // 6 is even, so this DCA was left unmuted and the click must switch it on.
    ASSERT_FALSE(mute->isChecked());
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return peer->value(M::kDCAMute, P::kDCAMute::kDCAMuteOn, 6) == 1; }));
    // Expected mutes for DCA 0 to 7 are now 0 1 0 1 0 1 1 1: the pattern sent earlier, with only
    // channel 6 changed.
    for (int dca = 0; dca < 8; ++dca)
        EXPECT_EQ(peer->value(M::kDCAMute, P::kDCAMute::kDCAMuteOn, dca), dca == 6 ? 1 : dca % 2) << dca;
}

TEST_F(DcaWindow, RecallSafeLightsOnlyItsOwnStrip) {
    goOnline();
    openDca();
    // All dark first, so the light seen next can only come from the change sent below.
    ASSERT_TRUE(waitUntil([&] { return rows("RecallSafePixmap") == QList<int>(8, 0); }))
        << shown(rows("RecallSafePixmap"));
    ASSERT_TRUE(peer->sendParamChange(M::kSetupRecallSafeDCA, P::kSetupRecallSafeDCA::kRecallSafeOn, 2, 1));
    EXPECT_TRUE(waitUntil([&] {
        return rows("RecallSafePixmap") == QList<int>({0, 0, 1, 0, 0, 0, 0, 0});
    })) << shown(rows("RecallSafePixmap"));
    ASSERT_TRUE(peer->sendParamChange(M::kSetupRecallSafeDCA, P::kSetupRecallSafeDCA::kRecallSafeOn, 2, 0));
    EXPECT_TRUE(waitUntil([&] { return rows("RecallSafePixmap") == QList<int>(8, 0); }));
}

TEST_F(DcaWindow, RestoredLayerMaskLeavesTheWindowWhole) {
    openDca();
    IEditorExtensions_zel7a* extensions = openWindow(kDcaClass).extensions;
    ASSERT_NE(extensions, nullptr);
    QVariant saved;
    // The state before any mask is handed over, compared again at the end to show that no mask was
    // kept.
    ASSERT_EQ(extensions->GetPrivateData(&saved), 0);
    // Masks a workspace may bring, handed over on the GUI thread and from
    // another one.
    for (const uint mask : {0u, 1u, 0xFFFFFFFEu}) {
        // The masks cover no bit set, the lowest bit alone, and every bit but the lowest.
        SCOPED_TRACE(mask);
        const QVariant restored(mask);
        EXPECT_EQ(extensions->SetPrivateData(&restored), 0);
        // join() blocks the GUI thread, so a SetPrivateData() that waited for that thread would
        // hang here. Joining inside the loop also keeps the captured variant alive for the thread.
        std::thread other([&] { EXPECT_EQ(extensions->SetPrivateData(&restored), 0); });
        other.join();
        // Gives anything the calls queued for the GUI thread time to run before the layout is
        // checked.
        runFor(50);
        EXPECT_EQ(window->maximumSize(), QSize(314, 265));
        EXPECT_EQ(window->height(), 265);
        expectWholeRowShown();
    }
    QVariant now;
    EXPECT_EQ(extensions->GetPrivateData(&now), 0);
    EXPECT_EQ(now, saved);
    EXPECT_EQ(extensions->GetPrivateData(nullptr), qint64(kAddOnFailed));
}

TEST_F(DcaWindow, DescriptorAndStatusCodes) {
    // Works on the loaded plug-in directly, so no window has to be opened.
    IGenericEditorPluginInterface_zel7a* addOn = plugIn(kDcaClass);
    ASSERT_NE(addOn, nullptr);
    // Starts at a value that is not success, so the 0 checked below must have been written by the
    // call.
    int status = -1;
    EXPECT_EQ(addOn->GetWindowCount(&status), 1);
    EXPECT_EQ(status, 0);
    // Window indexes start at 1. With a count of 1, both neighbours and a negative index must be
    // refused with a null descriptor and the failure status.
    for (const int index : {0, 2, -1}) {
        status = 0;
        EXPECT_EQ(addOn->GetWindowDescriptor(index, &status), nullptr);
        EXPECT_EQ(status, kAddOnStatusFailed);
    }
    EditorWindowDescriptor* d = addOn->GetWindowDescriptor(1, &status);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NSHostIds::toUuid(d->classGuid), kDcaClass);
    EXPECT_EQ(*d->title, QStringLiteral("DCA"));
    EXPECT_EQ(d->shortcut, nullptr);
    // "[/]" separates the menu levels, giving the same two names that openDca() passes to
    // choose().
    EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]DCA"));
    EXPECT_EQ(d->order, 300);
    EXPECT_EQ(d->id, 209);
    EXPECT_EQ(d->flags, 1);
    EXPECT_STREQ(d->tag, "DCA_____");
    // The descriptor is handed back to the add-on that made it, so every check on d has to come
    // before this call.
    EXPECT_EQ(addOn->FreeWindowDescriptor(d), 0);

    // A window of another kind is none of its own.
    QWidget stranger;
    status = -1;
    // An unknown widget is not an error: the answer is null but the status is success, unlike the
    // bad window index above.
    EXPECT_EQ(addOn->GetEditorExtensions(&stranger, &status), nullptr);
    EXPECT_EQ(status, 0);
}

TEST_F(DcaWindow, Screenshot) {
    goOnline();
    openDca();
    ASSERT_TRUE(peer->sendParamChange(M::kDCAFader, P::kDCAFader::kFader, 0, 823));
    ASSERT_TRUE(peer->sendParamChange(M::kDCAFader, P::kDCAFader::kFader, 3, 600));
    ASSERT_TRUE(peer->sendParamChange(M::kDCAMute, 0, 1, 1));
    ASSERT_TRUE(peer->sendParamChange(M::kSetupRecallSafeDCA, P::kSetupRecallSafeDCA::kRecallSafeOn, 2, 1));
    ASSERT_TRUE(peer->sendParamChange(M::kSetupCueDCA, P::kSetupCueDCA::kCueOn, 5, 1));
    const char* names[] = {"VOX", "DRUM", "GTR", "KEYS", "BASS", "FX", "BAND", "AUD"};
    for (int dca = 0; dca < 8; ++dca)
        ASSERT_TRUE(peer->sendParamChange(M::kDCAName, P::kDCAName::kNameShort, dca,
                                          TNameObserver_zel7a::packWord(QLatin1String(names[dca]), 0)));
    // Waits for one recall-safe light, one nominal light and the last name sent. The pause after
    // it lets the remaining changes arrive and be painted before the grab.
    ASSERT_TRUE(waitUntil([&] {
        return rows("RecallSafePixmap")[2] == 1 && rows("NominalDisplay")[0] == 1 &&
               strips[7]
                   ->findChild<CNameEditor_zel7a*>(QStringLiteral("edName"))
                   ->text()
                   .startsWith(QLatin1String("AUD"));
    }));
    runFor(100);
    expectWholeRowShown();
    const QPixmap shot = window->grab();
    EXPECT_TRUE(shot.save(artefact(screenshotName(QStringLiteral("dca_window")))));
    const QPixmap whole = host->mainWindow()->grab();
    EXPECT_TRUE(whole.save(artefact(screenshotName(QStringLiteral("dca_window_in_host")))));
}

} // namespace
} // namespace group_windows_test
