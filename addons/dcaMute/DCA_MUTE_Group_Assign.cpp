#include "addons/dcaMute/DCA_MUTE_Group_Assign.h"

#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QGridLayout>
#include <QStackedWidget>

namespace NSDcaMute {

namespace {

void fillColour(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

// chosen: the stack fills the tab widget's page area below the tabs (the
// tab widget keeps its right and bottom margins free when it resizes).
const QPoint kStackPosition(10, 28);

} // namespace

DCA_MUTE_Group_Assign::DCA_MUTE_Group_Assign(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("DCA_MUTE_Group_Assign"));
    setMinimumSize(kMinimumSize);
    setMaximumSize(32767, 32767);
    fillColour(this, QColor(102, 102, 102));
    QFont family = font();
    family.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(family);

    DCA_MUTE_Group_AssignLayout = new QGridLayout(this);
    DCA_MUTE_Group_AssignLayout->setObjectName(QStringLiteral("DCA_MUTE_Group_AssignLayout"));
    DCA_MUTE_Group_AssignLayout->setContentsMargins(11, 11, 11, 11);
    DCA_MUTE_Group_AssignLayout->setSpacing(6);

    cOrlanDcaMuteTabWidget = new CKNTabWidget_zel7a(this, "cOrlanDcaMuteTabWidget");
    fillColour(cOrlanDcaMuteTabWidget, QColor(58, 58, 71));
    cOrlanDcaMuteTabWidget->setTabWidth(130);
    cOrlanDcaMuteTabWidget->setEnblFontColor(QColor(255, 255, 255));
    cOrlanDcaMuteTabWidget->setDisablFontColor(QColor(170, 170, 170));
    cOrlanDcaMuteTabWidget->setAnchor(true);
    cOrlanDcaMuteTabWidget->setAnchorMarginBottom(15);
    cOrlanDcaMuteTabWidget->setWidgetStackAnchor(true);
    cOrlanDcaMuteTabWidget->setTabBGColour(QColor(102, 102, 102));

    widgetStack1 = new QStackedWidget(cOrlanDcaMuteTabWidget);
    widgetStack1->setObjectName(QStringLiteral("widgetStack1"));
    fillColour(widgetStack1, QColor(58, 58, 71));
    widgetStack1->setLineWidth(1);
    widgetStack1->setContentsMargins(0, 0, 0, 0);
    widgetStack1->setMidLineWidth(0);
    widgetStack1->move(kStackPosition);

    page1 = new QWidget(widgetStack1);
    page1->setObjectName(QStringLiteral("page1"));
    widgetStack1->insertWidget(0, page1);
    page2 = new QWidget(widgetStack1);
    page2->setObjectName(QStringLiteral("page2"));
    widgetStack1->insertWidget(1, page2);

    DCA_MUTE_Group_AssignLayout->addWidget(cOrlanDcaMuteTabWidget, 0, 0);
    languageChange();
    resize(sizeHint());

    connect(cOrlanDcaMuteTabWidget, &CKNTabWidget_zel7a::tabChanged, widgetStack1,
            &QStackedWidget::setCurrentIndex);
}

DCA_MUTE_Group_Assign::~DCA_MUTE_Group_Assign() = default;

QSize DCA_MUTE_Group_Assign::sizeHint() const {
    return QWidget::sizeHint().expandedTo(kOpeningSize);
}

IMemAPI* DCA_MUTE_Group_Assign::GetMemAPI() {
    return nullptr;
}

void DCA_MUTE_Group_Assign::postInitialize(IMemAPI&) {}

void DCA_MUTE_Group_Assign::languageChange() {
    setWindowTitle(tr("DCA/Mute Group"));
    cOrlanDcaMuteTabWidget->setTitleString(tr("DCA GROUP ASSIGN;MUTE GROUP ASSIGN"));
}

} // namespace NSDcaMute
