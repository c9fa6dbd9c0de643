// A list of MIDI packets as the MIDI service carries them: a 4-byte packet
// count, then for each packet an 8-byte time stamp, a 2-byte length and the
// data. The list is built into a buffer of fixed size; a packet that does
// not fit whole is refused, so a list never holds part of a message.
#pragma once

#include "platform/midiservice/midiservice_export.h"

#include <QtGlobal>
#include <vector>

namespace NSMidiService {

// Host time in nanoseconds of a monotonic clock (see currentHostTime).
using HostTime = quint64;

struct Packet {
    HostTime timeStamp = 0;
    quint16 length = 0;
    const quint8* data = nullptr;
};

class ZEL7A_MIDISERVICE_EXPORT PacketList {
public:
    static constexpr int kListHeaderBytes = 4;
    static constexpr int kPacketHeaderBytes = 10;
    static constexpr int kMaxPacketLength = 0xFFFF;

    // capacityBytes is the size of the whole list, its header included:
    // a list of 4,096 bytes carries at most 4,082 bytes of data.
    explicit PacketList(int capacityBytes);

    // Appends one packet; false (and nothing appended) when it does not fit
    // whole, when length is negative or over kMaxPacketLength, or when data
    // is null with a non-zero length.
    bool add(HostTime timeStamp, int length, const void* data);

    // The largest packet add() still takes.
    int room() const;
    int capacity() const { return m_capacity; }
    int sizeInBytes() const { return kListHeaderBytes + int(m_bytes.size()); }
    int packetCount() const { return int(m_offsets.size()); }
    Packet packet(int index) const;

    class const_iterator {
    public:
        const_iterator(const PacketList* list, int index) : m_list(list), m_index(index) {}
        Packet operator*() const { return m_list->packet(m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const PacketList* m_list;
        int m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, packetCount()}; }

private:
    int m_capacity;
    std::vector<quint8> m_bytes;   // the packets, headers included
    std::vector<size_t> m_offsets; // where each packet's header begins in m_bytes
};

} // namespace NSMidiService
