// Background pictures of form widgets and the editor-window marker: the
// shared helpers of the utilities library under the frame's names. Every
// editor window of an add-on calls markEditorWindow(this) when it is made,
// so that the controls in it can hand it the keyboard focus.
#pragma once

#include "platform/utilities/BackgroundPixmap.h"

namespace NSAddOnFrame {

using NS_Utilities::backgroundPixmap;
using NS_Utilities::markEditorWindow;
using NS_Utilities::setBackgroundPixmap;

} // namespace NSAddOnFrame
