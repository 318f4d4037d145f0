#pragma once

#include "events/DeclareEvent.h"
#include "events/RadarCmdStatus.h"

#include <memory>
#include <vector>

namespace kelda {

// One status per command of the request, in the request's order; an empty pointer unless "SUCCESS".
// Shared by every copy of the response.
class RadarMgrCmdRsp : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrCmdRsp)

    using StatusVec = std::vector<RadarCmdStatus>;

    explicit RadarMgrCmdRsp(const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
                            const QString& origin = UNSPECIFIED,
                            const std::shared_ptr<StatusVec>& statusVec = nullptr)
        : StatusEvent(QStringLiteral("RadarMgrCmdRsp"), status, reason, origin), m_statusVec(statusVec) {}

    const std::shared_ptr<StatusVec>& getStatusVec() const { return m_statusVec; }

private:
    std::shared_ptr<StatusVec> m_statusVec;
};

} // namespace kelda
