#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the playback group back to its reset state.
KELDA_EVENT(PlaybackGrpResetReq)

} // namespace kelda
