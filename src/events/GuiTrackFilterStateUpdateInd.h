#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Display tab: unconfirmed tracks filtered out.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterStateUpdateInd, bool, m_value, getValue, false)

} // namespace kelda
