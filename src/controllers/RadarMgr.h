#pragma once

#include "controllers/LifecycleController.h"
#include "models/RadarMgrModel.h"

#include "RadarMgrStateMachine.h"

namespace kelda {

// The manager of one arlink radar slot, for now its lifecycle only.
class RadarMgr : public LifecycleController<RadarMgrStateMachine, RadarMgrModel> {
public:
    explicit RadarMgr(const QString& name) : LifecycleController(name, RADAR) {}
};

} // namespace kelda
