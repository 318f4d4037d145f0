/*
 * Answers a request to stop the status stream, "SUCCESS" by default.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrStatusDisableRsp, STATUS_SUCCESS)

} // namespace kelda
