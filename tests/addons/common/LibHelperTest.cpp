// The library-button helper over host services that record what they are
// asked to open.

#include "addons/common/CAddOnFrame.h"
#include "addons/common/LibHelper.h"
#include "tests/support/memapi/HostServicesStub.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using NSLibraryCommon::libHelper;

namespace {

// 2180E9EA-0D61-4604-BE33-6FCC71E6F521 in the byte order the host reads.
constexpr CFUUIDBytes kLibraryManagerBytes = {0x21, 0x80, 0xE9, 0xEA, 0x0D, 0x61, 0x46, 0x04,
                                              0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21};

// Stands in for the host: it keeps a copy of each request, GUID bytes included, so that the checks
// can run after the click is over. It hands back no editor and reports failure, so nothing is
// opened.
class RecordingServices : public HostServicesStub {
public:
    struct Call {
        CFUUIDBytes guid;
        int index;
        int activate;
    };
    QList<Call> calls;
    long OpenEditor(const CFUUIDBytes* guid, int index, QWidget** out, int, int activate) override {
        calls.append({*guid, index, activate});
        if (out)
            *out = nullptr;
        return kMAPI_Failed;
    }
};

// A click as the user makes it; then the button is pressed again and the
// signal alone is emitted, to see that the helper lets it up.
void clickAndCheckReleased(QPushButton& button) {
    // The mouse click already presses and releases the button, so it cannot show who let it up.
    // Each call of this function therefore emits clicked twice, and the callers count on that.
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setDown(true);
    QMetaObject::invokeMethod(&button, "clicked", Q_ARG(bool, false));
    EXPECT_FALSE(button.isDown());
}

TEST(LibHelper, OpensTheLibraryManagerAtThePageItsWindowChoseLast) {
    struct Case {
        const char* name;
        int pageAtCreation;
        int pageSetByWindow; // -1: the window leaves it
        int opened;
    };
    // 257 is 0x101, whose low byte is 1, so page 1 is opened.
    const Case cases[] = {
        {"page as created", 3, -1, 3},
        {"window switches to the output EQ library", 5, 6, 6},
        {"only the low byte counts", 257, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window, the host is destroyed after it and so outlives the helper,
        // which is the window's child.
        RecordingServices host;
        QWidget window;
        QPushButton button(&window);
        libHelper* helper = libHelper::create(&window, &host, &button, c.pageAtCreation);
        ASSERT_EQ(helper->parent(), &window);
        QSignalSpy announced(helper, &libHelper::aboutToShowPage);
        // Connected after the spy, this runs when the spy has already counted the current signal:
        // at the first announcement the size is 1 and no call may be recorded, at the second it is
        // 2 and one call is.
        QObject::connect(helper, &libHelper::aboutToShowPage, [&](QObject* sender) {
            EXPECT_EQ(host.calls.size(), announced.size() == 1 ? 0 : 1)
                << "announced before the host is asked";
            // The page set here must count for the opening being announced: created with 5 and set
            // to 6, even the first call carries 6.
            if (c.pageSetByWindow >= 0)
                static_cast<libHelper*>(sender)->setPage(c.pageSetByWindow);
        });

        clickAndCheckReleased(button);

        ASSERT_EQ(host.calls.size(), 2);
        ASSERT_EQ(announced.size(), 2);
        EXPECT_EQ(announced.first().first().value<QObject*>(), helper);
        for (const auto& call : host.calls) {
            EXPECT_EQ(call.index, c.opened);
            EXPECT_EQ(call.activate, 1);
            EXPECT_EQ(memcmp(&call.guid, &kLibraryManagerBytes, sizeof call.guid), 0);
        }
    }
}

TEST(LibHelper, WithoutHostServicesAClickOnlyLetsTheButtonUp) {
    QWidget window;
    QPushButton button(&window);
    libHelper* helper = libHelper::create(&window, nullptr, &button, 1);
    QSignalSpy announced(helper, &libHelper::aboutToShowPage);
    clickAndCheckReleased(button);
    // Neither of the two clicked signals may announce a page when there is no host to open it.
    EXPECT_EQ(announced.size(), 0);
}

} // namespace
