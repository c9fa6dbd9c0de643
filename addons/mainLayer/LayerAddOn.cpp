/*
 * Offers the host two windows of input channel strips and builds them on request. A 1-based window
 * index is the key to everything: title, shortcut, menu entry, id and first channel all follow
 * from it. describeWindow fills the menu data for an index, CreateWindow builds the matching
 * window, and GetEditorExtensions gets the extension interface back from a window.
 */
#include "addons/mainLayer/LayerAddOn.h"

#include "addons/mainLayer/LayerIEditorExtensions.h"

#include <QKeySequence>

ZEL7A_ADDON_IMAGES(s_mainLayerImages, editor_mainLayer_addon)

namespace mainlayer {

namespace {

X_GUID_zel7a initLayerAddOnGuid() {
    return X_GUID_zel7a(0x26A83D06, 0x6359, 0x4AEE, 0xBD, 0x8E, 0x1E, 0x48, 0xD9, 0xA5, 0xBE, 0x6B);
}

constexpr int kWindowCount = 2;
// Descriptor flag bits this add-on sets besides the default bit 0.
constexpr quint16 kFirstInputWindow = 0x40;
constexpr quint16 kStripWindow = 0x100;
// The Windows menu.
constexpr qint16 kWindowsMenuGroup = 300;
// Destructive close: the window is deleted when closed.

} // namespace

const X_GUID_zel7a layerAddOnGuid = initLayerAddOnGuid();

LayerAddOn::LayerAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("LayerAddOn", &s_mainLayerImages, outer, factoryID, registerFactory) {}

long LayerAddOn::HookHostMenus(int) {
    return kAddOnOK;
}

int LayerAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return kWindowCount;
}

QString LayerAddOn::windowTitle(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("CH 1-24");
    case 2:
        return QStringLiteral("CH25-48");
    default:
        return QString();
    }
}

void LayerAddOn::describeWindow(int index, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(layerAddOnGuid);
    NSAddOnFrame::setTitle(record, windowTitle(index));
    // There is no range check here: 1 gives Ctrl+2 and any other index gives Ctrl+Alt+2.
    NSAddOnFrame::setShortcut(
        record, QKeySequence(index == 1 ? QStringLiteral("Ctrl+2") : QStringLiteral("Ctrl+Alt+2")));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]INPUT CH[/]%1").arg(windowTitle(index)));
    record.order = kWindowsMenuGroup;
    record.id = qint16(100 + index);
    // The bits are or-ed into the flags already in the record, so earlier ones survive. Window 1
    // adds 0x40 | 0x100 = 0x140, window 2 only 0x100.
    record.flags = quint16(record.flags | (index == 1 ? kFirstInputWindow : 0) | kStripWindow);
    NSAddOnFrame::setTag(record, "LAYER___");
}

QWidget* LayerAddOn::CreateWindow(int index, int* status) {
    if (index < 1 || index > kWindowCount) {
        // chosen: the host asks only for 1 and 2; anything else makes no window.
        if (status)
            *status = kAddOnStatusFailed;
        return nullptr;
    }
    // The window has no parent and is deleted when closed, so no pointer to it is kept here. For
    // index 2 the first channel is 24 * 2 - 23 = 25.
    auto* window = new LayerIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose,
                                              kStripsPerWindow, windowTitle(index), firstChannelOf(index));
    if (status)
        *status = kAddOnOK;
    return window;
}

IEditorExtensions_zel7a* LayerAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<LayerIEditorExtensions>(window, status);
}

} // namespace mainlayer

ZEL7A_ADDON_FACTORY(mainlayer::LayerAddOn)
