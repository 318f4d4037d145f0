#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the platform position manager.
KELDA_STATUS_EVENT(PlatformMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
