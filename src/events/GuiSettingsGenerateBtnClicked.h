#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// A button of the radar settings table; the index is the table column, the radar slot.
KELDA_GUI_EVENT(GuiSettingsGenerateBtnClicked)

} // namespace kelda
