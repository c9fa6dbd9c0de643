/*
 * Builds one reverb editor form from a ReverbVariant table, so that Hall, Room and Plate share
 * layout, wiring and addresses. The reverbForm constructor creates the widgets, sets texts and
 * addresses through languageChange() and then connects the signals. Each derived constructor calls
 * init() afterwards, which runs setUp() on the finished form. The zoom pull-down stands in the
 * middle of the zoom path: the two step buttons and the graph's automatic zoom move it, and its
 * value goes on to the grid picture and the graph. postInitialize() adds the notifiers, which need
 * a memory API.
 */
#include "addons/reverb/reverbEffect.h"

#include "addons/common/BackgroundPixmap.h"
#include "addons/common/StripForm.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/CPullDownMenu_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CThresholdMeter_zel7a.h"

#include <QFrame>

namespace NSReverb {

// The graph type -1 makes the constructor skip setReverbType(). Hall is also the one form whose
// zoom-in button does not swap its two pictures.
const ReverbVariant kHall = {"reverbEffect",
                             "VRB-Q Hall",
                             "largeHall",
                             "Hall",
                             "largeHallDecZoomTgl",
                             false,
                             -1,
                             4,
                             QSize(530, 450),
                             {"orv3_revb_ReverbBack_Hall.png", "orv3_revb_az_hall.png",
                              "orv3_revb_ReverbHallZoomText.png", "orv3_revb_ReverbHallZoomMinusOn.png",
                              "orv3_revb_ReverbHallZoomPlusOn.png", "orv3_revb_ReverbHallParamsClose.png",
                              "orv3_revb_ReverbParamsMoveHall.png", "orv3_revb_ReverbHallOpenLabel.png",
                              "orv3_revb_ReverbHallParamsOpen.png", "orv3_revb_ReverbSliderHall.png",
                              "orv3_revb_ReverbDial4.png"}};
const ReverbVariant kRoom = {"reverbRoomEffect",
                             "VRB-Q Room",
                             "warmRoom",
                             "Room",
                             "warmRoomDecZomTgl",
                             true,
                             CReverbGraph_zel7a::Warm_Room,
                             1,
                             QSize(529, 450),
                             {"orv3_revb_ReverbBack_Room.png", "orv3_revb_az_room.png",
                              "orv3_revb_ReverbRoomZoomText.png", "orv3_revb_ReverbRoomZoomMinusOn.png",
                              "orv3_revb_ReverbRoomZoomPlusOn.png", "orv3_revb_ReverbRoomParamsClose.png",
                              "orv3_revb_ReverbParamsMoveRoom.png", "orv3_revb_ReverbRoomOpenLabel.png",
                              "orv3_revb_ReverbRoomParamsOpen.png", "orv3_revb_ReverbSliderRoom.png",
                              "orv3_revb_ReverbDial2.png"}};
const ReverbVariant kPlate = {"reverbPlateEffect",
                              "VRB-Q Plate",
                              "plate1",
                              "Plate",
                              "plate1DecZoomTgl",
                              true,
                              CReverbGraph_zel7a::Plate_1,
                              3,
                              QSize(530, 451),
                              {"orv3_revb_ReverbBack_Plate.png", "orv3_revb_az_plate.png",
                               "orv3_revb_ReverbPlateZoomText.png", "orv3_revb_ReverbPlateZoomMinusOn.png",
                               "orv3_revb_ReverbPlateZoomPlusOn.png", "orv3_revb_ReverbPlateParamsClose.png",
                               "orv3_revb_ReverbParamsMovePlate.png", "orv3_revb_ReverbPlateOpenLabel.png",
                               "orv3_revb_ReverbPlateParamsOpen.png", "orv3_revb_ReverbSliderPlate.png",
                               "orv3_revb_ReverbDial1.png"}};

const char* const kGraphKnobPictures[10] = {
    "orv3_revb_ReverbTimeKnobWithAlpha.png",  "orv3_revb_ReverbInitialDelayWithAlpha.png",
    "orv3_revb_ReverbHiRatioWithAlpha.png",   "orv3_revb_ReverbLowRatioWithAlpha.png",
    "orv3_revb_ReverbDiffusionWithAlpha.png", "orv3_revb_ReverbRoomSizeWithAlpha.png",
    "orv3_revb_ReverbDelayWithAlpha.png",     "orv3_revb_ReverbLowFreqWithAlpha.png",
    "orv3_revb_ReverbHPFWithAlpha.png",       "orv3_revb_ReverbLPFWithAlpha.png",
};

namespace {

// The grid picture and the zoom text picture are both cut into this many rows, one for each item
// of the pull-down's list in languageChange().
constexpr int kZoomSteps = 9;
constexpr int kMeterKind = 1140;
constexpr int kMeterRows = 51;
constexpr int kSliderPageStep = 441;

// The ten text sliders: name ending and place on the open panel; parameter
// n + 1 at index n.
struct SliderRow {
    // Follows the variant's prefix in the object name: largeHall and the first row give
    // largeHallParamReverbTime.
    const char* ending;
    QPoint place;
};
// The order is that of the parameters, not of the places on the panel. Row n is bound to
// kEffectParam n + 1 and gets table id -(101 + n), from -101 to -110, so moving a row binds its
// slider to another parameter.
const SliderRow kSliders[10] = {
    {"ParamReverbTime", {100, 7}}, {"ParamInitialDelay", {100, 22}}, {"ParamHiRatio", {237, 37}},
    {"ParamLowRatio", {237, 52}},  {"ParamDiffusion", {100, 67}},    {"ParamRoomSize", {100, 52}},
    {"ParamDecay", {100, 37}},     {"ParamLowFreq", {237, 67}},      {"ParamHPF", {237, 7}},
    {"ParamLPF", {237, 22}},
};
// Counts from 1 like the addresses: it is the ParamRoomSize row at index 5 and has to follow if
// that row moves.
constexpr int kRoomSizeParameter = 6;

// Makes a control that its Qt parent owns, then names and places it. The Latin-1 bytes live only
// until the constructor returns.
template <class W> W* make(QWidget* parent, const QString& name, const QRect& place) {
    auto* w = new W(parent, name.toLatin1().constData());
    // Not every control takes its name from its constructor.
    w->setObjectName(name);
    w->setGeometry(place);
    return w;
}

COnOffButton_zel7a* button(QWidget* parent, const QString& name, const QRect& place, const QPixmap& picture,
                           bool swapped, bool toggles) {
    auto* b = make<COnOffButton_zel7a>(parent, name, place);
    b->setFocusPolicy(Qt::NoFocus);
    b->setnSubImages(2);
    b->setimagesSwapped(swapped);
    b->setCombinedImage(picture);
    b->setCheckable(toggles);
    return b;
}

QFrame* frame(QWidget* parent, const QString& name, const QRect& place) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setGeometry(place);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

} // namespace

// Keeps a reference to variant, so the table must outlive the form, as the three constants do.
// Without a name the form takes the variant's class name.
reverbForm::reverbForm(const ReverbVariant& variant, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags), m_variant(variant) {
    setObjectName(QString::fromLatin1(name ? name : variant.className));
    QFont f = font();
    f.setFamily(QStringLiteral("Kestrine Dot Font 1"));
    setFont(f);
    const QString prefix = QString::fromLatin1(variant.prefix);
    auto named = [&](const char* ending) { return prefix + QLatin1String(ending); };

    page = new QWidget(this);
    page->setObjectName(named("Page"));
    page->setGeometry(QRect(QPoint(0, 0), variant.size));
    background = frame(page, named("BG"), QRect(QPoint(0, 0), variant.size));
    NSAddOnFrame::setBackgroundPixmap(background, picture(kBackPicture));

    grid = make<CPixmapSwitcher_zel7a>(background, named("Graph"), QRect(13, 30, 504, 372));
    grid->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("orv3_revb_ReverbGrid1.png")));
    grid->setnSubImages(kZoomSteps);
    grid->setUsesPalleteBitmap(true);
    graph = make<CReverbGraph_zel7a>(grid, named("ReverbGraph"), QRect(0, 0, 504, 372));
    if (variant.graphType >= 0)
        graph->setReverbType(CReverbGraph_zel7a::revType(variant.graphType));

    zoomGroup = frame(background, named("ZoomCtrlGroup"), QRect(434, 373, 84, 29));
    autoZoomButton = button(zoomGroup, named("AutoZoomButton"), QRect(0, 0, 84, 14),
                            picture(kAutoZoomPicture), true, true);
    zoomMenu = make<CPullDownMenu_zel7a>(zoomGroup, named("ZoomPDMenu"), QRect(0, 14, 50, 15));
    zoomMenu->setCombinedImage(picture(kZoomTextPicture));
    zoomMenu->setnSubImages(kZoomSteps);
    zoomOutButton =
        button(zoomGroup, named("IncZoomTgl"), QRect(50, 14, 17, 15), picture(kZoomOutPicture), true, false);
    zoomInButton = button(zoomGroup, QString::fromLatin1(variant.zoomInName), QRect(67, 14, 17, 15),
                          picture(kZoomInPicture), variant.zoomInSwapped, false);

    animMenu = make<CAnimMenu_zel7a>(background, named("AnimMenu"), QRect(215, 23, 298, 92));
    animMenu->setCloseImage(picture(kPanelClosedPicture));
    animMenu->setMoveImage(picture(kPanelMovingPicture));
    openCloseLabel = make<CPixmapSwitcher_zel7a>(background, named("OpenCloseLabel"), QRect(215, 2, 296, 23));
    openCloseLabel->setCombinedImage(picture(kStripPicture));
    openCloseLabel->setnSubImages(2);
    animDial =
        button(background, named("AnimDial"), QRect(513, 2, 15, 23), picture(kDialPicture), false, true);

    mixFader = make<CFader_zel7a>(background, named("MixFader"), QRect(351, 425, 140, 20));
    mixFader->setOrientation(Qt::Horizontal);
    mixFader->setThumbImage(picture(kFaderPicture));
    mixFader->setFocusPolicy(Qt::ClickFocus);

    // For Hall the two meters become VrbQHallMeter_L and VrbQHallMeter_R; the right one lies 5
    // lower, directly under the left.
    const QString meterWord = QStringLiteral("VrbQ%1Meter_").arg(QLatin1String(variant.word));
    CPixmapMeter_zel7a** meters[2] = {&meterL, &meterR};
    for (int i = 0; i < 2; ++i) {
        auto* m = make<CPixmapMeter_zel7a>(page, meterWord + QLatin1String(i == 0 ? "L" : "R"),
                                           QRect(102, 430 + 5 * i, 156, 5));
        m->setSubDirection(CPixmapMeter_zel7a::ColImages);
        m->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("orv3_revb_VrbQMeter.png")));
        m->setnSubImages(kMeterRows);
        m->setMeterTableId(kMeterKind);
        m->setFocusPolicy(Qt::NoFocus);
        *meters[i] = m;
    }

    // A child of the page made after the background, so Qt stacks it above the background and the
    // animated menu in it.
    params = frame(page, named("Params"), QRect(215, 24, 298, 92));
    NSAddOnFrame::setBackgroundPixmap(params, picture(kPanelOpenPicture));
    for (int n = 0; n < 10; ++n) {
        auto* s = make<CTextSlider_zel7a>(params, named(kSliders[n].ending),
                                          QRect(kSliders[n].place, QSize(42, 9)));
        s->setUseTableId(true);
        s->setTableId(-(101 + n));
        s->setPageStep(kSliderPageStep);
        s->setFocusPolicy(Qt::ClickFocus);
        s->setAutoFillBackground(true);
        // All ten start from the same palette and take the same colours:
        // the first one's palette serves the rest.
        if (n == 0)
            NSStripForm::setColours(s, QColor(220, 221, 215), Qt::black);
        else
            s->setPalette(sliders[0]->palette());
        // Stored before the next turn of the loop, because slider 1 and its followers read the
        // palette from sliders[0].
        sliders[n] = s;
    }

    // Uses the graph, menu, buttons, fader, meters and sliders without a test, so it has to come
    // after their creation.
    languageChange();
    // Must be done before setUp(), which fixes the window at the size it has then.
    resize(minimumSizeHint().expandedTo(variant.size));

    // Qt calls slots in the order of their connection, so the grid shows its new row before the
    // graph gets the new zoom from the same signal further down.
    connect(zoomMenu, &CPullDownMenu_zel7a::valueChanged, grid, &CPixmapSwitcher_zel7a::setCurrentImage);
    // The graph draws over the grid row its parent shows. An opaque row
    // covers the graph whole: what lies under it is then not painted first.
    connect(grid, &CPixmapSwitcher_zel7a::indexChanged, graph, [this] {
        const QPixmap row = NSAddOnFrame::backgroundPixmap(grid);
        NSAddOnFrame::setBackgroundPixmap(graph, row);
        graph->setAttribute(Qt::WA_OpaquePaintEvent,
                            !row.hasAlphaChannel() && NSControls::logicalSize(row) == graph->size());
        graph->update();
    });
    // A later item in the list is a longer time span, so stepping the pull-down up zooms out and
    // stepping it down zooms in.
    connect(zoomOutButton, &QAbstractButton::pressed, zoomMenu, &CPullDownMenu_zel7a::incMenu);
    connect(zoomInButton, &QAbstractButton::pressed, zoomMenu, &CPullDownMenu_zel7a::decMenu);
    connect(animDial, &QAbstractButton::pressed, animMenu, &CAnimMenu_zel7a::startAnimation);
    connect(animMenu, &CAnimMenu_zel7a::stateChanged, this, &reverbForm::menuStateChanged);
    connect(animMenu, &CAnimMenu_zel7a::showMenu, params, &QWidget::setVisible);
    connect(zoomMenu, &CPullDownMenu_zel7a::valueChanged, graph, &CReverbGraph_zel7a::setZoom);
    connect(autoZoomButton, &QAbstractButton::toggled, graph, &CReverbGraph_zel7a::setAutoZoom);
    // The way back: a zoom chosen by the graph moves the pull-down, which keeps the menu and the
    // grid in step with the graph.
    connect(graph, &CReverbGraph_zel7a::zoomUpdated, zoomMenu, &CPullDownMenu_zel7a::indexChanged);
}

reverbForm::~reverbForm() = default;

QPixmap reverbForm::picture(ReverbPicture which) const {
    return NS_Utilities::loadPixmap(QString::fromLatin1(m_variant.pictures[which]));
}

// Besides the texts this sets the named addresses of graph, fader, meters and sliders, so the
// constructor needs it even where no translation is in use.
void reverbForm::languageChange() {
    setWindowTitle(tr(m_variant.caption));
    graph->setNamedAddress(QStringLiteral("FEkEffect/"));
    // The nine spans stand in the order of the grid picture's rows, since the pull-down's value
    // chooses the row. A span added or moved needs the pictures and kZoomSteps to match.
    zoomMenu->setMenuItemList(QStringLiteral("500ms;1s;2s;3s;4s;5s;10s;25s;50s"));
    for (COnOffButton_zel7a* b : {autoZoomButton, zoomOutButton, zoomInButton, animDial})
        b->setText(QString());
    mixFader->setNamedAddress(QStringLiteral("FEkEffect/kEffectMix"));
    meterL->setBoundList(QString());
    meterL->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterFxOutL"));
    meterR->setBoundList(QString());
    meterR->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterFxOutR"));
    for (int n = 0; n < 10; ++n)
        sliders[n]->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(n + 1));
}

void reverbForm::setUp() {
    m_unit = 0;
    setFixedSize(size());
    params->hide();
    // The graph starts at its widest span and the pull-down at its first
    // item: both end on the form's own index.
    zoomMenu->indexChanged(m_variant.initialZoom);
}

void reverbForm::openPanel(int on) {
    animMenu->setOpen(on != 0);
}

// With a null api the form gets no notifiers and the panel stays as setUp() left it.
void reverbForm::postInitialize(IMemAPI* api) {
    if (!api)
        return;
    // Watches kEffectParam6. The slot is named by text, so its name and signature must match the
    // declaration exactly.
    CSimpleNotifier_zel7a::Create(*api, this,
                                  QStringLiteral("FEkEffect/kEffectParam%1").arg(kRoomSizeParameter), -1,
                                  SLOT(RSizeChanged(int)));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                  SLOT(numActiveFxChanged(int)));
    openPanel(1);
}

void reverbForm::RSizeChanged(int) {
    // The reverb time's text depends on the room size.
    sliders[0]->forceUpdate();
}

// Picture 0 belongs to the closed state alone; every other state of the menu shows picture 1.
void reverbForm::menuStateChanged() {
    openCloseLabel->setCurrentImage(animMenu->animStatus() == CAnimMenu_zel7a::closed ? 0 : 1);
}

// Units count from 0 and n is the number of active effects: unit 3 stays while n is 4 or more and
// goes when n falls to 3. deleteLater() waits for the event loop, so the form is not destroyed
// inside its own slot.
void reverbForm::numActiveFxChanged(int n) {
    if (unit() >= n)
        deleteLater();
}

// During construction a virtual call reaches this class's own init(), even when the object is of a
// class derived from it.
reverbEffect::reverbEffect(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : reverbForm(kHall, parent, name, flags) {
    init();
}

reverbRoomEffect::reverbRoomEffect(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : reverbForm(kRoom, parent, name, flags) {
    init();
}

reverbPlateEffect::reverbPlateEffect(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : reverbForm(kPlate, parent, name, flags) {
    init();
}

} // namespace NSReverb
