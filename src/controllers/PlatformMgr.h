#pragma once

#include "controllers/LifecycleController.h"
#include "models/platform/PlatformMgrModel.h"

#include "PlatformMgrStateMachine.h"

namespace kelda {

// The platform manager: the laptop's own position, from its GPS receiver, for radars without one.
class PlatformMgr : public LifecycleController<PlatformMgrStateMachine, PlatformMgrModel> {
public:
    explicit PlatformMgr(const QString& name) : LifecycleController(name, PLATFORM) {}
};

} // namespace kelda
