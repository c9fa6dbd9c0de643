/*
 * Builds the widgets the two list forms share and runs their buttons, repaints and closing. A form
 * first has FormWidgets build its panes and buttons, then places the buttons, binds them to its
 * lists and connects them. Once it shows a library file it is entered in a list common to all such
 * forms, which decides at closing time whether the file is closed or left to another window.
 * Library changes are counted and answered by one delayed repaint, while Store and Recall remember
 * the target read when their key went down.
 */
#include "addons/libtemplate/LibTemplateFormParts.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "addons/libtemplate/CLibTemplateFile.h"

#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CListWidge_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace NSLibTemplateForm {

// Works on a copy of the font and returns it, so the caller must set it on the widget. With points
// at 0 the size stays as it was.
QFont withFamily(QFont font, const char* family, int points) {
    font.setFamily(QLatin1String(family));
    if (points > 0)
        font.setPointSize(points);
    return font;
}

COnOffButton_zel7a* makeButton(QWidget* parent, const char* name, const char* picture, int subImages,
                               bool swapped, bool disabledImage, const QSize& size) {
    auto* button = new COnOffButton_zel7a(parent, name);
    button->setnSubImages(subImages);
    button->setimagesSwapped(swapped);
    button->setHasDisableImage(disabledImage);
    button->setCombinedImage(NS_Utilities::loadPixmap(QLatin1String(picture)));
    // Clicking a button must not take the keyboard focus from a list, because focusedPaneList
    // finds the pane the user works in by that focus.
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
    // A child widget does not fill its background by default, so without this the Window colour
    // set below would not show.
    form->setAutoFillBackground(true);
    QPalette p = form->palette();
    p.setColor(QPalette::Window, QColor(67, 68, 78));
    p.setColor(QPalette::WindowText, Qt::white);
    form->setPalette(p);
}

// Everything made here is a child of the bar and goes with it; the four pointers are only handed
// back for the form's use. The buttons are 42 wide and start 45 apart, at 2, 47, 92 and 137, so
// the last ends at 179 within the bar's 182.
QFrame* makeFileBar(QWidget* parent, CLabelDisplay_zel7a** display, COnOffButton_zel7a** open,
                    COnOffButton_zel7a** save, COnOffButton_zel7a** saveAs, COnOffButton_zel7a** close) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("frame5"));
    bar->setFixedSize(182, 40);
    bar->setAutoFillBackground(true);
    QPalette colours = bar->palette();
    colours.setBrush(QPalette::Window,
                     NS_Utilities::loadPixmap(QStringLiteral("scne_win_back_filesave.png")));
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

void placeButtons(QVBoxLayout* column, std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        column->addWidget(w, 0, Qt::AlignHCenter);
}

// Works in two passes, so that every list has its first row selected before any is told it lost
// the focus. An empty list has no first row and only gets the focus event.
void selectFirstRowsUnfocused(std::initializer_list<CListWidge_zel7a*> lists) {
    for (CListWidge_zel7a* list : lists) {
        if (QTreeWidgetItem* first = list->topLevelItem(0)) {
            first->setSelected(true);
            list->setCurrentItem(first);
        }
    }
    for (CListWidge_zel7a* list : lists) {
        // sendEvent delivers before it returns, which is why the event can live on the stack.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(list, &out);
    }
}

namespace {

// A pane in the splitter: its head, the lists stretched, its title.
QFrame* makePane(QSplitter* splitter, const char* name,
                 const std::function<void(QFrame*, QVBoxLayout*)>& head, const FormWidgets::MakeLists& lists,
                 QLabel** title, const char* titleName) {
    auto* pane = new QFrame(splitter);
    pane->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The order of the calls is the order on screen: head, lists, title. Only the lists get a
    // stretch, so they take all the height the pane gains.
    head(pane, column);
    column->addWidget(lists(pane), 1);
    *title = new QLabel(pane);
    (*title)->setObjectName(QLatin1String(titleName));
    (*title)->setFont(withFamily((*title)->font(), "Kestrine Dot Font 3"));
    column->addWidget(*title);
    return pane;
}

} // namespace

// Fills in every pointer of the struct, none of which has an initial value, so it must run before
// the other methods use them.
QVBoxLayout* FormWidgets::buildFormWidgets(QWidget* form, QGridLayout* layout, const MakeLists& fileLists,
                                           const MakeLists& consoleLists) {
    layout->setContentsMargins(4, 4, 4, 4);
    splitter5 = new QSplitter(Qt::Horizontal, form);
    splitter5->setObjectName(QStringLiteral("splitter5"));
    const auto fileBar = [this](QFrame* pane, QVBoxLayout* column) {
        frame5 =
            makeFileBar(pane, &lblDisplay, &onoffFileOpen, &onoffFileSave, &onoffFileSaveAs, &onoffFileClose);
        column->addWidget(frame5);
    };
    // The file pane has to be made first: its head callback sets frame5, whose height the console
    // pane's head reads.
    frame82 = makePane(splitter5, "frame82", fileBar, fileLists, &textLabel1, "textLabel1");
    // The console pane's head stands as high as the file bar, as a widget of its own, so that the
    // column's spacing follows it as it follows the bar and both panes' lists start level.
    const auto barSpace = [this](QFrame* pane, QVBoxLayout* column) {
        auto* head = new QWidget(pane);
        head->setObjectName(QStringLiteral("consoleHead"));
        head->setFixedHeight(frame5->height());
        column->addWidget(head);
    };
    frame82_2 = makePane(splitter5, "frame82_2", barSpace, consoleLists, &textLabel2, "textLabel2");

    frame62 = new QFrame(form);
    frame62->setObjectName(QStringLiteral("frame62"));
    auto* buttons = new QVBoxLayout(frame62);
    // The top margin brings the first button level with the lists: the file bar is 40 high and the
    // pane's column adds a spacing of 2, which makes 42.
    buttons->setContentsMargins(2, 42, 2, 2);
    buttons->setSpacing(4);
    const QSize operation(72, 22);
    onoffProtect = makeButton(frame62, "onoffProtect", "scne_nsw_protect.png", 4, true, true, operation);
    onoffUndo = makeButton(frame62, "onoffUndo", "scne_psw_undo.png", 4, true, true, operation);
    onoffClear = makeButton(frame62, "onoffClear", "scne_psw_clear.png", 4, true, true, operation);
    onoffStore = makeButton(frame62, "onoffStore", "scne_psw_store.png", 4, true, true, operation);
    onoffRecall = makeButton(frame62, "onoffRecall", "scne_psw_recall.png", 4, true, true, operation);
    // Wide enough for the 72-pixel buttons and the margin of 2 on either side, 76 in all.
    frame62->setFixedWidth(80);

    layout->addWidget(splitter5, 0, 0);
    layout->addWidget(frame62, 0, 1);
    return buttons;
}

// Hands the same buttons to each list it is called for, so the panes share one set. Without
// protect the list is given no protect button.
void FormWidgets::bindOperations(CListWidge_zel7a* list, bool protect) const {
    list->setStore(onoffStore);
    list->setRecall(onoffRecall);
    list->setClear(onoffClear);
    list->setUndo(onoffUndo);
    if (protect)
        list->setProtect(onoffProtect);
}

void FormWidgets::setFileNameFont() const {
    lblDisplay->setFont(withFamily(lblDisplay->font(), "Kestrine Dot Font 3", 8));
}

void FormWidgets::nameForm(QWidget* form) const {
    form->setWindowTitle(QStringLiteral("Scene"));
    textLabel1->setText(QStringLiteral("<b>FILE</b>"));
    textLabel2->setText(QStringLiteral("<b>INTERNAL DATA</b>"));
}

void FormWidgets::sizeForm(QWidget* form) {
    form->setMinimumSize(815, 220);
    // Takes the larger value in each direction: a size hint of 850 by 400 gives a first size of
    // 850 by 538. The hint depends on the texts, so they have to be set before.
    form->resize(QSize(815, 538).expandedTo(form->minimumSizeHint()));
}

} // namespace NSLibTemplateForm

namespace {

// The list windows that show a library file, open and set up, in the order they came.
std::vector<const CLibTemplateForm*>& showingForms() {
    // Built at the first call and shared by all list forms of the process, so windows of different
    // classes find each other here.
    static std::vector<const CLibTemplateForm*> forms;
    return forms;
}

} // namespace

// By now the derived form, and a file it owned, may already be gone; leaving the list only
// compares the form's own address and does not touch the file.
CLibTemplateForm::~CLibTemplateForm() {
    stopShowingLibraryFile();
}

// Leaves the list before joining it again, so a form shown a second file still stands in it once
// and is compared by the new kind and memory API.
void CLibTemplateForm::showLibraryFile(CLibTemplateFile& file) {
    stopShowingLibraryFile();
    m_shownFile = &file;
    m_shownKind = file.libraryKind();
    m_shownMemAPI = file.memAPI();
    showingForms().push_back(this);
}

void CLibTemplateForm::stopShowingLibraryFile() {
    std::vector<const CLibTemplateForm*>& forms = showingForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

// Two windows share a file when both kind and memory API match: two windows of kind 6 on one
// memory API do, but not when their memory APIs differ.
bool CLibTemplateForm::othersShowLibraryFile() const {
    for (const CLibTemplateForm* other : showingForms()) {
        if (other != this && other->m_shownKind == m_shownKind && other->m_shownMemAPI == m_shownMemAPI)
            return true;
    }
    return false;
}

void CLibTemplateForm::setReadyForClose(bool clear) {
    // Only a window about to close leaves the file to the others: asked to keep its work (clear
    // false, as every window is when the session ends), it asks as the last one would.
    if (clear && othersShowLibraryFile()) {
        m_readyForClose = true;
        return;
    }
    // With two windows of one library open, the first to be asked with clear true is ready at once
    // and the file stays open. After it has closed, the second comes here and its answer is that
    // of closeFile. A form that was never given a file is ready.
    m_readyForClose = m_shownFile ? m_shownFile->closeFile(clear) : true;
}

CListWidge_zel7a* CLibTemplateForm::focusedPaneList() const {
    // The form's focus child stays the pane the user last worked in while focus is in another
    // window; a pane whose focus went to another widget of the form is no longer it.
    for (QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        // The focus may lie on a child inside the list, so the parents are climbed until a list is
        // met or the form itself is reached.
        if (auto* list = qobject_cast<CListWidge_zel7a*>(w))
            return list;
    }
    return nullptr;
}

void CLibTemplateForm::countLibraryChange() {
    // Only the change that finds the count at 0 starts the timer. Five changes within the delay
    // give one timer, a count of 5 and then a single repaint. The timer is tied to the form, so it
    // does not call a form destroyed meanwhile.
    if (m_pending++ == 0)
        QTimer::singleShot(NSControls::timing().libraryRepaintMs, this, SLOT(post_triggerUpdate()));
}

void CLibTemplateForm::post_triggerUpdate() {
    // Cleared first, so that a change arriving during the work below starts a new timer instead of
    // being lost.
    m_pending = 0;
    ++m_repaints;
    // Both panes: the file's rows change in another window of the library as the console's do.
    for (CListWidge_zel7a* list : findChildren<CListWidge_zel7a*>())
        list->viewport()->update();
    reevaluateButtons();
}

// Calls the list's selection slot directly, because a library change can alter what the selected
// rows allow without the selection itself changing.
void CLibTemplateForm::reevaluateButtons() {
    CListWidge_zel7a* focused = focusedPaneList();
    (focused ? focused : consolePaneList())->slotSelectionChanged();
}

// The link's value is not used here; the rows are simply painted again, in the console pane alone.
void CLibTemplateForm::handle_updateProtectMark(int) {
    consolePaneList()->viewport()->update();
}

void CLibTemplateForm::connectButtons() {
    const struct {
        COnOffButton_zel7a* button;
        void (CLibTemplateForm::*slot)();
    } runs[] = {
        {onoffFileOpen, &CLibTemplateForm::FileOpenEvent},
        {onoffFileClose, &CLibTemplateForm::FileCloseEvent},
        {onoffFileSave, &CLibTemplateForm::FileSaveEvent},
        {onoffFileSaveAs, &CLibTemplateForm::FileSaveAsEvent},
        {onoffStore, &CLibTemplateForm::MainStoreEvent},
        {onoffRecall, &CLibTemplateForm::MainRecallEvent},
        {onoffClear, &CLibTemplateForm::MainClearEvent},
        {onoffUndo, &CLibTemplateForm::MainUndoEvent},
        {onoffProtect, &CLibTemplateForm::MainProtectEvent},
    };
    for (const auto& r : runs) {
        // Store and Recall need both ends of the click: the press records the target and the click
        // runs the operation with it. The slot is copied into the lambda because the table is gone
        // once this method returns.
        if (r.button == onoffStore || r.button == onoffRecall) {
            connect(r.button, &QAbstractButton::pressed, this, &CLibTemplateForm::pressKey);
            connect(r.button, &QAbstractButton::clicked, this, [this, slot = r.slot] { clickKey(slot); });
        } else {
            connect(r.button, &QAbstractButton::clicked, this, r.slot);
        }
    }
}

namespace {
// Asks the first row, whichever rows are selected. An empty list, a null list or a row of another
// class gives kNone.
int selectedTarget(CListWidge_zel7a* list) {
    auto* row = list && list->rowCount() > 0 ? dynamic_cast<CBaseListItem*>(list->row(0)) : nullptr;
    return row ? row->targetNow() : NSLibraryTarget::kNone;
}
} // namespace

void CLibTemplateForm::pressKey() {
    // Overwrites whatever an earlier press left, including its dropped mark, so each press starts
    // anew.
    m_keyPress = {true, false, selectedTarget(consolePaneList())};
}

void CLibTemplateForm::clickKey(void (CLibTemplateForm::*operation)()) {
    // Takes the press and resets it in one step, before the operation runs, so neither a dropped
    // press nor a used target carries over to the next click.
    const KeyPress press = std::exchange(m_keyPress, KeyPress{});
    if (press.dropped)
        return;
    // Lives until the operation returns, so the target holds for all of it. If the key went down
    // on target 3 and the console moved to 5 before the release, the operation still gets 3.
    const CBaseListItem::HeldTarget held(this, press.held ? press.target : selectedTarget(consolePaneList()));
    (this->*operation)();
}

void CLibTemplateForm::run(CLibTemplateFile& file, FileStep step) {
    switch (step) {
    case FileStep::Open:
        file.openFile();
        break;
    case FileStep::Close:
        // Closes with the clear flag set, whether or not other windows show the file; the check
        // for those belongs to closing a window, not to this button.
        file.closeFile(true);
        break;
    case FileStep::Save:
        file.saveFile();
        break;
    case FileStep::SaveAs:
        file.saveFileAs();
        break;
    }
}

// The form's fileStep chooses the file. The button is released whatever came of the step, so a
// step that did nothing does not leave it pressed.
void CLibTemplateForm::fileButton(FileStep step, COnOffButton_zel7a* button) {
    fileStep(step);
    button->setChecked(false);
}

void CLibTemplateForm::closeEvent(QCloseEvent* event) {
    event->accept();
    // Leaves the list now rather than in the destructor, so a window that is closed but not yet
    // destroyed no longer counts as showing the file. The destructor's second call then finds
    // nothing to remove.
    stopShowingLibraryFile();
}
