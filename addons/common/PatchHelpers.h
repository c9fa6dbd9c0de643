// What patching windows share beside the confirmations: filling patch grids
// with addresses, the slot frame's state, label colours, channel-name
// editors and output-bus names.
#pragma once

#include "memapi/IMemAPI.h"

#include <QColor>
#include <QString>

class CGrid_zel7a;
class QObject;
class QWidget;
class StateDisplayWidget_zel7a;

namespace NSPatchCommon {

// One per address row of appendGridAddresses, same index: how many channels
// and parameters the row spans and the values the grid adds to a channel.
struct TGridRange {
    quint16 channelCount;
    quint16 parameterCount;
    qint16 valueOffset;
    qint16 extraValue;
};

// Adds count rows to a grid in multi-address mode, channel by channel and
// within a channel parameter by parameter; returns the number of addresses
// added, 0 when a pointer is null. The rows hold resolved addresses.
int appendGridAddresses(CGrid_zel7a* grid, const IMemAPI::TAddressTableRow* addresses,
                        const TGridRange* ranges, int count);

// The state (0, 1 or 2) a three-state slot frame shows for the cascade and
// QRX settings of memory.
int slotFrameState(IMemAPI& api, bool outputSide);
void showSlotFrameState(IMemAPI* api, StateDisplayWidget_zel7a* frame, bool outputSide);

// Colours one CLabelDisplay_zel7a, or with allChildren every one below object.
void setLabelColors(QObject* object, const QColor& foreground, const QColor& background, bool allChildren);

// The named address of a channel's short name: input channels 0-63, mix buses
// 64-87, matrices 88-95, stereo outputs 96-99; empty for any other channel.
QString channelNameAddress(int channel);

// Makes a name editor show and edit the short name of channel 0-99; channels
// 100-106 only make it read-only; any other channel leaves it untouched.
void connectChannelName(QWidget* editor, int channel, IMemAPI* api);
// The colour of the name of channel 0-106 there (text and window text).
QColor channelNameColour(int channel);

// The display name of output bus 1-43: from memory, or "MIX 1" ... "MIX10" ...
// "CUE R"; 0 and below give "MIX n", above 43 an empty text.
QString busName(IMemAPI* api, bool fromMemory, int bus);

// Every CLabelDisplay_zel7a below parent shows memory's name of bus + 1.
void setBusNameLabels(IMemAPI* api, QObject* parent, int bus);

} // namespace NSPatchCommon
