// Two-finger panning of a scroll area, started on its viewport only.
//
// A scroll area subscribes its viewport to Qt's pan gesture, for every widget
// under it: Qt then runs every event sent to any of those widgets (a window's
// hundreds of controls, every window in the workspace) through its gesture
// recognition, walking up their parents and building its maps each time, a
// cost paid on every opening though no finger ever touches. Subscribed for the
// viewport alone, only events sent to the viewport itself are looked at: a pan
// begun on the viewport's free part still scrolls; one begun on a widget under
// it (a control, a window in the workspace) no longer does.
#pragma once

#include "platform/utilities/utilities_export.h"

class QAbstractScrollArea;

namespace NS_Utilities {

// Called once the area's viewport is its final one (setViewport subscribes
// the new viewport again for every widget under it).
ZEL7A_UTILITIES_EXPORT void panFromViewportOnly(QAbstractScrollArea* area);

} // namespace NS_Utilities
