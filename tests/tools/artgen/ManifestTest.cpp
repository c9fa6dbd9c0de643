/*
 * Feeds manifest text to the parser and checks the rows and the error list it hands back. Small
 * texts written in the tests go through parseManifest, first a good one read field by field, then
 * a table of bad rows each set among good ones. The manifests on disk go through loadManifest
 * instead and are checked against a separate count of their lines. Errors come back through a list
 * the caller passes in, so each parse gets a fresh list and one case's errors cannot count towards
 * the next.
 */
#include "tools/artgen/Manifest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace NSArtGen;

namespace {

TEST(ArtManifest, ReadsRowsWithFramesKindAndParameters) {
    QStringList errors;
    const Manifest m =
        parseManifest(QStringLiteral("# comment\n"
                                     "\n"
                                     "knob.png  24x24 1x61 knob arc=orange center=1  # trailing\n"
                                     "key.png 40x20 2x2 button states=off,on,pressed,disabled "
                                     "text=\"SOLO ON\" color=#FF9A1F\n"),
                      QStringLiteral("strip_addon"), QStringLiteral("t"), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m.addOn, QStringLiteral("strip_addon"));
    ASSERT_EQ(m.rows.size(), 2);
    const ImageRow& knob = m.rows.at(0);
    EXPECT_EQ(knob.name, QStringLiteral("knob.png"));
    EXPECT_EQ(knob.line, 3);
    EXPECT_EQ(knob.frame, QSize(24, 24));
    EXPECT_EQ(knob.frameCount(), 61);
    EXPECT_EQ(knob.imageSize(), QSize(24, 24 * 61));
    EXPECT_EQ(knob.param(QStringLiteral("arc")), QStringLiteral("orange"));
    const ImageRow* key = m.find(QStringLiteral("key.png"));
    ASSERT_NE(key, nullptr);
    // The grid is columns by rows, so 2x2 frames of 40x20 make a picture of 80x40.
    EXPECT_EQ(key->imageSize(), QSize(80, 40));
    // The quotes keep the space inside one value and are not part of it.
    EXPECT_EQ(key->param(QStringLiteral("text")), QStringLiteral("SOLO ON"));
}

TEST(ArtManifest, RefusesBadRowsWithTheirLineAndKeepsTheGoodOnes) {
    struct Case {
        const char* row;
        const char* message;
    };
    // Each message is only a fragment looked for in the error. Some rows lean on the 100x50
    // pic.png that precedes them: a cutout 10 wide at x 95 would reach 105, past its edge, and a
    // second pic.png is a duplicate.
    const Case cases[] = {
        {"short.png 10x10 1x1", "expected: name"},
        {"../up.png 10x10 1x1 panel", "bad image name"},
        {"a/b.png 10x10 1x1 panel", "bad image name"},
        {"big@2x.png 10x10 1x1 panel", "bad image name"},
        {"x.jpg 10x10 1x1 panel", "bad image name"},
        {"z.png 0x10 1x1 panel", "bad frame size"},
        {"z.png 10x99999 1x1 panel", "bad frame size"},
        {"z.png 10x10 0x1 panel", "bad frame grid"},
        {"z.png 10x10 1x1 sprocket", "unknown kind"},
        {"z.png 10x10 1x1 panel colour=red", "takes no parameter"},
        {"z.png 10x10 1x1 button", "needs states="},
        {"z.png 10x10 2x1 button states=off", "1 states for 2 frames"},
        {"z.png 10x10 1x1 button states=lit", "unknown state"},
        {"z.png 10x10 1x1 lamp color=mauve", "unknown colour"},
        {"z.png 10x10 1x3 lamp colors=red,green", "one colour per frame"},
        {"z.png 10x10 1x3 lamp dark=0,3", "frame numbers below 3"},
        {"z.png 10x10 1x1 meter segments=0", "at least one segment"},
        {"z.png 10x10 1x1 knob sweep=lots", "expects a number"},
        {"z.png 10x10 1x1 cutout of=none.png at=0,0", "not an earlier picture"},
        {"z.png 10x10 1x1 cutout of=pic.png at=95,0", "outside pic.png"},
        {"z.png 10x10 1x1 cutout of=pic.png at=1", "expects 2 numbers"},
        {"z.png 10x10 1x1 text text=\"open", "unterminated quote"},
        {"pic.png 10x10 1x1 panel", "listed twice"},
        {"z.png 10x10 1x2 symbol symbol=star colors=#000000,#ffffff", "unknown symbol"},
        {"z.png 10x10 1x2 symbol symbol=key colors=#000000", "one background per frame"},
        {"z.png 10x10 1x1 text text=A face=bold", "face: plain or narrow"},
        {"z.png 10x10 1x3 meter segments=3 levels=0,1", "one count of lit segments per frame"},
        {"z.png 10x10 1x2 meter segments=3 levels=0,4", "from 0 to the segments"},
        {"z.png 10x10 1x2 meter segments=3 levels=0,x", "from 0 to the segments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QStringList errors;
        const QString text = QStringLiteral("pic.png 100x50 1x1 picture text=X\n%1\nlast.png 8x8 1x2 lamp\n")
                                 .arg(QLatin1String(c.row));
        const Manifest m = parseManifest(text, QStringLiteral("a"), QStringLiteral("file.txt"), &errors);
        // Exactly one error, so a bad row may not set off further complaints. This also guards the
        // first() calls below, which need a non-empty list.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QLatin1String("file.txt:2: "))) << errors.first().toStdString();
        EXPECT_TRUE(errors.first().contains(QLatin1String(c.message))) << errors.first().toStdString();
        ASSERT_EQ(m.rows.size(), 2);
        EXPECT_EQ(m.rows.at(1).name, QStringLiteral("last.png"));
    }
}

TEST(ArtManifest, EveryManifestOfTheEditorReads) {
    const QDir dir(QStringLiteral(ZEL7A_ARTGEN_MANIFEST_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // Without this, a wrong or empty directory would pass, as the loop would have nothing to
    // check.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QStringList errors;
        const Manifest m = loadManifest(dir.filePath(file), &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // Every line that is not a comment became a row; a manifest of
        // comments alone is an add-on whose collection is registered empty.
        QFile text(dir.filePath(file));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        int rowLines = 0;
        // A newline at the end of the file yields one last empty piece, which the trimmed test
        // leaves out of the count.
        for (const QByteArray& line : text.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            rowLines += !trimmed.isEmpty() && !trimmed.startsWith('#') ? 1 : 0;
        }
        // Catches a row dropped without an error, which the empty error list alone would not show.
        EXPECT_EQ(m.rows.size(), rowLines);
    }
}

} // namespace
