#pragma once

#include "controllers/LifecycleController.h"
#include "models/RadarOrvMgrModel.h"

#include "RadarOrvMgrStateMachine.h"

namespace kelda {

// The manager of one Orvel radar slot, for now its lifecycle only.
class RadarOrvMgr : public LifecycleController<RadarOrvMgrStateMachine, RadarOrvMgrModel> {
public:
    explicit RadarOrvMgr(const QString& name) : LifecycleController(name, RADAR) {}
};

} // namespace kelda
