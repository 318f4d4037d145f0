/*
 * Lays out a measurement packet byte for byte as a 64-byte header and 256 fixed slots, packed
 * without padding, and stops the build if an offset or size asserted below shifts.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace arlink {

#pragma pack(push, 1)
// One measurement of a measurement packet.
struct meas_data {
    std::int32_t id;
    std::uint8_t unused4[8];
    float az;
    float el;
    float r;
    float rcsEst;
    float vradial;
    std::int32_t nDetections;
    // Fills bytes 36 to 379 of the record; a field added here must take its size from this array.
    std::uint8_t unused36[344];
};

struct meas_packet {
    char tag[16];
    std::uint32_t length;
    // Can hold more than the array does, so an index is valid only below max_measurements too.
    std::uint32_t nMeasurements;
    std::uint32_t systemTime_days;
    std::uint32_t systemTime_ms;
    std::uint8_t unused32[32];
    meas_data measurements[256];
};
#pragma pack(pop)

inline constexpr std::size_t meas_header_size = 64;
// Repeats the array bound of measurements; change both together.
inline constexpr std::size_t max_measurements = 256;

static_assert(sizeof(meas_data) == 380);
static_assert(offsetof(meas_data, az) == 12);
static_assert(offsetof(meas_data, el) == 16);
static_assert(offsetof(meas_data, r) == 20);
static_assert(offsetof(meas_data, rcsEst) == 24);
static_assert(offsetof(meas_data, vradial) == 28);
static_assert(offsetof(meas_data, nDetections) == 32);
// 64 + 256 * 380 = 97344.
static_assert(sizeof(meas_packet) == 97344);
static_assert(offsetof(meas_packet, length) == 16);
static_assert(offsetof(meas_packet, nMeasurements) == 20);
static_assert(offsetof(meas_packet, systemTime_days) == 24);
static_assert(offsetof(meas_packet, systemTime_ms) == 28);
static_assert(offsetof(meas_packet, measurements) == meas_header_size);

} // namespace arlink
