/*
 * Pins down the byte layout of the radar packets: values are written at literal offsets and read
 * back through the field structs. Distinct values make a swapped or shifted field show up. Most
 * readers take a ByteView and copy the fields out, while the count and layout functions first
 * decide how many records may be read and how large they are. The later tests cover that side:
 * wrong lengths, counts beyond the packet's capacity and reads past the end of a view.
 */
#include "PacketBuilder.h"

#include "models/radarview/PacketFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelda::test {
namespace {

// A long Orvel track packet with a distinct value in every field the view reads.
PacketBuilder orvTrack(uint32_t length, uint32_t format) {
    // The slot has the long size whatever length is written into it. A packet that claims to be
    // short therefore still has bytes behind its end, which the height test relies on.
    PacketBuilder p(OrvTrackFields::LONG_SIZE);
    p.tag("<tracks>").u32(8, length).u32(16, format).u32(20, 3).f32(28, 87.5f);
    p.f32(32, 1.0f).f32(36, 2.0f).f32(40, 3.0f);
    // These fractions are exact in binary, so the test can compare them with plain equality.
    p.f64(56, 4000000.5).f64(64, -5000000.25).f64(72, 6000000.125);
    p.f32(80, 7.0f).f32(84, -8.0f).f32(88, 9.0f);
    p.f32(100, 55.0f).f32(116, -12.5f).f32(120, 340.0f).f32(128, 0.75f);
    p.u64(176, 0x1234567890ULL).i64(184, 1700000000123456789LL).i64(200, 1700000005999999999LL);
    p.i64(208, 1699999999000000000LL);
    for (int i = 0; i < 7; ++i) {
        p.f32(216 + 4 * size_t(i), 0.1f * float(i + 1));
    }
    // Byte 256 is the first one behind a short packet of 256 bytes, so only the long form contains
    // this height. The other height is at byte 100, inside both forms.
    p.f32(256, 77.0f);
    return p;
}

TEST(OrvelTrackFields, GoldenPacketReadFieldByField) {
    const PacketBuilder p = orvTrack(656, 1);
    const OrvTrackFields t = OrvTrackFields::read(ByteView(p.data(), p.size()));
    EXPECT_EQ(t.length, 656u);
    EXPECT_EQ(t.format, 1u);
    EXPECT_EQ(t.state, 3u);
    EXPECT_FLOAT_EQ(t.confidence, 87.5f);
    EXPECT_EQ(t.positionRadar, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(t.positionEcef, (std::array<double, 3>{4000000.5, -5000000.25, 6000000.125}));
    EXPECT_EQ(t.velocityEcef, (std::array<float, 3>{7.0f, -8.0f, 9.0f}));
    EXPECT_FLOAT_EQ(t.agl, 77.0f) << "format 1 takes the extended height";
    EXPECT_FLOAT_EQ(t.rcs, -12.5f);
    EXPECT_FLOAT_EQ(t.doca, 340.0f);
    EXPECT_FLOAT_EQ(t.classProbability, 0.75f);
    EXPECT_EQ(t.trackId, 0x1234567890ULL);
    // The conversion cuts off and does not round: the remainder 456789 ns is dropped here, and
    // 5999999999 ns at the end of the next value stays 5999 ms instead of becoming 6000.
    EXPECT_EQ(nsToMs(t.timeNs), 1700000000123LL);
    EXPECT_EQ(nsToMs(t.tcaTimeNs), 1700000005999LL);
    EXPECT_EQ(nsToMs(t.startTimeNs), 1699999999000LL);
    EXPECT_FLOAT_EQ(t.classScores[6], 0.7f);
    EXPECT_TRUE(t.isUnconfirmed());
}

TEST(OrvelTrackFields, HeightByFormatAndLength) {
    struct Case {
        uint32_t length;
        uint32_t format;
        float agl;
    };
    // A short packet cannot hold the extended height: bytes of an older packet in the slot stay unread.
    for (const Case& c : {Case{656, 1, 77.0f}, Case{656, 0, 55.0f}, Case{656, 2, 55.0f}, Case{256, 1, 55.0f},
                          Case{256, 0, 55.0f}}) {
        // Both conditions must hold for the extended height: length 656 and format 1. An unknown
        // format such as 2 falls back to the height at byte 100, as format 0 does.
        const PacketBuilder p = orvTrack(c.length, c.format);
        EXPECT_FLOAT_EQ(OrvTrackFields::read(ByteView(p.data(), p.size())).agl, c.agl)
            << c.length << "/" << c.format;
    }
}

TEST(OrvelTrackFields, LengthAcceptanceAndConfirmation) {
    // The neighbours of 256 and 656 are refused too, so the check has to be for the two exact
    // lengths and not for a range.
    for (uint32_t length : {0u, 255u, 257u, 655u, 657u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(OrvTrackFields::isValidLength(length)) << length;
    }
    EXPECT_TRUE(OrvTrackFields::isValidLength(256));
    EXPECT_TRUE(OrvTrackFields::isValidLength(656));
    // State 2 lies between the two unconfirmed states, so a comparison by order would not do.
    for (uint32_t state : {0u, 1u, 2u, 3u, 5u}) {
        OrvTrackFields t;
        t.state = state;
        EXPECT_EQ(t.isUnconfirmed(), state == 1 || state == 3) << state;
    }
}

TEST(OrvelRecords, KinematicsMeasurementAndDetections) {
    PacketBuilder k(96);
    k.tag("<kinems>").u64(16, 42).f32(32, 0.1f).f32(36, 0.2f).f32(40, 0.3f).f32(44, 0.9f);
    k.f64(48, 1.5).f64(56, -2.5).f64(64, 3.5);
    const OrvKinematicsFields kf = OrvKinematicsFields::read(ByteView(k.data(), k.size()));
    EXPECT_EQ(kf.updateId, 42u);
    EXPECT_EQ(kf.orientationXyzw, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.9f}));
    EXPECT_EQ(kf.positionEcef, (std::array<double, 3>{1.5, -2.5, 3.5}));

    PacketBuilder m(4232);
    m.tag("<measur>")
        .u64(24, 9)
        .f32(52, -3.25f)
        .f32(64, 11.0f)
        .f64(80, 1.0)
        .f64(88, 2.0)
        .f64(96, 3.0)
        .i32(116, -4);
    // The detection count is a signed field and is passed on as read, so a caller can get a
    // negative number such as -4.
    const OrvMeasurementFields mf = OrvMeasurementFields::read(ByteView(m.data(), m.size()));
    EXPECT_EQ(mf.heartbeatId, 9u);
    EXPECT_FLOAT_EQ(mf.vradial, -3.25f);
    EXPECT_FLOAT_EQ(mf.rcs, 11.0f);
    EXPECT_EQ(mf.positionEcef, (std::array<double, 3>{1.0, 2.0, 3.0}));
    EXPECT_EQ(mf.nDetections, -4);

    PacketBuilder d(40 + 176 * 1024);
    d.tag("<detect>").u32(12, 2);
    // Record 1 is filled and record 0 stays zero, so a wrong header size or record stride would
    // read other values. The 40 bytes are the header and 176 is the size of one record.
    const size_t rec1 = 40 + 176;
    d.f32(rec1 + 20, 6.5f)
        .f64(rec1 + 32, 10.0)
        .f64(rec1 + 40, 20.0)
        .f64(rec1 + 48, 30.0)
        .f32(rec1 + 84, -7.0f);
    d.u64(rec1 + 144, 5);
    const ByteView dv(d.data(), d.size());
    EXPECT_EQ(OrvDetectionFields::count(dv), 2u);
    const OrvDetectionFields df = OrvDetectionFields::read(dv, 1);
    EXPECT_FLOAT_EQ(df.vradial, 6.5f);
    EXPECT_EQ(df.positionEcef, (std::array<double, 3>{10.0, 20.0, 30.0}));
    EXPECT_FLOAT_EQ(df.rcs, -7.0f);
    EXPECT_EQ(df.heartbeatId, 5u);
}

TEST(ArlinkRecords, TrackRecordStandardAndExtended) {
    PacketBuilder r(424);
    r.u32(0, 17).u32(4, 1).f32(8, 12.0f).f32(12, 3.0f).f32(16, 1500.0f);
    r.f32(20, 30.0f).f32(24, 20.0f).f32(28, 10.0f).f32(32, 1.0f).f32(36, 2.0f).f32(40, 3.0f);
    // The time is split into signed days and milliseconds: -1 day plus 86399000 ms is -86400000 +
    // 86399000 = -1000 ms. Reading the days as unsigned would give a time far in the future.
    r.i32(68, -1).i32(72, 86399000).f32(76, 25.0f).u32(84, 19000).u32(88, 3600000);
    r.u32(100, 18999).u32(104, 5).f32(108, 64.0f).f32(116, -9.0f).f32(124, 0.66f);
    for (int i = 0; i < 7; ++i) {
        r.f32(128 + 4 * size_t(i), 0.05f * float(i));
    }
    const ArlinkTrackFields t = ArlinkTrackFields::read(ByteView(r.data(), 424));
    EXPECT_EQ(t.id, 17u);
    EXPECT_TRUE(t.isUnconfirmed());
    EXPECT_FLOAT_EQ(t.az, 12.0f);
    EXPECT_FLOAT_EQ(t.el, 3.0f);
    EXPECT_FLOAT_EQ(t.range, 1500.0f);
    EXPECT_EQ(t.position, (std::array<float, 3>{10.0f, 20.0f, 30.0f})) << "third axis first on the wire";
    EXPECT_EQ(t.velocity, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(t.tocaMs, -1000) << "signed days and milliseconds";
    EXPECT_FLOAT_EQ(t.doca, 25.0f);
    EXPECT_EQ(t.timeMs, 19000LL * 86400000LL + 3600000LL);
    EXPECT_EQ(t.startMs, 18999LL * 86400000LL + 5LL);
    EXPECT_FLOAT_EQ(t.confidence, 64.0f);
    EXPECT_FLOAT_EQ(t.rcs, -9.0f);
    EXPECT_FLOAT_EQ(t.classProbability, 0.66f);
    EXPECT_TRUE(t.hasScores);
    EXPECT_FLOAT_EQ(t.classScores[6], 0.3f);

    // The same bytes read as a standard record: the scores belong to the next record and stay unread.
    const ArlinkTrackFields s = ArlinkTrackFields::read(ByteView(r.data(), 128));
    EXPECT_EQ(s.id, 17u);
    // The view's length alone tells the two record kinds apart: 128 bytes end just before the
    // first score.
    EXPECT_FALSE(s.hasScores);
    EXPECT_EQ(s.classScores, (std::array<float, 7>{}));
    ArlinkTrackFields c;
    c.state = 3;
    EXPECT_FALSE(c.isUnconfirmed());
}

TEST(ArlinkRecords, TrackPacketLengthAcceptance) {
    using V = ArlinkTrackLayout::Verdict;
    struct Case {
        uint32_t length;
        uint32_t count;
        bool recorded;
        V verdict;
        uint32_t recordSize;
    };
    // For recorded packets the record size is (length - 40) / count, for example 300 / 3 = 100,
    // and must come out as 128 or 424 with no remainder. With 3 * 128 + 1 bytes the division still
    // gives 128, so the remainder needs its own check. Live packets use 424 in any case, but their
    // length must still cover the header.
    const Case cases[] = {
        {0, 0, true, V::EMPTY, 0},
        {39, 3, true, V::SHORT_HEADER, 0},
        {40 + 3 * 128, 3, true, V::OK, 128},
        {40 + 3 * 424, 3, true, V::OK, 424},
        {40 + 300, 3, true, V::BAD_SIZE, 100},         // records smaller than a standard one
        {40 + 3 * 200, 3, true, V::BAD_SIZE, 200},     // no known record size
        {40 + 3 * 128 + 1, 3, true, V::BAD_SIZE, 128}, // not whole records
        {40 + 129 * 128, 129, true, V::BAD_SIZE, 128}, // more records than a packet holds
        {40 + 128 * 424, 128, true, V::OK, 424},
        {40 + 2 * 424, 2, false, V::OK, 424}, // live: widened records whatever the length says
        {7, 2, false, V::SHORT_HEADER, 0},
        {54312, 129, false, V::BAD_SIZE, 424},
        {0xFFFFFFFF, 1, true, V::BAD_SIZE, 0}, // beyond the slot
    };
    PacketBuilder p(54312);
    for (const Case& c : cases) {
        // The slot is reused, and each case overwrites both fields the layout depends on, so
        // nothing is left over from the case before.
        p.u32(12, c.length).u32(16, c.count);
        const ArlinkTrackLayout l = ArlinkTrackLayout::of(ByteView(p.data(), p.size()), c.recorded);
        EXPECT_EQ(l.verdict, c.verdict) << c.length << "/" << c.count << "/" << c.recorded;
        // A 0 in the table means that the record size is not compared for that case.
        if (c.recordSize != 0) {
            EXPECT_EQ(l.recordSize, c.recordSize) << c.length << "/" << c.count;
        }
    }
}

TEST(ArlinkRecords, DetectionAndMeasurementRecordsWithinCapacity) {
    PacketBuilder d(8236);
    d.tag("<detections>").u32(16, 500);
    // Record 127 is the last that fits: 44 + 64 * 128 = 8236 bytes, the size of the slot. The
    // packet claims 500 records, so an unlimited count would send a reader past the end.
    const size_t r = 44 + 64 * 127;
    d.f32(r + 20, 10.0f).f32(r + 24, 2.0f).f32(r + 28, -1.5f).f32(r + 32, 800.0f).f32(r + 44, -20.0f);
    const ByteView dv(d.data(), d.size());
    EXPECT_EQ(ArlinkDetectionFields::count(dv), 128u) << "never beyond the packet's records";
    const ArlinkDetectionFields df = ArlinkDetectionFields::read(dv, 127);
    EXPECT_FLOAT_EQ(df.az, 10.0f);
    EXPECT_FLOAT_EQ(df.el, 2.0f);
    EXPECT_FLOAT_EQ(df.vradial, -1.5f);
    EXPECT_FLOAT_EQ(df.range, 800.0f);
    EXPECT_FLOAT_EQ(df.rcsEst, -20.0f);

    PacketBuilder m(97344);
    m.tag("<measurements23>").u32(20, 300);
    // The same limit for measurements: 64 + 380 * 256 = 97344, so index 255 is the last record and
    // the claimed 300 are cut to 256.
    const size_t q = 64 + 380 * 255;
    m.f32(q + 12, -30.0f)
        .f32(q + 16, 4.0f)
        .f32(q + 20, 1200.0f)
        .f32(q + 24, 3.0f)
        .f32(q + 28, 2.5f)
        .i32(q + 32, 6);
    const ByteView mv(m.data(), m.size());
    EXPECT_EQ(ArlinkMeasurementFields::count(mv), 256u);
    const ArlinkMeasurementFields mf = ArlinkMeasurementFields::read(mv, 255);
    EXPECT_FLOAT_EQ(mf.az, -30.0f);
    EXPECT_FLOAT_EQ(mf.el, 4.0f);
    EXPECT_FLOAT_EQ(mf.range, 1200.0f);
    EXPECT_FLOAT_EQ(mf.rcsEst, 3.0f);
    EXPECT_FLOAT_EQ(mf.vradial, 2.5f);
    EXPECT_EQ(mf.nDetections, 6);

    PacketBuilder od(40 + 176 * 1024);
    od.u32(12, 5000);
    EXPECT_EQ(OrvDetectionFields::count(ByteView(od.data(), od.size())), 1024u);
    // A view shorter than its header or its records claims nothing it cannot hold.
    EXPECT_EQ(OrvDetectionFields::count(ByteView(od.data(), 40 + 176 * 3)), 3u);
    // Ten bytes end before the count field at byte 20, so the count reads as zero.
    EXPECT_EQ(ArlinkMeasurementFields::count(ByteView(m.data(), 10)), 0u);
}

TEST(ByteViewBounds, ReadsOutsideTheViewYieldZero) {
    PacketBuilder p(8);
    p.u32(4, 0xAABBCCDD);
    const ByteView v(p.data(), p.size());
    EXPECT_EQ(v.u32(4), 0xAABBCCDDu);
    // A read that starts inside but ends outside gives zero, not a partial value: bytes 5 to 8 are
    // wanted and the view ends after byte 7.
    EXPECT_EQ(v.u32(5), 0u);
    EXPECT_EQ(v.u64(1), 0u);
    // Adding the width of 4 to this offset would wrap round to 2 and look valid, so the bounds
    // check must not depend on that sum.
    EXPECT_EQ(v.u32(std::numeric_limits<size_t>::max() - 1), 0u);
    // A part that is too long is cut to what is left, 8 - 6 = 2 bytes. A start behind the end
    // gives an empty view.
    EXPECT_EQ(v.sub(6, 100).size(), 2u);
    EXPECT_EQ(v.sub(9, 1).size(), 0u);
}

TEST(ClassMaps, ScorePositionsToClassCodes) {
    // The index is the score's position in the packet and the value is the class code the view
    // uses. The order is not the same for the two radar families, so their maps cannot be
    // exchanged.
    const uint8_t orv[] = {4, 5, 7, 3, 2, 1, 6};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(orvClassOfScore(i), orv[i]) << i;
    }
    const uint8_t arl[] = {8, 0, 4, 5, 7, 6, 3, 8};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(arlinkClassOfScore(i), arl[i]) << i;
    }
    // Positions outside the seven scores give code 8 and do not read past the table.
    EXPECT_EQ(orvClassOfScore(-1), 8);
    EXPECT_EQ(orvClassOfScore(7), 8);
}

} // namespace
} // namespace kelda::test
