#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings a playback manager back to its reset state.
KELDA_EVENT(PlaybackMgrResetReq)

} // namespace kelda
