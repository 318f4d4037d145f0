/*
 * Answers a request to stop detections, with "SUCCESS" as its default status.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrDetDisableRsp, STATUS_SUCCESS)

} // namespace kelda
