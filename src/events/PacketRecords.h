#pragma once

// The packet records that events name only through pointers to packet-buffer readers. The records
// themselves belong to the two client libraries; declaring them here keeps the catalogue free of both.

// Talvex and Miraxa family (radar data-interface library).
namespace arlink {
struct status_packet;
struct track_packet_extended;
struct meas_packet;
struct detection_packet;
struct rvmap_packet;
} // namespace arlink

// Orvel platform (tavik client library, plain C records).
struct status_packet_t;
struct track_packet_t;
struct measurement_packet_t;
struct detection_packet_t;
struct kinematics_packet_t;
