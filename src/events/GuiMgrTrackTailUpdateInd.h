#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Display tab: track-tail duration in seconds.
KELDA_ONE_FIELD_EVENT(GuiMgrTrackTailUpdateInd, uint32_t, m_value, getValue, 0u)

} // namespace kelda
