/*
 * Turns a radar status packet into operator text and log lines. checkStatus drops the previous
 * result, then gathers errors and warnings from the fault mode, the kinematics verdict, the SBIT
 * bits and the CBIT bits, in that order. The bit maps are read through two name tables in which a
 * row's position is its bit number, and kDetailKeys links a CBIT name to the measurement shown
 * beside it. The private helpers only return text; checkStatus alone stores it, so the getters
 * describe the last packet checked, or nothing after clear.
 */
#include "models/radarview/FaultMonitoring.h"

#include "common/Log.h"
#include "config/Config.h"

#include <tavik.h>

#include <QLatin1String>

#include <cstring>

namespace kelda {

namespace {

// The row number is the CBIT bit number, so a row must not be moved, inserted or removed; the
// CBIT_RESERVED rows hold the places of their bits. The wording also steers the code: isErrorName
// sorts by ERROR, FAULT and WARNING, kDetailKeys matches on a part of the name, and sensorPosition
// reads the last character. Renaming a row can therefore change its severity or the value printed
// with it.
const char* const kCbitNames[] = {
    "VOLMAR_TEMP_WARNING_LOCAL",
    "VOLMAR_TEMP_WARNING_1",
    "VOLMAR_TEMP_WARNING_2",
    "VOLMAR_TEMP_WARNING_3",
    "VOLMAR_TEMP_WARNING_4",
    "VOLMAR_TEMP_WARNING_5",
    "VOLMAR_TEMP_WARNING_6",
    "VOLMAR_TEMP_WARNING_7",
    "VOLMAR_TEMP_WARNING_8",
    "VOLMAR_TEMP_ERROR_LOCAL",
    "VOLMAR_TEMP_ERROR_1",
    "VOLMAR_TEMP_ERROR_2",
    "VOLMAR_TEMP_ERROR_3",
    "VOLMAR_TEMP_ERROR_4",
    "VOLMAR_TEMP_ERROR_5",
    "VOLMAR_TEMP_ERROR_6",
    "VOLMAR_TEMP_ERROR_7",
    "VOLMAR_TEMP_ERROR_8",
    "ANTENNA_TEMP_WARNING_LOCAL",
    "ANTENNA_TEMP_WARNING_1",
    "ANTENNA_TEMP_WARNING_2",
    "ANTENNA_TEMP_WARNING_3",
    "ANTENNA_TEMP_WARNING_4",
    "ANTENNA_TEMP_WARNING_5",
    "ANTENNA_TEMP_WARNING_6",
    "ANTENNA_TEMP_WARNING_7",
    "ANTENNA_TEMP_WARNING_8",
    "ANTENNA_TEMP_ERROR_LOCAL",
    "ANTENNA_TEMP_ERROR_1",
    "ANTENNA_TEMP_ERROR_2",
    "ANTENNA_TEMP_ERROR_3",
    "ANTENNA_TEMP_ERROR_4",
    "ANTENNA_TEMP_ERROR_5",
    "ANTENNA_TEMP_ERROR_6",
    "ANTENNA_TEMP_ERROR_7",
    "ANTENNA_TEMP_ERROR_8",
    "UDCX_TEMP_WARNING_LOCAL",
    "UDCX_TEMP_WARNING_1",
    "UDCX_TEMP_WARNING_2",
    "UDCX_TEMP_WARNING_3",
    "UDCX_TEMP_WARNING_4",
    "UDCX_TEMP_WARNING_5",
    "UDCX_TEMP_WARNING_6",
    "UDCX_TEMP_WARNING_7",
    "UDCX_TEMP_WARNING_8",
    "UDCX_TEMP_ERROR_LOCAL",
    "UDCX_TEMP_ERROR_1",
    "UDCX_TEMP_ERROR_2",
    "UDCX_TEMP_ERROR_3",
    "UDCX_TEMP_ERROR_4",
    "UDCX_TEMP_ERROR_5",
    "UDCX_TEMP_ERROR_6",
    "UDCX_TEMP_ERROR_7",
    "UDCX_TEMP_ERROR_8",
    "SYNTH_4372_ERROR",
    "CLK_DIV_7044_ERROR",
    "CLK_GEN_5332_ERROR",
    "MXFE_ERROR",
    "SYNTH_6948_A_ERROR",
    "CBIT_RESERVED_0",
    "VDOM_UNIT_ERROR",
    "PART_BOOT_WARNING",
    "PART_ROOT_A_WARNING",
    "PART_ROOT_B_WARNING",
    "PART_FW_A_WARNING",
    "PART_FW_B_WARNING",
    "PART_LOG_WARNING",
    "PART_USER_WARNING",
    "PART_MFG_WARNING",
    "PART_QUENTA_WARNING",
    "PART_BOOT_ERROR",
    "PART_ROOT_A_ERROR",
    "PART_ROOT_B_ERROR",
    "PART_FW_A_ERROR",
    "PART_FW_B_ERROR",
    "PART_LOG_ERROR",
    "PART_USER_ERROR",
    "PART_MFG_ERROR",
    "PART_QUENTA_ERROR",
    "MEMORY_WARNING",
    "MEMORY_ERROR",
    "TX0_TEMP_WARNING_LOCAL",
    "TX0_TEMP_WARNING_1",
    "TX0_TEMP_WARNING_2",
    "TX0_TEMP_WARNING_3",
    "TX0_TEMP_WARNING_4",
    "CBIT_RESERVED_1",
    "CBIT_RESERVED_2",
    "CBIT_RESERVED_3",
    "CBIT_RESERVED_4",
    "TX0_TEMP_ERROR_LOCAL",
    "TX0_TEMP_ERROR_1",
    "TX0_TEMP_ERROR_2",
    "TX0_TEMP_ERROR_3",
    "TX0_TEMP_ERROR_4",
    "CBIT_RESERVED_5",
    "CBIT_RESERVED_6",
    "CBIT_RESERVED_7",
    "CBIT_RESERVED_8",
    "TX1_TEMP_WARNING_LOCAL",
    "TX1_TEMP_WARNING_1",
    "TX1_TEMP_WARNING_2",
    "TX1_TEMP_WARNING_3",
    "TX1_TEMP_WARNING_4",
    "CBIT_RESERVED_9",
    "CBIT_RESERVED_10",
    "CBIT_RESERVED_11",
    "CBIT_RESERVED_12",
    "TX1_TEMP_ERROR_LOCAL",
    "TX1_TEMP_ERROR_1",
    "TX1_TEMP_ERROR_2",
    "TX1_TEMP_ERROR_3",
    "TX1_TEMP_ERROR_4",
    "CBIT_RESERVED_13",
    "CBIT_RESERVED_14",
    "CAMERA_UNDETECTED_WARNING",
    "PPS_EXT_REF_WARNING",
    "TX0_ADC0_OVER_VOLTAGE_FAULT_0",
    "TX0_ADC0_OVER_VOLTAGE_FAULT_1",
    "TX0_ADC0_OVER_VOLTAGE_FAULT_2",
    "TX0_ADC0_OVER_VOLTAGE_FAULT_3",
    "TX0_ADC0_UNDER_VOLTAGE_FAULT_0",
    "TX0_ADC0_UNDER_VOLTAGE_FAULT_1",
    "TX0_ADC0_UNDER_VOLTAGE_FAULT_2",
    "TX0_ADC0_UNDER_VOLTAGE_FAULT_3",
    "TX0_ADC0_OVER_CURRENT_FAULT_0",
    "TX0_ADC0_OVER_CURRENT_FAULT_1",
    "TX0_ADC0_OVER_CURRENT_FAULT_2",
    "TX0_ADC0_OVER_CURRENT_FAULT_3",
    "TX0_ADC1_OVER_CURRENT_FAULT_0",
    "TX0_ADC1_OVER_CURRENT_FAULT_1",
    "TX0_ADC1_OVER_VOLTAGE_FAULT_0",
    "TX0_ADC1_OVER_VOLTAGE_FAULT_1",
    "TX0_ADC1_OVER_VOLTAGE_FAULT_2",
    "TX0_ADC1_OVER_VOLTAGE_FAULT_3",
    "TX0_ADC1_UNDER_VOLTAGE_FAULT_0",
    "TX0_ADC1_UNDER_VOLTAGE_FAULT_1",
    "TX0_ADC1_UNDER_VOLTAGE_FAULT_2",
    "TX0_ADC1_UNDER_VOLTAGE_FAULT_3",
    "TX0_ADC1_OVER_TEMPERATURE_FAULT_0",
    "TX0_ADC1_OVER_TEMPERATURE_FAULT_1",
    "TX1_ADC0_OVER_VOLTAGE_FAULT_0",
    "TX1_ADC0_OVER_VOLTAGE_FAULT_1",
    "TX1_ADC0_OVER_VOLTAGE_FAULT_2",
    "TX1_ADC0_OVER_VOLTAGE_FAULT_3",
    "TX1_ADC0_UNDER_VOLTAGE_FAULT_0",
    "TX1_ADC0_UNDER_VOLTAGE_FAULT_1",
    "TX1_ADC0_UNDER_VOLTAGE_FAULT_2",
    "TX1_ADC0_UNDER_VOLTAGE_FAULT_3",
    "TX1_ADC0_OVER_CURRENT_FAULT_0",
    "TX1_ADC0_OVER_CURRENT_FAULT_1",
    "TX1_ADC0_OVER_CURRENT_FAULT_2",
    "TX1_ADC0_OVER_CURRENT_FAULT_3",
    "TX1_ADC1_OVER_CURRENT_FAULT_0",
    "TX1_ADC1_OVER_CURRENT_FAULT_1",
    "TX1_ADC1_OVER_VOLTAGE_FAULT_0",
    "TX1_ADC1_OVER_VOLTAGE_FAULT_1",
    "TX1_ADC1_OVER_VOLTAGE_FAULT_2",
    "TX1_ADC1_OVER_VOLTAGE_FAULT_3",
    "TX1_ADC1_UNDER_VOLTAGE_FAULT_0",
    "TX1_ADC1_UNDER_VOLTAGE_FAULT_1",
    "TX1_ADC1_UNDER_VOLTAGE_FAULT_2",
    "TX1_ADC1_UNDER_VOLTAGE_FAULT_3",
    "TX1_ADC1_OVER_TEMPERATURE_FAULT_0",
    "TX1_ADC1_OVER_TEMPERATURE_FAULT_1",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_0",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_1",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_2",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_3",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_4",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_5",
    "UDCX_ADC0_UNDER_VOLTAGE_FAULT_6",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_0",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_1",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_2",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_3",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_4",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_5",
    "UDCX_ADC0_OVER_VOLTAGE_FAULT_6",
    "UDCX_ADC1_OVER_CURRENT_FAULT_0",
    "UDCX_ADC1_OVER_CURRENT_FAULT_1",
    "UDCX_ADC1_OVER_CURRENT_FAULT_2",
    "UDCX_ADC1_OVER_CURRENT_FAULT_3",
    "UDCX_ADC1_OVER_CURRENT_FAULT_4",
    "UDCX_ADC1_OVER_CURRENT_FAULT_5",
    "UDCX_ADC1_UNDER_VOLTAGE_FAULT_6",
    "UDCX_ADC1_UNDER_VOLTAGE_FAULT_7",
    "UDCX_ADC1_OVER_VOLTAGE_FAULT_6",
    "UDCX_ADC1_OVER_VOLTAGE_FAULT_7",
    "FPGA_10G_LINK_SPEED_FAULT",
    "UNSPECIFIED_WARNING",
    "UNSPECIFIED_ERROR",
};

// Here too the row number is the bit number, and all 45 rows fall within the first 64-bit word.
// Unlike in the CBIT table, the wording does not choose a severity: a set bit is an error unless
// its name is reserved, UNSPECIFIED_STATUS included.
const char* const kSbitNames[] = {
    "VOLMAR_EEPROM_FAULT",
    "ELASPED_TIMER_FAULT",
    "VOLMAR_6524_A_FAULT",
    "VOLMAR_6524_B_FAULT",
    "VOLMAR_90160_FAULT",
    "IMU_FAULT",
    "VOLMAR_468_FAULT",
    "ANTENNA_468_FAULT",
    "SYNTH_4372_FAULT",
    "CLKDIV_7044_FAULT",
    "CLK_GEN_5332_FAULT",
    "MXFE_FAULT",
    "GNSS_FAULT",
    "UDCX_EEPROM_FAULT",
    "UDCX_SYNTH_6948_A",
    "SBIT_RESERVED_0",
    "UDCX_90160",
    "UDCX_QUAD_POT_4461_A",
    "UDCX_QUAD_POT_4461_B",
    "UDCX_QUAD_POT_4461_1A",
    "UDCX_QUAD_POT_4461_1B",
    "UDCX_PORT_EXP_6524",
    "UDCX_TEMP_468",
    "UDCX_VDOM",
    "TX_EEPROM_FAULT",
    "TX_90160_FAULT",
    "TX_DUAL_POT_4661_FAULT",
    "TX_QUAD_POT_4461_FAULT",
    "TX_6416A_FAULT",
    "CLK_GEN_5341",
    "FPGA_10GbE",
    "FPGA_40GbE",
    "ANTENNA_FLASH",
    "UDCX_PORT_EXP_6416",
    "UDCX_ADC_7291_A",
    "UDCX_ADC_7291_B",
    "TX_468_FAULT",
    "TX_ADC0_FAULT",
    "TX_ADC1_FAULT",
    "FPGA_DRAM",
    "ANTENNA_FLASH_INT",
    "ANTENNA_ASIC",
    "ANTENNA_CBIT_INT",
    "OCXO_DAC_FAULT",
    "UNSPECIFIED_STATUS",
};

// The message loops index the tables up to these constants, so a table that is too short would be
// read past its end. 192 is three words of 64 bits. Only the counts are compared: two swapped rows
// still compile and mislabel both bits.
static_assert(sizeof(kCbitNames) / sizeof(kCbitNames[0]) == FaultMonitoring::CBIT_BITS);
static_assert(sizeof(kSbitNames) / sizeof(kSbitNames[0]) == FaultMonitoring::SBIT_NAMED_BITS);

// Where the measurement behind a CBIT row sits. Temperature rows pick their sensor by the row's
// suffix; rows of a channel group by their position in the group; partition rows show one value.
enum class Detail { SensorValue, GroupValue, FixedValue, DdrMemory, NoValue };

// One rule for adding a measurement to a CBIT name. The result is the full name, then text, the
// value and unit: with 12.5 in cbit_values[118], bit 61 reads "PART_BOOT_WARNING: Boot partition
// space available: 12.5MB". The group fields are CBIT bit numbers, so they must follow any change
// to kCbitNames. DdrMemory and NoValue ignore base.
struct DetailKey {
    const char* key;
    Detail kind;
    int base;         // first cbit_values index
    int groupStart;   // row of c = 0 (group rows only)
    int groupRestart; // row where c starts again at 0, or -1
    const char* text;
    const char* unit;
};

// The first row whose key occurs in the name wins. No name in kCbitNames matches two keys at
// present; a broader key such as "UDCX_ADC1" would have to stand after the narrower ones. Over and
// under limits of a channel share one base because they judge the same reading:
// TX0_ADC0_OVER_VOLTAGE_FAULT_2 is bit 119 and gives 142 + 119 - 117 = 144, and the matching UNDER
// row, bit 123, gives 142 + 123 - 121 = 144.
const DetailKey kDetailKeys[] = {
    {"VOLMAR_TEMP", Detail::SensorValue, 9, 0, -1, ": temperature: ", "C"},
    {"ANTENNA_TEMP", Detail::SensorValue, 0, 0, -1, ": temperature: ", "C"},
    {"UDCX_TEMP", Detail::SensorValue, 34, 0, -1, ": temperature: ", "C"},
    {"PART_BOOT", Detail::FixedValue, 118, 0, -1, ": Boot partition space available: ", "MB"},
    {"PART_ROOT_A", Detail::FixedValue, 119, 0, -1, ": Root file system partition A space available: ", "MB"},
    {"PART_ROOT_B", Detail::FixedValue, 120, 0, -1, ": Root file system partition B space available: ", "MB"},
    {"PART_FW_A", Detail::FixedValue, 121, 0, -1, ": Corvane FW partition A space available: ", "MB"},
    {"PART_FW_B", Detail::FixedValue, 122, 0, -1, ": Corvane FW partition B space available: ", "MB"},
    {"PART_LOG", Detail::FixedValue, 126, 0, -1, ": Corvane log partition space available: ", "MB"},
    {"PART_USER", Detail::FixedValue, 123, 0, -1, ": Corvane user partition space available: ", "MB"},
    {"PART_MFG", Detail::FixedValue, 124, 0, -1, ": Corvane mfg partition space available: ", "MB"},
    {"PART_QUENTA", Detail::FixedValue, 125, 0, -1, ": Corvane quenta partition space available: ", "MB"},
    {"MEMORY", Detail::DdrMemory, 0, 0, -1, ": DDR memory available: ", "MB"},
    {"TX0_TEMP", Detail::SensorValue, 57, 0, -1, ": temperature: ", "C"},
    {"TX1_TEMP", Detail::SensorValue, 84, 0, -1, ": temperature: ", "C"},
    {"CAMERA_UNDETECTED", Detail::NoValue, 0, 0, -1, ": Camera undetected warning", ""},
    {"PPS_EXT_REF", Detail::NoValue, 0, 0, -1, ": VDOM PPS external reference warning", ""},
    {"TX0_ADC0_OVER_VOLTAGE", Detail::GroupValue, 142, 117, -1, ": voltage: ", "V"},
    {"TX0_ADC0_UNDER_VOLTAGE", Detail::GroupValue, 142, 121, -1, ": voltage: ", "V"},
    {"TX0_ADC0_OVER_CURRENT", Detail::GroupValue, 146, 125, -1, ": current: ", "A"},
    {"TX0_ADC1_OVER_CURRENT", Detail::GroupValue, 154, 129, -1, ": current: ", "A"},
    {"TX0_ADC1_OVER_VOLTAGE", Detail::GroupValue, 150, 131, -1, ": voltage: ", "V"},
    {"TX0_ADC1_UNDER_VOLTAGE", Detail::GroupValue, 150, 135, -1, ": voltage: ", "V"},
    {"TX0_ADC1_OVER_TEMPERATURE", Detail::GroupValue, 156, 139, -1, ": temperature: ", "C"},
    {"TX1_ADC0_OVER_VOLTAGE", Detail::GroupValue, 158, 141, -1, ": voltage: ", "V"},
    {"TX1_ADC0_UNDER_VOLTAGE", Detail::GroupValue, 158, 145, -1, ": voltage: ", "V"},
    {"TX1_ADC0_OVER_CURRENT", Detail::GroupValue, 162, 149, -1, ": current: ", "A"},
    {"TX1_ADC1_OVER_CURRENT", Detail::GroupValue, 170, 153, -1, ": current: ", "A"},
    {"TX1_ADC1_OVER_VOLTAGE", Detail::GroupValue, 166, 155, -1, ": voltage: ", "V"},
    {"TX1_ADC1_UNDER_VOLTAGE", Detail::GroupValue, 166, 159, -1, ": voltage: ", "V"},
    {"TX1_ADC1_OVER_TEMPERATURE", Detail::GroupValue, 172, 163, -1, ": temperature: ", "C"},
    {"UDCX_ADC0", Detail::GroupValue, 127, 165, 172, ": voltage: ", "V"},
    {"UDCX_ADC1_OVER_CURRENT", Detail::GroupValue, 136, 179, -1, ": current: ", "A"},
    {"UDCX_ADC1_UNDER", Detail::GroupValue, 134, 185, -1, ": voltage: ", "V"},
    {"UDCX_ADC1_OVER_VOLTAGE", Detail::GroupValue, 134, 187, -1, ": voltage: ", "V"},
};

// Sensor position of a temperature row: 0 for "_LOCAL", else the trailing digit.
int sensorPosition(const QString& name) {
    if (name.endsWith(QLatin1String("_LOCAL"))) {
        return 0;
    }
    // The name must not be empty. Only one character is read, so a sensor suffix has to stay a
    // single digit: "_12" would count as 2.
    const QChar last = name.at(name.size() - 1);
    return last.isDigit() ? last.digitValue() : 0;
}

// A radar text field ends at its first NUL, or at the end of the field when there is none.
QString fieldText(const char* field, size_t width) {
    // The width must be the size of the array itself, as sizeof gives it in faultModeText, since
    // it is the only bound when the NUL is missing.
    return QString::fromUtf8(field, int(strnlen(field, width)));
}

// Bit 130 is bit 2 of words[2]. There is no range check: the caller keeps the bit within the map,
// as the loops do with CBIT_BITS and SBIT_NAMED_BITS.
bool bitSet(const uint64_t* words, int bit) {
    return (words[bit / 64] >> (bit % 64)) & 1u;
}

} // namespace

FaultMonitoring::FaultMonitoring(Controller* ctrl) : m_ctrl(ctrl) {
    // Q_ASSERT disappears when QT_NO_DEBUG is defined; a null pointer would then be stored and
    // handed out by controller().
    Q_ASSERT(ctrl);
}

// The radar index is left alone, so radarIndex() still names the radar last checked after the
// results are gone.
void FaultMonitoring::clear() {
    m_hasErrors = false;
    m_hasWarnings = false;
    m_errors.clear();
    m_warnings.clear();
    m_faultMode = false;
}

void FaultMonitoring::checkStatus(const status_packet_t& packet, int32_t radarIndex) {
    // Set before any text is built, because radarNumber derives the number in the messages from
    // it: index 0 is shown as radar 1.
    m_radarIndex = radarIndex;
    // The code below only ever sets the flags to true, so without this reset an earlier fault
    // would outlive a packet that has none.
    clear();
    Log& log = Log::getInstance();

    QString errors = faultModeText(packet);
    QString warnings;
    if (!errors.isEmpty()) {
        m_faultMode = true;
        // The QByteArray made by toUtf8 lives until the end of the whole statement, so its pointer
        // is valid during the call. Storing constData() in a variable first would leave it
        // dangling.
        log.print(ERROR, UI, "Fault mode detected: %s", errors.toUtf8().constData());
    }

    // The kinematics verdict reaches the operator only in engineering mode; in other modes the
    // warnings can come from CBIT alone. The comparison is case-sensitive.
    if (Config::getInstance()->application.appMode == QLatin1String("engineering")) {
        warnings = kinematicsText(packet);
        if (!warnings.isEmpty()) {
            log.print(WARN, UI, "Kinematics disagreement detected: %s", warnings.toUtf8().constData());
        }
    }

    // The line break goes only between blocks, so text that starts with SBIT or CBIT lines has no
    // blank line at its top. A fault mode line followed by two SBIT lines makes three lines in
    // all.
    const auto append = [](QString& text, const QStringList& lines) {
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += lines.join(QLatin1Char('\n'));
    };

    const QStringList sbit = sbitMessages(packet);
    if (!sbit.isEmpty()) {
        append(errors, sbit);
        log.print(ERROR, UI, "SBIT errors detected: %s", sbit.join(QLatin1Char('\n')).toUtf8().constData());
    }

    QStringList cbitErrors;
    QStringList cbitWarnings;
    // One pass fills both lists, which keeps the lines of each in bit order. They are then added
    // and logged separately, since the errors join the fault mode and SBIT text while the warnings
    // join the kinematics text.
    cbitMessages(packet, cbitErrors, cbitWarnings);
    if (!cbitErrors.isEmpty()) {
        append(errors, cbitErrors);
        log.print(ERROR, UI, "CBIT errors detected: %s",
                  cbitErrors.join(QLatin1Char('\n')).toUtf8().constData());
    }
    if (!cbitWarnings.isEmpty()) {
        append(warnings, cbitWarnings);
        log.print(WARN, UI, "CBIT warnings detected: %s",
                  cbitWarnings.join(QLatin1Char('\n')).toUtf8().constData());
    }

    // Errors take precedence: a packet with both kinds sets m_hasErrors only, and m_hasWarnings
    // means warnings without any error. The warning text is stored below in either case, so
    // warnings() can hold text while hasWarnings() is false.
    if (!errors.isEmpty()) {
        m_hasErrors = true;
    } else if (!warnings.isEmpty()) {
        m_hasWarnings = true;
    }
    m_errors = errors;
    m_warnings = warnings;
}

QString FaultMonitoring::faultModeText(const status_packet_t& packet) const {
    // The mode must read exactly "Fault", in this case and with nothing after it.
    if (fieldText(packet.mode, sizeof(packet.mode)) != QLatin1String("Fault")) {
        return {};
    }
    // The prefix keeps the result non-empty even when fault_text is blank; checkStatus relies on
    // that, as it takes an empty string for no fault.
    return QStringLiteral("Radar ") + radarNumber() + QStringLiteral(" fault: ") +
           fieldText(packet.fault_text, sizeof(packet.fault_text));
}

QString FaultMonitoring::kinematicsText(const status_packet_t& packet) const {
    // Values other than 1 and 2, zero among them, give an empty text, which checkStatus reads as
    // nothing to report.
    switch (packet.kinematics_disagreement) {
    case 1:
        return QStringLiteral("Radar ") + radarNumber() +
               QStringLiteral(": User-set kinematics disagrees with internal sensors. Check position and "
                              "orientation settings.");
    case 2:
        return QStringLiteral("Radar ") + radarNumber() +
               QStringLiteral(": User-set kinematics GREATLY disagrees with internal sensors. Check position "
                              "and orientation settings.");
    default:
        return {};
    }
}

QStringList FaultMonitoring::sbitMessages(const status_packet_t& packet) const {
    QStringList lines;
    // Leaving here also keeps the debug line below out of the log for packets without SBIT bits.
    if (packet.sbit_bitmap[0] == 0 && packet.sbit_bitmap[1] == 0) {
        return lines;
    }
    Log::getInstance().print(DEBUG, UI, "SBIT bitmap[0]: 0x%llx, bitmap[1]: 0x%llx",
                             static_cast<unsigned long long>(packet.sbit_bitmap[0]),
                             static_cast<unsigned long long>(packet.sbit_bitmap[1]));
    // The loop ends at the last named bit because a higher one would index past kSbitNames. Bits
    // from 45 up therefore show only in the raw words logged above.
    for (int bit = 0; bit < SBIT_NAMED_BITS; ++bit) {
        const QString name = QLatin1String(kSbitNames[bit]);
        if (bitSet(packet.sbit_bitmap, bit) && !isReservedName(name)) {
            lines << QStringLiteral("Error radar ") + radarNumber() + QStringLiteral(": ") + name;
        }
    }
    return lines;
}

void FaultMonitoring::cbitMessages(const status_packet_t& packet, QStringList& errors,
                                   QStringList& warnings) const {
    const uint64_t* words = packet.cbit_bitmap;
    // All three words have to be tested: bits 128 to 191, with most of the voltage and current
    // rows, are in the last one.
    if (words[0] == 0 && words[1] == 0 && words[2] == 0) {
        return;
    }
    Log::getInstance().print(DEBUG, UI, "CBIT bitmap[0]: 0x%llx, bitmap[1]: 0x%llx, bitmap[2]: 0x%llx",
                             static_cast<unsigned long long>(words[0]),
                             static_cast<unsigned long long>(words[1]),
                             static_cast<unsigned long long>(words[2]));
    for (int bit = 0; bit < CBIT_BITS; ++bit) {
        if (!bitSet(words, bit)) {
            continue;
        }
        const QString name = QLatin1String(kCbitNames[bit]);
        // This test must come before the severity is chosen: a reserved name holds none of the
        // severity words, and isErrorName would call it an error.
        if (isReservedName(name)) {
            continue;
        }
        // The detail text already begins with the name. For index 0, bit 3 with 71.2 in
        // cbit_values[12] becomes "Warning radar 1: VOLMAR_TEMP_WARNING_3: temperature: 71.2C".
        const QString detail = cbitDetailText(bit, name, packet);
        if (isErrorName(name)) {
            errors << QStringLiteral("Error radar ") + radarNumber() + QStringLiteral(": ") + detail;
        } else {
            warnings << QStringLiteral("Warning radar ") + radarNumber() + QStringLiteral(": ") + detail;
        }
    }
}

// Needs the bit as well as the name: sensor rows find their value by the name's suffix, group rows
// by the distance of the bit from the start of the group.
QString FaultMonitoring::cbitDetailText(int bit, const QString& name, const status_packet_t& packet) {
    for (const DetailKey& key : kDetailKeys) {
        if (!name.contains(QLatin1String(key.key))) {
            continue;
        }
        QString value;
        switch (key.kind) {
        case Detail::SensorValue:
            // Warning and error rows of one sensor show the same reading: VOLMAR_TEMP_WARNING_4
            // and VOLMAR_TEMP_ERROR_4 both take cbit_values[9 + 4].
            value = QString::number(packet.cbit_values[key.base + sensorPosition(name)], 'f', 1);
            break;
        case Detail::GroupValue: {
            // The UDCX_ADC0 key covers two runs of seven rows over the same channels,
            // under-voltage from bit 165 and over-voltage from bit 172. Bit 175 counts from 172
            // and reads 127 + 3 = 130, as bit 168 does; without the restart it would read 137,
            // which belongs to the UDCX_ADC1 currents.
            const int start =
                (key.groupRestart >= 0 && bit >= key.groupRestart) ? key.groupRestart : key.groupStart;
            // The position in the group counts, not the number in the name:
            // UDCX_ADC1_UNDER_VOLTAGE_FAULT_6 is bit 185, the first of its group, and reads
            // cbit_values[134].
            value = QString::number(packet.cbit_values[key.base + (bit - start)], 'f', 1);
            break;
        }
        case Detail::FixedValue:
            value = QString::number(packet.cbit_values[key.base], 'f', 1);
            break;
        case Detail::DdrMemory:
            // Free memory has a packet field of its own, so base plays no part here.
            value = QString::number(packet.ddr_available_mb);
            break;
        case Detail::NoValue:
            // The value stays empty, and the row's text alone explains the warning.
            break;
        }
        return name + QLatin1String(key.text) + value + QLatin1String(key.unit);
    }
    // Names without a key, such as MXFE_ERROR or FPGA_10G_LINK_SPEED_FAULT, are shown bare.
    return name;
}

// ERROR and FAULT are looked for first, so a name that also holds WARNING still counts as an
// error.
bool FaultMonitoring::isErrorName(const QString& name) {
    if (name.contains(QLatin1String("ERROR"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("FAULT"), Qt::CaseInsensitive)) {
        return true;
    }
    // A name with none of the three words counts as an error, so a new row with unclear wording is
    // raised rather than played down.
    return !name.contains(QLatin1String("WARNING"), Qt::CaseInsensitive);
}

bool FaultMonitoring::isReservedName(const QString& name) {
    return name.contains(QLatin1String("RESERVED"), Qt::CaseInsensitive);
}

} // namespace kelda
