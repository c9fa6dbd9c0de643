// A control's kept picture after a change of what it is drawn from equals the
// picture of the same control made after the change: a font, a palette or a
// style sheet's colours reaching it from its window, and a move to a screen
// of another pixel ratio (the one change a picture drawn from an image sees);
// the tab widget's picture of its frame after a change of its size, colours or state. The binary runs on two
// screens (screens_of_two_kinds.json): "plain" at 96 dpi and ratio 1, "dense" at 72 dpi and ratio 2.
#include "widgets/controls/CKNTabWidget_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "platform/utilities/IdleGiveBack.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

QScreen* screenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    return nullptr;
}

// One control in a window of its own, showing a text (drawn from the window's font and palette)
// or a picture (drawn from its image only).
struct Kind {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    bool text = true;
};

// Two rows of a round lamp at twice the pixels, as the images of the forms come.
QPixmap lampImage() {
    QPixmap image(104, 72);
    image.setDevicePixelRatio(2);
    image.fill(QColor(30, 30, 30));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 60, 20));
    painter.drawEllipse(QRectF(17, 2, 14, 14));
    painter.setBrush(QColor(60, 240, 20));
    painter.drawEllipse(QRectF(17, 20, 14, 14));
    return image;
}

const Kind kKinds[] = {
    {"label",
     [](QWidget* window) {
         auto* label = new CLabelDisplay_zel7a(window, "label");
         label->setText(QStringLiteral("-12.5dB"));
         return label;
     }},
    {"pop-up",
     [](QWidget* window) {
         auto* popup = new CPopup_zel7a(window, "popup");
         popup->setLabels(QStringLiteral("ST1;ST2;ST3"));
         popup->setSelection(1);
         return popup;
     }},
    {"text slider",
     [](QWidget* window) {
         auto* slider = new CTextSlider_zel7a(window, "slider");
         slider->setValueText(QStringLiteral("12.5"));
         return slider;
     }},
    {"state display",
     [](QWidget* window) {
         auto* display = new StateDisplayWidget_zel7a(window, "display");
         display->setCombinedImage(lampImage());
         display->setnSubImages(2);
         return display;
     },
     false},
    {"disabled key",
     [](QWidget* window) {
         auto* key = new COnOffButton_zel7a(window, "key");
         key->setCombinedImage(lampImage());
         key->setnSubImages(2);
         key->setEnabled(false);
         return key;
     },
     false},
};

// What changes after the control first painted; the fresh control has it from the start.
struct Change {
    const char* name;
    std::function<void(QWidget*)> apply;
};

const Change kChanges[] = {
    {"font",
     [](QWidget* window) {
         QFont font = window->font();
         font.setPixelSize(17);
         font.setBold(true);
         window->setFont(font);
     }},
    {"palette",
     [](QWidget* window) {
         QPalette palette = window->palette();
         for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
             palette.setColor(role, QColor(20, 90, 40));
         for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
             palette.setColor(role, QColor(250, 220, 0));
         window->setPalette(palette);
     }},
    {"style sheet",
     [](QWidget* window) {
         window->setStyleSheet(
             QStringLiteral("* { background-color: rgb(90, 20, 60); color: rgb(0, 230, 230); }"));
     }},
    {"screen",
     [](QWidget* window) { window->move(screenNamed("dense")->geometry().topLeft() + QPoint(40, 40)); }},
};

struct Shown {
    std::unique_ptr<QWidget> window;
    QWidget* control = nullptr;
};

Shown showOn(const Kind& kind, const char* screen) {
    Shown shown;
    shown.window = std::make_unique<QWidget>();
    shown.window->setGeometry(
        QRect(screenNamed(screen)->geometry().topLeft() + QPoint(40, 40), QSize(120, 40)));
    QFont font = shown.window->font();
    font.setPixelSize(11);
    shown.window->setFont(font);
    shown.control = kind.make(shown.window.get());
    shown.control->setGeometry(10, 10, 52, 18);
    return shown;
}

void expose(QWidget* window) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

QImage picture(QWidget* control) {
    QApplication::processEvents();
    return control->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void keep(const QImage& image, const QString& name) {
    const QByteArray folder = qgetenv("ZEL7A_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

TEST(KeptLook, AControlThatLivedThroughAChangeLooksAsOneMadeAfterIt) {
    ASSERT_NE(screenNamed("plain"), nullptr)
        << "run with QT_QPA_PLATFORM=offscreen:configfile=screens_of_two_kinds.json";
    ASSERT_NE(screenNamed("dense"), nullptr);
    for (const Kind& kind : kKinds) {
        for (const Change& change : kChanges) {
            const bool screen = QLatin1String(change.name) == QLatin1String("screen");
            if (!kind.text && !screen)
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            Shown lived = showOn(kind, "plain");
            expose(lived.window.get());
            const QImage before = picture(lived.control);
            change.apply(lived.window.get());
            const QImage after = picture(lived.control);

            Shown fresh = showOn(kind, screen ? "dense" : "plain");
            if (!screen)
                change.apply(fresh.window.get());
            expose(fresh.window.get());
            const QImage made = picture(fresh.control);

            const QString stem = QStringLiteral("kept-look-%1-%2")
                                     .arg(QLatin1String(kind.name), QLatin1String(change.name))
                                     .replace(QLatin1Char(' '), QLatin1Char('-'));
            keep(after, stem + QStringLiteral("-lived.png"));
            keep(made, stem + QStringLiteral("-fresh.png"));
            EXPECT_NE(before, made) << "the change shows";
            EXPECT_EQ(after.devicePixelRatio(), made.devicePixelRatio());
            EXPECT_TRUE(after == made) << "the picture kept from before the change is shown";
        }
    }
}

// The looks no control shows any more (their windows closed) go when memory is given back; a look
// a control still shows stays shared, and a control made after draws as the one that went did.
TEST(KeptLook, TheLooksNoControlShowsGoWhenMemoryIsGivenBack) {
    ASSERT_NE(screenNamed("plain"), nullptr);
    for (const Kind& kind : kKinds) {
        if (!kind.text)
            continue;
        SCOPED_TRACE(kind.name);
        NS_Utilities::giveBackUnusedMemory();
        Shown kept = showOn(kind, "plain");
        expose(kept.window.get());
        const QImage keptPicture = picture(kept.control);
        const int held = NSControls::sharedLookCount();

        QImage closedPicture;
        {
            Shown closed = showOn(kind, "plain");
            QFont font = closed.window->font();
            font.setPixelSize(14);
            closed.window->setFont(font);
            expose(closed.window.get());
            closedPicture = picture(closed.control);
        }
        const int withClosed = NSControls::sharedLookCount();
        EXPECT_GT(withClosed, held);
        NS_Utilities::giveBackUnusedMemory();
        // What the closed control drew goes; what the kept one shows stays, if it shows the look
        // itself (a text slider draws its own picture over it, and keeps none).
        EXPECT_LT(NSControls::sharedLookCount(), withClosed);
        EXPECT_LE(NSControls::sharedLookCount(), held);

        Shown again = showOn(kind, "plain");
        QFont font = again.window->font();
        font.setPixelSize(14);
        again.window->setFont(font);
        expose(again.window.get());
        EXPECT_TRUE(picture(again.control) == closedPicture);
        EXPECT_TRUE(picture(kept.control) == keptPicture);
    }
}

// The tab widget keeps the picture of its strip and framed page area, a window's whole size. Lived
// through a change of what that picture is drawn from, it looks as one made after the change: its
// size, the page colour from its window's palette, its strip colour, its state (a disabled widget
// draws in the palette's disabled colours) and its screen's pixel ratio.
TEST(KeptLook, ATabWidgetThatLivedThroughAChangeLooksAsOneMadeAfterIt) {
    ASSERT_NE(screenNamed("plain"), nullptr)
        << "run with QT_QPA_PLATFORM=offscreen:configfile=screens_of_two_kinds.json";
    ASSERT_NE(screenNamed("dense"), nullptr);
    struct Tabs {
        std::unique_ptr<QWidget> window;
        CKNTabWidget_zel7a* tabs = nullptr;
    };
    const auto make = [](const char* screen) {
        Tabs made;
        made.window = std::make_unique<QWidget>();
        made.window->setGeometry(
            QRect(screenNamed(screen)->geometry().topLeft() + QPoint(40, 40), QSize(340, 220)));
        QPalette palette = made.window->palette();
        palette.setColor(QPalette::Window, QColor(60, 60, 72));
        palette.setColor(QPalette::Disabled, QPalette::Window, QColor(110, 40, 40));
        made.window->setPalette(palette);
        made.tabs = new CKNTabWidget_zel7a(made.window.get(), "tabs");
        made.tabs->setTitleString(QStringLiteral("DCA;MUTE"));
        made.tabs->setGeometry(5, 5, 240, 150);
        // An opaque page over the page area, as the tab windows have: what is left to paint of
        // the tab widget is its frame.
        auto* stack = new QStackedWidget(made.tabs);
        stack->setAutoFillBackground(true);
        stack->setGeometry(10, 28, 200, 100);
        made.tabs->changeTab(1);
        return made;
    };
    const struct {
        const char* name;
        std::function<void(Tabs&)> apply;
    } changes[] = {
        {"size", [](Tabs& t) { t.tabs->resize(300, 180); }},
        {"palette",
         [](Tabs& t) {
             QPalette palette = t.window->palette();
             palette.setColor(QPalette::Window, QColor(20, 90, 40));
             t.window->setPalette(palette);
         }},
        {"strip colour", [](Tabs& t) { t.tabs->setTabBGColour(QColor(30, 30, 120)); }},
        {"state", [](Tabs& t) { t.tabs->setEnabled(false); }},
        {"screen",
         [](Tabs& t) { t.window->move(screenNamed("dense")->geometry().topLeft() + QPoint(40, 40)); }},
    };
    // What the tab widget draws itself, without its bar and page: a picture kept from before the
    // change shows here. The picture a widget made after the change draws is its first, which it
    // may take from an alike widget's first picture: one kept under too narrow a key is the
    // picture from before the change there too.
    const auto own = [](QWidget* tabs) {
        QApplication::processEvents();
        const qreal ratio = tabs->devicePixelRatioF();
        QPixmap pixmap(tabs->size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        tabs->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const bool screen = QLatin1String(change.name) == QLatin1String("screen");
        Tabs lived = make("plain");
        expose(lived.window.get());
        const QImage before = own(lived.tabs);
        change.apply(lived);
        const QImage after = picture(lived.tabs);
        const QImage afterOwn = own(lived.tabs);

        Tabs fresh = make(screen ? "dense" : "plain");
        if (!screen)
            change.apply(fresh);
        expose(fresh.window.get());
        const QImage made = picture(fresh.tabs);
        const QImage madeOwn = own(fresh.tabs);

        const QString stem = QStringLiteral("kept-look-tabs-%1")
                                 .arg(QLatin1String(change.name))
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        keep(after, stem + QStringLiteral("-lived.png"));
        keep(made, stem + QStringLiteral("-fresh.png"));
        if (screen) {
            // The picture from before, shown on the denser screen, is each of its pixels doubled.
            EXPECT_NE(afterOwn,
                      before.scaled(before.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation))
                << "drawn at the new ratio";
        } else {
            EXPECT_NE(before, madeOwn) << "the change shows";
        }
        // The widget paints every pixel of itself: a picture of the size before leaves some out.
        const auto opaque = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) != 255)
                        return false;
            return true;
        };
        EXPECT_TRUE(opaque(afterOwn) && opaque(madeOwn)) << "the whole widget is painted";
        EXPECT_EQ(after.devicePixelRatio(), made.devicePixelRatio());
        EXPECT_TRUE(afterOwn == madeOwn) << "the picture kept from before the change is shown";
        EXPECT_TRUE(after == made) << "with its bar and page";
    }
}

// A value's fitted size, found in a box on one screen, is no answer on a screen of another logical
// dpi: the same point size is another pixel size there.
TEST(KeptLook, AFittedSizeFoundOnOneScreenIsNotTakenOnAScreenOfAnotherDpi) {
    QScreen* plain = screenNamed("plain");
    QScreen* dense = screenNamed("dense");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dense, nullptr);
    ASSERT_NE(plain->logicalDotsPerInchY(), dense->logicalDotsPerInchY());
    const QString text = QStringLiteral("-12.5dB");
    // The text fits the box as it is at the smaller of the two pixel sizes only.
    const QRectF box(0, 0, 56, 18);
    // The labels' font as each screen measures it: a window moved to a screen takes its dpi.
    const auto fontOn = [&](QScreen* screen) {
        QWidget window;
        QScreen* other = screen == plain ? dense : plain;
        window.setGeometry(QRect(other->geometry().topLeft() + QPoint(40, 40), QSize(80, 30)));
        QFont font = window.font();
        font.setPointSizeF(13.5);
        window.setFont(font);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.move(screen->geometry().topLeft() + QPoint(60, 60));
        QApplication::processEvents();
        return window.font();
    };
    const struct {
        const char* first;
        QScreen* before;
        QScreen* after;
    } orders[] = {{"dense first", dense, plain}, {"plain first", plain, dense}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.first);
        const QFont before = fontOn(order.before);
        const QFont after = fontOn(order.after);
        ASSERT_EQ(before, after) << "the fonts differ only in their dpi";
        ASSERT_NE(QFontMetricsF(before).fontDpi(), QFontMetricsF(after).fontDpi());
        NSControls::fittedFont(before, text, box, Qt::AlignCenter);
        const QFont fitted = NSControls::fittedFont(after, text, box, Qt::AlignCenter);
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(text), box.width());
        // As large as fits: a size found for the other screen's pixels would be smaller or too large.
        QFont larger = fitted;
        larger.setPixelSize(QFontInfo(fitted).pixelSize() + 1);
        if (QFontInfo(fitted).pixelSize() < QFontInfo(after).pixelSize())
            EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(text), box.width());
        else
            EXPECT_EQ(QFontInfo(fitted).pixelSize(), QFontInfo(after).pixelSize());
    }
}

// A picture of lamps in a grid of columns by rows, each cell 24x18 at ratio 2, on a transparent
// ground; tone tells two pictures of one size apart.
QPixmap lampGrid(int columns, int rows, int tone) {
    QPixmap image(48 * columns, 36 * rows);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            painter.setBrush(QColor::fromHsv((c * 90 + r * 40 + tone) % 360, 220, 120 + 40 * r));
            painter.drawEllipse(QRectF(24 * c + 5, 18 * r + 2, 14, 14));
        }
    }
    return image;
}

// The image a button shows for one cell of its picture, made here for it alone: the cell at its
// own pixels, centred over the button's own pixmap in a box that holds both.
QImage cutByHand(const QPixmap& picture, int columns, int rows, QPoint cell, const QPixmap& own) {
    const qreal ratio = picture.devicePixelRatio();
    const QSize device(picture.width() / columns, picture.height() / rows);
    QSize box = (QSizeF(device) / ratio).toSize();
    if (!own.isNull())
        box = box.expandedTo((QSizeF(own.size()) / own.devicePixelRatio()).toSize());
    QImage image((QSizeF(box) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!own.isNull())
        painter.drawPixmap(0, 0, own);
    const QPointF at((box.width() - device.width() / ratio) / 2,
                     (box.height() - device.height() / ratio) / 2);
    painter.drawImage(
        at, picture.copy(QRect(QPoint(cell.x() * device.width(), cell.y() * device.height()), device))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return image;
}

QImage shownImage(const QPixmap& image) {
    return image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Buttons of one picture share the images cut from it, kept for the windows opened after. A
// button shows the cut made from everything it is cut from: its picture, its own pixmap, its
// column, its rows (a last row of a disabled image among them) and the picture's pixel ratio;
// one that differs from the buttons before it in any of these shows its own cut.
TEST(KeptLook, ButtonsShareTheImagesCutForWhatTheyAreCutFrom) {
    const QPixmap grid = lampGrid(2, 3, 0);
    const QPixmap other = lampGrid(2, 3, 150);
    QPixmap atOne = grid.scaled(grid.size() / 2);
    atOne.setDevicePixelRatio(1);
    QPixmap ring(grid.width() / 2, grid.height() / 3);
    ring.setDevicePixelRatio(2);
    ring.fill(QColor(20, 40, 200, 160));
    QPixmap wide(grid.width(), grid.height() / 3);
    wide.setDevicePixelRatio(2);
    wide.fill(QColor(200, 200, 20));
    const struct Case {
        const char* name;
        QPixmap picture;
        int columns, rows, column;
        QPixmap own;
        bool disabledImage;
    } cases[] = {
        {"first", grid, 2, 3, 0, {}, false},
        {"second column", grid, 2, 3, 1, {}, false},
        {"another picture", other, 2, 3, 0, {}, false},
        {"pixel ratio 1", atOne, 2, 3, 0, {}, false},
        {"own pixmap under the cell", grid, 2, 3, 0, ring, false},
        {"own pixmap wider than the cell", grid, 2, 3, 0, wide, false},
        {"rows cut as four", lampGrid(2, 4, 0), 2, 4, 0, {}, false},
        {"last row disabled", grid, 2, 3, 0, {}, true},
        {"one column", lampGrid(1, 3, 0), 1, 3, 0, {}, false},
    };
    NS_Utilities::giveBackUnusedMemory();
    const int keptBefore = COnOffButton_zel7a::keptCutCount();
    auto window = std::make_unique<QWidget>();
    QList<COnOffButton_zel7a*> firsts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each made twice: the second takes the first's images.
        for (int copy = 0; copy < 2; ++copy) {
            auto* button = new COnOffButton_zel7a(window.get(), copy == 0 ? "first" : "copy");
            button->setCombinedImage(c.picture);
            button->setnImageCategories(c.columns);
            button->setnSubImages(c.rows);
            button->setHasDisableImage(c.disabledImage);
            if (!c.own.isNull())
                button->setPixmap(c.own);
            button->ensurePolished();
            if (c.column != 0)
                button->setCurrentImage(c.column);
            if (copy == 0) {
                firsts << button;
            } else {
                EXPECT_EQ(button->background().cacheKey(), firsts.last()->background().cacheKey())
                    << "the copy shares the images";
            }
            const struct {
                const char* state;
                bool checked, enabled;
                int row;
            } looks[] = {{"on", true, true, 0},
                         {"off", false, true, 1},
                         {"disabled", false, false, c.disabledImage || c.rows == 4 ? c.rows - 1 : 0}};
            for (const auto& look : looks) {
                SCOPED_TRACE(look.state);
                button->setChecked(look.checked);
                button->setEnabled(look.enabled);
                const QImage expected =
                    cutByHand(c.picture, c.columns, c.rows, QPoint(c.column, look.row), c.own);
                EXPECT_EQ(button->background().devicePixelRatio(), expected.devicePixelRatio());
                EXPECT_TRUE(shownImage(button->background()) == expected);
                EXPECT_EQ(button->size(), button->background().deviceIndependentSize().toSize());
            }
            button->setEnabled(true);
        }
    }
    // No two cases share a first button's images.
    for (qsizetype i = 0; i < firsts.size(); ++i)
        for (qsizetype j = i + 1; j < firsts.size(); ++j)
            EXPECT_NE(firsts[i]->background().cacheKey(), firsts[j]->background().cacheKey())
                << cases[i].name << " and " << cases[j].name;

    // The cuts stay while buttons show them, and go with memory given back once none does.
    EXPECT_GE(COnOffButton_zel7a::keptCutCount(), keptBefore + int(std::size(cases)));
    NS_Utilities::giveBackUnusedMemory();
    EXPECT_GE(COnOffButton_zel7a::keptCutCount(), keptBefore + int(std::size(cases)));
    window.reset();
    NS_Utilities::giveBackUnusedMemory();
    EXPECT_EQ(COnOffButton_zel7a::keptCutCount(), 0);
}

} // namespace
