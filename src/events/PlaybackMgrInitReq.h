#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes a playback manager out of its reset state.
KELDA_EVENT(PlaybackMgrInitReq)

} // namespace kelda
