// The module sizes of the console's own memory map, for a peer that checks
// the editor's addresses as a console would, whatever memory API (if any)
// is alive beside it.
#pragma once

#include "console/link/SysexCodec.h"
#include "console/model/DescriptorTables.h"

namespace console_peer {

class MapDimensions : public ModuleDimensions {
public:
    int numParams(int g) const override { return known(g) ? m_map.descriptor(unsigned(g)).paramCount() : 0; }
    int numChannels(int g) const override {
        return known(g) ? m_map.descriptor(unsigned(g)).channelCount() : 0;
    }

private:
    bool known(int g) const { return g >= 0 && unsigned(g) < m_map.count(); }
    CElementDescParser m_map;
};

} // namespace console_peer
