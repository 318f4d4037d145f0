/*
 * Lays out the radar's track packets as packed structs: a 40-byte header followed by 128 track
 * slots, with 128 bytes per track in the standard form and 424 in the extended one. Two macros
 * hold the shared field lists, the structs expand them, and the checks at the end fix the
 * resulting sizes and offsets at compile time. The header sits at the same place in both forms, so
 * it can be read alone before the record size is chosen. The macros are undefined at the end and
 * do not reach the files that include this one.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace arlink {

// The fields are listed once and shared, so that every record stays a plain standard-layout
// struct whose offsets can be checked below.
#define ARLINK_TRACK_HEADER_FIELDS                                                                           \
    char tag[12];                                                                                            \
    std::uint32_t length;                                                                                    \
    std::uint32_t nTracks;                                                                                   \
    std::uint32_t sys_time_days;                                                                             \
    std::uint32_t sys_time_ms;                                                                               \
    std::uint8_t unused28[8];                                                                                \
    std::uint32_t extendedRecords;

// Changing this list changes track_data and the start of track_data_extended together, which keeps
// a track readable through either type. A line comment cannot stand inside the list: with the
// trailing backslash it would swallow the fields after it. The number in an unused name is the
// byte offset within the track, so unused44 with its 24 bytes runs up to toca_days at 68.
#define ARLINK_TRACK_DATA_FIELDS                                                                             \
    std::uint32_t id;                                                                                        \
    std::uint8_t unused4[4];                                                                                 \
    float az;                                                                                                \
    float el;                                                                                                \
    float r;                                                                                                 \
    float pos_x;                                                                                             \
    float pos_y;                                                                                             \
    float pos_z;                                                                                             \
    float vel_x;                                                                                             \
    float vel_y;                                                                                             \
    float vel_z;                                                                                             \
    std::uint8_t unused44[24];                                                                               \
    std::uint32_t toca_days;                                                                                 \
    std::uint32_t toca_ms;                                                                                   \
    float doca;                                                                                              \
    std::uint8_t unused80[4];                                                                                \
    std::uint32_t update_time_days;                                                                          \
    std::uint32_t update_time_ms;                                                                            \
    std::uint8_t unused92[8];                                                                                \
    std::uint32_t start_time_days;                                                                           \
    std::uint32_t start_time_ms;                                                                             \
    float confidence;                                                                                        \
    std::uint8_t unused112[4];                                                                               \
    float rcs;                                                                                               \
    float unused_probability;                                                                                \
    float prob_class;

#pragma pack(push, 1)
// The header that both track packet forms share.
struct track_header {
    ARLINK_TRACK_HEADER_FIELDS
};

// One track in the standard form; also the first 128 bytes of the extended form.
struct track_data {
    ARLINK_TRACK_DATA_FIELDS
};

// Keeps the 128 standard bytes in front and appends 296 more: 4 unused, 24 of class probabilities
// and 268 unused, which makes 424.
struct track_data_extended {
    ARLINK_TRACK_DATA_FIELDS
    std::uint8_t unused128[4];
    // Probabilities of the six target classes, numbered 1 to 6 in this order.
    float class_prob[6];
    // Starts at 132 + 6 * 4 = 156. It has to stay although it carries no named value, because it
    // sets the distance from one extended track to the next.
    std::uint8_t unused156[268];
};

// The array has 128 slots whatever nTracks says, so a count taken from a packet must be held to
// max_tracks before it limits an index.
struct track_packet {
    // Expanded in place instead of nested as a track_header member, so nTracks and its neighbours
    // are direct members of the packet.
    ARLINK_TRACK_HEADER_FIELDS
    track_data tracks[128];
};

// Track i starts at 40 + i * 424 here but at 40 + i * 128 in the standard form: track 2 lies at
// 888 in one and at 296 in the other. Read through the wrong form, only the first track lines up.
struct track_packet_extended {
    ARLINK_TRACK_HEADER_FIELDS
    track_data_extended tracks[128];
};
#pragma pack(pop)

// Position of the first track in both forms, and the least a packet must hold before its header
// can be read whole.
inline constexpr std::size_t track_header_size = 40;
// Matches the length of both tracks arrays, which spell out 128 themselves; change all three
// together.
inline constexpr std::size_t max_tracks = 128;

// The offsets are checked one by one because a size check alone would miss two fields of equal
// size that had changed places.
static_assert(sizeof(track_header) == track_header_size);
static_assert(offsetof(track_header, length) == 12);
static_assert(offsetof(track_header, nTracks) == 16);
static_assert(offsetof(track_header, sys_time_days) == 20);
static_assert(offsetof(track_header, sys_time_ms) == 24);
static_assert(offsetof(track_header, extendedRecords) == 36);
static_assert(sizeof(track_data) == 128);
static_assert(offsetof(track_data, az) == 8);
static_assert(offsetof(track_data, el) == 12);
static_assert(offsetof(track_data, r) == 16);
static_assert(offsetof(track_data, pos_x) == 20);
static_assert(offsetof(track_data, pos_y) == 24);
static_assert(offsetof(track_data, pos_z) == 28);
static_assert(offsetof(track_data, vel_x) == 32);
static_assert(offsetof(track_data, vel_y) == 36);
static_assert(offsetof(track_data, vel_z) == 40);
static_assert(offsetof(track_data, toca_days) == 68);
static_assert(offsetof(track_data, toca_ms) == 72);
static_assert(offsetof(track_data, doca) == 76);
static_assert(offsetof(track_data, update_time_days) == 84);
static_assert(offsetof(track_data, update_time_ms) == 88);
static_assert(offsetof(track_data, start_time_days) == 100);
static_assert(offsetof(track_data, start_time_ms) == 104);
static_assert(offsetof(track_data, confidence) == 108);
static_assert(offsetof(track_data, rcs) == 116);
static_assert(offsetof(track_data, unused_probability) == 120);
static_assert(offsetof(track_data, prob_class) == 124);
static_assert(sizeof(track_data_extended) == 424);
// The last shared field has the same offset in both types, which shows that the common part has
// not drifted apart.
static_assert(offsetof(track_data_extended, prob_class) == offsetof(track_data, prob_class));
static_assert(offsetof(track_data_extended, class_prob) == 132);
// 40 + 128 * 128 = 16424.
static_assert(sizeof(track_packet) == 16424);
static_assert(offsetof(track_packet, extendedRecords) == offsetof(track_header, extendedRecords));
static_assert(offsetof(track_packet, tracks) == track_header_size);
// 40 + 128 * 424 = 54312, so a buffer sized for the standard packet is too small for this one.
static_assert(sizeof(track_packet_extended) == 54312);
static_assert(offsetof(track_packet_extended, tracks) == track_header_size);

} // namespace arlink

#undef ARLINK_TRACK_HEADER_FIELDS
#undef ARLINK_TRACK_DATA_FIELDS
