// The output insert patch add-on: one window, "OutputInsert Editor", in which
// the insert sends and returns of the 24 mix buses, 8 matrices, 4 stereo
// outputs and 3 monitor outputs are patched. The monitor rows always show
// masked; the row labels are the fixed bus names.
#pragma once

#include "addons/common/InsertPatchAddOn.h"

// The form, at global scope: the window is found by this class name.
// Library key and the site of the two matrices.
class OI_Patch : public NSInsertPatch::CInsertPatchWindow {
    Q_OBJECT
public:
    explicit OI_Patch(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

public slots:
    // Not called.
    virtual void init() {}
};

namespace NSOutputInsertPatch {

// Made when the library loads: 7765F5C2-7A8A-4459-9161-8C228513D0FA.
extern const X_GUID_zel7a outputInsertPatchAddOnGuid;

class OutputInsertPatchIEditorExtensions : public NSInsertPatch::TInsertPatchExtensions<::OI_Patch> {
    Q_OBJECT
public:
    using TInsertPatchExtensions::TInsertPatchExtensions;
};

class OutputInsertPatchAddOn : public NSInsertPatch::CInsertPatchAddOn {
public:
    OutputInsertPatchAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory);
    IEditorExtensions_zel7a* GetEditorExtensions(QWidget* window, int* status) override;

protected:
    NSInsertPatch::CInsertPatchWindow* makeWindow(int flags) override;
};

} // namespace NSOutputInsertPatch
