#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// "PROGRESS" by default: the outcome follows as an indication.
KELDA_STATUS_EVENT(RadarMgrDisconnectRsp, STATUS_PROGRESS)

} // namespace kelda
