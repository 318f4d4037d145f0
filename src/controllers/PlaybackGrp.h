#pragma once

#include "controllers/Controller.h"
#include "models/playback/PlaybackGrpModel.h"

#include "PlaybackGrpStateMachine.h"

#include <memory>

namespace kelda {

// The playback group: owns the four playback managers (through its model), starts them before its own
// chart, and initialises and resets them for the supervisor.
class PlaybackGrp : public Controller {
public:
    explicit PlaybackGrp(const QString& name);
    ~PlaybackGrp() override;

    void started() override;

    PlaybackGrpStateMachine& getChart() { return m_chart; }
    PlaybackGrpModel& getModel() { return *m_model; }

private:
    std::unique_ptr<PlaybackGrpModel> m_model;
    PlaybackGrpStateMachine m_chart;
};

} // namespace kelda
