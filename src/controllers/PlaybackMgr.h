#pragma once

#include "controllers/LifecycleController.h"
#include "models/playback/PlaybackMgrModel.h"

#include "PlaybackMgrStateMachine.h"

namespace kelda {

// The playback manager of one radar slot. It holds its ring buffers inside, so it is always built on the
// heap.
class PlaybackMgr : public LifecycleController<PlaybackMgrStateMachine, PlaybackMgrModel> {
public:
    explicit PlaybackMgr(const QString& name) : LifecycleController(name, PLAYBACK) {}
};

} // namespace kelda
