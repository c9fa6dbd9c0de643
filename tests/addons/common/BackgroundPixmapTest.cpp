#include "addons/common/BackgroundPixmap.h"

#include <QImage>
#include <QLabel>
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

} // namespace
