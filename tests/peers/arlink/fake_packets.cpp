/*
 * Builds the radar's data packets as byte vectors: a text tag, a 32-bit little-endian length that
 * counts the whole packet, then a body at fixed offsets. make_packet() picks the builder for a
 * kind and derives the record count from the sequence number. Each builder starts from a zeroed
 * buffer made by header(), so fields it does not set read as zero. Apart from the time, which
 * counts from a start shared by all kinds, the contents depend only on the arguments.
 */
#include "fake_packets.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace arlink_fake {

namespace {

// These tables are indexed by the value of data_kind, so their order must follow the enum.
const std::string tags[data_kind_count] = {"<syststatus>", "<rangevelocitym>", "<detections>", "<tracktrack>",
                                           "<measurements23>"};
const std::uint16_t ports[data_kind_count] = {29979, 29980, 29981, 29982, 29984};
const char* const names[data_kind_count] = {"status", "rvmap", "detection", "track", "measurement"};

// Where each kind carries its time.
const std::size_t timeOffsets[data_kind_count] = {68, 28, 32, 20, 24};

// The radar's time of the data: day number and milliseconds of the day, from the start of the
// process in steps of 100 ms, so that it never repeats or goes back within one port's stream.
void put_time(bytes& packet, std::size_t offset, std::uint32_t sequence) {
    // Taken once, at the first call. A start one second before midnight UTC gives 86399000 ms of
    // the day; sequence 10 adds 1000, which carries into the next day with 0 ms.
    static const auto start = static_cast<std::uint64_t>(std::time(nullptr)) * 1000;
    const auto now = start + sequence * 100ULL;
    put_u32(packet, offset, static_cast<std::uint32_t>(now / 86400000ULL));
    put_u32(packet, offset + 4, static_cast<std::uint32_t>(now % 86400000ULL));
}

// size must hold at least the tag and the length field, as the tag is copied unchecked; the
// smallest size used here is 40, for a track packet without records.
bytes header(data_kind kind, std::size_t size) {
    bytes packet(size, 0);
    const std::string& tag = kind_tag(kind);
    std::memcpy(packet.data(), tag.data(), tag.size());
    put_u32(packet, tag.size(), static_cast<std::uint32_t>(size));
    return packet;
}

} // namespace

const std::string& kind_tag(data_kind kind) {
    return tags[static_cast<int>(kind)];
}
std::uint16_t kind_default_port(data_kind kind) {
    return ports[static_cast<int>(kind)];
}
const char* kind_name(data_kind kind) {
    return names[static_cast<int>(kind)];
}

// Lowest byte first: a status length of 352 (0x160) is stored as 60 01 00 00. at() throws when the
// field would run past the packet, so a wrong offset shows up at once.
void put_u32(bytes& packet, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        packet.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void put_f32(bytes& packet, std::size_t offset, float value) {
    std::uint32_t raw;
    // Copies the bits of the float unchanged, so 1.0f becomes 0x3F800000 and is stored as 00 00 80
    // 3F.
    std::memcpy(&raw, &value, sizeof raw);
    put_u32(packet, offset, raw);
}

std::uint32_t get_u32(const bytes& packet, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(packet.at(offset + i)) << (8 * i);
    }
    return value;
}

// Sizes too small for a header are allowed: with a 12-byte tag, size 8 gives a cut tag, size 14
// the tag and two zero bytes, and only from 16 on is a length written.
bytes framed(const std::string& tag, std::size_t size, std::uint32_t seed) {
    bytes packet(size, 0);
    const std::size_t head = tag.size() + 4;
    std::memcpy(packet.data(), tag.data(), std::min(tag.size(), size));
    if (size >= head) {
        put_u32(packet, tag.size(), static_cast<std::uint32_t>(size));
    }
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = head; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Uses the top byte because the low bits of such a generator repeat after a few steps.
        packet[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return packet;
}

std::uint64_t packet_time(data_kind kind, const bytes& packet) {
    const std::size_t offset = timeOffsets[static_cast<int>(kind)];
    // Undoes put_time(). The ULL factor makes the product 64 bits wide; days since 1970 in
    // milliseconds do not fit in 32.
    return get_u32(packet, offset) * 86400000ULL + get_u32(packet, offset + 4);
}

bytes make_status(std::uint32_t sequence, int serial) {
    bytes packet = header(data_kind::status, 352);
    packet[24] = 1;
    packet[25] = 4;
    packet[26] = 0;
    packet[27] = 2;
    const std::string text = std::to_string(serial);
    // The text has 8 bytes before the next field at 36: a longer serial is cut, and one of exactly
    // 8 digits has no zero after it.
    std::memcpy(packet.data() + 28, text.data(), std::min<std::size_t>(text.size(), 8));
    put_u32(packet, 36, 3);
    put_f32(packet, 40, 10.0f);
    put_f32(packet, 64, 1.0f); // quaternion w: level
    put_time(packet, timeOffsets[static_cast<int>(data_kind::status)], sequence);
    put_u32(packet, 88, 2);
    put_u32(packet, 96, 1);
    put_f32(packet, 148, 24.1f);
    for (std::size_t offset = 184; offset <= 208; offset += 4) {
        put_u32(packet, offset, 41);
    }
    return packet;
}

bytes make_rvmap(std::uint32_t sequence) {
    // 108 bytes before the map and 524288 (512 KiB) of map.
    bytes packet = header(data_kind::rvmap, 524396);
    put_time(packet, timeOffsets[static_cast<int>(data_kind::rvmap)], sequence);
    for (std::size_t i = 108; i < packet.size(); ++i) {
        // Each byte is one higher than in the previous packet, so maps mixed from two packets can
        // be told apart; the pattern repeats after 256 packets.
        packet[i] = static_cast<std::uint8_t>((i * 7 + sequence) & 0xFF);
    }
    return packet;
}

bytes make_detections(std::uint32_t sequence, std::uint32_t count) {
    bytes packet = header(data_kind::detection, 44 + 64 * static_cast<std::size_t>(count));
    put_u32(packet, 16, count);
    put_time(packet, timeOffsets[static_cast<int>(data_kind::detection)], sequence);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 44 + 64 * static_cast<std::size_t>(i);
        put_f32(packet, at + 20, -30.0f + 6.0f * static_cast<float>(i));
        put_f32(packet, at + 24, 2.0f);
        put_f32(packet, at + 28, 5.0f);
        put_f32(packet, at + 32, 800.0f + static_cast<float>(sequence % 100));
        // Differs for each record while a packet has at most 16 of them: sequence 3, record 2
        // gives 50. make_packet() asks for no more than 8.
        put_u32(packet, at + 36, sequence * 16 + i);
        put_f32(packet, at + 44, -5.0f);
    }
    return packet;
}

bytes make_measurements(std::uint32_t sequence, std::uint32_t count) {
    bytes packet = header(data_kind::measurement, 64 + 380 * static_cast<std::size_t>(count));
    // The count sits at 20, not 16 as in detections, because this tag is 16 bytes long instead of
    // 12.
    put_u32(packet, 20, count);
    put_time(packet, timeOffsets[static_cast<int>(data_kind::measurement)], sequence);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 64 + 380 * static_cast<std::size_t>(i);
        put_u32(packet, at, i + 1);
        put_f32(packet, at + 12, 10.0f * static_cast<float>(i));
        put_f32(packet, at + 16, 1.5f);
        put_f32(packet, at + 20, 1200.0f - static_cast<float>(sequence % 200));
        put_f32(packet, at + 24, 0.0f);
        put_f32(packet, at + 28, -4.0f);
        put_u32(packet, at + 32, 3);
    }
    return packet;
}

bytes make_tracks(std::uint32_t sequence, std::uint32_t count, bool extended) {
    // The short record ends right after the field at 124. The extended one goes on to 424 bytes,
    // and the flag at 36 tells a reader which size to step by.
    const std::size_t record = extended ? 424 : 128;
    bytes packet = header(data_kind::track, 40 + record * count);
    put_u32(packet, 16, count);
    put_time(packet, timeOffsets[static_cast<int>(data_kind::track)], sequence);
    put_u32(packet, 36, extended ? 1 : 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 40 + record * i;
        // Targets fly slow circles in front of the radar.
        const double angle = 0.01 * sequence + i;
        const float range = 500.0f + 100.0f * static_cast<float>(i);
        // Swings between -20 and 20 degrees, a full swing taking about 628 packets; neighbouring
        // targets are one radian apart in phase.
        const float az = static_cast<float>(20.0 * std::sin(angle));
        const float el = 3.0f;
        const double azr = az * M_PI / 180.0;
        const double elr = el * M_PI / 180.0;
        put_u32(packet, at, i + 1);
        put_f32(packet, at + 8, az);
        put_f32(packet, at + 12, el);
        put_f32(packet, at + 16, range);
        // The same position in Cartesian form, so both must change together. At sequence 0 the
        // first target has azimuth 0, elevation 3 and range 500, which gives about 0, 26.2 and
        // 499.3.
        put_f32(packet, at + 20, static_cast<float>(range * std::cos(elr) * std::sin(azr)));
        put_f32(packet, at + 24, static_cast<float>(range * std::sin(elr)));
        put_f32(packet, at + 28, static_cast<float>(range * std::cos(elr) * std::cos(azr)));
        put_f32(packet, at + 32, 3.0f);
        put_f32(packet, at + 40, -1.0f);
        put_f32(packet, at + 108, 90.0f);
        put_f32(packet, at + 116, -10.0f);
        put_f32(packet, at + 124, 0.8f);
        if (extended) {
            // Sets one of six values from 132 to 152, chosen by the target's index. These offsets
            // lie beyond a short record and would overwrite the next one.
            put_f32(packet, at + 132 + 4 * (i % 6), 0.9f);
        }
    }
    return packet;
}

bytes make_packet(data_kind kind, std::uint32_t sequence, int serial, bool extended) {
    switch (kind) {
    case data_kind::status:
        return make_status(sequence, serial);
    case data_kind::rvmap:
        return make_rvmap(sequence);
    case data_kind::detection:
        // The count cycles with the sequence, from 1 to 8 here, so readers meet packets of
        // changing length.
        return make_detections(sequence, 1 + sequence % 8);
    case data_kind::track:
        return make_tracks(sequence, 1 + sequence % 4, extended);
    case data_kind::measurement:
        return make_measurements(sequence, 1 + sequence % 5);
    }
    return {};
}

} // namespace arlink_fake
