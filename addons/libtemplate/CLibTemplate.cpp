/*
 * Builds and runs the library window with its two panes, the console's library and a library file,
 * for one library kind at a time. The constructor makes the widgets, goSetupWindow then fills both
 * lists and sets the rules of the kind, and finishSetup, which depends on the kind set there,
 * connects the rest. The Main...Event methods pass each command to the pane with the keyboard
 * focus. Console values such as the selected rack and the number of active effect racks decide
 * whether store and recall are enabled, and notifiers have the buttons judged again when those
 * change.
 */
#include "addons/libtemplate/CLibTemplate.h"

#include "addons/libtemplate/LibTemplateFormParts.h"

#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/TNameObserver_zel7a.h"
#include "platform/utilities/NS_Utilities.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using NSLibTemplateForm::makeButton;
using NSLibTemplateForm::withFamily;

namespace {

// These numbers are compared with the kind passed to goSetupWindow; a kind not named here takes
// the default branch there and gets no rack buttons.
constexpr int kInputPatch = 1;
constexpr int kOutputPatch = 2;
constexpr int kOutputEQ = 6;
constexpr int kGraphicEQ = 9;
constexpr int kEffect = 10;
constexpr int kHeadAmp = 11;
constexpr int kGEQRackButtons = 20;
constexpr int kEffectRackButtons = 8;
constexpr int kRackButtonColumns = 2;

const char kGEQRack[] = "00kBackupKeySelect/kKeySelectGEQ";
const char kEffRack[] = "00kBackupKeySelect/kKeySelectEff";
const char kActiveRacks[] = "00kNumActiveFx/kActiveFx";

int value(IMemAPI* memAPI, int module, int parameter, int channel) {
    // The result is narrowed to a signed 16-bit number; without a memory API every parameter reads
    // as 0.
    return memAPI
               ? short(memAPI->MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr))
               : 0;
}
int selectedGEQRack(IMemAPI* memAPI) {
    return value(memAPI, NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectGEQ, 0);
}
int selectedEffectRack(IMemAPI* memAPI) {
    return value(memAPI, NSMapModule::kBackupKeySelect, NSMapParam::kBackupKeySelect::kKeySelectEff, 0);
}
int activeEffectRacks(IMemAPI* memAPI) {
    return value(memAPI, NSMapModule::kNumActiveFx, NSMapParam::kNumActiveFx::kActiveFx, 0);
}

// The rack of the target the operation running was begun on (CBaseListItem::HeldTarget), else
// the one the console selects now.
int operationRack(const QWidget* window, int selectedNow) {
    // A held target goes before the current selection, so an operation stays on the rack it began
    // on even if another rack is selected on the console meanwhile.
    const CBaseListItem::HeldTarget* held = CBaseListItem::HeldTarget::of(window);
    return held && held->target() != NSLibraryTarget::kNone ? NSLibraryTarget::channelOf(held->target())
                                                            : selectedNow;
}

QString kindRefusal() {
    return QStringLiteral("Different Kinds of Data");
}

} // namespace

// ---- guards

bool LoadLockPred::check() {
    // The focused widget is noted before the message box takes the focus and gets it back
    // afterwards, since the commands of the window go to the list that has the focus. Without an
    // interface to ask, the check passes.
    QWidget* focus = QApplication::focusWidget();
    if (!m_memAPI || !m_memAPI->MAPI_isLoadLocked())
        return true;
    NS_Utilities::userPrompts().message(QMessageBox::Critical, m_parent, QStringLiteral("ZEL7A"), m_message,
                                        QMessageBox::Ok, QMessageBox::Ok);
    if (focus)
        focus->setFocus();
    return false;
}

BulkSendOperationAllowPred::BulkSendOperationAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(
          memAPI, parent,
          QStringLiteral("Can't copy/move/undo scene/library data while ORV3 and ZEL7A are cascaded or load "
                         "locked.")) {}

StoreAllowPred::StoreAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(
          memAPI, parent,
          QStringLiteral("Can't multiple store scene/library data while ORV3 and ZEL7A are cascaded or load "
                         "locked.")) {}

bool StoreAllowPred::isAllowed(QList<QTreeWidgetItem*>& selectedRows) {
    // A store of one row, or of none, passes without the lock being asked; from two rows on the
    // lock decides and may show its message.
    return selectedRows.size() < 2 || m_lock.check();
}

UndoAllowPred::UndoAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(
          memAPI, parent,
          QStringLiteral("Can't copy/move/undo scene/library data while ORV3 and ZEL7A are cascaded or load "
                         "locked.")) {}

ClearAllowPred::ClearAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(memAPI, parent,
             QStringLiteral(
                 "Can't clear scene/library data while ORV3 and ZEL7A are cascaded or load locked.")) {}

bool StoreRecallButtonEnablePred_EffectLibrary::isEnabled(const std::vector<CListWidgeItem_zel7a*>&) {
    // Racks count from 0: with 4 active effect racks, racks 0 to 3 enable the buttons and rack 4
    // doesn't. Without a memory API both sides are 0, so the buttons stay disabled.
    return selectedEffectRack(m_memAPI) < activeEffectRacks(m_memAPI);
}

bool StoreRecallButtonEnablePred_EQLibrary::isEnabled(const std::vector<CListWidgeItem_zel7a*>&) {
    // Each active effect rack takes one from the 20 graphic EQ racks, from the top down: with 4
    // active, racks 0 to 15 enable the buttons and 16 to 19 don't.
    return selectedGEQRack(m_memAPI) < kGEQRackButtons - activeEffectRacks(m_memAPI);
}

bool StoreRecallButtonEnablePred_OutputEQLibrary::isEnabled(const std::vector<CListWidgeItem_zel7a*>& rows) {
    IMemAPIxtnd* x = m_memAPI ? m_memAPI->MAPI_extension(nullptr) : nullptr;
    // The rack limit counts only while the output EQ library flag is set. With the flag at 0, or
    // without the extension, the buttons are enabled whatever rack is selected.
    if (!x || x->MAPI_outEQLibraryFlag() == 0)
        return true;
    return StoreRecallButtonEnablePred_EQLibrary::isEnabled(rows);
}

// Sets the checks for copying, moving, storing, clearing and undoing in one list. Without an
// extension interface x is null, and the load lock check then lets everything pass.
void guardConsoleList(CListWidge_zel7a* list, IMemAPI* memAPI, QWidget* parent) {
    IMemAPIxtnd* x = memAPI ? memAPI->MAPI_extension(nullptr) : nullptr;
    list->setDragCopyAllowPred(new BulkSendOperationAllowPred(x, parent));
    list->setDragMoveAllowPred(new BulkSendOperationAllowPred(x, parent));
    list->setStoreAllowPred(new StoreAllowPred(x, parent));
    list->setClearAllowPred(new ClearAllowPred(x, parent));
    list->setUndoAllowPred(new UndoAllowPred(x, parent));
}

// ---- the form

CLibTemplate::CLibTemplate(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CLibTemplateForm(parent, flags) {
    if (name)
        setObjectName(QLatin1String(name));
    setFont(withFamily(font(), "Kestrine Dot Font 1"));
    NSLibTemplateForm::paintBackground(this);

    CLibTemplateLayout = new QGridLayout(this);
    CLibTemplateLayout->setObjectName(QStringLiteral("CLibTemplateLayout"));
    QVBoxLayout* buttons = buildFormWidgets(
        this, CLibTemplateLayout,
        [this](QFrame* pane) {
            return cListFile = NSLibTemplateForm::makeList<CListWidge_zel7a>(pane, "cListFile");
        },
        [this](QFrame* pane) {
            return cListInternal = NSLibTemplateForm::makeList<CListWidge_zel7a>(pane, "cListInternal");
        });
    onoffEQ = makeButton(frame62, "onoffEQ", "kelv_lib_nsw_output_eq.png", 3, false, true, QSize(72, 18));
    onoffPEQ = makeButton(frame62, "onoffPEQ", "kelv_lib_nsw_peq.png", 3, false, true, QSize(72, 18));
    onoffEQ->setCheckable(true);
    onoffPEQ->setCheckable(true);
    // The clip values lie one above the values the mode holder takes in finishSetup: 0 there
    // belongs to onoffEQ with 1, and 1 to onoffPEQ with 2.
    onoffEQ->setBoolClipValue(1);
    onoffPEQ->setBoolClipValue(2);
    onoffEQ->setUndoEnable(false);
    onoffPEQ->setUndoEnable(false);
    NSLibTemplateForm::placeButtons(
        buttons, {onoffProtect, onoffUndo, onoffClear, onoffRecall, onoffEQ, onoffPEQ, onoffStore});
    wsModuleButtons = new QStackedWidget(frame62);
    wsModuleButtons->setObjectName(QStringLiteral("wsModuleButtons"));
    pageGEQModuleButtons = new QWidget(wsModuleButtons);
    pageGEQModuleButtons->setObjectName(QStringLiteral("pageGEQModuleButtons"));
    pageEffModuleButtons = new QWidget(wsModuleButtons);
    pageEffModuleButtons->setObjectName(QStringLiteral("pageEffModuleButtons"));
    auto fillRacks = [](QWidget* page, const char* prefix, int count) {
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        for (int n = 1; n <= count; ++n) {
            // The object name, such as "geq_5", is the key by which languageChange finds the
            // button again, so the prefixes must agree in both places.
            const QByteArray name = QByteArray(prefix) + QByteArray::number(n);
            const QByteArray picture = QStringLiteral("scne_nsw_%1.png").arg(n).toLatin1();
            auto* rack =
                makeButton(page, name.constData(), picture.constData(), 4, false, true, QSize(34, 16));
            rack->setCheckable(true);
            rack->setBoolClipValue(n);
            // Buttons fill the grid row by row from number 1: number 5 lands in row 2, column 0.
            grid->addWidget(rack, (n - 1) / kRackButtonColumns, (n - 1) % kRackButtonColumns);
        }
        // The row count is the index of the first row below the buttons, so an empty row takes the
        // spare height and the buttons stay together at the top.
        grid->setRowStretch(grid->rowCount(), 1);
    };
    fillRacks(pageGEQModuleButtons, "geq_", kGEQRackButtons);
    fillRacks(pageEffModuleButtons, "eff_", kEffectRackButtons);
    wsModuleButtons->addWidget(pageGEQModuleButtons);
    wsModuleButtons->addWidget(pageEffModuleButtons);
    buttons->addWidget(wsModuleButtons, 0, Qt::AlignHCenter);
    buttons->addStretch(1);

    // This has to follow the making of the rack buttons: it finds them by name and gives them
    // their console addresses, which they get nowhere else in this class.
    languageChange();
    sizeForm(this);
    connectButtons();

    setTabOrder(cListFile, cListInternal);
    setTabOrder(cListInternal, lblDisplay);
    setupFileNameFont();
}

CLibTemplate::~CLibTemplate() {
    // The rows of the file pane point at the library file: they go first.
    cListFile->clear();
}

// Also puts the window in its state before setup: kind -1 matches no library kind, and without a
// mode holder rackCheck doesn't refuse an output EQ operation.
void CLibTemplate::setupFileNameFont() {
    setFileNameFont();
    m_modeHolder = nullptr;
    m_kind = -1;
}

void CLibTemplate::languageChange() {
    nameForm(this);
    // The texts are cleared after nameForm has run, so whatever text it gave a button doesn't stay
    // beside the picture.
    for (COnOffButton_zel7a* b : findChildren<COnOffButton_zel7a*>())
        b->setText(QString());
    // All the rack buttons of a page share one address and differ only in their clip value, the
    // rack number counted from 1.
    for (int n = 1; n <= kGEQRackButtons; ++n)
        if (auto* b = findChild<COnOffButton_zel7a*>(QStringLiteral("geq_%1").arg(n)))
            b->setNamedAddress(QLatin1String(kGEQRack));
    for (int n = 1; n <= kEffectRackButtons; ++n)
        if (auto* b = findChild<COnOffButton_zel7a*>(QStringLiteral("eff_%1").arg(n)))
            b->setNamedAddress(QLatin1String(kEffRack));
}

IMemAPI* CLibTemplate::currentMemAPI() {
    // The API from memAPI() goes first; the one handed to goSetupWindow serves as long as memAPI()
    // returns none.
    return memAPI() ? memAPI() : m_setupMemAPI;
}

IMemAPIxtnd* CLibTemplate::extension() {
    IMemAPI* api = currentMemAPI();
    return api ? api->MAPI_extension(nullptr) : nullptr;
}

// Columns are set before the rows come, then the console pane is filled, then the file pane, and
// last the rules of the kind are applied. The kind and the API are stored first because later
// steps and the slots read them.
void CLibTemplate::goSetupWindow(IMemAPI* api, unsigned int kind, const QString& titles, const QString& sizes,
                                 bool fixedWidth, bool protect) {
    m_kind = int(kind);
    m_setupMemAPI = api;
    if (fixedWidth) {
        for (CListWidge_zel7a* list : {cListInternal, cListFile}) {
            list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }
    for (CListWidge_zel7a* list : {cListInternal, cListFile}) {
        list->header()->setEnabled(false);
        list->setColTitles(titles);
        list->setColSizes(sizes);
    }
    // Console pane.
    m_console.memAPI = api;
    // The API and the list are in place before populate, which gets only the kind.
    m_console.setList(cListInternal);
    m_console.populate(m_kind);
    bindOperations(cListInternal, protect);
    if (!protect)
        onoffProtect->hide();
    // File pane.
    m_file.setListWidget(cListFile);
    m_file.setMemAPI(api);
    m_file.setFileNameDisplay(lblDisplay);
    m_file.setLibraryKind(m_kind);
    showLibraryFile(m_file);
    bindOperations(cListFile, protect);
    // Each list is told of its counterpart, in both directions, once both panes are set up.
    cListFile->oppositeList = cListInternal;
    cListInternal->oppositeList = cListFile;
    // Only the effect kind gets an observer below; for the others the null pointer makes storing,
    // effectNameChanged and stored do nothing.
    m_effectName = nullptr;

    // The enable predicates compare the selected rack with the number of active effect racks, so a
    // change in either one must have the buttons judged again.
    auto rackNotifiers = [this, api](const char* rack) {
        if (!api)
            return;
        CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(kActiveRacks), 0, SLOT(updateButtonStatus()));
        CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(rack), 0, SLOT(updateButtonStatus()));
    };
    switch (m_kind) {
    case kInputPatch:
    case kOutputPatch:
    case kHeadAmp:
        cListInternal->setDragMoveAllowed(false);
        wsModuleButtons->hide();
        break;
    case kOutputEQ:
        wsModuleButtons->setCurrentWidget(pageGEQModuleButtons);
        // The output EQ predicate reads the library flag at each call, so a switch between the two
        // modes needs no new predicates.
        cListFile->setStoreButtonEnablePred(new StoreRecallButtonEnablePred_OutputEQLibrary(api));
        cListFile->setRecallButtonEnablePred(new StoreRecallButtonEnablePred_OutputEQLibrary(api));
        cListInternal->setStoreButtonEnablePred(new StoreRecallButtonEnablePred_OutputEQLibrary(api));
        cListInternal->setRecallButtonEnablePred(new StoreRecallButtonEnablePred_OutputEQLibrary(api));
        rackNotifiers(kGEQRack);
        break;
    case kGraphicEQ:
        wsModuleButtons->setCurrentWidget(pageGEQModuleButtons);
        cListFile->setStoreButtonEnablePred(new StoreRecallButtonEnablePred_EQLibrary(api));
        cListFile->setRecallButtonEnablePred(new StoreRecallButtonEnablePred_EQLibrary(api));
        cListInternal->setStoreButtonEnablePred(new StoreRecallButtonEnablePred_EQLibrary(api));
        cListInternal->setRecallButtonEnablePred(new StoreRecallButtonEnablePred_EQLibrary(api));
        rackNotifiers(kGEQRack);
        break;
    case kEffect:
        wsModuleButtons->setCurrentWidget(pageEffModuleButtons);
        // The observer gets its address in storing, for the rack of the store then running.
        m_effectName = new TNameObserver_zel7a(this, QString(), 0, 16);
        // Both panes are connected, as a store from either one goes through the same saving and
        // restoring of the effect title.
        connect(cListInternal, &CListWidge_zel7a::storing, this, &CLibTemplate::storing);
        connect(cListInternal, &CListWidge_zel7a::stored, this, &CLibTemplate::stored);
        connect(cListFile, &CListWidge_zel7a::storing, this, &CLibTemplate::storing);
        connect(cListFile, &CListWidge_zel7a::stored, this, &CLibTemplate::stored);
        cListFile->setStoreButtonEnablePred(new StoreRecallButtonEnablePred_EffectLibrary(api));
        cListFile->setRecallButtonEnablePred(new StoreRecallButtonEnablePred_EffectLibrary(api));
        cListInternal->setStoreButtonEnablePred(new StoreRecallButtonEnablePred_EffectLibrary(api));
        cListInternal->setRecallButtonEnablePred(new StoreRecallButtonEnablePred_EffectLibrary(api));
        rackNotifiers(kEffRack);
        break;
    default:
        wsModuleButtons->hide();
        break;
    }
    guardConsoleList(cListInternal, api, this);
}

// Runs after goSetupWindow, as it reads m_kind and needs the lists filled. It goes by memAPI()
// alone and not by the API kept from the setup.
void CLibTemplate::finishSetup() {
    IMemAPI* api = memAPI();
    if (api)
        api->MAPI_signalSlot(SIGNAL(synchronized()), this, SLOT(synchronized()), true);
    cListFile->slotSelectionChanged();
    if (m_kind == kOutputEQ && api) {
        m_modeHolder = CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(kEffRack), -1,
                                                     SLOT(outEQLibPEQChanged(int)));
        // As a child of the window the mode holder lives as long as the window, which the two
        // click handlers below rely on when they use m_modeHolder.
        m_modeHolder->setParent(this);
        onoffPEQ->setSelectionObject(m_modeHolder);
        onoffEQ->setSelectionObject(m_modeHolder);
        connect(m_modeHolder, &CSimpleNotifier_zel7a::valueChanged, onoffPEQ,
                &COnOffButton_zel7a::setNonBoolValue);
        connect(m_modeHolder, &CSimpleNotifier_zel7a::valueChanged, onoffEQ,
                &COnOffButton_zel7a::setNonBoolValue);
        // A click only sets the mode holder, 0 for EQ and 1 for PEQ; the buttons and the library
        // flag follow from its change.
        connect(onoffEQ, &QAbstractButton::clicked, this, [this] { m_modeHolder->setValue(0); });
        connect(onoffPEQ, &QAbstractButton::clicked, this, [this] { m_modeHolder->setValue(1); });
        if (IMemAPIxtnd* x = api->MAPI_extension(nullptr))
            m_modeHolder->setValue(x->MAPI_outEQLibraryFlag() != 0 ? 1 : 0);
    } else if (m_kind != kOutputEQ) {
        onoffPEQ->hide();
        onoffEQ->hide();
    }
    NSLibTemplateForm::selectFirstRowsUnfocused({cListFile, cListInternal});
}

// Tells whether the type of the rack fits the library, and shows a message if it doesn't. Kinds
// other than output EQ and graphic EQ pass without a look at the rack.
bool CLibTemplate::rackCheck() {
    if (m_kind != kOutputEQ && m_kind != kGraphicEQ)
        return true;
    IMemAPI* api = currentMemAPI();
    const int rack = operationRack(this, selectedGEQRack(api));
    const int peq = value(api, NSMapModule::kGeqPeq, NSMapParam::kGeqPeq::kPeqSelected, rack);
    // A graphic EQ library refuses a rack set to PEQ. The output EQ library refuses only a rack
    // not set to PEQ while the mode holder is 1; with the holder at 0 either rack type passes.
    const bool refuse =
        m_kind == kGraphicEQ ? peq != 0 : (peq == 0 && m_modeHolder && m_modeHolder->getValue() == 1);
    if (!refuse)
        return true;
    NS_Utilities::userPrompts().message(QMessageBox::Critical, this, QStringLiteral("ZEL7A"), kindRefusal(),
                                        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void CLibTemplate::MainStoreEvent() {
    // The rack is checked before the focus is looked at, so a refusal stops the store in both
    // panes. If neither list has the focus, nothing is stored.
    if (!rackCheck())
        return;
    if (cListInternal->hasFocus())
        cListInternal->Store();
    else if (cListFile->hasFocus())
        m_file.Store();
}

void CLibTemplate::MainRecallEvent() {
    // A recall follows the same rule as a store: first the rack check, then the pane with the
    // focus.
    if (!rackCheck())
        return;
    if (cListInternal->hasFocus())
        cListInternal->Recall();
    else if (cListFile->hasFocus())
        m_file.Recall();
}

void CLibTemplate::MainClearEvent() {
    if (cListInternal->hasFocus())
        cListInternal->Clear();
    else if (cListFile->hasFocus())
        m_file.Clear();
}

void CLibTemplate::MainUndoEvent() {
    // Unlike the other commands, undo goes to the console list when neither list has the focus.
    if (!cListInternal->hasFocus() && cListFile->hasFocus())
        m_file.Undo();
    else
        cListInternal->Undo(true);
}

void CLibTemplate::MainProtectEvent() {
    if (cListInternal->hasFocus())
        cListInternal->Protect();
    else if (cListFile->hasFocus())
        m_file.Protect();
}

void CLibTemplate::fileStep(FileStep step) {
    run(m_file, step);
}

// Has the focused list go through its selection handling again, by which the enable predicates are
// asked anew. The rack notifiers from goSetupWindow call it.
void CLibTemplate::updateButtonStatus() {
    if (cListInternal->hasFocus())
        cListInternal->slotSelectionChanged();
    else if (cListFile->hasFocus())
        cListFile->slotSelectionChanged();
}

void CLibTemplate::synchronized() {
    reevaluateButtons();
}

void CLibTemplate::outEQLibPEQChanged(int v) {
    // The flag stored here is the one StoreRecallButtonEnablePred_OutputEQLibrary reads: in PEQ
    // mode the rack limit applies and the rack buttons can be used, in EQ mode neither.
    if (IMemAPIxtnd* x = extension())
        x->MAPI_setOutEQLibraryFlag(v != 0 ? 1 : 0);
    pageGEQModuleButtons->setEnabled(v != 0);
}

// Runs before an effect library store and saves the title of the rack concerned, so that
// effectNameChanged can put it back if the store changes it.
void CLibTemplate::storing(CListWidgeItem*) {
    IMemAPI* api = currentMemAPI();
    if (!m_effectName || !api)
        return;
    const int rack = operationRack(this, selectedEffectRack(api));
    // The slot is disconnected before the observer moves to another rack, as the title read from
    // there would otherwise look like a change made by the store.
    disconnect(m_effectName, nullptr, this, nullptr);
    // The rack number leads the address as two hexadecimal digits: rack 3 gives
    // "03kEffect/kTitle1", rack 10 gives "0a" in front.
    m_effectName->setNamedAddress(
        QStringLiteral("%1kEffect/kTitle1").arg(rack & 0xFF, 2, 16, QLatin1Char('0')));
    api->MAPI_bindProxy(m_effectName, rack);
    // The title is read once the observer is bound to the rack, and only a change the store
    // makes after this point is written back.
    m_savedEffectName = m_effectName->getName();
    connect(m_effectName, SIGNAL(nameChange(QString)), this, SLOT(effectNameChanged(QString)));
}

void CLibTemplate::effectNameChanged(const QString& name) {
    if (!m_effectName)
        return;
    // Disconnecting first makes this work once per store and keeps the title written back below
    // from calling the slot again.
    disconnect(m_effectName, nullptr, this, nullptr);
    if (name != m_savedEffectName)
        m_effectName->setLongName(m_savedEffectName);
}

// Runs when the store is done and writes the saved title into column 1 of the stored row, so the
// row shows the title the rack had before the store.
void CLibTemplate::stored(CListWidgeItem* row) {
    if (row && m_effectName)
        row->setColumnText(1, m_savedEffectName);
}
