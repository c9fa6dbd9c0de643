// Exchange streams crafted as an attacker would: a container whose index names one nested file
// `files` times, that file's index naming one data record `records` times. A reader that follows
// the offsets as given walks files x records records out of a stream of about
// 8 x (files + records) bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace link_test {

inline std::vector<unsigned char> repeatingExchangeStream(const char* text, unsigned files, unsigned records,
                                                          unsigned char kind,
                                                          const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> out;
    auto be16 = [&](unsigned v) {
        out.push_back(std::uint8_t(v >> 8));
        out.push_back(std::uint8_t(v));
    };
    auto be32 = [&](unsigned long v) {
        be16(unsigned(v >> 16) & 0xFFFF);
        be16(unsigned(v) & 0xFFFF);
    };
    auto header = [&](unsigned tag, unsigned flags, unsigned long body) {
        out.push_back(std::uint8_t(tag));
        out.push_back(std::uint8_t(flags));
        be16(0);
        be32(body);
    };
    const unsigned long nestedAt = 48 + 8 + 8ul * files;
    const unsigned long dataAt = nestedAt + 16 + 8 + 8ul * records;
    // The container: the 40-byte header with its text, an index naming the one nested file.
    header(1, 0, 40);
    be16(0x0200);
    out.push_back(0);    // kind 0
    out.push_back(0xC0); // container with text
    be16(files & 0xFFFF);
    be16(0);
    char field[32] = {};
    std::memcpy(field, text, std::min<std::size_t>(std::strlen(text), sizeof field));
    out.insert(out.end(), field, field + sizeof field);
    header(2, 0, 8ul * files);
    for (unsigned i = 0; i < files; i++) {
        be16(kind);
        be16(0);
        be32(nestedAt);
    }
    // The nested leaf file: its index naming the one record.
    header(1, 0, 8);
    be16(0x0100);
    out.push_back(kind);
    out.push_back(0x00);
    be16(records & 0xFFFF);
    be16(0);
    header(2, 0, 8ul * records);
    for (unsigned i = 0; i < records; i++) {
        be16(i & 0x7FFF);
        be16(0);
        be32(dataAt);
    }
    const bool padded = payload.size() % 2 != 0;
    header(3, padded ? 1 : 0, payload.size() + (padded ? 1 : 0));
    out.insert(out.end(), payload.begin(), payload.end());
    if (padded)
        out.push_back(0);
    return out;
}

} // namespace link_test
