/*
 * Checks how configuration records are read from, written to and copied between real files, in a
 * private folder that the fixture sets up before a test body runs. Most tests take the JSON that a
 * valid record writes, change one thing, store it and load it into another record. Results are
 * compared by turning records back into JSON, which covers what the writers emit without needing
 * equality on the record types. Log expectations use the number of lines noted just before the
 * call, because the captured log keeps growing during a test. The last tests work without the
 * folder: two share the process-wide configuration instance, so the one that changes it has to put
 * it back, and one reads captured standard output.
 */
#include "configfile/WorkFolder.h"

#include "config/Config.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <functional>
#include <limits>
#include <vector>

using namespace kelda;
using namespace kelda::test;

namespace {

// Both names start with "../" and are resolved against the current working folder, so the same
// text reaches the private files only while a WorkFolder has moved the process into its "bin".
const QString kSys = Config::sysConfigPath();
const QString kRadar = Config::defaultRadarConfigPath();

// The top-level keys of a written file, in the order the file lists them.
QStringList topLevelKeys(const QByteArray& text) {
    // The indented JSON writer puts top-level keys behind exactly four spaces and nested ones
    // behind eight or more. Requiring the quote right after four spaces therefore skips nested
    // keys, and the multiline option lets "^" match at the start of any line instead of only at
    // the start of the text.
    static const QRegularExpression key(QStringLiteral("^    \"(\\w+)\":"),
                                        QRegularExpression::MultilineOption);
    QStringList keys;
    auto it = key.globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        keys << it.next().captured(1);
    }
    return keys;
}

// Builds a triangle whose name and index both come from `index`, so a test can tell from the name
// "Z31" that the 32nd zone arrived in its place.
QJsonObject zoneJson(int index) {
    PolygonZoneConfig zone;
    zone.name = QStringLiteral("Z%1").arg(index);
    zone.zoneIndex = index;
    zone.coords = {PolygonCoordConfig{1.0f, 2.0f}, PolygonCoordConfig{1.5f, 2.0f},
                   PolygonCoordConfig{1.0f, 2.5f}};
    QJsonObject o;
    zone.toJson(o);
    return o;
}

// Repeats the source when more elements are wanted than it has: 5 from a list of 4 gives elements
// 0, 1, 2, 3, 0. An empty source is acceptable only with a count of 0, since the remainder would
// otherwise divide by zero.
QJsonArray firstOf(const QJsonArray& source, int count) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        out.append(source.at(i % source.size()));
    }
    return out;
}

// Takes the object by value, so the caller's object stays as it was and can serve as the base for
// further cases. A key that is already present gets its value replaced.
QJsonObject withKey(QJsonObject o, const char* key, const QJsonValue& v) {
    o.insert(QLatin1String(key), v);
    return o;
}

QJsonObject withoutKey(QJsonObject o, const char* key) {
    o.remove(QLatin1String(key));
    return o;
}

// A configuration that differs from the defaults everywhere a failed read would show.
Config nonDefaultConfig() {
    // Starts from the defaults so that the lists have entries to index, then changes values in
    // separate sections. A failed read that resets or half fills the record then shows up as a
    // difference.
    Config c = defaultConfig();
    c.fpgaVersion = QStringLiteral("B1b");
    // Not a real version. A successful read replaces it with the current version, so "keep"
    // survives only where the record was left alone.
    c.radarConfigVersion = QStringLiteral("keep");
    c.globalMasks.rcsMin = -7;
    c.wayPoints[0].label = QStringLiteral("Keep");
    c.radars[1].general.label = QStringLiteral("Kept");
    c.outputTranslation.translation = QStringLiteral("NMEA");
    return c;
}

class ConfigFile : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so files and working folder from one
    // test do not carry over into the next.
    WorkFolder m_work;
};

} // namespace

TEST_F(ConfigFile, DefaultsSaveAndReadBackInSortedKeyOrder) {
    const Config defaults = defaultConfig();
    EXPECT_EQ(defaults.sysConfigVersion, "1.3.0");
    EXPECT_EQ(defaults.radarConfigVersion, "1.17.0");
    EXPECT_EQ(defaults.fpgaVersion, "A1a");
    ASSERT_EQ(defaults.wayPoints.size(), 4);
    EXPECT_FALSE(defaults.wayPoints[0].label.isEmpty());
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(defaults.wayPoints[i].label.isEmpty());
        EXPECT_EQ(defaults.wayPoints[i].latitude, 0.0f);
    }
    ASSERT_EQ(defaults.radars.size(), 4);
    EXPECT_TRUE(defaults.polygonZones.isEmpty());
    EXPECT_EQ(defaults.application.radarConfigPath, kRadar);

    // Saving creates no folder of its own.
    EXPECT_FALSE(defaults.save(kSys));
    ASSERT_TRUE(QDir().mkpath(Config::radarConfigFolder()));
    // The same call that failed above now succeeds; the only difference is that the radar folder
    // exists.
    ASSERT_TRUE(defaults.save(kSys));

    Config back;
    // Only the system file is named here. The radar file is found through the path stored in it,
    // so this also proves that the saved path leads to the saved radar data.
    ASSERT_TRUE(back.load(kSys));
    EXPECT_EQ(sysJson(back), sysJson(defaults));
    EXPECT_EQ(radarJson(back), radarJson(defaults));

    // QJsonObject keeps its keys sorted, so the written order is alphabetical whatever order the
    // sections were inserted in. Comparing the complete list also catches a key that is added or
    // dropped.
    EXPECT_EQ(
        topLevelKeys(m_work.read(kRadar)),
        QStringList({"dataPortEnable", "dataRecordEnable", "display", "fpgaVersion", "globalMasks",
                     "outputTranslation", "polygonZones", "radarConfigVersion", "radars", "wayPoints"}));
    EXPECT_EQ(topLevelKeys(m_work.read(kSys)), QStringList({"application", "sysConfigVersion"}));
    EXPECT_TRUE(m_work.readJson(kRadar).value("polygonZones").isArray());
}

TEST_F(ConfigFile, SystemFileReaderTable) {
    const Config live = defaultConfig();
    const QJsonObject valid = sysJson(live);
    const QJsonObject app = valid.value("application").toObject();
    struct Case {
        const char* what;
        QByteArray text; // empty: no file at all
        bool accepted;
        QStringList logged; // every line the load logs
    };
    auto text = [](const QJsonObject& o) { return QJsonDocument(o).toJson(); };
    // Changes one path inside an otherwise valid "application" object, so a rejection can only
    // come from that path.
    auto withPath = [&](const char* key, const QString& path) {
        return text(withKey(valid, "application", withKey(app, key, path)));
    };
    const QString unusable = "WARN : SysConfig file ../SysConfig.json is unusable: ";
    auto key = [&](const char* name) { return unusable + "missing or invalid key \"" + name + "\""; };
    QByteArray huge = text(valid);
    // Pads with trailing spaces, which JSON allows, to exactly one byte over the limit: 4194305
    // bytes against 4194304. The text still parses, so only the size check can reject it.
    huge.append(QByteArray(Config::MAX_FILE_BYTES + 1 - huge.size(), ' '));
    // The offsets follow from the texts: the cut-off object is 22 bytes long and the error is
    // reported at its end, offset 22. The "empty" case holds one space because an empty array
    // means that no file is written. Rejected paths that hold control characters must appear
    // escaped, a line break as \x0a, so that a path cannot start a log line of its own.
    const std::vector<Case> cases = {
        {"any version text", text(withKey(valid, "sysConfigVersion", "0.9")), true, {}},
        {"version as a number",
         text(withKey(valid, "sysConfigVersion", 1.3)),
         false,
         {key("sysConfigVersion")}},
        {"application missing", text(withoutKey(valid, "application")), false, {key("application")}},
        {"application an array",
         text(withKey(valid, "application", QJsonArray())),
         false,
         {key("application")}},
        {"application record refused",
         text(withKey(valid, "application", withoutKey(app, "title"))),
         false,
         {key("title")}},
        {"not JSON",
         QByteArray("{ \"sysConfigVersion\": "),
         false,
         {unusable + "not valid JSON: unterminated object at offset 22"}},
        {"empty", QByteArray(" "), false, {unusable + "not valid JSON: illegal value at offset 1"}},
        {"not an object", QByteArray("[]"), false, {unusable + "not a JSON object"}},
        {"far larger than any configuration, even if valid",
         huge,
         false,
         {unusable + "larger than 4194304 bytes"}},
        {"radar path not a .json file",
         withPath("radarConfigPath", "../SysConfig.ini"),
         false,
         {"WARN : Radar config path is not a .json file: ../SysConfig.ini", key("radarConfigPath")}},
        {"live path backup not a .json file",
         withPath("radarConfigPathBackup", "../bin/vidara"),
         false,
         {"WARN : Radar config path is not a .json file: ../bin/vidara", key("radarConfigPathBackup")}},
        {"radar path with a line break",
         withPath("radarConfigPath", "../x\nWARN : forged.json"),
         false,
         {"WARN : Radar config path holds a control character: ../x\\x0aWARN : forged.json",
          key("radarConfigPath")}},
        {"radar path with a NUL",
         withPath("radarConfigPath", QString("../SysConfig.json") + QChar(0) + ".json"),
         false,
         {"WARN : Radar config path holds a control character: ../SysConfig.json\\x00.json",
          key("radarConfigPath")}},
        {"no file", QByteArray(), false, {"WARN : Failed to open SysConfig file to load: ../SysConfig.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case wrote; otherwise the "no file" case would load a leftover
        // file.
        QFile::remove(m_work.path(kSys));
        if (!c.text.isEmpty()) {
            m_work.write(kSys, c.text);
        }
        const int linesBefore = m_work.logLines().size();
        // The markers set below differ from both the file and the defaults, so an accepted load
        // must overwrite them and a refused one must leave them.
        Config record = nonDefaultConfig();
        record.sysConfigVersion = QStringLiteral("before");
        record.application.title = QStringLiteral("before");
        const Config before = record;

        EXPECT_EQ(record.loadSysConfig(kSys), c.accepted);
        EXPECT_EQ(m_work.logLines().mid(linesBefore), c.logged);
        if (c.accepted) {
            // Holds for the file with version "0.9" as well: the key has to be a string, but the
            // record ends up with the current version and not the one in the file.
            EXPECT_EQ(record.sysConfigVersion, "1.3.0");
            EXPECT_EQ(record.application.title, live.application.title);
        } else {
            // A refused file must not leave a mix of old and new values, even when the fault is
            // found only inside the "application" object.
            EXPECT_EQ(sysJson(record), sysJson(before));
        }
    }
}

TEST_F(ConfigFile, MissingTopLevelRadarKeyLeavesRecordUnchanged) {
    const QJsonObject valid = radarJson(defaultConfig());
    // Lists only required keys. "globalMasks", "outputTranslation" and "polygonZones" are left out
    // because a radar configuration without them is still accepted, as
    // OptionalSectionsFallBackToDefaults shows.
    const std::vector<std::pair<const char*, QJsonValue>> wrongType = {
        {"radarConfigVersion", 1}, {"fpgaVersion", true},   {"display", QJsonArray()},
        {"dataRecordEnable", 1},   {"dataPortEnable", "x"}, {"wayPoints", QJsonObject()},
        {"radars", QJsonObject()},
    };
    for (const auto& [key, bad] : wrongType) {
        // Runs each key twice, once removed and once with a value of the wrong JSON type, which
        // makes 14 inputs from the 7 keys. Both faults must be treated alike.
        for (const QJsonObject& input : {withoutKey(valid, key), withKey(valid, key, bad)}) {
            SCOPED_TRACE(std::string(key) +
                         (input.contains(QLatin1String(key)) ? " of the wrong type" : " missing"));
            const int linesBefore = m_work.logLines().size();
            Config record = nonDefaultConfig();
            EXPECT_FALSE(record.readRadarConfig(input));
            // The other keys in the input are valid and differ from the record in places, so a
            // reader that stored sections as it went along would be caught here.
            EXPECT_EQ(radarJson(record), radarJson(nonDefaultConfig()));
            // For these faults the object reader reports only through its return value. The log
            // lines about an unusable file are expected from the functions that load by name.
            EXPECT_EQ(m_work.logLines().size(), linesBefore);
        }
    }
    // The file is read through the same checks.
    m_work.write(kRadar, withoutKey(valid, "radars"));
    Config record = nonDefaultConfig();
    EXPECT_FALSE(record.loadRadarConfig(kRadar));
    EXPECT_EQ(radarJson(record), radarJson(nonDefaultConfig()));

    // An empty name counts as a file that cannot be opened: the load fails with one line, which
    // ends right after the colon.
    const int linesBefore = m_work.logLines().size();
    EXPECT_FALSE(record.loadRadarConfig(QString()));
    EXPECT_EQ(m_work.logLines().mid(linesBefore),
              QStringList{"WARN : Failed to open RadarConfig file to load: "});
}

TEST_F(ConfigFile, ListCountsAreChecked) {
    const QJsonObject valid = radarJson(defaultConfig());
    const QJsonArray wayPoints = valid.value("wayPoints").toArray();
    const QJsonArray radars = valid.value("radars").toArray();
    // Holds 33 zones, one more than a file may have, so the cases below can take 32 for the
    // accepted limit and 33 for the first refused count.
    QJsonArray zones;
    for (int i = 0; i < 33; ++i) {
        zones.append(zoneJson(i));
    }
    // Ends just before the key name, so each case appends the quoted key that the load is expected
    // to blame.
    const QString unusable =
        "WARN : RadarConfig file ../RadarConfig/RadarConfig.json is unusable: missing or invalid key ";
    struct Case {
        const char* what;
        int wayPoints, radars, zones;
        bool accepted;
        QStringList logged;
    };
    // With 3 way points and 3 radars both shortages are logged, but the closing line names only
    // "wayPoints", the first fault. Way points and radars have a minimum of 4 and may exceed it,
    // while zones may be absent and have a maximum of 32.
    const std::vector<Case> cases = {
        {"3 way points",
         3,
         4,
         0,
         false,
         {"ERROR: Insufficient waypoints (3) in radar config", unusable + "\"wayPoints\""}},
        {"4 way points, 5 radars", 4, 5, 0, true, {}},
        {"3 of each, both reported in reading order",
         3,
         3,
         0,
         false,
         {"ERROR: Insufficient waypoints (3) in radar config",
          "ERROR: Insufficient radars (3) in radar config", unusable + "\"wayPoints\""}},
        {"6 way points", 6, 4, 0, true, {}},
        {"32 polygon zones", 4, 4, 32, true, {}},
        {"33 polygon zones",
         4,
         4,
         33,
         false,
         {"ERROR: Too many polygonZones (33) in radar config", unusable + "\"polygonZones\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject input = withKey(valid, "wayPoints", firstOf(wayPoints, c.wayPoints));
        input.insert("radars", firstOf(radars, c.radars));
        input.insert("polygonZones", firstOf(zones, c.zones));
        m_work.write(kRadar, input);

        const int linesBefore = m_work.logLines().size();
        Config record = defaultConfig();
        EXPECT_EQ(record.loadRadarConfig(kRadar), c.accepted);
        EXPECT_EQ(m_work.logLines().mid(linesBefore), c.logged);
        // The lists hold the file's counts even after a refusal: with 3 way points the record ends
        // with 3, not the 4 it started with. Unlike a missing top-level key, a bad count is found
        // after the lists are read, so callers cannot rely on the old record surviving a failed
        // load.
        EXPECT_EQ(record.wayPoints.size(), c.wayPoints);
        EXPECT_EQ(record.radars.size(), c.radars);
        EXPECT_EQ(record.polygonZones.size(), c.zones);
        if (c.accepted) {
            EXPECT_EQ(record.radarConfigVersion, "1.17.0");
            // With no zones the index is -1, for which value() returns a default zone with an
            // empty name instead of failing. With 32 zones the last name is "Z31", which shows
            // that order was kept.
            EXPECT_EQ(record.polygonZones.value(c.zones - 1).name,
                      c.zones ? QStringLiteral("Z%1").arg(c.zones - 1) : "");
        }
    }
}

TEST_F(ConfigFile, ReadingStopsAtTheFirstInvalidElement) {
    // A thousand radars that each log a fault: only the first is read, the rest only counted.
    QJsonObject input = radarJson(defaultConfig());
    // QJson objects are copied out by value, so the changed "general" has to be put back into the
    // radar, and the radars into the input, for the fault to reach the file.
    QJsonObject radar = input.value("radars").toArray().at(0).toObject();
    QJsonObject general = radar.value("general").toObject();
    general.insert("productMode", 7);
    radar.insert("general", general);
    QJsonArray radars;
    for (int i = 0; i < 1000; ++i) {
        radars.append(radar);
    }
    input.insert("radars", radars);
    m_work.write(kRadar, input);
    // Guards the test itself: a file over the size limit would be refused before any radar was
    // read, and the check for an early stop would prove nothing.
    ASSERT_LT(m_work.read(kRadar).size(), Config::MAX_FILE_BYTES);

    const int linesBefore = m_work.logLines().size();
    Config record = nonDefaultConfig();
    EXPECT_FALSE(record.loadRadarConfig(kRadar));
    EXPECT_EQ(m_work.logLines().mid(linesBefore),
              QStringList({"ERROR: Invalid productMode (7) in radar config",
                           "WARN : RadarConfig file ../RadarConfig/RadarConfig.json is unusable: missing or "
                           "invalid key \"productMode\""}));
    // One entry may remain from the radar that failed. A larger list would mean that reading went
    // on past the fault.
    EXPECT_LE(record.radars.size(), 1);
}

// Numbers are read per field: a fraction or a number beyond the signed 32-bit range reads as 0, a negative
// one in an unsigned field is its two's complement, and only a value that its field cannot hold reads as
// 0 with an ERROR line and a note. Whatever the number, the rest of the file is used and the file stays
// as it was.
TEST_F(ConfigFile, NumbersAreReadPerFieldAndTheRestOfTheFileIsUsed) {
    Config files = nonDefaultConfig();
    ZoneMaskConfig mask;
    mask.name = QStringLiteral("Mast");
    mask.maskType = 1;
    // Two equal masks let the case that breaks element 1 show that element 0 of the same list
    // keeps its value.
    files.radars[2].zoneMasks = {mask, mask};
    const QJsonObject valid = radarJson(files);
    const QString zeroLine =
        QStringLiteral("ERROR: Out of range %1 in config: it does not fit its field and reads as 0");

    struct Case {
        const char* what;
        QStringList path;
        const char* key;
        QJsonValue value;
        std::function<void(const Config&)> check;
        const char* note; // "key (number)" when the value is named to the operator
    };
    // The first three cases are converted without a note: 12.5 is a fraction, 3e9 exceeds
    // 2147483647, and -3 becomes 4294967296 - 3, or 0xFFFFFFFD. The other four give an integer or
    // float that its field cannot hold: 70000 is above 65535, 300 above 255, -129 below -128, and
    // 1e39 above the largest float, about 3.4e38. Digits in a path are list indexes, so "2" means
    // the third radar.
    const std::vector<Case> cases = {
        {"a fraction",
         {"display"},
         "trackTailSec",
         12.5,
         [](const Config& c) { EXPECT_EQ(c.display.trackTailSec, 0u); },
         nullptr},
        {"a value beyond int32",
         {"display", "classifier"},
         "classDeclarationThreshold",
         3e9,
         [](const Config& c) { EXPECT_EQ(c.display.classifier.classDeclarationThreshold, 0u); },
         nullptr},
        {"a negative unsigned value",
         {"globalMasks"},
         "clutterMaskWidth",
         -3,
         [](const Config& c) { EXPECT_EQ(c.globalMasks.clutterMaskWidth, 0xFFFFFFFDu); },
         nullptr},
        {"a port of 70000",
         {"outputTranslation"},
         "talvexPort",
         70000,
         [](const Config& c) {
             // The neighbouring port is checked too, because only the field that does not fit may
             // turn into 0, not its whole section.
             EXPECT_EQ(c.outputTranslation.talvexPort, 0);
             EXPECT_EQ(c.outputTranslation.brenvoPort, 55556);
         },
         "talvexPort (70000)"},
        {"a byte field of 300",
         {"radars", "2", "zoneMasks", "1"},
         "maskType",
         300,
         [](const Config& c) {
             // A failing ASSERT leaves only this lambda, not the test, but that is enough to keep
             // the indexing below from running on a list that is too short.
             ASSERT_EQ(c.radars[2].zoneMasks.size(), 2);
             EXPECT_EQ(c.radars[2].zoneMasks[0].maskType, 1);
             EXPECT_EQ(c.radars[2].zoneMasks[1].maskType, 0);
             EXPECT_EQ(c.radars[2].zoneMasks[1].name, "Mast");
         },
         "maskType (300)"},
        {"a signed byte of -129",
         {"dataPortEnable"},
         "rvmapRadarNum",
         -129,
         [](const Config& c) { EXPECT_EQ(c.dataPortEnable.rvmapRadarNum, 0); },
         "rvmapRadarNum (-129)"},
        {"a float beyond single precision",
         {"radars", "1", "physical"},
         "altitudeMeter",
         1e39,
         [](const Config& c) {
             EXPECT_EQ(c.radars[1].physical.altitudeMeter, 0.0f);
             EXPECT_EQ(c.radars[1].physical.headingDegree, 10.0f);
         },
         "altitudeMeter (1e+39)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case so that the load starts from a known system file, whose
        // default radar path leads to the altered radar file.
        m_work.write(kSys, sysJson(files));
        m_work.write(kRadar, withValueAt(valid, c.path, c.key, c.value));
        const QByteArray before = m_work.read(kRadar);
        const QByteArray sysBefore = m_work.read(kSys);

        const int linesBefore = m_work.logLines().size();
        Config record;
        QString problem;
        QStringList zeroed;
        // A value read as 0 does not make the load fail: the result is true and `problem` stays
        // empty, so `zeroed` is the only output argument through which the caller learns of it.
        ASSERT_TRUE(record.load(kSys, &problem, &zeroed));
        c.check(record);
        EXPECT_TRUE(problem.isEmpty());
        EXPECT_EQ(zeroed, c.note ? QStringList{c.note} : QStringList());
        EXPECT_EQ(m_work.logLines().mid(linesBefore),
                  c.note ? QStringList{zeroLine.arg(QLatin1String(c.note))} : QStringList());
        // The rest of the set-up is the file's.
        EXPECT_EQ(record.radarConfigVersion, "1.17.0");
        EXPECT_EQ(record.fpgaVersion, "B1b");
        EXPECT_EQ(record.globalMasks.rcsMin, -7);
        EXPECT_EQ(record.wayPoints[0].label, "Keep");
        EXPECT_EQ(record.radars.size(), 4);
        EXPECT_EQ(record.radars[1].general.label, "Kept");
        EXPECT_EQ(record.outputTranslation.translation, "NMEA");
        // Loading must not write corrected numbers back, so both files are compared byte for byte.
        EXPECT_EQ(m_work.read(kRadar), before);
        EXPECT_EQ(m_work.read(kSys), sysBefore);
    }
}

// Unsigned values are written as signed 32-bit integers and narrow fields within their range, so a file
// the writer made reads back equal, even at the edges of every field.
TEST_F(ConfigFile, WrittenFilesReadBackEqualAtTheEdgesOfEveryField) {
    Config edges = nonDefaultConfig();
    // Reading sets this to the current version, so leaving "keep" from nonDefaultConfig() would
    // make the final JSON comparison fail for a reason unrelated to the edges.
    edges.radarConfigVersion = QString::fromLatin1(Config::RADAR_CONFIG_VERSION);
    // As a signed 32-bit integer this is -1, which is what the file holds. Reading -1 into the
    // unsigned field gives 0xFFFFFFFF again.
    edges.application.logLevel = 0xFFFFFFFFu;
    // The only bit set is the sign bit, so the signed form is the smallest 32-bit integer,
    // -2147483648.
    edges.display.trackTailSec = 0x80000000u;
    edges.display.classifier.classDeclarationThreshold = 0xFFFFFFFEu;
    edges.display.trackFiltering.trackFilterConf = 0xFFFFFFFFu;
    edges.display.trackFiltering.trackFilterVelMax = 3e38f;
    edges.globalMasks.clutterMaskWidth = 0xFFFFFFFFu;
    edges.globalMasks.aglMin = INT32_MIN;
    edges.dataPortEnable.rvmapRadarNum = -128;
    edges.outputTranslation.talvexPort = 65535;
    edges.outputTranslation.classificationThreshold = 65535;
    edges.outputTranslation.taRadarAltitudes = {std::numeric_limits<float>::max(),
                                                -std::numeric_limits<float>::max()};
    edges.radars[0].general.operationMode = 127;
    edges.radars[0].channel.freqChannel = -128;
    edges.radars[0].physical.latitude = -std::numeric_limits<float>::max();
    ZoneMaskConfig mask;
    mask.name = QStringLiteral("Edge");
    mask.maskType = 255;
    mask.rangeMax = INT32_MAX;
    edges.radars[3].zoneMasks = {mask};
    ASSERT_TRUE(QDir().mkpath(Config::radarConfigFolder()));
    ASSERT_TRUE(edges.save(kSys));
    // Looks at the stored number directly, because a round trip alone would also pass if writer
    // and reader agreed on some other form.
    EXPECT_EQ(m_work.readJson(kSys).value("application").toObject().value("logLevel").toDouble(), -1.0);
    EXPECT_EQ(m_work.readJson(kRadar).value("globalMasks").toObject().value("clutterMaskWidth").toDouble(),
              -1.0);
    // Kept from the first save, since the save at the end of the test overwrites both files.
    const QByteArray sysText = m_work.read(kSys);
    const QByteArray radarText = m_work.read(kRadar);

    const int linesBefore = m_work.logLines().size();
    Config back;
    QStringList zeroed;
    ASSERT_TRUE(back.load(kSys, nullptr, &zeroed));
    EXPECT_TRUE(zeroed.isEmpty()) << zeroed.join(", ").toStdString();
    EXPECT_EQ(m_work.logLines().mid(linesBefore), QStringList());
    EXPECT_EQ(back.application.logLevel, 0xFFFFFFFFu);
    EXPECT_EQ(back.display.trackTailSec, 0x80000000u);
    EXPECT_EQ(back.globalMasks.clutterMaskWidth, 0xFFFFFFFFu);
    EXPECT_EQ(back.outputTranslation.talvexPort, 65535);
    EXPECT_EQ(back.radars[3].zoneMasks.value(0).maskType, 255);
    EXPECT_EQ(back.radars[0].physical.latitude, -std::numeric_limits<float>::max());
    EXPECT_EQ(sysJson(back), sysJson(edges));
    EXPECT_EQ(radarJson(back), radarJson(edges));

    // Saved again, the files come out byte for byte the same.
    ASSERT_TRUE(back.save(kSys));
    EXPECT_EQ(m_work.read(kSys), sysText);
    EXPECT_EQ(m_work.read(kRadar), radarText);
}

TEST_F(ConfigFile, RadarConfigPathRules) {
    // The ending is compared without regard to case and must come last, so ".JSON" passes and
    // ".json.bak" does not. Control characters are refused in the low range, at 0x7f and at 0x85,
    // while accented letters are allowed. The NUL is added as a QChar because one inside a plain
    // literal would end the text there.
    const struct {
        QString path;
        bool accepted;
    } cases[] = {
        {"../RadarConfig/RadarConfig.json", true},
        {"C:/export/RadarConfig_2025-03-07T091502.JSON", true},
        {"../RadarConfig/RadarConfig.json.bak", false},
        {"", false},
        {QString("../a") + QChar(0) + ".json", false},
        {"../a\r.json", false},
        {"../a\t.json", false},
        {QString("../a") + QChar(0x7f) + ".json", false},
        {QString("../a") + QChar(0x85) + ".json", false},
        {QString::fromUtf8("../Radar \xc3\xa9t\xc3\xa9.json"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Config::isRadarConfigPath(c.path), c.accepted) << Config::logText(c.path).constData();
    }
}

TEST_F(ConfigFile, OptionalSectionsFallBackToDefaults) {
    QJsonObject input = radarJson(defaultConfig());
    // One optional section has the wrong type and two are missing; both must give defaults without
    // failing the read.
    input.insert("globalMasks", QJsonArray());
    input.remove("outputTranslation");
    input.remove("polygonZones");
    input.insert("radarConfigVersion", "0.1");

    Config record = nonDefaultConfig();
    // Gives the record a zone beforehand, so the empty list expected below shows that a missing
    // section clears old entries and does not merely leave them.
    record.polygonZones.append(PolygonZoneConfig());
    ASSERT_TRUE(record.readRadarConfig(input));
    EXPECT_EQ(record.radarConfigVersion, "1.17.0");
    EXPECT_TRUE(record.globalMasks == defaultConfig().globalMasks);
    QJsonObject translation, defaultTranslation;
    record.outputTranslation.toJson(translation);
    defaultConfig().outputTranslation.toJson(defaultTranslation);
    EXPECT_EQ(translation, defaultTranslation);
    EXPECT_TRUE(record.polygonZones.isEmpty());

    ASSERT_TRUE(QDir().mkpath(Config::radarConfigFolder()));
    ASSERT_TRUE(record.saveRadarConfig(kRadar));
    // No zones are written as an empty array, not left out, so the key is present in the saved
    // file.
    EXPECT_EQ(m_work.readJson(kRadar).value("polygonZones"), QJsonValue(QJsonArray()));
}

TEST_F(ConfigFile, PlaybackRadarFileGivesWayToTheLivePath) {
    const QString playback = Config::playbackRadarConfigPath();
    // The part of this name before the first dot is the same as that of a playback file, although
    // the full file name differs.
    const QString playbackOld = Config::radarConfigFolder() + "/RadarConfig_Playback.old.json";
    Config files = defaultConfig();
    // The FPGA version serves as a marker: after a load it tells which of the files the radar data
    // came from.
    files.fpgaVersion = "LIVE";
    m_work.write(kRadar, radarJson(files));
    files.fpgaVersion = "PLAY";
    m_work.write(playback, radarJson(files));
    m_work.write(playbackOld, radarJson(files));

    struct Case {
        const char* what;
        QString path, backup;
        const char* loaded;
        bool rewritesSysFile;
    };
    // The switch to the live file needs both a playback name as the radar path and a kept path. If
    // either is absent, the named file is loaded and the system file stays as it was.
    const std::vector<Case> cases = {
        {"playback file with the live path kept", playback, kRadar, "LIVE", true},
        {"playback file without a kept path", playback, "", "PLAY", false},
        {"only the name up to the first dot counts", playbackOld, kRadar, "LIVE", true},
        {"the live file", kRadar, playback, "LIVE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config sys = defaultConfig();
        sys.application.radarConfigPath = c.path;
        sys.application.radarConfigPathBackup = c.backup;
        m_work.write(kSys, sysJson(sys));
        const QByteArray sysBefore = m_work.read(kSys);

        Config record;
        ASSERT_TRUE(record.load(kSys));
        EXPECT_EQ(record.fpgaVersion, c.loaded);
        // files() lists paths relative to the root, so a dated copy beside the system file starts
        // with "SysConfig_" and has no "../" in front.
        const QStringList copies =
            m_work.files().filter(QRegularExpression(QStringLiteral("^SysConfig_.*\\.json$")));
        if (c.rewritesSysFile) {
            EXPECT_EQ(record.application.radarConfigPath, kRadar);
            EXPECT_EQ(
                m_work.readJson(kSys).value("application").toObject().value("radarConfigPath").toString(),
                kRadar);
            // Written only after a byte-identical copy of what it held.
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(m_work.read(QStringLiteral("../") + copies.first()), sysBefore);
            // Deleted so that the next case counts only the copies it makes itself.
            QFile::remove(m_work.path(QStringLiteral("../") + copies.first()));
        } else {
            EXPECT_TRUE(copies.isEmpty());
            EXPECT_EQ(record.application.radarConfigPath, c.path);
            EXPECT_EQ(m_work.read(kSys), sysBefore);
        }
    }
}

TEST_F(ConfigFile, BackupIntoFolderWritesAMatchingPair) {
    Config config = defaultConfig();
    config.fpgaVersion = QStringLiteral("B1b");
    // path() returns a cleaned absolute path, which lets the names built below be compared
    // directly with the radar path that the backup stores.
    const QString folder = m_work.path("../export");
    QString suffix;
    // The trailing slashes must not appear in the resulting names. The call also changes the
    // record: its radar path points at the backup afterwards, so that the saved system file refers
    // to its own partner.
    ASSERT_TRUE(config.backup(folder + "//", suffix));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_\\d{4}-\\d\\d-\\d\\dT\\d{6}$")).match(suffix).hasMatch())
        << suffix.toStdString();

    const QString sysBackup = folder + "/SysConfig" + suffix + ".json";
    const QString radarBackup = folder + "/RadarConfig" + suffix + ".json";
    EXPECT_EQ(config.application.radarConfigPath, radarBackup);
    EXPECT_EQ(m_work.files(),
              QStringList({"export/RadarConfig" + suffix + ".json", "export/SysConfig" + suffix + ".json"}));

    Config back;
    // Loads through the backup alone. The files at the default locations were never written in
    // this test, so nothing else could supply the radar data.
    ASSERT_TRUE(back.load(sysBackup));
    EXPECT_EQ(back.application.radarConfigPath, radarBackup);
    EXPECT_EQ(back.fpgaVersion, "B1b");

    // An empty folder name writes nothing anywhere.
    QString emptySuffix;
    EXPECT_FALSE(config.backup(QString(), emptySuffix));
    // Nothing but slashes must count as an empty folder name too, and not as the root of the file
    // system.
    EXPECT_FALSE(config.backup(QStringLiteral("//"), emptySuffix));
    EXPECT_EQ(m_work.files().size(), 2);
}

TEST_F(ConfigFile, BackupOriginalsCopiesWhatExists) {
    // Nothing there: no copies, but the radar folder is made.
    Config config = defaultConfig();
    EXPECT_TRUE(config.backupOriginals().isEmpty());
    EXPECT_TRUE(QFileInfo(Config::radarConfigFolder()).isDir());

    m_work.write(kSys, QByteArray("sys"));
    m_work.write(kRadar, QByteArray("radar"));
    // The system copy comes first and the radar copy second. The contents are not JSON, so this
    // also shows that copying does not depend on the files being valid.
    const QStringList copies = config.backupOriginals();
    ASSERT_EQ(copies.size(), 2);
    static const QRegularExpression sysName(
        QStringLiteral("^\\.\\./SysConfig_\\d{4}-\\d\\d-\\d\\dT\\d{6}\\.json$"));
    static const QRegularExpression radarName(
        QStringLiteral("^\\.\\./RadarConfig/RadarConfig_\\d{4}-\\d\\d-\\d\\dT\\d{6}\\.json$"));
    EXPECT_TRUE(sysName.match(copies[0]).hasMatch()) << copies[0].toStdString();
    EXPECT_TRUE(radarName.match(copies[1]).hasMatch()) << copies[1].toStdString();
    EXPECT_EQ(m_work.read(copies[0]), "sys");
    EXPECT_EQ(m_work.read(copies[1]), "radar");
}

TEST_F(ConfigFile, BackupOriginalsNeverReplacesAnEarlierBackup) {
    m_work.write(kSys, QByteArray("sys"));
    m_work.write(kRadar, QByteArray("radar"));
    // Whatever second the call falls in, its backup names are taken already.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Takes the names for the current second and the two after it, so the call still meets a used
    // name if the clock ticks over before it runs.
    for (int s = 0; s < 3; ++s) {
        const QString suffix = now.addSecs(s).toString(QString::fromLatin1(Config::BACKUP_SUFFIX_FORMAT));
        taken << "../SysConfig" + suffix + ".json"
              << "../RadarConfig/RadarConfig" + suffix + ".json";
    }
    for (const QString& path : taken) {
        m_work.write(path, QByteArray("earlier"));
    }
    QStringList kept;
    const QStringList copies = defaultConfig().backupOriginals(&kept);
    EXPECT_TRUE(kept.isEmpty()) << kept.join('\n').toStdString();
    ASSERT_EQ(copies.size(), 2);
    // When the dated name is taken, a number is added before the ending, as in "_1.json". The date
    // and time part is matched loosely because the second is not known.
    EXPECT_TRUE(QRegularExpression("^\\.\\./SysConfig_[-0-9T]+_1\\.json$").match(copies[0]).hasMatch())
        << copies[0].toStdString();
    EXPECT_EQ(m_work.read(copies[0]), "sys");
    EXPECT_EQ(m_work.read(copies[1]), "radar");
    for (const QString& path : taken) {
        EXPECT_EQ(m_work.read(path), "earlier") << path.toStdString();
    }
}

TEST_F(ConfigFile, CopyFileTable) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString source, destination;
        bool overwrite;
        bool copied;
        QByteArray destinationAfter; // "<dir>" for a directory left in place, empty for no file
    };
    const QString a = "../a.json", b = "../b.json";
    // Returns a preparation step that runs later, inside the loop, so the inner lambda captures
    // its values by copy; the arguments of this call are gone by then. A null pointer means that
    // the file should not exist.
    auto files = [this, a, b](const char* source, const char* destination) {
        return [this, a, b, source, destination] {
            QFile::remove(m_work.path(a));
            QFile::remove(m_work.path(b));
            // Removing a file does not remove a folder, so the folder that one case leaves at the
            // destination needs this separate step.
            QDir(m_work.path(b)).removeRecursively();
            if (source) {
                m_work.write(a, QByteArray(source));
            }
            if (destination) {
                m_work.write(b, QByteArray(destination));
            }
        };
    };
    // "../bin/../a.json" is the source itself under another name. With overwrite set, clearing the
    // destination first would destroy the only copy, so the call must succeed and leave the
    // content as it is. In the same way, a missing source must not cost the existing destination.
    const std::vector<Case> cases = {
        {"fresh destination", files("new", nullptr), a, b, false, true, "new"},
        {"destination kept without overwrite", files("new", "old"), a, b, false, false, "old"},
        {"destination replaced with overwrite", files("new", "old"), a, b, true, true, "new"},
        {"same file by another name", files("same", nullptr), a, "../bin/../a.json", true, true, "same"},
        {"missing source keeps the destination", files(nullptr, "old"), a, b, true, false, "old"},
        {"two missing files", files(nullptr, nullptr), a, b, true, false, ""},
        {"destination is a folder",
         [&] {
             files("new", nullptr)();
             QDir().mkpath(m_work.path(b));
         },
         a, b, true, false, "<dir>"},
        {"destination folder missing", files("new", nullptr), a, "../none/b.json", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        EXPECT_EQ(Config::copyFile(c.source, c.destination, c.overwrite), c.copied);
        if (c.destinationAfter == "<dir>") {
            EXPECT_TRUE(QFileInfo(m_work.path(c.destination)).isDir());
        } else {
            // read() gives an empty array for a file that cannot be opened, which is why an empty
            // expectation stands for no file.
            EXPECT_EQ(m_work.read(c.destination), c.destinationAfter);
        }
        if (c.source == a && m_work.exists(a)) {
            EXPECT_NE(m_work.read(a), QByteArray()); // the source is never touched
        }
    }
    // Nothing is left behind by the failed copies.
    EXPECT_EQ(m_work.files(), QStringList({"a.json"}));
}

TEST_F(ConfigFile, FailedWriteKeepsTheEarlierFiles) {
    Config config = defaultConfig();
    m_work.writeDefaults(config);
    const QByteArray sysBefore = m_work.read(kSys);
    const QByteArray radarBefore = m_work.read(kRadar);

    // A folder where the radar file should be: the system file is not pointed at it.
    config.fpgaVersion = QStringLiteral("B1b");
    config.application.radarConfigPath = QStringLiteral("../RadarConfig/Blocked.json");
    // Creates a folder with the name of the radar file, so that writing a file there must fail.
    ASSERT_TRUE(QDir().mkpath(config.application.radarConfigPath));
    int linesBefore = m_work.logLines().size();
    EXPECT_FALSE(config.save(kSys));
    QStringList lines = m_work.logLines().mid(linesBefore);
    // A single line means that only the radar failure is reported. The unchanged system file below
    // shows that it was not rewritten to point at radar data that was never saved.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("WARN : Failed to")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("RadarConfig file ../RadarConfig/Blocked.json")) << lines[0].toStdString();
    EXPECT_EQ(m_work.read(kSys), sysBefore);

    // A folder where the system file should be: the radar file is written, the failure still reported.
    config.application.radarConfigPath = kRadar;
    ASSERT_TRUE(QDir().mkpath("../SysBlocked.json"));
    linesBefore = m_work.logLines().size();
    EXPECT_FALSE(config.save("../SysBlocked.json"));
    lines = m_work.logLines().mid(linesBefore);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("SysConfig file ../SysBlocked.json")) << lines[0].toStdString();
    // The version set to "B1b" above makes the new radar text differ, which proves that this part
    // was saved although the call returned false.
    EXPECT_NE(m_work.read(kRadar), radarBefore);
    EXPECT_EQ(m_work.read(kSys), sysBefore);
    // Lists only files, so the two blocking folders do not show, while a leftover temporary file
    // would.
    EXPECT_EQ(m_work.files(), QStringList({"RadarConfig/RadarConfig.json", "SysConfig.json"}));
}

TEST(ConfigSingleton, OneInstanceAndOrvelSlots) {
    Config* config = Config::getInstance();
    EXPECT_EQ(Config::getInstance(), config);
    // The instance lives as long as the process, so its contents are copied here and put back at
    // the end. StartsWithNoUsableConfiguration depends on that when both tests run in one process.
    const Config saved = *config;

    config->setDefaults(4, 4);
    config->radars[3].general.productMode = ProductModeId::BRENVO;
    EXPECT_TRUE(isOrvelRadar(3));
    EXPECT_FALSE(isOrvelRadar(0));
    // With 4 radars the last valid index is 3, so 4 is the first one past the end. Such indexes
    // must give false and not read outside the list, and the same goes for index 0 once the list
    // is cleared.
    EXPECT_FALSE(isOrvelRadar(4));
    EXPECT_FALSE(isOrvelRadar(UINT32_MAX));
    config->radars.clear();
    EXPECT_FALSE(isOrvelRadar(0));

    *config = saved;
    EXPECT_EQ(Config::getInstance(), config);
}

TEST(ConfigSingleton, StartsWithNoUsableConfiguration) {
    // Expects the instance as it was constructed, so a test that changes it has to restore it. The
    // lists and the radar path are empty until defaults or a file are loaded, but the output
    // settings already have their text values.
    const Config* config = Config::getInstance();
    EXPECT_TRUE(config->radars.isEmpty());
    EXPECT_TRUE(config->wayPoints.isEmpty());
    EXPECT_TRUE(config->application.radarConfigPath.isEmpty());
    EXPECT_EQ(config->outputTranslation.translation, "CoT");
    EXPECT_EQ(config->outputTranslation.socketType, "TCP");
    EXPECT_EQ(config->outputTranslation.taAltitudeDatum, "ellipsoidal");
}

TEST(ConfigPrint, DumpsEverySectionWithIndent) {
    Config config = defaultConfig();
    config.polygonZones.append(PolygonZoneConfig());
    // Everything printed until the matching Get call goes into the captured text, so only print()
    // may run between the two.
    testing::internal::CaptureStdout();
    config.print(1);
    const QStringList lines =
        QString::fromStdString(testing::internal::GetCapturedStdout()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    // One indent level is four spaces, so the argument 1 puts top-level lines at column 4.
    EXPECT_EQ(lines[0], "    sysConfigVersion:     1.3.0");
    EXPECT_EQ(lines[1], "    radarConfigVersion:   1.17.0");
    EXPECT_EQ(lines[2], "    fpgaVersion:          A1a");
    for (const char* heading :
         {"application", "display", "globalMasks", "dataRecordEnable", "dataPortEnable", "outputTranslation",
          "wayPoints", "radars", "radar[0]:", "radar[3]:", "polygonZones", "polygonZone[0]:"}) {
        // Compares whole lines, so a heading with a different indent or with extra text after it
        // does not count.
        EXPECT_TRUE(lines.contains(QStringLiteral("    ") + heading)) << heading;
    }
    EXPECT_FALSE(lines.contains("    radar[4]:"));
    // Each record's own lines sit one level deeper than its heading.
    const int app = lines.indexOf("    application");
    // If the heading were missing, `app` would be -1 and this would look at the first line, which
    // is the version; the check would then fail without indexing outside the list.
    EXPECT_TRUE(lines.value(app + 1).startsWith("        title:")) << lines.value(app + 1).toStdString();
}
