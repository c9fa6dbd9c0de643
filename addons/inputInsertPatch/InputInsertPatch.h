// The input insert patch add-on: one window, "InputInsert Editor", in which
// the insert sends (left matrix) and returns (right matrix) of the 48
// channels and eight stereo inputs are patched. The host offers it without a
// menu path; every use opens another window.
#pragma once

#include "addons/common/InsertPatchAddOn.h"

// The form, at global scope: the window is found by this class name.
// VSC display, library key and the site of the two matrices.
class II_Patch : public NSInsertPatch::CInsertPatchWindow {
    Q_OBJECT
public:
    explicit II_Patch(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

public slots:
    // Not called.
    virtual void init() {}
};

namespace NSInputInsertPatch {

// Made when the library loads: D7B66394-322B-490E-A063-C88AE1E4D36F.
extern const X_GUID_zel7a inputInsertPatchAddOnGuid;

class InputInsertPatchIEditorExtensions : public NSInsertPatch::TInsertPatchExtensions<::II_Patch> {
    Q_OBJECT
public:
    using TInsertPatchExtensions::TInsertPatchExtensions;
};

class InputInsertPatchAddOn : public NSInsertPatch::CInsertPatchAddOn {
public:
    InputInsertPatchAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    NSInsertPatch::CInsertPatchWindow* makeWindow(int flags) override;
};

} // namespace NSInputInsertPatch
