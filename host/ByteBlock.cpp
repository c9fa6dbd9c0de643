/*
 * Writes and reads big-endian byte blocks, and builds tagged values and block heads on them. The
 * fixed-size reads go through CByteReader::raw, which checks the bounds and advances m_pos; block
 * checks its own payload. writeVariant puts a kind byte before each payload and readVariant
 * chooses by that byte, so their two switches must stay in step. A failed read can leave the
 * position in the middle of a record, so reading cannot simply resume after it.
 */
#include "host/ByteBlock.h"

#include <QtEndian>
#include <cstring>

void CByteWriter::u16(quint16 v) {
    const quint16 be = qToBigEndian(v);
    raw(reinterpret_cast<const char*>(&be), sizeof be);
}

void CByteWriter::u32(quint32 v) {
    const quint32 be = qToBigEndian(v);
    raw(reinterpret_cast<const char*>(&be), sizeof be);
}

void CByteWriter::u64(quint64 v) {
    const quint64 be = qToBigEndian(v);
    raw(reinterpret_cast<const char*>(&be), sizeof be);
}

// The bytes "abc" become 00 00 00 03 61 62 63.
void CByteWriter::block(const QByteArray& bytes) {
    u32(quint32(bytes.size()));
    m_bytes.append(bytes);
}

bool CByteReader::raw(char* out, int length) {
    // Comparing with the bytes left avoids a sum that could overflow, and a negative length is
    // refused before the size_t cast would make it huge. On failure neither out nor m_pos changes.
    if (length < 0 || m_bytes.size() - m_pos < length)
        return false;
    std::memcpy(out, m_bytes.constData() + m_pos, size_t(length));
    m_pos += length;
    return true;
}

bool CByteReader::u8(quint8* v) {
    return raw(reinterpret_cast<char*>(v), 1);
}

bool CByteReader::u16(quint16* v) {
    // Read into a local first, so *v keeps its value when the block is too short.
    quint16 be = 0;
    if (!raw(reinterpret_cast<char*>(&be), sizeof be))
        return false;
    *v = qFromBigEndian(be);
    return true;
}

bool CByteReader::u32(quint32* v) {
    quint32 be = 0;
    if (!raw(reinterpret_cast<char*>(&be), sizeof be))
        return false;
    *v = qFromBigEndian(be);
    return true;
}

bool CByteReader::u64(quint64* v) {
    quint64 be = 0;
    if (!raw(reinterpret_cast<char*>(&be), sizeof be))
        return false;
    *v = qFromBigEndian(be);
    return true;
}

bool CByteReader::block(QByteArray* out, quint32 maxLength) {
    quint32 length = 0;
    // mid would silently return fewer bytes than asked for, and m_pos would then run past the end,
    // so the length is tested first.
    if (!u32(&length) || length > maxLength || quint64(m_bytes.size() - m_pos) < length)
        return false;
    *out = m_bytes.mid(m_pos, length);
    m_pos += length;
    return true;
}

namespace NSHostFormat {

namespace {

// These numbers are written into stored blocks, from 0 for Null to 8 for Bytes. Add new kinds at
// the end; reordering would change what existing blocks mean.
enum Kind : quint8 { Null = 0, Bool, Int, UInt, LongLong, ULongLong, Double, Text, Bytes };

} // namespace

void writeHead(CByteWriter& out, const char (&magic)[4], quint16 count) {
    out.raw(magic, sizeof magic);
    out.u16(count);
}

bool readHead(CByteReader& in, const char (&magic)[4], quint16 maxCount, quint16* count) {
    char read[sizeof magic] = {};
    // The tests run in stream order. *count is filled before it is compared with maxCount, so it
    // may hold a refused value when the answer is false.
    return in.raw(read, sizeof read) && std::memcmp(read, magic, sizeof read) == 0 && in.u16(count) &&
           *count <= maxCount;
}

// Each refusal comes before the first byte is written, so out is unchanged when the answer is
// false.
bool writeVariant(CByteWriter& out, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out.u8(Null);
        return true;
    case QMetaType::Bool:
        out.u8(Bool);
        out.u8(value.toBool() ? 1 : 0);
        return true;
    case QMetaType::Int:
        out.u8(Int);
        // The cast keeps the bit pattern: -1 is stored as FF FF FF FF, and the qint32 cast in
        // readVariant restores it.
        out.u32(quint32(value.toInt()));
        return true;
    case QMetaType::UInt:
        out.u8(UInt);
        out.u32(value.toUInt());
        return true;
    case QMetaType::LongLong:
        out.u8(LongLong);
        out.u64(quint64(value.toLongLong()));
        return true;
    case QMetaType::ULongLong:
        out.u8(ULongLong);
        out.u64(value.toULongLong());
        return true;
    case QMetaType::Double: {
        const double d = value.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        out.u8(Double);
        out.u64(bits);
        return true;
    }
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        // The limit counts UTF-8 bytes, not characters: 40000 letters of two bytes each make 80000
        // and are refused, while exactly 65536 bytes pass.
        if (quint32(text.size()) > kMaxValueBytes)
            return false;
        out.u8(Text);
        out.block(text);
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (quint32(bytes.size()) > kMaxValueBytes)
            return false;
        out.u8(Bytes);
        out.block(bytes);
        return true;
    }
    default:
        return false;
    }
}

// *value is assigned after the payload has been read in full, so a failure leaves it as it was.
bool readVariant(CByteReader& in, QVariant* value) {
    quint8 kind = 0;
    if (!in.u8(&kind))
        return false;
    quint8 b = 0;
    quint32 u = 0;
    quint64 w = 0;
    QByteArray bytes;
    switch (kind) {
    case Null:
        *value = QVariant();
        return true;
    case Bool:
        if (!in.u8(&b) || b > 1)
            return false;
        *value = QVariant(b == 1);
        return true;
    case Int:
        if (!in.u32(&u))
            return false;
        *value = QVariant(qint32(u));
        return true;
    case UInt:
        if (!in.u32(&u))
            return false;
        *value = QVariant(u);
        return true;
    case LongLong:
        if (!in.u64(&w))
            return false;
        *value = QVariant(qint64(w));
        return true;
    case ULongLong:
        if (!in.u64(&w))
            return false;
        *value = QVariant(w);
        return true;
    case Double: {
        if (!in.u64(&w))
            return false;
        double d = 0;
        std::memcpy(&d, &w, sizeof d);
        *value = QVariant(d);
        return true;
    }
    case Text:
        if (!in.block(&bytes, kMaxValueBytes))
            return false;
        *value = QVariant(QString::fromUtf8(bytes));
        return true;
    case Bytes:
        if (!in.block(&bytes, kMaxValueBytes))
            return false;
        *value = QVariant(bytes);
        return true;
    // An unknown kind has no known payload length, so the record cannot be skipped either.
    default:
        return false;
    }
}

} // namespace NSHostFormat
