// The matrix add-on: one window, "MATRIX", with the eight matrix output
// strips MTRX1 to MTRX8 bound to matrices 0 to 7.
#pragma once

#include "addons/common/CAddOnFrame.h"
#include "addons/common/TStripEditorWindow.h"
#include "addons/matrix/MatrixChannelStrip.h"

namespace NSMatrix {

// Made when the library loads: A10B8F09-8960-4E7F-998D-EC4BE8E35FC5.
extern const X_GUID_zel7a matrixAddOnGuid;

class MatrixAddOn : public CAddOnFrame {
public:
    MatrixAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);

    int GetWindowCount(int* status) override;
    // Every index gives the record of the one window, status 0 (0x80000008
    // only when no record could be made).
    EditorWindowDescriptor* GetWindowDescriptor(int index, int* status) override;
    QWidget* CreateWindow(int index, int* status) override;
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    void describeWindow(int index, EditorWindowDescriptor& record) override;
};

// The matrix window; its strips' controls share their images through the
// window's cache, which outlives the strips.
class MatrixIEditorExtensions : public TStripEditorWindow<MatrixChannelStrip> {
public:
    using TStripEditorWindow::TStripEditorWindow;

    // Binds MTRX1 to MTRX8 to matrices 0 to 7; the memory API already held
    // changes nothing.
    long SetMemAPI(IMemAPI* memAPI) override;
};

} // namespace NSMatrix
