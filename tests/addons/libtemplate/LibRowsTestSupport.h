// Library lists filled as the library windows fill them: the console pane's rows made by
// ConsoleListBinding over the console link's memory API (made offline as the host makes it),
// with the scene list window's columns and the library list window's.
#pragma once

#include "addons/libtemplate/CLibTemplateListItem.h"
#include "addons/libtemplate/LibTemplateImages.h"
#include "addons/common/AddOnImages.h"
#include "tests/support/EventLoopWait.h"
#include "tests/widgets/lists/ListTestSupport.h"
#include "widgets/controls/CPopup_zel7a.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

namespace librows_test {

// The scene list window's columns: the fixed list's "No." and "TITLE" in place of the
// scrolling list's two hidden ones, then every scene column.
inline QString sceneTitles() {
    return QStringLiteral(
        "No.;TITLE;PROTECT;SEL.,RECALL;INPUT?INPUT PATCH LIBRARY;OUTPUT?OUTPUT PATCH LIBRARY;"
        "HA?HA LIBRARY;COMMENT;TIME STAMP;MIDI EVENT;TX;DELAY TIME;"
        "GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12;REMOTE TRANSPORT");
}
inline QString sceneSizes() {
    return QStringLiteral("35.3;115.6;55.6;48.6;48.6?140.6:36.3;48.6?140.6:36.3;48.6?140.6:36.3;230.6;130.6;"
                          "480.6;36.6;58.6:80.3;20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6:20.6;"
                          "50.6:130.6");
}
// The library list window's.
inline QString libraryTitles() {
    return QStringLiteral("No.;TITLE; ; ");
}
inline QString librarySizes() {
    return QStringLiteral("35.3;115.0;36.0;110.0");
}

// Shown columns of the scene list.
enum SceneColumn {
    kColTitle = 1,
    kColProtect = 2,
    kColSafe = 3,
    kColInput = 4,
    kColComment = 7,
    kColMidi = 9,
    kColTx = 10,
    kColDelay = 11,
    kColGpi = 12,
    kColRemote = 13
};

class LibRowsFixture : public list_test::ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        libTemplateImages();
        // Wide enough for every scene column.
        window.resize(2000, 360);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new CListWidge_zel7a(&window, "list");
        layout->addWidget(list);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setRowHeight(20);
    }
    void TearDown() override {
        // The rows go before the memory API that holds their slots.
        delete list;
        list = nullptr;
        ListFixture::TearDown();
    }
    void fill(int kind) {
        if (kind == 0) {
            list->setColTitles(sceneTitles());
            list->setColSizes(sceneSizes());
        } else {
            list->setColTitles(libraryTitles());
            list->setColSizes(librarySizes());
        }
        binding.memAPI = api.get();
        binding.setList(list);
        binding.populate(kind);
    }
    void show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    CLibTemplateListItem* row(int index) const {
        return static_cast<CLibTemplateListItem*>(list->row(index));
    }
    QObject* slot(int index) const { return row(index)->libInfo(); }
    // An entry holding data: the console's present settings stored into it.
    void storeInto(int index) {
        ASSERT_EQ(row(index)->store(), QString());
        row(index)->clearUndo();
    }
    // A point inside shown column at x pixels from its left edge, on the row's middle line.
    QPoint at(int index, int column, int x) const {
        const QRect r = list->visualItemRect(list->row(index));
        return QPoint(list->header()->sectionViewportPosition(column) + x, r.center().y());
    }
    void doubleClick(const QPoint& pos) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
    // The table a value pop-up shows (a pop-up keeps a table it lists by string as ~id).
    static int tableOf(const CPopup_zel7a* popup) {
        return popup->tableId() < 0 ? ~popup->tableId() : popup->tableId();
    }
    // The choice the open pop-up preselected.
    static int preselected(const CPopup_zel7a* popup) {
        return popup->PopupItem() != nullptr
                   ? popup->calculateValueFromIndex(popup->PopupItem()->selectedItem())
                   : -1;
    }
    void scrollTo(int index) { list->scrollToItem(list->row(index), QAbstractItemView::PositionAtTop); }

    QWidget window;
    CListWidge_zel7a* list = nullptr;
    ConsoleListBinding binding;
};

} // namespace librows_test
