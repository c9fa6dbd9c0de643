// The library manager's form: a tab bar over a stack of eleven pages, one per
// library (every library but the scene library). A page is filled with the
// library list window of its kind the first time its tab is shown; closing
// the window warns about library files with unsaved changes.
#pragma once

#include "addons/common/TabWindowForm.h"
#include "memapi/host/IUnknown.h"

#include <QPointer>
#include <QWidget>
#include <map>

class CKNTabWidget_zel7a;
class IMemAPI;
class QCloseEvent;
class QGridLayout;
class QStackedWidget;

namespace NSLibraryManager {

// One tab: its title, the library kind its page shows and the page's object
// name. The unsaved-files warning names the libraries in the tabs' order.
struct LibraryTab {
    const char* title;
    int kind;
    const char* page;
};
inline constexpr int kTabCount = 11;
extern const LibraryTab kTabs[kTabCount];

} // namespace NSLibraryManager

class CLibrary : public NSTabCommon::TabWindowBase {
    Q_OBJECT

public:
    CLibrary(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~CLibrary() override;

    // Sets the current tab to none.
    virtual void resetCurrentTab();
    // The tab the window was made for: none here.
    virtual int initialTab();
    // Asks for a window of another add-on: 0 and the window in *window, else
    // no window. None here (0x80000008).
    virtual long openEditor(const CFUUIDBytes* classGuid, int windowIndex, QWidget** window);
    virtual IMemAPI* memAPI();
    // Warns about library files with unsaved changes; true (the close goes on).
    virtual bool checkUnsavedLibraries();

    // The current tab, -1 until a page was shown.
    int currentTab() const { return m_currentTab; }
    // The window embedded on a tab's page while it is there.
    QWidget* embeddedWindow(int tab) const;

    CKNTabWidget_zel7a* libTab;
    QStackedWidget* libStack;

signals:
    void tabChanged(int tab);

public slots:
    virtual void postInitialize();
    void slotAboutToShow(int tab);
    virtual void slotTabChanged(int tab);
    virtual void languageChange();

protected:
    void closeEvent(QCloseEvent* event) override;

    QGridLayout* CLibraryLayout;

private:
    void embedLibraryWindow(int kind, QWidget* page);

    int m_currentTab = -1;
    // The library windows on the pages (owned by their pages), by tab. A
    // window the host closed leaves its tab to be filled again.
    std::map<int, QPointer<QWidget>> m_embedded;
};
