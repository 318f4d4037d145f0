/*
 * Carries only the outcome of the command, since no library record comes with it. Built without
 * arguments it reads as a failure, with sequence number 0 and rxStatus 0.
 */
#pragma once

#include "events/TavikRxStatusBase.h"

namespace kelda {

class CmdRegEnterServiceRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegEnterServiceRsp, "kelda::RadarOrvMgrModel::CmdRegEnterServiceRsp")

    explicit CmdRegEnterServiceRsp(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                   const QString& status = STATUS_FAIL, const QString& reason = REASON_NONE,
                                   int32_t rxStatus = 0)
        : TavikRxStatusBase(QStringLiteral("CmdRegEnterServiceRsp"), receiver, seq, status, reason,
                            rxStatus) {}
};

} // namespace kelda
