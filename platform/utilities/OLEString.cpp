/*
 * Puts a copy of a text on the heap and frees it; freeing null does nothing.
 */
#include "platform/utilities/OLEString.h"

OLEString CreateOLEString(const QString& text) {
    return new QString(text);
}

void FreeOLEString(OLEString text) {
    delete text;
}
