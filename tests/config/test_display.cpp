/*
 * Pins how AppConfig, DisplayConfig and the nested TrackFilterConfig are read from JSON, written
 * back, compared and printed. Each reader table pairs a complete fixture with small edits, and
 * runTable checks every row for the expected result of the read and, where given, the field values
 * afterwards. The other tests start from withDefaults or from a fixture and follow a record
 * through written, roundTrip, print or operator==. Three outcomes of bad input are kept apart
 * throughout: a refused record, a nested record that falls back to its defaults, and a single
 * field that reads as 0.
 */
#include "ConfigTestSupport.h"
#include "config/AppConfig.h"
#include "config/DisplayConfig.h"

#include <cmath>

using namespace kelda;
using namespace kelda::test;

namespace {

// All values except radarConfigPathBackup differ from the defaults pinned in
// DefaultsWrittenAndReadBack, so a field the reader forgot would keep its default and fail the
// first table row. Keep that property when editing the values.
QJsonObject appFixture() {
    return json("{'title': 'Console', 'radarSim': true, 'radarMon': true, 'logLevel': 2, 'logMask': '1ff',"
                " 'appMode': 'engineering', 'radarConfigPath': '../RadarConfig/RadarConfig_Playback.json',"
                " 'radarConfigPathBackup': '../RadarConfig/RadarConfig.json', 'geoTiffEnable': true}");
}

// The capital F is deliberate input for the mask reader: '1F' must give 0x1F, although the writer
// produces lower case. Both values differ from the defaults 95 and 0x1ff.
QJsonObject classifierFixture() {
    return json("{'classDeclarationThreshold': 80, 'classSelectionMask': '1F'}");
}

// The fractions matter to WriterRoundsLimitsToWholeNumbers, which needs limits that cannot survive
// being written as whole numbers. The velocity and RCS limits all end in .5, which single
// precision holds exactly, so they can be compared with EXPECT_EQ.
QJsonObject trackFilterFixture() {
    return json("{'trackFilterConfCheck': true, 'trackFilterConf': 40, 'trackFilterAglCheck': true,"
                " 'trackFilterAglMin': 30.7, 'trackFilterAglMax': 500, 'trackFilterVelCheck': true,"
                " 'trackFilterVelMin': 1.5, 'trackFilterVelMax': 99.5, 'trackFilterRcsCheck': true,"
                " 'trackFilterRcsMin': -25.5, 'trackFilterRcsMax': -2.5, 'trackFilterStateCheck': true,"
                " 'trackFilterRadarMask': '5'}");
}

// The two nested records are inserted as objects under their own keys, so a row can drop or
// replace either one without touching the three keys beside them.
QJsonObject displayFixture() {
    QJsonObject o = json("{'trackTailSec': 30, 'map': 'EsriStreet', 'metaDataMask': '3'}");
    o.insert("classifier", classifierFixture());
    o.insert("trackFiltering", trackFilterFixture());
    return o;
}

// A display whose nested records hold values other than their defaults.
DisplayConfig displayBefore() {
    // This is the record handed to the table as its starting state. If the reader simply skipped
    // an absent classifier, 11 and 0x3 would still be there afterwards and the rows expecting
    // defaults would fail; starting from defaults could not show that.
    DisplayConfig d = withDefaults<DisplayConfig>();
    d.classifier.classDeclarationThreshold = 11;
    d.classifier.classSelectionMask = 0x3;
    d.trackFiltering.trackFilterConf = 77;
    return d;
}

// Lifts an edit of the filter object to an edit of the whole display. The returned function runs
// after this one has ended, so it holds its own copy of the edit.
std::function<void(QJsonObject&)> inFilter(std::function<void(QJsonObject&)> edit) {
    return [edit](QJsonObject& o) {
        // QJsonObject hands out values as copies, so the edit changes only t.
        QJsonObject t = o.value("trackFiltering").toObject();
        edit(t);
        // Without putting the edited copy back, the display would keep its old filter and every
        // row built with inFilter would test the unedited fixture.
        o.insert("trackFiltering", t);
    };
}

} // namespace

// Six keys are required with the right JSON type, and a missing, null or wrongly typed one makes
// the read fail. The remaining three are optional and fall back to false or empty text. A required
// key of the right type but with an unusable value does not fail the read; it gives 0.
TEST(AppConfig, ReaderTable) {
    using R = AppConfig;
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& a) {
             EXPECT_EQ(a.title, "Console");
             EXPECT_TRUE(a.radarSim);
             EXPECT_TRUE(a.radarMon);
             EXPECT_EQ(a.logLevel, 2u);
             EXPECT_EQ(a.logMask, 0x1FFu);
             EXPECT_EQ(a.appMode, "engineering");
             EXPECT_EQ(a.radarConfigPath, "../RadarConfig/RadarConfig_Playback.json");
             EXPECT_EQ(a.radarConfigPathBackup, "../RadarConfig/RadarConfig.json");
             EXPECT_TRUE(a.geoTiffEnable);
         }},
        {"only the six required keys",
         both(both(without("radarMon"), without("geoTiffEnable")), without("radarConfigPathBackup")), true,
         [](const R& a) {
             // Removing three of the nine keys leaves title, radarSim, logLevel, logMask, appMode
             // and radarConfigPath.
             EXPECT_FALSE(a.radarMon);
             EXPECT_FALSE(a.geoTiffEnable);
             // The absent backup path becomes empty, not the default
             // '../RadarConfig/RadarConfig.json' that withDefaults puts into the starting record.
             EXPECT_TRUE(a.radarConfigPathBackup.isEmpty());
         }},
        {"title missing", without("title"), false, nullptr, true},
        {"radarSim as text", with("radarSim", "false"), false, nullptr, true},
        {"logLevel as text", with("logLevel", "3"), false, nullptr, true},
        {"logMask a number", with("logMask", 255), false, nullptr, true},
        {"appMode missing", without("appMode"), false, nullptr, true},
        {"radarConfigPath null", with("radarConfigPath", QJsonValue()), false, nullptr, true},
        {"logLevel 2.5 reads as 0", with("logLevel", 2.5), true,
         [](const R& a) { EXPECT_EQ(a.logLevel, 0u); }},
        {"logLevel -1 is its two's complement", with("logLevel", -1), true,
         [](const R& a) {
             // The number passes through a signed 32-bit integer, so -1 becomes all 32 bits set.
             EXPECT_EQ(a.logLevel, 0xFFFFFFFFu);
             // The writer takes the same way back, so a -1 in the file stays -1 and does not turn
             // into 4294967295, which the reader would take as 0.
             EXPECT_EQ(written(a).value("logLevel").toDouble(), -1.0);
         }},
        {"logLevel beyond the signed 32-bit range reads as 0", with("logLevel", 4294967295.0), true,
         [](const R& a) { EXPECT_EQ(a.logLevel, 0u); }},
        {"logMask with leading zeros and capitals", with("logMask", "0000FFFF"), true,
         [](const R& a) { EXPECT_EQ(a.logMask, 0xFFFFu); }},
        {"logMask not hexadecimal", with("logMask", "xyz"), true,
         [](const R& a) { EXPECT_EQ(a.logMask, 0u); }},
        {"logMask of 33 bits", with("logMask", "1ffffffff"), true,
         [](const R& a) { EXPECT_EQ(a.logMask, 0u); }},
        {"radarMon as text reads as false", with("radarMon", "true"), true,
         [](const R& a) { EXPECT_FALSE(a.radarMon); }},
        {"radarConfigPathBackup a number reads as empty", with("radarConfigPathBackup", 1), true,
         [](const R& a) { EXPECT_TRUE(a.radarConfigPathBackup.isEmpty()); }},
    };
    // Starting from the defaults gives the optional path a non-empty value, so the rows that
    // expect it to be empty show that the reader overwrites it.
    runTable(appFixture(), withDefaults<AppConfig>(), rows);
}

// Comparing the whole object fixes the set of keys as well as their values: a key added to or
// dropped from the writer fails here. Masks are hexadecimal text, while logLevel is a plain
// number.
TEST(AppConfig, DefaultsWrittenAndReadBack) {
    const AppConfig a = withDefaults<AppConfig>();
    const QJsonObject out = written(a);
    EXPECT_EQ(out,
              json("{'title': 'Vidara', 'radarSim': false, 'radarMon': false, 'logLevel': 3,"
                   " 'logMask': 'ffffffff', 'appMode': 'product',"
                   " 'radarConfigPath': '../RadarConfig/RadarConfig.json',"
                   " 'radarConfigPathBackup': '../RadarConfig/RadarConfig.json', 'geoTiffEnable': false}"));
    // The two records are compared through their written form, which covers each key the writer
    // produces.
    EXPECT_EQ(written(roundTrip(a)), out);

    AppConfig masked = a;
    // The mask is changed on a record that has been through the file format, as an edit after
    // loading would be.
    ASSERT_TRUE(masked.fromJson(reparse(written(a))));
    masked.logMask = 0xFFFF;
    // The text has no leading zeros: 0xFFFF gives 'ffff', not '0000ffff'. The reader accepts both
    // forms, as the table row with '0000FFFF' shows.
    EXPECT_EQ(written(masked).value("logMask").toString(), "ffff");
}

TEST(AppConfig, Print) {
    AppConfig a = withDefaults<AppConfig>();
    // A mask with a letter digit shows the base: 0x3E prints as 3e, where decimal would give 62.
    // DisplayConfig prints its masks in decimal instead, so the two dumps must not be unified
    // without changing both expectations.
    a.logMask = 0x3E;
    EXPECT_EQ(captureStdout([&] { a.print(1); }),
              "    title:                  Vidara\n"
              "    radarSim:               0\n"
              "    radarMon:               0\n"
              "    logLevel:               3\n"
              "    logMask:                3e\n"
              "    appMode:                product\n"
              "    radarConfigPath:        ../RadarConfig/RadarConfig.json\n"
              "    radarConfigPathBackup:  ../RadarConfig/RadarConfig.json\n"
              "    geoTiffEnable:          0\n");
}

// trackTailSec, map and metaDataMask are required and refuse the whole record when missing or of
// the wrong type. A problem inside classifier or trackFiltering never makes a row fail; it is
// settled within that nested record, by defaults or by a 0 in one field.
TEST(DisplayConfig, ReaderTable) {
    using R = DisplayConfig;
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& d) {
             EXPECT_EQ(d.trackTailSec, 30u);
             EXPECT_EQ(d.map, "EsriStreet");
             EXPECT_EQ(d.metaDataMask, 0x3u);
             EXPECT_EQ(d.classifier.classDeclarationThreshold, 80u);
             EXPECT_EQ(d.classifier.classSelectionMask, 0x1Fu);
             EXPECT_TRUE(d.trackFiltering.trackFilterConfCheck);
             EXPECT_EQ(d.trackFiltering.trackFilterConf, 40u);
             // The AGL limits are held in double precision, so 30.7 compares equal to the double
             // literal. The velocity and RCS limits are single precision and are compared with
             // float literals.
             EXPECT_EQ(d.trackFiltering.trackFilterAglMin, 30.7);
             EXPECT_EQ(d.trackFiltering.trackFilterVelMax, 99.5f);
             EXPECT_EQ(d.trackFiltering.trackFilterRcsMin, -25.5f);
             EXPECT_EQ(d.trackFiltering.trackFilterRadarMask, 0x5u);
         }},
        {"trackTailSec missing", without("trackTailSec"), false, nullptr, true},
        {"map a number", with("map", 1), false, nullptr, true},
        {"metaDataMask a number", with("metaDataMask", 62), false, nullptr, true},
        {"unknown map and sixteen metadata fields are stored as they are",
         both(with("map", "Bing"), with("metaDataMask", "ffff")), true,
         [](const R& d) {
             // The reader does not check the map against known names, nor the mask against the
             // number of metadata fields; it stores both as given.
             EXPECT_EQ(d.map, "Bing");
             EXPECT_EQ(d.metaDataMask, 0xFFFFu);
         }},
        {"classifier missing takes its defaults", without("classifier"), true,
         [](const R& d) { EXPECT_TRUE(d.classifier == withDefaults<ClassifierConfig>()); }},
        {"classifier an array takes its defaults", with("classifier", QJsonArray{80, "1f"}), true,
         [](const R& d) { EXPECT_TRUE(d.classifier == withDefaults<ClassifierConfig>()); }},
        {"classifier mask not hexadecimal reads as 0",
         with("classifier", json("{'classDeclarationThreshold': 80,"
                                 " 'classSelectionMask': 'zz'}")),
         true, [](const R& d) { EXPECT_EQ(d.classifier.classSelectionMask, 0u); }},
        {"trackFiltering missing takes its defaults", without("trackFiltering"), true,
         [](const R& d) { EXPECT_TRUE(d.trackFiltering == withDefaults<TrackFilterConfig>()); }},
        {"a filter without trackFilterStateCheck takes all its defaults",
         inFilter(without("trackFilterStateCheck")), true,
         [](const R& d) {
             // One missing required key discards the other filter values too, so 40 for
             // trackFilterConf is lost in favour of the default 5.
             EXPECT_TRUE(d.trackFiltering == withDefaults<TrackFilterConfig>());
             // The fallback stays within the filter: the classifier keeps the 80 from the input.
             EXPECT_EQ(d.classifier.classDeclarationThreshold, 80u);
         }},
        {"a filter with a limit as text takes all its defaults", inFilter(with("trackFilterVelMin", "1")),
         true, [](const R& d) { EXPECT_TRUE(d.trackFiltering == withDefaults<TrackFilterConfig>()); }},
        {"radar mask as a number falls back to 0xF", inFilter(with("trackFilterRadarMask", 5)), true,
         [](const R& d) {
             // The radar mask is the exception to the all-or-nothing rule. A missing or wrongly
             // typed mask takes 0xF by itself, and trackFilterConf keeps the 40 from the input.
             EXPECT_EQ(d.trackFiltering.trackFilterRadarMask, 0xFu);
             EXPECT_EQ(d.trackFiltering.trackFilterConf, 40u);
         }},
        {"radar mask missing falls back to 0xF", inFilter(without("trackFilterRadarMask")), true,
         [](const R& d) { EXPECT_EQ(d.trackFiltering.trackFilterRadarMask, 0xFu); }},
        {"trackFilterConf with a fraction reads as 0", inFilter(with("trackFilterConf", 40.5)), true,
         [](const R& d) { EXPECT_EQ(d.trackFiltering.trackFilterConf, 0u); }},
        // A value its field cannot hold costs that field only, not the rest of the record.
        {"a velocity limit beyond single precision reads as 0", inFilter(with("trackFilterVelMax", 1e39)),
         true,
         [](const R& d) {
             // 1e39 is a valid JSON number but above the largest float, about 3.4e38. The field
             // reads as 0, not as its default 100, and the rest of the record is kept.
             EXPECT_EQ(d.trackFiltering.trackFilterVelMax, 0.0f);
             EXPECT_EQ(d.trackFiltering.trackFilterConf, 40u);
             EXPECT_EQ(d.trackFiltering.trackFilterRcsMin, -25.5f);
         }},
        {"a negative class threshold is its two's complement",
         with("classifier", json("{'classDeclarationThreshold': -5, 'classSelectionMask': '1f'}")), true,
         [](const R& d) { EXPECT_EQ(d.classifier.classDeclarationThreshold, 0xFFFFFFFBu); }},
        {"trackTailSec beyond the signed 32-bit range reads as 0", with("trackTailSec", 3e9), true,
         [](const R& d) {
             // 3e9 would fit an unsigned 32-bit field, but the value must first fit a signed one,
             // whose largest value is 2147483647. It is still a number, so the required key counts
             // as present and the read succeeds.
             EXPECT_EQ(d.trackTailSec, 0u);
             EXPECT_EQ(d.map, "EsriStreet");
         }},
    };
    runTable(displayFixture(), displayBefore(), rows);
}

TEST(TrackFilterConfig, WriterRoundsLimitsToWholeNumbers) {
    TrackFilterConfig t;
    ASSERT_TRUE(t.fromJson(trackFilterFixture()));
    // A negative AGL limit is needed to tell cutting toward zero from rounding down, which would
    // give -31.
    t.trackFilterAglMax = -30.9;
    const QByteArray text = fileText(written(t));
    // The comma after the number is part of the check: without it, a written 30.7 would match as
    // well.
    EXPECT_TRUE(text.contains("\"trackFilterAglMin\":30,")) << text.constData();
    EXPECT_TRUE(text.contains("\"trackFilterAglMax\":-30,"));
    // QJsonObject keeps its keys sorted, which puts trackFilterVelMin last, so a closing brace
    // follows it instead of a comma.
    EXPECT_TRUE(text.contains("\"trackFilterVelMin\":2}"));
    EXPECT_TRUE(text.contains("\"trackFilterVelMax\":100,"));
    EXPECT_TRUE(text.contains("\"trackFilterRcsMin\":-26,"));
    EXPECT_TRUE(text.contains("\"trackFilterRcsMax\":-3,"));
    EXPECT_TRUE(text.contains("\"trackFilterRadarMask\":\"5\""));
    EXPECT_TRUE(text.contains("\"trackFilterConf\":40,"));
    // Fractions are lost on the way through the file, so such a record does not come back equal.
    EXPECT_FALSE(roundTrip(t) == t);
}

// Equality after a round trip holds only while the AGL, velocity and RCS limits are whole numbers,
// so the edits below use whole values, including a negative one.
TEST(DisplayConfig, RoundTripOfDefaultsAndWholeLimits) {
    const DisplayConfig d = withDefaults<DisplayConfig>();
    EXPECT_TRUE(roundTrip(d) == d);
    DisplayConfig edited = d;
    edited.trackFiltering.trackFilterAglMin = -120.0;
    edited.trackFiltering.trackFilterRcsMax = 7.0f;
    // All 32 bits set is the extreme for both encodings: the mask travels as the text 'ffffffff',
    // while trackTailSec below travels as the number -1.
    edited.classifier.classSelectionMask = 0xFFFFFFFFu;
    edited.trackTailSec = 0xFFFFFFFFu;
    EXPECT_TRUE(roundTrip(edited) == edited);
    // The written masks are the hexadecimal forms of what the Print test shows in decimal: 3e is
    // 62, 1ff is 511 and f is 15.
    EXPECT_EQ(written(d).value("metaDataMask").toString(), "3e");
    EXPECT_EQ(written(d).value("classifier").toObject().value("classSelectionMask").toString(), "1ff");
    EXPECT_EQ(written(d).value("trackFiltering").toObject().value("trackFilterRadarMask").toString(), "f");
}

// Limits count as equal up to and including a difference of 0.05 taken in single precision, about
// 0.0500000007, even for the AGL limits held as double. Check flags, the radar mask and the
// confidence are compared exactly.
TEST(TrackFilterConfig, EqualityTolerance) {
    // One edit applied to a copy of the defaults, with the expected result of comparing the copy
    // with the original.
    struct Case {
        const char* what;
        std::function<void(TrackFilterConfig&)> edit;
        bool equal;
    };
    // The velocity case for exactly 0.05 assigns the value because the default is 0, which makes
    // the difference exactly 0.05f with no rounding. NaN must count as different: every ordered
    // comparison with it is false, so a test written as 'difference greater than tolerance' would
    // wrongly call the records equal.
    const Case cases[] = {
        {"velocity 0.04 apart", [](TrackFilterConfig& t) { t.trackFilterVelMin += 0.04f; }, true},
        {"velocity exactly 0.05 apart", [](TrackFilterConfig& t) { t.trackFilterVelMin = 0.05f; }, true},
        {"AGL exactly the single-precision 0.05 apart",
         [](TrackFilterConfig& t) { t.trackFilterAglMin += double(0.05f); }, true},
        {"velocity 0.06 apart", [](TrackFilterConfig& t) { t.trackFilterVelMin += 0.06f; }, false},
        {"RCS 0.06 apart", [](TrackFilterConfig& t) { t.trackFilterRcsMax -= 0.06f; }, false},
        {"AGL 0.05 apart in double", [](TrackFilterConfig& t) { t.trackFilterAglMin += 0.05; }, true},
        {"AGL 0.0501 apart", [](TrackFilterConfig& t) { t.trackFilterAglMax += 0.0501; }, false},
        {"AGL NaN", [](TrackFilterConfig& t) { t.trackFilterAglMin = std::nan(""); }, false},
        {"radar mask", [](TrackFilterConfig& t) { t.trackFilterRadarMask += 1; }, false},
        {"confidence", [](TrackFilterConfig& t) { t.trackFilterConf += 1; }, false},
        {"state check", [](TrackFilterConfig& t) { t.trackFilterStateCheck = true; }, false},
    };
    const TrackFilterConfig base = withDefaults<TrackFilterConfig>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so one edit cannot hide or cause the result of the
        // next.
        TrackFilterConfig other = base;
        c.edit(other);
        EXPECT_EQ(base == other, c.equal);
    }
}

TEST(DisplayConfig, EqualityLooksIntoNestedRecords) {
    const DisplayConfig base = withDefaults<DisplayConfig>();
    DisplayConfig other = base;
    EXPECT_TRUE(base == other);
    // The default is 'EsriSatellite', so this differs only in letter case and shows that map names
    // are compared case-sensitively.
    other.map = "esrisatellite";
    EXPECT_FALSE(base == other);
    // The record is reset before each edit; otherwise the map difference would make all later
    // checks pass on their own.
    other = base;
    // One below the default 95, since thresholds have no tolerance.
    other.classifier.classDeclarationThreshold = 94;
    EXPECT_FALSE(base == other);
    other = base;
    other.trackFiltering.trackFilterVelCheck = true;
    EXPECT_FALSE(base == other);
    other = base;
    // The default is 0x3E, so a single added bit must be enough to make the records differ.
    other.metaDataMask = 0x3F;
    EXPECT_FALSE(base == other);
}

// The nested records print at the same indent as the display's own fields and without a heading,
// and their values start in different columns. The text is compared whole, so spacing counts.
// Masks appear in decimal here: 62, 511 and 15.
TEST(DisplayConfig, Print) {
    EXPECT_EQ(captureStdout([] { withDefaults<DisplayConfig>().print(1); }),
              "    trackTailSec:            10\n"
              "    map:                     EsriSatellite\n"
              "    metaDataMask:            62\n"
              "    classDeclarationThreshold: 95\n"
              "    classSelectionMask:        511\n"
              "    trackFilterConfCheck:     0\n"
              "    trackFilterConf:          5\n"
              "    trackFilterAglCheck:      0\n"
              "    trackFilterAglMin:        30\n"
              "    trackFilterAglMax:        10000\n"
              "    trackFilterVelCheck:      0\n"
              "    trackFilterVelMin:        0\n"
              "    trackFilterVelMax:        100\n"
              "    trackFilterRcsCheck:      0\n"
              "    trackFilterRcsMin:        -25\n"
              "    trackFilterRcsMax:        -5\n"
              "    trackFilterStateCheck:    0\n"
              "    trackFilterRadarMask:     15\n");
}
