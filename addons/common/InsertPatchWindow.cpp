/*
 * Builds and runs the insert patch window: a destination grid and a source grid side by side,
 * sharing one set of row headers. The constructor makes the form and both editors without any
 * data; bindMemAPI later connects them to the memory API, once. From then on notifiers drive the
 * masks, labels and slot indicators, while grid signals drive the highlight, the common vertical
 * scrolling and the confirmations. A grid announces a change before making it, and the confirm
 * methods can have it cancelled. What differs between the input and output windows comes from the
 * TInsertPatchSetup table.
 */
#include "addons/common/InsertPatchWindow.h"

#include "addons/common/CPatchEditor.h"
#include "addons/common/PatchConfirmations.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

namespace NSInsertPatch {

namespace {

const QColor kPanel(67, 68, 78);
const QColor kHighlightText(51, 102, 214);
const QColor kHighlightBackground(204, 204, 204);
constexpr QSize kMinimumWindow(685, 521);

// Value-text tables of the memory API.
enum TextType {
    kDestinationNames = 14,
    kInputSources = 15,
    kInsertPoints = 18,
};

// The columns: destinations (OMNI outputs, slot outputs, effect inputs,
// graphic-EQ inputs) and sources (AD inputs, slot inputs, effect outputs,
// graphic-EQ outputs).
constexpr int kDestinationColumns = 124;
constexpr int kSourceColumns = 156;
// Eight effects with two columns each fill 16 columns: 88 to 103 here and 120 to 135 among the
// sources. The graphic-EQ columns follow directly, at 104 and 136, so these constants have to move
// together.
constexpr int kFirstDestinationEffect = 88;
constexpr int kFirstSourceEffect = 120;
constexpr int kFirstDestinationGeq = 104;
constexpr int kLastDestinationGeq = 123;
constexpr int kFirstSourceGeq = 136;
constexpr int kLastSourceGeq = 155;
constexpr int kFirstGeqOutputSource = 137; // entry of GEQOUT1 in the insert-in list
constexpr int kMaxEffects = 8;

// chosen: where the slot indicators sit on the column headers (over the
// slot columns, at the top), and the form's groups.
constexpr int kFirstDestinationSlot = 24;
constexpr int kFirstSourceSlot = 56;
constexpr int kSlotIndicatorTop = 2;
const QRect kLibraryKey(56, 7, 60, 22);
constexpr QSize kVscGroup(56, 36);
const QRect kVsc(8, 10, 40, 16);

// Changes one role in a copy of the widget's own palette, so its other colours stay as they were.
void colour(QWidget* widget, QPalette::ColorRole role, const QColor& c) {
    QPalette palette = widget->palette();
    palette.setColor(role, c);
    widget->setPalette(palette);
}

QFrame* fixedFrame(QWidget* parent, const char* name, QFrame::Shadow shadow) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(shadow);
    return frame;
}

// A block of columns from row 0 down, as the text setMaskedRects takes: x, y, width, height. It is
// used for effect and graphic-EQ columns.
QString maskText(int x, int width, int height) {
    return QStringLiteral("(%1, 0, %2, %3)").arg(x).arg(width).arg(height);
}

// Full-width rows from firstRow down, used for the rows below the setup's maskHeight.
QString monitorMaskText(int columns, int firstRow, int rows) {
    return QStringLiteral("(0,%1,%2,%3)").arg(firstRow).arg(columns).arg(rows);
}

} // namespace

// The order matters: languageChange uses the library key made by buildForm, and buildEditors fills
// the patchSite frame made there. The size is set last, when the size hint can take in all the
// contents.
CInsertPatchWindow::CInsertPatchWindow(const TInsertPatchSetup& setup, QWidget* parent, const char* name,
                                       Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags), m_setup(setup) {
    setObjectName(name ? QString::fromUtf8(name) : QString::fromLatin1(setup.formName));
    buildForm();
    languageChange();
    buildEditors();
    resize(minimumSizeHint().expandedTo(kMinimumWindow));
}

CInsertPatchWindow::~CInsertPatchWindow() {
    m_rowHeaderCells.clear();
}

// Null as long as there is no destination editor, so callers test the result before using it.
CGrid_zel7a* CInsertPatchWindow::destinationGrid() const {
    return m_destinationEditor ? m_destinationEditor->grid() : nullptr;
}

CGrid_zel7a* CInsertPatchWindow::sourceGrid() const {
    return m_sourceEditor ? m_sourceEditor->grid() : nullptr;
}

// Lays out two rows: the small groups on top and the patch area beneath. The column counter keeps
// the span right: with a VSC group the spacer lands in column 2 and the patch area spans three
// columns, without one it lands in column 1 and the span is two.
void CInsertPatchWindow::buildForm() {
    setAutoFillBackground(true);
    colour(this, QPalette::Window, kPanel);
    formLayout = new QGridLayout(this);
    formLayout->setObjectName(QString::fromLatin1(m_setup.formName) + QStringLiteral("Layout"));
    formLayout->setContentsMargins(11, 11, 11, 11);
    formLayout->setSpacing(6);

    int column = 0;
    // A setup without this image gets no VSC group, which is why languageChange tests dispVsc
    // before using it.
    if (m_setup.vscImage) {
        vscGroup = fixedFrame(this, "vscGroup", QFrame::Raised);
        vscGroup->setFixedSize(kVscGroup);
        dispVsc = new StateDisplayWidget_zel7a(vscGroup, "dispVsc");
        dispVsc->setObjectName(QStringLiteral("dispVsc"));
        dispVsc->setGeometry(kVsc);
        dispVsc->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(m_setup.vscImage)));
        dispVsc->setnSubImages(2);
        formLayout->addWidget(vscGroup, 0, column++);
    }
    setupGroup = fixedFrame(this, "setupGroup", QFrame::Raised);
    const QPixmap setupBack = NS_Utilities::loadPixmap(QString::fromLatin1(m_setup.setupImage));
    NS_Utilities::setBackgroundPixmap(setupGroup, setupBack);
    // The frame is as large as its picture in device-independent pixels, so a high-resolution
    // pixmap does not enlarge it.
    setupGroup->setFixedSize(setupBack.deviceIndependentSize().toSize());
    libraryButton = new COnOffButton_zel7a(setupGroup, "libraryButton");
    libraryButton->setObjectName(QStringLiteral("libraryButton"));
    libraryButton->setGeometry(kLibraryKey);
    libraryButton->setFocusPolicy(Qt::NoFocus);
    libraryButton->setCheckable(false);
    libraryButton->setOnStateTrigger(COnOffButton_zel7a::buttonRelease);
    libraryButton->setnSubImages(3);
    libraryButton->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(m_setup.libraryImage)));
    formLayout->addWidget(setupGroup, 0, column++);
    // The expanding spacer takes up the spare width and keeps the groups at the left edge.
    formLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, column);

    patchSite = fixedFrame(this, "patchSite", QFrame::Plain);
    patchSite->setLineWidth(0);
    formLayout->addWidget(patchSite, 1, 0, 1, column + 1);
}

// Makes the row header first, because the destination editor is given it, then the destination and
// the source editor. Nothing here touches the memory API; that waits for bindMemAPI.
void CInsertPatchWindow::buildEditors() {
    auto* site = new QHBoxLayout(patchSite);
    site->setContentsMargins(0, 0, 0, 0);
    site->setSpacing(10);

    const int rows = m_setup.rows;
    if (m_setup.inputRows)
        m_rowHeader = new inputPatchRowHeader(nullptr, patchSite, m_setup.headerOrigin, 0, rows, 1, 2, 2,
                                              true, m_setup.headerInset);
    else
        m_rowHeader = new outputPatchRowHeader(nullptr, patchSite, m_setup.headerOrigin, 0, rows, 1, 2, 2,
                                               true, m_setup.headerInset);
    // Connected before the editor receives the header, so that cells created from then on are
    // recorded. Their place in m_rowHeaderCells is used as the row number, so a missed cell would
    // shift the rows after it.
    connect(m_rowHeader, &NS_Utilities::CGridLayout_zel7a::widgetCreated, this,
            &CInsertPatchWindow::onRowHeaderCreate);

    const QByteArray name = objectName().toUtf8();
    m_destinationEditor =
        new CPatchEditor(patchSite, name.constData(), QString::fromLatin1(m_setup.destinationAddress), rows,
                         kDestinationColumns, m_setup.cornerImage, m_setup.destinationHeaderImage,
                         m_setup.rowHeaderImage, m_setup.ballImage, "2224", nullptr, m_rowHeader, nullptr, 0);
    // When maskHeight equals rows there are no lower rows to mask, and an empty rectangle is never
    // set.
    const bool masksLowerRows = m_setup.maskHeight < rows;
    if (CGrid_zel7a* grid = destinationGrid()) {
        m_destinationSlot = m_destinationEditor->addSlotIndicator(
            m_setup.destinationSlotImage, 3, QPoint(grid->cellLeft(kFirstDestinationSlot), kSlotIndicatorTop),
            QString());
        if (masksLowerRows)
            grid->setMaskedRects(
                monitorMaskText(kDestinationColumns, m_setup.maskHeight, rows - m_setup.maskHeight));
        // The event filter lets the keyboard focus follow the pointer into and out of the grid.
        grid->installEventFilter(this);
        connect(grid, &CGrid_zel7a::cursorMoved, this, &CInsertPatchWindow::cursorMoved);
        connect(grid, &CGrid_zel7a::kbCursorMoved, this, &CInsertPatchWindow::kbCursorMoved);
        connect(grid, &CGrid_zel7a::aboutToChangeValue, this, &CInsertPatchWindow::confirmPatchInsertOutput);
        // Focus given to the window itself goes on to the destination grid.
        setFocusProxy(grid);
    }

    // This editor gets no corner image, row header image or header object: the destination
    // editor's headers label the rows of both grids, which holds only while scroll keeps them at
    // the same height.
    m_sourceEditor = new CPatchEditor(patchSite, name.constData(), QString::fromLatin1(m_setup.sourceAddress),
                                      rows, kSourceColumns, nullptr, m_setup.sourceHeaderImage, nullptr,
                                      m_setup.ballImage, "2224", nullptr, nullptr, nullptr, 0);
    if (CGrid_zel7a* grid = sourceGrid()) {
        m_sourceSlot = m_sourceEditor->addSlotIndicator(
            m_setup.sourceSlotImage, 3, QPoint(grid->cellLeft(kFirstSourceSlot), kSlotIndicatorTop),
            QString());
        // Both views are stored only when both editors have a grid; scroll does nothing until
        // then.
        if (m_destinationEditor) {
            m_destinationView = m_destinationEditor->scrollView();
            m_sourceView = m_sourceEditor->scrollView();
            connect(m_destinationEditor, &CPatchEditor::contentsMoving, this, &CInsertPatchWindow::scroll);
            connect(m_sourceEditor, &CPatchEditor::contentsMoving, this, &CInsertPatchWindow::scroll);
        }
        grid->installEventFilter(this);
        // Columns 148-155 stand for GEQOUT13-20 (159-166); the ten two-track
        // inputs (149-158) fall beyond the last column.
        grid->setRemapParams(148, 158, 8, false);
        grid->setRemapParams(156, 148, 10, false);
        if (masksLowerRows)
            grid->setMaskedRects(
                monitorMaskText(kSourceColumns, m_setup.maskHeight, rows - m_setup.maskHeight));
        connect(grid, &CGrid_zel7a::cursorMoved, this, &CInsertPatchWindow::cursorMoved);
        connect(grid, &CGrid_zel7a::kbCursorMoved, this, &CInsertPatchWindow::kbCursorMoved);
        connect(grid, &CGrid_zel7a::aboutToChangeValue, this, &CInsertPatchWindow::confirmPatchInsertInput);
        // Only the input window lets the highlight go when the pointer leaves.
        if (m_setup.inputRows)
            connect(grid, &CGrid_zel7a::cursorOff, this, &CInsertPatchWindow::clearSelectedHeader);
    }
}

void CInsertPatchWindow::languageChange() {
    setWindowTitle(tr(m_setup.caption));
    libraryButton->setText(QString());
    // An address, not a text: never translated.
    if (dispVsc)
        dispVsc->setNamedAddress(QStringLiteral("00kSetupVSCOn/kVSCOn"));
}

// Attaches the finished form to the memory API. Every path answers 0, also when the call is
// ignored. The address table is resolved before the grid addresses made from it are appended, and
// the pointer is stored first because the handlers called later read it.
long CInsertPatchWindow::bindMemAPI(IMemAPI* api) {
    if (api == m_memAPI)
        return 0;
    if (m_memAPI) {
        // The grids, notifiers and headers are bound once; a second memory
        // API would double them, a null one would leave them bound to a
        // memory API the window no longer names.
        qWarning("%s: a second or null memory API is ignored", m_setup.formName);
        return 0;
    }
    m_memAPI = api;
    if (!api || !m_destinationEditor)
        return 0;

    // The destination table is shared by the windows of the process.
    if (m_setup.destinations[0].element < 0)
        api->MAPI_resolveAddressTable(m_setup.destinations);
    m_destinationEditor->bindRowHeaders(api, m_setup.inputRows);

    struct Watch {
        const char* address;
        const char* slot;
    };
    // The pair mode entry must stay first, because the output window skips it by starting at the
    // second one. SLOT only makes text, so a handler that is renamed here or in the class still
    // compiles but is no longer found at run time.
    static const Watch kWatches[] = {
        {"00kSetupPairMode/kPairMode", SLOT(onVerticalPairModeChange(int))},
        {"00kNumActiveFx/kActiveFx", SLOT(slotUpdateEffectNums(int))},
        {"00kSetupDIOCascade/kDIOCascadeType", SLOT(slotCascadeConnectionChanged(int))},
        {"00kSetupDIOCascade/kDIOMachineID", SLOT(slotCascadeConnectionChanged(int))},
        {"00kQRXSetup/kQRXInPort", SLOT(slotQrxInPortChanged(int))},
        {"00kQRXSetup/kQRXOutPort", SLOT(slotQrxOutPortChanged(int))},
    };
    // The output window's labels are fixed: it does not follow the pair mode.
    for (const Watch& w : m_setup.inputRows ? QList<Watch>(std::begin(kWatches), std::end(kWatches))
                                            : QList<Watch>(std::begin(kWatches) + 1, std::end(kWatches)))
        CSimpleNotifier_zel7a::Create(*api, this, QString::fromLatin1(w.address), 0, w.slot);

    api->MAPI_bindChildProxies(this, 0);
    NSPatchCommon::appendGridAddresses(destinationGrid(), m_setup.destinations, m_setup.ranges,
                                       m_setup.destinationCount);
    // The source grid is repainted whenever one of the return addresses changes. Each address
    // starts with the channel as two upper-case hex digits, so i = 26 gives "1A", and the count
    // starts again at 0 in each run.
    if (CGrid_zel7a* grid = sourceGrid()) {
        for (int run = 0; run < m_setup.returnRuns; ++run) {
            const TReturnRun& r = m_setup.returns[run];
            for (int i = 0; i < r.count; ++i)
                CSimpleNotifier_zel7a::Create(*api, grid,
                                              QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper() +
                                                  QLatin1String(r.address),
                                              i, SLOT(update()));
        }
    }
    return 0;
}

void CInsertPatchWindow::onRowHeaderCreate(QWidget* cell) {
    if (cell)
        m_rowHeaderCells.append(cell);
}

// Each active effect opens two effect columns and closes one graphic-EQ column at the right end.
// With n = 3 the destination grid masks columns 94 to 103 (88 + 6, width 10) and 121 to 123; the
// source grid masks 126 to 135 and 153 to 155. A number outside 0 to 8 leaves the masks alone.
void CInsertPatchWindow::slotUpdateEffectNums(int n) {
    if (n < 0 || n > kMaxEffects)
        return;
    const int height = m_setup.maskHeight;
    const struct {
        CGrid_zel7a* grid;
        int firstEffect;
        int columns;
    } grids[] = {{destinationGrid(), kFirstDestinationEffect, kDestinationColumns},
                 {sourceGrid(), kFirstSourceEffect, kSourceColumns}};
    for (const auto& g : grids) {
        if (!g.grid)
            continue;
        // The masks are built again from nothing, so the lower rows masked in buildEditors have to
        // be added once more below.
        g.grid->clearMaskedRects(false);
        // With all eight effects active the width would be 0, so no effect mask is set; with none
        // active all 16 columns are masked.
        if (n < kMaxEffects)
            g.grid->setMaskedRects(maskText(g.firstEffect + 2 * n, 16 - 2 * n, height));
        if (n > 0)
            g.grid->setMaskedRects(maskText(g.columns - n, n, height));
        if (height < m_setup.rows)
            g.grid->setMaskedRects(monitorMaskText(g.columns, height, m_setup.rows - height));
        g.grid->update();
    }
}

// Labels every recorded header cell again, with its place in the list as the row. The new mode is
// not used here; the memory API is passed along instead.
void CInsertPatchWindow::onVerticalPairModeChange(int) {
    for (int i = 0; i < m_rowHeaderCells.size(); ++i)
        NSPatchCommon::setBusNameLabels(m_memAPI, m_rowHeaderCells[i], i);
}

// The colour a label returns to when its highlight goes. In the output window the rows from
// maskHeight on are monitor rows and have a colour of their own.
QColor CInsertPatchWindow::labelTextOf(int row) const {
    if (m_setup.inputRows)
        return kInputLabelText;
    return row < m_setup.maskHeight ? kBusLabelText : kMonitorLabelText;
}

void CInsertPatchWindow::highlightRowHeader(int row, bool on) {
    // Rows without a header cell are ignored, so callers may pass any row, including a negative
    // one.
    if (row < 0 || row >= m_rowHeaderCells.size())
        return;
    if (on)
        NSPatchCommon::setLabelColors(m_rowHeaderCells[row], kHighlightText, kHighlightBackground, true);
    else
        NSPatchCommon::setLabelColors(m_rowHeaderCells[row], labelTextOf(row), kLabelBackground, true);
}

// Both grids report here, so a single highlight follows the cursor from one grid to the other.
// Moving along the same row changes nothing and returns at once.
void CInsertPatchWindow::cursorMoved(int, int row) {
    if (row == m_highlightedRow)
        return;
    highlightRowHeader(m_highlightedRow, false);
    highlightRowHeader(row, true);
    if (row >= 0 && row < m_rowHeaderCells.size())
        m_highlightedRow = row;
}

void CInsertPatchWindow::clearSelectedHeader() {
    highlightRowHeader(m_highlightedRow, false);
}

// Keeps the cell reached by keyboard in view. The sending grid decides which view scrolls, so a
// direct call, which has no sender, does nothing.
void CInsertPatchWindow::kbCursorMoved(int column, int row) {
    QScrollArea* view = nullptr;
    CGrid_zel7a* grid = nullptr;
    if (sender() == destinationGrid()) {
        view = m_destinationEditor->scrollView();
        grid = destinationGrid();
    } else if (sender() == sourceGrid()) {
        view = m_sourceEditor->scrollView();
        grid = sourceGrid();
    }
    if (!view)
        return;
    QRect cell;
    grid->index2PixelRect(QPoint(column, row), cell);
    // The margins count from the cell's centre: for a cell 20 pixels wide, 40 pixels leave one and
    // a half neighbouring cells visible on each side, where the view has room for them.
    view->ensureVisible(cell.center().x(), cell.center().y(), 2 * cell.width(), 2 * cell.height());
}

// Brings the other editor to the same height as the one that moved; its horizontal position stays
// its own. Both editors are connected here, so the sender tells which one has to follow.
void CInsertPatchWindow::scroll(int, int y) {
    if (!m_destinationView || !m_sourceView)
        return;
    CPatchEditor* other = sender() == m_destinationEditor ? m_sourceEditor : m_destinationEditor;
    QScrollArea* view = other->scrollView();
    // Already level: there is nothing to move, and a call coming back from the other editor ends
    // here.
    if (view->verticalScrollBar()->value() == y)
        return;
    const int x = view->horizontalScrollBar()->value();
    {
        // While the follower moves, its own contentsMoving must not come back here as if the user
        // had scrolled it.
        const QSignalBlocker blocker(other);
        view->verticalScrollBar()->setValue(y);
    }
    // Only the destination editor, which carries the row headers, gets this further call, with its
    // own horizontal and the new vertical position.
    if (other == m_destinationEditor)
        m_destinationEditor->scroll(x, y);
}

// Serves two addresses, the cascade type and the machine ID, so the value alone would not tell
// which one changed. It is left unused, and both indicators are refreshed through the memory API.
void CInsertPatchWindow::slotCascadeConnectionChanged(int) {
    NSPatchCommon::showSlotFrameState(m_memAPI, m_destinationSlot, true);
    NSPatchCommon::showSlotFrameState(m_memAPI, m_sourceSlot, false);
}

// The in port concerns only the slot inputs, which are sources; the out port below concerns only
// the destination side.
void CInsertPatchWindow::slotQrxInPortChanged(int) {
    NSPatchCommon::showSlotFrameState(m_memAPI, m_sourceSlot, false);
}

void CInsertPatchWindow::slotQrxOutPortChanged(int) {
    NSPatchCommon::showSlotFrameState(m_memAPI, m_destinationSlot, true);
}

// Gives a grid the keyboard focus when the pointer enters and hands it back to the active window
// when it leaves. The answer is false on every path, so the grid still receives the event itself.
bool CInsertPatchWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool enter = event->type() == QEvent::Enter;
    const bool leave = event->type() == QEvent::Leave;
    auto* grid = qobject_cast<CGrid_zel7a*>(watched);
    if ((!enter && !leave) || !grid || (grid != destinationGrid() && grid != sourceGrid()))
        return false;
    // With no focus widget the application does not hold the keyboard focus, and a passing pointer
    // must not take it.
    if (!qApp || !QApplication::focusWidget())
        return false;
    IClientServices* host = hostServices();
    QWidget* active = nullptr;
    if (!host || host->GetActiveEditorWindow(&active) != 0 || !active)
        return false;
    QWidget* form = nullptr;
    // The form is looked for by class name, so formName has to be the name of the window's class
    // or one of its bases. Focus moves only if the first match inside the active window is this
    // very window.
    for (QWidget* w : active->findChildren<QWidget*>())
        if (w->inherits(m_setup.formName)) {
            form = w;
            break;
        }
    if (form != this)
        return false;
    if (enter && !grid->hasFocus())
        grid->setFocus();
    else if (leave && !active->hasFocus())
        active->setFocus();
    return false;
}

// ---- confirmations

QString CInsertPatchWindow::valueText(int channel, int table, int value) const {
    QString out;
    m_memAPI->MAPI_valueText(short(channel), table, &out, nullptr, value, false, 0, 0);
    return out;
}

// The input source now patched to the insert return of a row. The runs lie one after another: with
// runs of 48 and 8 rows, say, row 50 is channel 2 of the second run. A row beyond the last run
// answers 0, which the caller takes as nothing patched.
int CInsertPatchWindow::insertReturnSource(int row) const {
    int first = 0;
    for (int run = 0; run < m_setup.returnRuns; ++run) {
        const TReturnRun& r = m_setup.returns[run];
        if (row >= first && row < first + r.count)
            return m_memAPI->MAPI_getValue(short(r.module), 0, short(row - first), false, nullptr);
        first += r.count;
    }
    return 0;
}

// The grid goes on with its change unless it is told that the change is cancelled, so returning
// without asking lets it through. No is the default button, and closing the box without Yes
// cancels as well.
void CInsertPatchWindow::askAndApply(CGrid_zel7a* grid, bool ask, const QString& question) {
    if (!ask)
        return;
    const QPointer<CInsertPatchWindow> self(this);
    const QPointer<CGrid_zel7a> asking(grid);
    const QMessageBox::StandardButton answer =
        NS_Utilities::userPrompts().message(QMessageBox::Question, parentWidget(), tr("Confirmation"),
                                            question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The message box runs its own event loop, in which the window or the grid may be deleted;
    // neither may be touched after that.
    if (!self || !asking)
        return;
    if (answer != QMessageBox::Yes)
        asking->setChangeOperationCancelled(true);
    asking->setFocus();
}

// Called before the destination grid changes: r is the insert point's row, d the destination
// column, and v is 0 when the patch is being removed. The name tables count from 1, so column 104
// is looked up as entry 105.
void CInsertPatchWindow::confirmPatchInsertOutput(CGrid_zel7a* grid, int r, int d, int v) {
    const NSPatchCommon::PatchPreferences preferences = NSPatchCommon::patchPreferences(m_memAPI);
    if (!grid || !preferences.askAny())
        return;
    const bool always = preferences.always;
    const QString destination = valueText(r, kDestinationNames, d + 1);
    const int feeding = grid->getValue(d, false);
    // The destination's source: the input-side patch, else the output side.
    const NSPatchCommon::Occupant current = NSPatchCommon::insertOutOccupant(*m_memAPI, d + 1);
    const QString before = valueText(r, current.textType, current.source);
    const QString after = v != 0 ? valueText(r, kInsertPoints, r + 1 + m_setup.insertNameOffset) : tr("NONE");
    // For a graphic-EQ input, columns 104 to 123, the insert point's return is checked too: a
    // source already patched there is named in the question.
    const int geqReturn =
        d >= kFirstDestinationGeq && d <= kLastDestinationGeq && v != 0 ? insertReturnSource(r) : 0;
    // Besides the always setting, three cases ask: a new patch to a destination this grid already
    // feeds, a destination fed from outside this grid, and an insert return in use. Removing a
    // patch of this grid (v = 0, feeding 0 or more) asks only under always.
    const bool ask =
        always || (v != 0 && feeding >= 0) || (feeding < 0 && current.source != 0) || geqReturn > 0;
    const QString question =
        geqReturn > 0 ? tr("Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5")
                            .arg(destination, before, after, valueText(r, kInputSources, geqReturn), after)
                      : tr("Change Patch?\n[%1] : %2 -> %3").arg(destination, before, after);
    askAndApply(grid, ask, question);
}

// The counterpart for the source grid. Here the occupied side is the row, since an insert point's
// return takes one source, so the present value is read by row and v is itself the entry in the
// source names.
void CInsertPatchWindow::confirmPatchInsertInput(CGrid_zel7a* grid, int r, int c, int v) {
    const NSPatchCommon::PatchPreferences preferences = NSPatchCommon::patchPreferences(m_memAPI);
    if (!grid || !preferences.askAny())
        return;
    const bool always = preferences.always;
    const QString point = valueText(r, kInsertPoints, r + 1 + m_setup.insertNameOffset);
    const int current = grid->getValue(r, false);
    const QString before = valueText(r, kInputSources, current);
    const QString after = valueText(r, kInputSources, v);
    // A graphic EQ's output: the insert point its input is patched to.
    const NSPatchCommon::Occupant geq =
        c >= kFirstSourceGeq && c <= kLastSourceGeq && v != 0
            ? NSPatchCommon::insertInOccupant(*m_memAPI, kFirstGeqOutputSource + c - kFirstSourceGeq)
            : NSPatchCommon::Occupant{};
    // Replacing a source asks, and so does a graphic-EQ output whose input is already fed by an
    // insert point. Column 140, for example, is looked up as entry 137 + 140 - 136 = 141. Clearing
    // a row asks only under always.
    const bool ask = always || (v != 0 && current >= 1) || geq.source >= 1;
    const QString question =
        geq.source > 0 ? tr("Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5")
                             .arg(point, before, after, after, valueText(r, kInsertPoints, geq.source))
                       : tr("Change Patch?\n[%1] : %2 -> %3").arg(point, before, after);
    askAndApply(grid, ask, question);
}

} // namespace NSInsertPatch
