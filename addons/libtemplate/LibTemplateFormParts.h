// What the library list form and the scene list form build and do alike: their buttons, the file
// bar, the panes and the button column, the look of their lists and of the form, and their base
// class with the file bar's steps and the console pane's repaint.
#pragma once

#include "platform/utilities/WindowScreen.h"

#include <QFont>
#include <QSize>
#include <QWidget>
#include <functional>
#include <initializer_list>

class CLabelDisplay_zel7a;
class CLibTemplateFile;
class CListWidge_zel7a;
class COnOffButton_zel7a;
class IMemAPI;
class QFrame;
class QGridLayout;
class QLabel;
class QSplitter;
class QVBoxLayout;

namespace NSLibTemplateForm {

QFont withFamily(QFont font, const char* family, int points = 0);
// A button of the form: its picture with sub-images, no keyboard focus.
COnOffButton_zel7a* makeButton(QWidget* parent, const char* name, const char* picture, int subImages,
                               bool swapped, bool disabledImage, const QSize& size);
// The lists' font, extended selection and 20-pixel rows.
void styleList(CListWidge_zel7a* list);
template <class List> List* makeList(QWidget* parent, const char* name) {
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

} // namespace NSLibTemplateForm

// The base of both list forms: their shared widgets, the panes' repaint, once per burst
// of library changes and with every change of the library-protect link, and the answer to the
// host's question before it closes the window.
//
// A library has one file, whichever of its windows (and library manager pages) shows it: a window
// that closes while another of its library is open leaves the file, unsaved changes and all, to
// the others; the last one to close asks about them and lets the file go.
class CLibTemplateForm : public NS_Utilities::OnEditorScreen<QWidget>, public NSLibTemplateForm::FormWidgets {
    Q_OBJECT
    // How many coalesced repaints of the panes have run.
    Q_PROPERTY(int repaintCount READ repaintCount)
    // Asked by the host before it closes the window: writing it closes the window's library file
    // (with the value as the close's clear flag) unless another window shows it, reading it gives
    // the answer (true before any close request).
    Q_PROPERTY(bool X_READY_FOR_CLOSE READ readyForClose WRITE setReadyForClose)

public:
    CLibTemplateForm(QWidget* parent, Qt::WindowFlags flags)
        : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {}
    ~CLibTemplateForm() override;

    int repaintCount() const { return m_repaints; }
    int pendingUpdates() const { return m_pending; }

    bool readyForClose() const { return m_readyForClose; }
    void setReadyForClose(bool clear);

    // The memory the Store or Recall key held down was pressed on is gone (File > New or Open):
    // its click does nothing.
    void dropHeldKey() { m_keyPress.dropped = m_keyPress.held; }

protected:
    enum class FileStep { Open, Close, Save, SaveAs };

public slots:
    // The file bar's buttons: the step on the pane's library file, then the button released.
    void FileOpenEvent() { fileButton(FileStep::Open, onoffFileOpen); }
    void FileCloseEvent() { fileButton(FileStep::Close, onoffFileClose); }
    void FileSaveEvent() { fileButton(FileStep::Save, onoffFileSave); }
    void FileSaveAsEvent() { fileButton(FileStep::SaveAs, onoffFileSaveAs); }
    // The operation buttons, on the pane that has the keyboard focus.
    virtual void MainStoreEvent() = 0;
    virtual void MainRecallEvent() = 0;
    virtual void MainClearEvent() = 0;
    virtual void MainUndoEvent() = 0;
    virtual void MainProtectEvent() = 0;

    void handle_updateProtectMark(int value);
    // The coalesced repaint.
    void post_triggerUpdate();

protected:
    // The window closes whatever the panes hold (the host asks X_READY_FOR_CLOSE first); closed, it
    // no longer shows its library's file.
    void closeEvent(QCloseEvent* event) override;

    // The library file the window shows and closes, once it is set up with its kind and memory API.
    void showLibraryFile(CLibTemplateFile& file);
    // The list of a pane that holds the window's keyboard focus (the one the user works in, also
    // while the window is not the active one); null when none does.
    CListWidge_zel7a* focusedPaneList() const;
    // After a change of the library: the buttons stand for the rows the user sees selected, in the
    // pane the user works in (the other pane's selection is hidden), else in the console pane.
    void reevaluateButtons();

    // Runs a step of the file bar on the form's library file.
    virtual void fileStep(FileStep step) = 0;
    static void run(CLibTemplateFile& file, FileStep step);
    void fileButton(FileStep step, COnOffButton_zel7a* button);
    // The file buttons and the operation buttons run the slots above.
    void connectButtons();
    // The list of the console pane, whose buttons count when no pane has the focus.
    virtual CListWidge_zel7a* consolePaneList() const = 0;
    // The first library change of a burst starts the coalesced repaint.
    void countLibraryChange();

private:
    // Whether another open window shows the library file this one shows.
    bool othersShowLibraryFile() const;
    void stopShowingLibraryFile();
    // Store and Recall act on the channel or rack the console selected when their key was
    // pressed, read then from the console pane's rows; a click without a press (none is seen)
    // reads it at the click. The question an operation asks, and every entry of a store, keep it.
    void pressKey();
    void clickKey(void (CLibTemplateForm::*operation)());

    struct KeyPress {
        bool held = false;
        bool dropped = false;
        int target = 0;
    };
    KeyPress m_keyPress;

    int m_pending = 0;
    int m_repaints = 0;
    bool m_readyForClose = true;
    // The file the window shows: closed by the last window of its library.
    CLibTemplateFile* m_shownFile = nullptr;
    // Its library and memory API, copied: other windows compare them also while this one is being
    // destroyed and its file is gone.
    int m_shownKind = -1;
    const IMemAPI* m_shownMemAPI = nullptr;
};
