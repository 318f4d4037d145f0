#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// The slot's radar is connected and its view ready to start.
KELDA_GUI_EVENT(GuiRadarConnectedInd)

} // namespace kelda
