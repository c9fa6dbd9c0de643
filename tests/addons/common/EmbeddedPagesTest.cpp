// Filling a tab window's page with an editor window the host opens: the window fills the page,
// the page's layout is made once (a page whose opening gave no window, or whose window was
// closed, takes the next one into the same layout), and nothing is embedded on a failure.
#include "addons/common/CAddOnFrame.h"
#include "addons/common/EmbeddedPages.h"

#include <QGridLayout>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Collects Qt's warnings while it lives.
class WarningCatcher {
public:
    WarningCatcher() { m_previous = qInstallMessageHandler(&WarningCatcher::handler); }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    static QStringList& warnings() {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings() << text;
    }
    QtMessageHandler m_previous;
};

const X_GUID_zel7a kEditorClass(0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35);

// Opens nothing (with a result), or a new window, as the next answer says; keeps what was asked.
struct ScriptedOpener {
    struct Answer {
        long result;
        bool window;
    };
    QList<Answer> answers;
    QList<int> asked;
    QList<QUuid> classes;
    NSTabCommon::EditorOpener opener() {
        return [this](const CFUUIDBytes* classGuid, int index, QWidget** out) -> long {
            asked << index;
            classes << QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(classGuid), 16));
            const Answer a = answers.takeFirst();
            *out = a.window ? new QWidget : nullptr;
            return a.result;
        };
    }
};

TEST(EmbeddedPages, APageTakesAWindowIntoOneLayoutWhateverFailedBefore) {
    WarningCatcher catcher;
    WarningCatcher::warnings().clear();
    QWidget page;
    page.resize(400, 300);
    ScriptedOpener open;
    // Refused, then no window with success, then a window; it is closed; then another one.
    open.answers = {{long(0x80000008L), false}, {0, false}, {0, true}, {0, true}};
    long result = 0;
    EXPECT_EQ(NSTabCommon::fillPage(&page, kEditorClass, 6, open.opener(), &result), nullptr);
    EXPECT_EQ(result, 0x80000008L);
    EXPECT_EQ(page.layout(), nullptr);
    EXPECT_EQ(NSTabCommon::fillPage(&page, kEditorClass, 6, open.opener(), &result), nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(page.layout(), nullptr);

    QPointer<QWidget> first = NSTabCommon::fillPage(&page, kEditorClass, 6, open.opener());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &page);
    EXPECT_FALSE(first->isWindow());
    auto* grid = qobject_cast<QGridLayout*>(page.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), first.data());

    delete first.data();
    QWidget* second = NSTabCommon::fillPage(&page, kEditorClass, 6, open.opener());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(page.layout(), grid);
    EXPECT_EQ(grid->count(), 1);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), second);
    page.show();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->geometry(), page.rect());

    EXPECT_EQ(open.asked, QList<int>({6, 6, 6, 6}));
    EXPECT_EQ(open.classes.value(0), QUuid(QStringLiteral("{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}")));
    EXPECT_TRUE(WarningCatcher::warnings().isEmpty()) << WarningCatcher::warnings().join(u'\n').toStdString();
}

TEST(EmbeddedPages, WithoutAHostOrAPageNothingIsOpened) {
    QWidget page;
    long result = 0;
    EXPECT_EQ(NSTabCommon::fillPage(&page, kEditorClass, 2, NSTabCommon::hostOpener(nullptr), &result), nullptr);
    EXPECT_EQ(result, 0x80000008L);
    ScriptedOpener open;
    EXPECT_EQ(NSTabCommon::fillPage(nullptr, kEditorClass, 2, open.opener(), &result), nullptr);
    EXPECT_TRUE(open.asked.isEmpty());
    EXPECT_EQ(page.layout(), nullptr);
}

} // namespace
