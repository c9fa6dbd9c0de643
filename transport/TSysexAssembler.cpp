/*
 * Scans received bytes in runs and sorts them into channel blocks, collected messages and skipped
 * bytes. The one pending message is the only scan state kept between calls of feed, so a message
 * may be spread over many reads. Whether a message is pending decides how the next byte is read.
 */
#include "transport/TSysexAssembler.h"

#include <algorithm>

TMIDIEvent::~TMIDIEvent() = default;

namespace {

constexpr quint8 kSysexStart = 0xF0;
constexpr quint8 kSysexEnd = 0xF7;

bool isChannelStatus(quint8 b) {
    return b >= 0x80 && b <= 0xEF;
}
// Inside a system-exclusive message only data bytes, real-time bytes and its end may stand.
bool cutsSysex(quint8 b) {
    return b >= 0x80 && b < kSysexEnd;
}
bool canStart(quint8 b) {
    return b == kSysexStart || isChannelStatus(b);
}

} // namespace

// The size is checked before appending: 65,000 pending bytes take 536 more, but 537 drop the
// message. The caller must test m_pending afterwards.
void TSysexAssembler::appendPending(const quint8* data, int length) {
    if (m_pending->size() + length > kMaxMessageBytes) {
        m_pending.reset();
        ++m_counters.oversizedMessages;
        return;
    }
    m_pending->append(reinterpret_cast<const char*>(data), length);
}

int TSysexAssembler::feed(const quint8* data, int length, bool startFlag, Receiver& receiver) {
    int handedOut = -1;
    int pos = 0;
    while (pos < length && !receiver.stopRequested()) {
        const quint8 b = data[pos];
        if (!m_pending) {
            if (isChannelStatus(b)) {
                int end = pos + 1;
                while (end < length && data[end] < 0x80)
                    ++end;
                receiver.channelBytes(data + pos, end - pos);
                // The maximum removes the initial -1 before adding, so a first block of 3 bytes
                // gives 3, not 2.
                handedOut = std::max(handedOut, 0) + (end - pos);
                pos = end;
                continue;
            }
            if (startFlag && b != kSysexStart) {
                int end = pos + 1;
                while (end < length && !canStart(data[end]))
                    ++end;
                // With F8 F7 05 90 the run stops at 90 and counts 3 skipped bytes.
                m_counters.skippedBytes += quint64(end - pos);
                pos = end;
                continue;
            }
            // The first byte is the message's whatever it is.
            m_pending = std::make_unique<TMIDIEvent>();
            m_pending->append(reinterpret_cast<const char*>(data + pos), 1);
            ++pos;
            if (b == kSysexEnd)
                receiver.messageComplete(std::move(m_pending));
            continue;
        }
        int end = pos;
        bool complete = false;
        while (end < length) {
            const quint8 c = data[end];
            if (c == kSysexEnd) {
                ++end;
                complete = true;
                break;
            }
            if (cutsSysex(c))
                break;
            ++end;
        }
        // The run includes a closing 0xF7 but not a cutting status, which stays at pos for the
        // next turn. F0 01 90 3C 40 drops F0 01, counts one cut-off message, then hands out 3
        // channel bytes. When the data simply ends, the message stays pending for the next feed.
        appendPending(data + pos, end - pos);
        pos = end;
        if (!m_pending)
            continue; // too long: the rest of it is skipped with nothing pending
        if (complete) {
            receiver.messageComplete(std::move(m_pending));
        } else if (pos < length) {
            m_pending.reset();
            ++m_counters.cutOffMessages;
        }
    }
    return handedOut;
}
