// Every decoder of console messages on arbitrary bytes: through the frame as
// the dispatch will call them, and each one directly on the raw input, so
// that the body decoders meet inputs the frame would have stopped. The
// sanitizers catch any read past the input.
#include "console/link/LibraryCommandCodec.h"
#include "console/link/MeterCodec.h"
#include "console/link/SysexDecoders.h"
#include "tests/support/sysex/ConsoleSysex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Modules of varied sizes, including ones wider than 126 channels and the
// cue module whose "all channels" reaches further.
const console_sysex::TableDimensions& dims() {
    static const console_sysex::TableDimensions table =
        console_sysex::TableDimensions(4, 8).set(207, 2, 6).set(21, 1, 200).set(22, 1, 130).set(287, 43, 1);
    return table;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

void decodeBody(ByteView body) {
    if (const auto change = decodeParamChange(body, dims())) {
        const ParamChange& c = change.value;
        check(c.count() >= 1 && c.values.size() == std::size_t(c.count()) * 5);
        check(c.globalModule >= 0 && c.globalModule < kFirstUnsentModule);
        for (int i = 0; i < c.count(); ++i)
            (void)c.value(i);
    }
    if (const auto text = decodeConsoleText(body))
        check(!text.value.text.empty() && text.value.text.size() <= std::size_t(kConsoleTextMax));
    (void)decodeLibraryName(body);
    (void)decodeTimeCode(body);
    if (const auto command = decodeLibraryCommand(body))
        check(command.value.command == kLibCmdWindowCtrl || command.value.type != nullptr);
    (void)decodeLibraryReply(body);
    static MeterData meters;
    if (decodeMeterData(body, meters) == SysexError::None) {
        check(meters.count <= kMeterSlotCount);
        for (int i = 0; i < meters.count; ++i)
            check(meters.values[std::size_t(i)].slot < kMeterSlotCount);
    } else {
        check(meters.count == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so any read past it is caught.
    const std::vector<std::uint8_t> copy(data, data + size);
    const ByteView input(copy);

    for (bool startsAfterF0 : {false, true}) {
        const int device = size > 2 ? input[2] & 0x0F : 0;
        (void)console_sysex::decodeIncoming(input, startsAfterF0, device, dims());
        if (const auto frame = decodeFrame(input, startsAfterF0, device))
            decodeBody(frame.value.body);
    }
    decodeBody(input);

    // The primitives on their own.
    SysexReader reader(input);
    int module = 0, parameter = 0, channel = 0;
    sysexReadAddress(reader, module, parameter, channel);
    (void)reader.readValue();
    std::vector<std::uint8_t> unpacked(sysexUnpackedSize(size));
    check(sysexUnpack7(input, unpacked) == unpacked.size());
    return 0;
}
