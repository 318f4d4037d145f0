/*
 * Binds the platform manager to the shared lifecycle: the constructor passes the base class the
 * four request and response types, the failure event and the log category.
 */
#include "models/PlatformMgrModel.h"

#include "common/Log.h"
#include "events/PlatformMgrInitReq.h"
#include "events/PlatformMgrInitRsp.h"
#include "events/PlatformMgrResetReq.h"
#include "events/PlatformMgrResetRsp.h"

namespace kelda {

PlatformMgrModel::PlatformMgrModel(Controller* ctrl)
    : LifecycleModel(
          ctrl,
          std::make_unique<LifecycleEventsOf<PlatformMgrInitReq, PlatformMgrInitRsp, PlatformMgrResetReq,
                                             PlatformMgrResetRsp, InitFail>>(),
          PLATFORM, 100, 100) {}

} // namespace kelda
