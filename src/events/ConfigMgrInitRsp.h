#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the configuration manager.
KELDA_STATUS_EVENT(ConfigMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
