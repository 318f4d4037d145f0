#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// The playback slider's position during a drag, 0 to 1000.
KELDA_ONE_FIELD_EVENT(GuiPlaybackSliderDragged, int32_t, m_offsetPermil, getOffsetPermil, 0)

} // namespace kelda
