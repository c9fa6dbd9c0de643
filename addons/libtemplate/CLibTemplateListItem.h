// The rows of the scene and library lists: the three common cells (number, title, protect mark)
// for every library kind and the scene's 27 further cells; the double-click edit of a cell;
// the console pane's population.
#pragma once

#include "addons/libtemplate/CBaseListItem.h"

class CLibTemplateFile;

class CLibTemplateListItem : public CBaseListItem {
public:
    CLibTemplateListItem(int entry, CListWidge_zel7a* list, IMemAPI* memApi, bool dragEnabled);
    // Made for list but not yet in it (CListWidge_zel7a::insertItems puts it there).
    CLibTemplateListItem(int entry, CListWidge_zel7a* list, IMemAPI* memApi, bool dragEnabled,
                         CListWidgeItem_zel7a::Detached detached);

    // Fills list with one row per entry from first to last of library kind, in ascending entry
    // order, from the console (file null) or from file. The rows enter the list together: one
    // entering each time would have the list announce and lay out every row on its own.
    static void fillList(CListWidge_zel7a* list, IMemAPI* memApi, int kind, int first, int last,
                         CLibTemplateFile* file);

    void setLibBuffer(const QByteArray& buffer) override;
    void setLibBufferAll(const QByteArray& buffer) override;
    // Opens the editor of the cell under pos (in the list's viewport); column is the shown one.
    bool cellDoubleClicked(int column, const QPoint& pos) override;
    void buildCells(int entry) override;

    // The library file of a file-pane row; none in the console pane. Not owned.
    CLibTemplateFile* libraryFile = nullptr;

    // The editing rectangle and data column of shown column at pos, in the list's viewport:
    // false for a hidden column.
    bool cellArea(int column, const QPoint& pos, QRect* rect, int* dataColumn);
};

// What a console pane needs to fill its list: the memory API and the list.
struct ConsoleListBinding {
    IMemAPI* memAPI = nullptr;
    CListWidge_zel7a* list() const { return m_list; }
    // Entries of the console pane can be recalled.
    void setList(CListWidge_zel7a* list);
    // One row per entry of library kind, in ascending entry order.
    void populate(int kind);

private:
    CListWidge_zel7a* m_list = nullptr;
};
