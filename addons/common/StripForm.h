// What the channel-strip forms share: borderless fixed-size sections over
// their pictures, the strips' on/off keys, and the colours of their labels.
// Every strip form (input, mix, stereo, matrix, DCA) builds its column from
// these.
#pragma once

#include "platform/utilities/NS_Utilities.h"

#include <QColor>
#include <QFrame>

namespace NSStripForm {

// Value labels and text sliders: this text colour on this background.
inline const QColor kLabelText(165, 207, 211);
inline const QColor kLabelBack(48, 48, 112);

// The named picture of the add-on's collection (null when there is none).
inline QPixmap image(const char* name) {
    return NS_Utilities::loadPixmap(QLatin1String(name));
}

// Text and background colours of a label, text slider or line edit.
void setColours(QWidget* widget, const QColor& text, const QColor& back);
inline void setLabelColours(QWidget* widget) {
    setColours(widget, kLabelText, kLabelBack);
}

// A section of a strip: a frame without border, fixed at width x height, at
// (0, y) in parent, over its picture.
QFrame* makeSection(QWidget* parent, const char* name, int y, int width, int height, const char* picture);

// A strip's on/off key (COnOffButton_zel7a or a button built on it): 35 x 11
// at (x, y), the picture cut in three rows (on, off, pressed), no keyboard
// focus, no text of its own.
template <class Button> Button* makeKey(QWidget* parent, const char* name, int x, int y, const char* picture) {
    auto* key = new Button(parent, name);
    key->setGeometry(x, y, 35, 11);
    key->setFixedSize(35, 11);
    key->setFocusPolicy(Qt::NoFocus);
    key->setnSubImages(3);
    key->setCombinedImage(image(picture));
    key->setText(QString());
    return key;
}

} // namespace NSStripForm
