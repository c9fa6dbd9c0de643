// The stereo master add-on: one window, "STEREO", with the two stereo master
// strips STEREO A (stereo channels 0 and 1) and STEREO B (2 and 3). Its
// window class bears the input window's name but is its own: each add-on
// keeps its classes in a namespace of their own.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/TStripEditorWindow.h"
#include "addons/mainStereo/CMastStereo.h"

namespace NSMainStereo {

// Made when the library loads: 65CCF5BB-C352-4318-B528-591848CA8354.
extern const X_GUID_zel7a masterStereoAddOnGuid;

class MasterStereoAddOn : public CAddOnFrame {
public:
    MasterStereoAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

// The stereo window. Its controls share no image cache: each keeps its own.
class LayerIEditorExtensions : public TStripEditorWindow<CMastStereo, TNoCacheServer> {
public:
    using TStripEditorWindow::TStripEditorWindow;

    // Labels the strips "STEREO A" and "STEREO B" and binds them to channels
    // 0 and 2; the memory API already held changes nothing.
    long SetMemAPI(IMemAPI* memAPI) override;
};

} // namespace NSMainStereo
