// Background pictures of form widgets. A picture is drawn with its top left
// at the widget's own origin, under the widget's contents (a label's text
// stays on top), whatever the widget's parent paints.
#pragma once

#include <QPixmap>

class QWidget;

namespace NSAddOnFrame {

// A null pixmap removes the picture.
void setBackgroundPixmap(QWidget* widget, const QPixmap& pixmap);
QPixmap backgroundPixmap(const QWidget* widget);

} // namespace NSAddOnFrame
