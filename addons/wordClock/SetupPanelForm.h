// What the slot and cascade panels of the word clock window share: the title
// and card name on the left, eight pair columns on the right, the dither
// pop-ups in the same columns, and the looks of their labels and pop-ups.
#pragma once

#include <QRect>
#include <QString>

class CPopup_zel7a;
class IMemAPI;
class QLabel;
class QWidget;

namespace NSSetupPanel {

// The two-channel pairs of one slot, rows 0 to 7.
constexpr int kRows = 8;

// chosen: the geometry inside the 594-pixel-wide panels. Title and card
// name on the left, the slot panel's format pop-ups beside them, then the
// eight pair columns.
const QRect kTitle(6, 4, 84, 24);
const QRect kCardName(6, 32, 84, 16);
constexpr int kFirstColumn = 206;
constexpr int kColumnPitch = 48;
constexpr int kColumnWidth = 44;

inline QRect column(int row, int top, int height) {
    return QRect(kFirstColumn + row * kColumnPitch, top, kColumnWidth, height);
}

// The pair code of a row: its two channel numbers, "0102" to "1516".
inline QString pairCode(int row) {
    return QString::asprintf("%02d%02d", 2 * row + 1, 2 * row + 2);
}

// The slot as the channel code at the head of a named address ("00" ...).
inline QString channelCode(int slotIndex) {
    return QString::asprintf("%02x", slotIndex);
}

// A parameter's value; 0 without a memory API or for an address it refuses.
int readValue(IMemAPI* api, int module, int parameter, int channel);

// A centred label, white on the panels' dark blue, in the dot font.
QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& geometry, const char* family);
// The title label, in the big font, grey on the title's dark grey.
QLabel* makeTitle(QWidget* parent);
// A choice pop-up that records no undo entry, white on dark blue.
CPopup_zel7a* makePopup(QWidget* parent, const QString& name, const QRect& geometry);
// Gives a pop-up an empty button text and the choices (";"-separated),
// each a group of its own.
void setChoices(CPopup_zel7a* popup, const QString& choices);

} // namespace NSSetupPanel
