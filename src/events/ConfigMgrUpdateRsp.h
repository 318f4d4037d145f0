#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Always "SUCCESS" with reason "CONFIG" from the configuration manager.
KELDA_STATUS_EVENT(ConfigMgrUpdateRsp, STATUS_SUCCESS)

} // namespace kelda
