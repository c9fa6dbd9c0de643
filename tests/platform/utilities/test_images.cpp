#include "platform/utilities/NS_Utilities.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <memory>

namespace {

QRgb firstPixel(const QPixmap& pixmap) {
    return pixmap.toImage().pixel(0, 0);
}

class ImageCollections : public ::testing::Test {
protected:
    void TearDown() override {
        NS_Utilities::unregisterImageCollection("first");
        NS_Utilities::unregisterImageCollection("second");
    }
};

TEST_F(ImageCollections, FindsANameInTheNewestCollectionThatHasIt) {
    NS_Utilities::registerImageCollection("first", ":/test-images/first");
    NS_Utilities::registerImageCollection("second", ":/test-images/second/");

    EXPECT_EQ(firstPixel(NS_Utilities::loadPixmap("shared.png")), qRgb(0, 0, 255));
    const QPixmap onlyFirst = NS_Utilities::loadPixmap("only_first.png");
    ASSERT_FALSE(onlyFirst.isNull());
    EXPECT_EQ(onlyFirst.size(), QSize(3, 1));
    EXPECT_FALSE(NS_Utilities::loadPixmap("only_first").isNull());

    NS_Utilities::unregisterImageCollection("second");
    EXPECT_EQ(firstPixel(NS_Utilities::loadPixmap("shared.png")), qRgb(255, 0, 0));
}

TEST_F(ImageCollections, AnswersANullPixmapForUnknownNames) {
    EXPECT_TRUE(NS_Utilities::loadPixmap("shared.png").isNull()); // nothing registered
    NS_Utilities::registerImageCollection("first", ":/test-images/first");
    EXPECT_TRUE(NS_Utilities::loadPixmap("missing.png").isNull());
    EXPECT_TRUE(NS_Utilities::loadPixmap("").isNull());
}

// A strip of 3 columns by 2 rows of 4x4 cells, each its own colour.
QRgb cellColour(int column, int row) {
    return qRgb(40 * column + 10, 100 * row + 20, 200);
}

QPixmap strip() {
    QImage image(12, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            image.setPixel(x, y, cellColour(x / 4, y / 4));
    return QPixmap::fromImage(image);
}

QImage drawCell(const QPoint& cell, const QPoint* at, QSize canvas = QSize(4, 4)) {
    QImage target(canvas, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    NS_Utilities::drawPartialPixmap(painter, cell, strip(), QSize(3, 2), at);
    painter.end();
    return target;
}

TEST(DrawPartialPixmap, DrawsExactlyTheChosenCell) {
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const QImage drawn = drawCell(QPoint(column, row), nullptr);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    ASSERT_EQ(drawn.pixel(x, y), cellColour(column, row))
                        << "cell " << column << "," << row << " pixel " << x << "," << y;
        }
}

TEST(DrawPartialPixmap, PlacesTheCellAtTheGivenPointAndIgnoresCellsOutsideTheGrid) {
    const QPoint at(2, 3);
    const QImage drawn = drawCell(QPoint(1, 1), &at, QSize(8, 8));
    EXPECT_EQ(drawn.pixel(2, 3), cellColour(1, 1));
    EXPECT_EQ(drawn.pixel(5, 6), cellColour(1, 1));
    EXPECT_EQ(qAlpha(drawn.pixel(1, 3)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(6, 7)), 0);

    const QImage outside = drawCell(QPoint(3, 0), nullptr);
    EXPECT_EQ(qAlpha(outside.pixel(0, 0)), 0);
}

TEST(ApplyGreyTransformation, GivesGreyPixelsAndKeepsTransparency) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage grey = NS_Utilities::applyGreyTransformation(QPixmap::fromImage(image));
    const QRgb red = grey.pixel(0, 0);
    EXPECT_EQ(qRed(red), qGreen(red));
    EXPECT_EQ(qGreen(red), qBlue(red));
    EXPECT_EQ(qAlpha(red), 255);
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 0);
}

TEST(CancelPopupWidgets, ClosesOpenPopupsOnTheGuiThreadOnly) {
    QMenu menu;
    menu.addAction("entry");
    menu.popup(QPoint(0, 0));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    bool fromWorker = true;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { fromWorker = NS_Utilities::cancelPopupWidgets(); }));
    worker->start();
    worker->wait();
    EXPECT_FALSE(fromWorker);

    EXPECT_TRUE(NS_Utilities::cancelPopupWidgets());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
