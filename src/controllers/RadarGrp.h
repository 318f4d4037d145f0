#pragma once

#include "controllers/Controller.h"
#include "models/radargrp/RadarGrpModel.h"

#include "RadarGrpStateMachine.h"

#include <memory>

namespace kelda {

// The radar group: owns the eight radar managers (through its model), starts them before its own
// chart, and initialises and resets them for the supervisor.
class RadarGrp : public Controller {
public:
    explicit RadarGrp(const QString& name);
    ~RadarGrp() override;

    void started() override;

    RadarGrpStateMachine& getChart() { return m_chart; }
    RadarGrpModel& getModel() { return *m_model; }

private:
    std::unique_ptr<RadarGrpModel> m_model;
    RadarGrpStateMachine m_chart;
};

} // namespace kelda
