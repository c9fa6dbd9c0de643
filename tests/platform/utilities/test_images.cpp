#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResource>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <iterator>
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
        NS_Utilities::unregisterImageCollection("aliased");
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

// A folder's aliases file names pictures stored once under another name: each alias finds the
// stored picture (with or without its suffix), a file of the alias's own name comes before the
// alias, and an alias of a picture the folder does not hold finds nothing.
TEST_F(ImageCollections, AnAliasFindsItsStoredPictureUnlessAFileHasItsName) {
    NS_Utilities::registerImageCollection("aliased", ":/test-images/aliased");

    const QPixmap stored = NS_Utilities::loadPixmap("stored.png");
    ASSERT_FALSE(stored.isNull());
    for (const char* name : {"alias.png", "alias"}) {
        const QPixmap alias = NS_Utilities::loadPixmap(QLatin1String(name));
        EXPECT_EQ(alias.cacheKey(), stored.cacheKey()) << name;
    }
    const QPixmap real = NS_Utilities::loadPixmap("real.png");
    EXPECT_EQ(real.size(), QSize(3, 1));
    EXPECT_EQ(firstPixel(real), qRgb(0, 255, 0));
    EXPECT_TRUE(NS_Utilities::loadPixmap("ghost.png").isNull());
    EXPECT_TRUE(NS_Utilities::loadPixmap("missing.png").isNull());
}

// A picture whose pixels were let go is read again through the resource it was found in, as a
// fresh read gives it; once its collection is replaced by another whose own resources hold other
// pixels under the same path (an add-on unloaded and another loaded), the new picture is read.
TEST_F(ImageCollections, APictureReadAgainIsTheResourcesPictureOfNow) {
    const QString collection = QStringLiteral("first");
    const QString path = QStringLiteral(":/test-swap/picture.png");
    const auto letGo = [] {
        NS_Utilities::letGoOfUnusedPictures();
        EXPECT_EQ(NS_Utilities::pictureStoreSize().pictures, 0);
    };
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(ZEL7A_TEST_SWAP_A)));
    NS_Utilities::registerImageCollection(collection, QStringLiteral(":/test-swap"));
    EXPECT_EQ(firstPixel(NS_Utilities::loadPixmap("picture.png")), qRgb(255, 0, 0));
    letGo();
    EXPECT_EQ(NS_Utilities::pictureStoreSize().resources, 1);
    EXPECT_EQ(NS_Utilities::loadPixmap("picture").toImage(),
              QPixmap::fromImage(NS_Utilities::readPicture(path)).toImage());
    letGo();

    NS_Utilities::unregisterImageCollection(collection);
    EXPECT_TRUE(QResource::unregisterResource(QStringLiteral(ZEL7A_TEST_SWAP_A)));
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(ZEL7A_TEST_SWAP_B)));
    NS_Utilities::registerImageCollection(collection, QStringLiteral(":/test-swap"));
    EXPECT_EQ(firstPixel(NS_Utilities::loadPixmap("picture.png")), qRgb(0, 0, 255));
    letGo();
    NS_Utilities::unregisterImageCollection(collection);
    EXPECT_EQ(NS_Utilities::pictureStoreSize().resources, 0);
    EXPECT_TRUE(QResource::unregisterResource(QStringLiteral(ZEL7A_TEST_SWAP_B)));
}

// A collection replaced by another whose resources hold other pixels under the same path (an
// add-on's resources let go and another's registered under its folder): the picture loaded
// afterwards is the new one, whether a window still holds the old picture (which stays what it
// was) or not, with no give-back in between, and whichever thread changed the collections.
TEST_F(ImageCollections, APictureLoadedAfterItsCollectionIsReplacedIsTheNewCollections) {
    const QString path = QStringLiteral(":/test-swap/picture.png");
    const struct {
        const char* what;
        const char* replacedBy;
        bool onAnotherThread;
        bool held;
    } kCases[] = {
        {"same name, held by a window", "first", false, true},
        {"another name, held by no window", "second", false, false},
        {"same name from another thread, held by a window", "first", true, true},
        {"another name from another thread, held by no window", "second", true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto change = [&](const std::function<void()>& step) {
            if (!c.onAnotherThread)
                return step();
            std::unique_ptr<QThread> worker(QThread::create(step));
            worker->start();
            worker->wait();
        };
        ASSERT_TRUE(QResource::registerResource(QStringLiteral(ZEL7A_TEST_SWAP_A)));
        NS_Utilities::registerImageCollection("first", ":/test-swap");
        QLabel window;
        {
            const QPixmap red = NS_Utilities::loadPixmap("picture.png");
            ASSERT_EQ(firstPixel(red), qRgb(255, 0, 0));
            if (c.held)
                window.setPixmap(red);
        }

        change([] { NS_Utilities::unregisterImageCollection("first"); });
        EXPECT_TRUE(QResource::unregisterResource(QStringLiteral(ZEL7A_TEST_SWAP_A)));
        ASSERT_TRUE(QResource::registerResource(QStringLiteral(ZEL7A_TEST_SWAP_B)));
        change([&] { NS_Utilities::registerImageCollection(QLatin1String(c.replacedBy), ":/test-swap"); });
        // Changed on the GUI thread, the store keeps no picture read before.
        if (!c.onAnotherThread)
            EXPECT_EQ(NS_Utilities::pictureStoreSize().pictures, 0);

        for (const char* name : {"picture.png", "picture"}) {
            const QPixmap now = NS_Utilities::loadPixmap(QLatin1String(name));
            EXPECT_EQ(now.toImage(), QPixmap::fromImage(NS_Utilities::readPicture(path)).toImage()) << name;
            EXPECT_EQ(firstPixel(now), qRgb(0, 0, 255)) << name;
        }
        if (c.held)
            EXPECT_EQ(firstPixel(window.pixmap()), qRgb(255, 0, 0));
        NS_Utilities::unregisterImageCollection(QLatin1String(c.replacedBy));
        EXPECT_TRUE(QResource::unregisterResource(QStringLiteral(ZEL7A_TEST_SWAP_B)));
        NS_Utilities::letGoOfUnusedPictures();
    }
}

// Pictures stored as their pixels (storedPicture), as the add-ons' image
// collections hold them, in a collection's folder under the names the forms
// ask for.
class StoredPictures : public ::testing::Test {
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
        {"edge.png", QImage::Format_ARGB32_Premultiplied, qRgba(1, 1, 1, 1)},
    };

    static QImage drawn(const Picture& picture) {
        QImage image(5, 3, picture.format);
        image.fill(picture.pixel);
        image.setPixel(0, 0, qRgba(1, 2, 3, picture.format == QImage::Format_RGB32 ? 255 : 77));
        return image;
    }

    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        for (const Picture& picture : kPictures)
            write(QLatin1String(picture.name), NS_Utilities::storedPicture(drawn(picture)));
        NS_Utilities::registerImageCollection(kCollection, m_folder.path());
    }
    void TearDown() override { NS_Utilities::unregisterImageCollection(kCollection); }

    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(m_folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static inline const QString kCollection = QStringLiteral("stored");
    QTemporaryDir m_folder;
};

// The pixmap a stored picture loads as is the one QPixmap makes of the
// picture drawn: same format, alpha and pixels.
TEST_F(StoredPictures, LoadAsThePixmapOfThePictureDrawn) {
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        const QPixmap loaded = NS_Utilities::loadPixmap(QLatin1String(picture.name));
        const QPixmap expected = QPixmap::fromImage(drawn(picture));
        ASSERT_FALSE(loaded.isNull());
        EXPECT_EQ(loaded.hasAlphaChannel(), expected.hasAlphaChannel());
        EXPECT_EQ(loaded.toImage().format(), expected.toImage().format());
        EXPECT_EQ(loaded.toImage(), expected.toImage());
    }
}

// Every window that loads a picture shares its one copy of the pixels.
TEST_F(StoredPictures, OnePictureServesEveryLoad) {
    const QPixmap first = NS_Utilities::loadPixmap(QStringLiteral("half.png"));
    const QPixmap second = NS_Utilities::loadPixmap(QStringLiteral("half.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(first.toImage().constBits(), second.toImage().constBits());
}

// A picture stored at 2x serves a high-DPI screen at its logical size.
TEST_F(StoredPictures, AHighDpiPictureIsReadAsItIs) {
    const QImage image = drawn(kPictures[1]).scaled(10, 6);
    write(QStringLiteral("half@2x.png"), NS_Utilities::storedPicture(image));
    const QImage read = NS_Utilities::readPicture(m_folder.filePath(QStringLiteral("half@2x.png")));
    EXPECT_EQ(read.size(), QSize(10, 6));
    EXPECT_EQ(read, QPixmap::fromImage(image).toImage());
}

// A damaged file holds no picture: nothing is read past its end or taken
// from a header that does not add up.
TEST_F(StoredPictures, ADamagedFileHoldsNoPicture) {
    const QByteArray whole = NS_Utilities::storedPicture(drawn(kPictures[0]));
    QByteArray wrongTag = whole;
    wrongTag[0] = char(wrongTag[0] ^ 0x20);
    QByteArray wider = whole;
    wider[4] = char(wider[4] + 1);
    QByteArray huge = whole;
    huge[7] = char(0x7f); // width above 2^30: the sizes must not overflow
    QByteArray otherFormat = whole;
    otherFormat[12] = char(QImage::Format_Indexed8);
    const struct {
        const char* what;
        QByteArray bytes;
    } kDamaged[] = {
        {"cut in its rows", whole.left(whole.size() - 4)},
        {"cut in its header", whole.left(10)},
        {"with bytes over", whole + QByteArray(4, '\0')},
        {"with another tag", wrongTag},
        {"wider than its rows", wider},
        {"of an absurd width", huge},
        {"of another format", otherFormat},
        {"empty", QByteArray()},
    };
    for (const auto& damaged : kDamaged) {
        SCOPED_TRACE(damaged.what);
        write(QStringLiteral("damaged.png"), damaged.bytes);
        EXPECT_TRUE(NS_Utilities::readPicture(m_folder.filePath(QStringLiteral("damaged.png"))).isNull());
    }
}

// A window's controls hold the pictures they show (a label, as the forms' controls keep theirs).
class ShownPictures {
public:
    explicit ShownPictures(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto* label = new QLabel(&m_window);
            label->setPixmap(NS_Utilities::loadPixmap(QLatin1String(name)));
            m_labels.push_back(label);
        }
    }
    QPixmap picture(std::size_t i) const { return m_labels[i]->pixmap(); }

private:
    QWidget m_window;
    std::vector<QLabel*> m_labels;
};

qint64 heldBytes() {
    return NS_Utilities::pictureStoreSize().held;
}

// Two windows that show a picture share its one copy, and the first to close lets nothing go; once
// the last is gone its bytes are let go, and a window opened after reads the same pixels again.
TEST_F(StoredPictures, AreSharedWhileAWindowShowsThemAndLetGoOnceNoneDoes) {
    NS_Utilities::letGoOfUnusedPictures();
    const qint64 before = heldBytes();
    const auto names = {kPictures[0].name, kPictures[1].name, kPictures[2].name};
    auto first = std::make_unique<ShownPictures>(names);
    auto second = std::make_unique<ShownPictures>(names);
    std::vector<QImage> pixels;
    qint64 bytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(first->picture(i).isNull());
        EXPECT_EQ(first->picture(i).cacheKey(), second->picture(i).cacheKey());
        pixels.push_back(first->picture(i).toImage());
        bytes += qint64(pixels.back().sizeInBytes());
    }
    EXPECT_EQ(heldBytes() - before, bytes);
    EXPECT_EQ(NS_Utilities::letGoOfUnusedPictures(), 0);

    first.reset();
    EXPECT_EQ(NS_Utilities::letGoOfUnusedPictures(), 0);
    EXPECT_EQ(heldBytes() - before, bytes);
    std::vector<qint64> keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys.push_back(second->picture(i).cacheKey());
        EXPECT_EQ(NS_Utilities::loadPixmap(QLatin1String(names.begin()[i])).cacheKey(), keys[i]) << i;
    }

    second.reset();
    EXPECT_EQ(NS_Utilities::pictureStoreSize().unused, bytes);
    EXPECT_EQ(NS_Utilities::letGoOfUnusedPictures(), bytes);
    EXPECT_EQ(heldBytes(), before);

    const ShownPictures again(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(again.picture(i).cacheKey(), keys[i]) << "read anew";
        EXPECT_EQ(again.picture(i).toImage(), pixels[i]) << i;
    }
}

// A collection may still hold PNG files.
TEST_F(StoredPictures, APngFileStillLoadsAsQPixmapDecodesIt) {
    const QImage image = drawn(kPictures[1]);
    ASSERT_TRUE(image.save(m_folder.filePath(QStringLiteral("decoded.png"))));
    EXPECT_EQ(NS_Utilities::loadPixmap(QStringLiteral("decoded.png")).toImage(),
              QPixmap(m_folder.filePath(QStringLiteral("decoded.png"))).toImage());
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

// A greyed control reads darker than at rest: no pixel comes out lighter than its own grey, and
// a legend lighter than its face stays lighter.
TEST(ApplyGreyTransformation, DarkensEveryPixelAndKeepsLegendsApartFromTheirFaces) {
    const QRgb pixels[] = {qRgb(255, 255, 255), qRgb(0xd8, 0xdd, 0xe3), qRgb(0x46, 0xc8, 0xe0),
                           qRgb(0x2b, 0x30, 0x36), qRgb(0, 0, 0)};
    QImage image(int(std::size(pixels)), 1, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, pixels[x]);
    const QImage grey = NS_Utilities::applyGreyTransformation(QPixmap::fromImage(image));
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_LE(qGray(grey.pixel(x, 0)), qGray(pixels[x])) << x;
        if (x > 0 && qGray(pixels[x - 1]) > qGray(pixels[x]))
            EXPECT_GT(qGray(grey.pixel(x - 1, 0)), qGray(grey.pixel(x, 0))) << x;
    }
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
