#include "platform/utilities/WindowScreen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace NS_Utilities {

namespace {

// Read and written on the GUI thread only, as every widget is.
QPointer<QWidget>& mainWindow() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void setEditorMainWindow(QWidget* window) {
    mainWindow() = window;
}

QScreen* editorScreen() {
    if (const QWidget* main = mainWindow())
        return main->screen();
    return QGuiApplication::primaryScreen();
}

void takeEditorScreen(QWidget* window) {
    if (window && !window->parentWidget())
        window->setScreen(editorScreen());
}

} // namespace NS_Utilities
