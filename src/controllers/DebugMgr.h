#pragma once

#include "controllers/LifecycleController.h"
#include "models/lifecycle/DebugMgrModel.h"

#include "DebugMgrStateMachine.h"

namespace kelda {

// The debug manager: built and started like every manager, but nothing ever initialises it.
class DebugMgr : public LifecycleController<DebugMgrStateMachine, DebugMgrModel> {
public:
    explicit DebugMgr(const QString& name) : LifecycleController(name, DBG) {}
};

} // namespace kelda
