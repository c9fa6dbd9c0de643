/*
 * Checks how CHostMenus turns a flat list of paths, their parts divided by [/], into the menus of
 * a QMenuBar. Entries are collected first with addEntry, each under a group and a number, and
 * build then lays them out, so the order of the addEntry calls does not decide what is shown. The
 * tests read the result back from the bar's actions and through findMenu.
 */
#include "host/HostMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// What a menu shows: entries by text, submenus as "<title>>", "-" for a separator.
QStringList shown(const QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions())
        items.append(a->isSeparator() ? QStringLiteral("-")
                     : a->menu()      ? a->text() + QLatin1Char('>')
                                      : a->text());
    return items;
}

TEST(HostMenus, OrdersEntriesByGroupAndNumberWithSubmenus) {
    QMenuBar bar;
    CHostMenus menus(&bar);
    struct Row {
        const char* path;
        qint16 group;
        qint16 id;
        // The descriptor's separator flag: a separator above, unless first in its menu.
        bool separatorAbove = false;
    } rows[] = {
        {"&Help[/]Info for ZEL7A Editor", 2900, 2900},
        {"&File[/]Port Trim...", 100, 700},
        {"&Windows[/]Effect Editor[/]2", 300, 802},
        {"&Windows[/]Effect Editor[/]1", 300, 801, true},
        {"&File[/]Mixer Setup...", 100, 600, true},
        {"&Windows[/]Selected Channel[/]Additional View", 300, 301, true},
        {"&Windows[/]Effect Editor[/]Effect Editor", 300, 800},
        {"&Windows[/]Selected Channel[/]Main View", 300, 300, true},
        {"&File[/]&Quit", 32000, 0},
        {"&Options[/]MIDI Ports...", 3000, 1},
    };
    // The rows come unsorted, Help before File and 802 before 801, so a build that kept the order
    // of insertion would fail below.
    for (const Row& r : rows)
        EXPECT_NE(menus.addEntry(QLatin1String(r.path), r.group, r.id, {}, r.separatorAbove), nullptr)
            << r.path;
    // A path needs a menu and an entry: without a [/] it is refused with nullptr, and so is one
    // with an empty part in the middle.
    EXPECT_EQ(menus.addEntry(QStringLiteral("Lonely"), 1, 1), nullptr);
    EXPECT_EQ(menus.addEntry(QStringLiteral("&File[/][/]Broken"), 1, 1), nullptr);
    menus.build();

    QStringList bars;
    for (QAction* a : bar.actions())
        bars.append(a->text());
    // File first and Help last, whatever their groups; the rest by group.
    EXPECT_EQ(bars, (QStringList{"&File", "&Windows", "&Options", "&Help"}));
    // Mixer Setup carries the separator flag but sorts first (600 before 700), so no separator
    // appears above it. Quit has no flag: its separator comes from the change of group, 100 to
    // 32000.
    EXPECT_EQ(shown(menus.findMenu(QStringLiteral("&File"))),
              (QStringList{"Mixer Setup...", "Port Trim...", "-", "&Quit"}));
    // Both submenus are in group 300 and follow their entries' numbers, 300 and 301 before 800 to
    // 802.
    EXPECT_EQ(shown(menus.findMenu(QStringLiteral("&Windows"))),
              (QStringList{"Selected Channel>", "Effect Editor>"}));
    EXPECT_EQ(shown(menus.findMenu(QStringLiteral("Effect Editor"))),
              (QStringList{"Effect Editor", "-", "1", "2"}));
    EXPECT_EQ(shown(menus.findMenu(QStringLiteral("Selected Channel"))),
              (QStringList{"Main View", "-", "Additional View"}));
    // The ampersand makes no difference to the lookup.
    EXPECT_EQ(menus.findMenu(QStringLiteral("Help")), menus.findMenu(QStringLiteral("&Help")));
    EXPECT_EQ(menus.findMenu(QStringLiteral("Edit")), nullptr);
}

TEST(HostMenus, FileLeadsEvenWithOnlyTheHostsLateEntries) {
    QMenuBar bar;
    CHostMenus menus(&bar);
    menus.addEntry(QStringLiteral("&Help[/]Info for ZEL7A Editor"), 2900, 2900);
    // Sorted by group alone, 32000 would put File after Help's 2900.
    menus.addEntry(QStringLiteral("&File[/]&Quit"), 32000, 0);
    menus.build();
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(bar.actions()[1]->text(), QStringLiteral("&Help"));
}

} // namespace
