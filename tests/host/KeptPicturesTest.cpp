// The five process-wide caches of kept pictures, each through the widgets that show its pictures, made
// and shown as a window shows them: what no window shows any more goes at the give-back's step, what a
// window still shows stays, and what went draws as it did when a window asks for it again.
#include "host/EditorStyle.h"
#include "platform/utilities/KeptPictures.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// A picture of size at twice the pixels, as the editor's artwork comes, drawn by draw in tone.
QPixmap picture(QSize size, int tone, const std::function<void(QPainter&, QColor)>& draw) {
    QPixmap made(size * 2);
    made.setDevicePixelRatio(2);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    draw(painter, QColor::fromHsv(tone % 360, 200, 200));
    return made;
}

// A widget a window shows, on a panel of its own in the window: the panel's deletion takes it away
// as its window's closing would.
struct Shown {
    std::unique_ptr<QWidget> panel;
    QWidget* widget = nullptr;
};

Shown showIn(QWidget& window, int slot, const std::function<QWidget*(QWidget* panel)>& make) {
    Shown shown{std::make_unique<QWidget>(&window), nullptr};
    shown.widget = make(shown.panel.get());
    shown.panel->setGeometry(8 + 100 * slot, 8, shown.widget->width(), shown.widget->height());
    shown.panel->show();
    // Painted as the window paints what comes into sight.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return shown;
}

QWidget* label(QWidget* window, int look) {
    auto* shown = new CLabelDisplay_zel7a(window, "label");
    shown->resize(60, 18);
    shown->setText(look == 0 ? QStringLiteral("-12.5dB") : QStringLiteral("ST 3"));
    return shown;
}

QWidget* button(QWidget* window, int look) {
    auto* key = new COnOffButton_zel7a(window, "key");
    // Two columns of three rows of lamps, in another tone for the other look.
    key->setCombinedImage(picture(QSize(48, 54), 40 + 150 * look, [](QPainter& p, QColor tone) {
        for (int cell = 0; cell < 6; ++cell) {
            p.setBrush(tone.lighter(80 + 20 * cell));
            p.drawEllipse(QRect(24 * (cell % 2) + 4, 18 * (cell / 2) + 2, 14, 14));
        }
    }));
    key->setnImageCategories(2);
    key->setnSubImages(3);
    return key;
}

// A column of sends over its bands: bar and tip pictures and the background in one tone per look.
QWidget* column(QWidget* window, int look) {
    auto* aux = new CCompositeAux_zel7a(window, "aux");
    const int tone = 100 + 120 * look;
    const auto bar = [tone](int shade) {
        return picture(QSize(44, 5), tone + shade,
                       [](QPainter& p, QColor colour) { p.fillRect(0, 0, 44, 5, colour); });
    };
    aux->setNumChildren(8);
    aux->setAddrMode(CCompositeAux_zel7a::eInputs);
    aux->setMargin(10);
    aux->setHeaderHeight(20);
    aux->setThumbImage(bar(0));
    aux->setOffPostFader(bar(20));
    aux->setOffPreFader(bar(40));
    aux->setOnPreFader(bar(60));
    const QPixmap tip =
        picture(QSize(2, 5), tone, [](QPainter& p, QColor) { p.fillRect(0, 0, 2, 5, Qt::white); });
    aux->setThumbNailPostImage(tip);
    aux->setThumbNailPreImage(tip);
    aux->setHeaderList(QStringLiteral("1;3"));
    aux->setLayerList(QStringLiteral("33;35"));
    aux->setPixmap(picture(QSize(64, 88), tone + 180, [](QPainter& p, QColor colour) {
        p.fillRect(0, 0, 64, 88, colour.darker(300));
        for (int groove = 0; groove < 8; ++groove)
            p.fillRect(QRect(10, 21 + 8 * groove + (groove / 4) * 3, 44, 5), colour);
    }));
    aux->resize(64, aux->calcHeight());
    aux->ylayout();
    return aux;
}

QWidget* scrollBar(QWidget* window, int look) {
    auto* bar = new QScrollBar(Qt::Vertical, window);
    bar->setRange(0, 100 + 300 * look);
    bar->setPageStep(20);
    bar->resize(16, 200);
    return bar;
}

// Every cache of kept pictures, through its widgets: one no widget shows any more is let go at the
// give-back's step, one a widget still shows is kept, and one let go and asked for again draws as it
// did. (Also run at twice the pixels.)
TEST(KeptPictures, TheGiveBackLetsGoOfWhatNoWindowShowsAndKeepsWhatOneShows) {
    NSEditorStyle::install();
    const struct {
        const char* cache;
        std::function<QWidget*(QWidget*, int look)> make;
    } caches[] = {
        {"shared looks", label}, {"button cuts", button},    {"stamps", column},
        {"bands", column},       {"scroll bars", scrollBar},
    };
    for (const auto& c : caches) {
        SCOPED_TRACE(c.cache);
        // One window, shown and active throughout: its widgets draw in its active colours.
        QWidget window;
        window.resize(320, 240);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const auto count = [&] { return NS_Utilities::keptPicturesCount(c.cache); };
        const auto show = [&](int slot, int look) {
            return showIn(window, slot, [&](QWidget* panel) { return c.make(panel, look); });
        };
        NS_Utilities::letGoOfUnusedKeptPictures();
        const int before = count();

        const Shown kept = show(0, 0);
        const int withKept = count();
        ASSERT_GT(withKept, before) << "the widget shows a kept picture";
        const QImage keptPicture = kept.widget->grab().toImage();
        QImage closedPicture;
        int withBoth = 0;
        {
            const Shown closed = show(1, 1);
            withBoth = count();
            ASSERT_GT(withBoth, withKept) << "the other look shares nothing kept";
            closedPicture = closed.widget->grab().toImage();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(count(), withBoth) << "kept past its widget's going, until the give-back";

        NS_Utilities::letGoOfUnusedKeptPictures();
        EXPECT_EQ(count(), withKept) << "what no widget shows went, what one shows stayed";

        const Shown again = show(2, 1);
        EXPECT_EQ(count(), withBoth);
        EXPECT_TRUE(again.widget->grab().toImage() == closedPicture) << "drawn anew as it was";
        EXPECT_TRUE(kept.widget->grab().toImage() == keptPicture);
    }
}

} // namespace
