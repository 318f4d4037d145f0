/*
 * Checks the geometry that puts radar measurements on the map, first as free functions, then as
 * placements, last through the whole view. Expected values come from closed formulas or from
 * geodeticToEcef, which runs the conversion the other way. A configured placement works from a
 * geographic position and a rotation, a kinematic one from an earth-centred position in single
 * precision, hence the wider tolerances there. The view tests go through the shared configuration
 * and through packets, and show when the view changes from one placement to the other.
 */
#include "RadarViewFixture.h"

#include "models/radarview/RadarGeometry.h"

#include <QSignalSpy>

namespace kelda::test {
namespace {

TEST(EcefToWgs84, ReferencePointsInBothPrecisions) {
    struct Case {
        double x, y, z;
        double lat, lon, h;
    };
    // The first three cases lie on the axes and need no helper: the equatorial radius on the
    // equator and the polar radius at the pole. These two add a place in each hemisphere with a
    // height above the ellipsoid.
    const auto munich = geodeticToEcef(48.137, 11.575, 520.0);
    const auto south = geodeticToEcef(-33.9, -70.6, 2500.0);
    const Case cases[] = {
        {6378137.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {0.0, 0.0, 6356752.31424518, 90.0, 0.0, 0.0},
        {0.0, 6378137.0, 0.0, 0.0, 90.0, 0.0},
        {munich[0], munich[1], munich[2], 48.137, 11.575, 520.0},
        {south[0], south[1], south[2], -33.9, -70.6, 2500.0},
    };
    for (const Case& c : cases) {
        const QGeoCoordinate d = ecefToGeoCoordinate(c.x, c.y, c.z);
        // 1e-9 degrees is about a tenth of a millimetre on the ground. The single precision check
        // below allows 1e-5 degrees, about a metre, because floats near 6.4 million are half a
        // metre apart.
        EXPECT_NEAR(d.latitude(), c.lat, 1e-9) << c.lat;
        EXPECT_NEAR(d.longitude(), c.lon, 1e-9) << c.lon;
        EXPECT_NEAR(d.altitude(), c.h, 1e-3) << c.h;
        if (c.lat == 90.0) {
            continue; // single precision rounds the pole's start angle past it
        }
        // Single precision: the input alone is good to about half a metre at earth's radius.
        const QGeoCoordinate f = ecefToGeoCoordinate(float(c.x), float(c.y), float(c.z));
        EXPECT_NEAR(f.latitude(), c.lat, 1e-5) << c.lat;
        EXPECT_NEAR(f.longitude(), c.lon, 1e-5) << c.lon;
        EXPECT_NEAR(f.altitude(), c.h, 2.0) << c.h;
    }
}

TEST(EcefToWgs84, NoPositionIsInvalidNotNan) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // The earth's centre has no latitude or longitude, and one NaN or infinite component spoils
    // the whole point. The casts to float below keep zero, NaN and infinity as they are, so both
    // overloads meet the same inputs.
    for (const auto& p : {std::array<double, 3>{0, 0, 0}, {nan, 1, 1}, {1, inf, 1}, {1, 1, -inf}}) {
        EXPECT_FALSE(ecefToGeoCoordinate(p[0], p[1], p[2]).isValid());
        EXPECT_FALSE(ecefToGeoCoordinate(float(p[0]), float(p[1]), float(p[2])).isValid());
    }
}

TEST(ConfiguredPlacementGeometry, BearingsFollowHeadingAndAzimuth) {
    struct Case {
        float heading, az, el, range;
        double distance, bearing;
    };
    // Azimuth counts to the left of the heading, so bearing = heading - azimuth: 30 - 10 = 20, and
    // 350 + 20 = 370 wraps to 10. Distance is measured over the ground, so 1000 m at 60 degrees
    // elevation gives 1000 * cos 60 = 500 m.
    const Case cases[] = {
        {30, 10, 0, 1000, 1000, 20}, {30, -10, 0, 1000, 1000, 40}, {0, 0, 0, 500, 500, 0},
        {90, 0, 0, 500, 500, 90},    {350, -20, 0, 800, 800, 10},  {0, 0, 60, 1000, 500, 0},
    };
    for (const Case& c : cases) {
        ConfiguredPlacement p;
        p.position = QGeoCoordinate(48.0, 11.0, 100.0);
        p.rotation = buildRadarRotation(c.heading, 0, 0);
        const QGeoCoordinate at = p.toCoordinate(azElRangeToVector(c.az, c.el, c.range), c.range);
        EXPECT_NEAR(p.position.distanceTo(at), c.distance, 0.5) << c.heading << "/" << c.az;
        EXPECT_NEAR(std::fmod(p.position.azimuthTo(at) + 360.0, 360.0), c.bearing, 1e-3)
            << c.heading << "/" << c.az;
    }
    ConfiguredPlacement p;
    p.position = QGeoCoordinate(48.0, 11.0, 100.0);
    EXPECT_EQ(p.toCoordinate(azElRangeToVector(40, 10, 0), 0), p.position) << "range 0 is the radar itself";
    // The rise is 1000 * sin 30 = 500 m on top of the radar's 100 m.
    const QGeoCoordinate up = p.toCoordinate(azElRangeToVector(0, 30, 1000), 1000);
    EXPECT_NEAR(up.altitude(), 600.0, 0.01) << "raised by the vertical part";
}

TEST(KinematicPlacementGeometry, ArcsRunFromEndToEnd) {
    KinematicPlacement k;
    const auto e = geodeticToEcef(48.0, 11.0, 500.0);
    k.position = {float(e[0]), float(e[1]), float(e[2])};
    ASSERT_TRUE(k.isKnown());
    const QList<QGeoCoordinate> forward = k.arcCoordinates(-60, 60, 1000, 6);
    // 120 degrees in steps of 6 make 20 steps, so 21 points with both ends. From 0 to 7 the points
    // are 0, 6 and 7: the end angle is added when the step misses it. Equal ends leave a single
    // point, and a step of 0 yields none, since it would never reach the end.
    EXPECT_EQ(forward.size(), 21);
    QList<QGeoCoordinate> backward = k.arcCoordinates(60, -60, 1000, 6);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(k.arcCoordinates(0, 7, 1000, 6).size(), 3);
    EXPECT_EQ(k.arcCoordinates(5, 5, 1000, 6).size(), 1);
    EXPECT_EQ(k.arcCoordinates(0, 7, 1000, 0).size(), 0);
    // The last point lies on the end angle: 7 degrees apart from 0 at 1000 m is a chord of about 122 m.
    const QList<QGeoCoordinate> short3 = k.arcCoordinates(0, 7, 1000, 6);
    const auto a =
        geodeticToEcef(short3.first().latitude(), short3.first().longitude(), short3.first().altitude());
    const auto b =
        geodeticToEcef(short3.last().latitude(), short3.last().longitude(), short3.last().altitude());
    // The chord is 2 * r * sin(angle / 2), with half of 7 degrees being 3.5. The 3 m allow for the
    // rounding of the float position and of the arc points.
    EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 2 * 1000 * std::sin(3.5 * M_PI / 180),
                3.0);
    // An identity attitude looks along the body's third axis, the earth's axis here: not a level bearing,
    // but every arc point keeps the radar's range.
    const QGeoCoordinate radar = ecefToGeoCoordinate(k.position[0], k.position[1], k.position[2]);
    for (const QGeoCoordinate& c : forward) {
        const auto back = geodeticToEcef(c.latitude(), c.longitude(), c.altitude());
        // The distance is taken from the rounded position the arc was computed from, not from the
        // exact one in e.
        const double dx = back[0] - double(k.position[0]), dy = back[1] - double(k.position[1]),
                     dz = back[2] - double(k.position[2]);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1000.0, 3.0);
    }
    EXPECT_TRUE(radar.isValid());
}

TEST(KinematicPlacementGeometry, RangeRingsAlternateDirection) {
    KinematicPlacement k;
    const auto e = geodeticToEcef(48.0, 11.0, 500.0);
    k.position = {float(e[0]), float(e[1]), float(e[2])};
    const QList<QGeoCoordinate> rings = k.rangeRings(500, -60, 60, 21, 2000);
    // The ring at 2000 m is left out because it falls on the maximum range itself. Each ring has
    // the 21 points of a 120 degree arc in steps of 6.
    ASSERT_EQ(rings.size(), 3 * 21) << "rings at 500, 1000 and 1500 m";
    // Each ring starts at the azimuth where the one before it ended, so the rings join into one
    // line without a stroke across the field of view.
    EXPECT_EQ(rings.mid(0, 21), k.arcCoordinates(60, -60, 500, 6));
    EXPECT_EQ(rings.mid(21, 21), k.arcCoordinates(-60, 60, 1000, 6));
    EXPECT_EQ(rings.mid(42, 21), k.arcCoordinates(60, -60, 1500, 6));
    // With a scale of zero or less the range would never grow to the maximum, so the result is
    // empty.
    EXPECT_TRUE(k.rangeRings(0, -60, 60, 21, 2000).isEmpty());
    EXPECT_TRUE(k.rangeRings(-5, -60, 60, 21, 2000).isEmpty());
    // A scale far finer than the field of view ends after a bounded number of rings.
    EXPECT_LE(k.rangeRings(1, -1, 1, 0, 2000000000).size(), 1000 * 2);
}

TEST(ConfiguredPlacementGeometry, OutlinesAndRings) {
    ConfiguredPlacement p;
    p.position = QGeoCoordinate(48.0, 11.0, 100.0);
    p.rotation = buildRadarRotation(0, 0, 0);
    // A zone of one azimuth is drawn over 4..6 degrees: P(6,r2), P(6,r1)..P(4,r1), P(4,r2), P(5,r2).
    const QList<QGeoCoordinate> zone = p.sweepOutline(5, 5, 1, 100, 200);
    // One point at azimuth 6 on the outer range, three along the inner range at 6, 5 and 4, then 4
    // and 5 on the outer range. The heading is 0, so azimuth 6 is seen as bearing 360 - 6 = 354.
    ASSERT_EQ(zone.size(), 1 + 3 + 1 + 1);
    EXPECT_NEAR(p.position.azimuthTo(zone[0]), 360.0 - 6.0, 1e-3);
    EXPECT_NEAR(p.position.distanceTo(zone[0]), 200.0, 0.1);
    EXPECT_NEAR(p.position.distanceTo(zone[1]), 100.0, 0.1);
    EXPECT_NEAR(p.position.azimuthTo(zone[3]), 360.0 - 4.0, 1e-3);
    EXPECT_NEAR(p.position.azimuthTo(zone[5]), 360.0 - 5.0, 1e-3);

    const QList<QGeoCoordinate> rings = p.rangeRings(500, -60, 60, 21, 1900);
    ASSERT_FALSE(rings.isEmpty());
    // Start point, then rings at 500, 1000, 1500 m, each 21 bearings and the end bearing.
    ASSERT_EQ(rings.size(), 1 + 3 * 22);
    // Index 0 is the start point and a ring takes 22 entries, so the first ring begins at 1 and
    // the second at 1 + 22 = 23.
    EXPECT_NEAR(p.position.distanceTo(rings[1]), 500.0, 0.1);
    EXPECT_NEAR(p.position.azimuthTo(rings[1]), 300.0, 1e-3)
        << "the first ring starts at the maximum azimuth";
    EXPECT_NEAR(p.position.distanceTo(rings[23]), 1000.0, 0.1);
    EXPECT_NEAR(p.position.azimuthTo(rings[23]), 60.0, 1e-3) << "the second ring runs back";
    EXPECT_TRUE(p.rangeRings(0, -60, 60, 21, 2000).isEmpty());
    // A default placement has no valid position. Rings come back empty, while for the outline the
    // test only asks that the call returns and does not look at the result.
    ConfiguredPlacement nowhere;
    EXPECT_TRUE(nowhere.rangeRings(100, -60, 60, 21, 2000).isEmpty());
    EXPECT_NO_FATAL_FAILURE(nowhere.sweepOutline(-60, 60, 2, 100, 2000));
}

class ViewGeometry : public RadarViewFixture {
protected:
    void SetUp() override {
        // The base class must run first: it saves the configuration that the lines below change,
        // and its TearDown puts that copy back.
        RadarViewFixture::SetUp();
        Config& c = *Config::getInstance();
        // Index 0 is written below, so the list needs at least one radar.
        if (c.radars.isEmpty()) {
            c.radars.resize(1);
        }
        RadarConfig& r = c.radars[0];
        r.physical.latitude = 48.0f;
        r.physical.longitude = 11.0f;
        r.physical.altitudeMeter = 500.0f;
        r.physical.headingDegree = 30.0f;
        r.physical.pitchDegree = 0.0f;
        r.physical.rollDegree = 0.0f;
        r.fov.fovAzMinSearchDegree = -60;
        r.fov.fovAzMaxSearchDegree = 60;
        r.fov.minRangeMeter = 21;
        r.fov.maxRangeMeter = 2000;
    }
};

TEST_F(ViewGeometry, ConfiguredRadarOnTheMap) {
    QSignalSpy fov(&view, &GuiMgrRadarModel::guiConfigureFov);
    view.updateFov();
    ASSERT_EQ(fov.count(), 1);
    EXPECT_FALSE(fov.first().first().toList().isEmpty());
    EXPECT_NEAR(view.getHeading(), 30.0, 1e-3);
    const QGeoCoordinate at = view.atRadarAzElR(10, 0, 1000);
    EXPECT_NEAR(view.m_radarPlacement.position.distanceTo(at), 1000.0, 0.5);
    EXPECT_NEAR(view.m_radarPlacement.position.azimuthTo(at), 20.0, 1e-3);
    EXPECT_EQ(view.atRadarAzElR(15, 3, 0), view.m_radarPlacement.position);
    // The four numbers are the two azimuths and the two ranges. The outline has the same six
    // points as in the placement test, flattened to two numbers a point. A list with only two
    // numbers gives no outline.
    EXPECT_EQ(view.transformZoneMask({5, 5, 100, 200}).size(), 2 * 6);
    EXPECT_TRUE(view.transformZoneMask({5, 5}).isEmpty());
    EXPECT_TRUE(view.getRangeRings(0).isEmpty());
    EXPECT_FALSE(view.getRangeRings(500).isEmpty());

    QSignalSpy aim(&view, &GuiMgrRadarModel::guiDisplayAimAssist);
    view.updateAimAssist();
    EXPECT_EQ(aim.count(), 0) << "aim assist off";
    view.m_aimAssistSelected = true;
    view.updateAimAssist();
    ASSERT_EQ(aim.count(), 1);
    // The line is flat as well: entries 0 and 1 are its start, 2 and 3 its end. It runs 10 km
    // along the heading, well past the 2000 m maximum range set above.
    const QVariantList line = aim.first().at(1).toList();
    ASSERT_EQ(line.size(), 4);
    const QGeoCoordinate end(line[2].toDouble(), line[3].toDouble());
    EXPECT_NEAR(view.m_radarPlacement.position.distanceTo(end), 10000.0, 1.0);
    EXPECT_NEAR(view.m_radarPlacement.position.azimuthTo(end), 30.0, 1e-3);
}

TEST_F(ViewGeometry, KinematicsMoveTheRadar) {
    QueueReader<::kinematics_packet_t> kinem;
    // The view keeps a plain pointer, so the reader must live as long as the view may still read
    // kinematics.
    view.m_orvKinemReader.reader = &kinem;
    view.m_playingBack = true;
    const auto e = geodeticToEcef(50.0, 8.0, 200.0);
    auto packet = [&](uint64_t id) {
        PacketBuilder p(96);
        // Only the fourth orientation component is set, so the packet carries the identity
        // attitude. The position follows as three doubles from byte 48.
        p.tag("<kinems>").u64(16, id).f32(44, 1.0f).f64(48, e[0]).f64(56, e[1]).f64(64, e[2]);
        return p;
    };
    kinem.push(packet(0));
    view.readKinematicsPackets();
    EXPECT_FALSE(view.kinematicPlacement().isKnown()) << "an update id of 0 changes nothing";

    // Not in playback and not in the engineering mode: no update either.
    view.m_playingBack = false;
    kinem.push(packet(7));
    view.readKinematicsPackets();
    EXPECT_FALSE(view.kinematicPlacement().isKnown());

    view.m_playingBack = true;
    QSignalSpy cleared(&view, &GuiMgrRadarModel::guiClearFov);
    kinem.push(packet(3));
    kinem.push(packet(8));
    view.readKinematicsPackets();
    EXPECT_TRUE(view.kinematicPlacement().isKnown());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_NEAR(view.m_kinemGeoPosition.latitude(), 50.0, 1e-5);
    // The wire order is x, y, z, w, but Quatf has w first, so the 1 written at byte 44 comes out
    // in front.
    EXPECT_EQ(view.m_kinemOrientation, (Quatf{1, 0, 0, 0}));
    EXPECT_TRUE(log.lines().contains("DEBUG: GuiMgr: Radar[0] received a kinematics update with id(8)"));
    EXPECT_FALSE(log.lines().contains("DEBUG: GuiMgr: Radar[0] received a kinematics update with id(3)"))
        << "only the newest of a batch is applied";
    // Range 0 is the radar itself. Latitude 50 instead of the fixture's 48 shows that the view now
    // measures from the kinematic placement.
    const QGeoCoordinate at = view.atRadarAzElR(0, 0, 0);
    EXPECT_NEAR(at.latitude(), 50.0, 1e-5);
}

} // namespace
} // namespace kelda::test
