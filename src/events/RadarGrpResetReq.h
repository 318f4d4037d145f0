#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the radar group back to its reset state.
KELDA_EVENT(RadarGrpResetReq)

} // namespace kelda
