// The library manager add-on (libzel7a_library_addon): eleven menu entries
// under "&Windows[/]Library[/]" that share one window, whose tabs embed the
// library list windows of the library-template add-on. Entry n stands for
// tab n - 1.
#pragma once

#include "addons/common/TTabWindowAddOn.h"
#include "addons/library/CLibrary.h"

namespace NSLibraryManager {

// Made when the library loads: 2180E9EA-0D61-4604-BE33-6FCC71E6F521.
extern const X_GUID_zel7a libraryAddOnGuid;

} // namespace NSLibraryManager

class CLibraryIEditorExtensions;

// No host menu is touched (HookHostMenus answers 0x80000001).
class CLibraryAddOn : public TTabWindowAddOn<CLibraryIEditorExtensions> {
public:
    CLibraryAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
    QWidget* makeWindow(int index) override;
    // Shows tab index - 1 (tab 0 for an index outside 1 to 11) of a manager
    // window, later on the GUI thread: 0, or 0x80000008 when the request
    // cannot be posted.
    long showEntry(CLibraryIEditorExtensions* window, int index) override;
};

class CLibraryIEditorExtensions : public CLibrary, public IEditorExtensions_zel7a {
    Q_OBJECT

public:
    CLibraryIEditorExtensions(CLibraryAddOn* addOn, QWidget* parent, const char* name, int flags,
                              int initialTab);
    ~CLibraryIEditorExtensions() override;

    // The current tab (-1 while no page was shown).
    long GetPrivateData(QVariant* out) override;
    // A saved tab, taken as an unsigned number and handed to the tab widget:
    // 0 to 10 shows that tab; -1 (no page was shown) changes nothing on a
    // window without a tab; another number becomes the current tab with no
    // page. 0x80000008 for no value.
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    int initialTab() override { return m_initialTab; }
    // The host opens the window without showing it in the workspace.
    long openEditor(const CFUUIDBytes* classGuid, int windowIndex, QWidget** window) override;
    IMemAPI* memAPI() override { return m_memAPI; }

    // Shows a tab as SetWindowUnit asks (GUI thread): t outside 0 to 10 means 0.
    void selectTab(int tab);
    // The tab the window was made for, unless a tab is current by then.
    void selectInitialTab();

private:
    IMemAPI* m_memAPI = nullptr;
    CLibraryAddOn* m_addOn;
    int m_initialTab;
};
