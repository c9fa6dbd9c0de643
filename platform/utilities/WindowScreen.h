// The screen an editor window is made on. A window made without a parent has
// no screen of its own until the workspace holds it or it is shown: until
// then every widget made in it, every font set on one and every painter
// opened on one asks each screen in turn which one lies under the window,
// hundreds of times while a form builds its controls. A form takes the
// screen of the editor's main window as it is made, before its first
// control: the screen whose workspace will hold it.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QWidget>
#include <type_traits>
#include <utility>

class QScreen;

namespace NS_Utilities {

// The editor's main window (the host sets it as it makes it); null: none.
ZEL7A_UTILITIES_EXPORT void setEditorMainWindow(QWidget* window);
// The screen the editor's main window is on; the primary screen while there
// is none.
ZEL7A_UTILITIES_EXPORT QScreen* editorScreen();
// Puts a window made without a parent on the editor's screen; a widget with
// a parent finds its screen through it and is left alone.
ZEL7A_UTILITIES_EXPORT void takeEditorScreen(QWidget* window);

// The base of every editor window's form (Base: QWidget, QDialog,
// QScrollArea): on the editor's screen from its making.
template <class Base> class OnEditorScreen : public Base {
public:
    template <class... Args>
    requires std::is_constructible_v<Base, Args&&...>
    explicit OnEditorScreen(Args&&... args) : Base(std::forward<Args>(args)...) { takeEditorScreen(this); }
    OnEditorScreen(const OnEditorScreen&) = delete;
    OnEditorScreen& operator=(const OnEditorScreen&) = delete;
};

} // namespace NS_Utilities
