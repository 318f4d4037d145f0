/*
 * Binds the system supervisor's main chart to its model and the auxiliary chart to the auxiliary
 * model inside that model.
 */
#include "controllers/SysMgr.h"

#include "common/Log.h"

namespace kelda {

SysMgr::SysMgr(const QString& name) : Controller(name), m_model(this) {
    setMachineModelVec({{&m_mainChart, &m_model}, {&m_auxChart, &m_model.getAuxModel()}});
}

SysMgr::~SysMgr() = default;

void SysMgr::started() {
    Log::getInstance().print(TRACE, SYSMGR, "%s started", getName().toLocal8Bit().constData());
}

} // namespace kelda
