#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Global masks: upper height bound, metres.
KELDA_ONE_FIELD_EVENT(GuiGlobalAglMaxUpdateInd, int32_t, m_value, getValue, 0)

} // namespace kelda
