#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of a radar manager of either family.
KELDA_STATUS_EVENT(RadarMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
