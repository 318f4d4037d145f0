#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings a radar manager of either family back to its reset state.
KELDA_EVENT(RadarMgrResetReq)

} // namespace kelda
