// What the strip forms add to the strip form helpers (StripForm.h): the
// strips' font, the name editors' and meters' colours, and how many buses a
// surround format takes.
#pragma once

#include "addons/common/StripForm.h"

#include <QFont>

namespace NSStripParts {

// The family every strip form draws its texts in.
inline const char* stripFontFamily() {
    return "Kestrine Dot Font 1";
}

inline void setStripFont(QWidget* widget, int pointSize = 0) {
    QFont font = widget->font();
    font.setFamily(QLatin1String(stripFontFamily()));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    widget->setFont(font);
}

// Channel name editors: (255, 165, 165) on (48, 48, 112).
inline void setNameColours(QWidget* widget) {
    NSStripForm::setColours(widget, QColor(255, 165, 165), QColor(48, 48, 112));
}

// Meters without a background picture show their unlit part in this colour.
inline void setMeterColours(QWidget* meter) {
    NSStripForm::setColours(meter, QColor(20, 24, 28), QColor(20, 24, 28));
}

// How many buses a surround format uses (1 3.1, 2 5.1, 3 6.1; 0 for no
// surround or another format).
constexpr int surroundBusCount(int format) {
    switch (format) {
    case 1:
        return 4;
    case 2:
        return 6;
    case 3:
        return 7;
    default:
        return 0;
    }
}

} // namespace NSStripParts
