#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes a radar manager of either family out of its reset state.
KELDA_EVENT(RadarMgrInitReq)

} // namespace kelda
