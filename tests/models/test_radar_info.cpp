/*
 * Checks how RadarInfo turns a radar's text replies into fields, and what it derives from them:
 * FPGA build, waveform record, range bins, product mode and capability options. Most tests are
 * tables, with a new RadarInfo or option set per row so that rows cannot influence each other.
 * Both parsers take their keys in a fixed order and stop at the first one that fails; fields read
 * before that point keep their new values. The identity parser derives the waveform and the
 * options from the version texts after a complete parse.
 */
#include "ModelsTestSupport.h"

#include "models/radarinfo/RadarInfo.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using kelda::RadarInfo;

namespace {

// An identity reply as a Talvex radar sends it, lines ending in CR LF.
const char* const IDN_REPLY = "CORVANE Corp. Talvex\r\n"
                              "Serial Number: 0420117\r\n"
                              "Hardware revision: C\r\n"
                              "MCU Firmware version: 16.6.B.1.3\r\n"
                              "FPGA Firmware version: 8.1.4\r\n"
                              "FPGA ID: A3\r\n";

// One identity reply and the state expected after parsing it on a new object. Fields the parse did
// not reach show their constructed values, "-" for the two versions and an empty string for the
// others, so a row also tells where the parse stopped.
struct IdnCase {
    const char* name;
    const char* reply;
    // True when all five keys were found: maker line, serial number, MCU version, FPGA version and
    // FPGA ID.
    bool result;
    const char* productMode;
    const char* serialNumber;
    const char* hpsVersion;
    const char* fpgaVersion;
    const char* fpgaId;
};

// Other lines between the keys, such as the hardware revision, are skipped. In the row with the
// missing middle key the serial "9" is kept, but the FPGA version stays "-" although its line is
// present, because the search ended at the MCU key. A value must stand on the same line as its key
// and ends at the first blank.
const IdnCase IDN_CASES[] = {
    {"all keys", IDN_REPLY, true, "Talvex", "0420117", "16.6.B.1.3", "8.1.4", "A3"},
    {"leading blanks and tabs, tab separators, LF only",
     "  CORVANE Corp.\tMiraxa extra words\n\t Serial Number:\t77\n \tMCU Firmware version: 22.7.D.5.0\n"
     "FPGA Firmware version: 9.0\nFPGA ID:  A5\n",
     true, "Miraxa", "77", "22.7.D.5.0", "9.0", "A5"},
    {"the dot of the maker's name matches any character",
     "CORVANE Corp, Talvex\nSerial Number: 5\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA ID: "
     "A1\n",
     true, "Talvex", "5", "1", "6", "A1"},
    {"quoted serial loses its quotes",
     "CORVANE Corp. Talvex\nSerial Number: \"AB12\"\nMCU Firmware version: 1\nFPGA Firmware version: 6\n"
     "FPGA ID: A1\n",
     true, "Talvex", "AB12", "1", "6", "A1"},
    {"half-quoted serial keeps its quote",
     "CORVANE Corp. Talvex\nSerial Number: \"AB12\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA "
     "ID: A1\n",
     true, "Talvex", "\"AB12", "1", "6", "A1"},
    {"value is the first word only",
     "CORVANE Corp. Talvex\nSerial Number: 12 34\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA "
     "ID: A1\n",
     true, "Talvex", "12", "1", "6", "A1"},
    {"missing middle key stops the parse there",
     "CORVANE Corp. Talvex\nSerial Number: 9\nFPGA Firmware version: 6\nFPGA ID: A1\n", false, "Talvex", "9",
     "-", "-", ""},
    {"key in lower case does not match",
     "CORVANE Corp. Talvex\nserial number: 9\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA ID: "
     "A1\n",
     false, "Talvex", "", "-", "-", ""},
    {"key not at the start of its line does not match",
     "CORVANE Corp. Talvex\nUnit Serial Number: 9\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA "
     "ID: A1\n",
     false, "Talvex", "", "-", "-", ""},
    {"key without a value on its line does not match",
     "CORVANE Corp. Talvex\nSerial Number:\n9\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA ID: "
     "A1\n",
     false, "Talvex", "", "-", "-", ""},
    {"no maker line", "Serial Number: 9\nMCU Firmware version: 1\nFPGA Firmware version: 6\nFPGA ID: A1\n",
     false, "", "", "-", "-", ""},
    {"empty reply", "", false, "", "", "-", "-", ""},
};

} // namespace

TEST(RadarInfoParseTest, IdnTable) {
    for (const IdnCase& c : IDN_CASES) {
        SCOPED_TRACE(c.name);
        // A new object per row, so that a value left by an earlier row cannot pass for one parsed
        // here.
        RadarInfo info(false);
        EXPECT_EQ(info.parseIdn(QString::fromUtf8(c.reply)), c.result);
        // The raw reply is stored whether or not the parse succeeds, line ends included.
        EXPECT_EQ(info.m_idn, QString::fromUtf8(c.reply));
        EXPECT_EQ(info.m_productMode, QString::fromUtf8(c.productMode));
        EXPECT_EQ(info.m_serialNumber, QString::fromUtf8(c.serialNumber));
        EXPECT_EQ(info.m_hpsVersion, QString::fromUtf8(c.hpsVersion));
        EXPECT_EQ(info.m_fpgaVersion, QString::fromUtf8(c.fpgaVersion));
        EXPECT_EQ(info.m_fpgaId, QString::fromUtf8(c.fpgaId));
    }
}

// Separates the two stages of parseIdn: fields are stored one by one as they are found, while
// derived values change after a complete reply. A caller that gets false may therefore hold a
// mixture of new texts and old derived values.
TEST(RadarInfoParseTest, IdnDerivesWaveformAndOptionsOnlyOnSuccess) {
    RadarInfo info(false);
    ASSERT_TRUE(info.parseIdn(QStringLiteral("CORVANE Corp. Talvex\nSerial Number: 1\nMCU Firmware version: "
                                             "15.0.A.0.0\nFPGA Firmware version: 8.0\nFPGA ID: A3\n")));
    // FPGA version 8.0 means build 1 with zero range bin 64, against 128 in a new object. MCU
    // version 15.0.A.0.0 lies below the zone mask gate 15.6.A.1.4 and the class scores gate
    // 22.7.D.5.0, so both options turn from true to false.
    EXPECT_EQ(info.m_waveform.m_zeroRangeBin, 64u);
    EXPECT_FALSE(info.m_capabilityOption.m_zoneMask);
    EXPECT_FALSE(info.m_capabilityOption.m_classScoresOption);

    // The new firmware version is taken before the missing FPGA key stops the parse, but the waveform
    // and the options stay those of the last complete identity.
    EXPECT_FALSE(info.parseIdn(QStringLiteral("CORVANE Corp. Talvex\nSerial Number: 2\nMCU Firmware version: "
                                              "22.7.D.5.0\nFPGA ID: A3\n")));
    EXPECT_EQ(info.m_serialNumber, QStringLiteral("2"));
    EXPECT_EQ(info.m_hpsVersion, QStringLiteral("22.7.D.5.0"));
    // The FPGA key is absent from the second reply, so the text of the first one remains.
    EXPECT_EQ(info.m_fpgaVersion, QStringLiteral("8.0"));
    EXPECT_EQ(info.m_waveform.m_zeroRangeBin, 64u);
    // Version 22.7.D.5.0 would pass both gates, so a false here proves that the options were not
    // derived again.
    EXPECT_FALSE(info.m_capabilityOption.m_zoneMask);
    EXPECT_FALSE(info.m_capabilityOption.m_classScoresOption);
}

namespace {

// One system parameter reply and the fields expected afterwards. A preset value means the parser
// did not write the field; a zero means the key was there but its text did not convert.
struct SysParamsCase {
    const char* name;
    const char* reply;
    bool result;
    float dV;
    uint32_t nVelocities;
    const char* mac;
};

// The presets differ from the constructed defaults 0.908617 and 32, and from the values the
// replies carry, so an untouched field can be told from a written one.
const float PRESET_DV = 1.5f;
const uint32_t PRESET_N_VELOCITIES = 7;
const char* const PRESET_MAC = "preset";

// The keys are taken in the order dV, nVelocities, MAC. Counts follow the C prefixes: 0x20 and 040
// both give 32, while 08 fails because 8 is no octal digit. The limits are tested just outside the
// types: 1e39 exceeds the largest float, about 3.4e38, and 4294967296 is 2^32, one more than 32
// bits can hold. After a failed conversion the later keys are not read, so their presets remain.
const SysParamsCase SYS_PARAMS_CASES[] = {
    {"all keys", "dV 0.908617\r\nnVelocities 32\r\nMAC 00:1A:2B:3C:4D:5E\r\n", true, 0.908617f, 32,
     "00:1A:2B:3C:4D:5E"},
    {"hexadecimal count", "\tdV\t0.5\n  nVelocities 0x20\nMAC m\n", true, 0.5f, 32, "m"},
    {"octal count", "dV 0.5\nnVelocities 040\nMAC m\n", true, 0.5f, 32, "m"},
    {"keys among other lines", "mode 3\ndV 2\ndVmax 9\nnVelocities 128\nrange 5\nMAC m\n", true, 2.0f, 128,
     "m"},
    {"equals sign after dV does not convert", "dV = 0.9\nnVelocities 32\nMAC m\n", false, 0.0f,
     PRESET_N_VELOCITIES, PRESET_MAC},
    {"comma decimal does not convert", "dV 0,9\nnVelocities 32\nMAC m\n", false, 0.0f, PRESET_N_VELOCITIES,
     PRESET_MAC},
    {"nan is no resolution", "dV nan\nnVelocities 32\nMAC m\n", false, 0.0f, PRESET_N_VELOCITIES, PRESET_MAC},
    {"float out of range", "dV 1e39\nnVelocities 32\nMAC m\n", false, 0.0f, PRESET_N_VELOCITIES, PRESET_MAC},
    {"count not a number", "dV 0.5\nnVelocities abc\nMAC m\n", false, 0.5f, 0, PRESET_MAC},
    {"invalid octal count", "dV 0.5\nnVelocities 08\nMAC m\n", false, 0.5f, 0, PRESET_MAC},
    {"negative count", "dV 0.5\nnVelocities -1\nMAC m\n", false, 0.5f, 0, PRESET_MAC},
    {"count beyond 32 bits", "dV 0.5\nnVelocities 4294967296\nMAC m\n", false, 0.5f, 0, PRESET_MAC},
    {"missing count keeps its value", "dV 0.5\nMAC m\n", false, 0.5f, PRESET_N_VELOCITIES, PRESET_MAC},
    {"missing MAC", "dV 0.5\nnVelocities 16\n", false, 0.5f, 16, PRESET_MAC},
    {"missing dV", "nVelocities 16\nMAC m\n", false, PRESET_DV, PRESET_N_VELOCITIES, PRESET_MAC},
};

} // namespace

TEST(RadarInfoParseTest, SysParamsTable) {
    for (const SysParamsCase& c : SYS_PARAMS_CASES) {
        SCOPED_TRACE(c.name);
        RadarInfo info(false);
        info.m_dV = PRESET_DV;
        info.m_nVelocities = PRESET_N_VELOCITIES;
        info.m_mac = QString::fromLatin1(PRESET_MAC);
        // A copy taken before the parse. The reply's dV and count belong to the object's own
        // fields and must not move the waveform's zero range bin.
        const RadarInfo::Waveform before = info.m_waveform;
        EXPECT_EQ(info.parseSysParams(QString::fromUtf8(c.reply)), c.result);
        EXPECT_EQ(info.m_sysParams, QString::fromUtf8(c.reply));
        // Exact comparison works because the reply text and the literal in the table round to the
        // same float.
        EXPECT_EQ(info.m_dV, c.dV);
        EXPECT_EQ(info.m_nVelocities, c.nVelocities);
        EXPECT_EQ(info.m_mac, QString::fromUtf8(c.mac));
        EXPECT_EQ(info.m_waveform.m_zeroRangeBin, before.m_zeroRangeBin);
    }
}

TEST(RadarInfoParseTest, NumbersIgnoreCommaDecimalLocale) {
    // Holds the default locale of this moment, to be restored below.
    const QLocale previous;
    // Under a comma-decimal default, a conversion that follows the locale would not accept "0.25".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RadarInfo info(false);
    const bool ok = info.parseSysParams(QStringLiteral("dV 0.25\nnVelocities 64\nMAC m\n"));
    // Put back before the checks, so the process-wide setting is already right whatever they find.
    QLocale::setDefault(previous);
    EXPECT_TRUE(ok);
    EXPECT_EQ(info.m_dV, 0.25f);
}

// An object that has not yet heard from a radar. The two versions read "-", the product mode is
// unknown (id 3) and the waveform is that of build 0.
TEST(RadarInfoTest, ConstructedDefaults) {
    for (bool isOrvel : {false, true}) {
        SCOPED_TRACE(isOrvel ? "Brenvo" : "Talvex or Miraxa");
        const RadarInfo info(isOrvel);
        EXPECT_EQ(info.m_hpsVersion, QStringLiteral("-"));
        EXPECT_EQ(info.m_fpgaVersion, QStringLiteral("-"));
        EXPECT_TRUE(info.m_productMode.isEmpty());
        EXPECT_TRUE(info.m_serialNumber.isEmpty());
        EXPECT_EQ(info.m_dV, 0.908617f);
        EXPECT_EQ(info.m_nVelocities, 32u);
        EXPECT_FALSE(info.m_productionMode);
        EXPECT_FALSE(info.m_accelCalibrated);
        EXPECT_EQ(info.m_waveform.m_zeroRangeBin, 128u);
        EXPECT_EQ(info.productModeId(), 3);
        // The unread version "-" passes every gate of the family.
        const RadarInfo::CapabilityOption& o = info.m_capabilityOption;
        EXPECT_TRUE(o.m_zoneMask);
        EXPECT_TRUE(o.m_zoneMaskHardOption);
        EXPECT_TRUE(o.m_classScoresOption);
        EXPECT_TRUE(o.m_zoneMaskProgramOption);
        // These three are gated by the firmware version for Talvex and Miraxa. The Brenvo rules do
        // not set them, so for that family they stay false from construction.
        EXPECT_EQ(o.m_tcmStateOption, !isOrvel);
        EXPECT_EQ(o.m_globalMaskScanOption, !isOrvel);
        EXPECT_EQ(o.m_cbitStatusOption, !isOrvel);
    }
}

// Covers both ways to a build number, the version text a radar reports and the code from the
// configuration, and the step from there to a waveform. Versions starting with 8 give build 1; 6,
// 9 and the unread "-" give build 0; other texts give build 2. "A8" and "-8" show that the 8 has
// to come first.
TEST(RadarInfoTest, FpgaBuildTables) {
    const struct {
        const char* fpgaVersion;
        int build;
        uint32_t zeroRangeBin;
    } fromRadar[] = {
        {"-", 0, 128},   {"6.2.1", 0, 128}, {"9", 0, 128},  {"8.0.3", 1, 64},
        {"7.1", 2, 128}, {"", 2, 128},      {"A8", 2, 128}, {"-8", 2, 128},
    };
    for (const auto& c : fromRadar) {
        SCOPED_TRACE(c.fpgaVersion);
        RadarInfo info(false);
        info.m_fpgaVersion = QString::fromLatin1(c.fpgaVersion);
        EXPECT_EQ(info.fpgaBuild(), c.build);
        // Build 2 has no record of its own and uses the one of build 0, hence 128 for those rows.
        EXPECT_EQ(RadarInfo::waveformForBuild(info.fpgaBuild()).m_zeroRangeBin, c.zeroRangeBin);
    }

    // The configuration code is compared with its case: "B1b" is build 1 but "b1b" is build 2, the
    // same as a null string.
    EXPECT_EQ(RadarInfo::fpgaBuildFromConfig(QStringLiteral("A1a")), 0);
    EXPECT_EQ(RadarInfo::fpgaBuildFromConfig(QStringLiteral("B1b")), 1);
    EXPECT_EQ(RadarInfo::fpgaBuildFromConfig(QStringLiteral("b1b")), 2);
    EXPECT_EQ(RadarInfo::fpgaBuildFromConfig(QString()), 2);
    // Comparing addresses shows that a build outside 0 and 1 returns the very record of build 0,
    // not an equal copy.
    EXPECT_EQ(&RadarInfo::waveformForBuild(-1), &RadarInfo::waveformForBuild(0));
    EXPECT_EQ(&RadarInfo::waveformForBuild(2), &RadarInfo::waveformForBuild(0));
}

TEST(RadarInfoTest, WaveformRecords) {
    // Returns the bit pattern of a float, so the constants are compared to the last bit. memcpy is
    // the defined way to do this; reading through a cast pointer would break the aliasing rules.
    auto bits = [](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    const RadarInfo::Waveform& a = RadarInfo::waveformForBuild(0);
    const RadarInfo::Waveform& b = RadarInfo::waveformForBuild(1);
    // Both builds share these two steps, about 3.2525 and 0.908617, and differ in their bins
    // alone.
    for (const RadarInfo::Waveform* w : {&a, &b}) {
        EXPECT_EQ(bits(w->m_dR), 0x40502889u);
        EXPECT_EQ(bits(w->m_dV), 0x3F689B20u);
    }
    // The order of the members here has to match the order of the numbers in the expected arrays
    // below.
    const uint32_t aBins[] = {a.m_zeroRangeBin,     a.m_maxRangeBin,     a.m_lowerToneMaskBin,
                              a.m_upperToneMaskBin, a.m_zeroVelocityBin, a.m_maxVelocityBin};
    const uint32_t bBins[] = {b.m_zeroRangeBin,     b.m_maxRangeBin,     b.m_lowerToneMaskBin,
                              b.m_upperToneMaskBin, b.m_zeroVelocityBin, b.m_maxVelocityBin};
    const uint32_t aExpected[] = {128, 2047, 134, 1969, 16, 31};
    const uint32_t bExpected[] = {64, 1023, 70, 986, 64, 127};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(aBins[i], aExpected[i]) << i;
        EXPECT_EQ(bBins[i], bExpected[i]) << i;
    }
}

// The expected bins follow one rule: the range divided by 3.2525, cut to a whole number, plus the
// zero range bin, capped at the highest bin. For build 0, range 1000 gives 307.46, so 307 + 128 =
// 435. Range 3 stays in bin 128 and range 4 is the first in 129. For build 1, range 5000 would
// give 1537 + 64 = 1601 and is held at 1023. The largest 32-bit range checks that the sum does not
// wrap before the cap.
TEST(RadarInfoTest, RangeToBinPerBuild) {
    const uint32_t maxRange = std::numeric_limits<uint32_t>::max();
    const struct {
        int build;
        uint32_t range;
        uint32_t bin;
    } cases[] = {
        {0, 0, 128},     {0, 3, 128},     {0, 4, 129},      {0, 100, 158},       {0, 1000, 435},
        {0, 6240, 2046}, {0, 6243, 2047}, {0, 10000, 2047}, {0, maxRange, 2047}, {1, 0, 64},
        {1, 1000, 371},  {1, 3000, 986},  {1, 5000, 1023},  {1, maxRange, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "build " << c.build << " range " << c.range);
        EXPECT_EQ(RadarInfo::waveformForBuild(c.build).rangeToBin(c.range), c.bin);
    }
}

// The names must match exactly: another case or a trailing blank gives 3, the id for an unknown
// product, as does an empty name.
TEST(RadarInfoTest, ProductModeId) {
    const struct {
        const char* text;
        int id;
    } cases[] = {{"Talvex", 0}, {"Miraxa", 1}, {"Brenvo", 2}, {"talvex", 3}, {"Brenvo ", 3}, {"", 3}};
    for (const auto& c : cases) {
        RadarInfo info(false);
        info.m_productMode = QString::fromLatin1(c.text);
        EXPECT_EQ(info.productModeId(), c.id) << c.text;
    }
}

namespace {

// Names one capability option, so that a table row can say which one it checks.
enum Flag { ZONE_MASK, HARD, TCM, GLOBAL_MASK_SCAN, CBIT, CLASS_SCORES, PROGRAM };

// Maps a Flag to its member. A Flag added to the enum needs a case here as well, otherwise the
// final return reports it as off.
bool flag(const RadarInfo::CapabilityOption& o, Flag f) {
    switch (f) {
    case ZONE_MASK:
        return o.m_zoneMask;
    case HARD:
        return o.m_zoneMaskHardOption;
    case TCM:
        return o.m_tcmStateOption;
    case GLOBAL_MASK_SCAN:
        return o.m_globalMaskScanOption;
    case CBIT:
        return o.m_cbitStatusOption;
    case CLASS_SCORES:
        return o.m_classScoresOption;
    case PROGRAM:
        return o.m_zoneMaskProgramOption;
    }
    // Not reached by the seven values above; it gives the function a result on the remaining path.
    return false;
}

} // namespace

// Checks each gate with four versions: just below, exactly at, just above, and one that means the
// same as the boundary but is spelled differently. A version passes when it is greater than the
// boundary or has exactly its text.
TEST(RadarInfoCapabilityTest, TalvexGatesAtEachBoundary) {
    const struct {
        Flag flag;
        const char* below;
        const char* at;
        const char* above;
        // Equal in value but not in text, such as "16.6.b.0.2" for "16.6.B.0.2" or a last part
        // "04" for "4". It is neither greater nor identical, so the option stays off.
        const char* sameValueOtherText;
    } gates[] = {
        {ZONE_MASK, "15.6.A.1.3", "15.6.A.1.4", "15.6.A.2.0", "15.6.A.1.04"},
        {HARD, "16.6.B.0.1", "16.6.B.0.2", "16.6.B.0.3", "16.6.b.0.2"},
        {TCM, "16.6.B.1.2", "16.6.B.1.3", "16.6.C.0.0", "16.06.B.1.3"},
        {GLOBAL_MASK_SCAN, "17.6.C.0.9", "17.6.C.0.A", "17.6.C.0.B", "17.6.C.0.a"},
        {CBIT, "17.7.C.0.10", "17.7.C.0.11", "17.7.C.0.12", "17.7.C.0.011"},
        {CLASS_SCORES, "22.7.D.4.F", "22.7.D.5.0", "23.0.0.0.0", "22.7.D.5.00"},
    };
    for (const auto& g : gates) {
        SCOPED_TRACE(g.at);
        const struct {
            const char* version;
            bool expected;
        } rows[] = {{g.below, false}, {g.at, true}, {g.above, true}, {g.sameValueOtherText, false}};
        for (const auto& row : rows) {
            RadarInfo::CapabilityOption options;
            options.m_zoneMaskProgramOption = false; // not a gate of this family: must keep its value
            RadarInfo::initCapabilityOptions(options, QString::fromLatin1(row.version), false);
            // Only the option of this gate is compared, since the other gates lie at other
            // versions and may be on or off here.
            EXPECT_EQ(flag(options, g.flag), row.expected) << row.version;
            EXPECT_FALSE(options.m_zoneMaskProgramOption);
        }
    }
}

// Brenvo bundles are judged by their first two numbers: from 7.6 the zone mask program is on, from
// 7.8 the class scores too. "7.10.0" passes because 10 is compared with 8 as a number; as text it
// would come before "7.8". A lone "7" and an empty version pass neither gate, while the unread "-"
// passes both.
TEST(RadarInfoCapabilityTest, BrenvoBundleGates) {
    const struct {
        const char* version;
        bool classScores;
        bool zoneMaskProgram;
    } rows[] = {
        {"7.5.9", false, false}, {"7.6", false, true},  {"7.6.1", false, true}, {"7.7.3", false, true},
        {"7.8", true, true},     {"7.8.2", true, true}, {"7.10.0", true, true}, {"8.0", true, true},
        {"7", false, false},     {"-", true, true},     {"", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        RadarInfo::CapabilityOption options;
        // Set to false first, so that finding them true afterwards proves they were switched on.
        // That happens for every row, even with the empty version.
        options.m_zoneMask = false;
        options.m_zoneMaskHardOption = false;
        options.m_tcmStateOption = true; // not gates of this family: must keep their values
        options.m_globalMaskScanOption = true;
        options.m_cbitStatusOption = true;
        RadarInfo::initCapabilityOptions(options, QString::fromLatin1(row.version), true);
        EXPECT_EQ(options.m_classScoresOption, row.classScores);
        EXPECT_EQ(options.m_zoneMaskProgramOption, row.zoneMaskProgram);
        EXPECT_TRUE(options.m_zoneMask);
        EXPECT_TRUE(options.m_zoneMaskHardOption);
        EXPECT_TRUE(options.m_tcmStateOption);
        EXPECT_TRUE(options.m_globalMaskScanOption);
        EXPECT_TRUE(options.m_cbitStatusOption);
    }
}
