#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Writes the slot's setup script to a local path.
KELDA_ONE_FIELD_EVENT(RadarMgrGenScriptReq, QString, m_path, getPath, QString())

} // namespace kelda
