// Add-ons of one window: the add-on describes that window with a fixed
// record and makes windows of one class; the window answers the window
// interface from its form and binds itself to the memory API it is given.
//
//     class FooAddOn : public TSingleWindowAddOn<FooAddOn, FooWindow> { ... };
//     class FooWindow : public TSingleWindowExtensions<Foo, FooAddOn> {
//         void bind(IMemAPI* old, IMemAPI* api) override;
//     };
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/WindowFlags.h"

#include <QWidget>

namespace NSAddOnFrame {

// The one window of a single-window add-on.
struct SingleWindow {
    X_GUID_zel7a guid;
    const char* title;
    const char* menuPath; // null: no menu entry of its own
    int order;
    int id;
    int flags;
    // The object name CreateWindow gives the window (null: the form's own).
    const char* objectName = nullptr;
    // CreateWindow makes a window for any index, not only for index 1.
    bool anyIndex = false;
    // GetEditorExtensions answers status 0 also for a widget that is not
    // one of its windows.
    bool foreignIsOK = false;
    // HookHostMenus and SetWindowUnit do nothing and answer 0, where the
    // frame answers 0x80000001.
    bool menusAndUnitAnswerOK = false;
};

} // namespace NSAddOnFrame

template <class Self, class Window> class TSingleWindowAddOn : public CAddOnFrame {
public:
    TSingleWindowAddOn(const char* className, CAddOnImages* images, const NSAddOnFrame::SingleWindow& window,
                       IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
        : CAddOnFrame(className, images, outer, factoryID, registerFactory), m_window(window) {}

    int GetWindowCount(int* status) override {
        if (status)
            *status = kAddOnOK;
        return 1;
    }
    // Index 1 (any index where the record says so); null with 0x80000008
    // otherwise.
    QWidget* CreateWindow(int index, int* status) override {
        if (!m_window.anyIndex && index != 1) {
            if (status)
                *status = kAddOnStatusFailed;
            return nullptr;
        }
        if (status)
            *status = kAddOnOK;
        return new Window(static_cast<Self*>(this), nullptr, m_window.objectName,
                          NSAddOnFrame::kDestructiveClose);
    }
    long HookHostMenus(int phase) override {
        return m_window.menusAndUnitAnswerOK ? kAddOnOK : CAddOnFrame::HookHostMenus(phase);
    }
    long SetWindowUnit(QWidget* window, int index) override {
        return m_window.menusAndUnitAnswerOK ? kAddOnOK : CAddOnFrame::SetWindowUnit(window, index);
    }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override {
        auto* own = dynamic_cast<Window*>(window);
        if (status)
            *status = own || m_window.foreignIsOK ? kAddOnOK : kAddOnStatusFailed;
        return own;
    }

protected:
    void describeWindow(int, EditorWindowDescriptor& record) override {
        record.classGuid = guidToCFUUIDBytes(m_window.guid);
        NSAddOnFrame::setTitle(record, QString::fromLatin1(m_window.title));
        if (m_window.menuPath)
            NSAddOnFrame::setMenuPath(record, QString::fromLatin1(m_window.menuPath));
        record.order = m_window.order;
        record.id = m_window.id;
        record.flags = quint16(m_window.flags);
    }

private:
    NSAddOnFrame::SingleWindow m_window;
};

// Form: the window's form class, with a virtual memAPI(). The window keeps
// nothing in the workspace (GetPrivateData and SetPrivateData answer
// privateData) and is no dialog.
template <class Form, class AddOn>
class TSingleWindowExtensions : public Form, public IEditorExtensions_zel7a {
public:
    TSingleWindowExtensions(AddOn* addOn, QWidget* parent, const char* name, int flags,
                            long privateData = kAddOnFailed)
        : Form(parent, name), m_addOn(addOn), m_privateData(privateData) {
        NSAddOnFrame::applyWindowFlags(this, flags);
    }

    IMemAPI* memAPI() override { return m_memAPI; }

    long GetPrivateData(QVariant*) override { return m_privateData; }
    long SetPrivateData(const QVariant*) override { return m_privateData; }
    // The same API again changes nothing. A null one after a valid one is
    // refused (0x80000008): the controls would stay bound to an API that
    // may be gone. Another API is bound in place of the one before.
    long SetMemAPI(IMemAPI* memAPI) override {
        if (memAPI == m_memAPI)
            return kAddOnOK;
        if (!memAPI)
            return kAddOnFailed;
        IMemAPI* old = m_memAPI;
        m_memAPI = memAPI;
        bind(old, memAPI);
        return kAddOnOK;
    }
    long RunModal() override { return kAddOnNotImplemented; }
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override {
        return NSAddOnFrame::answerAddOn(m_addOn, out);
    }

protected:
    // Binds the window to api, releasing what it made for old (null the
    // first time).
    virtual void bind(IMemAPI* old, IMemAPI* api) = 0;

    AddOn* m_addOn;

private:
    IMemAPI* m_memAPI = nullptr;
    long m_privateData;
};
