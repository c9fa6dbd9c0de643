#include "host/FontSubstitution.h"

#include <QFont>
#include <QStringList>

namespace NSHostFonts {

void installFontSubstitutions() {
    // chosen: the narrow face for the dot fonts of the strips and their
    // narrow fields, the plain face for the rest; each falls back on DejaVu
    // Sans where the condensed face is missing.
    const QStringList narrow = {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("Kestrine Dot Font 1"), narrow);
    QFont::insertSubstitutions(QStringLiteral("Kestrine Dot Font 3"), narrow);
    QFont::insertSubstitutions(QStringLiteral("Kestrine Big Font"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("DejaVu Sans")});
}

} // namespace NSHostFonts
