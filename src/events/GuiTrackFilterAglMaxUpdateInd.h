#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: highest height kept, metres.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterAglMaxUpdateInd, double, m_value, getValue, 0.0)

} // namespace kelda
