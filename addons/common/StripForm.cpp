/*
 * Recolours widgets through their palettes and builds strip sections of fixed size with a
 * background picture.
 */
#include "addons/common/StripForm.h"

#include "platform/utilities/BackgroundPixmap.h"

#include <QPalette>

namespace NSStripForm {

void setColours(QWidget* widget, const QColor& text, const QColor& back) {
    // Editing a copy keeps the roles not named here; setColor without a group covers active,
    // inactive and disabled alike.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Base, back);
    widget->setPalette(palette);
}

QFrame* makeSection(QWidget* parent, const char* name, int y, int width, int height, const char* picture) {
    auto* section = new QFrame(parent);
    section->setObjectName(QLatin1String(name));
    section->setGeometry(0, y, width, height);
    // Equal minimum and maximum pin the size, so a later resize cannot change it.
    section->setMinimumSize(width, height);
    section->setMaximumSize(width, height);
    section->setFrameShape(QFrame::NoFrame);
    section->setFrameShadow(QFrame::Plain);
    section->setLineWidth(0);
    NS_Utilities::setBackgroundPixmap(section, image(picture));
    return section;
}

} // namespace NSStripForm
