/*
 * Binds an Orvel radar manager to the shared lifecycle with the same init and reset events as the
 * other radar family, so requesters need not tell them apart.
 */
#include "models/RadarOrvMgrModel.h"

#include "common/Log.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"

namespace kelda {

RadarOrvMgrModel::RadarOrvMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<RadarMgrInitReq, RadarMgrInitRsp, RadarMgrResetReq,
                                                        RadarMgrResetRsp, Fail>>(),
                     RADAR, 100, 100) {}

} // namespace kelda
