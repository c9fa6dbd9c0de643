// The form of a window that gathers pages under a row of tabs: the grey ground and the dot font,
// a grid holding the tab widget, and the stack of pages on the tab widget's page area. Each window
// gives its own names and the rest of its tab widget's and stack's looks.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QColor>
#include <QSize>
#include <QWidget>

class CKNTabWidget_zel7a;
class QGridLayout;
class QStackedWidget;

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

// A tab window's base: its object name (defaultName without one), never
// smaller than its minimum size, the tab form built, and the tab widget
// raising the page of the tab chosen. It opens at its opening size; the
// window sets its texts and then resizes to sizeHint().
class TabWindowBase : public NS_Utilities::OnEditorScreen<QWidget> {
public:
    TabWindowBase(QWidget* parent, Qt::WindowFlags flags, const char* name, const char* defaultName,
                  const QSize& minimum, const QSize& opening, const TabFormLook& look);

    // The size the window opens at, also where the host places it.
    QSize sizeHint() const override;

protected:
    const TabForm& tabForm() const { return m_form; }

private:
    QSize m_opening;
    TabForm m_form;
};

} // namespace NSTabCommon
