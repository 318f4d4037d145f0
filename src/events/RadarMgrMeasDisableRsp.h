/*
 * Answers a request to stop measurements, with "SUCCESS" as its default status.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrMeasDisableRsp, STATUS_SUCCESS)

} // namespace kelda
