/*
 * Answers a request to start status recording, "SUCCESS" by default.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrStatusRecEnableRsp, STATUS_SUCCESS)

} // namespace kelda
