#pragma once

#include <cstdint>

namespace kelda {

// The log level and category mask of the configuration's application record, as the configuration
// manager last loaded them. The supervisor applies them once the configuration step has succeeded.
// GUI thread only.
struct ConfiguredLogSettings {
    int32_t logLevel = 3;
    uint32_t logMask = 0xFFFFFFFFu;

    static ConfiguredLogSettings& current();
};

} // namespace kelda
