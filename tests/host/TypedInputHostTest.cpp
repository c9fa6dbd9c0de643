// What a user types, pastes and drops into the strip windows, and how the
// windows show it, through the host with the real console library, the built
// add-ons and the console peer as the console: numbers typed over the fader
// labels and into the text sliders, names pasted into and dropped on the name
// fields, padded names and maximised windows. The peer's record of what the
// editor sent is the witness of what reached the console; pictures of what
// the windows show are kept at 1x and 2x as test artefacts.
#include "ConsoleHostSupport.h"

#include "host/FontSubstitution.h"
#include "host/WindowManager.h"
#include "memapi/IMemAPI.h"
#include "memapi/TMemProxy_zel7a.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QRegularExpression>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

using namespace console_host;
using console_peer::ConsolePeer;
using console_peer::ParamWrite;

constexpr int kKeep = INT_MIN; // the value stays

// What the peer heard for one address, in order.
std::vector<int> writesTo(const ConsolePeer& peer, const TMemProxy_zel7a& proxy) {
    std::vector<int> values;
    for (const ParamWrite& w : peer.changesFromEditor())
        if (w.module == proxy.element && w.parameter == proxy.parameter && w.channel == proxy.channel)
            values.push_back(w.value);
    return values;
}

class TypedInput : public ConsoleHostFixture {
protected:
    static void SetUpTestSuite() {
        ConsoleHostFixture::SetUpTestSuite();
        NSHostFonts::installFontSubstitutions();
    }

    void SetUp() override {
        ConsoleHostFixture::SetUp();
        for (const char* target :
             {"zel7a_editor_mainLayer_addon", "zel7a_mixer_addon", "zel7a_editor_MainStereo_addon",
              "zel7a_matrix_addon", "zel7a_masterDCA_addon"})
            ASSERT_FALSE(m_folder.addBuilt(QLatin1String(target)).isEmpty()) << target;
        peer = makePeer(0, true);
        host = makeHost(false);
        ASSERT_NE(host->memAPI(), nullptr);
        host->mainWindow()->resize(1280, 960);
        host->mainWindow()->show();
        ASSERT_TRUE(takePeerPorts(*host, *peer));
    }
    void TearDown() override {
        if (host) {
            EXPECT_TRUE(host->shutdown());
        }
        host.reset();
        peer.reset();
    }

    // Opens a window from the Windows menu ("INPUT CH/CH 1-24" names a
    // submenu entry), as the user does.
    QWidget* open(const QString& path) {
        QMenu* menu = host->menus()->findMenu(QStringLiteral("&Windows"));
        QAction* action = nullptr;
        for (const QString& step : path.split(QLatin1Char('/'))) {
            action = nullptr;
            for (QAction* a : menu ? menu->actions() : QList<QAction*>())
                if (QString(a->text()).remove(QLatin1Char('&')) == step)
                    action = a;
            EXPECT_NE(action, nullptr) << path.toStdString();
            if (!action)
                return nullptr;
            menu = action->menu();
        }
        action->trigger();
        QCoreApplication::processEvents();
        const QString title = path.section(QLatin1Char('/'), -1);
        for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
            if (w.widget && w.widget->windowTitle() == title)
                return w.widget;
        ADD_FAILURE() << "no window " << title.toStdString();
        return nullptr;
    }

    template <class T> static T* part(QWidget* window, int strip, const char* name) {
        QWidget* s =
            window ? window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(strip)) : nullptr;
        T* found = s ? s->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Double-clicks the control, replaces the editor's text with typed (as
    // is when typed is null) and presses Return.
    static NS_Utilities::CNumEdit_zel7a* typeInto(QWidget* control, const char* typed) {
        QTest::mouseDClick(control, Qt::LeftButton);
        auto* editor = control->findChild<NS_Utilities::CNumEdit_zel7a*>();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        EXPECT_TRUE(editor->isVisible());
        const QString opened = editor->text();
        if (typed) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, QString::fromUtf8(typed));
        }
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible());
        editor->setProperty("opened", opened);
        return editor;
    }

    std::unique_ptr<ConsolePeer> peer;
    std::unique_ptr<CEditorHost> host;
};

// Typed over the fader labels: only a finite number moves the fader, and a
// number out of range is limited to the fader's range (0 is -inf, 823 is
// 0 dB, 1023 is +10 dB). kKeep rows leave the fader where it is and send
// nothing.
TEST_F(TypedInput, FaderLabelsWriteOnlyFiniteNumbersLimitedToTheFadersRange) {
    const struct {
        const char* window;
        int strip;
        const char* label;
        const char* fader;
    } labels[] = {{"INPUT CH/CH 1-24", 1, "labelSliderValue", "fadFader"},
                  {"MIX", 1, "fader_display", ""},
                  {"STEREO", 1, "lblFader", "fadMainFader"},
                  {"STEREO", 2, "lblFader", "fadMainFader"},
                  {"MATRIX", 1, "faderDisplay", "fader"},
                  {"DCA", 1, "lblFader", "fadFader"}};
    const struct {
        const char* typed; // null: Return on the text the editor opened with
        int value;
    } rows[] = {{"-1e30", 0},   {nullptr, kKeep}, {"abc", kKeep},  {"", kKeep},      {"nan", kKeep},
                {"inf", kKeep}, {"-inf", kKeep},  {"1,5", kKeep},  {"1e999", kKeep}, {"1e30", 1023},
                {"nan", kKeep}, {"0", 823},       {"+10dB", 1023}, {"0 dB", 823},    {"-1e-30", kKeep}};
    for (const auto& l : labels) {
        SCOPED_TRACE(testing::Message() << l.window << " strip " << l.strip);
        QWidget* window = open(QLatin1String(l.window));
        auto* label = part<CLabelDisplay_zel7a>(window, l.strip, l.label);
        // The strip's one fader (the MIX strip's fader has no object name).
        QWidget* strip =
            window ? window->findChild<QWidget*>(QStringLiteral("ChannelStrip%1").arg(l.strip)) : nullptr;
        const QList<CFader_zel7a*> faders =
            strip ? strip->findChildren<CFader_zel7a*>() : QList<CFader_zel7a*>();
        ASSERT_EQ(faders.size(), 1);
        CFader_zel7a* fader = faders[0];
        if (!QString(l.fader).isEmpty()) {
            EXPECT_EQ(fader->objectName(), QLatin1String(l.fader));
        }
        if (!label || !fader)
            continue;
        IMemAPI* api = host->memAPI();
        const auto inMemory = [&] {
            return api->MAPI_getValue(fader->element, fader->parameter, fader->channel, false, nullptr);
        };
        std::vector<int> expectedWrites = writesTo(*peer, *fader);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.typed ? row.typed : "(as opened)");
            const int before = inMemory();
            NS_Utilities::CNumEdit_zel7a* editor = typeInto(label, row.typed);
            QCoreApplication::processEvents();
            const int expected = row.value == kKeep ? before : row.value;
            EXPECT_EQ(inMemory(), expected);
            EXPECT_EQ(fader->value(), expected);
            if (expected != before) {
                // The console hears each change before the next is typed.
                expectedWrites.push_back(expected);
                EXPECT_TRUE(waitUntil([&] { return writesTo(*peer, *fader) == expectedWrites; }));
            }
            if (!row.typed && editor) {
                // At -inf the editor opens on the label's text, not on a
                // number read into it.
                EXPECT_EQ(editor->property("opened").toString(), label->text().trimmed());
            }
        }
        runFor(100);
        EXPECT_EQ(writesTo(*peer, *fader), expectedWrites);
    }
}

// One table of typed texts for the text sliders and for the memory API's
// conversion of typed numbers: what is not finite is refused, what is huge is
// limited before it becomes an integer.
const struct TypedNumber {
    const char* typed;
    bool finite;
} kHugeAndNonFinite[] = {{"inf", false},    {"-inf", false}, {"nan", false},  {"1e999", false},
                         {"-1e999", false}, {"1e30", true},  {"-1e30", true}, {"3e38", true}};

TEST_F(TypedInput, TextSlidersRefuseWhatIsNotFiniteAndLimitHugeNumbers) {
    QWidget* input = open(QStringLiteral("INPUT CH/CH 1-24"));
    QWidget* matrix = open(QStringLiteral("MATRIX"));
    QWidget* stereo = open(QStringLiteral("STEREO"));
    // The delays take the number times 100, limited to their range; the
    // high-pass filter takes the nearest entry of its frequency table, whose
    // ends are entries 0 (16 Hz) and 127 (23.6 kHz). -1: the range's end.
    const struct {
        CTextSlider_zel7a* slider;
        int low;
        int high;
    } sliders[] = {{part<CTextSlider_zel7a>(input, 1, "txstSlideDelay"), -1, -1},
                   {part<CTextSlider_zel7a>(input, 1, "txstSlideDelay_2"), 0, 127},
                   {part<CTextSlider_zel7a>(matrix, 1, "cTextSlider"), -1, -1},
                   {part<CTextSlider_zel7a>(stereo, 1, "txtsldDelayL"), -1, -1}};
    for (const auto& s : sliders) {
        CTextSlider_zel7a* slider = s.slider;
        ASSERT_NE(slider, nullptr);
        SCOPED_TRACE(slider->objectName().toStdString());
        ASSERT_TRUE(slider->m_bound);
        ASSERT_LT(slider->minValue(), slider->maxValue());
        const int low = s.low < 0 ? slider->minValue() : s.low;
        const int high = s.high < 0 ? slider->maxValue() : s.high;
        IMemAPI* api = host->memAPI();
        const auto inMemory = [&] {
            return api->MAPI_getValue(slider->element, slider->parameter, slider->channel, false, nullptr);
        };
        std::vector<int> expectedWrites = writesTo(*peer, *slider);
        for (const TypedNumber& row : kHugeAndNonFinite) {
            SCOPED_TRACE(row.typed);
            const int before = inMemory();
            typeInto(slider, row.typed);
            QCoreApplication::processEvents();
            const int expected = !row.finite ? before : row.typed[0] == '-' ? low : high;
            EXPECT_EQ(slider->value(), expected);
            EXPECT_EQ(inMemory(), expected);
            if (expected != before) {
                // The console hears each change before the next is typed.
                expectedWrites.push_back(expected);
                EXPECT_TRUE(waitUntil([&] { return writesTo(*peer, *slider) == expectedWrites; }));
            }
        }
        runFor(100);
        EXPECT_EQ(writesTo(*peer, *slider), expectedWrites);
    }
}

TEST_F(TypedInput, TheMemoryApisConversionRefusesWhatIsNotFiniteAndLimitsHugeNumbers) {
    IMemAPI* api = host->memAPI();
    // Display types: the fader and frequency tables, the formulas, and a
    // type without a table (the number itself).
    const struct {
        int type;
        int low;  // what a huge negative number gives
        int high; // what a huge positive number gives
    } types[] = {{3, 0, 1023},           {10, 0, 127},           {-5, INT_MIN, INT_MAX},
                 {-6, INT_MIN, INT_MAX}, {-3, INT_MAX, INT_MIN}, {-11, INT_MIN, INT_MAX},
                 {0, INT_MIN, INT_MAX}};
    for (const auto& t : types) {
        for (const TypedNumber& row : kHugeAndNonFinite) {
            SCOPED_TRACE(testing::Message() << "type " << t.type << ", " << row.typed);
            // The number as the C library reads the text ("1e999" overflows
            // to infinity), and as the interface takes it, in single
            // precision limited to the float range.
            const double read = std::strtod(row.typed, nullptr);
            const float number =
                std::isfinite(read) ? float(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, read))) : float(read);
            const int expected = !row.finite ? 0 : read < 0 ? t.low : t.high;
            EXPECT_EQ(api->MAPI_valueFromFloat(t.type, number, 0), expected);
        }
    }
}

// Names pasted into a name field: only the space counts as white space; a
// tab or a line break is refused with the whole paste, so nothing is stored
// or sent.
TEST_F(TypedInput, PastedNamesWithTabsOrLineBreaksAreRefused) {
    QWidget* input = open(QStringLiteral("INPUT CH/CH 1-24"));
    auto* name = part<CNameEditor_zel7a>(input, 1, "nameEdName");
    ASSERT_NE(name, nullptr);
    IMemAPI::TAddressList list;
    ASSERT_EQ(
        host->memAPI()->MAPI_resolveNamedAddress(&list, QStringLiteral("FEkNameInputChannel/kNameShort")), 0);
    ASSERT_GT(list.count, 0);
    const IMemAPI::TSingleAddress address = list.addresses[0];
    delete[] list.addresses;
    const auto stored = [&] {
        return quint32(host->memAPI()->MAPI_getValue(address.element, address.parameter, 0, false, nullptr));
    };
    const auto word = [](const char* four) {
        return quint32(quint8(four[0])) << 24 | quint32(quint8(four[1])) << 16 |
               quint32(quint8(four[2])) << 8 | quint8(four[3]);
    };
    const struct {
        const char* pasted;
        const char* stored; // null: the name stays
    } rows[] = {{"AB", "AB  "},  {"C\tD", nullptr}, {"E\nF", nullptr}, {"G\rH", nullptr},
                {"I J", "I J "}, {"K\vL", nullptr}, {"M\fN", nullptr}, {"O P\t", nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromLatin1(row.pasted).toUtf8().toPercentEncoding().toStdString());
        const quint32 before = stored();
        const std::size_t heard = peer->changesFromEditor().size();
        name->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        name->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(stored(), row.stored ? word(row.stored) : before);
        if (row.stored) {
            EXPECT_TRUE(waitUntil([&] {
                const std::vector<ParamWrite> all = peer->changesFromEditor();
                return std::any_of(all.begin() + std::ptrdiff_t(heard), all.end(), [&](const ParamWrite& w) {
                    return w == ParamWrite{address.element, address.parameter, 0, qint32(word(row.stored))};
                });
            }));
        } else {
            runFor(60);
            const std::vector<ParamWrite> all = peer->changesFromEditor();
            EXPECT_TRUE(
                std::none_of(all.begin() + std::ptrdiff_t(heard), all.end(), [&](const ParamWrite& w) {
                    return w.module == address.element && w.parameter == address.parameter;
                }));
        }
        EXPECT_FALSE(name->text().contains(QRegularExpression(QStringLiteral("[\\t\\n\\r\\v\\f]"))));
    }
}

// A name dropped on a STEREO name field is an edit confirmed at once: stored
// and sent like a name typed and confirmed with Return. A drop the name's
// checks refuse changes nothing.
TEST_F(TypedInput, ANameDroppedOnAStereoNameFieldIsStoredAndSent) {
    QWidget* stereo = open(QStringLiteral("STEREO"));
    auto* name = part<CNameEditor_zel7a>(stereo, 1, "edNameL");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->acceptDrops());
    IMemAPI::TAddressList list;
    ASSERT_EQ(
        host->memAPI()->MAPI_resolveNamedAddress(&list, QStringLiteral("FEkNameStereoOutModule/kNameShort")),
        0);
    ASSERT_GT(list.count, 0);
    const IMemAPI::TSingleAddress address = list.addresses[0];
    delete[] list.addresses;
    const auto stored = [&] {
        return quint32(host->memAPI()->MAPI_getValue(address.element, address.parameter, 0, false, nullptr));
    };
    const auto drop = [&](const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPoint at = name->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &dropped);
        QCoreApplication::processEvents();
    };
    const quint32 vox = quint32('V') << 24 | quint32('O') << 16 | quint32('X') << 8 | ' ';
    ASSERT_NE(stored(), vox);
    const std::size_t heard = peer->changesFromEditor().size();
    drop(QStringLiteral("VOX"));
    EXPECT_EQ(name->text(), QStringLiteral("VOX "));
    EXPECT_EQ(stored(), vox);
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<ParamWrite> all = peer->changesFromEditor();
        return std::any_of(all.begin() + std::ptrdiff_t(heard), all.end(), [&](const ParamWrite& w) {
            return w == ParamWrite{address.element, address.parameter, 0, qint32(vox)};
        });
    }));

    const std::size_t after = peer->changesFromEditor().size();
    drop(QStringLiteral("A\tB"));
    EXPECT_EQ(name->text(), QStringLiteral("VOX "));
    EXPECT_EQ(stored(), vox);
    runFor(60);
    // Only the name's own parameter counts: the library's edit-flag writes
    // that follow the stored VOX may still be arriving.
    const std::vector<ParamWrite> all = peer->changesFromEditor();
    EXPECT_TRUE(std::none_of(all.begin() + std::ptrdiff_t(after), all.end(), [&](const ParamWrite& w) {
        return w.module == address.element && w.parameter == address.parameter;
    }));
}

// ---- what the windows show

// The middle of the ink of a picture's rows top to bottom: columns whose
// pixels differ from the picture's first column. -1 without ink.
double inkCentre(const QImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != image.pixel(0, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? -1 : (first + last) / 2.0;
}

// Names are stored padded with spaces to their four characters; the name
// fields centre a name on its characters, not on its padding.
TEST_F(TypedInput, PaddedNamesSitInTheMiddleOfTheirFields) {
    const struct {
        const char* window;
        const char* field;
    } fields[] = {{"INPUT CH/CH 1-24", "nameEdName"},
                  {"MIX", "nameEdName"},
                  {"STEREO", "edNameL"},
                  {"MATRIX", "nameEdName"},
                  {"DCA", "edName"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.window);
        QWidget* window = open(QLatin1String(f.window));
        auto* name = part<CNameEditor_zel7a>(window, 1, f.field);
        ASSERT_NE(name, nullptr);
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("AB"));
        QTest::keyClick(name, Qt::Key_Return);
        // The DCA field trims the padding itself.
        const QString shown = name->trancateMode() == CNameEditor_zel7a::trancateRight
                                  ? QStringLiteral("AB")
                                  : QStringLiteral("AB  ");
        ASSERT_TRUE(waitUntil([&] { return name->text() == shown; })) << name->text().toStdString();
        QCoreApplication::processEvents();
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage shown = picture(name, ratio).toImage();
            // Within 2 pixels: the line edit keeps a pixel for its cursor.
            EXPECT_NEAR(inkCentre(shown) / ratio, (name->width() - 1) / 2.0, 2.0) << "at " << ratio << "x";
        }
        savePictures(name->parentWidget(),
                     QStringLiteral("padded_name_%1")
                         .arg(QString::fromLatin1(f.window).section(QLatin1Char('/'), -1))
                         .remove(QLatin1Char(' ')));
    }
}

// A strip window has a maximum size; maximised, the part of the workspace
// beyond it shows the workspace's colour, not the light window colour.
TEST_F(TypedInput, AMaximisedStripWindowLeavesTheWorkspaceColourBeyondItsSize) {
    QWidget* stereo = open(QStringLiteral("STEREO"));
    ASSERT_NE(stereo, nullptr);
    QMdiSubWindow* holder = nullptr;
    for (const CWindowManager::OpenWindow& w : host->windows()->openWindows())
        if (w.widget == stereo)
            holder = w.holder;
    ASSERT_NE(holder, nullptr);
    QMdiArea* workspace = holder->mdiArea();
    holder->showMaximized();
    ASSERT_TRUE(waitUntil([&] {
        return holder->isMaximized() && holder->width() > stereo->maximumWidth() + 40;
    })) << holder->width();
    const QColor background = workspace->background().color();
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage shown = picture(workspace, ratio).toImage();
        // Right of the window, above and below it, inside the maximised
        // holder.
        const QPoint beyond[] = {stereo->mapTo(workspace, QPoint(stereo->width() + 20, 40)),
                                 stereo->mapTo(workspace, QPoint(20, -20)),
                                 stereo->mapTo(workspace, QPoint(20, stereo->height() + 20))};
        for (const QPoint& p : beyond) {
            if (!workspace->rect().contains(p))
                continue;
            EXPECT_EQ(shown.pixelColor(int(p.x() * ratio), int(p.y() * ratio)), background)
                << p.x() << "," << p.y() << " at " << ratio << "x";
        }
    }
    savePictures(workspace, QStringLiteral("stereo_window_maximised"));
    holder->showNormal();
    EXPECT_TRUE(waitUntil([&] { return holder->palette().color(QPalette::Window) != background; }));
}

} // namespace
