#pragma once

#include "events/TavikRxStatusBase.h"

#include <tavik_user_cmds.h>

#include <cassert>
#include <cstring>

namespace kelda {

// Carries a whole copy of the library's parsed record; all zero bytes when there was none, which only a
// failed command may have.
class CmdRegQueryFaultRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegQueryFaultRsp, "kelda::RadarOrvMgrModel::CmdRegQueryFaultRsp")

    CmdRegQueryFaultRsp() : TavikRxStatusBase(QStringLiteral("CmdRegQueryFaultRsp")) {
        std::memset(&m_record, 0, sizeof m_record);
    }
    CmdRegQueryFaultRsp(const QString& receiver, uint32_t seq, const QString& status, const QString& reason,
                        int32_t rxStatus, const fault_info_t* record)
        : TavikRxStatusBase(QStringLiteral("CmdRegQueryFaultRsp"), receiver, seq, status, reason, rxStatus) {
        if (record) {
            std::memcpy(&m_record, record, sizeof m_record);
        } else {
            assert(status != STATUS_SUCCESS);
            std::memset(&m_record, 0, sizeof m_record);
        }
    }

    const fault_info_t& getFault() const { return m_record; }

private:
    fault_info_t m_record;
};

} // namespace kelda
