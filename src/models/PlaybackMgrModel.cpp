/*
 * Binds a playback manager to the shared lifecycle; its failure event is the general Fail, which
 * carries an error text, where the other managers pass a reason and origin.
 */
#include "models/PlaybackMgrModel.h"

#include "common/Log.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"

namespace kelda {

PlaybackMgrModel::PlaybackMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<PlaybackMgrInitReq, PlaybackMgrInitRsp,
                                                        PlaybackMgrResetReq, PlaybackMgrResetRsp, Fail>>(),
                     PLAYBACK, 50, 50) {}

} // namespace kelda
