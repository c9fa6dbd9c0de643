// Arbitrary bytes as an entry image from a library file: byte 0 picks the library kind (low four
// bits) and, with its top bit, seals a record block first so that the checks behind the checksum
// are reached. The file accessor must refuse or take the image without reading past it, and what
// it took must answer every record-level read; the record goes through the live store's own check.
#include "tests/console/libraries/LibraryTestSupport.h"

#include "console/libraries/CLibAccessFile.h"
#include "memapi/MemAPITypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace NSLibraryTest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Memory* memory = new Memory;
    if (size < 1)
        return 0;
    const int kind = (data[0] & 0x0F) % kLibraryKindCount;
    CLibraryBase& library = memory->lib(kind);
    std::vector<std::uint8_t> bytes(data + 1, data + size); // exact size, so ASan sees any overread
    TEntryImage image;
    if ((data[0] & 0x80) != 0 && NSEntryImage::decode(bytes.data(), qsizetype(bytes.size()), &image)) {
        const quint8 code = NSEntryImage::blockCode(kind);
        if (image.contains(code)) {
            QByteArray& record = image[code];
            NSRecord::sealRecord(reinterpret_cast<std::uint8_t*>(record.data()),
                                 std::uint32_t(record.size()));
            const QByteArray encoded = NSEntryImage::encode(image);
            bytes.assign(encoded.begin(), encoded.end());
        }
    }

    CLibAccessFile file(nullptr, kind, &library, nullptr);
    if (file.setEntryImage(0, bytes.data(), int(bytes.size()), 8191, 0) == kMAPI_OK) {
        QByteArray out;
        if (file.getEntryImage(0, &out) != kMAPI_OK)
            __builtin_trap(); // a taken image has a record
        char title[17];
        file.getTitle(0, title);
        char comment[33];
        file.getComment(0, comment);
        quint8 message[40];
        bool on = false;
        file.getMidiMessage(0, message, &on);
        file.setGpiOut(0, 11, 1, 8191);
        file.setTitle(0, "fuzzed          ");
        QByteArray record;
        file.getEntryData(0, &record);
        const auto entry = std::uint16_t(library.fixedReadOnlyMax() + 1);
        library.putEntryRecord(entry, reinterpret_cast<const std::uint8_t*>(record.constData()),
                               std::uint32_t(record.size()), 8191, true, true);
    }
    return 0;
}
