// The scene list with every column shown, rows selected and not, as the scene window fills it.
// Screenshots are saved as test artefacts; run once more with QT_SCALE_FACTOR=2 the same list
// is drawn with the same logical geometry and the double-size pictures.
#include "tests/addons/libtemplate/LibRowsTestSupport.h"

#include "addons/libtemplate/CItemElemPix.h"
#include "tests/support/Artefacts.h"

#include <QApplication>
#include <QtEndian>

using namespace librows_test;

namespace {

using test_support::pictureScale;

// Pixels of area of the shot that pass is.
int countPixels(const QImage& shot, const QRect& area, const std::function<bool(QColor)>& is) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += is(shot.pixelColor(x, y)) ? 1 : 0;
    return n;
}

class LibRowsGallery : public LibRowsFixture {};

TEST_F(LibRowsGallery, ASceneListWithEveryColumn) {
    window.setWindowTitle(QStringLiteral("Scene Memory"));
    fill(0);
    list->setColourTitleTxt(QColor(17, 22, 38));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    const char* titles[] = {"Opening", "Verse", "Chorus", "Bridge", "Solo", "Finale"};
    for (int i = 1; i <= 6; ++i) {
        storeInto(i);
        row(i)->setColumnText(1, QString::fromLatin1(titles[i - 1]));
        QObject* s = slot(i);
        s->setProperty("lib_comment", QStringLiteral("Band %1, full stage").arg(i));
        s->setProperty("lib_in_patch_num", i);
        s->setProperty("lib_in_patch_on", i % 2);
        s->setProperty("lib_out_patch_num", 10 + i);
        s->setProperty("lib_ha_patch_on", i == 3 ? 1 : 0);
        s->setProperty("lib_recallsafeonoff", i >= 4 ? 1 : 0);
        QByteArray midi(40, 0);
        const quint16 values[] = {0xB0, quint16(0x10 + i), 0x7F, quint16(i == 5 ? 258 : 259), 259};
        for (int v = 0; v < 5; ++v)
            qToBigEndian<quint16>(values[v], midi.data() + 2 * v);
        s->setProperty("lib_midi_msg", midi);
        s->setProperty("lib_tx_on", i % 2 == 0 ? 1 : 0);
        s->setProperty("lib_midi_delay", 5 * i);
        s->setProperty("lib_midi_delay_enable", i > 2 ? 1 : 0);
        for (int g = 0; g < 12; ++g)
            s->setProperty(QStringLiteral("lib_gpi_%1").arg(g).toLatin1().constData(), (g + i) % 5);
        s->setProperty("lib_transport", i);
        s->setProperty("lib_remote", i % 3);
    }
    slot(2)->setProperty("lib_protect", 1);
    list->setExpanded(kColInput, 0, true);
    const int width = list->header()->length();
    window.setFixedSize(width, list->header()->height() + 10 * 20);
    show();
    row(2)->setSelected(true);
    row(3)->setSelected(true);
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(
        shot.save(list_test::artefact(QStringLiteral("libtemplate_scene_rows@%1x.png").arg(pictureScale()))));
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), double(pictureScale()));
    EXPECT_EQ(list->header()->length(), width); // the same logical geometry at either scale

    // The key mark shows in the protected (selected) row 2 and nowhere in row 4.
    auto markArea = [&](int index) {
        const QRect r = list->visualItemRect(list->row(index));
        const QRect cell(list->header()->sectionViewportPosition(kColProtect), r.top(),
                         list->columnWidth(kColProtect), r.height());
        const QRect inWindow(list->viewport()->mapTo(&window, cell.topLeft()), cell.size());
        return QRect(inWindow.topLeft() * pictureScale(), inWindow.size() * pictureScale());
    };
    // The key's yellow (darker on the selected row's light background).
    auto yellow = [](QColor c) {
        return c.hue() >= 40 && c.hue() <= 60 && c.saturation() > 150 && c.value() > 80;
    };
    EXPECT_GT(countPixels(shot, markArea(2), yellow), 4);
    EXPECT_EQ(countPixels(shot, markArea(4), yellow), 0);
    // The pictures were cut from the images drawn for the screen's scale.
    const QPixmap key = stripPixmap(QStringLiteral("scne_bak_key.png"), true);
    EXPECT_EQ(key.height(), 18 * pictureScale());
    EXPECT_EQ(key.deviceIndependentSize(), QSizeF(34, 18));
}

} // namespace
