// The module sizes for a peer whose memory API is made after it: the memory
// API's own once it is set, the peer's defaults until then.
#pragma once

#include "console/link/SysexCodec.h"
#include "memapi/IMemAPI.h"
#include "tests/support/consolepeer/ConsolePeer.h"

#include <atomic>

namespace console_peer {

class LateDimensions : public ModuleDimensions {
public:
    std::atomic<IMemAPI*> api{nullptr};
    int numParams(int g) const override {
        IMemAPI* a = api.load();
        return a ? a->MAPI_numParams(short(g), nullptr) : kDefaultParams;
    }
    int numChannels(int g) const override {
        IMemAPI* a = api.load();
        return a ? a->MAPI_numChannels(short(g), nullptr) : kDefaultChannels;
    }
};

} // namespace console_peer
