#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: cross-section filter on.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterRcsEnableUpdateInd, bool, m_value, getValue, false)

} // namespace kelda
