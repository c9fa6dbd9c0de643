/*
 * Packs packets back to back into one byte vector and notes where each header begins, so that a
 * packet is read by index without walking the ones before it.
 */
#include "platform/midiservice/MidiPacketList.h"

#include <algorithm>
#include <cstring>

namespace NSMidiService {

PacketList::PacketList(int capacityBytes) : m_capacity(std::max(capacityBytes, 0)) {}

int PacketList::room() const {
    // An empty list of 100 bytes leaves 100 - 4 - 10 = 86 for data; 0 can also mean that not even
    // a header fits.
    return std::clamp(m_capacity - sizeInBytes() - kPacketHeaderBytes, 0, kMaxPacketLength);
}

bool PacketList::add(HostTime timeStamp, int length, const void* data) {
    if (length < 0 || length > kMaxPacketLength || (length > 0 && !data))
        return false;
    if (m_capacity - sizeInBytes() - kPacketHeaderBytes < length)
        return false;
    const size_t at = m_bytes.size();
    m_bytes.resize(at + kPacketHeaderBytes + size_t(length));
    quint8* out = m_bytes.data() + at;
    std::memcpy(out, &timeStamp, sizeof timeStamp);
    const quint16 len = quint16(length);
    std::memcpy(out + sizeof timeStamp, &len, sizeof len);
    if (length > 0)
        std::memcpy(out + kPacketHeaderBytes, data, size_t(length));
    m_offsets.push_back(at);
    return true;
}

Packet PacketList::packet(int index) const {
    Packet p;
    if (index < 0 || index >= packetCount())
        return p;
    const quint8* in = m_bytes.data() + m_offsets[size_t(index)];
    std::memcpy(&p.timeStamp, in, sizeof p.timeStamp);
    std::memcpy(&p.length, in + sizeof p.timeStamp, sizeof p.length);
    // Points into m_bytes, which a later add() may move, so the data must be used before then.
    p.data = in + kPacketHeaderBytes;
    return p;
}

} // namespace NSMidiService
