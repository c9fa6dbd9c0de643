#include "addons/libtemplate/LibTemplateFormParts.h"

#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CListWidge_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QFrame>

namespace NSLibTemplateForm {

QFont withFamily(QFont font, const char* family, int points) {
    font.setFamily(QLatin1String(family));
    if (points > 0)
        font.setPointSize(points);
    return font;
}

COnOffButton_zel7a* makeButton(QWidget* parent, const char* name, const char* picture, int subImages, bool swapped,
                               bool disabledImage, const QSize& size) {
    auto* button = new COnOffButton_zel7a(parent, name);
    button->setnSubImages(subImages);
    button->setimagesSwapped(swapped);
    button->setHasDisableImage(disabledImage);
    button->setCombinedImage(NS_Utilities::loadPixmap(QLatin1String(picture)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(size);
    return button;
}

void styleList(CListWidge_zel7a* list) {
    list->setFont(withFamily(list->font(), "Kestrine Big Font"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setRowHeight(20);
}

void paintBackground(QWidget* form) {
    form->setAutoFillBackground(true);
    QPalette p = form->palette();
    p.setColor(QPalette::Window, QColor(67, 68, 78));
    p.setColor(QPalette::WindowText, Qt::white);
    form->setPalette(p);
}

QFrame* makeFileBar(QWidget* parent, CLabelDisplay_zel7a** display, COnOffButton_zel7a** open,
                    COnOffButton_zel7a** save, COnOffButton_zel7a** saveAs, COnOffButton_zel7a** close) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("frame5"));
    bar->setFixedSize(182, 40);
    bar->setAutoFillBackground(true);
    QPalette colours = bar->palette();
    colours.setBrush(QPalette::Window, NS_Utilities::loadPixmap(QStringLiteral("scne_win_back_filesave.png")));
    bar->setPalette(colours);
    *display = new CLabelDisplay_zel7a(bar, "lblDisplay");
    (*display)->setGeometry(2, 2, 178, 16);
    *open = makeButton(bar, "onoffFileOpen", "scne_psw_open.png", 2, true, false, QSize(42, 16));
    *save = makeButton(bar, "onoffFileSave", "scne_psw_save.png", 2, true, false, QSize(42, 16));
    *saveAs = makeButton(bar, "onoffFileSaveAs", "scne_psw_saveas.png", 2, true, false, QSize(42, 16));
    *close = makeButton(bar, "onoffFileClose", "scne_psw_close.png", 2, true, false, QSize(42, 16));
    (*open)->move(2, 21);
    (*save)->move(47, 21);
    (*saveAs)->move(92, 21);
    (*close)->move(137, 21);
    return bar;
}

} // namespace NSLibTemplateForm
