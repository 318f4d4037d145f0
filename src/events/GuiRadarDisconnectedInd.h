#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// The slot's radar is disconnected.
KELDA_GUI_EVENT(GuiRadarDisconnectedInd)

} // namespace kelda
