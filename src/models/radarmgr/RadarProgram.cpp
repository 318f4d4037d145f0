/*
 * Turns the configuration of one radar slot into text commands, and can also render the whole
 * sequence as a script to be run by hand. Each builder reads the configuration and appends
 * finished lines to the caller's list, so the order of the calls is the order of the commands.
 * activationCmds and script run the same sequence of builders, while programCmds picks a single
 * one by its type number. The radar information is optional and steers a few branches: the VEXIL
 * channel, hard zone masks and the password of the extended packet command. Additional commands
 * from the user are filtered line by line and otherwise passed on as written.
 */
#include "models/radarmgr/RadarProgram.h"

#include "common/Log.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarinfo/Version.h"

namespace kelda {

namespace {

// Taking int64_t lets signed and unsigned 32-bit values through unchanged, and a uint8_t is
// written as a number, not as a character.
QString num(int64_t value) {
    return QString::number(value);
}

// Fixed notation with one digit after the point, so 3 becomes "3.0" and no exponent can appear.
QString oneDecimal(float value) {
    return QString::number(static_cast<double>(value), 'f', 1);
}

// Always six digits after the point, more than a float holds for larger values: 123.4 is written
// as "123.400002".
QString sixDecimals(float value) {
    return QString::number(static_cast<double>(value), 'f', 6);
}

QString flag(bool on) {
    return QString::fromLatin1(on ? "TRUE" : "FALSE");
}

// Zone mask types that get special treatment in zoneMaskCmds; a mask of another type is sent in
// the plain form.
constexpr uint8_t MASK_HARD = 1;
constexpr uint8_t MASK_ALERT = 2;

} // namespace

// The configuration is held by reference and the radar information by pointer, so both must
// outlive this object. The slot is used directly as an index into the configured radars and must
// be a valid one. The two passwords are copied.
RadarProgram::RadarProgram(const Config& config, uint32_t slot, const RadarInfo* info,
                           const QString& password, const QString& outputPassword)
    : m_config(config), m_slot(slot), m_info(info), m_password(password), m_outputPassword(outputPassword) {}

void RadarProgram::missionSet(CmdList& cmds) const {
    const RadarConfig& r = radar();
    const RadarFovConfig& fov = r.fov;
    Log& log = Log::getInstance();
    log.print(INFO, RADAR, "missionSet: %d", static_cast<int>(r.general.operationMode));
    // Asked once up front, so the table of fields is neither built nor walked when INFO is off for
    // RADAR.
    if (log.isEnabled(INFO, RADAR)) {
        const std::pair<const char*, int32_t> fields[] = {{"fovAzMinSearchDegree", fov.fovAzMinSearchDegree},
                                                          {"fovAzMaxSearchDegree", fov.fovAzMaxSearchDegree},
                                                          {"fovElMinSearchDegree", fov.fovElMinSearchDegree},
                                                          {"fovElMaxSearchDegree", fov.fovElMaxSearchDegree},
                                                          {"fovAzMinTrackDegree", fov.fovAzMinTrackDegree},
                                                          {"fovAzMaxTrackDegree", fov.fovAzMaxTrackDegree},
                                                          {"fovElMinTrackDegree", fov.fovElMinTrackDegree},
                                                          {"fovElMaxTrackDegree", fov.fovElMaxTrackDegree},
                                                          {"minRangeMeter", fov.minRangeMeter},
                                                          {"maxRangeMeter", fov.maxRangeMeter}};
        for (const auto& [name, value] : fields) {
            log.print(INFO, RADAR, "    %s: %d", name, static_cast<int>(value));
        }
    }
    cmds.push_back(QStringLiteral("MODE:SWT:OPERATIONMODE ") + num(r.general.operationMode));
    cmds.push_back(QStringLiteral("MODE:SWT:SEARCH:AZFOVMIN ") + num(fov.fovAzMinSearchDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:SEARCH:AZFOVMAX ") + num(fov.fovAzMaxSearchDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:TRACK:AZFOVMIN ") + num(fov.fovAzMinTrackDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:TRACK:AZFOVMAX ") + num(fov.fovAzMaxTrackDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:SEARCH:ELFOVMIN ") + num(fov.fovElMinSearchDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:SEARCH:ELFOVMAX ") + num(fov.fovElMaxSearchDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:TRACK:ELFOVMIN ") + num(fov.fovElMinTrackDegree));
    cmds.push_back(QStringLiteral("MODE:SWT:TRACK:ELFOVMAX ") + num(fov.fovElMaxTrackDegree));

    // The waveform of the configured FPGA build gives the bins; ranges below zero count as zero.
    const RadarInfo::Waveform& w =
        RadarInfo::waveformForBuild(RadarInfo::fpgaBuildFromConfig(m_config.fpgaVersion));
    // The clamp has to come before the cast: a configured -5 would otherwise wrap to 4294967291
    // instead of counting as 0.
    const uint32_t minBin = w.rangeToBin(static_cast<uint32_t>(std::max(fov.minRangeMeter, 0)));
    const uint32_t maxBin = w.rangeToBin(static_cast<uint32_t>(std::max(fov.maxRangeMeter, 0)));
    // Entry 0 runs from the zero range bin to minBin and entry 1 from maxBin to the last range
    // bin, both over velocity bins 0 to m_maxVelocityBin. The span between minBin and maxBin, the
    // configured range window, is thus in neither entry.
    cmds.push_back(QStringLiteral("RANGE:MASK ") + m_password + QStringLiteral(" 0, ") +
                   num(w.m_zeroRangeBin) + QStringLiteral(", ") + num(minBin) + QStringLiteral(", 0, ") +
                   num(w.m_maxVelocityBin));
    cmds.push_back(QStringLiteral("RANGE:MASK ") + m_password + QStringLiteral(" 1, ") + num(maxBin) +
                   QStringLiteral(", ") + num(w.m_maxRangeBin) + QStringLiteral(", 0, ") +
                   num(w.m_maxVelocityBin));
}

void RadarProgram::channelCmds(CmdList& cmds) const {
    const RadarChannelConfig& ch = radar().channel;
    cmds.push_back(QStringLiteral("DMS:CHANNEL ") + num(ch.freqChannel));
    // The channel number is sent only when the feature is on; when it is off, a single FALSE is
    // enough and the configured number is ignored.
    if (ch.tcmEnable) {
        cmds.push_back(QStringLiteral("TIME:CHANNEL:ENABLE ") + m_password + QStringLiteral(" TRUE"));
        cmds.push_back(QStringLiteral("TIME:CHANNEL:NUM ") + m_password + QLatin1Char(' ') +
                       num(ch.tcmChannel));
    } else {
        cmds.push_back(QStringLiteral("TIME:CHANNEL:ENABLE ") + m_password + QStringLiteral(" FALSE"));
    }
    // Radars of FPGA "A5" have no VEXIL channel.
    if (m_info != nullptr && m_info->m_fpgaId == QLatin1String("A5")) {
        // Without radar information the test above fails, so the VEXIL commands are still
        // appended.
        return;
    }
    // The maximum and the own channel number go out first and the enable last, so both values are
    // set by the time the feature is switched on.
    if (ch.vexilEnable) {
        cmds.push_back(QStringLiteral("VEXIL:CHANNEL:MAX ") + m_password + QLatin1Char(' ') +
                       num(ch.vexilMaxChannels));
        cmds.push_back(QStringLiteral("VEXIL:CHANNEL:NUM ") + m_password + QLatin1Char(' ') +
                       num(ch.vexilChannel));
        cmds.push_back(QStringLiteral("VEXIL:CHANNEL:ENABLE ") + m_password + QStringLiteral(" TRUE"));
    } else {
        cmds.push_back(QStringLiteral("VEXIL:CHANNEL:ENABLE ") + m_password + QStringLiteral(" FALSE"));
    }
}

// Replaces the whole set of zone masks: clear, then the enable flag, then one command for each
// mask that passes the filter. An empty configuration therefore sends just the clear and FALSE.
void RadarProgram::zoneMaskCmds(CmdList& cmds) const {
    const QVector<ZoneMaskConfig>& masks = radar().zoneMasks;
    Log& log = Log::getInstance();
    if (log.isEnabled(INFO, RADAR)) {
        for (const ZoneMaskConfig& m : masks) {
            log.print(INFO, RADAR, "zoneMask[%d]:", static_cast<int>(m.maskIndex));
            log.print(INFO, RADAR,
                      "    az %d..%d, el %d..%d, range %d..%d, velocity %.1f..%.1f, rcs %d..%d, enabled %d, "
                      "type %d",
                      m.azMin, m.azMax, m.elMin, m.elMax, m.rangeMin, m.rangeMax,
                      static_cast<double>(m.velocityMinFloat), static_cast<double>(m.velocityMaxFloat),
                      m.rcsMin, m.rcsMax, m.enabled ? 1 : 0, static_cast<int>(m.maskType));
        }
    }
    // Must stay ahead of the loop: it removes masks left from an earlier configuration, and sent
    // later it would remove the new ones too.
    cmds.push_back(QStringLiteral("ZONE:MASK:CLEAR ") + m_password);
    cmds.push_back(QStringLiteral("ZONE:MASK:ENABLE ") + m_password + QLatin1Char(' ') +
                   flag(!masks.isEmpty()));
    // Missing radar information counts as having the option, so a hard mask is then sent as hard.
    const bool hardOption = m_info == nullptr || m_info->m_capabilityOption.m_zoneMaskHardOption;
    for (const ZoneMaskConfig& m : masks) {
        // Alert zones are the console's own; they never reach the radar.
        if (!m.enabled || m.maskType == MASK_ALERT) {
            continue;
        }
        // The index is followed by ten limits in fixed order, each pair as minimum and maximum:
        // azimuth, elevation, range, velocity, RCS. Mask 3 with azimuth -10..10, elevation -5..5,
        // range 0..100, velocity -2..2 and RCS -20..20 ends in "3, -10, 10, -5, 5, 0, 100, -2.0,
        // 2.0, -20, 20".
        QString cmd = QStringLiteral("ZONE:MASK ") + m_password + QLatin1Char(' ') + num(m.maskIndex);
        for (const QString& value :
             {num(m.azMin), num(m.azMax), num(m.elMin), num(m.elMax), num(m.rangeMin), num(m.rangeMax),
              oneDecimal(m.velocityMinFloat), oneDecimal(m.velocityMaxFloat), num(m.rcsMin), num(m.rcsMax)}) {
            cmd += QStringLiteral(", ") + value;
        }
        // A hard mask is marked by one more value at the end. If the radar lacks the option, the
        // mask is still sent, with the same limits but without the mark.
        if (m.maskType == MASK_HARD && hardOption) {
            cmd += QStringLiteral(", TRUE");
        }
        cmds.push_back(cmd);
    }
}

void RadarProgram::clutterWidthCmd(CmdList& cmds) const {
    cmds.push_back(QStringLiteral("RSP:CLUTTERMASKWIDTH ") + m_password + QLatin1Char(' ') +
                   num(m_config.globalMasks.clutterMaskWidth));
}

// Unlike the clutter and AGL commands, the two RCS commands carry no password.
void RadarProgram::rcsMinCmd(CmdList& cmds) const {
    cmds.push_back(QStringLiteral("RSP:RCSMASK:MINRCS ") + num(m_config.globalMasks.rcsMin));
}

void RadarProgram::rcsMaxCmd(CmdList& cmds) const {
    cmds.push_back(QStringLiteral("RSP:RCSMASK:MAXRCS ") + num(m_config.globalMasks.rcsMax));
}

void RadarProgram::aglMinCmd(CmdList& cmds) const {
    cmds.push_back(QStringLiteral("AGLMASK:MINAGL ") + m_password + QLatin1Char(' ') +
                   num(m_config.globalMasks.aglMin));
}

void RadarProgram::aglMaxCmd(CmdList& cmds) const {
    cmds.push_back(QStringLiteral("AGLMASK:MAXAGL ") + m_password + QLatin1Char(' ') +
                   num(m_config.globalMasks.aglMax));
}

void RadarProgram::aglEnableCmd(CmdList& cmds) const {
    cmds.push_back(QStringLiteral("AGLMASK:ENABLE ") + m_password + QLatin1Char(' ') +
                   flag(m_config.globalMasks.aglMaskEnable));
}

// The same six builders that programCmds offers singly as types 3 to 8; a new global mask belongs
// in both places.
void RadarProgram::globalMaskCmds(CmdList& cmds) const {
    clutterWidthCmd(cmds);
    rcsMinCmd(cmds);
    rcsMaxCmd(cmds);
    aglMinCmd(cmds);
    aglMaxCmd(cmds);
    aglEnableCmd(cmds);
}

// The orientation takes heading, pitch and roll in this order, in degrees. The configured altitude
// is what goes out as the elevation above ground.
void RadarProgram::platformCmds(CmdList& cmds) const {
    const RadarPhysicalConfig& p = radar().physical;
    cmds.push_back(QStringLiteral("PLATFORM:STATE:ORIENTATION ") + m_password + QLatin1Char(' ') +
                   sixDecimals(p.headingDegree) + QStringLiteral(", ") + sixDecimals(p.pitchDegree) +
                   QStringLiteral(", ") + sixDecimals(p.rollDegree));
    cmds.push_back(QStringLiteral("PLATFORM:STATE:ELEVATIONAGL ") + m_password + QLatin1Char(' ') +
                   sixDecimals(p.altitudeMeter));
}

// Firmware below the gate gets the output password, not the general one used by the other
// builders. Newer firmware, and a radar without information, gets the command with no password.
void RadarProgram::extendedPacketCmd(CmdList& cmds) const {
    const bool older = m_info != nullptr &&
                       Version(m_info->m_hpsVersion) < Version(QString::fromLatin1(EXTENDED_PACKET_GATE));
    cmds.push_back(QStringLiteral("OUTPUT:EXTENDEDPACKET:ENABLE ") + (older ? m_outputPassword : QString()) +
                   QStringLiteral(" TRUE"));
}

// script repeats this sequence after its set-up commands. A builder added, removed or moved here
// needs the same change there, or the script would set up a radar differently from activation.
void RadarProgram::activationCmds(CmdList& cmds) const {
    missionSet(cmds);
    channelCmds(cmds);
    zoneMaskCmds(cmds);
    platformCmds(cmds);
    globalMaskCmds(cmds);
    extendedPacketCmd(cmds);
}

bool RadarProgram::programCmds(int32_t type, CmdList& cmds) const {
    // MAXID has no case of its own, so 19 ends in the default branch like an unknown number, and
    // the list stays as it was.
    switch (type) {
    case MISSION_SET:
        missionSet(cmds);
        return true;
    case CHANNELS:
        channelCmds(cmds);
        return true;
    case ZONE_MASKS:
        zoneMaskCmds(cmds);
        return true;
    case CLUTTER_WIDTH:
        clutterWidthCmd(cmds);
        return true;
    case RCS_MIN:
        rcsMinCmd(cmds);
        return true;
    case RCS_MAX:
        rcsMaxCmd(cmds);
        return true;
    case AGL_MIN:
        aglMinCmd(cmds);
        return true;
    case AGL_MAX:
        aglMaxCmd(cmds);
        return true;
    case AGL_ENABLE:
        aglEnableCmd(cmds);
        return true;
    case PLATFORM:
        platformCmds(cmds);
        return true;
    default:
        return false;
    }
}

// Tests the line as it stands, without trimming: a line holding one blank or starting with a
// single "#" counts as a command.
bool RadarProgram::isCommandLine(const QString& line) {
    return !line.isEmpty() && !line.startsWith(QLatin1String("##"));
}

// Does not look at additionalCmdsEnable, which script does check; here that decision is left to
// the caller. Comment lines are logged too, though they do not enter the list.
std::shared_ptr<RadarProgram::CmdList> RadarProgram::additionalCmdList() const {
    auto list = std::make_shared<CmdList>();
    for (const QString& line : radar().additionalCmds) {
        // The mask applies only to the logged copy; the list receives the original line, since the
        // radar needs the real password. setLogMask has to be called before this method for the
        // masking to take effect.
        const QString shown = m_logMask != nullptr ? maskPasswords(line, *m_logMask) : line;
        Log::getInstance().print(DEBUG, RADAR, "-----------AdditionalCmd: %s", qUtf8Printable(shown));
        if (isCommandLine(line)) {
            list->push_back(line);
        }
    }
    return list;
}

QString RadarProgram::script(QString* error) const {
    const RadarConfig& r = radar();
    // The set-up list opens with the parameter reset, so it must come before the builders, whose
    // settings the reset would otherwise undo.
    CmdList cmds = setupCmds(m_password);
    missionSet(cmds);
    channelCmds(cmds);
    zoneMaskCmds(cmds);
    platformCmds(cmds);
    globalMaskCmds(cmds);
    extendedPacketCmd(cmds);
    // Taken without additionalCmdList's log lines: no line of the script reaches the log.
    QStringList additional;
    if (r.general.additionalCmdsEnable) {
        for (const QString& line : r.additionalCmds) {
            if (isCommandLine(line)) {
                additional << line;
            }
        }
    }
    // Six significant digits, for the comment header only: 123.45678 shows as "123.457", and
    // 1234567 as "1.23457e+06". The commands themselves use sixDecimals.
    auto real = [](float value) { return QString::number(static_cast<double>(value), 'g', 6); };
    const QString header[][2] = {
        {QStringLiteral("Radar Config Version: "), m_config.radarConfigVersion},
        {QStringLiteral("Radar Label: "), r.general.label},
        {QStringLiteral("IPv4 Address: "), r.general.ipAddress},
        {QStringLiteral("Latitude: "), real(r.physical.latitude)},
        {QStringLiteral("Longitude: "), real(r.physical.longitude)},
        {QStringLiteral("Altitude(meters): "), real(r.physical.altitudeMeter)},
        {QStringLiteral("Heading(degrees): "), real(r.physical.headingDegree)},
        {QStringLiteral("Pitch(degrees): "), real(r.physical.pitchDegree)},
        {QStringLiteral("Roll(degrees): "), real(r.physical.rollDegree)},
    };
    QString text = QStringLiteral("## This script is auto generated from Vidara for external radar setup\n");
    for (const auto& line : header) {
        if (line[1].contains(QLatin1Char('\n')) || line[1].contains(QLatin1Char('\r'))) {
            // The message reuses the header title without its closing colon and blank, for example
            // "the Radar Label holds a line break". A caller may pass null if it needs no reason.
            if (error != nullptr) {
                *error = QStringLiteral("the %1 holds a line break").arg(line[0].chopped(2));
            }
            // The text built so far is dropped, so a caller gets a whole script or none. On
            // success `error` is left untouched, so the empty result is what tells failure.
            return QString();
        }
        text += QStringLiteral("## ") + line[0] + line[1] + QLatin1Char('\n');
    }
    for (const QString& cmd : cmds) {
        text += cmd + QLatin1Char('\n');
    }
    text += QStringLiteral("## Commands below are additional commands set by the user\n");
    // With no additional commands the join is empty and the script simply ends in a blank line
    // after the heading.
    text += additional.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

QString RadarProgram::maskPasswords(const QString& text, const RadarPasswords& passwords) {
    QString masked = text;
    for (const QString* secret : passwords.all()) {
        // Replacing an empty string would put "****" between all the characters of the text, so
        // passwords that are not set are skipped.
        if (!secret->isEmpty()) {
            masked.replace(*secret, QStringLiteral("****"), Qt::CaseSensitive);
        }
    }
    return masked;
}

// The reset comes first, followed by two queries; of the three only the parameter query carries
// the password.
RadarProgram::CmdList RadarProgram::setupCmds(const QString& password) {
    return {QStringLiteral("RESET:PARAMETERS"), QStringLiteral("*IDN?"),
            QStringLiteral("SYSPARAM? ") + password};
}

} // namespace kelda
