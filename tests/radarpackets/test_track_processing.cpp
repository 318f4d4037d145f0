/*
 * Runs track packets of both radar families through the view and checks the resulting metadata
 * rows, zone alerts and log lines. Most tests queue packets built by the fixture, drain them with
 * one call and read the track model by role. The filter and class tests skip the queue and hand a
 * record or parsed fields straight to the view's methods. Track IDs matter throughout, because
 * repeated Orvel updates of one ID are decimated, and tests that reuse a view clear its map data
 * between steps.
 */
#include "RadarViewFixture.h"

#include "arlink/track_packet.h"
#include "tavik.h"

namespace kelda::test {
namespace {

using ZT = ZoneMaskModel::ZoneMaskType;

class TrackProcessing : public RadarViewFixture {
protected:
    void drainOrv() { view.readOrvTrackPackets(&orvTracks, 0); }
    void drainArlink() { view.readTrackPackets(&arlinkTracks, 0); }
    int countLines(const QString& line) const { return log.lines().count(line); }
};

// One drain takes six packets: four updates of track 5, one of track 0 and one with a bad size.
// Updates 1 and 3 of track 5 pass and share one row, so the model ends with a single entry.
TEST_F(TrackProcessing, OrvelUpdatesAreDecimatedAndBadPacketsSkipped) {
    for (int i = 0; i < 4; ++i) {
        orvTracks.push(orvTrack(5));
    }
    // ID 0 is refused on its very first update, where track 5 was accepted, and is logged with the
    // same message as a decimated one.
    orvTracks.push(orvTrack(0));
    PacketBuilder bad = orvTrack(6);
    // Overwrites the size field with a value one below the accepted 656. The packet is rejected
    // with a warning and track 6 gets no row.
    bad.u32(8, 655);
    orvTracks.push(bad);
    drainOrv();
    EXPECT_EQ(metaCount(), 1);
    const QModelIndex row = view.m_trackMetaModel->index(0);
    EXPECT_EQ(row.data(TrackMetaDataModel::IdRole).toUInt(), 5u);
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.count("DEBUG: Decimated Track with ID: 5"), 2) << "the second and fourth update";
    EXPECT_EQ(lines.count("DEBUG: Decimated Track with ID: 0"), 1);
    EXPECT_EQ(lines.count("WARN : GuiMgr: invalid packet size(655); expected packet size(256 or 656)"), 1);
}

TEST_F(TrackProcessing, OrvelTrackRecordFromThePacket) {
    orvTracks.push(orvTrack(9));
    drainOrv();
    ASSERT_EQ(metaCount(), 1);
    const QModelIndex row = view.m_trackMetaModel->index(0);
    EXPECT_NEAR(row.data(TrackMetaDataModel::LatitudeRole).toDouble(), 48.001, 1e-7);
    EXPECT_NEAR(row.data(TrackMetaDataModel::LongitudeRole).toDouble(), 11.0, 1e-7);
    EXPECT_NEAR(row.data(TrackMetaDataModel::AzRole).toDouble(), 0.0, 1e-5);
    // Elevation and range belong to a point 1000 m out and 100 m up: atan(100 / 1000) is 5.7106
    // degrees and sqrt(1000² + 100²) is 1004.99 m.
    EXPECT_NEAR(row.data(TrackMetaDataModel::ElRole).toDouble(), 5.7106, 1e-3);
    EXPECT_NEAR(row.data(TrackMetaDataModel::RangeRole).toDouble(), 1004.99, 1e-2);
    const double bearing = row.data(TrackMetaDataModel::BearingRole).toDouble();
    // remainder folds the bearing into -180 to 180, so a result just below 360, such as 359.9999,
    // compares as -0.0001 and not as a full turn away from north.
    EXPECT_NEAR(std::remainder(bearing, 360.0), 0.0, 1e-3) << "due north of the radar";
}

TEST_F(TrackProcessing, OrvelTrackWithoutPositionIsSkipped) {
    for (double x : {0.0, std::nan("")}) {
        // Each case has its own ID, so both packets are first updates and a missing row is due to
        // the position, not to decimation. NaN compares unequal to 0.0 and therefore gets 22.
        PacketBuilder p = orvTrack(uint64_t(x == 0.0 ? 21 : 22));
        p.f64(56, x).f64(64, 0.0).f64(72, 0.0);
        orvTracks.push(p);
    }
    drainOrv();
    EXPECT_EQ(metaCount(), 0);
}

TEST_F(TrackProcessing, ZonesOfBothFamilies) {
    // Each case feeds the same zones to both families. orvAlerted and arlinkAlerted list row
    // numbers in the order the zones are added, not the zones' own index: the HARD zone with index
    // 7 sits in row 2.
    struct Case {
        const char* name;
        std::vector<ZoneData> zones;
        int orvRows; // metadata rows after an Orvel update
        std::vector<int32_t> orvAlerted;
        std::vector<int32_t> arlinkAlerted;
        const char* orvLine;
    };
    // A disabled zone must neither mask the track nor appear in the log, so its case expects one
    // row and has no line to look for.
    const ZoneData disabledHard = [] {
        ZoneData z = zone(3, uint8_t(ZT::HARD));
        z.enabled = false;
        return z;
    }();
    const std::vector<Case> cases = {
        {"alert and hard",
         {zone(0, uint8_t(ZT::ALERT)), zone(1, uint8_t(ZT::ALERT)), zone(7, uint8_t(ZT::HARD))},
         0,
         {},
         {0, 1},
         "DEBUG: Zone M7 Masked Track with ID: 9"},
        {"named soft",
         {zone(2, uint8_t(ZT::SOFT), "North")},
         0,
         {},
         {},
         "DEBUG: Zone North Masked Track with ID: 9"},
        {"two alert zones",
         {zone(0, uint8_t(ZT::ALERT)), zone(1, uint8_t(ZT::ALERT))},
         1,
         {0, 1},
         {0, 1},
         "DEBUG: Track(ID: 9) is in 2 alert zones!"},
        {"disabled hard", {disabledHard}, 1, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Track 9 returns in every case, so the map data is cleared first; otherwise an earlier
        // row or the decimation of a repeated ID would decide the result.
        view.clearMapData();
        view.m_zoneMaskModel->clear();
        for (const ZoneData& z : c.zones) {
            view.addZoneMask(z);
        }
        QueueReader<::track_packet_t> orv;
        orv.push(orvTrack(9));
        view.readOrvTrackPackets(&orv, 0);
        EXPECT_EQ(metaCount(), c.orvRows);
        for (int32_t row = 0; row < view.zoneMaskCount(); ++row) {
            // In the first case the track lies in two ALERT zones and a HARD one. The mask wins:
            // no row is added and neither ALERT zone is flagged.
            EXPECT_EQ(alerted(row), std::count(c.orvAlerted.begin(), c.orvAlerted.end(), row) == 1) << row;
        }
        if (c.orvLine) {
            // The expected lines differ from case to case, so a line logged by an earlier case
            // cannot satisfy a later one.
            EXPECT_TRUE(log.lines().contains(c.orvLine));
        }
        // The soft and hard zones do not mask text-command radars' tracks; their alert zones still alert.
        view.clearMapData();
        QueueReader<arlink::track_packet_extended> arl;
        // One widened record of 424 bytes behind the 40-byte header, with a stated length that
        // matches.
        arl.push(arlinkPacket(1, 424, 40 + 424));
        view.readTrackPackets(&arl, 0);
        EXPECT_EQ(metaCount(), 1);
        for (int32_t row = 0; row < view.zoneMaskCount(); ++row) {
            EXPECT_EQ(alerted(row), std::count(c.arlinkAlerted.begin(), c.arlinkAlerted.end(), row) == 1)
                << row;
        }
    }
    // A drain without packets leaves no zone alerted.
    view.readOrvTrackPackets(&orvTracks, 0);
    for (int32_t row = 0; row < view.zoneMaskCount(); ++row) {
        EXPECT_FALSE(alerted(row));
    }
}

// Each case changes one filter on a fresh view and record, then compares the verdict of
// isTrackFiltered. Limits are inclusive: a value equal to the minimum or maximum passes, and the
// neighbouring cases step just outside it.
TEST_F(TrackProcessing, FilterBoundaries) {
    struct Case {
        const char* name;
        std::function<void(GuiMgrRadarModel&, TrackMetaData&)> set;
        bool unconfirmed;
        bool filtered;
    };
    // The components 0.6 v and 0.8 v give a speed of exactly v in theory, since 0.36 + 0.64 = 1.
    // For 3 m/s that is 1.8 and 2.4.
    auto speed = [](TrackMetaData& r, float v) {
        r.velX = 0.6f * v;
        r.velY = 0.8f * v;
        r.velZ = 0.0f;
    };
    const std::vector<Case> cases = {
        {"nothing on", [](GuiMgrRadarModel&, TrackMetaData&) {}, true, false},
        {"confidence rounds up to the limit",
         [](GuiMgrRadarModel& v, TrackMetaData& r) {
             // Confidence is rounded before the comparison: 49.5 becomes 50 and passes, while 49.4
             // in the next case becomes 49 and is filtered.
             v.m_filterConfSelected = true, v.m_trackFilterConf = 50, r.confidence = 49.5f;
         },
         false, false},
        {"confidence below the limit",
         [](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterConfSelected = true, v.m_trackFilterConf = 50, r.confidence = 49.4f;
         },
         false, true},
        {"negative velocity minimum acts as its absolute value",
         [&](GuiMgrRadarModel& v, TrackMetaData& r) {
             // The minimum of -5 is taken as 5, so a speed of 3 is too slow here and a speed of 5
             // passes in the next case.
             v.m_filterVelSelected = true, v.m_trackFilterVelMin = -5.0f, v.m_trackFilterVelMax = 10.0f,
             speed(r, 3.0f);
         },
         false, true},
        {"negative velocity minimum passes its absolute value",
         [&](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterVelSelected = true, v.m_trackFilterVelMin = -5.0f, v.m_trackFilterVelMax = 10.0f,
             speed(r, 5.0f);
         },
         false, false},
        {"velocity at the maximum",
         [&](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterVelSelected = true, v.m_trackFilterVelMin = 2.0f, v.m_trackFilterVelMax = 10.0f,
             speed(r, 10.0f);
         },
         false, false},
        {"velocity above the maximum",
         [&](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterVelSelected = true, v.m_trackFilterVelMin = 2.0f, v.m_trackFilterVelMax = 10.0f,
             speed(r, 10.1f);
         },
         false, true},
        {"velocity below the minimum",
         [&](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterVelSelected = true, v.m_trackFilterVelMin = 2.0f, v.m_trackFilterVelMax = 10.0f,
             speed(r, 1.9f);
         },
         false, true},
        {"height at the minimum",
         [](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterAglSelected = true, v.m_trackFilterAglMin = 30.0, r.agl = 30.0f;
         },
         false, false},
        {"height below",
         [](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterAglSelected = true, v.m_trackFilterAglMin = 30.0, r.agl = 29.9f;
         },
         false, true},
        {"rcs at the maximum",
         [](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterRcsSelected = true, v.m_trackFilterRcsMax = -5.0f, r.rcs = -5.0f;
         },
         false, false},
        {"rcs above",
         [](GuiMgrRadarModel& v, TrackMetaData& r) {
             v.m_filterRcsSelected = true, v.m_trackFilterRcsMax = -5.0f, r.rcs = -4.9f;
         },
         false, true},
        {"unconfirmed", [](GuiMgrRadarModel& v, TrackMetaData&) { v.m_filterUnconfirmedSelected = true; },
         true, true},
        {"confirmed", [](GuiMgrRadarModel& v, TrackMetaData&) { v.m_filterUnconfirmedSelected = true; },
         false, false},
        {"class deselected", [](GuiMgrRadarModel& v, TrackMetaData&) { v.m_classSelectionMask = 0x1FEu; },
         false, true},
        {"no declared class deselected",
         [](GuiMgrRadarModel& v, TrackMetaData& r) { v.m_classSelectionMask = 0xFFu, r.trackColor = 8; },
         false, true},
        {"engineering without radar selection",
         [](GuiMgrRadarModel&, TrackMetaData&) {
             // The radar selection is left at its default, which is off. It only filters in this
             // mode, as the last case shows by switching it off in product mode.
             Config::getInstance()->application.appMode = "engineering";
         },
         false, true},
        {"engineering with radar selection",
         [](GuiMgrRadarModel& v, TrackMetaData&) {
             Config::getInstance()->application.appMode = "engineering", v.m_filterRadarSelected = true;
         },
         false, false},
        {"radar selection off outside engineering",
         [](GuiMgrRadarModel& v, TrackMetaData&) { v.m_filterRadarSelected = false; }, false, false},
    };
    for (const Case& c : cases) {
        Controller ctrl2(QStringLiteral("GuiMgr"));
        // A new view for each case keeps the filter settings of one from leaking into the next.
        GuiMgrRadarModel v(&ctrl2);
        // The configuration is a shared singleton that the engineering cases write to, so the mode
        // is put back before each case applies its own change.
        Config::getInstance()->application.appMode = QStringLiteral("product");
        TrackMetaData r;
        // Colour 0 with full confidence is a record that passes with no filter on, so a filtered
        // result comes from what the case sets.
        r.trackColor = 0;
        r.confidence = 100.0f;
        c.set(v, r);
        EXPECT_EQ(v.isTrackFiltered(r, c.unconfirmed), c.filtered) << c.name;
    }
}

// The best score gives the class, and the threshold only decides the colour: below it the class is
// still reported as 2, but the colour becomes 8, the value for no declared class.
TEST_F(TrackProcessing, ClassFromScoresAgainstTheThreshold) {
    view.m_radarInfo = std::make_shared<RadarInfo>(true);
    view.m_radarInfo->m_capabilityOption.m_classScoresOption = true;
    view.m_classDeclarationThreshold = 95;
    struct Case {
        float best;
        uint8_t color;
    };
    // The best score sits at position 4 (UAV-FW); 0.9495 - 0.95 in single precision is just above -0.0005.
    for (const Case& c : {Case{0.9495f, 2}, Case{0.9494f, 8}, Case{0.949f, 8}, Case{1.0f, 2}}) {
        PacketBuilder p = orvTrack(40);
        // Scores are consecutive floats from offset 216, so position 4 is at 216 + 4 * 4 = 232.
        // The position is not the class number: position 4 yields class 2.
        p.f32(216, 0.2f).f32(220, 0.1f).f32(232, c.best);
        OrvTrackFields t = OrvTrackFields::read(ByteView(p.data(), p.size()));
        ASSERT_TRUE(GuiMgrRadarModel::hasDistinctScores(t));
        // Set by hand because the record is built without a drain, and it is the drain that
        // switches the view to scores.
        view.m_useClassScores = true;
        TrackMetaData r;
        ASSERT_TRUE(view.buildOrvTrackMetaData(t, r));
        EXPECT_EQ(r.trackClass, 2);
        EXPECT_FLOAT_EQ(r.pClass, c.best);
        EXPECT_EQ(r.trackColor, c.color) << c.best;
    }
    // Without scores the class probability decides, for class 0.
    view.m_useClassScores = false;
    // The probability of 0.5 is below the threshold of 0.95, so the class stays 0 and the colour
    // is 8.
    PacketBuilder p = orvTrack(41, 0.5f);
    TrackMetaData r;
    ASSERT_TRUE(view.buildOrvTrackMetaData(OrvTrackFields::read(ByteView(p.data(), p.size())), r));
    EXPECT_EQ(r.trackClass, 0);
    EXPECT_EQ(r.trackColor, 8);

    // The first packet with distinct scores switches the view to them.
    view.m_useClassScores = false;
    PacketBuilder same = orvTrack(42);
    orvTracks.push(same);
    drainOrv();
    EXPECT_FALSE(view.m_useClassScores) << "all scores equal (zero)";
    PacketBuilder distinct = orvTrack(43);
    // A single score that differs from the zeros is enough. The packet uses a new ID, so it is a
    // first update and is not decimated.
    distinct.f32(240, 0.99f);
    orvTracks.push(distinct);
    drainOrv();
    EXPECT_TRUE(view.m_useClassScores);
}

TEST_F(TrackProcessing, DistinctScores) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float s0;
        float s6;
        bool distinct;
    };
    // The scores are all s0 except position 6. A gap of about 1e-7 counts as equal and 1e-4 does
    // not. NaN and infinity do not make scores distinct among themselves, although a plain
    // inequality test would say so, but one finite value among NaNs does.
    for (const Case& c : {Case{0.5f, 0.5f, false}, Case{0.5f, 0.5f + 1e-7f, false}, Case{0.5f, 0.5001f, true},
                          Case{nan, nan, false}, Case{nan, inf, false}, Case{nan, 0.5f, true}}) {
        OrvTrackFields t;
        t.classScores.fill(c.s0);
        t.classScores[6] = c.s6;
        EXPECT_EQ(GuiMgrRadarModel::hasDistinctScores(t), c.distinct) << c.s0 << " " << c.s6;
    }
}

TEST_F(TrackProcessing, ArlinkPacketsLiveAndRecorded) {
    // Recorded with standard records: read at a 128-byte stride.
    view.m_playingBack = true;
    // The stride follows from the stated length: (424 - 40) / 3 = 128 bytes for each record.
    arlinkTracks.push(arlinkPacket(3, 128, 40 + 3 * 128));
    drainArlink();
    EXPECT_EQ(metaCount(), 3);
    // Records too small for their count, and a header shorter than itself.
    arlinkTracks.push(arlinkPacket(3, 100, 40 + 300));
    arlinkTracks.push(arlinkPacket(3, 128, 20));
    drainArlink();
    EXPECT_EQ(countLines("WARN : GuiMgr: invalid total data size(300) with nTracks(3)"), 1);
    EXPECT_EQ(countLines("WARN : GuiMgr: track pkt size(20) < header size(40)"), 1);

    view.m_playingBack = false;
    // Removes the three recorded tracks, which would otherwise add to the count of the live ones.
    view.clearMapData();
    // Live packets always carry widened records, whatever length they claim beyond the header; a track
    // missing from a packet is hidden.
    arlinkTracks.push(arlinkPacket(2, 424, 40));
    arlinkTracks.push(arlinkPacket(1, 424, 40));
    drainArlink();
    ASSERT_EQ(metaCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QModelIndex i = view.m_trackMetaModel->index(row);
        // Comparing with the ID and not the row number keeps the check independent of row order.
        // The hidden track keeps its row, hence the count of 2.
        EXPECT_EQ(i.data(TrackMetaDataModel::AutoHiddenRole).toBool(),
                  i.data(TrackMetaDataModel::IdRole).toUInt() == 101u);
    }
    // Placed 1000 m out at the reported azimuth, heading 0 of a radar that faces north.
    const QModelIndex first = view.m_trackMetaModel->index(0);
    const QGeoCoordinate at(first.data(TrackMetaDataModel::LatitudeRole).toDouble(),
                            first.data(TrackMetaDataModel::LongitudeRole).toDouble());
    EXPECT_NEAR(view.m_radarPlacement.position.distanceTo(at), 1000.0, 0.5);
}

TEST_F(TrackProcessing, ArlinkClassScoresOnlyFromExtendedRecords) {
    view.m_radarInfo = std::make_shared<RadarInfo>(false);
    view.m_radarInfo->m_capabilityOption.m_classScoresOption = true;
    view.m_classDeclarationThreshold = 50;
    PacketBuilder rec(424);
    // Scores start at offset 128, so these are scores 0, 1, 4 and 6. Score 0 is the largest but is
    // passed over, and score 4 beats the equal score 6 and maps to class 7. Offset 124 holds the
    // class probability.
    rec.f32(128, 0.99f).f32(132, 0.1f).f32(144, 0.8f).f32(152, 0.8f).f32(124, 0.3f);
    const ArlinkTrackFields ext = ArlinkTrackFields::read(ByteView(rec.data(), 424));
    TrackMetaData r = view.buildTrackMetaData(ext);
    EXPECT_EQ(r.trackClass, 7) << "score 0 never competes; the first of two equal best scores wins";
    EXPECT_FLOAT_EQ(r.pClass, 0.8f);
    // The same bytes cut to 128 end just before the scores, so the probability of 0.3 is used
    // instead, and being below the threshold of 0.5 it gives colour 8.
    r = view.buildTrackMetaData(ArlinkTrackFields::read(ByteView(rec.data(), 128)));
    EXPECT_EQ(r.trackClass, 0);
    EXPECT_FLOAT_EQ(r.pClass, 0.3f);
    EXPECT_EQ(r.trackColor, 8);
}

TEST_F(TrackProcessing, TailsAreTrimmedToAtLeastOneSecond) {
    for (int32_t trail : {0, 500, 3000}) {
        view.clearMapData();
        view.m_trackTrailMs = trail;
        view.m_playingBack = true;
        // During playback the track takes this time instead of the wall clock, which lets the
        // trims below use exact ages.
        view.m_playbackTime = Timestamp(int64_t(10000));
        orvTracks.push(orvTrack(uint64_t(50 + trail)));
        drainOrv();
        ASSERT_EQ(metaCount(), 1);
        // At an age of 999 ms the track stays even with a trail of 0 or 500, because the shortest
        // tail is 1000 ms.
        view.trimTrackTails(10000 + 999);
        EXPECT_EQ(metaCount(), 1) << trail;
        // The limit itself is already too old: at an age of 1000, 1000 and 3000 ms for the three
        // trails the last point goes, and the track's row with it.
        view.trimTrackTails(10000 + std::max(trail, 1000));
        EXPECT_EQ(metaCount(), 0) << trail;
    }
}

} // namespace
} // namespace kelda::test
