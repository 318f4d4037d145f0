/*
 * Checks what a radar view puts out for a status packet: toolbar texts, tool tip, heading flags,
 * attitude and the CBIT report. The fixture fills two packets, one per radar family, plus radar 1
 * of the global configuration; a test changes a few of these fields and has the view build its
 * texts. The results come back through the view's Qt signals, caught by a spy and unpacked into a
 * plain struct. Packet, configuration and view keep their changes from one call to the next inside
 * a test, so later expectations build on earlier steps.
 */
#include "config/Config.h"
#include "controllers/Controller.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include <arlink/status_packet.h>
#include <tavik.h>

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kelda;

namespace {

// A radar view outside any chart: the texts depend only on the packet, the configuration, the radar
// information and the view's own flags.
class StatusView : public GuiMgrRadarModel {
public:
    using GuiMgrRadarModel::GuiMgrRadarModel;
    // The view shares ownership of the information. Until this is called the tests expect "?" for
    // product and versions, and no CBIT report.
    void setRadarInfo(std::shared_ptr<RadarInfo> info) { m_radarInfo = std::move(info); }
    void setTrackAlert(bool active) { m_trackAlertActive = active; }
    // Takes the view's own instance number, so m_instanceNo has to be set before the first call.
    void checkFaults(const ::status_packet_t& p) { m_faultMonitoring.checkStatus(p, int32_t(m_instanceNo)); }
};

// The fields stand in the order of the arguments of the statusData signal, because texts() fills
// them by position.
struct StatusTexts {
    QString missionSet, trx, fps, tip;
    bool tcmLock, tcmLost, sysError, sysWarning;
};

// GoogleTest builds a new fixture for each test, so view and packets start afresh; the Config
// singleton and the default locale outlive it and have to be put back by hand.
class RadarViewStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config* config = Config::getInstance();
        // A full copy, taken before anything is changed, so that TearDown can restore the
        // singleton for the tests that follow in the same process.
        m_savedConfig = *config;
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        // Index 1 has to match both m_instanceNo and the number passed to the statusText calls
        // below.
        RadarChannelConfig& channel = config->radars[1].channel;
        channel.freqChannel = 7;
        channel.tcmChannel = 0;
        channel.tcmEnable = true;
        channel.vexilMaxChannels = 4;
        channel.vexilChannel = 2;
        channel.vexilEnable = false;
        config->radars[1].general.operationMode = 1;
        config->application.appMode = QStringLiteral("engineering");
        m_view.m_instanceNo = 1;
        // Everything not set below is zero, and the expected texts count on it: the zero
        // eth_link_rate, for one, reads "1 Gbit/s" in the tool tip.
        std::memset(&m_packet, 0, sizeof(m_packet));
        m_packet.sys_state = 4;
        m_packet.search_fps = 12.5f;
        // The fourth element is w, so this is the unit quaternion without rotation; the view shows
        // it as pitch 90.0° and roll 0.0°.
        m_packet.quaternion[3] = 1.0f;
        m_packet.time_channel_state = 4;
        std::memset(&m_orv, 0, sizeof(m_orv));
        m_orv.fps = 20.0f;
        std::strcpy(m_orv.mode, "Search");
        // The next three codes are shown as "Full 1 Gbit/s", "PPS" and "Transmitter full power".
        m_orv.eth_state = 6;
        m_orv.active_time_source = 5;
        m_orv.safety_key_position = 3;
    }
    void TearDown() override {
        *Config::getInstance() = m_savedConfig;
        // One test switches to German; without this reset its decimal commas would turn up in the
        // texts of later tests.
        QLocale::setDefault(QLocale::c());
    }

    static std::shared_ptr<RadarInfo> info(bool tcmStateOption, bool cbitStatusOption) {
        auto i = std::make_shared<RadarInfo>(false);
        i->m_productMode = QStringLiteral("Talvex");
        i->m_hpsVersion = QStringLiteral("2.4.1");
        // The same version is labelled "Firmware" in the tip for the arlink packet and "Bundle" in
        // the one for the Orvel packet.
        i->m_fpgaVersion = QStringLiteral("7.1");
        i->m_capabilityOption.m_tcmStateOption = tcmStateOption;
        i->m_capabilityOption.m_cbitStatusOption = cbitStatusOption;
        return i;
    }

    // Runs one build step and returns what it emitted. The spy is connected before the step and
    // lives only for this call, so signals of earlier calls are not counted; more or fewer than
    // one signal fails the test.
    template <typename Build> StatusTexts texts(Build build) {
        QSignalSpy spy(&m_view, &GuiMgrRadarModel::statusData);
        build();
        EXPECT_EQ(spy.size(), 1);
        // EXPECT_EQ does not stop the test, so without this return takeFirst() would run on an
        // empty list.
        if (spy.isEmpty()) {
            return {};
        }
        const QList<QVariant> a = spy.takeFirst();
        return {a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString(),
                a[4].toBool(),   a[5].toBool(),   a[6].toBool(),   a[7].toBool()};
    }
    StatusTexts arlinkTexts() {
        return texts([&] { m_view.statusTextArlink(1, m_packet); });
    }
    StatusTexts orvelTexts() {
        return texts([&] {
            // The fault monitoring gets the packet first, so that the error and warning flags of
            // the texts reflect this packet's bitmap and not the one before.
            m_view.checkFaults(m_orv);
            m_view.statusTextOrvel(1, m_orv);
        });
    }
    QString cbitReport() {
        QSignalSpy spy(&m_view, &GuiMgrRadarModel::statusTab);
        m_view.cbitSummaryText(m_packet);
        EXPECT_EQ(spy.size(), 1);
        return spy.isEmpty() ? QString() : spy.takeFirst().at(0).toString();
    }

    Config m_savedConfig;
    // Declared before m_view, which holds a pointer to it: members are built in this order and
    // destroyed in reverse.
    Controller m_ctrl{QStringLiteral("GuiMgr")};
    StatusView m_view{&m_ctrl};
    arlink::status_packet m_packet;
    ::status_packet_t m_orv;
};

TEST_F(RadarViewStatusTest, TalvexToolbarTextsWithAndWithoutRadarInformation) {
    StatusTexts t = arlinkTexts();
    EXPECT_EQ(t.missionSet, QStringLiteral(": cUAS  ("));
    EXPECT_EQ(t.trx, QStringLiteral("0 of 0 trx /"));
    EXPECT_EQ(t.fps, QStringLiteral("12.5 fps)"));
    // The channel range is counted from zero: vexilMaxChannels of 4 gives {0:3}.
    EXPECT_EQ(t.tip,
              QStringLiteral("Product: ?\nFirmware: ?\nFPGA: ?\nSys State: Search\nEth State: 1 Gbit/s"
                             "\nFreq Ch: 7\nTCM: Enabled\nTCM Ch: 0\nTCM State: Clear Leader\nVEXIL: Disabled"
                             "\nVEXIL Ch: 2 of {0:3}\nPitch: 90.0°\nRoll: 0.0°"));
    EXPECT_TRUE(t.tcmLock);
    EXPECT_FALSE(t.tcmLost || t.sysError || t.sysWarning);

    // Without the single-state option the two-state lines replace it, and neither TCM flag is shown.
    m_view.setRadarInfo(info(false, false));
    // No fault is set here, so the track alert alone has to raise sysWarning at the end of this
    // test.
    m_view.setTrackAlert(true);
    // Codes without a name, here 10 for the system state, 3 for the link rate and 14 for the
    // second TCM state, have to give "?".
    m_packet.sys_state = 10;
    m_packet.eth_link_rate = 3;
    m_packet.time_channel_state = 2;
    m_packet.time_channel_state2 = 14;
    Config::getInstance()->radars[1].general.operationMode = -1; // 255 as a byte
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    t = arlinkTexts();
    EXPECT_EQ(t.missionSet, QStringLiteral(": ?  ("));
    EXPECT_EQ(t.fps, QStringLiteral("12,5 fps)"));
    EXPECT_EQ(t.tip,
              QStringLiteral("Product: Talvex Radar\nFirmware: 2.4.1\nFPGA: 7.1\nSys State: ?\nEth State: ?"
                             "\nFreq Ch: 7\nTCM: Enabled\nTCM Ch: 0\nTCM State1: Searching\nTCM State2: ?"
                             "\nVEXIL: Disabled\nVEXIL Ch: 2 of {0:3}\nPitch: 90,0°\nRoll: 0,0°"));
    EXPECT_FALSE(t.tcmLock || t.tcmLost || t.sysError);
    EXPECT_TRUE(t.sysWarning);
}

// On channel 0 the radar leads and state 4 is the lock, 3 and 5 a loss; on channel 2 it follows
// and 5 is the lock, 4, 6 and 7 a loss. States 2 and 8 raise neither flag in their rows, and
// neither does a disabled TCM.
TEST_F(RadarViewStatusTest, TcmLockAndLossDependOnLeadingOrFollowing) {
    struct Case {
        bool enable;
        int8_t channel;
        uint32_t state;
        bool lock, lost;
    };
    const Case cases[] = {
        {true, 0, 4, true, false},   {true, 0, 5, false, true},   {true, 0, 3, false, true},
        {true, 0, 2, false, false},  {true, 2, 5, true, false},   {true, 2, 4, false, true},
        {true, 2, 6, false, true},   {true, 2, 7, false, true},   {true, 2, 8, false, false},
        {false, 0, 4, false, false}, {false, 2, 5, false, false}, {false, 2, 7, false, false},
    };
    for (const Case& c : cases) {
        // The channel is cast to int because an int8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message() << c.enable << " ch " << int(c.channel) << " state " << c.state);
        Config::getInstance()->radars[1].channel.tcmEnable = c.enable;
        Config::getInstance()->radars[1].channel.tcmChannel = c.channel;
        m_packet.time_channel_state = c.state;
        const StatusTexts t = arlinkTexts();
        EXPECT_EQ(t.tcmLock, c.lock);
        EXPECT_EQ(t.tcmLost, c.lost);
    }
}

// The expected numbers can be worked out by hand. For a turn about x, pitch is 90° - atan2(2wx, 1
// - 2x²): x = 0.1 and w = 0.5 give atan2(0.1, 0.98) = 5.83°, so 84.17°. For a turn about y, roll
// is asin(2wy): 0.2 and 0.5 give asin(0.2) = 11.54°.
TEST_F(RadarViewStatusTest, AttitudeFromQuaternions) {
    const float h = std::sqrt(0.5f);
    struct Case {
        float x, y, z, w;
        float pitch, roll;
    };
    // At a roll of ±90° the pitch is undefined (NaN here: not compared); the roll must not be NaN. A
    // quaternion not of unit length is taken as it comes, not normalised first.
    const Case cases[] = {
        {0, 0, 0, 1, 90, 0},
        {0, 0, 0, 2, 90, 0}, // not of unit length, no rotation either
        {0, 0, 0, 0, 90, 0}, // no rotation at all
        {h, 0, 0, h, 0, 0},  // 90 degrees about x
        {0, 0, h, h, 90, 0}, // heading does not change pitch or roll
        {0.1f, 0, 0, 0.5f, 84.1737f, 0},
        {0.5f, 0, 0, 2, 14.0362f, 0},     // normalised: 67.38 and 61.93
        {0, 0.2f, 0, 0.5f, 90, 11.5370f}, // normalised: a roll of 43.60
        {0, h, 0, h, NAN, 90},
        {0, 3, 0, -3, NAN, -90},
        {0, 1, 0, 1, -90, 90}, // the sine of the roll would be 2: clamped, not NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z << "," << c.w);
        const GuiMgrRadarModel::Attitude a = GuiMgrRadarModel::attitudeFromQuaternion(c.x, c.y, c.z, c.w);
        // NAN in the table means "do not compare"; EXPECT_NEAR against NaN would always fail.
        if (!std::isnan(c.pitch)) {
            EXPECT_NEAR(a.pitch, c.pitch, 0.01f);
        }
        // Single precision: sin 90° comes out a hair below 1.
        EXPECT_NEAR(a.roll, c.roll, 0.05f);
    }
}

// The tool tip and the pitch/roll means of the settings dialog take the quaternion as the radar sent it.
TEST_F(RadarViewStatusTest, AQuaternionNotOfUnitLengthReachesTheToolTipAndTheMeansUnscaled) {
    // While this is set, each status text built from a sound quaternion also adds one sample to
    // the means.
    m_view.m_imuCollecting = true;
    const float packets[][4] = {{0.1f, 0, 0, 0.5f}, {0, 0.2f, 0, 0.5f}};
    QStringList tips;
    for (const auto& q : packets) {
        // q is a reference to an array of four floats, so sizeof(q) is the full 16 bytes and not
        // the size of a pointer.
        std::memcpy(m_packet.quaternion, q, sizeof(q));
        // Section -2 onwards keeps the last two lines of the tip, pitch and roll.
        tips << arlinkTexts().tip.section(QLatin1Char('\n'), -2);
    }
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Pitch: 84.2°\nRoll: 0.0°"),
                                 QStringLiteral("Pitch: 90.0°\nRoll: 11.5°")}));
    EXPECT_EQ(m_view.m_imuSampleCount, 2u);
    // The means are taken over the unrounded angles: (84.1737 + 90) / 2 = 87.087, whereas the tip
    // shows 84.2.
    EXPECT_NEAR(m_view.m_imuPitch, (84.1737f + 90.0f) / 2, 0.001f);
    EXPECT_NEAR(m_view.m_imuRoll, 11.5370f / 2, 0.001f);
}

// A corrupt quaternion shows no attitude and stays out of the means; the next sound one counts alone.
TEST_F(RadarViewStatusTest, AQuaternionThatIsNotFiniteHasNoAttitudeAndLeavesTheMeansAlone) {
    const float inf = INFINITY;
    const float corrupt[][4] = {
        {NAN, 0, 0, 1},
        {0, NAN, 0, 1},
        {0, 0, NAN, 1},
        {0, 0, 0, NAN},
        {inf, 0, 0, 1},
        {0, -inf, 0, 1},
        {0, 0, inf, 1},
        {0, 0, 0, inf},
        {inf, 0, 0, 0},
        {NAN, NAN, NAN, NAN},
        {1e30f, 1e30f, 1e30f, 1e30f}, // finite, but the products overflow into inf - inf
    };
    m_view.m_imuCollecting = true;
    for (const auto& q : corrupt) {
        SCOPED_TRACE(::testing::Message() << q[0] << "," << q[1] << "," << q[2] << "," << q[3]);
        std::memcpy(m_packet.quaternion, q, sizeof(q));
        EXPECT_EQ(arlinkTexts().tip.section(QLatin1Char('\n'), -2), QStringLiteral("Pitch: --\nRoll: --"));
        // The view is the same for all rows, so the count has to stay 0 throughout. A single NaN
        // let into a running mean would never leave it again.
        EXPECT_EQ(m_view.m_imuSampleCount, 0u);
    }
    const float sound[4] = {0.1f, 0, 0, 0.5f};
    std::memcpy(m_packet.quaternion, sound, sizeof(sound));
    EXPECT_EQ(arlinkTexts().tip.section(QLatin1Char('\n'), -2), QStringLiteral("Pitch: 84.2°\nRoll: 0.0°"));
    // One sample after eleven corrupt packets: the mean equals this packet's own angles.
    EXPECT_EQ(m_view.m_imuSampleCount, 1u);
    EXPECT_NEAR(m_view.m_imuPitch, 84.1737f, 0.001f);
    EXPECT_NEAR(m_view.m_imuRoll, 0.0f, 0.001f);
}

// An invalid-data bit hides the faults of its own group: bit 0 suppresses bits 3, 4 and 5, bit 1
// suppresses bit 6, and bit 2 suppresses bit 18. The list does not follow bit numbers, as CBIT_VIN
// (bit 3) comes before CBIT_KRBE_DATA_INVALID (bit 2). Bits 29 to 31 have no name and add no line,
// but still show in the bit text.
TEST_F(RadarViewStatusTest, CbitFaultListAndBits) {
    struct Case {
        uint32_t word;
        const char* bits;
        const char* faults;
    };
    const Case cases[] = {
        {0, "00000000000000000000000000000000", ""},
        {1, "00000000000000000000000000000001", "\n - CBIT_TOLK_DATA_INVALID"},
        {1 | 8 | 16 | 32, "00000000000000000000000000111001", "\n - CBIT_TOLK_DATA_INVALID"},
        {72, "00000000000000000000000001001000", "\n - CBIT_VIN\n - CBIT_PA1_SENSE"},
        {(1u << 20) | (1u << 12) | (1u << 16), "00000000000100010001000000000000",
         "\n - CBIT_SOC_TEMP1\n - CBIT_TOLK_4F_VCC\n - CBIT_TX_ANTENNA_TEMP"},
        {2 | (1u << 6) | (1u << 18) | (1u << 28), "00010000000001000000000001000010",
         "\n - CBIT_KRFE_DATA_INVALID\n - CBIT_RCV_TEMP\n - CBIT_KRBE_4D_VCC"},
        {4 | (1u << 18) | (1u << 3), "00000000000001000000000000001100",
         "\n - CBIT_VIN\n - CBIT_KRBE_DATA_INVALID"},
        {0xE0000000u, "11100000000000000000000000000000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Always 32 digits with the highest bit on the left, so 72 = 64 + 8 ends in 01001000.
        EXPECT_EQ(GuiMgrRadarModel::bitsText(c.word), QLatin1String(c.bits));
        EXPECT_EQ(GuiMgrRadarModel::cbitFaultList(c.word), QLatin1String(c.faults));
    }
}

TEST_F(RadarViewStatusTest, CbitReportShowsValuesOrDashesByGroup) {
    EXPECT_EQ(cbitReport(), QStringLiteral("CBIT Status information not available."));
    // Radar information alone is not enough; its CBIT option has to be on as well.
    m_view.setRadarInfo(info(true, false));
    EXPECT_EQ(cbitReport(), QStringLiteral("CBIT Status information not available."));

    m_view.setRadarInfo(info(true, true));
    const uint8_t schema[4] = {1, 2, 30, 4};
    std::memcpy(m_packet.schemaVersion, schema, 4);
    std::memcpy(m_packet.serialNumber, "SN123456", 8); // fills the field: no NUL
    // Bit 0 turns the group from Vin to the antenna temperatures into dashes, although cbitVin
    // holds 24.0, and it keeps CBIT_VIN (8) out of the error list. The PA group stays valid, so
    // bit 6 is listed as a PA1 sense fault.
    m_packet.cbitStatus = 1 | 8 | (1u << 6);
    m_packet.cbitVin = 24.0f;
    m_packet.cbitPa1Sense = 1.3f;
    m_packet.cbitPa1Active = 2.0f;
    m_packet.cbitPa1Power = 3.5f;
    m_packet.cbitPa2Sense = 4.0f;
    m_packet.cbitPa2Active = 5.0f;
    m_packet.cbitPa2Power = 6.0f;
    m_packet.cbitPaTemp1 = -12;
    m_packet.cbitPaTemp2 = 40;
    m_packet.cbitRcvTemp = 55;
    EXPECT_EQ(cbitReport(),
              QStringLiteral(
                  "Packet Schema Version: 1.2.30.4\nSerial Number: SN123456\nCBIT Summary: \n"
                  "00000000000000000000000001001001\nCBIT Vin: --\nCBIT Imon Digital: --\nCBIT Imon RF: --"
                  "\nCBIT SoC Temp1: --\nCBIT SoC Temp2: --\nCBIT Tx Antenna Temp: --"
                  "\nCBIT Rx Antenna Temp: --\nCBIT PA1 Sense: 1.3 V\nCBIT PA1 Active: 2.0 V"
                  "\nCBIT PA1 Power: 3.5 V\nCBIT PA2 Sense: 4.0 V\nCBIT PA2 Active: 5.0 V"
                  "\nCBIT PA2 Power: 6.0 V\nCBIT PA Temp1: -12° C\nCBIT PA Temp2: 40° C"
                  "\nCBIT Rcv Temp: 55° C\n\nBIT ERRORS:\n - CBIT_TOLK_DATA_INVALID\n - CBIT_PA1_SENSE"));

    // Now the other way round: bit 1 blanks the PA values, still 1.3 V in the packet for PA1
    // Sense, and the Vin set earlier appears. SoC Temp2 was never set and reads 0° C, as a zero is
    // a value and not a missing one.
    m_packet.cbitStatus = 2;
    m_packet.cbitImonDigital = 0.5f;
    m_packet.cbitImonRf = 1.7f;
    m_packet.cbitSocTemp1 = 61;
    const QString report = cbitReport();
    EXPECT_TRUE(
        report.contains(QStringLiteral("\nCBIT Vin: 24.0 V\nCBIT Imon Digital: 0.5 A\nCBIT Imon RF: 1.7 A"
                                       "\nCBIT SoC Temp1: 61° C\nCBIT SoC Temp2: 0° C")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nCBIT PA1 Sense: --\n"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\nBIT ERRORS:\n - CBIT_KRFE_DATA_INVALID")));
}

TEST_F(RadarViewStatusTest, BrenvoToolbarTextsAndHealthColour) {
    Config::getInstance()->radars[1].general.operationMode = 2;
    // Channels are an index from zero: 0 is shown as L1 and 21 as U17, while 22 and -1 give an
    // empty text.
    Config::getInstance()->radars[1].channel.freqChannel = 21;
    StatusTexts t = orvelTexts();
    EXPECT_EQ(t.missionSet, QStringLiteral(": C_C-UAS  ("));
    EXPECT_EQ(t.fps, QStringLiteral("20.0 fps)"));
    EXPECT_EQ(t.tip,
              QStringLiteral("Product: ?\nBundle: ?\nSys Mode: Search\nEth State: Full 1 Gbit/s\nFreq Ch: U17"
                             "\nActive Time Source: PPS\nSafety Key Pos: Transmitter full power"));
    EXPECT_FALSE(t.tcmLock || t.tcmLost || t.sysError || t.sysWarning);

    struct Case {
        // Only names the row in the trace of a failure.
        const char* what;
        int operationMode;
        int freqChannel;
        uint32_t eth, timeSource, safetyKey;
        const char* missionSet;
        const char* tipTail;
    };
    const Case cases[] = {
        {"lowest codes", 0, 0, 0, 0, 0, ": C-UAS_1  (",
         "\nEth State: ?\nFreq Ch: L1\nActive Time Source: NTP1\nSafety Key Pos: Unknown"},
        {"past every table", 4, 22, 7, 7, 4, ": ?  (",
         "\nEth State: ?\nFreq Ch: \nActive Time Source: ?\nSafety Key Pos: ?"},
        {"negative channel", 3, -1, 1, 6, 1, ": Dis  (",
         "\nEth State: Half 10 Mbit/s\nFreq Ch: \nActive Time Source: NONE\nSafety Key Pos: Transmitter off"},
    };
    m_view.setRadarInfo(info(false, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The configuration holds this as a signed byte, and so the channel below; that is how -1
        // can reach the lookup, which has to answer with an empty text.
        Config::getInstance()->radars[1].general.operationMode = int8_t(c.operationMode);
        Config::getInstance()->radars[1].channel.freqChannel = int8_t(c.freqChannel);
        m_orv.eth_state = c.eth;
        m_orv.active_time_source = c.timeSource;
        m_orv.safety_key_position = c.safetyKey;
        t = orvelTexts();
        EXPECT_EQ(t.missionSet, QLatin1String(c.missionSet));
        // The tails are plain char strings, decoded here as UTF-8. Product and bundle are filled
        // in from this point because the radar information was set before the loop.
        EXPECT_EQ(t.tip, QStringLiteral("Product: Talvex Radar\nBundle: 2.4.1\nSys Mode: Search") +
                             QString::fromUtf8(c.tipTail));
    }

    // A warning alone colours the heading as a warning; an error wins over warnings.
    m_orv.cbit_bitmap[0] = 1; // a temperature warning
    t = orvelTexts();
    EXPECT_FALSE(t.sysError);
    EXPECT_TRUE(t.sysWarning);
    // The warning bit in word 0 is still set, so this packet carries both and sysWarning has to go
    // out because of the error.
    m_orv.cbit_bitmap[2] = uint64_t(1) << 63; // and an unspecified error
    t = orvelTexts();
    EXPECT_TRUE(t.sysError);
    EXPECT_FALSE(t.sysWarning);
    // The track alert is not a fault of the radar and is not suppressed by an error: both flags
    // are set together.
    m_view.setTrackAlert(true);
    t = orvelTexts();
    EXPECT_TRUE(t.sysError && t.sysWarning);
}

} // namespace
