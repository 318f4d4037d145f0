#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Display tab: minimum confidence in percent.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterConfUpdateInd, uint32_t, m_value, getValue, 0u)

} // namespace kelda
