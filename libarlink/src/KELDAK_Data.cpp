/*
 * Reads and writes 32-bit little-endian numbers inside a packet, byte by byte, so neither
 * alignment nor host byte order matters.
 */
#include "arlink/KELDAK_Data.h"

namespace arlink {

std::uint32_t readLittleEndian32(const KELDAK_Data& packet, std::size_t offset) {
    // Testing the size first keeps size() - 4 from wrapping around. In a 12-byte packet offset 8
    // is the last valid one; beyond it the result is 0, just like a stored zero.
    if (packet.size() < 4 || offset > packet.size() - 4) {
        return 0;
    }
    const std::uint8_t* p = packet.data() + offset;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void writeLittleEndian32(KELDAK_Data& packet, std::size_t offset, std::uint32_t value) {
    // An out-of-range write is dropped silently and never grows the packet.
    if (packet.size() < 4 || offset > packet.size() - 4) {
        return;
    }
    std::uint8_t* p = packet.bytes().data() + offset;
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

} // namespace arlink
