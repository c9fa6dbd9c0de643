// The font families the forms name, mapped to the free fonts installed with
// the editor (DejaVu).
#pragma once

namespace NSHostFonts {

void installFontSubstitutions();

} // namespace NSHostFonts
