// Received MIDI bytes, cut into reads where the input says, through the
// assembler: every message it hands out is whole and bounded, every channel
// block begins with its status.
#include "transport/TSysexAssembler.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Checker : TSysexAssembler::Receiver {
    void channelBytes(const quint8* data, int length) override {
        if (length < 1 || data[0] < 0x80 || data[0] > 0xEF)
            std::abort();
        for (int i = 1; i < length; ++i)
            if (data[i] >= 0x80)
                std::abort();
    }
    void messageComplete(std::unique_ptr<TMIDIEvent> m) override {
        const QByteArray& b = m->bytes();
        if (b.isEmpty() || quint8(b.front()) != 0xF0 || quint8(b.back()) != 0xF7 ||
            b.size() > TSysexAssembler::kMaxMessageBytes)
            std::abort();
        for (qsizetype i = 1; i + 1 < b.size(); ++i)
            if (quint8(b[i]) >= 0x80 && quint8(b[i]) < 0xF8)
                std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte sets the read size (1 to 256), the rest is the stream.
    const size_t chunk = size_t(data[0]) + 1;
    TSysexAssembler assembler;
    Checker checker;
    for (size_t pos = 1; pos < size; pos += chunk) {
        const size_t n = std::min(chunk, size - pos);
        assembler.feed(data + pos, int(n), true, checker);
    }
    return 0;
}
