// The common head of every object this layer hands out, so that CFRetain,
// CFRelease and CFEqual can tell what they were given.
#pragma once

#include "platform/corefoundation/CFString.h"
#include "platform/corefoundation/CFUUID.h"

#include <QByteArray>
#include <atomic>

namespace zel7a_cf {

enum class Kind : quint32 { Uuid = 0x55554944, String = 0x53545247 };

struct ObjectHead {
    explicit ObjectHead(Kind k, bool constant) : kind(k), isConstant(constant) {}
    virtual ~ObjectHead() = default;
    const Kind kind;
    // Constant objects live for the whole process; retain and release leave them alone.
    const bool isConstant;
    std::atomic<long> refs{1};
};

// Every object handed out starts with its head (single inheritance), so a
// reference of any of our types converts back to its head.
inline const ObjectHead* head(CFTypeRef object) {
    return static_cast<const ObjectHead*>(object);
}

} // namespace zel7a_cf

struct __CFUUID : zel7a_cf::ObjectHead {
    __CFUUID(const CFUUIDBytes& b, bool constant) : ObjectHead(zel7a_cf::Kind::Uuid, constant), bytes(b) {}
    const CFUUIDBytes bytes;
};

struct __CFString : zel7a_cf::ObjectHead {
    __CFString(QByteArray text, CFStringEncoding enc)
        : ObjectHead(zel7a_cf::Kind::String, false), bytes(std::move(text)), encoding(enc) {}
    const QByteArray bytes;
    const CFStringEncoding encoding;
};
