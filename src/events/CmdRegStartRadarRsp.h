/*
 * Reports how a start command ended through status, reason and rxStatus alone. It takes no record
 * pointer, and leaving out the status gives a failure.
 */
#pragma once

#include "events/TavikRxStatusBase.h"

namespace kelda {

class CmdRegStartRadarRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegStartRadarRsp, "kelda::RadarOrvMgrModel::CmdRegStartRadarRsp")

    explicit CmdRegStartRadarRsp(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                 const QString& status = STATUS_FAIL, const QString& reason = REASON_NONE,
                                 int32_t rxStatus = 0)
        : TavikRxStatusBase(QStringLiteral("CmdRegStartRadarRsp"), receiver, seq, status, reason, rxStatus) {}
};

} // namespace kelda
