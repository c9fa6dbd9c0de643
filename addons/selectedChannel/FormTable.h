// The selected-channel form as data: one table per section, one row per
// widget (object name, the window member keeping it, class, parent,
// geometry, named address, settings).
// The constructor builds the rows in order and languageChange gives them
// their texts and addresses; a later section adds a table.
//
// Settings are '|'-separated, each a flag or key=value:
//   rows=<n>        image rows (nSubImages); dials default to 62, row 61
//                   the disabled image
//   push            not a toggle button        autoRepeat   repeats while held
//   swapped         imagesSwapped              disabledRow  hasDisableImage
//   neverHide       disableAutoHide            noUndo       no undo entries
//   onPush          switches on mouse press    clip=<n>     boolClipValue
//   on              switched on at construction
//   table=<n>       value list                 columns=<n>, cell=<w>x<h>: pop-up grid
//   editable        a double-click types a number
//   flip: the fader                            lineWidth=<n>: frames
//   selector=<n>: the meter
//   booleanLogic, cmp=<n>: state pictures      fixed: fixed size
//   rangeDiv=<n>: the text slider              bigFont: "Kestrine Big Font"
//   offState        a radio button pressed while on writes 0
//   noPeak: the meter shows no held peak
//   handleRows=<n>, blend=<f>: the EQ curve's handles (image2) and blending
//   fg=<#rrggbb>, bg=<#rrggbb>: colours other than the family's
//   maxLength=<n>: the name editor             centre: centred text
// Texts (through the translator, by languageChange):
//   text=, labels=, group=, editFormat=, valueLabel=, formatLabel=, xtra=
#pragma once

#include <QHash>
#include <QRect>
#include <QString>

class QWidget;

namespace NSSelectedChannel {

enum class FormKind {
    OnOff,       // COnOffButton_zel7a
    Phantom,     // C48V_zel7a
    Dial,        // CDial_zel7a
    PhantomDial, // C48VDial_zel7a
    Value,       // CLabelDisplay_zel7a
    Popup,       // CPopup_zel7a
    State,       // StateDisplayWidget_zel7a
    Frame,       // QFrame
    Picture,     // QLabel with a picture
    Label,       // QLabel with text
    Fader,       // CFader_zel7a
    TextSlider,  // CTextSlider_zel7a
    NameEditor,  // CNameEditor_zel7a
    Meter,       // CMeter_zel7a
    GateCurve,   // CGateCurve_zel7a
    CompCurve,   // CCompCurve_zel7a
    EqCurve,     // CEqCurve_zel7a
};

class selectedChannel;

struct FormRow {
    const char* name;
    // Hands the built widget to the member of the window that keeps it.
    void (*keep)(selectedChannel& window, QWidget* widget);
    FormKind kind;
    const char* parent; // null: the window
    QRect geometry;     // chosen, inside the section's area
    const char* address;
    const char* settings;
    // The combined image (buttons, dials, state pictures), the background
    // (frames, curves), the picture (picture labels), the thumb (the fader)
    // or the meter image; image2 is the meter's background or the EQ
    // curve's handles.
    const char* image = nullptr;
    const char* image2 = nullptr;
};

struct FormSection {
    const char* name;
    const FormRow* rows;
    int count;
};

// The sections of the form, in creation order.
const FormSection* formSections(int* count);

// Makes the row's widget on its parent (looked up in made by name, the
// window when none) with its geometry and settings, and records it in made.
QWidget* buildFormRow(QWidget* window, const FormRow& row, QHash<QString, QWidget*>& made);

// Gives a built widget its texts and named address; translate passes each
// text through the application's translator.
void applyFormTexts(QWidget* widget, const FormRow& row, QString (*translate)(const char*));

} // namespace NSSelectedChannel
