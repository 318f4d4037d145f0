#pragma once

#include <cstdint>

namespace arlink {

// Result of one radar command: the two-letter code that ended the reply, or KELDA_OTHER for any
// other code and for a command that failed.
enum kelda_command_status_t : std::int32_t {
    KELDA_OK = 0,
    KELDA_IC = 1,
    KELDA_CE = 2,
    KELDA_IP = 3,
    KELDA_TO = 4,
    KELDA_NA = 5,
    KELDA_UE = 6,
    KELDA_OTHER = 7,
};

} // namespace arlink
