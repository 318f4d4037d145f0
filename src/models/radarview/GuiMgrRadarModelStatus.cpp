/*
 * Turns the status packets of two radar families into the texts and flags that the radar view
 * shows. A drain picks the current family's reader, copies out the unread packets and handles them
 * one by one in order. Each packet ends in one statusData signal; an arlink packet may also
 * produce a CBIT report through statusTab. The texts mix packet values with the slot's
 * configuration, the radar info, if there is any, and the track counts. On the orvel path the
 * fault monitor must see a packet before its text is built, because the flags sent with the text
 * are read from the monitor.
 */
#include "config/Config.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include <arlink/status_packet.h>
#include <tavik.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kelda {

namespace {

// Operator numbers follow the desktop's locale, one decimal.
QString loc(float value) {
    return QLocale().toString(double(value), 'f', 1);
}

// A code without an entry gives an empty string, not "?". Callers that want "?" for an
// out-of-range code test the range themselves before they come here.
QString lookup(const QMap<int, QString>& names, int code) {
    return names.value(code);
}

// The slot's channel and general settings, or the defaults for a slot the configuration lacks.
const RadarConfig& slotConfig(int32_t slot) {
    // Static, because the function returns a reference: it has to stay valid after the call for a
    // slot outside the configured list.
    static const RadarConfig defaults;
    const Config* config = Config::getInstance();
    return (slot >= 0 && slot < config->radars.size()) ? config->radars.at(slot) : defaults;
}

// Ties one bit of the CBIT summary word to its printed name and to the bit that makes it
// meaningless. With {6, 1, ...}, bit 6 is listed only while bit 1 is clear.
struct CbitFaultName {
    int bit;
    int group; // the DATA_INVALID bit that hides this name, or -1 for such a bit itself
    const char* name;
};

// Output order of the CBIT report's fault list.
const CbitFaultName kCbitFaultNames[] = {
    {0, -1, "CBIT_TOLK_DATA_INVALID"}, {3, 0, "CBIT_VIN"},
    {4, 0, "CBIT_IMON_DIGITAL"},       {5, 0, "CBIT_IMON_RF"},
    {12, 0, "CBIT_SOC_TEMP1"},         {13, 0, "CBIT_SOC_TEMP2"},
    {19, 0, "CBIT_TOLK_4F_V4"},        {20, 0, "CBIT_TOLK_4F_VCC"},
    {16, 0, "CBIT_TX_ANTENNA_TEMP"},   {17, 0, "CBIT_RX_ANTENNA_TEMP"},
    {1, -1, "CBIT_KRFE_DATA_INVALID"}, {6, 1, "CBIT_PA1_SENSE"},
    {7, 1, "CBIT_PA1_ACTIVE"},         {8, 1, "CBIT_PA1_POWER"},
    {9, 1, "CBIT_PA2_SENSE"},          {10, 1, "CBIT_PA2_ACTIVE"},
    {11, 1, "CBIT_PA2_POWER"},         {14, 1, "CBIT_PA_TEMP1"},
    {15, 1, "CBIT_PA_TEMP2"},          {21, 1, "CBIT_KRFE_4F_V1"},
    {22, 1, "CBIT_KRFE_4F_V2"},        {23, 1, "CBIT_KRFE_4F_V3"},
    {24, 1, "CBIT_KRFE_4C_VCC"},       {2, -1, "CBIT_KRBE_DATA_INVALID"},
    {18, 2, "CBIT_RCV_TEMP"},          {25, 2, "CBIT_KRBE_4D_V1"},
    {26, 2, "CBIT_KRBE_4D_V2"},        {27, 2, "CBIT_KRBE_4D_V3"},
    {28, 2, "CBIT_KRBE_4D_VCC"},
};

// The bit must lie in 0 to 31, as a shift by a negative count or by the word's width is undefined.
// The table above stays within 0 to 28.
bool bitSet(uint32_t word, int bit) {
    return (word >> bit) & 1u;
}

// The reader's unread packets, copied out so that the texts and signals are built outside the buffer's
// lock, where a writer thread never waits on the GUI.
template <typename Pkt> std::vector<Pkt> takeUnread(IPktReader<Pkt>* reader, uint32_t id) {
    std::vector<Pkt> packets;
    // A null reader gives an empty list, so the drains below simply loop zero times.
    if (reader != nullptr) {
        reader->read(id, [&packets](const Pkt& packet) {
            packets.push_back(packet);
            return true;
        });
    }
    return packets;
}

// One piece of a longer line, such as "5 of 12 trx /". The bracket opened at the end of the
// mission text is closed by the " fps)" of the frame rate, so the three pieces must keep these
// ends to read as one.
QString trxText(const TrackMetaDataModel& tracks) {
    return QString::number(uint32_t(tracks.count())) + QStringLiteral(" of ") +
           QString::number(uint32_t(tracks.totalCount())) + QStringLiteral(" trx /");
}

} // namespace

// Gives pitch and roll in degrees from a quaternion whose scalar part is w. Pitch is 90 minus the
// rotation about x: the identity (0, 0, 0, 1) gives atan2(0, 1) = 0 and so pitch 90 and roll 0,
// while x = w = 0.7071 gives a rotation of 90 and so pitch 0. Nothing here rejects bad components;
// the caller tests the result for finite values.
GuiMgrRadarModel::Attitude GuiMgrRadarModel::attitudeFromQuaternion(float x, float y, float z, float w) {
    constexpr float pi = 3.1415927f;
    const float pitch =
        90.0f - std::atan2(2.0f * (x * w + y * z), 1.0f - 2.0f * (x * x + y * y)) * 180.0f / pi;
    // A quaternion not of unit length can take the sine past ±1, where asin has no value.
    const float sinRoll = std::clamp(2.0f * (y * w - x * z), -1.0f, 1.0f);
    const float roll = std::asin(sinRoll) * 180.0f / pi;
    return {pitch, roll};
}

// Bit 31 comes first and bit 0 last. The padding keeps the width at 32 digits, so 5 becomes 29
// zeros followed by 101.
QString GuiMgrRadarModel::bitsText(uint32_t word) {
    return QString::number(word, 2).rightJustified(32, QLatin1Char('0'));
}

// Returns one "\n - NAME" entry per reported bit, in table order, or an empty string when none is
// set. A group's DATA_INVALID bit replaces its members: summary 8 (bit 3) lists CBIT_VIN, but
// summary 9 (bits 0 and 3) lists just CBIT_TOLK_DATA_INVALID.
QString GuiMgrRadarModel::cbitFaultList(uint32_t cbitSummary) {
    QString text;
    for (const CbitFaultName& entry : kCbitFaultNames) {
        // The sign test must come first: a DATA_INVALID entry has group -1, which may not be used
        // as a shift count.
        const bool hidden = entry.group >= 0 && bitSet(cbitSummary, entry.group);
        if (!hidden && bitSet(cbitSummary, entry.bit)) {
            text += QStringLiteral("\n - ") + QLatin1String(entry.name);
        }
    }
    return text;
}

// Builds the status line and tooltip for one arlink packet and emits them. It also feeds the
// packet's attitude into the IMU means, so calling it twice for the same packet would count that
// sample twice.
void GuiMgrRadarModel::statusTextArlink(int32_t slot, const arlink::status_packet& packet) {
    const RadarConfig& radar = slotConfig(slot);
    const RadarChannelConfig& channel = radar.channel;
    const uint8_t operationMode = uint8_t(radar.general.operationMode);
    // Both families share m_missionSetNames: this one uses keys 0 to 2, and statusTextOrvel starts
    // at key 3. The mode was cast to uint8_t, so no negative value is left and one upper bound is
    // enough.
    const QString missionSet =
        QStringLiteral(": ") +
        (operationMode > 2 ? QStringLiteral("?") : lookup(m_missionSetNames, operationMode)) +
        QStringLiteral("  (");
    const QString trx = trxText(*m_trackMetaModel);
    const QString fps = loc(packet.search_fps) + QStringLiteral(" fps)");

    QString tip;
    if (m_radarInfo) {
        tip = QStringLiteral("Product: ") + m_radarInfo->m_productMode +
              QStringLiteral(" Radar\nFirmware: ") + m_radarInfo->m_hpsVersion + QStringLiteral("\nFPGA: ") +
              m_radarInfo->m_fpgaVersion;
    } else {
        tip = QStringLiteral("Product: ?\nFirmware: ?\nFPGA: ?");
    }
    tip += QStringLiteral("\nSys State: ") +
           (packet.sys_state > 9 ? QStringLiteral("?") : lookup(m_sysStateNames, int(packet.sys_state)));
    tip +=
        QStringLiteral("\nEth State: ") +
        (packet.eth_link_rate > 2 ? QStringLiteral("?") : lookup(m_ethStateNames, int(packet.eth_link_rate)));
    tip += QStringLiteral("\nFreq Ch: ") + QString::number(channel.freqChannel);
    tip += QStringLiteral("\nTCM: ") + lookup(m_enableNames, channel.tcmEnable ? 1 : 0);
    tip += QStringLiteral("\nTCM Ch: ") + QString::number(channel.tcmChannel);

    bool tcmLock = false;
    bool tcmLost = false;
    const uint32_t tcmState = packet.time_channel_state;
    // Without radar info the single-state form is assumed. In the two-state form below, tcmLock
    // and tcmLost keep their false values, so the signal then reports neither.
    if (!m_radarInfo || m_radarInfo->m_capabilityOption.m_tcmStateOption) {
        const bool known = tcmState <= 7;
        tip += QStringLiteral("\nTCM State: ") +
               (known ? lookup(m_tcmStateNames, int(tcmState)) : QStringLiteral("?"));
        // With TCM switched off, or in a state above 7, neither flag is raised, though the tooltip
        // still has its state line.
        if (known && channel.tcmEnable) {
            // A follower locks onto a leader; a leader only needs a clear channel.
            const bool follower = channel.tcmChannel != 0;
            // Channel 0 marks the leader and any other channel a follower. State 4 is therefore
            // the good state for a leader and state 5 for a follower.
            const uint32_t lockState = follower ? 5 : 4;
            tcmLock = tcmState == lockState;
            // The other role's good state counts as lost. State 4 gives a lock on channel 0 but a
            // loss on channel 2; states 0 to 2 raise neither flag in either role.
            tcmLost = tcmState == 3 || tcmState == 6 || tcmState == 7 || tcmState == (follower ? 4u : 5u);
        }
    } else {
        tip += QStringLiteral("\nTCM State1: ") +
               (tcmState < 4 ? lookup(m_tcmState1Names, int(tcmState)) : QStringLiteral("?"));
        tip += QStringLiteral("\nTCM State2: ") +
               (packet.time_channel_state2 > 13 ? QStringLiteral("?")
                                                : lookup(m_tcmState2Names, packet.time_channel_state2));
    }
    tip += QStringLiteral("\nVEXIL: ") + lookup(m_enableNames, channel.vexilEnable ? 1 : 0);
    // Shows the highest usable index, not the number of channels: a maximum of 8 prints as
    // "{0:7}". The cast to int comes before the subtraction, so a maximum of 0 prints -1 instead
    // of wrapping.
    tip += QStringLiteral("\nVEXIL Ch: ") + QString::number(channel.vexilChannel) +
           QStringLiteral(" of {0:") + QString::number(int(channel.vexilMaxChannels) - 1) +
           QStringLiteral("}");

    // The packet holds the quaternion as x, y, z, w, so element 3 is the scalar part.
    const Attitude attitude = attitudeFromQuaternion(packet.quaternion[0], packet.quaternion[1],
                                                     packet.quaternion[2], packet.quaternion[3]);
    // A component that is not finite (or products that overflow into inf - inf) leaves no attitude: it
    // is shown as no value and kept out of the means, where one NaN would spoil them all.
    if (std::isfinite(attitude.pitch) && std::isfinite(attitude.roll)) {
        addImuSample(attitude.pitch, attitude.roll);
        tip += QStringLiteral("\nPitch: ") + loc(attitude.pitch) + QStringLiteral("°");
        tip += QStringLiteral("\nRoll: ") + loc(attitude.roll) + QStringLiteral("°");
    } else {
        tip += QStringLiteral("\nPitch: --\nRoll: --");
    }

    // The third flag carries errors and the fourth warnings. No errors are reported on this path,
    // and the warning is the track alert alone.
    emit statusData(missionSet, trx, fps, tip, tcmLock, tcmLost, false, m_trackAlertActive);
}

// Emits exactly one statusTab text for a packet: the report, or a notice when the radar info is
// absent or lacks the CBIT option.
void GuiMgrRadarModel::cbitSummaryText(const arlink::status_packet& packet) {
    if (!m_radarInfo || !m_radarInfo->m_capabilityOption.m_cbitStatusOption) {
        emit statusTab(QStringLiteral("CBIT Status information not available."));
        return;
    }
    const uint32_t summary = packet.cbitStatus;
    QString text = QStringLiteral("Packet Schema Version: ") + QString::number(packet.schemaVersion[0]) +
                   QLatin1Char('.') + QString::number(packet.schemaVersion[1]) + QLatin1Char('.') +
                   QString::number(packet.schemaVersion[2]) + QLatin1Char('.') +
                   QString::number(packet.schemaVersion[3]);
    // strnlen stops at the field's end, because a serial number that fills the whole field has no
    // terminating zero.
    text += QStringLiteral("\nSerial Number: ") +
            QString::fromUtf8(packet.serialNumber,
                              int(strnlen(packet.serialNumber, sizeof(packet.serialNumber))));
    text += QStringLiteral("\nCBIT Summary: \n") + bitsText(summary);

    const auto volts = [](float v) { return loc(v) + QStringLiteral(" V"); };
    const auto amps = [](float v) { return loc(v) + QStringLiteral(" A"); };
    const auto degrees = [](int32_t v) { return QString::number(v) + QStringLiteral("° C"); };
    // Appends one line per row to the report. Invalid readings keep their label and show "--", so
    // the report has the same lines whether or not its data is valid.
    const auto lines = [&text](bool invalid, std::initializer_list<std::pair<const char*, QString>> rows) {
        for (const auto& row : rows) {
            text += QStringLiteral("\n") + QLatin1String(row.first) + QStringLiteral(": ") +
                    (invalid ? QStringLiteral("--") : row.second);
        }
    };
    // The summary's bit 0 blanks these readings, just as group 0 hides its names in the fault
    // list.
    lines(bitSet(summary, 0), {{"CBIT Vin", volts(packet.cbitVin)},
                               {"CBIT Imon Digital", amps(packet.cbitImonDigital)},
                               {"CBIT Imon RF", amps(packet.cbitImonRf)},
                               {"CBIT SoC Temp1", degrees(packet.cbitSocTemp1)},
                               {"CBIT SoC Temp2", degrees(packet.cbitSocTemp2)},
                               {"CBIT Tx Antenna Temp", degrees(packet.cbitTxAntennaTemp)},
                               {"CBIT Rx Antenna Temp", degrees(packet.cbitRxAntennaTemp)}});
    lines(bitSet(summary, 1), {{"CBIT PA1 Sense", volts(packet.cbitPa1Sense)},
                               {"CBIT PA1 Active", volts(packet.cbitPa1Active)},
                               {"CBIT PA1 Power", volts(packet.cbitPa1Power)},
                               {"CBIT PA2 Sense", volts(packet.cbitPa2Sense)},
                               {"CBIT PA2 Active", volts(packet.cbitPa2Active)},
                               {"CBIT PA2 Power", volts(packet.cbitPa2Power)},
                               {"CBIT PA Temp1", degrees(packet.cbitPaTemp1)},
                               {"CBIT PA Temp2", degrees(packet.cbitPaTemp2)},
                               {"CBIT Rcv Temp", degrees(packet.cbitRcvTemp)}});
    // Each fault brings its own leading newline, so with no faults the heading is simply the last
    // line.
    text += QStringLiteral("\n\nBIT ERRORS:") + cbitFaultList(summary);
    emit statusTab(text);
}

// Takes its error and warning flags from m_faultMonitoring, so checkStatus must already have run
// for this packet.
void GuiMgrRadarModel::statusTextOrvel(int32_t slot, const ::status_packet_t& packet) {
    const RadarConfig& radar = slotConfig(slot);
    const uint8_t operationMode = uint8_t(radar.general.operationMode);
    // Modes 0 to 3 use keys 3 to 6 of the shared name map, after the arlink entries: mode 1 is
    // looked up as 4. The bound is tested before the shift.
    const QString missionSet =
        QStringLiteral(": ") +
        (operationMode > 3 ? QStringLiteral("?") : lookup(m_missionSetNames, operationMode + 3)) +
        QStringLiteral("  (");
    const QString trx = trxText(*m_trackMetaModel);
    const QString fps = loc(packet.fps) + QStringLiteral(" fps)");

    QString tip;
    if (m_radarInfo) {
        tip = QStringLiteral("Product: ") + m_radarInfo->m_productMode + QStringLiteral(" Radar\nBundle: ") +
              m_radarInfo->m_hpsVersion;
    } else {
        tip = QStringLiteral("Product: ?\nBundle: ?");
    }
    // The mode text may fill its field without a terminating zero, hence the bounded length.
    tip += QStringLiteral("\nSys Mode: ") +
           QString::fromUtf8(packet.mode, int(strnlen(packet.mode, sizeof(packet.mode))));
    // Ethernet names are shared in the same way. States 0 to 6 use keys 3 to 9, so state 2 reads
    // entry 5.
    tip += QStringLiteral("\nEth State: ") +
           (packet.eth_state > 6 ? QStringLiteral("?") : lookup(m_ethStateNames, int(packet.eth_state) + 3));
    tip += QStringLiteral("\nFreq Ch: ") + lookup(m_freqChannelNames, radar.channel.freqChannel);
    tip += QStringLiteral("\nActive Time Source: ") +
           (packet.active_time_source > 6 ? QStringLiteral("?")
                                          : lookup(m_timeSourceNames, int(packet.active_time_source)));
    tip += QStringLiteral("\nSafety Key Pos: ") +
           (packet.safety_key_position > 3 ? QStringLiteral("?")
                                           : lookup(m_safetyKeyNames, int(packet.safety_key_position)));

    // Errors are sent as a separate flag and do not clear this one, so both can be raised for the
    // same packet.
    const bool sysWarning = m_faultMonitoring.hasWarnings() || m_trackAlertActive ||
                            m_attitudeCheck.pitchMismatch || m_attitudeCheck.rollMismatch;
    emit statusData(missionSet, trx, fps, tip, false, false, m_faultMonitoring.hasErrors(), sysWarning);
}

// ---- Status drains.

void GuiMgrRadarModel::onStatusDataInd() {
    debugEvent("RadarMgrStatusDataInd");
    // Only the reader of the slot's current family is drained; this call leaves the other one
    // alone.
    if (isOrvel()) {
        readOrvStatusPackets(m_orvStatusReader.reader, m_orvStatusReader.id);
    } else {
        readStatusPackets(m_statusReader.reader, m_statusReader.id);
    }
}

void GuiMgrRadarModel::readStatusPackets(IPktReader<arlink::status_packet>* reader, uint32_t id) {
    // Handles each packet and not just the newest, as each may add a sample to the IMU means. The
    // loop keeps the returned vector alive until it ends.
    for (const arlink::status_packet& packet : takeUnread(reader, id)) {
        onStatusPacket(packet);
    }
}

void GuiMgrRadarModel::readOrvStatusPackets(IPktReader<::status_packet_t>* reader, uint32_t id) {
    for (const ::status_packet_t& packet : takeUnread(reader, id)) {
        onOrvStatusPacket(packet);
    }
}

void GuiMgrRadarModel::onStatusPacket(const arlink::status_packet& packet) {
    statusTextArlink(int32_t(m_instanceNo), packet);
    // The long report is built only while it can be seen: in engineering mode with the CBIT tab
    // selected.
    if (isEngineeringMode() && m_statusCbitSelected) {
        cbitSummaryText(packet);
    }
}

void GuiMgrRadarModel::onOrvStatusPacket(const ::status_packet_t& packet) {
    // Must come before the text, which reads the monitor's warnings and errors. In the other order
    // the flags would belong to the previous packet.
    m_faultMonitoring.checkStatus(packet, int32_t(m_instanceNo));
    statusTextOrvel(int32_t(m_instanceNo), packet);
}

} // namespace kelda
