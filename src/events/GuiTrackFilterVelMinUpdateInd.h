#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: lowest velocity kept, m/s.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterVelMinUpdateInd, float, m_value, getValue, 0.0f)

} // namespace kelda
