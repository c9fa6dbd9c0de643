/*
 * Attaches two openers to a channel label; both use the same add-on GUID, binding and channel
 * offset and differ only in window number and modifier keys.
 */
#include "addons/common/SelectedChannelOpeners.h"

#include "platform/utilities/NS_Utilities.h"
#include "widgets/controls/CLabelDisplay_zel7a.h"

namespace NSStripOpeners {

const X_GUID_zel7a& selectedChannelGuid() {
    // Built on the first call and then shared, so the returned reference stays valid.
    static const X_GUID_zel7a guid(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2,
                                   0x2B);
    return guid;
}

void attachSelectedChannelOpeners(CHotspotLabel_zel7a* label, TMemProxy_zel7a* binding, int channelOffset) {
    new EditorOpener_zel7a(label, binding, selectedChannelGuid(), 1, 0, channelOffset);
    new EditorOpener_zel7a(label, binding, selectedChannelGuid(), 2, NS_Utilities::ControlButton,
                           channelOffset);
}

} // namespace NSStripOpeners
