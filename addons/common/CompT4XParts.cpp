/*
 * Creates the controls of a form's rows, each with the form as parent and with its place, picture
 * and number of sub-images already set. Dials and labels share the kDialX table and, like the
 * switches, take their height from the row's top, so calling them with another top repeats the
 * row. Nothing is connected to data here; the caller gets the widget back for that.
 */
#include "addons/common/CompT4XParts.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QLabel>

namespace NSCompT4X {

QLabel* panel(QWidget* form, const char* name, int y, const char* picture) {
    auto* l = new QLabel(form);
    l->setObjectName(QLatin1String(name));
    // Qt stacks later siblings on top, so a row's panel has to be made before the controls that
    // stand on it.
    l->setGeometry(0, y, 530, 60);
    NSAddOnFrame::setBackgroundPixmap(l, NSStripForm::image(picture));
    return l;
}

CDial_zel7a* dial(QWidget* form, const char* name, Dial which, int rowTop, int tableId, const char* picture) {
    auto* d = new CDial_zel7a(form, name);
    d->setGeometry(kDialX[which], rowTop + kDialY, 39, 32);
    d->setCombinedImage(NSStripForm::image(picture));
    d->setnSubImages(51);
    d->setTableId(tableId);
    d->setFocusPolicy(Qt::ClickFocus);
    return d;
}

CLabelDisplay_zel7a* label(QWidget* form, const char* name, Dial which, int rowTop, int width) {
    auto* l = new CLabelDisplay_zel7a(form, name);
    l->setObjectName(QLatin1String(name));
    // Centres the label under the 39 pixel wide dial: at kThreshold a width of 25 gives 53 + 7 =
    // 60, and 30 gives 53 + 4 = 57, the half pixel being dropped. It starts right below the dial,
    // as 15 + 32 is 47.
    l->setGeometry(kDialX[which] + (39 - width) / 2, rowTop + kLabelY, width, 9);
    l->setAutoFillBackground(true);
    NSStripForm::setColours(l, QColor(255, 255, 255), QColor(44, 43, 40));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

COnOffButton_zel7a* switchButton(QWidget* form, const char* name, int x, int rowTop, bool fixed,
                                 const char* picture) {
    auto* b = new COnOffButton_zel7a(form, name);
    b->setGeometry(x, rowTop + kSwitchY, 27, 16);
    // The geometry alone could still be changed by a later resize; this pins it.
    if (fixed)
        b->setFixedSize(27, 16);
    b->setnSubImages(2);
    b->setimagesSwapped(true);
    b->setCombinedImage(NSStripForm::image(picture));
    b->setFocusPolicy(Qt::NoFocus);
    // A click only emits clicked(): the form's slots write.
    b->setCheckable(false);
    return b;
}

StateDisplayWidget_zel7a* display(QWidget* form, const char* name, const QRect& place, int rows,
                                  const char* picture) {
    auto* d = new StateDisplayWidget_zel7a(form, name);
    d->setGeometry(place);
    d->setFixedSize(place.size());
    d->setCombinedImage(NSStripForm::image(picture));
    d->setnSubImages(rows);
    d->setLineWidth(0);
    return d;
}

CPixmapMeter_zel7a* meter(QWidget* form, const char* name, int y, const char* picture) {
    auto* m = new CPixmapMeter_zel7a(form, name);
    // Here y is the meter's own position in the form, not the top of a row.
    m->setGeometry(kMeterX, y, 117, 7);
    m->setSubDirection(CPixmapMeter_zel7a::ColImages);
    m->setCombinedImage(NSStripForm::image(picture));
    m->setnSubImages(kMeterRows);
    m->setMeterTableId(kMeterKind);
    m->setBoundList(QString());
    m->setFocusPolicy(Qt::NoFocus);
    return m;
}

} // namespace NSCompT4X
