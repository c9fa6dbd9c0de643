// The word clock add-on: one workspace window in "Windows > System".
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/wordClock/WordClock.h"

// Made when the library loads: 088FF0E8-443B-418F-928D-BD23CBCA713A.
extern const X_GUID_zel7a wordClockAddOnGuid;

// Serves as the factory side only: it describes and creates windows but keeps no pointer to them,
// so GetEditorExtensions works from the widget it is given.
class WordClockAddOn : public CAddOnFrame {
public:
    WordClockAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    // Both do nothing.
    long HookHostMenus(int) override { return kAddOnOK; }
    long SetWindowUnit(QWidget*, int) override { return kAddOnOK; }
    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

// Joins the window to the interface the host talks to. WordClock has to stay the first base,
// because Qt's moc expects the QObject base first.
class WordClockIEditorExtensions : public WordClock, public IEditorExtensions_zel7a {
    Q_OBJECT
public:
    WordClockIEditorExtensions(WordClockAddOn* owner, QWidget* parent, const char* name,
                               Qt::WindowFlags flags);

    // Replaces the base's null answer; without it postInitialize would make no notifiers or
    // panels.
    IMemAPI* memAPI() override { return m_memAPI; }

    long GetPrivateData(QVariant* out) override;
    long SetPrivateData(const QVariant* in) override;
    long SetMemAPI(IMemAPI* memAPI) override;
    long RunModal() override;
    long GetAddOn(IGenericEditorPluginInterface_zel7a** out) override;

private:
    WordClockAddOn* m_owner;
    // Null until SetMemAPI, then never replaced.
    IMemAPI* m_memAPI = nullptr;
};
