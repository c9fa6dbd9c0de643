// Bounded big-endian byte blocks for the host's own stored formats (window
// state, preferences inside editor files). The reader never reads past the
// block it was given; every read answers whether it succeeded.
#pragma once

#include <QByteArray>
#include <QVariant>

class CByteWriter {
public:
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    void raw(const char* data, int length) { m_bytes.append(data, length); }
    // Length (32-bit) and bytes.
    void block(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

class CByteReader {
public:
    explicit CByteReader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool u8(quint8* v);
    bool u16(quint16* v);
    bool u32(quint32* v);
    bool u64(quint64* v);
    bool raw(char* out, int length);
    // A length-prefixed block of at most maxLength bytes.
    bool block(QByteArray* out, quint32 maxLength);
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

namespace NSHostFormat {

// Values kept by the host's formats: null, bool, the integer kinds, double,
// text and bytes; anything else cannot be kept (writeVariant answers false).
bool writeVariant(CByteWriter& out, const QVariant& value);
bool readVariant(CByteReader& in, QVariant* value);

// The head of each stored block: four magic bytes and a count. readHead
// refuses another magic or a count above maxCount.
void writeHead(CByteWriter& out, const char (&magic)[4], quint16 count);
bool readHead(CByteReader& in, const char (&magic)[4], quint16 maxCount, quint16* count);

// chosen: the longest text or byte value a stored record may carry.
inline constexpr quint32 kMaxValueBytes = 64 * 1024;

} // namespace NSHostFormat
