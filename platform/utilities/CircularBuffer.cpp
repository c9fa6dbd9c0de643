/*
 * A byte ring in which m_head marks the oldest byte and m_count the bytes held. A write is all or
 * nothing, while a read takes what there is; both hold the mutex throughout.
 */
#include "platform/utilities/CircularBuffer.h"

#include <algorithm>
#include <cstring>

CircularBuffer::CircularBuffer(long capacity) : m_data(static_cast<size_t>(std::max(capacity, 0L))) {}

long CircularBuffer::write(const void* data, long n) {
    if (n <= 0 || !data)
        return 0;
    QMutexLocker lock(&m_mutex);
    const long size = capacity();
    // Also turns away every write at capacity 0, before the modulo below could divide by zero.
    if (n > size - m_count)
        return 0;
    const auto* in = static_cast<const unsigned char*>(data);
    // With size 8, head 6 and count 1, three bytes go one to offset 7 and two to offset 0.
    const long tail = (m_head + m_count) % size;
    const long first = std::min(n, size - tail);
    std::memcpy(m_data.data() + tail, in, static_cast<size_t>(first));
    std::memcpy(m_data.data(), in + first, static_cast<size_t>(n - first));
    m_count += n;
    return n;
}

long CircularBuffer::read(void* out, long n) {
    if (n <= 0 || !out)
        return 0;
    QMutexLocker lock(&m_mutex);
    const long size = capacity();
    const long take = std::min(n, m_count);
    if (take == 0)
        return 0;
    auto* dest = static_cast<unsigned char*>(out);
    const long first = std::min(take, size - m_head);
    std::memcpy(dest, m_data.data() + m_head, static_cast<size_t>(first));
    std::memcpy(dest + first, m_data.data(), static_cast<size_t>(take - first));
    m_head = (m_head + take) % size;
    m_count -= take;
    return take;
}

long CircularBuffer::avail() const {
    QMutexLocker lock(&m_mutex);
    return m_count;
}
