/*
 * Pairs one radar manager's chart with its heap-held model and logs a line just before that chart
 * is started.
 */
#include "controllers/RadarMgr.h"

#include "common/Log.h"

namespace kelda {

RadarMgr::RadarMgr(const QString& name) : Controller(name), m_model(std::make_unique<RadarMgrModel>(this)) {
    setMachineModelVec({{&m_chart, m_model.get()}});
}

RadarMgr::~RadarMgr() = default;

void RadarMgr::started() {
    Log::getInstance().print(TRACE, RADAR, "%s started", getName().toLocal8Bit().constData());
}

} // namespace kelda
