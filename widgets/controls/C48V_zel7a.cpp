#include "widgets/controls/C48V_zel7a.h"

#include "memapi/CSimpleNotifier_zel7a.h"
#include "memapi/HeldGesture.h"
#include "memapi/MemAPIRef.h"
#include "memapi/MemberConnect.h"
#include "memapi/TParamInfo.h"
#include "platform/utilities/NS_Utilities.h"

#include <QDataStream>
#include <QHash>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace {

// The modules whose patch is that of an insert (kPatchInInsertInput and
// kPatchOutInsertInput).
constexpr short kInsertPatchModules[] = {126, 133};

constexpr int kConverterPorts = 16;

} // namespace

namespace NS48V {

// The sixteen converter port assignments and the converter host, watched
// once per memory API for every phantom-power switch and gain dial bound to
// it: an input window binds 48 such controls, and 17 notifiers of their own
// each made binding it a quarter slower. Any change is announced through the
// relay's valueChanged(int), to which each control connects.
class CConverterPorts {
public:
    static std::shared_ptr<CConverterPorts> of(IMemAPI& api) {
        // Only the GUI thread binds controls. An address names a memory API
        // only while it lives: a control may outlive the one it was bound to,
        // and keep that one's set alive for a new memory API made at the same
        // address, which must not be given watchers of the one gone.
        static QHash<IMemAPI*, std::weak_ptr<CConverterPorts>> made;
        std::shared_ptr<CConverterPorts> ports = made.value(&api).lock();
        if (!ports || ports->m_api.get() != &api) {
            ports.reset(new CConverterPorts(api));
            made.insert(&api, ports);
        }
        return ports;
    }
    ~CConverterPorts() {
        qDeleteAll(m_watchers);
        delete m_relay;
    }
    CConverterPorts(const CConverterPorts&) = delete;
    CConverterPorts& operator=(const CConverterPorts&) = delete;

    CSimpleNotifier_zel7a* relay() const { return m_relay; }

private:
    explicit CConverterPorts(IMemAPI& api) : m_api(&api) {
        const char* relay = SIGNAL(valueChanged(int));
        for (int port = 0; port < kConverterPorts; ++port) {
            auto* watcher = new CSimpleNotifier_zel7a(nullptr, nullptr);
            // Only the channel code is upper case: the names are matched as they are spelt.
            CSimpleNotifier_zel7a::Create(api, m_relay,
                                          QStringLiteral("%1kSetupHX716/kHX716Port")
                                              .arg(QString::number(port, 16).toUpper(), 2, QLatin1Char('0')),
                                          0, relay, watcher);
            m_watchers.append(watcher);
        }
        auto* host = new CSimpleNotifier_zel7a(nullptr, nullptr);
        CSimpleNotifier_zel7a::Create(api, m_relay, QStringLiteral("00kHX716Host/kHX716HostID"), 0, relay,
                                      host);
        m_watchers.append(host);
    }

    MemAPIRef m_api;
    // Never bound itself: it only passes the watchers' changes on.
    CSimpleNotifier_zel7a* m_relay = new CSimpleNotifier_zel7a(nullptr, nullptr);
    QList<CSimpleNotifier_zel7a*> m_watchers;
};

} // namespace NS48V

T48VTarget_zel7a::~T48VTarget_zel7a() {
    delete m_patch;
}

void T48VTarget_zel7a::parse(IMemAPI* api) {
    if (m_baseElement != -1 || !api)
        return;
    const QByteArray name = m_xtraInfo.toLatin1();
    IMemAPI::TAddressTableRow table[2] = {{name.constData(), -1, -1}, {nullptr, 0, 0}};
    if (api->MAPI_resolveAddressTable(table) == kMAPI_OK &&
        (table[0].element != 0 || table[0].parameter != 0)) {
        m_baseElement = table[0].element;
        m_baseIndex = table[0].parameter;
    }
}

int T48VTarget_zel7a::patchValue() const {
    return m_patch ? m_patch->getValue() : 0;
}

void T48VTarget_zel7a::connect(TMemProxy_zel7a& proxy, QObject* receiver) {
    IMemAPI* api = proxy.m_memAPI;
    if (!api)
        return;
    parse(api);
    const char* slot = SLOT(handle_patchInChange(int));
    if (!m_patch) {
        // The notifiers belong to the widget but are no children of it, so
        // that binding the window does not bind them again.
        m_ports = NS48V::CConverterPorts::of(*api);
        connectMembers(m_ports->relay(), SIGNAL(valueChanged(int)), receiver, slot, Qt::UniqueConnection);
        const bool insert = std::find(std::begin(kInsertPatchModules), std::end(kInsertPatchModules),
                                      proxy.element) != std::end(kInsertPatchModules);
        m_patch = new CSimpleNotifier_zel7a(nullptr, nullptr);
        CSimpleNotifier_zel7a::Create(
            *api, receiver,
            insert ? QStringLiteral("FEkPatchInInsertInput/kPatchIn;24FEkPatchOutInsertInput/kPatchIn")
                   : QStringLiteral("FEkPatchInInput/kPatchIn"),
            -1, slot, m_patch);
        // Bound quietly, as the lookup below reads its first value: announced,
        // that value made the control look its target up and register for it
        // a second time, inside this first lookup.
        const QSignalBlocker quiet(m_patch);
        api->MAPI_bindProxy(m_patch, proxy.channel);
        m_patch->process(nullptr, kProcessRefresh, 0);
        m_patchChannel = proxy.channel;
    } else if (m_patchChannel != proxy.channel) {
        // Bound again to another channel (a window that follows the selected
        // channel): the patch that counts is that channel's. Quietly, as the
        // lookup below reads it.
        const QSignalBlocker quiet(m_patch);
        api->MAPI_bindProxy(m_patch, proxy.channel);
        m_patch->process(nullptr, kProcessRefresh, 0);
        m_patchChannel = proxy.channel;
    }
    m_noTarget = true;
    m_target = IMemAPI::TSingleBaseAddress();
    if (IMemAPIxtnd* extension = api->MAPI_extension(nullptr)) {
        long code = 0;
        extension->MAPI_getHX716FromPatchSource(unsigned(patchValue()), m_baseElement, m_baseIndex,
                                                proxy.channel, &m_noTarget, &m_target, &code);
    }
    if (!m_noTarget)
        api->MAPI_registerObserver(&proxy, targetKey(), nullptr);
}

void T48VTarget_zel7a::disconnect(TMemProxy_zel7a& proxy) {
    if (!proxy.m_memAPI)
        return;
    if (!m_noTarget)
        proxy.m_memAPI->MAPI_unregisterObserver(&proxy, targetKey());
    m_noTarget = true;
    m_target = IMemAPI::TSingleBaseAddress();
}

void T48VTarget_zel7a::leave(QObject* receiver) {
    if (m_ports)
        QObject::disconnect(m_ports->relay(), nullptr, receiver, nullptr);
    m_ports.reset();
    // Unregisters itself from the memory API it watched.
    delete std::exchange(m_patch, nullptr);
    m_patchChannel = -1;
    m_noTarget = true;
    m_target = IMemAPI::TSingleBaseAddress();
}

TMemProxy_zel7a::TBoundTo T48VTarget_zel7a::writesTo(const TMemProxy_zel7a& proxy) const {
    TMemProxy_zel7a::TBoundTo at;
    at.api = proxy.m_memAPI;
    if (!m_noTarget && proxy.memAPIReady()) {
        at.element = m_target.element;
        at.parameter = m_target.parameter;
        at.channel = m_target.channel;
    }
    return at;
}

void T48VTarget_zel7a::follow(TMemProxy_zel7a& proxy) {
    if (!m_patch)
        return;
    const TMemProxy_zel7a::TBoundTo before = writesTo(proxy);
    proxy.disconnectMemAPI();
    proxy.connectMemAPI();
    NSHeldGesture::retargeted(proxy, before);
}

// ---- phantom power ----

C48V_zel7a::C48V_zel7a(QWidget* parent, const char* name) : COnOffButton_zel7a(parent, name) {}

C48V_zel7a::~C48V_zel7a() {
    releaseBinding();
}

void C48V_zel7a::setXtraInfo(const QString& text) {
    m_hx.m_xtraInfo = text;
}
void C48V_zel7a::parseXtraInfo() const {
    m_hx.parse(m_memAPI);
}

void C48V_zel7a::connectMemAPI() {
    if (!m_memAPI)
        return;
    m_hx.connect(*this, this);
    TMemSilentHelper_zel7a silent(m_silent, kProcessRefresh);
    process(nullptr, kProcessRefresh, 0);
}

void C48V_zel7a::disconnectMemAPI() {
    m_hx.disconnect(*this);
}

void C48V_zel7a::leaveMemAPI() {
    COnOffButton_zel7a::leaveMemAPI();
    m_hx.leave(this);
}

void C48V_zel7a::handle_patchInChange(int) {
    m_hx.follow(*this);
}

TMemProxy_zel7a::TBoundTo C48V_zel7a::writesTo() const {
    return m_hx.writesTo(*this);
}

void C48V_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const int c = boolClipValue() != 0 ? boolClipValue() : 1;
    const bool target = !m_hx.m_noTarget;
    if (isEnabled() != target) {
        setEnabled(target);
        renewBackground();
    }
    // Without a target (never patched, or unpatched since) nothing is read,
    // copied, pasted or reset: the address of the former target is stale.
    if (!target) {
        handleProcessChange(kProcessRefresh, false, false);
        return;
    }
    const IMemAPI::TSingleBaseAddress& t = m_hx.m_target;
    int v = m_memAPI->MAPI_getValue(t.element, t.parameter, t.channel, false, nullptr);
    switch (op) {
    case kProcessCopy: {
        auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
        TParamInfoWriter_zel7a(TParamInfo{t.element, t.channel, t.parameter, v}, stream);
        return;
    }
    case kProcessReset:
        v = m_memAPI->MAPI_defaultValue(element, parameter, channel, 0, nullptr);
        break;
    case kProcessPaste:
        v = NSControls::pastedValue(*this, data, v);
        break;
    case kProcessResetAlt:
        return;
    default:
        break;
    }
    const bool on = ((v != 0) == (c != 0)) != invertedLogic();
    handleProcessChange(op, on, false);
}

void C48V_zel7a::handleStateChanged(int state) {
    if (!NS_Utilities::mainThreadRunning() || !m_memAPI)
        return;
    const int c = boolClipValue() != 0 ? boolClipValue() : 1;
    int v = state == 2 ? c : 0;
    if (invertedLogic())
        v = v == 0 ? c : 0;
    if (m_silent == 0 && memAPIReady() && !m_hx.m_noTarget) {
        const IMemAPI::TSingleBaseAddress& t = m_hx.m_target;
        m_memAPI->MAPI_setValue(t.element, t.parameter, t.channel, v, m_memAPI->MAPI_dirtyMaskAll(nullptr),
                                1);
    }
    renewBackground();
}

// ---- gain dial ----

C48VDial_zel7a::C48VDial_zel7a(QWidget* parent, const char* name) : CDial_zel7a(parent, nullptr) {
    Q_UNUSED(name);
}

C48VDial_zel7a::~C48VDial_zel7a() {
    releaseBinding();
}

void C48VDial_zel7a::setXtraInfo(const QString& text) {
    m_hx.m_xtraInfo = text;
}
void C48VDial_zel7a::parseXtraInfo() const {
    m_hx.parse(m_memAPI);
}

void C48VDial_zel7a::connectMemAPI() {
    if (!m_memAPI)
        return;
    m_hx.connect(*this, this);
    TMemSilentHelper_zel7a silent(silentCounter(), kProcessRefresh);
    process(nullptr, kProcessRefresh, 0);
}

void C48VDial_zel7a::disconnectMemAPI() {
    m_hx.disconnect(*this);
}

void C48VDial_zel7a::leaveMemAPI() {
    CDial_zel7a::leaveMemAPI();
    m_hx.leave(this);
}

void C48VDial_zel7a::handle_patchInChange(int) {
    m_hx.follow(*this);
}

TMemProxy_zel7a::TBoundTo C48VDial_zel7a::writesTo() const {
    return m_hx.writesTo(*this);
}

void C48VDial_zel7a::process(const quint8* data, int op, quint32) {
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const bool target = !m_hx.m_noTarget;
    const IMemAPI::TSingleBaseAddress& t = m_hx.m_target;
    {
        TMemSilentHelper_zel7a silent(silentCounter(), kProcessRefresh);
        if (target)
            setRange(m_memAPI->MAPI_minValue(t.element, t.parameter, t.channel, nullptr),
                     m_memAPI->MAPI_maxValue(t.element, t.parameter, t.channel, nullptr));
        else
            setRange(0, 0);
    }
    setEnabled(target);
    int v = target ? m_memAPI->MAPI_getValue(t.element, t.parameter, t.channel, false, nullptr) : 0;
    switch (op) {
    case kProcessCopy:
        if (target) {
            auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(data));
            TParamInfoWriter_zel7a(TParamInfo{t.element, t.channel, t.parameter, v}, stream);
        }
        break;
    case kProcessReset:
        if (target)
            v = m_memAPI->MAPI_defaultValue(element, parameter, channel, 0, nullptr);
        break;
    case kProcessPaste:
        if (target)
            v = NSControls::pastedValue(*this, data, v);
        break;
    default:
        break;
    }
    // Silent for a refresh; a reset or paste is an edit that goes out
    // through the dial's write.
    TMemSilentHelper_zel7a silent(silentCounter(), op);
    setValue(v);
}

int C48VDial_zel7a::changeMemApiValue() {
    // The converter input the dial shows, as the last lookup found it: the
    // memory may already hold a re-patch, a port or a host the window has
    // not been told of yet, and the gain belongs to the microphone shown.
    if (m_memAPI && !m_hx.m_noTarget && m_memAPI->MAPI_extension(nullptr)) {
        const IMemAPI::TSingleBaseAddress& t = m_hx.m_target;
        m_memAPI->MAPI_setValue(t.element, t.parameter, t.channel, value(),
                                m_memAPI->MAPI_dirtyMaskAll(nullptr), 1);
    }
    return value();
}

void C48VDial_zel7a::setNamedAddress(const QString& text) {
    setEnabled(true);
    CDial_zel7a::setNamedAddress(text);
}

void C48VDial_zel7a::polish() {
    CDial_zel7a::polish();
    emit enabledUpdate(isEnabled());
}

void C48VDial_zel7a::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        emit enabledUpdate(isEnabled());
    CDial_zel7a::changeEvent(event);
}
