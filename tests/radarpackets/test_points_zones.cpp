/*
 * Fills the view's point layers and zone masks from hand-built packets and checks what the models
 * hold afterwards. The point tests write fields at byte offsets, queue the packets in a reader,
 * drain it through one of the view's read methods and compare model roles and log lines. The zone
 * tests call the mask methods directly, and one of them holds the busy flag that a track drain
 * shares with mask removal. Rows are addressed by number, so the expected values depend on the
 * order in which packets are pushed and zones are added.
 */
#include "RadarViewFixture.h"

#include "arlink/detection_packet.h"
#include "arlink/meas_packet.h"
#include "tavik.h"

#include <QSignalSpy>

#include <atomic>
#include <thread>

namespace kelda::test {
namespace {

using ZT = ZoneMaskModel::ZoneMaskType;

class PointDrains : public RadarViewFixture {};

// The buffer has room for a 64-byte header and 256 records of 380 bytes: 64 + 256 * 380 = 97344.
// The count field takes n as given, while the loop stops at 256 so that a larger n cannot write
// past the end.
PacketBuilder arlinkMeas(uint32_t n, float rcs) {
    PacketBuilder p(97344);
    p.tag("<measurements23>").u32(20, n);
    for (uint32_t i = 0; i < std::min(n, 256u); ++i) {
        const size_t r = 64 + 380 * size_t(i);
        p.f32(r + 12, 0.0f).f32(r + 20, 100.0f + float(i)).f32(r + 24, rcs).i32(r + 32, 3);
    }
    return p;
}

TEST_F(PointDrains, TwoPacketsInOneDrainWrapThePointModel) {
    QueueReader<arlink::meas_packet> reader;
    reader.push(arlinkMeas(200, 1.0f));
    reader.push(arlinkMeas(200, 2.0f));
    view.readMeasPackets(&reader, 0);
    MeasModel& m = *view.m_measModel;
    // 200 + 200 records meet 256 rows. The second packet starts at row 200, puts 56 records in
    // rows 200 to 255 and wraps to row 0 for the other 144, so rows 0, 143 and 255 all show its
    // RCS of 2.
    EXPECT_EQ(m.count(), 256);
    // Rows 0..143 hold the last 144 records of the second packet, rows 144..199 its first ones.
    EXPECT_FLOAT_EQ(m.index(0).data(MeasModel::RcsRole).toFloat(), 2.0f);
    EXPECT_FLOAT_EQ(m.index(143).data(MeasModel::RcsRole).toFloat(), 2.0f);
    EXPECT_FLOAT_EQ(m.index(255).data(MeasModel::RcsRole).toFloat(), 2.0f);
    EXPECT_EQ(m.index(0).data(MeasModel::NDetectionsRole).toInt(), 3);

    // A drain that finds nothing empties the layer.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    view.readMeasPackets(&reader, 0);
    EXPECT_EQ(m.count(), 0);
    EXPECT_FALSE(m.index(0).data(MeasModel::IsInUseRole).toBool());
    // The whole layer is cleared with a single signal. The spy was created after the first drain,
    // so the signals of the 400 records are not counted.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PointDrains, OrvelDetectionsStopAtTheFirstNullHeartbeat) {
    const auto e = geodeticToEcef(48.01, 11.0, 300.0);
    PacketBuilder p(40 + 176 * 1024);
    p.tag("<detect>").u32(12, 5);
    for (size_t i = 0; i < 5; ++i) {
        const size_t r = 40 + 176 * i;
        p.f32(r + 20, 4.0f).f64(r + 32, e[0]).f64(r + 40, e[1]).f64(r + 48, e[2]).f32(r + 84, -3.0f);
        // The heartbeats are 10, 11, 0, 13 and 14. Reading ends at record 2, so records 3 and 4
        // are dropped too although theirs are not zero: two rows and one log line.
        p.u64(r + 144, i == 2 ? 0 : 10 + i);
    }
    QueueReader<::detection_packet_t> reader;
    reader.push(p);
    view.readOrvDetectionPackets(&reader, 0);
    MeasModel& m = *view.m_detModel;
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(m.index(0).data(MeasModel::NDetectionsRole).toInt(), 0);
    EXPECT_NEAR(m.index(1).data(MeasModel::LatitudeRole).toDouble(), 48.01, 1e-7);
    EXPECT_EQ(log.lines().count("DEBUG: Filtered null heartbeat detection."), 1);
}

TEST_F(PointDrains, OrvelMeasurementsAndArlinkDetections) {
    const auto e = geodeticToEcef(48.02, 11.0, 300.0);
    PacketBuilder meas(4232);
    meas.tag("<measur>")
        .u64(24, 1)
        .f32(52, 2.5f)
        .f32(64, 7.0f)
        .f64(80, e[0])
        .f64(88, e[1])
        .f64(96, e[2])
        .i32(116, 4);
    // No field is set here, so the heartbeat reads as zero: the packet adds no row and the
    // measurement pushed before it stays.
    PacketBuilder empty(4232);
    QueueReader<::measurement_packet_t> orv;
    orv.push(meas);
    orv.push(empty);
    view.readOrvMeasPackets(&orv, 0);
    ASSERT_EQ(view.m_measModel->count(), 1);
    EXPECT_EQ(view.m_measModel->index(0).data(MeasModel::NDetectionsRole).toInt(), 4);
    EXPECT_FLOAT_EQ(view.m_measModel->index(0).data(MeasModel::VradialRole).toFloat(), 2.5f);
    EXPECT_EQ(log.lines().count("DEBUG: Filtered null heartbeat measurement."), 1);

    // A 44-byte header and 128 records of 64 bytes make 8236, which puts record 1 at 44 + 64 =
    // 108. Offset 32 within a record is the range.
    PacketBuilder det(8236);
    det.tag("<detections>").u32(16, 2);
    det.f32(44 + 32, 0.0f).f32(44 + 44, -8.0f);                        // range 0: at the radar
    det.f32(108 + 20, 0.0f).f32(108 + 32, 400.0f).f32(108 + 28, 1.5f); // 400 m along the boresight
    QueueReader<arlink::detection_packet> arl;
    arl.push(det);
    view.readDetectionPackets(&arl, 0);
    MeasModel& d = *view.m_detModel;
    ASSERT_EQ(d.count(), 2);
    const QGeoCoordinate radar = view.m_radarPlacement.position;
    EXPECT_DOUBLE_EQ(d.index(0).data(MeasModel::LatitudeRole).toDouble(), radar.latitude());
    EXPECT_FLOAT_EQ(d.index(0).data(MeasModel::RcsRole).toFloat(), -8.0f);
    const QGeoCoordinate far(d.index(1).data(MeasModel::LatitudeRole).toDouble(),
                             d.index(1).data(MeasModel::LongitudeRole).toDouble());
    EXPECT_NEAR(radar.distanceTo(far), 400.0, 0.5);
    EXPECT_EQ(d.index(1).data(MeasModel::NDetectionsRole).toInt(), 0);

    // A null reader drains nothing and changes nothing.
    view.readDetectionPackets(nullptr, 0);
    EXPECT_EQ(d.count(), 2);
}

class ZoneOperations : public RadarViewFixture {};

TEST_F(ZoneOperations, TypeChangesAndAlertReset) {
    view.addZoneMask(zone(0, uint8_t(ZT::ALERT)));
    view.addZoneMask(zone(1, uint8_t(ZT::HARD)));
    view.m_zoneMaskModel->updateAlerted({0});
    ASSERT_TRUE(alerted(0));
    view.setZoneMaskType(0, uint8_t(ZT::HARD));
    EXPECT_FALSE(alerted(0)) << "leaving ALERT clears the flag at once";
    view.setZoneMaskType(1, uint8_t(ZT::ALERT));
    EXPECT_FALSE(alerted(1)) << "entering ALERT waits for a track";
    EXPECT_EQ(view.nextZoneMaskIndex(), 2);
    // Row 5 does not exist: the lookup gives null, enabling reports false, and the type change is
    // ignored without adding a zone.
    EXPECT_EQ(view.zoneMaskAt(5), nullptr);
    EXPECT_FALSE(view.setZoneMaskEnabled(5, true));
    view.setZoneMaskType(5, uint8_t(ZT::SOFT));
    EXPECT_EQ(view.zoneMaskCount(), 2);

    // An ALERT candidate overlaps only zones of the other family.
    ZoneData candidate = zone(9, uint8_t(ZT::ALERT));
    // The first argument is a row to leave out of the comparison, -1 for none. HARD and SOFT form
    // one family, ALERT the other.
    EXPECT_TRUE(view.zoneMaskOverlaps(-1, candidate)) << "row 0 is HARD now";
    EXPECT_FALSE(view.zoneMaskOverlaps(0, candidate)) << "row 0 skipped, row 1 is ALERT";
    view.setZoneMaskType(0, uint8_t(ZT::ALERT));
    view.setZoneMaskType(1, uint8_t(ZT::ALERT));
    EXPECT_FALSE(view.zoneMaskOverlaps(-1, candidate));
    view.setZoneMaskType(1, uint8_t(ZT::SOFT));
    EXPECT_TRUE(view.zoneMaskOverlaps(-1, candidate));

    view.m_zoneMaskModel->updateAlerted({0});
    view.m_trackAlertActive = true;
    view.clearZoneAlerts();
    EXPECT_FALSE(alerted(0));
    EXPECT_FALSE(view.m_trackAlertActive);
    view.clearZoneMasks();
    EXPECT_EQ(view.zoneMaskCount(), 0);
    // No zone is left to reset, yet the track alert flag must still drop.
    view.m_trackAlertActive = true;
    view.clearZoneAlerts();
    EXPECT_FALSE(view.m_trackAlertActive);
}

TEST_F(ZoneOperations, RemovalWaitsForTheDrainAndRowsShift) {
    view.addZoneMask(zone(0, uint8_t(ZT::HARD)));
    view.addZoneMask(zone(1, uint8_t(ZT::ALERT)));
    {
        // The flag is set under the packet mutex, as a running drain would hold it, so that the
        // removal below has something to wait for.
        std::lock_guard<std::mutex> lock(view.m_packetMutex);
        view.m_zoneMaskBusy = true;
    }
    std::atomic<bool> removed{false};
    // The removal blocks while the flag is set, so it needs its own thread; on the test's thread
    // it would never return.
    std::thread remover([&] {
        view.removeZoneMask(0);
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load()) << "a drain is evaluating the masks";
    {
        // Changing the flag under the mutex keeps the waiting thread from missing the change
        // between its check and its sleep. The notification follows once the lock is released.
        std::lock_guard<std::mutex> lock(view.m_packetMutex);
        view.m_zoneMaskBusy = false;
    }
    view.m_packetCond.notify_one();
    remover.join();
    EXPECT_TRUE(removed.load());
    ASSERT_EQ(view.zoneMaskCount(), 1);

    // The former row 1 is row 0 now; the next drain alerts it under its new number, and a drain clears the
    // busy flag whatever it read.
    orvTracks.push(orvTrack(9));
    view.readOrvTrackPackets(&orvTracks, 0);
    EXPECT_TRUE(alerted(0));
    EXPECT_FALSE(view.m_zoneMaskBusy);
    // This call runs on the test's own thread and would hang if the drain had left the busy flag
    // set.
    view.removeZoneMask(0);
    EXPECT_EQ(view.zoneMaskCount(), 0);
}

} // namespace
} // namespace kelda::test
