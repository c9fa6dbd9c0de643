// The controls of the COMPT4X and COMPT4XS editors' rows, made with the
// settings both forms share: dials of 51 knob positions, white value labels
// on the panel's dark grey, two-picture switches that never toggle, the knee
// display of three pictures and meters of 20 pictures on the console's level
// table 1110.
#pragma once

#include <QRect>

class CDial_zel7a;
class CLabelDisplay_zel7a;
class COnOffButton_zel7a;
class CPixmapMeter_zel7a;
class QLabel;
class QWidget;
class StateDisplayWidget_zel7a;

namespace NSCompT4X {

// The five dials of a row, left to right, and where they stand.
enum Dial { kThreshold, kAttack, kRelease, kRatio, kOutput, kDialCount };
inline constexpr int kDialX[kDialCount] = {53, 176, 227, 279, 327};
inline constexpr int kDialY = 15;
inline constexpr int kLabelY = 47;
inline constexpr int kSwitchY = 41;
inline constexpr int kMeterX = 391;
inline constexpr int kMeterKind = 1110;
inline constexpr int kMeterRows = 20;

// The panel picture of a row at y.
QLabel* panel(QWidget* form, const char* name, int y, const char* picture);
// A dial at its place in the row at y (top of the row), with its table id.
CDial_zel7a* dial(QWidget* form, const char* name, Dial which, int rowTop, int tableId, const char* picture);
// The value label under a dial: 30 or 25 pixels wide.
CLabelDisplay_zel7a* label(QWidget* form, const char* name, Dial which, int rowTop, int width);
// A switch at x on the row's switch line; fixed to 27 x 16 when fixed.
COnOffButton_zel7a* switchButton(QWidget* form, const char* name, int x, int rowTop, bool fixed,
                                 const char* picture);
// A display of rows of picture at place; fixed to that size.
StateDisplayWidget_zel7a* display(QWidget* form, const char* name, const QRect& place, int rows,
                                  const char* picture);
// A 117 x 7 meter at (kMeterX, y).
CPixmapMeter_zel7a* meter(QWidget* form, const char* name, int y, const char* picture);

} // namespace NSCompT4X
