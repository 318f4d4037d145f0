#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// The slot's radar is back after losing its connection while started.
KELDA_GUI_EVENT(GuiRadarConnRecoveredInd)

} // namespace kelda
