/*
 * Creates strings that own a copy of the caller's bytes, and gives those bytes back unconverted.
 */
#include "platform/corefoundation/CFObject.h"

#include <QStringDecoder>

namespace {

bool isAscii(const QByteArray& text) {
    // Where char is signed, 0xC3 is negative and would pass a plain comparison with 0x7F, hence
    // the cast.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" {

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (!text)
        return nullptr;
    QByteArray bytes(text);
    if (encoding == kCFStringEncodingASCII) {
        if (!isAscii(bytes))
            return nullptr;
    } else if (encoding == kCFStringEncodingUTF8) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoder's call is lazy: converting its result to QString runs the decoding, so this
        // must precede hasError. The decoded text is not kept.
        const QString decoded = decoder(bytes);
        if (decoder.hasError())
            return nullptr;
    } else {
        return nullptr;
    }
    return new __CFString(std::move(bytes), encoding);
}

const char* CFStringGetCStringPtr(CFStringRef text, CFStringEncoding encoding) {
    if (!text)
        return nullptr;
    // ASCII text is also valid UTF-8; anything else is only given back in
    // the encoding it was made with.
    if (encoding == text->encoding ||
        (text->encoding == kCFStringEncodingASCII && encoding == kCFStringEncodingUTF8))
        return text->bytes.constData();
    return nullptr;
}

} // extern "C"
