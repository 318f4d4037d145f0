/*
 * Checks the recording, data port, way point and output translation records for reading, defaults,
 * equality, round trip and printing as far as each supports them. The fixtures supply one valid
 * JSON object per record, and the reader tables edit it through rows passed to runTable. As a rule
 * of these readers, missing required keys refuse the record, while optional keys and numbers that
 * do not fit are replaced and the read goes on. The remaining tests fix the default values and the
 * exact printed text.
 */
#include "ConfigTestSupport.h"
#include "config/DataPortConfig.h"
#include "config/DataRecordConfig.h"
#include "config/OutputTranslationConfig.h"
#include "config/RadarPhysicalConfig.h"
#include "config/WayPointConfig.h"

using namespace kelda;
using namespace kelda::test;

namespace {

// The four optional flags masterRecord, cookies, beams and kinematics are true here, so a row that
// removes them can tell false from a value that was taken.
QJsonObject dataRecordFixture() {
    return json("{'detection': true, 'measurement': false, 'status': true, 'track': true, 'rvmap': true,"
                " 'recordingFolder': 'D:/rec', 'masterRecord': true, 'cookies': true, 'beams': true,"
                " 'kinematics': true}");
}

QJsonObject dataPortFixture() {
    return json("{'detection': true, 'measurement': false, 'status': false, 'track': true, 'rvmap': true,"
                " 'rvmapRadarNum': 3, 'cookies': true, 'beams': true, 'kinematics': true}");
}

QJsonObject wayPointFixture() {
    return json("{'label': 'Gate', 'latitude': 12.3456, 'longitude': -4.5}");
}

// Both ports lie above 32767, so a signed 16-bit field could not hold them, and each numeric field
// has a value of its own, so swapped fields would show. The two altitudes differ in number and
// value from the four defaults.
QJsonObject outputFixture() {
    return json("{'translationEnable': true, 'translation': 'NMEA', 'talvexPort': 40000, 'brenvoPort': 40001,"
                " 'outputAddress': '127.0.0.1', 'outputPort': 9000, 'classificationThreshold': 60,"
                " 'interMsgDelayMs': 20, 'socketType': 'UDP', 'taRadarAltitudes': [100, 200],"
                " 'taAltitudeDatum': 'msl'}");
}

// Built with the count and value constructor: four entries of 10001. Braces in place of the
// parentheses would make a list of two numbers, 4 and 10001.
QVector<float> defaultAltitudes() {
    return QVector<float>(4, 10001.0f);
}

} // namespace

// Six keys are required: detection, measurement, status, track, rvmap and recordingFolder. The
// four later flags read as false when absent, and a masterRecord of the wrong type is treated the
// same way, although a wrong type in a required key refuses the record.
TEST(DataRecordConfig, ReaderTable) {
    using R = DataRecordConfig;
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& d) {
             EXPECT_TRUE(d.detection && d.status && d.track && d.rvmap && d.masterRecord);
             EXPECT_FALSE(d.measurement);
             EXPECT_TRUE(d.cookies && d.beams && d.kinematics);
             EXPECT_EQ(d.recordingFolder, "D:/rec");
         }},
        {"only the six required keys",
         both(both(without("masterRecord"), without("cookies")),
              both(without("beams"), without("kinematics"))),
         true,
         [](const R& d) {
             EXPECT_FALSE(d.masterRecord || d.cookies || d.beams || d.kinematics);
             // The writer puts out the optional flags even when they were absent from the input,
             // so six keys read become ten keys written.
             EXPECT_EQ(written(d).size(), 10);
         }},
        {"masterRecord as text reads as false", with("masterRecord", "true"), true,
         [](const R& d) { EXPECT_FALSE(d.masterRecord); }},
        {"detection a number", with("detection", 1), false, nullptr, true},
        {"rvmap missing", without("rvmap"), false, nullptr, true},
        {"recordingFolder a bool", with("recordingFolder", true), false, nullptr, true},
    };
    runTable(dataRecordFixture(), withDefaults<R>(), rows);
}

// rvmapRadarNum is required and must be a number, but a number it cannot hold becomes 0 without
// refusing the record. The optional streams follow the same rule as in the recording record.
TEST(DataPortConfig, ReaderTable) {
    using R = DataPortConfig;
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& d) {
             EXPECT_TRUE(d.detection && d.track && d.rvmap && d.cookies && d.beams && d.kinematics);
             EXPECT_FALSE(d.measurement || d.status);
             EXPECT_EQ(d.rvmapRadarNum, 3);
         }},
        {"rvmapRadarNum missing", without("rvmapRadarNum"), false, nullptr, true},
        {"track as text", with("track", "true"), false, nullptr, true},
        {"rvmapRadarNum 2.5 reads as 0", with("rvmapRadarNum", 2.5), true,
         [](const R& d) { EXPECT_EQ(d.rvmapRadarNum, 0); }},
        {"rvmapRadarNum 200 reads as 0, not its low 8 bits", with("rvmapRadarNum", 200), true,
         [](const R& d) {
             // 200 lies above 127, the largest value of a signed 8-bit field. Its low 8 bits would
             // read as -56, a different radar number that looks as if it had been configured.
             EXPECT_EQ(d.rvmapRadarNum, 0);
             EXPECT_TRUE(d.detection && d.cookies);
         }},
        {"optional streams missing read as false", both(without("cookies"), without("kinematics")), true,
         [](const R& d) { EXPECT_FALSE(d.cookies || d.kinematics); }},
    };
    runTable(dataPortFixture(), withDefaults<R>(), rows);
}

TEST(DataRecordConfig, DefaultsRoundTripAndEquality) {
    const DataRecordConfig d = withDefaults<DataRecordConfig>();
    EXPECT_EQ(d.recordingFolder, "../RadarData");
    EXPECT_TRUE(roundTrip(d) == d);
    DataRecordConfig other = d;
    // Only the letter case changes, so the folder comparison has to be case-sensitive.
    other.recordingFolder = "../radardata";
    EXPECT_FALSE(d == other);
    // Starts again from the defaults, so beams is the only difference. Without this, the folder
    // changed above would already make the records unequal and the flag would go untested.
    other = d;
    other.beams = true;
    EXPECT_FALSE(d == other);
}

// Unlike the recording record, whose flags all default to false, this one starts with measurement,
// status and track on. The equality checks change the radar number and then one flag, restoring
// the defaults in between.
TEST(DataPortConfig, DefaultsRoundTripAndEquality) {
    const DataPortConfig d = withDefaults<DataPortConfig>();
    EXPECT_EQ(written(d), json("{'detection': false, 'measurement': true, 'status': true, 'track': true,"
                               " 'cookies': false, 'beams': false, 'kinematics': false, 'rvmap': false,"
                               " 'rvmapRadarNum': 1}"));
    EXPECT_TRUE(roundTrip(d) == d);
    DataPortConfig other = d;
    other.rvmapRadarNum = 2;
    EXPECT_FALSE(d == other);
    other = d;
    other.kinematics = true;
    EXPECT_FALSE(d == other);
}

TEST(DataRecordPortConfig, Print) {
    EXPECT_EQ(captureStdout([] { withDefaults<DataRecordConfig>().print(1); }),
              "    detection:        0\n"
              "    measurement:      0\n"
              "    status:           0\n"
              "    track:            0\n"
              "    cookies:          0\n"
              "    beams:            0\n"
              "    kinematics:       0\n"
              "    rvmap:            0\n"
              "    masterRecord:     0\n"
              "    recordingFolder:  ../RadarData\n");
    DataPortConfig port = withDefaults<DataPortConfig>();
    // A negative number makes the printing type visible: streamed as a signed char it would appear
    // as a single character, not as -56.
    port.rvmapRadarNum = -56;
    const std::string text = captureStdout([&] { port.print(0); });
    // The first line without its line break is 19 characters: 10 for the name and colon, 8 spaces
    // and the digit.
    EXPECT_EQ(text.substr(0, 19), "detection:        0");
    // The leading line break ties the match to the start of a line, so extra indentation would
    // fail. The full text is added to the failure message.
    EXPECT_NE(text.find("\nrvmapRadarNum:    -56\n"), std::string::npos) << text;
}

// All three keys are required. The null row covers a key that is present without a value, which is
// refused just like a missing one.
TEST(WayPointConfig, ReaderTable) {
    using R = WayPointConfig;
    R before;
    before.setDefaults(false);
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& w) {
             EXPECT_EQ(w.label, "Gate");
             EXPECT_EQ(w.latitude, 12.3456f);
             EXPECT_EQ(w.longitude, -4.5f);
         }},
        {"latitude as text", with("latitude", "12.3"), false, nullptr, true},
        {"label missing", without("label"), false, nullptr, true},
        {"longitude null", with("longitude", QJsonValue()), false, nullptr, true},
    };
    runTable(wayPointFixture(), before, rows);
}

// setDefaults(false) gives the operator position at the radar's default coordinates, while
// setDefaults(true) sets both coordinates to 0. Calling it a second time on the same object shows
// that the earlier values are overwritten.
TEST(WayPointConfig, DefaultsSinglePrecisionAndPrint) {
    WayPointConfig w;
    w.setDefaults(false);
    EXPECT_EQ(w.label, "Operator");
    EXPECT_EQ(w.latitude, RadarPhysicalConfig::DEFAULT_LATITUDE);
    EXPECT_EQ(w.longitude, RadarPhysicalConfig::DEFAULT_LONGITUDE);
    w.setDefaults(true);
    EXPECT_EQ(written(w), json("{'label': '', 'latitude': 0, 'longitude': 0}"));

    ASSERT_TRUE(w.fromJson(wayPointFixture()));
    // The float nearest to 12.3456 is written with the digits it has as a double. For that reason
    // the next check compares two written records and not the fixture, whose latitude is the
    // double 12.3456 and would differ.
    EXPECT_TRUE(fileText(written(w)).contains("\"latitude\":12.345600128173828"));
    EXPECT_EQ(written(roundTrip(w)), written(w));
    // The printed latitude is shorter than the stored text because stream output rounds to six
    // significant digits by default.
    EXPECT_EQ(captureStdout([&] { w.print(2); }), "        label:        Gate\n"
                                                  "        latitude:     12.3456\n"
                                                  "        longitude:    -4.5\n");
}

// A number that does not fit and a value that is absent are handled differently:
// classificationThreshold gives 75 when it is missing or text, but 0 for 65536. The altitudes and
// their datum form a pair, so if either is missing or has the wrong type, both take their
// defaults.
TEST(OutputTranslationConfig, ReaderTable) {
    using R = OutputTranslationConfig;
    const auto altitudeDefaults = [](const R& t) {
        EXPECT_EQ(t.taRadarAltitudes, defaultAltitudes());
        EXPECT_EQ(t.taAltitudeDatum, "ellipsoidal");
    };
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& t) {
             EXPECT_TRUE(t.translationEnable);
             EXPECT_EQ(t.translation, "NMEA");
             EXPECT_EQ(t.talvexPort, 40000);
             EXPECT_EQ(t.brenvoPort, 40001);
             EXPECT_EQ(t.outputAddress, "127.0.0.1");
             EXPECT_EQ(t.outputPort, 9000);
             EXPECT_EQ(t.classificationThreshold, 60);
             EXPECT_EQ(t.interMsgDelayMs, 20);
             EXPECT_EQ(t.socketType, "UDP");
             EXPECT_EQ(t.taRadarAltitudes, (QVector<float>{100.0f, 200.0f}));
             EXPECT_EQ(t.taAltitudeDatum, "msl");
         }},
        {"socketType missing", without("socketType"), false, nullptr, true},
        {"talvexPort as text", with("talvexPort", "1"), false, nullptr, true},
        {"interMsgDelayMs missing", without("interMsgDelayMs"), false, nullptr, true},
        {"classificationThreshold missing reads as 75", without("classificationThreshold"), true,
         [](const R& t) { EXPECT_EQ(t.classificationThreshold, 75); }},
        {"classificationThreshold as text reads as 75", with("classificationThreshold", "60"), true,
         [](const R& t) { EXPECT_EQ(t.classificationThreshold, 75); }},
        // A value its field cannot hold costs that field only, never wrapped into another port.
        {"talvexPort 70000 reads as 0", with("talvexPort", 70000), true,
         [](const R& t) {
             // Ports are unsigned 16-bit values up to 65535. Wrapped, 70000 would become 70000 -
             // 65536 = 4464 and -1 would become 65535, both usable port numbers, so 0 is expected
             // instead.
             EXPECT_EQ(t.talvexPort, 0);
             EXPECT_EQ(t.brenvoPort, 40001);
             EXPECT_EQ(t.outputPort, 9000);
         }},
        {"talvexPort -1 reads as 0", with("talvexPort", -1), true,
         [](const R& t) { EXPECT_EQ(t.talvexPort, 0); }},
        {"classificationThreshold 65536 reads as 0", with("classificationThreshold", 65536), true,
         [](const R& t) { EXPECT_EQ(t.classificationThreshold, 0); }},
        {"an altitude beyond single precision reads as 0", with("taRadarAltitudes", QJsonArray{100, 1e39}),
         true,
         [](const R& t) {
             // 1e39 exceeds the largest float, about 3.4e38. Only that element becomes 0: the list
             // keeps its length and its first value, and the pair still counts as valid, so the
             // datum stays msl.
             EXPECT_EQ(t.taRadarAltitudes, (QVector<float>{100.0f, 0.0f}));
             EXPECT_EQ(t.taAltitudeDatum, "msl");
         }},
        {"outputPort 8087.5 reads as 0", with("outputPort", 8087.5), true,
         [](const R& t) { EXPECT_EQ(t.outputPort, 0); }},
        {"six altitudes", with("taRadarAltitudes", QJsonArray{1, 2, 3, 4, 5, 6}), true,
         [](const R& t) { EXPECT_EQ(t.taRadarAltitudes.size(), 6); }},
        {"no altitudes", with("taRadarAltitudes", QJsonArray()), true,
         [](const R& t) { EXPECT_TRUE(t.taRadarAltitudes.isEmpty()); }},
        {"an altitude that is not a number reads as 0", with("taRadarAltitudes", QJsonArray{100, "x"}), true,
         [](const R& t) {
             // The same holds for an element that is not a number. Keeping the 0 preserves the
             // positions of the entries, where dropping it would shift later ones. The list length
             // is free: six entries are kept and an empty list stays empty.
             EXPECT_EQ(t.taRadarAltitudes, (QVector<float>{100.0f, 0.0f}));
         }},
        {"altitudes without their datum", without("taAltitudeDatum"), true, altitudeDefaults},
        {"datum a number", with("taAltitudeDatum", 1), true, altitudeDefaults},
        {"altitudes an object", with("taRadarAltitudes", QJsonObject()), true, altitudeDefaults},
    };
    runTable(outputFixture(), withDefaults<R>(), rows);
}

// Construction and setDefaults are two different states: a constructed record already has its
// texts, but its port is 0 and its altitude list empty until setDefaults supplies 55555 and four
// entries.
TEST(OutputTranslationConfig, ConstructionDefaultsAndRoundTrip) {
    const OutputTranslationConfig built;
    EXPECT_EQ(built.translation, "CoT");
    EXPECT_EQ(built.socketType, "TCP");
    EXPECT_EQ(built.taAltitudeDatum, "ellipsoidal");
    EXPECT_EQ(built.talvexPort, 0);
    EXPECT_TRUE(built.taRadarAltitudes.isEmpty());

    const OutputTranslationConfig d = withDefaults<OutputTranslationConfig>();
    EXPECT_EQ(written(d),
              json("{'translationEnable': false, 'translation': 'CoT', 'talvexPort': 55555,"
                   " 'brenvoPort': 55556, 'outputAddress': 'logfile', 'outputPort': 8087,"
                   " 'classificationThreshold': 75, 'interMsgDelayMs': 0, 'socketType': 'TCP',"
                   " 'taRadarAltitudes': [10001, 10001, 10001, 10001], 'taAltitudeDatum': 'ellipsoidal'}"));
    EXPECT_EQ(written(roundTrip(d)), written(d));

    OutputTranslationConfig empty = d;
    // An empty list is a valid setting and must not come back as the four defaults. That works
    // because the key is still written as an array and the datum remains beside it.
    empty.taRadarAltitudes.clear();
    // The highest value the field can hold has to pass unchanged, which also confirms that the
    // range check includes its upper end.
    empty.talvexPort = 65535;
    const OutputTranslationConfig back = roundTrip(empty);
    EXPECT_TRUE(back.taRadarAltitudes.isEmpty());
    EXPECT_EQ(back.talvexPort, 65535);
}

// Altitudes share one line, joined by a comma and a space, and come after the datum. Their printed
// name, taRadarAltitudeMeter, is not the JSON key taRadarAltitudes, so printed text cannot serve
// as a list of keys.
TEST(OutputTranslationConfig, Print) {
    OutputTranslationConfig t;
    ASSERT_TRUE(t.fromJson(outputFixture()));
    EXPECT_EQ(captureStdout([&] { t.print(0); }), "translationEnable:       1\n"
                                                  "translation:             NMEA\n"
                                                  "talvexPort:              40000\n"
                                                  "brenvoPort:              40001\n"
                                                  "outputAddress:           127.0.0.1\n"
                                                  "outputPort:              9000\n"
                                                  "classificationThreshold: 60\n"
                                                  "interMsgDelayMs:         20\n"
                                                  "socketType:              UDP\n"
                                                  "taAltitudeDatum:         msl\n"
                                                  "taRadarAltitudeMeter:    100, 200\n");
}
