/*
 * Offers the editor one window holding the two stereo master strips. The add-on class describes
 * that window, creates it and finds its extension interface again from the widget. Creation binds
 * nothing: the strips get their labels and channels when the window is handed a memory API through
 * SetMemAPI.
 */
#include "addons/mainStereo/MasterStereoAddOn.h"

#include "widgets/controls/CLabelDisplay_zel7a.h"

ZEL7A_ADDON_IMAGES(s_mainStereoImages, editor_MainStereo_addon)

namespace NSMainStereo {

namespace {

X_GUID_zel7a initMasterStereoAddOnGuid() {
    return X_GUID_zel7a(0x65CCF5BB, 0xC352, 0x4318, 0xB5, 0x28, 0x59, 0x18, 0x48, 0xCA, 0x83, 0x54);
}

constexpr int kStripCount = 2;
// Stereo channels per strip: the bound channel and the next.
constexpr int kChannelStep = 2;

} // namespace

const X_GUID_zel7a masterStereoAddOnGuid = initMasterStereoAddOnGuid();

MasterStereoAddOn::MasterStereoAddOn(IUnknown* outer, CFUUIDBytes factoryID, bool registerFactory)
    : CAddOnFrame("MasterStereoAddOn", &s_mainStereoImages, outer, factoryID, registerFactory) {}

int MasterStereoAddOn::GetWindowCount(int* status) {
    if (status)
        *status = kAddOnOK;
    return 1;
}

void MasterStereoAddOn::describeWindow(int, EditorWindowDescriptor& record) {
    record.classGuid = guidToCFUUIDBytes(masterStereoAddOnGuid);
    NSAddOnFrame::setTitle(record, QStringLiteral("STEREO"));
    NSAddOnFrame::setMenuPath(record, QStringLiteral("&Windows[/]STEREO"));
    record.order = 300;
    // Sets this window apart from the matrix window (207) and the DCA window (209); all three
    // share the order value 300.
    record.id = 208;
    record.flags |= 0x100;
    NSAddOnFrame::setTag(record, "STEREO__");
}

QWidget* MasterStereoAddOn::CreateWindow(int, int* status) {
    if (status)
        *status = kAddOnOK;
    return new LayerIEditorExtensions(this, nullptr, nullptr, NSAddOnFrame::kDestructiveClose, kStripCount,
                                      QStringLiteral("STEREO"), 1);
}

IEditorExtensions_zel7a* MasterStereoAddOn::GetEditorExtensions(QWidget* window, int* status) {
    return NSAddOnFrame::extensionsOf<LayerIEditorExtensions>(window, status);
}

long LayerIEditorExtensions::SetMemAPI(IMemAPI* memAPI) {
    if (!takeMemAPI(memAPI))
        return kAddOnOK;
    QObjectList strips = stripObjects();
    // Counts channels, not strips: it is 0 at the first strip and 2 at the second, and any value
    // but 0 gives the label STEREO B.
    int counter = 0;
    for (QObject* strip : strips) {
        // The cast is unchecked, so stripObjects must return nothing but CMastStereo objects.
        static_cast<CMastStereo*>(strip)->hotChannel->setText(counter == 0 ? QStringLiteral("STEREO A")
                                                                           : QStringLiteral("STEREO B"));
        counter += kChannelStep;
    }
    // Passing on the list just labelled keeps labels and channel pairs in the same order.
    attachStripsToMemAPI(memAPI, "CMastStereo", 0, kChannelStep, &strips);
    return kAddOnOK;
}

} // namespace NSMainStereo

ZEL7A_ADDON_FACTORY(NSMainStereo::MasterStereoAddOn)
