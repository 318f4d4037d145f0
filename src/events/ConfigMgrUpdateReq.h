#pragma once

#include "events/ConfigFwd.h"
#include "events/DeclareCatalogueEvent.h"

#include <memory>

namespace kelda {

// The whole configuration that is to become current, a copy made for this one request.
KELDA_ONE_FIELD_EVENT(ConfigMgrUpdateReq, std::shared_ptr<Config>, m_newConfig, getNewConfig, nullptr)

} // namespace kelda
