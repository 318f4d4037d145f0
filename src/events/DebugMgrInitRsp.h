#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the debug manager.
KELDA_STATUS_EVENT(DebugMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
