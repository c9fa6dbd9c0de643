// A tab widget whose tab bar windows can reach.
#pragma once

#include "widgets/widgets_export.h"

#include <QTabWidget>

class ZEL7A_WIDGETS_EXPORT CTabWidget_zel7a : public QTabWidget {
    Q_OBJECT
public:
    CTabWidget_zel7a(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~CTabWidget_zel7a() override;

    QTabBar* getTabBar() const { return tabBar(); }
};
