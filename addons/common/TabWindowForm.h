// The form of a window that gathers pages under a row of tabs: the grey ground and the dot font,
// a grid holding the tab widget, and the stack of pages on the tab widget's page area. Each window
// gives its own names and the rest of its tab widget's and stack's looks.
#pragma once

#include <QColor>

class CKNTabWidget_zel7a;
class QGridLayout;
class QStackedWidget;
class QWidget;

namespace NSTabCommon {

struct TabForm {
    QGridLayout* layout;
    CKNTabWidget_zel7a* tabs;
    QStackedWidget* stack;
};

// The object names of the form's layout, tab widget and stack, the tab widget's ground colour and
// the width of a tab.
struct TabFormLook {
    const char* layout;
    const char* tabs;
    const char* stack;
    QColor tabsColour;
    int tabWidth;
};

TabForm buildTabForm(QWidget* window, const TabFormLook& look);

// Fills widget's background with colour.
void fillColour(QWidget* widget, const QColor& colour);

} // namespace NSTabCommon
