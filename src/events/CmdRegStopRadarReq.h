#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegStopRadarReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegStopRadarReq, "kelda::RadarOrvMgrModel::CmdRegStopRadarReq")

    CmdRegStopRadarReq() : Event(QStringLiteral("CmdRegStopRadarReq")) {}
};

} // namespace kelda
