#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the system supervisor out of its reset state.
KELDA_EVENT(SysMgrInitReq)

} // namespace kelda
