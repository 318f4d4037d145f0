// The zone-mask operations of the masks tab on the selected slot's view.

#include "models/radarview/GuiMgrRadarModel.h"

namespace kelda {

void GuiMgrRadarModel::addZoneMask(const ZoneData& zone) {
    m_zoneMaskModel->addData(zone);
}

void GuiMgrRadarModel::removeZoneMask(int32_t row) {
    // A drain reads the masks by row: the rows shift only between drains.
    std::unique_lock<std::mutex> lock(m_packetMutex);
    m_packetCond.wait(lock, [this] { return !m_zoneMaskBusy; });
    m_zoneMaskModel->removeZone(row);
}

void GuiMgrRadarModel::clearZoneMasks() {
    m_zoneMaskModel->clear();
}

bool GuiMgrRadarModel::setZoneMaskEnabled(int32_t row, bool enabled) {
    return m_zoneMaskModel->setEnabled(row, enabled);
}

void GuiMgrRadarModel::setZoneMaskType(int32_t row, uint8_t type) {
    const ZoneData* zone = m_zoneMaskModel->zoneAt(row);
    if (!zone) {
        return;
    }
    constexpr uint8_t alert = uint8_t(ZoneMaskModel::ZoneMaskType::ALERT);
    // A zone that stops being an alert zone is never left shown as alerted.
    if (zone->maskType == alert && type != alert) {
        m_zoneMaskModel->setAlerted(row, false);
    }
    m_zoneMaskModel->setMaskType(row, type);
}

int32_t GuiMgrRadarModel::nextZoneMaskIndex() const {
    return m_zoneMaskModel->firstFreeMaskIndex();
}

int32_t GuiMgrRadarModel::zoneMaskCount() const {
    return m_zoneMaskModel->count();
}

const ZoneData* GuiMgrRadarModel::zoneMaskAt(int32_t row) const {
    return m_zoneMaskModel->zoneAt(row);
}

bool GuiMgrRadarModel::zoneMaskOverlaps(int32_t skipRow, const ZoneData& candidate) const {
    return m_zoneMaskModel->overlapsAlertZone(skipRow, candidate);
}

} // namespace kelda
