#pragma once

#include <cstddef>
#include <cstdint>

namespace arlink {

// A range-velocity map packet: a header and the map as an opaque block.
#pragma pack(push, 1)
struct rvmap_packet {
    char tag[16];
    std::uint32_t length;
    std::uint8_t unused20[8];
    std::uint32_t sys_time_days;
    std::uint32_t sys_time_ms;
    std::uint8_t unused36[72];
    std::uint8_t rvmap[524288];
};
#pragma pack(pop)

static_assert(sizeof(rvmap_packet) == 524396);
static_assert(offsetof(rvmap_packet, length) == 16);
static_assert(offsetof(rvmap_packet, sys_time_days) == 28);
static_assert(offsetof(rvmap_packet, sys_time_ms) == 32);
static_assert(offsetof(rvmap_packet, rvmap) == 108);

} // namespace arlink
