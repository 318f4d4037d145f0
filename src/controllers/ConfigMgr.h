#pragma once

#include "controllers/LifecycleController.h"
#include "models/configmgr/ConfigMgrModel.h"

#include "ConfigMgrStateMachine.h"

namespace kelda {

// The configuration manager: serves the live configuration and its files to the other managers.
class ConfigMgr : public LifecycleController<ConfigMgrStateMachine, ConfigMgrModel> {
public:
    explicit ConfigMgr(const QString& name) : LifecycleController(name, CONFIG) {}
};

} // namespace kelda
