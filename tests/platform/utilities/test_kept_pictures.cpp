#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/KeptPictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <memory>
#include <optional>

namespace {

using NS_Utilities::TKeptPictures;

// What a window draws for key n: the same pixels each time it is drawn anew.
QImage drawn(int n) {
    QImage image(24, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 2, 4 + n, 8), QColor(20 * n, 200 - 10 * n, 90));
    return image;
}

// A kept value of several pictures, as a button's rows: shown while a window holds any of them.
struct Rows {
    QPixmap rows[2];
};

// A cache of one kind of kept value, as the editor's caches keep theirs: asked for a key, it
// answers the kept value or draws and keeps it; what a window holds of it is its copy.
struct Cache {
    const char* name;
    std::function<int()> size;
    // Answers the picture shown (what the window drew, not a copy the cache shares), and what the
    // window showing it holds.
    std::function<QImage(int key, std::shared_ptr<void>& held)> show;
};

template <class Value>
Cache cacheOf(const char* name, TKeptPictures<int, Value>& kept, std::function<Value(const QImage&)> make,
              std::function<QImage(const Value&)> pictureOf) {
    return {name, [&kept] { return kept.size(); },
            [&kept, make, pictureOf](int key, std::shared_ptr<void>& held) {
                const Value* found = kept.find(key);
                const Value value = found ? *found : make(drawn(key));
                if (!found)
                    kept.insert(key, value, 24 * 12 * 4);
                held = std::make_shared<Value>(value);
                return pictureOf(value);
            }};
}

// Every cache of kept pictures keeps what a window shows and lets go of what none shows, all at
// one give-back; what was let go and is asked for again draws as it did.
TEST(KeptPictures, TheGiveBackLetsGoOfWhatNoWindowShowsInEveryCache) {
    TKeptPictures<int, QPixmap> pixmaps(1024);
    TKeptPictures<int, QImage> images(1024);
    TKeptPictures<int, Rows> rows(1024, [](const Rows& r) {
        return NS_Utilities::shownByAWindow(r.rows[0]) || NS_Utilities::shownByAWindow(r.rows[1]);
    });
    const Cache caches[] = {
        cacheOf<QPixmap>(
            "pictures", pixmaps, [](const QImage& i) { return QPixmap::fromImage(i); },
            [](const QPixmap& p) { return p.toImage(); }),
        cacheOf<QImage>(
            "images", images, [](const QImage& i) { return i; }, [](const QImage& i) { return i.copy(); }),
        cacheOf<Rows>(
            "rows of pictures", rows,
            [](const QImage& i) {
                return Rows{{QPixmap::fromImage(i), QPixmap::fromImage(i.mirrored())}};
            },
            [](const Rows& r) { return r.rows[0].toImage(); }),
    };
    for (const Cache& cache : caches) {
        SCOPED_TRACE(cache.name);
        std::shared_ptr<void> stillShown;
        std::shared_ptr<void> closed;
        const QImage shown = cache.show(1, stillShown);
        const QImage before = cache.show(2, closed);
        ASSERT_EQ(cache.size(), 2);
        closed.reset();

        NS_Utilities::giveBackUnusedMemory();

        EXPECT_EQ(cache.size(), 1) << "the one no window shows is let go, the one shown kept";
        std::shared_ptr<void> again;
        EXPECT_EQ(cache.show(1, again), shown);
        EXPECT_EQ(cache.size(), 1) << "the one shown is found kept";
        EXPECT_EQ(cache.show(2, again), before) << "let go and asked for again, it draws as before";
        EXPECT_EQ(cache.size(), 2);
    }
}

} // namespace
