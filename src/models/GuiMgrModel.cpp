/*
 * Gives the GUI manager its lifecycle events and log category, and turns the closing of the main
 * window into a reset request to the supervisor.
 */
#include "models/GuiMgrModel.h"

#include "common/Log.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiMgrInitRsp.h"
#include "events/GuiMgrResetReq.h"
#include "events/GuiMgrResetRsp.h"
#include "events/SysMgrResetReq.h"

namespace kelda {

GuiMgrModel::GuiMgrModel(Controller* ctrl)
    : LifecycleModel(
          ctrl,
          std::make_unique<
              LifecycleEventsOf<GuiMgrInitReq, GuiMgrInitRsp, GuiMgrResetReq, GuiMgrResetRsp, InitFail>>(),
          UI, 100, 100) {}

// Closes nothing itself: it only sends the request, and the shutdown is left to the supervisor.
void GuiMgrModel::onAppClosed() {
    Log::getInstance().print(TRACE, m_category, "%s: %s", getId().toLocal8Bit().constData(), "AppClosed");
    SysMgrResetReq request;
    m_ctrl->send(request, QStringLiteral("SysMgr"), quint32(0));
}

} // namespace kelda
