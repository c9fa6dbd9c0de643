// A bounded FIFO of bytes, safe for one writer thread and one reader
// thread. A write that does not fit whole is refused: nothing already held
// is ever overwritten.
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QMutex>
#include <vector>

class ZEL7A_UTILITIES_EXPORT CircularBuffer {
public:
    explicit CircularBuffer(long capacity);

    // Appends n bytes; answers n, or 0 (nothing written) when they do not fit.
    long write(const void* data, long n);
    // Takes up to n bytes in FIFO order; answers how many were taken.
    long read(void* out, long n);
    // Bytes held now.
    long avail() const;
    long capacity() const { return long(m_data.size()); }

private:
    mutable QMutex m_mutex;
    std::vector<unsigned char> m_data;
    long m_head = 0; // next byte to read
    long m_count = 0;
};
