#pragma once

#include "controllers/LifecycleController.h"
#include "models/PlaybackMgrModel.h"

#include "PlaybackMgrStateMachine.h"

namespace kelda {

// The playback manager of one slot, for now its lifecycle only.
class PlaybackMgr : public LifecycleController<PlaybackMgrStateMachine, PlaybackMgrModel> {
public:
    explicit PlaybackMgr(const QString& name) : LifecycleController(name, PLAYBACK) {}
};

} // namespace kelda
