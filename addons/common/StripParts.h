// What the stereo and matrix strip forms add to the strip form helpers
// (StripForm.h): the strips' font and the name editors' and meters'
// colours.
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

} // namespace NSStripParts
