#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of a playback manager.
KELDA_STATUS_EVENT(PlaybackMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
