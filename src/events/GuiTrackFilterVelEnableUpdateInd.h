#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: velocity filter on.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterVelEnableUpdateInd, bool, m_value, getValue, false)

} // namespace kelda
