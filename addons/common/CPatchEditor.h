// The patch-matrix view of the insert patch windows: a CGrid_zel7a in a
// scroll area, framed by up to three images: a corner, a column header that
// scrolls sideways with the grid and a row header that scrolls up and down
// with it. The row header is built by a row-header builder
// (inputPatchRowHeader, outputPatchRowHeader), one cell per grid row with a
// label and the channel's short name.
//
// The editor only builds and arranges the view and keeps the headers in step
// with the grid; the grid writes the patch values and the window decides
// which changes are confirmed.
#pragma once

#include "platform/utilities/CGridLayout_zel7a.h"

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class CGrid_zel7a;
class CNameEditor_zel7a;
class IMemAPI;
class QScrollArea;
class QScrollBar;
class QWidget;
class StateDisplayWidget_zel7a;

// The row header of the input insert window: labels written by the window,
// names of input channels 0, 1, ...
class inputPatchRowHeader : public NS_Utilities::CGridLayout_zel7a {
    Q_OBJECT
public:
    inputPatchRowHeader(IMemAPI* api, QObject* parent, QPoint origin, int first, int end, int perLine,
                        int spacingX, int spacingY, bool rowByRow, QPoint inset);
    ~inputPatchRowHeader() override;

    // Binds every name editor made so far, once: null or the pointer held
    // does nothing.
    void setMemAPI(IMemAPI* api);
    IMemAPI* memAPI() const { return m_memAPI; }
    int nameEditorCount() const { return int(m_nameEditors.size()); }

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) override;

    IMemAPI* m_memAPI;
    QList<QPointer<CNameEditor_zel7a>> m_nameEditors;
    // Name editor i follows channel channelBase + i.
    int m_channelBase = 0;
};

// The row header of the output insert window: the fixed bus names "MIX 1" ...
// "MONITOR C", names of channels 64, 65, ... (mix, matrix and stereo names;
// the monitor rows are read-only).
class outputPatchRowHeader : public inputPatchRowHeader {
    Q_OBJECT
public:
    outputPatchRowHeader(IMemAPI* api, QObject* parent, QPoint origin, int first, int end, int perLine,
                         int spacingX, int spacingY, bool rowByRow, QPoint inset);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) override;
};

namespace NSInsertPatch {
// The look of the row-header cells, shared with the windows' highlight.
extern const QColor kInputLabelText;   // (167,207,211)
extern const QColor kBusLabelText;     // orange (255,150,0)
extern const QColor kMonitorLabelText; // white
extern const QColor kLabelBackground;  // (31,32,42)
// Cell size: one grid row high.
constexpr int kCellHeight = 13;
} // namespace NSInsertPatch

class CPatchEditor : public QObject {
    Q_OBJECT
public:
    // Builds the view in parentWidget (nothing when it is null). A null or
    // empty image name leaves that element out; filler 1 leaves the filler
    // under the row header out.
    CPatchEditor(QObject* parentWidget, const char* name, const QString& namedAddress, int rows, int columns,
                 const char* cornerImage, const char* columnHeaderImage, const char* rowHeaderImage,
                 const char* ballImage, const char* rowPattern, const char* columnPattern,
                 NS_Utilities::CGridLayout_zel7a* rowHeaderLayout,
                 NS_Utilities::CGridLayout_zel7a* columnHeaderLayout, int filler);
    ~CPatchEditor() override;

    // A three-state display named "slot_label" on the column header at
    // position; null without a column header.
    StateDisplayWidget_zel7a* addSlotIndicator(const char* image, int subImages, QPoint position,
                                               const QString& namedAddress);
    // Hands the memory API to the header builders of the kind given.
    void bindRowHeaders(IMemAPI* api, bool input);

    CGrid_zel7a* grid() const { return m_grid; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QWidget* baseFrame() const { return m_base; }
    QWidget* columnHeader() const { return m_columnHeader; }
    QWidget* rowHeader() const { return m_rowHeader; }
    QWidget* filler() const { return m_filler; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The grid's scroll position changed (what the old scroll view called
    // contentsMoving): the top left of the visible part.
    void contentsMoving(int x, int y);

public slots:
    // Column header to (-x, its y), row header to (its x, -y).
    void scroll(int x, int y);

private:
    void createGrid(const char* name, const QString& namedAddress, const char* ballImage,
                    const char* rowPattern, const char* columnPattern);
    void applyLinePattern(const char* pattern, bool rows);
    void announceScroll();

    QWidget* m_parentWidget = nullptr;
    QFrame* m_base = nullptr;
    QWidget* m_columnHeader = nullptr;
    QWidget* m_rowHeader = nullptr;
    CGrid_zel7a* m_grid = nullptr;
    QScrollArea* m_scrollView = nullptr;
    NS_Utilities::CGridLayout_zel7a* m_rowHeaderLayout = nullptr;
    NS_Utilities::CGridLayout_zel7a* m_columnHeaderLayout = nullptr;
    quint16 m_rows = 0;
    quint16 m_columns = 0;
    // What shows and hides with the horizontal scroll bar: the bar's
    // container (Qt places the bar in one).
    QWidget* m_horizontalBar = nullptr;
    QFrame* m_filler = nullptr;
};
