#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Toggles the track-filter flag of the view of this slot.
KELDA_GUI_EVENT(FilterRadarSelectChangedInd)

} // namespace kelda
