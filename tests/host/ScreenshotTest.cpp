// The host as the user starts it, with the add-ons that were built: the main
// window, and the About box from the Help menu, shown until clicked. The
// pictures are kept as test artefacts.
#include "HostTestSupport.h"

#include "host/AddOnLoader.h"
#include "host/FontSubstitution.h"
#include "host/HostMainWindow.h"
#include "host/HostMenus.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

TEST(HostFonts, FormFontsAreTheInstalledDejaVuFaces) {
    NSHostFonts::installFontSubstitutions();
    for (const char* family : {"Kestrine Dot Font 1", "Kestrine Dot Font 3", "Kestrine Big Font", "Arial"}) {
        SCOPED_TRACE(family);
        EXPECT_TRUE(
            QFontInfo(QFont(QLatin1String(family), 8)).family().startsWith(QLatin1String("DejaVu Sans")))
            << QFontInfo(QFont(QLatin1String(family), 8)).family().toStdString();
    }
}

// The families the forms name are looked for once the main window has painted: not while the
// editor starts, nor in the first window the user opens. In host_test an earlier main window has
// painted; host_form_families_test runs it in a process of its own.
TEST(HostFonts, FormFamiliesAreResolvedOnceTheMainWindowHasPainted) {
    if (NSHostFonts::formFamiliesResolved())
        GTEST_SKIP() << "a main window of this process has painted already";
    NSHostFonts::installFontSubstitutions();
    CHostMainWindow main;
    test_support::deliverPosted();
    EXPECT_FALSE(NSHostFonts::formFamiliesResolved());
    main.show();
    EXPECT_TRUE(test_support::processUntil([] { return NSHostFonts::formFamiliesResolved(); }));
}

TEST(HostScreens, MainWindowAndTheAboutBoxFromTheHelpMenu) {
    NSHostFonts::installFontSubstitutions();
    AddOnFolder scratch;
    HostOptions options = scratch.options();
    options.addOnFolder = QStringLiteral(ZEL7A_ADDON_DIR);
    CEditorHost host(options);
    host.start();
    bool aboutLoaded = false;
    for (const auto& addOn : host.loader()->addOns())
        aboutLoaded = aboutLoaded || addOn->fileName == QLatin1String("libzel7a_about_addon.so");
    ASSERT_TRUE(aboutLoaded) << host.loader()->messages().join(QLatin1Char('\n')).toStdString();

    host.mainWindow()->resize(1024, 700);
    host.mainWindow()->show();
    const QPixmap main = host.mainWindow()->grab();
    EXPECT_EQ(main.size(), QSize(1024, 700));
    EXPECT_TRUE(main.save(artefact(QStringLiteral("host_main_window.png"))));

    QMenu* help = host.menus()->findMenu(QStringLiteral("&Help"));
    ASSERT_NE(help, nullptr);
    QAction* info = nullptr;
    for (QAction* a : help->actions())
        info = a->text() == QLatin1String("Info for ZEL7A Editor") ? a : info;
    ASSERT_NE(info, nullptr);

    QPointer<QDialog> about;
    bool seen = false;
    bool stillShownBeforeTheClick = false;
    QTimer::singleShot(0, &host, [&] {
        about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!about)
            return;
        seen = true;
        EXPECT_EQ(about->size(), QSize(655, 250));
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About ZEL7A Editor"));
        EXPECT_EQ(about->parentWidget(), host.mainWindow());
        EXPECT_TRUE(about->grab().save(artefact(QStringLiteral("about_box.png"))));
        // Time passes and the box stays until it is clicked.
        QTimer::singleShot(50, about.data(), [&] {
            stillShownBeforeTheClick = about->isVisible();
            const QPointF at(100, 100);
            QMouseEvent press(QEvent::MouseButtonPress, at, about->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(about.data(), &press);
        });
    });
    // Should the box never show or never close, the test ends all the same.
    QTimer::singleShot(10000, &host, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    info->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(stillShownBeforeTheClick);
    EXPECT_TRUE(about.isNull());
    EXPECT_TRUE(host.shutdown());
}

} // namespace
