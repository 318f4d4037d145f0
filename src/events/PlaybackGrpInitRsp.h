#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the playback group.
KELDA_STATUS_EVENT(PlaybackGrpInitRsp, STATUS_SUCCESS)

} // namespace kelda
