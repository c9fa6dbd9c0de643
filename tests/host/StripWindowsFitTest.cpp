// The strip windows fitted to the workspace of screens a user has: 1024 x 768, 1280 x 1024 and
// 1920 x 1080 side by side (screen_sizes.json), at scale 1 and again at 2. On each screen the
// main window takes the screen's room and every strip window of the Windows menu is opened in
// it: every strip reads whole, or the window's horizontal bar reaches the ones it cuts and no
// room stands free beside the window to show them.
#include "ConsoleHostSupport.h"

#include "host/WindowManager.h"
#include "platform/utilities/layerBase_zel7a.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace console_host;

class StripWindowsFit : public ConsoleHostFixture {};

// The window's layers ticked and unticked, one mask after another and back to all: after each,
// the frame holds the window with no bare frame around it (the frame as much larger than the
// window as when it was placed), inside the workspace, and a window that shows its strips whole
// in height has no room left for the scroll bar it no longer shows.
void expectTheFrameFollowsEveryLayerMask(QScrollArea* window, QMdiSubWindow* holder, bool keepPictures) {
    auto* layers = dynamic_cast<layerBase_zel7a*>(static_cast<QWidget*>(window));
    ASSERT_NE(layers, nullptr);
    int count = 0;
    for (unsigned index = 0; layers->layerName(&index); ++index)
        ++count;
    if (count == 0)
        return;
    const QSize decoration = holder->size() - window->size();
    const unsigned all = layers->layerMask();
    const QRect room = holder->parentWidget()->rect();
    // None, each layer alone, each layer but one, and all again.
    std::vector<unsigned> masks = {0};
    for (int k = 0; k < count; ++k)
        masks.insert(masks.end(), {1u << k, all & ~(1u << k)});
    masks.push_back(all);
    for (unsigned mask : masks) {
        SCOPED_TRACE(QStringLiteral("layer mask %1").arg(mask, 0, 2).toStdString());
        layers->setLayerMask(mask);
        test_support::deliverPosted();
        EXPECT_EQ(holder->size() - window->size(), decoration)
            << "window " << window->width() << "x" << window->height() << " in a frame " << holder->width()
            << "x" << holder->height();
        EXPECT_TRUE(room.contains(holder->geometry())) << testing::PrintToString(holder->geometry());
        const QSize strips = window->widget()->size();
        if (!window->verticalScrollBar()->isVisible() && window->height() >= strips.height())
            EXPECT_LE(window->width(), strips.width() + 2);
        // Kept on the smallest screen: the window with its first layer alone.
        static const QRegularExpression notWord(QStringLiteral("[^A-Za-z0-9]+"));
        if (mask == 1u && keepPictures)
            savePictures(holder->window(),
                         QStringLiteral("strip_fit_layers_%1_at_%2x")
                             .arg(window->windowTitle().replace(notWord, QStringLiteral("_")))
                             .arg(test_support::pictureScale()));
    }
}

TEST_F(StripWindowsFit, EveryStripReadsWholeOrIsReachableOnEveryScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 3) << "run with QT_QPA_PLATFORM=offscreen:configfile=screen_sizes.json";
    for (const char* addOn : {"zel7a_editor_mainLayer_addon", "zel7a_mixer_addon",
                              "zel7a_editor_MainStereo_addon", "zel7a_matrix_addon", "zel7a_masterDCA_addon"})
        m_folder.addBuilt(QString::fromLatin1(addOn));
    const std::unique_ptr<CEditorHost> editor = makeHost(false);
    CEditorHost& host = *editor;
    CHostMainWindow* main = host.mainWindow();
    QMdiArea* workspace = main->workspace();
    main->show();
    ASSERT_TRUE(waitUntil([&] { return main->windowHandle()->isExposed(); }));
    const QList<MenuEntry> entries = windowsMenuEntries(host);
    int stripWindows = 0;
    int pictures = 0;
    // Pictures are kept on the smallest screen.
    int smallest = screens.first()->size().width();
    for (const QScreen* screen : screens)
        smallest = std::min(smallest, screen->size().width());
    for (QScreen* screen : screens) {
        const QString where = QStringLiteral("%1x%2 at %3x")
                                  .arg(screen->size().width() * test_support::pictureScale())
                                  .arg(screen->size().height() * test_support::pictureScale())
                                  .arg(test_support::pictureScale());
        SCOPED_TRACE(where.toStdString());
        main->setGeometry(screen->availableGeometry());
        // Once the window has laid its workspace out at the new size.
        ASSERT_TRUE(waitUntil([&] {
            return main->screen() == screen && main->geometry() == screen->availableGeometry() &&
                   workspace->geometry().right() < main->width() &&
                   workspace->geometry().bottom() < main->height();
        }));
        test_support::deliverPosted();
        for (const MenuEntry& entry : entries) {
            entry.action->trigger();
            QList<QWidget*> opened;
            for (const CWindowManager::OpenWindow& w : host.windows()->openWindows())
                if (w.widget)
                    opened << w.widget.data();
            ASSERT_EQ(opened.size(), 1) << entry.path.toStdString();
            auto* window = qobject_cast<QScrollArea*>(opened.first());
            if (window) {
                SCOPED_TRACE(entry.path.toStdString());
                ++stripWindows;
                auto* holder = qobject_cast<QMdiSubWindow*>(window->parentWidget());
                ASSERT_NE(holder, nullptr);
                // Once the bars have followed the window's size.
                test_support::deliverPosted();
                const QRect room = workspace->viewport()->rect();
                EXPECT_TRUE(room.contains(holder->geometry())) << testing::PrintToString(holder->geometry());
                const QSize strips = window->widget()->size();
                const QSize shown = window->viewport()->size();
                if (shown.height() < strips.height())
                    EXPECT_TRUE(window->verticalScrollBar()->isVisible());
                if (shown.width() < strips.width()) {
                    EXPECT_TRUE(window->horizontalScrollBar()->isVisible());
                    EXPECT_EQ(holder->geometry().right(), room.right())
                        << strips.width() - shown.width() << " px of strips cut, "
                        << room.right() - holder->geometry().right() << " px free beside them";
                }
                if (screen->size().width() == smallest)
                    savePictures(main, QStringLiteral("strip_fit_%1_at_%2x")
                                           .arg(++pictures)
                                           .arg(test_support::pictureScale()));
                expectTheFrameFollowsEveryLayerMask(window, holder, screen->size().width() == smallest);
            }
            for (QWidget* w : opened)
                EXPECT_TRUE(host.windows()->closeWindow(w));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // CH 1-24, CH25-48, MIX, MATRIX, STEREO and DCA on each screen.
    EXPECT_EQ(stripWindows, 3 * 6);
    EXPECT_TRUE(host.shutdown());
}

} // namespace
