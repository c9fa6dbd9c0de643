// Background pictures of widgets, shared by the controls and the editor
// windows. A picture is drawn with its top left at the widget's own origin,
// under the widget's contents (a label's text stays on top), whatever the
// widget's parent paints.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QPixmap>
#include <optional>

class QPainter;
class QPaintEvent;
class QRegion;
class QWidget;

namespace NS_Utilities {

// A null pixmap removes the picture. A widget is given the picture by a painter object of its
// own that sees its paint events first, unless its class keeps the picture itself (below).
ZEL7A_UTILITIES_EXPORT void setBackgroundPixmap(QWidget* widget, const QPixmap& pixmap);
ZEL7A_UTILITIES_EXPORT QPixmap backgroundPixmap(const QWidget* widget);

// A widget class made by the hundred (a strip form's sections) keeps its background picture
// itself and paints it first thing in its paintEvent, with paintOwnBackground: giving it a
// picture then makes no painter object and installs no event filter on it. The picture is still
// set and read with setBackgroundPixmap and backgroundPixmap.
class ZEL7A_UTILITIES_EXPORT OwnBackgroundPixmap {
public:
    virtual ~OwnBackgroundPixmap();

protected:
    // Draws the picture over what event leaves to paint, as a painter object would; nothing
    // without a picture.
    void paintOwnBackground(QWidget* self, const QPaintEvent* event) const;

private:
    friend void setBackgroundPixmap(QWidget* widget, const QPixmap& pixmap);
    friend QPixmap backgroundPixmap(const QWidget* widget);
    QPixmap m_backgroundPixmap;
};

// The pixel ratio of the painter's device, when all the painter adds to it is a move by whole device
// pixels (a picture of that ratio lands on the device pixel for pixel); none otherwise.
ZEL7A_UTILITIES_EXPORT std::optional<qreal> plainPixelRatio(const QPainter& painter);

// Draws pixmap with its top left at the painter's origin over what region (a paint event's) leaves
// to paint. Where opaque children cover part of a widget, that is several rectangles: drawn into
// that shape at once, a picture goes pixel by pixel through Qt's general blending, which Qt hands
// out to its thread pool when large; drawn rectangle by rectangle, each is a plain copy (without
// smoothing where the picture lands pixel for pixel, for the same reason).
ZEL7A_UTILITIES_EXPORT void drawPixmapIn(QPainter& painter, const QRegion& region, const QPixmap& pixmap);

// Editor windows carry a marker so that controls can find the window they
// sit in without knowing its class: the add-on frame sets it on every editor
// window it makes.
ZEL7A_UTILITIES_EXPORT void markEditorWindow(QWidget* window);
ZEL7A_UTILITIES_EXPORT bool isEditorWindow(const QWidget* widget);
// The nearest ancestor of widget (not widget itself) that carries the
// marker, or null.
ZEL7A_UTILITIES_EXPORT QWidget* editorWindowAbove(const QWidget* widget);

} // namespace NS_Utilities
