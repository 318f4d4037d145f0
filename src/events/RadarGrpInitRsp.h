#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the radar group.
KELDA_STATUS_EVENT(RadarGrpInitRsp, STATUS_SUCCESS)

} // namespace kelda
