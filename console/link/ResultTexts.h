// The one place where a result code becomes the message a user reads.
#pragma once

#include <QString>

// The fixed text of a code, or null when the code has none. Codes compare as
// signed 32-bit numbers, so 0x80000008 given as a positive long finds its row.
const char* resultCodeText(long code);

// "<text> (<code>)", the code as a signed 32-bit decimal; a code without a
// text reads "unknown error (<code>)".
QString resultCodeMessage(long code);
