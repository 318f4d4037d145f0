/*
 * Produces made-up radar packets of four kinds: status, detections, measurements and tracks. Each
 * method zeroes the packet it is handed, fills it and stamps it with the time given by the caller.
 * Detections and measurements are random on every call, while status and tracks follow member
 * state that moves on with each call, so their content depends on how often they were called
 * before.
 */
#include "models/radarmgr/RadarSim.h"

#include <arlink/detection_packet.h>
#include <arlink/meas_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace kelda {

namespace {

constexpr int64_t MS_PER_DAY = 86400000;
constexpr double PI = 3.14159265358979323846;

// Together with msOfDay this splits a millisecond time into whole days and the rest: 90000000
// gives day 1 and 3600000 ms. The time must not be negative, as the casts would wrap.
uint32_t day(int64_t ms) {
    return static_cast<uint32_t>(ms / MS_PER_DAY);
}

uint32_t msOfDay(int64_t ms) {
    return static_cast<uint32_t>(ms % MS_PER_DAY);
}

// The system generator cannot be seeded, so the random packets differ from run to run.
uint32_t random32() {
    return QRandomGenerator::system()->generate();
}

// (R mod m) - offset, as a float.
float randomIn(uint32_t m, int32_t offset) {
    // Widened before the subtraction, as unsigned arithmetic would wrap below zero. With m 120 and
    // offset 60 the result lies in -60..59; m must not be 0.
    return static_cast<float>(static_cast<int64_t>(random32() % m) - offset);
}

constexpr uint32_t TRACKS = 20;
constexpr uint32_t DETECTIONS = 8;
constexpr uint32_t MEASUREMENTS = 8;

} // namespace

void RadarSim::status(arlink::status_packet& pkt, int64_t nowMs) {
    std::memset(&pkt, 0, sizeof pkt);
    // The values change on every tenth call. A counter of 37 gives k 3: state 3, 3.3 fps, time
    // channel state 3 and link rate 0.
    const uint32_t k = m_statusCtr / 10;
    ++m_statusCtr;
    pkt.sys_state = k % 10;
    pkt.search_fps = static_cast<float>(k % 10) * 1.1f;
    const float quaternion[4] = {-0.1428f, -0.5434f, -0.8109f, -0.1636f};
    std::memcpy(pkt.quaternion, quaternion, sizeof quaternion);
    pkt.sys_time_days = day(nowMs);
    pkt.sys_time_ms = msOfDay(nowMs);
    pkt.time_channel_state = k % 4;
    pkt.eth_link_rate = k % 3;
}

void RadarSim::detection(arlink::detection_packet& pkt, int64_t nowMs) {
    std::memset(&pkt, 0, sizeof pkt);
    pkt.nDetections = DETECTIONS;
    pkt.detec_time_days = day(nowMs);
    pkt.detec_time_sec = msOfDay(nowMs);
    for (uint32_t i = 0; i < DETECTIONS; ++i) {
        arlink::detection_data& d = pkt.detections[i];
        // Resulting whole-number ranges: r 0..1999, az -60..59, rcs -20..29, vradial -13..12.
        d.r = randomIn(2000, 0);
        d.az = randomIn(120, 60);
        d.rcs = randomIn(50, 20);
        d.vradial = randomIn(26, 13);
        d.id = static_cast<int32_t>(i);
        d.el = 0.0f;
    }
}

void RadarSim::meas(arlink::meas_packet& pkt, int64_t nowMs) {
    std::memset(&pkt, 0, sizeof pkt);
    pkt.nMeasurements = MEASUREMENTS;
    pkt.systemTime_days = day(nowMs);
    pkt.systemTime_ms = msOfDay(nowMs);
    for (uint32_t i = 0; i < MEASUREMENTS; ++i) {
        arlink::meas_data& m = pkt.measurements[i];
        m.id = static_cast<int32_t>(i);
        m.r = randomIn(2000, 0);
        m.az = randomIn(120, 60);
        m.rcsEst = randomIn(50, 20);
        m.vradial = randomIn(26, 13);
        // One to four, so no measurement claims to come from zero detections.
        m.nDetections = static_cast<int32_t>(random32() % 4) + 1;
        m.el = 0.0f;
    }
}

void RadarSim::track(arlink::track_packet_extended& pkt, int64_t nowMs) {
    std::memset(&pkt, 0, sizeof pkt);
    // The first packet of a run starts its tracks.
    if (m_range < 1.0f) {
        m_startTime = nowMs;
    }
    // The distance covered in this run, the same for all tracks of the packet; m_range moves on
    // only after the loop.
    const double s = m_range;
    for (uint32_t i = 0; i < TRACKS; ++i) {
        arlink::track_data_extended& t = pkt.tracks[i];
        // The tracks fan out in steps of 6 degrees, from 60 for track 0 to -54 for track 19. Even
        // ones go twice as far and twice as fast as odd ones.
        const double theta = (60.0 - 6.0 * i) * PI / 180.0;
        const double d = i % 2 == 0 ? 2.0 : 1.0;
        t.id = m_trackIdBase + i;
        t.pos_x = static_cast<float>(s * d * std::sin(theta));
        t.pos_y = static_cast<float>(10.0 * i);
        t.pos_z = static_cast<float>(s * d * std::cos(theta));
        const double x = t.pos_x;
        const double y = t.pos_y;
        const double z = t.pos_z;
        t.r = static_cast<float>(std::sqrt(x * x + y * y + z * z));
        // The sign is turned, so a target at positive x has a negative azimuth: track 0, heading
        // out at 60 degrees, reports -60.
        t.az = static_cast<float>(-std::atan2(x, z) * 180.0 / PI);
        t.el = static_cast<float>(std::atan2(y, std::sqrt(x * x + z * z)) * 180.0 / PI);
        // Speed is 10 times d and each call moves the track by the same amount, so positions and
        // velocities agree when calls come one second apart.
        t.vel_x = static_cast<float>(10.0 * d * std::sin(theta));
        t.vel_y = 0.0f;
        t.vel_z = static_cast<float>(10.0 * d * std::cos(theta));
        const float one = 1.0f;
        // Addressed by byte offset, so it depends on the layout of track_data_extended, as does
        // the write in the second loop.
        std::memcpy(reinterpret_cast<char*>(&t) + 80, &one, sizeof one);
        t.confidence = 100.0f;
        t.rcs = 12.0f;
        // The two probabilities add up to 1: id 5 gives 0.25 for prob_class and 0.75 for
        // unused_probability.
        const float classShare = static_cast<float>(t.id % 21) / 20.0f;
        t.unused_probability = 1.0f - classShare;
        t.prob_class = classShare;
        t.update_time_days = day(nowMs);
        t.update_time_ms = msOfDay(nowMs);
        t.start_time_days = day(m_startTime);
        t.start_time_ms = msOfDay(m_startTime);
    }
    // A run started at 0 covers 0 to 5000 in steps of 10, which is 501 packets. Then the ids move
    // up by 20, so the next run appears as new tracks, and the zero range makes the next call take
    // a new start time.
    m_range += 10.0f;
    if (m_range > 5000.0f) {
        m_trackIdBase += TRACKS;
        m_range = 0.0f;
    }
    // One class at a time, changing every 1000 m of the run.
    for (uint32_t i = 0; i < TRACKS; ++i) {
        arlink::track_data_extended& t = pkt.tracks[i];
        // Uses the range already advanced for the next packet. At 3000, id 5 gives (3 + 5) % 7 =
        // 1, so the second of seven floats is set to 1 and the others keep the zero from the
        // memset.
        const uint32_t c = (static_cast<uint32_t>(m_range) / 1000 + t.id) % 7;
        const float one = 1.0f;
        std::memcpy(reinterpret_cast<char*>(&t) + 128 + 4 * c, &one, sizeof one);
    }
    pkt.nTracks = TRACKS;
    // Has to follow TRACKS and the size of a track entry; it counts the filled entries plus 40
    // bytes.
    pkt.length = static_cast<uint32_t>(40 + sizeof(arlink::track_data_extended) * TRACKS);
    pkt.sys_time_days = day(nowMs);
    pkt.sys_time_ms = msOfDay(nowMs);
}

} // namespace kelda
