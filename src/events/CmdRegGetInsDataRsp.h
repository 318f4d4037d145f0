#pragma once

#include "events/TavikRxStatusBase.h"

#include <tavik_user_cmds.h>

#include <cassert>
#include <cstring>

namespace kelda {

// Carries a whole copy of the library's parsed record; all zero bytes when there was none, which only a
// failed command may have.
class CmdRegGetInsDataRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetInsDataRsp, "kelda::RadarOrvMgrModel::CmdRegGetInsDataRsp")

    CmdRegGetInsDataRsp() : TavikRxStatusBase(QStringLiteral("CmdRegGetInsDataRsp")) {
        std::memset(&m_record, 0, sizeof m_record);
    }
    CmdRegGetInsDataRsp(const QString& receiver, uint32_t seq, const QString& status, const QString& reason,
                        int32_t rxStatus, const ins_data_t* record)
        : TavikRxStatusBase(QStringLiteral("CmdRegGetInsDataRsp"), receiver, seq, status, reason, rxStatus) {
        if (record) {
            std::memcpy(&m_record, record, sizeof m_record);
        } else {
            assert(status != STATUS_SUCCESS);
            std::memset(&m_record, 0, sizeof m_record);
        }
    }

    const ins_data_t& getInsData() const { return m_record; }

private:
    ins_data_t m_record;
};

} // namespace kelda
