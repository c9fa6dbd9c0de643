// What the library list form and the scene list form build alike: their buttons, the file bar,
// the look of their lists and of the form.
#pragma once

#include <QFont>
#include <QSize>

class CLabelDisplay_zel7a;
class CListWidge_zel7a;
class COnOffButton_zel7a;
class QFrame;
class QWidget;

namespace NSLibTemplateForm {

QFont withFamily(QFont font, const char* family, int points = 0);
// A button of the form: its picture with sub-images, no keyboard focus.
COnOffButton_zel7a* makeButton(QWidget* parent, const char* name, const char* picture, int subImages, bool swapped,
                               bool disabledImage, const QSize& size);
// The lists' font, extended selection and 20-pixel rows.
void styleList(CListWidge_zel7a* list);
template <class List>
List* makeList(QWidget* parent, const char* name) {
    auto* list = new List(parent, name);
    styleList(list);
    return list;
}
// The forms' dark background and white texts.
void paintBackground(QWidget* form);
// "frame5": the file name and the open, save, save-as and close buttons over their picture.
QFrame* makeFileBar(QWidget* parent, CLabelDisplay_zel7a** display, COnOffButton_zel7a** open,
                    COnOffButton_zel7a** save, COnOffButton_zel7a** saveAs, COnOffButton_zel7a** close);

} // namespace NSLibTemplateForm
