#pragma once

#include "models/LifecycleModel.h"

namespace kelda {

// Data model of an Orvel radar manager, for now its lifecycle only.
class RadarOrvMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // The manager's own failures, raised under the name of the step that failed (never "InitFail").
    class Fail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(RadarOrvMgrModel, Fail)
        explicit Fail(const QString& name = NULL_EVENT, const QString& reason = REASON_NONE,
                      const QString& origin = UNSPECIFIED)
            : StatusEvent(name, STATUS_FAIL, reason, origin) {}
    };

    explicit RadarOrvMgrModel(Controller* ctrl);
};

} // namespace kelda
