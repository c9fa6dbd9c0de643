// What the two insert patch windows share: the form (library key, optional
// VSC display, the site of the two patch matrices), the destination and
// source editors with their row header, and the window's logic (binding,
// effect masks, row highlight, scroll coupling, slot indicators, focus and
// the patch confirmations). Each add-on describes its window with one
// TInsertPatchSetup; its form class derives from CInsertPatchWindow and its
// window class adds the host interface.
//
// Rows are insert points (input channels, or output buses); the destination
// matrix says where a row's insert send goes (one parameter per column, in
// multi-address mode), the source matrix what feeds its insert return (one
// source number per row).
#pragma once

#include "addons/common/PatchHelpers.h"
#include "memapi/IMemAPI.h"
#include "platform/utilities/WindowScreen.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QWidget>

class CGrid_zel7a;
class COnOffButton_zel7a;
class CPatchEditor;
class IClientServices;
class QFrame;
class QGridLayout;
class QScrollArea;
class StateDisplayWidget_zel7a;
class inputPatchRowHeader;

namespace NSInsertPatch {

// A run of insert-return parameters: rows first ... first + count - 1 are
// channels 0 ... count - 1 of module's insert return.
struct TReturnRun {
    const char* address; // module "/" element, without channel
    int module;
    int count;
};

struct TInsertPatchSetup {
    const char* formName; // object name and class the focus filter looks for
    const char* caption;  // window caption
    bool inputRows;       // input channels (pair mode, VSC) or output buses
    int rows;
    // The form's pictures.
    const char* setupImage;
    const char* libraryImage;
    const char* vscImage; // null: no VSC display
    // The two matrices.
    const char* cornerImage;
    const char* ballImage;
    const char* rowHeaderImage;
    const char* destinationHeaderImage;
    const char* destinationSlotImage;
    const char* sourceHeaderImage;
    const char* sourceSlotImage;
    const char* destinationAddress;
    const char* sourceAddress;
    // The destination table (resolved once per process) and its column
    // layout, destinationCount rows.
    IMemAPI::TAddressTableRow* destinations;
    const NSPatchCommon::TGridRange* ranges;
    int destinationCount;
    // The row header's layout values.
    QPoint headerOrigin;
    QPoint headerInset;
    // Insert-return parameters, in row order (the source grid repaints on
    // every change; the confirmations read a row's return source).
    const TReturnRun* returns;
    int returnRuns;
    // Entry r + 1 + insertNameOffset of the insert-point names names row r.
    int insertNameOffset;
    // Height of the effect masks, and whether rows from there on stay masked.
    int maskHeight;
};

class CInsertPatchWindow : public NS_Utilities::OnEditorScreen<QWidget> {
    Q_OBJECT
public:
    CInsertPatchWindow(const TInsertPatchSetup& setup, QWidget* parent, const char* name,
                       Qt::WindowFlags flags = {});
    ~CInsertPatchWindow() override;

    // The memory API held: none in the form.
    virtual IMemAPI* memAPI() { return nullptr; }
    // The host services the focus filter asks: none in the form.
    virtual IClientServices* hostServices() const { return nullptr; }

    CPatchEditor* destinationEditor() const { return m_destinationEditor; }
    CPatchEditor* sourceEditor() const { return m_sourceEditor; }
    CGrid_zel7a* destinationGrid() const;
    CGrid_zel7a* sourceGrid() const;
    StateDisplayWidget_zel7a* destinationSlotIndicator() const { return m_destinationSlot; }
    StateDisplayWidget_zel7a* sourceSlotIndicator() const { return m_sourceSlot; }
    const QList<QWidget*>& rowHeaderCells() const { return m_rowHeaderCells; }
    int highlightedRow() const { return m_highlightedRow; }
    const TInsertPatchSetup& setup() const { return m_setup; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    virtual void languageChange();
    void onRowHeaderCreate(QWidget* cell);
    void cursorMoved(int column, int row);
    void kbCursorMoved(int column, int row);
    void onVerticalPairModeChange(int value);
    void confirmPatchInsertOutput(CGrid_zel7a* grid, int row, int column, int value);
    void confirmPatchInsertInput(CGrid_zel7a* grid, int row, int column, int value);
    void scroll(int x, int y);
    void clearSelectedHeader();
    void slotUpdateEffectNums(int count);
    void slotCascadeConnectionChanged(int);
    void slotQrxInPortChanged(int);
    void slotQrxOutPortChanged(int);

protected:
    // The binding of SetMemAPI: the first non-null memory API binds the
    // window; the same one again, a second one or a null one after it change
    // nothing (the last two are logged). Answers 0.
    long bindMemAPI(IMemAPI* api);
    void highlightRowHeader(int row, bool on);

    const TInsertPatchSetup& m_setup;
    IMemAPI* m_memAPI = nullptr;

    QGridLayout* formLayout = nullptr;
    QFrame* setupGroup = nullptr;
    COnOffButton_zel7a* libraryButton = nullptr;
    QFrame* vscGroup = nullptr;
    StateDisplayWidget_zel7a* dispVsc = nullptr;
    QFrame* patchSite = nullptr;

private:
    void buildForm();
    void buildEditors();
    // Asks question when ask holds; false when the change is to be dropped
    // (the answer was not Yes, or the window went away meanwhile).
    void askAndApply(CGrid_zel7a* grid, bool ask, const QString& question);
    QString valueText(int channel, int table, int value) const;
    int insertReturnSource(int row) const;
    QColor labelTextOf(int row) const;

    CPatchEditor* m_destinationEditor = nullptr;
    CPatchEditor* m_sourceEditor = nullptr;
    inputPatchRowHeader* m_rowHeader = nullptr;
    QList<QWidget*> m_rowHeaderCells;
    int m_highlightedRow = -1;
    QScrollArea* m_destinationView = nullptr;
    QScrollArea* m_sourceView = nullptr;
    StateDisplayWidget_zel7a* m_destinationSlot = nullptr;
    StateDisplayWidget_zel7a* m_sourceSlot = nullptr;
};

} // namespace NSInsertPatch
