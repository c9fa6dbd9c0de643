// What the user began on a control lands on the address it began on, or
// nowhere: every control of the widget library that writes on user input,
// bound on the console link's memory API (as the host makes it, offline over
// the real memory map), its gesture begun on one channel or rack, the
// control bound to another one mid-gesture (as a pairing does) or its window
// re-targeted (as a channel selection does), the gesture finished. The
// memory's written marks are the witness.
#include "console/model/map/MapNumbers.h"
#include "console/rules/EffectTypes.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/CNumEdit_zel7a.h"
#include "tests/support/link/LinkMemAPI.h"
#include "widgets/controls/CCompositeAux_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CPullDownMenu_zel7a.h"
#include "widgets/controls/CRadioButton_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/PendingTarget.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CReverbGraph_zel7a.h"
#include "widgets/graphs/CSurround_zel7a.h"
#include "widgets/graphs/CVEQGraph_zel7a.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace link_test;

namespace {

namespace M = NSMapModule;
namespace P = NSMapParam;

// Input channels 3 and 6, or effect racks 3 and 6.
constexpr short kBegan = 2;
// Both numbers count from zero, so 2 is the third channel or rack and 5 the sixth. They have to
// differ, or a write on the wrong address would look like one on the right address.
constexpr short kMoved = 5;

void press(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::LeftButton, {}, at);
}
// The event names no button as its cause but reports the left one as still held, which is what
// makes it a drag. sendEvent delivers it before returning, so press, moves and release keep their
// order.
void moveTo(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}
void release(QWidget* w, QPoint at) {
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}
// Runs the event loop for a fixed 30 ms instead of until it is empty, so that short timers and
// queued deliveries get their turn too.
void settle() {
    QDeadlineTimer quiet(30);
    while (!quiet.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
QPixmap filled(QSize size, QColor colour = QColor(0x80, 0x90, 0xa0)) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}
// Answers -1 when the lookup leaves index untouched. The callers pass names padded with spaces to
// 16 characters; the row is asked for only because the lookup takes it.
int effectType(const char* name) {
    int index = -1, row = -1;
    findEffectType(name, &index, &row);
    return index;
}

// One run's memory and window. The window is declared after the memory API and so is destroyed
// first, taking its child controls with it while the API they were bound on still exists.
struct Bench {
    MemAPIPtr api = [] {
        TimingPolicy timing = shortTiming();
        // The worker scans only when woken: the written marks stay to be read.
        timing.workerSliceMs = 600000;
        return makeMemAPI(timing);
    }();
    QWidget window;

    // The setup writes into the same memory the controls write into, so the tests read the marks
    // away before a gesture begins.
    void set(short module, short parameter, short channel, int value) {
        api->MAPI_setValue(module, parameter, channel, value, kDirtyMaskAll, 0);
    }
    int get(short module, short parameter, short channel) {
        return api->MAPI_getValue(module, parameter, channel, false, nullptr);
    }
    // Shows the window with its controls bound at kBegan, settled.
    void showBound() {
        // Runs after the controls are made and have their addresses, since the bind works on the
        // window's children as they are then. The ASSERT leaves only this function, so callers
        // wrap it in ASSERT_NO_FATAL_FAILURE. The closing settle lets what the bind sets off
        // finish before marks are read.
        window.resize(560, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        api->MAPI_bindChildProxies(&window, kBegan);
        settle();
    }
    // The parameters of module written at channel since the last look.
    QList<int> written(short module, short channel) {
        // Reading clears: a second call straight after the first answers an empty list, and
        // several tests below call it just for that. Parameter numbers 0 to 599 are tried, and
        // those that do not answer kMAPI_OK are left out; a number from 600 up would go unseen.
        QList<int> parameters;
        for (short p = 0; p < 600; ++p)
            if (api->MAPI_testAndClearDirty(module, p, channel, kDirtyMaskAll, true) == kMAPI_OK)
                parameters << p;
        return parameters;
    }
};

// One control and one gesture on it. The test calls make, shows and binds the window, calls begin,
// perhaps cuts, then calls finish; the widget make answers is the one handed to both later steps.
struct Row {
    const char* what;
    short module; // every parameter of it is watched at both channels
    // A drag writes as it goes; the rest write when they end.
    bool writesAsItGoes;
    // Whether the control's own binding moving ends it; a label display is
    // not bound: only its window's re-target closes its number editor.
    bool endsWithItsBinding;
    // Makes the control in the window; answers the widget the user acts on.
    std::function<QWidget*(Bench&)> make;
    // Must leave the gesture open, with the button down, the choice window up or the text not yet
    // entered.
    std::function<void(Bench&, QWidget*)> begin;
    // Also runs after a cut, so it must cope with a window, menu or editor that has closed
    // meanwhile.
    std::function<void(Bench&, QWidget*)> finish;
};

// ---- the controls

QWidget* makeDial(Bench& b) {
    // The window is the parent and so the owner of this and the other controls made here; nobody
    // deletes them by hand.
    auto* dial = new CDial_zel7a(&b.window, "dial");
    dial->setGeometry(10, 10, 40, 40);
    dial->setNamedAddress(QStringLiteral("FEkInputEQ/kEQ1F"));
    for (short c : {kBegan, kMoved})
        b.set(M::kInputEQ, P::kInputEQ::kEQ1F, c, 60);
    return dial;
}
// A turn clockwise from the left over the top, in two halves.
const QPoint kTurn[] = {{-12, 0}, {-10, -6}, {-6, -10}, {0, -12}, {6, -10}, {10, -6}, {12, 0}};
// Presses at the left, point 0, and moves through points 1 to 3, ending at the top, (0, -12) from
// the centre. turnFinish goes on from point 4.
void turnBegin(Bench&, QWidget* w) {
    const QPoint c = w->rect().center();
    press(w, c + kTurn[0]);
    for (int i = 1; i <= 3; ++i)
        moveTo(w, c + kTurn[i]);
}
void turnFinish(Bench&, QWidget* w) {
    const QPoint c = w->rect().center();
    for (int i = 4; i < 7; ++i)
        moveTo(w, c + kTurn[i]);
    release(w, c + kTurn[6]);
}

QWidget* makeFader(Bench& b) {
    auto* fader = new CFader_zel7a(&b.window, "fader");
    fader->setnSubImages(2);
    fader->setThumbImage(filled(QSize(20, 20)));
    fader->setGeometry(10, 60, 24, 200);
    fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
    for (short c : {kBegan, kMoved})
        b.set(M::kInputFader, P::kInputFader::kFader, c, 300);
    return fader;
}
// Reads the cap's present place, which changes with the fader's value, so callers take it once and
// count their moves from that copy.
QPoint capOf(QWidget* w) {
    return static_cast<CFader_zel7a*>(w)->sliderRect().center();
}
void faderBegin(Bench&, QWidget* w) {
    const QPoint cap = capOf(w);
    press(w, cap);
    moveTo(w, cap + QPoint(0, -8));
    moveTo(w, cap + QPoint(0, -16));
}
// The cap is looked up afresh, because the drag or a new binding may have moved it. If it followed
// faderBegin's 16 pixels, the first move here lands 48 pixels above the start (16 + 16 + 16) and
// the release 64 above. The motion stays upward.
void faderFinish(Bench&, QWidget* w) {
    const QPoint cap = capOf(w) + QPoint(0, -16);
    moveTo(w, cap + QPoint(0, -16));
    moveTo(w, cap + QPoint(0, -32));
    release(w, cap + QPoint(0, -32));
}

// The two channels start at different values, 30 and 80, so the rebinding also changes the value
// under the held slider. The concrete type is returned because the typed-number row still has to
// make it editable.
CTextSlider_zel7a* textSlider(Bench& b) {
    auto* slider = new CTextSlider_zel7a(&b.window, "csr");
    slider->setGeometry(60, 10, 40, 16);
    slider->setNamedAddress(QStringLiteral("FEkInputLCR/kLCRControl"));
    b.set(M::kInputLCR, P::kInputLCR::kLCRControl, kBegan, 30);
    b.set(M::kInputLCR, P::kInputLCR::kLCRControl, kMoved, 80);
    return slider;
}
void slideBegin(Bench&, QWidget* w) {
    const QPoint c = w->rect().center();
    press(w, c);
    moveTo(w, c + QPoint(0, -6));
}
// Counts from the widget's centre as slideBegin does, so the path runs on from 6 to 12 and then 20
// pixels up, whatever the slider shows by now.
void slideFinish(Bench&, QWidget* w) {
    const QPoint c = w->rect().center();
    moveTo(w, c + QPoint(0, -12));
    moveTo(w, c + QPoint(0, -20));
    release(w, c + QPoint(0, -20));
}

CCompositeAux_zel7a* auxColumn(Bench& b) {
    auto* aux = new CCompositeAux_zel7a(&b.window, "aux");
    aux->move(120, 10);
    aux->setNumChildren(4);
    aux->setAddrMode(CCompositeAux_zel7a::eInputs);
    aux->setMargin(10);
    aux->setHeaderList(QStringLiteral("1"));
    aux->setLayerList(QStringLiteral("33"));
    aux->setThumbImage(filled(QSize(44, 5), Qt::green));
    aux->setOffPostFader(filled(QSize(44, 5), Qt::gray));
    aux->setOffPreFader(filled(QSize(44, 5), Qt::darkYellow));
    aux->setOnPreFader(filled(QSize(44, 5), Qt::yellow));
    aux->setPixmap(filled(QSize(64, 33), Qt::black));
    aux->resize(64, aux->calcHeight());
    // The address leaves a place, %1, for the number of the mix. The gestures use the send at
    // index 1, which is why the levels and switches prepared below are those of mix 2.
    aux->setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
    aux->ylayout();
    for (short c : {kBegan, kMoved}) {
        b.set(M::kInputToMix, P::kInputToMix::kMix2Level, c, 0);
        b.set(M::kInputToMix, P::kInputToMix::kMix2On, c, 1);
    }
    return aux;
}
// x counts from the left edge of the second send's bar, and the height is the middle of that bar.
QPoint onBar(QWidget* w, int x) {
    const QRect bar = static_cast<CCompositeAux_zel7a*>(w)->send(1)->rect();
    return {bar.left() + x, bar.center().y()};
}
// Here x is 4 pixels from the control's own left edge, not from the bar's as in onBar; only the
// height comes from the bar.
QPoint inZone(QWidget* w) {
    return {4, static_cast<CCompositeAux_zel7a*>(w)->send(1)->rect().center().y()};
}

QWidget* makeEqCurve(Bench& b) {
    auto* curve = new CEqCurve_zel7a(&b.window, "eqCurve");
    curve->setGeometry(10, 270, 256, 89);
    // The address names the module alone, without a parameter, since this one control serves
    // several of them. Band 2 gets a known frequency and gain on both channels, as its handle is
    // the one dragged.
    curve->setNamedAddress(QStringLiteral("FEkInputEQ"));
    for (short c : {kBegan, kMoved}) {
        b.set(M::kInputEQ, P::kInputEQ::kEQ2F, c, 64);
        b.set(M::kInputEQ, P::kInputEQ::kEQ2G, c, 0);
    }
    return curve;
}
// repaint paints at once instead of queueing, so the handle positions belong to the present
// values. Index 1 is band 2, and value() answers a default point when the list is shorter than
// that.
QPoint band2Handle(QWidget* w) {
    auto* curve = static_cast<CEqCurve_zel7a*>(w);
    curve->repaint();
    return curve->handlePositions().value(1);
}
void curveBegin(Bench&, QWidget* w) {
    const QPoint handle = band2Handle(w);
    press(w, handle);
    moveTo(w, handle + QPoint(10, -10));
}
// The handle is looked up again, so the offsets add to what it has already moved: if it followed
// the first (10, -10), the release is at (30, -30) from the start.
void curveFinish(Bench&, QWidget* w) {
    const QPoint handle = band2Handle(w);
    moveTo(w, handle + QPoint(20, -20));
    release(w, handle + QPoint(20, -20));
}

// Both racks get the same effect type before the graph exists, so the binding to the other rack
// meets the same kind of effect and only the address differs.
QWidget* makeReverb(Bench& b) {
    for (short rack : {kBegan, kMoved})
        b.set(M::kEffect, P::kEffect::kEffectType, rack, effectType("VRB-Q HALL      "));
    auto* graph = new CReverbGraph_zel7a(&b.window, "reverb");
    graph->setGeometry(0, 0, 500, 380);
    graph->setNamedAddress(QStringLiteral("FEkEffect/"));
    return graph;
}
QPoint lpfKnob(QWidget* w) {
    return static_cast<CReverbGraph_zel7a*>(w)->knobOfType(ReverbModel::kLpf)->knobRect().center();
}
void knobBegin(Bench&, QWidget* w) {
    const QPoint knob = lpfKnob(w);
    press(w, knob);
    moveTo(w, knob + QPoint(20, -20));
}
// Counts from the knob's pressRect, not from the knobRect that lpfKnob reads, so (40, -40) carries
// on from the (20, -20) of knobBegin instead of adding to it.
void knobFinish(Bench&, QWidget* w) {
    const QPoint knob =
        static_cast<CReverbGraph_zel7a*>(w)->knobOfType(ReverbModel::kLpf)->pressRect.center();
    moveTo(w, knob + QPoint(40, -40));
    release(w, knob + QPoint(40, -40));
}

QWidget* makeVeq(Bench& b) {
    for (short rack : {kBegan, kMoved}) {
        b.set(M::kEffect, P::kEffect::kEffectType, rack, effectType("EQUALIZERK9T    "));
        b.set(M::kEffect, 22, rack, 1); // MID2 on
        b.set(M::kEffect, 20, rack, 60);
        // Three quarters of the rack's own maximum in whole numbers: a maximum of 127 would give
        // 381 / 4 = 95. The effect type is written first, so the maximum is asked of a rack that
        // already has it.
        b.set(M::kEffect, 21, rack, b.api->MAPI_maxValue(M::kEffect, 21, rack, nullptr) * 3 / 4);
    }
    auto* graph = new CVEQGraph_zel7a(&b.window, "veq");
    graph->setGeometry(0, 0, 520, 190);
    graph->setNamedAddress(QStringLiteral("FEkEffect/"));
    return graph;
}
// Works out where band 3 is drawn from the model's values, after a refresh so that they are the
// current ones.
QPoint veqBand3(QWidget* w) {
    auto* graph = static_cast<CVEQGraph_zel7a*>(w);
    graph->process(nullptr, kProcessRefresh, 0);
    const QRect r = graph->graphRect();
    const double f = graph->modelValue(CVEQGraph_zel7a::GetFreqTag(3));
    const double level = graph->modelValue(CVEQGraph_zel7a::GetLevTag(3));
    // The height runs down from the top of the scale: with top 12, bottom -12, a rectangle 120
    // high and a level of 6, the point lies (12 - 6) * 120 / 24 = 30 pixels below the upper edge.
    return r.topLeft() + QPoint(CVEQGraph_zel7a::FreqToBin(f, 20, graph->highFrequency(), r.width()),
                                int((graph->top() - level) * r.height() / (graph->top() - graph->bottom())));
}
void veqBegin(Bench&, QWidget* w) {
    const QPoint at = veqBand3(w);
    // The steps of a row share nothing but the widget, so the pressed point is kept on it as a
    // property. veqFinish cannot work it out again, since the drag has changed the values it came
    // from.
    w->setProperty("pressedAt", at);
    press(w, at);
    moveTo(w, at + QPoint(15, 5));
}
void veqFinish(Bench&, QWidget* w) {
    const QPoint at = w->property("pressedAt").toPoint();
    moveTo(w, at + QPoint(30, 10));
    release(w, at + QPoint(30, 10));
}

QWidget* makeSurround(Bench& b) {
    auto* pad = new CSurround_zel7a(&b.window, "surround");
    pad->move(300, 10);
    pad->setnSubImages(2);
    pad->setPixmapBgnd(filled(QSize(127, 254), Qt::darkGray));
    pad->setPixmapMain(filled(QSize(9, 9), Qt::white));
    pad->setNamedAddress(QStringLiteral("FEkInputSurround"));
    return pad;
}
// The puck's image is 9 by 9 pixels, so (4, 4) from its origin is its middle pixel.
QPoint puck(QWidget* w) {
    return static_cast<CSurround_zel7a*>(w)->calcOrigin(0) + QPoint(4, 4);
}
void padBegin(Bench&, QWidget* w) {
    const QPoint at = puck(w);
    w->setProperty("pressedAt", at);
    press(w, at);
    moveTo(w, at + QPoint(10, -10));
}
// The release is 10 pixels further than the last move, so the release itself brings a new position
// that must not land after a cut.
void padFinish(Bench&, QWidget* w) {
    const QPoint at = w->property("pressedAt").toPoint();
    moveTo(w, at + QPoint(20, -20));
    release(w, at + QPoint(30, -30));
}

// Answers the concrete button type, so a caller can go on with setters of that type such as
// setOnValue.
template <class Button> Button* button(Bench& b, const char* name, const char* address) {
    auto* made = new Button(&b.window, name);
    made->setGeometry(300, 200, 20, 20);
    made->setNamedAddress(QLatin1String(address));
    return made;
}
// A press with nothing after it; the second test starts from it as well and then keeps the release
// from the key.
void holdBegin(Bench&, QWidget* w) {
    press(w, w->rect().center());
}
void holdFinish(Bench&, QWidget* w) {
    release(w, w->rect().center());
}

QWidget* makePopup(Bench& b) {
    auto* popup = new CPopup_zel7a(&b.window, "popup");
    popup->setGeometry(300, 240, 60, 18);
    // The parameter starts at 0 on both channels and popupFinish clicks the cell at index 1, so
    // the choice is not the entry already shown.
    popup->setLabels(QStringLiteral("A;B;C;D"));
    popup->setNamedAddress(QStringLiteral("FEkInputEQ/kEQType"));
    for (short c : {kBegan, kMoved})
        b.set(M::kInputEQ, P::kInputEQ::kEQType, c, 0);
    return popup;
}
// A whole click opens the choice window here, and the gesture then stays open until a cell is
// clicked. The pull-down menu below opens on the press alone.
void popupBegin(Bench&, QWidget* w) {
    press(w, w->rect().center());
    release(w, w->rect().center());
    ASSERT_NE(static_cast<CPopup_zel7a*>(w)->PopupItem(), nullptr) << "the choice window opened";
}
void popupFinish(Bench&, QWidget* w) {
    // A window that closed (the re-target closes it) offers nothing more.
    if (CPopupItem* item = static_cast<CPopup_zel7a*>(w)->PopupItem(); item && item->isVisible())
        QTest::mouseClick(item->cell(1), Qt::LeftButton);
}

QWidget* makePullDown(Bench& b) {
    auto* menu = new CPullDownMenu_zel7a(&b.window, "pullDown");
    menu->setGeometry(300, 270, 60, 18);
    // The address goes in through the property system by name, not through a setter as with the
    // other controls.
    menu->setProperty("namedAddress", QStringLiteral("FEkInputEQ/kEQType"));
    menu->setMenuItemList(QStringLiteral("I;II"));
    for (short c : {kBegan, kMoved})
        b.set(M::kInputEQ, P::kInputEQ::kEQType, c, 0);
    return menu;
}
void pullDownBegin(Bench&, QWidget* w) {
    press(w, w->rect().center());
    ASSERT_TRUE(static_cast<CPullDownMenu_zel7a*>(w)->menu()->isVisible()) << "the menu opened";
}
// Triggers the second entry directly instead of clicking it, and only while the menu is up:
// trigger() would work on a closed menu too and make a choice no user could make.
void pullDownFinish(Bench&, QWidget* w) {
    CMenuObject* menu = static_cast<CPullDownMenu_zel7a*>(w)->menu();
    if (menu->isVisible())
        menu->actions().at(1)->trigger();
}

// A value label typed into, wired to a dial as the windows wire them.
QWidget* makeLabelEditor(Bench& b) {
    // The label is returned as the widget typed into, but the dial is what carries the address and
    // writes. A typed number goes by valueChanged to the dial's acceptNum, and the dial's text
    // comes back by textualValueChange to setText.
    auto* dial = static_cast<CDial_zel7a*>(makeDial(b));
    dial->setTableId(10);
    auto* label = new CLabelDisplay_zel7a(&b.window, "label");
    label->setGeometry(60, 40, 60, 18);
    label->setEditable(true);
    QObject::connect(dial, &CDial_zel7a::textualValueChange, label, &CLabelDisplay_zel7a::setText);
    QObject::connect(label, &CLabelDisplay_zel7a::valueChanged, dial, &CDial_zel7a::acceptNum);
    return label;
}
// Anything that is not a label display is taken for a text slider without a check, so no other
// type may be passed in.
NS_Utilities::CNumEdit_zel7a* editorIn(QWidget* w) {
    if (auto* label = qobject_cast<CLabelDisplay_zel7a*>(w))
        return label->numberEditor();
    return static_cast<CTextSlider_zel7a*>(w)->numberEditor();
}
// The double click goes to the control but the key to the editor it opened. Without Return the
// number stays typed and not entered.
void typeBegin(Bench&, QWidget* w) {
    QTest::mouseDClick(w, Qt::LeftButton, {}, w->rect().center());
    NS_Utilities::CNumEdit_zel7a* editor = editorIn(w);
    ASSERT_TRUE(editor && editor->isOpen()) << "the number editor opened";
    QTest::keyClicks(editor, QStringLiteral("2"));
}
void typeFinish(Bench&, QWidget* w) {
    // Return where the editor was: a closed one takes no keys.
    NS_Utilities::CNumEdit_zel7a* editor = editorIn(w);
    if (editor->isOpen())
        QTest::keyClick(editor, Qt::Key_Return);
}

QWidget* makeNameEditor(Bench& b) {
    auto* edit = new CNameEditor_zel7a(&b.window, "name");
    edit->setGeometry(300, 300, 60, 18);
    // The editor gets no address of its own; the observer made here takes the address and is
    // connected to the editor.
    TNameObserver_zel7a::CreateAndConnect(edit, QStringLiteral("FEkNameInputChannel/kNameShort"), false);
    return edit;
}
// A widget has the focus only while its window is active, so the window is activated and waited
// for first. The name stays open, as no Return is sent yet.
void nameBegin(Bench&, QWidget* w) {
    w->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
    QTest::keyClicks(w, QStringLiteral("KICK"));
}
void nameFinish(Bench&, QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

// The flags must match the gesture, not the control: the aux column and the text slider have two
// rows each, one writing as it goes and one writing at the end. To cover another control, add a
// row; both channels are watched over its whole module.
const Row kRows[] = {
    {"dial turned", M::kInputEQ, true, true, makeDial, turnBegin, turnFinish},
    {"fader dragged", M::kInputFader, true, true, makeFader, faderBegin, faderFinish},
    {"text slider dragged", M::kInputLCR, true, true, [](Bench& b) -> QWidget* { return textSlider(b); },
     slideBegin, slideFinish},
    {"aux send bar dragged", M::kInputToMix, true, true, [](Bench& b) -> QWidget* { return auxColumn(b); },
     [](Bench&, QWidget* w) {
         // The offsets run 11, 20, 30 and 40 pixels along the bar, the first two here and the last
         // two after the cut, so each step is a new position.
         press(w, onBar(w, 11));
         moveTo(w, onBar(w, 20));
     },
     [](Bench&, QWidget* w) {
         moveTo(w, onBar(w, 30));
         release(w, onBar(w, 40));
     }},
    {"aux send switch zone clicked", M::kInputToMix, false, true,
     [](Bench& b) -> QWidget* { return auxColumn(b); }, [](Bench&, QWidget* w) { press(w, inZone(w)); },
     [](Bench&, QWidget* w) { release(w, inZone(w)); }},
    {"EQ curve handle dragged", M::kInputEQ, true, true, makeEqCurve, curveBegin, curveFinish},
    {"reverb knob dragged", M::kEffect, true, true, makeReverb, knobBegin, knobFinish},
    {"vintage EQ band dragged", M::kEffect, true, true, makeVeq, veqBegin, veqFinish},
    {"surround puck dragged", M::kInputSurround, true, true, makeSurround, padBegin, padFinish},
    {"on/off button held", M::kInputEQ, false, true,
     [](Bench& b) -> QWidget* { return button<COnOffButton_zel7a>(b, "eqOn", "FEkInputEQ/kEQOn"); },
     holdBegin, holdFinish},
    // A key with no address of its own writes through the notifier it is
    // given, wherever the window binds that.
    {"on/off button writing through a notifier held", M::kInputEQ, false, true,
     [](Bench& b) -> QWidget* {
         auto* notifier = new CSimpleNotifier_zel7a(&b.window, "eqOnHolder");
         notifier->setNamedAddress(QStringLiteral("FEkInputEQ/kEQOn"));
         auto* key = new COnOffButton_zel7a(&b.window, "eqOnKey");
         key->setGeometry(300, 200, 20, 20);
         key->setSelectionObject(notifier);
         for (short c : {kBegan, kMoved})
             b.set(M::kInputEQ, P::kInputEQ::kEQOn, c, 0);
         return key;
     },
     holdBegin, holdFinish},
    {"radio button held", M::kInputEQ, false, true,
     [](Bench& b) -> QWidget* {
         auto* radio = button<CRadioButton_zel7a>(b, "type", "FEkInputEQ/kEQType");
         // The button stands for 1 while the memory holds 0, so it starts unselected and its
         // release has something to write.
         radio->setOnValue(1);
         for (short c : {kBegan, kMoved})
             b.set(M::kInputEQ, P::kInputEQ::kEQType, c, 0);
         return radio;
     },
     holdBegin, holdFinish},
    {"pop-up choice", M::kInputEQ, false, true, makePopup, popupBegin, popupFinish},
    {"pull-down menu choice", M::kInputEQ, false, true, makePullDown, pullDownBegin, pullDownFinish},
    {"value label's typed number", M::kInputEQ, false, false, makeLabelEditor, typeBegin, typeFinish},
    {"text slider's typed number", M::kInputLCR, false, true,
     [](Bench& b) -> QWidget* {
         CTextSlider_zel7a* slider = textSlider(b);
         slider->setEditable(true);
         return slider;
     },
     typeBegin, typeFinish},
    {"name typed", M::kNameInputChannel, false, true, makeNameEditor, nameBegin, nameFinish},
};

// None is the counter-check: without it a gesture that never writes would pass the other two.
// Rebound moves only the binding, while Retargeted also cancels what is pending in the window
// first.
enum class Cut { None, Rebound, Retargeted };

// Runs 17 rows with three cuts each, less the rebinding the value label's row skips: 50 runs. Each
// compares the marks left after finish with where the gesture began.
TEST(HeldGesture, NothingBegunOnOneAddressLandsOnAnother) {
    for (const Row& row : kRows) {
        for (Cut cut : {Cut::None, Cut::Rebound, Cut::Retargeted}) {
            if (cut == Cut::Rebound && !row.endsWithItsBinding)
                continue;
            SCOPED_TRACE(std::string(row.what) + (cut == Cut::None      ? ", nothing moves"
                                                  : cut == Cut::Rebound ? ", the control bound elsewhere"
                                                                        : ", the window re-targeted"));
            // Each run has its own memory and window, so no value, mark or half-done gesture
            // passes to the next.
            Bench b;
            QWidget* control = row.make(b);
            ASSERT_NO_FATAL_FAILURE(b.showBound());
            // The answers are dropped on purpose: these two calls clear the marks of the setup and
            // the first binding.
            b.written(row.module, kBegan);
            b.written(row.module, kMoved);

            row.begin(b, control);
            // Reading the marks here also clears them, so the last check of an uncut drag sees
            // only what finish wrote.
            if (row.writesAsItGoes) {
                EXPECT_FALSE(b.written(row.module, kBegan).isEmpty()) << "the drag wrote before the cut";
            }
            if (cut != Cut::None) {
                // Cancelling comes before the bind, while the controls still stand on the address
                // the gesture began on.
                if (cut == Cut::Retargeted)
                    NSControls::PendingTarget::cancelWithin(&b.window);
                b.api->MAPI_bindChildProxies(&b.window, kMoved);
                settle();
                // Whatever the cut and the new binding marked is cleared, so the checks below
                // judge finish alone.
                b.written(row.module, kBegan);
                b.written(row.module, kMoved);
            }
            row.finish(b, control);
            settle();

            if (cut == Cut::None) {
                EXPECT_FALSE(b.written(row.module, kBegan).isEmpty()) << "the gesture lands where it began";
            } else {
                // Comparing with an empty list, not asking isEmpty, makes a failure print the
                // parameter numbers that were written.
                EXPECT_EQ(b.written(row.module, kMoved), QList<int>()) << "nothing lands on the new address";
                EXPECT_EQ(b.written(row.module, kBegan), QList<int>()) << "nor on the one left";
            }
        }
    }
}

// A key's press whose release never comes, however it ends (the key switched
// off or hidden under it, a dialog taking the release), ends there: the key
// shows up again, and once it is switched on, shown or the dialog closed,
// one single click writes. The cut itself writes nothing.
TEST(HeldGesture, APressEndedWithoutItsReleaseLeavesTheNextPressAPress) {
    struct Key {
        const char* what;
        std::function<QAbstractButton*(Bench&)> make;
        // The one parameter the closing click is expected to mark.
        short parameter;
        // Whether the key shows a press held or its click pending.
        std::function<bool(QAbstractButton*)> held;
    };
    const Key keys[] = {
        {"on/off button",
         [](Bench& b) -> QAbstractButton* {
             auto* key = button<COnOffButton_zel7a>(b, "eqOn", "FEkInputEQ/kEQOn");
             b.set(M::kInputEQ, P::kInputEQ::kEQOn, kBegan, 0);
             return key;
         },
         P::kInputEQ::kEQOn,
         [](QAbstractButton* key) {
             // Two states count as held: the button still down, and a click already taken but
             // waiting out its delay.
             return key->isDown() || static_cast<COnOffButton_zel7a*>(key)->clickPending();
         }},
        // With the tracking image it shows through its click delay.
        {"radio button",
         [](Bench& b) -> QAbstractButton* {
             auto* radio = button<CRadioButton_zel7a>(b, "type", "FEkInputEQ/kEQType");
             radio->setOnValue(1);
             radio->setOffState(filled(QSize(20, 20), Qt::black));
             radio->setTrackingState(filled(QSize(20, 20), Qt::gray));
             radio->setOnState(filled(QSize(20, 20), Qt::white));
             b.set(M::kInputEQ, P::kInputEQ::kEQType, kBegan, 0);
             return radio;
         },
         P::kInputEQ::kEQType,
         [](QAbstractButton* key) {
             return key->isDown() || static_cast<CRadioButton_zel7a*>(key)->clickPending();
         }},
    };
    // Inside this test the name hides the enum Cut used by the test above.
    struct Cut {
        const char* what;
        // Cuts the press held on key, lets go where the release goes, and
        // brings the key back.
        std::function<void(Bench&, QAbstractButton*)> cut;
    };
    const Cut cuts[] = {
        {"switched off and on",
         [](Bench&, QAbstractButton* key) {
             // Qt's widgets do not handle mouse events while disabled, so the release must be sent
             // before the key is switched on again, or it would be an ordinary click.
             key->setEnabled(false);
             release(key, key->rect().center());
             key->setEnabled(true);
         }},
        // The release goes to whatever lies under the pointer then.
        {"its window hidden and shown",
         [](Bench& b, QAbstractButton*) {
             b.window.hide();
             b.window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.window));
         }},
        {"a dialog takes the release",
         [](Bench& b, QAbstractButton*) {
             // Shown with show(), not exec(), so the code runs on with the modal dialog open. It
             // lives on the stack and is closed before it goes, leaving the window free to take
             // the next click.
             QDialog dialog(&b.window);
             dialog.setModal(true);
             dialog.resize(80, 40);
             dialog.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
             release(&dialog, dialog.rect().center());
             dialog.close();
         }},
    };
    for (const Key& k : keys) {
        for (const Cut& c : cuts) {
            SCOPED_TRACE(std::string(k.what) + ", " + c.what);
            Bench b;
            QAbstractButton* key = k.make(b);
            ASSERT_NO_FATAL_FAILURE(b.showBound());
            b.written(M::kInputEQ, kBegan);

            // The key stays bound at the first channel throughout; only its press is cut, so that
            // channel alone is watched.
            holdBegin(b, key);
            ASSERT_NO_FATAL_FAILURE(c.cut(b, key));
            settle();
            EXPECT_EQ(b.written(M::kInputEQ, kBegan), QList<int>()) << "the cut press writes nothing";
            EXPECT_FALSE(k.held(key)) << "the key shows up";
            // Past any click delay of the press.
            QTest::qWait(NSControls::timing().controlClickDelayMs + 50);

            QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
            settle();
            // The list must hold exactly this one parameter: an empty one means the click was lost
            // to the earlier press, a longer one that something else was written.
            EXPECT_EQ(b.written(M::kInputEQ, kBegan), QList<int>{k.parameter})
                << "the next single click writes";
        }
    }
}

} // namespace
