#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the debug manager out of its reset state.
KELDA_EVENT(DebugMgrInitReq)

} // namespace kelda
