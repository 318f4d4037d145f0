#pragma once

#include "controllers/LifecycleController.h"
#include "models/GuiMgrModel.h"

#include "GuiMgrStateMachine.h"

namespace kelda {

// The GUI manager, for now its lifecycle and the closing of the main window only.
class GuiMgr : public LifecycleController<GuiMgrStateMachine, GuiMgrModel> {
public:
    explicit GuiMgr(const QString& name) : LifecycleController(name, UI) {}
};

} // namespace kelda
