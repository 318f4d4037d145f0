#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the system supervisor back to its reset state.
KELDA_EVENT(SysMgrResetReq)

} // namespace kelda
