#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the playback group.
KELDA_STATUS_EVENT(PlaybackGrpResetRsp, STATUS_SUCCESS)

} // namespace kelda
