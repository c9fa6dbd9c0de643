/*
 * Offers the editor one window with the eight matrix strips. The add-on describes and creates the
 * window, which binds its strips once it is handed a memory API.
 */
#include "addons/matrix/MatrixAddOn.h"

ZEL7A_ADDON_IMAGES(s_matrixImages, matrix_addon)

namespace NSMatrix {

namespace {

X_GUID_zel7a initMatrixAddOnGuid() {
    return X_GUID_zel7a(0xA10B8F09, 0x8960, 0x4E7F, 0x99, 0x8D, 0xEC, 0x4B, 0xE8, 0xE3, 0x5F, 0xC5);
}

constexpr int kStripCount = 8;

} // namespace

const X_GUID_zel7a matrixAddOnGuid = initMatrixAddOnGuid();

MatrixAddOn::MatrixAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("MatrixAddOn", &s_matrixImages, outer, factoryID, registerFactory) {}

int MatrixAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

EditorWindowDescriptor* MatrixAddOn::GetWindowDescriptor(int, int* status) {
    // Replaces the caller's index with a fixed 1, so that indexes 0 and 5 ask the base class for
    // the same record. describeWindow ignores its index as well.
    return CAddOnFrame::GetWindowDescriptor(1, status);
}

void MatrixAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(matrixAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("MATRIX"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]MATRIX"));
    record.order = 300;
    record.id = 207;
    // Or-ed in, so that flags already set in the record stay.
    record.flags |= 0x100;
    NSAddOnFrame::setTag(record, "MATRIX__");
}

QWidget* MatrixAddOn::CreateWindow(int, int* status) {
    if (status)
        *status = kAddOnOK;
    return new MatrixIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose, kStripCount,
                                       QStringLiteral("MATRIX"), 1);
}

IEditorExtensions_zel7a* MatrixAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<MatrixIEditorExtensions>(window, status);
}

long MatrixIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (!takeMemAPI(memAPI))
        return kAddOnOK;
    QObjectList strips = stripObjects();
    // Strip i is bound to matrix i, counting from 0 in steps of 1; the order of the list therefore
    // decides which strip shows which matrix.
    attachStripsToMemAPI(memAPI, "MatrixChannelStrip", 0, 1, &strips);
    return kAddOnOK;
}

} // namespace NSMatrix

ZEL7A_ADDON_FACTORY(NSMatrix::MatrixAddOn)
