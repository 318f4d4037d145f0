#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of a radar manager of either family.
KELDA_STATUS_EVENT(RadarMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
