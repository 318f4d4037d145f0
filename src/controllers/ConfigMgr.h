#pragma once

#include "controllers/LifecycleController.h"
#include "models/ConfigMgrModel.h"

#include "ConfigMgrStateMachine.h"

namespace kelda {

// The configuration manager, for now its lifecycle only.
class ConfigMgr : public LifecycleController<ConfigMgrStateMachine, ConfigMgrModel> {
public:
    explicit ConfigMgr(const QString& name) : LifecycleController(name, CONFIG) {}
};

} // namespace kelda
