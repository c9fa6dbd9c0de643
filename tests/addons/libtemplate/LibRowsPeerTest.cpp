// A title typed in place on a scene row reaches the console: the memory API linked to the
// console peer as the host links it, the peer's record of library commands the witness.
#include "PeerLinkSupport.h"

#include "addons/libtemplate/CLibTemplateListItem.h"
#include "tests/widgets/lists/ListTestSupport.h"
#include "widgets/controls/CNameEditor_zel7a.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace link_test;

namespace {

// Ten minutes between meter requests is far beyond the longest wait of the test below, 5 seconds,
// so they stay out of the traffic it watches.
TimingPolicy peerTiming() {
    TimingPolicy t = consoleStays(shortTiming());
    t.replyTimeoutMs = 300;
    t.meterRequestMs = 600000;
    return t;
}

// Joins the test case to the linked peer. The link is set up first, then the list over its memory
// API; TearDown deletes the list while the API and the window still exist.
struct LibRowsWithPeer : ::testing::Test, PeerLink {
    LibRowsWithPeer() : PeerLink(peerTiming()) {}

    void SetUp() override {
        ASSERT_TRUE(comeOnline());
        ASSERT_TRUE(peer.waitFromEditor(console_peer::MessageKind::LibraryNameRequest, 12));
        window.resize(600, 300);
        auto* layout = new QHBoxLayout(&window);
        list = new CListWidge_zel7a(&window, "list");
        layout->addWidget(list);
        list->setColTitles(QStringLiteral("No.;TITLE"));
        list->setColSizes(QStringLiteral("35.3;115.6"));
        list->setRowHeight(20);
        binding.memAPI = api.get();
        binding.setList(list);
        binding.populate(0);
    }
    void TearDown() override {
        delete list;
        list = nullptr;
    }
    // The peer's record is counted from its start and is not reset, so a test compares the count
    // before and after its edit.
    std::size_t titleCommands() const {
        std::size_t n = 0;
        for (const auto& c : peer.libraryCommands())
            n += c.name == "LibTitl_" ? 1 : 0;
        return n;
    }

    list_test::Prompts prompts;
    NS_Utilities::ScopedUserPrompts installed{&prompts};
    QWidget window;
    CListWidge_zel7a* list = nullptr;
    ConsoleListBinding binding;
};

TEST_F(LibRowsWithPeer, ATitleTypedInPlaceSendsOneTitleCommand) {
    auto* row = static_cast<CLibTemplateListItem*>(list->row(7));
    // An empty text means the store succeeded. The entry needs data before its title can be
    // edited.
    ASSERT_EQ(row->store(), QString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The condition is never true, so events run for the full 150 ms and late traffic from the
    // store would show up in the count of 0.
    processUntil([] { return false; }, 150);
    ASSERT_EQ(titleCommands(), 0u);

    const QRect r = list->visualItemRect(row);
    const QPoint pos(list->header()->sectionViewportPosition(1) + 20, r.center().y());
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    CNameEditor_zel7a* editor = list->nameEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(processUntil([&] { return editor->hasFocus(); }, 5000));
    // Selects the old title so that the typed one replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Opening"));
    QTest::keyClick(editor, Qt::Key_Return);

    ASSERT_TRUE(processUntil([&] { return titleCommands() == 1; }, 5000));
    // One command has arrived; waiting on gives a second one time to be seen.
    processUntil([] { return false; }, 150);
    EXPECT_EQ(titleCommands(), 1u);
    for (const auto& c : peer.libraryCommands()) {
        if (c.name != "LibTitl_")
            continue;
        EXPECT_EQ(c.type, "SCENE___");
        EXPECT_EQ(c.entry, 7);
        // Seven letters and nine spaces: the title travels at its full width of 16.
        EXPECT_EQ(std::string(c.args.begin(), c.args.end()), "Opening         ");
    }
}

} // namespace
