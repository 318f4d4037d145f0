#pragma once

#include "models/LifecycleModel.h"

namespace kelda {

// Data model of the GUI manager's own chart, for now its lifecycle and the closing of the main window
// only.
class GuiMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(GuiMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    explicit GuiMgrModel(Controller* ctrl);

protected:
    // The main window refused to close and sent "AppClosed": ask the supervisor to shut down.
    void onAppClosed();
};

} // namespace kelda
