#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: height filter on.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterAglEnableUpdateInd, bool, m_value, getValue, false)

} // namespace kelda
