#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Global masks: lower cross-section bound, dBsm.
KELDA_ONE_FIELD_EVENT(GuiGlobalRcsMinUpdateInd, int32_t, m_value, getValue, 0)

} // namespace kelda
