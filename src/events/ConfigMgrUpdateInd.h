#pragma once

#include "events/ConfigFwd.h"
#include "events/DeclareCatalogueEvent.h"

#include <memory>

namespace kelda {

// The configuration as it was before the change it announces; receivers compare it with the
// current one. One snapshot is shared by every receiver of one change.
KELDA_ONE_FIELD_EVENT(ConfigMgrUpdateInd, std::shared_ptr<Config>, m_oldConfig, getOldConfig, nullptr)

} // namespace kelda
