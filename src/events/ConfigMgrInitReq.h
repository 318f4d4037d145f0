#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the configuration manager out of its reset state.
KELDA_EVENT(ConfigMgrInitReq)

} // namespace kelda
