#pragma once

#include <cstdint>

namespace arlink {
struct status_packet;
struct detection_packet;
struct meas_packet;
struct track_packet_extended;
} // namespace arlink

namespace kelda {

// The packets of a simulated Talvex radar, so the whole console can run without one: status that
// steps through its states, random detections and measurements, and twenty tracks flying straight out
// from the radar in runs of 5 km, one packet per 10 m.
class RadarSim {
public:
    // Each fills the whole record (zeros where nothing is simulated) with "now" in ms since 1970 UTC.
    void status(arlink::status_packet& pkt, int64_t nowMs);
    static void detection(arlink::detection_packet& pkt, int64_t nowMs);
    static void meas(arlink::meas_packet& pkt, int64_t nowMs);
    void track(arlink::track_packet_extended& pkt, int64_t nowMs);

    uint32_t statusCount() const { return m_statusCtr; }
    float range() const { return m_range; }
    uint32_t trackIdBase() const { return m_trackIdBase; }

private:
    uint32_t m_statusCtr = 0;
    float m_range = 0.0f;
    uint32_t m_trackIdBase = 0;
    int64_t m_startTime = 0;
};

} // namespace kelda
