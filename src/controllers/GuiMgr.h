#pragma once

#include "controllers/Controller.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/guimgr/GuiMgrTerminalModel.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include "GuiMgrRadarStateMachine.h"
#include "GuiMgrStateMachine.h"
#include "GuiMgrTerminalStateMachine.h"

#include <array>
#include <memory>

namespace kelda {

// The GUI manager "GuiMgr": the back end of the main window. It holds its own chart and model, then one
// radar view per slot; the views reach it as the context property `guiMgr` (raise, send), its model as
// `guiMgrModel`, the radar views as `guiMgrRadarModel0` to `guiMgrRadarModel3` and the terminal as
// `guiMgrTerminalModel`.
class GuiMgr : public Controller {
    Q_OBJECT

public:
    explicit GuiMgr(const QString& name);
    ~GuiMgr() override;

    void started() override;

    GuiMgrStateMachine& getChart() { return m_chart; }
    GuiMgrModel& getModel() { return m_model; }
    GuiMgrRadarModel& getRadarModel(int slot) { return *m_radarModels.at(size_t(slot)); }
    GuiMgrRadarStateMachine& getRadarChart(int slot) { return m_radarCharts.at(size_t(slot)); }
    GuiMgrTerminalModel& getTerminalModel() { return m_terminalModel; }
    GuiMgrTerminalStateMachine& getTerminalChart() { return m_terminalChart; }

    static constexpr int RADAR_VIEWS = 4;

    // The operator chose Abort in a message dialog. Only the start-up configuration dialog ends the
    // program at once; anywhere else the ordered shut-down runs, so recordings and files are closed.
    Q_INVOKABLE void exitApplication();

private:
    // The model first: the chart, which points at it, is destroyed before it.
    GuiMgrModel m_model;
    std::array<std::unique_ptr<GuiMgrRadarModel>, RADAR_VIEWS> m_radarModels;
    GuiMgrTerminalModel m_terminalModel;
    GuiMgrStateMachine m_chart;
    std::array<GuiMgrRadarStateMachine, RADAR_VIEWS> m_radarCharts;
    GuiMgrTerminalStateMachine m_terminalChart;
};

} // namespace kelda
