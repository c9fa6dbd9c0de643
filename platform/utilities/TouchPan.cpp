#include "platform/utilities/TouchPan.h"

#include <QAbstractScrollArea>

namespace NS_Utilities {

void panFromViewportOnly(QAbstractScrollArea* area) {
    // Grabbing again replaces the flags the area subscribed its viewport with.
    if (area && area->viewport())
        area->viewport()->grabGesture(Qt::PanGesture, Qt::DontStartGestureOnChildren);
}

} // namespace NS_Utilities
