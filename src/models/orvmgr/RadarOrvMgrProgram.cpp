// Programming a Brenvo radar from the slot's configuration: one command group per program request, and
// how the activation judges each answer; the extra commands of the configuration.

#include "config/Config.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "models/orvmgr/RadarOrvMgrCallbacks.h"
#include "models/orvmgr/RadarOrvMgrModel.h"
#include "models/radarinfo/RadarInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kelda {

namespace {

// Answers made up on this side carry this instead of a real group, so a handler that compares
// getCmdGroup() with a Group value finds no match.
constexpr int32_t UNNAMED_GROUP = RadarMgrProgramReq::MAXID;
// Counted per list after sorting, so 15 radar, 15 network and 15 system commands pass together,
// while a 16th in one list stops them all.
constexpr int MAX_EXTRA_CMDS_PER_GROUP = 15;
const char* const EXTRA_CMD_SEPARATOR = ":";
const char* const EXTRA_CMD_COMMENT = "#";

// These numbers arrive in the program request's command group and choose the case in
// sendProgramCmd. The gaps are real: a request for group 5, for example, ends in the default case
// there.
enum Group : int32_t {
    LIMITS = 0,
    CHANNEL = 1,
    LIMITS_AND_CHANNEL = 10,
    RADAR_EXTRA = 11,
    NETWORK_EXTRA = 12,
    SYSTEM_EXTRA = 13,
    KINEMATICS = 14,
    MISSION = 15,
    EXTENDED_TRACKS = 16,
    ZONE_MASKS = 17,
    CLEAR_ZONE_MASKS = 18,
};

// Indexed by the slot's operationMode, so the order is part of the configuration's meaning. The
// range check in sendProgramCmd has the last index, 3, written out and must change together with
// this list.
const char* const MISSIONS[] = {"C-UAS_1", "C-UAS_2", "COASTAL_C-UAS", "DISMOUNT"};

// An optional parameter is a value with a present flag, and setting both in one place keeps a
// filled value from going out unmarked.
template <typename Field> void setValue(Field& field, float value) {
    field.value = value;
    field.present = true;
}

// Slots count from 0, and an index past the configured radars gives null, which the callers have
// to handle. The pointer leads into the configuration's own list, so it is used at once and not
// stored.
const RadarConfig* slotConfig(uint32_t radarIdx) {
    const Config* config = Config::getInstance();
    return int(radarIdx) < config->radars.size() ? &config->radars[radarIdx] : nullptr;
}

// Search and track limits are separate sets of angles in degrees, with the range in metres beside
// them. Parameters not named here, such as the transmit channel, keep what
// tavik_init_radar_app_params gave them.
void fillFovParams(radar_app_params_t& params, const RadarFovConfig& fov) {
    setValue(params.search_azmin, float(fov.fovAzMinSearchDegree));
    setValue(params.search_azmax, float(fov.fovAzMaxSearchDegree));
    setValue(params.search_elmin, float(fov.fovElMinSearchDegree));
    setValue(params.search_elmax, float(fov.fovElMaxSearchDegree));
    setValue(params.track_azmin, float(fov.fovAzMinTrackDegree));
    setValue(params.track_azmax, float(fov.fovAzMaxTrackDegree));
    setValue(params.track_elmin, float(fov.fovElMinTrackDegree));
    setValue(params.track_elmax, float(fov.fovElMaxTrackDegree));
    setValue(params.fov_seg_max_target_roi_m, float(fov.maxRangeMeter));
}

// Position and attitude come from the slot. The offset and rotation relative to the reference are
// constants that do not depend on the configuration. The caller zeroes the struct first, so
// whatever is not set here is zero.
void fillReferenceKinematics(reference_kinematics_geodetic_t& k, const RadarPhysicalConfig& physical) {
    k.latitude_deg = double(physical.latitude);
    k.longitude_deg = double(physical.longitude);
    k.altitude_m = double(physical.altitudeMeter);
    // The radar's yaw counts from east, counter-clockwise; the heading from north, clockwise.
    float yaw = std::fmod(-90.0f - physical.headingDegree, 360.0f);
    // fmod keeps the sign of its dividend, so the first step can leave a negative angle and this
    // one folds it into 0 to 360. A heading of 0 gives -90 and then 270; a heading of 300 gives
    // -390, then -30, then 330.
    yaw = std::fmod(yaw + 360.0f, 360.0f);
    k.yaw_enu_deg = yaw;
    k.pitch_enu_deg = physical.pitchDegree;
    k.roll_enu_deg = physical.rollDegree;
    // An orthometric altitude is a height above the geoid, roughly mean sea level, not above the
    // ellipsoid, so the configured altitude has to be given that way.
    std::snprintf(k.altitude_type, sizeof k.altitude_type, "%s", "orthometric");
    k.altitude_type_present = true;
    k.position_relative_to_reference_x = 0.0f;
    k.position_relative_to_reference_x_present = true;
    k.position_relative_to_reference_y = 0.0f;
    k.position_relative_to_reference_y_present = true;
    k.position_relative_to_reference_z = 0.0f;
    k.position_relative_to_reference_z_present = true;
    k.rotation_relative_to_reference_yaw = -90.0f;
    k.rotation_relative_to_reference_yaw_present = true;
    k.rotation_relative_to_reference_pitch = 0.0f;
    k.rotation_relative_to_reference_pitch_present = true;
    k.rotation_relative_to_reference_roll = 90.0f;
    k.rotation_relative_to_reference_roll_present = true;
}

// Hands each line of the slot's additional commands that is neither empty nor a comment to `take`;
// every line is logged.
template <typename Take> void forEachAdditionalCmd(uint32_t radarIdx, Take take) {
    const RadarConfig* slot = slotConfig(radarIdx);
    // Without a slot an empty list takes its place and `take` is not called. The loop runs over a
    // copy that lives until it ends, so `take` does not work on the configuration's own list.
    for (const QString& line : slot ? slot->additionalCmds : QStringList()) {
        Log::getInstance().print(DEBUG, RADAR, "-----------AdditionalCmd: %s",
                                 line.toLocal8Bit().constData());
        // Only a # in the very first column makes a comment. A line of blanks, or one with a blank
        // before the #, goes on to `take` and is then turned away by isValidAdditionalCmd.
        if (line.isEmpty() || line.startsWith(QLatin1String(EXTRA_CMD_COMMENT))) {
            continue;
        }
        take(line);
    }
}

// Builds the whole list anew from the enabled zones. Zones beyond TAVIK_ZONE_MASKS and points
// beyond TAVIK_ZONE_POINTS are left out, which keeps the writes inside the library's fixed arrays.
void fillPolygonZoneMasks(zone_mask_list_t& list) {
    // The caller's list is static and still holds the zones of the previous request. Both counts
    // serve as write positions below and must start at zero.
    std::memset(&list, 0, sizeof list);
    for (const PolygonZoneConfig& zone : Config::getInstance()->polygonZones) {
        if (!zone.enabled || list.zone_count >= TAVIK_ZONE_MASKS) {
            continue;
        }
        // Taking an entry also raises the count, so disabled zones leave no gaps: with only the
        // first and third zone enabled, entries 0 and 1 are filled and the id tells which zone
        // each one is.
        zone_mask_t& mask = list.zones[list.zone_count++];
        mask.id = static_cast<uint32_t>(zone.zoneIndex);
        for (const PolygonCoordConfig& coord : zone.coords) {
            if (mask.coordinate_count >= TAVIK_ZONE_POINTS) {
                break;
            }
            mask.coordinates[mask.coordinate_count].latitude_deg = coord.latitude;
            mask.coordinates[mask.coordinate_count].longitude_deg = coord.longitude;
            ++mask.coordinate_count;
        }
        mask.agl_max = zone.agl_m;
    }
}

} // namespace

// Settles a program request without asking the radar: the requester gets its answer, and CmdDone
// reports the command as finished.
void RadarOrvMgrModel::answerProgram(const QString& status, const QString& reason, const QString& origin) {
    RadarMgrProgramRsp rsp(status, reason, origin, UNNAMED_GROUP);
    m_ctrl->send(rsp, m_programReq);
    Event done(QStringLiteral("CmdDone"));
    // The same number sendProgramCmd hands to the library as the command id, so the event can be
    // tied to the command it ends.
    done.setSeq(m_cmdGen);
    m_ctrl->raise(done, true);
}

// Turns the collected lines of one extra group into the library's parameters and sends them as one
// command. Each group has its own parameter type with its own parse and send function, hence the
// generic lambda. A group that is neither radar nor network is taken as system, so callers may
// pass only the three extra groups.
int RadarOrvMgrModel::sendExtraCmds(int32_t group) {
    QStringList& list = group == RADAR_EXTRA     ? m_radarExtraCmds
                        : group == NETWORK_EXTRA ? m_networkExtraCmds
                                                 : m_systemExtraCmds;
    // These byte arrays own the text that the pointers in `texts` lead to, so they must live until
    // the parser has returned. The pointers are taken in a second loop, once this vector no longer
    // grows.
    std::vector<QByteArray> bytes;
    for (const QString& entry : list) {
        bytes.push_back(entry.toLatin1());
    }
    std::vector<const char*> texts;
    for (const QByteArray& b : bytes) {
        texts.push_back(b.constData());
    }
    const int32_t id = static_cast<int32_t>(m_cmdGen);
    // The first line the library could not read is reported with the configuration errors.
    auto parseAndSend = [&](auto& params, auto parse, auto send) {
        // The result is the number of lines read, which is also the index of the first one that
        // was not: with three lines and a result of 1, list.at(1) is reported. The command is
        // still sent, and onAdditionalCmdsRsp shows the error once the radar has answered.
        const size_t taken = parse(&params, texts.data(), texts.size());
        if (taken < texts.size()) {
            m_configErrors << list.at(int(taken));
        }
        // `list` refers to the member, and an empty member is how programNextExtraGroup knows that
        // this group is done. It must come after the lookup of the faulty line above.
        list.clear();
        return send(m_ctx, id, &params, &OrvCallbacks::programAckCallback);
    };
    if (group == RADAR_EXTRA) {
        radar_app_params_t params;
        return parseAndSend(params, tavik_parse_radar_app_params, tavik_cmd_set);
    }
    if (group == NETWORK_EXTRA) {
        net_params_t params;
        return parseAndSend(params, tavik_parse_net_params, tavik_cmd_set_net);
    }
    sys_params_t params;
    return parseAndSend(params, tavik_parse_sys_params, tavik_cmd_set_sys);
}

// Fills and sends the one command that the stored request's group stands for. The result is the
// library's own, -1 without a context, or 0 when the request was already answered here through
// answerProgram. The radar's answer comes later through the callback given with the command.
int RadarOrvMgrModel::sendProgramCmd() {
    if (!m_ctx) {
        return -1;
    }
    const int32_t group = m_programReq.getCmdGroup();
    const int32_t id = static_cast<int32_t>(m_cmdGen);
    const RadarConfig* slot = slotConfig(m_radarIdx);
    radar_app_params_t app;
    tavik_init_radar_app_params(&app);
    net_params_t net;
    tavik_init_net_params(&net);
    switch (group) {
    case LIMITS:
    case CHANNEL:
    case LIMITS_AND_CHANNEL:
        // LIMITS sends only the field of view, CHANNEL only the channel, and LIMITS_AND_CHANNEL
        // passes both tests and sends them in one command. Without a slot the limits stay unset.
        if (slot && group != CHANNEL) {
            fillFovParams(app, slot->fov);
        }
        if (group != LIMITS) {
            // The byte array needs a name of its own because snprintf reads through its pointer on
            // the next line. Without a slot, -1 is looked up as the channel.
            const QByteArray name = txChannelName(slot ? slot->channel.freqChannel : -1).toLatin1();
            std::snprintf(app.tx_channel.value, sizeof app.tx_channel.value, "%s", name.constData());
            app.tx_channel.present = true;
        }
        return tavik_cmd_set(m_ctx, id, &app, &OrvCallbacks::programAckCallback);
    case RADAR_EXTRA:
    case NETWORK_EXTRA:
    case SYSTEM_EXTRA:
        return sendExtraCmds(group);
    case KINEMATICS: {
        reference_kinematics_geodetic_t kinematics;
        // The struct has no init call here as the parameter sets above do, so zeroing is what
        // leaves the present flags off for fields that fillReferenceKinematics does not set.
        std::memset(&kinematics, 0, sizeof kinematics);
        if (slot) {
            fillReferenceKinematics(kinematics, slot->physical);
        }
        return tavik_cmd_set_reference_kinematics_geodetic(m_ctx, id, &kinematics,
                                                           &OrvCallbacks::kinematicsAckCallback);
    }
    case MISSION: {
        // A missing slot becomes -1 and is refused by the same range check as an unknown index.
        const int mission = slot ? slot->general.operationMode : -1;
        // A mission index the radar has no name for is refused here rather than sent as an empty name.
        if (mission < 0 || mission > 3) {
            Log::getInstance().print(WARN, RADAR, "%s: Mission %d not known.", nameBytes().constData(),
                                     mission);
            answerProgram(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_PARAMETER), getId());
            return 0;
        }
        return tavik_cmd_configure_mission(m_ctx, id, MISSIONS[mission], &OrvCallbacks::programAckCallback);
    }
    case EXTENDED_TRACKS:
        // Only this field is set, so the other network parameters go out as tavik_init_net_params
        // left them.
        net.tracks_extended.value = true;
        net.tracks_extended.present = true;
        return tavik_cmd_set_net(m_ctx, id, &net, &OrvCallbacks::programAckCallback);
    case ZONE_MASKS:
    case CLEAR_ZONE_MASKS: {
        // The option is set during set-up from the radar's bundle version. Without radar
        // information the radar counts as not capable.
        const bool capable = m_radarInfo && m_radarInfo->m_capabilityOption.m_zoneMaskProgramOption;
        static zone_mask_list_t zones; // GUI thread only; too large for the stack
        // The list is filled before the capability is looked at, because the answer for a radar
        // without it depends on whether any zone was asked for.
        if (group == ZONE_MASKS) {
            fillPolygonZoneMasks(zones);
        } else {
            std::memset(&zones, 0, sizeof zones);
        }
        if (!capable) {
            // Only a request that asks for nothing is done without the capability; a clear is not.
            if (group == ZONE_MASKS && zones.zone_count == 0) {
                answerProgram(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                              QString::fromLatin1(UNSPECIFIED));
            } else {
                answerProgram(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_UNSUPPORTED),
                              QString::fromLatin1(UNSPECIFIED));
            }
            return 0;
        }
        // With no enabled zone, ZONE_MASKS ends in the same clear command as CLEAR_ZONE_MASKS, so
        // masks programmed earlier do not stay behind on the radar.
        if (zones.zone_count > 0) {
            return tavik_cmd_insert_zone_mask(m_ctx, id, &zones, &OrvCallbacks::programAckCallback);
        }
        return tavik_cmd_clear_zone_mask(m_ctx, id, &OrvCallbacks::programAckCallback);
    }
    default:
        // A group this console does not fill still goes out, as an empty set, so the requester gets the
        // radar's own answer.
        Log::getInstance().print(WARN, RADAR, "%s: Command group %d not supported.", nameBytes().constData(),
                                 group);
        return tavik_cmd_set(m_ctx, id, &app, &OrvCallbacks::programAckCallback);
    }
}

// ---- Activation steps --------------------------------------------------------------------------------

void RadarOrvMgrModel::onMissionRsp() {
    // The activation advances one answer at a time: the mission leads to RadarSetup, then
    // Kinematics, ZoneMask and RunAdditionalCmds. A failed mission, set-up or kinematics step
    // raises ActivateFail with the reason from the answer.
    const RadarMgrProgramRsp rsp = decodeStatus<RadarMgrProgramRsp>();
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("RadarSetup");
    } else {
        raiseFail("ActivateFail", rsp.getReason());
    }
}

// Serves two answers in a row. The one for LIMITS_AND_CHANNEL starts the EXTENDED_TRACKS request,
// and the answer to that, having another group, moves on to the kinematics.
void RadarOrvMgrModel::onRadarSetupRsp() {
    const RadarMgrProgramRsp rsp = decodeStatus<RadarMgrProgramRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseFail("ActivateFail", rsp.getReason());
    } else if (rsp.getCmdGroup() == LIMITS_AND_CHANNEL) {
        selfProgram(EXTENDED_TRACKS);
    } else {
        raiseNamed("Kinematics");
    }
}

void RadarOrvMgrModel::onKinematicsRsp() {
    const RadarMgrProgramRsp rsp = decodeStatus<RadarMgrProgramRsp>();
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("ZoneMask");
    } else {
        raiseFail("ActivateFail", rsp.getReason());
    }
}

// Zone masks are not a condition for activating: a failure is logged and shown to the operator,
// and the activation goes on either way.
void RadarOrvMgrModel::onZoneMaskRsp() {
    const RadarMgrProgramRsp rsp = decodeStatus<RadarMgrProgramRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        // Slots count from 0 but the operator's radars from 1, so index 0 is shown as Radar 1.
        const QString text = QStringLiteral("Radar %1").arg(m_radarIdx + 1) +
                             (rsp.getReason() == QLatin1String(REASON_UNSUPPORTED)
                                  ? QStringLiteral(" zone masking not supported.")
                                  : QStringLiteral(" failed to send zone mask(s)."));
        Log::getInstance().print(ERROR, RADAR, "%s: %s", nameBytes().constData(),
                                 text.toLocal8Bit().constData());
        sendDialog(QStringLiteral("Radar Error"), text, GuiMgrDialogReq::BUTTONS_OK);
    }
    raiseNamed("RunAdditionalCmds");
}

// Checks the lines, sorts them into the three lists, checks the list sizes and only then starts
// sending. One faulty line or one overlong list keeps all extra commands back, but it raises
// ConfigDone and not ActivateFail, so the operator gets a dialog while the activation continues.
void RadarOrvMgrModel::enterConfigAdditionalCmds() {
    logState();
    const RadarConfig* slot = slotConfig(m_radarIdx);
    if (!slot || !slot->general.additionalCmdsEnable) {
        raiseNamed("ConfigDone");
        return;
    }
    if (!checkAdditionalCmds()) {
        raiseNamed("ConfigDone");
        sendDialog(QStringLiteral("Script Error"), configErrorText(), GuiMgrDialogReq::BUTTONS_OK_ABORT);
        return;
    }
    // Lists can still be filled from an earlier run, for instance one that stopped at the size
    // limit below, and sorting only appends.
    m_radarExtraCmds.clear();
    m_networkExtraCmds.clear();
    m_systemExtraCmds.clear();
    sortAdditionalCmds();
    if (m_radarExtraCmds.size() > MAX_EXTRA_CMDS_PER_GROUP ||
        m_networkExtraCmds.size() > MAX_EXTRA_CMDS_PER_GROUP ||
        m_systemExtraCmds.size() > MAX_EXTRA_CMDS_PER_GROUP) {
        raiseNamed("ConfigDone");
        sendDialog(QStringLiteral("Script Error"),
                   QStringLiteral("Radar %1: Cannot have more than %2 commands per group.")
                       .arg(m_radarIdx + 1)
                       .arg(MAX_EXTRA_CMDS_PER_GROUP),
                   GuiMgrDialogReq::BUTTONS_OK_ABORT);
        return;
    }
    if (!m_radarExtraCmds.isEmpty()) {
        selfProgram(RADAR_EXTRA);
    } else {
        programNextExtraGroup();
    }
}

// Works by looking at what is left, since sendExtraCmds empties a list as it sends it. With two
// network lines and one system line, the calls give NETWORK_EXTRA, then SYSTEM_EXTRA, then
// ConfigDone.
void RadarOrvMgrModel::programNextExtraGroup() {
    if (!m_networkExtraCmds.isEmpty()) {
        selfProgram(NETWORK_EXTRA);
    } else if (!m_systemExtraCmds.isEmpty()) {
        selfProgram(SYSTEM_EXTRA);
    } else {
        raiseNamed("ConfigDone");
    }
}

// Called for the answer to each extra group. A failure answer fails the activation, unlike a
// faulty line found before sending.
void RadarOrvMgrModel::onAdditionalCmdsRsp() {
    const RadarMgrProgramRsp rsp = decodeStatus<RadarMgrProgramRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseFail("ActivateFail", rsp.getReason());
        sendDialog(QStringLiteral("Script Error"),
                   QStringLiteral("Radar %1: Error with extra commands, check commands.").arg(m_radarIdx + 1),
                   GuiMgrDialogReq::BUTTONS_OK_ABORT);
        return;
    }
    // The check before sending left this list empty, so an entry here is a line the library's
    // parser stopped at. The groups still waiting are then not sent.
    if (!m_configErrors.isEmpty()) {
        raiseNamed("ConfigDone");
        sendDialog(QStringLiteral("Script Error"), configErrorText(), GuiMgrDialogReq::BUTTONS_OK_ABORT);
        return;
    }
    programNextExtraGroup();
}

// Script generation is answered at once as unsupported, without a command to the radar.
void RadarOrvMgrModel::refuseGenScript() {
    RadarMgrGenScriptReq req = decodeAndLog<RadarMgrGenScriptReq>();
    RadarMgrGenScriptRsp rsp(STATUS_FAIL, REASON_UNSUPPORTED, getId());
    m_ctrl->send(rsp, req);
}

// ---- Extra commands ------------------------------------------------------------------------------------

bool RadarOrvMgrModel::checkAdditionalCmds() {
    // Errors of an earlier run must not be shown again. The walk does not stop at the first bad
    // line, so the dialog can list them all.
    m_configErrors.clear();
    forEachAdditionalCmd(m_radarIdx, [this](const QString& line) {
        if (!isValidAdditionalCmd(line)) {
            m_configErrors << line;
        }
    });
    return m_configErrors.isEmpty();
}

// A line needs exactly three parts, with the first and last not empty and a known group in any
// letter case. "Radar:gain:5" passes, while "radar:gain" and "radar:gain:5:6" fail, so a value
// cannot contain a colon itself.
bool RadarOrvMgrModel::isValidAdditionalCmd(const QString& line) {
    const QStringList parts = line.split(QLatin1String(EXTRA_CMD_SEPARATOR));
    if (parts.size() != 3 || parts[0].isEmpty() || parts[2].isEmpty()) {
        return false;
    }
    const QString group = parts[0].toLower();
    return group == QLatin1String("radar") || group == QLatin1String("network") ||
           group == QLatin1String("system");
}

// Relies on checkAdditionalCmds having passed, because splitting does not check the number of
// parts again.
void RadarOrvMgrModel::sortAdditionalCmds() {
    forEachAdditionalCmd(m_radarIdx, [this](const QString& line) {
        QString group;
        QString rest;
        splitAdditionalCmd(line, group, rest);
        addGroupCmd(group, rest);
    });
}

// Takes off the group and keeps the form the library's parsers are given: "radar:gain:5" becomes
// group "radar" and rest "gain:5".
void RadarOrvMgrModel::splitAdditionalCmd(const QString& line, QString& group, QString& rest) {
    const QString sep = QString::fromLatin1(EXTRA_CMD_SEPARATOR);
    group = line.section(sep, 0, 0);
    rest = line.section(sep, 1, 1) + sep + line.section(sep, 2, 2);
}

// Appending keeps the configuration's order within each group. After a passed check the last
// branch is not reached.
void RadarOrvMgrModel::addGroupCmd(const QString& group, const QString& rest) {
    const QString lower = group.toLower();
    if (lower == QLatin1String("radar")) {
        m_radarExtraCmds << rest;
    } else if (lower == QLatin1String("network")) {
        m_networkExtraCmds << rest;
    } else if (lower == QLatin1String("system")) {
        m_systemExtraCmds << rest;
    } else {
        Log::getInstance().print(WARN, RADAR, "Unknown parameter group: %s", group.toLocal8Bit().constData());
    }
}

QString RadarOrvMgrModel::configErrorText() const {
    QString text = QStringLiteral("Radar %1 configuration errors:\n").arg(m_radarIdx + 1);
    for (const QString& error : m_configErrors) {
        text += error + QLatin1Char('\n');
    }
    return text;
}

} // namespace kelda
