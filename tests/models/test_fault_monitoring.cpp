/*
 * Feeds hand-built radar status packets to a FaultMonitoring object and checks the error text, the
 * warning text, the three flags and the log lines that come out. A test sets bits and measurements
 * in a zeroed packet, passes it to checkStatus with a zero-based radar index and then reads the
 * results back from the monitor. Results belong to the last packet checked, so one monitor can
 * serve a whole table of rows. The application mode in the shared Config and the default locale
 * are process-wide state, which is put back after use.
 */
#include "common/LogCapture.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "models/radarview/FaultMonitoring.h"

#include <tavik.h>

#include <QLocale>
#include <QObject>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace kelda {
namespace {

// Starts from an all-zero packet, so a test sees just the bits and values it sets itself. The mode
// "Search" keeps the monitor out of fault mode. Bit numbers are not checked against the bitmap
// size, so the caller has to keep them in range.
status_packet_t packet(std::initializer_list<int> cbitBits = {}, std::initializer_list<int> sbitBits = {}) {
    status_packet_t p;
    std::memset(&p, 0, sizeof(p));
    std::strcpy(p.mode, "Search");
    for (int bit : cbitBits) {
        // Bit numbers run on across the 64-bit words: bit 79 goes to word 79 / 64 = 1 at position
        // 79 % 64 = 15. The one must be 64 bits wide, since shifting a plain int by 32 or more is
        // undefined.
        p.cbit_bitmap[bit / 64] |= uint64_t(1) << (bit % 64);
    }
    for (int bit : sbitBits) {
        p.sbit_bitmap[bit / 64] |= uint64_t(1) << (bit % 64);
    }
    return p;
}

// Puts the application into engineering mode for the length of a test, because kinematics
// disagreement is reported in that mode and not in "product" mode. A new monitor is built for each
// test, so no result carries over between tests.
class FaultMonitoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before it is overwritten, because Config is a singleton and TearDown has to give
        // later tests the mode they would have had.
        m_oldMode = Config::getInstance()->application.appMode;
        Config::getInstance()->application.appMode = QStringLiteral("engineering");
    }
    void TearDown() override { Config::getInstance()->application.appMode = m_oldMode; }

    // Declared before the monitor, which is given its address. Members are built in this order and
    // destroyed in reverse, so the owner outlives the monitor.
    Controller m_owner{QStringLiteral("GuiMgr")};
    FaultMonitoring m_monitor{&m_owner};
    QString m_oldMode;
};

// One set CBIT bit, slot 1 (radar 2): which list its line lands in and the line itself.
TEST_F(FaultMonitoringTest, ClassifiesCbitRowsAndShowsTheirMeasurement) {
    // One CBIT bit with the text expected for it. The detail is the part after the "Error radar 2:
    // " or "Warning radar 2: " prefix, which the loop adds.
    struct Row {
        int bit;
        int valueIndex; // cbit_values entry filled with 10 + the index, or -1
        // Selects the list the line must appear in, the prefix of the line and which of the two
        // flags must be set.
        bool error;
        const char* detail;
    };
    // The measurement in the text tells which cbit_values entry was read. Bit 8 with index 17 must
    // show 10 + 17 = 27.0C, and bit 17, the error for the same sensor, must show the same number.
    // Rows with index -1 have no measurement, so their text ends after the name or its
    // description.
    const Row rows[] = {
        {0, 9, false, "VOLMAR_TEMP_WARNING_LOCAL: temperature: 19.0C"},
        {8, 17, false, "VOLMAR_TEMP_WARNING_8: temperature: 27.0C"},
        {17, 17, true, "VOLMAR_TEMP_ERROR_8: temperature: 27.0C"},
        {20, 2, false, "ANTENNA_TEMP_WARNING_2: temperature: 12.0C"},
        {35, 8, true, "ANTENNA_TEMP_ERROR_8: temperature: 18.0C"},
        {44, 42, false, "UDCX_TEMP_WARNING_8: temperature: 52.0C"},
        {45, 34, true, "UDCX_TEMP_ERROR_LOCAL: temperature: 44.0C"},
        {54, -1, true, "SYNTH_4372_ERROR"},
        {57, -1, true, "MXFE_ERROR"},
        {60, -1, true, "VDOM_UNIT_ERROR"},
        {61, 118, false, "PART_BOOT_WARNING: Boot partition space available: 128.0MB"},
        {62, 119, false, "PART_ROOT_A_WARNING: Root file system partition A space available: 129.0MB"},
        {72, 120, true, "PART_ROOT_B_ERROR: Root file system partition B space available: 130.0MB"},
        {64, 121, false, "PART_FW_A_WARNING: Corvane FW partition A space available: 131.0MB"},
        {74, 122, true, "PART_FW_B_ERROR: Corvane FW partition B space available: 132.0MB"},
        {75, 126, true, "PART_LOG_ERROR: Corvane log partition space available: 136.0MB"},
        {67, 123, false, "PART_USER_WARNING: Corvane user partition space available: 133.0MB"},
        {77, 124, true, "PART_MFG_ERROR: Corvane mfg partition space available: 134.0MB"},
        {78, 125, true, "PART_QUENTA_ERROR: Corvane quenta partition space available: 135.0MB"},
        {92, 59, true, "TX0_TEMP_ERROR_2: temperature: 69.0C"},
        {94, 61, true, "TX0_TEMP_ERROR_4: temperature: 71.0C"},
        {103, 88, false, "TX1_TEMP_WARNING_4: temperature: 98.0C"},
        {108, 84, true, "TX1_TEMP_ERROR_LOCAL: temperature: 94.0C"},
        {115, -1, false, "CAMERA_UNDETECTED_WARNING: Camera undetected warning"},
        {116, -1, false, "PPS_EXT_REF_WARNING: VDOM PPS external reference warning"},
        // Over- and under-value rows of one channel show the same measurement.
        {117, 142, true, "TX0_ADC0_OVER_VOLTAGE_FAULT_0: voltage: 152.0V"},
        {121, 142, true, "TX0_ADC0_UNDER_VOLTAGE_FAULT_0: voltage: 152.0V"},
        {128, 149, true, "TX0_ADC0_OVER_CURRENT_FAULT_3: current: 159.0A"},
        {130, 155, true, "TX0_ADC1_OVER_CURRENT_FAULT_1: current: 165.0A"},
        {132, 151, true, "TX0_ADC1_OVER_VOLTAGE_FAULT_1: voltage: 161.0V"},
        {138, 153, true, "TX0_ADC1_UNDER_VOLTAGE_FAULT_3: voltage: 163.0V"},
        {140, 157, true, "TX0_ADC1_OVER_TEMPERATURE_FAULT_1: temperature: 167.0C"},
        {144, 161, true, "TX1_ADC0_OVER_VOLTAGE_FAULT_3: voltage: 171.0V"},
        {146, 159, true, "TX1_ADC0_UNDER_VOLTAGE_FAULT_1: voltage: 169.0V"},
        {151, 164, true, "TX1_ADC0_OVER_CURRENT_FAULT_2: current: 174.0A"},
        {154, 171, true, "TX1_ADC1_OVER_CURRENT_FAULT_1: current: 181.0A"},
        {155, 166, true, "TX1_ADC1_OVER_VOLTAGE_FAULT_0: voltage: 176.0V"},
        {162, 169, true, "TX1_ADC1_UNDER_VOLTAGE_FAULT_3: voltage: 179.0V"},
        {164, 173, true, "TX1_ADC1_OVER_TEMPERATURE_FAULT_1: temperature: 183.0C"},
        {165, 127, true, "UDCX_ADC0_UNDER_VOLTAGE_FAULT_0: voltage: 137.0V"},
        {171, 133, true, "UDCX_ADC0_UNDER_VOLTAGE_FAULT_6: voltage: 143.0V"},
        {172, 127, true, "UDCX_ADC0_OVER_VOLTAGE_FAULT_0: voltage: 137.0V"},
        {179, 136, true, "UDCX_ADC1_OVER_CURRENT_FAULT_0: current: 146.0A"},
        {184, 141, true, "UDCX_ADC1_OVER_CURRENT_FAULT_5: current: 151.0A"},
        {185, 134, true, "UDCX_ADC1_UNDER_VOLTAGE_FAULT_6: voltage: 144.0V"},
        {186, 135, true, "UDCX_ADC1_UNDER_VOLTAGE_FAULT_7: voltage: 145.0V"},
        {188, 135, true, "UDCX_ADC1_OVER_VOLTAGE_FAULT_7: voltage: 145.0V"},
        {189, -1, true, "FPGA_10G_LINK_SPEED_FAULT"},
        {190, -1, false, "UNSPECIFIED_WARNING"},
        {191, -1, true, "UNSPECIFIED_ERROR"},
    };
    // Measurements are written with a decimal point whatever the operator's locale.
    const QLocale savedLocale;
    // German writes a decimal comma, so formatting through the default locale would give "19,0C"
    // and fail the rows. The setting is process-wide; the loop uses EXPECT checks, which do not
    // return early, so the restoring call after it is reached.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Row& row : rows) {
        // Adds the bit number to a failure message, since the rows share the same check lines.
        SCOPED_TRACE(row.bit);
        status_packet_t p = packet({row.bit});
        // Every other measurement differs, so a wrong index shows as a wrong value.
        for (int i = 0; i < TAVIK_CBIT_VALUES; ++i) {
            // With valueIndex -1 no index matches and every entry stays at -1.
            p.cbit_values[i] = i == row.valueIndex ? float(10 + i) : -1.0f;
        }
        // The index counts from zero while the text counts from one, so slot 1 must be reported as
        // radar 2.
        m_monitor.checkStatus(p, 1);
        const QString expected = QString::fromLatin1(row.error ? "Error radar 2: " : "Warning radar 2: ") +
                                 QLatin1String(row.detail);
        EXPECT_EQ(row.error ? m_monitor.errors() : m_monitor.warnings(), expected);
        // The other list must stay empty: one bit gives one line, in one list.
        EXPECT_TRUE((row.error ? m_monitor.warnings() : m_monitor.errors()).isEmpty());
        EXPECT_EQ(m_monitor.hasErrors(), row.error);
        EXPECT_EQ(m_monitor.hasWarnings(), !row.error);
        // The mode is "Search" here, so a CBIT error alone must not count as fault mode.
        EXPECT_FALSE(m_monitor.faultMode());
    }
    // Later tests in the same process would otherwise run with the German default.
    QLocale::setDefault(savedLocale);
}

// Bits 79 and 80 are the error and the warning for the same memory figure, which comes from
// ddr_available_mb and not from cbit_values. The value 4000000000 lies above 2147483647, the
// largest signed 32-bit number, so a signed conversion would show up as a negative amount. It must
// also print without the ".0" that other measurements carry.
TEST_F(FaultMonitoringTest, MemoryRowsShowTheDdrSpaceAsAnInteger) {
    status_packet_t p = packet({79, 80});
    p.ddr_available_mb = 4000000000u;
    m_monitor.checkStatus(p, 0);
    EXPECT_EQ(m_monitor.errors(),
              QStringLiteral("Error radar 1: MEMORY_ERROR: DDR memory available: 4000000000MB"));
    EXPECT_EQ(m_monitor.warnings(),
              QStringLiteral("Warning radar 1: MEMORY_WARNING: DDR memory available: 4000000000MB"));
}

// An error and two warnings in one packet. hasWarnings() is false as soon as there is an error,
// although warnings() still returns its lines, so the flag cannot be used to tell whether warning
// text exists. The bits are given as 9, 18, 0, yet the warnings come out in bit order, 0 before
// 18.
TEST_F(FaultMonitoringTest, ErrorsHideTheWarningFlagButKeepTheWarningText) {
    status_packet_t p = packet({9, 18, 0});
    // Bit 9 (error) and bit 0 (warning) both read entry 9, so 71.5C appears in both lists, while
    // bit 18 reads entry 0.
    p.cbit_values[9] = 71.5f;
    p.cbit_values[0] = 40.3f;
    m_monitor.checkStatus(p, 0);
    EXPECT_EQ(m_monitor.errors(),
              QStringLiteral("Error radar 1: VOLMAR_TEMP_ERROR_LOCAL: temperature: 71.5C"));
    EXPECT_EQ(m_monitor.warnings(),
              QStringLiteral("Warning radar 1: VOLMAR_TEMP_WARNING_LOCAL: temperature: 71.5C\n"
                             "Warning radar 1: ANTENNA_TEMP_WARNING_LOCAL: temperature: 40.3C"));
    EXPECT_TRUE(m_monitor.hasErrors());
    EXPECT_FALSE(m_monitor.hasWarnings());
}

// Fault mode line first, then SBIT, then CBIT errors; kinematics first among the warnings.
TEST_F(FaultMonitoringTest, ComposesAllSourcesInOrderAndLogsThem) {
    // Has to exist before checkStatus runs, so that the lines logged by that call are caught.
    test::LogCapture capture;
    // CBIT bit 64 + 17 = 81 is a warning and 191 an error. Of the four SBIT bits, 45 and 127 have
    // no name and give no line, so two SBIT errors are expected.
    status_packet_t p = packet({64 + 17, 191}, {5, 44, 45, 127});
    std::strcpy(p.mode, "Fault");
    std::memset(p.fault_text, 'x', sizeof(p.fault_text)); // no NUL: the whole field and nothing beyond
    p.kinematics_disagreement = 2;
    // Entry 57 is the measurement shown for bit 81, hence 30.0C in the warning.
    p.cbit_values[57] = 30.0f;
    m_monitor.checkStatus(p, 3);

    // The field has room for 132 characters. A shorter run would mean the text was cut, a longer
    // one that reading went on past the field.
    const QString fault = QStringLiteral("Radar 4 fault: ") + QString(132, QLatin1Char('x'));
    EXPECT_EQ(m_monitor.errors(),
              fault + QStringLiteral("\nError radar 4: IMU_FAULT\nError radar 4: UNSPECIFIED_STATUS"
                                     "\nError radar 4: UNSPECIFIED_ERROR"));
    EXPECT_EQ(m_monitor.warnings(),
              QStringLiteral(
                  "Radar 4: User-set kinematics GREATLY disagrees with internal sensors. Check position "
                  "and orientation settings.\nWarning radar 4: TX0_TEMP_WARNING_LOCAL: temperature: 30.0C"));
    EXPECT_TRUE(m_monitor.faultMode());
    EXPECT_TRUE(m_monitor.hasErrors());
    EXPECT_EQ(m_monitor.radarIndex(), 3);

    // The log text is compared line by line. A message holding two errors spans two lines, and the
    // second has no level prefix, which is why "Error radar 4: UNSPECIFIED_STATUS" stands as an
    // entry of its own.
    const QStringList lines = capture.lines();
    // The bitmaps are printed raw, unnamed bits included: SBIT bits 5, 44 and 45 give 0x20 +
    // 0x100000000000 + 0x200000000000 = 0x300000000020, and CBIT bit 81 gives 1 << 17 = 0x20000 in
    // word 1.
    const QStringList expected = {
        QStringLiteral("ERROR: Fault mode detected: ") + fault,
        QStringLiteral(
            "WARN : Kinematics disagreement detected: Radar 4: User-set kinematics GREATLY disagrees "
            "with internal sensors. Check position and orientation settings."),
        QStringLiteral("DEBUG: SBIT bitmap[0]: 0x300000000020, bitmap[1]: 0x8000000000000000"),
        QStringLiteral("ERROR: SBIT errors detected: Error radar 4: IMU_FAULT"),
        QStringLiteral("Error radar 4: UNSPECIFIED_STATUS"),
        QStringLiteral("DEBUG: CBIT bitmap[0]: 0x0, bitmap[1]: 0x20000, bitmap[2]: 0x8000000000000000"),
        QStringLiteral("ERROR: CBIT errors detected: Error radar 4: UNSPECIFIED_ERROR"),
        QStringLiteral(
            "WARN : CBIT warnings detected: Warning radar 4: TX0_TEMP_WARNING_LOCAL: temperature: 30.0C"),
    };
    EXPECT_EQ(lines, expected);
}

// Packets that must leave no text and no flag, and a clean packet after a faulty one clears it.
TEST_F(FaultMonitoringTest, QuietPacketsLeaveNoResults) {
    // A packet that must produce nothing, with the application mode it is checked in.
    struct Case {
        const char* what;
        status_packet_t packet;
        const char* appMode;
    };
    // The mode name is compared with its case, so "fault" is not "Fault".
    status_packet_t lowerFault = packet();
    std::strcpy(lowerFault.mode, "fault");
    status_packet_t kinematicsInProduct = packet();
    kinematicsInProduct.kinematics_disagreement = 2;
    // A verdict of 2 gives a warning in engineering mode. A value without a text of its own, such
    // as 3, must be passed over in silence.
    status_packet_t unknownKinematics = packet();
    unknownKinematics.kinematics_disagreement = 3;
    const Case cases[] = {
        {"all clear", packet(), "engineering"},
        {"reserved CBIT row", packet({59, 86, 113}), "engineering"},
        {"unnamed SBIT bits", packet({}, {45, 64, 127}), "engineering"},
        {"mode in lower case", lowerFault, "engineering"},
        {"kinematics outside engineering mode", kinematicsInProduct, "product"},
        {"unknown kinematics verdict", unknownKinematics, "engineering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config::getInstance()->application.appMode = QLatin1String(c.appMode);
        // Bit 191 first fills the results. Without this step the empty lists below could simply be
        // the state of a new monitor and would not show that checkStatus clears old results.
        status_packet_t faulty = packet({191});
        m_monitor.checkStatus(faulty, 0);
        ASSERT_TRUE(m_monitor.hasErrors());
        m_monitor.checkStatus(c.packet, 0);
        EXPECT_TRUE(m_monitor.errors().isEmpty());
        EXPECT_TRUE(m_monitor.warnings().isEmpty());
        EXPECT_FALSE(m_monitor.hasErrors());
        EXPECT_FALSE(m_monitor.hasWarnings());
        EXPECT_FALSE(m_monitor.faultMode());
    }
}

// Not even the DEBUG lines with the bitmaps may appear when no bit is set, so a healthy radar does
// not fill the log.
TEST_F(FaultMonitoringTest, AnAllClearPacketWritesNoLogLine) {
    test::LogCapture capture;
    m_monitor.checkStatus(packet(), 0);
    EXPECT_TRUE(capture.lines().isEmpty());
}

} // namespace
} // namespace kelda
