// Add-ons whose menu entries all open one window class, each on a tab of its
// own: entry n (1 to the entry count) stands for tab n - 1. The add-on keeps
// the host's services for the pages its windows fill through the host.
//
//     class FooWindow;
//     class FooAddOn : public TTabWindowAddOn<FooWindow> { ... };
#pragma once

#include "addons/common/CAddOnFrame.h"

template <class Window> class TTabWindowAddOn : public CAddOnFrame {
public:
    TTabWindowAddOn(const char* className, CAddOnImages* images, int entryCount, IUnknown* outer,
                    CFUUIDBytes factoryID, bool registerFactory)
        : CAddOnFrame(className, images, outer, factoryID, registerFactory), m_entryCount(entryCount) {}

    // Keeps the host's services (the memory API comes with each window).
    long Initialize(IMemAPI* memAPI, IClientServices* host) override {
        CAddOnFrame::Initialize(memAPI, host);
        m_host = host;
        return kAddOnOK;
    }
    int GetWindowCount(int* status) override {
        if (status)
            *status = kAddOnOK;
        return m_entryCount;
    }
    // A new window for entry index; null with 0x80000008 outside 1 to the
    // entry count.
    QWidget* CreateWindow(int index, int* status) override {
        if (index < 1 || index > m_entryCount) {
            if (status)
                *status = kAddOnStatusFailed;
            return nullptr;
        }
        QWidget* window = makeWindow(index);
        if (status)
            *status = kAddOnOK;
        return window;
    }
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override {
        return NSAddOnFrame::extensionsOf<Window>(window, status);
    }
    // Shows the tab of entry index in one of the add-on's windows;
    // 0x80000008 for another window.
    long SetWindowUnit(QWidget* window, int index) override {
        auto* own = dynamic_cast<Window*>(window);
        return own ? showEntry(own, index) : kAddOnFailed;
    }

    IClientServices* host() const { return m_host; }

protected:
    // The window of entry index (1 to the entry count), on its way to the
    // entry's tab.
    virtual QWidget* makeWindow(int index) = 0;
    virtual long showEntry(Window* window, int index) = 0;

private:
    int m_entryCount;
    IClientServices* m_host = nullptr;
};
