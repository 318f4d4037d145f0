#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegGetTracksOutputRateReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetTracksOutputRateReq,
                            "kelda::RadarOrvMgrModel::CmdRegGetTracksOutputRateReq")

    CmdRegGetTracksOutputRateReq() : Event(QStringLiteral("CmdRegGetTracksOutputRateReq")) {}
};

} // namespace kelda
