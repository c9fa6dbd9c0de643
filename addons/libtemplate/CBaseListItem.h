// The row of every library list: one entry of one library, reached only through the entry's
// library slot object (its lib_ properties), which the memory API hands out anew on every call.
// What a row shows column by column comes from its cells (CBaseListItemElem), one per data
// column, built by a subclass in buildCells. GUI thread only.
#pragma once

#include "memapi/IMemAPI.h"
#include "memapi/LibraryTarget.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QMap>
#include <vector>
#include <QPixmap>
#include <QPointer>
#include <QString>

class CBaseListItemElem;
class CUndoFollowers;

class CBaseListItem : public CListWidgeItem_zel7a {
public:
    // The row enters the list at once (at its end).
    CBaseListItem(int slotNumber, CListWidge_zel7a* list, IMemAPI* memApi);
    // The row enters the list later, through CListWidge_zel7a::insertItems.
    CBaseListItem(int slotNumber, CListWidge_zel7a* list, IMemAPI* memApi, CListWidgeItem_zel7a::Detached);
    ~CBaseListItem() override;
    CBaseListItem(const CBaseListItem&) = delete;
    CBaseListItem& operator=(const CBaseListItem&) = delete;

    // Slot-number order whatever the column or direction; 0 against anything else.
    int compare(QTreeWidgetItem* other, int column, bool ascending) const override;

    int libSlotNumber() override;
    void setSecondColumnNumber(int number) override;
    QString columnText(int column, bool selected) override;
    QPixmap columnPixmap(int column, bool selected) override;
    bool getLibBuffer(QByteArray& buffer) override;
    void setLibBuffer(const QByteArray& buffer) override;
    // Whether setLibBuffer would take the record whole (an empty one clears); nothing changes.
    bool takesLibBuffer(const QByteArray& buffer);
    bool getLibBufferAll(QByteArray& buffer) override;
    void setLibBufferAll(const QByteArray& buffer) override;
    bool getLibBufferPlugin(int n, QByteArray& buffer) override;
    void setLibBufferPlugin(int n, const QByteArray& buffer) override;
    bool columnIsText(int column, bool selected) override;
    void setColumnValue(int column, int value, int tag) override;
    void setColumnText(int column, const QString& text) override;
    QString store() override;
    QString recall() override;
    QString clear() override;
    void undo() override;
    QString protect() override;
    bool isReadOnly() override;
    bool isProtected() override;
    bool isValid() override;
    bool hasUndo() override;
    IMemAPI* memAPI() override { return m_memApi; }
    void clearUndo() override;
    QString libraryName() override;

    virtual void buildCells(int entry) = 0;
    virtual int lastEntryNumber(int entry);
    virtual int firstEntryNumber(int entry);
    int fixedReadOnlyMax(int entry);

    // The entry's slot object, asked of the memory API on every call (null when there is none).
    QObject* libInfo();
    QObject* setEntry(int entry);
    int entry() const { return m_entry; }
    // Set by the creator before buildCells.
    void setKind(int kind) { m_kind = kind; }
    int kind() const { return m_kind; }
    void setFromFile(bool fromFile) { m_fromFile = fromFile; }
    bool fromFile() const { return m_fromFile; }

    // The row owns the cell from then on.
    void setCell(int column, CBaseListItemElem* cell);
    CBaseListItemElem* cell(int column) const {
        return column >= 0 && column < int(m_cells.size()) ? m_cells[std::size_t(column)] : nullptr;
    }
    int cellCount() const { return m_cellCount; }
    void triggerListUpdate();

    // Property access through the slot object: a null variant when there is none or the
    // property is absent; writes without an object do nothing and answer false.
    QVariant readProperty(const char* name);
    bool writeProperty(const char* name, const QVariant& value);

    // The name of a library kind as the list's confirmations use it; empty for other kinds.
    static QString libraryNameOf(int kind);

    // The channel or rack (packed, NSLibraryTarget) the library's store and recall act on now, as
    // the console selects it; NSLibraryTarget::kNone when the selection does not fit the library
    // or the row has no slot object.
    int targetNow();

    // While one lives, the stores and recalls of the rows inside its window act on its target (a
    // targetNow read when the user began them), whatever the console selects meanwhile. GUI
    // thread only; the window outlives it.
    class HeldTarget {
    public:
        HeldTarget(const QWidget* window, int target);
        ~HeldTarget();
        HeldTarget(const HeldTarget&) = delete;
        HeldTarget& operator=(const HeldTarget&) = delete;

        int target() const { return m_target; }
        // The one held for the window that widget lies in, null for none.
        static const HeldTarget* of(const QWidget* widget);

    private:
        const QWidget* m_window;
        int m_target;
    };

private:
    // Follows the undo list of the slot object the row reaches now.
    void followUndoOf(QObject* object);
    // What CUndoFollowers tells the row.
    void takeUndoHeld(bool held) { setUndoHeld(held); }
    friend class CUndoFollowers;
    // A command property written with 1, then the error text the slot object keeps for the
    // last operation; "Not available." without an object.
    QString command(const char* name, const QVariant& value = 1);
    // A store or a recall: on the target held for the row's window, else on the selection now.
    QString heldCommand(const char* plain, const char* onTarget);
    // Recomputes the state of the column-2 picture cell: 0 neither, 1 protected, 2 read-only;
    // -1 without such a cell.
    int entryState();

    IMemAPI* m_memApi;
    int m_entry = -1;
    // By data column; a row has a few dozen at most.
    std::vector<CBaseListItemElem*> m_cells;
    int m_cellCount = 0;
    bool m_fromFile = false;
    int m_kind = -1;
    QObject* m_info = nullptr;
    // The slot object whose undo list the row follows for its list (setUndoHeld).
    QPointer<QObject> m_undoSource;
    QPointer<CUndoFollowers> m_undoFollowers;
    IMemAPI::TLibraryGeometry m_geometry;
    QString m_defaultText;
};
