#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the platform position manager.
KELDA_STATUS_EVENT(PlatformMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
