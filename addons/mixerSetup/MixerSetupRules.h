// The mixer setup dialog's lists and the rules that map their entries to
// parameter values, and the network address checks: plain functions over
// numbers, apart from the widgets.
#pragma once

#include <QStringList>
#include <array>

namespace NSMixerSetup {

// External head-amplifier ports: entry index = value, 0 to 4.
QStringList headAmpPortItems();
// The entry a stored port value shows: values the list lacks show "  -----   ".
int headAmpPortIndex(int value);

// QRX ports: the input and output lists, the value of each entry, and the
// entry a stored value shows (values outside 0 to 6 show "----").
QStringList qrxPortItems(bool isOut);
int qrxPortValue(int index);
int qrxPortIndex(int value);
// Whether the cascade's port selection (kDIOCascadeInPortSel for the input,
// kDIOCascadeOutSrcSel for the output) can stay as it is with a QRX port
// value.
bool cascadeSelectionCompatible(int portValue, int cascadeSelection, bool isOut);

// The monitor entries after "NONE" for the input entry inIndex, the value
// entry m writes and the entry a stored value selects (it may lie beyond the
// list, which then shows "NONE").
QStringList monitorPortItems(int inIndex);
int monitorPortValue(int inIndex, int m);
int monitorPortIndex(int value);

// Mix bus types: whether the pair on mix channel c serves as a surround bus
// under the stored kSurrBusGroup and kSurroundMode.
bool mixPairInSurround(int surroundBusGroup, int surroundMode, int mixChannel);

// Number of effects: "0" to "8".
QStringList effectCountItems();

// The fault bits of an address under a mask (0: acceptable).
unsigned networkAddressFaults(int a1, int a2, int a3, int a4, int m1, int m2, int m3, int m4);

// The twelve bytes of the network section: address, mask, gateway.
using NetworkBytes = std::array<int, 12>;
// Whether OK refuses a changed network setting.
bool networkSettingsRefused(const NetworkBytes& bytes);

} // namespace NSMixerSetup
