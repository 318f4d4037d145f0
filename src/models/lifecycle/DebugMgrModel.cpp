/*
 * Ties the debug manager's own init, reset and failure event classes to the shared lifecycle
 * model, which can then handle them through the LifecycleEvents interface.
 */
#include "models/lifecycle/DebugMgrModel.h"

#include "common/Log.h"
#include "events/DebugMgrInitReq.h"
#include "events/DebugMgrInitRsp.h"
#include "events/DebugMgrResetReq.h"
#include "events/DebugMgrResetRsp.h"

namespace kelda {

// The last two arguments are the init and reset waits in milliseconds.
DebugMgrModel::DebugMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<DebugMgrInitReq, DebugMgrInitRsp, DebugMgrResetReq,
                                                        DebugMgrResetRsp, InitFail>>(),
                     DBG, 100, 100) {}

} // namespace kelda
