/*
 * Checks the text commands that RadarProgram builds from a radar's settings, with no radar
 * connected. The fixture fills one configuration, each test changes a few fields, and build()
 * returns the commands of one program type. expected() turns literal lines with placeholders into
 * the same kind of list, so one comparison covers wording, number format and order. Some tests
 * pass a RadarInfo, which decides whether certain commands, flags and passwords are sent, and the
 * last test compares a whole script with a file.
 */
#include "config/Config.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarmgr/RadarProgram.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace kelda {
namespace {

using CmdList = RadarProgram::CmdList;

class RadarProgramTest : public ::testing::Test {
protected:
    // setDefaults comes first, since it would overwrite the values below. The search and track
    // limits all differ, such as -60 to 60 against -50 to 50, so a mixed-up field shows in the
    // commands. The angles 12.5, -1.25 and 0.5 are exact in binary and print without rounding.
    void SetUp() override {
        m_config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        m_config.fpgaVersion = QStringLiteral("A1a");
        RadarConfig& r = m_config.radars[0];
        r.general.operationMode = 2;
        r.fov.fovAzMinSearchDegree = -60;
        r.fov.fovAzMaxSearchDegree = 60;
        r.fov.fovElMinSearchDegree = -24;
        r.fov.fovElMaxSearchDegree = 12;
        r.fov.fovAzMinTrackDegree = -50;
        r.fov.fovAzMaxTrackDegree = 50;
        r.fov.fovElMinTrackDegree = -40;
        r.fov.fovElMaxTrackDegree = 40;
        r.fov.minRangeMeter = 21;
        r.fov.maxRangeMeter = 2000;
        r.channel = RadarChannelConfig();
        r.physical.headingDegree = 12.5f;
        r.physical.pitchDegree = -1.25f;
        r.physical.rollDegree = 0.5f;
        r.physical.altitudeMeter = 10.0f;
        r.zoneMasks.clear();
        m_config.globalMasks.clutterMaskWidth = 3;
        m_config.globalMasks.rcsMin = -30;
        m_config.globalMasks.rcsMax = 100;
        m_config.globalMasks.aglMin = -20;
        m_config.globalMasks.aglMax = 1500;
        m_config.globalMasks.aglMaskEnable = true;
        // A dummy made at run time; "<pw>" and "<out>" in the expected commands stand for it.
        m_pw = QStringLiteral("pw") + QString::number(QRandomGenerator::global()->generate(), 36);
    }

    // The second password is the first with "out" added, so the two differ and a command carrying
    // the wrong one does not match. A null info is an allowed case and means that nothing is known
    // about the radar.
    CmdList build(int32_t type, const RadarInfo* info = nullptr) {
        CmdList cmds;
        EXPECT_TRUE(
            RadarProgram(m_config, 0, info, m_pw, m_pw + QStringLiteral("out")).programCmds(type, cmds));
        return cmds;
    }

    CmdList expected(std::initializer_list<const char*> lines) {
        CmdList result;
        for (const char* line : lines) {
            result.push_back(QString::fromLatin1(line)
                                 .replace(QStringLiteral("<out>"), m_pw + QStringLiteral("out"))
                                 .replace(QStringLiteral("<pw>"), m_pw));
        }
        return result;
    }

    // The limits are the same in every mask, so the commands built from them differ only by the
    // index and by what type and enabled cause.
    static ZoneMaskConfig mask(int index, uint8_t type, bool enabled) {
        ZoneMaskConfig m;
        m.maskIndex = index;
        m.azMin = -10;
        m.azMax = 20;
        m.elMin = -5;
        m.elMax = 15;
        m.rangeMin = 100;
        m.rangeMax = 900;
        m.velocityMinFloat = -1.5f;
        m.velocityMaxFloat = 3.0f;
        m.rcsMin = -20;
        m.rcsMax = 30;
        m.maskType = type;
        m.enabled = enabled;
        return m;
    }

    Config m_config;
    QString m_pw;
};

// Every group of settings as the radar receives it; run once more under a comma-decimal locale.
TEST_F(RadarProgramTest, EachProgramTypeBuildsItsCommandsWhateverTheLocale) {
    // A German locale writes -1.5 as -1,5, and the comma also separates the values of a command,
    // so the radar would get too many of them. The checks are EXPECTs because an ASSERT would
    // leave before the process-wide default is set back at the end.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(build(RadarProgram::MISSION_SET),
                  expected({"MODE:SWT:OPERATIONMODE 2", "MODE:SWT:SEARCH:AZFOVMIN -60",
                            "MODE:SWT:SEARCH:AZFOVMAX 60", "MODE:SWT:TRACK:AZFOVMIN -50",
                            "MODE:SWT:TRACK:AZFOVMAX 50", "MODE:SWT:SEARCH:ELFOVMIN -24",
                            "MODE:SWT:SEARCH:ELFOVMAX 12", "MODE:SWT:TRACK:ELFOVMIN -40",
                            "MODE:SWT:TRACK:ELFOVMAX 40", "RANGE:MASK <pw> 0, 128, 134, 0, 31",
                            "RANGE:MASK <pw> 1, 742, 2047, 0, 31"}));
        EXPECT_EQ(build(RadarProgram::CLUTTER_WIDTH), expected({"RSP:CLUTTERMASKWIDTH <pw> 3"}));
        EXPECT_EQ(build(RadarProgram::RCS_MIN), expected({"RSP:RCSMASK:MINRCS -30"}));
        EXPECT_EQ(build(RadarProgram::RCS_MAX), expected({"RSP:RCSMASK:MAXRCS 100"}));
        EXPECT_EQ(build(RadarProgram::AGL_MIN), expected({"AGLMASK:MINAGL <pw> -20"}));
        EXPECT_EQ(build(RadarProgram::AGL_MAX), expected({"AGLMASK:MAXAGL <pw> 1500"}));
        EXPECT_EQ(build(RadarProgram::AGL_ENABLE), expected({"AGLMASK:ENABLE <pw> TRUE"}));
        EXPECT_EQ(build(RadarProgram::PLATFORM),
                  expected({"PLATFORM:STATE:ORIENTATION <pw> 12.500000, -1.250000, 0.500000",
                            "PLATFORM:STATE:ELEVATIONAGL <pw> 10.000000"}));
        // Of these four only 3 and 6 are sent: 4 is enabled but has type 2, and 5 is disabled.
        // Type 1 brings the trailing TRUE, type 0 does not.
        m_config.radars[0].zoneMasks = {mask(3, 1, true), mask(4, 2, true), mask(5, 0, false),
                                        mask(6, 0, true)};
        EXPECT_EQ(build(RadarProgram::ZONE_MASKS),
                  expected({"ZONE:MASK:CLEAR <pw>", "ZONE:MASK:ENABLE <pw> TRUE",
                            "ZONE:MASK <pw> 3, -10, 20, -5, 15, 100, 900, -1.5, 3.0, -20, 30, TRUE",
                            "ZONE:MASK <pw> 6, -10, 20, -5, 15, 100, 900, -1.5, 3.0, -20, 30"}));
        m_config.radars[0].zoneMasks.clear();
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(RadarProgramTest, TheFpgaBuildChoosesTheRangeBins) {
    m_config.fpgaVersion = QStringLiteral("B1b");
    const CmdList cmds = build(RadarProgram::MISSION_SET);
    // Entries 9 and 10 are the range masks, after nine MODE commands. Both builds keep the edges
    // at the same distance from their first bin: 134 is 128 + 6 and 742 is 128 + 614, while here
    // 70 is 64 + 6 and 678 is 64 + 614. The last bin is 1023 instead of 2047.
    EXPECT_EQ(cmds[9], expected({"RANGE:MASK <pw> 0, 64, 70, 0, 127"})[0]);
    EXPECT_EQ(cmds[10], expected({"RANGE:MASK <pw> 1, 678, 1023, 0, 127"})[0]);
}

TEST_F(RadarProgramTest, ZoneMasksWithoutAnyMaskOnlyClearAndDisable) {
    EXPECT_EQ(build(RadarProgram::ZONE_MASKS),
              expected({"ZONE:MASK:CLEAR <pw>", "ZONE:MASK:ENABLE <pw> FALSE"}));
}

// What the radar's identity allows: the VEXIL channel, the hard-mask flag and the extended packet's
// password.
TEST_F(RadarProgramTest, TheRadarInformationGatesVexilTheHardFlagAndTheExtendedPacketPassword) {
    RadarConfig& r = m_config.radars[0];
    r.channel.tcmEnable = true;
    r.channel.tcmChannel = 4;
    r.channel.vexilEnable = true;
    r.channel.vexilMaxChannels = 8;
    r.channel.vexilChannel = 2;
    r.channel.freqChannel = 1;
    r.zoneMasks = {mask(1, 1, true)};

    RadarInfo a5(false);
    a5.m_fpgaId = QStringLiteral("A5");
    a5.m_hpsVersion = QStringLiteral("16.6.A.0.0"); // before the hard-mask option
    RadarInfo::initCapabilityOptions(a5.m_capabilityOption, a5.m_hpsVersion, false);
    RadarInfo recent(false);
    recent.m_fpgaId = QStringLiteral("A1");
    recent.m_hpsVersion = QStringLiteral("22.7.D.3.0");
    RadarInfo::initCapabilityOptions(recent.m_capabilityOption, recent.m_hpsVersion, false);

    const CmdList withVexil =
        expected({"DMS:CHANNEL 1", "TIME:CHANNEL:ENABLE <pw> TRUE", "TIME:CHANNEL:NUM <pw> 4",
                  "VEXIL:CHANNEL:MAX <pw> 8", "VEXIL:CHANNEL:NUM <pw> 2", "VEXIL:CHANNEL:ENABLE <pw> TRUE"});
    // A radar without information gets the same commands as recent; only a5 loses the VEXIL lines,
    // although the settings enable that channel.
    EXPECT_EQ(build(RadarProgram::CHANNELS), withVexil); // no information held
    EXPECT_EQ(build(RadarProgram::CHANNELS, &recent), withVexil);
    EXPECT_EQ(build(RadarProgram::CHANNELS, &a5),
              expected({"DMS:CHANNEL 1", "TIME:CHANNEL:ENABLE <pw> TRUE", "TIME:CHANNEL:NUM <pw> 4"}));
    // A channel that is switched off still gets its ENABLE FALSE, but no number or maximum.
    r.channel.tcmEnable = false;
    r.channel.vexilEnable = false;
    EXPECT_EQ(build(RadarProgram::CHANNELS), expected({"DMS:CHANNEL 1", "TIME:CHANNEL:ENABLE <pw> FALSE",
                                                       "VEXIL:CHANNEL:ENABLE <pw> FALSE"}));

    const QString hard = expected({"ZONE:MASK <pw> 1, -10, 20, -5, 15, 100, 900, -1.5, 3.0, -20, 30"})[0];
    EXPECT_EQ(build(RadarProgram::ZONE_MASKS).back(), hard + QStringLiteral(", TRUE"));
    EXPECT_EQ(build(RadarProgram::ZONE_MASKS, &a5).back(), hard);

    // The extended packet takes the second password, and of these three cases only a5 gets it.
    // Otherwise its place stays empty and leaves two spaces before TRUE, which the literals must
    // keep.
    auto extended = [&](const RadarInfo* info) {
        CmdList cmds;
        RadarProgram(m_config, 0, info, m_pw, m_pw + QStringLiteral("out")).extendedPacketCmd(cmds);
        return cmds.at(0);
    };
    EXPECT_EQ(extended(nullptr), "OUTPUT:EXTENDEDPACKET:ENABLE  TRUE");
    EXPECT_EQ(extended(&recent), "OUTPUT:EXTENDEDPACKET:ENABLE  TRUE");
    EXPECT_EQ(extended(&a5), expected({"OUTPUT:EXTENDEDPACKET:ENABLE <out> TRUE"})[0]);
}

TEST_F(RadarProgramTest, OnlyTheTenTypesOfThisFamilyAreBuilt) {
    // A refused type must leave the list empty as well as return false, so that the caller has no
    // half-built program to send.
    for (int32_t type : {-1, 10, 14, 17, 18, 19}) {
        CmdList cmds;
        EXPECT_FALSE(RadarProgram(m_config, 0, nullptr, m_pw, m_pw).programCmds(type, cmds)) << type;
        EXPECT_TRUE(cmds.empty());
    }
}

// The script is compared with a golden file, in which "<pw>" stands for the password the radar takes.
TEST_F(RadarProgramTest, TheScriptMatchesItsGoldenFileWithThePasswords) {
    // The golden text depends on these values and on those from SetUp, so a change to either may
    // need the file changed too.
    RadarConfig& r = m_config.radars[0];
    m_config.radarConfigVersion = QStringLiteral("1.17.0");
    r.general.label = QStringLiteral("North mast");
    r.general.ipAddress = QStringLiteral("192.168.10.20");
    r.physical.latitude = 51.4779f;
    r.physical.longitude = -0.0015f;
    r.zoneMasks = {mask(1, 1, true)};
    r.general.additionalCmdsEnable = true;
    r.additionalCmds =
        QStringList{QStringLiteral("## a comment"), QString(), QStringLiteral("  ## sent as written"),
                    QStringLiteral("SECRET:CMD ") + m_pw};
    RadarProgram program(m_config, 0, nullptr, m_pw, QString());

    QString error;
    const QString script = program.script(&error);
    QFile golden(QStringLiteral(GOLDEN_DIR "/script_slot0.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(script, QString::fromUtf8(golden.readAll()).replace(QStringLiteral("<pw>"), m_pw));

    // The program object was made before this change and still sees it. A line break in the label
    // would put the rest on a line of its own, where it reads as a command, so script() returns
    // nothing and sets the error.
    r.general.label = QStringLiteral("North\nSYSTEM:REBOOT");
    EXPECT_TRUE(program.script(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace kelda
