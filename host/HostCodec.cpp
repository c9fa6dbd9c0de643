/*
 * Compresses and expands blocks as zlib streams between the caller's own buffers. A caller sizes
 * its buffer with MaxOutputSize, passes that room in inOutLength and reads the produced length
 * back from it.
 */
#include "host/HostCodec.h"

#include <limits>
#include <zlib.h>

namespace {

constexpr long kFailed = 0x80000008L;
// Negative lengths must be refused before the casts to unsigned types, where they would turn into
// huge sizes.
bool fitsZlib(long n) {
    return n >= 0 && quint64(n) <= std::numeric_limits<uLong>::max() && n <= 0x7FFFFFFF;
}

} // namespace

long CHostCodec::MaxOutputSize(long inputLength) {
    return fitsZlib(inputLength) ? long(compressBound(uLong(inputLength))) : 0;
}

long CHostCodec::Identifier(quint32* out) {
    if (!out)
        return kFailed;
    *out = kIdentifier;
    return 0;
}

long CHostCodec::Compress(const quint8* source, long length, quint8* dst, long* inOutLength) {
    if (!source || !dst || !inOutLength || !fitsZlib(length) || !fitsZlib(*inOutLength))
        return kFailed;
    uLongf room = uLongf(*inOutLength);
    // Output larger than room fails here, and *inOutLength then still holds the caller's capacity.
    if (compress2(dst, &room, source, uLong(length), Z_BEST_COMPRESSION) != Z_OK)
        return kFailed;
    *inOutLength = long(room);
    return 0;
}

long CHostCodec::Decompress(const quint8* source, long length, quint8* dst, long* inOutLength) {
    if (!source || !dst || !inOutLength || !fitsZlib(length) || !fitsZlib(*inOutLength))
        return kFailed;
    uLongf room = uLongf(*inOutLength);
    // uncompress writes no more than room and refuses damaged or trailing data.
    if (uncompress(dst, &room, source, uLong(length)) != Z_OK)
        return kFailed;
    *inOutLength = long(room);
    return 0;
}
