/*
 * Answers the output rate query by copying a single float out of the library's record, so the
 * event keeps no pointer to that record.
 */
#pragma once

#include "events/TavikRxStatusBase.h"

#include <tavik_params.h>

#include <cassert>

namespace kelda {

// Keeps only the track port's output rate (Hz) of the radar's network parameters; 0 without a record.
class CmdRegGetTracksOutputRateRsp : public TavikRxStatusBase {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetTracksOutputRateRsp,
                            "kelda::RadarOrvMgrModel::CmdRegGetTracksOutputRateRsp")

    CmdRegGetTracksOutputRateRsp() : TavikRxStatusBase(QStringLiteral("CmdRegGetTracksOutputRateRsp")) {}
    CmdRegGetTracksOutputRateRsp(const QString& receiver, uint32_t seq, const QString& status,
                                 const QString& reason, int32_t rxStatus, const net_params_info_t* record)
        : TavikRxStatusBase(QStringLiteral("CmdRegGetTracksOutputRateRsp"), receiver, seq, status, reason,
                            rxStatus) {
        if (record) {
            m_tracksOutputRateHz = record->public_params.tracks_output_rate_hz;
        } else {
            // Checked only when NDEBUG is not defined. Without a record the rate stays at its 0.0f
            // initialiser, so look at the status to tell a failure from a reported rate of 0.
            assert(status != STATUS_SUCCESS);
        }
    }

    float getTracksOutputRateHz() const { return m_tracksOutputRateHz; }

private:
    float m_tracksOutputRateHz = 0.0f;
};

} // namespace kelda
