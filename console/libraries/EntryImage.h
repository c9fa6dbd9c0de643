// The entry image: one library entry as it travels between the console's memory, library files
// and library windows. A map from a block code to bytes: the entry's record under its library's
// block code and, for scenes, the four plug-in card records under 241 to 244. As bytes, Qt's
// data stream form: a big-endian 32-bit block count, then per block in ascending code order the
// 8-bit code, a big-endian 32-bit length and the bytes.
#pragma once

#include <QByteArray>
#include <QMap>
#include <cstdint>

using TEntryImage = QMap<quint8, QByteArray>;

namespace NSEntryImage {

enum : quint8 { kFirstPluginBlock = 241, kLastPluginBlock = 244 };
constexpr int kPluginRecordBytes = 1272;
// chosen: a record and four plug-in records, the most an entry image holds.
constexpr quint32 kMaxBlocks = 5;

// The block code of a library kind's records (the console's bulk-type codes); 0 for another kind.
quint8 blockCode(int kind);

QByteArray encode(const TEntryImage& image);
// Reads an image of exactly `length` bytes: false, with `out` untouched, for anything else (a
// count above kMaxBlocks, codes out of order or repeated, a length past the end, trailing bytes).
bool decode(const std::uint8_t* data, qsizetype length, TEntryImage* out);

} // namespace NSEntryImage
