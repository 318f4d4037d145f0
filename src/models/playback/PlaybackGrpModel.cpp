/*
 * Sets up the playback group: it hands the lifecycle base one set of events for the group, one for
 * the managers, and the managers' names. The managers are built in the constructor but run only
 * after startManagers().
 */
#include "models/playback/PlaybackGrpModel.h"

#include "common/Component.h"
#include "controllers/PlaybackMgr.h"
#include "events/PlaybackGrpInitReq.h"
#include "events/PlaybackGrpInitRsp.h"
#include "events/PlaybackGrpResetReq.h"
#include "events/PlaybackGrpResetRsp.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"
#include "models/playback/PlaybackMgrModel.h"

namespace kelda {

namespace {
// The names must equal those given to the managers in the constructor, so both come from the same
// instanceName() call.
QStringList managerNames() {
    QStringList names;
    for (unsigned i = 0; i < PlaybackGrpModel::SLOTS; ++i) {
        names << instanceName(QStringLiteral("PlaybackMgr"), i);
    }
    return names;
}
} // namespace

PlaybackGrpModel::PlaybackGrpModel(Controller* ctrl)
    : LifecycleGroupModel(
          ctrl,
          std::make_unique<LifecycleEventsOf<PlaybackGrpInitReq, PlaybackGrpInitRsp, PlaybackGrpResetReq,
                                             PlaybackGrpResetRsp, InitFail>>(),
          std::make_unique<LifecycleEventsOf<PlaybackMgrInitReq, PlaybackMgrInitRsp, PlaybackMgrResetReq,
                                             PlaybackMgrResetRsp, PlaybackMgrModel::Fail>>(),
          managerNames(), PLAYBACK, 100, 100) {
    for (unsigned i = 0; i < SLOTS; ++i) {
        m_playbackMgrs[i] = std::make_unique<PlaybackMgr>(instanceName(QStringLiteral("PlaybackMgr"), i));
    }
}

// Defined here because destroying the unique_ptr array needs the complete PlaybackMgr, which the
// header only declares.
PlaybackGrpModel::~PlaybackGrpModel() = default;

void PlaybackGrpModel::startManagers() {
    for (auto& manager : m_playbackMgrs) {
        manager->start();
    }
}

void PlaybackGrpModel::raiseInitFail(const QString& reason, const QString& origin) {
    // Reason and origin go on unchanged, so the group's failure still names the manager behind it.
    InitFail failure(reason, origin);
    m_ctrl->raise(failure, true);
}

} // namespace kelda
