#include "models/ConfigMgrModel.h"

#include "events/ConfigMgrInitReq.h"
#include "events/ConfigMgrInitRsp.h"
#include "events/ConfigMgrResetReq.h"
#include "events/ConfigMgrResetRsp.h"
#include "models/ConfiguredLogSettings.h"

namespace kelda {

ConfigMgrModel::ConfigMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<ConfigMgrInitReq, ConfigMgrInitRsp, ConfigMgrResetReq,
                                                        ConfigMgrResetRsp, InitFail>>(),
                     CONFIG, 100, 100) {}

void ConfigMgrModel::beginInit() {
    // A missing or invalid file leaves the default settings, which are still a configuration to apply.
    ConfiguredLogSettings::current().load(QString::fromLatin1(SYS_CONFIG_PATH));
    m_ctrl->raise(QStringLiteral("InitDone"));
}

} // namespace kelda
