/*
 * Describes the radar's 352-byte status record as a packed struct, so that received bytes can be
 * copied into it and read by field name. No code runs here: the checks after the struct fix its
 * size and the offsets of its named fields at compile time, so an edit that moves one of them
 * stops the build. The unused arrays fill the gaps between the named fields, and the number in
 * their name is their byte offset.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace arlink {

// A status packet exactly as the radar sends it (integers little-endian, as on the host).
#pragma pack(push, 1)
struct status_packet {
    // Twelve bytes with no promised terminator, so compare or print them with an explicit length.
    char tag[12];
    std::uint32_t length;
    std::uint8_t unused16[8];
    std::uint8_t schemaVersion[4];
    // Bytes 28 to 35; the text may fill the array and leave no room for a closing zero.
    char serialNumber[8];
    std::uint32_t sys_state;
    float search_fps;
    std::uint8_t unused44[8];
    float quaternion[4];
    std::uint32_t sys_time_days;
    std::uint32_t sys_time_ms;
    std::uint8_t unused76[12];
    std::uint32_t time_channel_state;
    std::uint8_t time_channel_state2;
    // Three filler bytes after the one-byte field at 92 bring the next field to 96, a multiple of
    // four.
    std::uint8_t unused93[3];
    std::uint32_t eth_link_rate;
    std::uint8_t unused100[36];
    std::uint32_t cbitStatus;
    std::uint8_t unused140[8];
    float cbitVin;
    float cbitImonDigital;
    float cbitImonRf;
    float cbitPa1Sense;
    float cbitPa1Active;
    float cbitPa1Power;
    float cbitPa2Sense;
    float cbitPa2Active;
    float cbitPa2Power;
    std::int32_t cbitSocTemp1;
    std::int32_t cbitSocTemp2;
    std::int32_t cbitPaTemp1;
    std::int32_t cbitPaTemp2;
    std::int32_t cbitTxAntennaTemp;
    std::int32_t cbitRxAntennaTemp;
    std::int32_t cbitRcvTemp;
    // Starts at 212 and ends the record: 212 + 140 = 352.
    std::uint8_t unused212[140];
};
#pragma pack(pop)

// A new field has to take its bytes from an unused array next to it, otherwise this size and the
// later offsets no longer hold.
static_assert(sizeof(status_packet) == 352);
static_assert(offsetof(status_packet, length) == 12);
static_assert(offsetof(status_packet, schemaVersion) == 24);
static_assert(offsetof(status_packet, serialNumber) == 28);
static_assert(offsetof(status_packet, sys_state) == 36);
static_assert(offsetof(status_packet, search_fps) == 40);
static_assert(offsetof(status_packet, quaternion) == 52);
static_assert(offsetof(status_packet, sys_time_days) == 68);
static_assert(offsetof(status_packet, sys_time_ms) == 72);
static_assert(offsetof(status_packet, time_channel_state) == 88);
static_assert(offsetof(status_packet, time_channel_state2) == 92);
static_assert(offsetof(status_packet, eth_link_rate) == 96);
static_assert(offsetof(status_packet, cbitStatus) == 136);
static_assert(offsetof(status_packet, cbitVin) == 148);
static_assert(offsetof(status_packet, cbitImonDigital) == 152);
static_assert(offsetof(status_packet, cbitImonRf) == 156);
static_assert(offsetof(status_packet, cbitPa1Sense) == 160);
static_assert(offsetof(status_packet, cbitPa1Active) == 164);
static_assert(offsetof(status_packet, cbitPa1Power) == 168);
static_assert(offsetof(status_packet, cbitPa2Sense) == 172);
static_assert(offsetof(status_packet, cbitPa2Active) == 176);
static_assert(offsetof(status_packet, cbitPa2Power) == 180);
static_assert(offsetof(status_packet, cbitSocTemp1) == 184);
static_assert(offsetof(status_packet, cbitSocTemp2) == 188);
static_assert(offsetof(status_packet, cbitPaTemp1) == 192);
static_assert(offsetof(status_packet, cbitPaTemp2) == 196);
static_assert(offsetof(status_packet, cbitTxAntennaTemp) == 200);
static_assert(offsetof(status_packet, cbitRxAntennaTemp) == 204);
static_assert(offsetof(status_packet, cbitRcvTemp) == 208);

} // namespace arlink
