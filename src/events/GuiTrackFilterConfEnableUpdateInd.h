#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: minimum-confidence filter on.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterConfEnableUpdateInd, bool, m_value, getValue, false)

} // namespace kelda
