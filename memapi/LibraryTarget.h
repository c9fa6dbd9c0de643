// The channel or rack a library's store and recall act on, as one number: the slot objects'
// lib_target property, the accessors' held target and the lists' targets all read it so.
#pragma once

namespace NSLibraryTarget {

// No target: the console's selection does not fit the library (or there is nothing to ask).
inline constexpr int kNone = -1;

// variant * 65536 + channel.
constexpr int pack(int variant, int channel) {
    return variant << 16 | (channel & 0xFFFF);
}
constexpr int variantOf(int target) {
    return target >> 16;
}
constexpr int channelOf(int target) {
    return target & 0xFFFF;
}

} // namespace NSLibraryTarget
