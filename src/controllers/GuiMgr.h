#pragma once

#include "controllers/Controller.h"
#include "models/GuiMgrModel.h"

#include "GuiMgrStateMachine.h"

namespace kelda {

// The GUI manager "GuiMgr": the back end of the main window. It holds its own chart and model; the views
// reach it as the context property `guiMgr` (raise, send) and its model as `guiMgrModel`.
class GuiMgr : public Controller {
    Q_OBJECT

public:
    explicit GuiMgr(const QString& name);
    ~GuiMgr() override;

    void started() override;

    GuiMgrStateMachine& getChart() { return m_chart; }
    GuiMgrModel& getModel() { return m_model; }

    // The operator chose Abort in a message dialog. Only the start-up configuration dialog ends the
    // program at once; anywhere else the ordered shut-down runs, so recordings and files are closed.
    Q_INVOKABLE void exitApplication();

private:
    // The model first: the chart, which points at it, is destroyed before it.
    GuiMgrModel m_model;
    GuiMgrStateMachine m_chart;
};

} // namespace kelda
