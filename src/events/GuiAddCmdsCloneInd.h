#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// The additional-commands editor's whole text.
KELDA_ONE_FIELD_EVENT(GuiAddCmdsCloneInd, QString, m_text, getText, QString())

} // namespace kelda
