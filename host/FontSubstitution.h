// The font families the forms name, mapped to the free fonts installed with
// the editor (DejaVu).
#pragma once

class QWidget;

namespace NSHostFonts {

void installFontSubstitutions();

// Resolves each family the forms name to the face that stands in for it, in
// the turn after window's first paint. A family that is not installed makes
// Qt ask the system for its fallbacks the first time a text is drawn in it,
// once per process; done here, that search is not part of the first window a
// user opens.
void resolveFormFamiliesAfterFirstPaint(QWidget* window);

// Whether the families have been resolved in this process.
bool formFamiliesResolved();

} // namespace NSHostFonts
