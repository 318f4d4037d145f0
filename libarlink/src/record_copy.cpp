/*
 * Copies packets and tracks into fixed-size records, limiting each copy to what both sides hold
 * and zeroing the rest.
 */
#include "arlink/record_copy.h"

#include <algorithm>
#include <cstring>

namespace arlink {

void copy_packet_record(const KELDAK_Data& packet, std::size_t lengthOffset, void* record,
                        std::size_t recordSize) {
    const std::size_t announced = readLittleEndian32(packet, lengthOffset);
    // With 200 bytes announced, 120 in the packet and room for 150, this copies 120 and the last
    // 30 become zero.
    const std::size_t count = std::min({announced, packet.size(), recordSize});
    auto* bytes = static_cast<std::uint8_t*>(record);
    if (count != 0) {
        std::memcpy(bytes, packet.data(), count);
    }
    std::memset(bytes + count, 0, recordSize - count);
}

namespace {

// recordBytes sets how many leading bytes of each held track are copied, so one source serves both
// record kinds.
template <typename Record>
void copyTracks(const KELDAK_Track& track, Record& record, std::size_t recordBytes) {
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, &track.header(), sizeof(track_header));
    const auto& held = track.extended_data();
    const std::size_t count = std::min(held.size(), max_tracks);
    // Replaces the count copied with the header, so it never exceeds the filled entries.
    record.nTracks = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&record.tracks[i], &held[i], recordBytes);
    }
}

} // namespace

void copy_track_record(const KELDAK_Track& track, track_packet& record) {
    copyTracks(track, record, sizeof(track_data));
}

void copy_track_record(const KELDAK_Track& track, track_packet_extended& record) {
    copyTracks(track, record, sizeof(track_data_extended));
}

} // namespace arlink
