#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the playback group out of its reset state.
KELDA_EVENT(PlaybackGrpInitReq)

} // namespace kelda
