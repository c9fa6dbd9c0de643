/*
 * Builds the empty two-page shell of the DCA/mute group window: the base class makes the layout,
 * tab widget and stack, and the constructor copies their pointers into its own members before it
 * uses them.
 */
#include "addons/dcaMute/DCA_MUTE_Group_Assign.h"

#include "addons/common/TabWindowForm.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QStackedWidget>

namespace NSDcaMute {

DCA_MUTE_Group_Assign::DCA_MUTE_Group_Assign(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : TabWindowBase(parent, flags, name, "DCA_MUTE_Group_Assign", QSize(578, 598), QSize(666, 598),
                    {"DCA_MUTE_Group_AssignLayout", "cOrlanDcaMuteTabWidget", "widgetStack1",
                     QColor(58, 58, 71), 130}) {
    setMaximumSize(32767, 32767);
    const NSTabCommon::TabForm& form = tabForm();
    DCA_MUTE_Group_AssignLayout = form.layout;
    cOrlanDcaMuteTabWidget = form.tabs;
    widgetStack1 = form.stack;
    cOrlanDcaMuteTabWidget->setAnchorMarginBottom(15);
    NSTabCommon::fillColour(widgetStack1, QColor(58, 58, 71));
    widgetStack1->setLineWidth(1);
    widgetStack1->setContentsMargins(0, 0, 0, 0);
    widgetStack1->setMidLineWidth(0);

    page1 = new QWidget(widgetStack1);
    page1->setObjectName(QStringLiteral("page1"));
    // The index fixes the page order, which has to match the order of the titles in
    // languageChange: page1 at 0 goes with the first tab, page2 at 1 with the second.
    widgetStack1->insertWidget(0, page1);
    page2 = new QWidget(widgetStack1);
    page2->setObjectName(QStringLiteral("page2"));
    widgetStack1->insertWidget(1, page2);

    languageChange();
    resize(sizeHint());
}

DCA_MUTE_Group_Assign::~DCA_MUTE_Group_Assign() = default;

IMemAPI* DCA_MUTE_Group_Assign::GetMemAPI() {
    return nullptr;
}

void DCA_MUTE_Group_Assign::postInitialize(IMemAPI&) {}

void DCA_MUTE_Group_Assign::languageChange() {
    setWindowTitle(tr("DCA/Mute Group"));
    // One string carries both tab titles, separated by the semicolon, so a translation has to keep
    // it.
    cOrlanDcaMuteTabWidget->setTitleString(tr("DCA GROUP ASSIGN;MUTE GROUP ASSIGN"));
}

} // namespace NSDcaMute
