#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: lowest cross-section kept, dBsm.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterRcsMinUpdateInd, float, m_value, getValue, 0.0f)

} // namespace kelda
