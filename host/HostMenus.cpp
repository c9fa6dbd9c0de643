/*
 * Collects menu entries as paths and turns them, in one pass, into the menus of a menu bar.
 * addEntry() checks a path, creates its action and records both; build() then grows a tree of
 * nodes from the records, sorts it by key and walks it to make the real menus. The tree lives only
 * during build(), while the created menus are remembered for findMenu(), which therefore finds
 * nothing before build() has run.
 */
#include "host/HostMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

// A menu level while the menus are laid out.
struct Node {
    QString title;
    std::tuple<int, int, int> key{INT_MAX, INT_MAX, INT_MAX};
    QAction* action = nullptr;
    bool separatorAbove = false;
    std::vector<std::unique_ptr<Node>> children;

    // Finds or makes the submenu of that title. Nodes with an action are passed over, so an entry
    // and a submenu may share a title within one menu.
    Node* child(const QString& name) {
        for (auto& c : children) {
            if (!c->action && c->title == name)
                return c.get();
        }
        children.push_back(std::make_unique<Node>());
        children.back()->title = name;
        return children.back().get();
    }

    void sort() {
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return a->key < b->key; });
        for (auto& c : children)
            c->sort();
    }
};

QString plain(QString title) {
    return title.remove(QLatin1Char('&'));
}

} // namespace

CHostMenus::CHostMenus(QMenuBar* bar) : QObject(bar), m_bar(bar) {}

CHostMenus::~CHostMenus() = default;

QAction* CHostMenus::addEntry(const QString& menuPath, qint16 group, qint16 id, const QKeySequence& shortcut,
                              bool separatorAbove) {
    const QStringList levels = menuPath.split(QStringLiteral("[/]"));
    // "File" alone is refused, and so is "File[/] ", because a level of blanks counts as empty;
    // accepted levels keep their blanks.
    if (levels.size() < 2 ||
        std::any_of(levels.begin(), levels.end(), [](const QString& l) { return l.trimmed().isEmpty(); }))
        return nullptr;
    auto* action = new QAction(levels.last(), this);
    action->setShortcut(shortcut);
    m_entries.append({levels, group, id, int(m_entries.size()), action, separatorAbove});
    return action;
}

void CHostMenus::build() {
    if (m_built)
        return;
    m_built = true;
    Node root;
    for (const Entry& e : m_entries) {
        const std::tuple<int, int, int> key{e.group, e.id, e.sequence};
        Node* node = &root;
        for (int i = 0; i + 1 < e.levels.size(); ++i) {
            node = node->child(e.levels.at(i));
            // A submenu takes the smallest key among the entries below it: with entries (3, 5, 0)
            // and (1, 9, 1) it becomes (1, 9, 1) and is placed in group 1.
            node->key = std::min(node->key, key);
        }
        node->children.push_back(std::make_unique<Node>());
        node->children.back()->title = e.levels.last();
        node->children.back()->key = key;
        node->children.back()->action = e.action;
        node->children.back()->separatorAbove = e.separatorAbove;
    }
    root.sort();
    // The bar starts with File and ends with Help, whatever their entries' groups.
    const auto rank = [](const Node& n) {
        const QString title = plain(n.title);
        return title == QLatin1String("File") ? 0 : title == QLatin1String("Help") ? 2 : 1;
    };
    // Runs after the sort by key and is stable, so the menus between File and Help keep their key
    // order.
    std::stable_sort(root.children.begin(), root.children.end(),
                     [&](const auto& a, const auto& b) { return rank(*a) < rank(*b); });

    std::function<void(QMenu*, const Node&)> fill = [&](QMenu* menu, const Node& node) {
        int lastGroup = INT_MIN;
        for (const auto& c : node.children) {
            const int group = std::get<0>(c->key);
            // INT_MIN lies outside the qint16 range of groups, so it can only mean the first item,
            // which gets no separator.
            if (lastGroup != INT_MIN && (group != lastGroup || c->separatorAbove))
                menu->addSeparator();
            lastGroup = group;
            if (c->action) {
                menu->addAction(c->action);
            } else {
                QMenu* sub = menu->addMenu(c->title);
                m_menus.append(sub);
                fill(sub, *c);
            }
        }
    };
    for (const auto& top : root.children) {
        if (top->action)
            continue;
        QMenu* menu = m_bar->addMenu(top->title);
        m_menus.append(menu);
        fill(menu, *top);
    }
}

// The exact pass covers all menus before the looser one starts, so an exact title in a late
// submenu wins over an earlier one that differs by '&'.
QMenu* CHostMenus::findMenu(const QString& title) const {
    for (QMenu* menu : m_menus) {
        if (menu->title() == title)
            return menu;
    }
    for (QMenu* menu : m_menus) {
        if (plain(menu->title()) == plain(title))
            return menu;
    }
    return nullptr;
}
