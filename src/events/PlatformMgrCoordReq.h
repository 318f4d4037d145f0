#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Asks the platform manager for the laptop's GPS position.
KELDA_EVENT(PlatformMgrCoordReq)

} // namespace kelda
