#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: highest cross-section kept, dBsm.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterRcsMaxUpdateInd, float, m_value, getValue, 0.0f)

} // namespace kelda
