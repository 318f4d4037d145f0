#pragma once

#include "models/lifecycle/LifecycleModel.h"

namespace kelda {

// Data model of the debug manager: the lifecycle and nothing else. Nothing sends it a request, so it stays in
// reset for the whole run.
class DebugMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(DebugMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    explicit DebugMgrModel(Controller* ctrl);
};

} // namespace kelda
