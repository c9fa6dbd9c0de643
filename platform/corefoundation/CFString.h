// Immutable reference-counted strings for the plug-in boundary.
#pragma once

#include "platform/corefoundation/CFUUID.h"

struct __CFString;
using CFStringRef = const __CFString*;
using CFStringEncoding = quint32;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;

extern "C" {
ZEL7A_COREFOUNDATION_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text,
                                                                  CFStringEncoding encoding);
// The string's bytes in the encoding it was made with; valid while it lives.
ZEL7A_COREFOUNDATION_EXPORT const char* CFStringGetCStringPtr(CFStringRef text, CFStringEncoding encoding);
}
