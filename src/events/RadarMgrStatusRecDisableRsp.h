/*
 * Answers a request to end status recording, "SUCCESS" by default.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrStatusRecDisableRsp, STATUS_SUCCESS)

} // namespace kelda
