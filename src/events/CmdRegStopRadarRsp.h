/*
 * Holds the result of a stop command and no record. Arguments can be dropped from the right; with
 * only receiver and sequence number given, it is a failure.
 */
#pragma once

#include "events/TavikRxStatusBase.h"

namespace kelda {

class CmdRegStopRadarRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegStopRadarRsp, "kelda::RadarOrvMgrModel::CmdRegStopRadarRsp")

    explicit CmdRegStopRadarRsp(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                const QString& status = STATUS_FAIL, const QString& reason = REASON_NONE,
                                int32_t rxStatus = 0)
        : TavikRxStatusBase(QStringLiteral("CmdRegStopRadarRsp"), receiver, seq, status, reason, rxStatus) {}
};

} // namespace kelda
