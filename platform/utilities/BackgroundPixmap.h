// Background pictures of widgets, shared by the controls and the editor
// windows. A picture is drawn with its top left at the widget's own origin,
// under the widget's contents (a label's text stays on top), whatever the
// widget's parent paints.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QPixmap>

class QWidget;

namespace NS_Utilities {

// A null pixmap removes the picture.
ZEL7A_UTILITIES_EXPORT void setBackgroundPixmap(QWidget* widget, const QPixmap& pixmap);
ZEL7A_UTILITIES_EXPORT QPixmap backgroundPixmap(const QWidget* widget);

// Editor windows carry a marker so that controls can find the window they
// sit in without knowing its class: the add-on frame sets it on every editor
// window it makes.
ZEL7A_UTILITIES_EXPORT void markEditorWindow(QWidget* window);
ZEL7A_UTILITIES_EXPORT bool isEditorWindow(const QWidget* widget);
// The nearest ancestor of widget (not widget itself) that carries the
// marker, or null.
ZEL7A_UTILITIES_EXPORT QWidget* editorWindowAbove(const QWidget* widget);

} // namespace NS_Utilities
