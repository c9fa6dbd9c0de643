// The input channel add-on: two windows of 24 input channel strips each,
// "CH 1-24" and "CH25-48", under "&Windows > INPUT CH".
#pragma once

#include "addons/common/CAddOnFrame.h"

namespace mainlayer {

// Made when the library loads: 26A83D06-6359-4AEE-BD8E-1E48D9A5BE6B.
extern const X_GUID_zel7a layerAddOnGuid;

// Strips in each window.
inline constexpr int kStripsPerWindow = 24;

class LayerAddOn : public CAddOnFrame {
public:
    LayerAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    long HookHostMenus(int phase) override;
    int GetWindowCount(int* status) override;
    // Window 1 shows channels 1 to 24, window 2 channels 25 to 48; any other
    // index makes nothing (status 0x80000008).
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

    // The title of window index (1 or 2); empty for any other.
    static QString windowTitle(int index);
    // The number of the first strip of window index: 1 or 25.
    static int firstChannelOf(int index) { return kStripsPerWindow * index - (kStripsPerWindow - 1); }

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

} // namespace mainlayer
