/*
 * Checks how the radar record and its sections are read from JSON, given defaults, compared,
 * written back and printed. Fixture builders produce a valid object for each section, and
 * radarFixture joins them into a whole record. The table tests hand runTable a fixture, a record
 * holding defaults and rows that edit the fixture, each row stating whether the read succeeds and
 * often which values result. Three outcomes recur: the read is refused, one field reads as 0, or a
 * group of fields falls back to its defaults. Round-trip and print tests start from defaults or
 * from the same fixtures.
 */
#include "ConfigTestSupport.h"
#include "common/LogCapture.h"
#include "config/RadarConfig.h"

#include <cmath>

using namespace kelda;
using namespace kelda::test;

namespace {

// The three auto flags are the exact opposite of their defaults (true, true, false), so a fallback
// to defaults shows in each of them. The two modes are non-zero for the same reason: a mode that
// could not be read comes out as 0, which must not look like the fixture's value.
QJsonObject generalFixture() {
    return json(
        "{'label': 'East', 'ipAddress': '10.0.0.7', 'operationMode': 2, 'productMode': 1,"
        " 'scriptPath': 'run.txt', 'selected': true, 'additionalCmdsEnable': true, 'serialNumber': 'SN42',"
        " 'autoconnect': false, 'autoconfig': false, 'autorun': true}");
}

// Each bound differs from its default, for example -50 against -60 and 1800 against 2000, so a
// check can tell a value that was read from one left by setDefaults. The numbers are whole because
// a fraction in these fields reads as 0.
QJsonObject fovFixture() {
    return json("{'fovAzMinSearchDegree': -50, 'fovAzMaxSearchDegree': 50, 'fovElMinSearchDegree': -20,"
                " 'fovElMaxSearchDegree': 10, 'fovAzMinTrackDegree': -45, 'fovAzMaxTrackDegree': 45,"
                " 'fovElMinTrackDegree': -30, 'fovElMaxTrackDegree': 30, 'minRangeMeter': 25,"
                " 'maxRangeMeter': 1800}");
}

QJsonObject physicalFixture() {
    return json("{'latitude': 48.25, 'longitude': 11.5, 'altitudeMeter': 520.5, 'pitchDegree': 1.5,"
                " 'rollDegree': -0.5, 'headingDegree': 275}");
}

// The vexil values 8, 2 and true differ from their defaults 4, 0 and false. Keep them different,
// or the rows that expect the group to fall back would pass even if the input had been taken.
QJsonObject channelFixture() {
    return json("{'freqChannel': 3, 'tcmChannel': 1, 'tcmEnable': true, 'vexilMaxChannels': 8,"
                " 'vexilChannel': 2, 'vexilEnable': true}");
}

QJsonObject kinematicsFixture() {
    return json("{'position_relative_to_reference_x': 1, 'position_relative_to_reference_y': 2,"
                " 'position_relative_to_reference_z': 3, 'rotation_relative_to_reference_yaw': -45,"
                " 'rotation_relative_to_reference_pitch': 5, 'rotation_relative_to_reference_roll': 0.5}");
}

// A complete mask that the reader accepts. The record tests also repeat it 32 and 33 times to
// reach the limit on the list, so an edit that makes it invalid would turn the 32-mask row into a
// failure and let the 33-mask row pass for the wrong reason.
QJsonObject zoneMaskFixture() {
    return json(
        "{'name': 'M', 'azMin': -10, 'azMax': 10, 'elMin': 0, 'elMax': 5, 'rangeMin': 0, 'rangeMax': 99,"
        " 'velocityMinFloat': -1.5, 'velocityMaxFloat': 1.5, 'rcsMin': -40, 'rcsMax': 0, 'maskIndex': 0}");
}

// Reuses the section fixtures, so the edits used in the section tables, such as removing label or
// minRangeMeter, can be repeated one level down through inSection. The arrays hold one mask and
// two commands, enough to check contents and order.
QJsonObject radarFixture() {
    QJsonObject o;
    o.insert("general", generalFixture());
    o.insert("fov", fovFixture());
    o.insert("physical", physicalFixture());
    o.insert("channel", channelFixture());
    o.insert("zoneMasks", QJsonArray{zoneMaskFixture()});
    o.insert("additionalCmds", QJsonArray{"SET A 1", "SET B 2"});
    o.insert("kinematics", kinematicsFixture());
    return o;
}

// The slot is zero-based and feeds the label, the address and the heading. Returning by value lets
// callers keep the result const.
RadarConfig defaults(unsigned slot) {
    RadarConfig r;
    r.setDefaults(slot);
    return r;
}

// Edits a key of a section inside the radar record.
std::function<void(QJsonObject&)> inSection(const char* section, std::function<void(QJsonObject&)> edit) {
    // The lambda copies edit but keeps only the pointer for section, so the name must outlive the
    // returned function. String literals, as passed below, do.
    return [section, edit](QJsonObject& o) {
        // toObject returns a copy, so the edit does not reach the record until the section is
        // inserted again under the same key. If the section were absent, the copy would start
        // empty and the insert would create it.
        QJsonObject s = o.value(QLatin1String(section)).toObject();
        edit(s);
        o.insert(QLatin1String(section), s);
    };
}

} // namespace

// Slot-dependent defaults follow from the number: slot 1 gives label R2 (slot + 1), a last address
// octet of 11 (10 + slot) and a heading of 10 degrees (10 x slot). The remaining checks pin the
// fixed defaults, with both lists empty.
TEST(RadarConfig, DefaultsOfSlotOne) {
    const RadarConfig r = defaults(1);
    EXPECT_EQ(r.general.label, "R2");
    EXPECT_EQ(r.general.ipAddress, "169.254.1.11");
    EXPECT_EQ(r.general.productMode, ProductModeId::TALVEX);
    EXPECT_TRUE(r.general.autoconnect);
    EXPECT_TRUE(r.general.autoconfig);
    EXPECT_FALSE(r.general.autorun);
    // Comparing the written section as a whole covers the ten bounds at once and also fails if a
    // key is added, dropped or renamed.
    EXPECT_EQ(written(r.fov),
              json("{'fovAzMinSearchDegree': -60, 'fovAzMaxSearchDegree': 60,"
                   " 'fovElMinSearchDegree': -24, 'fovElMaxSearchDegree': 12,"
                   " 'fovAzMinTrackDegree': -60, 'fovAzMaxTrackDegree': 60,"
                   " 'fovElMinTrackDegree': -40, 'fovElMaxTrackDegree': 40, 'minRangeMeter': 21,"
                   " 'maxRangeMeter': 2000}"));
    EXPECT_EQ(r.physical.headingDegree, 10.0f);
    EXPECT_EQ(r.physical.altitudeMeter, 10.0f);
    EXPECT_EQ(r.physical.latitude, RadarPhysicalConfig::DEFAULT_LATITUDE);
    EXPECT_EQ(r.channel.vexilMaxChannels, 4);
    // The f suffix matters: -0.035 has no exact binary form, so the stored float would not equal
    // the double literal.
    EXPECT_EQ(r.kinematics.position_relative_to_reference_x, -0.035f);
    EXPECT_EQ(r.kinematics.position_relative_to_reference_z, -0.255f);
    EXPECT_EQ(r.kinematics.rotation_relative_to_reference_yaw, -90.0f);
    EXPECT_EQ(r.kinematics.rotation_relative_to_reference_roll, 90.0f);
    EXPECT_TRUE(r.zoneMasks.isEmpty());
    EXPECT_TRUE(r.additionalCmds.isEmpty());
    // A second slot shows that the values really depend on the argument: 3 gives R4, octet 13 and
    // heading 30.
    EXPECT_EQ(defaults(3).general.label, "R4");
    EXPECT_EQ(defaults(3).general.ipAddress, "169.254.1.13");
    EXPECT_EQ(defaults(3).physical.headingDegree, 30.0f);
}

// The reader treats keys unequally. A missing label, or a wrong type for ipAddress, selected or
// operationMode, refuses the section, while a missing or mistyped productMode, serialNumber,
// scriptPath or additionalCmdsEnable reads as zero, empty or false. An operationMode of the right
// type whose value cannot be held, such as 2.5 or 3e9, also becomes 0 without a refusal.
TEST(RadarGeneralConfig, ReaderTable) {
    using R = RadarGeneralConfig;
    R before;
    before.setDefaults(0);
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& g) {
             EXPECT_EQ(g.label, "East");
             EXPECT_EQ(g.ipAddress, "10.0.0.7");
             EXPECT_EQ(g.operationMode, 2);
             // The stored numbers map as 0 to TALVEX, 1 to MIRAXA and 2 to BRENVO. The rows with 3
             // and -1 sit just outside that range and are refused, whereas text or a missing key
             // becomes 0 and therefore the valid TALVEX.
             EXPECT_EQ(g.productMode, ProductModeId::MIRAXA);
             EXPECT_EQ(g.scriptPath, "run.txt");
             EXPECT_TRUE(g.selected);
             EXPECT_TRUE(g.additionalCmdsEnable);
             EXPECT_EQ(g.serialNumber, "SN42");
             EXPECT_FALSE(g.autoconnect);
             EXPECT_FALSE(g.autoconfig);
             EXPECT_TRUE(g.autorun);
         }},
        {"label missing", without("label"), false, nullptr, true},
        {"ipAddress a number", with("ipAddress", 10), false, nullptr, true},
        {"selected as text", with("selected", "true"), false, nullptr, true},
        {"operationMode as text", with("operationMode", "2"), false, nullptr, true},
        {"operationMode with a fraction reads as 0", with("operationMode", 2.5), true,
         [](const R& g) { EXPECT_EQ(g.operationMode, 0); }},
        {"operationMode that does not fit 8 bits reads as 0", with("operationMode", 200), true,
         [](const R& g) {
             // The field holds -128 to 127. Plain truncation would turn 200 into 200 - 256 = -56,
             // so 0 proves that the range is checked first. The next two checks show that the
             // fields around it still take their input.
             EXPECT_EQ(g.operationMode, 0);
             EXPECT_EQ(g.label, "East");
             EXPECT_EQ(g.productMode, ProductModeId::MIRAXA);
         }},
        {"operationMode beyond the signed 32-bit range reads as 0", with("operationMode", 3e9), true,
         [](const R& g) { EXPECT_EQ(g.operationMode, 0); }},
        {"operationMode -128 fits", with("operationMode", -128), true,
         [](const R& g) { EXPECT_EQ(g.operationMode, -128); }},
        {"productMode 2", with("productMode", 2), true,
         [](const R& g) { EXPECT_EQ(g.productMode, ProductModeId::BRENVO); }},
        {"productMode 3", with("productMode", 3), false},
        {"productMode -1", with("productMode", -1), false},
        {"productMode as text reads as 0", with("productMode", "2"), true,
         [](const R& g) { EXPECT_EQ(g.productMode, ProductModeId::TALVEX); }},
        {"productMode missing reads as 0", without("productMode"), true,
         [](const R& g) { EXPECT_EQ(g.productMode, ProductModeId::TALVEX); }},
        {"serialNumber missing reads as empty", without("serialNumber"), true,
         [](const R& g) { EXPECT_TRUE(g.serialNumber.isEmpty()); }},
        {"scriptPath a number reads as empty", with("scriptPath", 5), true,
         [](const R& g) { EXPECT_TRUE(g.scriptPath.isEmpty()); }},
        {"additionalCmdsEnable as text reads as false", with("additionalCmdsEnable", "yes"), true,
         [](const R& g) { EXPECT_FALSE(g.additionalCmdsEnable); }},
        {"autorun missing: the three flags take their defaults", without("autorun"), true,
         [](const R& g) {
             // The three flags are accepted only as a group. Here autoconnect and autoconfig are
             // present as false, yet they come back true because autorun is missing, so a partly
             // filled group never mixes input with defaults.
             EXPECT_TRUE(g.autoconnect);
             EXPECT_TRUE(g.autoconfig);
             EXPECT_FALSE(g.autorun);
         }},
        {"autoconnect as a number: the three flags take their defaults", with("autoconnect", 0), true,
         [](const R& g) {
             EXPECT_TRUE(g.autoconnect);
             EXPECT_FALSE(g.autorun);
         }},
    };
    runTable(generalFixture(), before, rows);
}

// Shows the two ways of handling a bad number side by side: 300 does not fit operationMode, is
// logged and becomes 0 while the read succeeds, whereas 7 names no product mode, is logged and
// makes the read fail.
TEST(RadarGeneralConfig, NumbersThatDoNotFitAreLogged) {
    LogCapture log;
    QJsonObject input = generalFixture();
    input.insert("operationMode", 300);
    RadarGeneralConfig g;
    EXPECT_TRUE(g.fromJson(input));
    EXPECT_EQ(g.operationMode, 0);
    // Puts operationMode back in range so that the second read adds only the productMode message.
    // The capture is not cleared between the reads, so both messages are expected in order.
    input.insert("operationMode", 1);
    input.insert("productMode", 7);
    EXPECT_FALSE(g.fromJson(input));
    EXPECT_EQ(log.lines(),
              (QStringList{"ERROR: Out of range operationMode (300) in config: it does not fit its field and "
                           "reads as 0",
                           "ERROR: Invalid productMode (7) in radar config"}));
}

// An empty serial number leaves its key out instead of storing an empty text. This agrees with the
// reader, which accepts a missing serialNumber and leaves the field empty, so such a record
// survives being written and read again.
TEST(RadarGeneralConfig, EmptySerialNumberIsNotWritten) {
    RadarGeneralConfig g;
    g.setDefaults(0);
    EXPECT_FALSE(written(g).contains("serialNumber"));
    g.serialNumber = "SN1";
    EXPECT_EQ(written(g).value("serialNumber").toString(), "SN1");
    g.productMode = ProductModeId::BRENVO;
    // The mode goes out as its number, the form the reader expects. A name would be read back as 0
    // and silently turn BRENVO into TALVEX.
    EXPECT_EQ(written(g).value("productMode").toInt(), 2);
}

// What counts is the value and not its notation: 60.0 is a whole number and reads as 60, while
// 60.5 reads as 0 instead of being rounded to 60 or 61. A missing key or a text refuses the
// section.
TEST(RadarFovConfig, ReaderTable) {
    using R = RadarFovConfig;
    R before;
    before.setDefaults(0);
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& f) {
             EXPECT_EQ(f.fovAzMinSearchDegree, -50);
             EXPECT_EQ(f.fovElMaxTrackDegree, 30);
             EXPECT_EQ(f.maxRangeMeter, 1800);
         }},
        {"60.5 reads as 0", with("fovAzMaxSearchDegree", 60.5), true,
         [](const R& f) { EXPECT_EQ(f.fovAzMaxSearchDegree, 0); }},
        {"60.0 reads as 60", with("fovAzMaxSearchDegree", 60.0), true,
         [](const R& f) { EXPECT_EQ(f.fovAzMaxSearchDegree, 60); }},
        {"maxRangeMeter missing", without("maxRangeMeter"), false, nullptr, true},
        {"minRangeMeter as text", with("minRangeMeter", "25"), false, nullptr, true},
    };
    runTable(fovFixture(), before, rows);
}

// These fields are floats, so fractions are kept, unlike in the field-of-view section. A missing
// or text value refuses the section.
TEST(RadarPhysicalConfig, ReaderTable) {
    using R = RadarPhysicalConfig;
    R before;
    before.setDefaults(2);
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& p) {
             EXPECT_EQ(p.latitude, 48.25f);
             EXPECT_EQ(p.longitude, 11.5f);
             EXPECT_EQ(p.altitudeMeter, 520.5f);
             EXPECT_EQ(p.pitchDegree, 1.5f);
             EXPECT_EQ(p.rollDegree, -0.5f);
             EXPECT_EQ(p.headingDegree, 275.0f);
         }},
        {"headingDegree missing", without("headingDegree"), false, nullptr, true},
        {"pitchDegree as text", with("pitchDegree", "1"), false, nullptr, true},
    };
    runTable(physicalFixture(), before, rows);
}

// Equality allows a small difference, with a much tighter limit for latitude and longitude than
// for altitude and angles. The pairs bracket each limit: latitude 0.000004 apart is equal but
// 0.00001 is not, and altitude 0.04 apart is equal but 0.05 is not.
TEST(RadarPhysicalConfig, EqualityTolerance) {
    struct Case {
        const char* what;
        std::function<void(RadarPhysicalConfig&)> edit;
        bool equal;
    };
    const Case cases[] = {
        {"latitude 0.000004 apart", [](RadarPhysicalConfig& p) { p.latitude = 0.000004f; }, true},
        {"latitude 0.00001 apart", [](RadarPhysicalConfig& p) { p.latitude = 0.00001f; }, false},
        {"longitude 0.00001 apart", [](RadarPhysicalConfig& p) { p.longitude = 0.00001f; }, false},
        {"altitude 0.04 apart", [](RadarPhysicalConfig& p) { p.altitudeMeter = 0.04f; }, true},
        {"altitude 0.05 apart", [](RadarPhysicalConfig& p) { p.altitudeMeter = 0.05f; }, false},
        {"heading 0.1 apart", [](RadarPhysicalConfig& p) { p.headingDegree = 0.1f; }, false},
        {"roll 0.04 apart", [](RadarPhysicalConfig& p) { p.rollDegree = -0.04f; }, true},
        {"NaN pitch", [](RadarPhysicalConfig& p) { p.pitchDegree = std::nanf(""); }, false},
    };
    // Both sides start from the same constructed record and each case changes one field of the
    // other side, so the value assigned in the case is itself the difference.
    const RadarPhysicalConfig zero;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RadarPhysicalConfig other;
        c.edit(other);
        // The roll case is negative, so the difference has the opposite sign to the other cases
        // and its magnitude must be what is compared. For NaN each ordered comparison is false, so
        // equality has to be phrased as being within the limit; phrased as not exceeding it, a NaN
        // pitch would count as equal.
        EXPECT_EQ(zero == other, c.equal);
    }
}

// freqChannel and tcmEnable are required, and losing either refuses the section. The three vexil
// keys are optional but belong together: if one is missing or has the wrong type, the whole group
// takes its defaults and the read still succeeds.
TEST(RadarChannelConfig, ReaderTableVexilGroup) {
    using R = RadarChannelConfig;
    R before;
    before.setDefaults();
    const auto vexilDefaults = [](const R& c) {
        // freqChannel keeps the fixture's 3, which shows that the fallback is confined to the
        // vexil group and does not reset the whole section.
        EXPECT_EQ(c.freqChannel, 3);
        EXPECT_EQ(c.vexilMaxChannels, 4);
        EXPECT_EQ(c.vexilChannel, 0);
        EXPECT_FALSE(c.vexilEnable);
    };
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& c) {
             EXPECT_EQ(c.freqChannel, 3);
             EXPECT_EQ(c.tcmChannel, 1);
             EXPECT_TRUE(c.tcmEnable);
             EXPECT_EQ(c.vexilMaxChannels, 8);
             EXPECT_EQ(c.vexilChannel, 2);
             EXPECT_TRUE(c.vexilEnable);
         }},
        {"no vexil keys",
         both(both(without("vexilMaxChannels"), without("vexilChannel")), without("vexilEnable")), true,
         vexilDefaults},
        {"two vexil keys only", without("vexilEnable"), true, vexilDefaults},
        {"vexilChannel as text", with("vexilChannel", "2"), true, vexilDefaults},
        {"freqChannel missing", without("freqChannel"), false, nullptr, true},
        {"tcmEnable a number", with("tcmEnable", 1), false, nullptr, true},
        {"freqChannel beyond 8 bits reads as 0", with("freqChannel", 300), true,
         [](const R& c) {
             // 300 exceeds 127, so this field alone becomes 0, where truncation would have given
             // 300 - 256 = 44. The vexil group is unaffected.
             EXPECT_EQ(c.freqChannel, 0);
             EXPECT_EQ(c.tcmChannel, 1);
             EXPECT_EQ(c.vexilMaxChannels, 8);
         }},
        {"vexilMaxChannels beyond 8 bits reads as 0, the group is still taken", with("vexilMaxChannels", 128),
         true,
         [](const R& c) {
             // 128 is the first value above the field's range. It is still a number, so the group
             // counts as complete: the field becomes 0, not its default 4, and the other two keep
             // their input.
             EXPECT_EQ(c.vexilMaxChannels, 0);
             EXPECT_EQ(c.vexilChannel, 2);
             EXPECT_TRUE(c.vexilEnable);
         }},
        {"tcmChannel -128 fits", with("tcmChannel", -128), true,
         [](const R& c) { EXPECT_EQ(c.tcmChannel, -128); }},
    };
    runTable(channelFixture(), before, rows);
}

// No field is optional within the rows tried here: a missing yaw or an x given as text refuses the
// section. Leaving out the whole section is different, because the enclosing record then uses the
// defaults.
TEST(KinematicsConfig, ReaderTable) {
    using R = KinematicsConfig;
    R before;
    before.setDefaults();
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& k) {
             EXPECT_EQ(k.position_relative_to_reference_y, 2.0f);
             EXPECT_EQ(k.rotation_relative_to_reference_yaw, -45.0f);
             EXPECT_EQ(k.rotation_relative_to_reference_roll, 0.5f);
         }},
        {"yaw missing", without("rotation_relative_to_reference_yaw"), false, nullptr, true},
        {"x as text", with("position_relative_to_reference_x", "1"), false, nullptr, true},
    };
    runTable(kinematicsFixture(), before, rows);
}

// JSON numbers are doubles, so the float -0.035 is widened before it is written and its rounding
// error becomes visible in the text. The long form is expected, and reading it back gives the same
// float.
TEST(KinematicsConfig, DefaultsAreWrittenAsTheStoredSinglePrecision) {
    KinematicsConfig k;
    k.setDefaults();
    EXPECT_TRUE(fileText(written(k)).contains("\"position_relative_to_reference_x\":-0.03500000014901161"));
}

// At record level general, fov and physical must be present as objects, whereas channel,
// zoneMasks, additionalCmds and kinematics may be absent. Optional does not mean unchecked: a
// section or list that is present but has invalid contents still refuses the record. The last row
// combines a bad productMode with valid kinematics, so the result must accumulate failures and not
// just report the last section read.
TEST(RadarConfig, ReaderTable) {
    using R = RadarConfig;
    const R before = defaults(1);
    const std::vector<Row<R>> rows = {
        {"valid fixture", same(), true,
         [](const R& r) {
             EXPECT_EQ(r.general.label, "East");
             EXPECT_EQ(r.fov.minRangeMeter, 25);
             EXPECT_EQ(r.physical.headingDegree, 275.0f);
             EXPECT_EQ(r.channel.vexilMaxChannels, 8);
             // Must stop here if the size is wrong, since indexing the mask below would go out of
             // range. The assertion leaves only this lambda, so the other rows are not cut short
             // by it.
             ASSERT_EQ(r.zoneMasks.size(), 1);
             EXPECT_EQ(r.zoneMasks[0].velocityMaxFloat, 1.5f);
             EXPECT_EQ(r.additionalCmds, (QStringList{"SET A 1", "SET B 2"}));
             EXPECT_EQ(r.kinematics.position_relative_to_reference_z, 3.0f);
         }},
        {"fov missing", without("fov"), false, nullptr, true},
        {"physical an array", with("physical", QJsonArray{}), false, nullptr, true},
        {"general refused", inSection("general", without("label")), false},
        {"fov refused", inSection("fov", without("minRangeMeter")), false},
        {"channel missing takes defaults", without("channel"), true,
         [](const R& r) {
             // Comparing with a freshly defaulted section keeps this row correct if the channel
             // defaults change.
             RadarChannelConfig d;
             d.setDefaults();
             EXPECT_TRUE(r.channel == d);
         }},
        {"channel without vexil keys stays valid", inSection("channel", without("vexilEnable")), true,
         [](const R& r) { EXPECT_EQ(r.channel.vexilMaxChannels, 4); }},
        {"channel refused", inSection("channel", without("tcmEnable")), false},
        {"zoneMasks missing", without("zoneMasks"), true,
         [](const R& r) { EXPECT_TRUE(r.zoneMasks.isEmpty()); }},
        {"zoneMasks an object", with("zoneMasks", QJsonObject()), true,
         [](const R& r) { EXPECT_TRUE(r.zoneMasks.isEmpty()); }},
        {"zone mask refused", with("zoneMasks", QJsonArray{json("{'name': 'x'}")}), false},
        {"zone mask not an object", with("zoneMasks", QJsonArray{5}), false},
        {"32 zone masks", with("zoneMasks", repeated(zoneMaskFixture(), 32)), true,
         [](const R& r) { EXPECT_EQ(r.zoneMasks.size(), 32); }},
        {"33 zone masks", with("zoneMasks", repeated(zoneMaskFixture(), 33)), false},
        {"199 commands", with("additionalCmds", repeated("CMD", 199)), true,
         [](const R& r) { EXPECT_EQ(r.additionalCmds.size(), 199); }},
        {"200 commands", with("additionalCmds", repeated("CMD", 200)), false},
        {"a number among the commands", with("additionalCmds", QJsonArray{"A", 5, "B"}), false},
        {"additionalCmds missing", without("additionalCmds"), true,
         [](const R& r) { EXPECT_TRUE(r.additionalCmds.isEmpty()); }},
        {"kinematics missing takes defaults", without("kinematics"), true,
         [](const R& r) { EXPECT_EQ(r.kinematics.rotation_relative_to_reference_yaw, -90.0f); }},
        {"kinematics refused", inSection("kinematics", without("position_relative_to_reference_x")), false},
        {"valid kinematics do not undo an earlier failure", inSection("general", with("productMode", 3)),
         false},
    };
    runTable(radarFixture(), before, rows);
}

TEST(RadarConfig, TooManyZoneMasksAreLogged) {
    LogCapture log;
    QJsonObject input = radarFixture();
    input.insert("zoneMasks", repeated(zoneMaskFixture(), 33));
    RadarConfig r;
    EXPECT_FALSE(r.fromJson(input));
    // Comparing the complete list also shows that nothing else is logged. The message carries the
    // number received, 33, not the limit.
    EXPECT_EQ(log.lines(), QStringList{"ERROR: Too many zoneMasks (33) in radar config"});
}

// Written and read again, a record must come back unchanged. Four slots cover the slot-dependent
// defaults, and the fixture adds what defaults lack: a filled mask list and commands.
TEST(RadarConfig, RoundTrip) {
    for (unsigned slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const RadarConfig r = defaults(slot);
        const RadarConfig back = roundTrip(r);
        EXPECT_TRUE(back.fov == r.fov);
        EXPECT_TRUE(back.physical == r.physical);
        EXPECT_TRUE(back.channel == r.channel);
        // The physical comparison above tolerates small differences, so a slight loss of precision
        // could slip through it. Comparing the written objects is exact and also covers general
        // and kinematics.
        EXPECT_EQ(written(back), written(r));
    }
    RadarConfig full;
    ASSERT_TRUE(full.fromJson(radarFixture()));
    const RadarConfig back = roundTrip(full);
    EXPECT_EQ(written(back), written(full));
    EXPECT_TRUE(back.zoneMasks == full.zoneMasks);
    EXPECT_EQ(back.additionalCmds, full.additionalCmds);
}

TEST(RadarConfig, WritesAllSevenKeys) {
    const QJsonObject out = written(defaults(0));
    // QJsonObject keeps its keys sorted, so the expected list is alphabetical whatever order the
    // writer inserts them in.
    EXPECT_EQ(out.keys(), (QStringList{"additionalCmds", "channel", "fov", "general", "kinematics",
                                       "physical", "zoneMasks"}));
    // A missing key would yield an undefined value, which does not equal an empty array. These two
    // checks therefore demand that empty lists are written out and not omitted.
    EXPECT_EQ(out.value("zoneMasks"), QJsonArray());
    EXPECT_EQ(out.value("additionalCmds"), QJsonArray());
}

// Pins the exact text, including the padding that lines up the values. Flags print as 1 or 0 and
// the product mode as its number. The 8-bit modes must be converted before streaming, because a
// signed char would otherwise appear as a character.
TEST(RadarConfigPrint, Sections) {
    RadarGeneralConfig g;
    ASSERT_TRUE(g.fromJson(generalFixture()));
    EXPECT_EQ(captureStdout([&] { g.print(0); }), "label:                East\n"
                                                  "ipAddress:            10.0.0.7\n"
                                                  "operationMode:        2\n"
                                                  "productMode:          1\n"
                                                  "scriptPath:           run.txt\n"
                                                  "selected:             1\n"
                                                  "additionalCmdsEnable: 1\n"
                                                  "serialNumber:         SN42\n"
                                                  "autoConnect:          0\n"
                                                  "autoConfig:           0\n"
                                                  "autoRun:              1\n");
    RadarPhysicalConfig p;
    ASSERT_TRUE(p.fromJson(physicalFixture()));
    // Each indent level adds four spaces, so level 1 shifts every line of the section while the
    // value column stays aligned.
    EXPECT_EQ(captureStdout([&] { p.print(1); }), "    latitude:             48.25\n"
                                                  "    longitude:            11.5\n"
                                                  "    altitudeMeter:        520.5\n"
                                                  "    pitchDegree:          1.5\n"
                                                  "    rollDegree:           -0.5\n"
                                                  "    headingDegree:        275\n");
    RadarChannelConfig c;
    ASSERT_TRUE(c.fromJson(channelFixture()));
    EXPECT_EQ(captureStdout([&] { c.print(0); }), "freqChannel:       3\n"
                                                  "tcmChannel:        1\n"
                                                  "tcmEnable:         1\n"
                                                  "vexilMaxChannels:  8\n"
                                                  "vexilChannel:      2\n"
                                                  "vexilEnable:       1\n");
    KinematicsConfig k;
    ASSERT_TRUE(k.fromJson(kinematicsFixture()));
    EXPECT_EQ(captureStdout([&] { k.print(0); }), "position_relative_to_reference_x:     1\n"
                                                  "position_relative_to_reference_y:     2\n"
                                                  "position_relative_to_reference_z:     3\n"
                                                  "rotation_relative_to_reference_yaw:   -45\n"
                                                  "rotation_relative_to_reference_pitch: 5\n"
                                                  "rotation_relative_to_reference_roll:  0.5\n");
}

// Printing at level 1 puts headings and list entries four spaces in and section fields eight
// spaces in. That difference is what separates the record's own lines from those of its sections.
TEST(RadarConfigPrint, RecordLayout) {
    RadarConfig r;
    ASSERT_TRUE(r.fromJson(radarFixture()));
    const QStringList lines = QString::fromStdString(captureStdout([&] { r.print(1); })).split('\n');
    // The record's own lines at its indent; the sections one level deeper.
    QStringList own;
    for (const QString& line : lines) {
        // Lines with eight spaces also start with four, so the second test is needed to drop the
        // section fields. The empty string left after the final line break fails the first test.
        if (line.startsWith("    ") && !line.startsWith("        "))
            own << line;
    }
    // A mask has only a heading here because its fields follow one level deeper, while a command
    // fits on its heading line. The list also fixes the order of the sections.
    EXPECT_EQ(own, (QStringList{"    general", "    fov", "    physical", "    channel", "    zoneMasks",
                                "    zoneMask[0]:", "    additionalCmds", "    additionalCmds[0]: SET A 1",
                                "    additionalCmds[1]: SET B 2", "    kinematics"}));
    // One field from each of four sections confirms the deeper indent without repeating the full
    // layouts.
    EXPECT_TRUE(lines.contains("        label:                East"));
    EXPECT_TRUE(lines.contains("        name:             M"));
    EXPECT_TRUE(lines.contains("        vexilEnable:       1"));
    EXPECT_TRUE(lines.contains("        position_relative_to_reference_x:     1"));
}
