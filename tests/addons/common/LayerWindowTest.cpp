// The channel-strip window template on a strip of the tests' own: sizes,
// layer masks and their private data, the layer menu, layered composites,
// binding and closing.

#include "addons/common/StripForm.h"
#include "addons/common/TLayerWindow.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/memapi/TestMemAPI.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using test_support::processUntil;

namespace {

// A strip of 60 x 500: sections "A" (20, not a layer), "Source" (40),
// "Gain" (60), "EQ" (80, not a layer), "Delay" (100), then 200 pixels of
// sections that are not layers. Made with a layered composite instead, a
// "Source" layer (40) is followed by one composite of six 10-pixel layers
// listed as sections 2 to 7.
class TestStrip : public QWidget {
public:
    static inline bool withComposite = false;

    TestStrip(QWidget* parent, const char* name) : QWidget(parent) {
        setObjectName(QString::fromUtf8(name));
        auto* frame = new QFrame(this);
        frame->setGeometry(0, 0, 60, 500);
        frame->lower();
        resize(60, 500);
        int y = 0;
        const auto section = [&](int height, bool layer, const char* text) {
            auto* w = new QWidget(this);
            w->setGeometry(0, y, 60, height);
            y += height;
            m_data.appendUILayer(w, layer, text);
            return w;
        };
        section(20, false, "A");
        if (withComposite) {
            section(40, true, "Source");
            composite = new CCompositeAux_zel7a(this, "sends");
            composite->setLayerList(QStringLiteral("10;10;10;10;10;10"));
            composite->setGeometry(0, y, 60, 60);
            y += 60;
            const char* names[] = {"Send 1-4",   "Send 5-8",   "Send 9-12",
                                   "Send 13-16", "Send 17-20", "Send 21-24"};
            for (const char* n : names)
                m_data.appendUILayer(composite, true, n);
        } else {
            section(40, true, "Source");
            section(60, true, "Gain");
            section(80, false, "EQ");
            section(100, true, "Delay");
        }
        section(200, false, "Fader");
    }

    CLayerData_zel7a* layerData() { return &m_data; }
    bool modifyOverride(int, bool visible, unsigned) { return visible; }
    void setLayerNumber(int n) { number = n; }

    int number = -1;
    CCompositeAux_zel7a* composite = nullptr;

private:
    CLayerData_zel7a m_data;
};

// A strip with no layers at all.
class PlainStrip : public QWidget {
public:
    PlainStrip(QWidget* parent, const char* name) : QWidget(parent) {
        setObjectName(QString::fromUtf8(name));
        (new QFrame(this))->setGeometry(0, 0, 40, 300);
        auto* body = new QWidget(this);
        body->setGeometry(0, 0, 40, 300);
        m_data.appendUILayer(body, false, "Body");
    }
    CLayerData_zel7a* layerData() { return &m_data; }
    bool modifyOverride(int, bool visible, unsigned) { return visible; }
    void setLayerNumber(int) {}

private:
    CLayerData_zel7a m_data;
};

using Window = TLayerWindow<TestStrip>;

class LayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { TestStrip::withComposite = false; }
    TestMemAPI api; // brings the application server that carries marshalled work
};

// The shown sections of a strip, top to bottom, as "name@y".
QStringList shownSections(TestStrip* strip) {
    QStringList out;
    CLayerData_zel7a* data = strip->layerData();
    for (int i = 0; i < data->sectionCount(); ++i)
        if (QWidget* w = data->section(i); w && !w->isHidden() && (i == 0 || w != data->section(i - 1)))
            out << QStringLiteral("%1@%2").arg(QString::fromUtf8(data->name(i))).arg(w->y());
    return out;
}

TEST_F(LayerWindowTest, SizesNumbersAndNames) {
    Window window(nullptr, "INPUT", 0, 24, QStringLiteral("CH 1-24"), 1);
    EXPECT_EQ(window.maximumSize(), QSize(1442, 502));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CH 1-24"));
    EXPECT_EQ(window.stripCount(), 24);
    const QList<TestStrip*> strips = window.stripGroup()->strips();
    ASSERT_EQ(strips.size(), 24);
    EXPECT_EQ(strips[0]->objectName(), QStringLiteral("ChannelStrip1"));
    EXPECT_EQ(strips[23]->number, 24);
    EXPECT_EQ(strips[5]->x(), 5 * 60);
    EXPECT_EQ(window.layerMask(), 0xffffffffu);

    // Layers are listed by section number; names skip sections that are not layers.
    const struct {
        unsigned from;
        const char* name;
        unsigned at;
    } names[] = {{0, "Source", 1}, {1, "Source", 1}, {2, "Gain", 2}, {3, "Delay", 4}, {4, "Delay", 4}};
    for (const auto& n : names) {
        unsigned index = n.from;
        EXPECT_STREQ(window.layerName(&index), n.name) << n.from;
        EXPECT_EQ(index, n.at);
    }
    unsigned beyond = 5;
    EXPECT_EQ(window.layerName(&beyond), nullptr);
    EXPECT_TRUE(window.isLayerValid(4));
    EXPECT_FALSE(window.isLayerValid(3));
    window.setLayerCollapsed(1, true);
    EXPECT_TRUE(window.isLayerCollapsed(33)) << "bits are taken modulo 32";
}

// The row lists its strips in child order wherever under it they stand,
// also a strip held by a widget of its own, and nothing else.
TEST_F(LayerWindowTest, TheRowListsItsStripsInChildOrderAlsoUnderAHolder) {
    Window window(nullptr, nullptr, 0, 3, QStringLiteral("CH"), 1);
    TStripGroup<TestStrip>* row = window.stripGroup();
    auto* holder = new QWidget(row);
    auto* inner = new QWidget(holder);
    new TestStrip(inner, "Held");
    const auto names = [&] {
        QStringList out;
        for (TestStrip* strip : row->strips())
            out << strip->objectName();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"ChannelStrip1", "ChannelStrip2", "ChannelStrip3", "Held"}));
    holder->lower();
    EXPECT_EQ(names(), (QStringList{"Held", "ChannelStrip1", "ChannelStrip2", "ChannelStrip3"}));
}

// A window whose strips all fit has no scroll bars, even when it is painted
// before it was ever shown; made smaller, it gets them.
TEST_F(LayerWindowTest, AWindowThatHoldsItsStripsShowsNoScrollBars) {
    Window window(nullptr, nullptr, 0, 3, QStringLiteral("CH"), 1);
    QPixmap picture(window.size());
    window.render(&picture);
    EXPECT_FALSE(window.verticalScrollBar()->isVisibleTo(&window));
    EXPECT_FALSE(window.horizontalScrollBar()->isVisibleTo(&window));
    EXPECT_EQ(window.viewport()->size(), window.size());

    window.show();
    window.resize(100, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.verticalScrollBar()->isVisible());
    EXPECT_TRUE(window.horizontalScrollBar()->isVisible());
}

TEST_F(LayerWindowTest, CollapsingALayerMovesTheSectionsUpInEveryStrip) {
    Window window(nullptr, nullptr, 0, 3, QStringLiteral("CH"), 1);
    window.setLayerCollapsed(1, true); // "Gain"
    for (TestStrip* strip : window.stripGroup()->strips())
        EXPECT_EQ(shownSections(strip), (QStringList{"A@0", "Source@20", "EQ@60", "Delay@140", "Fader@240"}));
    EXPECT_EQ(window.maximumHeight(), 440 + 2);
    EXPECT_EQ(window.height(), 442);
    window.setLayerCollapsed(1, false);
    EXPECT_EQ(shownSections(window.stripGroup()->strips()[2]),
              (QStringList{"A@0", "Source@20", "Gain@60", "EQ@120", "Delay@200", "Fader@300"}));
    EXPECT_EQ(window.maximumHeight(), 502);

    // Mask 0: every layer hidden, the other sections stacked.
    window.setLayerMask(0);
    EXPECT_EQ(shownSections(window.stripGroup()->strips()[0]), (QStringList{"A@0", "EQ@20", "Fader@100"}));
    EXPECT_EQ(window.maximumHeight(), 302);
}

TEST_F(LayerWindowTest, MaskThroughPrivateDataAlsoFromAnotherThread) {
    Window window(nullptr, nullptr, 0, 2, QStringLiteral("CH"), 1);
    window.setLayerMask(0b101); // "Gain" hidden
    QVariant saved;
    ASSERT_EQ(window.layerPrivateData(&saved), 0);
    EXPECT_EQ(saved.toUInt(), 0b101u);
    EXPECT_EQ(window.layerPrivateData(nullptr), 0x80000008L);
    EXPECT_EQ(window.setLayerPrivateData(nullptr), 0x80000008L);

    Window restored(nullptr, nullptr, 0, 2, QStringLiteral("CH"), 1);
    ASSERT_EQ(restored.setLayerPrivateData(&saved), 0);
    EXPECT_EQ(restored.maximumHeight(), window.maximumHeight());
    EXPECT_EQ(shownSections(restored.stripGroup()->strips()[1]),
              shownSections(window.stripGroup()->strips()[1]));

    // Handed in from another thread, the mask is applied on the GUI thread.
    const QVariant all(uint(0xffffffffu));
    std::thread([&] { restored.setLayerPrivateData(&all); }).join();
    EXPECT_EQ(restored.layerMask(), 0b101u) << "not before the event loop runs";
    EXPECT_TRUE(processUntil([&] { return restored.layerMask() == 0xffffffffu; }));
    EXPECT_EQ(restored.maximumHeight(), 502);
}

TEST_F(LayerWindowTest, StripsWithoutLayersIgnoreRestoredMasks) {
    TLayerWindow<PlainStrip> window(nullptr, nullptr, 0, 4, QStringLiteral("DCA"), 1);
    EXPECT_EQ(window.maximumSize(), QSize(162, 302));
    const QVariant saved(uint(0));
    window.setLayerPrivateData(&saved);
    EXPECT_EQ(window.maximumHeight(), 302) << "the strips keep their height";
    EXPECT_EQ(window.layerMask(), 0xffffffffu);
}

TEST_F(LayerWindowTest, ALayeredCompositeIsPlacedOnceAndTakesItsLayersBits) {
    TestStrip::withComposite = true;
    Window window(nullptr, nullptr, 0, 2, QStringLiteral("MIX"), 1);
    TestStrip* strip = window.stripGroup()->strips()[0];
    // Six layer bits after the source's: hiding layers 2 and 5 reaches the
    // composite, first listed as layer 1, as its own layers 1 and 4.
    window.setLayerMask(~((1u << 2) | (1u << 5)));
    EXPECT_EQ(strip->composite->layerMask(), quint8(~((1u << 1) | (1u << 4))));
    EXPECT_EQ(strip->composite->y(), 60);
    EXPECT_TRUE(strip->composite->isVisibleTo(strip));
    const int compositeHeight = strip->composite->height();
    EXPECT_EQ(shownSections(strip).last(), QStringLiteral("Fader@%1").arg(60 + compositeHeight));
    // Hiding the source moves the composite up.
    window.setLayerCollapsed(0, true);
    EXPECT_EQ(strip->composite->y(), 20);

    // Mask 0: the composite stays, with all its layers collapsed.
    window.setLayerMask(0);
    EXPECT_EQ(strip->composite->layerMask(), 0);
    EXPECT_TRUE(strip->composite->isVisibleTo(strip));
    EXPECT_EQ(shownSections(strip).last(), QStringLiteral("Fader@%1").arg(20 + strip->composite->height()));
}

TEST_F(LayerWindowTest, TheLayerMenuListsAndTogglesLayers) {
    Window window(nullptr, nullptr, 0, 2, QStringLiteral("CH"), 1);
    window.setLayerCollapsed(2, true); // "Delay"
    QMenu menu;
    ASSERT_EQ(CLayerHandler::fillLayerMenu(&window, menu), 3);
    const QList<QAction*> actions = menu.actions();
    QStringList texts;
    for (QAction* a : actions)
        texts << a->text() + (a->isChecked() ? "+" : "-");
    EXPECT_EQ(texts, (QStringList{"Source+", "Gain+", "Delay-"}));
    actions[0]->trigger(); // unchecks: hides "Source"
    CLayerHandler::applyChoice(&window, actions[0]);
    EXPECT_TRUE(window.isLayerCollapsed(0));
    actions[2]->trigger();
    CLayerHandler::applyChoice(&window, actions[2]);
    EXPECT_FALSE(window.isLayerCollapsed(2));
    CLayerHandler::applyChoice(&window, nullptr);
    EXPECT_EQ(window.layerMask(), ~1u);
    EXPECT_NE(window.layerHandler(), nullptr);
}

// Records what is bound, then binds as the memory API does.
class BindingMemAPI : public TestMemAPI {
public:
    long MAPI_bindChildProxies(QObject* root, int channel) override {
        bound.append({root->objectName(), channel});
        return TestMemAPI::MAPI_bindChildProxies(root, channel);
    }
    QList<std::pair<QString, int>> bound;
};

TEST_F(LayerWindowTest, StripsAreBoundToTheirChannels) {
    Window window(nullptr, nullptr, 0, 4, QStringLiteral("CH"), 25);
    BindingMemAPI binder;
    window.attachStripsToMemAPI(&binder, "TestStrip", 24, 1);
    EXPECT_TRUE(binder.bound.isEmpty()) << "TestStrip has no meta-object of that name";
    window.attachStripsToMemAPI(&binder, "QWidget", 24, 1);
    EXPECT_FALSE(binder.bound.isEmpty());
    binder.bound.clear();
    QObjectList strips;
    for (TestStrip* s : window.stripGroup()->strips())
        strips.append(s);
    window.attachStripsToMemAPI(&binder, nullptr, 1, 2, &strips);
    EXPECT_EQ(
        binder.bound,
        (QList<std::pair<QString, int>>{
            {"ChannelStrip25", 1}, {"ChannelStrip26", 3}, {"ChannelStrip27", 5}, {"ChannelStrip28", 7}}));
    window.attachStripsToMemAPI(nullptr, "QWidget", 0, 1);
}

// Buttons in the strips share images through the window's cache; closing
// the window frees strips, cache and buttons without a use after free
// (the sanitizers watch this test).
class ButtonStrip : public TestStrip {
public:
    ButtonStrip(QWidget* parent, const char* name) : TestStrip(parent, name) {
        QPixmap rows(20, 60);
        rows.fill(Qt::darkGray);
        auto* button = new COnOffButton_zel7a(this, "onButton");
        button->setnSubImages(3);
        button->setCombinedImage(rows);
        button->setGeometry(0, 0, 20, 20);
    }
};

TEST_F(LayerWindowTest, ClosingAWindowWhoseButtonsShareTheCache) {
    auto* window = new TLayerWindow<ButtonStrip>(nullptr, nullptr, 0x10000, 6, QStringLiteral("CH"), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_GE(window->cachedCount(), 1);
    QPointer<QWidget> watch(window);
    window->close();
    EXPECT_TRUE(processUntil([&] { return watch.isNull(); })) << "destructive close deletes the window";
}

// Colouring a form's widgets gives each the palette it had with the two
// colours, also where an earlier widget was coloured alike under another
// parent: a widget takes every other colour from its own parent, a widget
// that set another colour of its own keeps it, and one that set a colour to
// the value it inherits keeps it set (it no longer follows its parent there).
// Coloured again, it shows the new colours as one coloured once.
TEST(StripFormColours, EachWidgetKeepsTheColoursItSetItself) {
    QWidget form;
    QWidget* parents[] = {new QWidget(&form), new QWidget(&form)};
    NSStripForm::setColours(parents[1], QColor(200, 10, 10), QColor(10, 200, 10));
    NSStripForm::setRoleColours(parents[1],
                                {{QPalette::Highlight, QColor(1, 2, 3)}, {QPalette::Dark, Qt::red}});
    const QColor text(165, 207, 211);
    const QColor back(48, 48, 112);
    const QColor inheritedHighlight = form.palette().color(QPalette::Highlight);
    const struct {
        const char* name;
        std::optional<QColor> ownHighlight;
    } rows[] = {{"inherits every colour", std::nullopt},
                {"sets its own highlight", QColor(10, 20, 30)},
                {"sets the highlight it inherits", inheritedHighlight}};
    const auto coloured = [](QPalette palette, const QColor& text, const QColor& back) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, text);
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
                palette.setColor(group, role, back);
        }
        return palette;
    };
    // Each row twice under each parent, so that every widget meets palettes made for the others.
    for (int round = 0; round < 4; ++round)
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(round);
            auto* widget = new QWidget(parents[round % 2]);
            if (row.ownHighlight)
                NSStripForm::setRoleColours(widget, {{QPalette::Highlight, *row.ownHighlight}});
            const QPalette before = widget->palette();
            const QPalette expected = coloured(before, text, back);
            NSStripForm::setColours(widget, text, back);
            EXPECT_EQ(widget->palette(), expected);
            EXPECT_EQ(widget->palette().resolveMask(), expected.resolveMask());
            // Coloured again: its colours set, and every other as before.
            const QPalette again = coloured(before, QColor(255, 150, 0), QColor(32, 33, 43));
            NSStripForm::setColours(widget, QColor(255, 150, 0), QColor(32, 33, 43));
            EXPECT_EQ(widget->palette(), again);
            EXPECT_EQ(widget->palette().resolveMask(), again.resolveMask());
        }
}

// The application's style, counting the frame borders it is asked to draw.
class BorderCountingStyle : public QProxyStyle {
public:
    mutable int borders = 0;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ShapedFrame)
            ++borders;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// A strip form's section shows what a plain frame made alike shows, with and without a
// background picture (also one replaced or taken away, which a section keeps itself), whatever
// shape it is given later and under a style sheet that draws frames; while it has no shape (as the strips'
// sections have) and no style sheet, painting it asks the style for no border.
TEST(StripFormSections, ShowWhatAPlainFrameShowsWithoutAskingTheStyleForABorderTheyLack) {
    QPixmap picture(38, 26);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 38, 13, QColor(200, 40, 40));
        painter.fillRect(4, 13, 30, 10, QColor(40, 200, 90));
    }
    struct Row {
        const char* name;
        bool withPicture;
        QFrame::Shape shape;
        int lineWidth;
        const char* styleSheet;
        // What happens to the picture after it is given and the frame painted.
        enum { Kept, Replaced, TakenAway } after = Kept;
    };
    const Row rows[] = {
        {"no shape, a picture", true, QFrame::NoFrame, 0, nullptr},
        {"no shape, no picture", false, QFrame::NoFrame, 0, nullptr},
        {"given a box", false, QFrame::Box, 2, nullptr},
        {"given a panel over its picture", true, QFrame::Panel, 1, nullptr},
        {"no shape, a style sheet's border", false, QFrame::NoFrame, 0,
         "QFrame { border: 2px solid rgba(200, 0, 0, 128); }"},
        {"no shape, its picture replaced", true, QFrame::NoFrame, 0, nullptr, Row::Replaced},
        {"no shape, its picture taken away", true, QFrame::NoFrame, 0, nullptr, Row::TakenAway}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget form;
        form.resize(80, 40);
        NSStripForm::setColours(&form, QColor(165, 207, 211), QColor(31, 32, 42));
        if (row.styleSheet)
            form.setStyleSheet(QString::fromLatin1(row.styleSheet));
        QFrame* section = NSStripForm::makeSection(&form, "section", 0, 38, 26, true, nullptr);
        auto* plain = new QFrame(&form);
        plain->setLineWidth(0);
        plain->setGeometry(40, 0, 38, 26);
        for (QFrame* frame : {section, plain}) {
            if (row.withPicture)
                NS_Utilities::setBackgroundPixmap(frame, picture);
            if (row.shape != QFrame::NoFrame) {
                frame->setFrameShape(row.shape);
                frame->setLineWidth(row.lineWidth);
            }
        }
        QImage shown = section->grab().toImage();
        EXPECT_EQ(shown, plain->grab().toImage());
        if (row.after != Row::Kept) {
            QPixmap other(20, 20);
            other.fill(QColor(30, 90, 220));
            const QPixmap next = row.after == Row::Replaced ? other : QPixmap();
            for (QFrame* frame : {section, plain})
                NS_Utilities::setBackgroundPixmap(frame, next);
            EXPECT_EQ(NS_Utilities::backgroundPixmap(section).cacheKey(), next.cacheKey());
            const QImage before = shown;
            shown = section->grab().toImage();
            EXPECT_EQ(shown, plain->grab().toImage());
            EXPECT_NE(shown, before);
        }
        if (row.styleSheet) {
            EXPECT_NE(shown.pixelColor(0, 0), shown.pixelColor(19, 13))
                << "the style sheet's border is drawn";
            continue;
        }
        BorderCountingStyle sectionStyle;
        BorderCountingStyle plainStyle;
        section->setStyle(&sectionStyle);
        plain->setStyle(&plainStyle);
        section->grab();
        plain->grab();
        EXPECT_GT(plainStyle.borders, 0) << "a plain frame asks for its border on every paint";
        if (row.shape == QFrame::NoFrame)
            EXPECT_EQ(sectionStyle.borders, 0);
        else
            EXPECT_EQ(sectionStyle.borders, plainStyle.borders);
        section->setStyle(nullptr);
        plain->setStyle(nullptr);
    }
}

} // namespace
