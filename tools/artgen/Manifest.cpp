/*
 * Turns the text of an image manifest into checked rows for the renderer. Each line is cut into
 * tokens, its name, sizes and kind are tested in turn, and its parameters are matched against the
 * table of kinds before their values are examined. A line that fails adds one message to the
 * caller's error list and no row, and parsing goes on, so one run reports the bad lines together.
 * Order matters within a manifest: a cutout looks its source up among the rows accepted so far.
 */
#include "tools/artgen/Manifest.h"

#include "tools/artgen/Palette.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace NSArtGen {

namespace {

// chosen: the largest frame and grid any form needs, with room to spare;
// a larger number is a typing error.
constexpr int kMaxFrameSide = 4096;
// With both limits at their largest, an image side is 4096 x 512 = 2097152 pixels and a grid holds
// 512 x 512 = 262144 frames, so the products in imageSize() and frameCount() stay well inside an
// int.
constexpr int kMaxGridSide = 512;

// Splits one line at white space outside quotes. The quotes are dropped and may stand inside a
// token: text="A B" and "text=A B" both give the token text=A B. On failure the list may already
// hold the earlier tokens, so the caller has to discard it.
bool splitTokens(const QString& line, QStringList* tokens, QString* error) {
    QString current;
    bool inQuotes = false;
    // Kept apart from current being empty, so that "" still counts as a token with no characters.
    bool hasToken = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            // A quote starts a token too, so a "#" right after an opening quote is text and not a
            // comment.
            hasToken = true;
        } else if (!inQuotes && !hasToken && c == QLatin1Char('#')) {
            // A comment starts a token; "#" inside one is a colour.
            break;
        } else if (!inQuotes && c.isSpace()) {
            // Several spaces in a row add no empty tokens. A carriage return left at the line's
            // end is white space as well and vanishes here.
            if (hasToken)
                tokens->append(current);
            current.clear();
            hasToken = false;
        } else {
            current.append(c);
            hasToken = true;
        }
    }
    if (inQuotes) {
        *error = QStringLiteral("unterminated quote");
        return false;
    }
    // The last token has no space after it to close it.
    if (hasToken)
        tokens->append(current);
    return true;
}

// Reads "AxB" with both sides from 1 to maxSide. The outputs are written before the range is
// tested, so they hold usable numbers only when the result is true.
bool parsePair(const QString& text, int* a, int* b, int maxSide) {
    // Five digits at the most keep toInt() from overflowing; the range test below does the rest.
    // "0x24" matches the pattern and then fails because its first side is below 1.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    *a = m.captured(1).toInt();
    *b = m.captured(2).toInt();
    return *a >= 1 && *b >= 1 && *a <= maxSide && *b <= maxSide;
}

// Names become file names in the generated folder: nothing that could leave it.
bool validName(const QString& name) {
    // "+" appears in the forms' names ("..._+48v.png").
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.+-]*\\.png$"));
    // The pattern admits no slash and no leading dot, but it does allow dots further on, so two in
    // a row are refused separately: "a.b.png" passes, "a..png" does not.
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String("@2x")) &&
           !name.contains(QLatin1String(".."));
}

// The pointer leads into the static list of kindSpecs() and stays valid after the call. Kinds are
// compared with their case; an unknown one gives null, which the caller must test.
const KindSpec* specOf(const QString& kind) {
    for (const KindSpec& spec : kindSpecs()) {
        if (spec.kind == kind)
            return &spec;
    }
    return nullptr;
}

// Checks the values whose form the renderer relies on.
QString checkValues(const ImageRow& row) {
    // Returns the first problem found, or an empty string when there is none. It expects the
    // required keys to be present already, as parseManifest makes sure before calling. The
    // list-valued "colors" is tested further down.
    static const QStringList colourKeys = {QStringLiteral("color"), QStringLiteral("arc"),
                                           QStringLiteral("body")};
    for (const QString& key : colourKeys) {
        if (row.params.contains(key) && !parseColour(row.params.value(key)).isValid())
            return QStringLiteral("%1: unknown colour \"%2\"").arg(key, row.params.value(key));
    }
    static const QStringList numberKeys = {
        QStringLiteral("darken"),   QStringLiteral("segments"), QStringLiteral("yellow"),
        QStringLiteral("red"),      QStringLiteral("sweep"),    QStringLiteral("ticks"),
        QStringLiteral("textsize"), QStringLiteral("band"),     QStringLiteral("disabled"),
        QStringLiteral("lit"),      QStringLiteral("reverse")};
    // The renderer's intParam() quietly takes its fallback for a text that is no number, so a
    // typing error would show only as a picture drawn with default values. It is caught here
    // instead.
    for (const QString& key : numberKeys) {
        if (!row.params.contains(key))
            continue;
        bool ok = false;
        const int value = row.params.value(key).toInt(&ok);
        if (!ok || value < 0 || value > 1000)
            return QStringLiteral("%1: expects a number from 0 to 1000").arg(key);
    }
    // renderCutout multiplies each colour by 1 - darken / 100: 30 keeps 0.7 of it, while a value
    // above 100 would make the factor negative.
    if (row.params.contains(QStringLiteral("darken")) &&
        row.params.value(QStringLiteral("darken")).toInt() > 100)
        return QStringLiteral("darken: expects a percentage");
    if (row.kind == QLatin1String("button")) {
        // Empty parts are kept, so "off,,on" has three states and the middle one is refused as
        // unknown.
        const QStringList states = row.param(QStringLiteral("states")).split(QLatin1Char(','));
        static const QStringList known = {QStringLiteral("off"), QStringLiteral("on"),
                                          QStringLiteral("pressed"), QStringLiteral("disabled")};
        // drawButton gives any state it does not recognise the look of an unlit key, so a misspelt
        // one would go unnoticed in the picture.
        for (const QString& s : states) {
            if (!known.contains(s))
                return QStringLiteral("states: unknown state \"%1\"").arg(s);
        }
        // State n belongs to frame n: "off,on,pressed" needs a grid of three frames, such as 3x1
        // or 1x3.
        if (states.size() != row.frameCount())
            return QStringLiteral("states: %1 states for %2 frames").arg(states.size()).arg(row.frameCount());
    }
    if (row.kind == QLatin1String("symbol")) {
        static const QStringList symbols = {
            QStringLiteral("blank"),    QStringLiteral("key"),    QStringLiteral("lock"),
            QStringLiteral("shield"),   QStringLiteral("recall"), QStringLiteral("link"),
            QStringLiteral("transmit"), QStringLiteral("post"),   QStringLiteral("clock"),
            QStringLiteral("dot"),      QStringLiteral("number")};
        // An unknown symbol would be drawn as a bare background, which is just what "blank" asks
        // for.
        if (!symbols.contains(row.param(QStringLiteral("symbol"))))
            return QStringLiteral("symbol: unknown symbol \"%1\"").arg(row.param(QStringLiteral("symbol")));
        if (row.param(QStringLiteral("colors")).split(QLatin1Char(',')).size() != row.frameCount())
            return QStringLiteral("colors: one background per frame");
    }
    if (row.kind == QLatin1String("lamp")) {
        if (row.params.contains(QStringLiteral("colors")) &&
            row.param(QStringLiteral("colors")).split(QLatin1Char(',')).size() != row.frameCount())
            return QStringLiteral("colors: one colour per frame");
        // Frames count from 0, so a lamp of four frames accepts 0 to 3. Without the key, or with
        // an empty value, the loop has nothing to test.
        for (const QString& f :
             row.param(QStringLiteral("dark")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int frame = f.toInt(&ok);
            if (!ok || frame < 0 || frame >= row.frameCount())
                return QStringLiteral("dark: expects frame numbers below %1").arg(row.frameCount());
        }
    }
    // Level n is the number of lit segments in frame n: three frames of a meter with 20 segments
    // may have "0,10,20".
    if (row.kind == QLatin1String("meter") && row.params.contains(QStringLiteral("levels"))) {
        const QStringList levels = row.param(QStringLiteral("levels")).split(QLatin1Char(','));
        if (levels.size() != row.frameCount())
            return QStringLiteral("levels: one count of lit segments per frame");
        for (const QString& level : levels) {
            bool ok = false;
            const int lit = level.toInt(&ok);
            if (!ok || lit < 0 || lit > row.param(QStringLiteral("segments")).toInt())
                return QStringLiteral("levels: expects counts from 0 to the segments");
        }
    }
    if (row.kind == QLatin1String("reverbgrid")) {
        // The pattern refuses signs, spaces and empty parts; the count is compared separately
        // because the number of frames differs from row to row.
        static const QRegularExpression spans(QStringLiteral("^\\d{1,6}(,\\d{1,6})*$"));
        if (!spans.match(row.param(QStringLiteral("spans"))).hasMatch() ||
            row.param(QStringLiteral("spans")).split(QLatin1Char(',')).size() != row.frameCount())
            return QStringLiteral("spans: one time span in ms per frame");
    }
    // Tested for every kind; a row without the key gets "plain" and passes.
    const QString face = row.param(QStringLiteral("face"), QStringLiteral("plain"));
    if (face != QLatin1String("plain") && face != QLatin1String("narrow"))
        return QStringLiteral("face: plain or narrow");
    // drawMeter divides the meter's length by this number. Zero passes the general range test
    // above, so it has to be stopped here.
    if (row.kind == QLatin1String("meter") && row.param(QStringLiteral("segments")).toInt() < 1)
        return QStringLiteral("segments: at least one segment");
    // Lists of boxes (x,y,w,h separated by spaces) and of numbers.
    static const QRegularExpression boxes(
        QStringLiteral("^\\d{1,4}(,\\d{1,4}){3}( \\d{1,4}(,\\d{1,4}){3})*$"));
    // boxesOf() in the renderer skips a box that does not have four numbers, so without this test
    // a slip would merely lose the box. Boxes are parted by exactly one space, as in "10,20,30,8
    // 10,40,30,8".
    for (const QString& key : {QStringLiteral("wells"), QStringLiteral("slot"), QStringLiteral("rules"),
                               QStringLiteral("titlebox")}) {
        if (row.params.contains(key) && !boxes.match(row.params.value(key)).hasMatch())
            return QStringLiteral("%1: expects boxes x,y,w,h separated by spaces").arg(key);
    }
    // Captions: "x,y,w,h:TEXT" separated by '|'.
    if (row.params.contains(QStringLiteral("captions"))) {
        // The text must not be empty or hold a "|", but it may hold further colons, since
        // panelCaptions splits at the first one only.
        static const QRegularExpression caption(QStringLiteral("^\\d{1,4}(,\\d{1,4}){3}:[^|]+$"));
        for (const QString& one : row.params.value(QStringLiteral("captions")).split(QLatin1Char('|')))
            if (!caption.match(one).hasMatch())
                return QStringLiteral("captions: expects x,y,w,h:TEXT separated by |");
    }
    // Series: "x,y,w,h,dx,dy,count[,first[,step]]:TEXT" separated by '|'; dx
    // and dy may be steps taken in turn ("14/15").
    if (row.params.contains(QStringLiteral("series"))) {
        // For example "10,20,30,8,14/15,0,4,1,2:CH %1" puts four boxes at x = 10, 24, 39 and 53,
        // the steps 14 and 15 taking turns, with the texts CH 1, CH 3, CH 5 and CH 7. A step
        // between numbers can be given only after a first number.
        static const QRegularExpression series(QStringLiteral(
            "^\\d{1,4}(,\\d{1,4}){3}(,\\d{1,4}(/\\d{1,4})*){2},\\d{1,3}(,\\d{1,4}(,\\d{1,3})?)?:[^|]+$"));
        for (const QString& one : row.params.value(QStringLiteral("series")).split(QLatin1Char('|')))
            if (!series.match(one).hasMatch())
                return QStringLiteral(
                    "series: expects x,y,w,h,dx,dy,count[,first[,step]]:TEXT separated by |");
    }
    if (row.params.contains(QStringLiteral("tops"))) {
        static const QRegularExpression numbers(QStringLiteral("^\\d{1,4}(,\\d{1,4})*$"));
        if (!numbers.match(row.params.value(QStringLiteral("tops"))).hasMatch())
            return QStringLiteral("tops: expects numbers separated by commas");
    }
    if (row.params.contains(QStringLiteral("colors"))) {
        // Covers each kind that takes the key; names and "#rrggbb" may be mixed in one list. An
        // empty part is no colour and is refused.
        for (const QString& c : row.params.value(QStringLiteral("colors")).split(QLatin1Char(','))) {
            if (!parseColour(c).isValid())
                return QStringLiteral("colors: unknown colour \"%1\"").arg(c);
        }
    }
    if (row.params.contains(QStringLiteral("at")) || row.params.contains(QStringLiteral("inset"))) {
        static const QRegularExpression numbers(QStringLiteral("^\\d{1,4}(,\\d{1,4})*$"));
        // One branch serves both keys because no kind in kindSpecs() takes the two together.
        const QString key =
            row.params.contains(QStringLiteral("at")) ? QStringLiteral("at") : QStringLiteral("inset");
        const QString value = row.params.value(key);
        // "at" is a corner x,y and "inset" a box x,y,w,h. The cutout test in parseManifest reads
        // two numbers from "at" without checking the count again, so it depends on this.
        const int expected = key == QLatin1String("at") ? 2 : 4;
        if (!numbers.match(value).hasMatch() || value.split(QLatin1Char(',')).size() != expected)
            return QStringLiteral("%1: expects %2 numbers separated by commas").arg(key).arg(expected);
    }
    return QString();
}

} // namespace

// Each entry holds the kind, its required keys and its optional keys; parseManifest refuses a key
// found in neither list. A new kind also needs a branch in renderImage, or its frames stay
// transparent, and a new key needs a test in checkValues if its form matters.
const QList<KindSpec>& kindSpecs() {
    static const QList<KindSpec> specs = {
        {QStringLiteral("panel"),
         {},
         {QStringLiteral("color"), QStringLiteral("inset"), QStringLiteral("title"),
          QStringLiteral("textsize"), QStringLiteral("gap"), QStringLiteral("wells"), QStringLiteral("slot"),
          QStringLiteral("ticks"), QStringLiteral("captions"), QStringLiteral("series"),
          QStringLiteral("rules"), QStringLiteral("titlebox")}},
        {QStringLiteral("picture"),
         {QStringLiteral("text")},
         {QStringLiteral("subtitle"), QStringLiteral("color")}},
        {QStringLiteral("cutout"), {QStringLiteral("of"), QStringLiteral("at")}, {QStringLiteral("darken")}},
        {QStringLiteral("knob"),
         {},
         {QStringLiteral("arc"), QStringLiteral("body"), QStringLiteral("center"), QStringLiteral("sweep"),
          QStringLiteral("disabled")}},
        {QStringLiteral("fader"), {}, {QStringLiteral("color")}},
        {QStringLiteral("slot"), {}, {QStringLiteral("ticks")}},
        {QStringLiteral("button"),
         {QStringLiteral("states")},
         {QStringLiteral("text"), QStringLiteral("color"), QStringLiteral("textsize")}},
        {QStringLiteral("lamp"),
         {},
         {QStringLiteral("color"), QStringLiteral("lit"), QStringLiteral("colors"), QStringLiteral("dark")}},
        {QStringLiteral("meter"),
         {QStringLiteral("segments")},
         {QStringLiteral("yellow"), QStringLiteral("red"), QStringLiteral("levels"),
          QStringLiteral("reverse")}},
        {QStringLiteral("lamps"),
         {QStringLiteral("tops"), QStringLiteral("band")},
         {QStringLiteral("color"), QStringLiteral("colors"), QStringLiteral("labels"),
          QStringLiteral("lit")}},
        {QStringLiteral("text"),
         {QStringLiteral("text")},
         {QStringLiteral("color"), QStringLiteral("textsize"), QStringLiteral("align"),
          QStringLiteral("face")}},
        {QStringLiteral("symbol"),
         {QStringLiteral("symbol"), QStringLiteral("colors")},
         {QStringLiteral("color"), QStringLiteral("text")}},
        {QStringLiteral("reverbgrid"), {QStringLiteral("spans")}, {QStringLiteral("color")}},
        {QStringLiteral("emblem"), {}, {QStringLiteral("color")}},
    };
    return specs;
}

// Gives null when no row has the name. The pointer leads into rows and must not be kept across an
// append to that list.
const ImageRow* Manifest::find(const QString& name) const {
    for (const ImageRow& row : rows) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

Manifest parseManifest(const QString& text, const QString& addOn, const QString& label, QStringList* errors) {
    Manifest manifest;
    manifest.addOn = addOn;
    // Holds accepted names only, so a name whose first row failed may still be used by a later
    // one.
    QSet<QString> names;
    // Empty lines stay in the list, which keeps the index in step with the line numbers of the
    // text.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        auto fail = [&](const QString& message) {
            errors->append(QStringLiteral("%1:%2: %3").arg(label).arg(lineNumber).arg(message));
        };
        QStringList tokens;
        QString error;
        if (!splitTokens(lines.at(i), &tokens, &error)) {
            fail(error);
            continue;
        }
        // A blank line or one with only a comment is no error.
        if (tokens.isEmpty())
            continue;
        if (tokens.size() < 4) {
            fail(QStringLiteral("expected: name WxH CxR kind [key=value ...]"));
            continue;
        }
        ImageRow row;
        row.line = lineNumber;
        row.name = tokens.at(0);
        row.kind = tokens.at(3);
        int w = 0, h = 0;
        if (!validName(row.name)) {
            fail(QStringLiteral("bad image name \"%1\"").arg(row.name));
            continue;
        }
        if (names.contains(row.name)) {
            fail(QStringLiteral("%1 is listed twice").arg(row.name));
            continue;
        }
        if (!parsePair(tokens.at(1), &w, &h, kMaxFrameSide)) {
            fail(QStringLiteral("bad frame size \"%1\"").arg(tokens.at(1)));
            continue;
        }
        row.frame = QSize(w, h);
        if (!parsePair(tokens.at(2), &row.columns, &row.rows, kMaxGridSide)) {
            fail(QStringLiteral("bad frame grid \"%1\"").arg(tokens.at(2)));
            continue;
        }
        const KindSpec* spec = specOf(row.kind);
        if (!spec) {
            fail(QStringLiteral("unknown kind \"%1\"").arg(row.kind));
            continue;
        }
        // The steps below share this flag because a continue inside their inner loops would not
        // leave the row. Once it is false no later step reports, which keeps a row to one message.
        bool good = true;
        for (int t = 4; t < tokens.size() && good; ++t) {
            // Only the first "=" separates: text=A=B gives the key text and the value A=B.
            const int eq = tokens.at(t).indexOf(QLatin1Char('='));
            const QString key = tokens.at(t).left(eq);
            // A missing "=" gives -1 and an empty key gives 0, so both are refused here.
            if (eq <= 0 || !(spec->required.contains(key) || spec->optional.contains(key))) {
                fail(QStringLiteral("%1 takes no parameter \"%2\"").arg(row.kind, tokens.at(t)));
                good = false;
            } else {
                // A key given twice keeps its last value.
                row.params.insert(key, tokens.at(t).mid(eq + 1));
            }
        }
        // Only presence counts: text= with nothing after it satisfies this test.
        for (const QString& key : spec->required) {
            if (good && !row.params.contains(key)) {
                fail(QStringLiteral("%1 needs %2=").arg(row.kind, key));
                good = false;
            }
        }
        if (good) {
            const QString problem = checkValues(row);
            if (!problem.isEmpty()) {
                fail(problem);
                good = false;
            }
        }
        if (good && row.kind == QLatin1String("cutout")) {
            // The current row is not in the manifest yet, so a cutout cannot name itself. The
            // pointer is used up before the append below.
            const ImageRow* source = manifest.find(row.param(QStringLiteral("of")));
            const QStringList at = row.param(QStringLiteral("at")).split(QLatin1Char(','));
            // Refusing a cutout as source keeps renderCutout, which renders its source through
            // renderImage, from nesting. The bounds are those of one source frame: from a 100x40
            // frame, a 30x20 cut at 70,20 just fits since 70 + 30 = 100, while 71,20 is refused.
            if (!source || source->kind == QLatin1String("cutout")) {
                fail(
                    QStringLiteral("of: %1 is not an earlier picture of this manifest").arg(row.param("of")));
                good = false;
            } else if (at.at(0).toInt() + row.frame.width() > source->frame.width() ||
                       at.at(1).toInt() + row.frame.height() > source->frame.height() ||
                       row.frameCount() != 1) {
                fail(QStringLiteral("the cut lies outside %1").arg(source->name));
                good = false;
            }
        }
        if (good) {
            names.insert(row.name);
            manifest.rows.append(row);
        }
    }
    return manifest;
}

// A file that cannot be opened gives one error and a manifest with its add-on name but no rows.
// The path serves as the label in front of the line numbers in messages.
Manifest loadManifest(const QString& path, QStringList* errors) {
    QFile file(path);
    // Only the last suffix is dropped, so "a.b.txt" gives "a.b".
    const QString addOn = QFileInfo(path).completeBaseName();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errors->append(QStringLiteral("%1: cannot be read").arg(path));
        Manifest empty;
        empty.addOn = addOn;
        return empty;
    }
    return parseManifest(QString::fromUtf8(file.readAll()), addOn, path, errors);
}

QString highDpiName(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + QStringLiteral("@2x") : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

} // namespace NSArtGen
