#pragma once

#include "controllers/Controller.h"
#include "models/lifecycle/SysMgrModel.h"

#include "SysMgrAuxStateMachine.h"
#include "SysMgrStateMachine.h"

namespace kelda {

// The system supervisor: brings the managers up in order, takes them down in the reverse order and
// ends the process.
class SysMgr : public Controller {
public:
    explicit SysMgr(const QString& name);
    ~SysMgr() override;

    void started() override;

    SysMgrModel& getModel() { return m_model; }
    SysMgrStateMachine& getChart() { return m_mainChart; }

private:
    // The model first: the charts, which point at it, are destroyed before it.
    SysMgrModel m_model;
    SysMgrStateMachine m_mainChart;
    SysMgrAuxStateMachine m_auxChart;
};

} // namespace kelda
