// The plain stand-in of a library list in a window's reference: a plain
// QTreeWidget holding the same texts under the same column titles
// (bench/WindowBench.h, Substitute).
#pragma once

#include "bench/WindowBench.h"
#include "widgets/controls/CListWidge_zel7a.h"

namespace window_bench {

// For a library list, a plain tree of its texts; for any other widget, none.
inline StandIn plainTreeFor(QWidget& widget) {
    auto* list = qobject_cast<CListWidge_zel7a*>(&widget);
    if (!list)
        return {};
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    QList<QStringList> rows;
    for (int i = 0; i < list->rowCount(); ++i) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->row(i)->columnText(c, false);
        rows.append(texts);
    }
    return plainTree(headers, rows);
}

} // namespace window_bench
