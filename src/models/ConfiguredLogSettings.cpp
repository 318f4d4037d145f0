#include "models/ConfiguredLogSettings.h"

namespace kelda {

ConfiguredLogSettings& ConfiguredLogSettings::current() {
    // Built on the first call; later callers share this one object.
    static ConfiguredLogSettings settings;
    return settings;
}

} // namespace kelda
