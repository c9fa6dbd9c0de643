#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/ImagePrefetch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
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

// Pictures decoded ahead on a worker thread (prefetchImageCollections) are
// the pictures loadPixmap gives without it: same pixels, format and alpha.
class ImagePrefetch : public ::testing::Test {
protected:
    struct Picture {
        const char* name;
        QImage::Format format;
        QRgb pixel;
    };
    // An opaque picture, one with half-transparent and one with fully
    // transparent pixels: each format a form's picture comes in.
    static constexpr Picture kPictures[] = {
        {"opaque.png", QImage::Format_RGB32, qRgb(10, 200, 30)},
        {"half.png", QImage::Format_ARGB32, qRgba(200, 100, 50, 128)},
        {"clear.png", QImage::Format_ARGB32, qRgba(0, 0, 0, 0)},
        {"edge.png", QImage::Format_ARGB32, qRgba(255, 255, 255, 1)},
    };

    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        for (const Picture& picture : kPictures) {
            QImage image(5, 3, picture.format);
            image.fill(picture.pixel);
            image.setPixel(0, 0, qRgba(1, 2, 3, picture.format == QImage::Format_RGB32 ? 255 : 77));
            ASSERT_TRUE(image.save(m_folder.filePath(QLatin1String(picture.name))));
        }
        NS_Utilities::registerImageCollection(kCollection, m_folder.path());
    }
    void TearDown() override { NS_Utilities::unregisterImageCollection(kCollection); }

    // What loading the picture's file gives, as every picture was loaded before.
    QImage decoded(const Picture& picture) const {
        return QPixmap(m_folder.filePath(QLatin1String(picture.name))).toImage();
    }

    void expectEveryPictureAsDecoded() const {
        for (const Picture& picture : kPictures) {
            const QPixmap loaded = NS_Utilities::loadPixmap(QLatin1String(picture.name));
            const QImage expected = decoded(picture);
            ASSERT_FALSE(loaded.isNull()) << picture.name;
            EXPECT_EQ(loaded.hasAlphaChannel(), QPixmap::fromImage(expected).hasAlphaChannel())
                << picture.name;
            EXPECT_EQ(loaded.toImage().format(), expected.format()) << picture.name;
            EXPECT_EQ(loaded.toImage(), expected) << picture.name;
        }
    }

    static inline const QString kCollection = QStringLiteral("prefetched");
    QTemporaryDir m_folder;
};

TEST_F(ImagePrefetch, GivesEachPictureAsLoadingItsFileDoes) {
    NS_Utilities::prefetchImageCollections();
    NS_Utilities::waitForImagePrefetch();
    expectEveryPictureAsDecoded();
}

TEST_F(ImagePrefetch, PicturesAskedForWhileTheWorkerRunsAreTheSame) {
    NS_Utilities::prefetchImageCollections();
    expectEveryPictureAsDecoded();
    NS_Utilities::waitForImagePrefetch();
}

TEST_F(ImagePrefetch, ANameStillFindsTheNewestCollectionThatHasIt) {
    NS_Utilities::registerImageCollection("first", ":/test-images/first");
    NS_Utilities::registerImageCollection("second", ":/test-images/second/");
    NS_Utilities::prefetchImageCollections();
    NS_Utilities::waitForImagePrefetch();

    EXPECT_EQ(firstPixel(NS_Utilities::loadPixmap("shared.png")), qRgb(0, 0, 255));
    NS_Utilities::unregisterImageCollection("second");
    EXPECT_EQ(firstPixel(NS_Utilities::loadPixmap("shared.png")), qRgb(255, 0, 0));
    NS_Utilities::unregisterImageCollection("first");
    EXPECT_TRUE(NS_Utilities::loadPixmap("shared.png").isNull());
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
