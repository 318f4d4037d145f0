#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the configuration manager back to its reset state.
KELDA_EVENT(ConfigMgrResetReq)

} // namespace kelda
