#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the debug manager.
KELDA_STATUS_EVENT(DebugMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
