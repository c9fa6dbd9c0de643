// The layer menu of a channel-strip window: one checkable entry per layer,
// checked while the layer is shown; choosing an entry shows or hides that
// layer in every strip. It reads and changes the window only through
// layerBase_zel7a.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QObject>

class QMenu;
class QPoint;
class layerBase_zel7a;

class ZEL7A_UTILITIES_EXPORT CLayerHandler : public QObject {
    Q_OBJECT
public:
    explicit CLayerHandler(QObject* window);

    // Shows the window's layer menu at position (global) and applies the choice.
    static void executeLayerMenu(CLayerHandler* handler, layerBase_zel7a* window, const QPoint& position);
    // Fills menu with the window's layers; each entry's data is its layer
    // number; a layer without a name gets no entry. Answers how many layers
    // the window has.
    static int fillLayerMenu(layerBase_zel7a* window, QMenu& menu);
    // Applies a chosen entry of a filled menu (null: nothing chosen).
    static void applyChoice(layerBase_zel7a* window, const class QAction* chosen);
};
