// The DCA/mute group window's form: a tab widget over a stack of two empty
// pages, "DCA GROUP ASSIGN" and "MUTE GROUP ASSIGN". Changing the tab
// raises its page.
#pragma once

#include "addons/common/TabWindowForm.h"

class CKNTabWidget_zel7a;
class IMemAPI;
class QGridLayout;
class QStackedWidget;

namespace NSDcaMute {

class DCA_MUTE_Group_Assign : public NSTabCommon::TabWindowBase {
    Q_OBJECT

public:
    DCA_MUTE_Group_Assign(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~DCA_MUTE_Group_Assign() override;

    // The form holds none; the window returns its own.
    virtual IMemAPI* GetMemAPI();

    CKNTabWidget_zel7a* cOrlanDcaMuteTabWidget;
    QStackedWidget* widgetStack1;
    QWidget* page1;
    QWidget* page2;

public slots:
    virtual void postInitialize(IMemAPI& memAPI);
    virtual void languageChange();

protected:
    QGridLayout* DCA_MUTE_Group_AssignLayout;
};

} // namespace NSDcaMute
