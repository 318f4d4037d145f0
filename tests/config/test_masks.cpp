/*
 * Checks the zone mask, polygon zone and global mask records: which input each reader accepts,
 * what it falls back to, and what the writer, comparison and dump make of the result. Reader
 * tables apply one edit per row to a complete fixture, starting from a record whose values make
 * leftovers visible. The three readers differ in strictness: a zone mask chooses between
 * alternative keys, a polygon zone stands or falls as a whole with its corners, and the global
 * masks fall back to defaults in two groups.
 */
#include "ConfigTestSupport.h"
#include "common/LogCapture.h"
#include "config/GlobalMasksConfig.h"
#include "config/PolygonZoneConfig.h"
#include "config/ZoneMaskConfig.h"

#include <cmath>
#include <limits>

using namespace kelda;
using namespace kelda::test;

namespace {

// The two velocity pairs disagree on purpose, -3 and 13 against -2.7 and 12.25, so a test can see
// which pair the reader took. enabled and maskType also differ from the values used when their
// keys are absent, true and 0.
QJsonObject zoneMaskFixture() {
    return json("{'name': 'North', 'azMin': -30, 'azMax': 30, 'elMin': -5, 'elMax': 20, 'rangeMin': 50,"
                " 'rangeMax': 1500, 'velocityMin': -3, 'velocityMax': 13, 'velocityMinFloat': -2.7,"
                " 'velocityMaxFloat': 12.25, 'rcsMin': -20, 'rcsMax': 10, 'maskIndex': 4, 'enabled': false,"
                " 'maskType': 2}");
}

ZoneMaskConfig zoneMask() {
    ZoneMaskConfig m;
    // EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a function
    // that returns a record. If the read fails, the test goes on with the record as it is.
    EXPECT_TRUE(m.fromJson(zoneMaskFixture()));
    return m;
}

// The coordinates and the height are sums of powers of two, such as 51.625, so single precision
// holds them exactly and the checks can use plain equality.
QJsonObject polygonFixture() {
    return json(
        "{'name': 'Field', 'zoneIndex': 3, 'enabled': true, 'agl_m': 120.5,"
        " 'coords': [{'latitude': 51.5, 'longitude': -0.125}, {'latitude': 51.625, 'longitude': -0.25}]}");
}

// The corners are identical, since only their number matters to the tests of the limit between 32
// and 33.
QJsonArray corners(int count) {
    return repeated(json("{'latitude': 1.5, 'longitude': 2.5}"), count);
}

// Each value differs from the defaults pinned in DefaultsAndRoundTrip, so the tests can tell a
// value that was read from one that fell back.
QJsonObject globalMasksFixture() {
    return json("{'clutterMaskWidth': 5, 'rcsMin': -20, 'rcsMax': 50, 'aglMin': -500, 'aglMax': 3000,"
                " 'aglMaskEnable': true}");
}

} // namespace

// Velocities come from the float pair if both keys are numbers, otherwise from the integer pair,
// and the read fails if neither pair is complete. The mask type comes from hardOption if that is a
// boolean, true giving 1 and false giving 0; otherwise from a numeric maskType, and otherwise it
// is 0.
TEST(ZoneMaskConfig, ReaderTable) {
    using R = ZoneMaskConfig;
    const std::vector<Row<R>> rows = {
        {"valid fixture: the float pair wins and truncates toward zero", same(), true,
         [](const R& m) {
             EXPECT_EQ(m.name, "North");
             EXPECT_EQ(m.azMin, -30);
             EXPECT_EQ(m.rangeMax, 1500);
             EXPECT_EQ(m.velocityMinFloat, -2.7f);
             EXPECT_EQ(m.velocityMaxFloat, 12.25f);
             // The integers are recomputed from the floats and not taken from the file: -2.7 cuts
             // to -2 although the input says -3, and 12.25 cuts to 12 although it says 13.
             EXPECT_EQ(m.velocityMin, -2);
             EXPECT_EQ(m.velocityMax, 12);
             EXPECT_EQ(m.maskIndex, 4);
             EXPECT_FALSE(m.enabled);
             EXPECT_EQ(m.maskType, 2);
         }},
        {"name missing", without("name"), false, nullptr, true},
        {"name a number", with("name", 5), false, nullptr, true},
        {"azMin a string", with("azMin", "10"), false, nullptr, true},
        {"maskIndex missing", without("maskIndex"), false, nullptr, true},
        {"rcsMax null", with("rcsMax", QJsonValue()), false, nullptr, true},
        {"azMin with a fraction reads as 0", with("azMin", 10.5), true,
         [](const R& m) { EXPECT_EQ(m.azMin, 0); }},
        {"rangeMax beyond 32 bits reads as 0", with("rangeMax", 3e9), true,
         [](const R& m) {
             // 3e9 is above 2147483647, so this field alone becomes 0 and the neighbouring
             // rangeMin is kept.
             EXPECT_EQ(m.rangeMax, 0);
             EXPECT_EQ(m.rangeMin, 50);
         }},
        {"a float velocity beyond single precision reads as 0, the pair is still taken",
         with("velocityMaxFloat", -1e39), true,
         [](const R& m) {
             // The type decides whether the pair is complete, not the range. -1e39 is a number, so
             // the float pair is still chosen although the value itself reads as 0.
             EXPECT_EQ(m.velocityMaxFloat, 0.0f);
             // The integer follows the float that was read, giving 0 and not the 13 in the input.
             EXPECT_EQ(m.velocityMax, 0);
             EXPECT_EQ(m.velocityMinFloat, -2.7f);
         }},
        {"half a float pair: the integer pair is taken", without("velocityMaxFloat"), true,
         [](const R& m) {
             // The pairs are never mixed: with one float missing, the other float, -2.7, is
             // dropped too and both floats are filled from the integers.
             EXPECT_EQ(m.velocityMinFloat, -3.0f);
             EXPECT_EQ(m.velocityMaxFloat, 13.0f);
             EXPECT_EQ(m.velocityMin, -3);
             EXPECT_EQ(m.velocityMax, 13);
         }},
        {"float pair of the wrong type: the integer pair is taken", with("velocityMinFloat", "-2.7"), true,
         [](const R& m) { EXPECT_EQ(m.velocityMinFloat, -3.0f); }},
        {"no complete velocity pair", both(without("velocityMaxFloat"), without("velocityMin")), false},
        {"huge float velocity keeps the float, integer reads as 0", with("velocityMinFloat", 1e10), true,
         [](const R& m) {
             // 1e10 fits a float but not a signed 32-bit integer, so the two forms of the same
             // limit no longer agree after reading.
             EXPECT_EQ(m.velocityMinFloat, 1e10f);
             EXPECT_EQ(m.velocityMin, 0);
         }},
        {"enabled missing reads as true", without("enabled"), true,
         [](const R& m) { EXPECT_TRUE(m.enabled); }},
        {"enabled a number reads as true", with("enabled", 0), true,
         [](const R& m) { EXPECT_TRUE(m.enabled); }},
        {"hardOption true beats maskType 2", with("hardOption", true), true,
         [](const R& m) { EXPECT_EQ(m.maskType, 1); }},
        {"hardOption false gives SOFT", with("hardOption", false), true,
         [](const R& m) { EXPECT_EQ(m.maskType, 0); }},
        {"hardOption as a number is ignored", with("hardOption", 1), true,
         [](const R& m) { EXPECT_EQ(m.maskType, 2); }},
        {"neither key gives SOFT", without("maskType"), true, [](const R& m) { EXPECT_EQ(m.maskType, 0); }},
        {"maskType beyond 8 bits reads as 0, not its low bits", with("maskType", 258), true,
         [](const R& m) {
             // 258 is 0x102. Keeping only the low 8 bits would give 2, a different and plausible
             // mask type, so a value that does not fit becomes 0 instead.
             EXPECT_EQ(m.maskType, 0);
             EXPECT_EQ(m.maskIndex, 4);
         }},
        {"maskType -1 reads as 0", with("maskType", -1), true, [](const R& m) { EXPECT_EQ(m.maskType, 0); }},
        {"maskType a string gives SOFT", with("maskType", "1"), true,
         [](const R& m) { EXPECT_EQ(m.maskType, 0); }},
    };
    // The starting record already has enabled false and maskType 2, so the rows that expect true
    // or 0 show that the reader sets its fallback and does not leave the old value.
    runTable(zoneMaskFixture(), zoneMask(), rows);
}

// Reads an input with only integer velocities and hardOption, then checks that it is written in
// the form with both velocity pairs and maskType.
TEST(ZoneMaskConfig, WriterDerivesIntegersFromFloatsAndDropsHardOption) {
    QJsonObject input = zoneMaskFixture();
    // Without the float keys the reader fills the floats from the integers -3 and 13.
    input.remove("velocityMinFloat");
    input.remove("velocityMaxFloat");
    input.remove("maskType");
    input.insert("hardOption", true);
    ZoneMaskConfig m;
    ASSERT_TRUE(m.fromJson(input));
    // Only the float changes; velocityMin still holds the -3 from reading.
    m.velocityMinFloat = -7.9f; // edited on the masks page after reading
    const QJsonObject out = written(m);
    EXPECT_FALSE(out.contains("hardOption"));
    EXPECT_EQ(out.value("maskType").toInt(), 1);
    // -7 can only come from cutting the edited float -7.9 toward zero, so the writer does not use
    // the stale integer field. Code that edits a velocity therefore has to change the float.
    EXPECT_EQ(out.value("velocityMin").toInt(), -7);
    EXPECT_EQ(out.value("velocityMaxFloat").toDouble(), 13.0);
    // The float is widened to double when written, so the expected value is double(-7.9f), which
    // is not the same number as the double -7.9.
    EXPECT_EQ(out.value("velocityMinFloat").toDouble(), double(-7.9f));
    // The count catches any extra key: these are the same sixteen keys as in the fixture.
    EXPECT_EQ(out.size(), 16);
}

TEST(ZoneMaskConfig, RoundTrip) {
    const ZoneMaskConfig m = zoneMask();
    const ZoneMaskConfig back = roundTrip(m);
    EXPECT_TRUE(back == m);
    // Comparing the written objects as well covers the integer velocities, which operator==
    // ignores.
    EXPECT_EQ(written(back), written(m));
}

TEST(ZoneMaskConfig, EqualityTolerance) {
    const ZoneMaskConfig base = zoneMask();
    // Each case edits a copy of the fixture record and states whether it must still equal the
    // original.
    struct Case {
        const char* what;
        std::function<void(ZoneMaskConfig&)> edit;
        bool equal;
    };
    // Only the float velocities have a tolerance, which lies somewhere between the 0.01 and 0.1
    // tried here. The integer velocities are left out of the comparison because they are derived
    // from the floats. NaN must make the records differ, so the tolerance check may not treat a
    // failed comparison as equal.
    const Case cases[] = {
        {"integer velocities ignored", [](ZoneMaskConfig& m) { m.velocityMin = 99; }, true},
        {"0.01 m/s apart", [](ZoneMaskConfig& m) { m.velocityMinFloat += 0.01f; }, true},
        {"0.1 m/s apart", [](ZoneMaskConfig& m) { m.velocityMaxFloat += 0.1f; }, false},
        {"NaN velocity", [](ZoneMaskConfig& m) { m.velocityMinFloat = std::nanf(""); }, false},
        {"name differs in case", [](ZoneMaskConfig& m) { m.name = "north"; }, false},
        {"elMax", [](ZoneMaskConfig& m) { m.elMax += 1; }, false},
        {"enabled", [](ZoneMaskConfig& m) { m.enabled = !m.enabled; }, false},
        {"maskType", [](ZoneMaskConfig& m) { m.maskType = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy per case keeps the edits from adding up.
        ZoneMaskConfig other = base;
        c.edit(other);
        EXPECT_EQ(base == other, c.equal);
    }
}

// The integer velocities print as -2 and 12, the values cut from the floats, not the -3 and 13 of
// the fixture. The boolean prints as 0.
TEST(ZoneMaskConfig, Print) {
    const ZoneMaskConfig m = zoneMask();
    EXPECT_EQ(captureStdout([&] { m.print(1); }), "    name:             North\n"
                                                  "    azMin:            -30\n"
                                                  "    azMax:            30\n"
                                                  "    elMin:            -5\n"
                                                  "    elMax:            20\n"
                                                  "    rangeMin:         50\n"
                                                  "    rangeMax:         1500\n"
                                                  "    velocityMin:      -2\n"
                                                  "    velocityMax:      12\n"
                                                  "    velocityMinFloat: -2.7\n"
                                                  "    velocityMaxFloat: 12.25\n"
                                                  "    rcsMin:           -20\n"
                                                  "    rcsMax:           10\n"
                                                  "    maskIndex:        4\n"
                                                  "    enabled:          0\n"
                                                  "    maskType:         2\n");
}

// Each key is required with the right type, and one bad corner refuses the whole zone. The last
// value in a row is set for failures at a top-level key; the three rows that fail inside coords
// leave it unset.
TEST(PolygonZoneConfig, ReaderTable) {
    using R = PolygonZoneConfig;
    R before;
    before.name = "Before";
    // The starting record holds one corner, so the row with an empty array shows that reading
    // replaces the list and does not add to it.
    before.coords = {PolygonCoordConfig{9.0f, 9.0f}};
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& z) {
             EXPECT_EQ(z.name, "Field");
             EXPECT_EQ(z.zoneIndex, 3);
             EXPECT_TRUE(z.enabled);
             EXPECT_EQ(z.agl_m, 120.5f);
             // ASSERT stops the check here if the count is wrong, before the lines below index the
             // second corner.
             ASSERT_EQ(z.coords.size(), 2);
             EXPECT_EQ(z.coords[1].latitude, 51.625f);
             EXPECT_EQ(z.coords[1].longitude, -0.25f);
         }},
        {"name missing", without("name"), false, nullptr, true},
        {"enabled a number", with("enabled", 1), false, nullptr, true},
        {"agl_m a string", with("agl_m", "120"), false, nullptr, true},
        {"coords an object", with("coords", QJsonObject()), false, nullptr, true},
        {"zoneIndex with a fraction reads as 0", with("zoneIndex", 2.5), true,
         [](const R& z) { EXPECT_EQ(z.zoneIndex, 0); }},
        {"no corners", with("coords", QJsonArray()), true,
         [](const R& z) { EXPECT_TRUE(z.coords.isEmpty()); }},
        {"32 corners", with("coords", corners(32)), true, [](const R& z) { EXPECT_EQ(z.coords.size(), 32); }},
        {"corner as an array", with("coords", QJsonArray{QJsonArray{51.5, -0.1}}), false},
        {"corner without longitude", with("coords", QJsonArray{json("{'latitude': 1}")}), false},
        {"corner latitude as text", with("coords", QJsonArray{json("{'latitude': '1', 'longitude': 2}")}),
         false},
    };
    runTable(polygonFixture(), before, rows);
}

// One corner above the limit of 32 refuses the zone instead of cutting the list short.
TEST(PolygonZoneConfig, TooManyCornersAreRefusedWithALogLine) {
    // The capture has to exist before the read, or the ERROR line would be missed.
    LogCapture log;
    QJsonObject input = polygonFixture();
    input.insert("coords", corners(33));
    PolygonZoneConfig zone;
    EXPECT_FALSE(zone.fromJson(input));
    // The whole log is compared, so the refusal must produce one line and no others.
    EXPECT_EQ(log.lines(), QStringList{"ERROR: Too many coordinates (33) in polygon zone config"});
}

TEST(PolygonZoneConfig, RoundTripKeepsSinglePrecision) {
    PolygonZoneConfig zone;
    ASSERT_TRUE(zone.fromJson(polygonFixture()));
    // 12.3456 has no exact single-precision form, unlike the fixture's coordinates, so it shows
    // whether digits are lost on the way through the file.
    zone.coords.append(PolygonCoordConfig{12.3456f, -7.0f});
    const QJsonObject out = written(zone);
    // The file holds the nearest float widened to double, 12.345600128173828. That many digits are
    // needed to read back the identical float, which the last check confirms; a tidier 12.3456
    // would change this expected text.
    EXPECT_TRUE(fileText(out).contains("\"latitude\":12.345600128173828"));
    const PolygonZoneConfig back = roundTrip(zone);
    EXPECT_EQ(written(back), out);
    ASSERT_EQ(back.coords.size(), 3);
    EXPECT_EQ(back.coords[2].latitude, 12.3456f);
}

TEST(PolygonZoneConfig, Print) {
    PolygonZoneConfig zone;
    ASSERT_TRUE(zone.fromJson(polygonFixture()));
    // One corner is enough to show the layout of a corner entry and its index.
    zone.coords.resize(1);
    EXPECT_EQ(captureStdout([&] { zone.print(0); }), "name:       Field\n"
                                                     "zoneIndex:  3\n"
                                                     "enabled:    1\n"
                                                     "agl_m:      120.5\n"
                                                     "coordinates\n"
                                                     "coord[0]:\n"
                                                     " latitude:  51.5\n"
                                                     " longitude: -0.125\n");
    // With no corners the coordinates heading is still printed and nothing follows it.
    zone.coords.clear();
    EXPECT_EQ(captureStdout([&] { zone.print(1); }), "    name:       Field\n"
                                                     "    zoneIndex:  3\n"
                                                     "    enabled:    1\n"
                                                     "    agl_m:      120.5\n"
                                                     "    coordinates\n");
}

// No input in this table makes the read fail. clutterMaskWidth, rcsMin and rcsMax form the first
// group, the three AGL keys the second. A missing or wrongly typed key in the first group resets
// all six fields, and one in the second resets only the AGL fields.
TEST(GlobalMasksConfig, ReaderTableAllOrNothingGroups) {
    using R = GlobalMasksConfig;
    R before;
    // 77 is neither the fixture's 5 nor the default 3, so a field left untouched by the reader
    // shows up in every row.
    before.clutterMaskWidth = 77;
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& g) {
             EXPECT_EQ(g.clutterMaskWidth, 5u);
             EXPECT_EQ(g.rcsMin, -20);
             EXPECT_EQ(g.rcsMax, 50);
             EXPECT_EQ(g.aglMin, -500);
             EXPECT_EQ(g.aglMax, 3000);
             EXPECT_TRUE(g.aglMaskEnable);
         }},
        {"without the AGL group: first group kept, AGL defaults",
         both(both(without("aglMin"), without("aglMax")), without("aglMaskEnable")), true,
         [](const R& g) {
             // The first group comes from the input, 5 and 50, while the AGL limits take their
             // defaults.
             EXPECT_EQ(g.clutterMaskWidth, 5u);
             EXPECT_EQ(g.rcsMax, 50);
             EXPECT_EQ(g.aglMin, -10000);
             EXPECT_EQ(g.aglMax, 10000);
             EXPECT_FALSE(g.aglMaskEnable);
         }},
        {"aglMaskEnable as a number loses the whole AGL group", with("aglMaskEnable", 1), true,
         [](const R& g) {
             // The valid limits -500 and 3000 are discarded along with the wrongly typed flag, so
             // a zone of custom limits is never combined with a default flag.
             EXPECT_EQ(g.rcsMin, -20);
             EXPECT_EQ(g.aglMin, -10000);
             EXPECT_EQ(g.aglMax, 10000);
             EXPECT_FALSE(g.aglMaskEnable);
         }},
        {"without rcsMax: all six defaults, valid AGL keys ignored", without("rcsMax"), true,
         [](const R& g) { EXPECT_TRUE(g == withDefaults<GlobalMasksConfig>()); }},
        {"clutterMaskWidth as text: all six defaults", with("clutterMaskWidth", "5"), true,
         [](const R& g) { EXPECT_TRUE(g == withDefaults<GlobalMasksConfig>()); }},
        {"negative width is its two's complement", with("clutterMaskWidth", -1), true,
         [](const R& g) { EXPECT_EQ(g.clutterMaskWidth, 0xFFFFFFFFu); }},
        {"aglMax beyond 32 bits reads as 0", with("aglMax", 3e9), true,
         [](const R& g) {
             // An out-of-range number still has the right type, so the group is accepted: aglMax
             // becomes 0, not the default 10000, and the other two AGL values are kept.
             EXPECT_EQ(g.aglMax, 0);
             EXPECT_EQ(g.aglMin, -500);
             EXPECT_TRUE(g.aglMaskEnable);
         }},
    };
    runTable(globalMasksFixture(), before, rows);
}

TEST(GlobalMasksConfig, DefaultsAndRoundTrip) {
    const GlobalMasksConfig g = withDefaults<GlobalMasksConfig>();
    // Comparing the whole object fixes the six keys as well as the default values.
    EXPECT_EQ(written(g), json("{'clutterMaskWidth': 3, 'rcsMin': -30, 'rcsMax': 100, 'aglMin': -10000,"
                               " 'aglMax': 10000, 'aglMaskEnable': false}"));
    EXPECT_TRUE(roundTrip(g) == g);
    GlobalMasksConfig wide = g;
    // The largest width is read back correctly only if it is written as -1, since a positive
    // 4294967295 is beyond the signed range and would read as 0.
    wide.clutterMaskWidth = 0xFFFFFFFFu;
    EXPECT_TRUE(roundTrip(wide) == wide);
}

// One edit per field, each the smallest possible change, so a field left out of operator== is
// found and no tolerance can creep in. A field added to the record needs an entry here as well.
TEST(GlobalMasksConfig, EveryFieldCounts) {
    const GlobalMasksConfig base = withDefaults<GlobalMasksConfig>();
    const std::function<void(GlobalMasksConfig&)> edits[] = {
        [](GlobalMasksConfig& g) { g.clutterMaskWidth++; },
        [](GlobalMasksConfig& g) { g.rcsMin++; },
        [](GlobalMasksConfig& g) { g.rcsMax++; },
        [](GlobalMasksConfig& g) { g.aglMin++; },
        [](GlobalMasksConfig& g) { g.aglMax++; },
        [](GlobalMasksConfig& g) { g.aglMaskEnable = true; },
    };
    for (const auto& edit : edits) {
        // Starting from the defaults each time means that a difference can come only from the edit
        // under test.
        GlobalMasksConfig other = base;
        edit(other);
        EXPECT_FALSE(base == other);
    }
}

// The AGL values start three columns further left than those of the first three fields. The dump
// is compared as exact text, so that spacing is part of the expected output.
TEST(GlobalMasksConfig, Print) {
    EXPECT_EQ(captureStdout([] { withDefaults<GlobalMasksConfig>().print(1); }),
              "    clutterMaskWidth:   3\n"
              "    rcsMin:             -30\n"
              "    rcsMax:             100\n"
              "    aglMin:          -10000\n"
              "    aglMax:          10000\n"
              "    aglMaskEnable:   0\n");
}
