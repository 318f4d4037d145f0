#pragma once

#include "controllers/LifecycleController.h"
#include "models/orvmgr/RadarOrvMgrModel.h"

#include "RadarOrvMgrStateMachine.h"

namespace kelda {

// The manager of one Orvel radar slot: a Brenvo radar run through the tavik client library.
class RadarOrvMgr : public LifecycleController<RadarOrvMgrStateMachine, RadarOrvMgrModel> {
public:
    explicit RadarOrvMgr(const QString& name) : LifecycleController(name, RADAR) {}
};

} // namespace kelda
