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
#include <QCloseEvent>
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
    return memAPI ? short(memAPI->MAPI_getValue(short(module), short(parameter), short(channel), false, nullptr)) : 0;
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

QString kindRefusal() {
    return QStringLiteral("Different Kinds of Data");
}

} // namespace

// ---- guards

bool LoadLockPred::check() {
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
    : m_lock(memAPI, parent,
             QStringLiteral("Can't copy/move/undo scene/library data while ORV3 and ZEL7A are cascaded or load "
                            "locked.")) {}

StoreAllowPred::StoreAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(memAPI, parent,
             QStringLiteral("Can't multiple store scene/library data while ORV3 and ZEL7A are cascaded or load "
                            "locked.")) {}

bool StoreAllowPred::isAllowed(QList<QTreeWidgetItem*>& selectedRows) {
    return selectedRows.size() < 2 || m_lock.check();
}

UndoAllowPred::UndoAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(memAPI, parent,
             QStringLiteral("Can't copy/move/undo scene/library data while ORV3 and ZEL7A are cascaded or load "
                            "locked.")) {}

ClearAllowPred::ClearAllowPred(IMemAPIxtnd* memAPI, QWidget* parent)
    : m_lock(memAPI, parent,
             QStringLiteral("Can't clear scene/library data while ORV3 and ZEL7A are cascaded or load locked.")) {}

bool StoreRecallButtonEnablePred_EffectLibrary::isEnabled(const std::vector<CListWidgeItem_zel7a*>&) {
    return selectedEffectRack(m_memAPI) < activeEffectRacks(m_memAPI);
}

bool StoreRecallButtonEnablePred_EQLibrary::isEnabled(const std::vector<CListWidgeItem_zel7a*>&) {
    return selectedGEQRack(m_memAPI) < kGEQRackButtons - activeEffectRacks(m_memAPI);
}

bool StoreRecallButtonEnablePred_OutputEQLibrary::isEnabled(const std::vector<CListWidgeItem_zel7a*>& rows) {
    IMemAPIxtnd* x = m_memAPI ? m_memAPI->MAPI_extension(nullptr) : nullptr;
    if (!x || x->MAPI_outEQLibraryFlag() == 0)
        return true;
    return StoreRecallButtonEnablePred_EQLibrary::isEnabled(rows);
}

// ---- the form

CLibTemplate::CLibTemplate(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    if (name)
        setObjectName(QLatin1String(name));
    setFont(withFamily(font(), "Kestrine Dot Font 1"));
    NSLibTemplateForm::paintBackground(this);

    CLibTemplateLayout = new QGridLayout(this);
    CLibTemplateLayout->setObjectName(QStringLiteral("CLibTemplateLayout"));
    CLibTemplateLayout->setContentsMargins(4, 4, 4, 4);
    splitter5 = new QSplitter(Qt::Horizontal, this);
    splitter5->setObjectName(QStringLiteral("splitter5"));

    // File pane: the file bar, the list, the title.
    frame82 = new QFrame(splitter5);
    frame82->setObjectName(QStringLiteral("frame82"));
    auto* fileColumn = new QVBoxLayout(frame82);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    fileColumn->setSpacing(2);
    frame5 = NSLibTemplateForm::makeFileBar(frame82, &lblDisplay, &onoffFileOpen, &onoffFileSave, &onoffFileSaveAs,
                                            &onoffFileClose);
    fileColumn->addWidget(frame5);
    cListFile = NSLibTemplateForm::makeList<CListWidge_zel7a>(frame82, "cListFile");
    fileColumn->addWidget(cListFile, 1);
    textLabel1 = new QLabel(frame82);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setFont(withFamily(textLabel1->font(), "Kestrine Dot Font 3"));
    fileColumn->addWidget(textLabel1);

    // Console pane: a spacer as high as the file bar, the list, the title.
    frame82_2 = new QFrame(splitter5);
    frame82_2->setObjectName(QStringLiteral("frame82_2"));
    auto* consoleColumn = new QVBoxLayout(frame82_2);
    consoleColumn->setContentsMargins(0, 0, 0, 0);
    consoleColumn->setSpacing(2);
    consoleColumn->addSpacing(40);
    cListInternal = NSLibTemplateForm::makeList<CListWidge_zel7a>(frame82_2, "cListInternal");
    consoleColumn->addWidget(cListInternal, 1);
    textLabel2 = new QLabel(frame82_2);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel2->setFont(withFamily(textLabel2->font(), "Kestrine Dot Font 3"));
    consoleColumn->addWidget(textLabel2);

    // The button column.
    frame62 = new QFrame(this);
    frame62->setObjectName(QStringLiteral("frame62"));
    auto* buttons = new QVBoxLayout(frame62);
    buttons->setContentsMargins(2, 42, 2, 2);
    buttons->setSpacing(4);
    const QSize operation(72, 22);
    onoffProtect = makeButton(frame62, "onoffProtect", "scne_nsw_protect.png", 4, true, true, operation);
    onoffUndo = makeButton(frame62, "onoffUndo", "scne_psw_undo.png", 4, true, true, operation);
    onoffClear = makeButton(frame62, "onoffClear", "scne_psw_clear.png", 4, true, true, operation);
    onoffRecall = makeButton(frame62, "onoffRecall", "scne_psw_recall.png", 4, true, true, operation);
    onoffEQ = makeButton(frame62, "onoffEQ", "kelv_lib_nsw_output_eq.png", 3, false, true, QSize(72, 18));
    onoffPEQ = makeButton(frame62, "onoffPEQ", "kelv_lib_nsw_peq.png", 3, false, true, QSize(72, 18));
    onoffEQ->setCheckable(true);
    onoffPEQ->setCheckable(true);
    onoffEQ->setBoolClipValue(1);
    onoffPEQ->setBoolClipValue(2);
    onoffEQ->setUndoEnable(false);
    onoffPEQ->setUndoEnable(false);
    onoffStore = makeButton(frame62, "onoffStore", "scne_psw_store.png", 4, true, true, operation);
    for (QWidget* w : {static_cast<QWidget*>(onoffProtect), static_cast<QWidget*>(onoffUndo),
                       static_cast<QWidget*>(onoffClear), static_cast<QWidget*>(onoffRecall),
                       static_cast<QWidget*>(onoffEQ), static_cast<QWidget*>(onoffPEQ),
                       static_cast<QWidget*>(onoffStore)})
        buttons->addWidget(w, 0, Qt::AlignHCenter);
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
            const QByteArray name = QByteArray(prefix) + QByteArray::number(n);
            const QByteArray picture = QStringLiteral("scne_nsw_%1.png").arg(n).toLatin1();
            auto* rack = makeButton(page, name.constData(), picture.constData(), 4, false, true, QSize(34, 16));
            rack->setCheckable(true);
            rack->setBoolClipValue(n);
            grid->addWidget(rack, (n - 1) / kRackButtonColumns, (n - 1) % kRackButtonColumns);
        }
        grid->setRowStretch(grid->rowCount(), 1);
    };
    fillRacks(pageGEQModuleButtons, "geq_", kGEQRackButtons);
    fillRacks(pageEffModuleButtons, "eff_", kEffectRackButtons);
    wsModuleButtons->addWidget(pageGEQModuleButtons);
    wsModuleButtons->addWidget(pageEffModuleButtons);
    buttons->addWidget(wsModuleButtons, 0, Qt::AlignHCenter);
    buttons->addStretch(1);
    frame62->setFixedWidth(80);

    CLibTemplateLayout->addWidget(splitter5, 0, 0);
    CLibTemplateLayout->addWidget(frame62, 0, 1);

    languageChange();
    setMinimumSize(815, 220);
    resize(QSize(815, 538).expandedTo(minimumSizeHint()));

    connect(onoffFileOpen, &QAbstractButton::clicked, this, &CLibTemplate::FileOpenEvent);
    connect(onoffFileClose, &QAbstractButton::clicked, this, &CLibTemplate::FileCloseEvent);
    connect(onoffFileSave, &QAbstractButton::clicked, this, &CLibTemplate::FileSaveEvent);
    connect(onoffFileSaveAs, &QAbstractButton::clicked, this, &CLibTemplate::FileSaveAsEvent);
    connect(onoffStore, &QAbstractButton::clicked, this, &CLibTemplate::MainStoreEvent);
    connect(onoffRecall, &QAbstractButton::clicked, this, &CLibTemplate::MainRecallEvent);
    connect(onoffClear, &QAbstractButton::clicked, this, &CLibTemplate::MainClearEvent);
    connect(onoffUndo, &QAbstractButton::clicked, this, &CLibTemplate::MainUndoEvent);
    connect(onoffProtect, &QAbstractButton::clicked, this, &CLibTemplate::MainProtectEvent);

    setTabOrder(cListFile, cListInternal);
    setTabOrder(cListInternal, lblDisplay);
    setupFileNameFont();
}

CLibTemplate::~CLibTemplate() {
    // The rows of the file pane point at the library file: they go first.
    cListFile->clear();
}

void CLibTemplate::setupFileNameFont() {
    lblDisplay->setFont(withFamily(lblDisplay->font(), "Kestrine Dot Font 3", 8));
    m_modeHolder = nullptr;
    m_kind = -1;
}

void CLibTemplate::languageChange() {
    setWindowTitle(QStringLiteral("Scene"));
    textLabel1->setText(QStringLiteral("<b>FILE</b>"));
    textLabel2->setText(QStringLiteral("<b>INTERNAL DATA</b>"));
    for (COnOffButton_zel7a* b : findChildren<COnOffButton_zel7a*>())
        b->setText(QString());
    for (int n = 1; n <= kGEQRackButtons; ++n)
        if (auto* b = findChild<COnOffButton_zel7a*>(QStringLiteral("geq_%1").arg(n)))
            b->setNamedAddress(QLatin1String(kGEQRack));
    for (int n = 1; n <= kEffectRackButtons; ++n)
        if (auto* b = findChild<COnOffButton_zel7a*>(QStringLiteral("eff_%1").arg(n)))
            b->setNamedAddress(QLatin1String(kEffRack));
}

IMemAPIxtnd* CLibTemplate::extension() {
    IMemAPI* api = memAPI() ? memAPI() : m_setupMemAPI;
    return api ? api->MAPI_extension(nullptr) : nullptr;
}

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
    m_console.setList(cListInternal);
    m_console.populate(m_kind);
    cListInternal->setStore(onoffStore);
    cListInternal->setRecall(onoffRecall);
    cListInternal->setClear(onoffClear);
    cListInternal->setUndo(onoffUndo);
    if (protect)
        cListInternal->setProtect(onoffProtect);
    else
        onoffProtect->hide();
    // File pane.
    m_file.setListWidget(cListFile);
    m_file.setMemAPI(api);
    m_file.setFileNameDisplay(lblDisplay);
    m_file.setLibraryKind(m_kind);
    cListFile->setStore(onoffStore);
    cListFile->setRecall(onoffRecall);
    cListFile->setClear(onoffClear);
    cListFile->setUndo(onoffUndo);
    if (protect)
        cListFile->setProtect(onoffProtect);
    cListFile->oppositeList = cListInternal;
    cListInternal->oppositeList = cListFile;
    m_effectName = nullptr;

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
        m_effectName = new TNameObserver_zel7a(this, QString(), 0, 16);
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
    IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr;
    cListInternal->setDragCopyAllowPred(new BulkSendOperationAllowPred(x, this));
    cListInternal->setDragMoveAllowPred(new BulkSendOperationAllowPred(x, this));
    cListInternal->setStoreAllowPred(new StoreAllowPred(x, this));
    cListInternal->setClearAllowPred(new ClearAllowPred(x, this));
    cListInternal->setUndoAllowPred(new UndoAllowPred(x, this));
}

void CLibTemplate::finishSetup() {
    IMemAPI* api = memAPI();
    if (api)
        api->MAPI_signalSlot(SIGNAL(synchronized()), this, SLOT(synchronized()), true);
    cListFile->slotSelectionChanged();
    if (m_kind == kOutputEQ && api) {
        m_modeHolder = CSimpleNotifier_zel7a::Create(*api, this, QLatin1String(kEffRack), -1,
                                                     SLOT(outEQLibPEQChanged(int)));
        m_modeHolder->setParent(this);
        onoffPEQ->setSelectionObject(m_modeHolder);
        onoffEQ->setSelectionObject(m_modeHolder);
        connect(m_modeHolder, &CSimpleNotifier_zel7a::valueChanged, onoffPEQ, &COnOffButton_zel7a::setNonBoolValue);
        connect(m_modeHolder, &CSimpleNotifier_zel7a::valueChanged, onoffEQ, &COnOffButton_zel7a::setNonBoolValue);
        connect(onoffEQ, &QAbstractButton::clicked, this, [this] { m_modeHolder->setValue(0); });
        connect(onoffPEQ, &QAbstractButton::clicked, this, [this] { m_modeHolder->setValue(1); });
        if (IMemAPIxtnd* x = api->MAPI_extension(nullptr))
            m_modeHolder->setValue(x->MAPI_outEQLibraryFlag() != 0 ? 1 : 0);
    } else if (m_kind != kOutputEQ) {
        onoffPEQ->hide();
        onoffEQ->hide();
    }
    for (CListWidge_zel7a* list : {cListFile, cListInternal}) {
        if (QTreeWidgetItem* first = list->topLevelItem(0)) {
            first->setSelected(true);
            list->setCurrentItem(first);
        }
    }
    for (CListWidge_zel7a* list : {cListFile, cListInternal}) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(list, &out);
    }
}

void CLibTemplate::setReadyForClose(bool clear) {
    m_readyForClose = m_file.closeFile(clear);
}

void CLibTemplate::closeEvent(QCloseEvent* event) {
    event->accept();
}

bool CLibTemplate::rackCheck() {
    if (m_kind != kOutputEQ && m_kind != kGraphicEQ)
        return true;
    IMemAPI* api = memAPI() ? memAPI() : m_setupMemAPI;
    const int rack = selectedGEQRack(api);
    const int peq = value(api, NSMapModule::kGeqPeq, NSMapParam::kGeqPeq::kPeqSelected, rack);
    const bool refuse = m_kind == kGraphicEQ ? peq != 0 : (peq == 0 && m_modeHolder && m_modeHolder->getValue() == 1);
    if (!refuse)
        return true;
    NS_Utilities::userPrompts().message(QMessageBox::Critical, this, QStringLiteral("ZEL7A"), kindRefusal(),
                                        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void CLibTemplate::MainStoreEvent() {
    if (!rackCheck())
        return;
    if (cListInternal->hasFocus())
        cListInternal->Store();
    else if (cListFile->hasFocus())
        m_file.Store();
}

void CLibTemplate::MainRecallEvent() {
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

void CLibTemplate::FileOpenEvent() {
    m_file.openFile();
    onoffFileOpen->setChecked(false);
}

void CLibTemplate::FileCloseEvent() {
    m_file.closeFile(true);
    onoffFileClose->setChecked(false);
}

void CLibTemplate::FileSaveEvent() {
    m_file.saveFile();
    onoffFileSave->setChecked(false);
}

void CLibTemplate::FileSaveAsEvent() {
    m_file.saveFileAs();
    onoffFileSaveAs->setChecked(false);
}

void CLibTemplate::updateButtonStatus() {
    if (cListInternal->hasFocus())
        cListInternal->slotSelectionChanged();
    else if (cListFile->hasFocus())
        cListFile->slotSelectionChanged();
}

void CLibTemplate::synchronized() {
    cListInternal->slotSelectionChanged();
}

void CLibTemplate::outEQLibPEQChanged(int v) {
    IMemAPI* api = memAPI() ? memAPI() : m_setupMemAPI;
    if (IMemAPIxtnd* x = api ? api->MAPI_extension(nullptr) : nullptr)
        x->MAPI_setOutEQLibraryFlag(v != 0 ? 1 : 0);
    pageGEQModuleButtons->setEnabled(v != 0);
}

void CLibTemplate::storing(CListWidgeItem*) {
    IMemAPI* api = memAPI() ? memAPI() : m_setupMemAPI;
    if (!m_effectName || !api)
        return;
    const int rack = selectedEffectRack(api);
    disconnect(m_effectName, nullptr, this, nullptr);
    m_effectName->setNamedAddress(QStringLiteral("%1kEffect/kTitle1").arg(rack & 0xFF, 2, 16, QLatin1Char('0')));
    api->MAPI_bindProxy(m_effectName, rack);
    // The title is read once the observer is bound to the rack, and only a change the store
    // makes after this point is written back.
    m_savedEffectName = m_effectName->getName();
    connect(m_effectName, SIGNAL(nameChange(QString)), this, SLOT(effectNameChanged(QString)));
}

void CLibTemplate::effectNameChanged(const QString& name) {
    if (!m_effectName)
        return;
    disconnect(m_effectName, nullptr, this, nullptr);
    if (name != m_savedEffectName)
        m_effectName->setLongName(m_savedEffectName);
}

void CLibTemplate::stored(CListWidgeItem* row) {
    if (row && m_effectName)
        row->setColumnText(1, m_savedEffectName);
}
