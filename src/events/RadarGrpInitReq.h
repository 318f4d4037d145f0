#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the radar group out of its reset state.
KELDA_EVENT(RadarGrpInitReq)

} // namespace kelda
