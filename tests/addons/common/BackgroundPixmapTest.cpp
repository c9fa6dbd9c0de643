#include "addons/common/BackgroundPixmap.h"
#include "platform/utilities/BackgroundPixmap.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QPixmap filled(QSize size, QColor colour) {
    QPixmap p(size);
    p.fill(colour);
    return p;
}

// A picture is placed at the widget's own origin, not its parent's: a
// label's picture starts at the label, the window's at the window.
TEST(BackgroundPixmap, DrawsAtTheWidgetsOwnOriginUnderItsContents) {
    QWidget window;
    window.resize(100, 60);
    QLabel label(&window);
    label.setGeometry(40, 20, 30, 20);
    QPixmap labelPicture = filled(QSize(30, 20), Qt::blue);
    {
        // A marker at the picture's top left shows where it is anchored.
        QImage marked = labelPicture.toImage();
        marked.setPixelColor(0, 0, Qt::green);
        labelPicture = QPixmap::fromImage(marked);
    }
    NSAddOnFrame::setBackgroundPixmap(&window, filled(QSize(100, 60), Qt::red));
    NSAddOnFrame::setBackgroundPixmap(&label, labelPicture);

    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(39, 19), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(40, 20), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(50, 30), QColor(Qt::blue));

    // The label's text is drawn over its picture.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
    label.setText(QStringLiteral("MMMM"));
    const QImage withText = label.grab().toImage();
    bool textSeen = false;
    for (int y = 0; y < withText.height() && !textSeen; ++y)
        for (int x = 0; x < withText.width() && !textSeen; ++x)
            textSeen = withText.pixelColor(x, y).red() > 128 && withText.pixelColor(x, y).blue() > 128 &&
                       withText.pixelColor(x, y).green() > 128;
    EXPECT_TRUE(textSeen);

    NSAddOnFrame::setBackgroundPixmap(&label, QPixmap());
    EXPECT_TRUE(NSAddOnFrame::backgroundPixmap(&label).isNull());
    EXPECT_EQ(window.grab().toImage().pixelColor(50, 30), QColor(Qt::red));
}

// An opaque child over the middle of the top edge leaves the window three
// rectangles to paint: each shows its own part of the picture, at the
// window's origin, and the child keeps its own colour.
TEST(BackgroundPixmap, PaintsAroundAnOpaqueChildAtTheSameOrigin) {
    QWidget window;
    window.resize(100, 60);
    QImage gradient(100, 60, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixelColor(x, y, QColor(2 * x, 4 * y, 128));
    NSAddOnFrame::setBackgroundPixmap(&window, QPixmap::fromImage(gradient));
    QWidget cover(&window);
    cover.setGeometry(30, 0, 40, 20);
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, Qt::green);
    cover.setPalette(palette);

    const QImage shot = window.grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(29, 19), QPoint(70, 0), QPoint(99, 19), QPoint(30, 20),
                            QPoint(69, 59), QPoint(0, 59), QPoint(99, 59)})
        EXPECT_EQ(shot.pixelColor(at), gradient.pixelColor(at)) << at.x() << "," << at.y();
    EXPECT_EQ(shot.pixelColor(50, 10), QColor(Qt::green));
}

// The picture a widget's painter draws at ratios 1 and 2, over its whole rectangle
// and over several, is the picture copied pixel for pixel, and the painter
// keeps its hints: drawn with a clip of the same region and no smoothing.
TEST(BackgroundPixmap, DrawsItsPicturePixelForPixelAndLeavesThePainterAsItWas) {
    const QRegion several = QRegion(0, 0, 40, 30) - QRegion(10, 5, 12, 9);
    for (const qreal ratio : {1.0, 2.0}) {
        QImage source(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixelColor(x, y,
                                     QColor(5 * x % 256, 7 * y % 256, (x * y) % 256, 128 + (x + y) % 128));
        QPixmap picture = QPixmap::fromImage(source);
        picture.setDevicePixelRatio(ratio);
        for (const QRegion& region : {QRegion(0, 0, 40, 30), several}) {
            const auto canvas = [ratio] {
                QImage image(QSize(48, 36) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(20, 90, 40));
                return image;
            };
            QImage drawn = canvas();
            {
                QPainter painter(&drawn);
                painter.translate(4, 3);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                NS_Utilities::drawPixmapIn(painter, region, picture);
                EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
                EXPECT_FALSE(painter.hasClipping());
                EXPECT_EQ(painter.transform(), QTransform::fromTranslate(4, 3));
            }
            QImage expected = canvas();
            {
                QPainter painter(&expected);
                painter.translate(4, 3);
                painter.setClipRegion(region);
                painter.drawPixmap(0, 0, picture);
            }
            EXPECT_EQ(drawn, expected) << "ratio " << ratio << ", " << region.rectCount() << " rectangles";
        }
    }
}

} // namespace
