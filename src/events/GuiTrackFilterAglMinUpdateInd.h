#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: lowest height kept, metres.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterAglMinUpdateInd, double, m_value, getValue, 0.0)

} // namespace kelda
