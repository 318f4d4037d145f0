/*
 * Fixes the byte layout of a detection packet, so packet bytes can be copied straight into the
 * record. A 44-byte header is followed by 128 slots of 64 bytes. Packing removes padding, and the
 * assertions stop the build when a checked field moves.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace arlink {

#pragma pack(push, 1)
// One detection of a detection packet.
struct detection_data {
    std::uint8_t unused0[20];
    float az;
    float el;
    float vradial;
    float r;
    std::int32_t id;
    std::uint8_t unused40[4];
    float rcs;
    std::uint8_t unused48[16];
};

struct detection_packet {
    char tag[12];
    std::uint32_t length;
    // This 32-bit count can exceed the 128 slots, so limit it to max_detections before indexing.
    std::uint32_t nDetections;
    std::uint8_t unused20[12];
    std::uint32_t detec_time_days;
    // Milliseconds of the day, despite the name.
    std::uint32_t detec_time_sec;
    std::uint8_t unused40[4];
    // Slot i starts at byte 44 + 64 * i, so slot 2 at 172.
    detection_data detections[128];
};
#pragma pack(pop)

inline constexpr std::size_t detection_header_size = 44;
inline constexpr std::size_t max_detections = 128;

static_assert(sizeof(detection_data) == 64);
static_assert(offsetof(detection_data, az) == 20);
static_assert(offsetof(detection_data, el) == 24);
static_assert(offsetof(detection_data, vradial) == 28);
static_assert(offsetof(detection_data, r) == 32);
static_assert(offsetof(detection_data, id) == 36);
static_assert(offsetof(detection_data, rcs) == 44);
static_assert(sizeof(detection_packet) == 8236);
static_assert(offsetof(detection_packet, length) == 12);
static_assert(offsetof(detection_packet, nDetections) == 16);
static_assert(offsetof(detection_packet, detec_time_days) == 32);
static_assert(offsetof(detection_packet, detec_time_sec) == 36);
static_assert(offsetof(detection_packet, detections) == detection_header_size);

} // namespace arlink
