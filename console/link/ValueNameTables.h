// The value names and numbers of the display types: what a control shows for
// a parameter value, what a pop-up lists, and the numbers a typed value is
// matched against.
//
// A display type may hold up to four variants. Types whose lists name input
// channels have a second variant in pair order, used while the console's
// pair mode is on; the others follow the sampling rate (0 44.1 kHz,
// 1 48 kHz, 2 88.2 kHz, 3 96 kHz). A variant that does not exist falls back
// to variant 0.
#pragma once

#include <QStringList>
#include <QtGlobal>
#include <array>
#include <span>

namespace NSValueNames {

inline constexpr int kFaderPositions = 1024;
// The fader law: level in hundredths of a dB of each fader position; 0 is
// off (-32768), 823 the nominal level (0). Non-decreasing.
const std::array<qint16, kFaderPositions>& faderLevelTable();

// True for the types whose variant follows the pair mode.
bool variantFollowsPairMode(int displayType);

// The texts of a type in a variant (variant 0 when that one does not exist);
// null when the type has no table. Entries may be empty texts.
const QStringList* texts(int displayType, int variant);

// The numbers MAPI_valueFromFloat matches for a type (one variant each);
// empty when the type has none.
std::span<const float> numbers(int displayType);

// Every display type that has texts, in ascending order.
QList<int> displayTypes();
// How many variants a type holds (0 when it has no table).
int variantCount(int displayType);

} // namespace NSValueNames
