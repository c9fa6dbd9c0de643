#include "addons/libtemplate/UndoFollowers.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "widgets/controls/CListWidge_zel7a.h"

CUndoFollowers::CUndoFollowers(CListWidge_zel7a* list) : QObject(list) {}

CUndoFollowers* CUndoFollowers::of(CListWidge_zel7a* list) {
    if (list == nullptr)
        return nullptr;
    if (auto* made = list->findChild<CUndoFollowers*>(QString(), Qt::FindDirectChildrenOnly))
        return made;
    return new CUndoFollowers(list);
}

void CUndoFollowers::follow(CBaseListItem* row, QObject* slotObject) {
    QList<CBaseListItem*>& rows = m_rows[slotObject];
    if (rows.isEmpty()) {
        connect(slotObject, SIGNAL(undoHeldChanged(bool)), this, SLOT(heldChanged(bool)));
        // An object that goes says first that it holds no undo data any more.
        connect(slotObject, &QObject::destroyed, this, [this](QObject* gone) { m_rows.remove(gone); });
    }
    rows.append(row);
}

void CUndoFollowers::leave(CBaseListItem* row, QObject* slotObject) {
    const auto found = m_rows.find(slotObject);
    if (found == m_rows.end())
        return;
    found->removeOne(row);
    if (found->isEmpty()) {
        disconnect(slotObject, nullptr, this, nullptr);
        m_rows.erase(found);
    }
}

void CUndoFollowers::heldChanged(bool held) {
    // A copy: a row told may change what it follows.
    const QList<CBaseListItem*> rows = m_rows.value(sender());
    for (CBaseListItem* row : rows)
        row->takeUndoHeld(held);
}
