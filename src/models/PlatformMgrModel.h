#pragma once

#include "models/LifecycleModel.h"

namespace kelda {

// Data model of the platform position manager, for now its lifecycle only.
class PlatformMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(PlatformMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    explicit PlatformMgrModel(Controller* ctrl);
};

} // namespace kelda
