#pragma once

#include "config/Config.h"
#include "models/radarinfo/RadarPasswords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelda {

class RadarInfo;

// The command language of a Talvex or Miraxa radar, built from the configuration of one slot: mission
// set, channels, zone masks, global masks, platform and the extended track packet. Each builder
// appends to the list it is handed and sends nothing. Numbers are written in plain decimal whatever
// the locale, so no locale can change a command.
class RadarProgram {
public:
    using CmdList = std::vector<QString>;

    // Program types this family serves; 19 names none and is what every answer carries.
    enum Type : int32_t {
        MISSION_SET = 0,
        CHANNELS = 1,
        ZONE_MASKS = 2,
        CLUTTER_WIDTH = 3,
        RCS_MIN = 4,
        RCS_MAX = 5,
        AGL_MIN = 6,
        AGL_MAX = 7,
        AGL_ENABLE = 8,
        PLATFORM = 9,
        MAXID = 19,
    };

    // Firmware from which the extended packet command takes no password.
    static constexpr const char* EXTENDED_PACKET_GATE = "22.7.D.3.0";

    // `info` null: no radar information is held (the rules that need it take their "absent" branch).
    // The passwords are those the commands carry.
    RadarProgram(const Config& config, uint32_t slot, const RadarInfo* info, const QString& password,
                 const QString& outputPassword);

    void missionSet(CmdList& cmds) const;
    void channelCmds(CmdList& cmds) const;
    void zoneMaskCmds(CmdList& cmds) const;
    void clutterWidthCmd(CmdList& cmds) const;
    void rcsMinCmd(CmdList& cmds) const;
    void rcsMaxCmd(CmdList& cmds) const;
    void aglMinCmd(CmdList& cmds) const;
    void aglMaxCmd(CmdList& cmds) const;
    void aglEnableCmd(CmdList& cmds) const;
    void globalMaskCmds(CmdList& cmds) const;
    void platformCmds(CmdList& cmds) const;
    void extendedPacketCmd(CmdList& cmds) const;
    // Everything activation programs, in its order.
    void activationCmds(CmdList& cmds) const;
    // False, with nothing appended, for a type this family does not program.
    bool programCmds(int32_t type, CmdList& cmds) const;
    // The configured additional lines that are neither empty nor "##" comments.
    std::shared_ptr<CmdList> additionalCmdList() const;

    // The connection's set-up list.
    static CmdList setupCmds(const QString& password);

    // The set-up script of the slot: comment header, the set-up and programming commands, then the
    // additional commands, with this builder's passwords: the script exists to be run on the radar, so
    // it holds them as the radar takes them, and it must never reach a log or a dialog. Empty, with
    // `error` set, when a header value holds a line break (it would end the comment and become a
    // command).
    QString script(QString* error) const;

    // The text as a log line or dialog shows it: every known command password replaced by "****".
    static QString maskPasswords(const QString& text, const RadarPasswords& passwords);
    // The passwords masked in this builder's own log lines.
    void setLogMask(const RadarPasswords* passwords) { m_logMask = passwords; }

private:
    // An additional line that is a command: neither empty nor a "##" comment.
    static bool isCommandLine(const QString& line);
    const RadarConfig& radar() const { return m_config.radars[static_cast<int>(m_slot)]; }

    const Config& m_config;
    uint32_t m_slot;
    const RadarInfo* m_info;
    QString m_password;
    QString m_outputPassword;
    const RadarPasswords* m_logMask = nullptr;
};

} // namespace kelda
