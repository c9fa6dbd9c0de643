#include "platform/utilities/IdleGiveBack.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/PictureStore.h"
#include "tests/support/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// A window showing a picture of the test collection, deleted as it closes.
QPointer<QWidget> shownWindow() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel(window);
    label->setPixmap(NS_Utilities::loadPixmap(QStringLiteral("only_first.png")));
    window->show();
    return window;
}

// Counts the give-backs that happen while a window closes.
class DuringTheClose : public QObject {
public:
    DuringTheClose(const NS_Utilities::CIdleGiveBack& giveBack, QWidget* window) : m_giveBack(giveBack) {
        window->installEventFilter(this);
        m_before = giveBack.givenBack();
    }
    int givenBack() const { return m_during - m_before; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            m_during = m_giveBack.givenBack();
        return false;
    }

private:
    const NS_Utilities::CIdleGiveBack& m_giveBack;
    int m_before = 0;
    int m_during = 0;
};

class IdleGiveBack : public ::testing::Test {
protected:
    void SetUp() override {
        NS_Utilities::registerImageCollection(QStringLiteral("first"), QStringLiteral(":/test-images/first"));
        NS_Utilities::letGoOfUnusedPictures();
    }
    void TearDown() override { NS_Utilities::unregisterImageCollection(QStringLiteral("first")); }
};

// The give-back comes once the event loop turns after the close, with no wait at all: never
// inside the close, with its deletion, and then the closed window's picture is let go.
TEST_F(IdleGiveBack, ComesAfterAWindowClosedNeverInsideTheClose) {
    NS_Utilities::CIdleGiveBack giveBack(0);
    const QPointer<QWidget> window = shownWindow();
    test_support::deliverPosted();
    EXPECT_EQ(giveBack.givenBack(), 0) << "nothing closed";
    ASSERT_GT(NS_Utilities::pictureStoreSize().held, 0);

    // A cut of the window's picture as a control keeps it: under the picture's own key.
    const QString cut = QStringLiteral("cut-%1").arg(window->findChild<QLabel*>()->pixmap().cacheKey());
    QPixmapCache::insert(cut, QPixmap(4, 4));

    DuringTheClose during(giveBack, window);
    ASSERT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(during.givenBack(), 0);
    EXPECT_EQ(giveBack.givenBack(), 0);
    EXPECT_GT(NS_Utilities::pictureStoreSize().unused, 0);

    EXPECT_TRUE(test_support::processUntil([&] { return giveBack.givenBack() == 1; }));
    EXPECT_EQ(NS_Utilities::pictureStoreSize().held, 0);
    QPixmap found;
    EXPECT_FALSE(QPixmapCache::find(cut, &found)) << "a cut of a picture let go stays in the cache for good";
    test_support::deliverPosted();
    EXPECT_EQ(giveBack.givenBack(), 1) << "once for a close";
}

// While a nested event loop runs (a dialog the user answers), nothing is given back; it comes
// once the loop has ended.
TEST_F(IdleGiveBack, WaitsForANestedEventLoopToEnd) {
    NS_Utilities::CIdleGiveBack giveBack(0);
    int givenInside = -1;
    bool givenAfter = false;
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        QEventLoop inner;
        QTimer::singleShot(0, &inner, [&] {
            shownWindow()->close();
            // Turns of the inner loop in which the give-back is due.
            for (int turn = 0; turn < 5; ++turn)
                test_support::deliverPosted();
            givenInside = giveBack.givenBack();
            inner.quit();
        });
        inner.exec();
        givenAfter = test_support::processUntil([&] { return giveBack.givenBack() == 1; });
        outer.quit();
    });
    outer.exec();
    EXPECT_EQ(givenInside, 0);
    EXPECT_TRUE(givenAfter);
}

} // namespace
