/*
 * Declares the status event that answers the configuration manager's load request.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(ConfigMgrLoadRsp, STATUS_SUCCESS)

} // namespace kelda
