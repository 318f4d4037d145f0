/*
 * Checks simulated radar packets by their contents: the status state, the bounds of detection
 * values and the ids and ranges of tracks. Status and tracks depend on how often the same RadarSim
 * was called before, so those tests build their own object and count their calls. Detections need
 * no object and no history.
 */
#include "models/radarmgr/RadarSim.h"

#include <arlink/detection_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kelda {
namespace {

constexpr int64_t NOW = 20437LL * 86400000 + 1234;

TEST(RadarSim, StatusStepsThroughItsStatesEveryTenPackets) {
    RadarSim sim;
    arlink::status_packet pkt;
    const std::pair<int, uint32_t> expected[] = {{1, 0}, {10, 0}, {11, 1}, {20, 1}, {95, 9}, {101, 0}};
    int made = 0;
    for (const auto& [packet, state] : expected) {
        // The count carries over from case to case: after packet 1, nine more calls reach packet
        // 10. Packet 95 gives (95 - 1) / 10 = 9, and packet 101 would give 10, which wraps to 0.
        while (made < packet) {
            sim.status(pkt, NOW);
            ++made;
        }
        EXPECT_EQ(pkt.sys_state, state) << "packet " << packet;
    }
    EXPECT_EQ(pkt.sys_time_days, 20437u);
    EXPECT_EQ(pkt.sys_time_ms, 1234u);
}

TEST(RadarSim, DetectionsStayInTheirRanges) {
    arlink::detection_packet pkt;
    RadarSim::detection(pkt, NOW);
    ASSERT_EQ(pkt.nDetections, 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        const arlink::detection_data& d = pkt.detections[i];
        EXPECT_EQ(d.id, static_cast<int32_t>(i));
        EXPECT_GE(d.r, 0.0f);
        EXPECT_LT(d.r, 2000.0f);
        EXPECT_GE(d.az, -60.0f);
        EXPECT_LT(d.az, 60.0f);
    }
}

TEST(RadarSim, TracksFlyOutTenMetresAPacketAndANewRunFollowsAfterFiveKilometres) {
    RadarSim sim;
    auto pkt = std::make_unique<arlink::track_packet_extended>();
    sim.track(*pkt, NOW);
    EXPECT_EQ(pkt->nTracks, 20u);
    EXPECT_EQ(pkt->length, 40u + 424u * 20u);
    EXPECT_EQ(pkt->tracks[0].r, 0.0f);
    EXPECT_EQ(pkt->tracks[19].id, 19u);
    EXPECT_EQ(pkt->tracks[0].start_time_ms, pkt->tracks[0].update_time_ms);
    sim.track(*pkt, NOW + 500);
    // Track 0 flies at 60 degrees with twice the step: 20 m out, at -60 degrees azimuth.
    EXPECT_NEAR(pkt->tracks[0].r, 20.0f, 1e-3f);
    EXPECT_NEAR(pkt->tracks[0].az, -60.0f, 1e-3f);
    EXPECT_EQ(pkt->tracks[0].start_time_ms, 1234u);
    // Two packets were made above, so this loop ends at packet 501, after 500 steps. Packet 502
    // then starts the run with ids 20 to 39.
    for (int i = 2; i < 501; ++i) {
        sim.track(*pkt, NOW);
    }
    EXPECT_EQ(pkt->tracks[0].id, 0u);
    sim.track(*pkt, NOW);
    EXPECT_EQ(pkt->tracks[0].id, 20u);
    EXPECT_EQ(pkt->tracks[19].id, 39u);
}

} // namespace
} // namespace kelda
