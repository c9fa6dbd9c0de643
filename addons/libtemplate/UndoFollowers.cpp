#include "addons/libtemplate/UndoFollowers.h"

#include "addons/libtemplate/CBaseListItem.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QMetaProperty>

namespace {

// The slot objects' undo signal and property by index, found once per class: a connection or a
// read by name parses the name every time, and a list follows hundreds of slot objects.
struct UndoMembers {
    int signal = -1;
    int property = -1;
};

const UndoMembers& undoMembersOf(const QMetaObject* meta) {
    static QHash<const QMetaObject*, UndoMembers> found;
    auto it = found.find(meta);
    if (it == found.end())
        it = found.insert(
            meta, {meta->indexOfSignal("undoHeldChanged(bool)"), meta->indexOfProperty("lib_has_undo")});
    return *it;
}

int heldChangedSlot() {
    static const int index = CUndoFollowers::staticMetaObject.indexOfSlot("heldChanged(bool)");
    return index;
}

} // namespace

CUndoFollowers::CUndoFollowers(CListWidge_zel7a* list) : QObject(list) {}

CUndoFollowers* CUndoFollowers::of(CListWidge_zel7a* list) {
    if (list == nullptr)
        return nullptr;
    if (auto* made = list->findChild<CUndoFollowers*>(QString(), Qt::FindDirectChildrenOnly))
        return made;
    return new CUndoFollowers(list);
}

bool CUndoFollowers::holdsUndo(QObject* slotObject) {
    if (slotObject == nullptr)
        return false;
    const QMetaObject* meta = slotObject->metaObject();
    const int property = undoMembersOf(meta).property;
    return property >= 0 && meta->property(property).read(slotObject).toBool();
}

void CUndoFollowers::follow(CBaseListItem* row, QObject* slotObject) {
    QList<CBaseListItem*>& rows = m_rows[slotObject];
    if (rows.isEmpty()) {
        if (const int signal = undoMembersOf(slotObject->metaObject()).signal; signal >= 0)
            QMetaObject::connect(slotObject, signal, this, heldChangedSlot());
        // An object that goes says first that it holds no undo data any more.
        connect(slotObject, &QObject::destroyed, this, &CUndoFollowers::forget);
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

void CUndoFollowers::forget(QObject* gone) {
    m_rows.remove(gone);
}

void CUndoFollowers::heldChanged(bool held) {
    // A copy: a row told may change what it follows.
    const QList<CBaseListItem*> rows = m_rows.value(sender());
    for (CBaseListItem* row : rows)
        row->takeUndoHeld(held);
}
