#pragma once
// The record layout that the harnesses reading several files or packets from one input share with the
// seed maker: per record one tag byte, four bytes little-endian for its length (cut short where the
// input ends) and its bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelda_fuzz {

// Calls `take(tag, bytes)` for each record in `data`.
template <typename Take> void readTaggedRecords(const uint8_t* data, size_t size, Take take) {
    size_t at = 0;
    while (at + 5 <= size) {
        const uint8_t tag = data[at];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8 | size_t(data[at + 3]) << 16 |
                        size_t(data[at + 4]) << 24;
        at += 5;
        length = std::min(length, size - at);
        take(tag, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
    }
}

inline void appendTaggedRecord(std::string& out, uint8_t tag, const std::string& bytes) {
    const auto length = uint32_t(bytes.size());
    out += char(tag);
    for (int shift = 0; shift < 32; shift += 8) {
        out += char(length >> shift & 0xff);
    }
    out += bytes;
}

} // namespace kelda_fuzz
