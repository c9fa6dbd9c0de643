// One parameter's address and value, the record of undo, copy and paste
// buffers, and the guard that keeps a proxy from writing back a value it is
// being given by memory.
//
// Stream form, big-endian, 10 bytes: channel, element, parameter (16-bit
// each), value (32-bit). A buffer of several parameters is the records one
// after another.
#pragma once

#include "memapi/memapi_export.h"

#include <QtGlobal>

class QDataStream;
class TMemProxy_zel7a;

struct TParamInfo {
    qint16 element = 0;
    qint16 channel = 0;
    qint16 parameter = 0;
    qint32 value = 0;
};

class ZEL7A_MEMAPI_EXPORT TParamInfoWriter_zel7a : public TParamInfo {
public:
    // Copies the record and writes it when stream is not null.
    TParamInfoWriter_zel7a(const TParamInfo& info, QDataStream* stream);
    // Element and channel of the proxy's address; parameter unless it is
    // negative (callers pass -1), then the proxy's own.
    TParamInfoWriter_zel7a(TMemProxy_zel7a& proxy, int value, QDataStream* stream, short parameter);
    void write(QDataStream& stream) const;
};

class ZEL7A_MEMAPI_EXPORT TParamInfoReader_zel7a : public TParamInfo {
public:
    // Reads one record when stream is not null.
    explicit TParamInfoReader_zel7a(QDataStream* stream);
    // Reads one record; on a short or failed stream answers false and keeps
    // the fields as they were.
    bool read(QDataStream& stream);
    // Whether the last read succeeded.
    bool valid() const { return m_valid; }

private:
    bool m_valid = false;
};

// Kind 0 (a refresh) raises the counter for the guard's life; other kinds
// leave it alone, so resets and pastes write normally.
class ZEL7A_MEMAPI_EXPORT TMemSilentHelper_zel7a {
public:
    TMemSilentHelper_zel7a(unsigned char& counter, int kind);
    ~TMemSilentHelper_zel7a();
    TMemSilentHelper_zel7a(const TMemSilentHelper_zel7a&) = delete;
    TMemSilentHelper_zel7a& operator=(const TMemSilentHelper_zel7a&) = delete;

private:
    quint32 m_kind;
    unsigned char& m_counter;
};
