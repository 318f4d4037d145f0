#pragma once

#include "controllers/LifecycleController.h"
#include "models/PlatformMgrModel.h"

#include "PlatformMgrStateMachine.h"

namespace kelda {

// The platform position manager, for now its lifecycle only.
class PlatformMgr : public LifecycleController<PlatformMgrStateMachine, PlatformMgrModel> {
public:
    explicit PlatformMgr(const QString& name) : LifecycleController(name, PLATFORM) {}
};

} // namespace kelda
