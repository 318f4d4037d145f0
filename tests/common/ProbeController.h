#pragma once

#include "common/ProbeModel.h"
#include "controllers/Controller.h"

#include "ProbeStateMachine.h"

#include <memory>
#include <vector>

namespace kelda::test {

// A controller holding `charts` probe charts, registered in the broker under `name`.
class ProbeController : public Controller {
public:
    ProbeController(const QString& name, int charts) : Controller(name) {
        MachineModelVec pairs;
        for (int i = 0; i < charts; ++i) {
            m_charts.push_back(std::make_unique<ProbeStateMachine>());
            m_models.push_back(std::make_unique<ProbeModel>(this));
            pairs.emplace_back(m_charts.back().get(), m_models.back().get());
        }
        setMachineModelVec(std::move(pairs));
    }

    void started() override { ++m_startedCalls; }

    ProbeStateMachine& chart(int i) { return *m_charts.at(i); }
    ProbeModel& model(int i) { return *m_models.at(i); }
    int m_startedCalls = 0;

private:
    // Models first, so that the charts that point at them go first.
    std::vector<std::unique_ptr<ProbeModel>> m_models;
    std::vector<std::unique_ptr<ProbeStateMachine>> m_charts;
};

} // namespace kelda::test
