#pragma once

#include "arlink/KELDAK_Data.h"
#include "arlink/KELDAK_Track.h"
#include "arlink/track_packet.h"

#include <cstddef>

namespace arlink {

// How the facade turns a popped packet into a caller's record. Not exported: the facade is their
// only user; tests and fuzzing reach them through the static build.

// Copies as many bytes as the packet's length field (at lengthOffset) gives, but never more than the
// packet or the record holds, and zeroes the rest of the record.
void copy_packet_record(const KELDAK_Data& packet, std::size_t lengthOffset, void* record,
                        std::size_t recordSize);

// The header with nTracks set to the records copied, then the first 128 bytes (standard form) or
// all 424 bytes (extended form) of each held record, at most 128; the rest of the record is zero.
void copy_track_record(const KELDAK_Track& track, track_packet& record);
void copy_track_record(const KELDAK_Track& track, track_packet_extended& record);

} // namespace arlink
