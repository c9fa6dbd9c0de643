// What the channel-strip forms share when they build their widgets: the
// strips' font, value and name colours, borderless section frames over a
// background image, and the plain set-up of their switches. Every image is
// looked up by file name in the add-on's collection.
#pragma once

#include "addons/common/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/X_GUID_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QRect>

namespace NSStripParts {

// The family every strip form draws its texts in.
inline const char* stripFontFamily() {
    return "Kestrine Dot Font 1";
}

// The selected-channel add-on, whose window a double-click on a strip's
// channel label opens: 95304B36-33F5-4803-B8D7-8DFFC9E2C22B.
inline const X_GUID_zel7a& selectedChannelClassGuid() {
    static const X_GUID_zel7a guid(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2,
                                   0x2B);
    return guid;
}

inline QPixmap image(const char* name) {
    return NS_Utilities::loadPixmap(QLatin1String(name));
}

// Foreground on background for the widget's text roles (labels, sliders and
// line editors alike).
inline void setColours(QWidget* widget, const QColor& foreground, const QColor& background) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, foreground);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    widget->setPalette(palette);
}

// Value labels and text sliders: (165, 207, 211) on (48, 48, 112).
inline void setValueColours(QWidget* widget) {
    setColours(widget, QColor(165, 207, 211), QColor(48, 48, 112));
}

// Channel name editors: (255, 165, 165) on (48, 48, 112).
inline void setNameColours(QWidget* widget) {
    setColours(widget, QColor(255, 165, 165), QColor(48, 48, 112));
}

// Meters without a background picture show their unlit part in this colour.
inline void setMeterColours(QWidget* meter) {
    setColours(meter, QColor(20, 24, 28), QColor(20, 24, 28));
}

inline void setStripFont(QWidget* widget, int pointSize = 0) {
    QFont font = widget->font();
    font.setFamily(QLatin1String(stripFontFamily()));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    widget->setFont(font);
}

// A borderless frame at geometry inside parent, over background (none when
// null).
inline QFrame* section(QWidget* parent, const char* name, const QRect& geometry, const char* background) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    frame->setGeometry(geometry);
    if (background)
        NSAddOnFrame::setBackgroundPixmap(frame, image(background));
    return frame;
}

// A switch without keyboard focus showing the rows of one combined image.
template <class Button>
Button* button(QWidget* parent, const char* name, QPoint at, const char* combined, int subImages = 3) {
    auto* b = new Button(parent, name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("nSubImages", subImages);
    b->setCombinedImage(image(combined));
    b->move(at);
    return b;
}

} // namespace NSStripParts
