/*
 * Drives a tab bar and its page stack, opening a page's library list window only when
 * slotTabChanged reaches that tab. kTabs ties the tab number to a library kind; embedLibraryWindow
 * asks for the window through the virtual openEditor and files it in m_embedded, whose guarded
 * pointers turn null once a window is destroyed. m_currentTab has to be set before that call,
 * which reads it. On close, checkUnsavedLibraries asks memAPI about the kinds in the table. The
 * openEditor and memAPI here supply nothing, so a subclass provides both.
 */
#include "addons/library/CLibrary.h"

#include "addons/common/EmbeddedPages.h"
#include "addons/common/TabWindowForm.h"
#include "memapi/IMemAPI.h"
#include "memapi/LibraryKinds.h"
#include "memapi/host/EditorPluginInterfaces.h"
#include "platform/utilities/UserPrompts.h"
#include "widgets/controls/CKNTabWidget_zel7a.h"

#include <QCloseEvent>
#include <QStackedWidget>
#include <QStringList>

namespace NSLibraryManager {

// A row's position is its tab number, so reordering rows also means reordering the titles in
// languageChange. Tab 2, GATE, has kind 7 and therefore opens window 8.
const LibraryTab kTabs[kTabCount] = {
    {"INPUT CH", 3, "page_InputChan"},
    {"OUTPUT CH", 4, "page_OutputChan"},
    {"GATE", 7, "page_Gate"},
    {"COMP", 8, "page_Comp"},
    {"INPUT EQ", 5, "page_InputEq"},
    {"OUTPUT EQ", 6, "page_OutputEq"},
    {"INPUT PATCH", 1, "page_InputPatch"},
    {"OUTPUT PATCH", 2, "pae_OutputPatch"},
    {"EFFECT", 10, "page_Effect"},
    {"GEQ", 9, "page_Geq"},
    {"HA", 11, "page_Ha"},
};

} // namespace NSLibraryManager

namespace {

using NSLibraryManager::kTabCount;
using NSLibraryManager::kTabs;

// The library-template add-on, whose window kind + 1 is the library list
// window of a kind.
X_GUID_zel7a libTemplateGuid() {
    return X_GUID_zel7a(0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35);
}

} // namespace

CLibrary::CLibrary(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : TabWindowBase(parent, flags, name, "CLibrary", QSize(870, 290), QSize(870, 600),
                    {"CLibraryLayout", "libTab", "libStack", QColor(67, 68, 78), 76}) {
    const NSTabCommon::TabForm& form = tabForm();
    CLibraryLayout = form.layout;
    libTab = form.tabs;
    libStack = form.stack;
    libTab->setWidgetStackMarginBottom(10);
    libStack->setMinimumSize(760, 230);
    libStack->setFrameShape(QFrame::NoFrame);
    // Page n goes in at stack index n, because slotTabChanged fetches it with
    // libStack->widget(tab).
    for (int tab = 0; tab < kTabCount; ++tab) {
        auto* page = new QWidget(libStack);
        page->setObjectName(QLatin1String(kTabs[tab].page));
        libStack->insertWidget(tab, page);
    }

    // During construction this virtual call runs CLibrary's own version, even when a subclass
    // overrides it.
    languageChange();
    resize(sizeHint());

    connect(this, &CLibrary::tabChanged, libTab, &CKNTabWidget_zel7a::changeTab);
    connect(libTab, &CKNTabWidget_zel7a::aboutToShow, this, &CLibrary::slotAboutToShow);
    connect(libTab, &CKNTabWidget_zel7a::tabChanged, this, &CLibrary::slotTabChanged);
}

CLibrary::~CLibrary() = default;

// m_embedded is kept, so the next slotTabChanged gets past its same-tab check but opens no second
// window while the first one lives.
void CLibrary::resetCurrentTab() {
    m_currentTab = -1;
}

int CLibrary::initialTab() {
    return -1;
}

long CLibrary::openEditor(const CFUUIDBytes*, int, QWidget**) {
    return kAddOnFailed;
}

IMemAPI* CLibrary::memAPI() {
    return nullptr;
}

QWidget* CLibrary::embeddedWindow(int tab) const {
    const auto found = m_embedded.find(tab);
    return found != m_embedded.end() ? found->second.data() : nullptr;
}

void CLibrary::postInitialize() {}

void CLibrary::slotAboutToShow(int) {}

void CLibrary::slotTabChanged(int tab) {
    // The tab shown already is filled again only when the host closed its window.
    const auto embedded = m_embedded.find(tab);
    const bool closed = embedded != m_embedded.end() && !embedded->second;
    if (tab == m_currentTab && !closed)
        return;
    m_currentTab = tab;
    const bool known = tab >= 0 && tab < kTabCount;
    embedLibraryWindow(known ? kTabs[tab].kind : -1, known ? libStack->widget(tab) : nullptr);
    // Opening the window ran other code, which may have changed tabs.
    m_currentTab = tab;
}

void CLibrary::embedLibraryWindow(int kind, QWidget* page) {
    // Copied because opening the window can run code that changes m_currentTab; the window must be
    // filed under the tab it was opened for.
    const int tab = m_currentTab;
    if (tab < 0 || kind == -1 || embeddedWindow(tab) || !page)
        return;
    QWidget* window =
        NSTabCommon::fillPage(page, libTemplateGuid(), kind + 1,
                              [this](const CFUUIDBytes* classGuid, int windowIndex, QWidget** out) {
                                  return openEditor(classGuid, windowIndex, out);
                              });
    // A failed open leaves no entry, which slotTabChanged does not count as closed: the same tab
    // is tried again only after another tab or a reset has come between.
    if (window)
        m_embedded[tab] = window;
}

bool CLibrary::checkUnsavedLibraries() {
    IMemAPI* api = memAPI();
    if (!api || api->MAPI_ignoreIntermediateChanges() == 0)
        return true;
    IMemAPIxtnd* x = api->MAPI_extension(nullptr);
    if (!x)
        return true;
    QStringList modified;
    for (const NSLibraryManager::LibraryTab& tab : kTabs) {
        if (x->MAPI_libraryFileDirty(unsigned(tab.kind), nullptr))
            modified << QLatin1String(NSLibraryKinds::kKinds[tab.kind].name);
    }
    if (!modified.isEmpty())
        NS_Utilities::userPrompts().message(
            QMessageBox::Warning, this, QStringLiteral("ZEL7A"),
            QStringLiteral("Library is not saved yet !\n\n(%1)").arg(modified.join(QLatin1Char('/'))),
            QMessageBox::Ok, QMessageBox::NoButton);
    return true;
}

void CLibrary::closeEvent(QCloseEvent* event) {
    if (checkUnsavedLibraries())
        event->accept();
    else
        event->ignore();
}

void CLibrary::languageChange() {
    setWindowTitle(tr("Library"));
    libTab->setTitleString(
        tr("INPUT CH;OUTPUT CH;GATE;COMP;INPUT EQ;OUTPUT EQ;INPUT PATCH;OUTPUT PATCH;EFFECT;GEQ;HA"));
}
