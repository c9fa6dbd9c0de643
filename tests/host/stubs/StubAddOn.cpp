// A small add-on on the real frame, built as a shared library only for the
// host's tests. STUB_BEHAVIOUR picks how it answers the host:
//   0 a sound add-on with a workspace window, a dialog and a window without
//     menu entry; 1 refuses the add-on interface; 2 gives a bad descriptor
//     for its second window; 3 has no factory at all;
//   4 an effect rack: window 9 "Effect Editor" and racks 1-8 under the
//     "Effect Editor" menu (a separator above rack 1, tag "FX__EDIT"), each
//     rack's entry handed to the editor registered for the rack's effect;
//   5 a dedicated effect editor: 24 windows without menu path (unit = window
//     number), registered for effect selection 46 on every rack (rack r on
//     window 8 + r + 1);
//   6 an untitled window without menu path, framed by its caption-less self;
//   7 a container: window 1 embeds its page (window 3) when first shown, and
//     its showing and SetPrivateData open further windows of its own.
// It logs every call the host makes into it (zel7a_stub_calls); a window's
// destructor reaches its add-on ("window gone").
#include "addons/common/CAddOnFrame.h"
#include "memapi/IMemAPI.h"
#include "memapi/host/IClientServices.h"

#include <QDialog>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#ifndef STUB_BEHAVIOUR
#error STUB_BEHAVIOUR must be defined
#endif

namespace {

[[maybe_unused]] QStringList& callLog() {
    static QStringList log;
    return log;
}

[[maybe_unused]] void logCall(const QString& call) {
    callLog().append(call);
}

// The memory API the host handed to Initialize.
[[maybe_unused]] IMemAPI*& initializedWith() {
    static IMemAPI* api = nullptr;
    return api;
}

// 5A1B0000-0000-4000-8000-00000000000N
[[maybe_unused]] X_GUID_zel7a stubGuid(int behaviour = STUB_BEHAVIOUR) {
    return X_GUID_zel7a(0x5A1B0000, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, quint8(behaviour));
}

// The class as the memory API and the host services take it.
[[maybe_unused]] QUuid stubUuid(int behaviour = STUB_BEHAVIOUR) {
    const CFUUIDBytes bytes = guidToCFUUIDBytes(stubGuid(behaviour));
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

// The rack and the dedicated editor: where the dedicated editor is registered. (The stub without
// a factory uses none of these.)
[[maybe_unused]] constexpr short kEffectElement = 118;
[[maybe_unused]] constexpr short kEffectType = 10;
[[maybe_unused]] constexpr int kDedicatedSelection = 46;
[[maybe_unused]] constexpr int kRackWindows = 9;
[[maybe_unused]] constexpr int kDedicatedWindows = 24;
[[maybe_unused]] constexpr int kIndexMask = 0x3FFF;
[[maybe_unused]] constexpr int kRefusedWindow = 12;
// Windows a container opens at once: enough to move the host's list of windows.
[[maybe_unused]] constexpr int kBurst = 12;

} // namespace

extern "C" ZEL7A_ADDON_EXPORT void* zel7a_stub_memapi() {
#if STUB_BEHAVIOUR != 3
    return initializedWith();
#else
    return nullptr;
#endif
}

extern "C" ZEL7A_ADDON_EXPORT const char* zel7a_stub_calls() {
    static QByteArray text;
    text = callLog().join(QLatin1Char(';')).toUtf8();
    return text.constData();
}

#if STUB_BEHAVIOUR != 3

class StubAddOn;

class StubWindow : public QWidget, public IEditorExtensions_zel7a {
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState)
    Q_PROPERTY(bool allowClose READ allowClose WRITE setAllowClose)
    Q_PROPERTY(QStringList calls READ calls)
    Q_PROPERTY(bool X_READY_FOR_CLOSE READ readyForClose WRITE setReadyForClose)
    // The memory API of the last SetMemAPI, as a number.
    Q_PROPERTY(qulonglong memAPI READ memAPI)

public:
    StubWindow(StubAddOn* owner, int index, const QString& title = QStringLiteral("Stub Window"));
    ~StubWindow() override;

    int index() const { return m_index; }
    void logCall(const QString& call) { m_calls.append(call); }

    int state() const { return m_state; }
    void setState(int s) { m_state = s; }
    bool allowClose() const { return m_allowClose; }
    void setAllowClose(bool a) { m_allowClose = a; }
    QStringList calls() const { return m_calls; }
    qulonglong memAPI() const { return quintptr(m_memAPI); }
    bool readyForClose() const { return m_ready; }
    void setReadyForClose(bool) {
        m_calls.append(QStringLiteral("X_READY_FOR_CLOSE"));
        m_ready = m_allowClose;
    }

    long GetPrivateData(QVariant* out) override {
        if (!out)
            return kAddOnFailed;
        *out = m_state;
        return kAddOnOK;
    }
    long SetPrivateData(const QVariant* in) override {
        if (!in)
            return kAddOnFailed;
        m_calls.append(QStringLiteral("SetPrivateData"));
        m_state = in->toInt();
        privateDataSet();
        return kAddOnOK;
    }
    long SetMemAPI(IMemAPI* memAPI) override {
        m_calls.append(QStringLiteral("SetMemAPI"));
        m_memAPI = memAPI;
        return kAddOnOK;
    }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

protected:
    virtual void privateDataSet() {}
    StubAddOn* owner() const { return m_owner; }

private:
    StubAddOn* m_owner;
    int m_index;
    IMemAPI* m_memAPI = nullptr;
    int m_state = 0;
    bool m_allowClose = true;
    bool m_ready = true;
    QStringList m_calls;
};

class StubDialog : public QDialog, public IEditorExtensions_zel7a {
public:
    StubDialog() {
        setObjectName(QStringLiteral("StubDialog"));
        setWindowTitle(QStringLiteral("Stub Dialog"));
    }
    long GetPrivateData(QVariant*) override { return kAddOnFailed; }
    long SetPrivateData(const QVariant*) override { return kAddOnFailed; }
    long SetMemAPI(IMemAPI*) override {
        logCall(QStringLiteral("Dialog SetMemAPI"));
        return kAddOnOK;
    }
    long RunModal() override {
        logCall(QStringLiteral("RunModal"));
        exec();
        return kAddOnOK;
    }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(nullptr, out);
    }
};

class StubAddOn : public CAddOnFrame {
public:
    StubAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
        : CAddOnFrame("StubAddOn", nullptr, outer, factoryID, registerFactory) {}
    ~StubAddOn() override { logCall(QStringLiteral("destroyed")); }

    IClientServices* host() const { return m_host; }
    void windowGone(int index) { logCall(QStringLiteral("window gone %1").arg(index)); }

    long QueryInterface(CFUUIDBytes interfaceID, void** out) override {
        if (STUB_BEHAVIOUR == 1 && interfaceID == kEditorPluginInterfaceID) {
            *out = nullptr;
            return kAddOnNoInterface;
        }
        return CAddOnFrame::QueryInterface(interfaceID, out);
    }
    long Initialize(IMemAPI* memAPI, IClientServices* host) override {
        logCall(QStringLiteral("Initialize"));
        initializedWith() = memAPI;
        m_memAPI = memAPI;
        m_host = host;
        if (STUB_BEHAVIOUR == 5 && memAPI) {
            for (int rack = 0; rack < 8; ++rack)
                memAPI->MAPI_associateEditor(kEffectElement, kEffectType, short(rack), kDedicatedSelection,
                                             stubUuid(), 8 + rack + 1);
        }
        return CAddOnFrame::Initialize(memAPI, host);
    }
    long HookHostMenus(int phase) override {
        logCall(QStringLiteral("HookHostMenus %1").arg(phase));
        return kAddOnOK;
    }
    int GetWindowCount(int* status) override {
        // The frame asks without a status itself; only the host's calls count.
        if (status) {
            logCall(QStringLiteral("GetWindowCount"));
            *status = kAddOnOK;
        }
        return STUB_BEHAVIOUR == 4   ? kRackWindows
               : STUB_BEHAVIOUR == 5 ? kDedicatedWindows
               : STUB_BEHAVIOUR == 6 ? 1
                                     : 3;
    }
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override {
        logCall(QStringLiteral("GetWindowDescriptor %1").arg(index));
        if (STUB_BEHAVIOUR == 4)
            return rackDescriptor(index, status);
        // The dedicated editor gives no record for rack 4's window when a rack asks.
        if (STUB_BEHAVIOUR == 5 && index == kRefusedWindow) {
            if (status)
                *status = kAddOnStatusFailed;
            return nullptr;
        }
        return CAddOnFrame::GetWindowDescriptor(index, status);
    }
    EditorWindowDescriptor* GetPlainWindowDescriptor(int index, int* status) override {
        logCall(QStringLiteral("GetPlainWindowDescriptor %1").arg(index));
        return CAddOnFrame::GetWindowDescriptor(index, status);
    }
    long FreeWindowDescriptor(EditorWindowDescriptor* d) override {
        logCall(QStringLiteral("FreeWindowDescriptor"));
        return CAddOnFrame::FreeWindowDescriptor(d);
    }
    QWidget* CreateWindow(int index, int* status) override {
        logCall(QStringLiteral("CreateWindow %1").arg(index));
        QWidget* window = nullptr;
        if (STUB_BEHAVIOUR == 4 && index >= 1 && index <= kRackWindows)
            window = new StubWindow(this, index, QStringLiteral("Stub Rack %1").arg(index));
        else if (STUB_BEHAVIOUR == 5 && index >= 1 && index <= kDedicatedWindows)
            window = new StubWindow(this, index, QStringLiteral("Stub Dedicated %1").arg(index));
        else if (STUB_BEHAVIOUR == 6 && index >= 1)
            window = new StubWindow(this, index, QString());
        else if (STUB_BEHAVIOUR == 7 && index == 1)
            window = makeContainer(index);
        else if (STUB_BEHAVIOUR < 4 || STUB_BEHAVIOUR == 7 ? index == 1 || index == 3 : false)
            window = new StubWindow(this, index);
        else if ((STUB_BEHAVIOUR < 4 || STUB_BEHAVIOUR == 7) && index == 2)
            window = new StubDialog;
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        if (status)
            *status = window ? kAddOnOK : kAddOnStatusFailed;
        return window;
    }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override {
        logCall(QStringLiteral("GetEditorExtensions"));
        if (auto* dialog = dynamic_cast<StubDialog*>(window)) {
            if (status)
                *status = kAddOnOK;
            return dialog;
        }
        return NSAddOnFrame::extensionsOf<StubWindow>(window, status);
    }
    long SetWindowUnit(QWidget* window, int index) override {
        logCall(QStringLiteral("SetWindowUnit %1").arg(index));
        auto* own = dynamic_cast<StubWindow*>(window);
        if (!own)
            return kAddOnFailed;
        own->logCall(QStringLiteral("SetWindowUnit %1").arg(index));
        return kAddOnOK;
    }

protected:
    void describeWindow(int index, EditorWindowDescriptor& d) override {
        d.classGuid = guidToCFUUIDBytes(stubGuid());
        if (STUB_BEHAVIOUR == 4) {
            describeRack(index, d);
            return;
        }
        if (STUB_BEHAVIOUR == 5) {
            NSAddOnFrame::setTitle(d, QStringLiteral("Stub Dedicated - %1").arg(index));
            d.unit = index;
            return;
        }
        if (STUB_BEHAVIOUR == 6)
            return;
        if (STUB_BEHAVIOUR == 7 && index == 1) {
            NSAddOnFrame::setTitle(d, QStringLiteral("Stub Container"));
            NSAddOnFrame::setMenuPath(d, QStringLiteral("&Windows[/]Stub[/]Stub Container"));
            d.order = 300;
            d.id = 320;
            return;
        }
        switch (index) {
        case 1:
            NSAddOnFrame::setTitle(d, QStringLiteral("Stub Window"));
            NSAddOnFrame::setMenuPath(d, QStringLiteral("&Windows[/]Stub[/]Stub Window"));
            NSAddOnFrame::setTag(d, "STUB_WIN");
            d.order = 300;
            d.id = 310;
            break;
        case 2:
            NSAddOnFrame::setTitle(d, QStringLiteral("Stub Dialog"));
            NSAddOnFrame::setMenuPath(d, STUB_BEHAVIOUR == 2 ? QStringLiteral("&Windows[/][/]Broken")
                                                             : QStringLiteral("&File[/]Stub Dialog..."));
            d.order = 100;
            d.id = 120;
            d.flags = 1 | kDescriptorModalDialog;
            break;
        default:
            NSAddOnFrame::setTitle(d, QStringLiteral("Stub Hidden"));
            d.flags = 0;
            break;
        }
    }

private:
    QWidget* makeContainer(int index);

    // The rack's own entries: "Effect Editor" (9) first, then racks 1 to 8.
    static void describeRack(int n, EditorWindowDescriptor& d) {
        NSAddOnFrame::setTitle(d, QStringLiteral("Effect Editor - %1").arg(n));
        d.order = 300;
        d.id = qint16(800 + (n == 9 ? 0 : n));
        if (n == 9) {
            NSAddOnFrame::setMenuPath(d, QStringLiteral("&Windows[/]Effect Editor[/]Effect Editor"));
            return;
        }
        NSAddOnFrame::setMenuPath(d, QStringLiteral("&Windows[/]Effect Editor[/]%1").arg(n));
        d.flags = quint16(n == 1 ? 3 : 1);
        NSAddOnFrame::setTag(d, "FX__EDIT");
    }

    // The record of a rack entry, handed to the editor registered for the
    // rack's effect when there is one; a flagged index asks for that only.
    EditorWindowDescriptor* rackDescriptor(int index, int* status) {
        const int n = index & kIndexMask;
        if (n >= 1 && n <= 8 && m_memAPI && m_host) {
            IMemAPIxtnd* api = m_memAPI->MAPI_extension(nullptr);
            int row = m_memAPI->MAPI_getValue(kEffectElement, kEffectType, short(n - 1), false, nullptr);
            if (api)
                api->MAPI_effectTypeFromName(nullptr, &row, nullptr);
            QUuid editor;
            int window = 0;
            IGenericEditorPluginInterface_zel7a* plugIn = nullptr;
            if (api &&
                m_memAPI->MAPI_getAssociatedEditor(kEffectElement, kEffectType, short(n - 1), row, editor,
                                                   window) == kMAPI_OK &&
                !editor.isNull() && window > 0 && m_host->GetPlugIn(editor, &plugIn) == 0 && plugIn) {
                EditorWindowDescriptor* d = plugIn->GetWindowDescriptor(window, status);
                if (d) {
                    d->plugIn = plugIn;
                    d->plugInIndex = n;
                } else if (status) {
                    *status = kAddOnStatusFailed;
                }
                return d;
            }
        }
        if (n != index) {
            if (status)
                *status = kAddOnStatusFailed;
            return nullptr;
        }
        return CAddOnFrame::GetWindowDescriptor(n, status);
    }

    IMemAPI* m_memAPI = nullptr;
    IClientServices* m_host = nullptr;
};

StubWindow::StubWindow(StubAddOn* owner, int index, const QString& title) : m_owner(owner), m_index(index) {
    setObjectName(QStringLiteral("StubWindow"));
    setWindowTitle(title);
    resize(200, 120);
}

StubWindow::~StubWindow() {
    // As an add-on's window may: it reaches its add-on as it goes.
    m_owner->windowGone(m_index);
}

long StubWindow::GetAddOn(IGenericEditorPluginInterface_zel7a** out) {
    return NSAddOnFrame::answerAddOn(m_owner, out);
}

// A window that holds another of its add-on's windows, and opens further
// ones while it is shown or given its state.
class StubContainer : public StubWindow {
public:
    using StubWindow::StubWindow;

protected:
    void showEvent(QShowEvent* event) override {
        StubWindow::showEvent(event);
        if (m_page)
            return;
        m_page = true;
        burst();
        IClientServices* host = owner()->host();
        const CFUUIDBytes guid = guidToCFUUIDBytes(stubGuid());
        QWidget* page = nullptr;
        if (host && host->OpenEditor(&guid, 3, &page, 0, 0) == 0 && page)
            host->EmbedEditor(page, this, QPoint(0, 0), true);
    }
    void privateDataSet() override { burst(); }

private:
    void burst() {
        IClientServices* host = owner()->host();
        const CFUUIDBytes guid = guidToCFUUIDBytes(stubGuid());
        for (int i = 0; host && i < kBurst; ++i) {
            QWidget* out = nullptr;
            host->OpenEditor(&guid, 3, &out, 0, 0);
        }
    }

    bool m_page = false;
};

QWidget* StubAddOn::makeContainer(int index) {
    auto* window = new StubContainer(this, index, QStringLiteral("Stub Container"));
    window->resize(320, 240);
    return window;
}

ZEL7A_ADDON_FACTORY(StubAddOn)

#include "StubAddOn.moc"

#else

extern "C" ZEL7A_ADDON_EXPORT int zel7a_not_a_factory() {
    return 0;
}

#endif
