#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the debug manager back to its reset state.
KELDA_EVENT(DebugMgrResetReq)

} // namespace kelda
