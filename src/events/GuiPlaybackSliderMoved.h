#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Where a drag of the playback slider ended, 0 to 1000.
KELDA_ONE_FIELD_EVENT(GuiPlaybackSliderMoved, int32_t, m_offsetPermil, getOffsetPermil, 0)

} // namespace kelda
