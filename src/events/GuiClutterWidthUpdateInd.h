#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Global clutter mask width from the masks tab.
KELDA_ONE_FIELD_EVENT(GuiClutterWidthUpdateInd, int32_t, m_clutterMaskWidth, getClutterMaskWidth, 0)

} // namespace kelda
