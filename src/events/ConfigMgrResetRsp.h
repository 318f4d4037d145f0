#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the configuration manager.
KELDA_STATUS_EVENT(ConfigMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
