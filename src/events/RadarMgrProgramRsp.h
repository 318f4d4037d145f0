#pragma once

#include "events/DeclareEvent.h"
#include "events/RadarMgrProgramReq.h"

#include <cstdint>

namespace kelda {

// The programmed group, or RadarMgrProgramReq::MAXID when the answer names none (always so from the
// Talvex and Miraxa managers).
class RadarMgrProgramRsp : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrProgramRsp)

    explicit RadarMgrProgramRsp(const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
                                const QString& origin = UNSPECIFIED,
                                int32_t cmdGroup = RadarMgrProgramReq::MAXID)
        : StatusEvent(QStringLiteral("RadarMgrProgramRsp"), status, reason, origin), m_cmdGroup(cmdGroup) {}

    int32_t getCmdGroup() const { return m_cmdGroup; }

private:
    int32_t m_cmdGroup;
};

} // namespace kelda
