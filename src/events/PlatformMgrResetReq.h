#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the platform position manager back to its reset state.
KELDA_EVENT(PlatformMgrResetReq)

} // namespace kelda
