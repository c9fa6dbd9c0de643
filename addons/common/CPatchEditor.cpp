/*
 * Builds a patch window out of a scrolling grid, an optional corner picture and optional column
 * and row headers that follow the grid. The CPatchEditor constructor lays the parts out in a grid
 * layout, and createGrid sets up the CGrid_zel7a inside the scroll area. Scroll bar changes pass
 * through announceScroll and the contentsMoving signal to scroll(), which shifts the headers
 * inside their clipping frames. The row header classes make the label and name cells and keep the
 * name editors in a list; bindRowHeaders later connects these to their channels through setMemAPI.
 */
#include "addons/common/CPatchEditor.h"

#include "addons/common/PatchHelpers.h"
#include "addons/common/StripForm.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/TouchPan.h"
#include "widgets/controls/CGrid_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace NSInsertPatch {
const QColor kInputLabelText(167, 207, 211);
const QColor kBusLabelText(255, 150, 0);
const QColor kMonitorLabelText(255, 255, 255);
const QColor kLabelBackground(31, 32, 42);
} // namespace NSInsertPatch

namespace {

using namespace NSInsertPatch;

const QColor kNameText(0, 255, 0);
const QColor kNameBackground(30, 20, 49);
constexpr int kFirstMonitorRow = 36;

// chosen: a cell is the label, then the four-letter name; the output labels
// carry the longer bus names.
struct CellParts {
    int labelWidth;
    int nameWidth;
};
constexpr CellParts kInputCell{50, 28};
constexpr CellParts kOutputCell{64, 28};

// A null or empty name gives a null pixmap, so callers can pass an optional picture straight
// through.
QPixmap imageOf(const char* name) {
    return name && *name ? NS_Utilities::loadPixmap(QString::fromLatin1(name)) : QPixmap();
}

bool hasImage(const char* name) {
    return name && *name;
}

// One row-header cell at position: frame, label and name editor.
QFrame* makeCell(QWidget* parent, const QPoint& position, bool input, const CellParts& parts,
                 const QColor& labelText, CNameEditor_zel7a** editorOut, CLabelDisplay_zel7a** labelOut) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(input ? QStringLiteral("baseFrameIn") : QStringLiteral("baseFrameOut"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    // The cell is as wide as its two parts: 50 + 28 = 78 for an input, 64 + 28 = 92 for an output.
    frame->setGeometry(QRect(position, QSize(parts.labelWidth + parts.nameWidth, kCellHeight)));

    auto* label = new CLabelDisplay_zel7a(frame, "chDisplay");
    label->setObjectName(QStringLiteral("chDisplay"));
    label->setGeometry(0, 0, parts.labelWidth, kCellHeight);
    label->setAutoFillBackground(true);
    NSStripForm::setRoleColours(label,
                                {{QPalette::Window, kLabelBackground}, {QPalette::WindowText, labelText}});
    label->setAlignment(Qt::AlignCenter);

    auto* editor = new CNameEditor_zel7a(frame, "nameEditor");
    editor->setObjectName(QStringLiteral("nameEditor"));
    editor->setGeometry(parts.labelWidth, 0, parts.nameWidth, kCellHeight);
    editor->setAutoFillBackground(true);
    NSStripForm::setRoleColours(editor, {{QPalette::Text, kNameText},
                                         {QPalette::Base, kNameBackground},
                                         {QPalette::Window, kNameBackground}});
    editor->setMaxLength(4);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFocusPolicy(Qt::ClickFocus);
    editor->setTextMargins(0, 0, 0, 0);
    // Input names take no part in dragging and dropping text; output editors keep their defaults.
    if (input) {
        editor->setDragEnabled(false);
        editor->setAcceptDrops(false);
    }
    *editorOut = editor;
    *labelOut = label;
    return frame;
}

} // namespace

// ---- row headers

inputPatchRowHeader::inputPatchRowHeader(IMemAPI* api, QObject* parent, QPoint origin, int first, int end,
                                         int perLine, int spacingX, int spacingY, bool rowByRow, QPoint inset)
    : CGridLayout_zel7a(parent, origin, first, end, perLine, spacingX, spacingY, rowByRow, inset),
      m_memAPI(api) {}

inputPatchRowHeader::~inputPatchRowHeader() {
    // Drops the pointers only. The editors are children of their cell frames and are deleted with
    // them.
    m_nameEditors.clear();
}

void inputPatchRowHeader::setMemAPI(IMemAPI* api) {
    // A null api keeps the present connection, and the api already held is not connected again.
    // The cells must therefore exist before a new api is given: editors added later are not
    // reached by a second call with the same one.
    if (!api || api == m_memAPI)
        return;
    m_memAPI = api;
    // The list order decides the channel, so cells have to be appended in channel order. In an
    // output header, whose base is 64, the third editor (i = 2) gets channel 66.
    for (int i = 0; i < m_nameEditors.size(); ++i)
        NSPatchCommon::connectChannelName(m_nameEditors[i], m_channelBase + i, api);
}

// position is both input and output: the cell is placed at it first, and a change made afterwards
// moves the cells that follow.
QWidget* inputPatchRowHeader::createCell(QWidget* parent, QPoint& position, int number, int) {
    CNameEditor_zel7a* editor = nullptr;
    CLabelDisplay_zel7a* label = nullptr;
    QFrame* cell = makeCell(parent, position, true, kInputCell, kInputLabelText, &editor, &label);
    m_nameEditors.append(editor);
    // A wider gap after every fourth row, as the grid's row pattern "2224".
    if (number % 4 == 0)
        position.ry() += 2;
    return cell;
}

outputPatchRowHeader::outputPatchRowHeader(IMemAPI* api, QObject* parent, QPoint origin, int first, int end,
                                           int perLine, int spacingX, int spacingY, bool rowByRow,
                                           QPoint inset)
    : inputPatchRowHeader(api, parent, origin, first, end, perLine, spacingX, spacingY, rowByRow, inset) {
    // Output names start at this channel; setMemAPI adds the editor's place in the list to it.
    m_channelBase = 64;
}

QWidget* outputPatchRowHeader::createCell(QWidget* parent, QPoint& position, int number, int) {
    CNameEditor_zel7a* editor = nullptr;
    CLabelDisplay_zel7a* label = nullptr;
    // Cells up to number 36 get the bus colour, those from 37 on the monitor colour.
    const QColor& text = number <= kFirstMonitorRow ? kBusLabelText : kMonitorLabelText;
    QFrame* cell = makeCell(parent, position, false, kOutputCell, text, &editor, &label);
    label->setText(NSPatchCommon::busName(nullptr, false, number));
    m_nameEditors.append(editor);
    if (number % 4 == 0)
        position.ry() += 2;
    return cell;
}

// ---- the editor

CPatchEditor::CPatchEditor(QObject* parentWidget, const char* name, const QString& namedAddress, int rows,
                           int columns, const char* cornerImage, const char* columnHeaderImage,
                           const char* rowHeaderImage, const char* ballImage, const char* rowPattern,
                           const char* columnPattern, NS_Utilities::CGridLayout_zel7a* rowHeaderLayout,
                           NS_Utilities::CGridLayout_zel7a* columnHeaderLayout, int filler)
    : QObject(parentWidget), m_parentWidget(qobject_cast<QWidget*>(parentWidget)),
      m_rowHeaderLayout(rowHeaderLayout), m_columnHeaderLayout(columnHeaderLayout), m_rows(quint16(rows)),
      m_columns(quint16(columns)) {
    // Without a widget as parent nothing is built.
    if (!m_parentWidget)
        return;
    const bool withRowHeader = hasImage(rowHeaderImage);
    m_base = new QFrame(m_parentWidget);
    auto* layout = new QGridLayout(m_base);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont font = m_parentWidget->font();
    font.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    font.setPointSize(8);
    m_base->setFont(font);
    if (m_parentWidget->layout())
        m_parentWidget->layout()->addWidget(m_base);

    // The cells of the 2 x 2 (or 2 x 1) layout in the order they are made.
    const int columnOfGrid = withRowHeader ? 1 : 0;
    if (hasImage(cornerImage)) {
        const QPixmap corner = imageOf(cornerImage);
        auto* frame = new QFrame(m_base);
        NS_Utilities::setBackgroundPixmap(frame, corner);
        // The size is taken in device-independent pixels, so a picture of 200 pixels at ratio 2
        // takes up 100.
        frame->setFixedSize(corner.deviceIndependentSize().toSize());
        layout->addWidget(frame, 0, 0);
    }
    if (hasImage(columnHeaderImage)) {
        const QPixmap image = imageOf(columnHeaderImage);
        const QSize size = image.deviceIndependentSize().toSize();
        auto* container = new QFrame(m_base);
        auto* box = new QHBoxLayout(container);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        // The clip frame is managed by the box layout, but the header inside it is not. This lets
        // scroll() move the header freely while the clip cuts off what lies outside.
        auto* clip = new QFrame(container);
        box->addWidget(clip);
        // The layout object, when there is one, creates the header together with its cells;
        // otherwise a bare frame carries the picture.
        m_columnHeader = m_columnHeaderLayout ? m_columnHeaderLayout->createGroup(clip) : new QFrame(clip);
        NS_Utilities::setBackgroundPixmap(m_columnHeader, image);
        m_columnHeader->setFixedSize(size);
        // Only the height is set. The width follows the grid's column in the layout, so the clip
        // can be narrower than the header.
        clip->setFixedHeight(size.height());
        layout->addWidget(container, 0, columnOfGrid);
    }
    if (withRowHeader) {
        const QPixmap image = imageOf(rowHeaderImage);
        const QSize size = image.deviceIndependentSize().toSize();
        auto* container = new QFrame(m_base);
        auto* box = new QVBoxLayout(container);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* clip = new QFrame(container);
        box->addWidget(clip);
        m_rowHeader = m_rowHeaderLayout ? m_rowHeaderLayout->createGroup(clip) : new QFrame(clip);
        NS_Utilities::setBackgroundPixmap(m_rowHeader, image);
        m_rowHeader->setFixedSize(size);
        clip->setFixedWidth(size.width());
        // The filler takes the height of the horizontal scroll bar below the row header. Without
        // it the clip would reach down beside the bar and show rows that the grid's viewport no
        // longer shows. A filler argument of 1 leaves it out.
        if (filler != 1) {
            m_filler = new QFrame(container);
            m_filler->setAutoFillBackground(true);
            NSStripForm::setRoleColours(m_filler,
                                        {{QPalette::Window, clip->palette().color(QPalette::Window)}});
            m_filler->setFixedWidth(size.width());
            m_filler->setFixedHeight(m_base->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            box->addWidget(m_filler);
        }
        layout->addWidget(container, 1, 0);
    }

    m_scrollView = new QScrollArea(m_base);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setLineWidth(0);
    // The grid keeps its own size and is scrolled, instead of being stretched to the viewport.
    m_scrollView->setWidgetResizable(false);
    layout->addWidget(m_scrollView, 1, columnOfGrid);
    createGrid(name, namedAddress, ballImage, rowPattern, columnPattern);
    // The scroll area owns the grid from here on.
    m_scrollView->setWidget(m_grid);
    NS_Utilities::panFromViewportOnly(m_scrollView);
    connect(m_scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CPatchEditor::announceScroll);
    connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CPatchEditor::announceScroll);
    // The headers move by way of the public signal, so they get the same positions as other
    // listeners to contentsMoving.
    connect(this, &CPatchEditor::contentsMoving, this, &CPatchEditor::scroll);
    if (m_filler) {
        // Qt shows and hides the bar's container, not the bar.
        QScrollBar* bar = m_scrollView->horizontalScrollBar();
        QWidget* container = bar->parentWidget();
        // Falls back to the bar itself when it has no separate container, as the scroll area must
        // not be taken for the bar.
        m_horizontalBar = container && container != m_scrollView ? container : bar;
        m_horizontalBar->installEventFilter(this);
        // Sets the starting state, since the filter sees later changes only. isHidden() tells
        // whether the widget itself was hidden, which holds even while the window is not yet on
        // screen.
        m_filler->setVisible(!m_horizontalBar->isHidden());
    }
}

CPatchEditor::~CPatchEditor() = default;

void CPatchEditor::createGrid(const char* name, const QString& namedAddress, const char* ballImage,
                              const char* rowPattern, const char* columnPattern) {
    m_grid = new CGrid_zel7a(m_scrollView->viewport(), name);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new policy starts without the height-for-width flag, so the grid's own is carried over
    // before the policy is replaced.
    policy.setHeightForWidth(m_grid->sizePolicy().hasHeightForWidth());
    m_grid->setSizePolicy(policy);
    // Rows go to the "Hor" count and columns to the "Ver" count. applyLinePattern relies on the
    // same pairing when it writes one height for each row and one width for each column.
    m_grid->setHorCount(m_rows);
    m_grid->setVerCount(m_columns);
    m_grid->setOrientation(CGrid_zel7a::ChannelsDown);
    m_grid->setValueAsBitMask(false);
    applyLinePattern(rowPattern, true);
    applyLinePattern(columnPattern, false);
    m_grid->setBallImg(imageOf(ballImage));
    m_grid->setNamedAddress(namedAddress);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    // Comes after the counts, line patterns and ball picture have been set.
    m_grid->initGridArea();
}

// Repeats the pattern's digits over all lines and passes them on as a list with a comma after each
// entry. For "2224" and 6 rows the grid gets "2,2,2,4,2,2,". Each character stands for one line,
// so a value above 9 cannot be written. A null or empty pattern leaves the grid's spacing alone.
void CPatchEditor::applyLinePattern(const char* pattern, bool rows) {
    const QString digits = QString::fromLatin1(pattern ? pattern : "");
    if (digits.isEmpty())
        return;
    const int count = rows ? m_rows : m_columns;
    QString list;
    for (int i = 0; i < count; ++i)
        list += digits.at(i % digits.size()) + QLatin1Char(',');
    if (rows)
        m_grid->setGridHeights(list);
    else
        m_grid->setGridWidths(list);
}

void CPatchEditor::announceScroll() {
    // Each bar's signal carries its own value only, so both are read anew to give a complete
    // position.
    emit contentsMoving(m_scrollView->horizontalScrollBar()->value(),
                        m_scrollView->verticalScrollBar()->value());
}

void CPatchEditor::scroll(int x, int y) {
    // Each header follows one axis and keeps its other coordinate: at x = 120 the column header
    // sits at -120 in its clip, while the row header reacts to y alone.
    if (m_columnHeader)
        m_columnHeader->move(-x, m_columnHeader->y());
    if (m_rowHeader)
        m_rowHeader->move(m_rowHeader->x(), -y);
}

// Shows and hides the filler along with the horizontal bar, so the row header's visible height
// stays equal to the grid's. Returning true ends the handling of these two events here; other
// events pass on.
bool CPatchEditor::eventFilter(QObject* watched, QEvent* event) {
    if (m_filler && watched == m_horizontalBar) {
        if (event->type() == QEvent::Show) {
            m_filler->show();
            return true;
        }
        if (event->type() == QEvent::Hide) {
            m_filler->hide();
            return true;
        }
    }
    return false;
}

StateDisplayWidget_zel7a* CPatchEditor::addSlotIndicator(const char* image, int subImages, QPoint position,
                                                         const QString& namedAddress) {
    // The indicator lives inside the column header and scrolls with it, so without that header
    // there is none and the caller gets null.
    if (!m_columnHeader)
        return nullptr;
    auto* indicator = new StateDisplayWidget_zel7a(m_columnHeader, "slot_label");
    indicator->setObjectName(QStringLiteral("slot_label"));
    indicator->move(position);
    const QPixmap strip = imageOf(image);
    indicator->setCombinedImage(strip);
    indicator->setnSubImages(subImages);
    // The strip holds its sub-images one below the other, so one state is the full width by a
    // share of the height: a strip 20 x 60 with 4 sub-images gives 20 x 15. The check also keeps a
    // count of 0 out of the division.
    if (!strip.isNull() && subImages > 0) {
        const QSize whole = strip.deviceIndependentSize().toSize();
        indicator->setFixedSize(whole.width(), whole.height() / subImages);
    }
    // With an empty address the indicator is left without one, and the caller can set it on the
    // returned widget.
    if (!namedAddress.isEmpty())
        indicator->setNamedAddress(namedAddress);
    return indicator;
}

// Hands the api to the headers of one direction, whichever side they are on. A null layout or one
// of another class fails the cast and is skipped.
void CPatchEditor::bindRowHeaders(IMemAPI* api, bool input) {
    if (!api)
        return;
    for (NS_Utilities::CGridLayout_zel7a* layout : {m_rowHeaderLayout, m_columnHeaderLayout}) {
        auto* header = qobject_cast<inputPatchRowHeader*>(layout);
        if (!header)
            continue;
        // An output header is also an input header's kind; tell them apart.
        const bool isOutput = qobject_cast<outputPatchRowHeader*>(layout) != nullptr;
        // Binds when the kinds agree: an output header (true) with input false, or an input header
        // (false) with input true.
        if (isOutput != input)
            header->setMemAPI(api);
    }
}
