// The add-ons of the dedicated effect editors: one family that differs only
// in its table (EffectEditorFamily). Such an add-on makes no menu entries.
// At Initialize it registers, for every effect type it edits and every rack,
// which of its windows edits that type on that rack
// (IMemAPI::MAPI_associateEditor under element 118, parameter 10, the rack
// and the effect selection number); the effect rack add-on hands the host
// that window's descriptor as the rack's entry. The windows are
// AddOnEffect_IEditorExtensions of the family's forms.
//
// Window numbers: the kinds of a family follow one another, 8 windows each
// (one per rack): window 8 * k + r + 1 is kind k on rack index r.
#pragma once

#include "addons/common/AddOnEffectEditor.h"
#include "addons/common/CAddOnFrame.h"

#include <QUuid>

// One effect type the family edits.
struct EffectEditorKind {
    // The type's name in the effect-type table: the window's object name.
    const char* objectName;
    // The type's effect selection number, the kind it is registered under.
    int selection;
    // A new window of this kind, owned by nothing, deleted when closed.
    QWidget* (*create)(IGenericEditorPluginInterface_zel7a* owner, const char* objectName);
};

struct EffectEditorFamily {
    const char* className;
    X_GUID_zel7a classGuid;
    const EffectEditorKind* kinds;
    int kindCount;
    // The descriptor's title; "%1" stands for the window number.
    const char* title;
    // The descriptor's unit is the window number (else 0).
    bool unitIsWindow;
    // Windows are only made once a memory API with its extension is kept.
    bool createNeedsMemAPI;
    // The highest number SetWindowUnit takes (numbers from 1 up).
    int highestUnit;
};

namespace NSEffectEditor {

// EffectEditorKind::create for the window class Window.
template <class Window>
QWidget* createWindow(IGenericEditorPluginInterface_zel7a* owner, const char* objectName) {
    return new Window(owner, nullptr, objectName, NSAddOnFrame::kDestructiveClose);
}

// The class GUID as the host and the memory API's registration see it.
QUuid classUuid(const X_GUID_zel7a& guid);

} // namespace NSEffectEditor

class CEffectEditorAddOn : public CAddOnFrame {
public:
    CEffectEditorAddOn(const EffectEditorFamily& family, CAddOnImages* images, IUnknown* outer,
                       CFUUIDBytes factoryID, bool registerFactory);

    const EffectEditorFamily& family() const { return m_family; }
    IMemAPI* memAPI() const { return m_memAPI; }

    long Initialize(IMemAPI* memAPI, IClientServices* host) override;
    long HookHostMenus(int) override { return kAddOnOK; }
    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;
    long SetWindowUnit(QWidget* window, int index) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;

private:
    const EffectEditorFamily& m_family;
    IMemAPI* m_memAPI = nullptr;
};
