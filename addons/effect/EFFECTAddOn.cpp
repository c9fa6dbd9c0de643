/*
 * Describes the nine effect rack windows to the host, creates them and binds them to the console.
 * A rack window's descriptor can instead come from another add-on, when a dedicated editor is
 * registered for the effect loaded there. Initialize has to run first, since it stores the host
 * services and the memory API that relabelling, delegation and the locked windows depend on.
 * CreateWindow gives a locked window its rack, then SetMemAPI binds the window and builds its
 * form. Window numbers start at 1 and rack numbers at 0, so the code converts between them.
 */
#include "addons/effect/EFFECTAddOn.h"

#include "addons/common/LibHelper.h"
#include "addons/common/WindowFlags.h"
#include "addons/effect/EffectRackNumbers.h"
#include "console/model/map/MapNumbers.h"
#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IClientServices.h"
#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/COnOffButton_zel7a.h"

#include <QKeySequence>
#include <QMenu>
#include <QUuid>
#include <QVariant>

ZEL7A_ADDON_IMAGES(s_effectImages, effect_addon)

namespace {

constexpr int kIndexMask = 0x3FFF;
constexpr int kMainWindow = 9;
// A library page, not a window number, although both are 9: only the main window uses it, while a
// locked window passes its own index as the page.
constexpr int kEffectLibraryPage = 9;
using namespace NSEffectRack;

// The console library shows an effect parameter as one of these pictures
// of the collection (note values): "orv3_%03d.png".
[[maybe_unused]] constexpr const char kValuePictures[] = "orv3_%03d.png";

// The status pointer is optional, so the methods here report through this helper instead of
// writing to it directly.
void setStatus(int* status, int code) {
    if (status)
        *status = code;
}

X_GUID_zel7a initEFFECTAddOnGuid() {
    return X_GUID_zel7a(0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD);
}

} // namespace

const X_GUID_zel7a effectAddOnGuid = initEFFECTAddOnGuid();

// ---- the menu helper

EFFECTMenuHelper::EFFECTMenuHelper(IMemAPI* memAPI, QMenu* menu, IClientServices* host)
    : m_memAPI(memAPI), m_menu(menu), m_host(host) {}

// The title stays empty if the extension does not fill it in. Rack 0 with the title " Reverb  Hall
// " reads "1 - Reverb Hall".
QString EFFECTMenuHelper::rackMenuText(int rack) const {
    IMemAPIxtnd* x = m_memAPI ? m_memAPI->MAPI_extension(nullptr) : nullptr;
    if (!x)
        return QString();
    QString title;
    x->MAPI_effectTitle(rack, &title);
    return QStringLiteral("%1 - %2").arg(rack + 1).arg(title.simplified());
}

void EFFECTMenuHelper::effectMenuActivated() {
    if (!m_menu)
        return;
    const QList<QAction*> items = m_menu->actions();
    // The first two actions are left alone, so rack 0 is at position 2 and rack 7 at position 9. A
    // shorter menu has just the entries it holds relabelled.
    for (int r = 0; r < kRacks; ++r) {
        if (r + 2 < items.size())
            items.at(r + 2)->setText(rackMenuText(r));
    }
}

// ---- the add-on

EFFECTAddOn::EFFECTAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("EFFECTAddOn", &s_effectImages, outer, factoryID, registerFactory) {}

EFFECTAddOn::~EFFECTAddOn() = default;

// A missing host makes this fail, but a null memory API does not, which is why the methods below
// test m_memAPI before they use it.
long EFFECTAddOn::Initialize(IMemAPI* memAPI, IClientServices* host) {
    CAddOnFrame::Initialize(memAPI, host);
    m_host = host;
    m_memAPI = memAPI;
    return host ? kAddOnOK : kAddOnFailed;
}

// Phase 0 hooks the menu and phase 1 unhooks it; any other phase leaves the current helper in
// place.
long EFFECTAddOn::HookHostMenus(int phase) {
    if (phase != 0 && phase != 1)
        return kAddOnOK;
    // Destroying the helper also ends its connection to the menu, so a repeated phase 0 does not
    // leave two helpers relabelling the same entries.
    m_helper.reset();
    if (phase != 0 || !NS_Utilities::mainThreadRunning() || !m_host)
        return kAddOnOK;
    QMenu* menu = nullptr;
    m_host->FindMenu(QStringLiteral("Effect Editor"), &menu);
    if (!menu || !m_memAPI)
        return kAddOnOK;
    m_helper = std::make_unique<EFFECTMenuHelper>(m_memAPI, menu, m_host);
    QObject::connect(menu, &QMenu::aboutToShow, m_helper.get(), &EFFECTMenuHelper::effectMenuActivated);
    // Labels the entries at once, so they are right before the menu first opens.
    m_helper->effectMenuActivated();
    return kAddOnOK;
}

// The main window has the highest number, so its number is also the count.
int EFFECTAddOn::GetWindowCount(int* status) {
    setStatus(status, kAddOnOK);
    return kMainWindow;
}

// Window 3 gets id 803 here. Window 9 would get 809, but buildRackDescriptor replaces that with
// 800.
void EFFECTAddOn::describeWindow(int index, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(effectAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("Effect Editor - %1").arg(index));
    record.order = 300;
    record.id = qint16(800 + index);
}

EditorWindowDescriptor* EFFECTAddOn::GetWindowDescriptor(int index, int* status) {
    return buildRackDescriptor(index, status, true);
}

// With delegation off, the result is this add-on's own descriptor, whichever editor is registered
// for the effect.
EditorWindowDescriptor* EFFECTAddOn::GetPlainWindowDescriptor(int index, int* status) {
    return buildRackDescriptor(index, status, false);
}

EditorWindowDescriptor* EFFECTAddOn::buildRackDescriptor(int index, int* status, bool delegation) {
    // Only the low 14 bits name the window: 0x4003 gives n = 3. The full index is kept for the
    // test on kIndexMask further down.
    const int n = index & kIndexMask;
    if (n < 1 || n > kMainWindow) {
        setStatus(status, kAddOnStatusFailed);
        return nullptr;
    }
    EditorWindowDescriptor* d = CAddOnFrame::GetWindowDescriptor(n, status);
    if (!d)
        return nullptr;
    // The main window follows the selected rack, so it has no single effect to find a dedicated
    // editor for and returns before that search.
    if (n == kMainWindow) {
        NSAddOnFrame::setShortcut(*d, QKeySequence(QStringLiteral("Ctrl+8")));
        NSAddOnFrame::setMenuPath(*d, QStringLiteral("&Windows[/]Effect Editor[/]Effect Editor"));
        d->id = 800;
        setStatus(status, kAddOnOK);
        return d;
    }

    // The dedicated editor registered for the rack's effect, when it is
    // loaded; never without host services to find it.
    const int r = n - 1;
    IMemAPIxtnd* x = m_memAPI ? m_memAPI->MAPI_extension(nullptr) : nullptr;
    IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
    int window = 0;
    if (delegation && x && m_host) {
        // The type is passed on by address, and the lookup below uses whatever s holds after that
        // call.
        int s = m_memAPI->MAPI_getValue(kEffectElement, kEffectTypeParameter, short(r), false, nullptr);
        x->MAPI_effectTypeFromName(nullptr, &s, nullptr);
        const int active = m_memAPI->MAPI_getValue(kActiveFxElement, 0, 0, false, nullptr);
        QUuid editor;
        // Racks at or beyond the active count are not delegated: with 4 active, only r = 0 to 3
        // (windows 1 to 4) can be. The checks run in order, so editor and window are read only
        // after the association call has returned 0. If GetPlugIn fails, plugIn is set back to
        // null and the rack keeps its own descriptor.
        if (r < active &&
            m_memAPI->MAPI_getAssociatedEditor(kEffectElement, kEffectTypeParameter, short(r), s, editor,
                                               window) == 0 &&
            !editor.isNull() && window > 0 && m_host->GetPlugIn(editor, &plugIn) != 0)
            plugIn = nullptr;
    }
    if (plugIn) {
        // The dedicated descriptor takes the place of d, so d is released first. From here there
        // is no way back to the rack's own entry: if the other add-on returns nothing, the call
        // fails.
        FreeWindowDescriptor(d);
        EditorWindowDescriptor* dedicated = plugIn->GetWindowDescriptor(window, status);
        if (!dedicated) {
            setStatus(status, kAddOnStatusFailed);
            return nullptr;
        }
        // Records which add-on supplied the descriptor, with the rack's window number n and not
        // the dedicated editor's own window number.
        dedicated->plugIn = plugIn;
        dedicated->plugInIndex = n;
        setStatus(status, kAddOnOK);
        return dedicated;
    }
    // Reached when no dedicated editor was found. Index 0x4003 asked for nothing else, so it gets
    // no entry, while index 3 goes on to the rack's own one.
    if (index > kIndexMask) {
        FreeWindowDescriptor(d);
        setStatus(status, kAddOnStatusFailed);
        return nullptr;
    }
    NSAddOnFrame::setMenuPath(*d, QStringLiteral("&Windows[/]Effect Editor[/]%1").arg(n));
    // The separator belongs above the first rack entry alone, so the flag is cleared explicitly on
    // the others.
    if (n == 1)
        d->flags |= kDescriptorSeparatorAbove;
    else
        d->flags &= quint16(~kDescriptorSeparatorAbove);
    NSAddOnFrame::setTag(*d, "FX__EDIT");
    setStatus(status, kAddOnOK);
    return d;
}

QWidget* EFFECTAddOn::CreateWindow(int index, int* status) {
    const int n = index & kIndexMask;
    const bool main = n == kMainWindow;
    // A locked window needs both the memory API and the host; the main window can be created
    // without either.
    if (n < 1 || n > kMainWindow || (!main && (!m_memAPI || !m_host))) {
        setStatus(status, kAddOnStatusFailed);
        return nullptr;
    }
    auto* window =
        new EFFECTIEditorExtensions(!main, this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose);
    // A locked window's rack is its number: known before it is bound, it is built once, for that
    // rack, rather than first for the rack the console has selected.
    if (!main)
        window->setWindowUnit(n);
    // A locked window's library button is disabled; its page is its index.
    NSLibraryCommon::libHelper::create(window, m_host,
                                       window->findChild<QObject*>(QStringLiteral("library_button")),
                                       main ? kEffectLibraryPage : index);
    setStatus(status, kAddOnOK);
    return window;
}

IEditorExtensions_zel7a* EFFECTAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<EFFECTIEditorExtensions>(window, status);
}

// A null window or one of another class fails the cast and is answered with kAddOnFailed, as is a
// number outside 1 to 8.
long EFFECTAddOn::SetWindowUnit(QWidget* window, int n) {
    auto* own = dynamic_cast<EFFECTIEditorExtensions*>(window);
    return own && own->setWindowUnit(n) ? kAddOnOK : kAddOnFailed;
}

// ---- the window

EFFECTIEditorExtensions::EFFECTIEditorExtensions(bool locked, EFFECTAddOn* owner, QWidget* parent,
                                                 const char* name, int flags)
    : EFFECT(parent, name, {}), m_owner(owner), m_locked(locked) {
    NSAddOnFrame::applyWindowFlags(this, flags);
    if (m_locked)
        setWindowTitle(QStringLiteral("%1 [Locked]").arg(windowTitle()));
}

bool EFFECTIEditorExtensions::setWindowUnit(int n) {
    if (n < 1 || n > kRacks)
        return false;
    // Works before binding too, because setRack keeps the rack until the proxy exists. Window 8
    // becomes rack 7.
    setRack(n - 1);
    return true;
}

long EFFECTIEditorExtensions::GetPrivateData(QVariant* out) {
    if (!out)
        return kAddOnFailed;
    // The main window, or a locked one without a rack yet, leaves *out untouched and still reports
    // success, so the caller should set a default first.
    if (m_locked && rack() >= 0)
        *out = QVariant(rack());
    return kAddOnOK;
}

long EFFECTIEditorExtensions::SetPrivateData(const QVariant* in) {
    if (!in)
        return kAddOnFailed;
    // The main window follows the console's selection, so a stored rack is accepted but ignored.
    if (!m_locked)
        return kAddOnOK;
    // A value that is no number reads as rack 1; one beyond the eight racks
    // is not bound and leaves the window where it is.
    const int v = in->toInt();
    if (v >= 0 && v < kRacks)
        setRack(v);
    return kAddOnOK;
}

long EFFECTIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    // The same memory API again changes nothing; a null one keeps the
    // binding; another one replaces it.
    if (memAPI == m_memAPI || !memAPI)
        return kAddOnOK;
    // Must be set before the calls below, because the form reaches the console through memAPI(),
    // which returns this member. The build comes last, so that it finds the proxies bound and the
    // rack settled.
    m_memAPI = memAPI;
    postInitialize(-1);
    memAPI->MAPI_bindChildProxies(this, 0);
    connectSelectionProxy();
    buildForRack();
    return kAddOnOK;
}

long EFFECTIEditorExtensions::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_owner, out);
}

ZEL7A_ADDON_FACTORY(EFFECTAddOn)
