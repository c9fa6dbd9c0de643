// A small add-on on the real frame, built as a shared library only for the
// host's tests. STUB_BEHAVIOUR picks how it answers the host:
//   0 a sound add-on with a workspace window, a dialog and a window without
//     menu entry; 1 refuses the add-on interface; 2 gives a bad descriptor
//     for its second window; 3 has no factory at all.
// It logs every call the host makes into it (zel7a_stub_calls).
#include "addons/common/CAddOnFrame.h"

#include <QDialog>
#include <QStringList>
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
[[maybe_unused]] X_GUID_zel7a stubGuid() {
    return X_GUID_zel7a(0x5A1B0000, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, STUB_BEHAVIOUR);
}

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

class StubWindow : public QWidget, public IEditorExtensions_zel7a {
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState)
    Q_PROPERTY(bool allowClose READ allowClose WRITE setAllowClose)
    Q_PROPERTY(QStringList calls READ calls)
    Q_PROPERTY(bool X_READY_FOR_CLOSE READ readyForClose WRITE setReadyForClose)
    // The memory API of the last SetMemAPI, as a number.
    Q_PROPERTY(qulonglong memAPI READ memAPI)

public:
    explicit StubWindow(IGenericEditorPluginInterface_zel7a* owner) : m_owner(owner) {
        setObjectName(QStringLiteral("StubWindow"));
        setWindowTitle(QStringLiteral("Stub Window"));
        resize(200, 120);
    }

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
        return kAddOnOK;
    }
    long SetMemAPI(IMemAPI* memAPI) override {
        m_calls.append(QStringLiteral("SetMemAPI"));
        m_memAPI = memAPI;
        return kAddOnOK;
    }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_owner, out);
    }

private:
    IGenericEditorPluginInterface_zel7a* m_owner;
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
        return 3;
    }
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override {
        logCall(QStringLiteral("GetWindowDescriptor %1").arg(index));
        return CAddOnFrame::GetWindowDescriptor(index, status);
    }
    long FreeWindowDescriptor(EditorWindowDescriptor* d) override {
        logCall(QStringLiteral("FreeWindowDescriptor"));
        return CAddOnFrame::FreeWindowDescriptor(d);
    }
    QWidget* CreateWindow(int index, int* status) override {
        logCall(QStringLiteral("CreateWindow %1").arg(index));
        QWidget* window = nullptr;
        if (index == 1 || index == 3)
            window = new StubWindow(this);
        else if (index == 2)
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

protected:
    void describeWindow(int index, EditorWindowDescriptor& d) override {
        d.classGuid = guidToCFUUIDBytes(stubGuid());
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
};

ZEL7A_ADDON_FACTORY(StubAddOn)

#include "StubAddOn.moc"

#else

extern "C" ZEL7A_ADDON_EXPORT int zel7a_not_a_factory() {
    return 0;
}

#endif
