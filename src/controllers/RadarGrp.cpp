/*
 * Ties the radar group's chart to its model, and starts the managers from the hook that precedes
 * the chart's start.
 */
#include "controllers/RadarGrp.h"

#include "common/Log.h"

namespace kelda {

RadarGrp::RadarGrp(const QString& name) : Controller(name), m_model(std::make_unique<RadarGrpModel>(this)) {
    setMachineModelVec({{&m_chart, m_model.get()}});
}

RadarGrp::~RadarGrp() = default;

void RadarGrp::started() {
    m_model->startManagers();
    Log::getInstance().print(TRACE, RADAR, "%s started", getName().toLocal8Bit().constData());
}

} // namespace kelda
