/*
 * Turns a list of byte records into one length-prefixed block and back. The sender puts the result
 * of identityRecord first, then one record per row, and passes the list to encode. decode parses
 * into a local list and checks the first record against the number of the others, so the caller's
 * list is filled only once everything fits.
 */
#include "widgets/controls/ListDragData.h"

#include <QtEndian>

namespace NSListDrag {

QString mimeType(int contentType) {
    return QStringLiteral("orv3_type:%1").arg(contentType);
}

QByteArray identityRecord(const QList<int>& slotNumbers) {
    QByteArray record(slotNumbers.size() * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < slotNumbers.size(); ++i)
        qToBigEndian<qint32>(slotNumbers[i], record.data() + i * 4);
    return record;
}

QList<int> slotsOf(const QByteArray& identity) {
    QList<int> slotNumbers;
    slotNumbers.reserve(identity.size() / 4);
    for (qsizetype i = 0; i + 4 <= identity.size(); i += 4)
        slotNumbers.append(qFromBigEndian<qint32>(identity.constData() + i));
    return slotNumbers;
}

QByteArray encode(const QList<QByteArray>& records) {
    qsizetype total = 0;
    for (const QByteArray& r : records)
        total += r.isEmpty() ? 0 : 4 + r.size();
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& r : records) {
        // decode refuses a length of 0, so an empty record is skipped here and not counted in
        // total.
        if (r.isEmpty())
            continue;
        char length[4];
        qToBigEndian<quint32>(quint32(r.size()), length);
        out.append(length, 4);
        out.append(r);
    }
    return out;
}

DecodeResult decode(const char* data, qsizetype size, QList<QByteArray>* records) {
    records->clear();
    if (data == nullptr || size <= 0)
        return kDecodeEmpty;
    QList<QByteArray> read;
    qsizetype at = 0;
    while (at < size) {
        if (size - at < 4)
            return kDecodeTruncated;
        const quint32 length = qFromBigEndian<quint32>(data + at);
        at += 4;
        // A record is never empty and never longer than the signed 32-bit lengths allow.
        if (length == 0 || length > 0x7fffffffU)
            return kDecodeBadLength;
        // Compared with the bytes left, since at + length could overflow a 32-bit qsizetype.
        if (qsizetype(length) > size - at)
            return kDecodeTruncated;
        // read also holds the identity record, so 1024 rows make 1025 records: the 1025th is still
        // taken, the 1026th refused.
        if (read.size() > kMaxDraggedRows)
            return kDecodeTooMany;
        read.append(QByteArray(data + at, qsizetype(length)));
        at += qsizetype(length);
    }
    if (read.size() < 2)
        return kDecodeEmpty;
    const QByteArray& identity = read.first();
    // Three rows, for example, need 12 identity bytes and four records in all.
    if (identity.size() % 4 != 0 || identity.size() / 4 != read.size() - 1)
        return kDecodeBadIdentity;
    for (int slot : slotsOf(identity))
        if (slot < 0)
            return kDecodeBadIdentity;
    *records = read;
    return kDecodeOk;
}

} // namespace NSListDrag
