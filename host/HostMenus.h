// The host's menu bar, built from menu paths: "[/]" separates the levels,
// the last level is the entry. Within a menu, entries and submenus are
// ordered by menu group, then entry number (a submenu by its first entry),
// with a separator between groups and above an entry that asks for one
// (unless it comes first in its menu); menus of the bar likewise, except that
// File comes first and Help last. Every entry is added before build(), which
// makes the menus once.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

class CHostMenus : public QObject {
public:
    explicit CHostMenus(QMenuBar* bar);
    ~CHostMenus() override;

    // The action of the entry; false paths (fewer than two levels or an empty
    // level) give null. The action lives as long as this object.
    QAction* addEntry(const QString& menuPath, qint16 group, qint16 id, const QKeySequence& shortcut = {},
                      bool separatorAbove = false);
    void build();
    bool isBuilt() const { return m_built; }

    // The menu of that title at any level: the exact title, else the title
    // without its '&' marks.
    QMenu* findMenu(const QString& title) const;
    QList<QMenu*> menus() const { return m_menus; }

private:
    struct Entry {
        QStringList levels;
        qint16 group;
        qint16 id;
        int sequence;
        QAction* action;
        bool separatorAbove;
    };

    QMenuBar* m_bar;
    QList<Entry> m_entries;
    QList<QMenu*> m_menus;
    bool m_built = false;
};
