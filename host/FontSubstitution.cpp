#include "host/FontSubstitution.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace NSHostFonts {

namespace {

// chosen: the narrow face for the dot fonts of the strips and their narrow
// fields, the plain face for the rest; each falls back on DejaVu Sans where
// the condensed face is missing.
const struct {
    const char* family;
    bool narrow;
} kFormFamilies[] = {
    {"Kestrine Dot Font 1", true},
    {"Kestrine Dot Font 3", true},
    {"Kestrine Big Font", false},
    {"Arial", false},
};

// chosen: the size the strips and most forms draw in, so that the face that
// stands in is loaded at that size too.
constexpr int kFormPointSize = 8;

bool resolved = false;

void resolveFormFamilies() {
    if (resolved)
        return;
    resolved = true;
    for (const auto& form : kFormFamilies) {
        // Measuring a text loads the face, after the search, and the shaper's code for words: a
        // single character takes a shorter way through it.
        const QFontMetrics metrics(QFont(QLatin1String(form.family), kFormPointSize));
        metrics.horizontalAdvance(QStringLiteral("GAIN -10.00dB"));
    }
}

// Waits for the window's first paint, then for the turn after it.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), &resolveFormFamilies);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void installFontSubstitutions() {
    const QStringList narrow = {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
    const QStringList plain = {QStringLiteral("DejaVu Sans")};
    for (const auto& form : kFormFamilies)
        QFont::insertSubstitutions(QLatin1String(form.family), form.narrow ? narrow : plain);
}

void resolveFormFamiliesAfterFirstPaint(QWidget* window) {
    if (!resolved && window)
        new FirstPaintWatch(window);
}

bool formFamiliesResolved() {
    return resolved;
}

} // namespace NSHostFonts
