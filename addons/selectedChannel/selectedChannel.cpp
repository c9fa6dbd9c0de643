/*
 * Runs the window that shows and edits one channel at a time. The channel number lives in a proxy
 * on the memory API; changes of it are folded into one posted event, which fits the widgets to the
 * channel's kind and then binds them to the channel. Construction builds the form, the signal
 * links and the send cells without a memory API; postInitialize needs one and ends by applying the
 * channel directly. Pair and bus mode reports that arrive during the bind only raise flags, and
 * their work is done once after it. releaseMemAPIBindings undoes the memory API side, after which
 * the set-up can run again.
 */
#include "addons/selectedChannel/selectedChannel.h"

#include "addons/common/CSearchablePopup.h"
#include "addons/common/PatchConfirmations.h"
#include "addons/common/StripParts.h"
#include "addons/selectedChannel/FormTable.h"
#include "addons/selectedChannel/MemAPILock.h"
#include "addons/selectedChannel/SelectedChannelData.h"
#include "addons/selectedChannel/matrixLayout.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/BackgroundPixmap.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/C48V_zel7a.h"
#include "widgets/controls/CDial_zel7a.h"
#include "widgets/controls/CFader_zel7a.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/CNameEditor_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"
#include "widgets/controls/ControlsCommon.h"
#include "widgets/controls/CPopup_zel7a.h"
#include "widgets/controls/CTextSlider_zel7a.h"
#include "widgets/controls/PendingTarget.h"
#include "widgets/controls/StateDisplayWidget_zel7a.h"
#include "widgets/graphs/CCompCurve_zel7a.h"
#include "widgets/graphs/CEqCurve_zel7a.h"
#include "widgets/graphs/CMeter_zel7a.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

namespace NSSelectedChannel {

namespace {

// The translators belong to the application object. Without one the source text itself comes back,
// read as Latin-1.
QString translated(const char* text) {
    if (!QCoreApplication::instance())
        return QString::fromLatin1(text);
    return QCoreApplication::translate("selectedChannel", text);
}

// One address group of a searchable pop-up (element, parameter base,
// parameters, channels, value offset; threshold and the offset above it are
// 0 throughout).
struct SearchGroup {
    int element, base, parameters, channels;
    int offset;
};

// 16 parameters of 4 channels make 64 addresses, the same 64 that handle_popupListsCreated gives
// as a group size for this pop-up.
const SearchGroup kDirectOutGroups[] = {{NSMapModule::kPatchInSlotOutSrc, 0, 16, 4, 37}};
// The groups hold 24, 64, 16 and 20 addresses, 124 in all. With one entry ahead of them they fill
// 0 to 124, and handle_popupListsCreated removes entries from 125 on. A group added here needs
// that range and the group override changed too.
const SearchGroup kInsertOutInGroups[] = {
    {NSMapModule::kPatchInOMNIOutSrc, 0, 1, 24, 93},
    {NSMapModule::kPatchInSlotOutSrc, 0, 16, 4, 93},
    {NSMapModule::kPatchInEffectSrc, 0, 2, 8, 25},
    {NSMapModule::kPatchInGEQSrc, 0, 1, 20, 1},
};
// Same shape as the input table, on the output patch elements. Each offset is 8 lower than its
// counterpart there: 93 becomes 85, 25 becomes 17 and 1 becomes -7.
const SearchGroup kInsertOutOutGroups[] = {
    {NSMapModule::kPatchOutOMNIOutSrc, 0, 1, 24, 85},
    {NSMapModule::kPatchOutSlotOutSrc, 0, 16, 4, 85},
    {NSMapModule::kPatchOutEffectSrc, 0, 2, 8, 17},
    {NSMapModule::kPatchOutGEQSrc, 0, 1, 20, -7},
};
// 24, 64 and 16 addresses make 104, so the entries removed in handle_popupListsCreated start at
// 105.
const SearchGroup kOutPatchGroups[] = {
    {NSMapModule::kPatchOutOMNIOutSrc, 0, 1, 24, -63},
    {NSMapModule::kPatchOutSlotOutSrc, 0, 16, 4, -63},
    {NSMapModule::kPatchOutEffectSrc, 0, 2, 8, -63},
};
// The list for matrices and stereo outputs: no effect group, which leaves 24 + 64 = 88 addresses.
// handle_popupListsCreated takes entries 89 to 104 off for the same kinds, so the two must change
// together.
const SearchGroup kOutPatch2Groups[] = {
    {NSMapModule::kPatchOutOMNIOutSrc, 0, 1, 24, -63},
    {NSMapModule::kPatchOutSlotOutSrc, 0, 16, 4, -63},
};

// The table's length comes from its type, so a group added to a table is searched without a count
// to keep in step.
template <size_t N>
CSearchablePopup* makeSearchable(QObject* owner, CPopup_zel7a* popup, const SearchGroup (&groups)[N]) {
    auto* searchable = new CSearchablePopup(owner);
    searchable->setPopup(popup, false);
    for (const SearchGroup& g : groups)
        searchable->addGroup(g.element, g.base, g.parameters, g.channels, g.offset, 0, 0);
    return searchable;
}

// A kind is a bit from a mask, and the test is against all input bits at once. Kind 0, which
// channelKind gives for a channel out of range, is not an input, so callers take their output
// branch for it.
bool isInput(int kind) {
    return kind & kAnyInput;
}

// Lower-case hexadecimal, padded with zeros to two digits: 5 gives "05" and 11 gives "0b". A value
// above 255 comes out longer, not cut.
QString twoHex(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// The upper-case form, used for the bus and matrix numbers of the notifier addresses: 10 gives
// "0A", where twoHex gives "0a".
QString twoHexUpper(int value) {
    return twoHex(value).toUpper();
}

} // namespace

// The order of the steps is fixed: the form rows fill the widget members, languageChange looks the
// widgets up by name, and makeConnections and init use the members without checking them for null.
selectedChannel::selectedChannel(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : NS_Utilities::OnEditorScreen<QWidget>(parent, flags) {
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("selectedChannel"));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    NS_Utilities::setBackgroundPixmap(this, NS_Utilities::loadPixmap(QStringLiteral("kelv_slch_bak.png")));
    NSStripParts::setStripFont(this);

    int count = 0;
    const FormSection* sections = formSections(&count);
    for (int s = 0; s < count; ++s)
        for (int r = 0; r < sections[s].count; ++r) {
            const FormRow& row = sections[s].rows[r];
            // keep hands the built widget to the window's member for that row. A widget used by
            // makeConnections or init therefore needs a row in the form table, or its member is
            // not set by the time they run.
            row.keep(*this, buildFormRow(this, row, m_formWidgets));
        }

    languageChange();
    // The minimum and maximum sizes set above are equal, so they hold the window at kWidth by
    // kHeight even if the size hint is larger.
    resize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
    makeConnections();
    init();
}

selectedChannel::~selectedChannel() = default;

// Puts the texts of the current language on the window and on each form widget. It finds widgets
// by row name and passes over a row without one, and it can run again at any time after the form
// is built.
void selectedChannel::languageChange() {
    setWindowTitle(translated("Selected Channel"));
    int count = 0;
    const FormSection* sections = formSections(&count);
    for (int s = 0; s < count; ++s)
        for (int r = 0; r < sections[s].count; ++r) {
            const FormRow& row = sections[s].rows[r];
            if (QWidget* widget = m_formWidgets.value(QString::fromLatin1(row.name)))
                applyFormTexts(widget, row, &translated);
        }
}

// A two-way link sends the dial's text to the label and what is typed into the label back to
// acceptNum. With a one-way link the label follows the dial but typing into it does not reach the
// dial. The tables below copy the member pointers as they are now, so a widget replaced later
// would not be linked.
void selectedChannel::makeConnections() {
    // Dial or fader and its value label, both ways.
    connect(HPFDial, &CDial_zel7a::textualValueChange, HPFDisplay, &CLabelDisplay_zel7a::setText);
    connect(HPFDisplay, &CLabelDisplay_zel7a::valueChanged, HPFDial, &CDial_zel7a::acceptNum);
    connect(stereoFader, &CFader_zel7a::textualValueChange, faderFaderDisplay, &CLabelDisplay_zel7a::setText);
    connect(faderFaderDisplay, &CLabelDisplay_zel7a::valueChanged, stereoFader, &CFader_zel7a::acceptNum);
    connect(insertHADial, &CDial_zel7a::textualValueChange, insertHADisplay, &CLabelDisplay_zel7a::setText);
    connect(insertHADisplay, &CLabelDisplay_zel7a::valueChanged, insertHADial, &CDial_zel7a::acceptNum);
    // Dial to label only.
    connect(faderStereoPan, &CDial_zel7a::textualValueChange, faderStereoPanDisplay,
            &CLabelDisplay_zel7a::setText);
    connect(faderBalance, &CDial_zel7a::textualValueChange, faderBalanceDisplay,
            &CLabelDisplay_zel7a::setText);
    // The head-amplifier label shows the window's own text; typing into it
    // still reaches the dial.
    connect(HADisplay, &CLabelDisplay_zel7a::valueChanged, HADial, &CDial_zel7a::acceptNum);
    // The label is not linked to textualValueChange as the others are: its text comes from the
    // memory API through slotHaDisplay.
    connect(HADial, &QDial::valueChanged, this, &selectedChannel::slotHaDisplay);

    // The equaliser, attenuator, delay and MS decode: both ways.
    // clang-format off
    const std::pair<CDial_zel7a*, CLabelDisplay_zel7a*> bothWays[] = {
        {eqF[0], eqFDisplay[0]}, {eqF[1], eqFDisplay[1]}, {eqF[2], eqFDisplay[2]}, {eqF[3], eqFDisplay[3]},
        {eqQ[0], eqQDisplay[0]}, {eqQ[1], eqQDisplay[1]}, {eqQ[2], eqQDisplay[2]}, {eqQ[3], eqQDisplay[3]},
        {eqG[0], eqGDisplay[0]}, {eqG[1], eqGDisplay[1]}, {eqG[2], eqGDisplay[2]}, {eqG[3], eqGDisplay[3]},
        {eqAtt, eqAttDisplay},   {delayDial, delayDialDisplay},                  {delaySGain, delaySGainDisplay},
    };
    // clang-format on
    for (const auto& [dial, label] : bothWays) {
        connect(dial, &CDial_zel7a::textualValueChange, label, &CLabelDisplay_zel7a::setText);
        connect(label, &CLabelDisplay_zel7a::valueChanged, dial, &CDial_zel7a::acceptNum);
    }
    // The gate and the compressor: dial to label only.
    // clang-format off
    const std::pair<CDial_zel7a*, CLabelDisplay_zel7a*> oneWay[] = {
        {gateThresholdDial, gateThresholdDisplay}, {gateRangeDial, gateRangeDisplay},
        {gateAttackDial, gateAttackDisplay},       {gateDecayDial, gateDecayDisplay},
        {gateHoldDial, gateHoldDisplay},           {gateFIlterFreq, gateFilterFreqDisplay},
        {gateFIlterQ, gateFilterQDisplay},         {compThreshold, compThresholdDisplay},
        {compRatio, compRatioDisplay},             {compKnee, compKneeDisplay},
        {compAttack, compAttackDisplay},           {compRelease, compReleaseDisplay},
        {compGain, compGainDisplay},
    };
    // clang-format on
    for (const auto& [dial, label] : oneWay)
        connect(dial, &CDial_zel7a::textualValueChange, label, &CLabelDisplay_zel7a::setText);
    // selectionChanged is overloaded, and the cast picks the form that carries the selected
    // number.
    connect(gateFilterTypePopup, qOverload<int>(&CPopup_zel7a::selectionChanged), this,
            &selectedChannel::filterModeChanged);
    connect(delayRecall, &QAbstractButton::toggled, this, &selectedChannel::delayRecallToggled);
}

void selectedChannel::init() {
    // Stays null until postInitialize; currentChannel answers 0 as long as it is.
    m_channelProxy = nullptr;
    m_pendingChanges = 0;
    m_haDialBack = NS_Utilities::loadPixmap(QStringLiteral("orv3_slch_hagain_dial_bak.png"));
    m_haDialBackDisabled = NS_Utilities::loadPixmap(QStringLiteral("orv3_slch_hagain_dial_bak_disabled.png"));
    // Kept as the starting point for showChannelName, which may put a smaller font on the label
    // for a long name.
    m_channelNameFont = ch_label->font();
    gateBG->setValue(0);
    compBG->setValue(0);

    // The send grids: sends 1 to 8 and 9 to 16, four cells a row.
    const QPoint firstOrigin(610, 23);
    // Two rows of 84 for the cell and 16 for the gap come to 200, which is the distance from the
    // first grid's 23 to 223 here. A change of cell height or spacing moves this origin too.
    const QPoint secondOrigin(610, 223);
    // The grids are locals and end with init; only the groups they make, with the cells inside,
    // stay.
    matrixLayout first(this, &firstOrigin, 0, 8, 4, 15, 16);
    matrixLayout second(this, &secondOrigin, 8, 16, 4, 15, 16);
    for (matrixLayout* grid : {&first, &second}) {
        // Linked before createGroup, because the cells and pair buttons are reported while the
        // grids exist and a report with no receiver would be lost. Each report is appended to a
        // list.
        connect(grid, &matrixLayout::pairCreated, this, &selectedChannel::OnPairCreated);
        connect(grid, &matrixLayout::mixDialCreated, this, &selectedChannel::OnWidgetCreated);
    }
    // The first grid must be made before the second: a cell's position in m_sendDials is taken as
    // its send number, counted from 0, and a pair button's position as its pair number.
    m_sendGroup1 = first.createGroup(nullptr);
    m_sendGroup1->setObjectName(QStringLiteral("sendGroup1"));
    m_sendGroup2 = second.createGroup(nullptr);
    m_sendGroup2->setObjectName(QStringLiteral("sendGroup2"));

    connect(eqFlat, &QAbstractButton::clicked, this, &selectedChannel::resetEQ);
    connect(HADial, &C48VDial_zel7a::enabledUpdate, this, &selectedChannel::haGainEnabledChange);
    connect(insertHADial, &C48VDial_zel7a::enabledUpdate, this, &selectedChannel::insertHaGainEnabledChange);

    // The order of this list matters. The fourth entry is given no pop-up here, so searchableOf
    // cannot find it, and postInitialize fetches it by its index, 3, for the insert-in
    // confirmation.
    m_searchables = {makeSearchable(this, faderDirectPopup, kDirectOutGroups),
                     makeSearchable(this, insertOutInPopup, kInsertOutInGroups),
                     makeSearchable(this, insertOutOutPopup, kInsertOutOutGroups),
                     new CSearchablePopup(this),
                     makeSearchable(this, csOutPatchPopup, kOutPatchGroups),
                     makeSearchable(this, csOutPatch2Popup, kOutPatch2Groups)};
    insertInPopup->setRemapParams(149, 159, 8, true);
    insertInPopup->setRemapParams(157, 149, 10, false);
    // Linked before postInitialize lets the pop-ups take their lists, so that the very first list
    // is already trimmed by the handler.
    for (CPopup_zel7a* popup : {faderDirectPopup, insertOutInPopup, insertOutOutPopup, insertInPopup,
                                csOutPatchPopup, csOutPatch2Popup})
        connect(popup, &CPopup_zel7a::dynamicListCreated, this, &selectedChannel::handle_popupListsCreated);

    for (CPopup_zel7a* popup : {channelSelectPopup, csInPatchPopup, csOutPatchPopup, csOutPatch2Popup,
                                insertInPopup, insertOutOutPopup, insertOutInPopup, faderDirectPopup,
                                insertPosPopup, compKeyInPopup, gateFilterTypePopup, gateSourcePopup})
        NSStripParts::setStripFont(popup, 8);
    // chosen: the pan modes' longest name, "INDIVIDUAL", shows whole in the
    // field and in the list's cells (as wide as the field) only at 7 points.
    NSStripParts::setStripFont(inputPanModePopup, 7);

    // Each frequency label takes "1.2k" for 1200; the label owns its
    // preprocessor and frees it with itself.
    for (CLabelDisplay_zel7a* label : eqFDisplay)
        label->setEditTextPreprocessor(new EqFreqEditTextPreprocessor);
}

// Gives null for a pop-up that no entry holds; perform_channelChange tests for that before it uses
// the result.
CSearchablePopup* selectedChannel::searchableOf(CPopup_zel7a* popup) const {
    for (CSearchablePopup* searchable : m_searchables)
        if (searchable->popup() == popup)
            return searchable;
    return nullptr;
}

// Sets the window up on the memory API and applies the channel. Each run makes new notifiers and
// confirmations, so a second run has to come after releaseMemAPIBindings, or the earlier notifiers
// would report as well. Without a memory API nothing is done, and the channel proxy stays as it
// was.
void selectedChannel::postInitialize(int) {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    // The set-up applies the channel itself at its end: the changes it sees
    // until then post nothing.
    m_pendingChanges = 1;
    m_channelProxy = new CValueRangeProxy_zel7a(this, "channelProxy");
    CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(kSelectedChannelAddress), 0,
                                  SLOT(handle_channelChanged(int)), m_channelProxy);
    m_channelProxy->setRange(0, kLastChannel + 1);
    m_channelProxy->setLoop(true);

    // The pop-ups the set-up fills before the window binds (the channel
    // choice and the patch lists searched for the channel's ports) take
    // their lists from the memory API now; every other widget is bound once,
    // to the channel, as the channel is applied below.
    for (CPopup_zel7a* popup : {channelSelectPopup, faderDirectPopup, insertOutInPopup, insertOutOutPopup,
                                insertInPopup, csOutPatchPopup, csOutPatch2Popup})
        api->MAPI_bindChildProxies(popup, currentChannel());

    // The EQ key and band types, the compressor type (made before the
    // window binds its children, which moves them to the channel).
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEQUpper"), -1,
                                  SLOT(upperModeChanged(int)));
    // One address for each kind of channel, in a single notifier: input, mix, matrix and stereo
    // output. The same slot then serves whichever kind the window is bound to.
    CSimpleNotifier_zel7a::Create(*api, this,
                                  QStringLiteral("FEkInputComp/kCompType;18FEkMixComp/kCompType;"
                                                 "08FEkMatrixComp/kCompType;04FEkStereoComp/kCompType"),
                                  0, SLOT(compModeChanged(int)));
    m_band4Type = CSimpleNotifier_zel7a::Create(
        *api, this,
        QStringLiteral(
            "FEkInputEQ/kEQ4Type;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type"),
        0, SLOT(upperEQTypeChanged(int)));
    m_band1Type = CSimpleNotifier_zel7a::Create(
        *api, this,
        QStringLiteral(
            "FEkInputEQ/kEQ1Type;18FEkMixEQ/kEQ1Type;08FEkMatrixEQ/kEQ1Type;04FEkStereoEQ/kEQ1Type"),
        0, SLOT(lowerEQTypeChanged(int)));
    // Bands 5 and 8 have a type parameter for mix buses and stereo outputs alone, the kinds for
    // which perform_channelChange switches the eight-band display on; the input and matrix entries
    // name none. Band 5 reports to the slot of band 1, and band 8 to that of band 4.
    m_band5Type = CSimpleNotifier_zel7a::Create(
        *api, this, QStringLiteral("FEkInputEQ;18FEkMixEQ/kEQ5Type;08FEkMatrixEQ;04FEkStereoEQ/kEQ5Type"), 0,
        SLOT(lowerEQTypeChanged(int)));
    m_band8Type = CSimpleNotifier_zel7a::Create(
        *api, this, QStringLiteral("FEkInputEQ;18FEkMixEQ/kEQ8Type;08FEkMatrixEQ;04FEkStereoEQ/kEQ8Type"), 0,
        SLOT(upperEQTypeChanged(int)));

    // None of the widgets disabled here has a row in applySectionRules, so its table does not
    // enable them again when the channel changes. The lock is read once per set-up.
    if (isLocked()) {
        m_channelProxy->disableActiveMode();
        for (QWidget* widget :
             {csLibraryButton, eqLibraryButton, compLibraryButton, gateLibraryButton, gateCue})
            widget->setEnabled(false);
    }

    connect(m_channelProxy, &CSimpleNotifier_zel7a::valueChanged, channelSelectPopup,
            &CPopup_zel7a::setSelection);
    // The pop-up hands its selection back to the proxy whenever its list is
    // made again (the pair-mode notifier below): it must show the proxy's
    // channel by then, not one a memory API before this one selected.
    channelSelectPopup->setSelection(m_channelProxy->getValue());
    // Linked after the selection has been set, so that setting it cannot write back into the
    // proxy.
    connect(channelSelectPopup, qOverload<int>(&CPopup_zel7a::selectionChanged), m_channelProxy,
            &CValueRangeProxy_zel7a::setValue);
    connect(ChannelPrev, &QAbstractButton::pressed, m_channelProxy, &CValueRangeProxy_zel7a::decValue);
    connect(ChannelNext, &QAbstractButton::pressed, m_channelProxy, &CValueRangeProxy_zel7a::incValue);

    TNameObserver_zel7a::CreateAndConnect(
        customname_display,
        QStringLiteral("FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;"
                       "08FEkNameMatrixModule/kNameShort;"
                       "04FEkNameStereoOutModule/kNameShort"),
        false);

    // The notifiers of these sections (the channel follows with every bind).
    CSimpleNotifier_zel7a::Create(
        *api, this,
        QStringLiteral("FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;"
                       "04FEkStereoPair/kPair"),
        -1, SLOT(handle_pairModeChange(int)));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSceneSurroundMode/kSurroundMode"), -1,
                                  SLOT(busModeChanged(int)));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), -1,
                                  SLOT(busModeChanged(int)));
    // Each bus has a notifier of its own: bus 10 is watched at "0AkMixType/kMixTypeFix". They
    // share one slot, which ignores the value and works out all sends again, so it need not know
    // which bus reported.
    for (int bus = 0; bus < 24; ++bus)
        CSimpleNotifier_zel7a::Create(*api, this, twoHexUpper(bus) + QLatin1String("kMixType/kMixTypeFix"),
                                      -1, SLOT(busModeChanged(int)));
    // A pair may change on any bus while the channel stays the same. syncMixPairs reads the pairs
    // that matter to the current channel itself, so these reports carry no value.
    for (int bus = 0; bus < 24; ++bus)
        CSimpleNotifier_zel7a::Create(*api, this, twoHexUpper(bus) + QLatin1String("kMixPair/kPair"), -1,
                                      SLOT(syncMixPairs()));
    for (int matrix = 0; matrix < 8; ++matrix)
        CSimpleNotifier_zel7a::Create(*api, this, twoHexUpper(matrix) + QLatin1String("kMatrixPair/kPair"),
                                      -1, SLOT(syncMixPairs()));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("FEkInputGate/kGateOn"), -1,
                                  SLOT(handleGateMeterOnOff(int)));
    CSimpleNotifier_zel7a::Create(
        *api, this,
        QStringLiteral("FEkInputComp/kCompOn;18FEkMixComp/kCompOn;08FEkMatrixComp/kCompOn;"
                       "04FEkStereoComp/kCompOn"),
        -1, SLOT(handleCompMeterOnOff(int)));
    connectDCAButtons(api);
    connectMuteButtons(api);

    // The pop-ups search many of the same port sources: watched once for all.
    for (CSearchablePopup* searchable : m_searchables)
        searchable->setMemAPI(api, false);
    // Made once and kept when the memory API is replaced: releaseMemAPIBindings leaves it alone,
    // and the next set-up calls watch on it again.
    if (!m_searchWatch)
        m_searchWatch = new CSearchablePopupWatch(this);
    m_searchWatch->watch(*api, m_searchables);
    for (CSearchablePopup* searchable : m_searchables) {
        searchable->changeUpdate(0);
        searchable->setValueSource(m_channelProxy);
    }
    using namespace NSPatchCommon;
    // releaseMemAPIBindings takes these confirmations off the pop-ups and deletes them. A pop-up
    // that is given one here must also stand in the list there.
    csOutPatchPopup->setUserConfirmAction(
        new OutPatchIConfirmUserAction(api, this, searchableOf(csOutPatchPopup)));
    csOutPatch2Popup->setUserConfirmAction(
        new OutPatchIConfirmUserAction(api, this, searchableOf(csOutPatch2Popup)));
    // This pop-up has no entry in m_searchables, so its confirmation gets the pop-up itself.
    csInPatchPopup->setUserConfirmAction(new InPatchIConfirmUserAction(api, this, csInPatchPopup));
    faderDirectPopup->setUserConfirmAction(
        new DirectOutIConfirmUserAction(api, this, searchableOf(faderDirectPopup)));
    insertOutInPopup->setUserConfirmAction(
        new InsertOutIConfirmUserAction(api, this, searchableOf(insertOutInPopup)));
    insertOutOutPopup->setUserConfirmAction(
        new InsertOutIConfirmUserAction(api, this, searchableOf(insertOutOutPopup)));
    // Fetched by position, since this entry holds no pop-up for searchableOf to match. The index
    // must follow the order set in init.
    insertInPopup->setUserConfirmAction(new InsertInIConfirmUserAction(api, this, m_searchables.at(3)));

    // The pop-up is the receiver and its own slot is called, so this notifier is a child of the
    // pop-up and not of the window. releaseMemAPIBindings looks among the children of both for
    // that reason.
    CSimpleNotifier_zel7a::Create(*api, channelSelectPopup, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                  SLOT(forceDynamicListRecreation(int)));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                  SLOT(pairModeUpdate()));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"), 0,
                                  SLOT(inputMeterModeChange(int)));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"), 0,
                                  SLOT(outputMeterModeChange(int)));
    CSimpleNotifier_zel7a::Create(*api, this, QStringLiteral("FEkInputPan/kPanMode"), -1,
                                  SLOT(slotInputPanModeChanged(int)));

    // Applied before the host first paints the window: it never shows
    // another channel's values, nor unbound widgets.
    perform_channelChange();
}

// Answers 0, which is an input channel, while there is no proxy: before postInitialize and after
// releaseMemAPIBindings.
int selectedChannel::currentChannel() const {
    return m_channelProxy ? m_channelProxy->getValue() : 0;
}

// Folds a burst of channel changes into one update. Only the change that finds the counter at 0
// posts an event: three quick changes leave the counter at 3 with one event waiting. The event
// reads the channel when it runs, so it applies the last of the three and the ones between are
// skipped.
void selectedChannel::handle_channelChanged(int) {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    MemAPILock lock(api);
    if (m_pendingChanges++ != 0)
        return;
    // The window is the event's receiver: a window closed before the event
    // runs drops it unrun. An event whose changes were applied meanwhile (a
    // memory API handed over sets the window up again) has nothing to do.
    const bool posted = TMarshallEvent_zel7a::postTo(this, [](QObject* receiver) {
        if (auto* window = qobject_cast<selectedChannel*>(receiver); window && window->m_pendingChanges > 0)
            window->perform_channelChange();
    });
    // Nothing will run it: the next change tries again.
    if (!posted)
        m_pendingChanges = 0;
}

namespace {

// A binding that only reads: it watches nothing and is told nothing.
class TAddressReader : public TMemProxy_zel7a {
public:
    explicit TAddressReader(const QString& namedAddress) { setNamedAddress(namedAddress); }
    ~TAddressReader() override { releaseBinding(); }
    void connectMemAPI() override {}
    void process(const quint8*, int, quint32) override {}
};

} // namespace

// Reads one value at once, without a lasting watch on it. The result is 0 when there is no memory
// API or the address does not resolve for the channel, so a caller cannot tell that from a stored
// 0.
int selectedChannel::valueOf(const QString& namedAddress, int channel) {
    IMemAPI* api = memAPI();
    if (!api)
        return 0;
    // One reader is kept per address and bound again for each channel asked: syncMixPairs reads
    // the 12 mix pairs, at channels 0, 2 and on to 22, through a single reader. The reference lets
    // the assignment below replace the kept reader when the memory API is another one.
    std::shared_ptr<TMemProxy_zel7a>& reader = m_readers[namedAddress];
    if (!reader || reader->m_memAPI != api)
        reader = std::make_shared<TAddressReader>(namedAddress);
    api->MAPI_bindProxy(reader.get(), channel);
    if (!reader->memAPIReady())
        return 0;
    return api->MAPI_getValue(reader->element, reader->parameter, reader->channel, false, nullptr);
}

// Sorts a channel by range: 0 to 47, 48 to 55 and 56 to 63 are the three input kinds, then come
// mixes, matrices and stereo outputs. The tests run upwards, so each needs only its upper end. The
// parameter is unsigned so that a negative channel becomes a huge number and falls through to 0
// rather than passing as an input.
int selectedChannel::channelKind(unsigned channel) {
    if (channel < 48)
        return kInputKind;
    if (channel < 56)
        return kInputHighKind;
    if (channel < 64)
        return kStereoInputKind;
    if (channel < unsigned(kFirstMatrix))
        return kMixKind;
    if (channel < unsigned(kFirstStereo))
        return kMatrixKind;
    if (channel <= unsigned(kLastChannel))
        return kStereoKind;
    return 0;
}

// Sets what follows from the kind of channel alone. A matrix has no flag of its own: it is the
// case where I, M and T are all false. For channel 60, a stereo input, Q is true and S false, so
// the gate, delay and compressor groups are hidden and the insert group is disabled.
void selectedChannel::applySectionRules(int kind) {
    const bool I = isInput(kind);
    const bool S = kind & (kInputKind | kInputHighKind);
    const bool Q = kind & kStereoInputKind;
    const bool M = kind & kMixKind;
    const bool T = kind & kStereoKind;
    // One row per widget of these sections: shown or enabled, and when.
    enum Rule { Shown, Enabled, Hidden };
    // Hidden is Shown with the condition turned round: the widget disappears when the condition
    // holds.
    struct Row {
        QWidget* widget;
        Rule rule;
        bool when;
    };
    const Row rows[] = {
        {phaseOnOff, Enabled, I},
        {phaseLabel, Shown, I},
        {hpfGroup, Shown, I},
        {hpfLabel, Shown, I},
        {faderVari, Enabled, I},
        {faderFixed, Enabled, I},
        {directOutPortText, Shown, S},
        {directOutPointText, Shown, S},
        {followPanText, Shown, I},
        {m_sendGroup2, Shown, I},
        {HAGroup, Shown, I},
        {haGainLabel, Shown, I},
        {faderDirect, Enabled, S},
        {directText, Shown, S},
        {panModeText, Shown, I},
        {faderDirectPopup, Enabled, S},
        {directOutPointPopup, Enabled, S},
        {inputPanModePopup, Enabled, I},
        {insertGroup, Enabled, !Q},
        {insertText, Hidden, Q},
        {insertHaGainLabel, Hidden, Q},
        {insertOutPortText, Hidden, Q},
        {insertInPortText, Hidden, Q},
        {insertPointText, Hidden, Q},
        {faderToStereo, Enabled, I || M},
        {faderLCR, Enabled, I || M},
        {toStereoText, Shown, I || M},
        {csrEdit, Shown, I || M},
        {csrText, Shown, I || M},
        {attGroup, Shown, I},
        {gateGroup, Shown, S},
        {delayGroup, Hidden, Q},
        {compGroup, Hidden, Q},
        // The upper and lower keys apply to the eight-band EQs only.
        {eqUpper, Enabled, M || T},
        {eqLower, Enabled, M || T},
        {msdecodeGroup, Shown, S},
        {compLinkGroupOut, Shown, !I},
        {compLinkGroup, Shown, I},
        {eqLinkGroupOut, Shown, !I},
        {eqLinkGroup, Shown, I},
    };
    for (const Row& row : rows) {
        // A member without a widget is passed over.
        if (!row.widget)
            continue;
        // An Enabled row leaves visibility alone, and the other two leave the enabled state alone.
        // A widget that needs both takes two rows.
        if (row.rule == Enabled)
            row.widget->setEnabled(row.when);
        else
            row.widget->setVisible(row.rule == Shown ? row.when : !row.when);
    }
    for (int i = 0; i < 6; ++i)
        dcaButtons[i]->setVisible(I);
    setPan(I || M);
    faderPre->setEnabled(M);
    // Both lists hold four labels, so the stored position keeps its meaning as an index. The third
    // and fourth names are the ones that differ.
    insertPosPopup->setLabels(I ? translated("PRE EQ;POST EQ;PRE DELAY;POST FADER")
                                : translated("PRE EQ;POST EQ;PRE FADER;POST ON"));
    NSStripForm::setColours(ch_label, I ? QColor(165, 207, 211) : QColor(255, 150, 0), QColor(32, 33, 43));
    NSStripForm::setColours(customname_display, I ? QColor(0, 255, 0) : QColor(255, 165, 165),
                            QColor(32, 33, 43));
}

// Applies the proxy's channel to the whole window. Addresses and values that must be right when
// the binding happens are set before it; what the bind itself would undo, such as hiding a widget,
// comes after it. Handlers are also called directly, so that the display does not depend on a
// value having changed between the two channels.
void selectedChannel::perform_channelChange() {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    MemAPILock lock(api);
    // Cleared before the channel is read, so a change that comes later posts a new event instead
    // of being counted into this update.
    m_pendingChanges = 0;
    ++m_channelChanges;
    const int c = currentChannel();
    m_appliedChannel = c;
    // Done while the widgets are still bound to the channel being left, to which the unfinished
    // input belongs.
    cancelOpenPopups();
    const bool paired = pairModeUpdate();
    const int k = channelKind(unsigned(c));
    const bool I = isInput(k);
    const bool M = k & kMixKind;
    const bool X = k & kMatrixKind;
    const bool T = k & kStereoKind;

    applySectionRules(k);

    // The balance of an output pair lives on the pair's second channel.
    if (M || X || T) {
        const int first = M ? kFirstMix : X ? kFirstMatrix : kFirstStereo;
        // Clearing the lowest bit gives the first of the pair and adding 1 the second. Mix buses 4
        // and 5, counted from 0, both give 5, so either one addresses the balance as "05" and the
        // mix address.
        const int second = ((c - first) & ~1) + 1;
        // Setting the address is enough here: the bind further down connects the fader to it.
        faderBalance->setNamedAddress(twoHex(second) + QLatin1String(M   ? kMixBalance
                                                                     : X ? kMatrixBalance
                                                                         : kStereoBalance));
    }
    // Stereo outputs show the balance whether paired or not, mixes and matrices when paired.
    // handle_pairModeChange repeats this rule for a pair made or split while the channel stays, so
    // the two must agree.
    setBalance(T || (M && paired) || (X && paired));

    // Stereo outputs below 98 have no mono switch in this window. Channel 98 uses the address with
    // 02, the one after it the address with 03.
    if (T && c >= 98) {
        monoOn->setNamedAddress(c == 98 ? QStringLiteral("02kStereoMono/kMonoOn")
                                        : QStringLiteral("03kStereoMono/kMonoOn"));
        monoOnGroup->show();
    } else {
        monoOnGroup->hide();
    }

    m_sendGroup1->setVisible(!X);
    matrixLabel->setValue(I ? 0 : M ? 1 : 2);
    matrixLabel->setVisible(!X);
    mixPointGroup->setVisible(!(I || X));

    // Comes before the bind so that the send dials already have their pan or level addresses by
    // then.
    syncMixPairs();
    updateSendPreButtons(k);

    stereoFader->setThumbImage(NS_Utilities::loadPixmap(T ? QStringLiteral("orv3_slch_skb_red.png")
                                                          : QStringLiteral("orv3_slch_skb.png")));
    stereoFader->updateErasePixmap(nullptr);
    stereoFader->update();

    // A mix bus has no pan mode of its own and gets 0, which picks the ordinary pan knob.
    if (I || M)
        slotInputPanModeChanged(I ? valueOf(QStringLiteral("FEkInputPan/kPanMode"), c) : 0);

    updateEightBand(M || T);

    for (CPopup_zel7a* popup :
         {faderDirectPopup, insertOutInPopup, insertOutOutPopup, csOutPatchPopup, csOutPatch2Popup})
        if (CSearchablePopup* searchable = searchableOf(popup))
            searchable->updateSelection(c);

    // Binding reports each pair and bus mode notifier that finds a new
    // value; one pass over the pairs and one over the sends after the bind
    // give the same sends as one per report.
    m_holdPairSync = true;
    api->MAPI_bindChildProxies(this, c);
    // Lowered before the two calls below: with it still raised they would only set their flags
    // again and return.
    m_holdPairSync = false;
    if (m_pairSyncHeld) {
        m_pairSyncHeld = false;
        syncMixPairs();
    }
    if (m_busModeHeld) {
        m_busModeHeld = false;
        busModeChanged(-1);
    }
    applyOuterBandTypes(upperBandsActive());

    for (C48V_zel7a* button : {onof48v, insertOnof48v, haGainGangBtn}) {
        button->renewBackground();
        button->update();
    }
    // The dials report through enabledUpdate when their state changes. The direct calls bring
    // label and background into line when it did not change.
    haGainEnabledChange(HADial->isEnabled());
    insertHaGainEnabledChange(insertHADial->isEnabled());

    // After the bind, which shows every widget it resolves: output EQ links
    // a to f for mix buses and stereo outputs, a to h for the matrices; the
    // high-pass key for outputs only.
    if (!I)
        for (int i = 6; i < 8; ++i)
            eqLinksOut[i]->setVisible(!(M || T));
    eqHPF->setVisible(!I);

    syncIOLabel(I);
    csInPatchPopup->setVisible(I);
    csOutPatchPopup->setVisible(M);
    csOutPatch2Popup->setVisible(X || T);

    updateMixPointDisplay(k);

    // Which entries handle_popupListsCreated removes depends on the kind of channel, so these two
    // lists have to be made again for the new channel. The bind does not replace this step.
    for (CPopup_zel7a* popup : {csOutPatchPopup, csOutPatch2Popup}) {
        CSearchablePopup* searchable = searchableOf(popup);
        if (searchable)
            searchable->setBusy(true);
        popup->forceDynamicListRecreation(1);
        if (searchable)
            searchable->setBusy(false);
    }

    // There is one meter point for all inputs and one for all outputs, and each handler ignores
    // the other side. Going from an input to an output therefore has to read the point again, or
    // the meter would keep the input's.
    if (I) {
        filterModeChanged(valueOf(QStringLiteral("FEkInputGate/kInputFilterType"), c));
        inputMeterModeChange(valueOf(QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"), 0));
    } else {
        outputMeterModeChange(valueOf(QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"), 0));
    }

    // QDial emits valueChanged only when the number differs, so two channels with equal gain would
    // otherwise leave the label untouched.
    slotHaDisplay(HADial->value());
}

// Refreshes the name, the pair button and the two key-in pop-ups, and returns whether the current
// channel is paired. The pair mode is a setting for the whole console and only shapes the key-in
// lists; the returned state belongs to the channel and is true for the value 1 alone. Without a
// memory API it returns false and changes nothing.
bool selectedChannel::pairModeUpdate() {
    IMemAPI* api = memAPI();
    if (!api)
        return false;
    const int c = currentChannel();
    const bool pairMode = valueOf(QStringLiteral("00kSetupPairMode/kPairMode"), 0) != 0;
    QString text;
    api->MAPI_valueText(short(c), 23, &text, nullptr, c, false, 0, 0);
    showChannelName(text);
    const bool paired =
        valueOf(QStringLiteral(
                    "FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair"),
                c) == 1;
    pair_button->setChecked(paired);
    for (CPopup_zel7a* popup : {gateSourcePopup, compKeyInPopup}) {
        fillKeyInPopup(popup, c, pairMode);
        popup->setSelectText(popup->currentSelection(), false);
    }
    return paired;
}

// The fitting starts from the font saved in init, not from the label's present one. Otherwise a
// long name would shrink the font and a short one after it would start from the shrunken size.
void selectedChannel::showChannelName(const QString& name) {
    ch_label->setText(name);
    ch_label->setFont(
        NSControls::fittedFont(m_channelNameFont, name, ch_label->contentsRect(), ch_label->alignment()));
}

void selectedChannel::cancelOpenPopups() {
    // What the user began on the channel the window leaves ends with it: open
    // choice windows close, open questions end as No, held drags let go.
    NSControls::PendingTarget::cancelWithin(this);
}

// Takes a send counted from 0, and both sends of a pair lead to the same button: 4 and 5 give
// entry 2. The test for negative numbers is needed because -1 / 2 is 0 in C++ and would find the
// first button.
COnOffButton_zel7a* selectedChannel::pairButton(int send) {
    const int entry = send / 2;
    if (send < 0 || entry >= m_pairButtons.size())
        return nullptr;
    return qobject_cast<COnOffButton_zel7a*>(m_pairButtons.at(entry));
}

// Returns the pair's first send, counted from 1: the third button, at position 2, gives 5. An
// object that is not in the list gives -1.
int selectedChannel::pairIndexOf(QObject* button) {
    for (int i = 0; i < m_pairButtons.size(); ++i)
        if (m_pairButtons.at(i) == button)
            return 2 * i + 1;
    return -1;
}

// Appending keeps the order of creation, on which pairButton and pairIndexOf rely. A null is not
// stored, since it would take up a position.
void selectedChannel::OnPairCreated(QWidget* button) {
    if (button)
        m_pairButtons.append(button);
}

void selectedChannel::OnWidgetCreated(QWidget* cell) {
    if (cell)
        m_sendDials.append(cell);
}

// Moves one binding to another address without binding the whole window again. A binding already
// on this memory API is connected to the current channel at once; any other just keeps the address
// for the next bind.
void selectedChannel::readdressProxy(TMemProxy_zel7a* proxy, const QString& namedAddress) {
    if (!proxy)
        return;
    // Not bound to the window's memory API yet: the window is setting up,
    // and the bind that ends it binds this one with the rest (bound here
    // first, a meter would be asked of the console, dropped and asked again).
    IMemAPI* api = memAPI();
    if (!api || proxy->m_memAPI != api) {
        proxy->setNamedAddress(namedAddress);
        return;
    }
    // Taken off the memory API before the address changes, so that it is not still watching the
    // old one.
    proxy->disconnectMemAPI();
    // Given the address it holds already, resolved (nobody readdressed it
    // since): bound again without resolving the address again. A channel
    // change readdresses dozens of bindings, most of them to the same address.
    const auto known = m_readdressed.constFind(proxy);
    // The recorded name alone does not prove that nothing changed. The resolved list must also
    // equal the recorded one and not be empty, and the binding must hold no newer name waiting to
    // be resolved.
    const bool same = known != m_readdressed.constEnd() && known->first == namedAddress &&
                      known->second == proxy->m_addressList.addresses && proxy->m_addressList.count > 0 &&
                      proxy->m_namedAddress == QLatin1String("VOID");
    if (!same)
        proxy->setNamedAddress(namedAddress);
    api->MAPI_bindProxy(proxy, currentChannel());
    // Recorded after the bind, when the address list belongs to the new name.
    m_readdressed.insert(proxy, {namedAddress, proxy->m_addressList.addresses});
    proxy->process(nullptr, 0, 0);
}

// Brings the pair buttons and the send cells into line with the pairs of the buses the channel
// feeds. In a pair the first cell's dial turns into the pan, while the second cell's dial is not
// touched here. For n = 4 the pair number is 2, and the cell of send 5 gets either pan address 2
// or level address 2.
void selectedChannel::syncMixPairs() {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    if (m_holdPairSync) {
        m_pairSyncHeld = true;
        return;
    }
    const int kind = channelKind(unsigned(currentChannel()));
    QString address;
    // The sends of an input go to the 24 mix buses, those of a mix bus or a
    // stereo output to the 8 matrices; a matrix has no sends.
    int end = 0;
    if (isInput(kind)) {
        address = QStringLiteral("FEkMixPair/kPair");
        end = 24;
    } else if (kind & (kMixKind | kStereoKind)) {
        address = QStringLiteral("FEkMatrixPair/kPair");
        end = 8;
    }
    for (int n = 0; n < end; n += 2) {
        const int p = n / 2;
        const bool paired = valueOf(address, n) == 1;
        if (COnOffButton_zel7a* pair = pairButton(2 * p))
            pair->setChecked(paired);
        // The grids hold 16 cells while the loop for an input runs to 24. From n = 16 on there is
        // no pair button either, and pairButton has returned null.
        if (n >= m_sendDials.size())
            continue;
        QWidget* frame = m_sendDials.at(n);
        const auto dials = frame->findChildren<CDial_zel7a*>();
        const auto labels = frame->findChildren<CLabelDisplay_zel7a*>();
        // A cell is changed only if it has exactly one dial and one label, so there is no doubt
        // which of them is meant.
        if (dials.size() == 1 && labels.size() == 1) {
            CDial_zel7a* dial = dials.first();
            readdressProxy(dial, paired ? sendPanAddress(p) : sendLevelAddress(p));
            dial->setTableId(paired ? 2 : 3);
            dial->emitValueChanges(false);
            dial->setCombinedImage(NS_Utilities::loadPixmap(sendKnobImage(paired)));
            // The label takes typed values for a level but not for a pan.
            labels.first()->setEditable(!paired);
        }
        const auto states = frame->findChildren<StateDisplayWidget_zel7a*>();
        if (states.size() == 1)
            states.first()->setValue(paired ? 1 : 0);
    }
}

// Pan mode 3 matters for a paired send of an input only. A send that is not paired has the same
// knob in each mode, and sends of outputs use the ordinary paired knob.
QString selectedChannel::sendKnobImage(bool paired) {
    if (!paired)
        return QLatin1String(kSendKnobApart);
    const int c = currentChannel();
    if (isInput(channelKind(unsigned(c))) && valueOf(QStringLiteral("FEkInputPan/kPanMode"), c) == 3)
        return QLatin1String(kSendKnobPairedWide);
    return QLatin1String(kSendKnobPaired);
}

// Follows a change of pan mode, which concerns inputs alone. The even positions are enough,
// because the first cell of a pair is the one that carries the pan.
void selectedChannel::updateSendKnobImages() {
    if (!isInput(channelKind(unsigned(currentChannel()))))
        return;
    for (int n = 0; n < 24 && n < m_sendDials.size(); n += 2) {
        const auto dials = m_sendDials.at(n)->findChildren<CDial_zel7a*>();
        if (dials.size() == 1)
            dials.first()->setCombinedImage(
                NS_Utilities::loadPixmap(sendKnobImage(valueOf(QStringLiteral("FEkMixPair/kPair"), n) == 1)));
    }
}

// Returns 2 for a send that the surround mode claims, and otherwise the bus's own fixed type. A
// mode outside 0 to 3, or no memory API, gives 0. The mode is also passed out when the caller
// supplies a place for it; without a memory API that place is left unwritten.
int selectedChannel::sendBusType(unsigned send, char* surroundMode) {
    if (!memAPI())
        return 0;
    const int mode = valueOf(QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0);
    if (surroundMode)
        *surroundMode = char(mode);
    const auto mixType = [&] { return valueOf(QStringLiteral("FEkMixType/kMixTypeFix"), int(send)); };
    if (mode == 0)
        return mixType();
    if (mode < 1 || mode > 3)
        return 0;
    // The surround buses are one run that starts at send 0 or, with the bus group set, at send 8.
    // If the mode used 6 buses, the second case would claim sends 8 to 13, and send 14 would keep
    // its own type.
    const unsigned first = valueOf(QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0) ? 8 : 0;
    const unsigned count = unsigned(NSStripParts::surroundBusCount(mode));
    if (send >= first && send < first + count)
        return 2;
    return mixType();
}

// The type of a pair's first send decides for both of its cells. Types 1 and 2 take the pre button
// away from an input's sends, while outputs keep theirs whatever the bus type.
void selectedChannel::updateSendPreButtons(int kind) {
    for (int n = 0; n < m_sendDials.size(); n += 2) {
        bool usable = true;
        if (isInput(kind)) {
            const int type = sendBusType(unsigned(n), nullptr);
            usable = type != 1 && type != 2;
        }
        showSendPrePair(m_sendDials, n, usable);
    }
}

// Both cells must exist, or neither is changed. The state display is hidden when the choice is not
// usable; the button stays visible and is disabled.
void selectedChannel::showSendPrePair(QList<QWidget*>& sendDials, int send, bool usable) {
    if (send < 0 || send + 1 >= sendDials.size())
        return;
    for (int i = 0; i < 2; ++i) {
        QWidget* frame = sendDials.at(send + i);
        const auto states = frame->findChildren<StateDisplayWidget_zel7a*>();
        if (states.size() == 1)
            states.first()->setVisible(usable);
        // List positions count from 0 and the button names from 1: position 4 holds "preButton_5".
        if (auto* pre =
                frame->findChild<COnOffButton_zel7a*>(QStringLiteral("preButton_%1").arg(send + i + 1)))
            pre->setEnabled(usable);
    }
}

// The value is ignored, because surround mode, bus group and bus type all report here and
// sendBusType reads what it needs. During the bind the call is only noted, and
// perform_channelChange makes up for it.
void selectedChannel::busModeChanged(int) {
    if (m_holdPairSync) {
        m_busModeHeld = true;
        return;
    }
    updateSendPreButtons(channelKind(unsigned(currentChannel())));
}

void selectedChannel::slotInputPanModeChanged(int mode) {
    faderStereoPan->setCombinedImage(
        NS_Utilities::loadPixmap(mode == 3 ? QStringLiteral("orv3_slch_knb_lsize_center.png")
                                           : QStringLiteral("kelv_slch__knb_center_61.png")));
    updateSendKnobImages();
}

void selectedChannel::setPan(bool shown) {
    stereoGroup->setVisible(shown);
}

void selectedChannel::setBalance(bool shown) {
    balanceGroup->setVisible(shown);
    faderBalance->triggerEmitValueChanged(false);
    balanceText->setVisible(shown);
}

// Follows a pair made or split while the channel stays the same. Inputs have no clause in the
// rule, so their balance remains hidden.
void selectedChannel::handle_pairModeChange(int value) {
    pair_button->setChecked(value == 1);
    if (!memAPI())
        return;
    const int kind = channelKind(unsigned(currentChannel()));
    const bool on = value != 0;
    setBalance((kind & kStereoKind) || ((kind & kMixKind) && on) || ((kind & kMatrixKind) && on));
}

void selectedChannel::handle_pair_mode_change(int value) {
    channelSelectPopup->forceDynamicListRecreation(value);
}

// Hides the points that do not fit the kind but does not show the others again. Those hidden for
// the previous channel return through the bind, which shows what it resolves, so this has to run
// after it.
void selectedChannel::updateMixPointDisplay(int kind) {
    if (isInput(kind)) {
        mixPrePostPoint->show();
        mixPrePostPoint->setValue(0);
        prePostOn->hide();
        postPoint->hide();
    } else if (kind & kMixKind) {
        mixPrePostPoint->show();
        mixPrePostPoint->setValue(1);
        preEq->hide();
        pointPreFader->hide();
    } else {
        mixPrePostPoint->hide();
    }
}

// Inputs and outputs have separate insert-out pop-ups, because their searches use different
// elements and offsets. Exactly one of the two is made visible.
void selectedChannel::syncIOLabel(bool input) {
    io_patchLabel->setValue(input ? 0 : 1);
    insertOutInPopup->setVisible(input);
    insertOutOutPopup->setVisible(!input);
    csInPatchPopup->removeMenuRange(137, 166);
}

// A list arrives complete each time it is made, so the trimming is repeated here for each new one.
void selectedChannel::handle_popupListsCreated(CPopup_zel7a* popup) {
    if (popup == csOutPatchPopup || popup == csOutPatch2Popup) {
        // Without the proxy the kind of channel is not known; perform_channelChange has these
        // lists made again later.
        if (!m_channelProxy)
            return;
        // The higher range goes first, which leaves the numbers of the lower one as they were.
        popup->removeMenuRange(105, 110);
        if (channelKind(unsigned(currentChannel())) & (kMatrixKind | kStereoKind))
            popup->removeMenuRange(89, 104);
    } else if (popup == insertOutInPopup || popup == insertOutOutPopup) {
        // The group sizes add up to the first entry removed, here 1 + 24 + 64 + 16 + 16 + 4 = 125.
        // The same holds for the two lists below, with 157 and 65. Sizes and range must change
        // together.
        popup->setGroupOverride(QStringLiteral("1;24;64;16;16;4"));
        popup->removeMenuRange(125, 130);
    } else if (popup == insertInPopup) {
        popup->setGroupOverride(QStringLiteral("1;48;8;64;16;16;4"));
        popup->removeMenuRange(157, 166);
    } else if (popup == faderDirectPopup) {
        popup->setGroupOverride(QStringLiteral("1;64"));
        popup->removeMenuRange(65, 70);
    }
}

// The dial's background is a widget of its own and does not follow the dial's state, so its
// picture is swapped here.
void selectedChannel::haGainEnabledChange(bool enabled) {
    HADisplay->setEnabled(enabled);
    NS_Utilities::setBackgroundPixmap(HADialBG, enabled ? m_haDialBack : m_haDialBackDisabled);
}

void selectedChannel::insertHaGainEnabledChange(bool enabled) {
    insertHADisplay->setEnabled(enabled);
    NS_Utilities::setBackgroundPixmap(insertHADialBG, enabled ? m_haDialBack : m_haDialBackDisabled);
}

// The memory API turns the dial's number into the text shown. Without one the label keeps its last
// text.
void selectedChannel::slotHaDisplay(int value) {
    IMemAPI* api = memAPI();
    if (!api)
        return;
    QString text;
    api->MAPI_valueText(0, -3, &text, nullptr, value, false, 0, 0);
    HADisplay->setText(text);
}

// The set-up notifier reports whatever channel is shown. While that is an output the input point
// is ignored, and perform_channelChange reads it when an input returns.
void selectedChannel::inputMeterModeChange(int point) {
    if (isInput(channelKind(unsigned(currentChannel()))))
        setFaderMeterPoint(point);
}

void selectedChannel::outputMeterModeChange(int point) {
    if (!isInput(channelKind(unsigned(currentChannel()))))
        setFaderMeterPoint(point);
}

// A point for which faderMeterPoint has no address leaves the meter where it is.
void selectedChannel::setFaderMeterPoint(int point) {
    if (const char* address = faderMeterPoint(point))
        readdressProxy(faderMeter, QLatin1String(address));
}

// Undoes postInitialize while the memory API is still there. The searches let go of the channel
// proxy first, since it is deleted with the window's notifiers further down.
void selectedChannel::releaseMemAPIBindings() {
    // Every pointer is cleared before its object goes: a handler that runs
    // meanwhile finds nothing to read.
    for (CSearchablePopup* searchable : m_searchables)
        searchable->setValueSource(nullptr);
    for (CPopup_zel7a* popup : {csOutPatchPopup, csOutPatch2Popup, csInPatchPopup, faderDirectPopup,
                                insertOutInPopup, insertOutOutPopup, insertInPopup}) {
        // The confirmation is held through an interface, so the cast finds the QObject behind it.
        // If there is none the result is null, and deleting null does nothing.
        auto* confirmation = dynamic_cast<QObject*>(popup->userConfirmAction());
        popup->setUserConfirmAction(nullptr);
        delete confirmation;
    }
    // The proxy is a notifier and a child of the window, so the loop below deletes it. With the
    // pointer cleared, currentChannel answers 0 from here on.
    m_channelProxy = nullptr;
    // The kept readers unbind from the memory API while it is still there.
    m_readers.clear();
    m_band1Type = m_band4Type = m_band5Type = m_band8Type = nullptr;
    m_dcaNotifier = m_muteNotifier = nullptr;
    // postInitialize makes its notifiers children of the window, one of the
    // channel pop-up and the name observer one of the name field; each
    // unregisters itself as it goes.
    for (QObject* owner : {static_cast<QObject*>(this), static_cast<QObject*>(channelSelectPopup)})
        qDeleteAll(owner->findChildren<CSimpleNotifier_zel7a*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(customname_display->findChildren<TNameObserver_zel7a*>(Qt::FindDirectChildrenOnly));
}

// With null as the answer, postInitialize and the handlers that need a memory API return early,
// and the window stays a form without values.
IMemAPI* selectedChannel::memAPI() {
    return nullptr;
}

// postInitialize alone asks this, so a different answer later takes effect at the next set-up.
bool selectedChannel::isLocked() {
    return false;
}

} // namespace NSSelectedChannel
