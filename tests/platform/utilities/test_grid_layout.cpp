#include "platform/utilities/CGridLayout_zel7a.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

using NS_Utilities::CGridLayout_zel7a;

struct MadeCell {
    QWidget* cell;
    int number;
    int index;
};

// A builder whose cells are plain frames of one size; move() lets a case
// widen gaps the way the windows' factories do, and extra() lets it put a
// further widget beside a cell (the send grid's pair buttons).
class TestGrid : public CGridLayout_zel7a {
public:
    using CGridLayout_zel7a::CGridLayout_zel7a;

    QSize cellSize;
    std::function<void(QPoint&, int number)> move;
    std::function<void(QWidget* parent, QPoint position, int index)> extra;
    std::vector<MadeCell> made;

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int number, int index) override {
        if (move)
            move(position, number);
        auto* cell = new QFrame(parent);
        cell->setGeometry(QRect(position, cellSize));
        made.push_back({cell, number, index});
        if (extra)
            extra(parent, position, index);
        return cell;
    }
};

struct GridCase {
    const char* name;
    QPoint origin;
    int first, end, perLine, spacingX, spacingY;
    bool rowByRow;
    QPoint inset;
    QSize cellSize;
    std::function<void(QPoint&, int)> move;
    bool pairButtons;
    // Where cell number n (from 1) must lie in the group's parent.
    std::function<QPoint(int n)> expected;
};

std::vector<GridCase> gridCases() {
    return {
        // The selected-channel send grid: four 41 x 84 cells a row, spacings
        // 15 and 16, a 15 x 15 pair button 14 left of every other cell.
        {"send grid", QPoint(610, 23), 0, 8, 4, 15, 16, true, QPoint(0, 0), QSize(41, 84), nullptr, true,
         [](int n) { return QPoint(610 + 56 * ((n - 1) % 4), 23 + 100 * ((n - 1) / 4)); }},
        // The patch list: 24 rows a column over 64 cells, a 5 pixel gap
        // after every 8th row of a column.
        {"patch list", QPoint(1, 1), 0, 64, 24, 2, 1, false, QPoint(0, 0), QSize(60, 12),
         [](QPoint& p, int n) {
             const int row = (n - 1) % 24;
             if (row == 8 || row == 16)
                 p.ry() += 5;
         },
         false,
         [](int n) {
             const int row = (n - 1) % 24;
             return QPoint(1 + 62 * ((n - 1) / 24), 1 + 13 * row + 5 * (row >= 8) + 5 * (row >= 16));
         }},
        // A row header: one cell a line, 2 more after every 4th, inset (0, 5).
        {"row header", QPoint(0, 0), 0, 12, 1, 2, 2, true, QPoint(0, 5), QSize(30, 10),
         [](QPoint& p, int n) {
             if (n > 1 && (n - 1) % 4 == 0)
                 p.ry() += 2;
         },
         false, [](int n) { return QPoint(0, 5 + 12 * (n - 1) + 2 * ((n - 1) / 4)); }},
        // A grid that starts at index 1: cells 1 to 4, numbered 1 to 4.
        {"first 1 end 5", QPoint(5, 7), 1, 5, 2, 3, 4, true, QPoint(0, 0), QSize(10, 20), nullptr, false,
         [](int n) { return QPoint(5 + 13 * ((n - 1) % 2), 7 + 24 * ((n - 1) / 2)); }},
    };
}

TEST(GridLayout, PlacesNumbersAndAnnouncesEveryCellOnceInOrder) {
    for (const GridCase& c : gridCases()) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(900, 900);
        TestGrid grid(&window, c.origin, c.first, c.end, c.perLine, c.spacingX, c.spacingY, c.rowByRow,
                      c.inset);
        grid.cellSize = c.cellSize;
        grid.move = c.move;
        std::vector<QWidget*> pairs;
        if (c.pairButtons)
            grid.extra = [&pairs](QWidget* parent, QPoint position, int index) {
                if (index % 2 == 0) {
                    auto* pair = new QWidget(parent);
                    pair->setGeometry(position.x() - 14, position.y() + 35, 15, 15);
                    pairs.push_back(pair);
                }
            };
        std::vector<QWidget*> announced;
        QObject::connect(&grid, &CGridLayout_zel7a::widgetCreated,
                         [&announced](QWidget* cell) { announced.push_back(cell); });

        QWidget* group = grid.createGroup(nullptr);

        ASSERT_EQ(group->parentWidget(), &window);
        const int count = c.end - c.first;
        ASSERT_EQ(int(grid.made.size()), count);
        ASSERT_EQ(int(announced.size()), count);
        for (int i = 0; i < count; ++i) {
            const MadeCell& made = grid.made[size_t(i)];
            EXPECT_EQ(made.number, i + 1);
            EXPECT_EQ(made.index, c.first + i);
            EXPECT_EQ(announced[size_t(i)], made.cell) << "announcement " << i;
            EXPECT_EQ(made.cell->parentWidget(), group);
            EXPECT_EQ(made.cell->mapTo(&window, QPoint(0, 0)), c.expected(i + 1)) << "cell " << i + 1;
        }
        // The group holds every widget the factory made and ends with them.
        QRect span;
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(group->rect().contains(child->geometry())) << child->geometry().x();
            span |= child->geometry();
        }
        EXPECT_EQ(span.bottomRight(), group->rect().bottomRight());
        for (QWidget* pair : pairs) {
            const QPoint at = pair->mapTo(&window, QPoint(0, 0));
            EXPECT_GE(at.x(), 596);
        }
    }
}

TEST(GridLayout, AWidgetLeftOfTheFirstCellWidensTheGroupWithoutMovingAnything) {
    QWidget window;
    TestGrid grid(&window, QPoint(610, 23), 0, 8, 4, 15, 16);
    grid.cellSize = QSize(41, 84);
    std::vector<QWidget*> pairs;
    grid.extra = [&pairs](QWidget* parent, QPoint position, int index) {
        if (index % 2 == 0) {
            auto* pair = new QWidget(parent);
            pair->setGeometry(position.x() - 14, position.y() + 35, 15, 15);
            pairs.push_back(pair);
        }
    };
    QWidget* group = grid.createGroup(&window);

    EXPECT_EQ(group->geometry(), QRect(596, 23, 14 + 168 + 41, 184));
    ASSERT_EQ(pairs.size(), 4u);
    const std::vector<QPoint> pairAt = {{596, 58}, {708, 58}, {596, 158}, {708, 158}};
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(pairs[i]->mapTo(&window, QPoint(0, 0)), pairAt[i]) << i;
}

TEST(GridLayout, AnEmptyRangeGivesAnEmptyGroupAtTheOrigin) {
    QWidget window;
    TestGrid grid(&window, QPoint(4, 9), 3, 3, 4, 1, 1);
    int announced = 0;
    QObject::connect(&grid, &CGridLayout_zel7a::widgetCreated, [&announced](QWidget*) { ++announced; });
    QWidget* group = grid.createGroup(nullptr);
    EXPECT_EQ(group->geometry(), QRect(4, 9, 0, 0));
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(grid.made.empty());
}

} // namespace
