#pragma once

#include <QString>

#include <cstdint>

namespace arlink {
// The radar data-interface library's reply status of one command; declared with its own underlying
// type, so a mismatch with the library's definition does not compile.
enum kelda_command_status_t : std::int32_t;
} // namespace arlink

namespace kelda {

// The radar's answer to one command of a command request.
struct RadarCmdStatus {
    RadarCmdStatus(arlink::kelda_command_status_t cmdStatus, const char* reply)
        : cmdStatus(cmdStatus), reply(QString::fromUtf8(reply)) {}

    arlink::kelda_command_status_t cmdStatus;
    QString reply;
};

} // namespace kelda
