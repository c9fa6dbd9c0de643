// A receiver of MIDI bytes: the transport itself (fed by the MIDI service's
// read handler) and every observer the host registers with it.
#pragma once

#include "transport/transport_export.h"

class ZEL7A_TRANSPORT_EXPORT TMIDIReaderRefConInterface {
public:
    virtual ~TMIDIReaderRefConInterface();
    // length bytes at data. startFlag true: only 0xF0 or a channel status
    // may begin a message; spareFlag is not looked at. Every caller passes
    // true and false.
    virtual int read(int length, const void* data, bool startFlag, bool spareFlag) = 0;
};
