#pragma once

#include <QString>

#include <cstdint>

namespace kelda {

// The log level and category mask of the system configuration file's application record, as the
// configuration manager last read them. The supervisor applies them once the configuration step has
// succeeded. GUI thread only.
struct ConfiguredLogSettings {
    int32_t logLevel = 3;
    uint32_t logMask = 0xFFFFFFFFu;

    static ConfiguredLogSettings& current();

    // Reads them from the system configuration file at `path`; a file that is missing or not a valid
    // system configuration leaves the defaults. Returns whether the file was read.
    bool load(const QString& path);
};

} // namespace kelda
