/*
 * Turns parameter records into stream bytes and back, and counts the silent guards alive on a
 * shared counter.
 */
#include "memapi/TParamInfo.h"

#include "memapi/TMemProxy_zel7a.h"

#include <QDataStream>

TParamInfoWriter_zel7a::TParamInfoWriter_zel7a(const TParamInfo& info, QDataStream* stream)
    : TParamInfo(info) {
    if (stream)
        write(*stream);
}

TParamInfoWriter_zel7a::TParamInfoWriter_zel7a(TMemProxy_zel7a& proxy, int value, QDataStream* stream,
                                               short parameter) {
    element = proxy.element;
    channel = proxy.channel;
    // Zero counts as a given parameter: with the proxy at 5, -1 yields 5 but 0 stays 0.
    this->parameter = parameter < 0 ? proxy.parameter : parameter;
    this->value = value;
    if (stream)
        write(*stream);
}

void TParamInfoWriter_zel7a::write(QDataStream& stream) const {
    // Channel goes before element, unlike the struct's field order; read() must extract in this
    // same order.
    stream << channel << element << parameter << value;
}

TParamInfoReader_zel7a::TParamInfoReader_zel7a(QDataStream* stream) {
    if (stream)
        read(*stream);
}

bool TParamInfoReader_zel7a::read(QDataStream& stream) {
    qint16 c = 0, e = 0, p = 0;
    qint32 v = 0;
    stream >> c >> e >> p >> v;
    // QDataStream keeps its first error until reset, so after one short record later reads fail
    // too.
    m_valid = stream.status() == QDataStream::Ok;
    if (m_valid) {
        channel = c;
        element = e;
        parameter = p;
        value = v;
    }
    return m_valid;
}

TMemSilentHelper_zel7a::TMemSilentHelper_zel7a(unsigned char& counter, int kind)
    : m_kind(quint32(kind)), m_counter(counter) {
    // Counting lets guards nest: the counter falls back to zero only when the outermost one ends.
    if (m_kind == 0)
        ++m_counter;
}

TMemSilentHelper_zel7a::~TMemSilentHelper_zel7a() {
    if (m_kind == 0)
        --m_counter;
}
