#include "controllers/GuiMgr.h"

#include "common/Log.h"
#include "common/Utilities.h"

namespace kelda {

GuiMgr::GuiMgr(const QString& name) : Controller(name), m_model(this), m_terminalModel(this) {
    MachineModelVec pairs{{&m_chart, &m_model}};
    for (int slot = 0; slot < RADAR_VIEWS; ++slot) {
        m_radarModels[size_t(slot)] = std::make_unique<GuiMgrRadarModel>(this);
        m_radarModels[size_t(slot)]->m_instanceNo = uint32_t(slot);
        m_radarModels[size_t(slot)]->m_guiMgrModel = &m_model;
        // The view is where the GUI manager's checks read the slot's radar information.
        m_model.setRadarInfoSource(uint32_t(slot), m_radarModels[size_t(slot)].get());
        // The masks tab edits the slot's zone-mask list through its view.
        m_model.setZoneMaskSource(uint32_t(slot), m_radarModels[size_t(slot)].get());
        pairs.emplace_back(&m_radarCharts[size_t(slot)], m_radarModels[size_t(slot)].get());
    }
    pairs.emplace_back(&m_terminalChart, &m_terminalModel);
    setMachineModelVec(std::move(pairs));
}

GuiMgr::~GuiMgr() = default;

void GuiMgr::started() {
    Log::getInstance().print(TRACE, UI, "%s started", getName().toLocal8Bit().constData());
}

void GuiMgr::exitApplication() {
    Log& log = Log::getInstance();
    if (m_model.abortEndsAtOnce()) {
        log.print(TRACE, UI, "%s: Abort, ending at once", getName().toLocal8Bit().constData());
        log.closeFile();
        kelda::exitApplication(0);
    }
    log.print(TRACE, UI, "%s: Abort, shutting down", getName().toLocal8Bit().constData());
    send(QStringLiteral("AppClosed"));
}

} // namespace kelda

// Compiled here rather than with the other controllers' meta-objects, so that a program linking only
// the controller base does not pull in the whole GUI manager.
#include "moc_GuiMgr.cpp"
