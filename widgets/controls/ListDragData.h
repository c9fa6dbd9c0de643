// The data a library list drags: its type name and the byte form of its records. Kept free of
// widgets so that a fuzzer can read it alone.
//
// Records, in order: the row identities (one signed 32-bit big-endian slot number per dragged
// row, never an address), then one record per dragged row (the slot's complete data, or the one
// byte 0xFF for an empty slot). Encoded, each record is its length as an unsigned 32-bit
// big-endian number followed by its bytes.
#pragma once

#include "widgets/widgets_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace NSListDrag {

// chosen: the largest library has 501 entries; a drag carries at most 1024 rows.
inline constexpr int kMaxDraggedRows = 1024;

// Why decoding refused the data.
enum DecodeResult {
    kDecodeOk = 0,
    kDecodeEmpty = 1,      // no bytes, or no rows
    kDecodeTruncated = 2,  // a length or a record runs past the end
    kDecodeBadLength = 3,  // a length of zero or one that cannot be a record
    kDecodeTooMany = 4,    // more rows than kMaxDraggedRows
    kDecodeBadIdentity = 5 // identities that do not match the records, or a negative slot number
};

// "orv3_type:%2" with the content type in decimal (no valid MIME name; kept as the lists have it).
ZEL7A_WIDGETS_EXPORT QString mimeType(int contentType);

// The identity record of the dragged slot numbers.
ZEL7A_WIDGETS_EXPORT QByteArray identityRecord(const QList<int>& slotNumbers);
// The slot numbers of a checked identity record.
ZEL7A_WIDGETS_EXPORT QList<int> slotsOf(const QByteArray& identity);

// The byte form of records (records of length 0 are left out).
ZEL7A_WIDGETS_EXPORT QByteArray encode(const QList<QByteArray>& records);
// Reads records from size bytes at data. On success records holds the identity record and one
// record per row; on any refusal records is left empty.
ZEL7A_WIDGETS_EXPORT DecodeResult decode(const char* data, qsizetype size, QList<QByteArray>* records);
inline DecodeResult decode(const QByteArray& data, QList<QByteArray>* records) {
    return decode(data.constData(), data.size(), records);
}

} // namespace NSListDrag
