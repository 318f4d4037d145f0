#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Clears the slot's track display during playback.
KELDA_GUI_EVENT(GuiRadarPlaybackClearTrackReq)

} // namespace kelda
