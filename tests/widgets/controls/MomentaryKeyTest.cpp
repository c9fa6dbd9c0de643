// A momentary key's start is followed by exactly one stop, however its press
// ends, and a stop the key's own release brings comes after the key's toggle.
#include "widgets/controls/MomentaryKey.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using NSControls::MomentaryKey;

TEST(MomentaryKey, EveryPressStopsOnceHoweverItEnds) {
    struct Case {
        const char* what;
        // Between the press and the release; false: no release comes.
        std::function<bool(QPushButton&, QPointer<MomentaryKey>&)> meanwhile;
        // The whole log in order, compared as one list, so a missing, doubled or misplaced signal
        // fails the case.
        QStringList expected;
    };
    const Case cases[] = {
        {"let go: the key toggles, then the press stops",
         [](QPushButton&, QPointer<MomentaryKey>&) { return true; },
         {"started", "toggled", "stopped"}},
        {"cut: the key ends the press with no click",
         [](QPushButton& key, QPointer<MomentaryKey>&) {
             // Clearing the down state emits no click, and the button ignores the release that
             // follows because it is no longer down, so "toggled" stays out of the log.
             key.setDown(false);
             return true;
         },
         {"started", "stopped"}},
        {"hidden under the pointer: its release never comes",
         [](QPushButton& key, QPointer<MomentaryKey>&) {
             key.hide();
             return false;
         },
         {"started", "stopped"}},
        {"pressed again: the release before was lost",
         [](QPushButton& key, QPointer<MomentaryKey>&) {
             // The second press has to close the first before it opens its own: started, then
             // stopped and started here, then toggled and stopped at the single release.
             QTest::mousePress(&key, Qt::LeftButton);
             return true;
         },
         {"started", "stopped", "started", "toggled", "stopped"}},
        {"the watcher goes while the key is held",
         [](QPushButton&, QPointer<MomentaryKey>& watcher) {
             // The stop has to come out during this delete, since the release afterwards still
             // toggles the key and logs "toggled" last.
             delete watcher.data();
             return true;
         },
         {"started", "stopped", "toggled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* key = new QPushButton(QStringLiteral("PLAY"), &window);
        // Without this a click would never emit toggled, and the order of toggle and stop could
        // not be seen.
        key->setCheckable(true);
        key->resize(60, 20);
        window.show();
        QStringList log;
        QObject::connect(key, &QAbstractButton::toggled, [&] { log << QStringLiteral("toggled"); });
        // QPointer turns null when a case deletes the watcher, which the last check relies on.
        QPointer<MomentaryKey> watcher = new MomentaryKey(key);
        QObject::connect(watcher, &MomentaryKey::started, [&] { log << QStringLiteral("started"); });
        QObject::connect(watcher, &MomentaryKey::stopped, [&] { log << QStringLiteral("stopped"); });

        QTest::mousePress(key, Qt::LeftButton);
        if (c.meanwhile(*key, watcher))
            QTest::mouseRelease(key, Qt::LeftButton);
        EXPECT_EQ(log, c.expected);
        // A deleted watcher passes; one still alive must no longer count the key as held.
        EXPECT_FALSE(watcher && watcher->held());
    }
}

} // namespace
