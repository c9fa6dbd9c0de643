// The input channel strip on the console link's memory API over the real
// map, with the add-on's images drawn from its manifest: the form, its
// bindings and behaviour, and the strip in the channel-strip window.

#include "addons/common/TLayerWindow.h"
#include "addons/mainLayer/CLayerChannel.h"
#include "host/FontSubstitution.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "tests/console/link/LinkTestSupport.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/link/LinkMemAPI.h"
#include "tools/artgen/Renderer.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CSelectButton_zel7a.h"
#include "widgets/controls/CStateDisplayMulti_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"
#include "tests/support/Artefacts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFrame>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using link_test::makeMemAPI;
using link_test::MemAPIPtr;
using mainlayer::CLayerChannel;
using test_support::processUntil;

namespace {

using test_support::artefact;

// The add-on's images, drawn from its manifest and registered as the
// add-on registers its collection.
class StripImages {
public:
    // Draws the collection into a temporary folder, then registers that folder under the
    // collection name, so the images must be on disk before the registration. The checks are
    // EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    StripImages() {
        QStringList errors;
        manifest = NSArtGen::loadManifest(QStringLiteral(ZEL7A_MAINLAYER_MANIFEST), &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(NSArtGen::writeCollection(manifest, m_folder.path(), kCollection,
                                              m_folder.filePath(QStringLiteral("strip.qrc")), &errors))
            << errors.join(u'\n').toStdString();
        // Must run before a strip is constructed or a picture is loaded by its bare file name, as
        // the tests do with NS_Utilities::loadPixmap.
        NS_Utilities::registerImageCollection(kCollection, m_folder.path());
        // The form fonts as the host maps them.
        NSHostFonts::installFontSubstitutions();
    }
    // The destructor body runs before the members are destroyed, so the collection is unregistered
    // while its files still exist in the temporary folder.
    ~StripImages() { NS_Utilities::unregisterImageCollection(kCollection); }

    // Public because the fixture looks up the expected image sizes in it.
    NSArtGen::Manifest manifest;

private:
    // Registration and unregistration have to use the same name, so it is kept in one constant.
    inline static const QString kCollection =
        QStringLiteral("MimeSourceFactory_zel7a_editor_mainLayer_addon");
    // QTemporaryDir deletes the folder with its contents on destruction, so the drawn images last
    // as long as this object.
    QTemporaryDir m_folder;
};

// Both fields stay at -1 when a name resolves to nothing, so a caller can tell a missing address
// by checking for a negative element.
struct Address {
    short element = -1;
    short parameter = -1;
};

// gtest builds a new fixture for each test, so every test starts with its own memory API and
// freshly registered images. The strips are locals of the test bodies and are destroyed before
// either of them.
class StripTest : public ::testing::Test {
protected:
    // The element and parameter a named address (channel code FE) stands for.
    Address address(const QString& name) {
        // The resolver fills this list with an array that the caller has to release with delete[].
        IMemAPI::TAddressList list;
        // The prefix is added here, so callers pass names such as kInputFader/kFader without it. A
        // failed lookup is reported with the name but does not stop the test.
        EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, QStringLiteral("FE") + name), kMAPI_OK)
            << name.toStdString();
        Address a;
        // A name can resolve to several addresses and the first is taken. With an empty list the
        // result keeps its -1 values.
        if (list.count > 0) {
            a.element = list.addresses[0].element;
            a.parameter = list.addresses[0].parameter;
        }
        delete[] list.addresses;
        return a;
    }
    // Resolves the name anew on each call and reads the value held by the memory API, not the one
    // a widget shows, so it tells whether a widget's change really arrived.
    int value(const QString& name, int channel) {
        const Address a = address(name);
        return api->MAPI_getValue(a.element, a.parameter, short(channel), false, nullptr);
    }
    // A change as the console makes it: observers hear it, nothing is sent.
    void setFromConsole(const QString& name, int channel, int v) {
        const Address a = address(name);
        // A failing ASSERT in a helper leaves only the helper; the calling test goes on with the
        // old value in place.
        ASSERT_EQ(api->MAPI_setValue(a.element, a.parameter, short(channel), v,
                                     api->MAPI_dirtyMaskObservers(nullptr), 0),
                  kMAPI_OK);
    }
    // The counterpart of setFromConsole: the dirty mask covers all parties instead of the
    // observers alone, as for a change made at this end.
    void setByUser(const QString& name, int channel, int v) {
        const Address a = address(name);
        ASSERT_EQ(
            api->MAPI_setValue(a.element, a.parameter, short(channel), v, api->MAPI_dirtyMaskAll(nullptr), 0),
            kMAPI_OK);
    }
    // Searches all levels below the strip for both the object name and the type, so a control of
    // the wrong class counts as missing. It returns null after recording the failure, so a caller
    // that must not crash has to check the pointer.
    template <class T> T* child(QWidget* strip, const char* name) {
        T* found = strip->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The size an image of the manifest has, in logical pixels.
    QSize manifestSize(const char* name) {
        // An unknown name gives an invalid QSize, so the comparison in the caller fails as well
        // instead of dereferencing null.
        const NSArtGen::ImageRow* row = images.manifest.find(QLatin1String(name));
        EXPECT_NE(row, nullptr) << name;
        return row ? row->imageSize() : QSize();
    }

    // Declared before the memory API, so the images are registered first and unregistered last.
    StripImages images;
    MemAPIPtr api = makeMemAPI();
};

// ---- the form ----

TEST_F(StripTest, SectionsStackToTheStripHeightInTheirOrder) {
    // The strip is neither bound nor shown here, so the geometry checked is what the constructor
    // alone sets up.
    CLayerChannel strip;
    EXPECT_EQ(strip.objectName(), QStringLiteral("CLayerChannel"));
    EXPECT_EQ(strip.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(strip.size(), QSize(39, 815));
    auto* outline = child<QFrame>(&strip, "frmMainOutline");
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->size(), QSize(39, 815));
    EXPECT_EQ(strip.findChild<QFrame*>(), outline) << "the window measures a strip by its first frame";

    // One expected row of the stack. A fixed section has its minimum and maximum size pinned to
    // the same value; for the other two, Patch_Input and CompositeAux, only the geometry is
    // checked.
    struct Section {
        const char* name;
        int height;
        bool fixed;
    };
    // Listed from top to bottom, since the loop derives each position from the heights before it.
    // Changing one height moves all the sections below it and has to keep the sum at 815.
    const Section sections[] = {
        {"Patch_Input", 17, false},     {"switch_48v", 13, true}, {"HA_Gain", 66, true},
        {"High_Pass_Filter", 26, true}, {"Phase", 13, true},      {"Insert", 13, true},
        {"Direct_Out", 13, true},       {"Gate", 21, true},       {"Compressor", 24, true},
        {"Equalizer", 44, true},        {"Delay", 23, true},      {"Channel_No", 15, true},
        {"CompositeAux", 214, false},   {"Pan", 54, true},        {"Fader", 259, true},
    };
    // Top edge expected for the next section: 0 for Patch_Input, 17 for switch_48v, 17 + 13 = 30
    // for HA_Gain, and so on.
    int y = 0;
    for (const Section& s : sections) {
        SCOPED_TRACE(s.name);
        auto* section = child<QWidget>(outline, s.name);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->parentWidget(), outline);
        // Sections are 38 wide in an outline of 39, which leaves one column free at the right
        // edge.
        EXPECT_EQ(section->geometry(), QRect(0, y, 38, s.height));
        if (s.fixed) {
            EXPECT_EQ(section->minimumSize(), QSize(38, s.height));
            EXPECT_EQ(section->maximumSize(), QSize(38, s.height));
        }
        // A section may be a plain widget instead of a frame; the cast then gives null and the
        // frame checks are skipped.
        if (auto* frame = qobject_cast<QFrame*>(section)) {
            EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
            EXPECT_EQ(frame->lineWidth(), 0);
        }
        // Every widget of a section lies inside it.
        for (QWidget* w : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow()) {
                // The geometry of a child is relative to its section, so the section's rectangle
                // is taken at the origin. Children that are windows are left out because their
                // position is on the screen.
                EXPECT_TRUE(QRect(QPoint(), section->size()).contains(w->geometry()))
                    << w->objectName().toStdString() << " at " << w->x() << "," << w->y() << " " << w->width()
                    << "x" << w->height();
            }
        y += s.height;
    }
    // The heights add up to the outline's full height, so there is no gap or overlap at the
    // bottom.
    EXPECT_EQ(y, 815);
}

// A section and a layer are different things: the table has 20 sections, of which 18 have a name
// and count as layers. The channel number and the fader area are unnamed, which is why a window
// can hide every layer and still show them.
TEST_F(StripTest, SectionListNamesEighteenLayers) {
    CLayerChannel strip(nullptr, "ChannelStrip7");
    EXPECT_EQ(strip.objectName(), QStringLiteral("ChannelStrip7"));
    CLayerData_zel7a* data = strip.layerData();
    ASSERT_NE(data, nullptr);
    // CompositeAux stands six times in a row because one widget serves six entries of the table.
    const char* const sections[] = {"Patch_Input",  "switch_48v",   "HA_Gain",      "High_Pass_Filter",
                                    "Phase",        "Insert",       "Direct_Out",   "Gate",
                                    "Compressor",   "Equalizer",    "Delay",        "Channel_No",
                                    "CompositeAux", "CompositeAux", "CompositeAux", "CompositeAux",
                                    "CompositeAux", "CompositeAux", "Pan",          "Fader"};
    // Runs parallel to the section table above; a null marks a section that is not a layer.
    const char* const names[] = {"Source",    "+48V",       "HA Gain",   "HPF",         "Phase",
                                 "Insert",    "Direct Out", "Gate",      "Comp",        "EQ",
                                 "Delay",     nullptr,      "MIX 1-4",   "MIX 5-8",     "MIX 9-12",
                                 "MIX 13-16", "MIX 17-20",  "MIX 21-24", "Pan/Balance", nullptr};
    ASSERT_EQ(data->sectionCount(), 20);
    int layers = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(data->section(i), nullptr);
        EXPECT_EQ(data->section(i)->objectName(), QLatin1String(sections[i]));
        if (names[i]) {
            EXPECT_STREQ(data->name(i), names[i]);
            // Bit i of the mask belongs to section i, counted with the unnamed ones. Delay at
            // index 10 has bit 0x400 set, while Channel_No at index 11 must have its bit clear.
            EXPECT_TRUE(data->validMask() & (1u << i));
            ++layers;
        } else {
            EXPECT_EQ(data->name(i), nullptr);
            EXPECT_FALSE(data->validMask() & (1u << i));
        }
    }
    EXPECT_EQ(layers, 18);
    EXPECT_EQ(data->section(12), strip.sends()) << "one send widget holds the six send layers";
}

// Pins the configuration of every control as the constructor leaves it, before any binding.
// Addresses are compared as text here; whether they resolve is checked against the real map in a
// later test.
TEST_F(StripTest, ControlsCarryTheirNamedAddressesAndSettings) {
    CLayerChannel strip;
    struct Bound {
        const char* object;
        const char* address;
    };
    // Unlike the names passed to the fixture's helpers, these carry the FE prefix, because they
    // are compared with what the controls themselves hold. The %1 in the send address is a
    // placeholder for the mix number and must still be unfilled in the property.
    const Bound bound[] = {
        {"patchinput_popup", "FEkPatchInInput/kPatchIn"},
        {"onof48v", "FEkPatchInInput"},
        {"dialHaGain", "FEkPatchInInput"},
        {"onofHpf", "FEkInputHPF/kEQHPFOn"},
        {"txstSlideDelay_2", "FEkInputHPF/kEQHPFFreq"},
        {"OnOffPhase", "FEkInputPhase/kPhase"},
        {"OnOffInsert", "FEkInputInsert/kInsertOn"},
        {"OnOffDirect_Out", "FEkInputDirectOut/kDirectOutOn"},
        {"onofGate", "FEkInputGate/kGateOn"},
        {"gate_meter", "FEkMeterInputRaw/kMeterInGateGR"},
        {"comp_meter_gr", "FEkMeterInputRaw/kMeterInCompGR"},
        {"onofComp", "FEkInputComp/kCompOn"},
        {"onofEQ", "FEkInputEQ/kEQOn"},
        {"cEqCurve1", "FEkInputEQ"},
        {"onofDelay", "FEkInputDelay/kDelayOn"},
        {"txstSlideDelay", "FEkInputDelay/kDelayTime"},
        {"CompositeAux", "FEkInputToMix/kMix%1Level"},
        {"dialPan", "FEkInputPan/kChannelPan"},
        {"onofCue", "FEkSetupCueInput/kCueOn"},
        {"onofOn", "FEkInputOn/kChannelOn"},
        {"cStateDisplayMulti1", "FEkInputDCA/kDCAAssign"},
        {"onoffSelect", "FEkBackupKeySelect/kKeySelectSelCh"},
        {"metFader", "FEkMeterInputRaw"},
        {"fadFader", "FEkInputFader/kFader"},
    };
    for (const Bound& b : bound) {
        SCOPED_TRACE(b.object);
        // Looking for a QObject and reading a property by name lets one loop cover all the control
        // classes without casting to each of them.
        QObject* object = strip.findChild<QObject*>(QLatin1String(b.object));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->property("namedAddress").toString(), QLatin1String(b.address));
    }
    // The controls without an address are found by name too.
    for (const char* name : {"lblHaGain", "hotChannel", "lblPan", "nameEdName", "labelSliderValue"})
        EXPECT_NE(strip.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // The accessor and the lookup by name have to lead to the same widget, since code may use
    // either.
    EXPECT_EQ(strip.findChild<QWidget*>(QStringLiteral("hotChannel")), strip.channelLabel());
    // Extra addresses.
    EXPECT_EQ(child<C48V_zel7a>(&strip, "onof48v")->xtraInfo(), QStringLiteral("kHX716/kHX716Phantom1"));
    EXPECT_EQ(child<C48VDial_zel7a>(&strip, "dialHaGain")->xtraInfo(), QStringLiteral("kHX716/kHX716Gain1"));
    auto* gate = child<CThresholdMeter_zel7a>(&strip, "gate_meter");
    EXPECT_EQ(gate->stateNamedAddress(), QStringLiteral("FEkInputGate/kGateOn"));
    EXPECT_EQ(gate->thresholdNamedAddress(), QStringLiteral("FEkInputGate/kGateThreshold"));
    EXPECT_EQ(gate->thresholdLevel(), 4095);
    EXPECT_EQ(gate->nSubImages(), 3);
    auto* comp = child<CThresholdMeter_zel7a>(&strip, "comp_meter_gr");
    EXPECT_EQ(comp->stateNamedAddress(), QStringLiteral("FEkInputComp/kCompOn"));
    EXPECT_EQ(comp->thresholdNamedAddress(), QStringLiteral("FEkInputComp/kCompThreshold"));
    EXPECT_EQ(comp->nSubImages(), 7);
    EXPECT_EQ(comp->meterThresholdTableId(), 6);
    auto* lamps = child<CStateDisplayMulti_zel7a>(&strip, "cStateDisplayMulti1");
    // Three addresses share this one string, separated by semicolons. The order and the exact text
    // matter because the string is handed to the resolver as a whole.
    EXPECT_EQ(
        lamps->xtraInfo(),
        QStringLiteral(
            "00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn"));
    EXPECT_EQ(lamps->getTtlNumber(), 18);
    EXPECT_EQ(lamps->getImageHeight(), 9);
    EXPECT_EQ(lamps->getItemGroups(), QStringLiteral("8;16"));
    EXPECT_EQ(lamps->getItemStarts(), QStringLiteral("80;161"));

    // The patch pop-up.
    CPopup_zel7a* popup = strip.patchPopup();
    EXPECT_EQ(popup->getGroupOverride(), (QList<quint16>{1, 48, 8, 64, 16, 6, 4}));
    EXPECT_EQ(popup->columnsCount(), 8);
    EXPECT_EQ(popup->labelSize(), QSize(49, 16));
    EXPECT_EQ(popup->buttonTextColor(), QColor(Qt::white));
    EXPECT_EQ(popup->groupMatchCnt(), 2);
    EXPECT_EQ(popup->palette().color(QPalette::Window), QColor(48, 48, 112));
    EXPECT_EQ(popup->font().family(), QStringLiteral("Kestrine Dot Font 1"));
    EXPECT_EQ(popup->font().pointSize(), 8);

    // Keys: no focus, no text, their rows.
    struct Key {
        // Rows counts the states stacked in the key's image. The image test divides the image
        // height by it to get the size of the key.
        const char* object;
        int rows;
    };
    // The phantom key has one row more than the others; it is also the key checked below for a
    // disabled image.
    const Key keys[] = {{"onof48v", 4},         {"onofHpf", 3},  {"OnOffPhase", 3}, {"OnOffInsert", 3},
                        {"OnOffDirect_Out", 3}, {"onofGate", 3}, {"onofComp", 3},   {"onofEQ", 3},
                        {"onofDelay", 3},       {"onofCue", 3},  {"onofOn", 3},     {"onoffSelect", 3}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.object);
        auto* key = child<COnOffButton_zel7a>(&strip, k.object);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->nSubImages(), k.rows);
        // Without keyboard focus, a click on a key does not take the focus away from a field that
        // is being edited, such as the name.
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(key->text().isEmpty());
    }
    EXPECT_TRUE(strip.phantomButton()->disableAutoHide());
    EXPECT_TRUE(strip.phantomButton()->hasDisableImage());
    EXPECT_EQ(child<COnOffButton_zel7a>(&strip, "onofOn")->onStateTrigger(), COnOffButton_zel7a::buttonPush);

    // Dials, sliders, fader, labels.
    C48VDial_zel7a* gain = strip.gainDial();
    // Rows 0 to 60 are the 61 knob positions and row 61, the last one, is the disabled look. The
    // pan dial has the 61 positions alone.
    EXPECT_EQ(gain->nSubImages(), 62);
    EXPECT_EQ(gain->disabledImageIndex(), 61);
    EXPECT_EQ(gain->tableId(), -3);
    EXPECT_EQ(gain->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(strip.panDial()->nSubImages(), 61);
    EXPECT_EQ(strip.panDial()->tableId(), 2);
    auto* hpf = child<CTextSlider_zel7a>(&strip, "txstSlideDelay_2");
    EXPECT_EQ(hpf->rangeDiv(), -1);
    // The text of the filter frequency comes from this table; the test on filter and delay asks
    // the memory API for the same table to get the expected text.
    EXPECT_EQ(hpf->tableId(), 10);
    EXPECT_TRUE(hpf->useTableId());
    EXPECT_TRUE(hpf->editable());
    auto* delay = child<CTextSlider_zel7a>(&strip, "txstSlideDelay");
    // The raw delay value is divided by 100 before it is formatted, so 1234 is shown as 12.34. No
    // table is used, hence the id of -1.
    EXPECT_EQ(delay->rangeDiv(), 100);
    EXPECT_EQ(delay->tableId(), -1);
    EXPECT_FALSE(delay->useTableId());
    EXPECT_EQ(delay->formatLabel(), QStringLiteral("%0.02f"));
    EXPECT_TRUE(delay->valueLabel().isEmpty()) << "the label format is the whole format";
    EXPECT_EQ(delay->editFormat(), QStringLiteral("%0.02f"));
    CFader_zel7a* fader = strip.fader();
    EXPECT_TRUE(fader->flipValues());
    EXPECT_EQ(fader->tableId(), 3);
    EXPECT_EQ(fader->numDefaultKind(), 2);
    EXPECT_EQ(fader->focusPolicy(), Qt::ClickFocus);
    auto* meter = child<CMeter_zel7a>(&strip, "metFader");
    EXPECT_EQ(meter->size(), QSize(3, 160));
    EXPECT_EQ(meter->meterSelector(), CMeter_zel7a::eMtr_Layer);
    auto* curve = child<CEqCurve_zel7a>(&strip, "cEqCurve1");
    EXPECT_EQ(curve->size(), QSize(36, 31));
    CNameEditor_zel7a* name = strip.nameEditor();
    // Four characters are what the short name can hold, as it is stored in one 32-bit word with a
    // byte for each character.
    EXPECT_EQ(name->maxLength(), 4);
    EXPECT_FALSE(name->hasFrame());
    EXPECT_FALSE(name->acceptDrops());
    EXPECT_EQ(name->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(name->palette().color(QPalette::Text), QColor(0, 255, 0));
    auto* value = child<CLabelDisplay_zel7a>(&strip, "labelSliderValue");
    EXPECT_TRUE(value->editable());
    EXPECT_EQ(value->editFormat(), QStringLiteral("%.2f"));
    // The three value labels share their colours, and their background is the same as that of the
    // patch pop-up.
    for (const char* label : {"lblHaGain", "lblPan", "labelSliderValue"}) {
        SCOPED_TRACE(label);
        auto* l = child<CLabelDisplay_zel7a>(&strip, label);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(165, 207, 211));
        EXPECT_EQ(l->palette().color(QPalette::Window), QColor(48, 48, 112));
    }
    // The text before any binding; afterwards the pan dial and the sends write to this label.
    EXPECT_EQ(strip.panLabel()->text(), QStringLiteral("Centre"));

    CCompositeAux_zel7a* sends = strip.sends();
    // The 24 sends are divided over six layers of four, matching the names MIX 1-4 to MIX 21-24.
    EXPECT_EQ(sends->numChildren(), 24);
    EXPECT_EQ(sends->addrMode(), CCompositeAux_zel7a::eInputs);
    EXPECT_EQ(sends->margin(), 9);
    EXPECT_EQ(sends->headerHeight(), 9);
    EXPECT_EQ(sends->headerGaps(), (QList<int>{1, 3, 3, 3, 3, 3}));
    // The heights add up to 33 + 4 * 35 + 32 = 205. The 9 left to the total of 214 equals the
    // header height. A window that hides a send layer gets shorter by that layer's entry.
    EXPECT_EQ(sends->layerHeights(), (QList<int>{33, 35, 35, 35, 35, 32}));
    EXPECT_TRUE(sends->hasLayering());
    EXPECT_EQ(sends->calcHeight(), 214);
}

// The strip's texts and its dials' value tips show the strip font; the controls that show no text
// are told of no font (they keep the application's): the font is set on the text controls and on
// the sections whose dials show tips, not on the outline over every control.
TEST_F(StripTest, TheStripTextsAndTipsCarryTheStripFontAndNoOtherControlIsToldOfIt) {
    // Qt marks a widget whose font was set directly with WA_SetFont. The test uses this mark to
    // tell such a widget from one that merely inherits the font from its parent.
    CLayerChannel strip;
    const struct {
        const char* object;
        // True where the font is set on the widget itself. The two labels with false sit in
        // HA_Gain and Pan and must get the font from there.
        bool own;
    } rows[] = {{"patchinput_popup", true}, {"hotChannel", true},     {"nameEdName", true},
                {"labelSliderValue", true}, {"txstSlideDelay", true}, {"txstSlideDelay_2", true},
                {"HA_Gain", true},          {"lblHaGain", false},     {"Pan", true},
                {"lblPan", false}};
    // The spacing as a font keeps it (in its own fixed-point steps).
    QFont spaced;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    const auto expectStripFont = [&](const QFont& font) {
        EXPECT_EQ(font.family(), QStringLiteral("Kestrine Dot Font 1"));
        EXPECT_EQ(font.pointSize(), 8);
        EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
        EXPECT_EQ(font.letterSpacing(), spaced.letterSpacing());
    };
    // Collects the widgets that may have the strip font. The last loop demands the application
    // font of all others, so a control that gets the strip font by accident is found there.
    QList<QWidget*> told;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.object);
        auto* widget = child<QWidget>(&strip, row.object);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->testAttribute(Qt::WA_SetFont), row.own);
        expectStripFont(widget->font());
        // Descendants are added too because a font set on a widget passes down to its children,
        // dials included.
        told << widget << widget->findChildren<QWidget*>();
    }
    for (const char* name : {"dialHaGain", "dialPan"}) {
        SCOPED_TRACE(name);
        auto* dial = child<CDial_zel7a>(&strip, name);
        ASSERT_NE(dial, nullptr);
        // The tip is examined while value tips are switched on, since the dial must have one at
        // that time.
        dial->setNumberToolTip(true);
        ASSERT_NE(dial->valueTip(), nullptr);
        expectStripFont(dial->valueTip()->font());
        dial->setNumberToolTip(false);
    }
    for (QWidget* widget : strip.findChildren<QWidget*>()) {
        if (told.contains(widget))
            continue;
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_FALSE(widget->testAttribute(Qt::WA_SetFont));
        // Asked for this widget rather than in general, because Qt may keep a different default
        // font for a widget class.
        EXPECT_EQ(widget->font(), QApplication::font(widget));
    }
}

// A bound strip shows the same pixels as when every one of its controls carries the strip font, at
// 1x and 2x: no control that shows a text is left without it.
TEST_F(StripTest, TheStripShowsWhatItShowsWhenEveryControlCarriesTheStripFont) {
    CLayerChannel strip;
    // The number, the values and the name are filled in so that the text controls have something
    // to draw; empty labels would look alike in any font.
    strip.setLayerNumber(7);
    setFromConsole(QStringLiteral("kInputFader/kFader"), 0, 700);
    setFromConsole(QStringLiteral("kInputPan/kChannelPan"), 0, 12);
    setFromConsole(QStringLiteral("kInputDelay/kDelayTime"), 0, 480);
    setFromConsole(QStringLiteral("kInputHPF/kEQHPFFreq"), 0, 30);
    // The name is packed with its first character in the top byte: 0x4b is K, 0x49 is I, 0x43 is C
    // and 0x4b is K again.
    setFromConsole(QStringLiteral("kNameInputChannel/kNameShort"), 0, int(0x4b49434b)); // "KICK"
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 0), kMAPI_OK);
    // Lets updates that are still queued arrive, so that both rounds of pictures show the same
    // settled state.
    QCoreApplication::processEvents();
    // Renders the strip into an image of ratio times its size. The device pixel ratio makes the
    // painter scale, so at 2 the strip of 39 by 815 fills 78 by 1630 pixels.
    const auto shown = [&](qreal ratio) {
        QImage image(strip.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A known colour under the strip gives a pixel that no widget paints the same value in
        // every picture, instead of uninitialised memory.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        strip.render(&painter);
        return image;
    };
    // Both pictures have to be taken before the outline gets its font, as they are the reference
    // for the comparison.
    const QImage made[] = {shown(1), shown(2)};
    auto* outline = child<QWidget>(&strip, "frmMainOutline");
    ASSERT_NE(outline, nullptr);
    // A font set on the outline spreads to the widgets below it, which puts the strip font on the
    // controls that normally keep the application's. The value label serves as its source because
    // it carries the strip font itself.
    outline->setFont(child<QWidget>(&strip, "labelSliderValue")->font());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(1) == made[0]);
    EXPECT_TRUE(shown(2) == made[1]);
}

// Every image the strip shows comes from the manifest at its stated size.
TEST_F(StripTest, ImagesComeFromTheManifestAtTheirSizes) {
    // All sizes are compared in logical pixels, so the pixel ratio of the loaded images does not
    // affect the result.
    CLayerChannel strip;
    struct Shown {
        const char* object;
        const char* image;
    };
    // clang-format off
    const Shown keys[] = {
        {"onof48v", "orv3_layr_nsw_48v.png"},       {"onofHpf", "orv3_layr_nsw_hpf.png"},
        {"OnOffPhase", "orv3_layr_nsw_phase.png"},  {"OnOffInsert", "orv3_layr_nsw_insert.png"},
        {"OnOffDirect_Out", "orv3_layr_nsw_direct.png"}, {"onofGate", "orv3_layr_nsw_gate.png"},
        {"onofComp", "orv3_layr_nsw_comp.png"},     {"onofEQ", "orv3_layr_nsw_eq.png"},
        {"onofDelay", "orv3_layr_nsw_delay.png"},   {"onofCue", "orv3_layr_nsw_cue.png"},
        {"onofOn", "orv3_layr_nsw_on.png"},         {"onoffSelect", "orv3_layr_nsw_select.png"},
    };
    // clang-format on
    for (const Shown& s : keys) {
        SCOPED_TRACE(s.object);
        auto* key = child<COnOffButton_zel7a>(&strip, s.object);
        ASSERT_NE(key, nullptr);
        // The key is cut from its image: as large as one row of it.
        const QSize row(manifestSize(s.image).width(), manifestSize(s.image).height() / key->nSubImages());
        // The rows lie one above the other, so a key with three rows is a third as high as its
        // image. Both the cut pixmap and the widget must have that size.
        const QPixmap on = key->privateData()->row0;
        ASSERT_FALSE(on.isNull());
        EXPECT_EQ(on.deviceIndependentSize().toSize(), row);
        EXPECT_EQ(key->size(), row);
    }
    // Gate is missing here on purpose of the table: it has no picture of its own, which is checked
    // after the loop.
    const Shown backgrounds[] = {
        {"frmMainOutline", "orv3_layr_bgnd_strip.png"}, {"switch_48v", "orv3_layr_bak_ch_+48v.png"},
        {"HA_Gain", "orv3_layr_bak_ch_hagain.png"},     {"High_Pass_Filter", "orv3_layr_bak_ch_hpf.png"},
        {"Phase", "orv3_layr_bak_ch_phase.png"},        {"Insert", "orv3_layr_bak_ch_insert.png"},
        {"Direct_Out", "orv3_layr_bak_ch_direct.png"},  {"Compressor", "orv3_layr_bak_ch_comp.png"},
        {"Equalizer", "orv3_layr_bak_ch_eq.png"},       {"Delay", "orv3_layr_bak_ch_delay.png"},
        {"Channel_No", "orv3_layr_bak_ch_number.png"},  {"Pan", "orv3_layr_bak_ch_pan.png"},
        {"Fader", "orv3_layr_bak_ch_rest.png"},
    };
    for (const Shown& s : backgrounds) {
        SCOPED_TRACE(s.object);
        auto* section = child<QWidget>(&strip, s.object);
        ASSERT_NE(section, nullptr);
        const QPixmap picture = NS_Utilities::backgroundPixmap(section);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), manifestSize(s.image));
        // The picture is exactly as large as its section, so it covers the section without being
        // repeated or cut off.
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), section->size());
    }
    EXPECT_EQ(NS_Utilities::backgroundPixmap(child<QWidget>(&strip, "Gate")).isNull(), true);
    EXPECT_EQ(strip.gainDial()->combinedImage().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_knb_left_61plusdisabled.png"));
    // This is the knob for the pan modes; in mode 3 the dial shows another image, as the pan mode
    // test checks.
    EXPECT_EQ(strip.panDial()->combinedImage().deviceIndependentSize().toSize(),
              manifestSize("kelv_layr_knb_center_61.png"));
    EXPECT_EQ(strip.sends()->pixmap().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_bak_ch_mix_all.png"));
    EXPECT_EQ(strip.sends()->thumbImage().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_lmt_send_on_post_single.png"));
    auto* meter = child<CMeter_zel7a>(&strip, "metFader");
    EXPECT_EQ(meter->meterImage().deviceIndependentSize().toSize(), manifestSize("orv3_layr_lmt_fader.png"));
    EXPECT_EQ(child<CThresholdMeter_zel7a>(&strip, "comp_meter_gr")
                  ->combinedImage()
                  .deviceIndependentSize()
                  .toSize(),
              manifestSize("orv3_layr_lmt_comp.png"));
    EXPECT_EQ(
        child<CThresholdMeter_zel7a>(&strip, "gate_meter")->combinedImage().deviceIndependentSize().toSize(),
        manifestSize("orv3_layr_lmt_gate.png"));
    EXPECT_EQ(child<CEqCurve_zel7a>(&strip, "cEqCurve1")->pixmap().deviceIndependentSize().toSize(),
              manifestSize("orv3_mstr_bak_mix_eq_gr.png"));
    EXPECT_EQ(strip.fader()->thumbImage().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_fdr_level.png"));
    auto* lamps = child<CStateDisplayMulti_zel7a>(&strip, "cStateDisplayMulti1");
    EXPECT_EQ(lamps->getImgOnList().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_txt_groupsafe.png"));
    EXPECT_EQ(lamps->getImgOffList().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_txt_groupsafe_back.png"));
    // The label and the Channel_No section around it use the same picture.
    EXPECT_EQ(strip.channelLabel()->combinedImage().deviceIndependentSize().toSize(),
              manifestSize("orv3_layr_bak_ch_number.png"));
}

// Every image name the strip's sources hold is drawn by the manifest.
TEST_F(StripTest, EveryImageTheStripNamesIsInTheManifest) {
    // Reads the strip's source files as text, so an image that is loaded only in a rare state is
    // covered without having to bring that state about.
    const QDir folder(QStringLiteral(ZEL7A_MAINLAYER_SOURCES));
    // Matches a quoted literal that ends in .png and captures the name without its quotes. A
    // literal with a slash or a space in it does not match.
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_.+-]*\\.png)\""));
    int names = 0;
    for (const QString& file : folder.entryList({QStringLiteral("CLayerChannel*")}, QDir::Files)) {
        QFile source(folder.filePath(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        for (const QRegularExpressionMatch& m : literal.globalMatch(text)) {
            // Counts occurrences, not different names: an image named twice counts twice.
            ++names;
            EXPECT_NE(images.manifest.find(m.captured(1)), nullptr) << m.captured(1).toStdString();
        }
    }
    // Guards against passing without a check. If the folder were empty or the pattern stopped
    // matching, the loop above would find nothing and report no failure.
    EXPECT_GE(names, 40);
}

// ---- bound to the memory API ----

TEST_F(StripTest, EveryAddressedWidgetResolvesOnTheRealMap) {
    CLayerChannel strip;
    QStringList names;
    for (QObject* object : strip.findChildren<QObject*>()) {
        // A cross cast: the proxy is a second base beside QObject, so it takes dynamic_cast to get
        // from one to the other. Objects without a proxy or an address are passed over.
        auto* proxy = dynamic_cast<TMemProxy_zel7a*>(object);
        if (!proxy || proxy->namedAddress().isEmpty())
            continue;
        QString name = proxy->namedAddress();
        names << name;
        // The send address is a pattern, so a mix number has to be filled in before it can be
        // resolved. With 24, the last send, it becomes FEkInputToMix/kMix24Level.
        if (name.contains(QLatin1String("%1")))
            name = name.arg(24);
        IMemAPI::TAddressList list;
        EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, name), kMAPI_OK) << name.toStdString();
        // A successful return code alone is not enough; the list must also hold an address, and
        // each of them needs a valid element.
        EXPECT_GT(list.count, 0u) << name.toStdString();
        for (quint32 i = 0; i < list.count; ++i)
            EXPECT_GE(list.addresses[i].element, 0) << name.toStdString();
        delete[] list.addresses;
    }
    // The 24 bound controls, the pan-mode notifier and the short name.
    EXPECT_TRUE(names.contains(QStringLiteral("FEkInputPan/kPanMode")));
    // A lower bound, so that further addressed controls can be added without touching this line.
    EXPECT_GE(names.size(), 25);
    // clang-format off
    for (const QString& extra :
         {QStringLiteral("FEkInputGate/kGateThreshold"), QStringLiteral("FEkInputComp/kCompThreshold"),
          QStringLiteral("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn")}) {
        // clang-format on
        IMemAPI::TAddressList list;
        // These are not the main addresses of their controls, so the loop above does not reach
        // them. The lamp string goes in as one piece and yields a list for all its parts.
        EXPECT_EQ(api->MAPI_resolveNamedAddress(&list, extra), kMAPI_OK) << extra.toStdString();
        EXPECT_GT(list.count, 0u);
        for (quint32 i = 0; i < list.count; ++i)
            EXPECT_GE(list.addresses[i].element, 0) << extra.toStdString();
        delete[] list.addresses;
    }

    // Bound to channel 5, every control follows that channel.
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 5), kMAPI_OK);
    int bound = 0;
    for (QObject* object : strip.findChildren<QObject*>()) {
        auto* proxy = dynamic_cast<TMemProxy_zel7a*>(object);
        // Not each proxy has to end up bound; the ones that are not are skipped, and the count
        // below makes sure that enough remain.
        if (!proxy || !proxy->m_bound)
            continue;
        ++bound;
        EXPECT_EQ(proxy->m_memAPI, api.get()) << object->objectName().toStdString();
        // The select key is exempt from the channel check, but when bound it still has to use this
        // memory API.
        if (object->objectName() != QLatin1String("onoffSelect")) {
            EXPECT_EQ(proxy->channel, 5) << object->objectName().toStdString();
        }
    }
    EXPECT_GE(bound, 20);
}

// Covers both directions: a mouse drag on the widget must change the value in the memory API, and
// a change from the console must move the widget.
TEST_F(StripTest, FaderDragWritesTheChannelsFaderAndFollowsTheConsole) {
    QWidget window;
    // The window is the parent and deletes the strip. The strip is bound to channel 3, as channels
    // count from zero and strip names from one.
    auto* strip = new CLayerChannel(&window, "ChannelStrip4");
    window.resize(strip->size());
    ASSERT_EQ(api->MAPI_bindChildProxies(strip, 3), kMAPI_OK);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CFader_zel7a* fader = strip->fader();
    // Starts from the bottom so that the drag to the top crosses the whole range and cannot
    // succeed by standing there already.
    setByUser(QStringLiteral("kInputFader/kFader"), 3, 0);
    ASSERT_TRUE(processUntil([&] { return fader->value() == 0; }));

    // Taken after the fader has settled at 0, because the position of the thumb depends on the
    // value.
    const QPoint grab = fader->sliderRect().center();
    QTest::mousePress(fader, Qt::LeftButton, {}, grab);
    // Moves upwards in steps of 10 and beyond the top edge, down to y = -20 at most, so that the
    // value reaches its upper limit wherever the thumb was grabbed.
    for (int y = grab.y(); y >= -20; y -= 10) {
        // A move during a drag names no button as its cause but lists the left button as held, and
        // the event is built that way.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), y), fader->mapToGlobal(QPointF(grab.x(), y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fader, &move);
    }
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(grab.x(), 0));
    // The top of the fader's range of 0 to 1023.
    EXPECT_EQ(value(QStringLiteral("kInputFader/kFader"), 3), 1023);
    // The neighbours on both sides are compared with channel 0, which nobody has touched, so the
    // test does not depend on what the initial fader value is.
    for (int other : {2, 4})
        EXPECT_EQ(value(QStringLiteral("kInputFader/kFader"), other),
                  value(QStringLiteral("kInputFader/kFader"), 0))
            << "channel " << other << " keeps its fader";
    // The value label shows the fader's text.
    EXPECT_FALSE(child<CLabelDisplay_zel7a>(strip, "labelSliderValue")->text().isEmpty());

    // The console moves the fader.
    setFromConsole(QStringLiteral("kInputFader/kFader"), 3, 823);
    EXPECT_TRUE(processUntil([&] { return fader->value() == 823; }));
    // Another channel's change leaves it.
    setFromConsole(QStringLiteral("kInputFader/kFader"), 2, 100);
    // Nothing should happen here, so there is no condition to wait for. A short fixed wait gives a
    // wrong update the time to arrive.
    QTest::qWait(20);
    EXPECT_EQ(fader->value(), 823);
}

TEST_F(StripTest, FilterAndDelayShowTheirValuesOnceBound) {
    // Set before the strip exists, so no change notification can bring the text; the binding
    // itself has to.
    setByUser(QStringLiteral("kInputDelay/kDelayTime"), 2, 1234);
    CLayerChannel strip;
    auto* delay = child<CTextSlider_zel7a>(&strip, "txstSlideDelay");
    auto* hpf = child<CTextSlider_zel7a>(&strip, "txstSlideDelay_2");
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 2), kMAPI_OK);
    // Checked straight after the binding without running the event loop, so the text has to be
    // there when the call returns.
    EXPECT_EQ(delay->valueText(), QStringLiteral("12.34"));
    QString expected;
    const Address freq = address(QStringLiteral("kInputHPF/kEQHPFFreq"));
    // The expected text comes from the memory API with the channel's present value and the
    // slider's table id of 10, so the test does not repeat the table.
    api->MAPI_valueText(2, 10, &expected, nullptr, value(QStringLiteral("kInputHPF/kEQHPFFreq"), 2), false,
                        freq.element, freq.parameter);
    // An empty expectation would be met by a slider that shows nothing, so it is ruled out first.
    EXPECT_FALSE(expected.trimmed().isEmpty());
    EXPECT_EQ(hpf->valueText(), expected);
    // Bound again to a channel that holds the same value, the text stays.
    setByUser(QStringLiteral("kInputDelay/kDelayTime"), 3, 1234);
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 3), kMAPI_OK);
    EXPECT_EQ(delay->valueText(), QStringLiteral("12.34"));
    // The raw value 5 divided by 100 gives 0.05, which also shows that the slider still follows
    // the console after the second binding.
    setFromConsole(QStringLiteral("kInputDelay/kDelayTime"), 3, 5);
    EXPECT_TRUE(processUntil([&] { return delay->valueText() == QStringLiteral("0.05"); }));
}

// A strip bound to a channel whose fader stands where the strip's fader
// stands already shows that channel's fader text.
TEST_F(StripTest, FaderTextShowsOnceBoundAtTheSameValue) {
    // Both channels stand at 0, the value a new strip's fader has. Neither binding changes the
    // fader's value, so a label fed by value changes alone would stay empty.
    setByUser(QStringLiteral("kInputFader/kFader"), 10, 0);
    setByUser(QStringLiteral("kInputFader/kFader"), 11, 0);
    CLayerChannel strip;
    auto* label = child<CLabelDisplay_zel7a>(&strip, "labelSliderValue");
    // The test rests on this starting value; with another one the first binding would be an
    // ordinary change.
    ASSERT_EQ(strip.fader()->value(), 0);
    // The bottom of the fader: minus infinity.
    auto bottom = [&] {
        // Either spelling is accepted, with the infinity sign or with Inf.
        return label->text() == QStringLiteral("-\u221EdB") || label->text() == QStringLiteral("-InfdB");
    };
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 10), kMAPI_OK);
    EXPECT_TRUE(processUntil(bottom)) << label->text().toStdString();
    // Clears what the first binding wrote. Otherwise the old text would satisfy the second check
    // even if nothing had been written.
    label->setText(QString());
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 11), kMAPI_OK);
    EXPECT_TRUE(processUntil(bottom)) << label->text().toStdString();
}

// The override must come back as it was passed in, whatever the section and the mask, so the strip
// forces no section to be shown or hidden.
TEST_F(StripTest, ModifyOverrideAndNumber) {
    CLayerChannel strip;
    for (int section = 0; section < 20; ++section)
        for (unsigned mask : {0u, 0x400u, 0xFFFFFFFFu}) {
            EXPECT_FALSE(strip.modifyOverride(section, false, mask));
            EXPECT_TRUE(strip.modifyOverride(section, true, mask));
        }
    // The larger number comes first, so that the 1 afterwards also shows that the label is
    // replaced as a whole.
    strip.setLayerNumber(25);
    EXPECT_EQ(strip.channelLabel()->text(), QStringLiteral("25"));
    strip.setLayerNumber(1);
    EXPECT_EQ(strip.channelLabel()->text(), QStringLiteral("1"));
}

// The strip's slot shortens its own pop-up's list once it has been created. The list ends at FX8R,
// index 136, and drops what follows.
TEST_F(StripTest, PatchListEndsWithTheEffectReturns) {
    CLayerChannel strip;
    CPopup_zel7a* popup = strip.patchPopup();
    // Set up before the binding, since the list may be created and announced during that call.
    QSignalSpy created(popup, SIGNAL(dynamicListCreated(CPopup_zel7a*)));
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 0), kMAPI_OK);
    if (created.isEmpty())
        popup->createDynamicStringList();
    // Whether the binding created the list or the explicit call did, the announcement must have
    // come exactly once.
    EXPECT_EQ(created.count(), 1);
    const QStringList labels = popup->labelList();
    ASSERT_EQ(labels.size(), 137);
    EXPECT_EQ(labels.first(), QStringLiteral("NONE"));
    EXPECT_EQ(labels.at(1), QStringLiteral("AD1"));
    EXPECT_EQ(labels.last(), QStringLiteral("FX8R"));
    EXPECT_FALSE(labels.contains(QStringLiteral("GEQOUT1")));

    // Another pop-up's announcement removes nothing from it or from the strip's.
    QWidget holder;
    // Has the same address as the strip's pop-up but lies outside the strip. The holder owns it.
    auto* other = new CPopup_zel7a(&holder, "other");
    other->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
    other->setTableId(15);
    ASSERT_EQ(api->MAPI_bindChildProxies(&holder, 0), kMAPI_OK);
    // Connects the other pop-up to the strip's slot, which therefore has to look at the pop-up it
    // is handed before it shortens anything.
    QObject::connect(other, SIGNAL(dynamicListCreated(CPopup_zel7a*)), &strip,
                     SLOT(handle_dynamicListCreated(CPopup_zel7a*)));
    if (other->labelList().isEmpty())
        other->createDynamicStringList();
    EXPECT_GT(other->labelList().size(), 137);
    // Index 137 is the first entry the strip's own list leaves out, which shows that the full list
    // really goes on after the effect returns.
    EXPECT_EQ(other->labelList().at(137), QStringLiteral("GEQOUT1"));
    EXPECT_EQ(popup->labelList().size(), 137);
}

TEST_F(StripTest, GainLabelShowsTheConsolesGainText) {
    CLayerChannel strip;
    CLabelDisplay_zel7a* label = strip.gainLabel();
    // A marker text: it is still there afterwards only if the slot has left the label alone.
    label->setText(QStringLiteral("keep"));
    strip.slotHaGainDisplay(0);
    EXPECT_EQ(label->text(), QStringLiteral("keep")) << "an unbound dial shows nothing";
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 0), kMAPI_OK);
    ASSERT_NE(strip.gainDial()->m_memAPI, nullptr);
    const struct {
        int value;
        // The text falls by 1 dB with each step of the dial from +10 dB at 0: value 9 gives +1, 10
        // gives 0 without a sign, and 40 gives 10 - 40 = -30.
        const char* text;
    } cases[] = {{0, "+10dB"}, {9, "+1dB"}, {10, "0dB"}, {40, "-30dB"}};
    for (const auto& c : cases) {
        // The slot is called directly, so the dial itself does not move and the text must depend
        // on the argument.
        strip.slotHaGainDisplay(c.value);
        EXPECT_EQ(label->text(), QLatin1String(c.text)) << c.value;
    }
}

TEST_F(StripTest, GainSectionLookFollowsTheDialsState) {
    CLayerChannel strip;
    QWidget* section = strip.gainSection();
    const QPixmap enabled = NS_Utilities::loadPixmap(QStringLiteral("orv3_layr_bak_ch_hagain.png"));
    const QPixmap disabled = NS_Utilities::loadPixmap(QStringLiteral("orv3_layr_bak_ch_hagain_disabled.png"));
    // If the two pictures were equal, the comparisons below would hold in either state and prove
    // nothing.
    ASSERT_NE(enabled.toImage(), disabled.toImage());
    // The label is first put into the opposite of the state that is announced, here and again
    // below, so that any change to it by the section's slot would be noticed.
    strip.gainLabel()->setEnabled(true);
    strip.changeEnabledStatus4gain(false);
    EXPECT_EQ(NS_Utilities::backgroundPixmap(section).toImage(), disabled.toImage());
    EXPECT_TRUE(strip.gainLabel()->isEnabled()) << "the label keeps its own state";
    strip.gainLabel()->setEnabled(false);
    strip.changeEnabledStatus4gain(true);
    EXPECT_EQ(NS_Utilities::backgroundPixmap(section).toImage(), enabled.toImage());
    EXPECT_FALSE(strip.gainLabel()->isEnabled());
    // The dial's announcement reaches both the section and the label.
    QMetaObject::invokeMethod(strip.gainDial(), "enabledUpdate", Q_ARG(bool, false));
    EXPECT_EQ(NS_Utilities::backgroundPixmap(section).toImage(), disabled.toImage());
    EXPECT_FALSE(strip.gainLabel()->isEnabled());
    QMetaObject::invokeMethod(strip.gainDial(), "enabledUpdate", Q_ARG(bool, true));
    EXPECT_EQ(NS_Utilities::backgroundPixmap(section).toImage(), enabled.toImage());
    EXPECT_TRUE(strip.gainLabel()->isEnabled());
}

// A channel patched to no converter port has no gain to set: binding it
// shows the gain section disabled, though the dial's announcement comes
// while the binding holds the signals back.
TEST_F(StripTest, BindingToAChannelWithoutConverterShowsTheGainDisabled) {
    CLayerChannel strip;
    strip.show();
    // The enabled state is established first, so that the disabled look further down can only come
    // from the binding.
    ASSERT_TRUE(strip.gainDial()->isEnabled());
    ASSERT_TRUE(strip.gainSectionEnabledLook());
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 4), kMAPI_OK);
    // The gain has no target on channel 4. The dial, the section's look and the label must all
    // agree with that when the binding returns.
    EXPECT_FALSE(strip.gainDial()->hasTarget());
    EXPECT_FALSE(strip.gainDial()->isEnabled());
    EXPECT_FALSE(strip.gainSectionEnabledLook());
    EXPECT_FALSE(strip.gainLabel()->isEnabled());
    const QPixmap disabled = NS_Utilities::loadPixmap(QStringLiteral("orv3_layr_bak_ch_hagain_disabled.png"));
    // The look flag alone could be right while the picture is stale, so the pixels are compared
    // too.
    EXPECT_EQ(NS_Utilities::backgroundPixmap(strip.gainSection()).toImage(), disabled.toImage());
}

TEST_F(StripTest, PanModeChoosesTheKnob) {
    CLayerChannel strip;
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 6), kMAPI_OK);
    // Brings both sides to one format, because QImage takes the format into account when it
    // compares images.
    auto pixels = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage pan = pixels(NS_Utilities::loadPixmap(QStringLiteral("kelv_layr_knb_center_61.png")));
    const QImage balance = pixels(NS_Utilities::loadPixmap(QStringLiteral("orv3_mstr_knb_center_71.png")));
    ASSERT_NE(pan, balance);
    // Begins with 3, so that the step to 0 is a real change of the knob, and ends with 3, so that
    // the balance knob is in place for the check after the loop.
    for (int mode : {3, 0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        setFromConsole(QStringLiteral("kInputPan/kPanMode"), 6, mode);
        // Mode 3 alone selects the balance knob; 0, 1 and 2 share the pan knob.
        const QImage& wanted = mode == 3 ? balance : pan;
        EXPECT_TRUE(processUntil([&] { return pixels(strip.panDial()->combinedImage()) == wanted; }));
        // Stays at 61 for both images, although the name of the balance image ends in 71.
        EXPECT_EQ(strip.panDial()->nSubImages(), 61);
        EXPECT_EQ(strip.panDial()->channel, 6) << "the binding stays";
    }
    // Another channel's mode leaves the knob (channel 7 is 6's partner,
    // whose mode follows).
    setFromConsole(QStringLiteral("kInputPan/kPanMode"), 20, 0);
    QTest::qWait(20);
    // Mode 0 on this strip's channel would have brought the pan knob back, so the balance knob
    // shows that the foreign change was ignored.
    EXPECT_EQ(pixels(strip.panDial()->combinedImage()), balance);
}

TEST_F(StripTest, ChannelNumberOpensTheSelectedChannelWindow) {
    // Takes the place of the host's services and records each window it is asked to open, so no
    // real window is needed.
    link_test::RecordingServices services;
    QWidget opened;
    // Handed out for each request; the strip sets its channel on this widget, and the test reads
    // it back at the end.
    services.windowToReturn = &opened;
    api->MAPI_associate(nullptr, nullptr, 0, &services);
    QWidget window;
    auto* strip = new CLayerChannel(&window, "ChannelStrip9");
    strip->setLayerNumber(9);
    ASSERT_EQ(api->MAPI_bindChildProxies(strip, 8), kMAPI_OK);
    window.show();
    CHotspotLabel_zel7a* number = strip->channelLabel();
    // A point near the middle of the Channel_No section, which measures 38 by 15.
    const QPoint inside(19, 7);
    // The record is not cleared between the cases, so each row holds the total so far. A plain
    // double-click asks for window 1 and one with Control for window 2; the two cases with Shift
    // add nothing.
    const struct {
        Qt::KeyboardModifiers modifiers;
        QList<int> windows;
    } cases[] = {
        {Qt::NoModifier, {1}},
        {Qt::ControlModifier, {1, 2}},
        {Qt::ShiftModifier, {1, 2}},
        {Qt::ControlModifier | Qt::ShiftModifier, {1, 2}},
    };
    for (const auto& c : cases) {
        QTest::mouseDClick(number, Qt::LeftButton, c.modifiers, inside);
        QList<int> windows;
        for (const auto& o : services.opened)
            windows << o.index;
        EXPECT_EQ(windows, c.windows) << int(c.modifiers);
    }
    // The class of window that each request must name. The bytes are compared as arrays because
    // the structure has no comparison of its own.
    const CFUUIDBytes selected = {0x95, 0x30, 0x4B, 0x36, 0x33, 0xF5, 0x48, 0x03,
                                  0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B};
    for (const auto& asked : services.opened)
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&asked.classId), 16),
                  QByteArray(reinterpret_cast<const char*>(&selected), 16));
    // The channel passed on is the bound one, counted from zero, and not the 9 shown on the label.
    EXPECT_EQ(opened.property("channel").toInt(), 8);
    // The services object is a local and is destroyed before the memory API, so the association
    // has to be taken back here.
    api->MAPI_associate(nullptr, nullptr, 0, nullptr);
}

TEST_F(StripTest, ShortNameEditorShowsAndStoresTheName) {
    QWidget window;
    auto* strip = new CLayerChannel(&window, "ChannelStrip2");
    ASSERT_EQ(api->MAPI_bindChildProxies(strip, 1), kMAPI_OK);
    window.show();
    CNameEditor_zel7a* editor = strip->nameEditor();
    const Address name = address(QStringLiteral("kNameInputChannel/kNameShort"));
    ASSERT_GE(name.element, 0);
    // Four characters in one word, the first in the top byte.
    auto nameOf = [&](int channel) {
        // Unsigned, so that shifting a word whose top byte is 0x80 or more brings in no sign bits.
        const auto word =
            quint32(api->MAPI_getValue(name.element, name.parameter, short(channel), false, nullptr));
        QString text;
        // Goes through the bytes from the top with shifts of 24, 16, 8 and 0 and ends early at a
        // zero byte, so a name shorter than four characters is read correctly.
        for (int shift = 24; shift >= 0 && quint8(word >> shift) != 0; shift -= 8)
            text += QChar(quint8(word >> shift));
        // Short names may be filled up with spaces instead of zeros.
        return text.trimmed();
    };
    EXPECT_TRUE(processUntil([&] { return editor->text() == nameOf(1); }));
    editor->setFocus();
    // With everything selected, the typed text replaces the old name. Otherwise the limit of four
    // characters could keep new ones out.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("KICK"));
    // Return completes the entry, after which the name must be in the memory API.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(nameOf(1), QStringLiteral("KICK"));
    EXPECT_NE(nameOf(0), QStringLiteral("KICK"));
}

// One label serves two sources. The pan text is its normal content, and while a send is being
// changed the send's text takes its place for a time.
TEST_F(StripTest, SendAndPanTextsShareThePanLabel) {
    CLayerChannel strip;
    CLabelDisplay_zel7a* pan = strip.panLabel();
    QMetaObject::invokeMethod(strip.panDial(), "textualValueChange", Q_ARG(QString, QStringLiteral("L12")));
    EXPECT_EQ(pan->text(), QStringLiteral("L12"));
    // Must come before the send's text, so that the label treats this text as temporary and keeps
    // the pan text to return to.
    QMetaObject::invokeMethod(strip.sends(), "alternativeDisplayBegin");
    QMetaObject::invokeMethod(strip.sends(), "textualValueChange", Q_ARG(QString, QStringLiteral("-6.0")));
    EXPECT_EQ(pan->altDisplayCount(), 1);
    EXPECT_EQ(pan->text(), QStringLiteral("-6.0"));
    QMetaObject::invokeMethod(strip.sends(), "alternativeDisplayEnd");
    // The pan text may come back with a delay after the end is announced, hence the longer limit
    // of 3000 for the wait.
    EXPECT_TRUE(processUntil([&] { return pan->text() == QStringLiteral("L12"); }, 3000));
}

TEST_F(StripTest, TypedFaderValueReachesTheFader) {
    CLayerChannel strip;
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 2), kMAPI_OK);
    setByUser(QStringLiteral("kInputFader/kFader"), 2, 0);
    auto* label = child<CLabelDisplay_zel7a>(&strip, "labelSliderValue");
    // Emits what the label announces after a value has been typed. The number is in dB, not in
    // fader steps, so 0.0 must not end up as the raw value 0.
    QMetaObject::invokeMethod(label, "valueChanged", Q_ARG(double, 0.0));
    EXPECT_GT(value(QStringLiteral("kInputFader/kFader"), 2), 0) << "0 dB is above the bottom of the fader";
    EXPECT_TRUE(processUntil([&] { return label->text().contains(QLatin1String("0")); }));
}

// ---- in the channel-strip window ----

using InputWindow = TLayerWindow<CLayerChannel>;

// The strips are 39 by 815, and the window adds 2 each way: 24 * 39 + 2 = 938 and 815 + 2 = 817.
TEST_F(StripTest, WindowOfTwentyFourStripsCollapsesLayers) {
    InputWindow window(nullptr, "inputs", 0, 24, QStringLiteral("CH 1-24"), 1);
    EXPECT_EQ(window.maximumSize(), QSize(938, 817));
    QStringList names;
    unsigned index = 0;
    // The index is passed by pointer so that the call can move it past unnamed sections; the loop
    // then steps on from there. The list thus has 18 names for 20 sections and ends at the null.
    while (const char* name = window.layerName(&index)) {
        names << QString::fromUtf8(name);
        ++index;
    }
    EXPECT_EQ(names.size(), 18);
    EXPECT_EQ(names.first(), QStringLiteral("Source"));
    EXPECT_EQ(names.last(), QStringLiteral("Pan/Balance"));
    const int delay = int(names.indexOf(QStringLiteral("Delay")));
    // Layers are addressed by their position in this list. For Delay it equals the section index,
    // as no unnamed section comes before it.
    ASSERT_EQ(delay, 10);
    window.setLayerCollapsed(delay, true);
    // The Delay section is 23 high, and 817 - 23 = 794.
    EXPECT_EQ(window.maximumHeight(), 794);
    for (CLayerChannel* strip : window.stripGroup()->strips()) {
        // The window is not shown in this test, so isVisible would be false for all its widgets;
        // isHidden tells whether this one was hidden explicitly.
        EXPECT_TRUE(strip->findChild<QWidget*>(QStringLiteral("Delay"))->isHidden());
        // The sum of the sections above Delay is 250. Channel_No moves up to it from its usual
        // place at 273.
        EXPECT_EQ(strip->findChild<QWidget*>(QStringLiteral("Channel_No"))->y(),
                  17 + 13 + 66 + 26 + 13 * 3 + 21 + 24 + 44);
    }
    window.setLayerCollapsed(delay, false);
    EXPECT_EQ(window.maximumHeight(), 817);
    // Every layer hidden: the number and the fader area stay.
    window.setLayerMask(0);
    // What is left is Channel_No with 15, Fader with 259 and the 2 the window adds.
    EXPECT_EQ(window.maximumHeight(), 15 + 259 + 2);
    // Two send layers hidden: the send widget shrinks by theirs.
    window.setLayerMask(~((1u << 11) | (1u << 16)));
    // The bits count layers, not sections. Channel_No has no layer number, so bit 11 is MIX 1-4
    // with a height of 33 and bit 16 is MIX 21-24 with a height of 32.
    EXPECT_EQ(window.maximumHeight(), 817 - 33 - 32);
    // Strips are numbered from the first channel.
    EXPECT_EQ(window.stripGroup()->strips().first()->channelLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(window.stripGroup()->strips().last()->channelLabel()->text(), QStringLiteral("24"));
}

// ---- the look ----

// The section's picture behind the EQ curve is left out where the curve's
// own canvas hides it wholly: the section shows the same pixels as with the
// picture behind the curve, flat and with a band raised, at 1x and 2x.
TEST_F(StripTest, TheEqSectionShowsTheSamePixelsWithoutThePictureTheCanvasHides) {
    CLayerChannel strip;
    auto* section = child<QWidget>(&strip, "Equalizer");
    auto* curve = child<CEqCurve_zel7a>(&strip, "cEqCurve1");
    ASSERT_TRUE(section && curve);
    // The strip as constructed must have no picture behind the curve; it is put there below only
    // for the comparison.
    EXPECT_TRUE(NS_Utilities::backgroundPixmap(curve).isNull()) << "the canvas hides the section's picture";
    const QPixmap behind = NS_Utilities::loadPixmap(QStringLiteral("orv3_layr_bak_ch_eq.png"));
    ASSERT_FALSE(behind.isNull());
    ASSERT_EQ(api->MAPI_bindChildProxies(&strip, 0), kMAPI_OK);
    // Renders the section with its children, not the curve alone, so the surroundings of the
    // canvas are compared as well.
    const auto shown = [&](qreal ratio) {
        QImage image(section->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        section->render(&painter);
        return image;
    };
    for (int gain : {0, 120}) {
        setFromConsole(QStringLiteral("kInputEQ/kEQ2G"), 0, gain);
        // Taken before the picture is set, as the reference for this gain.
        const QImage without[] = {shown(1), shown(2)};
        NS_Utilities::setBackgroundPixmap(curve, behind);
        EXPECT_EQ(shown(1), without[0]) << gain;
        EXPECT_EQ(shown(2), without[1]) << gain;
        // Takes the picture away again; otherwise the reference for the next gain would already
        // contain it.
        NS_Utilities::setBackgroundPixmap(curve, QPixmap());
    }
}

// Produces pictures to look at and checks little more than their size and that they could be
// saved.
TEST_F(StripTest, ScreenshotOfBoundStrips) {
    InputWindow window(nullptr, "inputs", 0, 6, QStringLiteral("CH 1-6"), 1);
    // A few channels in different states, as an engineer would leave them.
    const struct {
        int channel, fader, on, eq, gate, comp, pan;
        const char* name;
    } channels[] = {
        {0, 823, 1, 1, 0, 1, 0, "KICK"},   {1, 700, 1, 1, 1, 0, -20, "SNR"}, {2, 0, 0, 0, 0, 0, 0, "HH"},
        {3, 1023, 1, 0, 0, 1, 30, "BASS"}, {4, 512, 1, 1, 1, 1, 10, "GTR"},  {5, 900, 0, 1, 0, 0, -63, "VOX"},
    };
    // The values are stored before the strips are attached, so the strips have to pick them up
    // when they are bound.
    for (const auto& c : channels) {
        setByUser(QStringLiteral("kInputFader/kFader"), c.channel, c.fader);
        setByUser(QStringLiteral("kInputOn/kChannelOn"), c.channel, c.on);
        setByUser(QStringLiteral("kInputEQ/kEQOn"), c.channel, c.eq);
        setByUser(QStringLiteral("kInputGate/kGateOn"), c.channel, c.gate);
        setByUser(QStringLiteral("kInputComp/kCompOn"), c.channel, c.comp);
        // Packs the name with its first character in the top byte and fills up with spaces: HH
        // becomes 0x48482020.
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = word << 8 | quint32(i < int(strlen(c.name)) ? c.name[i] : ' ');
        setByUser(QStringLiteral("kNameInputChannel/kNameShort"), c.channel, int(word));
        // Sets every third send, from mix 1 to mix 22. The remainder keeps the level within 0 to
        // 1023: on channel 0, mix 1 gets 823 + 37 = 860, and mix 22 gets 823 + 814 - 1024 = 613.
        for (int mix = 1; mix <= 24; mix += 3)
            setByUser(QStringLiteral("kInputToMix/kMix%1Level").arg(mix), c.channel,
                      (c.fader + mix * 37) % 1024);
    }
    // Gives the last strip the balance knob, so that the picture shows both kinds.
    setByUser(QStringLiteral("kInputPan/kPanMode"), 5, 3);
    window.attachStripsToMemAPI(api.get(), "mainlayer::CLayerChannel", 0, 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first strip's fader at 823 shows that the values have reached the strips.
    EXPECT_TRUE(processUntil([&] { return window.stripGroup()->strips().first()->fader()->value() == 823; }));
    QTest::qWait(100);
    const int scale = qApp->devicePixelRatio() > 1.5 ? 2 : 1;
    const QPixmap shot = window.grab();
    // A grabbed pixmap is measured in device pixels, the window in logical ones, hence the factor.
    EXPECT_EQ(shot.size(), window.size() * scale);
    // The scale is part of the file name, so runs at 1x and 2x do not overwrite each other's
    // picture.
    EXPECT_TRUE(shot.save(artefact(QStringLiteral("input_strips_%1x.png").arg(scale))));
    // Layer 10 is Delay and layer 13 is MIX 9-12, so the second picture shows both a whole section
    // gone and a send widget that has shrunk.
    window.setLayerCollapsed(10, true);
    window.setLayerCollapsed(13, true);
    QTest::qWait(50);
    EXPECT_TRUE(window.grab().save(artefact(QStringLiteral("input_strips_collapsed_%1x.png").arg(scale))));
}

} // namespace
