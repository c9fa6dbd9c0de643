/*
 * Applies the optional name and window flags after construction, because QTabWidget's constructor
 * takes only a parent.
 */
#include "widgets/controls/CTabWidget_zel7a.h"

CTabWidget_zel7a::CTabWidget_zel7a(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTabWidget(parent) {
    if (name)
        setObjectName(QLatin1String(name));
    if (flags)
        setWindowFlags(flags);
}

CTabWidget_zel7a::~CTabWidget_zel7a() = default;
