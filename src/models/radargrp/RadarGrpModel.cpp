/*
 * Creates the managers of all radar slots, two per slot, and hands the group base class their
 * names together with the two event sets it works with: the group's own and the managers'. The
 * objects are built in the constructor but run only after startManagers().
 */
#include "models/radargrp/RadarGrpModel.h"

#include "common/Component.h"
#include "controllers/RadarMgr.h"
#include "controllers/RadarOrvMgr.h"
#include "events/RadarGrpInitReq.h"
#include "events/RadarGrpInitRsp.h"
#include "events/RadarGrpResetReq.h"
#include "events/RadarGrpResetRsp.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"
#include "models/radarmgr/RadarMgrModel.h"

namespace kelda {

namespace {
// Send index 0 to 3 reaches the arlink manager of that slot, 4 to 7 the Orvel manager of the slot
// minus 4.
QStringList managerNames() {
    QStringList names;
    for (unsigned i = 0; i < RadarGrpModel::SLOTS; ++i) {
        names << instanceName(QStringLiteral("RadarMgr"), i);
    }
    for (unsigned i = 0; i < RadarGrpModel::SLOTS; ++i) {
        names << instanceName(QStringLiteral("RadarOrvMgr"), i);
    }
    return names;
}
} // namespace

RadarGrpModel::RadarGrpModel(Controller* ctrl)
    : LifecycleGroupModel(
          ctrl,
          std::make_unique<LifecycleEventsOf<RadarGrpInitReq, RadarGrpInitRsp, RadarGrpResetReq,
                                             RadarGrpResetRsp, InitFail>>(),
          std::make_unique<LifecycleEventsOf<RadarMgrInitReq, RadarMgrInitRsp, RadarMgrResetReq,
                                             RadarMgrResetRsp, RadarMgrModel::Fail>>(),
          managerNames(), RADAR, 100, 20000) {
    // These names must stay equal to those from managerNames(), which the base class received; a
    // name changed in one place only would no longer denote the manager built here.
    for (unsigned i = 0; i < SLOTS; ++i) {
        m_radarMgrs[i] = std::make_unique<RadarMgr>(instanceName(QStringLiteral("RadarMgr"), i));
    }
    for (unsigned i = 0; i < SLOTS; ++i) {
        m_radarOrvMgrs[i] = std::make_unique<RadarOrvMgr>(instanceName(QStringLiteral("RadarOrvMgr"), i));
    }
}

// Defaulted here because deleting through unique_ptr needs the complete RadarMgr and RadarOrvMgr,
// which the header only forward-declares.
RadarGrpModel::~RadarGrpModel() = default;

void RadarGrpModel::startManagers() {
    for (auto& manager : m_radarMgrs) {
        manager->start();
    }
    for (auto& manager : m_radarOrvMgrs) {
        manager->start();
    }
}

// The failed manager's reason and origin pass through unchanged, while the InitFail constructor
// adds the failure status.
void RadarGrpModel::raiseInitFail(const QString& reason, const QString& origin) {
    InitFail failure(reason, origin);
    m_ctrl->raise(failure, true);
}

} // namespace kelda
