#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// A jump of the playback position, in milliseconds; negative jumps backwards.
KELDA_ONE_FIELD_EVENT(GuiPlaybackJumpClicked, int64_t, m_intervalMs, getIntervalMs, 0)

} // namespace kelda
