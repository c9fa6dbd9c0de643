// What the stereo and matrix strip forms add to the strip form helpers
// (StripForm.h): the strips' font, the name editors' and meters' colours,
// and the selected-channel add-on their channel labels open.
#pragma once

#include "addons/common/StripForm.h"
#include "platform/utilities/X_GUID_zel7a.h"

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

// The selected-channel add-on, whose window a double-click on a strip's
// channel label opens: 95304B36-33F5-4803-B8D7-8DFFC9E2C22B.
inline const X_GUID_zel7a& selectedChannelClassGuid() {
    static const X_GUID_zel7a guid(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2,
                                   0x2B);
    return guid;
}

} // namespace NSStripParts
