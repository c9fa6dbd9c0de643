/*
 * Turns a list of window records into one byte block and back. Both directions walk the same field
 * order, so a change to one needs the same change in the other: the head with its count, then per
 * window the GUID bytes, index, geometry, show byte and private data. decode gathers into a local
 * list and hands it over once the whole block has passed.
 */
#include "host/WorkspaceState.h"

#include "host/ByteBlock.h"

namespace NSWorkspaceState {

namespace {

constexpr char kMagic[4] = {'Z', 'W', 'S', '1'};
// Window indices carry add-on flags above their low 14 bits; the sign bit is never valid.
constexpr qint32 kMaxIndex = 0x7FFF;
constexpr qint32 kMaxCoordinate = 100000;

} // namespace

QByteArray encode(const QList<WindowRecord>& windows) {
    CByteWriter out;
    // Windows past the limit are left out: of 300, the first 256 are written. decode gives
    // readHead the same limit.
    const int count = qMin<int>(windows.size(), kMaxWindows);
    NSHostFormat::writeHead(out, kMagic, quint16(count));
    for (int i = 0; i < count; ++i) {
        const WindowRecord& w = windows.at(i);
        out.raw(reinterpret_cast<const char*>(&w.classGuid), sizeof w.classGuid);
        out.u32(quint32(w.index));
        out.u32(quint32(w.geometry.x()));
        out.u32(quint32(w.geometry.y()));
        out.u32(quint32(w.geometry.width()));
        out.u32(quint32(w.geometry.height()));
        out.u8(w.show);
        // Each record needs a variant in this place, because decode reads one per window.
        if (!NSHostFormat::writeVariant(out, w.privateData))
            NSHostFormat::writeVariant(out, QVariant());
    }
    return out.bytes();
}

bool decode(const QByteArray& bytes, QList<WindowRecord>* windows) {
    CByteReader in(bytes);
    quint16 count = 0;
    if (!NSHostFormat::readHead(in, kMagic, kMaxWindows, &count))
        return false;
    QList<WindowRecord> read;
    for (quint16 i = 0; i < count; ++i) {
        WindowRecord w;
        quint32 index = 0, x = 0, y = 0, width = 0, height = 0;
        if (!in.raw(reinterpret_cast<char*>(&w.classGuid), sizeof w.classGuid) || !in.u32(&index) ||
            !in.u32(&x) || !in.u32(&y) || !in.u32(&width) || !in.u32(&height) || !in.u8(&w.show) ||
            !NSHostFormat::readVariant(in, &w.privateData))
            return false;
        // Compares as signed: 0xFFFFFFFF reads as -1, which passes for x but fails for an index or
        // a width.
        const auto inRange = [](quint32 v, qint32 low, qint32 high) {
            return qint32(v) >= low && qint32(v) <= high;
        };
        if (!inRange(index, 1, kMaxIndex) || !inRange(x, -kMaxCoordinate, kMaxCoordinate) ||
            !inRange(y, -kMaxCoordinate, kMaxCoordinate) || !inRange(width, 0, kMaxCoordinate) ||
            !inRange(height, 0, kMaxCoordinate) || w.show > WindowRecord::Maximized)
            return false;
        w.index = qint32(index);
        w.geometry = QRect(qint32(x), qint32(y), qint32(width), qint32(height));
        read.append(w);
    }
    // Bytes left after the last record also make the block invalid.
    if (!in.atEnd())
        return false;
    *windows = read;
    return true;
}

} // namespace NSWorkspaceState
