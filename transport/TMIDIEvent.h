// One MIDI message collected from received bytes; made by the transport's
// read, deleted by the delivery thread after delivery.
#pragma once

#include "transport/transport_export.h"

#include <QByteArray>

class ZEL7A_TRANSPORT_EXPORT TMIDIEvent {
public:
    TMIDIEvent() = default;
    virtual ~TMIDIEvent();

    int size() const { return int(m_bytes.size()); }
    const char* data() const { return m_bytes.constData(); }
    const QByteArray& bytes() const { return m_bytes; }
    void append(const char* data, int length) { m_bytes.append(data, length); }

private:
    QByteArray m_bytes;
};
