// Filling a tab window's page with an editor window the host opens: the window fills the page,
// the page's layout is made once (a page whose opening gave no window, or whose window was
// closed, takes the next one into the same layout), and nothing is embedded on a failure; the
// host's way counts any result that is not negative and lets the host embed the window.
#include "addons/common/CAddOnFrame.h"
#include "addons/common/EmbeddedPages.h"
#include "tests/support/memapi/HostServicesStub.h"

#include <QGridLayout>
#include <QPointer>
#include <QUuid>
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
    EXPECT_EQ(NSTabCommon::fillPage(&page, kEditorClass, 2, NSTabCommon::hostOpener(nullptr), &result),
              nullptr);
    EXPECT_EQ(result, 0x80000008L);
    ScriptedOpener open;
    EXPECT_EQ(NSTabCommon::fillPage(nullptr, kEditorClass, 2, open.opener(), &result), nullptr);
    EXPECT_TRUE(open.asked.isEmpty());
    EXPECT_EQ(page.layout(), nullptr);
}

// The host's services as a tab window of the DCA/mute kind meets them: OpenEditor answers as the
// script says, and EmbedEditor makes the editor a child of the page, as the host's does.
class EmbeddingHost : public HostServicesStub {
public:
    struct Embedded {
        QWidget* editor;
        QWidget* container;
        QPoint position;
        bool show;
    };
    long OpenEditor(const CFUUIDBytes*, int index, QWidget** out, int, int activate) override {
        asked << index;
        activates << activate;
        *out = windows ? new QWidget : nullptr;
        made.append(*out);
        return openResult;
    }
    long EmbedEditor(QWidget* editor, QWidget* container, const QPoint& position, bool show) override {
        embedded.append({editor, container, position, show});
        if (embedResult == 0) {
            editor->setParent(container);
            editor->move(position);
            if (show)
                editor->show();
        }
        return embedResult;
    }

    // The windows it made go with it, wherever they ended up.
    ~EmbeddingHost() {
        for (const QPointer<QWidget>& w : made)
            delete w.data();
    }

    long openResult = 0;
    bool windows = true;
    long embedResult = 0;
    QList<int> asked;
    QList<int> activates;
    QList<Embedded> embedded;
    QList<QPointer<QWidget>> made;
};

// Any result that is not negative with a window fills the page, and the host embeds the window;
// a negative result, no window or a refused embedding leave the page as it was.
TEST(EmbeddedPages, ThroughTheHostANonNegativeResultCountsAndTheHostEmbeds) {
    const struct {
        const char* what;
        long openResult;
        bool window;
        long embedResult;
        bool filled;
        // What *result says: the host's last answer.
        long result;
    } cases[] = {
        {"success", 0, true, 0, true, 0},
        {"a positive result", 1, true, 0, true, 0},
        {"a failure code", long(0x80000008L), true, 0, false, long(0x80000008L)},
        {"a negative long", -2, true, 0, false, -2},
        {"no window", 0, false, 0, false, 0},
        {"embedding refused", 0, true, long(0x80000008L), false, long(0x80000008L)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget page;
        page.resize(300, 200);
        EmbeddingHost host;
        host.openResult = c.openResult;
        host.windows = c.window;
        host.embedResult = c.embedResult;
        long result = 0;
        QWidget* editor = NSTabCommon::fillPageThroughHost(&page, kEditorClass, 1, &host, &result);
        EXPECT_EQ(editor != nullptr, c.filled);
        EXPECT_EQ(host.asked, QList<int>({1}));
        EXPECT_EQ(host.activates, QList<int>({0}));
        if (c.window && (c.openResult == 0 || c.openResult == 1)) {
            ASSERT_EQ(host.embedded.size(), 1);
            EXPECT_EQ(host.embedded[0].container, &page);
            EXPECT_EQ(host.embedded[0].position, QPoint(0, 0));
            EXPECT_TRUE(host.embedded[0].show);
        } else {
            EXPECT_TRUE(host.embedded.isEmpty());
        }
        EXPECT_EQ(result, c.result);
        if (!c.filled) {
            EXPECT_EQ(page.layout(), nullptr);
            continue;
        }
        EXPECT_EQ(editor->parentWidget(), &page);
        auto* grid = qobject_cast<QGridLayout*>(page.layout());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), editor);
    }
    // Without a host nothing is asked.
    QWidget page;
    long result = 0;
    EXPECT_EQ(NSTabCommon::fillPageThroughHost(&page, kEditorClass, 1, nullptr, &result), nullptr);
    EXPECT_EQ(result, 0x80000008L);
}

} // namespace
