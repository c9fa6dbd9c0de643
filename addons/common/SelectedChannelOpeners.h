// What every channel strip does with a double-click on its channel label:
// open the selected-channel window for the strip's channel. A plain
// double-click opens its window 1, one with Control alone its window 2; the
// opened window's "channel" property becomes the channel of the binding plus
// the first strip channel number of the strip's kind (mix 64, matrix 88,
// stereo 96, inputs 0).
#pragma once

#include "platform/utilities/X_GUID_zel7a.h"

class CHotspotLabel_zel7a;
class TMemProxy_zel7a;

namespace NSStripOpeners {

// The selected-channel add-on: 95304B36-33F5-4803-B8D7-8DFFC9E2C22B.
const X_GUID_zel7a& selectedChannelGuid();

// Makes the two openers (children of label) that read the channel from
// binding.
void attachSelectedChannelOpeners(CHotspotLabel_zel7a* label, TMemProxy_zel7a* binding, int channelOffset);

} // namespace NSStripOpeners
