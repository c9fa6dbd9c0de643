// What the library list form and the scene list form build alike: their buttons, the file bar,
// the look of their lists and of the form.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QSize>
#include <functional>
#include <initializer_list>

class CLabelDisplay_zel7a;
class CListWidge_zel7a;
class COnOffButton_zel7a;
class QFrame;
class QGridLayout;
class QLabel;
class QSplitter;
class QVBoxLayout;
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

// Widgets of the button column, top to bottom, centred.
void placeButtons(QVBoxLayout* column, std::initializer_list<QWidget*> widgets);
// The first row of each list current and selected, the lists shown as without focus.
void selectFirstRowsUnfocused(std::initializer_list<CListWidge_zel7a*> lists);

// The widgets both list forms build alike, under the names the forms give them: a splitter with
// the file pane (the file bar, the form's lists, "FILE") and the console pane (a space as high
// as the file bar, the form's lists, "INTERNAL DATA"), and right of it the column of the
// operation buttons.
struct FormWidgets {
    // Makes a pane's lists in the pane's frame and answers the widget the pane stretches.
    using MakeLists = std::function<QWidget*(QFrame*)>;

    // Builds them on the form into its grid layout. The operation buttons are made here and
    // placed by the form, top to bottom, into the column answered (a stretch goes last).
    QVBoxLayout* buildFormWidgets(QWidget* form, QGridLayout* layout, const MakeLists& fileLists,
                                  const MakeLists& consoleLists);
    // The operation buttons a list drives; protect only where the window protects entries.
    void bindOperations(CListWidge_zel7a* list, bool protect) const;
    // The file name's font.
    void setFileNameFont() const;
    // The window title and the panes' titles.
    void nameForm(QWidget* form) const;
    // The forms' smallest and first sizes, once their texts are set.
    static void sizeForm(QWidget* form);
    // The file buttons and the operation buttons run the form's slots of the same names.
    template <class Form>
    static void connectButtons(Form* form);

    QSplitter* splitter5;
    QFrame* frame82;
    QFrame* frame5;
    COnOffButton_zel7a* onoffFileOpen;
    COnOffButton_zel7a* onoffFileClose;
    COnOffButton_zel7a* onoffFileSave;
    COnOffButton_zel7a* onoffFileSaveAs;
    CLabelDisplay_zel7a* lblDisplay;
    QLabel* textLabel1;
    QFrame* frame82_2;
    QLabel* textLabel2;
    QFrame* frame62;
    COnOffButton_zel7a* onoffProtect;
    COnOffButton_zel7a* onoffUndo;
    COnOffButton_zel7a* onoffClear;
    COnOffButton_zel7a* onoffStore;
    COnOffButton_zel7a* onoffRecall;
};

template <class Form>
void FormWidgets::connectButtons(Form* form) {
    QObject::connect(form->onoffFileOpen, &QAbstractButton::clicked, form, &Form::FileOpenEvent);
    QObject::connect(form->onoffFileClose, &QAbstractButton::clicked, form, &Form::FileCloseEvent);
    QObject::connect(form->onoffFileSave, &QAbstractButton::clicked, form, &Form::FileSaveEvent);
    QObject::connect(form->onoffFileSaveAs, &QAbstractButton::clicked, form, &Form::FileSaveAsEvent);
    QObject::connect(form->onoffStore, &QAbstractButton::clicked, form, &Form::MainStoreEvent);
    QObject::connect(form->onoffRecall, &QAbstractButton::clicked, form, &Form::MainRecallEvent);
    QObject::connect(form->onoffClear, &QAbstractButton::clicked, form, &Form::MainClearEvent);
    QObject::connect(form->onoffUndo, &QAbstractButton::clicked, form, &Form::MainUndoEvent);
    QObject::connect(form->onoffProtect, &QAbstractButton::clicked, form, &Form::MainProtectEvent);
}

} // namespace NSLibTemplateForm
