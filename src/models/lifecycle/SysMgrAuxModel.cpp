/*
 * Logs the auxiliary chart's state on entry, then a string from the main model, reached through a
 * plain pointer that must still be valid then.
 */
#include "models/lifecycle/SysMgrAuxModel.h"

#include "common/Log.h"
#include "models/lifecycle/SysMgrModel.h"

namespace kelda {

SysMgrAuxModel::SysMgrAuxModel(Controller* ctrl, SysMgrModel* mainModel)
    : m_ctrl(ctrl), m_mainModel(mainModel) {}

void SysMgrAuxModel::enterAuxState1() {
    Log::getInstance().logState(TRACE, SYSMGR, getId(), m_ctrl);
    Log::getInstance().print(DEBUG, SYSMGR, "Main test string = %s",
                             m_mainModel->getTestString().toLocal8Bit().constData());
}

} // namespace kelda
