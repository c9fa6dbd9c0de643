#include "tools/artgen/Renderer.h"

#include "platform/utilities/NS_Utilities.h"
#include "tests/support/InkBounds.h"
#include "tools/artgen/Palette.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace NSArtGen;

namespace {

Manifest manifestOf(const char* text) {
    QStringList errors;
    Manifest m = parseManifest(QLatin1String(text), QStringLiteral("t"), QStringLiteral("t"), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    return m;
}

QImage frameOf(const QImage& image, const ImageRow& row, int frame) {
    const int scale = qRound(image.devicePixelRatio());
    const QSize cell = row.frame * scale;
    return image.copy((frame % row.columns) * cell.width(), (frame / row.columns) * cell.height(),
                      cell.width(), cell.height());
}

const char kEveryKind[] = "panel.png 120x60 1x1 panel inset=10,20,50,30 title=\"EQ\"\n"
                          "picture.png 200x80 1x1 picture text=ZEL7A subtitle=Editor\n"
                          "cut.png 50x20 1x1 cutout of=picture.png at=100,50 darken=50\n"
                          "knob.png 30x30 1x5 knob arc=cyan\n"
                          "cap.png 20x36 2x1 fader\n"
                          "slot.png 16x120 1x1 slot ticks=9\n"
                          "key.png 40x18 1x4 button states=off,on,pressed,disabled text=ON color=green\n"
                          "lamp.png 10x10 2x1 lamp color=red\n"
                          "meter.png 8x80 3x1 meter segments=16\n"
                          "legend.png 60x14 1x1 text text=\"PATCH IO\" align=left\n"
                          "mark.png 34x18 1x2 symbol symbol=key color=yellow colors=#131548,#b8d0fe\n"
                          "icon.png 16x16 1x1 emblem color=green\n";

TEST(ArtRenderer, EveryKindHasItsSizeAtOneAndTwoTimes) {
    const Manifest m = manifestOf(kEveryKind);
    ASSERT_EQ(m.rows.size(), 12);
    for (const ImageRow& row : m.rows) {
        SCOPED_TRACE(row.name.toStdString());
        for (int scale : {1, 2}) {
            QString error;
            const QImage image = renderImage(m, row, scale, &error);
            ASSERT_FALSE(image.isNull()) << error.toStdString();
            EXPECT_EQ(image.size(), row.imageSize() * scale);
            EXPECT_EQ(image.devicePixelRatio(), scale);
        }
    }
}

TEST(ArtRenderer, FramesOfAStateImageDifferFromEachOther) {
    const Manifest m = manifestOf(kEveryKind);
    for (const char* name : {"knob.png", "cap.png", "key.png", "lamp.png", "meter.png", "mark.png"}) {
        SCOPED_TRACE(name);
        const ImageRow* row = m.find(QLatin1String(name));
        ASSERT_NE(row, nullptr);
        QString error;
        const QImage image = renderImage(m, *row, 1, &error);
        for (int a = 0; a < row->frameCount(); ++a)
            for (int b = a + 1; b < row->frameCount(); ++b)
                EXPECT_NE(frameOf(image, *row, a), frameOf(image, *row, b)) << "frames " << a << " and " << b;
    }
}

// A status lamp with a dark state besides "none yet": the dark frames look
// alike, each lit frame shows its own colour.
TEST(ArtRenderer, ALampsDarkFramesAreUnlitAndItsLitFramesTakeTheirColours) {
    const Manifest m = manifestOf("status.png 20x6 1x4 lamp colors=green,green,red,green dark=0,3\n");
    const ImageRow* row = m.find(QStringLiteral("status.png"));
    ASSERT_NE(row, nullptr);
    QString error;
    const QImage image = renderImage(m, *row, 1, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(frameOf(image, *row, 0), frameOf(image, *row, 3));
    EXPECT_NE(frameOf(image, *row, 1), frameOf(image, *row, 0));
    EXPECT_NE(frameOf(image, *row, 1), frameOf(image, *row, 2));
    const QColor centreLit = frameOf(image, *row, 2).pixelColor(10, 4);
    const QColor centreDark = frameOf(image, *row, 3).pixelColor(10, 4);
    EXPECT_GT(centreLit.red(), centreLit.green());
    EXPECT_LT(centreDark.lightness(), centreLit.lightness());
}

TEST(ArtRenderer, DoubleSizeIsDrawnNotEnlarged) {
    const Manifest m = manifestOf(kEveryKind);
    const ImageRow* knob = m.find(QStringLiteral("knob.png"));
    QString error;
    const QImage small = renderImage(m, *knob, 1, &error);
    QImage enlarged = small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    enlarged.setDevicePixelRatio(2);
    const QImage drawn = renderImage(m, *knob, 2, &error).convertToFormat(enlarged.format());
    // An enlargement repeats every pixel in 2x2 blocks; a drawing does not.
    int blocksBroken = 0;
    for (int y = 0; y + 1 < drawn.height(); y += 2)
        for (int x = 0; x + 1 < drawn.width(); x += 2)
            blocksBroken += drawn.pixel(x, y) != drawn.pixel(x + 1, y + 1);
    EXPECT_GT(blocksBroken, 20);
    EXPECT_NE(drawn, enlarged);
}

TEST(ArtRenderer, CutoutIsThePictureBehindItDarkened) {
    const Manifest m = manifestOf(kEveryKind);
    QString error;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QImage picture = renderImage(m, *m.find(QStringLiteral("picture.png")), scale, &error)
                                   .convertToFormat(QImage::Format_ARGB32);
        const QImage cut = renderImage(m, *m.find(QStringLiteral("cut.png")), scale, &error)
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(cut.size(), QSize(50, 20) * scale);
        for (const QPoint p : {QPoint(0, 0), QPoint(7, 3), QPoint(49, 19)}) {
            const QPoint s = p * scale;
            const QColor before = picture.pixelColor(QPoint(100, 50) * scale + s);
            const QColor after = cut.pixelColor(s);
            EXPECT_EQ(after.red(), before.red() / 2);
            EXPECT_EQ(after.green(), before.green() / 2);
            EXPECT_EQ(after.blue(), before.blue() / 2);
        }
    }
}

TEST(ArtRenderer, CollectionIsWrittenOnceAndTheSameEachTime) {
    const Manifest m = manifestOf(kEveryKind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("png"));
    const QString qrc = dir.filePath(QStringLiteral("t.qrc"));
    QStringList errors;
    ASSERT_TRUE(writeCollection(m, folder, QStringLiteral("MimeSourceFactory_zel7a_t"), qrc, &errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    QFile resource(qrc);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QString listing = QString::fromUtf8(resource.readAll());
    EXPECT_TRUE(listing.contains(QLatin1String("prefix=\"/MimeSourceFactory_zel7a_t\"")));
    QHash<QString, QByteArray> first;
    for (const ImageRow& row : m.rows) {
        for (const QString& name : {row.name, highDpiName(row.name)}) {
            EXPECT_TRUE(listing.contains(QStringLiteral("alias=\"%1\">png/%1<").arg(name)))
                << name.toStdString();
            QFile f(QDir(folder).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            first.insert(name, f.readAll());
        }
    }
    const QDateTime stamp = QFileInfo(QDir(folder).filePath(QStringLiteral("knob.png"))).lastModified();
    ASSERT_TRUE(writeCollection(m, folder, QStringLiteral("MimeSourceFactory_zel7a_t"), qrc, &errors));
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(QStringLiteral("knob.png"))).lastModified(), stamp);
    for (auto it = first.constBegin(); it != first.constEnd(); ++it) {
        QFile f(QDir(folder).filePath(it.key()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), it.value()) << it.key().toStdString();
    }
}

TEST(ArtRenderer, PicturesDrawnAlikeAreStoredOnceAndNamedAsAliases) {
    // Two names drawn alike, a third drawn otherwise.
    const Manifest m = manifestOf("a.png 20x20 1x4 knob arc=orange\n"
                                  "b.png 20x20 1x4 knob arc=orange\n"
                                  "c.png 20x20 1x4 knob arc=orange disabled=1\n");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("png"));
    const QString qrc = dir.filePath(QStringLiteral("t.qrc"));
    const QString indexSource = dir.filePath(QStringLiteral("t_index.cpp"));
    QStringList errors;
    ASSERT_TRUE(writeCollection(m, folder, QStringLiteral("MimeSourceFactory_zel7a_t"), qrc, &errors,
                                indexSource, QStringLiteral("indexOfT")))
        << errors.join(QLatin1Char('\n')).toStdString();
    QFile resource(qrc);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QString listing = QString::fromUtf8(resource.readAll());
    // The index answers every name, an alias with the picture it is stored as.
    QFile index(indexSource);
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray written = index.readAll();
    EXPECT_TRUE(written.contains("const NS_Utilities::PictureIndex& indexOfT() {"));
    QList<IndexEntry> expected;
    for (const char* name : {"a.png", "a@2x.png", "c.png", "c@2x.png", NS_Utilities::kPictureAliasesFile})
        expected.append({QLatin1String(name), QLatin1String(name)});
    expected.append({{QStringLiteral("b.png"), QStringLiteral("a.png")},
                     {QStringLiteral("b@2x.png"), QStringLiteral("a@2x.png")}});
    // In the order the collections search: by hash, then by name.
    std::sort(expected.begin(), expected.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return std::pair(nameHash(a.first), a.first) < std::pair(nameHash(b.first), b.first);
    });
    EXPECT_EQ(written, pictureIndexSource(QStringLiteral("indexOfT"),
                                          QStringLiteral("MimeSourceFactory_zel7a_t"), expected, &errors));
    for (const QString& name :
         {QStringLiteral("a.png"), QStringLiteral("a@2x.png"), QStringLiteral("c.png"),
          QStringLiteral("c@2x.png"), QString::fromLatin1(NS_Utilities::kPictureAliasesFile)})
        EXPECT_TRUE(listing.contains(QStringLiteral("alias=\"%1\">png/%1<").arg(name))) << name.toStdString();
    EXPECT_FALSE(listing.contains(QLatin1String("b.png"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QLatin1String("b@2x.png"))) << listing.toStdString();
    QFile aliases(QDir(folder).filePath(QLatin1String(NS_Utilities::kPictureAliasesFile)));
    ASSERT_TRUE(aliases.open(QIODevice::ReadOnly));
    EXPECT_EQ(aliases.readAll(), QByteArray("b.png\ta.png\nb@2x.png\ta@2x.png\n"));
    // The folder on disk still holds every name, as a collection of files.
    const QDir out(folder);
    for (const char* scale : {"", "@2x"}) {
        const QImage alias = NS_Utilities::readPicture(out.filePath(QStringLiteral("b%1.png").arg(scale)));
        EXPECT_FALSE(alias.isNull());
        EXPECT_EQ(alias, NS_Utilities::readPicture(out.filePath(QStringLiteral("a%1.png").arg(scale))));
    }
}

} // namespace

namespace {

const char kStripKinds[] =
    "strip_+48v.png 38x40 1x1 panel wells=\"2,2,10,5 2,10,10,5\" slot=20,2,14,36 ticks=5\n"
    "gain.png 20x20 1x4 knob arc=orange disabled=1\n"
    "lit.png 9x30 1x1 lamps tops=0,10,20 band=9 lit=1 labels=1,2,R colors=yellow,red,green\n"
    "dark.png 9x30 1x1 lamps tops=0,10,20 band=9 lit=0 colors=yellow,red,green\n";

} // namespace

TEST(ArtRenderer, StripKindsDrawWellsSlotsLampsAndADisabledKnob) {
    const Manifest m = manifestOf(kStripKinds);
    ASSERT_EQ(m.rows.size(), 4);
    QString error;
    const QImage panel = renderImage(m, *m.find(QStringLiteral("strip_+48v.png")), 1, &error)
                             .convertToFormat(QImage::Format_ARGB32);
    // A well is darker than the panel around it.
    EXPECT_LT(panel.pixelColor(6, 4).lightness(), panel.pixelColor(20, 38).lightness());

    const ImageRow* knob = m.find(QStringLiteral("gain.png"));
    const QImage knobs = renderImage(m, *knob, 1, &error);
    // The last frame is the greyed knob: no position frame looks like it.
    for (int f = 0; f < 3; ++f)
        EXPECT_NE(frameOf(knobs, *knob, f), frameOf(knobs, *knob, 3)) << f;

    // Lit lamps are brighter than dark ones, band by band.
    const QImage lit =
        renderImage(m, *m.find(QStringLiteral("lit.png")), 1, &error).convertToFormat(QImage::Format_ARGB32);
    const QImage dark =
        renderImage(m, *m.find(QStringLiteral("dark.png")), 1, &error).convertToFormat(QImage::Format_ARGB32);
    for (int y : {2, 12, 22})
        EXPECT_GT(lit.pixelColor(1, y).lightness() + lit.pixelColor(7, y).lightness(),
                  dark.pixelColor(1, y).lightness() + dark.pixelColor(7, y).lightness())
            << y;

    QStringList errors;
    parseManifest(QStringLiteral("x.png 9x9 1x1 lamps tops=a band=9\ny.png 9x9 1x1 panel wells=1,2,3\n"),
                  QStringLiteral("t"), QStringLiteral("t"), &errors);
    EXPECT_EQ(errors.size(), 2);
}

namespace {

// How many pixels of a box differ from the panel's own colour.
int marked(const QImage& image, const QRect& box, const QColor& panel) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += image.pixelColor(x, y) != panel;
    return count;
}

TEST(ArtRenderer, PanelCaptionsAreWrittenInTheirBoxesOnly) {
    const Manifest m = manifestOf(
        "cap.png 120x40 1x1 panel color=#202428 captions=\"4,4,50,12:STORE|60,20,50,12:RECALL\"\n");
    QString error;
    const QImage image =
        renderImage(m, *m.find(QStringLiteral("cap.png")), 1, &error).convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QColor panel(0x20, 0x24, 0x28);
    EXPECT_GT(marked(image, QRect(4, 4, 50, 12), panel), 10);
    EXPECT_GT(marked(image, QRect(60, 20, 50, 12), panel), 10);
    EXPECT_EQ(marked(image, QRect(4, 20, 50, 12), panel), 0) << "nothing between the captions";

    QStringList errors;
    parseManifest(QStringLiteral(
                      "x.png 9x9 1x1 panel captions=\"1,2,3:A\"\ny.png 9x9 1x1 panel captions=\"1,2,3,4\"\n"),
                  QStringLiteral("t"), QStringLiteral("t"), &errors);
    EXPECT_EQ(errors.size(), 2);
}

// The reverb graph's tags: each row is drawn one pixel short, and the graph writes the knob's
// value into the row (at the row's top, 9 px high, in the box the graph gives it). The title reads
// whole at 1x and 2x: nothing of it falls under the drawn row, and it leaves the value's box free.
TEST(ArtRenderer, TheReverbTagsTitlesStayInTheRowsTheGraphDraws) {
    QStringList errors;
    const Manifest m = loadManifest(
        QDir(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR)).filePath(QStringLiteral("reverb_addon.txt")),
        &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The value's box of each knob: its text origin and text width, 9 px high.
    const struct {
        const char* picture;
        QRect value;
    } tags[] = {
        {"orv3_revb_ReverbTimeKnobWithAlpha.png", {89, 0, 36, 9}},
        {"orv3_revb_ReverbInitialDelayWithAlpha.png", {83, 0, 42, 9}},
        {"orv3_revb_ReverbHiRatioWithAlpha.png", {61, 0, 18, 9}},
        {"orv3_revb_ReverbLowRatioWithAlpha.png", {73, 0, 18, 9}},
        {"orv3_revb_ReverbDiffusionWithAlpha.png", {71, 0, 12, 9}},
        {"orv3_revb_ReverbRoomSizeWithAlpha.png", {75, 0, 12, 9}},
        {"orv3_revb_ReverbDelayWithAlpha.png", {54, 0, 12, 9}},
        {"orv3_revb_ReverbLowFreqWithAlpha.png", {30, 10, 36, 9}},
        {"orv3_revb_ReverbHPFWithAlpha.png", {4, 10, 36, 9}},
        {"orv3_revb_ReverbLPFWithAlpha.png", {4, 10, 36, 9}},
    };
    const QColor fill(0x26, 0x30, 0x3a);
    for (const auto& tag : tags) {
        const ImageRow* row = m.find(QLatin1String(tag.picture));
        ASSERT_NE(row, nullptr) << tag.picture;
        for (int scale : {1, 2}) {
            SCOPED_TRACE(
                QStringLiteral("%1 at %2x").arg(QLatin1String(tag.picture)).arg(scale).toStdString());
            QString error;
            const QImage image = renderImage(m, *row, scale, &error).convertToFormat(QImage::Format_ARGB32);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            for (int f = 0; f < row->frameCount(); ++f) {
                const QImage frame = frameOf(image, *row, f);
                const int drawn = (row->frame.height() - 1) * scale;
                int under = 0;
                for (int y = drawn; y < frame.height(); ++y)
                    for (int x = 0; x < frame.width(); ++x)
                        under += frame.pixelColor(x, y).alpha() != 0;
                EXPECT_EQ(under, 0) << "frame " << f << ": drawn under the row";
                // The tag's edge runs round the row unbroken: the title keeps off it.
                const QColor edge = frame.pixelColor(frame.width() / 2, 0);
                int broken = 0;
                for (int x = 2 * scale; x < frame.width() - 2 * scale; ++x)
                    for (int y : {0, drawn - 1})
                        broken += frame.pixelColor(x, y) != edge;
                EXPECT_EQ(broken, 0) << "frame " << f << ": over the edge";
                // Inside the edge: the title, and nothing in the value's box.
                const QRect inner(scale, scale, frame.width() - 2 * scale, drawn - 2 * scale);
                const QRect value(tag.value.topLeft() * scale, tag.value.size() * scale);
                EXPECT_EQ(marked(frame, value & inner, fill), 0) << "frame " << f << ": over the value";
                EXPECT_GT(marked(frame, inner, fill), 20 * scale) << "frame " << f << ": no title";
            }
        }
    }
}

TEST(ArtRenderer, ASeriesIsItsCaptionsNumberedAlongAlternatingSteps) {
    // Column numbers over grid columns 13 wide with lines of 1 and 2.
    const Manifest m = manifestOf(
        "series.png 80x30 1x1 panel color=#202428 "
        "series=\"1,2,13,10,14/15,0,4,7:%1|1,16,13,10,29,0,2,1,2:L%1\"\n"
        "captions.png 80x30 1x1 panel color=#202428 "
        "captions=\"1,2,13,10:7|15,2,13,10:8|30,2,13,10:9|44,2,13,10:10|1,16,13,10:L1|30,16,13,10:L3\"\n"
        "ruled.png 80x30 1x1 panel color=#202428 rules=\"0,20,80,1\"\n");
    QString error;
    const QImage series = renderImage(m, *m.find(QStringLiteral("series.png")), 2, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(series, renderImage(m, *m.find(QStringLiteral("captions.png")), 2, &error));
    QStringList texts;
    for (const Caption& c : panelCaptions(*m.find(QStringLiteral("series.png"))))
        texts << c.text;
    EXPECT_EQ(texts, QStringList({"7", "8", "9", "10", "L1", "L3"}));
    EXPECT_EQ(panelCaptions(*m.find(QStringLiteral("series.png"))).at(3).box, QRectF(44, 2, 13, 10));
    const QImage ruled = renderImage(m, *m.find(QStringLiteral("ruled.png")), 1, &error)
                             .convertToFormat(QImage::Format_ARGB32);
    const QColor panel(0x20, 0x24, 0x28);
    EXPECT_EQ(marked(ruled, QRect(1, 20, 78, 1), panel), 78);
    EXPECT_EQ(marked(ruled, QRect(1, 21, 78, 8), panel), 0);

    QStringList errors;
    parseManifest(QStringLiteral("a.png 9x9 1x1 panel series=\"1,2,3,4,5,6:A\"\n"
                                 "b.png 9x9 1x1 panel series=\"1,2,3,4,5/,6,7:A\"\n"
                                 "c.png 9x9 1x1 panel series=\"1,2,3,4,5,6,7,8\"\n"
                                 "d.png 9x9 1x1 panel rules=\"1,2,3\"\n"),
                  QStringLiteral("t"), QStringLiteral("t"), &errors);
    EXPECT_EQ(errors.size(), 4) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST(ArtRenderer, AReverbGridLabelsEachFramesSpanOnTheGraphsBox) {
    const Manifest m = manifestOf("grid.png 504x372 1x3 reverbgrid color=#14181c spans=500,4000,50000\n");
    const ImageRow& row = *m.find(QStringLiteral("grid.png"));
    QString error;
    const QImage image = renderImage(m, row, 1, &error).convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QColor floor(0x14, 0x18, 0x1c);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const QImage frame = frameOf(image, row, f);
        // The floor's front edge and the 0 dB top are drawn where the graph has them.
        EXPECT_NE(frame.pixelColor(200, 293), floor);
        EXPECT_NE(frame.pixelColor(300, 119), floor);
        EXPECT_EQ(frame.pixelColor(300, 60), floor);
        // The time labels under the front edge differ with the span.
        EXPECT_GT(marked(frame, QRect(19, 296, 320, 10), floor), 20);
        for (int g = f + 1; g < 3; ++g)
            EXPECT_NE(frame.copy(0, 296, 504, 10), frameOf(image, row, g).copy(0, 296, 504, 10)) << g;
    }
    QStringList errors;
    parseManifest(QStringLiteral("g.png 9x9 1x2 reverbgrid spans=500\n"), QStringLiteral("t"),
                  QStringLiteral("t"), &errors);
    EXPECT_EQ(errors.size(), 1);
}

// Where the ink of a text falls when drawn as the image draws it, at scale, relative to the top
// left of its box (image pixels); an empty rectangle when it has none. Unclipped, the ink shows where
// a text runs over its box; else only what the box lets through.
QRect inkOf(const WrittenText& written, int scale, bool unclipped = false) {
    constexpr int kRoom = 40;
    const QSizeF box = written.box.size();
    QImage canvas(((box + QSizeF(2 * kRoom, 2 * kRoom)) * scale).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.setFont(written.font);
        p.setPen(Qt::black);
        const int flags = int(written.align | Qt::TextSingleLine) | (unclipped ? int(Qt::TextDontClip) : 0);
        p.drawText(QRectF(QPointF(kRoom, kRoom), box), flags, written.text);
    }
    return test_support::inkBounds(canvas).translated(-kRoom * scale, -kRoom * scale);
}

// Every caption, legend, title and label the editor's images write, at 1x and 2x: at the least
// size the art writes a text at, and whole inside the box it is laid out in, measured unclipped (a
// text the picture cuts at its box, or at its own edge, runs past the box).
TEST(ArtRenderer, EveryTextOfTheEditorsImagesIsReadableAndWhole) {
    const QDir dir(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR));
    int texts = 0;
    for (const QString& file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QStringList errors;
        const Manifest m = loadManifest(dir.filePath(file), &errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        for (const ImageRow& row : m.rows) {
            // A key's legend is placed on its ink, clear of the key's border, whatever its line: the
            // next test measures it against the key.
            if (row.kind == QLatin1String("button"))
                continue;
            // Texts are laid out in frame coordinates, the same at every scale.
            QString error;
            QList<WrittenText> written;
            renderImage(m, row, 1, &error, &written);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            // Frames that write the same text in the same place are looked at once.
            QSet<QString> seen;
            for (const WrittenText& w : written) {
                const QString place = QStringLiteral("%1 at %2,%3").arg(w.text).arg(w.box.x()).arg(w.box.y());
                if (seen.contains(place))
                    continue;
                seen.insert(place);
                ++texts;
                const QString where = QStringLiteral("%1 %2 \"%3\"").arg(file, row.name, w.text);
                EXPECT_GE(w.font.pixelSize(), Look::leastTextPixels) << where.toStdString();
                // The box lies in the frame: what runs past the frame is cut by the picture.
                EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(row.frame)).contains(w.box))
                    << where.toStdString() << ": box " << w.box.x() << "," << w.box.y() << " "
                    << w.box.width() << "x" << w.box.height();
                for (int scale : {1, 2}) {
                    const QRect ink = inkOf(w, scale, true);
                    const QRect box(QPoint(0, 0), (w.box.size() * scale).toSize());
                    EXPECT_TRUE(box.contains(ink))
                        << where.toStdString() << " at " << scale << "x: ink " << ink.x() << "," << ink.y()
                        << " " << ink.width() << "x" << ink.height() << " in a " << box.width() << "x"
                        << box.height() << " box";
                }
            }
        }
    }
    // The manifests write texts at all (a renderer that listed none would pass).
    EXPECT_GT(texts, 0);
}

// Every key's legend in every manifest stays inside the key, clear of its border by a pixel of
// air, at 1x and 2x, pressed or not. A key under 12 pixels high leaves a legend of the least size the
// art writes no air above and below: there it keeps clear of the border.
TEST(ArtRenderer, EveryKeysLegendKeepsClearOfTheKeysBorder) {
    const QDir dir(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR));
    for (const QString& file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QStringList errors;
        const Manifest m = loadManifest(dir.filePath(file), &errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        for (const ImageRow& row : m.rows) {
            if (row.kind != QLatin1String("button"))
                continue;
            QString error;
            QList<WrittenText> written;
            renderImage(m, row, 1, &error, &written);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            for (const WrittenText& w : written) {
                const QString where =
                    QStringLiteral("%1 %2 \"%3\" frame %4").arg(file, row.name, w.text).arg(w.frame);
                for (int scale : {1, 2}) {
                    // The key's border is a pixel wide; a pixel of air lies between it and the ink.
                    const int side = 2 * scale, ends = (row.frame.height() >= 12 ? 2 : 1) * scale;
                    const QRect inner =
                        QRect(QPoint(0, 0), row.frame * scale).adjusted(side, ends, -side, -ends);
                    const QRect ink = inkOf(w, scale, true).translated((w.box.topLeft() * scale).toPoint());
                    EXPECT_FALSE(ink.isEmpty()) << where.toStdString();
                    EXPECT_TRUE(inner.contains(ink))
                        << where.toStdString() << " at " << scale << "x: ink " << ink.x() << "," << ink.y()
                        << " " << ink.width() << "x" << ink.height() << " in a " << row.frame.width() * scale
                        << "x" << row.frame.height() * scale << " key";
                }
            }
        }
    }
}

// A display whose row follows a type names the type on each row, not one caption on all.
TEST(ArtRenderer, TypeDisplaysNameTheirTypeOnEachRow) {
    const QDir dir(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR));
    QStringList errors;
    const Manifest m = loadManifest(dir.filePath(QStringLiteral("selectedChannel_addon.txt")), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const struct {
        const char* picture;
        int rows;
    } displays[] = {
        {"orv3_slch_txt_gateducking.png", 2}, // gate type
        {"orv3_slch_txt_compexpand.png", 4},  // compressor type
        {"orv3_slch_txt_width.png", 2},       // knee, or the companders' width
    };
    for (const auto& d : displays) {
        SCOPED_TRACE(d.picture);
        const ImageRow* row = m.find(QLatin1String(d.picture));
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->frameCount(), d.rows);
        QString error;
        QList<WrittenText> written;
        const QImage image = renderImage(m, *row, 1, &error, &written);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList names(d.rows);
        for (const WrittenText& w : written)
            names[w.frame] += w.text;
        for (int a = 0; a < d.rows; ++a) {
            EXPECT_FALSE(names[a].isEmpty()) << a;
            for (int b = a + 1; b < d.rows; ++b) {
                EXPECT_NE(names[a], names[b]) << a << " " << b;
                EXPECT_NE(frameOf(image, *row, a), frameOf(image, *row, b)) << a << " " << b;
            }
        }
    }
}

} // namespace
