/*
 * Makes UUID objects and does the comparing and reference counting for UUIDs and strings alike.
 * Constant UUIDs belong to a mutex-guarded table and are not counted; created ones start with one
 * reference, and the release that drops the last one deletes them. CFEqual, CFRetain and CFRelease
 * take untyped references and read the common head first.
 */
#include "platform/corefoundation/CFObject.h"

#include <QMutex>
#include <array>
#include <QUuid>
#include <cstring>
#include <map>
#include <memory>

namespace {

using Key = std::array<quint8, 16>;

Key keyOf(const CFUUIDBytes& b) {
    Key k;
    std::memcpy(k.data(), &b, sizeof b);
    return k;
}

// Constant UUIDs are interned: one object per value for the process's life.
struct ConstantTable {
    QMutex mutex;
    std::map<Key, std::unique_ptr<__CFUUID>> objects;
};

ConstantTable& constants() {
    static ConstantTable table;
    return table;
}

} // namespace

static_assert(sizeof(CFUUIDBytes) == 16, "CFUUIDBytes is the 16 bytes of a UUID");

bool operator==(const CFUUIDBytes& a, const CFUUIDBytes& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

extern "C" {

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, quint8 b0, quint8 b1, quint8 b2, quint8 b3,
                                         quint8 b4, quint8 b5, quint8 b6, quint8 b7, quint8 b8, quint8 b9,
                                         quint8 b10, quint8 b11, quint8 b12, quint8 b13, quint8 b14,
                                         quint8 b15) {
    const CFUUIDBytes bytes{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15};
    ConstantTable& table = constants();
    QMutexLocker lock(&table.mutex);
    // A value not seen before gets an empty slot here. The lock is held until the slot is filled,
    // so two threads cannot make two objects for the same bytes.
    auto& slot = table.objects[keyOf(bytes)];
    if (!slot)
        slot = std::make_unique<__CFUUID>(bytes, true);
    return slot.get();
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
    return new __CFUUID(bytes, false);
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    CFUUIDBytes bytes;
    std::memcpy(&bytes, raw.constData(), sizeof bytes);
    return new __CFUUID(bytes, false);
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    // Null gives sixteen zero bytes, which a caller cannot tell from a nil UUID.
    if (!uuid)
        return CFUUIDBytes{};
    return uuid->bytes;
}

bool CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const auto* ha = zel7a_cf::head(a);
    const auto* hb = zel7a_cf::head(b);
    // The kinds must match before the casts below.
    if (ha->kind != hb->kind)
        return false;
    if (ha->kind == zel7a_cf::Kind::Uuid)
        return static_cast<const __CFUUID*>(ha)->bytes == static_cast<const __CFUUID*>(hb)->bytes;
    // Only the bytes count: "abc" made as ASCII equals "abc" made as UTF-8.
    return static_cast<const __CFString*>(ha)->bytes == static_cast<const __CFString*>(hb)->bytes;
}

CFTypeRef CFRetain(CFTypeRef object) {
    if (object) {
        auto* h = const_cast<zel7a_cf::ObjectHead*>(zel7a_cf::head(object));
        if (!h->isConstant)
            h->refs.fetch_add(1, std::memory_order_relaxed);
    }
    return object;
}

void CFRelease(CFTypeRef object) {
    if (!object)
        return;
    auto* h = const_cast<zel7a_cf::ObjectHead*>(zel7a_cf::head(object));
    if (h->isConstant)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The head's virtual destructor then destroys the whole object.
    if (h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete h;
}

} // extern "C"
