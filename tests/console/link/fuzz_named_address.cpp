// The named-address grammar on arbitrary text: it must never read past the
// text, and what it accepts must keep its ranges consistent.

#include "console/link/NamedAddress.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

// Answers come from the lengths of the names alone, so the same input text gives the same parse on
// each run, with no memory map needed.
class Names final : public INamedAddressLookup {
public:
    bool lookup(QStringView module, QStringView element, int* globalModule,
                int* elementNumber) const override {
        if (module.isEmpty() || module.size() > 20)
            return false;
        *globalModule = int(module.size()) * 7;
        *elementNumber = int(element.size());
        return true;
    }
    // Gives multiples of 7 from 0 to 63; a module name of 10 letters becomes number 70 and so has
    // 0 channels.
    int numChannels(int globalModule) const override { return globalModule % 70; }
    int maxValue(int, int parameter, int) const override { return parameter; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TNamedAddressParse parsed = parseNamedAddress(text, Names());
    // A failed parse must hand back no partial ranges.
    if (parsed.error != TNamedAddressError::None && !parsed.ranges.empty())
        std::abort();
    if (parsed.ranges.size() > std::size_t(kMaxNamedAddressRanges))
        std::abort();
    int first = 0;
    for (const IMemAPI::TSingleAddress& range : parsed.ranges) {
        // Ranges must follow on without gap or overlap: after one of 3 channels at 0, the next
        // starts at 3.
        if (range.firstChannel != qint16(first))
            std::abort();
        first += range.channelCount;
    }
    return 0;
}
