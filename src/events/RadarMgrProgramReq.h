#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Programs one command group of settings into the radar; each radar family serves its own groups.
class RadarMgrProgramReq : public Event {
    KELDA_EVENT_CLASS(RadarMgrProgramReq)

    // Groups run from 0 to MAXID - 1.
    static constexpr int32_t MAXID = 19;

    explicit RadarMgrProgramReq(int32_t cmdGroup = 0)
        : Event(QStringLiteral("RadarMgrProgramReq")), m_cmdGroup(cmdGroup) {}
    RadarMgrProgramReq(const QString& receiver, uint32_t seq, int32_t cmdGroup)
        : Event(QStringLiteral("RadarMgrProgramReq"), receiver), m_cmdGroup(cmdGroup) {
        setSeq(seq);
    }

    int32_t getCmdGroup() const { return m_cmdGroup; }

private:
    int32_t m_cmdGroup;
};

} // namespace kelda
