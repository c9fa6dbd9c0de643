/*
 * Turns an entry image into one flat byte string and back, and looks up the block code a library
 * kind's record is filed under. The encoder writes whatever map it is given; the format's limits
 * are checked in decode alone.
 */
#include "console/libraries/EntryImage.h"

#include "console/model/RecordFormat.h"
#include "memapi/LibraryKinds.h"

namespace NSEntryImage {

quint8 blockCode(int kind) {
    const NSLibraryKinds::KindNames* row = NSLibraryKinds::kindNames(kind);
    return row ? quint8(row->blockCode) : 0;
}

QByteArray encode(const TEntryImage& image) {
    QByteArray out;
    std::uint8_t word[4];
    NSRecord::writeBE32(word, std::uint32_t(image.size()));
    out.append(reinterpret_cast<const char*>(word), 4);
    // QMap iterates in ascending key order, which is the order decode insists on. An empty map
    // yields just the four count bytes.
    for (auto it = image.cbegin(); it != image.cend(); ++it) {
        out.append(char(it.key()));
        NSRecord::writeBE32(word, std::uint32_t(it.value().size()));
        out.append(reinterpret_cast<const char*>(word), 4);
        out.append(it.value());
    }
    return out;
}

bool decode(const std::uint8_t* data, qsizetype length, TEntryImage* out) {
    if (data == nullptr || length < 4)
        return false;
    const std::uint32_t count = NSRecord::readBE32(data);
    if (count > kMaxBlocks)
        return false;
    TEntryImage image;
    qsizetype at = 4;
    int previous = -1;
    for (std::uint32_t i = 0; i < count; i++) {
        if (length - at < 5)
            return false;
        const quint8 code = data[at];
        const std::uint32_t bytes = NSRecord::readBE32(data + at + 1);
        at += 5;
        // Starting previous at -1 lets code 0 come first. The length is compared with the bytes
        // left, in 64 bits, before it is used as a size.
        if (int(code) <= previous || bytes > std::uint64_t(length - at))
            return false;
        image.insert(code, QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(bytes)));
        at += qsizetype(bytes);
        previous = code;
    }
    if (at != length)
        return false;
    if (out != nullptr)
        *out = image;
    return true;
}

} // namespace NSEntryImage
