#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the radar group.
KELDA_STATUS_EVENT(RadarGrpResetRsp, STATUS_SUCCESS)

} // namespace kelda
