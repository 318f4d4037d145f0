/*
 * Declares an event with no field beyond its slot index.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_GUI_EVENT(GuiDeactivated)

} // namespace kelda
