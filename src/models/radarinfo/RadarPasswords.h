#pragma once

#include <QString>

#include <array>

namespace kelda {

// The command passwords of Talvex and Miraxa radars. They are provisioned per installation in the
// credential folder, never built into the program, and never written to the log.
class RadarPasswords {
public:
    // Relative to the working directory, like the rest of the credential folder.
    static const char* const FILE_PATH;

    // Reads FILE_PATH. A missing or unreadable file leaves every password empty, a missing key leaves
    // that one empty; both with a WARN that names the file or key, never a value.
    static RadarPasswords load();

    // Every password, empty ones included, for the code that looks for them in a text.
    std::array<const QString*, 4> all() const {
        return {&m_privilegedCommand, &m_outputCommand, &m_sysParamNewFirmware, &m_sysParamOldFirmware};
    }

    QString m_privilegedCommand;
    QString m_outputCommand;
    QString m_sysParamNewFirmware;
    QString m_sysParamOldFirmware;
};

} // namespace kelda
