#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the system supervisor.
KELDA_STATUS_EVENT(SysMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
