#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the platform position manager out of its reset state.
KELDA_EVENT(PlatformMgrInitReq)

} // namespace kelda
