#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Heading in degrees from the display tab, 0.0 to 360.0.
KELDA_ONE_FIELD_EVENT(GuiHeadingUpdateInd, float, m_heading, getHeading, 0.0f)

} // namespace kelda
