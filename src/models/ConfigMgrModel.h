#pragma once

#include "models/LifecycleModel.h"

namespace kelda {

// Data model of the configuration manager, for now its lifecycle only: initialising reads the log
// settings of the system configuration file, which the supervisor applies after this step.
class ConfigMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(ConfigMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    static constexpr const char* SYS_CONFIG_PATH = "../SysConfig.json";

    explicit ConfigMgrModel(Controller* ctrl);

protected:
    void beginInit() override;
};

} // namespace kelda
