#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Copies the position of radar slot m_wpIdx to way point m_wpIdx.
KELDA_ONE_FIELD_EVENT(GuiWpCopyClickedInd, int32_t, m_wpIdx, getWpIdx, 0)

} // namespace kelda
