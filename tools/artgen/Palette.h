// The console look shared by every generated image: dark panels, light
// legends, state colours by function.
#pragma once

#include <QColor>
#include <QString>

namespace NSArtGen {

namespace Look {
inline const QColor panel(0x20, 0x24, 0x28);
inline const QColor inset(0x2a, 0x2f, 0x35);
inline const QColor edge(0x3e, 0x45, 0x4d);
inline const QColor body(0x2b, 0x30, 0x36);
inline const QColor rim(0x55, 0x5e, 0x68);
inline const QColor legend(0xd8, 0xdd, 0xe3);
inline const QColor legendDark(0x10, 0x12, 0x14);
inline const QColor legendDisabled(0x5a, 0x60, 0x68);
inline const QColor slotFloor(0x0e, 0x10, 0x13);
inline const QColor tick(0x6b, 0x73, 0x7c);
inline const QColor meterGreen(0x3c, 0xcf, 0x4e);
inline const QColor meterYellow(0xf2, 0xd2, 0x30);
inline const QColor meterRed(0xe8, 0x38, 0x3d);
// chosen: the least pixel size an image writes a text at (a cap height of about 6 px).
inline constexpr int leastTextPixels = 8;
// chosen: the air a key's legend keeps inside the key's border, in frame pixels.
inline constexpr qreal legendAir = 1;
// chosen: the closest a key's legend may set its letters to fit its key (pixels between letters).
inline constexpr qreal closestLetterSpacing = -0.5;
// Unlit segments and lamps keep this share of their colour.
inline constexpr double unlitShare = 0.24;
} // namespace Look

// Named function colours ("green", "orange" ...) or "#rrggbb"; invalid for
// anything else.
QColor parseColour(const QString& text);

} // namespace NSArtGen
