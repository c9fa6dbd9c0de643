/*
 * Lays out and runs a window with a file pane and a console pane, each a fixed list beside a
 * scrolling one. The constructor makes the widgets, goSetupWindow gives the lists their columns,
 * rows and file objects, and finishSetup comes last because it measures the finished columns to
 * size the fixed lists and place the expand buttons. Store, recall, protect, clear and undo go to
 * the list that has the focus, and fileOf then tells whether a file object has to be marked as
 * well. File steps run through the main file object alone.
 */
#include "addons/libtemplate/CLibTemplateScene.h"

#include "addons/libtemplate/CLibTemplate.h"
#include "addons/libtemplate/LibTemplateFormParts.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

using NSLibTemplateForm::makeButton;
using NSLibTemplateForm::withFamily;

namespace {

// The scrolling lists' expandable columns (input, output and head-amplifier links) and the
// columns they hide (the two shown in the fixed list, then MIDI event to remote transport).
constexpr int kExpandColumns[] = {4, 5, 6};
constexpr int kHiddenColumns[] = {0, 1, 9, 10, 11, 12, 13};
constexpr int kSpacerWidth = 16;

CPairedListWidge_zel7a* makeList(QWidget* parent, const char* name) {
    return NSLibTemplateForm::makeList<CPairedListWidge_zel7a>(parent, name);
}

} // namespace

CLibTemplateScene::CLibTemplateScene(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CLibTemplateForm(parent, flags) {
    if (name)
        setObjectName(QLatin1String(name));
    setFont(withFamily(font(), "Kestrine Dot Font 1"));
    NSLibTemplateForm::paintBackground(this);

    CLibTemplateSceneLayout = new QGridLayout(this);
    CLibTemplateSceneLayout->setObjectName(QStringLiteral("CLibTemplateSceneLayout"));

    // A pane's frame with its two lists side by side (the scrolling one's name ends in 2), a
    // spacer under the fixed one.
    const auto listPair = [](QFrame* pane, const char* frameName, const char* fixedName,
                             CPairedListWidge_zel7a** fixed, CPairedListWidge_zel7a** scrolling,
                             QSpacerItem** spacer) {
        // The scrolling list's object name is made from the fixed one's: cListFile gives
        // cListFile2. The joined name is a temporary that lives only for the makeList call.
        auto* frame = new QFrame(pane);
        frame->setObjectName(QLatin1String(frameName));
        *fixed = makeList(frame, fixedName);
        *scrolling = makeList(frame, (QByteArray(fixedName) + '2').constData());
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* fixedColumn = new QVBoxLayout;
        fixedColumn->setContentsMargins(0, 0, 0, 0);
        fixedColumn->setSpacing(0);
        fixedColumn->addWidget(*fixed, 1);
        *spacer = new QSpacerItem(kSpacerWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The layout owns the spacer from here on, and the member pointer only borrows it. Its
        // height is 0 until finishSetup gives it the height of the scrolling list's horizontal
        // bar.
        fixedColumn->addItem(*spacer);
        row->addLayout(fixedColumn);
        // The scrolling list takes all the spare width. Its horizontal bar is kept on permanently,
        // so one fixed spacer height is enough to keep the lower ends of both lists level.
        row->addWidget(*scrolling, 1);
        (*fixed)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*fixed)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*fixed)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        (*scrolling)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return frame;
    };
    // The list members get their values when this runs for the pane, not when it is defined, so
    // nothing may use the lists before buildFormWidgets has returned.
    const auto fileLists = [this, listPair](QFrame* pane) {
        return frame8 = listPair(pane, "frame8", "cListFile", &cListFile, &cListFile2, &m_fileSpacer);
    };
    const auto consoleLists = [this, listPair](QFrame* pane) {
        return frame7 = listPair(pane, "frame7", "cListInternal", &cListInternal, &cListInternal2,
                                 &m_internalSpacer);
    };
    QVBoxLayout* buttons = buildFormWidgets(this, CLibTemplateSceneLayout, fileLists, consoleLists);
    NSLibTemplateForm::placeButtons(buttons, {onoffProtect, onoffUndo, onoffClear, onoffStore, onoffRecall});
    buttons->addStretch(1);

    // Has to follow buildFormWidgets, since it sets properties on all four lists and texts on the
    // buttons. Called from the constructor, it is this class's version that runs, even if a
    // derived class overrides it.
    languageChange();
    sizeForm(this);
    connectButtons();

    setupFileNameFont();
}

// The file objects are members and are destroyed before the base class deletes the child lists.
// Rows still in the lists at that point would hold libraryFile pointers to objects that are gone.
CLibTemplateScene::~CLibTemplateScene() {
    // The rows of the file pane point at the file objects: they go first.
    cListFile->clear();
    cListFile2->clear();
}

void CLibTemplateScene::setupFileNameFont() {
    setFileNameFont();
}

void CLibTemplateScene::languageChange() {
    nameForm(this);
    for (COnOffButton_zel7a* b : {onoffFileOpen, onoffFileClose, onoffFileSave, onoffFileSaveAs, onoffProtect,
                                  onoffUndo, onoffClear, onoffStore, onoffRecall})
        b->setText(QString());
    // Columns for the time until goSetupWindow passes its own titles and sizes to the same lists.
    for (CListWidge_zel7a* list : {cListFile, cListInternal}) {
        list->setProperty("strColTitles", QStringLiteral("No.;TITLE"));
        list->setProperty("strColSizes", QStringLiteral("35.3;115.6"));
    }
    for (CListWidge_zel7a* list : {cListFile2, cListInternal2}) {
        list->setProperty(
            "strColTitles",
            QStringLiteral("No.;TITLE;PROTECT;SEL.,RECALL;INPUT?INPUT PATCH LIBRARY;OUTPUT?OUTPUT PATCH "
                           "LIBRARY;HA?HA LIBRARY;COMMENT;TIME STAMP;MIDI EVENT;TX;GPI OUT "
                           "CONTROL,1:2:3:4:5:6:7:8:9:10:11:12;REMOTE;TRANSPORT"));
        list->setProperty(
            "strColSizes",
            QStringLiteral("35.3;115.0;55.0;45.0;45?140.0;45?140.0;48?140.0;230.0;130.0;480.0;35.0;20.0:"
                           "20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0:20.0;50.0;130.0"));
    }
}

// The order of the steps matters: columns come before rows, so that the rows are laid out once
// against the final widths. The unnamed flag has no effect here.
void CLibTemplateScene::goSetupWindow(IMemAPI* api, const int kind, QString fixedTitles,
                                      QString scrollingTitles, QString fixedSizes, QString scrollingSizes,
                                      bool, bool protect) {
    m_setupMemAPI = api;
    // 1. Columns.
    for (CListWidge_zel7a* list : {cListInternal, cListFile}) {
        list->setColTitles(fixedTitles);
        list->setColSizes(fixedSizes);
    }
    for (CListWidge_zel7a* list : {cListInternal2, cListFile2}) {
        list->setColTitles(scrollingTitles);
        list->setColSizes(scrollingSizes);
        // Hidden columns take no width. Hidden in the header before the rows come: the list's own
        // hideColumn lays the list out again (its rows, its header's size) for each column, and
        // the rows entering lay it out once anyway.
        for (int column : kHiddenColumns) {
            // The sections must exist already, which setColTitles sees to: hiding column 13 needs
            // at least 14 titles, as many as NSSceneSetup::kScrollingTitles has. Fixed mode keeps
            // the header from resizing them by user or content.
            list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
            list->header()->hideSection(column);
        }
    }
    // 2. Console pane.
    struct {
        ConsoleListBinding* binding;
        CPairedListWidge_zel7a* list;
    } consoles[] = {{&m_console, cListInternal}, {&m_console2, cListInternal2}};
    for (const auto& c : consoles) {
        // Both the API and the list must be in the binding before populate, which otherwise
        // returns without making a row and without reporting anything.
        c.binding->memAPI = api;
        c.binding->setList(c.list);
        c.binding->populate(kind);
        bindOperations(c.list, protect);
    }
    // 3. Protect.
    if (!protect)
        onoffProtect->hide();
    // 4. File pane: one file object per list, both showing the same file.
    struct {
        CLibTemplateFile* file;
        CPairedListWidge_zel7a* list;
    } files[] = {{&m_file, cListFile}, {&m_companion, cListFile2}};
    for (const auto& f : files) {
        // Each file object serves one list, while API, name display and kind are the same for
        // both, so the two halves of a row come from the same kind of entry.
        f.file->setListWidget(f.list);
        f.file->setMemAPI(api);
        f.file->setFileNameDisplay(lblDisplay);
        f.file->setLibraryKind(kind);
        bindOperations(f.list, protect);
    }
    // The main file object stands for the window's file: both read the one scene file.
    showLibraryFile(m_file);
    // 5. The other pane's list.
    cListFile->oppositeList = cListInternal;
    // The scrolling lists also point at the other pane's fixed list, not at its scrolling one: a
    // pane is represented by its fixed list, as in consolePaneList.
    cListFile2->oppositeList = cListInternal;
    cListInternal->oppositeList = cListFile;
    cListInternal2->oppositeList = cListFile;
    // 6. Pairing; the fixed lists hand Left and Right on.
    cListFile->setPair(cListFile2);
    cListFile2->setPair(cListFile);
    cListFile->installEventFilter(this);
    cListInternal->installEventFilter(this);
    cListInternal->setPair(cListInternal2);
    cListInternal2->setPair(cListInternal);
    // 7. Scene library changes repaint the console pane.
    if (api)
        api->MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), this, SLOT(libAttrChanged(int, int, int)),
                             true);
    // 8. Guards of the console pane.
    for (CListWidge_zel7a* list : {cListInternal, cListInternal2})
        guardConsoleList(list, api, this);
}

// Call after goSetupWindow: the widths and button positions below are read from headers that must
// already have their columns.
void CLibTemplateScene::finishSetup() {
    // 1.
    if (IMemAPI* api = memAPI())
        api->MAPI_signalSlot(SIGNAL(synchronized()), this, SLOT(synchronized()), true);
    // 2. Both lists of a pane scroll together.
    const auto link = [](CListWidge_zel7a* a, CListWidge_zel7a* b) {
        // The two connections do not chase each other, because a scroll bar emits valueChanged
        // only on a real change. Moving a to 40 sets b to 40, b then sets a to 40 again, and there
        // it ends.
        connect(a->verticalScrollBar(), &QScrollBar::valueChanged, b->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(b->verticalScrollBar(), &QScrollBar::valueChanged, a->verticalScrollBar(),
                &QScrollBar::setValue);
    };
    link(cListFile, cListFile2);
    link(cListInternal, cListInternal2);
    // 3. The fixed lists end where the scrolling ones do, above their horizontal scroll bars.
    m_fileSpacer->changeSize(kSpacerWidth, cListFile2->horizontalScrollBar()->sizeHint().height(),
                             QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_internalSpacer->changeSize(kSpacerWidth, cListInternal2->horizontalScrollBar()->sizeHint().height(),
                                 QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Changing a spacer's size does not tell its layout, which would go on using the old height
    // from its cache.
    frame8->layout()->invalidate();
    frame7->layout()->invalidate();
    // Both scroll bars of a fixed list are off, so header and frame are all the width it needs: a
    // header of 151 with a frame of 1 gives 153, and no column is cut off.
    for (CListWidge_zel7a* fixed : {cListFile, cListInternal})
        fixed->setFixedWidth(fixed->header()->length() + 2 * fixed->frameWidth());
    // 4. The first rows current, shown as without focus.
    NSLibTemplateForm::selectFirstRowsUnfocused({cListFile, cListInternal});
    cListFile->slotSelectionChanged();
    // 5. The expand buttons.
    using Slot = void (CLibTemplateScene::*)(bool);
    // The order must match m_expand, as one index serves both: 0 to 2 are columns 4 to 6 of
    // cListFile2, 3 to 5 those of cListInternal2. Index 4 is therefore the console's output
    // column.
    const Slot toggles[] = {&CLibTemplateScene::fileInputPatchExpandToggled,
                            &CLibTemplateScene::fileOutputPatchExpandToggled,
                            &CLibTemplateScene::fileHAPatchExpandToggled,
                            &CLibTemplateScene::internalInputPatchExpandToggled,
                            &CLibTemplateScene::internalOutputPatchExpandToggled,
                            &CLibTemplateScene::internalHAPatchExpandToggled};
    int n = 0;
    for (CListWidge_zel7a* list :
         {static_cast<CListWidge_zel7a*>(cListFile2), static_cast<CListWidge_zel7a*>(cListInternal2)}) {
        // At this point n is 0 or 3, the list's first button. While that is missing the list has
        // not been set up, so the scroll connection is made once even if finishSetup runs again.
        if (m_expand[n] == nullptr) {
            // chosen: the buttons follow the list's horizontal scrolling.
            connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                    [this, list] { placeButtonsOf(list, kExpandColumns[0]); });
        }
        for (int column : kExpandColumns) {
            if (m_expand[n] == nullptr) {
                m_expand[n] = createExpandButton(list, column);
                connect(m_expand[n], &QAbstractButton::toggled, this, toggles[n]);
            }
            ++n;
        }
    }
}

// The header is the parent, so it owns the button, clips it, and gives the coordinates it is
// placed in.
COnOffButton_zel7a* CLibTemplateScene::createExpandButton(CListWidge_zel7a* list, int column) {
    auto* button = new COnOffButton_zel7a(list->header(), "expandButton");
    // The position ignores scrolling, so it is right while the list stands at its left end. Later
    // moves go through placeExpandButton, which allows for the scroll offset: a section at 200
    // scrolled by 50 is placed at 150.
    button->setGeometry(list->header()->sectionPosition(column), 0, 15, 13);
    // A click must not take the focus from a list, since focusedList picks the target of the
    // operations by it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setnSubImages(2);
    button->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kelv_lib_nsw_plus_minus.png")));
    // Only a checkable button emits toggled, the signal finishSetup connects to.
    button->setCheckable(true);
    // A child made after its parent is already on screen stays hidden until it is shown
    // explicitly.
    button->show();
    return button;
}

// Accepts a null button, which is what expandButton returns for a list or column without one and
// before finishSetup has made them.
void CLibTemplateScene::placeExpandButton(COnOffButton_zel7a* button, CListWidge_zel7a* list, int column) {
    if (button != nullptr)
        button->move(list->header()->sectionViewportPosition(column), 0);
}

COnOffButton_zel7a* CLibTemplateScene::expandButton(const CListWidge_zel7a* list, int column) const {
    const int base = list == cListFile2 ? 0 : list == cListInternal2 ? 3 : -1;
    if (base < 0 || column < kExpandColumns[0] || column > kExpandColumns[2])
        return nullptr;
    // Relies on the expandable columns being consecutive. Column 5 of cListInternal2 gives 3 + 5 -
    // 4 = 4.
    return m_expand[base + column - kExpandColumns[0]];
}

void CLibTemplateScene::placeButtonsOf(CListWidge_zel7a* list, int fromColumn) {
    for (int column = fromColumn; column <= kExpandColumns[2]; ++column)
        placeExpandButton(expandButton(list, column), list, column);
}

// A change of width moves only the columns to the right, so the button of the column itself stays.
// Toggling 4 moves the buttons of 5 and 6; toggling 6 moves none.
void CLibTemplateScene::expand(CListWidge_zel7a* list, int column, bool on) {
    list->setExpanded(column, 0, on);
    placeButtonsOf(list, column + 1);
}

// The toggled signal carries only the new state, so each list and column needs a slot of its own
// to supply the rest. They are connected as pointers to virtual members, so an override in a
// derived class is the one called.
void CLibTemplateScene::fileInputPatchExpandToggled(bool on) {
    expand(cListFile2, 4, on);
}
void CLibTemplateScene::fileOutputPatchExpandToggled(bool on) {
    expand(cListFile2, 5, on);
}
void CLibTemplateScene::fileHAPatchExpandToggled(bool on) {
    expand(cListFile2, 6, on);
}
void CLibTemplateScene::internalInputPatchExpandToggled(bool on) {
    expand(cListInternal2, 4, on);
}
void CLibTemplateScene::internalOutputPatchExpandToggled(bool on) {
    expand(cListInternal2, 5, on);
}
void CLibTemplateScene::internalHAPatchExpandToggled(bool on) {
    expand(cListInternal2, 6, on);
}

bool CLibTemplateScene::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        CListWidge_zel7a* to = watched == cListFile       ? cListFile2
                               : watched == cListInternal ? cListInternal2
                                                          : nullptr;
        if (to != nullptr && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            // Delivered at once and without a change of focus, so operations still go to the fixed
            // list. Returning true keeps that list from acting on the key as well.
            QCoreApplication::sendEvent(to, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- files

void CLibTemplateScene::fileStep(FileStep step) {
    // The main file object runs the file: both objects read the one mark of the scene file.
    run(m_file, step);
    // The main file object works with cListFile. The scrolling list belongs to the companion, so
    // it is repainted here to show the same state.
    cListFile2->viewport()->update();
}

// ---------------------------------------------------------------- operations

CListWidge_zel7a* CLibTemplateScene::focusedList() const {
    // Only the list itself counts: with the focus on some other widget the result is null, and
    // each caller decides what that means.
    for (CListWidge_zel7a* list : {cListInternal, cListInternal2, cListFile, cListFile2})
        if (list->hasFocus())
            return list;
    return nullptr;
}

CLibTemplateFile* CLibTemplateScene::fileOf(const CListWidge_zel7a* list) {
    // Null for the console's lists, which is how the callers tell the two panes apart.
    return list == cListFile ? &m_file : list == cListFile2 ? &m_companion : nullptr;
}

void CLibTemplateScene::markWhileScenesLeft() {
    // Sets the mark either way, so it can also take back one just made: when the last valid scene
    // in the list has been cleared, the file counts as unmodified.
    m_file.setModified(m_file.hasValidRow());
}

void CLibTemplateScene::operate(Operation op) {
    CListWidge_zel7a* list = focusedList();
    if (list == nullptr)
        return;
    switch (op) {
    case Operation::Store:
        list->Store();
        break;
    case Operation::Recall:
        list->Recall();
        break;
    case Operation::Protect:
        list->Protect();
        break;
    }
    // Comes after the operation and marks the object of the focused list; for a console list there
    // is nothing to mark.
    if (CLibTemplateFile* file = fileOf(list))
        file->markModified();
}

void CLibTemplateScene::MainStoreEvent() {
    operate(Operation::Store);
}

void CLibTemplateScene::MainRecallEvent() {
    operate(Operation::Recall);
}

void CLibTemplateScene::MainProtectEvent() {
    operate(Operation::Protect);
}

void CLibTemplateScene::MainClearEvent() {
    CListWidge_zel7a* list = focusedList();
    if (list == nullptr)
        return;
    list->Clear();
    if (CLibTemplateFile* file = fileOf(list)) {
        file->markModified();
        // Has to follow markModified, because the remaining rows have the final say over the main
        // file's mark.
        markWhileScenesLeft();
    }
}

void CLibTemplateScene::MainUndoEvent() {
    CListWidge_zel7a* list = focusedList();
    // Undo falls back to the console's list when no list has the focus, while the other operations
    // do nothing in that case.
    if (list == nullptr)
        list = cListInternal;
    list->Undo(true);
    if (CLibTemplateFile* file = fileOf(list))
        file->markModified();
    markWhileScenesLeft();
}

// ---------------------------------------------------------------- the console

void CLibTemplateScene::libAttrChanged(int kind, int, int) {
    // Kind 0 is the scene library, the same value buildCells tests; changes to other libraries
    // cause no repaint.
    if (kind != 0)
        return;
    // update() only schedules a repaint, so a burst of changes can be painted together.
    cListInternal->viewport()->update();
    cListInternal2->viewport()->update();
}

void CLibTemplateScene::libRecalled(int kind, int, int) {
    if (kind != 0)
        return;
    cListInternal->viewport()->update();
    cListInternal2->viewport()->update();
    // A recall also runs the selection handling again, which a mere attribute change does not.
    cListInternal->slotSelectionChanged();
}

void CLibTemplateScene::synchronized() {
    // No rows are rebuilt after a synchronization; only the state of the buttons is worked out
    // again.
    reevaluateButtons();
}
