// Turning a raw effect parameter value into the 8-character text the console
// shows: a 6-character value field and a 2-character unit.
#pragma once

#include "console/console_export.h"

namespace NSEffectFormat {
// Extra result bits of a formatted value: the text is a note of a time, a
// note of a frequency, or a picture rather than text.
constexpr int kNoteOfTime = 0x20;
constexpr int kNoteOfFrequency = 0x40;
constexpr int kPicture = 0x80;
} // namespace NSEffectFormat

// What some formats depend on besides the value.
struct TEffectFormatContext {
    int sampleRate = 1; // 0 44.1, 1 48, 2 88.2, 3 96 kHz
    int type = -1;      // effect type of the unit (the VRB-Q reverb time)
    int roomSize = 0;   // slot 5 of a VRB-Q unit
};

// Formats value (capped at the kind's maximum) of a kind into out (9 bytes,
// cleared here, always terminated). 1 on success with the extra bits above,
// 2 for the reverb time of a type that has none, 4 when there is no text.
ZEL7A_CONSOLE_EXPORT int formatEffectKind(int kind, int value, const TEffectFormatContext& context,
                                          char out[9]);

// Turns a right-aligned integer field into a fixed-point one in place.
ZEL7A_CONSOLE_EXPORT void insertDecimalPoint(int width, int decimals, char* field);

// The text at the maximum or the minimum end of a control of a kind, as a
// control shows it; for the times that depend on the sample rate and for
// the VRB-Q reverb time, the text for that rate, type and room size. Never
// null (an empty text for no kind).
ZEL7A_CONSOLE_EXPORT const char* effectLimitText(int kind, bool maximum, const TEffectFormatContext& context);

// Hold (kind 12) times in 0.01 ms and decay times in ms, by sample rate.
ZEL7A_CONSOLE_EXPORT int effectHoldTime(int sampleRate, int raw);
ZEL7A_CONSOLE_EXPORT int effectDecayTime(int sampleRate, int raw);
