#include "host/HostMainWindow.h"
#include "host/StartUpWork.h"
#include "platform/utilities/ImagePrefetch.h"
#include "platform/utilities/NS_Utilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The work after the main window's first paint starts only once the window
// is painted, ends by itself, and leaves the collections' pictures as they
// load without it.
TEST(StartUpWork, StartsAfterTheMainWindowsFirstPaintAndEnds) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(30, 60, 90, 120));
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("lamp.png"))));
    NS_Utilities::registerImageCollection(QStringLiteral("start-up"), folder.path());

    CHostMainWindow window;
    window.show();
    NSStartUpWork::afterFirstPaint(window);
    EXPECT_FALSE(NSStartUpWork::done()) << "nothing starts before the window is painted";

    // chosen: a bound for a broken start, far beyond the work on a loaded machine.
    const QDeadlineTimer patience(60000);
    while (!NSStartUpWork::done() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(NSStartUpWork::done());
    EXPECT_TRUE(window.windowHandle()->isExposed());

    EXPECT_EQ(NS_Utilities::loadPixmap(QStringLiteral("lamp.png")).toImage(),
              QPixmap(folder.filePath(QStringLiteral("lamp.png"))).toImage());
    NS_Utilities::unregisterImageCollection(QStringLiteral("start-up"));
}

} // namespace
