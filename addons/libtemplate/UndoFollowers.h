// Which rows of one library list follow which library slot object's undo list, so that the list
// keeps which of its rows hold undo data (CListWidgeItem_zel7a::setUndoHeld) instead of asking
// every row for its Undo button. One receiver per list, a child of the list, connected once to
// each slot object its rows reach, through the objects' signal by name: the slot objects are
// reached by name only, as everything of them is. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class CBaseListItem;
class CListWidge_zel7a;

class CUndoFollowers : public QObject {
    Q_OBJECT
public:
    // The list's receiver, made at the first call.
    static CUndoFollowers* of(CListWidge_zel7a* list);

    // The row follows the slot object's undo list from now on / no more.
    void follow(CBaseListItem* row, QObject* slotObject);
    void leave(CBaseListItem* row, QObject* slotObject);
    // Whether the slot object's undo list holds steps.
    static bool holdsUndo(QObject* slotObject);

private slots:
    void heldChanged(bool held);
    void forget(QObject* gone);

private:
    explicit CUndoFollowers(CListWidge_zel7a* list);

    QHash<QObject*, QList<CBaseListItem*>> m_rows;
};
