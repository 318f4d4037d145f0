#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Global masks: height mask on.
KELDA_ONE_FIELD_EVENT(GuiGlobalAglEnableUpdateInd, bool, m_value, getValue, false)

} // namespace kelda
