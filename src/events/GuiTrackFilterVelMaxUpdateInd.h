#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: highest velocity kept, m/s.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterVelMaxUpdateInd, float, m_value, getValue, 0.0f)

} // namespace kelda
