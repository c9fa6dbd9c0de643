// The surround panner of the input channels (kInputSurround): a surround-linked pair keeps the
// partner's position derived from the channel's own by one of eight link patterns (copy, mirror,
// swap, rotate); the divergence pair, the LFE level of the surround modes that have one, and the
// stereo pan of the selected channel following its surround X position. Frame: ChangeHandlers.h.
#pragma once

#include "console/model/MemoryTables.h"

namespace NSRules {

struct TSurroundXY {
    int x, y;
};
struct TSurroundShape {
    int width, depth, offsetX, offsetY;
};

// The partner's direction for the channel's direction under a link pattern; false for a pattern
// (0..7) or direction (0..6) no table row holds.
bool surroundPartnerDirection(int pattern, int direction, int* partnerDirection);
// The partner's position; false for a pattern outside 0..7.
bool surroundPartnerXY(int channel, int pattern, int x, int y, TSurroundXY* out);
bool surroundPartnerShape(int channel, int direction, int pattern, int w, int d, int ox, int oy,
                          TSurroundShape* out);

bool inputSurroundChange(CElement** elements, TParamRef* ref, int clientMask); // 50

} // namespace NSRules
