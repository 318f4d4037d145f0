/*
 * Answers a request to stop kinematics, with "SUCCESS" as its default status.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(RadarMgrKinemDisableRsp, STATUS_SUCCESS)

} // namespace kelda
