/*
 * Lays out a window whose pages sit under a row of tabs, and supplies the base class for such
 * windows. The TabWindowBase constructor names the window, sets its minimum size, has buildTabForm
 * make the grid, tab widget and stack, then links tab changes to the stack. No page is added here;
 * a derived class reaches the stack through tabForm().
 */
#include "addons/common/TabWindowForm.h"

#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QGridLayout>
#include <QStackedWidget>

namespace NSTabCommon {

namespace {

// chosen: the stack fills the tab widget's page area below the tabs (the
// tab widget keeps its right and bottom margins free when it resizes).
const QPoint kStackPosition(10, 28);

} // namespace

void fillColour(QWidget* widget, const QColor& colour) {
    // The palette is changed as a copy, so the colour takes effect through setPalette; auto-fill
    // is what makes a plain child widget paint it.
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

TabForm buildTabForm(QWidget* window, const TabFormLook& look) {
    fillColour(window, QColor(102, 102, 102));
    QFont family = window->font();
    family.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    window->setFont(family);

    TabForm form{};
    form.layout = new QGridLayout(window);
    form.layout->setObjectName(QLatin1String(look.layout));
    form.layout->setContentsMargins(11, 11, 11, 11);
    form.layout->setSpacing(6);

    form.tabs = new CKNTabWidget_zel7a(window, look.tabs);
    fillColour(form.tabs, look.tabsColour);
    form.tabs->setTabWidth(look.tabWidth);
    form.tabs->setEnblFontColor(QColor(255, 255, 255));
    form.tabs->setDisablFontColor(QColor(170, 170, 170));
    form.tabs->setAnchor(true);
    form.tabs->setWidgetStackAnchor(true);
    form.tabs->setTabBGColour(QColor(102, 102, 102));

    form.stack = new QStackedWidget(form.tabs);
    form.stack->setObjectName(QLatin1String(look.stack));
    form.stack->move(kStackPosition);
    form.layout->addWidget(form.tabs, 0, 0);
    return form;
}

TabWindowBase::TabWindowBase(QWidget* parent, Qt::WindowFlags flags, const char* name,
                             const char* defaultName, const QSize& minimum, const QSize& opening,
                             const TabFormLook& look)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags), m_opening(opening) {
    setObjectName(QString::fromUtf8(name ? name : defaultName));
    setMinimumSize(minimum);
    m_form = buildTabForm(this, look);
    // Tab n raises page n, so pages must join the stack in the order of the tabs.
    connect(m_form.tabs, &CKNTabWidget_zel7a::tabChanged, m_form.stack, &QStackedWidget::setCurrentIndex);
}

QSize TabWindowBase::sizeHint() const {
    // Takes the larger value per dimension: a layout hint of 500x300 with an opening size of
    // 400x350 gives 500x350.
    return QWidget::sizeHint().expandedTo(m_opening);
}

} // namespace NSTabCommon
