/*
 * Ties the playback group's chart to its model and starts the managers.
 */
#include "controllers/PlaybackGrp.h"

#include "common/Log.h"

namespace kelda {

PlaybackGrp::PlaybackGrp(const QString& name)
    : Controller(name), m_model(std::make_unique<PlaybackGrpModel>(this)) {
    setMachineModelVec({{&m_chart, m_model.get()}});
}

PlaybackGrp::~PlaybackGrp() = default;

void PlaybackGrp::started() {
    // Runs before the group's own chart starts, as Controller::start calls this hook first.
    m_model->startManagers();
    Log::getInstance().print(TRACE, PLAYBACK, "%s started", getName().toLocal8Bit().constData());
}

} // namespace kelda
