// The plain stand-in of a library list in a window's reference: a plain
// QTreeWidget holding the same texts under the same column titles
// (bench/WindowBench.h, Substitute).
#pragma once

#include "bench/WindowBench.h"
#include "widgets/controls/CListWidge_zel7a.h"

#include <QTreeWidget>
#include <vector>

namespace window_bench {

// For a library list, a plain tree of its texts; for any other widget, none.
inline MakeWidget plainTreeFor(QWidget& widget) {
    auto* list = qobject_cast<CListWidge_zel7a*>(&widget);
    if (!list)
        return {};
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    std::vector<QStringList> rows;
    for (int i = 0; i < list->rowCount(); ++i) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->row(i)->columnText(c, false);
        rows.push_back(texts);
    }
    return [headers, rows](QWidget* parent) {
        auto* tree = new QTreeWidget(parent);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setHeaderLabels(headers);
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        for (const QStringList& texts : rows)
            items.append(new QTreeWidgetItem(texts));
        tree->addTopLevelItems(items);
        return tree;
    };
}

} // namespace window_bench
