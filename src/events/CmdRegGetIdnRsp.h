#pragma once

#include "events/TavikRxStatusBase.h"

#include <tavik_user_cmds.h>

#include <cassert>
#include <cstring>

namespace kelda {

// Carries a whole copy of the library's parsed record; all zero bytes when there was none, which only a
// failed command may have.
class CmdRegGetIdnRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetIdnRsp, "kelda::RadarOrvMgrModel::CmdRegGetIdnRsp")

    CmdRegGetIdnRsp() : TavikRxStatusBase(QStringLiteral("CmdRegGetIdnRsp")) {
        std::memset(&m_record, 0, sizeof m_record);
    }
    CmdRegGetIdnRsp(const QString& receiver, uint32_t seq, const QString& status, const QString& reason,
                    int32_t rxStatus, const radar_idn_t* record)
        : TavikRxStatusBase(QStringLiteral("CmdRegGetIdnRsp"), receiver, seq, status, reason, rxStatus) {
        if (record) {
            std::memcpy(&m_record, record, sizeof m_record);
        } else {
            assert(status != STATUS_SUCCESS);
            std::memset(&m_record, 0, sizeof m_record);
        }
    }

    const radar_idn_t& getIdn() const { return m_record; }

private:
    radar_idn_t m_record;
};

} // namespace kelda
