#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegStartRadarReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegStartRadarReq, "kelda::RadarOrvMgrModel::CmdRegStartRadarReq")

    CmdRegStartRadarReq() : Event(QStringLiteral("CmdRegStartRadarReq")) {}
};

} // namespace kelda
