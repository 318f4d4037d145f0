/*
 * Answers a request to stop tracks, with "SUCCESS" as its default status.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrTrackDisableRsp, STATUS_SUCCESS)

} // namespace kelda
