#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Carries the sequence number of the GUI request it answers.
KELDA_GUI_STATUS_EVENT(GuiRadarPlaybackPauseRsp)

} // namespace kelda
