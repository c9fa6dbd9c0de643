// The DCA/mute group add-on: one window with two tabs, "DCA GROUP ASSIGN"
// and "MUTE GROUP ASSIGN", under two menu entries that open it on one tab or
// the other. Each page is filled when it is shown without an editor, with an
// editor window the host opens by class GUID and embeds
// (NSTabCommon::fillPageThroughHost). Page changes are carried out on the GUI
// thread through a posted event, whatever thread asks for them.
#pragma once

#include "addons/common/TTabWindowAddOn.h"
#include "addons/dcaMute/DCA_MUTE_Group_Assign.h"

#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

namespace NSDcaMute {

// Made when the library loads: 5CF11C6F-513E-4B18-BAEF-743A90DE9DDB.
extern const X_GUID_zel7a dcaMuteAddOnGuid;

class DcaMuteIEditorExtensions;

class DcaMuteAddOn : public TTabWindowAddOn<DcaMuteIEditorExtensions> {
public:
    DcaMuteAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    // The add-on adds nothing to the host's menus: 0 in both phases.
    long HookHostMenus(int phase) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
    QWidget* makeWindow(int index) override;
    // Shows the page of entry index in an open window.
    long showEntry(DcaMuteIEditorExtensions* window, int index) override;
};

} // namespace NSDcaMute

namespace NSTabCommon {

// One page of a tab window: the class of the editor that fills it, its
// container, and the editor while it is there.
struct tabDialogInfo {
    X_GUID_zel7a guid;
    QWidget* container = nullptr;
    QPointer<QWidget> editor;
};

} // namespace NSTabCommon

namespace NSDcaMute {

class DcaMuteIEditorExtensions : public DCA_MUTE_Group_Assign, public IEditorExtensions_zel7a {
    Q_OBJECT

public:
    DcaMuteIEditorExtensions(DcaMuteAddOn* addOn, IClientServices* host, QWidget* parent, const char* name,
                             int flags);
    ~DcaMuteIEditorExtensions() override;

    IMemAPI* GetMemAPI() override { return m_memAPI; }

    // Stores the memory API; nothing here is bound (the embedded editors get
    // theirs from the host).
    long SetMemAPI(IMemAPI* memAPI) override;
    // The current tab.
    long GetPrivateData(QVariant* out) override;
    // Switches to the tab in *in (off the GUI thread through a posted
    // event), over any page request still pending, and fills its page: 0, or
    // 0x80000008 for null or a tab that does not exist (nothing switched).
    long SetPrivateData(const QVariant* in) override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

    int pageCount() const { return int(m_pages.size()); }
    // Whether the page request of that number was overtaken by a restored tab.
    bool outdated(unsigned request) const { return request <= m_outdatedRequests.load(); }
    bool pageCreated(int page) const;
    int currentPage() const;

public slots:
    // n >= 0, from any thread: asks for page n through a posted event.
    // n < 0: on the GUI thread shows page ~n at once, filling it first when
    // it is still empty.
    void showPage(int n);

private slots:
    // The stack raised another page (a tab click, a restored tab): that
    // page is filled when it is still empty.
    void stackChanged(int index);

private:
    // Shows the page's tab, then fills the page when it is still empty.
    void pageStep(int page);
    // While the page holds no editor: the host opens the page's editor and
    // embeds it. A failed attempt leaves the page empty for the next one.
    void fillPage(int page);

    IMemAPI* m_memAPI = nullptr;
    DcaMuteAddOn* m_addOn;
    std::vector<std::unique_ptr<NSTabCommon::tabDialogInfo>> m_pages;
    IClientServices* m_host;
    // The page the page step is raising, so that the stack's echo of it asks
    // for nothing.
    int m_raising = -1;
    // Page requests are numbered from 1 as they are posted, from any thread;
    // those up to m_outdatedRequests are dropped when they arrive.
    std::atomic<unsigned> m_requests{0};
    std::atomic<unsigned> m_outdatedRequests{0};
};

} // namespace NSDcaMute

namespace NSDcaMute {

// Carries one page request for a window to the GUI thread; deleted after use.
// It guards its window: a request for a window deleted meanwhile does nothing.
class DcaMute_ShowPageAction : public QObject {
    Q_OBJECT

public:
    DcaMute_ShowPageAction(DcaMuteIEditorExtensions* window, unsigned number);
    ~DcaMute_ShowPageAction() override;

    DcaMuteIEditorExtensions* window() const { return m_window; }
    unsigned number() const { return m_number; }

    // The posted event's callback on the GUI thread.
    static void pageCallback(QObject* receiver, long n);

private:
    QPointer<DcaMuteIEditorExtensions> m_window;
    unsigned m_number;
};

} // namespace NSDcaMute
